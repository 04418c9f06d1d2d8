// PDF output: each page's image in its smallest exact form and filter, the
// page as large as the picture's resolution says, and files that qpdf finds
// sound and poppler shows pixel for pixel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "bmp_test_files.h"
#include "pdf_facts.h"
#include "platform/bilevel.h"
#include "platform/error.h"
#include "platform/picture_file.h"
#include "platform/picture_formats.h"

namespace gradbin {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// A picture whose pixels run through `colours` in small blocks across and down.
Bitmap patterned(int width, int height, PixelFormat format, std::vector<PackedColor> table,
                 const std::vector<PackedColor>& colours, Resolution resolution) {
  Bitmap bitmap(width, height, format, std::move(table));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap.setPixel(x, y, colours[std::size_t(x / 3 * 7 + y / 2 * 3) % colours.size()]);
  bitmap.setResolution(resolution);
  return bitmap;
}

Bytes pdfOf(const std::vector<const Bitmap*>& pages, const SaveOptions& options = {}) {
  return writePdfPages(std::span<const Bitmap* const>(pages.data(), pages.size()), options);
}

// A folder of its own for the files the tools read.
class PdfFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("gradbin-pdf-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path saved(const Bytes& bytes, const std::string& name = "out.pdf") {
    std::ofstream(dir_ / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                       std::streamsize(bytes.size()));
    return dir_ / name;
  }

  // Each page's image as poppler decodes it.
  std::vector<Bitmap> popplerImages(const fs::path& file) {
    const std::string command = "pdfimages -png '" + file.string() + "' '" + (dir_ / "image").string() + "'";
    if (std::system(command.c_str()) != 0) return {};
    std::vector<Bitmap> images;
    for (int i = 0;; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "image-%03d.png", i);
      if (!fs::exists(dir_ / name)) return images;
      images.push_back(loadPicture((dir_ / name).string()));
    }
  }

  // Each page's size in points as pdfinfo gives it.
  std::vector<std::pair<double, double>> popplerPageSizes(const fs::path& file, int pages) {
    const std::string command = "pdfinfo -f 1 -l " + std::to_string(pages) + " '" + file.string() + "'";
    std::vector<std::pair<double, double>> sizes;
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return sizes;
    char line[256];
    while (std::fgets(line, sizeof line, out)) {
      int page = 0;
      double width = 0, height = 0;
      if (std::sscanf(line, "Page %d size: %lf x %lf pts", &page, &width, &height) == 3)
        sizes.emplace_back(width, height);
    }
    ::pclose(out);
    return sizes;
  }

  fs::path dir_;
};

const std::vector<PackedColor> kBlackWhite = {0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000, 0xFFFFFF};
const std::vector<PackedColor> kGreys = {0x000000, 0x7F7F7F, 0x010101, 0xFFFFFF, 0xFEFEFE};
const std::vector<PackedColor> kColours = {0x000000, 0x7F7F7F, 0x0000FF, 0xFFFFFF, 0x10E020};
const std::vector<PackedColor> kWhiteBlackTable = {0xFFFFFF, 0x000000};

struct PageCase {
  const char* what;
  Bitmap picture;
  const char* filter;
  const char* colorSpace;
  int bitsPerComponent;
  double widthPoints, heightPoints;
};

// Odd widths, so that the last byte of each row is partly padding.
std::vector<PageCase> pageCases() {
  std::vector<PageCase> cases;
  cases.push_back({"black and white in 24 bits, A4 at 300 dpi",
                   patterned(2480, 3508, PixelFormat::Rgb24, {}, kBlackWhite, {300, 300}), "/CCITTFaxDecode",
                   "/DeviceGray", 1, 595.2, 841.92});
  cases.push_back({"1 bit, white first, 200 x 100 dpi",
                   patterned(203, 51, PixelFormat::Indexed1, kWhiteBlackTable, kBlackWhite, {200, 100}),
                   "/CCITTFaxDecode", "/DeviceGray", 1, 73.08, 36.72});
  cases.push_back({"1 bit, black first", bilevelBitmap(patterned(61, 17, PixelFormat::Rgb24, {}, kBlackWhite, {})),
                   "/CCITTFaxDecode", "/DeviceGray", 1, 61, 17});
  cases.push_back({"greys in 32 bits at 150 dpi", patterned(75, 33, PixelFormat::Rgb32, {}, kGreys, {150, 150}),
                   "/FlateDecode", "/DeviceGray", 8, 36, 15.84});
  cases.push_back({"colour in 24 bits, resolution unknown",
                   patterned(37, 29, PixelFormat::Rgb24, {}, kColours, {}), "/FlateDecode", "/DeviceRGB", 8, 37, 29});
  cases.push_back({"a 16-entry palette of colours", patterned(45, 9, PixelFormat::Indexed4, kColours, kColours, {}),
                   "/FlateDecode", "/Indexed", 4, 45, 9});
  cases.push_back({"a palette of greys that is no ramp",
                   patterned(13, 5, PixelFormat::Indexed8, kGreys, kGreys, {600, 600}), "/FlateDecode", "/Indexed",
                   8, 1.56, 0.6});
  return cases;
}

// One file of every case, a page each, so that pages of different forms and
// resolutions sit side by side.
TEST_F(PdfFolder, EachPageTakesTheSmallestExactFormAndTheSizeOfItsPicture) {
  const std::vector<PageCase> cases = pageCases();
  std::vector<const Bitmap*> pages;
  for (const PageCase& c : cases) pages.push_back(&c.picture);
  const Bytes file = pdfOf(pages);

  const std::vector<test::PdfPageFacts> facts = test::pdfPageFacts(file);
  ASSERT_EQ(facts.size(), cases.size());
  for (std::size_t p = 0; p < cases.size(); ++p) {
    SCOPED_TRACE(cases[p].what);
    EXPECT_EQ(facts[p].filter, cases[p].filter);
    EXPECT_EQ(facts[p].colorSpace, cases[p].colorSpace);
    EXPECT_EQ(facts[p].bitsPerComponent, cases[p].bitsPerComponent);
    EXPECT_EQ(facts[p].imageWidth, cases[p].picture.width());
    EXPECT_EQ(facts[p].imageHeight, cases[p].picture.height());
    EXPECT_NEAR(facts[p].width, cases[p].widthPoints, 1e-4);
    EXPECT_NEAR(facts[p].height, cases[p].heightPoints, 1e-4);
    EXPECT_EQ(facts[p].userUnit, 1);
  }

  const fs::path saved = PdfFolder::saved(file);
  if (!test::haveTool("qpdf") || !test::haveTool("pdfinfo") || !test::haveTool("pdfimages"))
    GTEST_SKIP() << "qpdf or poppler-utils missing";
  EXPECT_TRUE(test::qpdfChecks(saved));
  const auto sizes = popplerPageSizes(saved, int(cases.size()));
  const std::vector<Bitmap> images = popplerImages(saved);
  ASSERT_EQ(sizes.size(), cases.size());
  ASSERT_EQ(images.size(), cases.size());
  for (std::size_t p = 0; p < cases.size(); ++p) {
    SCOPED_TRACE(cases[p].what);
    EXPECT_NEAR(sizes[p].first, cases[p].widthPoints, 0.01);
    EXPECT_NEAR(sizes[p].second, cases[p].heightPoints, 0.01);
    EXPECT_TRUE(test::allPixels(images[p]) == test::allPixels(cases[p].picture));
  }
}

std::vector<PackedColor> greyRamp() {
  std::vector<PackedColor> ramp;
  for (PackedColor level = 0; level < 256; ++level) ramp.push_back(level * 0x010101);
  return ramp;
}

// A JPEG page left as it was read keeps its file, not a lossless copy of
// its decoded pixels; once a pixel changes it is written as any picture.
TEST(PdfWriter, AJpegLeftUnchangedIsEmbeddedAsItWas) {
  const struct {
    const char* what;
    Bitmap picture;
    const char* colorSpace;
  } cases[] = {
      {"colour", patterned(64, 48, PixelFormat::Rgb24, {}, kColours, {300, 300}), "/DeviceRGB"},
      {"grey", patterned(40, 30, PixelFormat::Indexed8, greyRamp(), kGreys, {150, 150}), "/DeviceGray"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes jpeg = writeJpeg(c.picture, {});
    Bitmap read = readJpeg(jpeg);
    const Bytes pdf = pdfOf({&read});
    const std::vector<test::PdfPageFacts> facts = test::pdfPageFacts(pdf);
    ASSERT_EQ(facts.size(), 1u);
    EXPECT_EQ(facts[0].filter, "/DCTDecode");
    EXPECT_EQ(facts[0].colorSpace, c.colorSpace);
    EXPECT_EQ(facts[0].bitsPerComponent, 8);
    EXPECT_NEAR(facts[0].width, c.picture.width() * 72.0 / c.picture.resolution().x, 0.01);
    QPDF parsed;
    parsed.processMemoryFile("written.pdf", reinterpret_cast<const char*>(pdf.data()), pdf.size());
    const std::shared_ptr<Buffer> stored = QPDFPageDocumentHelper(parsed)
                                               .getAllPages()
                                               .front()
                                               .getObjectHandle()
                                               .getKey("/Resources")
                                               .getKey("/XObject")
                                               .getKey("/Im0")
                                               .getRawStreamData();
    EXPECT_EQ(Bytes(stored->getBuffer(), stored->getBuffer() + stored->getSize()), jpeg);

    read.setPixel(0, 0, read.pixel(0, 0) ^ 0xFFFFFF);
    EXPECT_EQ(test::pdfPageFacts(pdfOf({&read}))[0].filter, "/FlateDecode");
  }
}

TEST(PdfWriter, TheSamePagesGiveTheSameBytes) {
  const Bitmap bilevel = patterned(99, 40, PixelFormat::Rgb24, {}, kBlackWhite, {300, 300});
  const Bitmap colour = patterned(50, 60, PixelFormat::Rgb24, {}, kColours, {72, 72});
  EXPECT_EQ(pdfOf({&bilevel, &colour}), pdfOf({&bilevel, &colour}));
}

// 20000 pixels at 72 dpi is 20000 points, past the 14400 many readers show:
// the page is drawn in units of two points instead, and is as large as ever.
TEST_F(PdfFolder, APageTooLargeForPointsIsDrawnInALargerUnit) {
  const Bitmap wide = bilevelBitmap(patterned(20000, 30, PixelFormat::Rgb24, {}, kBlackWhite, {}));
  const Bytes file = pdfOf({&wide});
  const std::vector<test::PdfPageFacts> facts = test::pdfPageFacts(file);
  ASSERT_EQ(facts.size(), 1u);
  EXPECT_EQ(facts[0].userUnit, 2);
  EXPECT_NEAR(facts[0].width, 10000, 1e-4);
  EXPECT_NEAR(facts[0].height, 15, 1e-4);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 8), "%PDF-1.6");  // where /UserUnit came in
  if (!test::haveTool("qpdf")) GTEST_SKIP() << "qpdf missing";
  EXPECT_TRUE(test::qpdfChecks(saved(file)));
}

// A resolution no page can be measured by is taken for unknown: 72 dpi.
TEST(PdfWriter, AnAbsurdResolutionPlacesThePictureAPixelAPoint) {
  const double infinity = std::numeric_limits<double>::infinity();
  for (const Resolution resolution : {Resolution{1e-12, 1e-12}, Resolution{infinity, 300}}) {
    SCOPED_TRACE(::testing::Message() << resolution.x << " x " << resolution.y);
    Bitmap page = patterned(30, 20, PixelFormat::Rgb24, {}, kColours, resolution);
    const std::vector<test::PdfPageFacts> facts = test::pdfPageFacts(pdfOf({&page}));
    ASSERT_EQ(facts.size(), 1u);
    EXPECT_EQ(facts[0].width, 30);
    EXPECT_EQ(facts[0].height, 20);
    EXPECT_EQ(facts[0].userUnit, 1);
  }
}

TEST(PdfWriter, RefusesWhatMakesNoPage) {
  const Bitmap grey = patterned(8, 8, PixelFormat::Rgb24, {}, kGreys, {});
  const Bitmap empty;
  SaveOptions bilevel;
  bilevel.bilevel = true;
  const struct {
    const char* what;
    std::vector<const Bitmap*> pages;
    SaveOptions options;
    ErrorKind kind;
  } cases[] = {
      {"no pages", {}, {}, ErrorKind::EmptyPicture},
      {"a picture of no pixels among others", {&grey, &empty}, {}, ErrorKind::EmptyPicture},
      {"greys asked for in 1 bit", {&grey}, bilevel, ErrorKind::NotBilevel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      pdfOf(c.pages, c.options);
      ADD_FAILURE() << "written";
    } catch (const Error& error) {
      EXPECT_EQ(error.kind(), c.kind);
    }
  }
}

}  // namespace
}  // namespace gradbin
