// The real folder dialog (zenity) in a virtual X display, driven with
// xdotool as a user would. Run by CTest under xvfb-run.
#include "console/platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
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

// The picture of `window` as the X server holds it (xwd), or empty.
std::string window_picture(const std::string& window) {
  process_result shot = run_process({"/usr/bin/xwd", "-id", window, "-silent"}, "");
  return shot.exit_code == 0 ? shot.output : "";
}

// Waits until `holds`, looking every 100 ms; false after `limit`.
bool wait_until(const std::function<bool()>& holds, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!holds()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

// Waits until `window` is drawn: two pictures of it in a row are the same.
// False after half a minute.
bool wait_drawn(const std::string& window) {
  std::string previous;
  return wait_until([&] {
    std::string current = window_picture(window);
    bool same = !current.empty() && current == previous;
    previous = std::move(current);
    return same;
  }, std::chrono::seconds(30));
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

  // Runs vornal in `cwd`, with the variables `unset_env` taken from its
  // environment, while `drive` works the dialog; returns what the program
  // printed.
  process_result run_with_dialog(const std::string& cwd, const std::string& answers,
                                 const std::function<void(const std::string&)>& drive,
                                 const std::vector<std::string>& unset_env = {}) {
    process_result result;
    std::atomic<bool> ended = false;
    std::thread program([&] {
      result = run_process({VORNAL_BINARY}, answers, cwd, {{"TERM", "dumb"}}, unset_env,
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

  // Chooses a folder whose name needs quoting and has accents, by typing
  // it into the dialog, and checks its table is converted.
  void converts_the_typed_folder(const std::vector<std::string>& unset_env);
};

// Once in the test's own locale, once with none at all, as in a fresh
// system: the dialog's accented title and the chosen path are UTF-8 either
// way.
TEST_F(FolderDialog, TheTypedFolderIsConverted) {
  for (const std::vector<std::string>& unset :
       {std::vector<std::string>{},
        std::vector<std::string>{"LANG", "LC_ALL", "LC_CTYPE", "LANGUAGE"}}) {
    SCOPED_TRACE(unset.empty() ? "the test's locale" : "no locale");
    converts_the_typed_folder(unset);
  }
}

void FolderDialog::converts_the_typed_folder(const std::vector<std::string>& unset_env) {
  temp_dir dir;
  // Spaces, quotes, accents and a leading dash come back intact.
  const std::string folder = dir / "-mappa \"idéző\" 'x' ő";
  std::filesystem::create_directory(folder);
  testing::write_file(folder + "/tanulo.txt", "az\tnév\n1\tKiss Éva\n");
  process_result run = run_with_dialog(dir.path(), "db\n0\ni\n1\nn\nn\n",
                                       [&](const std::string& window) {
    // The location field opens with Ctrl+L: typed before it is there, the
    // letters would go to the list of files. It is there once the drawn
    // window has changed.
    EXPECT_TRUE(wait_drawn(window)) << "the dialog is never drawn to the end";
    std::string before = window_picture(window);
    run_process({"/usr/bin/xdotool", "key", "ctrl+l"}, "");
    EXPECT_TRUE(wait_until([&] { return window_picture(window) != before; },
                           std::chrono::seconds(30)))
        << "Ctrl+L opened no location field";
    run_process({"/usr/bin/xdotool", "type", "--delay", "30", folder + "/"}, "");
    run_process({"/usr/bin/xdotool", "key", "Return"}, "");
  }, unset_env);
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
