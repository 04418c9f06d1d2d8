#pragma once

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "ui/error_dispatch.h"
#include "ui/histogram_window.h"
#include "ui/main_window.h"
#include "ui/mask_dialog.h"
#include "ui/user_prompts.h"

namespace gradbin::ui::test {

// One application for the whole test program. Its settings live in a
// folder of the test's own, never the user's.
QApplication& testApp();

// Gives scripted answers in place of the dialogs and records what the window
// asked and showed.
class FakePrompts : public UserPrompts {
 public:
  std::deque<std::optional<std::string>> openAnswers;
  std::deque<std::optional<SaveChoice>> saveAnswers;
  // The names Save as offered, one a question.
  std::vector<std::string> offeredNames;
  bool replaceAnswer = false;
  std::vector<std::string> replaceQuestions;
  // Like a user who lets the changes go, unless a test says otherwise.
  UnsavedChangesAnswer saveChangesAnswer = UnsavedChangesAnswer::Discard;
  std::vector<std::string> saveChangesQuestions;
  std::vector<std::string> errors;

  std::optional<std::string> chooseOpenFile() override { return next(openAnswers); }
  std::optional<SaveChoice> chooseSaveFile() override { return next(saveAnswers); }
  std::optional<SaveChoice> chooseSaveFileFor(const std::string& pictureFile) override {
    offeredNames.push_back(pictureFile);
    return chooseSaveFile();
  }
  bool confirmReplace(const std::string& fileName) override {
    replaceQuestions.push_back(fileName);
    return replaceAnswer;
  }
  UnsavedChangesAnswer askToSaveChanges(const std::string& name) override {
    saveChangesQuestions.push_back(name);
    return saveChangesAnswer;
  }
  void showError(const std::string& text) override { errors.push_back(text); }

 private:
  template <typename Answer>
  static std::optional<Answer> next(std::deque<std::optional<Answer>>& answers) {
    if (answers.empty()) return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// A folder of its own for each test, removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path dir_;
};

using ColorAt = std::function<PackedColor(int x, int y)>;

// A 24-bit picture whose pixel (x, y) is colorAt(x, y).
Bitmap makePicture(int width, int height, const ColorAt& colorAt);
// Writes such a picture as a BMP file and returns its name.
std::string writePicture(const std::string& fileName, int width, int height, const ColorAt& colorAt);
// A colourful pattern in which neighbouring pixels differ.
PackedColor patternColor(int x, int y);
// A black-and-white page of kPageWidth x kPageHeight for the page steps: a
// black band along its left edge, lines of words falling 3 degrees to the
// right, and a few specks of one pixel.
inline constexpr int kPageWidth = 240;
inline constexpr int kPageHeight = 160;
PackedColor pageColor(int x, int y);

// The picture's pixels as packed colours, row by row.
std::vector<PackedColor> pixelsOf(const Bitmap& picture);
// The grid as packed colours, row by row.
std::vector<PackedColor> gridColors(const WorkingImage& image);

// The main window with its two secondary windows, as the program builds
// them, with scripted prompts.
struct Windows {
  Windows();
  QApplication& app = testApp();  // before any widget
  TForm1 form1;
  TForm3 form3;
  TForm4 form4;
  FakePrompts* prompts;
};

// The menu-bar action with this caption, looked up in the menus and on the bar.
QAction* menuAction(QMainWindow& window, const QString& caption);

// Runs the menu item named `objectName` ("N7Click") as a click does, errors
// shown through the prompts, and returns once its command is done.
void trigger(TForm1& form1, const char* objectName);

// Returns once the window's command (if any) is done.
void waitUntilIdle(TForm1& form1);

// Runs `act` as soon as the modal dialog's own event loop is running.
void whileModal(std::function<void()> act);

// Runs the event loop until `done` holds; false after a few seconds without.
bool waitUntil(const std::function<bool()>& done);

}  // namespace gradbin::ui::test
