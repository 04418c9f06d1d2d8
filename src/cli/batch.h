#pragma once

#include <iosfwd>
#include <string>

#include "cli/arguments.h"
#include "cli/run.h"

namespace gradbin::cli {

// The output name of one input of the many-files form: DIR/NAME, with the
// extension of --format when it is given.
std::string batchOutputName(const Invocation& invocation, const std::string& input);

// The many-files form: each input is done by a process of its own running
// this program on that one file, single-threaded, so that its output is what
// a single run gives. At most -j (default: the number of cores) at once. A
// failed file gets its line and does not stop the rest; gives kExitFailure
// when any failed.
int runBatch(const Invocation& invocation, std::ostream& err, const Console& console);

}  // namespace gradbin::cli
