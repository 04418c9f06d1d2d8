// Told to use one thread, the TIFF reader and writer start none: a batch
// worker promised to be single-threaded stays so.

#include <gtest/gtest.h>
#include <omp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "no_threads_test_support.h"
#include "picture_tools_test_support.h"
#include "platform/picture_formats.h"

namespace gradbin {
namespace {

TEST(TiffThreads, OneThreadAllowedStartsNone) {
  // Large enough to be cut into bands, one a thread, when threads are allowed.
  const Bitmap picture = test::patternBitmap(2000, 2000);
  const int status = test::statusWithoutThreads([&] {
    omp_set_num_threads(1);
    const Bitmap back = readTiff(writeTiff(picture, {}));
    if (!test::samePixels(back, picture)) ::_exit(98);
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;

  // The filter itself catches a thread.
  const int caught = test::statusWithoutThreads([] { std::thread([] {}).join(); });
  EXPECT_TRUE(WIFSIGNALED(caught) && WTERMSIG(caught) == SIGSYS) << "wait status " << caught;
}

}  // namespace
}  // namespace gradbin
