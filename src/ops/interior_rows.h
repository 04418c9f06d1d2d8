#pragma once

#include <algorithm>
#include <climits>

namespace gradbin {

// A band of interior rows [first, last) of a 3x3 pass; the default is the
// whole interior, rows 1 to height - 2.
struct InteriorRows {
  int first = 1;
  int last = INT_MAX;

  int firstIn(int height) const noexcept { return std::clamp(first, 1, std::max(1, height - 1)); }
  int lastIn(int height) const noexcept { return std::clamp(last, firstIn(height), std::max(1, height - 1)); }
};

}  // namespace gradbin
