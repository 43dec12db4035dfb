// Files on POSIX systems: paths are bytes, and UTF-8 ones pass as they are.
#include "util/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace vornal {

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

}  // namespace vornal
