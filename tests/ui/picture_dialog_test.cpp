#include "ui/picture_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <filesystem>
#include <fstream>

#include "platform/error.h"
#include "platform/picture_file.h"
#include "ui/picture_preview_pane.h"
#include "ui/qt_user_prompts.h"
#include "ui/user_settings.h"
#include "ui_test_support.h"

namespace gradbin::ui {
namespace {

// Waits until the pane shows what it was asked for last.
bool previewRead(const PictureFileDialog* dialog) {
  return test::waitUntil([&] { return !dialog->previewPane()->waiting(); });
}

class PictureDialog : public ::testing::Test {
 protected:
  // Each test starts as a first run: no folder remembered.
  void SetUp() override { userSettings().remove(QStringLiteral("lastFolder")); }

  QApplication& app = test::testApp();  // before any widget
  QWidget window;
  QtUserPrompts prompts{&window};
  test::TempDir dir;
};

TEST_F(PictureDialog, OpenOffersEveryPictureThenEachFormat) {
  const QStringList formats{"Bitmaps (*.bmp *.dib)", "PNG (*.png)", "JPEG (*.jpg *.jpeg)",
                            "TIFF (*.tif *.tiff)", "WebP (*.webp)", "PNM (*.pnm *.pbm *.pgm *.ppm)",
                            "PDF (*.pdf)"};
  EXPECT_EQ(prompts.openDialog()->nameFilters(),
            QStringList{"Усі зображення (*.bmp *.dib *.png *.jpg *.jpeg *.tif *.tiff *.webp *.pnm *.pbm *.pgm "
                        "*.ppm *.pdf)"} +
                formats);
  // Save as writes one format: every filter names one, BMP first.
  EXPECT_EQ(prompts.saveDialog()->nameFilters(), formats);
  for (PictureFileDialog* dialog : {prompts.openDialog(), prompts.saveDialog()}) {
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    // The save dialog adds the filter's extension itself, by its own rule.
    EXPECT_TRUE(dialog->defaultSuffix().isEmpty());
  }
  EXPECT_EQ(prompts.openDialog()->acceptMode(), QFileDialog::AcceptOpen);
  EXPECT_EQ(prompts.saveDialog()->acceptMode(), QFileDialog::AcceptSave);
  // The window asks its own question before replacing a file.
  EXPECT_TRUE(prompts.saveDialog()->testOption(QFileDialog::DontConfirmOverwrite));
}

TEST(SaveExtension, ANameWithoutOneTakesTheFiltersFirst) {
  const struct {
    const char* name;
    const char* filter;
    const char* expected;
  } cases[] = {
      {"/d/page", "Bitmaps (*.bmp)", "/d/page.bmp"},
      {"/d/page", "PNG (*.png)", "/d/page.png"},
      {"/d/page", "JPEG (*.jpg *.jpeg)", "/d/page.jpg"},
      {"/d/page", "TIFF (*.tif *.tiff)", "/d/page.tif"},
      {"/d/page", "WebP (*.webp)", "/d/page.webp"},
      {"/d/page", "", "/d/page.bmp"},
      // A dot in a folder's name is no extension of the file.
      {"/d.old/page", "PNG (*.png)", "/d.old/page.png"},
      // A name with an extension keeps it; the writer judges it.
      {"/d/page.JPEG", "PNG (*.png)", "/d/page.JPEG"},
      {"/d/page.txt", "Bitmaps (*.bmp)", "/d/page.txt"},
      {"/d/page.", "Bitmaps (*.bmp)", "/d/page."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(withFilterExtension(QString::fromUtf8(c.name), QString::fromUtf8(c.filter)), c.expected)
        << c.name << " " << c.filter;
  }
}

TEST_F(PictureDialog, SaveAddsTheChosenFiltersExtension) {
  PictureFileDialog* dialog = prompts.saveDialog();
  dialog->setDirectory(QString::fromStdString(dir.path("")));
  const auto saveAs = [&](const char* filter, const QString& typed) {
    test::whileModal([&] {
      if (filter) dialog->selectNameFilter(QString::fromUtf8(filter));
      dialog->nameEdit()->setText(typed);
      static_cast<QDialog*>(dialog)->accept();
    });
    const auto choice = prompts.chooseSaveFile();
    return choice ? choice->fileName : std::string("(cancelled)");
  };
  EXPECT_EQ(saveAs(nullptr, "first"), dir.path("first.bmp"));
  EXPECT_EQ(saveAs("TIFF (*.tif *.tiff)", "scan"), dir.path("scan.tif"));
  EXPECT_EQ(saveAs("PNG (*.png)", "typed.bmp"), dir.path("typed.bmp"));
  EXPECT_EQ(dialog->lastChosenName(), QString::fromStdString(dir.path("typed.bmp")));
}

TEST_F(PictureDialog, SaveOffersOneBitForFormatsThatHaveIt) {
  EXPECT_EQ(prompts.openDialog()->bilevelBox(), nullptr);
  PictureFileDialog* dialog = prompts.saveDialog();
  QCheckBox* box = dialog->bilevelBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), "1 біт (чорно-біле)");
  EXPECT_FALSE(box->isChecked());
  dialog->setDirectory(QString::fromStdString(dir.path("")));

  const struct {
    const char* filter;
    bool offered;
  } filters[] = {{"JPEG (*.jpg *.jpeg)", false},
                 {"WebP (*.webp)", false},
                 {"PNG (*.png)", true},
                 {"TIFF (*.tif *.tiff)", true},
                 {"Bitmaps (*.bmp)", true}};
  for (const auto& f : filters) {
    SCOPED_TRACE(f.filter);
    std::optional<SaveChoice> choice;
    test::whileModal([&] {
      dialog->selectNameFilter(QString::fromUtf8(f.filter));
      EXPECT_EQ(box->isEnabled(), f.offered);
      box->setChecked(true);
      dialog->nameEdit()->setText("page");
      static_cast<QDialog*>(dialog)->accept();
    });
    choice = prompts.chooseSaveFile();
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->options.bilevel, f.offered);
  }

  // Cancel leaves the choice as it was.
  test::whileModal([&] {
    box->setChecked(false);
    dialog->reject();
  });
  EXPECT_EQ(prompts.chooseSaveFile(), std::nullopt);
  EXPECT_TRUE(box->isChecked());
}

TEST_F(PictureDialog, TypingReplacesTheOfferedName) {
  const auto first = test::writePicture(dir.path("first.bmp"), 4, 4, test::patternColor);
  for (PictureFileDialog* dialog : {prompts.openDialog(), prompts.saveDialog()}) {
    SCOPED_TRACE(dialog->objectName().toStdString());
    dialog->setDirectory(QString::fromStdString(dir.path("")));
    test::whileModal([&] {
      dialog->nameEdit()->setText(QString::fromStdString(first));
      static_cast<QDialog*>(dialog)->accept();
    });
    ASSERT_TRUE(dialog->choose());

    QString offered, selected;
    bool focused = false;
    test::whileModal([&] {
      offered = dialog->nameEdit()->text();
      selected = dialog->nameEdit()->selectedText();
      focused = dialog->focusWidget() == dialog->nameEdit();
      dialog->reject();
    });
    dialog->choose();
    EXPECT_FALSE(offered.isEmpty());
    EXPECT_EQ(selected, offered);
    EXPECT_TRUE(focused);
  }
}

TEST_F(PictureDialog, CompletionListClosesWithTheDialog) {
  test::writePicture(dir.path("alpha.bmp"), 4, 4, test::patternColor);
  test::writePicture(dir.path("almond.bmp"), 4, 4, test::patternColor);
  PictureFileDialog* dialog = prompts.openDialog();
  dialog->setDirectory(QString::fromStdString(dir.path("")));
  for (const bool accept : {true, false}) {
    QWidget* popup = nullptr;
    test::whileModal([&] {
      QLineEdit* name = dialog->nameEdit();
      ASSERT_NE(name->completer(), nullptr);
      // The folder's names arrive from another thread.
      name->completer()->setCompletionPrefix("al");
      ASSERT_TRUE(test::waitUntil([&] {
        name->completer()->setCompletionPrefix("al");
        return name->completer()->completionCount() == 2;
      }));
      name->completer()->complete();
      popup = name->completer()->popup();
      EXPECT_TRUE(popup->isVisible());
      name->setText(QString::fromStdString(dir.path("alpha.bmp")));
      if (accept) {
        static_cast<QDialog*>(dialog)->accept();
      } else {
        dialog->reject();
      }
    });
    dialog->choose();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->isVisible()) << accept;
  }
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
  // The pane shows the offered picture before anything else is chosen.
  ASSERT_TRUE(previewRead(dialog));
  EXPECT_EQ(dialog->previewSize()->text(), "4 × 4");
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
  ASSERT_TRUE(previewRead(dialog));
  EXPECT_FALSE(dialog->previewImage()->pixmap().isNull());
  EXPECT_EQ(dialog->previewSize()->text(), "7 × 5");

  for (const std::string& nothing : {damaged, dir.path("missing.bmp"), dir.path("")}) {
    SCOPED_TRACE(nothing);
    dialog->showPreview(QString::fromStdString(good));
    dialog->showPreview(QString::fromStdString(nothing));
    ASSERT_TRUE(previewRead(dialog));
    EXPECT_TRUE(dialog->previewImage()->pixmap().isNull());
    EXPECT_TRUE(dialog->previewSize()->text().isEmpty());
  }
}

// The picture is read off the interface thread: asking returns at once, the
// preview follows; a file seen before shows at once, unless it changed.
TEST_F(PictureDialog, PreviewIsReadInTheBackgroundAndKeptPerFile) {
  const QString page =
      QString::fromStdString(test::writePicture(dir.path("page.bmp"), 600, 300, test::patternColor));
  const QString other =
      QString::fromStdString(test::writePicture(dir.path("other.bmp"), 30, 20, test::patternColor));
  PictureFileDialog* dialog = prompts.openDialog();

  dialog->showPreview(page);
  EXPECT_TRUE(dialog->previewPane()->waiting());
  EXPECT_TRUE(dialog->previewImage()->pixmap().isNull());
  EXPECT_EQ(dialog->previewSize()->text(), "Читаю…");
  // Only the file asked for last is shown.
  dialog->showPreview(other);
  ASSERT_TRUE(previewRead(dialog));
  EXPECT_EQ(dialog->previewSize()->text(), "30 × 20");

  dialog->showPreview(page);
  ASSERT_TRUE(previewRead(dialog));
  EXPECT_EQ(dialog->previewSize()->text(), "600 × 300");
  // A thumbnail, not the picture: it fits the pane.
  EXPECT_EQ(dialog->previewImage()->pixmap().size(), QSize(160, 80));
  dialog->showPreview(other);
  dialog->showPreview(page);
  EXPECT_FALSE(dialog->previewPane()->waiting());
  EXPECT_EQ(dialog->previewSize()->text(), "600 × 300");

  // Rewritten: read again.
  test::writePicture(page.toStdString(), 200, 400, test::patternColor);
  dialog->showPreview(page);
  EXPECT_TRUE(dialog->previewPane()->waiting());
  ASSERT_TRUE(previewRead(dialog));
  EXPECT_EQ(dialog->previewSize()->text(), "200 × 400");
}

// Runs `choose`, which shows `dialog`, and accepts the dialog with
// `fileName` typed, after noting the folder and the name it offered.
struct Offer {
  QString folder;
  QString name;
};
template <typename Choose>
Offer acceptTyping(PictureFileDialog* dialog, const std::string& fileName, Choose choose) {
  Offer offer;
  test::whileModal([&] {
    offer = {dialog->directory().absolutePath(), dialog->nameEdit()->text()};
    dialog->nameEdit()->setText(QString::fromStdString(fileName));
    static_cast<QDialog*>(dialog)->accept();
  });
  choose();
  return offer;
}

TEST_F(PictureDialog, EachStartsInTheFolderItWasLastUsedIn) {
  const test::TempDir scans, clean;
  const std::string scan = test::writePicture(scans.path("scan.bmp"), 4, 4, test::patternColor);
  {
    QtUserPrompts firstRun(&window);
    acceptTyping(firstRun.openDialog(), scan, [&] { EXPECT_EQ(firstRun.chooseOpenFile(), scan); });
    acceptTyping(firstRun.saveDialog(), clean.path("page.png"),
                 [&] { EXPECT_TRUE(firstRun.chooseSaveFile()); });
  }
  QtUserPrompts nextRun(&window);
  const Offer open = acceptTyping(nextRun.openDialog(), scan, [&] { nextRun.chooseOpenFile(); });
  EXPECT_EQ(open.folder, QDir(QString::fromStdString(scans.path(""))).absolutePath());
  const Offer save =
      acceptTyping(nextRun.saveDialog(), clean.path("next.png"), [&] { nextRun.chooseSaveFileFor(scan); });
  EXPECT_EQ(save.folder, QDir(QString::fromStdString(clean.path(""))).absolutePath());
  // The picture's own name, in the folder saved to last.
  EXPECT_EQ(save.name, "scan.bmp");
}

TEST_F(PictureDialog, SaveOffersThePicturesNameUntilOneIsChosenForIt) {
  const test::TempDir scans, clean;
  const std::string scan = test::writePicture(scans.path("scan.tif"), 4, 4, test::patternColor);
  const std::string other = test::writePicture(scans.path("other.bmp"), 4, 4, test::patternColor);
  PictureFileDialog* dialog = prompts.saveDialog();
  QString filter;
  test::whileModal([&] {
    filter = dialog->selectedNameFilter();
    dialog->reject();
  });
  prompts.chooseSaveFileFor(scan);
  // The picture's folder on a first run, and its format's filter.
  EXPECT_EQ(filter, "TIFF (*.tif *.tiff)");
  std::optional<SaveChoice> chosen;
  const Offer first =
      acceptTyping(dialog, clean.path("clean-scan.png"), [&] { chosen = prompts.chooseSaveFileFor(scan); });
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->fileName, clean.path("clean-scan.png"));
  EXPECT_EQ(first.folder, QDir(QString::fromStdString(scans.path(""))).absolutePath());
  EXPECT_EQ(first.name, "scan.tif");

  // The same picture again: the name chosen for it.
  const Offer again =
      acceptTyping(dialog, clean.path("clean-scan.png"), [&] { prompts.chooseSaveFileFor(scan); });
  EXPECT_EQ(QDir(again.folder).filePath(again.name), QString::fromStdString(clean.path("clean-scan.png")));
  // Another picture: its own name, where the last one went.
  const Offer next = acceptTyping(dialog, clean.path("other.bmp"), [&] { prompts.chooseSaveFileFor(other); });
  EXPECT_EQ(next.folder, QDir(QString::fromStdString(clean.path(""))).absolutePath());
  EXPECT_EQ(next.name, "other.bmp");
}

// Records the picture the window hands Save as.
struct RecordingPrompts : test::FakePrompts {
  std::vector<std::string> pictures;
  std::optional<SaveChoice> chooseSaveFileFor(const std::string& pictureFile) override {
    pictures.push_back(pictureFile);
    return chooseSaveFile();
  }
};

TEST(SaveAsName, TheWindowHandsSaveAsThePicturesFile) {
  test::Windows windows;
  test::TempDir dir;
  auto recording = std::make_unique<RecordingPrompts>();
  RecordingPrompts& prompts = *recording;
  windows.form1.setPrompts(std::move(recording));
  const std::string file = test::writePicture(dir.path("in.bmp"), 9, 7, test::patternColor);
  prompts.openAnswers.push_back(file);
  windows.form1.Open2Click();
  test::waitUntilIdle(windows.form1);
  prompts.saveAnswers.push_back(SaveChoice(dir.path("out.bmp")));
  test::menuAction(windows.form1, "Зберегти як")->trigger();
  test::waitUntilIdle(windows.form1);
  EXPECT_EQ(prompts.pictures, std::vector<std::string>{file});
  EXPECT_TRUE(std::filesystem::exists(dir.path("out.bmp")));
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

// Save as with the choices of its dialog, through the window.
class SaveAsChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    prompts.openAnswers.push_back(test::writePicture(dir.path("in.bmp"), 9, 7, test::patternColor));
    form1.Open2Click();
    test::waitUntilIdle(form1);
    ASSERT_TRUE(form1.Picture.isOpen());
  }

  void saveAs(const std::string& fileName, bool bilevel) {
    SaveOptions options;
    options.bilevel = bilevel;
    prompts.saveAnswers.push_back(SaveChoice(fileName, options));
    test::menuAction(form1, "Зберегти як")->trigger();
    test::waitUntilIdle(form1);
  }

  test::Windows windows;
  TForm1& form1 = windows.form1;
  test::FakePrompts& prompts = *windows.prompts;
  test::TempDir dir;
};

TEST_F(SaveAsChoice, OneBitSaveOfABinarizedPictureWritesA1BitBitmap) {
  form1.Edit3->setText("128");
  test::trigger(form1, "Binaryse1Click");
  const auto saved = dir.path("page.bmp");
  saveAs(saved, true);
  EXPECT_TRUE(prompts.errors.empty());
  const Bitmap written = loadPicture(saved);
  EXPECT_EQ(written.format(), PixelFormat::Indexed1);
  for (int y = 0; y < written.height(); ++y) {
    for (int x = 0; x < written.width(); ++x)
      ASSERT_EQ(written.pixel(x, y), form1.Picture.DisplayImage.pixel(x, y)) << x << "," << y;
  }
}

TEST_F(SaveAsChoice, OneBitSaveOfAColourPictureWritesNothing) {
  const auto target = dir.path("colour.bmp");
  saveAs(target, true);
  EXPECT_EQ(prompts.errors, std::vector<std::string>{displayText(windowMessageFor(Error(ErrorKind::NotBilevel)))});
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(SaveAsChoice, UnknownTypedExtensionIsRefusedBeforeWriting) {
  const auto target = dir.path("page.txt");
  saveAs(target, false);
  EXPECT_EQ(prompts.errors, std::vector<std::string>{"Unknown picture file extension (.txt)"});
  EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
}  // namespace gradbin::ui
