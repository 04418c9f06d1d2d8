#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "image/progress.h"
#include "image/working_image.h"
#include "ops/commands.h"

namespace gradbin {

// The one table of the operations on the picture in work: what the window's
// menus and the batch front end's parser, help and dispatch all read. Adding
// an operation is one file (the command, and the parser of its argument when
// it takes one) and one row here.

// A menu of the window that operations stand in.
struct MenuInfo {
  std::string_view caption;     // "Дії"
  std::string_view objectName;  // "Actions1"
};
inline constexpr MenuInfo kActionsMenu{"Дії", "Actions1"};
inline constexpr MenuInfo kFilterMenu{"Фільтр", "Filter1"};
// The page clean-up steps, after "Вигляд"; shown once a row has an entry in it.
inline constexpr MenuInfo kPageMenu{"Сторінка", "Page1"};

// How the window gathers the argument of a menu entry: the words the command
// line would take after the step, which the row's parser then reads.
enum class WindowArgument {
  None,            // the step takes none
  ThresholdField,  // the threshold field Edit3, read as an integer first, also with no picture open
  MaskDialog,      // the mask dialog Form4; only its OK runs the command
  ClockSeed,       // no words: the random generator is seeded from the clock in whole seconds
  MethodDialog,    // the binarization dialog: a method and its parameters
  Fixed,           // the entry's own words (MenuEntry::fixedWords): "90"
  AskNumber,       // a small dialog asks a whole number (MenuEntry::question)
  AskChoice,       // a small dialog offers a choice of words (MenuEntry::question)
};

// What a small dialog asks for an AskNumber or AskChoice entry.
struct Question {
  struct Choice {
    std::string_view caption;  // "По горизонталі"
    std::string_view words;    // "horizontal"
  };
  std::string_view prompt;  // "Найбільший розмір плями, пікселів:"
  // AskNumber: the range and the first value offered; the words are the number,
  // or "KEY=NUMBER" when `key` is set.
  int minimum = 0;
  int maximum = 0;
  int initial = 0;
  std::string_view key;
  // AskChoice: the choices in the order shown.
  std::vector<Choice> choices;
  // AskNumber: the first value offered for this picture where it depends on
  // the picture (its resolution); `initial` without it.
  int (*offerFor)(const Bitmap& picture) = nullptr;
};

// One item of a window menu that runs an operation.
struct MenuEntry {
  const MenuInfo* menu;
  std::string_view caption;     // "Чорно-біле"
  std::string_view objectName;  // the action's, also the handler's name: "Loadmap1Click"
  WindowArgument argument = WindowArgument::None;
  std::string_view fixedWords = {};    // Fixed
  const Question* question = nullptr;  // AskNumber, AskChoice
  // Entries of a menu are listed group by group, in the table's order
  // within a group: the specified entries first, others after them.
  int group = 0;
};

// Where the command line finds a step's argument.
enum class ArgumentPlace {
  None,        // "grey"
  NextWord,    // the word after the step, even when it starts with '-': "binarize -5", "rotate 90"
  AfterColon,  // optional, in the step's own word: "deskew", "deskew:max=5"
};

// What a step does with the picture.
enum class OperationEffect {
  ChangesPicture,
  ReadsOnly,    // reports something (the histogram) and leaves the picture alone
  SplitsPages,  // the picture becomes several pages (OperationResult::morePages)
};

// The argument of one run: what the row's parser made of the argument's
// words (empty for a step that takes none), and the random generator's seed.
struct OperationArgument {
  std::any value;
  std::uint64_t seed = 0;
};

// What a run gives besides the changed picture.
struct OperationResult {
  std::optional<HistogramResult> histogram;
  // SplitsPages: the pages after the first, which the picture in work became.
  std::vector<WorkingImage> morePages;
};

// Runs the operation. Long ones report progress through `progress`, which
// may throw CommandCancelled to stop them.
using OperationFn = OperationResult (*)(WorkingImage&, const OperationArgument&, const ProgressFn&);
// Reads the argument's words; throws BadArgument with a message that names
// the step.
using ParseFn = std::any (*)(std::string_view words);

struct OperationInfo {
  std::string_view step;     // the batch step: "grey"
  std::string_view summary;  // one line for --help and the README
  OperationEffect effect;
  ArgumentPlace argumentPlace;
  std::string_view argumentName;  // in help texts: "T|auto|METHOD", "[:max=N]"; empty for None
  ParseFn parse;                  // nullptr for None
  OperationFn run;
  // The window's menu items that run it; none for a step only the command
  // line runs.
  std::vector<MenuEntry> entries;
};

// Every operation, in the window's menu order.
const std::vector<OperationInfo>& operations();

// The operation of `table` with this batch step name, or nullptr.
const OperationInfo* findOperation(std::string_view step,
                                   const std::vector<OperationInfo>& table = operations());

// The argument the operation's parser makes of `words` (nothing for a step
// that takes none). Throws BadArgument.
OperationArgument parseArgument(const OperationInfo& operation, std::string_view words);

}  // namespace gradbin
