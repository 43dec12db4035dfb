#include "util/disk.h"

#include <cerrno>

#include "util/file.h"

namespace vornal {

namespace {

// A file of the C library's streams.
class stdio_file final : public output_file {
 public:
  explicit stdio_file(std::FILE* file) : file_(file) {}
  ~stdio_file() override {
    if (file_ != nullptr) std::fclose(file_);
  }

  bool write(const char* data, size_t size, std::error_code* ec) override {
    errno = 0;
    if (std::fwrite(data, 1, size, file_) == size) return true;
    *ec = system_disk::last_error();
    return false;
  }

  bool close(std::error_code* ec) override {
    errno = 0;
    bool flushed = std::fflush(file_) == 0;
    if (!flushed) *ec = system_disk::last_error();
    errno = 0;
    bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (flushed && !closed) *ec = system_disk::last_error();
    return flushed && closed;
  }

 private:
  std::FILE* file_;
};

}  // namespace

std::unique_ptr<output_file> system_disk::create_unique(const std::string& base,
                                                        std::string* path,
                                                        std::error_code* ec) {
  std::FILE* file = create_unique_file(base, path);
  if (file == nullptr) {
    *ec = system_disk::last_error();
    return nullptr;
  }
  return std::make_unique<stdio_file>(file);
}

bool system_disk::remove(const std::string& path) {
  return remove_file(path);
}

disk& the_system_disk() {
  static system_disk instance;
  return instance;
}

}  // namespace vornal
