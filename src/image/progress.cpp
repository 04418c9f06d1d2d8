#include "image/progress.h"

namespace gradbin {

int wholeImageProgress(std::int64_t i, std::int64_t j, std::int64_t width, std::int64_t height) noexcept {
  const std::int64_t last = height * width - 1;
  if (last <= 0) return 100;
  return static_cast<int>((i * width + j) * 100 / last);
}

int interiorProgress(std::int64_t i, std::int64_t j, std::int64_t width, std::int64_t height) noexcept {
  const std::int64_t pixels = height * width;
  if (pixels <= 0) return 100;
  return static_cast<int>((j + width * (i + 2) + 1) * 100 / pixels);
}

}  // namespace gradbin
