#include "cli/run.h"

#include <unistd.h>

#include <new>
#include <ostream>

#include "cli/arguments.h"
#include "cli/batch.h"
#include "cli/help.h"
#include "image/file_commands.h"
#include "platform/error.h"
#include "platform/picture_file.h"
#include "platform/random.h"

namespace gradbin::cli {

namespace {

constexpr const char* kProgram = "gradbin-cli";

void printHistogram(const HistogramResult& result, std::ostream& out) {
  for (std::size_t level = 0; level < result.counts.size(); ++level) {
    out << level << ' ' << result.counts[level] << '\n';
  }
  out << "threshold " << result.threshold << '\n';
}

void writeToStream(const WorkingImage& image, const Invocation& invocation, std::ostream& out) {
  if (!image.isOpen()) return;
  const std::vector<std::uint8_t> bytes =
      encodePicture(savedPicture(image), *invocation.format, invocation.save);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  out.flush();
  if (!out) throw Error(ErrorKind::CannotCreateFile, "standard output");
}

// One picture: read, every step, then the output.
void runSteps(const Invocation& invocation, std::ostream& out) {
  WorkingImage image;
  const std::string& input = invocation.inputs.front();
  if (input == kStandardStream) {
    openPictureFromStream(image, STDIN_FILENO, input, DisplayUse::NotNeeded);
  } else {
    openPicture(image, input, DisplayUse::NotNeeded);
  }
  const ProgressFn noProgress = [](int) {};
  for (const Step& step : invocation.steps) {
    OperationArgument argument = step.argument;
    // Reseeded at every noise step, as the window does at every run.
    argument.seed = invocation.seed.value_or(secondsNow());
    const OperationResult result = step.operation->run(image, argument, noProgress);
    if (result.histogram) printHistogram(*result.histogram, out);
  }
  if (invocation.output == kStandardStream) {
    writeToStream(image, invocation, out);
  } else if (invocation.output) {
    savePictureAs(image, *invocation.output, invocation.save);
  }
}

}  // namespace

int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
        const Console& console) {
  Invocation invocation;
  try {
    invocation = parseArguments(arguments);
  } catch (const UsageError& usage) {
    err << kProgram << ": " << usage.message << '\n' << kUsage << '\n';
    return kExitUsage;
  }
  if (invocation.help) {
    printHelp(out);
    return kExitOk;
  }
  if (invocation.version) {
    printVersion(out);
    return kExitOk;
  }
  if (invocation.outDir) return runBatch(invocation, err, console);

  try {
    runSteps(invocation, out);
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
