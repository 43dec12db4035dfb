#include "console/platform.h"

#include <dirent.h>
#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "util/text.h"

extern char** environ;

namespace vornal {

const char platform_separator = '/';

void prepare_terminal() {}

bool console_closes_with_program() { return false; }

bool answers_typed() { return isatty(STDIN_FILENO) == 1; }

void prepare_memory() {
#if defined(__GLIBC__)
  // Blocks of up to 32 MiB (glibc's largest setting) come from the heap
  // rather than a mapping of their own, and the heap is not trimmed: the
  // conversion's memory is bounded, and freed blocks serve the next reading.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
}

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
  std::string diagnostics;  // what it wrote to standard error; never shown
};

// Whether a locale name (LC_ALL's, LC_CTYPE's or LANG's form) sets the
// UTF-8 character set: "hu_HU.UTF-8", "C.utf8". "C", "POSIX" and an empty
// name do not.
bool utf8_locale(std::string_view name) {
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  std::string charset = lower_ascii(std::string(name.substr(dot + 1, name.find('@') - dot - 1)));
  std::erase(charset, '-');
  return charset == "utf8";
}

// The environment the dialog program runs in: the program's own, where its
// locale takes UTF-8; otherwise (no locale at all, as in a fresh system, or
// one of another character set) the same under the C.UTF-8 locale, since
// the dialog reads its title and writes the chosen path as UTF-8, and
// zenity refuses an accented title in any other locale.
std::vector<std::string> dialog_environment() {
  std::string_view effective;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
      effective = value;
      break;
    }
  }
  bool keep = utf8_locale(effective);
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view text = *entry;
    if (!keep && text.starts_with("LC_ALL=")) continue;
    environment.emplace_back(text);
  }
  if (!keep) environment.emplace_back("LC_ALL=C.UTF-8");
  return environment;
}

// Runs `argv` in `environment` with standard output captured, standard
// input on /dev/null and standard error captured apart, and waits for it to
// end. The child reports a failed exec through a close-on-exec pipe, so a
// missing program is told apart from one that ran and failed.
run_result run_capturing(const std::vector<std::string>& args,
                         const std::vector<std::string>& environment) {
  run_result result;
  int out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1}, exec_pipe[2] = {-1, -1};
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0 ||
      pipe2(exec_pipe, O_CLOEXEC) != 0) {
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1], exec_pipe[0],
                   exec_pipe[1]}) {
      if (fd >= 0) close(fd);
    }
    return result;
  }
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    int null_fd = open("/dev/null", O_RDONLY);
    if (null_fd >= 0) dup2(null_fd, STDIN_FILENO);
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    execvpe(argv[0], argv.data(), envp.data());
    int err = errno;
    ssize_t ignored = write(exec_pipe[1], &err, sizeof err);
    (void)ignored;
    _exit(127);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  close(exec_pipe[1]);
  if (pid < 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    close(exec_pipe[0]);
    return result;
  }
  // Both outputs at once, so that neither pipe fills up and stalls the
  // dialog.
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.output, &result.diagnostics};
  int open_fds = 2;
  char buffer[4096];
  while (open_fds > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      }
    }
  }
  for (pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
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
  const std::vector<std::string> environment = dialog_environment();
  for (const std::vector<std::string>& program : programs) {
    run_result run = run_capturing(program, environment);
    if (!run.started) continue;
    // A dialog that could not reach the display (a stale DISPLAY, a remote
    // shell) is no choice: the console asks instead.
    if (run.exit_code != 0 && run.output.empty() &&
        (run.diagnostics.find("cannot open display") != std::string::npos ||
         run.diagnostics.find("Cannot open display") != std::string::npos)) {
      continue;
    }
    // Closed without a choice (Cancel, Escape, the window's close button):
    // zenity and kdialog both end with 1. Any other failure (an option
    // refused, a crash) means the dialog did not work: the next one is
    // tried, then the console.
    if (run.exit_code == 1) {
      choice.result = folder_choice::cancelled;
      return choice;
    }
    if (run.exit_code != 0) continue;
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
