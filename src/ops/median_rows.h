#pragma once

#include <cstdint>

namespace gradbin {

// The row steps of the in-place median filter, on rows in the grid's byte
// layout (see pixel_grid.h): every channel is filtered alike, so `begin` and
// `end` index bytes, `first` and `last` pixels.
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
void medianBounds(const std::uint8_t* up, const std::uint8_t* mid, const std::uint8_t* down, int begin,
                  int end, std::uint8_t* lower, std::uint8_t* upper);

// Pixels [first, last) of `row` (first >= 1), left to right: each becomes its
// left neighbour, as filtered, clamped to its bounds. Writes nothing outside
// the range. Reads `row` from pixel first - 1 and the bounds up to 16 bytes
// past the last value of the range, so the buffers need that much room.
void settleMedianRow(std::uint8_t* row, const std::uint8_t* lower, const std::uint8_t* upper, int first,
                     int last);

}  // namespace gradbin
