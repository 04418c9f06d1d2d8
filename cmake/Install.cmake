# The programs' version, their installation and the Debian package.
include(GNUInstallDirs)

# gradbin-cli --version says the project's version.
target_compile_definitions(gradbin_cli PRIVATE GRADBIN_VERSION="${PROJECT_VERSION}")

install(TARGETS gradbin-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET gradbin)
  install(TARGETS gradbin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES docs/man/gradbin.1 docs/man/gradbin-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES data/gradbin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/gradbin.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/bash-completion/gradbin-cli DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
# The window's icon, once it is drawn.
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/data/gradbin.svg)
  install(FILES data/gradbin.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# cpack -G DEB in the build folder makes the Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gradbin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Turn pictures and scanned pages into clean black and white")
set(CPACK_PACKAGE_CONTACT "gradbin developers <gradbin@localhost>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

# The CLI tests run the program itself (standard input and output, many
# files, GNU parallel) and install everything into a temporary prefix.
if(TARGET test_cli)
  add_dependencies(test_cli gradbin-cli)
  set(gradbin_window_installed 0)
  if(TARGET gradbin)
    add_dependencies(test_cli gradbin)
    set(gradbin_window_installed 1)
  endif()
  set(gradbin_icon_installed 0)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/data/gradbin.svg)
    set(gradbin_icon_installed 1)
  endif()
  target_compile_definitions(test_cli PRIVATE
    GRADBIN_VERSION="${PROJECT_VERSION}"
    GRADBIN_CLI="$<TARGET_FILE:gradbin-cli>"
    GRADBIN_BUILD_DIR="${CMAKE_BINARY_DIR}"
    GRADBIN_CMAKE="${CMAKE_COMMAND}"
    GRADBIN_WINDOW_INSTALLED=${gradbin_window_installed}
    GRADBIN_ICON_INSTALLED=${gradbin_icon_installed})
endif()
