// Installing and packaging: every file where the desktop, man and the shell
// look for it, and the two Debian packages holding what they should, with the
// fields, dependencies and files their validators ask for.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ops/binarization/binarize_methods.h"
#include "ops/operations.h"
#include "platform/picture_formats.h"

namespace gradbin {
namespace {

namespace fs = std::filesystem;

const std::string kVersion = GRADBIN_VERSION;
const std::string kPackageVersion = kVersion + "-1";
const std::string kAppId = "io.github.gradbin.Gradbin";
constexpr bool kWindowBuilt = GRADBIN_WINDOW_INSTALLED;

struct Outcome {
  int status = -1;
  std::string output;  // standard output and error
};

Outcome run(const std::string& command) {
  Outcome outcome;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen((command + " 2>&1").c_str(), "r"), ::pclose);
  if (!pipe) return outcome;
  std::array<char, 4096> buffer;
  while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
    outcome.output.append(buffer.data(), got);
  const int status = ::pclose(pipe.release());
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

// A path as one shell word.
std::string quoted(const fs::path& path) { return std::string("'").append(path.string()).append("'"); }

bool installed(const std::string& program) { return run("command -v " + program).status == 0; }

std::string textOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/gradbin-install-XXXXXX";
    if (::mkdtemp(pattern) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    if (!path_.empty()) fs::remove_all(path_);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The files below `root`, folders left out, as sorted relative paths.
std::vector<std::string> filesUnder(const fs::path& root) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), root).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// What each package installs, relative to the prefix.
std::vector<std::string> cliFiles() {
  return {"bin/gradbin-cli",
          "share/bash-completion/completions/gradbin-cli",
          "share/doc/gradbin-cli/changelog.Debian.gz",
          "share/doc/gradbin-cli/copyright",
          "share/lintian/overrides/gradbin-cli",
          "share/man/man1/gradbin-cli.1.gz"};
}
std::vector<std::string> windowFiles() {
  return {"bin/gradbin",
          "share/applications/" + kAppId + ".desktop",
          "share/doc/gradbin/changelog.Debian.gz",
          "share/doc/gradbin/copyright",
          "share/icons/hicolor/scalable/apps/" + kAppId + ".svg",
          "share/lintian/overrides/gradbin",
          "share/man/man1/gradbin.1.gz",
          "share/metainfo/" + kAppId + ".metainfo.xml"};
}

std::string gunzipped(const fs::path& file) {
  const Outcome unpacked = run("gzip -dc " + quoted(file));
  EXPECT_EQ(unpacked.status, 0) << file << ": " << unpacked.output;
  return unpacked.output;
}

TEST(Install, PutsEveryFileInItsStandardFolder) {
  TempDir prefix;
  ASSERT_FALSE(prefix.path().empty());
  const Outcome install =
      run("'" GRADBIN_CMAKE "' --install '" GRADBIN_BUILD_DIR "' --prefix " + quoted(prefix.path()));
  ASSERT_EQ(install.status, 0) << install.output;

  std::vector<std::string> expected = cliFiles();
  if (kWindowBuilt) {
    const auto window = windowFiles();
    expected.insert(expected.end(), window.begin(), window.end());
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(filesUnder(prefix.path()), expected);

  const Outcome version = run(quoted(prefix.path() / "bin" / "gradbin-cli") + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, "gradbin-cli " + kVersion + "\n");
}

// The manual, the completion and the desktop entry are written from the
// program's tables: a row added there shows up in each.
TEST(Install, ManualAndCompletionListEveryStepMethodAndFormat) {
  TempDir prefix;
  ASSERT_FALSE(prefix.path().empty());
  const Outcome install =
      run("'" GRADBIN_CMAKE "' --install '" GRADBIN_BUILD_DIR "' --component cli --prefix " +
          quoted(prefix.path()));
  ASSERT_EQ(install.status, 0) << install.output;

  const std::string manual = gunzipped(prefix.path() / "share/man/man1/gradbin-cli.1.gz");
  EXPECT_NE(manual.find(".TH GRADBIN-CLI 1 "), std::string::npos);
  EXPECT_NE(manual.find("\"gradbin " + kVersion + "\""), std::string::npos);
  EXPECT_EQ(manual.find("@@"), std::string::npos) << "a name left unfilled";
  for (const OperationInfo& operation : operations())
    EXPECT_NE(manual.find("\"" + std::string(operation.step)), std::string::npos) << operation.step;
  for (const BinarizeMethodInfo& method : binarizeMethods())
    EXPECT_NE(manual.find(".B \"" + std::string(method.name) + "\""), std::string::npos) << method.name;
  const std::string completion = textOf(prefix.path() / "share/bash-completion/completions/gradbin-cli");
  EXPECT_EQ(completion.find("@@"), std::string::npos) << "a name left unfilled";
  for (const PictureFormatInfo& format : pictureFormats()) {
    EXPECT_NE(manual.find(std::string(".B \"").append(format.name).append(": .")), std::string::npos)
        << format.name;
    // In the globs of file names: "@(bmp|dib|png|...)".
    for (const std::string_view extension : format.extensions) {
      const bool listed =
          completion.find(std::string("(").append(extension).append("|")) != std::string::npos ||
          completion.find(std::string("|").append(extension).append("|")) != std::string::npos;
      EXPECT_TRUE(listed) << extension;
    }
  }
  EXPECT_EQ(run("bash -n " + quoted(prefix.path() / "share/bash-completion/completions/gradbin-cli")).status,
            0);
}

// The packages made by cpack into a temporary folder, and unpacked there.
class MadePackages {
 public:
  MadePackages() {
    made_ = run("cd " + quoted(folder_.path()) + " && '" GRADBIN_CPACK "' -G DEB -B " +
                quoted(folder_.path()) + " --config '" GRADBIN_BUILD_DIR "/CPackConfig.cmake'");
    std::string arch = run("dpkg --print-architecture").output;
    arch.erase(std::remove(arch.begin(), arch.end(), '\n'), arch.end());
    for (const std::string& package : names()) {
      debs_.push_back(folder_.path() / (package + "_" + kPackageVersion + "_" + arch + ".deb"));
      if (fs::exists(debs_.back())) run("dpkg-deb -x " + quoted(debs_.back()) + " " + quoted(files(package)));
    }
  }

  const Outcome& made() const { return made_; }
  bool allThere() const {
    return std::all_of(debs_.begin(), debs_.end(), [](const fs::path& deb) { return fs::exists(deb); });
  }

  static std::vector<std::string> names() {
    if (kWindowBuilt) return {"gradbin-cli", "gradbin"};
    return {"gradbin-cli"};
  }

  // Where the package's files are unpacked.
  fs::path files(const std::string& package) const { return folder_.path() / ("files-" + package); }

  std::string field(const std::string& package, const std::string& name) const {
    const auto index = std::size_t(package == "gradbin");
    const Outcome value = run("dpkg-deb -f " + quoted(debs_.at(index)) + " " + name);
    EXPECT_EQ(value.status, 0) << value.output;
    return value.output;
  }

 private:
  TempDir folder_;
  Outcome made_;
  std::vector<fs::path> debs_;
};

void expectOwnFilesUnderUsr(const MadePackages& packages) {
  for (const std::string& package : MadePackages::names()) {
    std::vector<std::string> expected = package == "gradbin" ? windowFiles() : cliFiles();
    for (std::string& file : expected) file = "usr/" + file;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filesUnder(packages.files(package)), expected) << package;
  }
}

void expectFieldsAndDependencies(const MadePackages& packages) {
  for (const std::string& package : MadePackages::names()) {
    SCOPED_TRACE(package);
    EXPECT_EQ(packages.field(package, "Package"), package + "\n");
    EXPECT_EQ(packages.field(package, "Version"), kPackageVersion + "\n");
    EXPECT_EQ(packages.field(package, "Section"), "graphics\n");
    const std::string maintainer = packages.field(package, "Maintainer");
    const auto at = maintainer.find('@');
    ASSERT_NE(at, std::string::npos) << maintainer;
    EXPECT_NE(maintainer.find(" <"), std::string::npos) << maintainer;
    EXPECT_NE(maintainer.find('.', at), std::string::npos) << "a mail host with a domain: " << maintainer;
    EXPECT_EQ(maintainer.find("localhost"), std::string::npos) << maintainer;
    // A synopsis, then an extended description of paragraphs.
    const std::string description = packages.field(package, "Description");
    EXPECT_GE(std::count(description.begin(), description.end(), '\n'), 4) << description;
    EXPECT_NE(description.find("\n .\n"), std::string::npos) << description;
    // dpkg-shlibdeps found the libraries the program is linked with.
    EXPECT_NE(packages.field(package, "Depends").find("libc6 (>= "), std::string::npos);
  }
  std::string cliDepends = packages.field("gradbin-cli", "Depends");
  std::transform(cliDepends.begin(), cliDepends.end(), cliDepends.begin(), ::tolower);
  EXPECT_EQ(cliDepends.find("qt"), std::string::npos) << "a server installs the command line without Qt";
  // PDF: qpdf for the structure and the written files, poppler for the drawn pages.
  EXPECT_NE(cliDepends.find("libqpdf"), std::string::npos) << cliDepends;
  EXPECT_NE(cliDepends.find("libpoppler-cpp"), std::string::npos) << cliDepends;
  if (!kWindowBuilt) return;
  const std::string windowDepends = packages.field("gradbin", "Depends");
  EXPECT_NE(windowDepends.find("gradbin-cli (= " + kPackageVersion + ")"), std::string::npos)
      << windowDepends;
  EXPECT_NE(windowDepends.find("libqt6widgets6"), std::string::npos) << windowDepends;
  EXPECT_NE(packages.field("gradbin", "Recommends").find("qt6-translations-l10n"), std::string::npos);
}

void expectStrippedProgramsAndNoQtInTheCommandLine(const MadePackages& packages) {
  for (const std::string& package : MadePackages::names()) {
    const Outcome sections = run("readelf -S -W " + quoted(packages.files(package) / "usr/bin" / package));
    ASSERT_EQ(sections.status, 0) << sections.output;
    EXPECT_EQ(sections.output.find(".symtab"), std::string::npos) << package << " keeps its symbols";
    EXPECT_EQ(sections.output.find(".debug_"), std::string::npos) << package << " keeps debugging data";
  }
  const Outcome needed =
      run("readelf -d -W " + quoted(packages.files("gradbin-cli") / "usr/bin/gradbin-cli"));
  ASSERT_EQ(needed.status, 0) << needed.output;
  EXPECT_NE(needed.output.find("(NEEDED)"), std::string::npos);
  EXPECT_EQ(needed.output.find("libQt"), std::string::npos) << needed.output;
  EXPECT_NE(needed.output.find("BIND_NOW"), std::string::npos) << "relocations resolved at start";
}

// The release is one fact in three places: the project's version, the
// Debian changelog's newest entry and the metainfo's newest release.
void expectTheReleaseNamedAlike(const MadePackages& packages) {
  for (const std::string& package : MadePackages::names()) {
    const fs::path docs = packages.files(package) / "usr/share/doc" / package;
    const std::string changelog = gunzipped(docs / "changelog.Debian.gz");
    EXPECT_EQ(changelog.substr(0, changelog.find('\n')),
              "gradbin (" + kPackageVersion + ") unstable; urgency=medium")
        << package;
    EXPECT_NE(textOf(docs / "copyright").find("Copyright: "), std::string::npos);
  }
  const std::string metainfo = textOf(GRADBIN_SOURCE_DIR "/data/" + kAppId + ".metainfo.xml");
  const auto newest = metainfo.find("<release ");
  ASSERT_NE(newest, std::string::npos);
  const std::string tag = metainfo.substr(newest, metainfo.find('>', newest) - newest);
  EXPECT_NE(tag.find(" version=\"" + kVersion + "\""), std::string::npos) << tag;
}

// Each validator runs on the files as packaged; none may say anything.
void expectTheValidatorsPass(const MadePackages& packages) {
  for (const char* tool : {"mandoc", "desktop-file-validate", "appstreamcli"})
    ASSERT_TRUE(installed(tool)) << tool << " is missing: scripts/deps.sh installs it";
  for (const std::string& package : MadePackages::names()) {
    const fs::path manual = packages.files(package) / "usr/share/man/man1" / (package + ".1.gz");
    const Outcome lint = run("mandoc -T lint -W all " + quoted(manual));
    EXPECT_EQ(lint.status, 0) << lint.output;
    EXPECT_EQ(lint.output, "") << package;
  }
  if (!kWindowBuilt) return;
  const fs::path share = packages.files("gradbin") / "usr/share";
  const Outcome desktop =
      run("desktop-file-validate " + quoted(share / "applications" / (kAppId + ".desktop")));
  EXPECT_EQ(desktop.status, 0) << desktop.output;
  EXPECT_EQ(desktop.output, "");
  const Outcome appstream = run("appstreamcli validate --no-net --no-color " +
                                quoted(share / "metainfo" / (kAppId + ".metainfo.xml")));
  EXPECT_EQ(appstream.status, 0) << appstream.output;
  for (const char* kind : {"E:", "W:", "I:"})
    EXPECT_EQ(appstream.output.find(kind), std::string::npos) << appstream.output;
}

// The desktop starts gradbin with the file it was asked to open, and finds
// its icon under the entry's name.
void expectTheDesktopEntryToOpenAFile(const MadePackages& packages) {
  const fs::path share = packages.files("gradbin") / "usr/share";
  const std::string entry = textOf(share / "applications" / (kAppId + ".desktop"));
  EXPECT_NE(entry.find("\nExec=gradbin %f\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=" + kAppId + "\n"), std::string::npos) << entry;
  EXPECT_TRUE(fs::exists(share / "icons/hicolor/scalable/apps" / (kAppId + ".svg")));
  EXPECT_NE(entry.find("\nMimeType=image/bmp;"), std::string::npos) << entry;
  EXPECT_EQ(entry.find("@@"), std::string::npos) << entry;
}

// cpack takes seconds: the packages are made once for all the checks.
TEST(Packages, HoldTheirFilesFieldsAndDependenciesAndPassTheValidators) {
  const MadePackages packages;
  ASSERT_EQ(packages.made().status, 0) << packages.made().output;
  ASSERT_TRUE(packages.allThere()) << packages.made().output;
  {
    SCOPED_TRACE("files");
    expectOwnFilesUnderUsr(packages);
  }
  {
    SCOPED_TRACE("control fields");
    expectFieldsAndDependencies(packages);
  }
  {
    SCOPED_TRACE("programs");
    expectStrippedProgramsAndNoQtInTheCommandLine(packages);
  }
  {
    SCOPED_TRACE("release");
    expectTheReleaseNamedAlike(packages);
  }
  {
    SCOPED_TRACE("validators");
    expectTheValidatorsPass(packages);
  }
  if (kWindowBuilt) {
    SCOPED_TRACE("desktop entry");
    expectTheDesktopEntryToOpenAFile(packages);
  }
}

}  // namespace
}  // namespace gradbin
