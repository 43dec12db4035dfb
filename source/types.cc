/*
 * Turns the values of a table's columns into MySQL column types, and tests single values for the
 * forms of dates, times and digit groups. type_inference::observe hands each column's value to
 * observe_one, which updates that column's column_stats; merge joins the statistics of two
 * stretches of records, and the later stretch must be the argument, because the earlier candidate
 * wins a tie. result then asks infer_type for each column: candidate_type picks a type from the
 * longest core, and the flags gathered over the other values may turn it into text or a fraction's
 * type.
 */
#include "source/types.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

#include "source/reader.h"
#include "util/text.h"

namespace vornal {

namespace {

bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}

// Whether the text is non-empty and every code point is a Unicode decimal
// digit.
bool unicode_digits_only(std::string_view text) {
  if (text.empty()) return false;
  const uint8_t* s = reinterpret_cast<const uint8_t*>(text.data());
  int32_t length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < length) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    // U8_NEXT moves i past the character and gives a negative c for malformed UTF-8, which is
    // refused. Digits of other scripts pass; read_number_shape takes ASCII digits only, so
    // infer_type later makes such a column text.
    if (c < 0 || u_charType(c) != U_DECIMAL_DIGIT_NUMBER) return false;
  }
  return true;
}

// Whether a text of Unicode decimal digits has the numeric value 1: zeros,
// then a single one at the end.
bool digits_value_is_one(std::string_view text) {
  const uint8_t* s = reinterpret_cast<const uint8_t*>(text.data());
  int32_t length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < length) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    int32_t digit = u_charDigitValue(c);
    // i already stands behind the 1, so this asks whether it was the last character: 001 is one,
    // 10 and 11 are not. Zeros alone leave the loop and give false.
    if (digit == 1) return i == length;
    if (digit != 0) return false;
  }
  return false;
}

bool is_boolean_value(std::string_view value) {
  if (value.empty() || is_filler(value) || value == "-1") return true;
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

// A number with a decimal separator: its size comes from every number of
// the column, so that each of them fits.
column_type decimal_number(const column_stats& stats) {
  size_t b = stats.most_fraction_digits;
  // The two maxima may come from different values: 123.4 and 0.25 give 3 digits before and 2 after
  // the separator, so FLOAT(5,2). At least 1 keeps the precision from being 0 when no value had a
  // number's form.
  size_t a = std::max<size_t>(b + stats.most_integer_digits, 1);
  if (a <= 7) return fractional_type(type_kind::FLOAT, a, b);
  if (a <= 15) return fractional_type(type_kind::DOUBLE, a, b);
  if (a <= 65 && b <= 30) return fractional_type(type_kind::DECIMAL, a, b);
  // No number type holds it: the values are kept as written, as text.
  return varchar(stats.most_length);
}

// Whether the candidate with its one `separator` replaced by a digit is all
// digits.
bool number_with_separator(std::string_view v, char separator) {
  std::string replaced(v);
  // Every separator is replaced, so the caller first makes sure there is just one. 2.5 becomes 205
  // and passes; 1,234.5 keeps its comma and fails. A lone point passes as 0, but observe_one finds
  // no number in it, and infer_type returns to text.
  std::replace(replaced.begin(), replaced.end(), separator, '0');
  return unicode_digits_only(replaced);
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

bool is_date_form(std::string_view value) {
  size_t n = value.size();
  if (is_full_date_form(value)) return true;
  // The length check comes first, so value[4] exists. 2024.5.4 has 8 characters and its second
  // point at 6, so the month is 6 - 5 = 1 digit long and the day 8 - 6 - 1 = 1.
  if (n < 8 || n > 10 || value[4] != '.') return false;
  for (size_t i = 0; i < 4; ++i) {
    if (!is_ascii_digit(value[i])) return false;
  }
  size_t point = value.find('.', 5);
  if (point == std::string_view::npos) return false;
  size_t month = point - 5, day = n - point - 1;
  return month >= 1 && month <= 2 && day >= 1 && day <= 2 &&
         is_digit_groups(value.substr(5), '.', 2);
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
  // Bytes are compared with characters here: UTF-8 never has fewer bytes than characters, so a
  // core of no more bytes cannot win and is not counted. The strict > below keeps the earliest on
  // a tie, and the first value becomes the candidate even when empty.
  if (!stats.has_candidate || core.size() > stats.candidate_length) {
    size_t length = code_point_count(core);
    if (!stats.has_candidate || length > stats.candidate_length) {
      stats.candidate.assign(core);
      stats.candidate_length = length;
      stats.has_candidate = true;
    }
  }
  // NULLs have already taken part in the lengths and the candidate above; leaving here keeps them
  // from clearing a flag.
  if (size == 0 || is_filler(value)) {
    ++stats.null_values;  // NULL: no number, a boolean value and a date
    return;
  }
  if (core.empty()) {
    ++stats.blank_values;  // NULL in a column that is not text
    return;
  }
  value = core;
  // Only the number test sees the value without its plus: +1 counts as a number but clears
  // `boolean_values`.
  std::string_view number = value[0] == '+' ? without_plus(value) : value;
  char c = number[0];
  number_shape shape;
  // A digit, '-', '.' or ',': from ',' to '9', but '/'.
  if (static_cast<unsigned char>(c - ',') < 14 && c != '/' && read_number_shape(number, &shape)) {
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
  // The strict > leaves a tie to `stats`, whose values came earlier. A `later` without values
  // changes nothing: its counts are 0, its flags about every value true and the others false.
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
  stats.time_values = stats.time_values && later.time_values;
  stats.null_values += later.null_values;
}

namespace {

// The type the candidate gives, the column's other numbers sizing a
// fraction and the column's dates deciding a DATE.
column_type candidate_type(const column_stats& stats) {
  const std::string& v = stats.candidate;
  size_t m = stats.candidate_length;  // the kind's own width
  size_t text = stats.most_length;    // a text column holds every value whole
  size_t points = count_of(v, '.');
  size_t commas = count_of(v, ',');
  size_t colons = count_of(v, ':');
  if (points == 1) {
    return number_with_separator(v, '.') ? decimal_number(stats) : varchar(text);
  }
  if (commas == 1) {
    return number_with_separator(v, ',') ? decimal_number(stats) : varchar(text);
  }
  if (points == 2 && is_digit_groups(v, '.', 3)) {
    // MariaDB reads a year of fewer digits by its own rule (24.05.06 is
    // 2024, 69.01.01 is 2069), and a version number (10.11.6) as a date.
    return stats.date_values ? plain_type(type_kind::DATE) : varchar(text);
  }
  if (unicode_digits_only(v)) {
    if (digits_value_is_one(v) && stats.boolean_values) {
      return plain_type(type_kind::BOOLEAN);
    }
    // Nine digits, at most 999999999, fit a 32-bit INT, and 18 fit a 64-bit BIGINT; ten or
    // nineteen might not.
    if (m <= 9) return int_type(m);
    if (m <= 18) {
      return bigint_type(m);
    }
    return varchar(text);
  }
  // Of the candidates with a sign, only this one gives a type other than text: a sign is no digit,
  // so -12 and -2.5 fail the tests above.
  if (v == "-1") {
    return stats.boolean_values ? plain_type(type_kind::BOOLEAN)
                                : int_type(2);
  }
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
                type.kind == type_kind::FLOAT || type.kind == type_kind::DOUBLE ||
                type.kind == type_kind::DECIMAL;
  if (!number) return type;
  // A number type would drop the zero, and MariaDB would refuse a value
  // that is no number (a lenient server would store another): text keeps
  // them as written.
  if (stats.leading_zero || !stats.number_values) return varchar(stats.most_length);
  // An integer type would round the fraction away.
  if (is_integer(type.kind) && stats.fraction_values) {
    // With 1234 and 2.5 the candidate 1234 gives INT(4), and this makes it FLOAT(5,1). BOOLEAN
    // needs no such step: a value with a separator has cleared `boolean_values`.
    return decimal_number(stats);
  }
  return type;
}

bool looks_like_record(const std::vector<std::string>& mezok,
                       const std::vector<column_type>& tipus) {
  // One field in its column's form is enough for true. Text columns are passed over, so a table of
  // text alone gives false.
  for (size_t i = 0; i < mezok.size() && i < tipus.size(); ++i) {
    std::string_view name = value_core(mezok[i]);
    number_shape shape;
    switch (tipus[i].kind) {
      case type_kind::INT:
      case type_kind::BIGINT:
      case type_kind::BOOLEAN:
        // Over an integer column 2.5 is no sign of a record; over a fraction's column both 2.5 and
        // 2 are.
        if (read_number_shape(name, &shape) && shape.separator == 0) return true;
        break;
      case type_kind::FLOAT:
      case type_kind::DOUBLE:
      case type_kind::DECIMAL:
        if (read_number_shape(name, &shape)) return true;
        break;
      case type_kind::DATE:
        if (is_date_form(name)) return true;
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
