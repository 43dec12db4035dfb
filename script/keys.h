// The primary key of one table: its statements and what MariaDB would
// refuse in it.
#ifndef VORNAL_SCRIPT_KEYS_H
#define VORNAL_SCRIPT_KEYS_H

#include <string>
#include <vector>

#include "script/table.h"

namespace vornal {

// Whether the key `fields` of `table` gets AUTO_INCREMENT: a key of one
// field whose type is INT or BIGINT (the first field of that name counts).
bool gets_auto_increment(const converted_table& table,
                         const std::vector<std::string>& fields);

// The script lines of the key: ALTER TABLE ... ADD PRIMARY KEY with the
// fields in the order given, then, where `gets_auto_increment`, ALTER
// TABLE ... MODIFY the field with its type NOT NULL AUTO_INCREMENT. No
// lines for an empty key.
std::vector<std::string> key_statements(const converted_table& table,
                                        const std::vector<std::string>& fields);

// The warnings, without " Figyelem: ", for what MariaDB refuses in the key:
// NULL values in a key field (a key field is NOT NULL), a TEXT kind in a
// key, a key longer than InnoDB's 3072 bytes, and a field named twice. A 0
// under AUTO_INCREMENT stays 0: the script sets NO_AUTO_VALUE_ON_ZERO.
std::vector<finding> key_warnings(const converted_table& table,
                                  const std::vector<std::string>& fields);

// The most bytes of an InnoDB key.
inline constexpr size_t longest_key = 3072;

// The bytes a field takes in an index: a VARCHAR four per character.
size_t key_bytes(const column_type& type);

}  // namespace vornal

#endif  // VORNAL_SCRIPT_KEYS_H
