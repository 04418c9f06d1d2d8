#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace gradbin::cli {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Where the program runs: what the many-files form needs of its process.
struct Console {
  // A progress bar on standard error instead of one line per failed file.
  bool errorIsTerminal = false;
  // The program the many-files form starts for each file: this one.
  std::string program = "/proc/self/exe";
};

// Runs gradbin-cli on the arguments after the program name. The output file
// is written last, and only when every step succeeded. INPUT "-" reads
// standard input (descriptor 0); "-o -" writes the picture to `out`.
int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
        const Console& console = {});

}  // namespace gradbin::cli
