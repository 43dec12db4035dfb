// How one value is written into an INSERT row, by its column's type, and
// whether MariaDB will take it as a value of that type.
#ifndef VORNAL_SCRIPT_VALUES_H
#define VORNAL_SCRIPT_VALUES_H

#include <cstddef>
#include <string>
#include <string_view>

#include "source/types.h"

namespace vornal {

// How one value is written into the script: empty and `filler_value` as
// NULL; DATE with its points as dashes, quoted; TIME and the text kinds
// quoted; the fractional kinds with a comma as a point, INT, BIGINT and
// BOOLEAN as they are, when they have a number's form, and quoted otherwise.
std::string render_value(const column_type& type, std::string_view value);

// Appends the rendered value to `*out`. Returns false when the value does
// not fit its type, so that MariaDB will refuse it (a number written as
// text, a date or time that is not one).
bool append_value(const column_type& type, std::string_view value,
                  std::string* out);

// The most bytes a rendered value can take: every byte escaped, in quotes,
// or NULL.
inline size_t render_room(std::string_view value) {
  return 2 * value.size() + 4;
}

// Writes the value as `append_value` does at `out`, which has room for
// `render_room(value)` bytes; returns the end and sets `*fits`.
char* write_value(const column_type& type, std::string_view value, char* out,
                  bool* fits);

// Three groups of ASCII digits separated by points that name a day MariaDB
// takes as a DATE: a real calendar day, or one with month or day 0.
bool is_calendar_date(std::string_view value);

// Two or three groups of ASCII digits separated by colons that MariaDB takes
// as a TIME: minutes and seconds below 60, at most 838 hours.
bool is_clock_time(std::string_view value);

}  // namespace vornal

#endif  // VORNAL_SCRIPT_VALUES_H
