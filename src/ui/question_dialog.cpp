#include "ui/question_dialog.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QStringList>

namespace gradbin::ui {

QString operationText(std::string_view text) {
  return QCoreApplication::translate("Operations", std::string(text).c_str());
}

std::optional<std::string> askQuestion(QWidget* parent, const MenuEntry& entry, const Bitmap& picture) {
  if (!entry.question) return std::nullopt;
  const Question& question = *entry.question;
  QString title = operationText(entry.caption);
  title.remove(QStringLiteral("…"));
  bool ok = false;
  if (entry.argument == WindowArgument::AskNumber) {
    const int offered = question.offerFor ? question.offerFor(picture) : question.initial;
    const int number = QInputDialog::getInt(parent, title, operationText(question.prompt), offered,
                                            question.minimum, question.maximum, 1, &ok);
    if (!ok) return std::nullopt;
    const std::string value = std::to_string(number);
    return question.key.empty() ? value : std::string(question.key) + "=" + value;
  }
  QStringList captions;
  for (const Question::Choice& choice : question.choices) captions << operationText(choice.caption);
  const QString chosen =
      QInputDialog::getItem(parent, title, operationText(question.prompt), captions, 0, false, &ok);
  const qsizetype index = captions.indexOf(chosen);
  if (!ok || index < 0) return std::nullopt;
  return std::string(question.choices[std::size_t(index)].words);
}

}  // namespace gradbin::ui
