#include "ui/screenshot.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <iostream>

#include "ui/error_dispatch.h"
#include "ui/histogram_window.h"
#include "ui/main_window.h"

namespace gradbin::ui {

namespace {

constexpr int kMargin = 12;
const QColor kBackdrop(0x5A, 0x6E, 0x82);

}  // namespace

int saveScreenshot(TForm1& form1, TForm3& form3, const QString& picture, const QString& output) {
  form1.show();
  try {
    form1.openFile(picture.toStdString());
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
