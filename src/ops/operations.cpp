#include "ops/operations.h"

#include <algorithm>

#include "platform/random.h"

namespace gradbin {

namespace {

OperationResult runGrey(WorkingImage& image, const OperationArgument&, const ProgressFn& progress) {
  BlackAndWhite(image, progress);
  return {};
}

OperationResult runBinarize(WorkingImage& image, const OperationArgument& argument,
                            const ProgressFn& progress) {
  if (argument.method) {
    BinarizeWith(image, *argument.method, progress);
  } else {
    Binarize(image, argument.autoThreshold ? RunHistogram(image).threshold : argument.threshold, progress);
  }
  return {};
}

OperationResult runHistogram(WorkingImage& image, const OperationArgument&, const ProgressFn&) {
  return {RunHistogram(image)};
}

OperationResult runInvert(WorkingImage& image, const OperationArgument&, const ProgressFn& progress) {
  Invert(image, progress);
  return {};
}

OperationResult runNoise(WorkingImage& image, const OperationArgument& argument, const ProgressFn&) {
  Random random(argument.seed);
  Noise(image, random);
  return {};
}

OperationResult runLogical(WorkingImage& image, const OperationArgument&, const ProgressFn& progress) {
  Logical(image, progress);
  return {};
}

OperationResult runMask(WorkingImage& image, const OperationArgument& argument, const ProgressFn& progress) {
  Mathematical(image, argument.mask, progress);
  return {};
}

OperationResult runMedian(WorkingImage& image, const OperationArgument&, const ProgressFn& progress) {
  MedianFilter(image, progress);
  return {};
}

}  // namespace

const std::vector<OperationInfo>& operations() {
  using enum ArgumentKind;
  using enum OperationPattern;
  static const std::vector<OperationInfo> table = {
      {"grey", "Чорно-біле", &kActionsMenu, "Loadmap1Click", None, "", "black-and-white conversion",
       GridInPlace, runGrey},
      {"binarize", "Бінаризація", &kActionsMenu, "Binaryse1Click", Threshold, "T|auto|METHOD",
       "black where red <= T, white elsewhere; auto: the histogram's threshold", GridInPlace, runBinarize},
      {"histogram", "Гістограма", &kActionsMenu, "N5Click", None, "",
       "print the red-level counts and the proposed threshold", ReadsOnly, runHistogram},
      {"invert", "Інвертувати", &kActionsMenu, "N7Click", None, "",
       "invert the interior (the one-pixel frame stays)", GridInPlace, runInvert},
      {"noise", "Завади", &kActionsMenu, "N1Click", None, "",
       "random grey dots, seeded from the clock or --seed", DrawIntoWork, runNoise},
      {"logical", "Логічний", &kFilterMenu, "LogicalClick", None, "",
       "3x3 logical filter for black-and-white pictures", DrawIntoWork, runLogical},
      {"mask", "Математичний", &kFilterMenu, "Mathematical1Click", MaskWeights, "W0,...,W8",
       "3x3 weighted-mask filter with nine integer weights", DrawIntoWork, runMask},
      {"median", "Медіанний", &kFilterMenu, "Median", None, "", "3x3 median filter, in place", GridInPlace,
       runMedian},
  };
  return table;
}

const OperationInfo* findOperation(std::string_view step) {
  const auto& table = operations();
  const auto found =
      std::find_if(table.begin(), table.end(), [&](const auto& row) { return row.step == step; });
  return found == table.end() ? nullptr : &*found;
}

}  // namespace gradbin
