// The conversion phase of a pass: one table block per source file (CREATE
// TABLE and INSERT statements), its summary on the console, its keys, then
// the relationships and the closing line.
#ifndef VORNAL_SCRIPT_TABLE_H
#define VORNAL_SCRIPT_TABLE_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "script/setup.h"
#include "source/types.h"

namespace vornal {

// The longest INSERT statement written, in bytes with its line ends: longer
// tables continue in further statements.
inline constexpr size_t insert_statement_limit = 1 << 20;

// How one value is written into an INSERT row: empty and `filler_value` as
// NULL; DATE with its points as dashes, quoted; TIME and VARCHAR quoted;
// FLOAT with a comma as a point, INT and BOOLEAN as they are, when they have
// a number's form, and quoted otherwise.
std::string render_value(const column_type& type, std::string_view value);

// Appends the rendered value to `*out`. Returns false when the value does
// not fit its type, so that MariaDB will refuse it (a number written as
// text, a date or time that is not one).
bool append_value(const column_type& type, std::string_view value,
                  std::string* out);

// The type texts of a table's VARCHAR columns, adjusted to MariaDB's limits:
// a VARCHAR over 16383 characters becomes MEDIUMTEXT, and while the row is
// over 65,535 bytes the longest VARCHAR becomes TEXT.
void fit_row_size(std::vector<column_type>* tipus);

// The upper-case form of a name (full Unicode case mapping).
std::string upper_case(std::string_view text);

// Converts every source file of the pass, runs the key and relationship
// dialogues and closes the script.
pass_result table_definition(console& io, conversion_state& state);

}  // namespace vornal

#endif  // VORNAL_SCRIPT_TABLE_H
