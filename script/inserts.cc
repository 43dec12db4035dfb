/*
 * Turns a table's records into INSERT statements of many rows. A `row_part` renders a stretch of
 * records into one text, noting where each row ends and counting misfits, zero dates and oversized
 * rows. `insert_writer` then merges the finished parts one by one, adding up their counts and
 * cutting their rows into statements by size. Parts must be merged in the order of the source,
 * because generated keys, the ascending check and the first faults kept all depend on it; `finish`
 * closes the last statement.
 */
#include "script/inserts.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>

#include "script/values.h"

namespace vornal {

// Rows are matched to these columns by position, so their values must be written in the order of
// `mezok`.
std::string insert_line(const std::string& table,
                        const std::vector<std::string>& mezok) {
  std::string columns;
  for (const std::string& name : mezok) {
    if (!columns.empty()) columns += ',';
    columns += quote_identifier(name);
  }
  return "INSERT INTO " + quote_identifier(table) + " (" + columns + ") VALUES";
}

namespace {

// The value of a number of at most 18 digits, with an optional minus;
// nothing for any other text.
std::optional<long long> small_integer(std::string_view value) {
  const char* p = value.data();
  size_t n = value.size();
  size_t i = n > 0 && p[0] == '-' ? 1 : 0;
  // With 18 digits at most, the largest value is 999999999999999999 and the sum below cannot
  // overflow; an empty text and a lone minus give nothing.
  if (n == i || n - i > 18) return std::nullopt;
  long long number = 0;
  for (size_t k = i; k < n; ++k) {
    unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(p[k])) - '0';
    if (digit > 9) return std::nullopt;
    number = number * 10 + digit;
  }
  return i == 1 ? -number : number;
}

// Adds a later part's counts to `*whole`: the earliest first value stays.
void add_misfits(const std::vector<misfit>& part, std::vector<misfit>* whole) {
  for (size_t i = 0; i < part.size() && i < whole->size(); ++i) {
    const misfit& m = part[i];
    if (m.count == 0) continue;
    if ((*whole)[i].count == 0) (*whole)[i].first = m.first;
    (*whole)[i].count += m.count;
  }
}

}  // namespace

row_part::row_part(const std::vector<column_type>& tipus, size_t key_offset)
    : tipus_(tipus),
      key_offset_(key_offset),
      watch_order_(key_offset == 0 && !tipus.empty() && is_integer(tipus[0].kind)),
      watch_row_size_(largest_in_page_row(tipus) > in_page_limit),
      misfits_(tipus.size()),
      zero_dates_(tipus.size()) {}

void row_part::header(const std::vector<std::string_view>&) {
  used_ = 0;
  ends_.clear();
  misfits_.assign(tipus_.size(), misfit());
  zero_dates_.assign(tipus_.size(), misfit());
  oversized_rows = 0;
  any_first_value = false;
  first_values_ascending = true;
}

void row_part::record(const std::vector<std::string_view>& values, size_t line) {
  if (watch_order_ && first_values_ascending && !values.empty() && !values[0].empty() &&
      !is_filler(values[0])) {
    std::optional<long long> number = small_integer(values[0]);
    // Strictly ascending: 1, 2, 2 fails at the third value, and so does a value that is no small
    // integer. Once false it stays false for the part.
    first_values_ascending = number && (!any_first_value || *number > last_number);
    if (number) {
      if (!any_first_value) first_number = *number;
      last_number = *number;
    }
    any_first_value = true;
  }
  std::string_view end_of_line = script_file::line_end();
  // The record's values fill the fields after a generated key.
  const column_type* types = tipus_.data() + key_offset_;
  size_t count = tipus_.size() - key_offset_;
  const std::string_view* value = values.data();
  // An upper bound: the 3 covers both parentheses and the comma after the row, the column count
  // covers the commas between values.
  size_t room = 3 + end_of_line.size() + tipus_.size();
  for (size_t i = 0; i < count; ++i) room += render_room(value[i]);
  // The buffer only grows: it keeps its size from part to part.
  if (text_.size() < used_ + room) text_.resize(std::max(2 * text_.size(), used_ + room));
  char* out = text_.data() + used_;
  // With a generated key the row starts at a comma, as in ",a,b)": its number is known only when
  // the parts are merged.
  if (key_offset_ == 0) *out++ = '(';
  for (size_t i = 0; i < count; ++i) {
    if (i > 0 || key_offset_ > 0) *out++ = ',';
    bool fits;
    out = write_value(types[i], value[i], out, &fits);
    if (!fits) {
      misfit& m = misfits_[key_offset_ + i];
      if (m.count++ == 0) m.first.assign(value[i]);
    } else if ((types[i].kind == type_kind::DATE || types[i].kind == type_kind::DATETIME) &&
               is_zero_date(value_core(value[i]))) {
      misfit& m = zero_dates_[key_offset_ + i];
      if (m.count++ == 0) m.first.assign(value[i]);
    }
  }
  *out++ = ')';
  if (watch_row_size_) {
    // One bit a column, rounded up to whole bytes: 9 columns take 2. A generated key has no value
    // here, so its type gives its size.
    size_t bytes = in_page_overhead + (tipus_.size() + 7) / 8 +
                   (key_offset_ > 0 ? in_page_bytes(tipus_[0]) : 0);
    for (size_t i = 0; i < count; ++i) bytes += value_in_page_bytes(types[i], value[i]);
    if (bytes > in_page_limit && oversized_rows++ == 0) {
      first_oversized_line = line;
      first_oversized_bytes = bytes;
    }
  }
  // The end lies just past the closing parenthesis; `write_part` steps over the comma and line end
  // that follow to find the next row.
  ends_.push_back(static_cast<size_t>(out - text_.data()));
  *out++ = ',';
  std::memcpy(out, end_of_line.data(), end_of_line.size());
  used_ = static_cast<size_t>(out - text_.data()) + end_of_line.size();
}

insert_writer::insert_writer(script_file& fki, const std::vector<column_type>& tipus,
                             std::string insert_line, size_t key_offset)
    : fki_(fki),
      tipus_(tipus),
      insert_line_(std::move(insert_line)),
      key_offset_(key_offset),
      misfits_(tipus.size()),
      zero_dates_(tipus.size()),
      ascending_(key_offset == 0 && !tipus.empty() && is_integer(tipus[0].kind)) {}

table_visitor& insert_writer::part_visitor(size_t slot) {
  // Made once per slot, and never moved: other threads may be at work on
  // the other slots' parts.
  if (parts_.size() <= slot) parts_.resize(slot + 1);
  if (!parts_[slot]) parts_[slot] = std::make_unique<row_part>(tipus_, key_offset_);
  return *parts_[slot];
}

void insert_writer::merge(size_t slot, size_t lines_before, size_t) {
  const row_part& part = *parts_[slot];
  if (part.oversized_rows > 0 && oversized_rows_ == 0) {
    first_oversized_line_ = lines_before + part.first_oversized_line;
    first_oversized_bytes_ = part.first_oversized_bytes;
  }
  oversized_rows_ += part.oversized_rows;
  write_part(part);
}

// Copies the part's rows in runs: the rows of one statement lie in the
// part's text with the "," and line end between them already in place, so
// only the start of a statement, of a part, or (with a generated key, its
// number written here) of every row needs a word of its own.
void insert_writer::write_part(const row_part& part) {
  add_misfits(part.misfits(), &misfits_);
  add_misfits(part.zero_dates(), &zero_dates_);
  if (part.any_first_value) {
    // The order must hold across parts too: a part ending in 5 followed by one starting with 5
    // fails.
    ascending_ = ascending_ && part.first_values_ascending &&
                 (!have_last_ || part.first_number > last_);
    last_ = part.last_number;
    have_last_ = true;
  }
  std::string_view end_of_line = script_file::line_end();
  size_t header = insert_line_.size() + end_of_line.size();
  const char* text = part.text();
  size_t start = 0;  // of the row
  size_t run = 0;    // where the rows not yet copied start
  bool in_run = false;
  for (size_t end : part.ends()) {
    char number[24];
    size_t digits = 0;
    if (key_offset_ > 0) {
      digits = static_cast<size_t>(std::to_chars(number, number + sizeof number, ++ordinal_).ptr -
                                   number);
    }
    size_t row_size = (key_offset_ > 0 ? 1 + digits : 0) + (end - start);
    size_t bytes = row_size + 1 + end_of_line.size();
    // A row that passes the limit by itself still gets a statement of its own, which
    // `longest_statement_` then shows.
    bool new_statement = !open_statement_ || statement_bytes_ + bytes > insert_statement_limit;
    if (!in_run || new_statement || key_offset_ > 0) {
      // Leaves off the comma and line end of the run's last row, since only now is it known
      // whether "," or ";" follows.
      if (in_run) fki_.write(std::string_view(text + run, start - run - 1 - end_of_line.size()));
      if (open_statement_) {
        fki_.write(new_statement ? ";" : ",");
        fki_.end_line();
      }
      if (new_statement) {
        fki_.write_line(insert_line_);
        statement_bytes_ = header;
        open_statement_ = true;
      }
      if (key_offset_ > 0) {
        fki_.write("(");
        fki_.write(std::string_view(number, digits));
      }
      run = start;
      in_run = true;
    }
    statement_bytes_ += bytes;
    longest_statement_ = std::max(longest_statement_, statement_bytes_);
    start = end + 1 + end_of_line.size();
  }
  // The last row's separator is held back for the next part or `finish` to write.
  if (in_run) fki_.write(std::string_view(text + run, start - run - 1 - end_of_line.size()));
}

// A table without rows gets no statement at all. To be called once, after the last merge: the flag
// is not cleared, so a second call would write another ";".
void insert_writer::finish() {
  if (!open_statement_) return;
  fki_.write(";");
  fki_.end_line();
}

}  // namespace vornal
