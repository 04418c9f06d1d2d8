#pragma once

#include <QString>

namespace gradbin::ui {

class TForm1;
class TForm3;

// Opens `picture` (a built-in demo picture when empty), runs the histogram command and saves one PNG showing
// the main window with the histogram window beside it. Returns the exit status.
int saveScreenshot(TForm1& form1, TForm3& form3, const QString& picture, const QString& output);

}  // namespace gradbin::ui
