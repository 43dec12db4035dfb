// The reasons of failures on Windows: its own error codes, and the errno
// values the C library makes of them.
#include "util/reason.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cerrno>
#include <cstdlib>

namespace vornal {

namespace {

struct code_entry {
  DWORD code;
  common_reason reason;
};

// Windows' codes of the common reasons. A folder opened as a file is
// ERROR_ACCESS_DENIED there: Windows tells it from no other refusal.
constexpr code_entry code_reasons[] = {
    {ERROR_ACCESS_DENIED, common_reason::no_permission},
    {ERROR_PRIVILEGE_NOT_HELD, common_reason::no_permission},
    {ERROR_FILE_NOT_FOUND, common_reason::not_found},
    {ERROR_PATH_NOT_FOUND, common_reason::not_found},
    {ERROR_INVALID_DRIVE, common_reason::not_found},
    {ERROR_BAD_NETPATH, common_reason::not_found},
    {ERROR_BAD_NET_NAME, common_reason::not_found},
    {ERROR_DIRECTORY, common_reason::not_a_folder},
    {ERROR_DISK_FULL, common_reason::disk_full},
    {ERROR_HANDLE_DISK_FULL, common_reason::disk_full},
    {ERROR_WRITE_PROTECT, common_reason::read_only},
    {ERROR_FILE_TOO_LARGE, common_reason::too_large},
    {ERROR_FILENAME_EXCED_RANGE, common_reason::name_too_long},
    {ERROR_SHARING_VIOLATION, common_reason::in_use},
    {ERROR_LOCK_VIOLATION, common_reason::in_use},
    {ERROR_USER_MAPPED_FILE, common_reason::in_use},
};

}  // namespace

common_reason reason_of_errno(int error) {
  // The C library makes EACCES of a sharing violation too (a file that
  // Excel holds open); the system's code it came from is kept beside it.
  if (error == EACCES) {
    common_reason reason = reason_of_system_code(static_cast<int>(_doserrno));
    if (reason == common_reason::in_use) return reason;
  }
  return errno_reason(error);
}

common_reason reason_of_system_code(int code) {
  for (const code_entry& entry : code_reasons) {
    if (entry.code == static_cast<DWORD>(code)) return entry.reason;
  }
  return common_reason::none;
}

}  // namespace vornal
