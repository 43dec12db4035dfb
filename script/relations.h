// Foreign-key relationships between the converted tables, entered in a
// dialogue after the last table and written before the closing line.
#ifndef VORNAL_SCRIPT_RELATIONS_H
#define VORNAL_SCRIPT_RELATIONS_H

#include <set>
#include <string>

#include "console/console.h"
#include "script/setup.h"

namespace vornal {

// `base` if it is not in `used`, otherwise the first of base_2, base_3, ...
// that is not; the name returned is added to `used`.
std::string unique_name(const std::string& base, std::set<std::string>* used);

// Asks for relationships until the user stops, and writes each one: a
// foreign key constraint and an index on the referencing field, named after
// it (with _2, _3, ... where the name is taken).
pass_result relation_definition(console& io, conversion_state& state);

}  // namespace vornal

#endif  // VORNAL_SCRIPT_RELATIONS_H
