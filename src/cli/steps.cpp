#include "cli/steps.h"

#include <algorithm>
#include <charconv>

#include "platform/error.h"
#include "platform/int_conv.h"

namespace gradbin::cli {

namespace {

constexpr std::size_t kMaskFields = 9;

const StepInfo* findStep(std::string_view name) {
  const auto& table = stepTable();
  const auto found =
      std::find_if(table.begin(), table.end(), [&](const StepInfo& s) { return s.name == name; });
  return found == table.end() ? nullptr : &*found;
}

std::int32_t integerArgument(const std::string& text, const std::string& what) {
  try {
    return strToInt(text);
  } catch (const Error& error) {
    throw UsageError{what + ": " + error.what()};
  }
}

Mask maskArgument(const std::string& text) {
  Mask mask{};
  std::size_t field = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string piece =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (field == kMaskFields) throw UsageError{"mask: more than nine weights in '" + text + "'"};
    mask[field] = integerArgument(piece, "mask weight " + std::to_string(field + 1));
    ++field;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (field != kMaskFields)
    throw UsageError{"mask: nine comma-separated weights needed, got " + std::to_string(field)};
  return mask;
}

std::uint64_t seedArgument(const std::string& text) {
  std::uint64_t seed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    throw UsageError{"--seed: '" + text + "' is not a whole number from 0 to 18446744073709551615"};
  }
  return seed;
}

}  // namespace

const std::vector<StepInfo>& stepTable() {
  static const std::vector<StepInfo> table = {
      {StepKind::Grey, "grey", "", "black-and-white conversion", true},
      {StepKind::Binarize, "binarize", "T|auto",
       "black where red <= T, white elsewhere; auto: the histogram's threshold", true},
      {StepKind::Invert, "invert", "", "invert the interior (the one-pixel frame stays)", true},
      {StepKind::Noise, "noise", "", "random grey dots, seeded from the clock or --seed", true},
      {StepKind::Histogram, "histogram", "", "print the red-level counts and the proposed threshold", false},
      {StepKind::Logical, "logical", "", "3x3 logical filter for black-and-white pictures", true},
      {StepKind::Mask, "mask", "W0,...,W8", "3x3 weighted-mask filter with nine integer weights", true},
      {StepKind::Median, "median", "", "3x3 median filter, in place", true},
  };
  return table;
}

bool changesPicture(const Step& step) {
  const auto& table = stepTable();
  return std::find_if(table.begin(), table.end(), [&](const StepInfo& s) { return s.kind == step.kind; })
      ->changesPicture;
}

Invocation parseArguments(const std::vector<std::string>& arguments) {
  Invocation invocation;
  std::size_t at = 0;
  auto valueAfter = [&](const std::string& option) -> const std::string& {
    if (at + 1 >= arguments.size()) throw UsageError{option + " needs a value"};
    return arguments[++at];
  };

  // Options before INPUT.
  for (; at < arguments.size(); ++at) {
    const std::string& word = arguments[at];
    if (word == "--help" || word == "-h") {
      invocation.help = true;
      return invocation;
    }
    if (word == "--seed") {
      invocation.seed = seedArgument(valueAfter(word));
      continue;
    }
    if (word.size() > 1 && word[0] == '-') throw UsageError{"unknown option '" + word + "'"};
    break;
  }
  if (at >= arguments.size()) throw UsageError{"no input file"};
  invocation.input = arguments[at++];

  for (; at < arguments.size(); ++at) {
    const std::string& word = arguments[at];
    if (word == "-o") {
      if (invocation.output) throw UsageError{"-o given twice"};
      invocation.output = valueAfter(word);
      continue;
    }
    if (word == "--help" || word == "-h") {
      invocation.help = true;
      return invocation;
    }
    const StepInfo* info = findStep(word);
    if (!info) throw UsageError{"unknown step '" + word + "'"};
    Step step{info->kind};
    // The word after a step that takes a value is always its value, even
    // when it starts with '-'.
    if (info->kind == StepKind::Binarize) {
      const std::string& value = valueAfter(word);
      if (value == "auto") {
        step.autoThreshold = true;
      } else {
        step.threshold = integerArgument(value, "binarize");
      }
    } else if (info->kind == StepKind::Mask) {
      step.mask = maskArgument(valueAfter(word));
    }
    invocation.steps.push_back(step);
  }

  const bool anyChange = std::any_of(invocation.steps.begin(), invocation.steps.end(), changesPicture);
  if (!invocation.output && (anyChange || invocation.steps.empty()))
    throw UsageError{"no output file (-o OUTPUT)"};
  return invocation;
}

}  // namespace gradbin::cli
