#pragma once

#include <cstdint>

namespace gradbin {

// The row steps of the in-place median filter. A row is a flat array of
// channel values (see flat_rows.h); `begin` and `end` index channel values,
// `first` and `last` pixels. Each comes for 32-bit values and for bytes (rows
// whose levels all lie in 0..255); both give the same results.
//
// Of the nine values around a pixel only the left one changes while its row
// is filtered (it has just been filtered itself); the other eight are fixed
// before the pixel's turn. The fifth smallest of nine where eight are fixed is
// the moving value clamped between the fourth and fifth smallest of those
// eight. So a stretch of a row takes two steps: the bounds of every value at
// once, in vector code, then a short running clamp from left to right.

// For the channel values [begin, end) of the middle row (all interior): the
// fourth (`lower`) and fifth (`upper`) smallest of the neighbourhood without
// the left value of the middle row. Reads one pixel either side of the range.
void medianBounds(const std::int32_t* up, const std::int32_t* mid, const std::int32_t* down, int begin,
                  int end, std::int32_t* lower, std::int32_t* upper);
void medianBounds(const std::uint8_t* up, const std::uint8_t* mid, const std::uint8_t* down, int begin,
                  int end, std::uint8_t* lower, std::uint8_t* upper);

// Pixels [first, last) of `row` (first >= 1), left to right: each becomes its
// left neighbour, as filtered, clamped to its bounds. Writes nothing outside
// the range. Reads `row` from pixel first - 1 and the bounds up to 16 bytes
// past the last value of the range, so the buffers need that much room.
void settleMedianRow(std::int32_t* row, const std::int32_t* lower, const std::int32_t* upper, int first,
                     int last);
void settleMedianRow(std::uint8_t* row, const std::uint8_t* lower, const std::uint8_t* upper, int first,
                     int last);

// Widens the channel values [begin, end) of a byte row into `out`.
void widenLevels(const std::uint8_t* in, int begin, int end, std::int32_t* out);

}  // namespace gradbin
