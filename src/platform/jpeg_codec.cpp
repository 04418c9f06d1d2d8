// JPEG through libjpeg-turbo's libjpeg interface. Grey pictures come in as
// Indexed8 with a grey table, colour ones as Rgb24 decoded straight into the
// bitmap's rows, CMYK and YCCK ones converted to Rgb24; the EXIF orientation
// is applied. libjpeg reports errors by calling a function that must not
// return: ours jumps back to the guarded call, whose frame holds nothing that
// needs destroying.

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/error.h"
#include "platform/jpeg_damage.h"
#include "platform/limits.h"
#include "platform/orientation.h"
#include "platform/picture_formats.h"
#include "platform/resolution_units.h"

namespace gradbin {

namespace {

constexpr const char* kName = "JPEG";
constexpr int kDefaultQuality = 92;
// From this quality up colour is kept at full resolution (4:4:4), as other
// tools do: halving it would cost more than the quality asked for saves.
constexpr int kFullChromaQuality = 90;
// Real progressive files have about ten scans; thousands of tiny scans over
// a large picture are a way to make decoding take forever.
constexpr int kMaxScans = 100;
// Enough for the coefficients of the largest picture we accept in three
// components, which a progressive file keeps whole.
constexpr long kMaxDecoderMemory = long(kMaxPicturePixels) * 3 * 2 + (long{256} << 20);
constexpr unsigned kExifApp = JPEG_APP0 + 1;
constexpr std::array<std::uint8_t, 6> kExifSignature{'E', 'x', 'i', 'f', 0, 0};
constexpr int kRowsPerCall = 16;

struct ErrorManager {
  jpeg_error_mgr library;
  std::jmp_buf jump;
};

[[noreturn]] void jumpBack(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void onMessage(j_common_ptr info, int level) {
  if (level >= 0) return;  // trace messages
  if (warningMeansDamage(info->err->msg_code)) jumpBack(info);
}

void limitScans(j_common_ptr info) {
  if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans) {
    jumpBack(info);
  }
}

void installErrors(ErrorManager& errors) {
  jpeg_std_error(&errors.library);
  errors.library.error_exit = jumpBack;
  errors.library.emit_message = onMessage;
  errors.library.output_message = [](j_common_ptr) {};
}

// Runs `call`, which may only hold trivially destructible values, and says
// whether libjpeg finished it without an error.
template <typename Call>
bool guarded(ErrorManager& errors, Call&& call) {
  if (setjmp(errors.jump) != 0) return false;
  call();
  return true;
}

struct Decoder {
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  jpeg_progress_mgr progress{};
  Decoder() {
    installErrors(errors);
    info.err = &errors.library;
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kMaxDecoderMemory;
    progress.progress_monitor = limitScans;
    info.progress = &progress;
  }
  ~Decoder() { jpeg_destroy_decompress(&info); }
};

// The TIFF structure of the first EXIF block; empty without one.
std::span<const std::uint8_t> exifOf(const jpeg_decompress_struct& info) {
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
    if (marker->marker != kExifApp || marker->data_length < kExifSignature.size() ||
        !std::equal(kExifSignature.begin(), kExifSignature.end(), marker->data)) {
      continue;
    }
    return {marker->data + kExifSignature.size(), marker->data_length - kExifSignature.size()};
  }
  return {};
}

// JFIF density units (0 gives only the aspect ratio).
constexpr UINT8 kDensityPerInch = 1;
constexpr UINT8 kDensityPerCentimetre = 2;

// The JFIF density where it gives one, the EXIF resolution otherwise.
Resolution resolutionOf(const jpeg_decompress_struct& info) {
  if (info.saw_JFIF_marker && info.X_density > 0 && info.Y_density > 0) {
    if (info.density_unit == kDensityPerInch) return {double(info.X_density), double(info.Y_density)};
    if (info.density_unit == kDensityPerCentimetre)
      return {dpiFromPerCentimetre(info.X_density), dpiFromPerCentimetre(info.Y_density)};
  }
  return exifResolution(exifOf(info));
}

// JFIF holds whole dots per inch up to 65535.
void setDensity(jpeg_compress_struct& info, const Resolution& resolution) {
  if (!resolution.known()) return;
  const auto whole = [](double dpi) { return UINT16(std::clamp(std::lround(dpi), 1L, 65535L)); };
  info.density_unit = kDensityPerInch;
  info.X_density = whole(resolution.x);
  info.Y_density = whole(resolution.y);
}

std::vector<PackedColor> greyTable() {
  std::vector<PackedColor> table(256);
  for (int i = 0; i < 256; ++i) table[std::size_t(i)] = packColor(i, i, i);
  return table;
}

// Adobe's CMYK files store the inks inverted (0 is full ink), which is how
// libjpeg hands them out; others store them plainly.
void cmykToBgr(const JSAMPLE* in, std::uint8_t* out, JDIMENSION width, bool inverted) {
  for (JDIMENSION x = 0; x < width; ++x, in += 4, out += 3) {
    const int c = inverted ? in[0] : 255 - in[0], m = inverted ? in[1] : 255 - in[1];
    const int y = inverted ? in[2] : 255 - in[2], k = inverted ? in[3] : 255 - in[3];
    out[0] = std::uint8_t((y * k + 127) / 255);
    out[1] = std::uint8_t((m * k + 127) / 255);
    out[2] = std::uint8_t((c * k + 127) / 255);
  }
}

bool readRows(Decoder& decoder, Bitmap& bitmap, JSAMPLE* cmykRow) {
  jpeg_decompress_struct& info = decoder.info;
  return guarded(decoder.errors, [&] {
    jpeg_start_decompress(&info);
    std::array<JSAMPROW, kRowsPerCall> rows;
    while (info.output_scanline < info.output_height) {
      const auto first = int(info.output_scanline);
      if (cmykRow) {
        rows[0] = cmykRow;
        jpeg_read_scanlines(&info, rows.data(), 1);
        cmykToBgr(cmykRow, bitmap.mutableRow(first), info.output_width, info.saw_Adobe_marker);
        continue;
      }
      const int count = std::min(kRowsPerCall, bitmap.height() - first);
      for (int i = 0; i < count; ++i) rows[std::size_t(i)] = bitmap.mutableRow(first + i);
      jpeg_read_scanlines(&info, rows.data(), JDIMENSION(count));
    }
  });
}

}  // namespace

Bitmap readJpeg(std::span<const std::uint8_t> file) {
  Decoder decoder;
  jpeg_decompress_struct& info = decoder.info;
  int header = 0;
  const bool headerRead = guarded(decoder.errors, [&] {
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_save_markers(&info, int(kExifApp), 0xFFFF);
    header = jpeg_read_header(&info, TRUE);
  });
  if (!headerRead || header != JPEG_HEADER_OK) throw Error(ErrorKind::PictureNotValid, kName);
  if (info.image_width > kMaxPictureSide || info.image_height > kMaxPictureSide ||
      std::int64_t(info.image_width) * info.image_height > kMaxPicturePixels) {
    throw Error(ErrorKind::PictureTooLarge);
  }
  const int orientation = exifOrientation(exifOf(info));
  const Resolution resolution = resolutionOf(info);

  PixelFormat format = PixelFormat::Rgb24;
  std::vector<PackedColor> table;
  std::vector<JSAMPLE> cmykRow;
  switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
      info.out_color_space = JCS_GRAYSCALE;
      format = PixelFormat::Indexed8;
      table = greyTable();
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      info.out_color_space = JCS_CMYK;
      cmykRow.resize(std::size_t(info.image_width) * 4);
      break;
    default:
      info.out_color_space = JCS_EXT_BGR;
      break;
  }
  Bitmap bitmap(int(info.image_width), int(info.image_height), format, std::move(table));
  bitmap.setResolution(resolution);
  if (!readRows(decoder, bitmap, cmykRow.empty() ? nullptr : cmykRow.data())) {
    throw Error(ErrorKind::PictureNotValid, kName);
  }
  if (orientation != kUpright) return orientedBitmap(bitmap, orientation);
  if (cmykRow.empty()) {
    bitmap.origin().originalBytes.assign(file.begin(), file.end());
    bitmap.origin().originalFormat = FileOrigin::Format::Jpeg;
  }
  return bitmap;
}

namespace {

struct Encoder {
  jpeg_compress_struct info{};
  ErrorManager errors{};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  Encoder() {
    installErrors(errors);
    info.err = &errors.library;
    jpeg_create_compress(&info);
  }
  ~Encoder() {
    jpeg_destroy_compress(&info);
    std::free(buffer);
  }
};

bool isGreyTable(const std::vector<PackedColor>& table) {
  return std::all_of(table.begin(), table.end(),
                     [](PackedColor c) { return redOf(c) == greenOf(c) && greenOf(c) == blueOf(c); });
}

// One row as libjpeg takes it: grey levels or B, G, R.
void makeRow(const Bitmap& bitmap, int y, bool grey, JSAMPLE* out) {
  for (int x = 0; x < bitmap.width(); ++x) {
    const PackedColor color = bitmap.pixel(x, y);
    if (grey) {
      out[x] = JSAMPLE(redOf(color));
    } else {
      out[3 * x] = JSAMPLE(blueOf(color));
      out[3 * x + 1] = JSAMPLE(greenOf(color));
      out[3 * x + 2] = JSAMPLE(redOf(color));
    }
  }
}

}  // namespace

std::vector<std::uint8_t> writeJpeg(const Bitmap& bitmap, const SaveOptions& options) {
  if (bitmap.empty()) throw Error(ErrorKind::EmptyPicture);  // JPEG has no empty picture
  const bool grey = isIndexed(bitmap.format()) && isGreyTable(bitmap.colorTable());
  // Rows the bitmap holds as libjpeg takes them go in as they are.
  const bool direct = bitmap.format() == PixelFormat::Rgb24 ||
                      (bitmap.format() == PixelFormat::Indexed8 && bitmap.colorTable() == greyTable());
  const int quality = std::clamp(options.quality.value_or(kDefaultQuality), 1, 100);
  std::vector<JSAMPLE> scratch(direct ? 0 : std::size_t(bitmap.width()) * (grey ? 1 : 3));

  Encoder encoder;
  jpeg_compress_struct& info = encoder.info;
  const bool written = guarded(encoder.errors, [&] {
    jpeg_mem_dest(&info, &encoder.buffer, &encoder.size);
    info.image_width = JDIMENSION(bitmap.width());
    info.image_height = JDIMENSION(bitmap.height());
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    setDensity(info, bitmap.resolution());
    if (quality >= kFullChromaQuality && !grey) {
      info.comp_info[0].h_samp_factor = 1;
      info.comp_info[0].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
      const int y = int(info.next_scanline);
      JSAMPROW row;
      if (direct) {
        row = const_cast<JSAMPROW>(bitmap.row(y));
      } else {
        makeRow(bitmap, y, grey, scratch.data());
        row = scratch.data();
      }
      jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
  });
  if (!written) throw Error(ErrorKind::CannotEncode, kName);
  return std::vector<std::uint8_t>(encoder.buffer, encoder.buffer + encoder.size);
}

}  // namespace gradbin
