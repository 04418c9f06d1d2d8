// PDF pages as pictures: a scanned page is its image at its own pixels and
// resolution, whatever its filter and however it is placed; a drawn page is
// rendered at the asked resolution; damaged and encrypted files are refused.
// The scans in tests/data/pdf were made by img2pdf from the pictures beside
// them, which give the expected pixels (see make_fixtures.py there).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bmp_test_files.h"
#include "fuzz/reader_checks.h"
#include "platform/error.h"
#include "platform/limits.h"
#include "platform/orientation.h"
#include "platform/picture_formats.h"

namespace gradbin {
namespace {

using test::Bytes;

Bytes pdfFile(const std::string& name) {
  return test::readFileBytes(std::filesystem::path(GRADBIN_TEST_DATA_DIR) / "pdf" / name);
}

std::vector<Bitmap> readAll(const Bytes& file, PageRequest request = {}, std::size_t* total = nullptr) {
  return readPdfPages(file, request, total);
}

Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A PDF of these object bodies (object 1 the catalog, 2 the page tree) with
// a correct cross-reference table.
Bytes handMadePdf(const std::vector<std::string>& objects) {
  std::string out = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets) {
    const std::string number = std::to_string(offset);
    out += std::string(10 - number.size(), '0') + number + " 00000 n \n";
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return textBytes(out);
}

std::string streamObject(const std::string& data, const std::string& entries = "") {
  return "<< /Length " + std::to_string(data.size()) + " " + entries + " >>\nstream\n" + data + "\nendstream";
}

const char* const kCatalog = "<< /Type /Catalog /Pages 2 0 R >>";
const char* const kOnePage = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";

// One page of an inch square drawing image object 5 over the whole page,
// uncompressed, of `size` ("/Width 4 /Height 2") and `samples`.
Bytes pageOfOneImage(const std::string& size, const std::string& samples,
                     const std::string& kind = "/ColorSpace /DeviceGray /BitsPerComponent 8") {
  return handMadePdf({kCatalog, kOnePage,
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 72] /Contents 4 0 R"
                      " /Resources << /XObject << /Im0 5 0 R >> >> >>",
                      streamObject("q 72 0 0 72 0 0 cm /Im0 Do Q"),
                      streamObject(samples, "/Type /XObject /Subtype /Image " + size + " " + kind)});
}

// A page tree of `levels` nodes, each naming the next twice: 2^levels pages
// (or, at the bottom, nodes of no pages) in a few hundred bytes.
Bytes pageTreeBomb(int levels, const std::string& bottom = "<< /Type /Page /MediaBox [0 0 72 72] >>") {
  std::vector<std::string> objects{kCatalog};
  for (int level = 0; level < levels; ++level) {
    const std::string next = std::to_string(level + 3) + " 0 R";
    objects.push_back("<< /Type /Pages /Kids [" + next + " " + next + "] /Count 0 >>");
  }
  objects.push_back(bottom);
  return handMadePdf(objects);
}

struct ScanCase {
  const char* pdf;
  const char* picture;  // what the page shows
  Bitmap (*read)(std::span<const std::uint8_t>);
  Resolution resolution;
  bool negative = false;  // the page shows the picture black for white
};

Bitmap negativeOf(const Bitmap& picture) {
  Bitmap negative(picture.width(), picture.height(), PixelFormat::Rgb24);
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) negative.setPixel(x, y, ~picture.pixel(x, y) & 0xFFFFFF);
  }
  return negative;
}

void PrintTo(const ScanCase& scan, std::ostream* out) { *out << scan.pdf; }

class ScannedPage : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScannedPage, IsThePictureEmbeddedAtItsOwnPixelsAndResolution) {
  const std::vector<Bitmap> pages = readAll(pdfFile(GetParam().pdf));
  ASSERT_EQ(pages.size(), 1u);
  const Bitmap picture = GetParam().read(pdfFile(GetParam().picture));
  EXPECT_TRUE(fuzz::samePixels(pages[0], GetParam().negative ? negativeOf(picture) : picture));
  EXPECT_EQ(pages[0].resolution(), GetParam().resolution);
}

INSTANTIATE_TEST_SUITE_P(
    EveryFilter, ScannedPage,
    ::testing::Values(ScanCase{"scan-g4.pdf", "bw-300dpi.tif", readTiff, {300, 300}},
                      ScanCase{"scan-grey.pdf", "grey-150dpi.png", readPng, {150, 150}},
                      ScanCase{"scan-colour.pdf", "colour-200dpi.jpg", readJpeg, {200, 200}},
                      ScanCase{"scan-palette.pdf", "palette-72dpi.png", readPng, {72, 72}},
                      ScanCase{"scan-bw-flate.pdf", "bw-240dpi.png", readPng, {240, 240}},
                      // Fax data in the forms writers use, made by hand.
                      ScanCase{"fax-g3.pdf", "bw-300dpi.tif", readTiff, {300, 300}},
                      ScanCase{"fax-g32d.pdf", "bw-300dpi.tif", readTiff, {300, 300}},
                      ScanCase{"fax-g3-aligned.pdf", "bw-300dpi.tif", readTiff, {300, 300}},
                      ScanCase{"fax-g4-mask.pdf", "bw-300dpi.tif", readTiff, {300, 300}},
                      ScanCase{"fax-g4-blackis1-decode.pdf", "bw-300dpi.tif", readTiff, {300, 300}},
                      ScanCase{"fax-g4-inverted.pdf", "bw-300dpi.tif", readTiff, {300, 300}, true}),
    [](const auto& info) {
      std::string name = info.param.pdf;
      name = name.substr(0, name.find('.'));
      for (char& c : name) c = c == '-' ? '_' : c;
      return name;
    });

TEST(ScannedPage, KeepsBlackAndWhiteAndGreyCompact) {
  EXPECT_EQ(readAll(pdfFile("scan-g4.pdf"))[0].format(), PixelFormat::Indexed1);
  EXPECT_EQ(readAll(pdfFile("scan-grey.pdf"))[0].format(), PixelFormat::Indexed8);
}

// /Rotate on the page and a mirroring matrix both turn the stored rows.
TEST(ScannedPage, IsTurnedAsThePageShowsIt) {
  const Bitmap grey = readPng(pdfFile("grey-150dpi.png"));
  const Bitmap rotated = readAll(pdfFile("scan-grey-rotated.pdf"))[0];
  EXPECT_TRUE(fuzz::samePixels(rotated, orientedBitmap(grey, 6)));
  EXPECT_EQ(rotated.resolution(), (Resolution{150, 150}));
  const Bitmap mirrored = readAll(pdfFile("scan-grey-mirrored.pdf"))[0];
  EXPECT_TRUE(fuzz::samePixels(mirrored, orientedBitmap(grey, 2)));
  EXPECT_EQ(mirrored.resolution(), (Resolution{18, 18}));
}

// grey-150dpi.png's 37 x 23 samples drawn by `content` on a page of `box`
// points, turned by `rotate`.
Bytes greyImagePage(const std::string& box, const std::string& content, int rotate = 0) {
  const Bitmap grey = readPng(pdfFile("grey-150dpi.png"));
  std::string samples;
  for (int y = 0; y < grey.height(); ++y)
    for (int x = 0; x < grey.width(); ++x) samples += char(redOf(grey.pixel(x, y)));
  return handMadePdf({kCatalog, kOnePage,
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + box + "] /Rotate " +
                          std::to_string(rotate) +
                          " /Contents 4 0 R /Resources << /XObject << /Im0 5 0 R >> >> >>",
                      streamObject(content),
                      streamObject(samples,
                                   "/Type /XObject /Subtype /Image /Width 37 /Height 23"
                                   " /ColorSpace /DeviceGray /BitsPerComponent 8")});
}

// Every way of placing the image over the page, one point a pixel (72 dpi).
TEST(ScannedPage, EachPlacingAndTurnOfThePageGivesItsOrientation) {
  const struct {
    const char* box;
    const char* matrix;
    int rotate;
    int orientation;  // how the stored rows turn to show as the page does
  } cases[] = {
      {"37 23", "37 0 0 23 0 0", 0, 1},     {"37 23", "-37 0 0 23 37 0", 0, 2},
      {"37 23", "-37 0 0 -23 37 23", 0, 3}, {"37 23", "37 0 0 -23 0 23", 0, 4},
      {"23 37", "0 -37 -23 0 23 37", 0, 5}, {"37 23", "37 0 0 23 0 0", 90, 6},
      {"23 37", "0 37 23 0 0 0", 0, 7},     {"37 23", "37 0 0 23 0 0", 270, 8},
      {"37 23", "37 0 0 23 0 0", 180, 3},   {"37 23", "-37 0 0 23 37 0", 90, 7},
  };
  const Bitmap grey = readPng(pdfFile("grey-150dpi.png"));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.matrix) + " /Rotate " + std::to_string(c.rotate));
    const std::string content = std::string("q ") + c.matrix + " cm /Im0 Do Q";
    const std::vector<Bitmap> pages = readAll(greyImagePage(c.box, content, c.rotate));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(fuzz::samePixels(pages[0], orientedBitmap(grey, c.orientation)));
    EXPECT_EQ(pages[0].resolution(), (Resolution{72, 72}));
  }
}

// Pages that are more or less than one image over the whole page are drawn
// at the asked resolution (300 dpi: 154 x 96 pixels).
TEST(ScannedPage, AnythingElseOnThePageMakesItADrawnPage) {
  for (const char* content : {"q 18 0 0 23 0 0 cm /Im0 Do Q",                               // half the page
                              "q 37 0 0 23 0 0 cm /Im0 Do Q 0 0 5 5 re f",                  // and a square
                              "q 37 0 0 23 0 0 cm /Im0 Do Q q 37 0 0 23 0 0 cm /Im0 Do Q",  // twice
                              "q 37 5 0 23 0 0 cm /Im0 Do Q"}) {                            // slanted
    SCOPED_TRACE(content);
    const std::vector<Bitmap> pages = readAll(greyImagePage("37 23", content));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].resolution(), (Resolution{300, 300}));
    EXPECT_EQ(pages[0].width(), 154);
  }
}

// An image in a form not taken as stored is rendered at its own resolution,
// so the page keeps the scan's size: 8 x 8 pixels, black (as near as
// poppler's CMYK conversion comes), on a page of an inch.
TEST(ScannedPage, InAFormNotTakenAsStoredIsRenderedAtItsOwnResolution) {
  const struct {
    const char* form;
    std::string kind;
    std::string samples;
  } cases[] = {{"CMYK", "/ColorSpace /DeviceCMYK /BitsPerComponent 8", std::string(64 * 4, '\0')},
               {"16-bit grey", "/ColorSpace /DeviceGray /BitsPerComponent 16", std::string(64 * 2, '\0')}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    std::string samples = c.samples;
    if (c.kind.find("CMYK") != std::string::npos) {
      for (std::size_t k = 3; k < samples.size(); k += 4) samples[k] = char(255);  // black ink alone
    }
    const std::vector<Bitmap> pages = readAll(pageOfOneImage("/Width 8 /Height 8", samples, c.kind));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].width(), 8);
    EXPECT_EQ(pages[0].height(), 8);
    EXPECT_EQ(pages[0].resolution(), (Resolution{8, 8}));
    const PackedColor ink = pages[0].pixel(4, 4);
    EXPECT_LT(redOf(ink) + greenOf(ink) + blueOf(ink), 3 * 48) << std::hex << ink;
  }
}

// vector.pdf: a page of 2 x 1 inches, its left half a black square.
TEST(DrawnPage, IsRenderedAtTheAskedResolution) {
  for (const double dpi : {300.0, 150.0}) {
    SCOPED_TRACE(dpi);
    PageRequest request;
    request.renderDpi = dpi;
    const std::vector<Bitmap> pages = readAll(pdfFile("vector.pdf"), request);
    ASSERT_EQ(pages.size(), 1u);
    const Bitmap& page = pages[0];
    EXPECT_EQ(page.width(), int(2 * dpi));
    EXPECT_EQ(page.height(), int(dpi));
    EXPECT_EQ(page.resolution(), (Resolution{dpi, dpi}));
    EXPECT_EQ(page.pixel(int(dpi) / 2, int(dpi) / 2), packColor(0, 0, 0));
    EXPECT_EQ(page.pixel(int(dpi) * 3 / 2, int(dpi) / 2), packColor(255, 255, 255));
    // Black and white alone: stored as one bit a pixel.
    EXPECT_EQ(page.format(), PixelFormat::Indexed1);
  }
}

// poppler says what it makes of a broken page on stderr unless silenced.
TEST(DrawnPage, WithBrokenContentIsRenderedAsFarAsItGoesSilently) {
  const Bytes file = handMadePdf(
      {kCatalog, kOnePage, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 72] /Contents 4 0 R >>",
       streamObject("0 0 36 72 re f foo 1 2 bar /Nope Do (unbalanced Tj ] >> BT /F9 12 Tf (x) Tj ET")});
  testing::internal::CaptureStderr();
  const std::vector<Bitmap> pages = readAll(file);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].pixel(75, 150), packColor(0, 0, 0));
  EXPECT_EQ(pages[0].pixel(225, 150), packColor(255, 255, 255));
}

// pages.pdf: the G4 scan, the drawn page, the colour scan.
TEST(Pages, EveryPageOrTheOneAskedFor) {
  const Bytes file = pdfFile("pages.pdf");
  std::size_t total = 0;
  const std::vector<Bitmap> every = readAll(file, {}, &total);
  EXPECT_EQ(total, 3u);
  ASSERT_EQ(every.size(), 3u);
  EXPECT_EQ(every[0].resolution(), (Resolution{300, 300}));
  EXPECT_EQ(every[1].width(), 600);
  EXPECT_EQ(every[2].resolution(), (Resolution{200, 200}));

  for (std::size_t page = 0; page < 3; ++page) {
    SCOPED_TRACE(page);
    const std::vector<Bitmap> one = readAll(file, PageRequest{page}, &total);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_TRUE(fuzz::samePixels(one[0], every[page]));
  }
  EXPECT_TRUE(readAll(file, PageRequest{3}, &total).empty());
  EXPECT_EQ(total, 3u);
}

struct RefusalCase {
  const char* name;
  Bytes file;
  ErrorKind kind;
  const char* message;
};

void PrintTo(const RefusalCase& refusal, std::ostream* out) { *out << refusal.name; }

class RefusedFile : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusedFile, WithTheReason) {
  testing::internal::CaptureStderr();
  try {
    readAll(GetParam().file);
    ADD_FAILURE() << "read without an error";
  } catch (const Error& error) {
    EXPECT_EQ(error.kind(), GetParam().kind);
    EXPECT_STREQ(error.what(), GetParam().message);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the libraries printed";
}

INSTANTIATE_TEST_SUITE_P(
    DamagedOrLocked, RefusedFile,
    ::testing::Values(
        RefusalCase{"encrypted", pdfFile("encrypted.pdf"), ErrorKind::EncryptedDocument,
                    "The PDF document is encrypted"},
        RefusalCase{"truncated", pdfFile("truncated.pdf"), ErrorKind::DocumentNotValid,
                    "PDF document is not valid"},
        RefusalCase{"header_alone", textBytes("%PDF-1.4\n"), ErrorKind::DocumentNotValid,
                    "PDF document is not valid"},
        RefusalCase{"no_pages", handMadePdf({kCatalog, "<< /Type /Pages /Kids [] /Count 0 >>"}),
                    ErrorKind::DocumentNotValid, "PDF document is not valid"},
        RefusalCase{"image_data_cut_short", pageOfOneImage("/Width 4 /Height 2", "1234567"),
                    ErrorKind::DocumentNotValid, "PDF document is not valid"},
        // Limits, checked before anything is decoded or rendered.
        RefusalCase{"image_wider_than_the_limit", pageOfOneImage("/Width 65536 /Height 1", "0"),
                    ErrorKind::PictureTooLarge, "Bitmap image is too large"},
        RefusalCase{"image_of_too_many_pixels", pageOfOneImage("/Width 65535 /Height 65535", "0"),
                    ErrorKind::PictureTooLarge, "Bitmap image is too large"},
        RefusalCase{
            "page_too_large_to_render",
            handMadePdf({kCatalog, kOnePage,
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 20000 20000] /Contents 4 0 R >>",
                         streamObject("0 0 1 1 re f")}),
            ErrorKind::PictureTooLarge, "Bitmap image is too large"},
        RefusalCase{"page_tree_naming_nodes_over_and_over", pageTreeBomb(40), ErrorKind::TooManyPages,
                    "The file has more than 10000 pages"},
        RefusalCase{"page_tree_of_empty_nodes_over_and_over",
                    pageTreeBomb(40, "<< /Type /Pages /Kids [] /Count 0 >>"), ErrorKind::DocumentNotValid,
                    "PDF document is not valid"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gradbin
