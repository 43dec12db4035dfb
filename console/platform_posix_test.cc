// The real folder dialog (zenity) in a virtual X display, driven with
// xdotool as a user would. Run by CTest under xvfb-run.
#include "console/platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tests/test_support.h"

namespace vornal {
namespace {

using testing::process_result;
using testing::run_process;
using testing::temp_dir;

const char* const title = "VORNAL - FORRÁSMAPPA MEGADÁSA";

// The id of a mapped window of the tool's dialog, or empty.
std::string xdotool_search() {
  process_result found =
      run_process({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", title}, "");
  std::string id = found.output.substr(0, found.output.find('\n'));
  return found.exit_code == 0 ? id : "";
}

// Waits until the dialog's window is on screen; its id. Empty when the
// program ended first (it never opened the dialog), or after two minutes:
// a dialog's first start builds font caches and can take long on a busy
// machine, but it cannot take that long.
std::string wait_for_dialog(const std::atomic<bool>& program_ended) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!program_ended && std::chrono::steady_clock::now() < deadline) {
    std::string id = xdotool_search();
    if (!id.empty()) return id;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return "";
}

// Saves the screen for a person to look at when the test fails.
void screenshot(const std::string& name) {
  std::filesystem::create_directories(VORNAL_TEST_OUTPUT_DIR);
  process_result shot = run_process({"/usr/bin/xwd", "-root", "-silent"}, "");
  testing::write_file(std::string(VORNAL_TEST_OUTPUT_DIR) + "/" + name + ".xwd", shot.output);
}

class FolderDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display != nullptr && *display != '\0')
        << "the dialog test runs in an X display (xvfb-run)";
  }

  // Runs vornal in `cwd` while `drive` works the dialog; returns what the
  // program printed.
  process_result run_with_dialog(const std::string& cwd, const std::string& answers,
                                 const std::function<void(const std::string&)>& drive) {
    process_result result;
    std::atomic<bool> ended = false;
    std::thread program([&] {
      result = run_process({VORNAL_BINARY}, answers, cwd, {{"TERM", "dumb"}}, {},
                           std::chrono::minutes(3));
      ended = true;
    });
    std::string window = wait_for_dialog(ended);
    if (window.empty()) {
      program.join();
      ADD_FAILURE() << "no window titled " << title << " came up; the program "
                    << (ended ? "ended" : "still ran") << ", its output:\n"
                    << result.output;
      return result;
    }
    // The dialog takes keys once it has the focus.
    run_process({"/usr/bin/xdotool", "windowfocus", "--sync", window}, "");
    screenshot(::testing::UnitTest::GetInstance()->current_test_info()->name());
    drive(window);
    program.join();
    EXPECT_EQ(xdotool_search(), "") << "a window of the tool stays on screen";
    return result;
  }
};

TEST_F(FolderDialog, TheTypedFolderIsConverted) {
  temp_dir dir;
  // Spaces, quotes, accents and a leading dash come back intact.
  const std::string folder = dir / "-mappa \"idéző\" 'x' ő";
  std::filesystem::create_directory(folder);
  testing::write_file(folder + "/tanulo.txt", "az\tnév\n1\tKiss Éva\n");
  process_result run = run_with_dialog(dir.path(), "db\n0\ni\n1\nn\nn\n",
                                       [&](const std::string&) {
    run_process({"/usr/bin/xdotool", "key", "ctrl+l"}, "");
    run_process({"/usr/bin/xdotool", "type", "--delay", "30", folder + "/"}, "");
    run_process({"/usr/bin/xdotool", "key", "Return"}, "");
  });
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find(" Források: \x1b[32m\x1b[1mtanulo.txt\x1b[0m \n"), std::string::npos)
      << run.output;
  EXPECT_NE(testing::read_file(folder + "/db.sql").find("(1,\"Kiss Éva\");\n"),
            std::string::npos);
}

TEST_F(FolderDialog, EscapeChoosesNothing) {
  temp_dir dir;
  process_result run = run_with_dialog(dir.path(), "db\nn\n", [&](const std::string&) {
    run_process({"/usr/bin/xdotool", "key", "Escape"}, "");
  });
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.output.find(" \x1b[34m\x1b[1mMappaválasztás...\x1b[0m\n"
                            " Nincs kiválasztott mappa...\n" +
                            testing::transcript::again_question()),
            std::string::npos)
      << run.output;
  EXPECT_EQ(testing::folder_entries(dir.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace vornal
