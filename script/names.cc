#include "script/names.h"

#include <map>

#include "util/text.h"

namespace vornal {

namespace {

constexpr size_t longest_name = 64;

}  // namespace

std::vector<std::string> name_warnings(const std::string& table,
                                       const std::vector<std::string>& mezok,
                                       const std::vector<converted_table>& earlier) {
  std::vector<std::string> warnings;
  const std::string refused = ", a MariaDB nem fogadja el.";
  if (table.empty()) warnings.push_back("a tábla neve üres" + refused);
  if (!table.empty() && table.back() == ' ') {
    warnings.push_back("a(z) " + quote_identifier(table) +
                       " tábla neve szóközre végződik" + refused);
  }
  if (code_point_count(table) > longest_name) {
    warnings.push_back("a(z) " + quote_identifier(table) +
                       " tábla neve hosszabb 64 karakternél" + refused);
  }
  for (const converted_table& other : earlier) {
    if (!table.empty() && other.name == table) {
      warnings.push_back("a(z) " + quote_identifier(table) +
                         " tábla már szerepel a szkriptben" + refused);
      break;
    }
  }
  std::map<std::string, int> seen;
  for (size_t i = 0; i < mezok.size(); ++i) {
    const std::string& name = mezok[i];
    if (name.empty()) {
      warnings.push_back("a(z) " + std::to_string(i + 1) + ". mező neve üres" + refused);
      continue;
    }
    if (name.back() == ' ') {
      warnings.push_back("a(z) " + quote_identifier(name) +
                         " mező neve szóközre végződik" + refused);
    }
    if (code_point_count(name) > longest_name) {
      warnings.push_back("a(z) " + quote_identifier(name) +
                         " mező neve hosszabb 64 karakternél" + refused);
    }
    if (++seen[name] == 2) {
      warnings.push_back("a(z) " + quote_identifier(name) +
                         " mezőnév többször szerepel a táblában" + refused);
    }
  }
  return warnings;
}

}  // namespace vornal
