#pragma once

#include <QMainWindow>
#include <memory>
#include <string>

#include "image/progress.h"
#include "image/working_image.h"
#include "ops/commands.h"
#include "ui/user_prompts.h"

class QFrame;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace gradbin::ui {

class BinarizeDialog;
class ImageView;
class TCGauge;
class TForm3;
class TForm4;

// The main window: the size and threshold fields, the progress gauge, the
// picture, and the menu whose items run the commands. It owns the picture in
// work, the mask weights and the histogram counts.
class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // The histogram window and the mask dialog, created after this window.
  void attachWindows(TForm3* form3, TForm4* form4);
  // Replaces the dialogs and the error box (tests script them).
  void setPrompts(std::unique_ptr<UserPrompts> prompts);
  UserPrompts& prompts() noexcept { return *prompts_; }

  // Opens `fileName` as File -> Open does once a name has been chosen.
  void openFile(const std::string& fileName);

  // Menu handlers. They catch nothing: the menu runs them through the error
  // dispatcher.
  void Open2Click();
  void Save1Click();
  void Exit1Click();
  void Loadmap1Click();
  void Binaryse1Click();
  void N5Click();
  void N7Click();
  void N1Click();
  void LogicalClick();
  void Mathematical1Click();
  void Median();
  void N4Click();
  void BinarizeDocumentClick();

  gradbin::WorkingImage Picture;
  gradbin::Mask Mask{};
  gradbin::Histogram Histogram{};

  QFrame* Panel1;
  QLineEdit* Edit1;
  QLabel* Label1;
  QLineEdit* Edit2;
  QLabel* Label2;
  QLineEdit* Edit3;
  TCGauge* CGauge1;
  QScrollArea* ImageScroll;
  ImageView* Image1;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void createControls();
  void createMenu();
  // Sizes the picture view, the panel, the gauge and the window for the
  // picture in work.
  void layOutForPicture();
  void showPictureSize();
  // Shows the display image after a command.
  void showPicture();
  ProgressFn gaugeProgress();

  std::unique_ptr<UserPrompts> prompts_;
  TForm3* Form3 = nullptr;
  TForm4* Form4 = nullptr;
  BinarizeDialog* binarizeDialog_ = nullptr;  // made on first use
};

}  // namespace gradbin::ui
