#include "cli/run.h"

#include <new>
#include <ostream>

#include "cli/steps.h"
#include "image/file_commands.h"
#include "platform/error.h"

namespace gradbin::cli {

namespace {

constexpr const char* kProgram = "gradbin-cli";
constexpr std::size_t kHelpColumn = 20;
constexpr const char* kUsage = "usage: gradbin-cli [--seed N] INPUT [STEP...] [-o OUTPUT]";

void printHelp(std::ostream& out) {
  out << kUsage << "\n\n"
      << "Loads the bitmap INPUT, applies the steps from left to right and saves the\n"
      << "result as a bitmap to OUTPUT. -o may be left out when no step changes the picture.\n\n"
      << "Steps:\n";
  for (const StepInfo& info : stepTable()) {
    const std::size_t width = info.name.size() + (info.argument.empty() ? 0 : info.argument.size() + 1);
    out << "  " << info.name;
    if (!info.argument.empty()) out << ' ' << info.argument;
    out << std::string(width < kHelpColumn ? kHelpColumn - width : 1, ' ') << info.summary << '\n';
  }
  out << "\nOptions:\n"
      << "  --seed N            seed the noise step with N instead of the clock\n"
      << "  -o OUTPUT           the file to write (BMP data whatever its extension)\n"
      << "  --help              this text\n";
}

void printHistogram(const HistogramResult& result, std::ostream& out) {
  for (std::size_t level = 0; level < result.counts.size(); ++level) {
    out << level << ' ' << result.counts[level] << '\n';
  }
  out << "threshold " << result.threshold << '\n';
}

const ProgressFn kNoProgress = [](int) {};

void applyStep(const Step& step, const Invocation& invocation, WorkingImage& image, std::ostream& out) {
  switch (step.kind) {
    case StepKind::Grey:
      BlackAndWhite(image, kNoProgress);
      return;
    case StepKind::Binarize: {
      const std::int32_t threshold = step.autoThreshold ? RunHistogram(image).threshold : step.threshold;
      Binarize(image, threshold, kNoProgress);
      return;
    }
    case StepKind::Invert:
      Invert(image, kNoProgress);
      return;
    case StepKind::Noise: {
      // Reseeded at every noise step, as the window does at every run.
      Random random(invocation.seed.value_or(secondsNow()));
      Noise(image, random);
      return;
    }
    case StepKind::Histogram:
      printHistogram(RunHistogram(image), out);
      return;
    case StepKind::Logical:
      Logical(image, kNoProgress);
      return;
    case StepKind::Mask:
      Mathematical(image, step.mask, kNoProgress);
      return;
    case StepKind::Median:
      MedianFilter(image, kNoProgress);
      return;
  }
}

}  // namespace

int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  Invocation invocation;
  try {
    invocation = parseArguments(arguments);
    if (!invocation.help && invocation.input.empty()) throw UsageError{"the input file name is empty"};
  } catch (const UsageError& usage) {
    err << kProgram << ": " << usage.message << '\n' << kUsage << '\n';
    return kExitUsage;
  }
  if (invocation.help) {
    printHelp(out);
    return kExitOk;
  }

  try {
    WorkingImage image;
    openPicture(image, invocation.input);
    for (const Step& step : invocation.steps) applyStep(step, invocation, image, out);
    if (invocation.output) savePictureAs(image, *invocation.output);
  } catch (const Error& error) {
    err << kProgram << ": " << error.what() << '\n';
    return kExitFailure;
  } catch (const std::bad_alloc&) {
    err << kProgram << ": " << messageFor(ErrorKind::OutOfMemory, "") << '\n';
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace gradbin::cli
