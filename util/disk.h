// What the script needs of the file system, behind one small interface: a
// file of its own, new, beside the script; written in blocks; then put in
// the script's place in one step, or removed, also when the program is
// interrupted. The program uses the system's files (`system_disk`); tests
// use files in memory that fail where the test says.
#ifndef VORNAL_UTIL_DISK_H
#define VORNAL_UTIL_DISK_H

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace vornal {

// The line end of the text files this platform writes: "\n", and "\r\n" on
// Windows.
std::string_view platform_line_end();

// Whether file names follow Windows' rules here: no <>:"|?*, and no names
// of devices (CON, LPT1, ...).
extern const bool platform_windows_file_names;

// A file open for writing.
class output_file {
 public:
  virtual ~output_file() = default;  // closes the file if still open
  // Appends the bytes. False, with the reason in `*ec`, when not all of
  // them were written.
  virtual bool write(const char* data, size_t size, std::error_code* ec) = 0;
  // Writes out what is held back and closes the file. False, with the
  // reason in `*ec`, when that fails; the file is closed either way.
  virtual bool close(std::error_code* ec) = 0;
};

class disk {
 public:
  virtual ~disk() = default;
  // Creates a file that did not exist before, named `base` and eight
  // random letters and digits, and opens it for writing; `*path` is its
  // name. Nothing, with the reason in `*ec`, when no such file can be made.
  virtual std::unique_ptr<output_file> create_unique(const std::string& base,
                                                     std::string* path,
                                                     std::error_code* ec) = 0;
  // Puts the closed file `from` at `to` in one step, replacing a file
  // there: `to` always holds one whole file, the earlier or the new. False,
  // with the reason in `*ec`, when it cannot (a folder at `to`, a folder
  // that refuses it); `from` is then still there.
  virtual bool replace(const std::string& from, const std::string& to,
                       std::error_code* ec) = 0;
  // Removes a file; false when it cannot.
  virtual bool remove(const std::string& path) = 0;
  // Names the file that is removed when the program is interrupted (Ctrl+C,
  // a closed terminal or console window, kill, a closed output pipe), so
  // that nothing half-written stays behind; the empty path names none. One
  // file at a time: a later call takes the place of the earlier one.
  virtual void remove_on_interrupt(const std::string& path) = 0;
};

// The system's files, named by UTF-8 paths (util/file).
class system_disk final : public disk {
 public:
  std::unique_ptr<output_file> create_unique(const std::string& base, std::string* path,
                                             std::error_code* ec) override;
  bool replace(const std::string& from, const std::string& to, std::error_code* ec) override;
  bool remove(const std::string& path) override;
  void remove_on_interrupt(const std::string& path) override;

  // The reason of the C library's last failure (errno; EIO when it gave
  // none): Windows' own code where it tells more (a file in use).
  static std::error_code last_error();
};

// The one system disk of the program.
disk& the_system_disk();

// The program's other temporary files (the sorted runs of a key check),
// removed when the program is interrupted, as the script's own file is
// (disk::remove_on_interrupt): from `add_interrupt_removal` until
// `drop_interrupt_removal` of the same path. Any number at once, from any
// thread. Drop a file after removing it, so that an interrupt between the
// two finds nothing left.
void add_interrupt_removal(const std::string& path);
void drop_interrupt_removal(const std::string& path);

// For the interrupt handlers: calls `remove` with each file added and not
// dropped, named in the platform's own characters. Takes no lock and
// allocates nothing, as a signal handler must.
void for_each_interrupt_removal(void (*remove)(const std::filesystem::path::value_type*));

// Sets up the platform's interrupt handlers, once: the signals on POSIX
// systems, the console control handler on Windows.
void install_interrupt_handlers();

}  // namespace vornal

#endif  // VORNAL_UTIL_DISK_H
