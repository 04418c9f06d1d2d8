#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "image/working_image.h"

namespace gradbin::cli {

// Runs every step, left to right, on every page: the opened picture is one
// page; a step that splits a page puts the new pages right after it, and
// later steps run on each. Noise steps are seeded with `seed`, or from the
// clock at each step. What a step reports (the histogram) is printed on `out`.
std::vector<WorkingImage> applySteps(WorkingImage picture, const std::vector<Step>& steps,
                                     std::optional<std::uint64_t> seed, std::ostream& out);

}  // namespace gradbin::cli
