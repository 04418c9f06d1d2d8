#include "image/file_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/error.h"
#include "platform/picture_file.h"

namespace gradbin {
namespace {

namespace fs = std::filesystem;

class FileCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("gradbin-files-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  static Bitmap gradient(int w, int h, int salt) {
    Bitmap b(w, h, PixelFormat::Rgb24);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) b.setPixel(x, y, packColor(x * 9 + salt, y * 13, (x + y + salt) & 255));
    return b;
  }

  static ErrorKind failureOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const Error& e) {
      return e.kind();
    }
    ADD_FAILURE() << "no error";
    return ErrorKind::OutOfMemory;
  }

  fs::path dir_;
};

void expectGridShows(const WorkingImage& image, const Bitmap& picture) {
  ASSERT_EQ(image.ImageWidth, picture.width());
  ASSERT_EQ(image.ImageHeight, picture.height());
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const PixelRec& p = image.PixelGrid[y][x];
      ASSERT_EQ(packColor(p.R, p.G, p.B), picture.pixel(x, y));
      ASSERT_EQ(image.WorkImage.pixel(x, y), picture.pixel(x, y));
      ASSERT_EQ(image.DisplayImage.pixel(x, y), picture.pixel(x, y));
    }
}

TEST_F(FileCommands, OpenFillsEveryCopyAndASecondOpenRebuildsAtItsSize) {
  const Bitmap first = gradient(6, 4, 1), second = gradient(3, 9, 2);
  savePicture(first, path("a.bmp"));
  savePicture(second, path("b.bmp"));
  WorkingImage image;
  openPicture(image, path("a.bmp"));
  EXPECT_EQ(image.CurrentFile, path("a.bmp"));
  expectGridShows(image, first);
  openPicture(image, path("b.bmp"));
  EXPECT_EQ(image.CurrentFile, path("b.bmp"));
  expectGridShows(image, second);
}

TEST_F(FileCommands, OpenWithoutDisplayImageKeepsTheWorkImageAndSavesIt) {
  const Bitmap first = gradient(6, 4, 1);
  savePicture(first, path("a.bmp"));
  WorkingImage image;
  openPicture(image, path("a.bmp"), DisplayUse::NotNeeded);
  EXPECT_TRUE(image.DisplayImage.empty());
  for (int y = 0; y < first.height(); ++y)
    for (int x = 0; x < first.width(); ++x) {
      const PixelRec& p = image.PixelGrid[y][x];
      ASSERT_EQ(packColor(p.R, p.G, p.B), first.pixel(x, y));
      ASSERT_EQ(image.WorkImage.pixel(x, y), first.pixel(x, y));
    }
  image.PixelGrid[1][2] = PixelRec{1, 2, 3};
  TransferGrid(image, GridDirection::Store);
  EXPECT_TRUE(image.DisplayImage.empty());
  savePictureAs(image, path("b.bmp"));
  EXPECT_EQ(loadPicture(path("b.bmp")).pixel(2, 1), packColor(1, 2, 3));
}

TEST_F(FileCommands, EmptyNameChangesNothing) {
  const Bitmap first = gradient(6, 4, 1);
  savePicture(first, path("a.bmp"));
  WorkingImage image;
  openPicture(image, "");
  EXPECT_FALSE(image.isOpen());
  openPicture(image, path("a.bmp"));
  openPicture(image, "");
  EXPECT_EQ(image.CurrentFile, path("a.bmp"));
  expectGridShows(image, first);
}

TEST_F(FileCommands, FailedOpenLeavesEverythingAsItWas) {
  const Bitmap first = gradient(6, 4, 1);
  savePicture(first, path("a.bmp"));
  std::ofstream(path("bad.bmp"), std::ios::binary) << "BM garbage";
  std::ofstream(path("a.txt"), std::ios::binary) << "no picture";
  WorkingImage image;
  openPicture(image, path("a.bmp"));
  image.PixelGrid[1][1] = PixelRec{1, 2, 3};
  EXPECT_EQ(failureOf([&] { openPicture(image, path("bad.bmp")); }), ErrorKind::BitmapNotValid);
  EXPECT_EQ(failureOf([&] { openPicture(image, path("none.bmp")); }), ErrorKind::CannotOpenFile);
  EXPECT_EQ(failureOf([&] { openPicture(image, path("a.txt")); }), ErrorKind::UnknownExtension);
  EXPECT_EQ(image.CurrentFile, path("a.bmp"));
  EXPECT_EQ(image.PixelGrid[1][1].R, 1);
  refreshPicture(image);
  expectGridShows(image, first);
}

TEST_F(FileCommands, RefreshDiscardsProcessing) {
  const Bitmap first = gradient(6, 4, 1);
  savePicture(first, path("a.bmp"));
  WorkingImage image;
  openPicture(image, path("a.bmp"));
  image.PixelGrid[0][0] = PixelRec{0, 0, 0};
  TransferGrid(image, GridDirection::Store);
  refreshPicture(image);
  expectGridShows(image, first);
}

TEST_F(FileCommands, RefreshOfAFileThatChangedSizeOpensItFully) {
  savePicture(gradient(6, 4, 1), path("a.bmp"));
  WorkingImage image;
  openPicture(image, path("a.bmp"));
  const Bitmap bigger = gradient(11, 7, 3);
  savePicture(bigger, path("a.bmp"));
  refreshPicture(image);
  expectGridShows(image, bigger);
  EXPECT_EQ(image.PixelGrid.width(), 11);
  EXPECT_EQ(image.PixelGrid.height(), 7);
}

TEST_F(FileCommands, RefreshWithNoPictureComplainsAboutTheExtension) {
  WorkingImage image;
  try {
    refreshPicture(image);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "Unknown picture file extension (.)");
  }
  EXPECT_FALSE(image.isOpen());
}

TEST_F(FileCommands, SaveAsThenOpenGivesTheSamePixels) {
  savePicture(gradient(6, 4, 1), path("a.bmp"));
  WorkingImage image;
  openPicture(image, path("a.bmp"));
  image.PixelGrid[2][3] = PixelRec{255, 0, 0};
  TransferGrid(image, GridDirection::Store);
  savePictureAs(image, path("saved.bmp"));
  WorkingImage reopened;
  openPicture(reopened, path("saved.bmp"));
  expectGridShows(reopened, image.DisplayImage);
}

TEST_F(FileCommands, SaveRefusesAnExtensionNoPictureFormatHasAndWritesNothing) {
  savePicture(gradient(6, 4, 1), path("a.bmp"));
  WorkingImage image;
  openPicture(image, path("a.bmp"));
  EXPECT_EQ(failureOf([&] { savePictureAs(image, path("saved.txt")); }), ErrorKind::UnknownExtension);
  EXPECT_EQ(failureOf([&] { savePictureAs(image, path("saved")); }), ErrorKind::UnknownExtension);
  EXPECT_FALSE(fs::exists(path("saved.txt")));
  EXPECT_FALSE(fs::exists(path("saved")));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FileCommands, SaveWritesTheFormatTheExtensionNamesAndItOpensAgain) {
  savePicture(gradient(6, 4, 1), path("a.bmp"));
  WorkingImage image;
  openPicture(image, path("a.bmp"));
  savePictureAs(image, path("saved.PNG"));
  WorkingImage reopened;
  openPicture(reopened, path("saved.PNG"));
  expectGridShows(reopened, image.DisplayImage);
}

TEST_F(FileCommands, SaveWithNoPictureOrNoNameWritesNothing) {
  WorkingImage image;
  savePictureAs(image, path("x.bmp"));
  EXPECT_FALSE(fs::exists(path("x.bmp")));
  savePicture(gradient(2, 2, 0), path("a.bmp"));
  openPicture(image, path("a.bmp"));
  savePictureAs(image, "");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FileCommands, ZeroLengthFileOpensAsAnEmptyPicture) {
  std::ofstream(path("empty.bmp"), std::ios::binary);
  WorkingImage image;
  openPicture(image, path("empty.bmp"));
  EXPECT_TRUE(image.isOpen());
  EXPECT_EQ(image.ImageWidth, 0);
  EXPECT_EQ(image.ImageHeight, 0);
  refreshPicture(image);
  savePictureAs(image, path("copy.bmp"));
  WorkingImage again;
  openPicture(again, path("copy.bmp"));
  EXPECT_EQ(again.ImageWidth, 0);
}

// Only the page asked for is read; a file that has fewer pages by now gives
// its last, and a failure leaves the picture in work as it was.
TEST_F(FileCommands, OpenPageReadsThatPageAloneAndKnowsTheCount) {
  const Bitmap pages[] = {gradient(6, 4, 1), gradient(5, 9, 2), gradient(8, 3, 3)};
  const Bitmap* const all[] = {&pages[0], &pages[1], &pages[2]};
  savePicturePages(all, path("scan.tif"));
  savePicture(pages[0], path("one.bmp"));
  WorkingImage image;

  const PagePlace second = openPicturePage(image, path("scan.tif"), 1);
  EXPECT_EQ(second.index, 1u);
  EXPECT_EQ(second.count, 3u);
  EXPECT_EQ(image.CurrentFile, path("scan.tif"));
  expectGridShows(image, pages[1]);

  const PagePlace pastTheEnd = openPicturePage(image, path("scan.tif"), 7);
  EXPECT_EQ(pastTheEnd.index, 2u);
  EXPECT_EQ(pastTheEnd.count, 3u);
  expectGridShows(image, pages[2]);

  const PagePlace single = openPicturePage(image, path("one.bmp"), 0);
  EXPECT_EQ(single.index, 0u);
  EXPECT_EQ(single.count, 1u);
  expectGridShows(image, pages[0]);

  std::ofstream(path("bad.tif"), std::ios::binary) << "II*\0garbage";
  EXPECT_EQ(failureOf([&] { openPicturePage(image, path("bad.tif"), 0); }), ErrorKind::PictureNotValid);
  EXPECT_EQ(failureOf([&] { openPicturePage(image, path("none.tif"), 1); }), ErrorKind::CannotOpenFile);
  EXPECT_EQ(image.CurrentFile, path("one.bmp"));
  expectGridShows(image, pages[0]);
}

TEST(PageFileName, NumbersPagesSoThatTheyListInOrder) {
  const struct {
    const char* fileName;
    std::size_t number, pages;
    const char* expected;
  } cases[] = {
      {"out/scan.tif", 1, 1, "out/scan.tif"},       {"out/scan.tif", 2, 3, "out/scan-002.tif"},
      {"scan.tar.png", 12, 12, "scan.tar-012.png"}, {"scan", 7, 1200, "scan-0007"},
      {"scan.tif", 1, 2, "scan-001.tif"},
  };
  for (const auto& c : cases) EXPECT_EQ(pageFileName(c.fileName, c.number, c.pages), c.expected) << c.fileName;
}

}  // namespace
}  // namespace gradbin
