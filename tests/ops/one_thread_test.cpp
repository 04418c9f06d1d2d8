// Told to use one thread, no operation starts one: a batch worker promised to
// be single-threaded stays so, whichever steps it runs.

#include <gtest/gtest.h>
#include <omp.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "ops/binarization/binarize_methods.h"
#include "ops/operations.h"
#include "ops_test_support.h"
#include "platform/error.h"
#include "platform/no_threads_test_support.h"

namespace gradbin {
namespace {

struct StepRun {
  const OperationInfo* operation;
  std::string words;
};

std::vector<StepRun> everyRun() {
  std::vector<StepRun> runs;
  for (const OperationInfo& operation : operations()) runs.push_back({&operation, test::sampleWords(operation)});
  const OperationInfo* binarize = findOperation("binarize");
  for (const BinarizeMethodInfo& method : binarizeMethods()) runs.push_back({binarize, std::string(method.name)});
  return runs;
}

TEST(OneThread, NoOperationOrMethodStartsAThread) {
  // Wide and tall enough that every pass would be cut among threads.
  const Bitmap picture = test::randomBitmap(900, 700, 7);
  for (const StepRun& run : everyRun()) {
    SCOPED_TRACE(std::string(run.operation->step) + " " + run.words);
    WorkingImage image = test::makeWorkingImage(picture);
    const int status = test::statusWithoutThreads([&] {
      omp_set_num_threads(1);
      OperationArgument argument = parseArgument(*run.operation, run.words);
      argument.seed = 1;
      try {
        run.operation->run(image, argument, {});
      } catch (const Error&) {
        // A step may refuse this picture (nothing to deskew); the threads
        // are what is watched.
      }
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  }
}

}  // namespace
}  // namespace gradbin
