#pragma once

#include <cstdint>
#include <vector>

namespace gradbin {

// The grey-level closing of a plane with a `window` x `window` square: the
// largest level in each window, then the smallest of those: dark details
// narrower than the window fill in with the levels around them. Windows are
// cut at the borders. The van Herk / Gil-Werman running extremes keep the
// cost per pixel independent of the window.
std::vector<std::uint8_t> greyClosing(const std::uint8_t* plane, int width, int height, int window);
// The same into `result`, whose memory serves again when it is large enough.
void greyClosing(const std::uint8_t* plane, int width, int height, int window,
                 std::vector<std::uint8_t>& result);

}  // namespace gradbin
