// Every fuzz target's kept inputs (tests/data/fuzz*: seeds and findings),
// replayed with the checks the target itself makes (fuzz/reader_checks.h).

#include <gtest/gtest.h>

#include <filesystem>

#include "bmp_test_files.h"
#include "fuzz/reader_checks.h"
#include "platform/error.h"
#include "platform/picture_file.h"

namespace gradbin {
namespace {

namespace fs = std::filesystem;

struct Replay {
  const char* folder;
  fuzz::Failure (*check)(fuzz::Bytes);
};

void PrintTo(const Replay& replay, std::ostream* out) { *out << replay.folder; }

class FuzzReplay : public ::testing::TestWithParam<Replay> {};

TEST_P(FuzzReplay, EveryKeptInputPassesTheTargetsChecks) {
  const fs::path folder = fs::path(GRADBIN_TEST_DATA_DIR) / GetParam().folder;
  ASSERT_TRUE(fs::is_directory(folder)) << folder;
  int replayed = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    SCOPED_TRACE(entry.path().filename().string());
    const test::Bytes bytes = test::readFileBytes(entry.path());
    EXPECT_EQ(GetParam().check(bytes), std::nullopt);
    ++replayed;
  }
  EXPECT_GT(replayed, 0) << "nothing to replay in " << folder;
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, FuzzReplay,
                         ::testing::Values(Replay{"fuzz", fuzz::checkBmp}, Replay{"fuzz_png", fuzz::checkPng},
                                           Replay{"fuzz_jpeg", fuzz::checkJpeg},
                                           Replay{"fuzz_tiff", fuzz::checkTiff},
                                           Replay{"fuzz_webp", fuzz::checkWebp},
                                           Replay{"fuzz_pnm", fuzz::checkPnm},
                                           Replay{"fuzz_pdf", fuzz::checkPdf}),
                         [](const auto& info) { return std::string(info.param.folder); });

// Beyond what the target checks: the JPEG findings claim more than any file
// of their size holds, and are refused by name as well.
TEST(FuzzFindings, JpegFindingsAreRefusedWithAMessage) {
  for (const auto& entry : fs::directory_iterator(fs::path(GRADBIN_TEST_DATA_DIR) / "fuzz_jpeg")) {
    SCOPED_TRACE(entry.path().filename().string());
    try {
      loadPicture(entry.path().string());
      ADD_FAILURE() << "read without an error";
    } catch (const Error& error) {
      EXPECT_TRUE(error.kind() == ErrorKind::PictureNotValid || error.kind() == ErrorKind::PictureTooLarge)
          << error.what();
    }
  }
}

}  // namespace
}  // namespace gradbin
