// How one value is written into an INSERT row, by its column's type, and
// whether MariaDB will take it as a value of that type.
#ifndef VORNAL_SCRIPT_VALUES_H
#define VORNAL_SCRIPT_VALUES_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "source/types.h"

namespace vornal {

// The most bytes a rendered value can take: every byte escaped, in quotes,
// or NULL.
inline size_t render_room(std::string_view value) {
  return 2 * value.size() + 4;
}

// Writes one value as the script holds it at `out`, which has room for
// `render_room(value)` bytes, and returns the end: empty and `filler_value`
// as NULL; DATE as 'yyyy-mm-dd' and DATETIME as 'yyyy-mm-dd hh:mm:ss',
// quoted, from any of their forms (read_date, read_datetime); TIME and the
// text kinds quoted; a grouped number without its group separators; the
// fractional kinds with a comma as a point, INT, BIGINT and BOOLEAN as they
// are, when they have a number's form, and quoted otherwise. `*fits` is false when MariaDB will refuse the value as one of
// its type (a number written as text, a date or time that is not one).
char* write_value(const column_type& type, std::string_view value, char* out,
                  bool* fits);

// A date of read_date's form that names a day MariaDB takes as a DATE: a
// real calendar day, or one with month or day 0.
bool is_calendar_date(std::string_view value);

// A date with a time of read_datetime's form that MariaDB takes as a
// DATETIME: a day is_calendar_date takes, hours below 24, minutes and
// seconds below 60.
bool is_calendar_datetime(std::string_view value);

// A date of read_date's form, or a date with a time of read_datetime's,
// whose month or day is 0 (0000.00.00, 2024.00.10): a day MariaDB takes,
// and MySQL 8 in its default mode (NO_ZERO_DATE, NO_ZERO_IN_DATE) refuses.
bool is_zero_date(std::string_view value);

// Two or three groups of ASCII digits separated by colons that MariaDB takes
// as a TIME: minutes and seconds below 60, at most 838 hours.
bool is_clock_time(std::string_view value);

// What InnoDB keeps of a row in its page (DYNAMIC rows, 16 KiB pages), as
// MariaDB counts it: measured on 10.11, and asked again by the import tests.
//
// A row takes the record header and the hidden row id, transaction id and
// roll pointer (24 bytes), a NULL flag per column, and its columns. InnoDB
// refuses a row of more than `in_page_limit` bytes: CREATE TABLE counts
// every column at its most (in_page_bytes), and an INSERT the values
// (value_in_page_bytes).
inline constexpr size_t in_page_overhead = 24;
inline constexpr size_t in_page_limit = 8125;

// The bytes CREATE TABLE counts for a column: a VARCHAR of up to 255 bytes
// all of them and a length byte; a longer VARCHAR and every TEXT kind 21 (a
// 20-byte pointer and a length byte); the others their fixed size.
size_t in_page_bytes(const column_type& type);

// The bytes CREATE TABLE counts for a row of these columns, before a key
// is added (a primary key only makes the row smaller). ERROR 1118, "Row
// size too large (> 8126)", when it is over `in_page_limit`.
size_t in_page_size(const std::vector<column_type>& tipus);

// The least bytes a value takes in the page, once InnoDB has moved what it
// can off the page: NULL none; a fixed-size kind its size; a value of a
// VARCHAR of up to 255 bytes its bytes and a length byte; in a longer
// VARCHAR or a TEXT kind, a value of up to 40 bytes its bytes and a length
// byte, a longer one a 20-byte pointer and two length bytes.
size_t value_in_page_bytes(const column_type& type, std::string_view value);

// The most bytes a row of these columns can take in the page whatever its
// values: when it is within `in_page_limit`, no INSERT needs counting.
size_t largest_in_page_row(const std::vector<column_type>& tipus);

}  // namespace vornal

#endif  // VORNAL_SCRIPT_VALUES_H
