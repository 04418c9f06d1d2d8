#include "ui/mask_dialog.h"

#include <QLineEdit>
#include <QPushButton>

#include "platform/int_conv.h"
#include "ui/error_dispatch.h"

namespace gradbin::ui {

namespace {

constexpr QPoint kPosition{441, 375};
constexpr QSize kSize{143, 109};
constexpr int kFieldLeft[3] = {8, 40, 72};
constexpr int kFieldTop[3] = {8, 32, 56};
constexpr QSize kFieldSize{25, 21};
constexpr QRect kButtonGeometry{104, 8, 27, 70};
constexpr const char* kInitialWeights[9] = {"1", "1", "1", "1", "2", "1", "1", "1", "1"};

}  // namespace

TForm4::TForm4(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Form4"));
  setWindowTitle(QStringLiteral("Маска"));
  for (int k = 0; k < 9; ++k) {
    auto* edit = new QLineEdit(QString::fromLatin1(kInitialWeights[k]), this);
    edit->setObjectName(QStringLiteral("Edit%1").arg(k + 1));
    edit->setGeometry(QRect(QPoint(kFieldLeft[k % 3], kFieldTop[k / 3]), kFieldSize));
    edits_[k] = edit;
  }
  // Cyrillic О and К.
  Button1 = new QPushButton(QStringLiteral("ОК"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(kButtonGeometry);
  // OK does nothing until the dialog knows where its weights and errors go.
  connect(Button1, &QPushButton::clicked, this, [this] {
    if (prompts_) runCommand(*prompts_, [this] { Button1Click(); });
  });
  setFixedSize(kSize);
  move(kPosition);
}

void TForm4::setTarget(Mask* mask, UserPrompts* prompts) {
  mask_ = mask;
  prompts_ = prompts;
}

void TForm4::Button1Click() {
  Mask weights{};
  for (int k = 0; k < 9; ++k) weights[k] = strToInt(edits_[k]->text().toStdString());
  if (mask_) *mask_ = weights;
  accept();
}

}  // namespace gradbin::ui
