// Names MariaDB refuses in a table: warned before the script is imported.
#ifndef VORNAL_SCRIPT_NAMES_H
#define VORNAL_SCRIPT_NAMES_H

#include <string>
#include <vector>

#include "script/table.h"

namespace vornal {

// The warnings, without the " Figyelem: " in front, for the names of
// `table` that MariaDB refuses: an empty table or field name, one that ends
// with a space or is longer than 64 characters, a table name already used
// by one of `earlier`, and a field name repeated in the table (warned once).
std::vector<std::string> name_warnings(const std::string& table,
                                       const std::vector<std::string>& mezok,
                                       const std::vector<converted_table>& earlier);

}  // namespace vornal

#endif  // VORNAL_SCRIPT_NAMES_H
