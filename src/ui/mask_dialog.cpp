#include "ui/mask_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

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
// Around the specified controls: Cancel to the right of OK, as tall, and the
// list of presets below the fields.
constexpr int kGap = 8;
constexpr int kPresetTop = 84;
constexpr int kPresetHeight = 22;

struct Preset {
  const char* name;
  std::array<int, 9> weights;
};

constexpr Preset kPresets[] = {
    {QT_TRANSLATE_NOOP("gradbin::ui::TForm4", "Розмиття"), {1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {QT_TRANSLATE_NOOP("gradbin::ui::TForm4", "Розмиття за Гауссом"), {1, 2, 1, 2, 4, 2, 1, 2, 1}},
    {QT_TRANSLATE_NOOP("gradbin::ui::TForm4", "Різкість"), {0, -1, 0, -1, 5, -1, 0, -1, 0}},
    {QT_TRANSLATE_NOOP("gradbin::ui::TForm4", "Краї"), {-1, -1, -1, -1, 8, -1, -1, -1, -1}},
    {QT_TRANSLATE_NOOP("gradbin::ui::TForm4", "Тиснення"), {-2, -1, 0, -1, 1, 1, 0, 1, 2}},
    {QT_TRANSLATE_NOOP("gradbin::ui::TForm4", "Початкова"), {1, 1, 1, 1, 2, 1, 1, 1, 1}},
};

}  // namespace

TForm4::TForm4(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Form4"));
  setWindowTitle(tr("Маска"));
  for (int k = 0; k < 9; ++k) {
    auto* edit = new QLineEdit(QString::fromLatin1(kInitialWeights[k]), this);
    edit->setObjectName(QStringLiteral("Edit%1").arg(k + 1));
    edit->setGeometry(QRect(QPoint(kFieldLeft[k % 3], kFieldTop[k / 3]), kFieldSize));
    edits_[k] = edit;
  }
  // Cyrillic О and К.
  Button1 = new QPushButton(tr("ОК"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(kButtonGeometry);
  // OK does nothing until the dialog knows where its weights and errors go.
  connect(Button1, &QPushButton::clicked, this, [this] {
    if (prompts_) runCommand(*prompts_, [this] { Button1Click(); });
  });

  CancelButton = new QPushButton(tr("Скасувати"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  CancelButton->setGeometry(kButtonGeometry.right() + 1 + kGap, kButtonGeometry.top(),
                            CancelButton->sizeHint().width(), kButtonGeometry.height());
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

  PresetList = new QComboBox(this);
  PresetList->setObjectName(QStringLiteral("PresetList"));
  PresetList->setPlaceholderText(tr("Набори"));
  for (const Preset& preset : kPresets) PresetList->addItem(tr(preset.name));
  PresetList->setCurrentIndex(-1);
  PresetList->setGeometry(kFieldLeft[0], kPresetTop, CancelButton->geometry().right() + 1 - kFieldLeft[0],
                          kPresetHeight);
  connect(PresetList, &QComboBox::activated, this, &TForm4::choosePreset);

  setFixedSize(std::max(kSize.width(), CancelButton->geometry().right() + 1 + kGap),
               std::max(kSize.height(), kPresetTop + kPresetHeight + kGap));
  move(kPosition);
}

void TForm4::choosePreset(int index) {
  if (index < 0 || index >= int(std::size(kPresets))) return;
  for (int k = 0; k < 9; ++k) edits_[k]->setText(QString::number(kPresets[index].weights[k]));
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
