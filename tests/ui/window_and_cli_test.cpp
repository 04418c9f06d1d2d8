// The window and gradbin-cli run the same commands: for one picture, each
// filter and the proposed threshold come out the same through both.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <sstream>

#include "cli/run.h"
#include "platform/picture_file.h"
#include "ui_test_support.h"

namespace gradbin::ui {
namespace {

class WindowAndCli : public ::testing::Test {
 protected:
  void SetUp() override {
    fileName = test::writePicture(dir.path("picture.bmp"), 31, 19, test::patternColor);
    prompts.openAnswers.push_back(fileName);
    form1.Open2Click();
    ASSERT_TRUE(form1.Picture.isOpen());
  }

  // The picture gradbin-cli writes for these steps.
  Bitmap cliResult(const std::vector<std::string>& steps) {
    std::vector<std::string> arguments{fileName};
    arguments.insert(arguments.end(), steps.begin(), steps.end());
    arguments.insert(arguments.end(), {"-o", dir.path("cli.bmp")});
    std::ostringstream out, err;
    EXPECT_EQ(cli::run(arguments, out, err), cli::kExitOk) << err.str();
    return loadPicture(dir.path("cli.bmp"));
  }

  std::vector<PackedColor> pixels(const Bitmap& b) {
    std::vector<PackedColor> all;
    for (int y = 0; y < b.height(); ++y)
      for (int x = 0; x < b.width(); ++x) all.push_back(b.pixel(x, y));
    return all;
  }

  test::Windows windows;
  TForm1& form1 = windows.form1;
  TForm4& form4 = windows.form4;
  test::FakePrompts& prompts = *windows.prompts;
  test::TempDir dir;
  std::string fileName;
};

TEST_F(WindowAndCli, EachFilterGivesTheSamePicture) {
  test::menuAction(form1, "Логічний")->trigger();
  EXPECT_EQ(pixels(form1.Picture.DisplayImage), pixels(cliResult({"logical"})));

  form1.N4Click();
  test::menuAction(form1, "Медіанний")->trigger();
  EXPECT_EQ(pixels(form1.Picture.DisplayImage), pixels(cliResult({"median"})));

  form1.N4Click();
  const char* weights[] = {"-1", "-1", "-1", "-1", "9", "-1", "-1", "-1", "-1"};
  for (int k = 0; k < 9; ++k) form4.edits()[k]->setText(weights[k]);
  test::whileModal([&] { form4.Button1->click(); });
  test::menuAction(form1, "Математичний")->trigger();
  EXPECT_EQ(pixels(form1.Picture.DisplayImage), pixels(cliResult({"mask", "-1,-1,-1,-1,9,-1,-1,-1,-1"})));
  EXPECT_TRUE(prompts.errors.empty());
}

TEST_F(WindowAndCli, HistogramProposesTheSameThreshold) {
  test::menuAction(form1, "Гістограма")->trigger();
  std::ostringstream out, err;
  ASSERT_EQ(cli::run({fileName, "histogram"}, out, err), cli::kExitOk);
  const std::string listing = out.str();
  const std::string last = listing.substr(listing.rfind("threshold "));
  EXPECT_EQ(last, "threshold " + form1.Edit3->text().toStdString() + "\n");

  test::menuAction(form1, "Бінаризація")->trigger();
  EXPECT_EQ(pixels(form1.Picture.DisplayImage), pixels(cliResult({"binarize", "auto"})));
}

}  // namespace
}  // namespace gradbin::ui
