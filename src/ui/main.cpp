#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/error.h"
#include "ui/error_dispatch.h"
#include "ui/histogram_window.h"
#include "ui/main_window.h"
#include "ui/mask_dialog.h"
#include "ui/screenshot.h"
#include "ui/user_prompts.h"

namespace {

constexpr int kNoDisplayStatus = 2;
constexpr int kStartUpFailedStatus = 1;

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Without any way to a display Qt would abort; say how to start instead.
bool displayReachable() { return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("QT_QPA_PLATFORM"); }

void showStartUpError(const std::string& text) {
  QMessageBox box(QMessageBox::Critical, QString::fromLatin1(gradbin::ui::kProgramName),
                  QString::fromStdString(text), QMessageBox::Ok);
  box.exec();
}

int runWindows() {
  gradbin::ui::TForm1 Form1;
  gradbin::ui::TForm3 Form3;
  gradbin::ui::TForm4 Form4(&Form1);
  Form1.attachWindows(&Form3, &Form4);

  // A hidden option for the documentation: --screenshot OUT.png [PICTURE.bmp]
  const QStringList arguments = QApplication::arguments();
  if ((arguments.size() == 3 || arguments.size() == 4) && arguments[1] == QLatin1String("--screenshot")) {
    return gradbin::ui::saveScreenshot(Form1, Form3, arguments.value(3), arguments[2]);
  }

  Form1.show();
  return QApplication::exec();
}

}  // namespace

int main(int argc, char* argv[]) {
  if (!displayReachable()) {
    std::cerr << "gradbin needs a display. Start it on a desktop, or without one as:\n"
                 "  xvfb-run scripts/run\n";
    return kNoDisplayStatus;
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(gradbin::ui::kProgramName));
  try {
    return runWindows();
  } catch (...) {
    showStartUpError(gradbin::displayText(gradbin::ui::messageForCurrentException()));
    return kStartUpFailedStatus;
  }
}
