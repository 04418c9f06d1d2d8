# The histogram's threshold forms its entropy terms in extended precision. A
# compiler whose long double is a plain double gives other thresholds for some
# pictures: say so at configure time rather than silently.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("
#include <limits>
static_assert(std::numeric_limits<long double>::digits >= 64, \"\");
int main() { return 0; }
" GRADBIN_LONG_DOUBLE_IS_EXTENDED)
if(NOT GRADBIN_LONG_DOUBLE_IS_EXTENDED)
  message(WARNING "long double has fewer than 64 mantissa bits on this compiler: "
                  "the histogram's proposed threshold may differ for some pictures.")
endif()
