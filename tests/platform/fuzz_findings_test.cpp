// Inputs the fuzz targets flagged, kept so they stay handled: each is read
// by the reader its extension names and must be refused cleanly.

#include <gtest/gtest.h>

#include <filesystem>

#include "bmp_test_files.h"
#include "platform/error.h"
#include "platform/picture_file.h"

namespace gradbin {
namespace {

TEST(FuzzFindings, EachIsRefusedWithAMessage) {
  const std::filesystem::path dir = std::filesystem::path(GRADBIN_TEST_DATA_DIR) / "fuzz_jpeg";
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().filename().string());
    ++count;
    try {
      loadPicture(entry.path().string());
      ADD_FAILURE() << "read without an error";
    } catch (const Error& error) {
      EXPECT_TRUE(error.kind() == ErrorKind::PictureNotValid || error.kind() == ErrorKind::PictureTooLarge)
          << error.what();
    }
  }
  EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace gradbin
