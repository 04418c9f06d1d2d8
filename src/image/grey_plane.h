#pragma once

#include <cstdint>

#include "image/progress.h"
#include "image/working_image.h"

namespace gradbin {

// For operations that compute a whole plane of grey levels at once (one byte
// a pixel, row after row, ImageWidth * ImageHeight of them): sets every pixel
// of the grid to its level in all three channels and stores the grid into
// the work and display images through the row pipeline, with whole-image
// progress. Does nothing when no picture is open.
void storeGreyPlane(WorkingImage& image, const std::uint8_t* levels, const ProgressFn& progress);

}  // namespace gradbin
