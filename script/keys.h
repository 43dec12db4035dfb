// The primary key of one table: decided in a short dialogue (or taken from
// the generated key field without one) and written after the table's block.
#ifndef VORNAL_SCRIPT_KEYS_H
#define VORNAL_SCRIPT_KEYS_H

#include <string>
#include <vector>

#include "console/console.h"
#include "script/setup.h"
#include "source/types.h"

namespace vornal {

// The table whose key is being decided.
struct key_table {
  std::string name;                // the table's name in the script
  std::vector<std::string> mezok;  // field names, a generated key first
  std::vector<column_type> tipus;  // parallel to `mezok`
  bool generated_key = false;      // the first field is the generated key
  // Per field, how many values are NULL and how many are zero.
  std::vector<size_t> null_values;
  std::vector<size_t> zero_values;
};

// Asks for and writes the primary key statements of `table`; the chosen key
// fields go to `*primary_key` (empty: no key). A single INT or BIGINT key
// field also receives AUTO_INCREMENT. Warns of key fields with NULL values,
// and of zeros in an AUTO_INCREMENT field: MariaDB refuses both.
pass_result key_definition(console& io, conversion_state& state,
                           const key_table& table,
                           std::vector<std::string>* primary_key);

}  // namespace vornal

#endif  // VORNAL_SCRIPT_KEYS_H
