#include "source/raw_file.h"

#include <cerrno>
#include <cstring>

#include "util/file.h"

namespace vornal {

std::string unreadable_message(const std::string& path, int error) {
  return path + ": nem olvasható (" + std::strerror(error) + ")";
}

bool open_for_reading(const std::string& path, file_ptr* file,
                      std::string* err) {
  file->reset(open_file(path, "rb"));
  if (!*file) {
    *err = unreadable_message(path, errno);
    return false;
  }
  return true;
}

bool read_chunk(std::FILE* file, const std::string& path, char* buffer,
                size_t size, size_t* got, std::string* err) {
  *got = std::fread(buffer, 1, size, file);
  if (*got < size && std::ferror(file)) {
    *err = unreadable_message(path, errno);
    return false;
  }
  return true;
}

}  // namespace vornal
