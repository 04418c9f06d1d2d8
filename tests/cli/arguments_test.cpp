#include <gtest/gtest.h>

#include <set>

#include "cli/steps.h"

namespace gradbin::cli {
namespace {

std::string usageErrorOf(const std::vector<std::string>& arguments) {
  try {
    parseArguments(arguments);
  } catch (const UsageError& error) {
    return error.message;
  }
  return "(accepted)";
}

TEST(Arguments, StepsInOrderWithTheirValues) {
  const Invocation in =
      parseArguments({"--seed", "42", "in.bmp", "grey", "binarize", "-5", "mask", "-1,-1,-1,-1,9,-1,-1,-1,-1",
                      "median", "binarize", "auto", "-o", "out.bmp"});
  EXPECT_EQ(in.seed, 42u);
  EXPECT_EQ(in.input, "in.bmp");
  EXPECT_EQ(in.output, "out.bmp");
  ASSERT_EQ(in.steps.size(), 5u);
  EXPECT_EQ(in.steps[0].kind, StepKind::Grey);
  EXPECT_EQ(in.steps[1].kind, StepKind::Binarize);
  EXPECT_EQ(in.steps[1].threshold, -5);
  EXPECT_FALSE(in.steps[1].autoThreshold);
  EXPECT_EQ(in.steps[2].kind, StepKind::Mask);
  EXPECT_EQ(in.steps[2].mask, (Mask{-1, -1, -1, -1, 9, -1, -1, -1, -1}));
  EXPECT_EQ(in.steps[3].kind, StepKind::Median);
  EXPECT_TRUE(in.steps[4].autoThreshold);
}

TEST(Arguments, ValuesUseTheIntegerConversionOfTheFields) {
  const Invocation in =
      parseArguments({"in.bmp", "binarize", "$80", "mask", " 1,0x2,3,4,5,6,7,8,-9", "-o", "o"});
  EXPECT_EQ(in.steps[0].threshold, 128);
  EXPECT_EQ(in.steps[1].mask, (Mask{1, 2, 3, 4, 5, 6, 7, 8, -9}));
}

TEST(Arguments, OutputMayBeLeftOutOnlyWhenNothingChanges) {
  EXPECT_FALSE(parseArguments({"in.bmp", "histogram"}).output);
  EXPECT_EQ(usageErrorOf({"in.bmp", "histogram", "grey"}), "no output file (-o OUTPUT)");
  EXPECT_EQ(usageErrorOf({"in.bmp"}), "no output file (-o OUTPUT)");
  EXPECT_TRUE(parseArguments({"in.bmp", "-o", "out.bmp"}).steps.empty());
}

TEST(Arguments, HelpAnywhere) {
  EXPECT_TRUE(parseArguments({"--help"}).help);
  EXPECT_TRUE(parseArguments({"in.bmp", "grey", "--help"}).help);
}

struct BadLine {
  std::vector<std::string> arguments;
  std::string message;
};

class ArgumentsRefused : public ::testing::TestWithParam<BadLine> {};

TEST_P(ArgumentsRefused, WithAMessageThatSaysWhy) {
  EXPECT_EQ(usageErrorOf(GetParam().arguments), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ArgumentsRefused,
    ::testing::Values(
        BadLine{{}, "no input file"}, BadLine{{"--seed"}, "--seed needs a value"},
        BadLine{{"--seed", "-1", "in.bmp"},
                "--seed: '-1' is not a whole number from 0 to 18446744073709551615"},
        BadLine{{"--verbose", "in.bmp"}, "unknown option '--verbose'"},
        BadLine{{"in.bmp", "blur", "-o", "o"}, "unknown step 'blur'"},
        BadLine{{"in.bmp", "binarize"}, "binarize needs a value"},
        BadLine{{"in.bmp", "binarize", "half", "-o", "o"}, "binarize: 'half' is not a valid integer value"},
        BadLine{{"in.bmp", "mask", "1,1,1", "-o", "o"}, "mask: nine comma-separated weights needed, got 3"},
        BadLine{{"in.bmp", "mask", "1,1,1,1,1,1,1,1,1,1", "-o", "o"},
                "mask: more than nine weights in '1,1,1,1,1,1,1,1,1,1'"},
        BadLine{{"in.bmp", "mask", "1,1,1,1,x,1,1,1,1", "-o", "o"},
                "mask weight 5: 'x' is not a valid integer value"},
        BadLine{{"in.bmp", "mask", "1,1,1,1,1,1,1,1,", "-o", "o"},
                "mask weight 9: '' is not a valid integer value"},
        BadLine{{"in.bmp", "grey", "-o"}, "-o needs a value"},
        BadLine{{"in.bmp", "-o", "a", "-o", "b"}, "-o given twice"}));

TEST(StepTable, EveryStepHasAUniqueNameAndSummary) {
  std::set<std::string_view> names;
  for (const StepInfo& info : stepTable()) {
    EXPECT_TRUE(names.insert(info.name).second) << info.name;
    EXPECT_FALSE(info.summary.empty());
  }
}

}  // namespace
}  // namespace gradbin::cli
