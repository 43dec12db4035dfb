// A disk in memory for the tests of what writes the script: its files are
// strings, and it fails where the test says (a full disk, a write that
// stops halfway, a file that cannot be created, closed or renamed), which
// the system's files do only with root's tricks.
#ifndef VORNAL_TESTS_FAKE_DISK_H
#define VORNAL_TESTS_FAKE_DISK_H

#include <cstddef>
#include <limits>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "util/disk.h"

namespace vornal::testing {

class fake_disk final : public disk {
 public:
  // The files, by path.
  std::map<std::string, std::string> files;

  // Where it fails. `create_unique` fails with `create_error`; the write
  // that would take the bytes written in all (to every file) past `room`
  // writes what fits and fails with `write_error`, and the writes after it
  // succeed again (as after a passing fault); `close` fails with
  // `close_error`, `replace` with `replace_error`.
  std::error_code create_error;
  size_t room = std::numeric_limits<size_t>::max();
  std::error_code write_error = std::make_error_code(std::errc::no_space_on_device);
  std::error_code close_error;
  std::error_code replace_error;

  // What happened: the bytes written in all, the writes asked for (failed
  // ones included), the files removed, and the file to remove on an
  // interrupt now.
  size_t written = 0;
  size_t writes = 0;
  std::vector<std::string> removed;
  std::string removed_on_interrupt;

  std::unique_ptr<output_file> create_unique(const std::string& base, std::string* path,
                                             std::error_code* ec) override;
  bool replace(const std::string& from, const std::string& to, std::error_code* ec) override;
  bool remove(const std::string& path) override;
  void remove_on_interrupt(const std::string& path) override;
};

}  // namespace vornal::testing

#endif  // VORNAL_TESTS_FAKE_DISK_H
