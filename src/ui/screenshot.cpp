#include "ui/screenshot.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <cstdio>
#include <iostream>

#include "platform/picture_file.h"
#include "ui/error_dispatch.h"
#include "ui/histogram_window.h"
#include "ui/main_window.h"

namespace gradbin::ui {

namespace {

constexpr int kMargin = 12;
const QColor kBackdrop(0x5A, 0x6E, 0x82);
constexpr int kDemoWidth = 288;
constexpr int kDemoHeight = 192;

// A colour ramp with a dark disc on it: a picture whose histogram has shape.
Bitmap demoPicture() {
  Bitmap picture(kDemoWidth, kDemoHeight, PixelFormat::Rgb24);
  const int cx = kDemoWidth * 2 / 3;
  const int cy = kDemoHeight / 2;
  const int r = kDemoHeight / 3;
  for (int y = 0; y < kDemoHeight; ++y) {
    for (int x = 0; x < kDemoWidth; ++x) {
      const bool inDisc = (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r;
      const int red = inDisc ? 40 + x / 8 : x * 255 / (kDemoWidth - 1);
      picture.setPixel(x, y, packColor(red, y * 255 / (kDemoHeight - 1), inDisc ? 60 : 160));
    }
  }
  return picture;
}

}  // namespace

int saveScreenshot(TForm1& form1, TForm3& form3, const QString& picture, const QString& output) {
  form1.show();
  try {
    std::string fileName = picture.toStdString();
    if (fileName.empty()) {
      // Goes through a file like any picture the user opens.
      fileName = output.toStdString() + ".demo.bmp";
      savePicture(demoPicture(), fileName);
    }
    form1.openFile(fileName);
    if (picture.isEmpty()) std::remove(fileName.c_str());
    form1.N5Click();
  } catch (...) {
    std::cerr << "gradbin: " << messageForCurrentException() << '\n';
    return 1;
  }
  QCoreApplication::processEvents();

  const QPixmap main = form1.grab();
  const QPixmap histogram = form3.grab();
  QImage shot(main.width() + histogram.width() + 3 * kMargin,
              std::max(main.height(), histogram.height()) + 2 * kMargin, QImage::Format_RGB32);
  shot.fill(kBackdrop);
  QPainter painter(&shot);
  painter.drawPixmap(kMargin, kMargin, main);
  painter.drawPixmap(main.width() + 2 * kMargin, kMargin, histogram);
  painter.end();
  if (!shot.save(output, "PNG")) {
    std::cerr << "gradbin: cannot write " << output.toStdString() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace gradbin::ui
