// gradbin-cli writing PDF: every page of a multi-page input, or of a split,
// into one file, each page as large as its resolution says.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "cli/run.h"
#include "cli_folder.h"
#include "ops/ops_test_support.h"
#include "platform/bmp_test_files.h"
#include "platform/pdf_facts.h"
#include "platform/picture_file.h"

namespace gradbin::cli {
namespace {

namespace fs = std::filesystem;

class PdfOutput : public CliFolder {
 protected:
  void SetUp() override {
    CliFolder::SetUp();
    fs::copy_file(fs::path(GRADBIN_TEST_DATA_DIR) / "multipage" / "three-pages.tif", path("scan.tif"));
  }
};

// The fixture's pages: 40 x 30 at 300 dpi, 50 x 20 at 150, 60 x 30 at 600.
TEST_F(PdfOutput, EveryPageBinarizedIntoOneFileOfG4Pages) {
  ASSERT_EQ(runCli({path("scan.tif"), "binarize", "otsu", "--bilevel", "-o", path("out.pdf")}), kExitOk)
      << err_.str();
  EXPECT_EQ(files(), (std::vector<std::string>{"out.pdf", "scan.tif"}));
  const std::vector<test::PdfPageFacts> pages = test::pdfPageFacts(test::readFileBytes(path("out.pdf")));
  const struct {
    int width, height;
    double widthPoints, heightPoints;
  } expected[] = {{40, 30, 9.6, 7.2}, {50, 20, 24, 9.6}, {60, 30, 7.2, 3.6}};
  ASSERT_EQ(pages.size(), std::size(expected));
  for (std::size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    EXPECT_EQ(pages[p].filter, "/CCITTFaxDecode");
    EXPECT_EQ(pages[p].imageWidth, expected[p].width);
    EXPECT_EQ(pages[p].imageHeight, expected[p].height);
    EXPECT_NEAR(pages[p].width, expected[p].widthPoints, 1e-4);
    EXPECT_NEAR(pages[p].height, expected[p].heightPoints, 1e-4);
  }
  if (!test::haveTool("qpdf")) GTEST_SKIP() << "qpdf missing";
  EXPECT_TRUE(test::qpdfChecks(path("out.pdf")));
}

// Standard output takes a PDF of several pages as it takes a TIFF: the
// pages of the input, and the halves of a split.
TEST_F(PdfOutput, SeveralPagesGoToStandardOutputAsOneFile) {
  // Two columns of word blocks either side of a white gutter.
  Bitmap spread = test::solidBitmap(200, 120, 0xFFFFFF);
  for (int y = 20; y < 100; y += 14)
    for (int x : {10, 40, 120, 160})
      for (int dx = 0; dx < 20; ++dx)
        for (int dy = 0; dy < 6; ++dy) spread.setPixel(x + dx, y + dy, 0);
  savePicture(spread, path("spread.bmp"));
  const struct {
    std::vector<std::string> arguments;
    std::size_t pages;
  } cases[] = {
      {{path("scan.tif"), "-o", "-", "--format", "pdf"}, 3},
      {{path("spread.bmp"), "split", "-o", "-", "--format", "pdf"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    ASSERT_EQ(runCli(c.arguments), kExitOk) << err_.str();
    const std::string written = out_.str();
    EXPECT_EQ(test::pdfPageFacts(test::Bytes(written.begin(), written.end())).size(), c.pages);
  }
}

// --bilevel of grey pages is refused as for TIFF, and nothing is written.
TEST_F(PdfOutput, OneBitOfGreyPagesIsRefused) {
  EXPECT_EQ(runCli({path("scan.tif"), "--bilevel", "-o", path("out.pdf")}), kExitFailure);
  EXPECT_NE(err_.str().find("cannot be saved as 1-bit"), std::string::npos) << err_.str();
  EXPECT_EQ(files(), (std::vector<std::string>{"scan.tif"}));
}

}  // namespace
}  // namespace gradbin::cli
