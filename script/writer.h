// The output script: a UTF-8 text file named after the database in the
// source folder, with the platform's line ends, no blank lines and no
// comments. It is written to a temporary file beside it and takes its final
// name only when a complete conversion closes it, so an abandoned pass
// leaves any earlier script untouched and no temporary file behind.
#ifndef VORNAL_SCRIPT_WRITER_H
#define VORNAL_SCRIPT_WRITER_H

#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "util/disk.h"

namespace vornal {

class script_file {
 public:
  // A script on the system's disk, or on `files`.
  script_file() : script_file(the_system_disk()) {}
  explicit script_file(disk& files) : disk_(&files) {}
  ~script_file();  // an open, unfinished script is discarded
  script_file(const script_file&) = delete;
  script_file& operator=(const script_file&) = delete;

  // Creates the temporary file for `hely` + `database` + ".sql". On failure
  // fills `*err` with a message naming the path and the system's reason.
  bool open(const std::string& hely, const std::string& database,
            std::string* err);

  // The final path of the script, and the temporary file's path.
  const std::string& path() const { return path_; }
  const std::string& temporary_path() const { return temporary_path_; }

  // Appends one line and the line end. Errors are remembered and reported by
  // `close`, so callers need not check every line.
  void write_line(std::string_view text);
  // Appends text without a line end, and a line end alone.
  void write(std::string_view text);
  void end_line();
  // Room for `n` more bytes at the end of the script, valid until the next
  // call; what is written there is kept up to `end` by `commit`.
  char* reserve(size_t n);
  void commit(const char* end);
  // The line terminator the script uses: the platform's.
  static std::string_view line_end();

  // Appends "COMMIT;", writes everything out and puts the file in the
  // place of an earlier script. False, with the message in `*err` (the
  // script's path and the first reason: a write, the closing or the
  // renaming failed), when it cannot; the temporary file is then removed
  // and an earlier script stays as it was. A script that is not open (not
  // opened, or closed already) gives " nem írható (a fájl nincs nyitva)".
  bool close(std::string* err);

  // Removes the temporary file without touching an earlier script.
  void discard();

 private:
  // Lines are gathered and written in blocks of about this size.
  static constexpr size_t buffer_size = 1 << 18;
  void flush_buffer();
  // Writes the bytes to the file, unless an earlier write failed; a failure
  // is kept in `write_error_`, and nothing is written after it.
  void write_out(const char* data, size_t size);

  disk* disk_;
  std::unique_ptr<output_file> file_;
  std::vector<char> buffer_;  // written out when `used_` passes buffer_size
  size_t used_ = 0;
  std::string path_;
  std::string temporary_path_;
  std::error_code write_error_;
};

// A name as an SQL identifier: backquoted, inner backquotes doubled.
std::string quote_identifier(std::string_view name);

// A text value as an SQL string literal in double quotes: backslash and
// double quote escaped with a backslash, NUL written \0 and code 26 \Z.
std::string quote_text(std::string_view value);
// The same, appended to `out`.
void append_quoted_text(std::string_view value, std::string* out);
// The same, written at `out`, which has room for 2 * value.size() + 2
// bytes; returns the end of what was written.
char* write_quoted_text(std::string_view value, char* out);

}  // namespace vornal

#endif  // VORNAL_SCRIPT_WRITER_H
