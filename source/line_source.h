// The lines of a source file, decoded to UTF-8 and scanned for line ends
// and tabs, one at a time in bounded memory.
#ifndef VORNAL_SOURCE_LINE_SOURCE_H
#define VORNAL_SOURCE_LINE_SOURCE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "source/encoding.h"

struct UConverter;

namespace vornal {

// The lines of a source file decoded to UTF-8, one at a time, read in
// bounded memory: a buffer of about a mebibyte, or of the longest line.
class line_source {
 public:
  line_source() = default;
  ~line_source();
  line_source(const line_source&) = delete;
  line_source& operator=(const line_source&) = delete;

  // Opens the file for decoding from `encoding` (empty: UTF-8). An unknown
  // encoding or an unreadable file is an error.
  bool open(const std::string& path, const std::string& encoding,
            std::string* err);
  // Moves to the next line. False at the end of the file, and on an error
  // (bytes not valid in the encoding, a read error), which fills `*err`.
  bool next(std::string* err);
  // The current line, without its line end; valid until the next call.
  std::string_view line() const { return line_; }
  // The offsets of the tab characters in `line()`.
  const std::vector<uint32_t>& tabs() const { return tabs_; }
  // The 1-based number of the current line.
  size_t number() const { return number_; }

  // Hands every byte read to `detector` as well (files read as UTF-8).
  void watch(charset_detector* detector) { detector_ = detector; }
  // Whether `next` stopped at bytes not valid in the encoding.
  bool bad_bytes() const { return bad_bytes_; }
  // Whether the lines read so far held characters beyond ASCII.
  bool non_ascii() const { return non_ascii_; }
  // Reads the rest of the file for the watching detector only.
  bool drain(std::string* err);

 private:
  enum class scan_stop { line_end, need_more, bad_bytes };
  // Scans the line that starts at `begin` from `*at` on, collecting its
  // tabs, and leaves `*at` at its line end, at the first byte not valid
  // UTF-8, or where scanning goes on once more text is read.
  scan_stop scan(const unsigned char* begin, const unsigned char** at,
                 const unsigned char* end);
  bool fill(std::string* err);
  void fail(std::string* err);

  std::FILE* file_ = nullptr;
  UConverter* converter_ = nullptr;
  std::string path_;
  std::string encoding_;
  UConverter* utf8_ = nullptr;  // the target of conversions
  std::vector<char> raw_;    // bytes read, before decoding (converted files)
  std::vector<char16_t> pivot_;  // UTF-16 between the two converters
  size_t pivot_start_ = 0, pivot_end_ = 0;
  bool pivot_reset_ = true;
  std::vector<char> text_;   // UTF-8 text; lines are cut from it
  size_t start_ = 0;         // where the next line starts in `text_`
  size_t scanned_ = 0;       // how far the next line has been scanned
  size_t size_ = 0;          // bytes of `text_` in use
  bool end_of_file_ = false;
  bool decode_error_ = false;  // the converter stopped at bytes it cannot read
  bool bad_bytes_ = false;
  bool non_ascii_ = false;
  charset_detector* detector_ = nullptr;
  bool at_start_ = true;
  std::string_view line_;
  std::vector<uint32_t> tabs_;
  size_t number_ = 0;
};

// Calls `on_line` with every line of the file decoded from `encoding` (empty:
// UTF-8) to UTF-8, without its line end, and the line's 1-based number. A
// byte-order mark at the start is not part of the text. Stops early, without
// error, when `on_line` returns false. Bytes that are not valid in the
// encoding are an error naming the line.
bool visit_lines(const std::string& path, const std::string& encoding,
                 const std::function<bool(size_t, std::string_view)>& on_line,
                 std::string* err);

}  // namespace vornal

#endif  // VORNAL_SOURCE_LINE_SOURCE_H
