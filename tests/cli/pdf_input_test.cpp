// What gradbin-cli does with a PDF: one page chosen, drawn pages rendered at
// 300 dpi or at --dpi, every page into one TIFF, and refusals that leave
// nothing written.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli_folder.h"
#include "platform/picture_file.h"

namespace gradbin::cli {
namespace {

namespace fs = std::filesystem;

// pages.pdf: a 37 x 23 fax scan at 300 dpi, a drawn page of 2 x 1 inches
// (its left half black), a 37 x 23 colour scan at 200 dpi.
class PdfInput : public CliFolder {
 protected:
  void SetUp() override {
    CliFolder::SetUp();
    for (const char* name : {"pages.pdf", "encrypted.pdf"})
      fs::copy_file(fs::path(GRADBIN_TEST_DATA_DIR) / "pdf" / name, path(name));
  }
};

TEST_F(PdfInput, ADrawnPageIsRenderedAt300DpiOrAtTheAskedResolution) {
  const struct {
    std::vector<std::string> options;
    int width, height;
  } cases[] = {{{}, 600, 300}, {{"--dpi", "150"}, 300, 150}};
  for (const auto& c : cases) {
    std::vector<std::string> arguments{path("pages.pdf"), "--page", "2"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.insert(arguments.end(), {"binarize", "otsu", "-o", path("out.png")});
    ASSERT_EQ(runCli(arguments), kExitOk) << err_.str();
    const Bitmap page = loadPicture(path("out.png"));
    EXPECT_EQ(page.width(), c.width);
    EXPECT_EQ(page.height(), c.height);
    EXPECT_NEAR(page.resolution().x, c.height, 0.05);
    EXPECT_EQ(page.pixel(c.height / 2, c.height / 2), packColor(0, 0, 0));
    EXPECT_EQ(page.pixel(c.height * 3 / 2, c.height / 2), packColor(255, 255, 255));
  }
}

TEST_F(PdfInput, EveryPageGoesIntoOneTiffWithItsOwnResolution) {
  ASSERT_EQ(runCli({path("pages.pdf"), "invert", "-o", path("all.tif")}), kExitOk) << err_.str();
  const std::vector<Bitmap> pages = loadPicturePages(path("all.tif"));
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].width(), 37);
  EXPECT_EQ(pages[0].resolution().x, 300);
  EXPECT_EQ(pages[1].width(), 600);
  EXPECT_EQ(pages[2].resolution().x, 200);
}

TEST_F(PdfInput, RefusalsWriteNothing) {
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{path("encrypted.pdf"), "-o", path("out.png")}, "The PDF document is encrypted"},
      {{path("pages.pdf"), "-o", path("out.png")},
       path("pages.pdf") +
           " has 3 pages; .png holds one: use --page N or a .tif or .pdf output, or --out-dir"},
      {{path("pages.pdf"), "--page", "4", "-o", path("out.png")},
       path("pages.pdf") + " has 3 pages; there is no page 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(runCli(c.arguments), kExitFailure);
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(path("out.png")));
  }
}

}  // namespace
}  // namespace gradbin::cli
