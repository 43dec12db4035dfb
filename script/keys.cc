/*
 * Turns the field names of a primary key into script lines and into warnings. Names are looked up
 * by position in the table, and a position past the end of the table's data is passed over where
 * types or NULL counts are read. The two results are independent: statements are also made for a
 * key that the warnings call refused.
 */
#include "script/keys.h"

#include <algorithm>

namespace vornal {

// A VARCHAR(768) takes 3072 bytes, just the longest key, and a VARCHAR(769) takes 3076. Other
// types count with their bytes in the page.
size_t key_bytes(const column_type& type) {
  return type.kind == type_kind::VARCHAR ? 4 * type.length : in_page_bytes(type);
}

bool gets_auto_increment(const converted_table& table,
                         const std::vector<std::string>& fields) {
  // Counts names, not distinct fields: one integer field named twice gets no AUTO_INCREMENT.
  if (fields.size() != 1) return false;
  size_t i = field_position(table, fields[0]);
  return i < table.tipus.size() && is_integer(table.tipus[i].kind);
}

std::vector<std::string> key_statements(const converted_table& table,
                                        const std::vector<std::string>& fields) {
  if (fields.empty()) return {};
  std::string names;
  for (const std::string& field : fields) {
    if (!names.empty()) names += ',';
    names += quote_identifier(field);
  }
  std::string alter = "ALTER TABLE " + quote_identifier(table.name);
  std::vector<std::string> lines = {alter, "ADD PRIMARY KEY (" + names + ");"};
  if (gets_auto_increment(table, fields)) {
    // The position needs no test here, as gets_auto_increment has already found it within `tipus`.
    const column_type& type = table.tipus[field_position(table, fields[0])];
    // Must follow ADD PRIMARY KEY: MariaDB accepts AUTO_INCREMENT only on a column that is already
    // a key.
    lines.push_back(alter);
    lines.push_back("MODIFY " + quote_identifier(fields[0]) + " " + type_text(type) +
                    " NOT NULL AUTO_INCREMENT;");
  }
  return lines;
}

std::vector<finding> key_warnings(const converted_table& table,
                                  const std::vector<std::string>& fields) {
  std::vector<finding> warnings;
  // Holds each name once. This keeps the NULL warning from being repeated, and a list shorter than
  // `fields` at the end shows that a name came twice.
  std::vector<std::string> warned;
  for (const std::string& field : fields) {
    if (std::find(warned.begin(), warned.end(), field) != warned.end()) continue;
    warned.push_back(field);
    size_t i = field_position(table, field);
    if (i < table.null_values.size() && table.null_values[i] > 0) {
      warnings.push_back({"a(z) " + quote_identifier(field) + " kulcsmező " +
                              std::to_string(table.null_values[i]) +
                              " értéke üres, a MariaDB nem fogadja el a kulcsot.",
                          refused_by::mariadb});
    }
  }
  size_t bytes = 0;
  for (const std::string& field : fields) {
    size_t i = field_position(table, field);
    if (i >= table.tipus.size()) continue;
    const column_type& type = table.tipus[i];
    if (is_text(type.kind) && type.kind != type_kind::VARCHAR) {
      warnings.push_back({"a(z) " + quote_identifier(field) + " mező " + type_text(type) +
                              " típusú, a MariaDB nem fogadja el kulcsmezőnek.",
                          refused_by::mariadb});
    }
    // A refused text kind still adds its bytes, so a key can get both warnings.
    bytes += key_bytes(type);
  }
  if (bytes > longest_key) {
    warnings.push_back(
        {"a kulcs " + std::to_string(bytes) +
             " bájtos, az InnoDB legfeljebb 3072 bájtos kulcsot fogad el (VARCHAR "
             "mezőből legfeljebb 768 karaktert), a MariaDB nem fogadja el a kulcsot.",
         refused_by::mariadb});
  }
  if (warned.size() < fields.size()) {
    warnings.push_back(
        {"a kulcsban egy mező többször szerepel, a MariaDB nem fogadja el a kulcsot.",
         refused_by::mariadb});
  }
  return warnings;
}

}  // namespace vornal
