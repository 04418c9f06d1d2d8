#include "ops/operations.h"

#include <algorithm>
#include <array>

#include "ops/page/borders.h"
#include "ops/page/deskew.h"
#include "ops/page/despeckle.h"
#include "ops/page/flip.h"
#include "ops/page/page_picture.h"
#include "ops/page/rotate.h"
#include "ops/page/split.h"
#include "ops/step_argument.h"
#include "platform/random.h"

namespace gradbin {

namespace {

// How a row reaches a command of commands.h, by the command's shape.

// A command over the picture alone.
template <void (*Command)(WorkingImage&, const ProgressFn&)>
OperationResult pictureOnly(WorkingImage& image, const OperationArgument&, const ProgressFn& progress) {
  Command(image, progress);
  return {};
}

// A command that takes the value the row's parser made.
template <typename Value, void (*Command)(WorkingImage&, const Value&, const ProgressFn&)>
OperationResult withValue(WorkingImage& image, const OperationArgument& argument,
                          const ProgressFn& progress) {
  Command(image, std::any_cast<const Value&>(argument.value), progress);
  return {};
}

// The same for a command that takes a small value (a turn, an axis) as a copy.
template <typename Value, void (*Command)(WorkingImage&, Value, const ProgressFn&)>
OperationResult withSmallValue(WorkingImage& image, const OperationArgument& argument,
                               const ProgressFn& progress) {
  Command(image, std::any_cast<Value>(argument.value), progress);
  return {};
}

// A command that draws from a random generator seeded for this run.
template <void (*Command)(WorkingImage&, Random&)>
OperationResult seeded(WorkingImage& image, const OperationArgument& argument, const ProgressFn&) {
  Random random(argument.seed);
  Command(image, random);
  return {};
}

OperationResult histogram(WorkingImage& image, const OperationArgument&, const ProgressFn&) {
  return {RunHistogram(image), {}};
}

// The left page takes the place of the spread; the right one follows it.
OperationResult splitPages(WorkingImage& image, const OperationArgument&, const ProgressFn& progress) {
  if (!image.isOpen()) return {};
  std::array<Bitmap, 2> pages = Split(image, progress);
  OperationResult result;
  result.morePages.push_back(pictureLike(image, std::move(pages[1])));
  replacePicture(image, std::move(pages[0]));
  return result;
}

const Question& speckSizeQuestion() {
  static const Question question{kDespecklePrompt,
                                 1,
                                 kDespeckleLargestAsked,
                                 kDespeckleOffered,
                                 "size",
                                 {},
                                 [](const Bitmap& picture) {
                                   return std::clamp(defaultSpeckSize(picture.resolution()), 1,
                                                     kDespeckleLargestAsked);
                                 }};
  return question;
}

const Question& flipQuestion() {
  static const Question question{
      kFlipPrompt, 0, 0, 0, {}, {{kFlipHorizontalCaption, "horizontal"}, {kFlipVerticalCaption, "vertical"}}};
  return question;
}

}  // namespace

const std::vector<OperationInfo>& operations() {
  using enum ArgumentPlace;
  using enum OperationEffect;
  static const std::vector<OperationInfo> table = {
      {"grey",
       "black-and-white conversion",
       ChangesPicture,
       None,
       "",
       nullptr,
       pictureOnly<BlackAndWhite>,
       {{&kActionsMenu, "Чорно-біле", "Loadmap1Click"}}},
      {"binarize",
       "black where red <= T, white elsewhere; auto: the histogram's threshold",
       ChangesPicture,
       NextWord,
       "T|auto|METHOD",
       parseBinarizeWords,
       withValue<BinarizeArgument, Binarize>,
       {{&kActionsMenu, "Бінаризація", "Binaryse1Click", WindowArgument::ThresholdField},
        {&kActionsMenu,
         "Бінаризація документа…",
         "BinarizeDocumentClick",
         WindowArgument::MethodDialog,
         {},
         nullptr,
         1}}},
      {"histogram",
       "print the red-level counts and the proposed threshold",
       ReadsOnly,
       None,
       "",
       nullptr,
       histogram,
       {{&kActionsMenu, "Гістограма", "N5Click"}}},
      {"invert",
       "invert the interior (the one-pixel frame stays)",
       ChangesPicture,
       None,
       "",
       nullptr,
       pictureOnly<Invert>,
       {{&kActionsMenu, "Інвертувати", "N7Click"}}},
      {"noise",
       "random grey dots, seeded from the clock or --seed",
       ChangesPicture,
       None,
       "",
       nullptr,
       seeded<Noise>,
       {{&kActionsMenu, "Завади", "N1Click", WindowArgument::ClockSeed}}},
      {"logical",
       "3x3 logical filter for black-and-white pictures",
       ChangesPicture,
       None,
       "",
       nullptr,
       pictureOnly<Logical>,
       {{&kFilterMenu, "Логічний", "LogicalClick"}}},
      {"mask",
       "3x3 weighted-mask filter with nine integer weights",
       ChangesPicture,
       NextWord,
       "W0,...,W8",
       parseMaskWords,
       withValue<Mask, Mathematical>,
       {{&kFilterMenu, "Математичний", "Mathematical1Click", WindowArgument::MaskDialog}}},
      {"median",
       "3x3 median filter, in place",
       ChangesPicture,
       None,
       "",
       nullptr,
       pictureOnly<MedianFilter>,
       {{&kFilterMenu, "Медіанний", "Median"}}},
      {"deskew",
       "straighten a skewed page's text lines, searching up to max degrees (15)",
       ChangesPicture,
       AfterColon,
       "[:max=N]",
       parseDeskewWords,
       withValue<DeskewSettings, Deskew>,
       {{&kPageMenu, kDeskewCaption, "Deskew1Click"}}},
      {"despeckle",
       "remove specks and fill holes of up to N pixels on a black-and-white page",
       ChangesPicture,
       AfterColon,
       "[:size=N]",
       parseDespeckleWords,
       withValue<DespeckleSettings, Despeckle>,
       {{&kPageMenu, kDespeckleCaption, "Despeckle1Click", WindowArgument::AskNumber, {}, &speckSizeQuestion()}}},
      {"borders",
       "make the dark borders along the page's edges the colour of its paper",
       ChangesPicture,
       None,
       "",
       nullptr,
       pictureOnly<RemoveDarkBorders>,
       {{&kPageMenu, kBordersCaption, "Borders1Click"}}},
      {"rotate",
       "turn the page clockwise by 90, 180 or 270 degrees, exactly",
       ChangesPicture,
       NextWord,
       "90|180|270",
       parseRotateWords,
       withSmallValue<QuarterTurn, Rotate>,
       {{&kPageMenu, kRotateRightCaption, "RotateRight1Click", WindowArgument::Fixed, "90"},
        {&kPageMenu, kRotateLeftCaption, "RotateLeft1Click", WindowArgument::Fixed, "270"},
        {&kPageMenu, kRotateHalfCaption, "RotateHalf1Click", WindowArgument::Fixed, "180"}}},
      {"flip",
       "mirror the page left to right (horizontal) or top to bottom (vertical)",
       ChangesPicture,
       NextWord,
       "horizontal|vertical",
       parseFlipWords,
       withSmallValue<FlipAxis, Flip>,
       {{&kPageMenu, kFlipCaption, "Flip1Click", WindowArgument::AskChoice, {}, &flipQuestion()}}},
      {"split",
       "cut a two-page spread at its gutter into two pages",
       SplitsPages,
       None,
       "",
       nullptr,
       splitPages,
       {}},
  };
  return table;
}

const OperationInfo* findOperation(std::string_view step, const std::vector<OperationInfo>& table) {
  const auto found =
      std::find_if(table.begin(), table.end(), [&](const auto& row) { return row.step == step; });
  return found == table.end() ? nullptr : &*found;
}

OperationArgument parseArgument(const OperationInfo& operation, std::string_view words) {
  OperationArgument argument;
  if (operation.parse) argument.value = operation.parse(words);
  return argument;
}

}  // namespace gradbin
