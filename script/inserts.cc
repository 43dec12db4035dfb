#include "script/inserts.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "script/values.h"

namespace vornal {

std::string insert_line(const std::string& table,
                        const std::vector<std::string>& mezok) {
  std::string columns;
  for (const std::string& name : mezok) {
    if (!columns.empty()) columns += ',';
    columns += quote_identifier(name);
  }
  return "INSERT INTO " + quote_identifier(table) + " (" + columns + ") VALUES";
}

insert_writer::insert_writer(script_file& fki, const std::vector<column_type>& tipus,
                             std::string insert_line, bool generated_key)
    : fki_(fki),
      tipus_(tipus),
      insert_line_(std::move(insert_line)),
      generated_key_(generated_key),
      misfits_(tipus.size()),
      ascending_(!generated_key && !tipus.empty() && is_integer(tipus[0].kind)) {}

namespace {

// The value of a number of at most 18 digits, with an optional minus;
// nothing for any other text.
std::optional<long long> small_integer(std::string_view value) {
  bool negative = !value.empty() && value[0] == '-';
  std::string_view digits = value.substr(negative ? 1 : 0);
  if (digits.empty() || digits.size() > 18) return std::nullopt;
  long long number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return negative ? -number : number;
}

}  // namespace

// Writes the row straight into the script, after the line end of the row
// before. Whether that row ends the statement (";" and a new INSERT
// line) or not (",") is known once this row's length is.
void insert_writer::record(const std::vector<std::string_view>& values, size_t) {
  ++ordinal_;
  if (ascending_ && !values.empty() && !values[0].empty() && values[0] != filler_value) {
    std::optional<long long> number = small_integer(values[0]);
    ascending_ = number && (!have_last_ || *number > last_);
    if (number) last_ = *number;
    have_last_ = true;
  }
  std::string_view end_of_line = script_file::line_end();
  size_t separator = open_statement_ ? 1 + end_of_line.size() : 0;
  size_t header = insert_line_.size() + end_of_line.size();
  size_t first = generated_key_ ? 1 : 0;
  size_t room = separator + header + 32 + tipus_.size();
  for (size_t i = 0; i + first < tipus_.size(); ++i) room += render_room(values[i]);
  char* start = fki_.reserve(room);
  char* row = start + separator;
  char* out = row;
  *out++ = '(';
  if (generated_key_) {
    std::string number = std::to_string(ordinal_);
    std::memcpy(out, number.data(), number.size());
    out += number.size();
  }
  for (size_t i = 0, field = first; field < tipus_.size(); ++i, ++field) {
    if (field > 0) *out++ = ',';
    bool fits;
    out = write_value(tipus_[field], values[i], out, &fits);
    if (!fits) {
      misfit& m = misfits_[field];
      if (m.count++ == 0) m.first.assign(values[i]);
    }
  }
  *out++ = ')';
  size_t row_size = static_cast<size_t>(out - row);
  size_t bytes = row_size + 1 + end_of_line.size();
  bool new_statement = !open_statement_ || statement_bytes_ + bytes > insert_statement_limit;
  if (open_statement_) {
    start[0] = new_statement ? ';' : ',';
    std::memcpy(start + 1, end_of_line.data(), end_of_line.size());
  }
  if (new_statement) {
    std::memmove(row + header, row, row_size);
    std::memcpy(row, insert_line_.data(), insert_line_.size());
    std::memcpy(row + insert_line_.size(), end_of_line.data(), end_of_line.size());
    out += header;
    statement_bytes_ = header;
    open_statement_ = true;
  }
  statement_bytes_ += bytes;
  longest_statement_ = std::max(longest_statement_, statement_bytes_);
  fki_.commit(out);
}

void insert_writer::finish() {
  if (!open_statement_) return;
  fki_.write(";");
  fki_.end_line();
}

}  // namespace vornal
