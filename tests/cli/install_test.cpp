#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// cmake --install into a fresh prefix puts each file where a desktop and
// the shell look for it.
TEST(Install, PutsEveryFileInItsStandardFolder) {
  char pattern[] = "/tmp/gradbin-install-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path prefix = pattern;
  const std::string command =
      "'" GRADBIN_CMAKE "' --install '" GRADBIN_BUILD_DIR "' --prefix '" + prefix.string() + "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  std::vector<std::string> installed;
  for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
    if (!entry.is_directory()) installed.push_back(fs::relative(entry.path(), prefix).string());
  }
  std::sort(installed.begin(), installed.end());
  std::vector<std::string> expected = {
      "bin/gradbin-cli",
      "share/applications/gradbin.desktop",
      "share/bash-completion/completions/gradbin-cli",
      "share/man/man1/gradbin-cli.1",
      "share/man/man1/gradbin.1",
      "share/metainfo/gradbin.metainfo.xml",
  };
  if (GRADBIN_WINDOW_INSTALLED) expected.push_back("bin/gradbin");
  if (GRADBIN_ICON_INSTALLED) expected.push_back("share/icons/hicolor/scalable/apps/gradbin.svg");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(installed, expected);

  std::string runInstalled = "'";
  runInstalled.append((prefix / "bin" / "gradbin-cli").string()).append("' --version >/dev/null");
  EXPECT_EQ(std::system(runInstalled.c_str()), 0);
  fs::remove_all(prefix);
}

}  // namespace
