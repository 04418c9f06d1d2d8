#pragma once

#include <QDialog>
#include <array>

#include "ops/commands.h"
#include "ui/user_prompts.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace gradbin::ui {

// The mask dialog: nine weight fields, an OK button, a Cancel button beside
// it and a list of common masks that fills the fields. The fields keep what
// the user typed between runs; the dialog is hidden, never destroyed.
class TForm4 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm4(QWidget* parent = nullptr);

  // Where OK stores the weights, and where its errors are shown.
  void setTarget(Mask* mask, UserPrompts* prompts);

  // Converts all nine fields; only when every one is an integer are they
  // stored and the dialog accepted. Throws the first field's conversion error.
  void Button1Click();

  // Fills the nine fields with preset `index` of the "Набори" list.
  void choosePreset(int index);

  std::array<QLineEdit*, 9> edits() const noexcept { return edits_; }
  QPushButton* Button1;
  QPushButton* CancelButton;
  QComboBox* PresetList;

 private:
  std::array<QLineEdit*, 9> edits_{};
  Mask* mask_ = nullptr;
  UserPrompts* prompts_ = nullptr;
};

}  // namespace gradbin::ui
