// The harness that runs programs: a child that stops reading early never
// kills the test process, and a stuck child fails its test at its limit.
#include "tests/test_support.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>

namespace vornal {
namespace {

TEST(RunProcess, AChildThatEndsWithoutReadingLeavesTheTestRunning) {
  // More than a pipe holds, so the feeder is still writing when the child
  // ends; and a SIGPIPE handler that ends the process, as the tool installs.
  struct sigaction previous = {}, fatal = {};
  fatal.sa_handler = [](int) { _exit(99); };
  sigaction(SIGPIPE, &fatal, &previous);
  const std::string answers(1 << 20, 'x');
  for (int i = 0; i < 20; ++i) {
    testing::process_result run = testing::run_process({"/bin/true"}, answers);
    EXPECT_EQ(run.exit_code, 0);
  }
  sigaction(SIGPIPE, &previous, nullptr);
}

TEST(RunProcess, AStuckChildIsKilledAndFailsTheTest) {
  auto start = std::chrono::steady_clock::now();
  testing::process_result run;
  EXPECT_NONFATAL_FAILURE(
      run = testing::run_process({"/bin/sleep", "600"}, "", "", {}, {}, std::chrono::seconds(1)),
      "did not end within 1 s");
  EXPECT_EQ(run.exit_code, -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

}  // namespace
}  // namespace vornal
