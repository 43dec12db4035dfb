// Column type inference: one MySQL column type per field, decided by the
// field's longest value (its candidate), with the column's other values
// consulted where the candidate alone would give a type too small to hold
// them, or one in which MariaDB would change a value in silence.
#ifndef VORNAL_SOURCE_TYPES_H
#define VORNAL_SOURCE_TYPES_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "util/text.h"

namespace vornal {

// The MySQL type of a column. The three number kinds with a fraction
// (FLOAT, DOUBLE, DECIMAL) are written alike (the inference gives DECIMAL
// alone: FLOAT and DOUBLE keep a binary fraction, not the decimal one),
// and so are the four text kinds (VARCHAR, TEXT, MEDIUMTEXT, LONGTEXT);
// BIGINT is written as INT is.
enum class type_kind {
  INT,
  BIGINT,
  FLOAT,
  DOUBLE,
  DECIMAL,
  VARCHAR,
  TEXT,
  MEDIUMTEXT,
  LONGTEXT,
  DATE,
  TIME,
  DATETIME,
  BOOLEAN,
};

struct column_type {
  type_kind kind = type_kind::VARCHAR;
  // INT and BIGINT: the display width; VARCHAR: the most characters.
  size_t length = 0;
  // FLOAT, DOUBLE and DECIMAL: the digits in all, and those after the point.
  size_t precision = 0;
  size_t scale = 0;

  bool operator==(const column_type&) const = default;
};

// The type as the script and the console show it: "INT(3)", "DECIMAL(3,2)",
// "VARCHAR(12)", "TEXT", "DATE", ...
std::string type_text(const column_type& type);

// INT and BIGINT.
bool is_integer(type_kind kind);
// VARCHAR, TEXT, MEDIUMTEXT and LONGTEXT: the kinds with a collation.
bool is_text(type_kind kind);

// The types of each kind, by their numbers.
column_type int_type(size_t width);
column_type bigint_type(size_t width);
column_type varchar_type(size_t length);
column_type fractional_type(type_kind kind, size_t precision, size_t scale);
column_type plain_type(type_kind kind);  // no numbers: TEXT, DATE, ...

// The value without the white space around it (trim_line's, and tabs). A
// number, date, time or boolean column holds this much of a value, as
// MariaDB reads one: ` 12 ` is 12, and a value of nothing but spaces is
// missing (NULL). A text column holds the value as written.
std::string_view trim_value(std::string_view value);

// trim_value, at once for the common value that starts and ends with a
// printable ASCII character. Inline: it runs for nearly every value.
__attribute__((always_inline)) inline std::string_view value_core(std::string_view value) {
  if (value.empty()) return value;
  if (is_printable_ascii(value.front()) && is_printable_ascii(value.back())) return value;
  return trim_value(value);
}

// What the inference keeps of one column while the records go by.
struct column_stats {
  // The value whose core (value_core) is the longest, that core, the
  // earliest on a tie: it decides the column's kind.
  std::string candidate;
  size_t candidate_length = 0;  // in code points
  size_t most_length = 0;       // the longest value as written, in code points
  size_t most_bytes = 0;        // the longest value in bytes
  bool has_candidate = false;
  // Over the values that have a number's form (read_number: an optional
  // sign, ASCII digits with at most one "." or ",", the integer digits
  // perhaps in groups): the most digits before and after the separator.
  size_t most_integer_digits = 0;
  size_t most_fraction_digits = 0;
  bool has_number = false;
  // Whether every value is empty, `filler_value`, 0, 1, -1 or +1.
  bool boolean_values = true;
  // Whether a value is a number with a leading zero (see
  // has_leading_zero): a number type would drop it.
  bool leading_zero = false;
  // Whether every value is empty, `filler_value`, blank or a number (see
  // read_number; a plus sign before it is taken): a number type takes no
  // other value as written.
  bool number_values = true;
  // Whether a number has a decimal separator: an integer type would round
  // it.
  bool fraction_values = false;
  // Whether every value is empty, `filler_value` or a date with a
  // four-digit year (see is_date_form).
  bool date_values = true;
  // Whether every value is empty, `filler_value` or a date with a time
  // (see is_datetime_form).
  bool datetime_values = true;
  // Whether every value is empty, `filler_value` or a time of two or three
  // groups of digits (see is_time_form).
  bool time_values = true;
  // How many values are empty or `filler_value` (NULL in the table): none
  // can be in a key.
  size_t null_values = 0;
  // How many values are nothing but spaces: NULL too in a column of a
  // number, date, time or boolean kind, and text as written in a text one.
  size_t blank_values = 0;
};

// How many values of the column are NULL once it has the type `type`.
size_t null_count(const column_stats& stats, const column_type& type);

// Adds the statistics of the values that come after those of `stats`, as
// if they had been observed one by one: the earlier candidate stays on a
// tie.
void merge_stats(column_stats& stats, const column_stats& later);

// The type of a column from its statistics: the candidate's type, except
// that a column with a leading zero, or with a value that is no number, is
// text rather than a number; a signed number is a number (-12 is INT(3));
// a column of fractions, or an integer column with a fraction among its
// numbers, is an exact DECIMAL with the digits and decimals its numbers
// need, and text where MariaDB's DECIMAL cannot hold them (over 65 digits
// or 38 decimals); a column is a DATE only when every value is a date with
// a four-digit year (read_date), a DATETIME only when every value is one
// with a time (read_datetime), and a TIME only when every value has a
// time's form. So every value arrives as written.
column_type infer_type(const column_stats& stats);

// A value with a number's form: an optional leading minus, then ASCII digits
// with at most one "." or "," among them, and at least one digit; or such a
// number with its integer digits grouped by three (read_grouped_number).
struct number_shape {
  char separator = 0;  // '.', ',' or 0 when there is none
  size_t integer_digits = 0;
  size_t fraction_digits = 0;
  bool grouped = false;  // the integer digits are grouped by three
};

// Whether `value` has a number's form without groups; fills `*shape` when
// it has. Always inline: it runs for nearly every value of a table, and a
// call would cost more than the reading.
__attribute__((always_inline)) inline bool read_number_shape(std::string_view value, number_shape* shape) {
  const char* p = value.data();
  const char* end = p + value.size();
  if (p < end && *p == '-') ++p;
  const char* digits = p;
  while (p < end && static_cast<unsigned>(*p - '0') < 10) ++p;
  size_t integer_digits = static_cast<size_t>(p - digits);
  char separator = 0;
  size_t fraction_digits = 0;
  if (p < end && (*p == '.' || *p == ',')) {
    separator = *p++;
    digits = p;
    while (p < end && static_cast<unsigned>(*p - '0') < 10) ++p;
    fraction_digits = static_cast<size_t>(p - digits);
  }
  if (p != end || integer_digits + fraction_digits == 0) return false;
  shape->separator = separator;
  shape->integer_digits = integer_digits;
  shape->fraction_digits = fraction_digits;
  shape->grouped = false;
  return true;
}

// Whether `value` is a number whose integer digits are written in groups
// of three, as Hungarian spreadsheets and users write thousands: an
// optional minus, one to three digits (the first not 0), then one or more
// groups of a separator and three digits, the separator one U+00A0, one
// U+202F or one space, the same throughout; then optionally a "." or ","
// and digits ("12 500", "-1 234 567,5"; not "1 200 Ft", "12 50" or
// "012 500"). Fills `*shape` with the digits, the separators not counted.
bool read_grouped_number(std::string_view value, number_shape* shape);

// Whether `value` is a number a number column takes as that number: of
// read_number_shape's form, or of read_grouped_number's.
inline bool read_number(std::string_view value, number_shape* shape) {
  return read_number_shape(value, shape) || read_grouped_number(value, shape);
}

// The number without its group separators at `out`, which has room for
// value.size() bytes, a "," as a point: what MariaDB reads as the number
// of a value read_number accepts. Returns the end.
char* write_plain_number(std::string_view value, char* out);

// A number written with a plus sign, without it: MariaDB takes "+5" as 5
// (and "+2,5" as 2.5). Any other value, "+-5" and "+x" among them, is
// given as it is. Inline: the types, the rows and the keys ask it of every
// number.
__attribute__((always_inline)) inline std::string_view without_plus(std::string_view value) {
  number_shape shape;
  if (value.size() < 2 || value[0] != '+' || value[1] == '-' ||
      !read_number(value.substr(1), &shape)) {
    return value;
  }
  return value.substr(1);
}

// Whether the number of `shape` (read from `value`) has a leading zero that
// a number column drops: two or more digits before the separator, the
// first a 0 ("01", "007", "-01", "00,5"; not "0", "0,5" or ".5").
inline bool has_leading_zero(std::string_view value, const number_shape& shape) {
  return shape.integer_digits >= 2 && value[value[0] == '-' ? 1 : 0] == '0';
}

// A day as a date's form names it.
struct date_parts {
  long year = 0, month = 0, day = 0;
};

// Whether `value` is a date with a four-digit year, in one of the forms
// Hungarian users and spreadsheets write: the year, the month and the day
// of one or two digits each, separated by "." ("2023.05.01", "2024.5.4",
// "2024.01.05."), by ". " as Excel writes them ("2024. 01. 05."), the
// closing point optional after either, or by "-" ("2024-01-05"). Fills
// `*date`. Not "24.05.06" or "10.11.6", which MariaDB would read as other
// years, nor "2024.01-05".
bool read_date(std::string_view value, date_parts* date);

// Whether `value` has read_date's form: the script writes it as a DATE
// with its year as written.
bool is_date_form(std::string_view value);

// A date with a time of day, as the form names it.
struct datetime_parts {
  date_parts date;
  long hour = 0, minute = 0, second = 0;
};

// Whether `value` is a date of read_date's form, one space and a time of
// two or three groups of one or two ASCII digits separated by ":" ("2002.4.23
// 0:00:00", "2011.05.12 18:30", "2025. 01. 13. 7:42", "2024-01-05
// 08:30:00"). Fills `*parts`; a time without seconds has second 0.
bool read_datetime(std::string_view value, datetime_parts* parts);

// Whether `value` has read_datetime's form.
bool is_datetime_form(std::string_view value);

// Whether `value` is a date of the common form YYYY.MM.DD: is_date_form's
// form of ten characters, told at once. Inline: it runs for every value of
// a date column.
inline bool is_full_date_form(std::string_view v) {
  auto digit = [&v](size_t i) { return static_cast<unsigned>(v[i] - '0') < 10; };
  return v.size() == 10 && v[4] == '.' && v[7] == '.' && digit(0) && digit(1) && digit(2) &&
         digit(3) && digit(5) && digit(6) && digit(8) && digit(9);
}

// Whether `value` is a time of the common forms H:MM and HH:MM: one of
// is_time_form's forms, told at once. Inline: it runs for every value of a
// time column.
inline bool is_short_time_form(std::string_view v) {
  auto digit = [&v](size_t i) { return static_cast<unsigned>(v[i] - '0') < 10; };
  size_t n = v.size();
  return (n == 4 || n == 5) && v[n - 3] == ':' && digit(0) && digit(n - 4) && digit(n - 2) &&
         digit(n - 1);
}

// Whether `value` is a time in the form MariaDB reads as written: two or
// three groups of ASCII digits separated by ":" ("12:30", "8:5",
// "100:00:00"). MariaDB also takes "1.5", "5" or "123456" into a TIME
// column, as other times (00:00:01, 00:00:05, 12:34:56): a column with such
// a value stays text.
bool is_time_form(std::string_view value);

// Whether `value` is 1 to `most` non-empty groups of ASCII digits separated
// by `separator`; sets `*count` to their number and `groups[i]` to their
// values (a group of more than nine digits counts as 999999999).
bool read_digit_groups(std::string_view value, char separator, int most,
                       long* groups, int* count);

// Whether `value` is `count` non-empty groups of ASCII digits separated by
// `separator`.
bool is_digit_groups(std::string_view value, char separator, int count);

// Whether a first line of field names `mezok` reads as a record of a table
// of these types: a name has the form of a value of its column's kind where
// the column holds numbers (INT, BIGINT, FLOAT, DOUBLE, DECIMAL, BOOLEAN:
// any number, signed, with a fraction or grouped), dates, date-times or
// times. "1", "+5", "1,5", "2001.05.28" or "12:30" over such a column is a
// value, not a field's name.
bool looks_like_record(const std::vector<std::string>& mezok,
                       const std::vector<column_type>& tipus);

// Infers the types of a table whose records arrive one at a time.
class type_inference {
 public:
  explicit type_inference(size_t field_count);
  void observe(const std::vector<std::string_view>& record);
  // Adds what `later` observed of the records after these.
  void merge(const type_inference& later);
  size_t records() const { return records_; }
  // One type per field. A table without records has VARCHAR(255) fields.
  std::vector<column_type> result() const;
  // What was counted of each field.
  const std::vector<column_stats>& columns() const { return columns_; }

 private:
  std::vector<column_stats> columns_;
  size_t records_ = 0;
};

}  // namespace vornal

#endif  // VORNAL_SOURCE_TYPES_H
