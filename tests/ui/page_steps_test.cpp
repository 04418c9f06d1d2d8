// The page steps in the window: the menu "Сторінка" after "Вигляд", a turn
// that changes the size and undoes, a step that refuses the picture, and how
// an item asks a number or offers a choice (stand-in rows that record the
// words they are given).
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QScrollArea>

#include "ops/step_argument.h"
#include "ui/gauge.h"
#include "ui/image_view.h"
#include "ui_test_support.h"

namespace gradbin::ui {
namespace {

Bitmap quarterTurnClockwise(const Bitmap& picture) {
  Bitmap turned(picture.height(), picture.width(), PixelFormat::Rgb24);
  for (int y = 0; y < turned.height(); ++y)
    for (int x = 0; x < turned.width(); ++x)
      turned.setPixel(x, y, picture.pixel(y, picture.height() - 1 - x));
  return turned;
}

// The words a step was run with, kept for the test to see.
std::vector<std::string> runWords;
std::any keepWords(std::string_view words) { return std::string(words); }
OperationResult recordWords(WorkingImage&, const OperationArgument& argument, const ProgressFn&) {
  runWords.push_back(std::any_cast<std::string>(argument.value));
  return {};
}

const Question kSpotSize{"Найбільший розмір плями, пікселів:", 1, 50, 3, "size", {}};
// Offers the picture's width, so that a test can tell what it was asked for.
const Question kSpotSizeOfPicture{"Найбільший розмір плями, пікселів:", 1, 50, 3, "size", {},
                                  [](const Bitmap& picture) { return picture.width(); }};
const Question kDirection{"Напрям:", 0,  0,
                          0,         {}, {{"По горизонталі", "horizontal"}, {"По вертикалі", "vertical"}}};

const OperationInfo kDespeckle{
    "despeckle",
    "remove spots",
    OperationEffect::ChangesPicture,
    ArgumentPlace::AfterColon,
    "[:size=N]",
    keepWords,
    recordWords,
    {{&kPageMenu, "Прибрати плями…", "Despeckle1Click", WindowArgument::AskNumber, {}, &kSpotSize}}};
const OperationInfo kFlip{
    "flip",
    "mirror the page",
    OperationEffect::ChangesPicture,
    ArgumentPlace::NextWord,
    "horizontal|vertical",
    keepWords,
    recordWords,
    {{&kPageMenu, "Віддзеркалити…", "Flip1Click", WindowArgument::AskChoice, {}, &kDirection}}};

class PageSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    form1.show();
    form1.openFile(test::writePicture(dir.path("page.bmp"), 40, 25, test::patternColor));
    test::waitUntilIdle(form1);
    test::waitUntilIdle(form1);
    ASSERT_TRUE(form1.Picture.isOpen());
    runWords.clear();
  }

  void run(const OperationInfo& operation, std::size_t entry = 0) {
    form1.runOperation(operation, operation.entries[entry]);
    test::waitUntilIdle(form1);
    test::waitUntilIdle(form1);
  }

  void expectSize(int width, int height) {
    EXPECT_EQ(form1.Edit1->text(), QString::number(width));
    EXPECT_EQ(form1.Edit2->text(), QString::number(height));
    EXPECT_EQ(form1.Picture.PixelGrid.width(), width);
    EXPECT_EQ(form1.Picture.PixelGrid.height(), height);
    EXPECT_EQ(form1.Image1->image().size(), QSize(width, height));
    EXPECT_EQ(form1.Image1->size(), QSize(width, height));
    EXPECT_EQ(test::gridColors(form1.Picture), test::pixelsOf(form1.Picture.DisplayImage));
  }

  test::Windows windows;
  TForm1& form1 = windows.form1;
  test::TempDir dir;
};

TEST_F(PageSteps, TheMenuComesAfterViewWithItsItemsInOrder) {
  QStringList menus;
  for (const QAction* action : form1.menuBar()->actions()) menus << action->text();
  const qsizetype view = menus.indexOf("Вигляд");
  ASSERT_GE(view, 0);
  ASSERT_LT(view + 1, menus.size());
  EXPECT_EQ(menus[view + 1], "Сторінка");
  const auto* page = form1.menuBar()->findChild<QMenu*>("Page1");
  ASSERT_NE(page, nullptr);
  QStringList items;
  for (const QAction* action : page->actions()) items << action->text();
  EXPECT_EQ(items, QStringList({"Вирівняти нахил", "Прибрати плями…", "Прибрати темні краї",
                                "Повернути на 90° праворуч", "Повернути на 90° ліворуч", "Повернути на 180°",
                                "Віддзеркалити…"}));
}

TEST_F(PageSteps, ATurnChangesTheSizeAndUndoesToTheOldOne) {
  const Bitmap original = form1.Picture.DisplayImage;
  test::trigger(form1, "RotateRight1Click");
  expectSize(25, 40);
  EXPECT_EQ(test::pixelsOf(form1.Picture.DisplayImage), test::pixelsOf(quarterTurnClockwise(original)));
  test::trigger(form1, "RotateLeft1Click");
  expectSize(40, 25);
  EXPECT_EQ(test::pixelsOf(form1.Picture.DisplayImage), test::pixelsOf(original));
  test::trigger(form1, "RotateHalf1Click");
  expectSize(40, 25);
  EXPECT_EQ(form1.CGauge1->progress(), 100);

  test::trigger(form1, "Undo1Click");
  test::trigger(form1, "Undo1Click");
  expectSize(25, 40);
  test::trigger(form1, "Undo1Click");
  expectSize(40, 25);
  EXPECT_EQ(test::pixelsOf(form1.Picture.DisplayImage), test::pixelsOf(original));
  EXPECT_FALSE(form1.isModified());
  test::trigger(form1, "Redo1Click");
  expectSize(25, 40);
  EXPECT_TRUE(form1.windowTitle().startsWith("page.bmp*"));
}

TEST_F(PageSteps, ARefusedStepSaysWhyAndChangesNothing) {
  const Bitmap original = form1.Picture.DisplayImage;
  test::whileModal([] {
    auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->accept();
  });
  test::trigger(form1, "Despeckle1Click");
  ASSERT_EQ(windows.prompts->errors.size(), 1u);
  EXPECT_NE(windows.prompts->errors.front().find("black-and-white pictures only"), std::string::npos)
      << windows.prompts->errors.front();
  EXPECT_EQ(test::pixelsOf(form1.Picture.DisplayImage), test::pixelsOf(original));
  EXPECT_FALSE(form1.history().canUndo());
  EXPECT_FALSE(form1.isModified());
}

TEST_F(PageSteps, TheNumberOfferedFirstMayBeThePictures) {
  OperationInfo despeckle = kDespeckle;
  despeckle.entries.front().question = &kSpotSizeOfPicture;
  test::whileModal([] {
    auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->intValue(), 40);
    dialog->accept();
  });
  run(despeckle);
  EXPECT_EQ(runWords, std::vector<std::string>{"size=40"});
}

TEST_F(PageSteps, TheWindowAsksANumberOrAChoiceAndPassesTheWords) {
  test::whileModal([] {
    auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Прибрати плями");
    EXPECT_EQ(dialog->labelText(), "Найбільший розмір плями, пікселів:");
    EXPECT_EQ(dialog->intValue(), 3);
    dialog->setIntValue(7);
    dialog->accept();
  });
  run(kDespeckle);
  test::whileModal([] {
    auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->comboBoxItems(), QStringList({"По горизонталі", "По вертикалі"}));
    dialog->setTextValue("По вертикалі");
    dialog->accept();
  });
  run(kFlip);
  // Cancelled: nothing runs.
  test::whileModal([] { QApplication::activeModalWidget()->close(); });
  run(kFlip);
  EXPECT_EQ(runWords, (std::vector<std::string>{"size=7", "vertical"}));
  EXPECT_TRUE(windows.prompts->errors.empty());
}

}  // namespace
}  // namespace gradbin::ui
