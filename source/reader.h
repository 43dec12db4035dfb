// Reading one tab-separated source file in its own character encoding.
//
// The first line names the fields, every further line is one record. Lines
// end with LF, CR LF or a lone CR; a line end inside a value in Excel's
// quotes is part of the value (see read_quoted_field). A record's line
// loses only its line end: its values keep every character written, spaces
// at the line's ends too.
// The header line is trimmed of white space at both ends, except tabs (a
// field name never ends in a space). A line of nothing but white space is
// not a record. Values keep their quotes, unless the reading is asked to
// take them off (reading_options::unquote), or they are in Excel's quotes
// (excel_unquote). A file whose first line has no tab is separated by
// semicolons or commas where line_source::separator says so.
//
// Errors follow one convention: a function that can fail returns false and
// fills `*err` with a message that names the file (and the line, where there
// is one) and the reason.
#ifndef VORNAL_SOURCE_READER_H
#define VORNAL_SOURCE_READER_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "source/line_source.h"

namespace vornal {

// Appended to a record for every value it lacks, and given for a value
// written as two quote characters (which reads the same); written as NULL.
// A missing value is this very text, not a copy of it: a value that reads
// as two quote characters once the quotes it was written in are taken off
// (`""""""` with --idezojelek, or in a file separated by semicolons)
// is text like any other.
extern const char filler_text[3];
inline constexpr std::string_view filler_value{filler_text, 2};

// Whether `value` is the missing value `filler_value` (see above).
inline bool is_filler(std::string_view value) {
  return value.data() == filler_text;
}

// Receives the header and then the records of a source file, one at a time.
// The views are valid only during the call.
struct table_visitor {
  virtual ~table_visitor() = default;
  // Starts the table: records given before, in an earlier reading of the
  // file, are to be forgotten.
  virtual void header(const std::vector<std::string_view>& mezok) = 0;
  // `values` is never shorter than the header: missing values are
  // `filler_value`. A record longer than the header keeps its extra values.
  // `line` is the record's 1-based line number in the file.
  virtual void record(const std::vector<std::string_view>& values, size_t line) = 0;
};

// Receives a table read in parts, the parts' records on several threads at
// once. Every method but the part visitors' runs on the thread that reads.
struct parted_visitor {
  virtual ~parted_visitor() = default;
  // Starts the table, as table_visitor::header does: what earlier parts
  // gave, in an earlier reading of the file, is to be forgotten.
  virtual void header(const std::vector<std::string_view>& mezok) = 0;
  // The visitor of the parts held in `slot` (from 0 to the number of slots
  // less one), asked for before each of them. It is given the header at
  // the start of each part, then the part's records, all on one thread
  // (which may be the one that reads), with line numbers counted from the
  // part's first line.
  virtual table_visitor& part_visitor(size_t slot) = 0;
  // Takes the results of the part in `slot`, in the order of the file:
  // `lines_before` lines of the file come before the part, which has
  // `lines` lines. Only whole parts of the file are merged: reading stops
  // at a part with bytes not valid in its encoding.
  virtual void merge(size_t slot, size_t lines_before, size_t lines) = 0;
  // Told, before the header, what separates the file's values: '\t', ';'
  // or ',' (see line_source::separator).
  virtual void separated_by(char) {}
  // Told at the end of a reading whether a value or a name was read from
  // Excel's quotes: with a doubled quote or a line end inside (see
  // excel_unquote and split_separated).
  virtual void quoted_as_excel(bool) {}
};

// The size of a part: small enough that the parts in flight on several
// threads take little memory (and little fresh memory to touch), large
// enough that a part's turn among the threads costs nothing next to its
// lines.
inline constexpr size_t default_part_size = 1 << 17;

// How a table is read: by how many threads, in parts of about how many
// bytes.
struct reading_options {
  size_t threads = 1;
  size_t part_size = default_part_size;
  // Field names and values in double quotes lose them (see unquote_value).
  bool unquote = false;
  // The file has no header line: its first line is a record, and the
  // fields are named mezo1, mezo2, ... (as many as the first line has).
  bool first_line_data = false;
};

// The name of the field at `position` (from 0) of a file without a header
// line: "mezo1", "mezo2", ...
std::string generated_field_name(size_t position);

// Cuts a line of a file separated by `separator` (';' or ',') into its
// values, read as Excel and LibreOffice write them: a value in double
// quotes may hold the separator and line ends, and "" inside it is one ";
// the quotes are no part of the value. A quoted value not closed before a
// separator or the line's end is taken as written. The values view `line`,
// or `*storage` for the quoted ones. `*excel_quotes` (when given) is set
// when a quoted value held a "" or a line end.
void split_separated(std::string_view line, char separator,
                     std::vector<std::string_view>* values, std::vector<std::string>* storage,
                     bool* excel_quotes = nullptr);

// A value of a tab-separated file in Excel's quotes, which Excel writes
// only for a value that holds a quote or a line end: `"`, text in which
// every `"` is doubled and which holds a `""` or a line end, `"`. Sets
// `*unquoted` to the text between the outer quotes with each `""` halved
// (viewing `value`, or `*storage`) and returns true; any other value, such
// as `"Kiss Anna"`, keeps its quotes (false).
bool excel_unquote(std::string_view value, std::string_view* unquoted, std::string* storage);

// A value written in double quotes, without them: a value of at least two
// characters that starts and ends with `"` loses those two, and each `""`
// inside becomes `"`. Any other value is given as it is. The result views
// `value`, or `*storage` where a doubled quote was halved.
std::string_view unquote_value(std::string_view value, std::string* storage);

// thread_count() threads (util/parallel), and parts of `default_part_size`
// unless `set_part_size` said otherwise.
reading_options default_reading();

// Sets the part size of `default_reading` for the process (0: back to the
// default), so that tests cut small tables into many parts.
void set_part_size(size_t bytes);

// What a reading in parts found besides the records.
struct part_reading {
  bool bad_bytes = false;  // it stopped at bytes not valid in the encoding
  bool non_ascii = false;  // the lines read held characters beyond ASCII
  bool excel_quotes = false;  // a value was read from Excel's quotes
};

// Reads the file in `encoding` as a table and feeds `visitor`. A file without
// any line (or with nothing but a byte-order mark) has one field with an
// empty name and no records. With `expected`, the fingerprint of an earlier
// reading, a file whose bytes are not the same any more is an error
// (`changed_file_message`), found at the latest at the end of the file.
bool visit_source_table(const std::string& path, const std::string& encoding,
                        table_visitor& visitor, std::string* err,
                        const file_fingerprint* expected = nullptr, bool unquote = false,
                        bool first_line_data = false);

// The same in parts, on `options.threads` threads; `*seen` (when given) is
// set to the fingerprint of what was read.
bool visit_table_parts(const std::string& path, const std::string& encoding,
                       parted_visitor& visitor, const reading_options& options,
                       std::string* err, const file_fingerprint* expected = nullptr,
                       file_fingerprint* seen = nullptr);

// The same, reading the parts from `lines`, which is open (and perhaps
// watched); `*reading` (when given) tells what was found.
bool visit_table_parts(line_source& lines, parted_visitor& visitor,
                       const reading_options& options, std::string* err,
                       part_reading* reading = nullptr);

// Detects the file's encoding and feeds its table to `visitor`. The file is
// read as UTF-8 while it is fed to the detector; where the detector names
// another encoding, or the bytes are not UTF-8, it is read once more in the
// detected encoding. A file that is valid UTF-8 and not plain ASCII is read
// as UTF-8 whatever the detector says. Sets `*encoding` to the name used,
// and `*overridden` (when given) to what the check of the detector's
// answer put aside (see charset_detector::finish).
//
// Before that, a file whose first bytes show that it is not text (see
// binary_kind) is refused with `binary_file_message`, and a file of nothing
// but a UTF-16 byte-order mark is an empty UTF-16 file. `*fingerprint`
// (when given) is set to the fingerprint of the bytes read, which a second
// reading in the detected encoding must see too.
bool read_detected_table(const std::string& path, std::string* encoding,
                         parted_visitor& visitor, const reading_options& options,
                         std::string* err, encoding_override* overridden = nullptr,
                         file_fingerprint* fingerprint = nullptr);

// The same on one thread, for a visitor of the whole table.
bool read_detected_table(const std::string& path, std::string* encoding,
                         table_visitor& visitor, std::string* err,
                         encoding_override* overridden = nullptr,
                         file_fingerprint* fingerprint = nullptr);

// The line with white space removed at both ends, tabs excepted. White
// space: codes 10-13 and 28-31, U+0085, and the Unicode space, line and
// paragraph separators (the ordinary and the no-break space among them).
std::string_view trim_line(std::string_view line);

// Whether the line holds nothing but white space and tabs.
bool is_blank_line(std::string_view line);

}  // namespace vornal

#endif  // VORNAL_SOURCE_READER_H
