#include "platform/int_conv.h"

#include "platform/error.h"

namespace gradbin {

namespace {

constexpr std::int64_t kMaxHexValue = 0xFFFFFFFF;
constexpr std::int64_t kMaxPositive = 2147483647;
constexpr std::int64_t kMaxNegative = 2147483648;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the hexadecimal prefix at `at`, or 0 when there is none.
std::size_t hexPrefixLength(const std::string& text, std::size_t at) {
  if (at >= text.size()) return 0;
  if (text[at] == '$' || text[at] == 'x' || text[at] == 'X') return 1;
  if (text[at] == '0' && at + 1 < text.size() && (text[at + 1] == 'x' || text[at + 1] == 'X')) return 2;
  return 0;
}

}  // namespace

std::int32_t strToInt(const std::string& text) {
  const Error invalid(ErrorKind::NotAnInteger, text);
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;

  if (const std::size_t prefix = hexPrefixLength(text, at); prefix > 0) {
    at += prefix;
    if (at == text.size()) throw invalid;
    std::int64_t value = 0;
    for (; at < text.size(); ++at) {
      const int digit = hexDigit(text[at]);
      if (digit < 0) throw invalid;
      value = value * 16 + digit;
      if (value > kMaxHexValue) throw invalid;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }

  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  if (at == text.size()) throw invalid;
  const std::int64_t limit = negative ? kMaxNegative : kMaxPositive;
  std::int64_t value = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c < '0' || c > '9') throw invalid;
    value = value * 10 + (c - '0');
    if (value > limit) throw invalid;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace gradbin
