// The main window's menu handlers: each reads the fields, calls the command
// and shows the result.
#include <QCoreApplication>
#include <QLineEdit>
#include <filesystem>
#include <system_error>

#include "image/file_commands.h"
#include "ops/histogram_plot.h"
#include "platform/int_conv.h"
#include "platform/random.h"
#include "ui/binarize_dialog.h"
#include "ui/gauge.h"
#include "ui/histogram_window.h"
#include "ui/image_view.h"
#include "ui/main_window.h"
#include "ui/mask_dialog.h"

namespace gradbin::ui {

ProgressFn TForm1::gaugeProgress() {
  return [gauge = CGauge1](int percent) { gauge->setProgress(percent); };
}

void TForm1::showPicture() { Image1->showBitmap(Picture.DisplayImage); }

void TForm1::openFile(const std::string& fileName) {
  if (fileName.empty()) return;
  openPicture(Picture, fileName);
  // The view reads the display image's rows: point it at the new ones first.
  showPicture();
  showPictureSize();
  layOutForPicture();
}

void TForm1::Open2Click() {
  if (const auto fileName = prompts_->chooseOpenFile()) openFile(*fileName);
}

void TForm1::Save1Click() {
  const auto choice = prompts_->chooseSaveFile();
  if (!choice || choice->fileName.empty() || !Picture.isOpen()) return;
  std::error_code ignored;
  if (std::filesystem::exists(choice->fileName, ignored) && !prompts_->confirmReplace(choice->fileName))
    return;
  savePictureAs(Picture, choice->fileName, choice->options);
}

void TForm1::Exit1Click() { QCoreApplication::quit(); }

void TForm1::N4Click() {
  refreshPicture(Picture);
  showPicture();
  // A file whose size changed on disk has been opened afresh.
  showPictureSize();
  layOutForPicture();
}

void TForm1::Loadmap1Click() {
  BlackAndWhite(Picture, gaugeProgress());
  showPicture();
}

void TForm1::Binaryse1Click() {
  const std::int32_t threshold = strToInt(Edit3->text().toStdString());
  Binarize(Picture, threshold, gaugeProgress());
  showPicture();
}

void TForm1::N7Click() {
  Invert(Picture, gaugeProgress());
  showPicture();
}

void TForm1::N1Click() {
  Random random(secondsNow());
  Noise(Picture, random);
  showPicture();
}

void TForm1::N5Click() {
  const HistogramResult result = RunHistogram(Picture);
  Histogram = result.counts;
  Edit3->setText(QString::number(result.threshold));
  if (!Form3) return;
  Form3->show();
  Form3->raise();
  const std::int32_t threshold = strToInt(Edit3->text().toStdString());
  drawHistogramPlot(Form3->plotBitmap(), Histogram, threshold);
  Form3->showPlot();
}

void TForm1::BinarizeDocumentClick() {
  if (!binarizeDialog_) binarizeDialog_ = new BinarizeDialog(this);
  const auto settings = binarizeDialog_->choose(Picture);
  if (!settings) return;
  BinarizeWith(Picture, *settings, gaugeProgress());
  showPicture();
}

void TForm1::LogicalClick() {
  Logical(Picture, gaugeProgress());
  showPicture();
}

void TForm1::Mathematical1Click() {
  // Only OK runs the filter; closing the dialog any other way cancels it.
  if (!Form4 || Form4->exec() != QDialog::Accepted) return;
  Mathematical(Picture, Mask, gaugeProgress());
  showPicture();
}

void TForm1::Median() {
  MedianFilter(Picture, gaugeProgress());
  showPicture();
}

}  // namespace gradbin::ui
