// A file of several pages in the window: one page in view at a time, the
// page keys, and what Save, Save as and Reload do with the page.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <filesystem>

#include "platform/picture_file.h"
#include "ui/language.h"
#include "ui_test_support.h"

namespace gradbin::ui {
namespace {

namespace fs = std::filesystem;

// 40 x 30 grey, 50 x 20 black and white, and 60 x 30 (stored turned).
constexpr QSize kPageSizes[] = {{40, 30}, {50, 20}, {60, 30}};

class MultipageWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(fs::path(GRADBIN_TEST_DATA_DIR) / "multipage" / "three-pages.tif", scan);
    for (const Bitmap& page : loadPicturePages(scan)) pages.push_back(test::pixelsOf(page));
    ASSERT_EQ(pages.size(), 3u);
    form1.openFile(scan);
    test::waitUntilIdle(form1);
    form1.show();
    QApplication::setActiveWindow(&form1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form1));
    // Where the user would be typing: the keys must reach the window all the same.
    form1.Edit3->setFocus();
  }

  void press(Qt::Key key) {
    QTest::keyClick(QApplication::focusWidget(), key);
    test::waitUntilIdle(form1);
  }

  void expectPage(std::size_t index) {
    EXPECT_EQ(form1.page().index, index);
    EXPECT_EQ(form1.PageLabel->text(), QStringLiteral("Сторінка %1 з 3").arg(index + 1));
    EXPECT_TRUE(form1.PageLabel->isVisibleTo(&form1));
    EXPECT_EQ(test::pixelsOf(form1.Picture.DisplayImage), pages[index]);
    EXPECT_EQ(form1.Edit1->text().toInt(), kPageSizes[index].width());
    EXPECT_EQ(form1.Edit2->text().toInt(), kPageSizes[index].height());
    EXPECT_EQ(form1.PriorPage1->isEnabled(), index > 0);
    EXPECT_EQ(form1.NextPage1->isEnabled(), index < 2);
    EXPECT_EQ(form1.Picture.CurrentFile, scan);
    EXPECT_FALSE(form1.isModified());
  }

  test::Windows windows;
  TForm1& form1 = windows.form1;
  test::FakePrompts& prompts = *windows.prompts;
  test::TempDir dir;
  const std::string scan = dir.path("scan.tif");
  std::vector<std::vector<PackedColor>> pages;
};

TEST_F(MultipageWindow, PageKeysMoveBetweenPagesAndStopAtTheEnds) {
  expectPage(0);
  press(Qt::Key_PageUp);
  expectPage(0);
  press(Qt::Key_PageDown);
  expectPage(1);
  press(Qt::Key_PageDown);
  expectPage(2);
  press(Qt::Key_PageDown);
  expectPage(2);
  press(Qt::Key_PageUp);
  expectPage(1);
  // While a page is read no other may start: the view menu stays live, its page items do not.
  form1.PriorPage1->trigger();
  ASSERT_TRUE(form1.isBusy());
  EXPECT_FALSE(form1.PriorPage1->isEnabled());
  EXPECT_FALSE(form1.NextPage1->isEnabled());
  test::waitUntilIdle(form1);
  expectPage(0);
  EXPECT_TRUE(prompts.saveChangesQuestions.empty());
  EXPECT_TRUE(prompts.errors.empty());
  // A page read is a fresh picture: nothing to undo into another page.
  EXPECT_FALSE(form1.Undo1->isEnabled());
  EXPECT_TRUE(form1.windowTitle().startsWith(QStringLiteral("scan.tif — ")));
}

TEST_F(MultipageWindow, AChangedPageAsksFirst) {
  const struct {
    UnsavedChangesAnswer answer;
    std::size_t pageAfter;
  } cases[] = {
      {UnsavedChangesAnswer::Cancel, 0}, {UnsavedChangesAnswer::Discard, 1}, {UnsavedChangesAnswer::Save, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.answer));
    prompts.saveChangesAnswer = UnsavedChangesAnswer::Discard;
    form1.openFile(scan);
    test::waitUntilIdle(form1);
    test::trigger(form1, "N7Click");
    const auto changed = test::pixelsOf(form1.Picture.DisplayImage);
    const std::string saved = dir.path("page-" + std::to_string(int(c.answer)) + ".png");
    prompts.saveAnswers.push_back(saved);
    prompts.saveChangesQuestions.clear();
    prompts.saveChangesAnswer = c.answer;

    press(Qt::Key_PageDown);
    ASSERT_EQ(prompts.saveChangesQuestions, std::vector<std::string>{"scan.tif"});
    EXPECT_EQ(form1.page().index, c.pageAfter);
    if (c.pageAfter == 0) {
      EXPECT_TRUE(form1.isModified());
      EXPECT_EQ(test::pixelsOf(form1.Picture.DisplayImage), changed);
      EXPECT_EQ(form1.PageLabel->text(), QStringLiteral("Сторінка 1 з 3"));
    } else {
      expectPage(1);
    }
    EXPECT_EQ(fs::exists(saved), c.answer == UnsavedChangesAnswer::Save);
    if (c.answer == UnsavedChangesAnswer::Save) {
      EXPECT_EQ(test::pixelsOf(loadPicture(saved)), changed);
    }
    prompts.saveAnswers.clear();
  }
  prompts.saveChangesAnswer = UnsavedChangesAnswer::Discard;
}

TEST_F(MultipageWindow, SaveAsWritesThePageInViewAndSaveNeverWritesOverTheFile) {
  press(Qt::Key_PageDown);
  test::trigger(form1, "N7Click");
  const auto changed = test::pixelsOf(form1.Picture.DisplayImage);

  // With no file of its own yet, Save is Save as, which offers the page a name of its own.
  prompts.saveAnswers.push_back(std::nullopt);
  test::trigger(form1, "SaveFile1Click");
  EXPECT_EQ(prompts.offeredNames, std::vector<std::string>{dir.path("scan-002.tif")});
  std::size_t total = 0;
  loadPicturePages(scan, {}, &total);
  EXPECT_EQ(total, 3u);

  const std::string out = dir.path("out.tif");
  prompts.saveAnswers.push_back(out);
  test::trigger(form1, "Save1Click");
  const std::vector<Bitmap> written = loadPicturePages(out, {}, &total);
  ASSERT_EQ(total, 1u);
  EXPECT_EQ(test::pixelsOf(written.front()), changed);
  EXPECT_FALSE(form1.isModified());

  // Another page is no longer what out.tif holds: Save asks again.
  press(Qt::Key_PageDown);
  prompts.offeredNames.clear();
  prompts.saveAnswers.push_back(std::nullopt);
  test::trigger(form1, "SaveFile1Click");
  EXPECT_EQ(prompts.offeredNames, std::vector<std::string>{dir.path("scan-003.tif")});
  EXPECT_EQ(test::pixelsOf(loadPicture(out)), changed);
  EXPECT_TRUE(prompts.errors.empty());
}

TEST_F(MultipageWindow, ReloadReadsThePageInView) {
  press(Qt::Key_PageDown);
  test::trigger(form1, "N7Click");
  press(Qt::Key_F5);
  expectPage(1);

  // A file that lost pages meanwhile shows its last.
  press(Qt::Key_PageDown);
  const std::vector<Bitmap> two = loadPicturePages(scan, PageRequest{.only = 0});
  const Bitmap* const twoPages[] = {&two.front(), &two.front()};
  savePicturePages(twoPages, scan);
  press(Qt::Key_F5);
  EXPECT_EQ(form1.page().index, 1u);
  EXPECT_EQ(form1.page().count, 2u);
  EXPECT_EQ(form1.PageLabel->text(), QStringLiteral("Сторінка 2 з 2"));
  EXPECT_EQ(test::pixelsOf(form1.Picture.DisplayImage), pages[0]);
  EXPECT_FALSE(form1.NextPage1->isEnabled());
  EXPECT_TRUE(prompts.errors.empty());
}

TEST_F(MultipageWindow, AOnePageFileShowsNoPageAndKeepsItsKeys) {
  press(Qt::Key_PageDown);
  const std::string photo = test::writePicture(dir.path("photo.bmp"), 30, 20, test::patternColor);
  form1.openFile(photo);
  test::waitUntilIdle(form1);
  EXPECT_EQ(form1.page().count, 1u);
  EXPECT_TRUE(form1.PageLabel->text().isEmpty());
  EXPECT_FALSE(form1.PageLabel->isVisibleTo(&form1));
  EXPECT_FALSE(form1.NextPage1->isEnabled());
  EXPECT_FALSE(form1.PriorPage1->isEnabled());
  press(Qt::Key_PageDown);
  EXPECT_EQ(form1.Picture.CurrentFile, photo);
}

TEST(PageStatus, SpeaksTheWindowsLanguage) {
  test::Windows windows;
  test::TempDir dir;
  const std::string scan = dir.path("scan.tif");
  fs::copy_file(fs::path(GRADBIN_TEST_DATA_DIR) / "multipage" / "three-pages.tif", scan);
  useLanguage(test::testApp(), Language::English);
  windows.form1.openFile(scan);
  test::waitUntilIdle(windows.form1);
  EXPECT_EQ(windows.form1.PageLabel->text(), QStringLiteral("Page 1 of 3"));
  useLanguage(test::testApp(), Language::Ukrainian);
}

}  // namespace
}  // namespace gradbin::ui
