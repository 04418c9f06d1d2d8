#include "cli/arguments.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <limits>

#include "cli/blank_pages.h"
#include "ops/page/blank_page.h"
#include "ops/step_argument.h"
#include "platform/error.h"
#include "platform/limits.h"
#include "platform/picture_file.h"

namespace gradbin::cli {

namespace {

constexpr unsigned kMaxJobs = 4096;
constexpr unsigned kMinQuality = 1;
constexpr unsigned kMaxQuality = 100;
constexpr std::string_view kSkipBlank = "--skip-blank";
constexpr int kMinDpi = 1;
constexpr int kMaxDpi = 65535;  // the most a JPEG file can say
constexpr std::size_t kFirstPage = 1;

// A step of the table with its argument: the word after it, or what
// follows the ':' in its own word, read by the row's parser.
Step stepArgument(const std::vector<OperationInfo>& table, const std::string& word,
                  const std::function<const std::string&()>& nextWord) {
  const std::size_t colon = word.find(':');
  const OperationInfo* operation = findOperation(std::string_view(word).substr(0, colon), table);
  const bool fits =
      operation && (colon == std::string::npos || operation->argumentPlace == ArgumentPlace::AfterColon);
  if (!fits) throw UsageError{"unknown step '" + word + "'"};
  std::string words;
  if (operation->argumentPlace == ArgumentPlace::NextWord) words = nextWord();
  if (colon != std::string::npos) words = word.substr(colon + 1);
  try {
    return Step{operation, parseArgument(*operation, words)};
  } catch (const BadArgument& bad) {
    throw UsageError{bad.what()};
  }
}

template <typename Number>
Number wholeNumber(const std::string& text, const std::string& option, Number lowest, Number highest) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < lowest ||
      value > highest) {
    throw UsageError{option + ": '" + text + "' is not a whole number from " + std::to_string(lowest) +
                     " to " + std::to_string(highest)};
  }
  return value;
}

void setFormat(const std::string& text, Invocation& invocation) {
  const std::string extension = !text.empty() && text[0] == '.' ? text.substr(1) : text;
  const std::optional<PictureFormat> format = formatForExtension(extension);
  if (!format) throw UsageError{"--format: unknown picture format '" + text + "'"};
  invocation.formatExtension = extension;
  invocation.format = format;
}

// --bilevel into a format without 1-bit files, said before any work.
void refuseOneBitOutput(const Invocation& in) {
  if (!in.save.bilevel) return;
  std::optional<PictureFormat> format = in.format;
  if (!format && in.output && *in.output != kStandardStream)
    format = formatForExtension(extensionOf(*in.output));
  try {
    if (format) refuseOneBitWithout(*format, in.save);
  } catch (const Error& error) {
    throw UsageError{std::string("--bilevel: ") + error.what()};
  }
}

// What the whole line must satisfy once every word is read.
void checkCombination(const Invocation& in) {
  for (const std::string& input : in.inputs) {
    if (input.empty()) throw UsageError{"the input file name is empty"};
  }
  if (in.output && in.output->empty()) throw UsageError{"the output file name is empty"};
  const bool toStandardOutput = in.output == kStandardStream;
  const bool printsHistogram = std::any_of(in.steps.begin(), in.steps.end(), [](const Step& s) {
    return s.operation->effect == OperationEffect::ReadsOnly;
  });
  refuseOneBitOutput(in);
  if (in.outDir) {
    if (in.outDir->empty()) throw UsageError{"--out-dir: the folder name is empty"};
    if (in.output) throw UsageError{"-o and --out-dir cannot go together"};
    if (printsHistogram) throw UsageError{"histogram prints for one picture and cannot go with --out-dir"};
    if (std::find(in.inputs.begin(), in.inputs.end(), kStandardStream) != in.inputs.end())
      throw UsageError{"standard input (-) cannot be one of the inputs of --out-dir"};
    return;
  }
  if (in.format && !toStandardOutput)
    throw UsageError{"--format goes with -o - or --out-dir; an output file's extension names its format"};
  if (toStandardOutput && !in.format) throw UsageError{"-o - needs --format EXT"};
  if (toStandardOutput && printsHistogram)
    throw UsageError{"histogram prints on standard output, which -o - takes for the picture"};
  for (const Step& step : in.steps) {
    if (toStandardOutput && !formatInfo(*in.format).writePages &&
        step.operation->effect == OperationEffect::SplitsPages)
      throw UsageError{std::string(step.operation->step) + " gives several pages, which -o - cannot write"};
  }
  if (!in.output && (changesPicture(in.steps) || in.steps.empty()))
    throw UsageError{"no output file (-o OUTPUT)"};
}

}  // namespace

bool changesPicture(const std::vector<Step>& steps) {
  return std::any_of(steps.begin(), steps.end(),
                     [](const Step& s) { return s.operation->effect != OperationEffect::ReadsOnly; });
}

Invocation parseArguments(const std::vector<std::string>& arguments,
                          const std::vector<OperationInfo>& table) {
  Invocation in;
  const std::size_t optionsEnd =
      std::size_t(std::find(arguments.begin(), arguments.end(), "--") - arguments.begin());
  const bool namesAfterDashes = optionsEnd < arguments.size();
  std::size_t at = 0;
  auto valueAfter = [&](const std::string& word) -> const std::string& {
    if (at + 1 >= optionsEnd) throw UsageError{word + " needs a value"};
    return arguments[++at];
  };
  auto keepForEachFile = [&](std::size_t first) {
    in.perFileWords.insert(in.perFileWords.end(), arguments.begin() + std::ptrdiff_t(first),
                           arguments.begin() + std::ptrdiff_t(at + 1));
  };

  for (; at < optionsEnd; ++at) {
    const std::string& word = arguments[at];
    const std::size_t first = at;
    if (word == "--help" || word == "-h") {
      in.help = true;
      return in;
    }
    if (word == "--version") {
      in.version = true;
      return in;
    }
    if (word == "--seed") {
      in.seed =
          wholeNumber(valueAfter(word), word, std::uint64_t{0}, std::numeric_limits<std::uint64_t>::max());
      keepForEachFile(first);
    } else if (word == "-o") {
      if (in.output) throw UsageError{"-o given twice"};
      in.output = valueAfter(word);
    } else if (word == "--out-dir") {
      in.outDir = valueAfter(word);
    } else if (word == "--format") {
      setFormat(valueAfter(word), in);
    } else if (word == "-j" || word == "--jobs") {
      in.jobs = wholeNumber(valueAfter(word), word, 1u, kMaxJobs);
    } else if (word == "--bilevel") {
      in.save.bilevel = true;
      keepForEachFile(first);
    } else if (word == "--no-follow-links") {
      in.save.refuseLinks = true;
      keepForEachFile(first);
    } else if (word == "--quality") {
      in.save.quality = int(wholeNumber(valueAfter(word), word, kMinQuality, kMaxQuality));
      keepForEachFile(first);
    } else if (word == kSkipBlank) {
      in.skipBlank = kBlankInkFraction;
      keepForEachFile(first);
    } else if (word.starts_with(std::string(kSkipBlank) + "=")) {
      const std::string share = word.substr(kSkipBlank.size() + 1);
      in.skipBlank = parseInkShare(share);
      if (!in.skipBlank)
        throw UsageError{"--skip-blank: '" + share + "' is not a share of the page from 0 to 1 (0.002 or 0.2%)"};
      keepForEachFile(first);
    } else if (word == "--dpi") {
      in.dpi = wholeNumber(valueAfter(word), word, kMinDpi, kMaxDpi);
      keepForEachFile(first);
    } else if (word == "--page") {
      in.page = wholeNumber(valueAfter(word), word, kFirstPage, std::size_t(kMaxPages));
      keepForEachFile(first);
    } else if (word == "--pages-as-files") {
      in.pagesAsFiles = true;
      keepForEachFile(first);
    } else if (word.size() > 1 && word[0] == '-') {
      throw UsageError{"unknown option '" + word + "'"};
    } else if (!namesAfterDashes && in.inputs.empty()) {
      in.inputs.push_back(word);
    } else {
      in.steps.push_back(stepArgument(table, word, [&]() -> const std::string& { return valueAfter(word); }));
      keepForEachFile(first);
    }
  }

  if (namesAfterDashes) {
    in.inputs.assign(arguments.begin() + std::ptrdiff_t(optionsEnd) + 1, arguments.end());
    if (!in.outDir && in.inputs.size() > 1) throw UsageError{"one input file; --out-dir DIR takes many"};
  } else if (in.outDir) {
    throw UsageError{"--out-dir takes its input files after --"};
  }
  if (in.inputs.empty()) throw UsageError{"no input file"};
  checkCombination(in);
  return in;
}

}  // namespace gradbin::cli
