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

// A piece of a source file's text decoded to UTF-8, made of whole records:
// it ends just after a line end that is not inside a value in quotes (see
// read_quoted_field), or at the end of the file.
struct text_part {
  std::vector<char> text;  // the piece is the first `size` bytes
  size_t size = 0;
  bool first = false;         // the file's start: a byte-order mark may open it
  bool decode_error = false;  // the bytes after the piece could not be decoded
  // The offsets, in order, of the CR and LF bytes inside values in quotes:
  // they are part of the value, and end no record.
  std::vector<size_t> quoted_line_ends;
};

// The longest value in quotes, in bytes, that may hold a line end: a quote
// that opens no value closed within it is only a character (a stray quote
// never swallows the rest of a file).
inline constexpr size_t longest_quoted_field = size_t{1} << 18;

// What a field that opens with a double quote is.
struct quoted_field {
  enum kind_t { closed, not_quoted, undecided };
  kind_t kind = not_quoted;
  size_t end = 0;         // closed: just after its closing quote
  bool line_end = false;  // closed: a CR or LF inside the quotes
  bool doubled = false;   // closed: a doubled quote inside
};

// The field that opens with the `"` at `open` of `text` (where a field
// starts), read as a spreadsheet writes a value in quotes: it closes at a
// `"` followed by `separator`, a line end or the end of the text, each `""`
// inside is one quote, and it may hold line ends and, where the separator is
// not a tab, the separator. Any other quote inside, a tab inside in a
// tab-separated file, or no close within longest_quoted_field bytes: not
// quoted. `text` ends where the file does when `at_end`; otherwise a field
// that needs the text beyond it is undecided.
quoted_field read_quoted_field(std::string_view text, size_t open, char separator,
                               bool at_end);

// What separates the values of a file whose first line is `line`: ';' for
// a line with a semicolon and no tab, ',' for one with a comma and neither,
// '\t' otherwise.
char separator_of_line(std::string_view line);

// Whether the records of `text` (a file's first bytes, from `start`, all of
// the file when `at_end`) split at commas outside quoted values into as many
// fields as the first record; empty lines aside, and a record the text cuts
// short not counted.
bool commas_agree(std::string_view text, size_t start, bool at_end);

// How much of a file's start commas_agree looks at.
inline constexpr size_t comma_window = size_t{1} << 16;

// Receives the lines of a part (see scan_part).
struct line_visitor {
  virtual ~line_visitor() = default;
  // One record without its line end (most often one line; a value in
  // quotes may hold line ends), the record cut at its tabs (one field
  // more than it has tabs; the visitor may change them), and the number of
  // its first line from the part's first line. Both are valid only during
  // the call. False stops the scan.
  virtual bool line(std::string_view line, std::vector<std::string_view>& fields,
                    size_t number) = 0;
};

// What scan_part found.
struct part_scan {
  size_t lines = 0;        // the lines of the records given to the visitor
  bool bad_bytes = false;  // it stopped at line `lines + 1`, at bytes not valid
  bool non_ascii = false;  // UTF-8 checked: it saw characters beyond ASCII
};

// Gives the records of `part` to `visitor`: after a byte-order mark at the file's start, lines that end
// with LF, CR LF or a lone CR, the last one perhaps without; a line end in
// `part.quoted_line_ends` ends no record. The bytes are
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

  // Moves the next piece of whole records, of about the read size (more for
  // a longer record), into `*part`, whose buffer is reused; the records
  // after it stay for the next call. False at the end of the file, and on a
  // read error, which fills `*err`.
  bool next_part(text_part* part, std::string* err);

  // What separates the file's values, told from its first line
  // (separator_of_line) once the first part is read; a comma only where
  // the file's start agrees (commas_agree), a tab otherwise. 0 before.
  char separator() const { return separator_; }

 private:
  // Appends the next piece of the file, decoded, to the text after the
  // first `size_` bytes. Grows the buffer only for a line longer than it.
  bool fill(std::string* err);
  // Reads up to `size` raw bytes, hands them to the detector and the
  // hasher, and checks them against the expected fingerprint.
  bool read_raw(char* buffer, size_t size, size_t* got, std::string* err);
  // Reads on until the first line is whole and tells the separator.
  bool tell_separator(std::string* err);
  // Finds the values in quotes with line ends in the text from `scan_`,
  // and returns the end of the text whose records are known: the start of
  // a value in quotes whose end is not read yet, or the text's end.
  size_t scan_quotes(bool at_end);
  // The same for a tab-separated file, where a value in quotes holds no
  // tab: only the last field of a line may hold its line end, and it is
  // the only one of a line with a quote that is read.
  size_t scan_last_fields(bool at_end);
  // The end of the last record that ends before `limit`, as
  // after_last_line_end; 0 when there is none.
  size_t last_record_end(size_t from, size_t limit, bool at_end) const;

  struct quoted_span {
    size_t open, end;
  };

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
  char separator_ = 0;
  size_t scan_ = 0;  // where the search for quotes goes on in `text_`
  std::vector<quoted_span> spans_;  // values in quotes with line ends
};

}  // namespace vornal

#endif  // VORNAL_SOURCE_LINE_SOURCE_H
