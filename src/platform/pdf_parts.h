#pragma once

// The pieces of the PDF reader (pdf_*.cpp), each over qpdf's view of the
// file's structure; rendering goes through poppler (pdf_render.cpp).

#include <memory>
#include <optional>
#include <span>

#include "platform/bitmap.h"
#include "platform/error.h"
#include "platform/qpdf_headers.h"

namespace gradbin::pdf {

[[noreturn]] inline void notValid() { throw Error(ErrorKind::DocumentNotValid, "PDF"); }

// A page that is one scanned picture: the image XObject it draws over the
// whole page, how its stored rows must be turned to stand as the page shows
// them (an EXIF/TIFF orientation, orientation.h), and its resolution on
// the page.
struct PlacedImage {
  QPDFObjectHandle image;
  int orientation = 1;
  Resolution resolution;
  // The content stream sets a colour: an image mask would paint in it, not
  // in black.
  bool setsColour = false;
};

// The image a page consists of, or nothing when the page draws anything
// else, or more than it, or the image does not cover the page.
std::optional<PlacedImage> scannedImageOf(QPDFPageObjectHelper& page);

// The image's pixels as stored, its first row first, or nothing when it is
// in a form we leave to the renderer (JBIG2, JPEG 2000, CMYK, 16 bits,
// soft masks...). Error(PictureTooLarge) beyond limits.h before anything is
// decoded; Error(DocumentNotValid) for damaged image data.
std::optional<Bitmap> decodedImage(QPDFObjectHandle image, bool setsColour);

// CCITT fax data as the filter's parameters describe it, decoded into a
// 1-bit picture whose set bits are the black runs; nothing for a form of
// the data we do not read.
std::optional<Bitmap> decodedFax(std::span<const std::uint8_t> data, QPDFObjectHandle parameters, int width,
                                 int height);

// Renders pages of one file, loading it on the first page asked for.
class PageRenderer {
 public:
  explicit PageRenderer(std::span<const std::uint8_t> file);
  ~PageRenderer();

  // Page `index` (from 0) as a viewer shows it, at `resolution` dots per
  // inch, stored in the smallest form that holds it.
  Bitmap render(int index, Resolution resolution);

 private:
  struct Document;
  std::span<const std::uint8_t> file_;
  std::unique_ptr<Document> document_;
};

}  // namespace gradbin::pdf
