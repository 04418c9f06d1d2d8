#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "ops/operations.h"

class QWidget;

namespace gradbin::ui {

// Asks what an AskNumber or AskChoice entry of the table needs, in a small
// dialog titled with the entry's caption, a number offered first as the
// entry says for `picture`; the words the row's parser reads, or nothing
// when the user cancels.
std::optional<std::string> askQuestion(QWidget* parent, const MenuEntry& entry, const Bitmap& picture);

// A text of the table of operations (a caption, a question) in the window's
// language: the table knows no toolkit, so its texts are translated in a
// context of their own, "Operations".
QString operationText(std::string_view text);

}  // namespace gradbin::ui
