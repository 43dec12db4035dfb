// The INSERT statements of one table: its rows written straight into the
// script, split into statements of under a mebibyte.
#ifndef VORNAL_SCRIPT_INSERTS_H
#define VORNAL_SCRIPT_INSERTS_H

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/writer.h"
#include "source/reader.h"
#include "source/types.h"

namespace vornal {

// The longest INSERT statement written, in bytes with its line ends: longer
// tables continue in further statements. Below XAMPP's max_allowed_packet
// of 1M for every client with room to spare: phpMyAdmin's import, which
// sends a statement with its ";", refuses one of 1,048,576 bytes (#1153,
// measured with phpMyAdmin 5.2 and LF line ends) where the mariadb client
// takes it.
inline constexpr size_t insert_statement_limit = 1000000;

// The line that starts every INSERT statement of a table: INSERT INTO, the
// quoted table name, the quoted field names and VALUES.
std::string insert_line(const std::string& table,
                        const std::vector<std::string>& mezok);

// The values of one field that MariaDB will not take as its type: how many,
// and the first of them.
struct misfit {
  size_t count = 0;
  std::string first;
};

// The rows of one part of a table, rendered apart from the script so that
// parts can be rendered on several threads: every row "(" values ")" (with
// a generated key, the text after the key: "," values ")"), followed by ","
// and the script's line end.
//
// On cache lines of its own: the parts of a file are rendered by different
// threads at once.
class alignas(64) row_part : public table_visitor {
 public:
  row_part(const std::vector<column_type>& tipus, size_t key_offset);

  // Starts a new part: the rows rendered before are dropped.
  void header(const std::vector<std::string_view>&) override;
  void record(const std::vector<std::string_view>& values, size_t line) override;

  // The rendered rows: row i ends (before its "," and line end) at
  // `ends[i]`; the next starts after them.
  const char* text() const { return text_.data(); }
  const std::vector<size_t>& ends() const { return ends_; }
  // Per field, the values that do not fit its type.
  const std::vector<misfit>& misfits() const { return misfits_; }
  // Per DATE field, the dates with a zero month or day (is_zero_date).
  const std::vector<misfit>& zero_dates() const { return zero_dates_; }

  // Records whose values InnoDB cannot keep in its page (see
  // value_in_page_bytes): how many, and the line in the part and the bytes
  // of the first. Counted only where some row could be too large.
  size_t oversized_rows = 0;
  size_t first_oversized_line = 0;
  size_t first_oversized_bytes = 0;

  // What the first field's values tell of its order (see
  // insert_writer::first_field_ascending), NULL left out: whether there
  // were any, and whether each was a number greater than the one before;
  // the first and the last.
  bool any_first_value = false;
  bool first_values_ascending = true;
  long long first_number = 0, last_number = 0;

 private:
  const std::vector<column_type>& tipus_;
  size_t key_offset_;  // 1 where a generated key is the first field
  bool watch_order_;
  bool watch_row_size_;
  std::vector<char> text_;
  size_t used_ = 0;
  std::vector<size_t> ends_;
  std::vector<misfit> misfits_;
  std::vector<misfit> zero_dates_;
};

// Writes the rows of a table into the script, one per record, from parts
// rendered on any thread and merged in the order of the file. With a
// `key_offset` of 1 (a generated key) the first field is the record's
// ordinal number and the record's values fill the fields after it; values
// beyond the fields are not written.
class insert_writer : public parted_visitor {
 public:
  insert_writer(script_file& fki, const std::vector<column_type>& tipus, std::string insert_line,
                size_t key_offset);

  void header(const std::vector<std::string_view>&) override {}
  table_visitor& part_visitor(size_t slot) override;
  void merge(size_t slot, size_t lines_before, size_t lines) override;

  // Ends the last statement, if any row was written.
  void finish();

  // Per field, the values that do not fit its type.
  const std::vector<misfit>& misfits() const { return misfits_; }
  // Per DATE field, the dates with a zero month or day.
  const std::vector<misfit>& zero_dates() const { return zero_dates_; }
  // The records InnoDB cannot keep in its page: how many, the file line and
  // the bytes of the first.
  size_t oversized_rows() const { return oversized_rows_; }
  size_t first_oversized_line() const { return first_oversized_line_; }
  size_t first_oversized_bytes() const { return first_oversized_bytes_; }
  // The bytes of the longest statement written, its line ends included.
  size_t longest_statement() const { return longest_statement_; }
  // Whether the first field is INT or BIGINT and its values, NULL left
  // out, are numbers that only grow: then no two are the same key.
  bool first_field_ascending() const { return ascending_; }

 private:
  // Appends the part's rows to the script, each statement ended where the
  // next row would take it over `insert_statement_limit`.
  void write_part(const row_part& part);

  script_file& fki_;
  const std::vector<column_type>& tipus_;
  std::string insert_line_;
  size_t key_offset_;                             // 1 where a generated key is the first field
  std::vector<std::unique_ptr<row_part>> parts_;  // one per slot
  std::vector<misfit> misfits_;
  std::vector<misfit> zero_dates_;
  size_t oversized_rows_ = 0;
  size_t first_oversized_line_ = 0;
  size_t first_oversized_bytes_ = 0;
  size_t ordinal_ = 0;
  size_t statement_bytes_ = 0;
  size_t longest_statement_ = 0;
  bool ascending_ = true;
  bool have_last_ = false;
  long long last_ = 0;
  bool open_statement_ = false;
};

}  // namespace vornal

#endif  // VORNAL_SCRIPT_INSERTS_H
