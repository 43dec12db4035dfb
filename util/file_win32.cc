// Files on Windows: UTF-8 paths reach the wide API as UTF-16.
#include "util/file.h"

#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

namespace vornal {

std::FILE* open_file(const std::string& path, const char* mode) {
  std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(to_path(path).c_str(), wide_mode.c_str());
}

std::FILE* create_new_file(const std::string& path) {
  HANDLE handle = CreateFileW(to_path(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // errno as the C library sets it, Windows' own code kept beside it in
    // _doserrno (which tells a file in use from one refused).
    DWORD error = GetLastError();
    _doserrno = error;
    switch (error) {
      case ERROR_FILE_EXISTS:
      case ERROR_ALREADY_EXISTS:
        errno = EEXIST;
        break;
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
      case ERROR_INVALID_DRIVE:
      case ERROR_BAD_NETPATH:
      case ERROR_BAD_NET_NAME:
        errno = ENOENT;
        break;
      case ERROR_DISK_FULL:
      case ERROR_HANDLE_DISK_FULL:
        errno = ENOSPC;
        break;
      case ERROR_WRITE_PROTECT:
        errno = EROFS;
        break;
      case ERROR_FILENAME_EXCED_RANGE:
        errno = ENAMETOOLONG;
        break;
      default:  // refused, or in use (a sharing violation)
        errno = EACCES;
        break;
    }
    return nullptr;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "wb");
  if (file == nullptr) _close(fd);
  return file;
}

bool remove_file(const std::string& path) {
  return _wremove(to_path(path).c_str()) == 0;
}

}  // namespace vornal
