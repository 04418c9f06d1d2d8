#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/run.h"

namespace {

// OpenMP reads its wait policy when its library loads, before main. By
// default idle threads spin for a while, which makes gradbin-cli processes
// run side by side slow each other down; so the program starts itself once
// more with idle threads that sleep, unless the user chose a policy or a
// single thread, which has no idle threads.
void restartWithSleepingThreads(char** argv) {
  if (std::getenv("OMP_WAIT_POLICY") != nullptr) return;
  const char* threads = std::getenv("OMP_NUM_THREADS");
  if (threads != nullptr && std::string_view(threads) == "1") return;
  if (::setenv("OMP_WAIT_POLICY", "passive", 1) != 0) return;
  ::execv("/proc/self/exe", argv);
  // Could not restart: go on with the default policy.
}

}  // namespace

int main(int argc, char** argv) {
  restartWithSleepingThreads(argv);
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  gradbin::cli::Console console;
  console.errorIsTerminal = ::isatty(STDERR_FILENO) == 1;
  return gradbin::cli::run(arguments, std::cout, std::cerr, console);
}
