// The pixels of a page's one image, decoded as the PDF reader's own for the
// forms scanners write; anything else is left to the renderer.

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/limits.h"
#include "platform/orientation.h"
#include "platform/pdf_parts.h"
#include "platform/picture_formats.h"

namespace gradbin::pdf {

namespace {

// The filters qpdf decodes for us (predictors included).
const std::set<std::string> kGeneralFilters{"/FlateDecode",
                                            "/LZWDecode",
                                            "/RunLengthDecode",
                                            "/ASCIIHexDecode",
                                            "/ASCII85Decode",
                                            "/Fl",
                                            "/LZW",
                                            "/RL",
                                            "/AHx",
                                            "/A85"};

std::vector<std::string> filtersOf(QPDFObjectHandle dict) {
  QPDFObjectHandle filter = dict.getKey("/Filter");
  std::vector<std::string> names;
  if (filter.isName()) {
    names.push_back(filter.getName());
  } else if (filter.isArray()) {
    for (int i = 0; i < filter.getArrayNItems(); ++i) {
      QPDFObjectHandle item = filter.getArrayItem(i);
      names.push_back(item.isName() ? item.getName() : std::string("?"));
    }
  } else if (!filter.isNull()) {
    names.push_back("?");
  }
  return names;
}

// The parameters of the one filter, whether given alone or in an array.
QPDFObjectHandle onlyParameters(QPDFObjectHandle dict) {
  QPDFObjectHandle parameters = dict.getKey("/DecodeParms");
  if (parameters.isArray())
    parameters = parameters.getArrayNItems() == 1 ? parameters.getArrayItem(0) : QPDFObjectHandle::newNull();
  return parameters;
}

// Collects decoded bytes up to what is needed; the rest of a stream
// that decodes to more (a compression bomb, say) is never produced.
class BoundedBuffer : public Pipeline {
 public:
  struct Full {};
  BoundedBuffer(std::vector<std::uint8_t>& out, std::size_t wanted)
      : Pipeline("image", nullptr), out_(out), wanted_(wanted) {}
  void write(unsigned char const* data, size_t length) override {
    const std::size_t taken = std::min(length, wanted_ - out_.size());
    out_.insert(out_.end(), data, data + taken);
    if (out_.size() == wanted_) throw Full{};
  }
  void finish() override {}

 private:
  std::vector<std::uint8_t>& out_;
  std::size_t wanted_;
};

// The first `wanted` bytes of the stream through its general filters;
// nothing when qpdf cannot decode them. Error(DocumentNotValid) when the
// data is damaged or shorter.
std::optional<std::vector<std::uint8_t>> decodedSamples(QPDFObjectHandle stream, std::size_t wanted) {
  std::vector<std::uint8_t> samples;
  samples.reserve(std::min<std::size_t>(wanted, std::size_t{1} << 24));
  BoundedBuffer buffer(samples, wanted);
  bool attempted = false;
  try {
    if (!stream.pipeStreamData(&buffer, &attempted, 0, qpdf_dl_specialized, true)) {
      if (!attempted) return std::nullopt;
      notValid();
    }
  } catch (const BoundedBuffer::Full&) {
  }
  if (samples.size() < wanted) notValid();
  return samples;
}

// What the samples stand for.
struct Colours {
  int components = 0;              // per sample of the image: 1 or 3
  std::vector<PackedColor> table;  // for /Indexed: the colour of each index
};

std::optional<int> deviceComponents(QPDFObjectHandle space) {
  if (space.isName()) {
    if (space.getName() == "/DeviceGray" || space.getName() == "/G") return 1;
    if (space.getName() == "/DeviceRGB" || space.getName() == "/RGB") return 3;
    return std::nullopt;
  }
  if (space.isArray() && space.getArrayNItems() == 2 && space.getArrayItem(0).isNameAndEquals("/ICCBased")) {
    QPDFObjectHandle profile = space.getArrayItem(1);
    if (!profile.isStream()) return std::nullopt;
    QPDFObjectHandle n = profile.getDict().getKey("/N");
    if (n.isInteger() && (n.getIntValue() == 1 || n.getIntValue() == 3)) return int(n.getIntValue());
  }
  return std::nullopt;
}

// An /Indexed space over grey or RGB, its table padded to every value of
// `bits`: an index past the last stands for the last, as viewers show it.
std::optional<Colours> indexedColours(QPDFObjectHandle space, int bits) {
  if (space.getArrayNItems() != 4) return std::nullopt;
  const std::optional<int> base = deviceComponents(space.getArrayItem(1));
  QPDFObjectHandle highest = space.getArrayItem(2);
  if (!base || !highest.isInteger() || highest.getIntValue() < 0 || highest.getIntValue() > 255)
    return std::nullopt;
  const std::size_t count = std::size_t(highest.getIntValue()) + 1;
  QPDFObjectHandle lookup = space.getArrayItem(3);
  const std::size_t wanted = count * std::size_t(*base);
  std::string bytes;
  if (lookup.isString()) {
    bytes = lookup.getStringValue();
  } else if (lookup.isStream()) {
    const std::optional<std::vector<std::uint8_t>> data = decodedSamples(lookup, wanted);
    if (!data) return std::nullopt;
    bytes.assign(data->begin(), data->end());
  } else {
    return std::nullopt;
  }
  if (bytes.size() < wanted) notValid();
  Colours colours{1, {}};
  for (std::size_t i = 0; i < (std::size_t{1} << bits); ++i) {
    const std::size_t at = std::min(i, count - 1) * std::size_t(*base);
    const auto v = [&](std::size_t k) { return int(std::uint8_t(bytes[at + k])); };
    colours.table.push_back(*base == 1 ? packColor(v(0), v(0), v(0)) : packColor(v(0), v(1), v(2)));
  }
  return colours;
}

std::optional<Colours> coloursOf(QPDFObjectHandle dict, int bits) {
  if (dict.getKey("/ImageMask").isBool() && dict.getKey("/ImageMask").getBoolValue()) return Colours{1, {}};
  QPDFObjectHandle space = dict.getKey("/ColorSpace");
  if (space.isArray() && space.getArrayNItems() > 0 && space.getArrayItem(0).isNameAndEquals("/Indexed"))
    return indexedColours(space, bits);
  if (const std::optional<int> components = deviceComponents(space)) return Colours{*components, {}};
  return std::nullopt;
}

// For each component whether its /Decode pair turns the values round;
// nothing for a pair other than the two plain ones.
std::optional<std::vector<bool>> invertedComponents(QPDFObjectHandle dict, int components, bool indexed,
                                                    int bits) {
  QPDFObjectHandle decode = dict.getKey("/Decode");
  std::vector<bool> inverted(std::size_t(components), false);
  if (decode.isNull()) return inverted;
  if (!decode.isArray() || decode.getArrayNItems() != 2 * components) return std::nullopt;
  const double top = indexed ? double((1 << bits) - 1) : 1.0;
  for (int c = 0; c < components; ++c) {
    double low = 0, high = 0;
    if (!decode.getArrayItem(2 * c).getValueAsNumber(low) ||
        !decode.getArrayItem(2 * c + 1).getValueAsNumber(high))
      return std::nullopt;
    if (low == 0 && high == top) continue;
    if (indexed || low != top || high != 0) return std::nullopt;
    inverted[std::size_t(c)] = true;
  }
  return inverted;
}

// Grey levels (or indices) 0..2^bits-1 as their colours: a grey ramp,
// turned round when the /Decode pair says so.
std::vector<PackedColor> greyTable(int bits, bool inverted) {
  const int count = 1 << bits;
  std::vector<PackedColor> table;
  for (int i = 0; i < count; ++i) {
    const int level = (inverted ? count - 1 - i : i) * 255 / (count - 1);
    table.push_back(packColor(level, level, level));
  }
  return table;
}

Bitmap bitmapOfSamples(const std::vector<std::uint8_t>& samples, int width, int height, int bits,
                       const Colours& colours, const std::vector<bool>& inverted) {
  const std::size_t rowBytes =
      (std::size_t(width) * std::size_t(colours.components) * std::size_t(bits) + 7) / 8;
  if (colours.components == 3) {
    Bitmap bitmap(width, height, PixelFormat::Rgb24);
    const std::uint8_t flip[3] = {std::uint8_t(inverted[0] ? 255 : 0), std::uint8_t(inverted[1] ? 255 : 0),
                                  std::uint8_t(inverted[2] ? 255 : 0)};
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* in = samples.data() + rowBytes * std::size_t(y);
      std::uint8_t* out = bitmap.mutableRow(y);
      for (int x = 0; x < width; ++x, in += 3, out += 3) {
        out[0] = in[2] ^ flip[2];
        out[1] = in[1] ^ flip[1];
        out[2] = in[0] ^ flip[0];
      }
    }
    return bitmap;
  }
  std::vector<PackedColor> table = colours.table.empty() ? greyTable(bits, inverted[0]) : colours.table;
  if (bits == 2) {
    // No bitmap holds 2 bits a pixel: one byte each.
    Bitmap bitmap(width, height, PixelFormat::Indexed8, std::move(table));
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* in = samples.data() + rowBytes * std::size_t(y);
      std::uint8_t* out = bitmap.mutableRow(y);
      for (int x = 0; x < width; ++x) out[x] = (in[x / 4] >> (6 - 2 * (x % 4))) & 3;
    }
    return bitmap;
  }
  const PixelFormat format = bits == 1   ? PixelFormat::Indexed1
                             : bits == 4 ? PixelFormat::Indexed4
                                         : PixelFormat::Indexed8;
  Bitmap bitmap(width, height, format, std::move(table));
  for (int y = 0; y < height; ++y)
    std::memcpy(bitmap.mutableRow(y), samples.data() + rowBytes * std::size_t(y), rowBytes);
  return bitmap;
}

// The JPEG's rows as stored: readJpeg turns them upright by their EXIF
// orientation, which a PDF viewer ignores.
std::optional<int> exifOrientationOfJpeg(std::span<const std::uint8_t> jpeg) {
  std::size_t at = 2;
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    const int marker = jpeg[at + 1];
    const std::size_t length = std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
    if (marker == 0xDA || length < 2 || at + 2 + length > jpeg.size()) break;
    static constexpr std::uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (marker == 0xE1 && length >= 8 && std::memcmp(&jpeg[at + 4], kExif, sizeof kExif) == 0)
      return exifOrientation(jpeg.subspan(at + 10, length - 8));
    at += 2 + length;
  }
  return std::nullopt;
}

// Turning `orientation` undone: the quarter turns are each other's inverse.
int undoing(int orientation) { return orientation == 6 ? 8 : orientation == 8 ? 6 : orientation; }

std::optional<Bitmap> decodedJpeg(QPDFObjectHandle image, int width, int height) {
  std::shared_ptr<Buffer> data = image.getRawStreamData();
  const std::span<const std::uint8_t> jpeg(data->getBuffer(), data->getSize());
  Bitmap picture;
  try {
    picture = readJpeg(jpeg);
  } catch (const Error& error) {
    if (error.kind() == ErrorKind::PictureNotValid) notValid();
    throw;
  }
  const int orientation = exifOrientationOfJpeg(jpeg).value_or(kUpright);
  if (orientation != kUpright) picture = orientedBitmap(picture, undoing(orientation));
  if (picture.width() != width || picture.height() != height) return std::nullopt;
  return picture;
}

// A fax page's black runs in the image's colours: the filter gives them as
// 1 with /BlackIs1, as 0 without, and /Decode may turn the values round.
std::optional<Bitmap> decodedFaxImage(QPDFObjectHandle image, int width, int height, bool inverted) {
  std::shared_ptr<Buffer> data = image.getRawStreamData();
  QPDFObjectHandle parameters = onlyParameters(image.getDict());
  const std::optional<Bitmap> runs = decodedFax(
      std::span<const std::uint8_t>(data->getBuffer(), data->getSize()), parameters, width, height);
  if (!runs) return std::nullopt;
  const bool blackIs1 = parameters.isDictionary() && parameters.getKey("/BlackIs1").isBool() &&
                        parameters.getKey("/BlackIs1").getBoolValue();
  const bool blackRunsShowWhite = blackIs1 != inverted;
  const PackedColor black = packColor(0, 0, 0), white = packColor(255, 255, 255);
  Bitmap page(width, height, PixelFormat::Indexed1,
              blackRunsShowWhite ? std::vector{black, white} : std::vector{white, black});
  for (int y = 0; y < height; ++y)
    std::memcpy(page.mutableRow(y), runs->row(y), (std::size_t(width) + 7) / 8);
  return page;
}

}  // namespace

std::optional<Bitmap> decodedImage(QPDFObjectHandle image, bool setsColour) {
  QPDFObjectHandle dict = image.getDict();
  const long long width = dict.getKey("/Width").getIntValue(), height = dict.getKey("/Height").getIntValue();
  if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels)
    throw Error(ErrorKind::PictureTooLarge);
  const bool mask = dict.getKey("/ImageMask").isBool() && dict.getKey("/ImageMask").getBoolValue();
  if ((mask && setsColour) || !dict.getKey("/SMask").isNull() || !dict.getKey("/Mask").isNull() ||
      !dict.getKey("/SMaskInData").isNull()) {
    return std::nullopt;
  }
  const std::vector<std::string> filters = filtersOf(dict);
  const bool jpeg = filters.size() == 1 && (filters[0] == "/DCTDecode" || filters[0] == "/DCT");
  const bool fax = filters.size() == 1 && (filters[0] == "/CCITTFaxDecode" || filters[0] == "/CCF");
  QPDFObjectHandle bitsEntry = dict.getKey("/BitsPerComponent");
  const int bits = mask ? 1 : bitsEntry.isInteger() ? int(bitsEntry.getIntValue()) : jpeg ? 8 : 0;
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8) return std::nullopt;
  const std::optional<Colours> colours = coloursOf(dict, bits);
  if (!colours || (colours->components == 3 && bits != 8)) return std::nullopt;
  const bool indexed = !colours->table.empty();
  const std::optional<std::vector<bool>> inverted =
      invertedComponents(dict, colours->components, indexed, bits);
  if (!inverted) return std::nullopt;

  if (jpeg) {
    const bool plain = bits == 8 && !indexed && !(*inverted)[0] && onlyParameters(dict).isNull();
    return plain ? decodedJpeg(image, int(width), int(height)) : std::nullopt;
  }
  if (fax) {
    if (bits != 1 || indexed || colours->components != 1) return std::nullopt;
    return decodedFaxImage(image, int(width), int(height), (*inverted)[0]);
  }
  for (const std::string& filter : filters) {
    if (!kGeneralFilters.count(filter)) return std::nullopt;
  }
  const std::size_t rowBytes =
      (std::size_t(width) * std::size_t(colours->components) * std::size_t(bits) + 7) / 8;
  const std::optional<std::vector<std::uint8_t>> samples =
      decodedSamples(image, rowBytes * std::size_t(height));
  if (!samples) return std::nullopt;
  return bitmapOfSamples(*samples, int(width), int(height), bits, *colours, *inverted);
}

}  // namespace gradbin::pdf
