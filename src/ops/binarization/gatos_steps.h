#pragma once

#include <array>
#include <cstdint>

#include "ops/binarization/window_statistics.h"

namespace gradbin {

// What the fast passes of Gatos et al.'s method (threshold_gatos.cpp) and its
// plain definition (threshold_gatos_plain.cpp) share: the formulas per pixel
// and the threshold of the last step.
namespace gatos {

constexpr double kRoughRange = 128;  // Sauvola's R

// Step 2 at one pixel: 1 where Sauvola's threshold leaves the level on
// paper, 0 on ink (binarizeSauvola's formula), from the exact sums of the
// window's levels and their squares.
inline int onRoughPaper(double level, double sum, double squares, double inverseArea, double k) noexcept {
  const WindowMoments m = momentsOf(sum, squares, inverseArea);
  return belowScaledDeviation(level - m.mean * (1 - k), m.mean * k / kRoughRange, m.variance) ^ 1;
}

// Step 3 under the rough ink: the mean of the window's `count` (at least 1)
// paper pixels, rounded to the nearest level.
inline std::int32_t roundedMean(double sum, double count) noexcept { return std::int32_t(sum / count + 0.5); }

// Sums of whole numbers below 2^53, exact in any order.
struct BackgroundTotals {
  double inkDistance = 0;  // sum of B - I over the rough ink
  double inkCount = 0;
  double background = 0;  // sum of B over the rough background
  double backgroundCount = 0;
};

// Step 3 into `background`, from the filtered levels and `paper` (1 on the
// rough paper, 0 on its ink): the level on paper; under ink, the mean of the
// paper pixels of the `window` x `window` window around (mirrored at the
// borders), rounded, or the level itself where the window holds none.
// Returns the totals of step 4.
BackgroundTotals estimateBackground(const std::uint8_t* filtered, const std::uint8_t* paper, int width,
                                    int height, int window, std::uint8_t* background);

// The same window by window, on one thread, writing the level itself on
// paper too: the reference for estimateBackground.
BackgroundTotals plainEstimateBackground(const std::uint8_t* filtered, const std::uint8_t* paper, int width,
                                         int height, int window, std::uint8_t* background);

// Step 4: for each background level B, the brightest level that is ink, -1
// where none is. False when the page has no rough ink or no paper to find
// ink on: then it is all background.
bool brightestInkLevels(const BackgroundTotals& totals, std::array<std::int32_t, 256>& brightestInk);

}  // namespace gatos

// The same method as binarizeGatos, pixel by pixel and window by window
// straight from its definition, on one thread: the reference the fast passes
// are checked against. Its cost grows with the windows' area.
void plainGatos(const std::uint8_t* grey, int width, int height, int window, double k, int background,
                std::uint8_t* result);

}  // namespace gradbin
