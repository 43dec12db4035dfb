// The system disk on POSIX systems: signals remove the temporary file, and
// Linux swaps a finished file into place.
#include "util/disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "util/file.h"

namespace vornal {

namespace {

// The file removed when the program is interrupted. A fixed buffer: the
// signal handler may touch nothing else.
char interrupted_file[4096];

void remove_on_signal(int signal_number) {
  if (interrupted_file[0] != '\0') unlink(interrupted_file);
  for_each_interrupt_removal([](const char* path) { unlink(path); });
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

}  // namespace

const bool platform_windows_file_names = false;

std::string_view platform_line_end() {
  return "\n";
}

std::error_code system_disk::last_error() {
  return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

void install_interrupt_handlers() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    // Ctrl+C, Ctrl+\, a closed terminal, kill, and an output pipe whose
    // reader has gone.
    for (int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE}) {
      std::signal(signal_number, remove_on_signal);
    }
  });
}

void system_disk::remove_on_interrupt(const std::string& path) {
  install_interrupt_handlers();
  interrupted_file[0] = '\0';
  if (path.size() < sizeof interrupted_file) {
    std::memcpy(interrupted_file, path.c_str(), path.size() + 1);
  }
}

// On Linux an earlier regular file is swapped with the new one and then
// removed: ext4 writes out a file renamed over another at once, and the
// rename waits for much of it to reach the disk (seconds for a large
// script), where a swap leaves the writing to the kernel's usual course.
// Either way the path always holds one whole file, the earlier or the new.
bool system_disk::replace(const std::string& from, const std::string& to,
                          std::error_code* ec) {
#if defined(__linux__)
  struct stat there;
  if (lstat(to.c_str(), &there) == 0 && S_ISREG(there.st_mode) &&
      renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
    struct stat swapped;
    if (lstat(from.c_str(), &swapped) == 0 && S_ISREG(swapped.st_mode)) {
      unlink(from.c_str());  // the earlier file
      return true;
    }
    // Something else took the path meanwhile: swap back, and rename.
    renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE);
  }
#endif
  std::filesystem::rename(to_path(from), to_path(to), *ec);
  return !*ec;
}

}  // namespace vornal
