#pragma once

#include <iosfwd>

namespace gradbin::cli {

// The two usage lines, shown with every usage error.
extern const char* const kUsage;

// Options, steps, binarization methods and examples, all steps and methods
// from their tables.
void printHelp(std::ostream& out);

// "gradbin-cli VERSION", the project's version.
void printVersion(std::ostream& out);

}  // namespace gradbin::cli
