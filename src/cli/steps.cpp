#include "cli/steps.h"

#include <iterator>
#include <ostream>
#include <utility>

#include "platform/random.h"

namespace gradbin::cli {

namespace {

void printHistogram(const HistogramResult& result, std::ostream& out) {
  for (std::size_t level = 0; level < result.counts.size(); ++level) {
    out << level << ' ' << result.counts[level] << '\n';
  }
  out << "threshold " << result.threshold << '\n';
}

}  // namespace

std::vector<WorkingImage> applySteps(WorkingImage picture, const std::vector<Step>& steps,
                                     std::optional<std::uint64_t> seed, std::ostream& out) {
  std::vector<WorkingImage> pages;
  pages.push_back(std::move(picture));
  const ProgressFn noProgress = [](int) {};
  for (const Step& step : steps) {
    for (std::size_t page = 0; page < pages.size(); ++page) {
      OperationArgument argument = step.argument;
      // Reseeded at every noise step, as the window does at every run.
      argument.seed = seed.value_or(secondsNow());
      OperationResult result = step.operation->run(pages[page], argument, noProgress);
      if (result.histogram) printHistogram(*result.histogram, out);
      pages.insert(pages.begin() + std::ptrdiff_t(page) + 1,
                   std::make_move_iterator(result.morePages.begin()),
                   std::make_move_iterator(result.morePages.end()));
      page += result.morePages.size();
    }
  }
  return pages;
}

}  // namespace gradbin::cli
