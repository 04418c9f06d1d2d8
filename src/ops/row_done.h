#pragma once

#include <functional>

namespace gradbin {

// Told by a filter pass when it is done with a row (each filter says what
// "done" means for it), so that the command can run its transfer on that row
// while it is still in cache. May be empty.
using RowDoneFn = std::function<void(int row)>;

}  // namespace gradbin
