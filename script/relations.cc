/*
 * Checks a link between two fields of converted tables against what MariaDB refuses, and writes
 * the ALTER TABLE lines that create it. The two halves share state: relation_statements records
 * the referencing field in its table's indexed_fields, and relation_warnings reads that set when a
 * later relationship points at the field. A relationship should therefore be checked after the
 * statements of those before it have been produced. Positions index the table and field vectors
 * unchecked, so they must be valid.
 */
#include "script/relations.h"

#include "script/keys.h"
#include "util/text.h"

namespace vornal {

namespace {

// Whether MariaDB links a foreign key of type `a` to a key of type `b`:
// the same kind, whatever the sizes (FLOAT(2,1) with FLOAT(3,2), INT(2) with
// INT(5), VARCHAR(3) with VARCHAR(10)); INT with BIGINT or BOOLEAN, FLOAT
// with DOUBLE do not link. A DECIMAL links to a DECIMAL of the same digits
// only: MariaDB takes the relationship of DECIMAL(2,1) to DECIMAL(3,2), but
// no value of the one is found among the other's (1.5 is not 1.50).
bool same_storage(const column_type& a, const column_type& b) {
  if (a.kind == type_kind::DECIMAL && b.kind == type_kind::DECIMAL) {
    return a.precision == b.precision && a.scale == b.scale;
  }
  // A DECIMAL against another kind also lands here and fails, since the kinds differ.
  return a.kind == b.kind;
}

// The first `count` characters of the UTF-8 text.
std::string first_characters(const std::string& text, size_t count) {
  size_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character, and the && keeps them from being counted.
    // The cut falls just before the first byte of character count + 1, so no character is split:
    // "őa" with a count of 1 gives the two bytes of "ő".
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == count) {
      return text.substr(0, i);
    }
  }
  return text;
}

}  // namespace

std::string unique_name(const std::string& base, std::set<std::string>* used) {
  auto taken = [&](const std::string& name) {
    std::string lower = lower_case(name);
    return lower == "primary" || used->count(lower) != 0;
  };
  std::string name = first_characters(base, longest_name);
  // Each round cuts the base afresh, so suffixes do not pile up, and a longer suffix takes more
  // off a long base: "_2" costs two characters, "_10" three.
  for (int n = 2; taken(name); ++n) {
    std::string suffix = "_" + std::to_string(n);
    name = first_characters(base, longest_name - suffix.size()) + suffix;
  }
  used->insert(lower_case(name));
  return name;
}

std::string relation_id(const relation& r) {
  return std::to_string(r.child) + "." + std::to_string(r.foreign) + ">" +
         std::to_string(r.parent) + "." + std::to_string(r.key);
}

std::vector<finding> relation_warnings(const std::vector<converted_table>& tables,
                                       const relation& r, const std::set<std::string>& earlier) {
  std::vector<finding> warnings;
  const std::string refused = ", a MariaDB nem fogadja el a kapcsolatot.";
  const converted_table& child = tables[r.child];
  const converted_table& parent = tables[r.parent];
  const std::string& key_name = parent.mezok[r.key];
  // The empty() test must come first, as a table without a key has no primary_key[0].
  bool leads_an_index = (!parent.primary_key.empty() && parent.primary_key[0] == key_name) ||
                        parent.indexed_fields.count(key_name) != 0;
  if (!leads_an_index) {
    warnings.push_back({"a(z) " + quote_identifier(key_name) + " mező nem a(z) " +
                            quote_identifier(parent.name) +
                            " tábla elsődleges kulcsának első mezője, a MariaDB nem fogadja "
                            "el a kapcsolatot.",
                        refused_by::mariadb});
  }
  const column_type& a = child.tipus[r.foreign];
  const column_type& b = parent.tipus[r.key];
  if (!same_storage(a, b)) {
    warnings.push_back({"a két mező típusa különbözik (" + type_text(a) + ", " + type_text(b) +
                            "), a MariaDB nem fogadja el a kapcsolatot.",
                        refused_by::mariadb});
  }
  // These two tests look at the foreign key field alone, and at most one of them reports. The
  // other checks are independent, so one relationship can collect several warnings, in this order.
  if (is_text(a.kind) && a.kind != type_kind::VARCHAR) {
    warnings.push_back({"a(z) " + quote_identifier(child.mezok[r.foreign]) + " mező " +
                            type_text(a) + " típusú, nem lehet idegen kulcs" + refused,
                        refused_by::mariadb});
  } else if (key_bytes(a) > longest_key) {
    warnings.push_back({"a(z) " + quote_identifier(child.mezok[r.foreign]) + " mező " +
                            type_text(a) +
                            " típusú, túl hosszú az indexéhez (legfeljebb 768 karakter)" + refused,
                        refused_by::mariadb});
  }
  if (earlier.count(relation_id(r)) != 0) {
    warnings.push_back(
        {"ez a kapcsolat már szerepel; ismét beírva egy második, azonos indexet kap.",
         refused_by::none});
  }
  return warnings;
}

std::vector<std::string> relation_statements(conversion_state& state, const relation& r) {
  converted_table& referencing = state.tables[r.child];
  const converted_table& referenced = state.tables[r.parent];
  const std::string& field = referencing.mezok[r.foreign];
  std::string table = quote_identifier(referencing.name);
  // Both names start from the field but are drawn from different sets, so they can differ: the
  // constraint may become x_2 while the index is still x. Each call adds to its set, so a second
  // run for the same relationship gives new names.
  std::string constraint = unique_name(field, &state.constraint_names);
  std::string index = unique_name(field, &referencing.index_names);
  referencing.indexed_fields.insert(field);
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
