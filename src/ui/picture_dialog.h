#pragma once

#include <QFileDialog>
#include <optional>
#include <string>

class QLabel;

namespace gradbin::ui {

// A file dialog for bitmaps with a preview pane: a thumbnail of the selected
// picture and its size, or nothing for a file that does not load. It starts
// from the name last chosen in it; Cancel leaves that name alone.
class PictureFileDialog : public QFileDialog {
  Q_OBJECT

 public:
  PictureFileDialog(QWidget* parent, QFileDialog::AcceptMode mode);

  // Runs the dialog; the chosen name, or nothing on Cancel.
  std::optional<std::string> choose();

  const QString& lastChosenName() const noexcept { return lastName_; }
  // Shows `fileName` in the preview pane (empty for a file that does not load).
  void showPreview(const QString& fileName);
  const QLabel* previewImage() const noexcept { return previewImage_; }
  const QLabel* previewSize() const noexcept { return previewSize_; }

 private:
  void addPreviewPane();

  QString lastName_;
  QLabel* previewImage_ = nullptr;
  QLabel* previewSize_ = nullptr;
};

}  // namespace gradbin::ui
