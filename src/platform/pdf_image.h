#pragma once

#include <cstdint>
#include <vector>

#include "platform/bitmap.h"

namespace gradbin {

// A picture as the image of a PDF page holds it: the stream's bytes as they
// go into the file, and what the image's dictionary says of them.
struct PdfImage {
  enum class Filter {
    CcittG4,  // /CCITTFaxDecode, /K -1, black runs black
    Flate,    // /FlateDecode over PNG-filtered rows (/Predictor 15)
    Dct,      // /DCTDecode: a JPEG file as it was read
  };
  enum class ColorSpace { Gray, Rgb, Indexed };

  int width = 0;
  int height = 0;
  Filter filter = Filter::Flate;
  ColorSpace colorSpace = ColorSpace::Rgb;
  int bitsPerComponent = 8;
  // For Indexed: R, G, B of each entry, 2^bitsPerComponent entries.
  std::vector<std::uint8_t> palette;
  std::vector<std::uint8_t> data;

  int colors() const noexcept { return colorSpace == ColorSpace::Rgb ? 3 : 1; }
};

// The picture in its smallest exact form: the JPEG file it was read from
// while its pixels are unchanged, G4 when every pixel is black or white, grey
// levels when every pixel is grey, its own colour table when it has one, RGB
// otherwise. Throws Error(EmptyPicture) for a picture of no
// pixels.
PdfImage pdfImageOf(const Bitmap& bitmap);

}  // namespace gradbin
