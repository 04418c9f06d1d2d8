#include "ui/picture_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <fstream>

#include "ui/qt_user_prompts.h"
#include "ui_test_support.h"

namespace gradbin::ui {
namespace {

class PictureDialog : public ::testing::Test {
 protected:
  QApplication& app = test::testApp();  // before any widget
  QWidget window;
  QtUserPrompts prompts{&window};
  test::TempDir dir;
};

TEST_F(PictureDialog, BothDialogsOfferBitmapsOnly) {
  for (PictureFileDialog* dialog : {prompts.openDialog(), prompts.saveDialog()}) {
    EXPECT_EQ(dialog->nameFilters(), QStringList{"Bitmaps (*.bmp)"});
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_TRUE(dialog->defaultSuffix().isEmpty());
  }
  EXPECT_EQ(prompts.openDialog()->acceptMode(), QFileDialog::AcceptOpen);
  EXPECT_EQ(prompts.saveDialog()->acceptMode(), QFileDialog::AcceptSave);
  // The window asks its own question before replacing a file.
  EXPECT_TRUE(prompts.saveDialog()->testOption(QFileDialog::DontConfirmOverwrite));
}

TEST_F(PictureDialog, StartsFromTheLastChosenNameAndCancelKeepsIt) {
  const auto first = test::writePicture(dir.path("first.bmp"), 4, 4, test::patternColor);
  PictureFileDialog* dialog = prompts.openDialog();

  test::whileModal([&] {
    dialog->selectFile(QString::fromStdString(first));
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides it; the override still runs
  });
  EXPECT_EQ(prompts.chooseOpenFile(), first);

  QStringList offered;
  test::whileModal([&] {
    offered = dialog->selectedFiles();
    dialog->reject();
  });
  EXPECT_EQ(prompts.chooseOpenFile(), std::nullopt);
  EXPECT_EQ(offered, QStringList{QString::fromStdString(first)});
  EXPECT_EQ(dialog->lastChosenName(), QString::fromStdString(first));
  // The save dialog keeps a name of its own.
  EXPECT_TRUE(prompts.saveDialog()->lastChosenName().isEmpty());
}

TEST_F(PictureDialog, PreviewShowsThumbnailAndSizeOfPicturesOnly) {
  const auto good = test::writePicture(dir.path("good.bmp"), 7, 5, test::patternColor);
  const auto damaged = dir.path("damaged.bmp");
  std::ofstream(damaged) << "BM but nothing more of a bitmap";
  PictureFileDialog* dialog = prompts.openDialog();

  dialog->showPreview(QString::fromStdString(good));
  EXPECT_FALSE(dialog->previewImage()->pixmap().isNull());
  EXPECT_EQ(dialog->previewSize()->text(), "7 × 5");

  for (const std::string& nothing : {damaged, dir.path("missing.bmp"), dir.path("")}) {
    SCOPED_TRACE(nothing);
    dialog->showPreview(QString::fromStdString(good));
    dialog->showPreview(QString::fromStdString(nothing));
    EXPECT_TRUE(dialog->previewImage()->pixmap().isNull());
    EXPECT_TRUE(dialog->previewSize()->text().isEmpty());
  }
}

TEST_F(PictureDialog, ReplaceQuestionIsYesOrNo) {
  for (const bool yes : {false, true}) {
    test::whileModal([&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->windowTitle(), "gradbin");
      EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
      box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    EXPECT_EQ(prompts.confirmReplace("/tmp/x.bmp"), yes);
  }
}

}  // namespace
}  // namespace gradbin::ui
