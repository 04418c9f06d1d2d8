// What gradbin-cli does with a multi-page TIFF: every page through every
// step into one .tif, one chosen page, numbered files, and refusals that
// leave nothing written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <sstream>

#include "cli/run.h"
#include "cli_folder.h"
#include "ops/ops_test_support.h"
#include "platform/picture_file.h"
#include "platform/picture_formats.h"

namespace gradbin::cli {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// 40 x 30 grey at 300 dpi, 50 x 20 black and white at 150 dpi, 60 x 30 grey
// at 600 dpi (stored turned).
struct PageFacts {
  int width, height;
  double dpi;
};
const std::vector<PageFacts> kThreePages = {{40, 30, 300}, {50, 20, 150}, {60, 30, 600}};

class MultiPage : public CliFolder {
 protected:
  void SetUp() override {
    CliFolder::SetUp();
    fs::copy_file(fs::path(GRADBIN_TEST_DATA_DIR) / "multipage" / "three-pages.tif", path("scan.tif"));
  }

  // Each page of the input as invert gives it: inside the one-pixel frame.
  std::vector<Bitmap> invertedInput() {
    std::vector<Bitmap> pages = loadPicturePages(path("scan.tif"));
    for (Bitmap& page : pages)
      for (int y = 1; y + 1 < page.height(); ++y)
        for (int x = 1; x + 1 < page.width(); ++x) page.setPixel(x, y, page.pixel(x, y) ^ 0xFFFFFF);
    return pages;
  }
};

Bytes fileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Same pixels (as colours) and resolution, page by page; PNG keeps the
// resolution in pixels a metre.
void expectSamePages(const std::vector<Bitmap>& actual, const std::vector<Bitmap>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t p = 0; p < actual.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    EXPECT_EQ(test::pixelsOf(actual[p]), test::pixelsOf(expected[p]));
    EXPECT_NEAR(actual[p].resolution().x, expected[p].resolution().x, 0.05);
    EXPECT_NEAR(actual[p].resolution().y, expected[p].resolution().y, 0.05);
  }
}

TEST_F(MultiPage, EveryPageGoesThroughTheStepsIntoOneTiff) {
  ASSERT_EQ(runCli({path("scan.tif"), "invert", "-o", path("out.tif")}), kExitOk) << err_.str();
  EXPECT_EQ(files(), (std::vector<std::string>{"out.tif", "scan.tif"}));
  const std::vector<Bitmap> pages = loadPicturePages(path("out.tif"));
  ASSERT_EQ(pages.size(), kThreePages.size());
  for (std::size_t p = 0; p < pages.size(); ++p) {
    EXPECT_EQ(pages[p].width(), kThreePages[p].width) << p;
    EXPECT_EQ(pages[p].height(), kThreePages[p].height) << p;
    EXPECT_EQ(pages[p].resolution().x, kThreePages[p].dpi) << p;
  }
  expectSamePages(pages, invertedInput());
}

TEST_F(MultiPage, StandardOutputCarriesEveryPageAsTiff) {
  ASSERT_EQ(runCli({path("scan.tif"), "invert", "-o", "-", "--format", "tif"}), kExitOk) << err_.str();
  const std::string bytes = out_.str();
  expectSamePages(readTiffPages(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())),
                  invertedInput());
}

TEST_F(MultiPage, PageChoosesOnePage) {
  ASSERT_EQ(runCli({path("scan.tif"), "--page", "2", "invert", "-o", path("two.png")}), kExitOk) << err_.str();
  const Bitmap two = loadPicture(path("two.png"));
  expectSamePages({two}, {invertedInput()[1]});
  ASSERT_EQ(runCli({path("scan.tif"), "--page", "3", "-o", path("three.tif")}), kExitOk) << err_.str();
  EXPECT_EQ(loadPicturePages(path("three.tif")).size(), 1u);
}

TEST_F(MultiPage, PagesAsFilesAreNumberedInPageOrder) {
  ASSERT_EQ(runCli({path("scan.tif"), "--pages-as-files", "invert", "-o", path("page.png")}), kExitOk)
      << err_.str();
  EXPECT_EQ(files(), (std::vector<std::string>{"page-001.png", "page-002.png", "page-003.png", "scan.tif"}));
  const std::vector<Bitmap> expected = invertedInput();
  for (std::size_t p = 0; p < expected.size(); ++p) {
    const std::string name = "page-00" + std::to_string(p + 1) + ".png";
    expectSamePages({loadPicture(path(name))}, {expected[p]});
  }
}

TEST_F(MultiPage, ASplitPageGoesIntoTheOneTiffToo) {
  Bitmap spread = test::solidBitmap(200, 120, 0xFFFFFF);
  for (int y = 20; y < 100; y += 14)
    for (int x : {10, 40, 120, 160})
      for (int dx = 0; dx < 20; ++dx)
        for (int dy = 0; dy < 6; ++dy) spread.setPixel(x + dx, y + dy, 0);
  savePicture(spread, path("spread.png"));
  ASSERT_EQ(runCli({path("spread.png"), "split", "-o", path("pages.tif")}), kExitOk) << err_.str();
  EXPECT_EQ(files(), (std::vector<std::string>{"pages.tif", "scan.tif", "spread.png"}));
  EXPECT_EQ(loadPicturePages(path("pages.tif")).size(), 2u);
}

// Each refusal leaves the folder as it was, an earlier output included.
TEST_F(MultiPage, RefusalsWriteNothing) {
  savePicture(test::solidBitmap(3, 3, 0x123456), path("old.png"));
  Bytes damaged = fileBytes(path("scan.tif"));
  damaged.resize(damaged.size() - 40);  // into the last page's directory
  {
    std::ofstream(path("cut.tif"), std::ios::binary)
        .write(reinterpret_cast<const char*>(damaged.data()), std::streamsize(damaged.size()));
  }
  const std::vector<std::string> before = files();
  const Bytes oldBytes = fileBytes(path("old.png"));
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{path("scan.tif"), "invert", "-o", path("old.png")},
       path("scan.tif") + " has 3 pages; .png holds one: use --page N or a .tif or .pdf output, or --out-dir"},
      {{path("scan.tif"), "invert", "-o", "-", "--format", "bmp"},
       path("scan.tif") + " has 3 pages; .bmp holds one: use --page N or a .tif or .pdf output, or --out-dir"},
      {{path("scan.tif"), "--page", "4", "invert", "-o", path("old.png")},
       path("scan.tif") + " has 3 pages; there is no page 4"},
      {{path("cut.tif"), "invert", "-o", path("old.png")}, "TIFF image is not valid"},
      {{path("cut.tif"), "invert", "-o", path("new.tif")}, "TIFF image is not valid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    EXPECT_EQ(runCli(c.arguments), kExitFailure);
    EXPECT_EQ(err_.str(), "gradbin-cli: " + c.message + "\n");
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(files(), before);
    EXPECT_EQ(fileBytes(path("old.png")), oldBytes);
  }
}

}  // namespace
}  // namespace gradbin::cli
