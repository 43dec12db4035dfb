#include "source/types.h"

#include <algorithm>

#include "source/reader.h"
#include "util/text.h"

namespace vornal {

namespace {

bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_boolean_value(std::string_view value) {
  if (value.empty() || is_filler(value) || value == "-1" || value == "+1") return true;
  bool seen_one = false;
  for (char c : value) {
    if (c == '0') {
      if (seen_one) return false;
    } else if (c == '1' && !seen_one) {
      seen_one = true;
    } else {
      return false;
    }
  }
  return true;
}

size_t count_of(std::string_view text, char c) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), c));
}

column_type varchar(size_t m) {
  return varchar_type(m);
}

// MariaDB's DECIMAL holds at most 65 digits, 38 of them after the point.
constexpr size_t most_decimal_digits = 65;
constexpr size_t most_decimal_scale = 38;

// A number with a decimal separator: an exact DECIMAL, sized from every
// number of the column, so that each of them fits as written.
column_type decimal_number(const column_stats& stats) {
  size_t b = stats.most_fraction_digits;
  size_t a = std::max<size_t>(b + stats.most_integer_digits, 1);
  if (a <= most_decimal_digits && b <= most_decimal_scale) {
    return fractional_type(type_kind::DECIMAL, a, b);
  }
  // No number type holds it exactly: the values are kept as written, as
  // text.
  return varchar(stats.most_length);
}

bool is_group_separator(std::string_view rest, size_t* length) {
  if (!rest.empty() && rest[0] == ' ') {
    *length = 1;
  } else if (rest.substr(0, 2) == "\xC2\xA0") {
    *length = 2;
  } else if (rest.substr(0, 3) == "\xE2\x80\xAF") {
    *length = 3;
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::string_view trim_value(std::string_view value) {
  if (starts_plainly(value) && ends_plainly(value)) return value;
  for (;;) {
    // Trimming in one go is not enough, since trim_line can uncover a tab: tab, space, tab, 5
    // needs two rounds, and a third that takes nothing ends the loop.
    size_t size = value.size();
    while (!value.empty() && value.front() == '\t') value.remove_prefix(1);
    while (!value.empty() && value.back() == '\t') value.remove_suffix(1);
    value = trim_line(value);
    if (value.size() == size) return value;
  }
}

size_t null_count(const column_stats& stats, const column_type& type) {
  return stats.null_values + (is_text(type.kind) ? 0 : stats.blank_values);
}

std::string type_text(const column_type& type) {
  auto sized = [](const char* name, size_t n) {
    return std::string(name) + "(" + std::to_string(n) + ")";
  };
  auto fraction = [&](const char* name) {
    return std::string(name) + "(" + std::to_string(type.precision) + "," +
           std::to_string(type.scale) + ")";
  };
  switch (type.kind) {
    case type_kind::INT: return sized("INT", type.length);
    case type_kind::BIGINT: return sized("BIGINT", type.length);
    case type_kind::FLOAT: return fraction("FLOAT");
    case type_kind::DOUBLE: return fraction("DOUBLE");
    case type_kind::DECIMAL: return fraction("DECIMAL");
    case type_kind::VARCHAR: return sized("VARCHAR", type.length);
    case type_kind::TEXT: return "TEXT";
    case type_kind::MEDIUMTEXT: return "MEDIUMTEXT";
    case type_kind::LONGTEXT: return "LONGTEXT";
    case type_kind::DATE: return "DATE";
    case type_kind::TIME: return "TIME";
    case type_kind::DATETIME: return "DATETIME";
    case type_kind::BOOLEAN: return "BOOLEAN";
  }
  return "";
}

bool is_integer(type_kind kind) {
  return kind == type_kind::INT || kind == type_kind::BIGINT;
}

bool is_text(type_kind kind) {
  return kind == type_kind::VARCHAR || kind == type_kind::TEXT ||
         kind == type_kind::MEDIUMTEXT || kind == type_kind::LONGTEXT;
}

column_type int_type(size_t width) {
  return column_type{type_kind::INT, width, 0, 0};
}

column_type bigint_type(size_t width) {
  return column_type{type_kind::BIGINT, width, 0, 0};
}

column_type varchar_type(size_t length) {
  return column_type{type_kind::VARCHAR, length, 0, 0};
}

column_type fractional_type(type_kind kind, size_t precision, size_t scale) {
  return column_type{kind, 0, precision, scale};
}

column_type plain_type(type_kind kind) {
  return column_type{kind, 0, 0, 0};
}

bool read_digit_groups(std::string_view value, char separator, int most,
                       long* groups, int* count) {
  int n = 0;
  long number = 0;
  size_t digits = 0;
  for (size_t i = 0; i <= value.size(); ++i) {
    if (i == value.size() || value[i] == separator) {
      // Refuses an empty group (an empty value, 1..2 or a separator at the end), and checks the
      // room before writing, so `groups` needs no more than `most` entries. After a refusal
      // `groups` may be partly filled and `*count` is untouched.
      if (digits == 0 || n == most) return false;
      groups[n++] = number;
      number = 0;
      digits = 0;
      continue;
    }
    char c = value[i];
    if (!is_ascii_digit(c)) return false;
    // The tenth digit and those after it set the cap instead of multiplying, so `number` cannot
    // overflow even a 32-bit long.
    number = ++digits > 9 ? 999999999 : number * 10 + (c - '0');
  }
  *count = n;
  return true;
}

bool read_grouped_number(std::string_view value, number_shape* shape) {
  size_t p = 0, n = value.size();
  if (p < n && value[p] == '-') ++p;
  size_t first = p;
  while (p < n && p - first < 4 && is_ascii_digit(value[p])) ++p;
  size_t digits = p - first;
  if (digits == 0 || digits > 3 || value[first] == '0') return false;
  std::string_view separator;
  size_t groups = 0;
  for (size_t length; p < n && is_group_separator(value.substr(p), &length); ++groups) {
    std::string_view here = value.substr(p, length);
    if (groups > 0 && here != separator) return false;
    separator = here;
    p += length;
    if (n - p < 3 || !is_ascii_digit(value[p]) || !is_ascii_digit(value[p + 1]) ||
        !is_ascii_digit(value[p + 2])) {
      return false;
    }
    p += 3;
    digits += 3;
    if (p < n && is_ascii_digit(value[p])) return false;
  }
  if (groups == 0) return false;
  char decimal = 0;
  size_t fraction = 0;
  if (p < n && (value[p] == '.' || value[p] == ',')) {
    decimal = value[p++];
    while (p < n && is_ascii_digit(value[p])) ++p, ++fraction;
  }
  if (p != n) return false;
  shape->separator = decimal;
  shape->integer_digits = digits;
  shape->fraction_digits = fraction;
  shape->grouped = true;
  return true;
}

char* write_plain_number(std::string_view value, char* out) {
  for (char c : value) {
    if (is_ascii_digit(c) || c == '-') {
      *out++ = c;
    } else if (c == ',' || c == '.') {
      *out++ = '.';
    }
  }
  return out;
}

bool read_date(std::string_view v, date_parts* date) {
  auto digit = [&v](size_t i) { return i < v.size() && is_ascii_digit(v[i]); };
  if (is_full_date_form(v)) {
    auto two = [&v](size_t i) { return (v[i] - '0') * 10L + (v[i + 1] - '0'); };
    *date = date_parts{two(0) * 100 + two(2), two(5), two(8)};
    return true;
  }
  if (v.size() < 8 || !digit(0) || !digit(1) || !digit(2) || !digit(3)) return false;
  char separator = v[4];
  if (separator != '.' && separator != '-') return false;
  bool spaced = separator == '.' && v[5] == ' ';
  size_t p = 5 + (spaced ? 1 : 0);
  auto group = [&](long* number) {
    size_t start = p;
    *number = 0;
    while (digit(p) && p - start < 3) *number = *number * 10 + (v[p++] - '0');
    return p - start >= 1 && p - start <= 2;
  };
  long month = 0, day = 0;
  if (!group(&month) || p >= v.size() || v[p++] != separator) return false;
  if (spaced && (p >= v.size() || v[p++] != ' ')) return false;
  if (!group(&day)) return false;
  if (separator == '.' && p < v.size() && v[p] == '.') ++p;
  if (p != v.size()) return false;
  *date = date_parts{(v[0] - '0') * 1000L + (v[1] - '0') * 100 + (v[2] - '0') * 10 + (v[3] - '0'),
                     month, day};
  return true;
}

bool is_date_form(std::string_view value) {
  date_parts date;
  return read_date(value, &date);
}

bool read_datetime(std::string_view value, datetime_parts* parts) {
  size_t space = value.rfind(' ');
  if (space == std::string_view::npos || !read_date(value.substr(0, space), &parts->date)) {
    return false;
  }
  std::string_view time = value.substr(space + 1);
  long groups[3] = {0, 0, 0};
  int count = 0;
  if (time.size() > 8 || !read_digit_groups(time, ':', 3, groups, &count) || count < 2) {
    return false;
  }
  // One or two digits in each group: the longest form is hh:mm:ss.
  for (size_t i = 0, digits = 0; i <= time.size(); ++i) {
    if (i == time.size() || time[i] == ':') {
      digits = 0;
    } else if (++digits > 2) {
      return false;
    }
  }
  parts->hour = groups[0];
  parts->minute = groups[1];
  parts->second = count == 3 ? groups[2] : 0;
  return true;
}

bool is_datetime_form(std::string_view value) {
  datetime_parts parts;
  return read_datetime(value, &parts);
}

bool is_digit_groups(std::string_view value, char separator, int count) {
  long groups[3];
  int found = 0;
  // `groups` has three places, hence the limit on `count` before the reading; read_digit_groups
  // accepts fewer groups too, so the number found is compared.
  return count <= 3 && read_digit_groups(value, separator, count, groups, &found) &&
         found == count;
}

bool is_time_form(std::string_view value) {
  if (is_short_time_form(value)) return true;
  if (value.empty() || !is_ascii_digit(value[0])) return false;
  long groups[3];
  int count = 0;
  return read_digit_groups(value, ':', 3, groups, &count) && count >= 2;
}

namespace {

// Adds one value to the column's statistics; inlined into the loop over a
// record's values.
__attribute__((always_inline)) inline void observe_one(column_stats& stats, std::string_view value) {
  size_t size = value.size();
  if (size > stats.most_bytes) stats.most_bytes = size;
  // A value of no more bytes than the longest has characters cannot be
  // longer than it: most values are never counted.
  if (size > stats.most_length) {
    stats.most_length = std::max(stats.most_length, code_point_count(value));
  }
  std::string_view core = value_core(value);
  if (!stats.has_candidate || core.size() > stats.candidate_length) {
    size_t length = code_point_count(core);
    if (!stats.has_candidate || length > stats.candidate_length) {
      stats.candidate.assign(core);
      stats.candidate_length = length;
      stats.has_candidate = true;
    }
  }
  if (size == 0 || is_filler(value)) {
    ++stats.null_values;  // NULL: no number, a boolean value and a date
    return;
  }
  if (core.empty()) {
    ++stats.blank_values;  // NULL in a column that is not text
    return;
  }
  value = core;
  std::string_view number = value[0] == '+' ? without_plus(value) : value;
  char c = number[0];
  number_shape shape;
  // A digit, '-', '.' or ',': from ',' to '9', but '/'. Groups are looked
  // for only while the column may still be one of numbers: a date or a
  // time column is told from its first value.
  if (static_cast<unsigned char>(c - ',') < 14 && c != '/' &&
      (read_number_shape(number, &shape) ||
       (stats.number_values && read_grouped_number(number, &shape)))) {
    stats.most_integer_digits = std::max(stats.most_integer_digits, shape.integer_digits);
    stats.most_fraction_digits = std::max(stats.most_fraction_digits, shape.fraction_digits);
    stats.has_number = true;
    if (shape.separator != 0) stats.fraction_values = true;
    if (has_leading_zero(number, shape)) stats.leading_zero = true;
  } else {
    stats.number_values = false;
  }
  if (stats.date_values && !is_full_date_form(value) && !is_date_form(value)) {
    stats.date_values = false;
  }
  if (stats.datetime_values && !is_datetime_form(value)) stats.datetime_values = false;
  if (stats.time_values && !is_short_time_form(value) && !is_time_form(value)) {
    stats.time_values = false;
  }
  if (stats.boolean_values && !is_boolean_value(value)) {
    stats.boolean_values = false;
  }
}

}  // namespace

void merge_stats(column_stats& stats, const column_stats& later) {
  stats.most_bytes = std::max(stats.most_bytes, later.most_bytes);
  stats.most_length = std::max(stats.most_length, later.most_length);
  stats.blank_values += later.blank_values;
  if (later.has_candidate &&
      (!stats.has_candidate || later.candidate_length > stats.candidate_length)) {
    stats.candidate = later.candidate;
    stats.candidate_length = later.candidate_length;
    stats.has_candidate = true;
  }
  stats.most_integer_digits = std::max(stats.most_integer_digits, later.most_integer_digits);
  stats.most_fraction_digits = std::max(stats.most_fraction_digits, later.most_fraction_digits);
  stats.has_number = stats.has_number || later.has_number;
  stats.boolean_values = stats.boolean_values && later.boolean_values;
  stats.leading_zero = stats.leading_zero || later.leading_zero;
  stats.number_values = stats.number_values && later.number_values;
  stats.fraction_values = stats.fraction_values || later.fraction_values;
  stats.date_values = stats.date_values && later.date_values;
  stats.datetime_values = stats.datetime_values && later.datetime_values;
  stats.time_values = stats.time_values && later.time_values;
  stats.null_values += later.null_values;
}

namespace {

// The type of an integer candidate `v` of the form `shape`: its width the
// candidate's digits and minus, or the column's most digits where they are
// more; a number of 19 digits or more is text.
column_type integer_type(const column_stats& stats, std::string_view v,
                         const number_shape& shape) {
  size_t width = std::max(shape.integer_digits + (v[0] == '-' ? 1 : 0),
                          stats.most_integer_digits);
  if (stats.most_integer_digits <= 9) return int_type(width);
  if (stats.most_integer_digits <= 18) return bigint_type(width);
  return varchar(stats.most_length);
}

// The type the candidate gives, the column's other numbers sizing a
// fraction and the column's dates deciding a DATE.
column_type candidate_type(const column_stats& stats) {
  const std::string& v = stats.candidate;
  size_t text = stats.most_length;  // a text column holds every value whole
  // MariaDB reads a year of fewer digits by its own rule (24.05.06 is
  // 2024, 69.01.01 is 2069), and a version number (10.11.6) as a date:
  // only four-digit years make a date.
  if (is_date_form(v)) return stats.date_values ? plain_type(type_kind::DATE) : varchar(text);
  if (is_datetime_form(v)) {
    return stats.datetime_values ? plain_type(type_kind::DATETIME) : varchar(text);
  }
  std::string_view number = without_plus(v);
  number_shape shape;
  if (read_number(number, &shape)) {
    if (shape.separator != 0) return decimal_number(stats);
    // 1, -1 or +1 in a column of 0 and 1 (and -1).
    bool one = number == "1" || number == "-1";
    if (one && stats.boolean_values) return plain_type(type_kind::BOOLEAN);
    return integer_type(stats, number, shape);
  }
  size_t colons = count_of(v, ':');
  if (colons == 1 || colons == 2) {
    // MariaDB would read another time from a value of another form.
    return stats.time_values ? plain_type(type_kind::TIME) : varchar(text);
  }
  return varchar(text);
}

}  // namespace

column_type infer_type(const column_stats& stats) {
  column_type type = candidate_type(stats);
  bool number = is_integer(type.kind) || type.kind == type_kind::BOOLEAN ||
                type.kind == type_kind::DECIMAL;
  if (!number) return type;
  // A number type would drop the zero, and MariaDB would refuse a value
  // that is no number (a lenient server would store another): text keeps
  // them as written.
  if (stats.leading_zero || !stats.number_values) return varchar(stats.most_length);
  // An integer type would round the fraction away.
  if (is_integer(type.kind) && stats.fraction_values) {
    return decimal_number(stats);
  }
  return type;
}

bool looks_like_record(const std::vector<std::string>& mezok,
                       const std::vector<column_type>& tipus) {
  for (size_t i = 0; i < mezok.size() && i < tipus.size(); ++i) {
    std::string_view name = value_core(mezok[i]);
    number_shape shape;
    switch (tipus[i].kind) {
      case type_kind::INT:
      case type_kind::BIGINT:
      case type_kind::BOOLEAN:
      case type_kind::FLOAT:
      case type_kind::DOUBLE:
      case type_kind::DECIMAL:
        // Any number: "1,5" or "+5" over an integer column is a value that
        // the column cannot hold as it is, not a name.
        if (read_number(without_plus(name), &shape)) return true;
        break;
      case type_kind::DATE:
      case type_kind::DATETIME:
        if (is_date_form(name) || is_datetime_form(name)) return true;
        break;
      case type_kind::TIME:
        if (is_time_form(name)) return true;
        break;
      default: break;
    }
  }
  return false;
}

type_inference::type_inference(size_t field_count) : columns_(field_count) {}

void type_inference::observe(const std::vector<std::string_view>& record) {
  ++records_;
  column_stats* column = columns_.data();
  const std::string_view* value = record.data();
  // Reads one value for each column without a check: `record` must have at least as many values as
  // there are columns.
  for (size_t i = 0, n = columns_.size(); i < n; ++i) observe_one(column[i], value[i]);
}

void type_inference::merge(const type_inference& later) {
  records_ += later.records_;
  for (size_t i = 0; i < columns_.size() && i < later.columns_.size(); ++i) {
    merge_stats(columns_[i], later.columns_[i]);
  }
}

std::vector<column_type> type_inference::result() const {
  std::vector<column_type> types;
  types.reserve(columns_.size());
  for (const column_stats& stats : columns_) {
    // Without records the candidate and the lengths are empty, and infer_type would give
    // VARCHAR(0).
    types.push_back(records_ == 0 ? varchar(255) : infer_type(stats));
  }
  return types;
}

}  // namespace vornal
