// The sorted runs of a key check, on an interrupt: the signal handlers
// remove them, as they remove the script's own temporary file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "script/key_check.h"
#include "tests/test_support.h"

namespace vornal {
namespace {

using testing::folder_entries;
using testing::temp_dir;

TEST(KeySorter, AnInterruptLeavesNoRunBehind) {
  for (int how : {SIGINT, SIGTERM, SIGHUP}) {
    temp_dir dir;
    pid_t pid = fork();
    if (pid == 0) {
      // Two runs of one entry each, still held when the signal comes.
      key_sorter sorter(1, dir.path());
      sorter.add("a", 2);
      sorter.add("b", 3);
      if (folder_entries(dir.path()).size() != 2) _exit(3);
      raise(how);
      _exit(4);  // not reached: the signal ends the child
    }
    ASSERT_GT(pid, 0);
    // A child that does not end within a minute is stuck: it fails the test.
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the child did not end after " << strsignal(how);
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        break;
      }
      usleep(10000);
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == how)
        << strsignal(how) << ", exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{}) << strsignal(how);
  }
}

}  // namespace
}  // namespace vornal
