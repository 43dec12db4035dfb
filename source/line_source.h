// The lines of a source file, decoded to UTF-8, cut into parts of whole
// lines in bounded memory, and scanned for line ends and tabs.
#ifndef VORNAL_SOURCE_LINE_SOURCE_H
#define VORNAL_SOURCE_LINE_SOURCE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "source/encoding.h"
#include "source/own_tables.h"
#include "source/raw_file.h"

struct UConverter;

namespace vornal {

// The UTF-8 bytes of each byte's character in a single-byte encoding, and
// their number last (0: the byte has no character).
using utf8_chars = std::array<std::array<unsigned char, 4>, 256>;

// A piece of a source file's text decoded to UTF-8, made of whole lines:
// it ends just after a line end, or at the end of the file.
struct text_part {
  std::vector<char> text;  // the piece is the first `size` bytes
  size_t size = 0;
  bool first = false;         // the file's start: a byte-order mark may open it
  bool decode_error = false;  // the bytes after the piece could not be decoded
};

// Receives the lines of a part (see scan_part).
struct line_visitor {
  virtual ~line_visitor() = default;
  // One line without its line end, the line cut at its tabs (one field
  // more than it has tabs; the visitor may change them), and its number
  // from the part's first line. Both are valid only during the call.
  // False stops the scan.
  virtual bool line(std::string_view line, std::vector<std::string_view>& fields,
                    size_t number) = 0;
};

// What scan_part found.
struct part_scan {
  size_t lines = 0;        // the lines given to the visitor
  bool bad_bytes = false;  // it stopped at line `lines + 1`, at bytes not valid
  bool non_ascii = false;  // UTF-8 checked: it saw characters beyond ASCII
};

// Gives the lines of `part` to `visitor`: after a byte-order mark at the file's start, lines that end
// with LF, CR LF or a lone CR, the last one perhaps without. The bytes are
// looked at once, 64 at a time, and each line is cut at its tabs on the
// way. With `check_utf8` they must be UTF-8; a part that ends where its
// bytes could not be decoded ends with the line of those bytes, which is
// bad. `fields` is scratch space, kept for its capacity.
part_scan scan_part(const text_part& part, bool check_utf8, line_visitor& visitor,
                    std::vector<std::string_view>* fields);

// "<path>, <line>. sor: a bájtok nem érvényesek a(z) <encoding> kódolásban",
// the message of bytes that are not valid in the encoding (empty: UTF-8).
std::string invalid_bytes_message(const std::string& path, size_t line,
                                  const std::string& encoding);

// A source file decoded to UTF-8 and cut into parts of whole lines, read
// in bounded memory: a buffer of about the part size, or of the longest
// line. scan_part finds the lines of each part.
class line_source {
 public:
  line_source() = default;
  ~line_source();
  line_source(const line_source&) = delete;
  line_source& operator=(const line_source&) = delete;

  // Opens the file for decoding from `encoding` (empty: UTF-8), to be read
  // `read_size` bytes at a time (the size of a part). An unknown encoding
  // or an unreadable file is an error.
  bool open(const std::string& path, const std::string& encoding, size_t read_size,
            std::string* err);
  // The file's path and the encoding it is read in (empty: UTF-8).
  const std::string& path() const { return path_; }
  const std::string& encoding() const { return encoding_; }

  // Hands every byte read to `detector` as well (files read as UTF-8).
  void watch(charset_detector* detector) { detector_ = detector; }
  // The bytes are to be those an earlier reading saw: a reading that finds
  // more bytes, or at the end of the file other ones, fails with
  // `changed_file_message`.
  void expect(const file_fingerprint& expected) {
    expected_ = expected;
    expecting_ = true;
  }
  bool expecting() const { return expecting_; }
  // What was read of the file so far: all of it once next_part or drain
  // has reached the end.
  file_fingerprint fingerprint() const { return hasher_.fingerprint(); }
  // Reads the rest of the file for the watching detector and the
  // fingerprint only.
  bool drain(std::string* err);

  // Moves the next piece of whole lines, of about the read size (more for a
  // longer line), into `*part`, whose buffer is reused; the lines after it
  // stay for the next call. False at the end of the file, and on a read
  // error, which fills `*err`.
  bool next_part(text_part* part, std::string* err);

 private:
  // Appends the next piece of the file, decoded, to the text after the
  // first `size_` bytes. Grows the buffer only for a line longer than it.
  bool fill(std::string* err);
  // Reads up to `size` raw bytes, hands them to the detector and the
  // hasher, and checks them against the expected fingerprint.
  bool read_raw(char* buffer, size_t size, size_t* got, std::string* err);

  size_t read_size_ = 0;
  std::FILE* file_ = nullptr;
  UConverter* converter_ = nullptr;
  // Or a table of the characters of a single-byte encoding: the program's
  // own, or `page_`, made from ICU's converter.
  const byte_table* table_ = nullptr;
  byte_table page_{};
  // The table's characters in UTF-8: the bytes, and their number last (0:
  // no character).
  utf8_chars utf8_of_byte_{};
  bool ascii_same_ = false;  // the table reads every ASCII byte as itself
  std::string path_;
  std::string encoding_;
  UConverter* utf8_ = nullptr;  // the target of conversions
  std::vector<char> raw_;    // bytes read, before decoding (converted files)
  std::vector<char16_t> pivot_;  // UTF-16 between the two converters
  size_t pivot_start_ = 0, pivot_end_ = 0;
  bool pivot_reset_ = true;
  std::vector<char> text_;   // UTF-8 text: the start of the next part
  size_t size_ = 0;          // bytes of `text_` in use
  bool end_of_file_ = false;
  bool decode_error_ = false;  // the converter stopped at bytes it cannot read
  charset_detector* detector_ = nullptr;
  bool at_start_ = true;
  content_hasher hasher_;
  file_fingerprint expected_;
  bool expecting_ = false;
  bool raw_end_ = false;  // the last read found the end of the file
};

}  // namespace vornal

#endif  // VORNAL_SOURCE_LINE_SOURCE_H
