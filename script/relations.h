// Foreign-key relationships between the tables of a pass: what MariaDB
// would refuse in one, and its statements.
#ifndef VORNAL_SCRIPT_RELATIONS_H
#define VORNAL_SCRIPT_RELATIONS_H

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "script/setup.h"
#include "script/table.h"

namespace vornal {

// One relationship, by positions: the referencing table and its foreign key
// field, the referenced table and its key field.
struct relation {
  size_t child = 0, foreign = 0;
  size_t parent = 0, key = 0;
};

// A name for a constraint or an index that MariaDB takes beside those in
// `used`: `base` if it is free, otherwise the first of base_2, base_3, ...
// that is. Names are compared as MariaDB does, ignoring letter case;
// PRIMARY (in any case) is never given, and the base is shortened so that
// the name, suffix included, has at most 64 characters. `used` holds the
// lower-case forms of the names given; the new one is added.
std::string unique_name(const std::string& base, std::set<std::string>* used);

// The warnings, without " Figyelem: ", for the relationship `r` between
// `tables`, entered after the relationships `earlier` (in the form
// `relation_id` gives): a key field that leads no index of the referenced
// table (its primary key, or the key an earlier relationship added on it),
// fields of kinds MariaDB does not link, a foreign key field
// that cannot be indexed (a TEXT kind, or a VARCHAR over 768 characters),
// and a relationship entered again.
std::vector<finding> relation_warnings(const std::vector<converted_table>& tables,
                                       const relation& r, const std::set<std::string>& earlier);

// The form in which a relationship is remembered among the earlier ones.
std::string relation_id(const relation& r);

// The four script lines of the relationship: a constraint named after the
// foreign key field, and an index of the same name on it, each made unique
// (with _2, _3, ...) among the constraints of the script and the indexes
// of the referencing table, which both take the names; the referencing
// field then leads an index of its table.
std::vector<std::string> relation_statements(conversion_state& state, const relation& r);

}  // namespace vornal

#endif  // VORNAL_SCRIPT_RELATIONS_H
