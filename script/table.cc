#include "script/table.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "script/keys.h"
#include "script/relations.h"
#include "source/reader.h"

namespace vornal {

namespace {

constexpr size_t longest_varchar = 16383;
constexpr size_t row_size_limit = 65535;
constexpr size_t longest_name = 64;

bool is_null_form(std::string_view value) {
  return value.empty() || value == filler_value;
}

// Three digit groups that name a real calendar day (month and day 0 pass,
// as MariaDB takes them).
bool is_calendar_date(std::string_view value) {
  long g[3];
  int count = 0;
  if (!read_digit_groups(value, '.', 3, g, &count) || count != 3) return false;
  long year = g[0], month = g[1], day = g[2];
  if (year > 9999 || month > 12 || day > 31) return false;
  if (month == 0 || day == 0) return true;
  static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (day > days[month - 1]) return false;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return !(month == 2 && day == 29 && !leap);
}

// Two or three digit groups separated by colons, minutes and seconds below
// 60, hours within TIME's range.
bool is_clock_time(std::string_view value) {
  long g[3];
  int count = 0;
  if (!read_digit_groups(value, ':', 3, g, &count) || count < 2) return false;
  for (int i = 1; i < count; ++i) {
    if (g[i] > 59) return false;
  }
  return g[0] <= 838;
}

size_t varchar_length(const column_type& type) {
  return static_cast<size_t>(std::stoul(type.text.substr(8)));
}

bool is_varchar(const column_type& type) {
  return type.kind == type_kind::VARCHAR && type.text.rfind("VARCHAR(", 0) == 0;
}

// Bytes a column takes in MariaDB's row size count; generous for the
// fixed-size types so the row is never underestimated.
size_t row_bytes(const column_type& type) {
  if (is_varchar(type)) return 4 * varchar_length(type) + 2;
  switch (type.kind) {
    case type_kind::VARCHAR: return 12;  // TEXT and MEDIUMTEXT: a pointer
    case type_kind::FLOAT: return 32;
    default: return 8;
  }
}

// The most bytes a value can take in an INSERT row: every byte escaped, in
// quotes, or NULL.
size_t render_room(std::string_view value) {
  return 2 * value.size() + 4;
}

void replace_in(char* begin, char* end, char from, char to) {
  std::replace(begin, end, from, to);
}

// Writes the value as `append_value` says at `out`, which has room for
// `render_room(value)` bytes; returns the end and sets `*fits`.
char* write_value(const column_type& type, std::string_view value, char* out,
                  bool* fits) {
  *fits = true;
  if (is_null_form(value)) {
    std::memcpy(out, "NULL", 4);
    return out + 4;
  }
  number_shape shape;
  char* end;
  switch (type.kind) {
    case type_kind::DATE:
      // Escapes add no points: every point written is one of the value's.
      end = write_quoted_text(value, out);
      replace_in(out, end, '.', '-');
      *fits = is_calendar_date(value);
      return end;
    case type_kind::TIME:
      *fits = is_clock_time(value);
      return write_quoted_text(value, out);
    case type_kind::VARCHAR:
      return write_quoted_text(value, out);
    case type_kind::FLOAT:
      // A comma is written as a point, in a number and in text alike.
      if (!read_number_shape(value, &shape)) {
        end = write_quoted_text(value, out);
        replace_in(out, end, ',', '.');
        *fits = false;
        return end;
      }
      std::memcpy(out, value.data(), value.size());
      if (shape.separator == ',') out[shape.integer_digits + (value[0] == '-')] = '.';
      return out + value.size();
    case type_kind::INT:
    case type_kind::BIGINT:
    case type_kind::BOOLEAN:
      if (!read_number_shape(value, &shape) || shape.separator == ',') {
        *fits = false;
        return write_quoted_text(value, out);
      }
      // A fraction would be rounded away.
      *fits = shape.separator == 0;
      std::memcpy(out, value.data(), value.size());
      return out + value.size();
  }
  return out;
}

// The script's table block writer for the rows of one table.
class row_writer : public table_visitor {
 public:
  row_writer(script_file& fki, const std::vector<column_type>& tipus,
             std::string insert_line, bool generated_key)
      : fki_(fki),
        tipus_(tipus),
        insert_line_(std::move(insert_line)),
        generated_key_(generated_key),
        misfits_(tipus.size()) {}

  void header(const std::vector<std::string_view>&) override {}

  // Writes the row straight into the script, after the line end of the
  // row before. Whether that row ends the statement (";" and a new INSERT
  // line) or not (",") is known once this row's length is.
  void record(const std::vector<std::string_view>& values) override {
    ++ordinal_;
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
    fki_.commit(out);
  }

  void finish() {
    if (!open_statement_) return;
    fki_.write(";");
    fki_.end_line();
  }

  struct misfit {
    size_t count = 0;
    std::string first;
  };
  const std::vector<misfit>& misfits() const { return misfits_; }

 private:
  script_file& fki_;
  const std::vector<column_type>& tipus_;
  std::string insert_line_;
  bool generated_key_;
  std::vector<misfit> misfits_;
  size_t ordinal_ = 0;
  size_t statement_bytes_ = 0;
  bool open_statement_ = false;
};

// Collects the header and the column types of a source file.
class table_analysis : public table_visitor {
 public:
  void header(const std::vector<std::string_view>& mezok) override {
    mezok_.assign(mezok.begin(), mezok.end());
    inference_ = std::make_unique<type_inference>(mezok.size());
  }
  void record(const std::vector<std::string_view>& values) override {
    inference_->observe(values);
  }
  std::vector<std::string>& mezok() { return mezok_; }
  const type_inference& inference() const { return *inference_; }

 private:
  std::vector<std::string> mezok_;
  std::unique_ptr<type_inference> inference_;
};

void warn(console& io, const std::string& text) {
  io.out << " Figyelem: " << text << '\n';
}

// Names MariaDB refuses: empty, ending with a space, too long, repeated.
void warn_about_names(console& io, const std::string& table,
                      const std::vector<std::string>& mezok,
                      const std::vector<converted_table>& earlier) {
  const std::string refused = ", a MariaDB nem fogadja el.";
  if (table.empty()) warn(io, "a tábla neve üres" + refused);
  if (!table.empty() && table.back() == ' ') {
    warn(io, "a(z) " + quote_identifier(table) + " tábla neve szóközre végződik" + refused);
  }
  if (code_point_count(table) > longest_name) {
    warn(io, "a(z) " + quote_identifier(table) +
                 " tábla neve hosszabb 64 karakternél" + refused);
  }
  for (const converted_table& other : earlier) {
    if (!table.empty() && other.name == table) {
      warn(io, "a(z) " + quote_identifier(table) +
                   " tábla már szerepel a szkriptben" + refused);
      break;
    }
  }
  std::map<std::string, int> seen;
  for (size_t i = 0; i < mezok.size(); ++i) {
    const std::string& name = mezok[i];
    if (name.empty()) {
      warn(io, "a(z) " + std::to_string(i + 1) + ". mező neve üres" + refused);
      continue;
    }
    if (name.back() == ' ') {
      warn(io, "a(z) " + quote_identifier(name) +
                   " mező neve szóközre végződik" + refused);
    }
    if (code_point_count(name) > longest_name) {
      warn(io, "a(z) " + quote_identifier(name) +
                   " mező neve hosszabb 64 karakternél" + refused);
    }
    if (++seen[name] == 2) {
      warn(io, "a(z) " + quote_identifier(name) +
                   " mezőnév többször szerepel a táblában" + refused);
    }
  }
}

}  // namespace

bool append_value(const column_type& type, std::string_view value,
                  std::string* out) {
  size_t at = out->size();
  out->resize(at + render_room(value));
  bool fits;
  char* end = write_value(type, value, out->data() + at, &fits);
  out->resize(static_cast<size_t>(end - out->data()));
  return fits;
}

std::string render_value(const column_type& type, std::string_view value) {
  std::string out;
  append_value(type, value, &out);
  return out;
}

void fit_row_size(std::vector<column_type>* tipus) {
  for (column_type& type : *tipus) {
    if (is_varchar(type) && varchar_length(type) > longest_varchar) {
      type.text = "MEDIUMTEXT";
    }
  }
  for (;;) {
    size_t total = (tipus->size() + 7) / 8;
    for (const column_type& type : *tipus) total += row_bytes(type);
    if (total <= row_size_limit) return;
    column_type* longest = nullptr;
    for (column_type& type : *tipus) {
      if (is_varchar(type) &&
          (longest == nullptr || varchar_length(type) > varchar_length(*longest))) {
        longest = &type;
      }
    }
    if (longest == nullptr) return;
    longest->text = "TEXT";
  }
}

std::string upper_case(std::string_view text) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  unicode.toUpper(icu::Locale::getRoot());
  std::string upper;
  unicode.toUTF8String(upper);
  return upper;
}

namespace {

// The column lines of the CREATE TABLE statement and its closing line.
void write_columns(script_file& fki, const key_table& table) {
  for (size_t i = 0; i < table.mezok.size(); ++i) {
    std::string line = quote_identifier(table.mezok[i]) + " " + table.tipus[i].text;
    if (table.tipus[i].kind == type_kind::VARCHAR) {
      line += " COLLATE utf8mb4_hungarian_ci DEFAULT NULL";
    }
    if (i + 1 < table.mezok.size()) line += ',';
    fki.write_line(line);
  }
  fki.write_line(") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;");
}

// The line that starts every INSERT statement of the table.
std::string insert_line(const key_table& table) {
  std::string columns;
  for (const std::string& name : table.mezok) {
    if (!columns.empty()) columns += ',';
    columns += quote_identifier(name);
  }
  return "INSERT INTO " + quote_identifier(table.name) + " (" + columns + ") VALUES";
}

// The table's summary on the console: its field names and their types.
void write_summary(console& io, const key_table& table, const std::string& upper) {
  std::string mezolista;
  for (const std::string& name : table.mezok) {
    if (&name != &table.mezok.front()) mezolista += ',';
    mezolista += name;
  }
  write_separator(io);
  io.out << ' ' << color::green << upper << color::reset << " adatmezői..: "
         << color::yellow << mezolista << color::reset << '\n';
  io.out << ' ' << color::green << upper << color::reset << " adattípusok: ";
  for (const column_type& type : table.tipus) {
    io.out << color::yellow << type.text << color::reset << ',';
  }
  io.out << '\n';
}

// Converts one source file; see table_definition.
pass_result convert_table(console& io, conversion_state& state,
                          const std::string& entry) {
  std::string path = state.hely + entry;
  std::string err;
  std::string encoding;
  table_analysis analysis;
  if (!read_detected_table(path, &encoding, analysis, &err)) {
    io.out << " Hiba: " << err << '\n';
    return pass_result::abandoned;
  }
  key_table table;
  table.name = table_name_of(entry);
  table.mezok = std::move(analysis.mezok());
  table.tipus = analysis.inference().result();
  size_t records = analysis.inference().records();
  for (const column_stats& column : analysis.inference().columns()) {
    table.null_values.push_back(column.null_values);
    table.zero_values.push_back(column.zero_values);
  }
  std::string upper = upper_case(table.name);

  write_separator(io);
  io.out << '\t' << color::green << color::bright << upper << color::reset
         << ' ' << color::yellow << "adattábla/forrásállomány feldolgozása"
         << color::reset << '\n';

  script_file& fki = state.fki;
  fki.write_line("CREATE TABLE " + quote_identifier(table.name) + " (");

  table.generated_key =
      state.plusz_kulcs > 0 &&
      std::any_of(state.plusz_kulcs_tables.begin(),
                  state.plusz_kulcs_tables.end(),
                  [&](const std::string& answer) { return names_file(answer, entry); });
  if (table.generated_key) {
    write_separator(io);
    io.out << " Kulcsmező neve: ";
    std::optional<std::string> nev = read_answer(io);
    if (!nev) return pass_result::input_ended;
    // Wide enough for the record count plus one: 9 records give INT(2).
    size_t digits = std::to_string(records + 1).size();
    std::string width = "(" + std::to_string(digits) + ")";
    column_type key = digits < 10 ? column_type{type_kind::INT, "INT" + width}
                                  : column_type{type_kind::BIGINT, "BIGINT" + width};
    table.mezok.insert(table.mezok.begin(), *nev);
    table.tipus.insert(table.tipus.begin(), key);
    table.null_values.insert(table.null_values.begin(), 0);
    table.zero_values.insert(table.zero_values.begin(), 0);
  }
  fit_row_size(&table.tipus);

  write_columns(fki, table);
  row_writer rows(fki, table.tipus, insert_line(table), table.generated_key);
  if (records > 0) {
    if (!visit_source_table(path, encoding, rows, &err)) {
      io.out << " Hiba: " << err << '\n';
      return pass_result::abandoned;
    }
    rows.finish();
  }

  write_summary(io, table, upper);
  warn_about_names(io, table.name, table.mezok, state.tables);
  const auto& misfits = rows.misfits();
  for (size_t i = 0; i < misfits.size(); ++i) {
    if (misfits[i].count == 0) continue;
    warn(io, "a(z) " + quote_identifier(table.mezok[i]) + " mező " +
                 std::to_string(misfits[i].count) + " értéke nem illik a(z) " +
                 table.tipus[i].text + " típushoz (az első: " +
                 quote_text(misfits[i].first) +
                 "), a MariaDB nem fogadja el a szkriptet.");
  }

  converted_table converted;
  pass_result keys = key_definition(io, state, table, &converted.primary_key);
  if (keys != pass_result::completed) return keys;
  converted.name = table.name;
  converted.tipus = table.tipus;
  state.osszmezok.push_back(table.mezok);
  state.tables.push_back(std::move(converted));
  return pass_result::completed;
}

}  // namespace

pass_result table_definition(console& io, conversion_state& state) {
  for (const std::string& entry : state.tablak) {
    pass_result result = convert_table(io, state, entry);
    if (result != pass_result::completed) return result;
  }
  pass_result relations = relation_definition(io, state);
  if (relations != pass_result::completed) return relations;
  std::string err;
  if (!state.fki.close(&err)) {
    io.out << " Hiba: " << err << '\n';
    return pass_result::abandoned;
  }
  return pass_result::completed;
}

}  // namespace vornal
