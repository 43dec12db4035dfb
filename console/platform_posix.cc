#include "console/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace vornal {

const std::string_view platform_line_end = "\n";
const char platform_separator = '/';

void prepare_terminal() {}

void clear_screen() {
  // Equivalent of the "clear" command, without starting a shell.
  const char* argv[] = {"clear", nullptr};
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) dup2(null_fd, STDERR_FILENO);
    execvp(argv[0], const_cast<char* const*>(argv));
    _exit(127);
  }
  if (pid > 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

namespace {

// Result of running one dialog program.
struct run_result {
  bool started = false;  // false: the program could not be executed
  int exit_code = -1;
  std::string output;
};

// Runs `argv` with standard output captured, standard input and standard
// error on /dev/null, and waits for it to end. The child reports a failed
// exec through a close-on-exec pipe, so a missing program is told apart from
// one that ran and failed.
run_result run_capturing(const std::vector<std::string>& args) {
  run_result result;
  int out_pipe[2];
  int exec_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return result;
  if (pipe2(exec_pipe, O_CLOEXEC) != 0) {
    close(out_pipe[0]);
    close(out_pipe[1]);
    return result;
  }
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    int null_fd = open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
      dup2(null_fd, STDIN_FILENO);
      dup2(null_fd, STDERR_FILENO);
    }
    dup2(out_pipe[1], STDOUT_FILENO);
    execvp(argv[0], argv.data());
    int err = errno;
    ssize_t ignored = write(exec_pipe[1], &err, sizeof err);
    (void)ignored;
    _exit(127);
  }
  close(out_pipe[1]);
  close(exec_pipe[1]);
  if (pid < 0) {
    close(out_pipe[0]);
    close(exec_pipe[0]);
    return result;
  }
  char buffer[4096];
  for (;;) {
    ssize_t n = read(out_pipe[0], buffer, sizeof buffer);
    if (n > 0) {
      result.output.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(out_pipe[0]);
  int exec_errno = 0;
  ssize_t got;
  do {
    got = read(exec_pipe[0], &exec_errno, sizeof exec_errno);
  } while (got < 0 && errno == EINTR);
  close(exec_pipe[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (got == static_cast<ssize_t>(sizeof exec_errno)) return result;
  result.started = true;
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string current_folder() {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
}

}  // namespace

folder_choice choose_folder(const std::string& title) {
  folder_choice choice;
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((display == nullptr || *display == '\0') &&
      (wayland == nullptr || *wayland == '\0')) {
    return choice;
  }
  std::string start = current_folder();
  if (start.empty() || start.back() != '/') start += '/';
  const std::vector<std::vector<std::string>> programs = {
      {"zenity", "--file-selection", "--directory", "--title=" + title,
       "--filename=" + start},
      {"kdialog", "--title", title, "--getexistingdirectory", start},
  };
  for (const std::vector<std::string>& program : programs) {
    run_result run = run_capturing(program);
    if (!run.started) continue;
    if (run.exit_code != 0) {
      choice.result = folder_choice::cancelled;
      return choice;
    }
    std::string path = run.output;
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) {
      path.pop_back();
    }
    if (path.empty()) {
      choice.result = folder_choice::cancelled;
      return choice;
    }
    choice.result = folder_choice::chosen;
    choice.path = path;
    return choice;
  }
  return choice;
}

bool is_listable_folder(const std::string& path) {
  if (path.empty()) return false;
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return false;
  closedir(dir);
  return true;
}

}  // namespace vornal
