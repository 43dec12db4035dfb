// Names MariaDB refuses in a table: warned before the script is imported.
#ifndef VORNAL_SCRIPT_NAMES_H
#define VORNAL_SCRIPT_NAMES_H

#include <string>
#include <vector>

#include "script/finding.h"
#include "script/table.h"

namespace vornal {

// The warnings, without the " Figyelem: " in front, for the names of
// `table` that MariaDB refuses: an empty table or field name, one that ends
// with a space or is longer than 64 characters, one that is not valid UTF-8
// or holds a character beyond the Basic Multilingual Plane (an emoji), a
// field name with a NUL, a table name already used by one of `earlier`
// (also when only letter case differs: Windows, as XAMPP runs, refuses), a
// field name repeated in the table, or repeated when letter case is ignored
// (each warned once; names that differ in accents are others), and more
// fields than InnoDB takes. A field name that starts with a space, which
// MariaDB takes but a query must then write too, is warned of as well: once
// for the table where a space follows every tab (spaces_after_tabs).
// The names from `first` on are the file's, those before a generated key's.
std::vector<finding> name_warnings(const std::string& table, const std::vector<std::string>& mezok,
                                   const std::vector<converted_table>& earlier, size_t first = 0);

// Whether every field name from `first` on but the first of them starts
// with one space, and that one with none: a space typed after each tab of
// the header (the names before `first` are a generated key's).
bool spaces_after_tabs(const std::vector<std::string>& mezok, size_t first = 0);

// The most columns an InnoDB table takes.
inline constexpr size_t most_columns = 1017;

}  // namespace vornal

#endif  // VORNAL_SCRIPT_NAMES_H
