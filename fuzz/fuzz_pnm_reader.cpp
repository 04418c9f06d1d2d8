// Feeds arbitrary bytes to the PBM, PGM and PPM reader and asserts what
// reader_checks.h says of each input. Run with a file or folder of inputs and
// no options to replay them.

#include <cstdlib>

#include "reader_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (gradbin::fuzz::checkPnm({data, size})) std::abort();
  return 0;
}
