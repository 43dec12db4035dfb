#include "util/disk.h"

#include <atomic>
#include <cerrno>
#include <mutex>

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

namespace {

// A file removed on an interrupt. Entries are never freed nor reused: a
// handler on another thread may be reading one at any moment, so its path
// stays as it was, and a dropped file only clears `active`.
struct interrupt_removal {
  std::filesystem::path::string_type path;
  std::atomic<bool> active{true};
  interrupt_removal* next = nullptr;
};

std::atomic<interrupt_removal*> interrupt_removals{nullptr};
std::mutex interrupt_removals_mutex;  // between adding and dropping threads

}  // namespace

void add_interrupt_removal(const std::string& path) {
  install_interrupt_handlers();
  auto* entry = new interrupt_removal;  // kept for the program's life
  entry->path = to_path(path).native();
  std::lock_guard<std::mutex> lock(interrupt_removals_mutex);
  entry->next = interrupt_removals.load();
  interrupt_removals.store(entry);  // whole before the handlers can see it
}

void drop_interrupt_removal(const std::string& path) {
  std::filesystem::path::string_type native = to_path(path).native();
  std::lock_guard<std::mutex> lock(interrupt_removals_mutex);
  for (interrupt_removal* entry = interrupt_removals.load(); entry != nullptr;
       entry = entry->next) {
    if (entry->active.load() && entry->path == native) {
      entry->active.store(false);
      return;
    }
  }
}

void for_each_interrupt_removal(void (*remove)(const std::filesystem::path::value_type*)) {
  for (interrupt_removal* entry = interrupt_removals.load(); entry != nullptr;
       entry = entry->next) {
    if (entry->active.load()) remove(entry->path.c_str());
  }
}

}  // namespace vornal
