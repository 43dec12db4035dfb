#include "script/values.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "script/writer.h"
#include "source/reader.h"

namespace vornal {

namespace {

bool is_null_form(std::string_view value) {
  return value.empty() || is_filler(value);
}

void replace_in(char* begin, char* end, char from, char to) {
  std::replace(begin, end, from, to);
}

// memcpy for the few bytes of most values, without a call: two copies of
// fixed size that overlap.
inline void copy_short(char* out, const char* p, size_t n) {
  if (n >= 8 && n <= 16) {
    std::memcpy(out, p, 8);
    std::memcpy(out + n - 8, p + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(out, p, 4);
    std::memcpy(out + n - 4, p + n - 4, 4);
  } else if (n < 4) {
    for (size_t i = 0; i < n; ++i) out[i] = p[i];
  } else {
    std::memcpy(out, p, n);
  }
}

int two_digits(const char* p) {
  return (p[0] - '0') * 10 + (p[1] - '0');
}

// Whether the year, month and day name a day MariaDB takes as a DATE.
bool is_calendar_day(long year, long month, long day) {
  if (year > 9999 || month > 12 || day > 31) return false;
  if (month == 0 || day == 0) return true;
  static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (day > days[month - 1]) return false;
  if (month != 2 || day != 29) return true;
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;  // a leap year
}

// is_calendar_date of a value of the form YYYY.MM.DD.
bool is_calendar_full_date(std::string_view v) {
  return is_calendar_day(two_digits(v.data()) * 100 + two_digits(v.data() + 2),
                         two_digits(v.data() + 5), two_digits(v.data() + 8));
}

// A VARCHAR of at most this many bytes stays in the page whole.
constexpr size_t longest_in_page_varchar = 255;
// What CREATE TABLE counts for a column that may be kept off the page: the
// 20-byte pointer and a length byte.
constexpr size_t off_page_bytes = 21;
// A value kept off the page leaves its pointer and two length bytes; one
// of at most 40 bytes is never moved.
constexpr size_t moved_value_bytes = 22;
constexpr size_t longest_kept_value = 40;

// A date of read_date's form written as MariaDB's 'yyyy-mm-dd', quoted;
// another value quoted with its points as dashes.
char* write_date(std::string_view value, char* out, bool* fits) {
  date_parts date;
  if (!read_date(value, &date)) {
    // Escapes add no points: every point written is one of the value's.
    char* end = write_quoted_text(value, out);
    replace_in(out, end, '.', '-');
    *fits = false;
    return end;
  }
  *fits = is_calendar_day(date.year, date.month, date.day);
  int n = std::snprintf(out, 13, "\"%04ld-%02ld-%02ld\"", date.year, date.month, date.day);
  return out + n;
}

// A date with a time of read_datetime's form written as MariaDB's
// 'yyyy-mm-dd hh:mm:ss', quoted; another value quoted as it is.
char* write_datetime(std::string_view value, char* out, bool* fits) {
  datetime_parts t;
  if (!read_datetime(value, &t)) {
    *fits = false;
    return write_quoted_text(value, out);
  }
  *fits = is_calendar_datetime(value);
  int n = std::snprintf(out, 22, "\"%04ld-%02ld-%02ld %02ld:%02ld:%02ld\"", t.date.year,
                        t.date.month, t.date.day, t.hour, t.minute, t.second);
  return out + n;
}

bool is_long_text(const column_type& type) {
  return is_text(type.kind) &&
         (type.kind != type_kind::VARCHAR || 4 * type.length > longest_in_page_varchar);
}

}  // namespace

size_t in_page_bytes(const column_type& type) {
  switch (type.kind) {
    case type_kind::VARCHAR:
      return 4 * type.length <= longest_in_page_varchar ? 4 * type.length + 1
                                                          : off_page_bytes;
    case type_kind::TEXT:
    case type_kind::MEDIUMTEXT:
    case type_kind::LONGTEXT: return off_page_bytes;
    case type_kind::INT:
    case type_kind::FLOAT: return 4;
    case type_kind::BIGINT:
    case type_kind::DOUBLE: return 8;
    case type_kind::DECIMAL: {
      // Nine digits in four bytes, the rest of each side in fewer.
      static const size_t rest[] = {0, 1, 1, 2, 2, 3, 3, 4, 4};
      size_t integer = type.precision - type.scale;
      return integer / 9 * 4 + rest[integer % 9] + type.scale / 9 * 4 + rest[type.scale % 9];
    }
    case type_kind::DATE:
    case type_kind::TIME: return 3;
    case type_kind::DATETIME: return 5;
    case type_kind::BOOLEAN: return 1;
  }
  return 8;
}

size_t in_page_size(const std::vector<column_type>& tipus) {
  size_t total = in_page_overhead + (tipus.size() + 7) / 8;
  for (const column_type& type : tipus) total += in_page_bytes(type);
  return total;
}

size_t value_in_page_bytes(const column_type& type, std::string_view value) {
  if (is_null_form(value)) return 0;
  if (!is_text(type.kind)) return in_page_bytes(type);
  if (is_long_text(type) && value.size() > longest_kept_value) return moved_value_bytes;
  return value.size() + 1;
}

size_t largest_in_page_row(const std::vector<column_type>& tipus) {
  size_t total = in_page_overhead + (tipus.size() + 7) / 8;
  for (const column_type& type : tipus) {
    total += is_long_text(type) ? longest_kept_value + 1 : in_page_bytes(type);
  }
  return total;
}

bool is_calendar_date(std::string_view value) {
  if (is_full_date_form(value)) return is_calendar_full_date(value);
  date_parts date;
  return read_date(value, &date) && is_calendar_day(date.year, date.month, date.day);
}

bool is_calendar_datetime(std::string_view value) {
  datetime_parts parts;
  return read_datetime(value, &parts) &&
         is_calendar_day(parts.date.year, parts.date.month, parts.date.day) &&
         parts.hour <= 23 && parts.minute <= 59 && parts.second <= 59;
}

bool is_zero_date(std::string_view value) {
  date_parts date;
  if (!read_date(value, &date)) {
    datetime_parts parts;
    if (!read_datetime(value, &parts)) return false;
    date = parts.date;
  }
  return date.month == 0 || date.day == 0;
}

bool is_clock_time(std::string_view value) {
  if (is_short_time_form(value)) return two_digits(value.data() + value.size() - 2) <= 59;
  // Otherwise the forms of is_time_form: two or three groups of digits.
  long g[3];
  int count = 0;
  if (!read_digit_groups(value, ':', 3, g, &count) || count < 2) return false;
  for (int i = 1; i < count; ++i) {
    if (g[i] > 59) return false;
  }
  return g[0] <= 838;
}

char* write_value(const column_type& type, std::string_view value, char* out,
                  bool* fits) {
  *fits = true;
  if (is_null_form(value)) {
    std::memcpy(out, "NULL", 4);
    return out + 4;
  }
  if (!is_text(type.kind)) {
    // A number, a date or a time is written without the spaces around it,
    // which MariaDB would pass over too; nothing but spaces is NULL.
    value = value_core(value);
    if (value.empty()) {
      std::memcpy(out, "NULL", 4);
      return out + 4;
    }
  }
  number_shape shape;
  bool plain;
  char* end;
  switch (type.kind) {
    case type_kind::DATE:
      if (is_full_date_form(value)) {
        out[0] = '"';
        std::memcpy(out + 1, value.data(), 10);
        out[5] = out[8] = '-';
        out[11] = '"';
        *fits = is_calendar_full_date(value);
        return out + 12;
      }
      return write_date(value, out, fits);
    case type_kind::DATETIME:
      return write_datetime(value, out, fits);
    case type_kind::TIME:
      *fits = is_clock_time(value);
      return write_quoted_text(value, out);
    case type_kind::VARCHAR:
    case type_kind::TEXT:
    case type_kind::MEDIUMTEXT:
    case type_kind::LONGTEXT:
      return write_quoted_text(value, out);
    case type_kind::FLOAT:
    case type_kind::DOUBLE:
    case type_kind::DECIMAL:
      if (value[0] == '+') value = without_plus(value);
      plain = read_number_shape(value, &shape);
      if (!plain && read_grouped_number(value, &shape)) return write_plain_number(value, out);
      // A comma is written as a point, in a number and in text alike.
      if (!plain) {
        end = write_quoted_text(value, out);
        replace_in(out, end, ',', '.');
        *fits = false;
        return end;
      }
      copy_short(out, value.data(), value.size());
      if (shape.separator == ',') out[shape.integer_digits + (value[0] == '-')] = '.';
      return out + value.size();
    case type_kind::INT:
    case type_kind::BIGINT:
    case type_kind::BOOLEAN:
      if (value[0] == '+') value = without_plus(value);
      plain = read_number_shape(value, &shape);
      if (!plain && read_grouped_number(value, &shape) && shape.separator == 0) {
        return write_plain_number(value, out);
      }
      if (!plain || shape.separator == ',') {
        *fits = false;
        return write_quoted_text(value, out);
      }
      // A fraction would be rounded away.
      *fits = shape.separator == 0;
      copy_short(out, value.data(), value.size());
      return out + value.size();
  }
  return out;
}

}  // namespace vornal
