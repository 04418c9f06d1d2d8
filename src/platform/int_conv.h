#pragma once

#include <cstdint>
#include <string>

namespace gradbin {

// Converts text to a signed 32-bit integer: leading spaces, then a signed
// decimal number in range, or a hexadecimal number of at most 32 bits after
// "$", "x", "X", "0x" or "0X" (0x80000000 and up come out negative). Nothing
// may follow. Throws Error(NotAnInteger, text).
std::int32_t strToInt(const std::string& text);

}  // namespace gradbin
