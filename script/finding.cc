/*
 * Decides from `refuses` alone whether a finding blocks the import, and copies findings' texts out
 * in order.
 */
#include "script/finding.h"

namespace vornal {

bool stops_load(const finding& f) {
  return f.refuses == refused_by::mariadb || f.refuses == refused_by::xampp;
}

std::vector<std::string> texts(const std::vector<finding>& findings) {
  std::vector<std::string> result;
  for (const finding& f : findings) result.push_back(f.text);
  return result;
}

}  // namespace vornal
