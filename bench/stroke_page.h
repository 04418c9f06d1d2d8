#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/random.h"

namespace gradbin::bench {

// The benchmarks' page of grey levels: lines of strokes (a 4-pixel rule
// under words, 3-pixel uprights) on paper shaded left to right, with noise;
// `heading` adds a block of heavy letters above the lines and margins around.
inline std::vector<std::uint8_t> strokePage(int width, int height, bool heading) {
  std::vector<std::uint8_t> result(std::size_t(width) * height);
  Random random(2026);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool strokes = (y % 40 >= 18 && y % 40 < 22 && (x / 30) % 5 != 0) || (x % 30 < 3 && y % 40 >= 8);
      bool ink = strokes;
      if (heading) {
        const bool title = y >= 200 && y < 320 && x >= 300 && x < 2100 && (x / 90) % 3 != 2;
        const bool line = y >= 400 && y < 3300 && x >= 200 && x < 2280;
        ink = title || (line && strokes);
      }
      const int paper = 150 + (x * 60) / width + int(random.random(16));
      result[std::size_t(y) * width + x] = std::uint8_t(ink ? paper / 3 : paper);
    }
  }
  return result;
}

}  // namespace gradbin::bench
