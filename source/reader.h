// Reading one tab-separated source file in its own character encoding.
//
// The first line names the fields, every further line is one record. Lines
// end with LF, CR LF or a lone CR. A line is trimmed of white space at both
// ends, except tabs: a tab at either end separates an empty first or last
// value. A line of nothing but white space is not a record. Values are never
// unquoted.
//
// Errors follow one convention: a function that can fail returns false and
// fills `*err` with a message that names the file (and the line, where there
// is one) and the reason.
#ifndef VORNAL_SOURCE_READER_H
#define VORNAL_SOURCE_READER_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct UConverter;
struct uchardet;

namespace vornal {

// Appended to a record for every value it lacks; written as NULL.
inline constexpr std::string_view filler_value = "\"\"";

// One source file, decoded: field names and records, all values as UTF-8.
struct source_table {
  std::vector<std::string> mezok;
  // Never shorter than `mezok`: missing values are `filler_value`.
  std::vector<std::vector<std::string>> adatok;
};

// Detects a file's character encoding with uchardet, fed whole lines: each
// piece ends just after a line feed (the last one at the end of the file)
// and holds up to 64 KiB of lines (a longer line is a piece of its own). The C interface of uchardet tells no
// final answer early, so the whole file is fed; and as uchardet filters and
// copies the data of every call, a call per line would cost more than the
// detection itself.
class charset_detector {
 public:
  charset_detector();
  ~charset_detector();
  charset_detector(const charset_detector&) = delete;
  charset_detector& operator=(const charset_detector&) = delete;

  // Feeds the next bytes of the file, in any number of calls.
  void feed(const char* data, size_t size);
  // Ends the file and sets `*encoding` to the detected charset name, empty
  // when the detector has no answer. A file detected as ISO-8859-1/2 that
  // holds bytes 0x80-0x9F (control characters there, letters and
  // punctuation in the Windows code pages) is reported as windows-1252/1250;
  // `path` is read again to look for them.
  bool finish(const std::string& path, std::string* encoding, std::string* err);

 private:
  struct uchardet* detector_;
  std::string piece_;  // the start of a line cut by the end of a read
};

// Detects the encoding of the whole file; see charset_detector.
bool detect_encoding(const std::string& path, std::string* encoding,
                     std::string* err);

// Whether characters of `encoding` can be decoded (an empty name is UTF-8).
bool encoding_supported(const std::string& encoding);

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

// Receives the header and then the records of a source file, one at a time.
// The views are valid only during the call.
struct table_visitor {
  virtual ~table_visitor() = default;
  // Starts the table: records given before, in an earlier reading of the
  // file, are to be forgotten.
  virtual void header(const std::vector<std::string_view>& mezok) = 0;
  // `values` is never shorter than the header: missing values are
  // `filler_value`. A record longer than the header keeps its extra values.
  virtual void record(const std::vector<std::string_view>& values) = 0;
};

// Reads the file in `encoding` as a table and feeds `visitor`. A file without
// any line has one field with an empty name and no records.
bool visit_source_table(const std::string& path, const std::string& encoding,
                        table_visitor& visitor, std::string* err);

// The same, reading lines from `lines`.
bool visit_source_table(line_source& lines, table_visitor& visitor,
                        std::string* err);

// Detects the file's encoding and feeds its table to `visitor`. The file is
// read as UTF-8 while it is fed to the detector; where the detector names
// another encoding, or the bytes are not UTF-8, it is read once more in the
// detected encoding. A file that is valid UTF-8 and not plain ASCII is read
// as UTF-8 whatever the detector says. Sets `*encoding` to the name used.
bool read_detected_table(const std::string& path, std::string* encoding,
                         table_visitor& visitor, std::string* err);

// Detects the encoding and reads the whole table into memory.
bool read_source_table(const std::string& path, source_table* table,
                       std::string* err);

// The line with white space removed at both ends, tabs excepted. White
// space: codes 10-13 and 28-31, U+0085, and the Unicode space, line and
// paragraph separators (the ordinary and the no-break space among them).
std::string_view trim_line(std::string_view line);

// Whether the line holds nothing but white space and tabs.
bool is_blank_line(std::string_view line);

// The number of Unicode code points in the UTF-8 text.
size_t code_point_count(std::string_view text);

}  // namespace vornal

#endif  // VORNAL_SOURCE_READER_H
