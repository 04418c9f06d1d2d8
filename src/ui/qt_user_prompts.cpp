#include "ui/qt_user_prompts.h"

#include <QMessageBox>
#include <utility>

namespace gradbin::ui {

QtUserPrompts::QtUserPrompts(QWidget* window)
    : window_(window),
      OpenPictureDialog1(new PictureFileDialog(window, QFileDialog::AcceptOpen)),
      SavePictureDialog1(new PictureFileDialog(window, QFileDialog::AcceptSave)) {
  OpenPictureDialog1->setObjectName(QStringLiteral("OpenPictureDialog1"));
  SavePictureDialog1->setObjectName(QStringLiteral("SavePictureDialog1"));
}

std::optional<std::string> QtUserPrompts::chooseOpenFile() { return OpenPictureDialog1->choose(); }

std::optional<SaveChoice> QtUserPrompts::chooseSaveFile() {
  std::optional<std::string> fileName = SavePictureDialog1->choose();
  if (!fileName) return std::nullopt;
  return SaveChoice(std::move(*fileName), SavePictureDialog1->saveOptions());
}

bool QtUserPrompts::confirmReplace(const std::string& fileName) {
  const QString question =
      QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QString::fromStdString(fileName));
  return QMessageBox::question(window_, QString::fromLatin1(kProgramName), question,
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void QtUserPrompts::showError(const std::string& text) {
  QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kProgramName), QString::fromStdString(text),
                  QMessageBox::Ok, window_);
  box.exec();
}

}  // namespace gradbin::ui
