// The built vornal program, run with piped answers and no graphical session.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "script/setup.h"
#include "tests/test_support.h"

namespace vornal {
namespace {

using testing::folder_entries;
using testing::plain;
using testing::read_file;
using testing::run_vornal;
using testing::temp_dir;
using testing::write_file;

// Links the files of `source` into `dir`: the program reads them in place
// and writes its script beside the links.
void link_files(const std::string& source, const temp_dir& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(source)) {
    std::filesystem::create_symlink(entry.path(), dir / entry.path().filename().string());
  }
}

TEST(Program, ConvertsTheExampleFolder) {
  temp_dir dir;
  link_files(VORNAL_SOURCE_DIR "/examples/iskola", dir);
  testing::process_result run = run_vornal(
      "iskola\n" + dir.path() +
      "\n1\njegy\ni\nsorszam\n1\n1\n"
      "i\ntanulo\nosztaly\nosztaly\nosztaly\ni\njegy\ntanuloaz\ntanulo\naz\nn\nn\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(read_file(dir / "iskola.sql"),
            read_file(VORNAL_SOURCE_DIR "/tests/expected/iskola.sql"));
  std::string text = plain(run.output);
  EXPECT_EQ(text.find("Figyelem"), std::string::npos) << run.output;
  // Piped answers show after their prompts, each ending its line.
  for (const char* answered :
       {" Adatbázis neve: iskola\n", " Hány táblához adjunk hozzá kulcsmezőt? (0/1/2/...) 1\n",
        " Tábla neve (txt nélkül): jegy\n", " Kulcsmező neve: sorszam\n",
        " \tFolytatjuk? (i/n) n\n", " Szeretnél még konvertálni valamit? (i/n) n\n"}) {
    EXPECT_NE(text.find(answered), std::string::npos) << answered << "\n" << text;
  }
}

TEST(Program, WritesTheScriptExactly) {
  temp_dir dir;
  write_file(dir / "adat.txt", "kód\tár\r\nA1\t12,5\r\nB2\t\r\n");
  testing::process_result run =
      run_vornal("bolt\n" + dir.path() + "\n0\nn\n1\nkód\nn\nn\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(read_file(dir / "bolt.sql"),
            "SET NAMES utf8mb4;\n" +
            session_mode_statement() + "\n"
            "CREATE DATABASE `bolt`;\n"
            "USE `bolt`;\n"
            "CREATE TABLE `adat` (\n"
            "`kód` VARCHAR(2) COLLATE utf8mb4_hungarian_ci DEFAULT NULL,\n"
            "`ár` DECIMAL(3,1)\n"
            ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;\n"
            "INSERT INTO `adat` (`kód`,`ár`) VALUES\n"
            "(\"A1\",12.5),\n"
            "(\"B2\",NULL);\n"
            "ALTER TABLE `adat`\n"
            "ADD PRIMARY KEY (`kód`);\n"
            "COMMIT;\n");
  EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"adat.txt", "bolt.sql"}));
}

// Whether something listens on the local socket `path` (a leading NUL: an
// abstract socket).
bool listens(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), std::min(path.size(), sizeof address.sun_path - 1));
  socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
  bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
  close(fd);
  return connected;
}

// An X display that no server can hold while the test runs: its lock file
// is taken here, the way an X server takes it (so neither Xvfb nor xvfb-run
// starts on it), and nothing listens on its sockets.
class reserved_display {
 public:
  reserved_display() {
    for (int n = 1000; n < 1100 && name_.empty(); ++n) {
      std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
      int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
      if (fd < 0) continue;
      char pid[16];
      int length = std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(getpid()));
      bool written = write(fd, pid, static_cast<size_t>(length)) == length;
      close(fd);
      std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      if (!written || listens(socket) || listens(std::string(1, '\0') + socket)) {
        unlink(lock.c_str());
        continue;
      }
      lock_ = lock;
      name_ = ":" + std::to_string(n);
    }
  }
  ~reserved_display() {
    if (!lock_.empty()) unlink(lock_.c_str());
  }
  reserved_display(const reserved_display&) = delete;
  reserved_display& operator=(const reserved_display&) = delete;
  // ":n", or empty when no display could be reserved.
  const std::string& name() const { return name_; }

 private:
  std::string lock_, name_;
};

TEST(Program, ADisplayThatCannotBeOpenedMeansTheConsoleAsks) {
  temp_dir dir;
  write_file(dir / "adat.txt", "a\n1\n");
  reserved_display display;
  ASSERT_FALSE(display.name().empty()) << "no free X display number in :1000 to :1099";
  testing::process_result run = testing::run_process(
      {VORNAL_BINARY}, "bolt\n" + dir.path() + "\n0\ni\n0\nn\nn\n", "",
      {{"TERM", "dumb"}, {"DISPLAY", display.name()}}, {"WAYLAND_DISPLAY"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.output.find("\x1b[K Forrásmappa: "), std::string::npos) << run.output;
  EXPECT_TRUE(testing::file_exists(dir / "bolt.sql"));
}

// The dialog programs as this test writes them, first in the PATH: each
// notes the locale it runs in and ends as its case says. A dialog that
// refuses to start is no cancel: the console asks for the folder.
TEST(Program, TheFolderDialogRunsUnderAUtf8LocaleAndAFailedOneMeansTheConsoleAsks) {
  const struct {
    const char* name;
    const char* zenity;  // what the fake zenity does after noting its locale
    std::map<std::string, std::string> locale;
    const char* seen;     // LC_ALL and LANG as the dialog saw them
    const char* printed;  // after " Mappaválasztás...\n", without escapes
  } cases[] = {
      {"no locale: C.UTF-8", "printf '%s\\n' \"$FOLDER\"; exit 0", {}, "C.UTF-8|",
       " Források: adat.txt"},
      {"a UTF-8 locale is kept", "printf '%s\\n' \"$FOLDER\"; exit 0",
       {{"LANG", "hu_HU.UTF-8"}}, "|hu_HU.UTF-8", " Források: adat.txt"},
      {"LC_ALL=C is replaced", "printf '%s\\n' \"$FOLDER\"; exit 0",
       {{"LC_ALL", "C"}, {"LANG", "hu_HU.utf8"}}, "C.UTF-8|hu_HU.utf8", " Források: adat.txt"},
      {"refused to start", "echo 'This option is not available.' >&2; exit 255", {}, "C.UTF-8|",
       " Forrásmappa: "},
      {"cancelled", "exit 1", {}, "C.UTF-8|", " Nincs kiválasztott mappa..."},
  };
  for (const auto& c : cases) {
    temp_dir dir, bin;
    write_file(dir / "adat.txt", "a\n1\n");
    for (const char* program : {"zenity", "kdialog"}) {
      write_file(bin / program, std::string("#!/bin/sh\nprintf '%s|%s' \"$LC_ALL\" \"$LANG\" > \"${0%/*}/") +
                                    program + ".locale\"\n" +
                                    (program == std::string("zenity") ? c.zenity : "exit 255") +
                                    "\n");
      chmod((bin / program).c_str(), 0755);
    }
    std::map<std::string, std::string> env = c.locale;
    env["PATH"] = bin.path();
    env["DISPLAY"] = ":0";
    env["FOLDER"] = dir.path();
    env["TERM"] = "dumb";
    // The folder is typed only where the console asks for it; a cancel ends
    // the pass at once.
    std::string answers = "bolt\n0\ni\n0\nn\nn\n";
    if (c.printed == std::string(" Forrásmappa: ")) answers.insert(5, dir.path() + "\n");
    if (c.printed == std::string(" Nincs kiválasztott mappa...")) answers = "bolt\nn\n";
    std::vector<std::string> unset = {"WAYLAND_DISPLAY", "LC_ALL", "LC_CTYPE", "LANG",
                                      "LANGUAGE"};
    for (const auto& [name, value] : c.locale) std::erase(unset, name);
    testing::process_result run = testing::run_process(
        {VORNAL_BINARY}, answers, "", env, unset);
    std::string text = plain(run.output);
    EXPECT_NE(text.find(" Mappaválasztás...\n" + std::string(c.printed)), std::string::npos)
        << c.name << "\n" << text;
    EXPECT_EQ(read_file(bin / "zenity.locale"), c.seen) << c.name;
    EXPECT_EQ(run.exit_code, 0) << c.name << "\n" << text;
  }
}

TEST(Program, EndOfInputAbandonsThePassAndKeepsTheEarlierScript) {
  temp_dir dir;
  write_file(dir / "adat.txt", "a\n1\n");
  write_file(dir / "bolt.sql", "earlier\n");
  testing::process_result run = run_vornal("bolt\n" + dir.path() + "\n0\ni\n");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.output.find("\x1b[K Kulcsmezők száma (0/1/2/3/...)? \n A bemenet véget ért...\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(read_file(dir / "bolt.sql"), "earlier\n");
  EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"adat.txt", "bolt.sql"}));
}

TEST(Program, AFolderThatCannotBeWrittenIsReported) {
  temp_dir dir;
  write_file(dir / "adat.txt", "a\n1\n");
  chmod(dir.path().c_str(), 0555);
  std::vector<std::string> command = {VORNAL_BINARY};
  temp_dir bin;
  if (geteuid() == 0) {
    // root writes anywhere: run the program as nobody, from a copy it can
    // reach.
    chmod(bin.path().c_str(), 0755);
    std::filesystem::copy_file(VORNAL_BINARY, bin / "vornal");
    chmod((bin / "vornal").c_str(), 0755);
    command = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
               bin / "vornal"};
  }
  testing::process_result run = testing::run_process(
      command, "bolt\n" + dir.path() + "\nn\n", "/", {{"TERM", "dumb"}},
      {"DISPLAY", "WAYLAND_DISPLAY"});
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_NE(run.output.find(" Hiba: " + dir.path() +
                            "/bolt.sql nem hozható létre (nincs hozzá jogosultság)\n" +
                            testing::transcript::again_question()),
            std::string::npos)
      << run.output;
  EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"adat.txt"});
}

// Starts the program on `dir` with piped answers, waits until its script's
// temporary file is there, then ends it as `how` says: a signal sent to it,
// or (SIGPIPE) the reader of its output going away while it still writes.
// Returns the wait status.
int interrupt(const temp_dir& dir, int how) {
  int input[2], output[2];
  EXPECT_EQ(pipe(input), 0);
  EXPECT_EQ(pipe(output), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(input[0], STDIN_FILENO);
    dup2(output[1], STDOUT_FILENO);
    close(input[1]);
    close(output[0]);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    execl(VORNAL_BINARY, VORNAL_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(input[0]);
  close(output[1]);
  EXPECT_TRUE(testing::write_to_pipe(input[1], "bolt\n" + dir.path() + "\n"));
  // The script is being written once its temporary file is there; the
  // program then waits for the next answer.
  bool started = false;
  for (int i = 0; i < 200 && !started; ++i) {
    for (const std::string& name : folder_entries(dir.path())) {
      started = started || name.rfind(".vornal-", 0) == 0;
    }
    if (!started) usleep(50000);
  }
  EXPECT_TRUE(started);
  close(output[0]);
  if (how == SIGPIPE) {
    // The next prompt finds no reader.
    EXPECT_TRUE(testing::write_to_pipe(input[1], "0\n"));
  } else {
    kill(pid, how);
  }
  // A program that does not end within a minute is stuck: it fails the test.
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the program did not end after " << strsignal(how);
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    usleep(10000);
  }
  close(input[1]);
  return status;
}

TEST(Program, AnInterruptedPassLeavesNoTemporaryFile) {
  for (int how : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE}) {
    temp_dir dir;
    write_file(dir / "adat.txt", "a\n1\n");
    int status = interrupt(dir, how);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == how) << strsignal(how);
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"adat.txt"})
        << strsignal(how);
  }
}

TEST(Program, ANulInTheDatabaseNameIsRefusedAndNoSourceReplaced) {
  temp_dir dir;
  write_file(dir / "jegy.txt", "a\n1\n");
  testing::process_result run = run_vornal(std::string("jegy.txt\0x\n", 11) + "jegy\n" +
                                           dir.path() + "\n0\ni\n0\nn\nn\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find(" Hibás adat...\n\x1b[2A\x1b[K Adatbázis neve: "),
            std::string::npos)
      << run.output;
  EXPECT_EQ(read_file(dir / "jegy.txt"), "a\n1\n");
  EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"jegy.sql", "jegy.txt"}));
}

TEST(Program, TheExitCodeTellsWhetherTheLastPassWroteItsScript) {
  temp_dir dir;
  write_file(dir / "rossz.txt", "név\nSz\xF5ke \xC3\xA9\n");
  testing::process_result failed = run_vornal("bolt\n" + dir.path() + "\n0\ni\nn\n");
  EXPECT_NE(failed.output.find(" Hiba: "), std::string::npos) << failed.output;
  EXPECT_EQ(failed.exit_code, 1);
  // A failed pass, then one that writes its script.
  temp_dir good;
  write_file(good / "adat.txt", "a\n1\n");
  testing::process_result recovered = run_vornal(
      "bolt\n" + dir.path() + "\n0\ni\ni\nbolt\n" + good.path() + "\n0\ni\n0\nn\nn\n");
  EXPECT_EQ(recovered.exit_code, 0) << recovered.output;
  EXPECT_TRUE(testing::file_exists(good / "bolt.sql"));
}

}  // namespace
}  // namespace vornal
