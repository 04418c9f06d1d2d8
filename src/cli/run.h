#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace gradbin::cli {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Runs gradbin-cli on the arguments after the program name. The output file
// is written last, and only when every step succeeded.
int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace gradbin::cli
