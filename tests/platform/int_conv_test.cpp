#include "platform/int_conv.h"

#include <gtest/gtest.h>

#include <ostream>

#include "platform/error.h"

namespace gradbin {
namespace {

struct Accepted {
  const char* text;
  std::int32_t value;
};

void PrintTo(const Accepted& accepted, std::ostream* out) {
  *out << '"' << accepted.text << "\" -> " << accepted.value;
}

class IntConvAccepts : public ::testing::TestWithParam<Accepted> {};

TEST_P(IntConvAccepts, GivesTheValue) { EXPECT_EQ(strToInt(GetParam().text), GetParam().value); }

INSTANTIATE_TEST_SUITE_P(Texts, IntConvAccepts,
                         ::testing::Values(Accepted{"0", 0}, Accepted{"128", 128}, Accepted{"+7", 7},
                                           Accepted{"-5", -5}, Accepted{"   42", 42}, Accepted{"007", 7},
                                           Accepted{"2147483647", 2147483647},
                                           Accepted{"-2147483648", INT32_MIN}, Accepted{"$FF", 255},
                                           Accepted{"x10", 16}, Accepted{"X1f", 31},
                                           Accepted{"0x7FFFFFFF", 2147483647},
                                           Accepted{"0X80000000", INT32_MIN}, Accepted{"$FFFFFFFF", -1},
                                           Accepted{"  $0000000000A", 10}, Accepted{"-0", 0}));

class IntConvRefuses : public ::testing::TestWithParam<const char*> {};

TEST_P(IntConvRefuses, WithTheTextInTheMessage) {
  const std::string text = GetParam();
  try {
    strToInt(text);
    FAIL() << "accepted '" << text << "'";
  } catch (const Error& error) {
    EXPECT_EQ(error.kind(), ErrorKind::NotAnInteger);
    EXPECT_EQ(error.argument(), text);
    EXPECT_EQ(std::string(error.what()), "'" + text + "' is not a valid integer value");
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, IntConvRefuses,
                         ::testing::Values("", " ", "abc", "12a", "12 ", "\t12", "1 2", "+", "-", "--1",
                                           "+-1", "2147483648", "-2147483649", "99999999999999999999", "$",
                                           "0x", "$100000000", "-$10", "+0x10", "$G", "1.5", "1e3",
                                           "\xD0\x9F"));

}  // namespace
}  // namespace gradbin
