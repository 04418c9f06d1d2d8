#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ops/commands.h"

namespace gradbin::cli {

enum class StepKind { Grey, Binarize, Invert, Noise, Histogram, Logical, Mask, Median };

// One row of the step table: what `--help` lists and the parser reads.
struct StepInfo {
  StepKind kind;
  std::string_view name;
  std::string_view argument;  // empty: the step takes none
  std::string_view summary;
  bool changesPicture;
};

const std::vector<StepInfo>& stepTable();

struct Step {
  StepKind kind;
  std::int32_t threshold = 0;  // binarize
  bool autoThreshold = false;  // binarize auto
  Mask mask{};                 // mask
};

struct Invocation {
  bool help = false;
  std::optional<std::uint64_t> seed;
  std::string input;
  std::vector<Step> steps;
  std::optional<std::string> output;
};

// A command line that does not fit the usage; the message says what is wrong.
struct UsageError {
  std::string message;
};

// Parses the arguments after the program name. Throws UsageError.
Invocation parseArguments(const std::vector<std::string>& arguments);

bool changesPicture(const Step& step);

}  // namespace gradbin::cli
