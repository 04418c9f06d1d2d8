#include "cli/help.h"

#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ops/binarization/binarize_methods.h"
#include "ops/operations.h"
#include "ops/page/blank_page.h"
#include "platform/picture_formats.h"

#ifndef GRADBIN_VERSION
#define GRADBIN_VERSION "unknown"
#endif

namespace gradbin::cli {

const char* const kUsage =
    "usage: gradbin-cli [OPTION...] INPUT [STEP...] [-o OUTPUT]\n"
    "       gradbin-cli [OPTION...] --out-dir DIR [STEP...] -- INPUT...";

namespace {

constexpr std::size_t kHelpColumn = 25;

// "  NAME<padding>SUMMARY", the summary in its column or after one space.
void printRow(std::ostream& out, const std::string& name, std::string_view summary) {
  out << "  " << name << std::string(name.size() < kHelpColumn ? kHelpColumn - name.size() : 1, ' ')
      << summary << '\n';
}

std::string formatNumber(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

enum class Listed { Main, OneBit, Lossy };

// The formats of the table that qualify, by their first extension
// ("bmp, png, jpg") or, for the qualities, by name ("JPEG and WebP").
std::string formatList(Listed which) {
  std::vector<std::string_view> names;
  for (const PictureFormatInfo& format : pictureFormats()) {
    if (which == Listed::Main) names.push_back(format.extensions.front());
    if (which == Listed::OneBit && format.oneBit) names.push_back(format.name);
    if (which == Listed::Lossy && format.lossy) names.push_back(format.name);
  }
  std::string list;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (k > 0) list += which == Listed::Lossy && k + 1 == names.size() ? " and " : ", ";
    list += names[k];
  }
  return list;
}

void printMethods(std::ostream& out) {
  out << "\nBinarization methods (binarize METHOD or METHOD:key=value,...). They compute on the\n"
      << "standard luma, 0.299 R + 0.587 G + 0.114 B rounded to the nearest level (halves up),\n"
      << "not on the grey step's 0.299 R + 0.567 G + 0.114 B:\n";
  for (const BinarizeMethodInfo& method : binarizeMethods()) {
    std::string summary(method.summary);
    std::string parameters;
    for (const BinarizeParameter& parameter : method.parameters) {
      if (!parameters.empty()) parameters += ',';
      parameters.append(parameter.key).append("=").append(formatNumber(parameter.defaultValue));
    }
    if (!parameters.empty()) summary.append(" [").append(parameters).append("]");
    printRow(out, std::string(method.name), summary);
  }
}

}  // namespace

void printHelp(std::ostream& out) {
  out << kUsage << "\n\n"
      << "Loads INPUT, applies the steps from left to right and saves the result to\n"
      << "OUTPUT, in the format its extension names. -o may be left out when no step\n"
      << "changes the picture. With --out-dir, every INPUT after -- is done the same\n"
      << "way and saved as DIR/NAME. Options may stand anywhere before --.\n\n"
      << "Steps:\n";
  for (const OperationInfo& operation : operations()) {
    std::string name(operation.step);
    if (operation.argumentPlace == ArgumentPlace::NextWord) name.append(" ");
    name.append(operation.argumentName);
    printRow(out, name, operation.summary);
  }
  printMethods(out);
  out << "\nOptions:\n";
  printRow(out, "-o OUTPUT", "the file to write; - writes standard output (needs --format)");
  printRow(out, "--out-dir DIR", "many files: each INPUT after -- is saved as DIR/NAME");
  printRow(out, "--format EXT",
           "the format of -o - and of --out-dir's files (" + formatList(Listed::Main) + ")");
  printRow(out, "-j, --jobs N", "files done at once with --out-dir (default: the number of cores)");
  printRow(out, "--bilevel",
           "save a black-and-white picture as a 1-bit file (" + formatList(Listed::OneBit) + ")");
  printRow(out, "--quality N", formatList(Listed::Lossy) + " quality, 1 to 100");
  printRow(out, "--skip-blank[=F]",
           "leave out pages with less ink than the share F (default " + formatNumber(kBlankInkFraction) +
               ", or a percentage: 0.1%), naming them on standard error");
  printRow(out, "--no-follow-links",
           "refuse an output that is a symbolic link instead of writing where it points");
  printRow(out, "--dpi N",
           "the resolution of pictures whose file gives none, and of drawn PDF pages (default 300), in dots "
           "per inch");
  printRow(out, "--page N", "only page N (from 1) of a multi-page TIFF or PDF");
  printRow(out, "--pages-as-files",
           "pages of a multi-page TIFF or PDF into a one-page format go to NAME-001.EXT, ...");
  printRow(out, "--seed N", "seed the noise step with N instead of the clock");
  printRow(out, "--", "the end of the options: every word after it is an input file");
  printRow(out, "--help, -h", "this text");
  printRow(out, "--version", "the program's version");
  out << "\nINPUT - reads standard input.\n"
      << "Every page of a multi-page TIFF goes through the steps. A .tif OUTPUT (or -o - --format tif) holds\n"
      << "every page; into another format several pages are refused unless --page N chooses one.\n"
      << "A step that cuts a page into several (split) writes OUTPUT as NAME-001.EXT, NAME-002.EXT, ...\n"
      << "(a .tif OUTPUT holds them all).\n"
      << "With --skip-blank a picture whose every page is blank writes nothing; that is not a failure.\n"
      << "Exit status: 0 done, 1 the work failed (for any file), 2 the command line is wrong.\n"
      << "\nExamples:\n"
      << "  gradbin-cli scan.bmp grey binarize auto -o page.bmp\n"
      << "  gradbin-cli photo.bmp binarize sauvola:window=31,k=0.3 median -o page.bmp\n"
      << "  gradbin-cli scan.bmp histogram\n"
      << "  gradbin-cli spread.png deskew split binarize document despeckle --skip-blank -o page.png\n"
      << "  cat scan.bmp | gradbin-cli - invert -o - --format bmp > inverted.bmp\n"
      << "  gradbin-cli --out-dir clean -j 4 grey binarize auto -- scans/*.bmp\n";
}

void printVersion(std::ostream& out) { out << "gradbin-cli " << GRADBIN_VERSION << '\n'; }

}  // namespace gradbin::cli
