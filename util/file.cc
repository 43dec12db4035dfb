#include "util/file.h"

#include <cerrno>
#include <random>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vornal {

std::filesystem::path to_path(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string to_text(const std::filesystem::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string full_path(const std::string& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(to_path(path), ec);
  if (ec) return path;
  return to_text(absolute.lexically_normal());
}

std::FILE* create_unique_file(const std::string& base, std::string* path) {
  std::random_device seed;
  std::mt19937 random(seed());
  static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    *path = base;
    for (int i = 0; i < 8; ++i) *path += letters[random() % 36];
    std::FILE* file = create_new_file(*path);
    if (file != nullptr || errno != EEXIST) return file;
  }
  return nullptr;
}

#ifdef _WIN32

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

#else

std::FILE* open_file(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

std::FILE* create_new_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    int error = errno;
    ::close(fd);
    ::unlink(path.c_str());
    errno = error;
  }
  return file;
}

bool remove_file(const std::string& path) {
  return std::remove(path.c_str()) == 0;
}

#endif

}  // namespace vornal
