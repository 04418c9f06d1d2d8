#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/parallel.h"
#include "platform/pdf_image.h"
#include "platform/picture_formats.h"
#include "platform/qpdf_headers.h"

namespace gradbin {

namespace {

constexpr double kPointsPerInch = 72;
// The largest page side many readers show (200 inches); a larger page is
// drawn in a larger unit (/UserUnit) so that its numbers stay within it.
constexpr double kMaxPageSidePoints = 14400;
// Past this (some 350 km) a resolution is taken for a mistake.
constexpr double kLargestPagePoints = 1e12;
// Page sizes to a ten-thousandth of a point, and never zero.
constexpr int kDecimals = 4;
constexpr double kSmallestNumber = 0.0001;
// About what a page's objects take besides its image's data.
constexpr std::size_t kPageObjectBytes = 1024;

// A PDF number: fixed point, trailing zeros dropped.
std::string pdfNumber(double value) {
  value = std::max(value, kSmallestNumber);
  char text[64];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, kDecimals);
  if (error != std::errc()) throw Error(ErrorKind::CannotEncode, "PDF");
  std::string number(text, end);
  number.erase(number.find_last_not_of('0') + 1);
  if (number.back() == '.') number.pop_back();
  return number;
}

// Where the page's numbers go: its size in its own unit, and that unit in
// points (1 unless the page is too large for points).
struct PageBox {
  double width = 0;
  double height = 0;
  double userUnit = 1;
};

// A picture of unknown resolution is placed a pixel a point, PDF's own unit;
// so is one whose resolution gives no page a reader could measure.
PageBox pageBoxOf(const Bitmap& picture) {
  const Resolution resolution = picture.resolution();
  PageBox box{double(picture.width()), double(picture.height())};
  if (resolution.known()) {
    const PageBox sized{picture.width() / resolution.x * kPointsPerInch,
                        picture.height() / resolution.y * kPointsPerInch};
    if (std::min(sized.width, sized.height) > 0 && std::max(sized.width, sized.height) <= kLargestPagePoints)
      box = sized;
  }
  const double largest = std::max(box.width, box.height);
  if (largest > kMaxPageSidePoints) {
    box.userUnit = std::ceil(largest / kMaxPageSidePoints);
    box.width /= box.userUnit;
    box.height /= box.userUnit;
  }
  return box;
}

// The bytes QPDFWriter writes, straight into the file we return.
class VectorPipeline : public Pipeline {
 public:
  explicit VectorPipeline(std::vector<std::uint8_t>& out) : Pipeline("gradbin output", nullptr), out_(out) {}
  void write(unsigned char const* data, size_t length) override { out_.insert(out_.end(), data, data + length); }
  void finish() override {}

 private:
  std::vector<std::uint8_t>& out_;
};

QPDFObjectHandle colorSpaceOf(const PdfImage& image) {
  switch (image.colorSpace) {
    case PdfImage::ColorSpace::Gray:
      return QPDFObjectHandle::newName("/DeviceGray");
    case PdfImage::ColorSpace::Rgb:
      return QPDFObjectHandle::newName("/DeviceRGB");
    case PdfImage::ColorSpace::Indexed:
      break;
  }
  const std::string table(image.palette.begin(), image.palette.end());
  return QPDFObjectHandle::newArray({QPDFObjectHandle::newName("/Indexed"), QPDFObjectHandle::newName("/DeviceRGB"),
                                     QPDFObjectHandle::newInteger(std::int64_t(image.palette.size() / 3) - 1),
                                     QPDFObjectHandle::newString(table)});
}

// The image XObject; its data is read from `image` when the file is written.
QPDFObjectHandle imageStream(QPDF& pdf, const PdfImage& image) {
  QPDFObjectHandle stream = pdf.newStream();
  QPDFObjectHandle dict = stream.getDict();
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
  dict.replaceKey("/Width", QPDFObjectHandle::newInteger(image.width));
  dict.replaceKey("/Height", QPDFObjectHandle::newInteger(image.height));
  dict.replaceKey("/ColorSpace", colorSpaceOf(image));
  dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(image.bitsPerComponent));
  QPDFObjectHandle parms = QPDFObjectHandle::newDictionary();
  QPDFObjectHandle filter;
  if (image.filter == PdfImage::Filter::CcittG4) {
    filter = QPDFObjectHandle::newName("/CCITTFaxDecode");
    parms.replaceKey("/K", QPDFObjectHandle::newInteger(-1));
    parms.replaceKey("/Columns", QPDFObjectHandle::newInteger(image.width));
    parms.replaceKey("/Rows", QPDFObjectHandle::newInteger(image.height));
    // Black runs are black: /BlackIs1 false, the default.
  } else if (image.filter == PdfImage::Filter::Dct) {
    filter = QPDFObjectHandle::newName("/DCTDecode");
    parms = QPDFObjectHandle::newNull();
  } else {
    filter = QPDFObjectHandle::newName("/FlateDecode");
    parms.replaceKey("/Predictor", QPDFObjectHandle::newInteger(15));
    parms.replaceKey("/Colors", QPDFObjectHandle::newInteger(image.colors()));
    parms.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(image.bitsPerComponent));
    parms.replaceKey("/Columns", QPDFObjectHandle::newInteger(image.width));
  }
  const std::vector<std::uint8_t>* data = &image.data;
  stream.replaceStreamData(
      [data](Pipeline* out) {
        out->write(data->data(), data->size());
        out->finish();
      },
      filter, parms);
  return stream;
}

void addPage(QPDF& pdf, const PdfImage& image, const PageBox& box) {
  const std::string width = pdfNumber(box.width), height = pdfNumber(box.height);
  QPDFObjectHandle contents = pdf.newStream("q " + width + " 0 0 " + height + " 0 0 cm /Im0 Do Q\n");
  QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
  xobjects.replaceKey("/Im0", imageStream(pdf, image));
  QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
  resources.replaceKey("/XObject", xobjects);
  QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
  page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
  page.replaceKey("/MediaBox",
                  QPDFObjectHandle::newArray({QPDFObjectHandle::newInteger(0), QPDFObjectHandle::newInteger(0),
                                              QPDFObjectHandle::newReal(width), QPDFObjectHandle::newReal(height)}));
  if (box.userUnit != 1) page.replaceKey("/UserUnit", QPDFObjectHandle::newReal(pdfNumber(box.userUnit)));
  page.replaceKey("/Resources", resources);
  page.replaceKey("/Contents", contents);
  pdf.addPage(pdf.makeIndirectObject(page), false);
}

// Every page's image, encoded side by side, a page a thread.
std::vector<PdfImage> encodeImages(std::span<const Bitmap* const> pages) {
  std::vector<PdfImage> images(pages.size());
  std::vector<std::exception_ptr> failures(pages.size());
  forEachBand(std::int64_t(pages.size()), [&](int, std::int64_t first, std::int64_t last) {
    for (auto p = std::size_t(first); p < std::size_t(last); ++p) {
      try {
        images[p] = pdfImageOf(*pages[p]);
      } catch (...) {
        failures[p] = std::current_exception();
      }
    }
  });
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
  return images;
}

}  // namespace

// qpdf: well kept, writes a sound file around our G4 and Flate data as is.
std::vector<std::uint8_t> writePdfPages(std::span<const Bitmap* const> pages, const SaveOptions& options) try {
  if (pages.empty()) throw Error(ErrorKind::EmptyPicture);
  const std::vector<PdfImage> images = encodeImages(pages);
  // The caller turns a picture asked for in 1 bit into a black-and-white one.
  if (options.bilevel) {
    for (const PdfImage& image : images)
      if (image.filter != PdfImage::Filter::CcittG4) throw Error(ErrorKind::NotBilevel);
  }

  QPDF pdf;
  pdf.emptyPDF();
  bool userUnits = false;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const PageBox box = pageBoxOf(*pages[p]);
    userUnits = userUnits || box.userUnit != 1;
    addPage(pdf, images[p], box);
  }
  std::vector<std::uint8_t> file;
  std::size_t imageBytes = 0;
  for (const PdfImage& image : images) imageBytes += image.data.size() + kPageObjectBytes;
  file.reserve(imageBytes);
  VectorPipeline out(file);
  QPDFWriter writer(pdf);
  writer.setOutputPipeline(&out);
  // The image data goes in as it is; only the small page contents are compressed.
  writer.setDecodeLevel(qpdf_dl_none);
  writer.setCompressStreams(true);
  // The same pages give the same bytes: no time, no random /ID.
  writer.setDeterministicID(true);
  if (userUnits) writer.setMinimumPDFVersion("1.6");
  writer.write();
  return file;
} catch (const Error& error) {
  // The coders of the images inside (G4, PNG) failed for the PDF.
  if (error.kind() == ErrorKind::CannotEncode) throw Error(ErrorKind::CannotEncode, "PDF");
  throw;
} catch (const std::bad_alloc&) {
  throw Error(ErrorKind::OutOfMemory);
} catch (const std::exception&) {
  throw Error(ErrorKind::CannotEncode, "PDF");
}

}  // namespace gradbin
