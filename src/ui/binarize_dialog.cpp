#include "ui/binarize_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "ui/binarize_preview.h"

namespace gradbin::ui {

namespace {

// The method for scanned and photographed pages, offered first when the
// table has it.
constexpr std::string_view kRecommendedMethod = "document";
// Changes closer together than this make one preview.
constexpr int kPreviewDelayMs = 30;
constexpr QSize kPreviewMinimumSize{360, 300};
constexpr QSize kInitialSize{760, 900};
constexpr double kScreenShare = 0.9;

QString fromView(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The table's captions are Ukrainian; a translation may name them in the
// context "BinarizeMethods".
QString captionOf(std::string_view text) {
  return QCoreApplication::translate("BinarizeMethods", std::string(text).c_str());
}

// A field for one parameter: its range and default; whole numbers without
// decimals, others in steps of about a hundredth of the range.
QDoubleSpinBox* makeField(const BinarizeParameter& parameter, QWidget* parent) {
  auto* field = new QDoubleSpinBox(parent);
  field->setObjectName(fromView(parameter.key));
  int decimals = 0;
  double step = 1;
  if (!parameter.wholeNumber) {
    const double range = parameter.maximum - parameter.minimum;
    step = range > 0 ? std::pow(10.0, std::floor(std::log10(range / 100))) : 0.01;
    decimals = std::max(2, -int(std::floor(std::log10(step))));
  }
  field->setDecimals(decimals);
  field->setSingleStep(step);
  field->setRange(parameter.minimum, parameter.maximum);
  field->setValue(parameter.defaultValue);
  return field;
}

QImage greyImage(const std::vector<std::uint8_t>& levels, int width, int height) {
  QImage image(width, height, QImage::Format_Grayscale8);
  for (int y = 0; y < height; ++y)
    std::memcpy(image.scanLine(y), levels.data() + std::size_t(y) * std::size_t(width), std::size_t(width));
  return image;
}

}  // namespace

BinarizeDialog::BinarizeDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("BinarizeDialog"));
  setWindowTitle(tr("Бінаризація документа"));

  methodBox_ = new QComboBox(this);
  methodBox_->setObjectName(QStringLiteral("MethodBox"));
  parameterPages_ = new QStackedWidget(this);
  for (const BinarizeMethodInfo& method : binarizeMethods()) {
    methodBox_->addItem(captionOf(method.caption));
    parameterPages_->addWidget(makeParameterPage(method));
  }
  auto* methodForm = new QFormLayout;
  methodForm->addRow(tr("Метод"), methodBox_);

  previewArea_ = new QScrollArea(this);
  previewArea_->setMinimumSize(kPreviewMinimumSize);
  previewArea_->setAlignment(Qt::AlignCenter);
  previewLabel_ = new QLabel;
  previewLabel_->setObjectName(QStringLiteral("Preview"));
  previewLabel_->setAlignment(Qt::AlignCenter);
  previewArea_->setWidget(previewLabel_);
  actualSizeBox_ = new QCheckBox(tr("Перегляд 1:1"), this);
  actualSizeBox_->setObjectName(QStringLiteral("ActualSizeBox"));
  connect(actualSizeBox_, &QCheckBox::toggled, this, &BinarizeDialog::fitPreview);
  scaleLabel_ = new QLabel(this);
  auto* viewRow = new QHBoxLayout;
  viewRow->addWidget(actualSizeBox_);
  viewRow->addStretch();
  viewRow->addWidget(scaleLabel_);

  auto* buttons = new QDialogButtonBox(this);
  // Cyrillic О and К, as in the mask dialog.
  okButton_ = buttons->addButton(tr("ОК"), QDialogButtonBox::AcceptRole);
  cancelButton_ = buttons->addButton(tr("Скасувати"), QDialogButtonBox::RejectRole);
  okButton_->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* column = new QVBoxLayout(this);
  column->addLayout(methodForm);
  column->addWidget(parameterPages_);
  column->addWidget(previewArea_, 1);
  column->addLayout(viewRow);
  column->addWidget(buttons);
  // Room for a page: most of the screen's height, less on a small screen.
  if (const QScreen* screen = parent ? parent->screen() : this->screen())
    resize(kInitialSize.boundedTo(screen->availableGeometry().size() * kScreenShare));

  previewTimer_ = new QTimer(this);
  previewTimer_->setSingleShot(true);
  previewTimer_->setInterval(kPreviewDelayMs);
  connect(previewTimer_, &QTimer::timeout, this, &BinarizeDialog::requestPreview);
  connect(methodBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
    parameterPages_->setCurrentIndex(index);
    schedulePreview();
  });
  const auto& methods = binarizeMethods();
  for (std::size_t m = 0; m < methods.size(); ++m)
    if (methods[m].name == kRecommendedMethod) methodBox_->setCurrentIndex(int(m));
}

BinarizeDialog::~BinarizeDialog() = default;

QWidget* BinarizeDialog::makeParameterPage(const BinarizeMethodInfo& method) {
  auto* page = new QWidget(parameterPages_);
  auto* form = new QFormLayout(page);
  form->setContentsMargins(0, 0, 0, 0);
  form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  std::vector<QDoubleSpinBox*>& fields = fields_.emplace_back();
  for (const BinarizeParameter& parameter : method.parameters) {
    QDoubleSpinBox* field = makeField(parameter, page);
    connect(field, &QDoubleSpinBox::valueChanged, this, &BinarizeDialog::schedulePreview);
    form->addRow(captionOf(parameter.caption), field);
    fields.push_back(field);
  }
  if (method.parameters.empty()) form->addRow(new QLabel(tr("Параметрів немає"), page));
  return page;
}

BinarizeSettings BinarizeDialog::settings() const {
  const int index = std::max(0, methodBox_->currentIndex());
  BinarizeSettings chosen{&binarizeMethods()[std::size_t(index)], {}};
  for (const QDoubleSpinBox* field : fields_[std::size_t(index)]) chosen.values.push_back(field->value());
  return chosen;
}

const std::vector<std::uint8_t>& BinarizeDialog::previewLevels() const {
  static const std::vector<std::uint8_t> none;
  return worker_ ? worker_->levels().levels : none;
}

std::optional<BinarizeSettings> BinarizeDialog::choose(const WorkingImage& image) {
  reduction_ = ui::previewReduction(image.ImageWidth, image.ImageHeight, kPreviewMaxSide);
  GreyLevels levels = previewGreyLevels(image, reduction_);
  // Results of an earlier use may still be on their way.
  const std::uint64_t session = ++session_;
  preview_ = QImage();
  previewSettings_ = {};
  previewLabel_->clear();
  previewLabel_->setText(levels.levels.empty() ? tr("Немає зображення") : QString());
  scaleLabel_->setText(reduction_ > 1 ? tr("Перегляд у масштабі 1:%1").arg(reduction_) : QString());
  if (!levels.levels.empty()) {
    worker_ = std::make_unique<PreviewWorker>(
        std::move(levels), [this, session](std::uint64_t request, std::vector<std::uint8_t> result) {
          // Back to the dialog's thread; a dialog that is gone drops it.
          QMetaObject::invokeMethod(
              this,
              [this, session, request, result = std::move(result)]() mutable {
                showPreview(session, request, std::move(result));
              },
              Qt::QueuedConnection);
        });
    requestPreview();
  }
  const bool accepted = exec() == QDialog::Accepted;
  worker_.reset();
  if (!accepted) return std::nullopt;
  return settings();
}

void BinarizeDialog::schedulePreview() {
  if (worker_) previewTimer_->start();
}

void BinarizeDialog::requestPreview() {
  if (!worker_) return;
  lastRequestSettings_ = settings();
  lastRequest_ = worker_->request(lastRequestSettings_);
}

void BinarizeDialog::showPreview(std::uint64_t session, std::uint64_t request,
                                 std::vector<std::uint8_t> result) {
  // An older preview, overtaken by a change while it was computed.
  if (!worker_ || session != session_ || request != lastRequest_) return;
  previewSettings_ = lastRequestSettings_;
  const GreyLevels& levels = worker_->levels();
  preview_ = result.empty() ? QImage() : greyImage(result, levels.width, levels.height);
  if (preview_.isNull()) previewLabel_->clear();
  fitPreview();
  emit previewShown();
}

void BinarizeDialog::fitPreview() {
  const QSize room = previewArea_->viewport()->size();
  if (preview_.isNull()) {
    previewLabel_->resize(room);
    return;
  }
  if (actualSizeBox_->isChecked()) {
    previewLabel_->setPixmap(QPixmap::fromImage(preview_));
    previewLabel_->resize(preview_.size().expandedTo(room));
    return;
  }
  // Smooth scaling shows thin strokes as grey rather than dropping them.
  previewLabel_->setPixmap(
      QPixmap::fromImage(preview_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  previewLabel_->resize(room);
}

void BinarizeDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  fitPreview();
}

void BinarizeDialog::done(int result) {
  previewTimer_->stop();
  QDialog::done(result);
}

}  // namespace gradbin::ui
