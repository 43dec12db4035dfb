/*
 * Keeps the files as strings in the fake_disk's map: create_unique adds an entry and hands out a
 * fake_file, whose writes append to it and update the disk's shared counters, until replace or
 * remove takes the entry away.
 */
#include "tests/fake_disk.h"

#include <algorithm>

namespace vornal::testing {

namespace {

class fake_file final : public output_file {
 public:
  fake_file(fake_disk& disk, std::string path) : disk_(disk), path_(std::move(path)) {}

  bool write(const char* data, size_t size, std::error_code* ec) override {
    ++disk_.writes;
    // The inner min keeps the subtraction from wrapping when `written` is already past `room`.
    // With room 10, 8 written and 5 asked for, 2 bytes fit and the write fails.
    size_t fits = std::min(size, disk_.room - std::min(disk_.room, disk_.written));
    disk_.files[path_].append(data, fits);
    disk_.written += fits;
    if (fits == size) return true;
    // Later writes find room again, as after a passing fault.
    disk_.room = std::numeric_limits<size_t>::max();
    *ec = disk_.write_error;
    return false;
  }

  bool close(std::error_code* ec) override {
    if (!disk_.close_error) return true;
    *ec = disk_.close_error;
    return false;
  }

 private:
  // A reference, so the disk must outlive the files it hands out.
  fake_disk& disk_;
  std::string path_;
};

}  // namespace

std::unique_ptr<output_file> fake_disk::create_unique(const std::string& base, std::string* path,
                                                      std::error_code* ec) {
  if (create_error) {
    *ec = create_error;
    return nullptr;
  }
  // Names in order rather than at random: the tests know them.
  for (int n = 1;; ++n) {
    std::string number = std::to_string(n);
    *path = base + std::string(8 - std::min<size_t>(8, number.size()), '0') + number;
    if (files.count(*path) == 0) break;
  }
  // Adds the empty entry at once, so the next call with this base takes another number even if
  // nothing has been written.
  files[*path];
  return std::make_unique<fake_file>(*this, *path);
}

bool fake_disk::replace(const std::string& from, const std::string& to, std::error_code* ec) {
  if (replace_error) {
    *ec = replace_error;
    return false;
  }
  auto file = files.find(from);
  if (file == files.end()) {
    *ec = std::make_error_code(std::errc::no_such_file_or_directory);
    return false;
  }
  files[to] = std::move(file->second);
  files.erase(from);
  return true;
}

bool fake_disk::remove(const std::string& path) {
  // Recorded even when no such file exists; the return value tells the difference.
  removed.push_back(path);
  return files.erase(path) == 1;
}

void fake_disk::remove_on_interrupt(const std::string& path) {
  removed_on_interrupt = path;
}

}  // namespace vornal::testing
