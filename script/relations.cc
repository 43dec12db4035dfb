#include "script/relations.h"

namespace vornal {

namespace {

// Whether MariaDB takes the two types as the same storage when it matches a
// foreign key with its key: the same kind, and for the fractional kinds the
// same numbers too.
bool same_storage(const column_type& a, const column_type& b) {
  if (a.kind != b.kind) return false;
  if (is_fractional(a.kind)) return a.precision == b.precision && a.scale == b.scale;
  return true;
}

}  // namespace

std::string unique_name(const std::string& base, std::set<std::string>* used) {
  std::string name = base;
  for (int n = 2; used->count(name) != 0; ++n) {
    name = base + "_" + std::to_string(n);
  }
  used->insert(name);
  return name;
}

std::string relation_id(const relation& r) {
  return std::to_string(r.child) + "." + std::to_string(r.foreign) + ">" +
         std::to_string(r.parent) + "." + std::to_string(r.key);
}

std::vector<std::string> relation_warnings(const std::vector<converted_table>& tables,
                                           const relation& r,
                                           const std::set<std::string>& earlier) {
  std::vector<std::string> warnings;
  const converted_table& child = tables[r.child];
  const converted_table& parent = tables[r.parent];
  const std::string& key_name = parent.mezok[r.key];
  if (parent.primary_key.empty() || parent.primary_key[0] != key_name) {
    warnings.push_back("a(z) " + quote_identifier(key_name) + " mező nem a(z) " +
                       quote_identifier(parent.name) +
                       " tábla elsődleges kulcsának első mezője, a MariaDB nem fogadja "
                       "el a kapcsolatot.");
  }
  const column_type& a = child.tipus[r.foreign];
  const column_type& b = parent.tipus[r.key];
  if (!same_storage(a, b)) {
    warnings.push_back("a két mező típusa különbözik (" + type_text(a) + ", " +
                       type_text(b) + "), a MariaDB nem fogadja el a kapcsolatot.");
  }
  if (earlier.count(relation_id(r)) != 0) {
    warnings.push_back(
        "ez a kapcsolat már szerepel; ismét beírva egy második, azonos indexet kap.");
  }
  return warnings;
}

std::vector<std::string> relation_statements(conversion_state& state, const relation& r) {
  converted_table& referencing = state.tables[r.child];
  const converted_table& referenced = state.tables[r.parent];
  const std::string& field = referencing.mezok[r.foreign];
  std::string table = quote_identifier(referencing.name);
  std::string constraint = unique_name(field, &state.constraint_names);
  std::string index = unique_name(field, &referencing.index_names);
  return {
      "ALTER TABLE " + table,
      "ADD CONSTRAINT " + quote_identifier(constraint) + " FOREIGN KEY (" +
          quote_identifier(field) + ") REFERENCES " + quote_identifier(referenced.name) +
          " (" + quote_identifier(referenced.mezok[r.key]) + ");",
      "ALTER TABLE " + table,
      "ADD KEY " + quote_identifier(index) + " (" + quote_identifier(field) + ");",
  };
}

}  // namespace vornal
