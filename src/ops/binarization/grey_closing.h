#pragma once

#include <cstdint>
#include <vector>

namespace gradbin {

// The grey-level closing of a plane with a `window` x `window` square: the
// largest level in each window, then the smallest of those: dark details
// narrower than the window fill in with the levels around them. Windows are
// cut at the borders. Down the columns the van Herk / Gil-Werman running
// extremes cost the same whatever the window; along the rows the extremes of
// 2, 4, 8 ... pixels are built from each other, so the cost grows with the
// logarithm of the window only, and every step is a vector loop.
std::vector<std::uint8_t> greyClosing(const std::uint8_t* plane, int width, int height, int window);
// The same into `result`, whose memory serves again when it is large enough.
void greyClosing(const std::uint8_t* plane, int width, int height, int window,
                 std::vector<std::uint8_t>& result);
// The same into `result`, width * height bytes the caller holds.
void greyClosing(const std::uint8_t* plane, int width, int height, int window, std::uint8_t* result);

}  // namespace gradbin
