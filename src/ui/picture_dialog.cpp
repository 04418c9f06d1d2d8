#include "ui/picture_dialog.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "platform/picture_file.h"
#include "ui/image_conversion.h"

namespace gradbin::ui {

namespace {

constexpr int kThumbnailSide = 160;

}  // namespace

PictureFileDialog::PictureFileDialog(QWidget* parent, QFileDialog::AcceptMode mode) : QFileDialog(parent) {
  // The preview pane needs Qt's own dialog, whose layout can take a widget.
  setOption(QFileDialog::DontUseNativeDialog);
  setAcceptMode(mode);
  // The open dialog takes names of files that do not exist (loading them then
  // fails with its message); the window asks before a save replaces a file.
  setFileMode(QFileDialog::AnyFile);
  if (mode == QFileDialog::AcceptSave) setOption(QFileDialog::DontConfirmOverwrite);
  setNameFilter(QStringLiteral("Bitmaps (*.bmp)"));
  addPreviewPane();
  connect(this, &QFileDialog::currentChanged, this, &PictureFileDialog::showPreview);
}

void PictureFileDialog::addPreviewPane() {
  auto* pane = new QWidget(this);
  pane->setObjectName(QStringLiteral("PreviewPane"));
  auto* column = new QVBoxLayout(pane);
  previewImage_ = new QLabel(pane);
  previewImage_->setFixedSize(kThumbnailSide, kThumbnailSide);
  previewImage_->setAlignment(Qt::AlignCenter);
  previewImage_->setFrameShape(QFrame::StyledPanel);
  previewSize_ = new QLabel(pane);
  previewSize_->setAlignment(Qt::AlignCenter);
  column->addWidget(previewImage_);
  column->addWidget(previewSize_);
  column->addStretch();

  if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
    grid->addWidget(pane, 0, grid->columnCount(), grid->rowCount(), 1);
  } else if (layout()) {
    layout()->addWidget(pane);
  }
}

void PictureFileDialog::showPreview(const QString& fileName) {
  previewImage_->clear();
  previewSize_->clear();
  if (!QFileInfo(fileName).isFile()) return;
  try {
    const Bitmap picture = loadPicture(fileName.toStdString());
    if (picture.empty()) return;
    const QImage thumbnail = toQImage(picture).scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio,
                                                      Qt::SmoothTransformation);
    previewImage_->setPixmap(QPixmap::fromImage(thumbnail));
    previewSize_->setText(QStringLiteral("%1 × %2").arg(picture.width()).arg(picture.height()));
  } catch (...) {
    // A file that does not load simply has no preview.
  }
}

std::optional<std::string> PictureFileDialog::choose() {
  if (!lastName_.isEmpty()) selectFile(lastName_);
  if (exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  lastName_ = files.front();
  return lastName_.toStdString();
}

}  // namespace gradbin::ui
