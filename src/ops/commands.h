#pragma once

#include <array>
#include <cstdint>

#include "image/progress.h"
#include "image/working_image.h"
#include "platform/random.h"

namespace gradbin {

// The menu commands over the picture in work, shared by the window and the
// batch front end. Each does nothing with the images when no picture is open,
// and ends with the transfer its pattern asks for, so that grid, work image and
// display agree again. Each lives in the file of its operation, named after
// its batch step: grey, binarize, invert, noise, logical, mask, median,
// histogram (ops/<step>.cpp), and runs through the row pipeline
// (image/row_pipeline.h).

void BlackAndWhite(WorkingImage& image, const ProgressFn& progress);
// The threshold has already been read from its text (it is read first, also
// when no picture is open).
void Binarize(WorkingImage& image, std::int32_t threshold, const ProgressFn& progress);
void Invert(WorkingImage& image, const ProgressFn& progress);
// `random` has been seeded by the caller, from the clock in whole seconds.
void Noise(WorkingImage& image, Random& random);

using Mask = std::array<std::int32_t, 9>;
void Logical(WorkingImage& image, const ProgressFn& progress);
void Mathematical(WorkingImage& image, const Mask& mask, const ProgressFn& progress);
void MedianFilter(WorkingImage& image, const ProgressFn& progress);

using Histogram = std::array<std::int32_t, 256>;
struct HistogramResult {
  Histogram counts{};
  int threshold = 255;
};
// Counts the red levels and proposes the entropy-median threshold. With no
// picture open every count is 0 and the threshold 255.
HistogramResult RunHistogram(const WorkingImage& image);

}  // namespace gradbin
