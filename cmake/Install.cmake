# The programs' version, their installation and the Debian package.

# gradbin-cli --version says the project's version.
target_compile_definitions(gradbin_cli PRIVATE GRADBIN_VERSION="${PROJECT_VERSION}")

# The CLI tests run the program itself, for standard input and output, the
# many-files form and the installation.
if(TARGET test_cli)
  add_dependencies(test_cli gradbin-cli)
  target_compile_definitions(test_cli PRIVATE
    GRADBIN_VERSION="${PROJECT_VERSION}"
    GRADBIN_CLI="$<TARGET_FILE:gradbin-cli>"
    GRADBIN_BUILD_DIR="${CMAKE_BINARY_DIR}"
    GRADBIN_CMAKE="${CMAKE_COMMAND}")
endif()
