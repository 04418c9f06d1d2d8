#include "ops/binarization/grey_closing.h"

#include <algorithm>

#include "platform/parallel.h"

namespace gradbin {

namespace {

// Columns a thread takes at once down the picture: wide enough for whole
// vector steps, narrow enough that its running extremes stay in cache.
constexpr int kStripColumns = 128;

const auto larger = [](std::uint8_t a, std::uint8_t b) { return std::max(a, b); };
const auto smaller = [](std::uint8_t a, std::uint8_t b) { return std::min(a, b); };

// Along one line of `count` values, from `values` to `out` (they may be the
// same line): the extreme of the window around each value, the window cut at
// the line's ends (`neutral` stands beyond them). The extremes of 2, 4, 8 ... neighbours are built from each
// other, so that each step is a plain vector loop, and two overlapping
// spans of the largest power of two cover the window.
template <typename Extreme>
void lineExtreme(const std::uint8_t* values, std::uint8_t* out, int count, int window, std::uint8_t neutral,
                 Extreme extreme, std::vector<std::uint8_t>& spanA, std::vector<std::uint8_t>& spanB) {
  const int before = window / 2;
  const int length = count + window - 1;
  spanA.resize(std::size_t(length));
  spanB.resize(std::size_t(length));
  std::uint8_t* span = spanA.data();
  std::uint8_t* next = spanB.data();
  std::fill(span, span + before, neutral);
  std::copy(values, values + count, span + before);
  std::fill(span + before + count, span + length, neutral);
  // span[i] holds the extreme of [i, i + covered) wherever that lies within
  // the padded line.
  int covered = 1;
  for (; 2 * covered <= window; covered *= 2) {
    const int valid = length - 2 * covered + 1;
    const std::uint8_t* __restrict from = span;
    std::uint8_t* __restrict to = next;
    for (int i = 0; i < valid; ++i) to[i] = extreme(from[i], from[i + covered]);
    std::swap(span, next);
  }
  const int shift = window - covered;
  const std::uint8_t* __restrict from = span;
  for (int x = 0; x < count; ++x) out[x] = extreme(from[x], from[x + shift]);
}

template <typename Extreme>
void rowsExtreme(const std::uint8_t* in, std::uint8_t* out, int width, int height, int window,
                 std::uint8_t neutral, Extreme extreme) {
  forEachRow(0, height, [&](int y) {
    thread_local std::vector<std::uint8_t> spanA, spanB;
    const std::size_t row = std::size_t(y) * width;
    lineExtreme(in + row, out + row, width, window, neutral, extreme, spanA, spanB);
  });
}

// Down the columns of a strip `columns` wide, from `in` to `out` (their
// rows `inStride` and `outStride` apart; they may be the same): the running
// extremes of van Herk (1992) and Gil and Werman (1993) over blocks of
// `window` rows of the padded column, each step a vector loop across the
// strip.
template <typename Extreme>
void columnsExtreme(const std::uint8_t* in, std::size_t inStride, std::uint8_t* out, std::size_t outStride,
                    int columns, int height, int window, std::uint8_t neutral, Extreme extreme,
                    std::vector<std::uint8_t>& forward, std::vector<std::uint8_t>& backward) {
  const int before = window / 2;
  const int length = height + window - 1;
  forward.resize(std::size_t(length) * columns);
  backward.resize(std::size_t(length) * columns);
  // Row p of the padded column: the input's row, or neutral beyond it.
  thread_local std::vector<std::uint8_t> neutralRow;
  neutralRow.assign(std::size_t(columns), neutral);
  auto padded = [&](int p) {
    const int y = p - before;
    return y < 0 || y >= height ? neutralRow.data() : in + std::size_t(y) * inStride;
  };
  auto line = [&](std::vector<std::uint8_t>& plane, int p) {
    return plane.data() + std::size_t(p) * columns;
  };
  for (int start = 0; start < length; start += window) {
    const int end = std::min(length, start + window);
    std::copy(padded(start), padded(start) + columns, line(forward, start));
    for (int p = start + 1; p < end; ++p) {
      std::uint8_t* __restrict to = line(forward, p);
      const std::uint8_t* __restrict previous = line(forward, p - 1);
      const std::uint8_t* __restrict value = padded(p);
      for (int x = 0; x < columns; ++x) to[x] = extreme(previous[x], value[x]);
    }
    std::copy(padded(end - 1), padded(end - 1) + columns, line(backward, end - 1));
    for (int p = end - 2; p >= start; --p) {
      std::uint8_t* __restrict to = line(backward, p);
      const std::uint8_t* __restrict following = line(backward, p + 1);
      const std::uint8_t* __restrict value = padded(p);
      for (int x = 0; x < columns; ++x) to[x] = extreme(following[x], value[x]);
    }
  }
  // The window [y, y + window) of the padded column spans at most two blocks.
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* __restrict low = line(backward, y);
    const std::uint8_t* __restrict high = line(forward, y + window - 1);
    std::uint8_t* __restrict to = out + std::size_t(y) * outStride;
    for (int x = 0; x < columns; ++x) to[x] = extreme(low[x], high[x]);
  }
}

}  // namespace

std::vector<std::uint8_t> greyClosing(const std::uint8_t* plane, int width, int height, int window) {
  std::vector<std::uint8_t> result;
  greyClosing(plane, width, height, window, result);
  return result;
}

void greyClosing(const std::uint8_t* plane, int width, int height, int window,
                 std::vector<std::uint8_t>& result) {
  result.resize(std::size_t(std::max(width, 0)) * std::max(height, 0));
  greyClosing(plane, width, height, window, result.data());
}

void greyClosing(const std::uint8_t* plane, int width, int height, int window, std::uint8_t* result) {
  if (width <= 0 || height <= 0) return;
  rowsExtreme(plane, result, width, height, window, 0, larger);
  // The largest down the columns, then the smallest of those, strip by strip.
  const int strips = (width + kStripColumns - 1) / kStripColumns;
  forEachRow(0, strips, [&](int strip) {
    thread_local std::vector<std::uint8_t> forward, backward, dilated;
    const int x0 = strip * kStripColumns, columns = std::min(kStripColumns, width - x0);
    dilated.resize(std::size_t(height) * columns);
    const std::size_t strideOfStrip = std::size_t(columns);
    columnsExtreme(result + x0, std::size_t(width), dilated.data(), strideOfStrip, columns, height, window, 0,
                   larger, forward, backward);
    columnsExtreme(dilated.data(), strideOfStrip, dilated.data(), strideOfStrip, columns, height, window, 255,
                   smaller, forward, backward);
    for (int y = 0; y < height; ++y) {
      std::copy(dilated.data() + std::size_t(y) * columns, dilated.data() + std::size_t(y + 1) * columns,
                result + std::size_t(y) * width + x0);
    }
  });
  rowsExtreme(result, result, width, height, window, 255, smaller);
}

}  // namespace gradbin
