#include "cli/run.h"

#include <unistd.h>

#include <iterator>
#include <new>
#include <optional>
#include <stdexcept>
#include <ostream>

#include "cli/arguments.h"
#include "cli/batch.h"
#include "cli/blank_pages.h"
#include "cli/help.h"
#include "cli/steps.h"
#include "image/file_commands.h"
#include "platform/error.h"
#include "platform/picture_file.h"

namespace gradbin::cli {

namespace {

constexpr const char* kProgram = "gradbin-cli";

// The format the output is written in: --format for standard output, the
// extension otherwise (an unknown one is refused when saving).
std::optional<PictureFormat> outputFormat(const Invocation& invocation) {
  if (invocation.output == kStandardStream) return invocation.format;
  return formatForExtension(extensionOf(*invocation.output));
}

// The input's pages, or with --page the one it names.
std::vector<Bitmap> inputPages(const Invocation& invocation, const std::string& name) {
  const std::string& input = invocation.inputs.front();
  PageRequest request;
  if (invocation.page) request.only = *invocation.page - 1;
  if (invocation.dpi) request.renderDpi = *invocation.dpi;
  std::size_t total = 0;
  std::vector<Bitmap> pages = input == kStandardStream
                                  ? loadPicturePagesFromStream(STDIN_FILENO, input, request, &total)
                                  : loadPicturePages(input, request, &total);
  if (pages.empty() && !invocation.page) throw std::runtime_error(name + " has no pages");
  if (pages.empty()) {
    throw std::runtime_error(name + " has " + std::to_string(total) + (total == 1 ? " page" : " pages") +
                             "; there is no page " + std::to_string(*invocation.page));
  }
  return pages;
}

// Several pages of one input into a file that holds one are refused before
// any work, unless they are to go to numbered files.
void refuseSeveralPagesIntoOne(const Invocation& invocation, const std::string& name, std::size_t pages) {
  if (pages < 2 || !invocation.output || invocation.pagesAsFiles) return;
  const std::optional<PictureFormat> format = outputFormat(invocation);
  if (!format || formatInfo(*format).writePages) return;
  const std::string extension =
      invocation.output == kStandardStream ? *invocation.formatExtension : extensionOf(*invocation.output);
  throw std::runtime_error(name + " has " + std::to_string(pages) + " pages; ." + extension +
                           " holds one: use --page N or a .tif or .pdf output, or --out-dir");
}

// Every page into the one file (or standard output) when the format holds
// several; otherwise one file a page, numbered when there are several.
void writePages(const std::vector<WorkingImage>& pages, const Invocation& invocation, std::ostream& out) {
  std::vector<const Bitmap*> pictures;
  for (const WorkingImage& page : pages) pictures.push_back(&savedPicture(page));
  if (invocation.output == kStandardStream) {
    const std::vector<std::uint8_t> bytes = encodePicturePages(pictures, *invocation.format, invocation.save);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.flush();
    if (!out) throw Error(ErrorKind::CannotCreateFile, "standard output");
  } else if (const std::optional<PictureFormat> format = outputFormat(invocation);
             format && formatInfo(*format).writePages) {
    savePicturePages(pictures, *invocation.output, invocation.save);
  } else {
    for (std::size_t page = 0; page < pages.size(); ++page)
      savePictureAs(pages[page], pageFileName(*invocation.output, page + 1, pages.size()), invocation.save);
  }
}

// One picture: read, every step on every page, then the output.
void runSteps(const Invocation& invocation, std::ostream& out, std::ostream& err) {
  const std::string& input = invocation.inputs.front();
  const std::string name = input == kStandardStream ? "standard input" : input;
  std::vector<Bitmap> pictures = inputPages(invocation, name);
  refuseSeveralPagesIntoOne(invocation, name, pictures.size());
  std::vector<WorkingImage> pages;
  for (Bitmap& picture : pictures) {
    // An empty file opens as a picture of no pixels (the window shows it so);
    // a batch has nothing to do with it, and its output would be a 0-byte file.
    if (picture.width() == 0 || picture.height() == 0) throw Error(ErrorKind::EmptyPicture);
    WorkingImage image;
    openBitmap(image, input, std::move(picture), DisplayUse::NotNeeded);
    picture = Bitmap();
    if (invocation.dpi) assumeResolution(image, Resolution{double(*invocation.dpi), double(*invocation.dpi)});
    std::vector<WorkingImage> done = applySteps(std::move(image), invocation.steps, invocation.seed, out);
    std::move(done.begin(), done.end(), std::back_inserter(pages));
  }
  if (invocation.output && invocation.skipBlank) {
    pages = keepInkedPages(std::move(pages), *invocation.skipBlank, name, err);
    if (pages.empty()) return;
  }
  if (invocation.output) writePages(pages, invocation, out);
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
  try {
    if (invocation.outDir) return runBatch(invocation, err, console);
    runSteps(invocation, out, err);
  } catch (const Error& error) {
    err << kProgram << ": " << error.what() << '\n';
    return kExitFailure;
  } catch (const std::bad_alloc&) {
    err << kProgram << ": " << messageFor(ErrorKind::OutOfMemory, "") << '\n';
    return kExitFailure;
  } catch (const std::exception& failure) {
    err << kProgram << ": " << failure.what() << '\n';
    return kExitFailure;
  } catch (...) {
    err << kProgram << ": the work failed for an unknown reason\n";
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace gradbin::cli
