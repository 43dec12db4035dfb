/*
 * Checks a table's name and its field names against what MariaDB accepts, and collects a Hungarian
 * message for each problem. name_warnings owns the list and passes it first to the table check,
 * then to the field check, so findings about the table's name come ahead of those about its
 * fields. Both checks hand non-empty names to character_warnings for their encoding. Names are
 * only read, not corrected, and one name can earn several findings.
 */
#include "script/names.h"

#include <map>

#include "util/text.h"

namespace vornal {

namespace {

// The warnings every name shares: `what` is "tábla" or "mező".
void character_warnings(const std::string& name, const std::string& shown, const std::string& what,
                        const std::string& refused, std::vector<finding>* warnings) {
  // The two tests exclude each other, so code points are looked at only in text that decodes:
  // "\xE9v" gets the UTF-8 finding alone.
  if (!is_valid_utf8(name)) {
    warnings->push_back({"a(z) " + shown + " " + what + " neve nem érvényes UTF-8 szöveg" + refused,
                         refused_by::mariadb});
  } else if (beyond_bmp(name)) {
    warnings->push_back({"a(z) " + shown + " " + what +
                             " neve a Unicode alapsíkján kívüli karaktert (például emojit) "
                             "tartalmaz" +
                             refused,
                         refused_by::mariadb});
  }
  // Tested apart from the encoding, since NUL is itself valid UTF-8. The search covers the
  // string's whole length, past the point where a C string would end.
  if (name.find('\0') != std::string::npos) {
    warnings->push_back({"a(z) " + shown + " " + what + " neve NUL karaktert tartalmaz" + refused,
                         refused_by::mariadb});
  }
}

}  // namespace

// The size test also keeps mezok[first] in range. {"id", "nev", " osztaly"} gives true with
// `first` 1, but false with `first` 0, as "nev" is then a later name without a space. An empty
// later name gives false too.
bool spaces_after_tabs(const std::vector<std::string>& mezok, size_t first) {
  if (mezok.size() < first + 2 || mezok[first].starts_with(' ')) return false;
  for (size_t i = first + 1; i < mezok.size(); ++i) {
    if (!mezok[i].starts_with(' ') || mezok[i].starts_with("  ")) return false;
  }
  return true;
}

namespace {

// The warnings of the table's own name: empty, ending in a space, too long,
// characters MariaDB refuses, or a name an earlier table has.
void table_name_warnings(const std::string& table, const std::vector<converted_table>& earlier,
                         const std::string& refused, std::vector<finding>* out) {
  std::vector<finding>& warnings = *out;
  if (table.empty()) warnings.push_back({"a tábla neve üres" + refused, refused_by::mariadb});
  if (!table.empty() && table.back() == ' ') {
    warnings.push_back(
        {"a(z) " + quote_identifier(table) + " tábla neve szóközre végződik" + refused,
         refused_by::mariadb});
  }
  // Characters count, not bytes: 48 ASCII letters and 16 accented ones of two bytes each take 80
  // bytes but make 64 characters, and pass.
  if (code_point_count(table) > longest_name) {
    warnings.push_back(
        {"a(z) " + quote_identifier(table) + " tábla neve hosszabb 64 karakternél" + refused,
         refused_by::mariadb});
  }
  if (!table.empty()) character_warnings(table, quote_identifier(table), "tábla", refused,
                                         &warnings);
  for (const converted_table& other : earlier) {
    if (!table.empty() && other.name == table) {
      warnings.push_back(
          {"a(z) " + quote_identifier(table) + " tábla már szerepel a szkriptben" + refused,
           refused_by::mariadb});
      break;
    }
  }
  // Windows keeps table names in lower case (lower_case_table_names=1, as
  // in XAMPP): the second CREATE TABLE stops at ERROR 1050 there.
  for (const converted_table& other : earlier) {
    // Exact repeats are left to the loop above. If both "a" and "A" came earlier, a new "a" gets
    // one finding from each loop.
    if (!table.empty() && other.name != table && lower_case(other.name) == lower_case(table)) {
      warnings.push_back({"a(z) " + quote_identifier(table) +
                              " tábla neve a kis- és nagybetűktől eltekintve már szerepel a "
                              "szkriptben (" +
                              quote_identifier(other.name) +
                              "), a Windowson futó MariaDB (például az XAMPP) nem fogadja el.",
                          refused_by::xampp});
      break;
    }
  }
}

// The warnings of the field names, `first` on (those before are the
// generated key's): empty, spaces at their ends, too long, characters MariaDB
// refuses, repeated, and more fields than InnoDB takes.
void field_name_warnings(const std::string& table, const std::vector<std::string>& mezok,
                         size_t first, const std::string& refused, std::vector<finding>* out) {
  std::vector<finding>& warnings = *out;
  // A space typed after each tab: said once for the table.
  bool space_after_tabs = spaces_after_tabs(mezok, first);
  if (space_after_tabs) {
    warnings.push_back({"a(z) " + quote_identifier(table) +
                        " tábla mezőnevei az első kivételével szóközzel kezdődnek (a fájlban "
                        "minden tabulátor után szóköz áll): a szóköz a mezők nevének és az "
                        "értékeknek is része marad."});
  }
  // `seen` counts exact spellings; `seen_ignoring_case` counts the different spellings that share
  // a lower-case form.
  std::map<std::string, int> seen;
  std::map<std::string, int> seen_ignoring_case;
  // Starts at 0, not at `first`, so a generated key's name takes part in the search for repeats.
  for (size_t i = 0; i < mezok.size(); ++i) {
    const std::string& name = mezok[i];
    if (name.empty()) {
      warnings.push_back(
          {"a(z) " + std::to_string(i + 1) + ". mező neve üres" + refused, refused_by::mariadb});
      // front() and back() below need a non-empty name. Skipping here also keeps empty names out
      // of the maps, so two of them are not reported as a repeat.
      continue;
    }
    if (name.front() == ' ' && !space_after_tabs) {
      warnings.push_back({"a(z) " + quote_identifier(name) +
                          " mező neve szóközzel kezdődik: a szóköz a név része marad, a "
                          "lekérdezésekben is így kell írni."});
    }
    if (name.back() == ' ') {
      warnings.push_back(
          {"a(z) " + quote_identifier(name) + " mező neve szóközre végződik" + refused,
           refused_by::mariadb});
    }
    if (code_point_count(name) > longest_name) {
      warnings.push_back(
          {"a(z) " + quote_identifier(name) + " mező neve hosszabb 64 karakternél" + refused,
           refused_by::mariadb});
    }
    character_warnings(name, quote_identifier(name), "mező", refused, &warnings);
    // Testing for exactly 2 warns once however often a name returns. Only a spelling's first
    // appearance reaches the second map: for "Nev", "nev", "NEV" its count goes 1, 2, 3, and "nev"
    // alone is warned of.
    if (++seen[name] == 2) {
      warnings.push_back(
          {"a(z) " + quote_identifier(name) + " mezőnév többször szerepel a táblában" + refused,
           refused_by::mariadb});
    } else if (seen[name] == 1 && ++seen_ignoring_case[lower_case(name)] == 2) {
      warnings.push_back({"a(z) " + quote_identifier(name) +
                              " mezőnév a kis- és nagybetűktől eltekintve többször szerepel a "
                              "táblában" +
                              refused,
                          refused_by::mariadb});
    }
  }
  // The limit is also written out in the message, so a change to most_columns must be made there
  // as well.
  if (mezok.size() > most_columns) {
    warnings.push_back({"a(z) " + quote_identifier(table) + " táblának " +
                            std::to_string(mezok.size()) +
                            " mezője van, az InnoDB legfeljebb 1017 mezőt fogad el" + refused,
                        refused_by::mariadb});
  }
}

}  // namespace

std::vector<finding> name_warnings(const std::string& table, const std::vector<std::string>& mezok,
                                   const std::vector<converted_table>& earlier, size_t first) {
  std::vector<finding> warnings;
  // Begins with a comma because it is appended to an unfinished clause, and brings the closing
  // full stop.
  const std::string refused = ", a MariaDB nem fogadja el.";
  table_name_warnings(table, earlier, refused, &warnings);
  field_name_warnings(table, mezok, first, refused, &warnings);
  return warnings;
}

}  // namespace vornal
