#pragma once

#include <cstdint>

#include "platform/large_buffer.h"

namespace gradbin {

// The adaptive Wiener filter of J. S. Lim, 1990 ("Two-dimensional signal and
// image processing", as in MATLAB's wiener2) over 3 x 3 neighbourhoods: each
// level moves toward its neighbourhood's mean m by the share of the
// neighbourhood's variance v that stands above the noise n,
// m + max(v - n, 0) / max(v, n) (level - m), with n the mean of v over the
// picture. Flat noise is smoothed, edges are kept. The picture is mirrored
// beyond its borders; the result is rounded to whole levels.
LargeBuffer wienerFiltered(const std::uint8_t* grey, int width, int height);

// The same pixel by pixel, each neighbourhood summed on its own, on one
// thread: the reference for the fast passes.
LargeBuffer plainWienerFiltered(const std::uint8_t* grey, int width, int height);

}  // namespace gradbin
