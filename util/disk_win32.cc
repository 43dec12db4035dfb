// The system disk on Windows: a console control handler removes the
// temporary file, and paths reach the wide API as UTF-16.
#include "util/disk.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <mutex>

#include "util/file.h"
#include "util/reason.h"

namespace vornal {

namespace {

// The file removed when the program is interrupted. A fixed buffer: the
// handler runs on a thread of its own while the program goes on.
wchar_t interrupted_file[4096];

// Ctrl+C, Ctrl+Break and a closed console window.
BOOL WINAPI remove_on_control(DWORD) {
  if (interrupted_file[0] != L'\0') DeleteFileW(interrupted_file);
  for_each_interrupt_removal([](const wchar_t* path) { DeleteFileW(path); });
  return FALSE;  // and the default handler ends the program
}

}  // namespace

const bool platform_windows_file_names = true;

std::string_view platform_line_end() {
  return "\r\n";
}

std::error_code system_disk::last_error() {
  int error = errno != 0 ? errno : EIO;
  // The C library makes EACCES of a file that another program holds open
  // too; the system's code it came from is kept beside it.
  if (error == EACCES && reason_of_system_code(static_cast<int>(_doserrno)) == common_reason::in_use) {
    return std::error_code(static_cast<int>(_doserrno), std::system_category());
  }
  return std::error_code(error, std::generic_category());
}

void install_interrupt_handlers() {
  static std::once_flag installed;
  std::call_once(installed, [] { SetConsoleCtrlHandler(remove_on_control, TRUE); });
}

void system_disk::remove_on_interrupt(const std::string& path) {
  install_interrupt_handlers();
  interrupted_file[0] = L'\0';
  std::wstring wide = to_path(path).wstring();
  if (wide.size() < sizeof interrupted_file / sizeof interrupted_file[0]) {
    std::wmemcpy(interrupted_file, wide.c_str(), wide.size() + 1);
  }
}

// The C++ library's rename, which moves the file over an earlier one
// (MoveFileExW, replacing).
bool system_disk::replace(const std::string& from, const std::string& to,
                          std::error_code* ec) {
  std::filesystem::rename(to_path(from), to_path(to), *ec);
  return !*ec;
}

}  // namespace vornal
