#pragma once

#include <any>
#include <cstdint>
#include <string_view>

#include "image/progress.h"
#include "image/working_image.h"
#include "ops/page/page_picture.h"

namespace gradbin {

inline constexpr std::string_view kDespeckleCaption = "Прибрати плями…";
// What the window's item asks, and the size it offers first when the
// picture cannot say (the default at 300 dpi, the usual resolution of scans);
// it offers the picture's own default otherwise.
inline constexpr std::string_view kDespecklePrompt = "Найбільший розмір плями, пікселів:";
inline constexpr int kDespeckleOffered = 3;
inline constexpr int kDespeckleLargestAsked = 10000;

// The largest speck and hole, in pixels; 0: from the picture's resolution.
struct DespeckleSettings {
  int size = 0;
};

// About 0.15 mm across: the pixels of a square 0.15 mm on a side at the
// resolution (d = 0.15 mm * dpi / 25.4 along each axis, size = dx * dy
// rounded, at least 1: 3 at 300 dpi, 13 at 600 dpi); 4 when the resolution
// is not known.
int defaultSpeckSize(const Resolution& resolution);

// "despeckle" or "despeckle:size=N" (N a whole number from 1 to 1000000).
// Throws BadPageArgument naming what does not fit.
DespeckleSettings parseDespeckleSettings(std::string_view word);
// The step's words after its colon ("size=7", or none): a DespeckleSettings.
std::any parseDespeckleWords(std::string_view words);

// On a plane of ink (non-zero) and background (0): removes the ink
// components (8-connected) of at most `size` pixels, then fills the holes,
// background components (4-connected) that do not reach the frame, of at
// most `size` pixels. Returns how many pixels changed.
std::int64_t despeckleInk(BytePlane& ink, int size);

// The step `despeckle` on a black-and-white picture (every pixel pure black
// or pure white; black is ink). Any other picture is refused with
// Error(PageStepRefused) and left as it was; so is everything when a
// progress report cancels the step.
void Despeckle(WorkingImage& image, const DespeckleSettings& settings, const ProgressFn& progress);

}  // namespace gradbin
