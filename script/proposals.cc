#include "script/proposals.h"

#include <algorithm>

#include "script/key_check.h"
#include "script/keys.h"
#include "util/text.h"

namespace vornal {

namespace {

// The words that name a key field.
const char* const key_words[] = {"id", "az", "azon", "azonosito", "kod", "kulcs", "sorszam"};

bool is_key_word(const std::string& name) {
  return std::find(std::begin(key_words), std::end(key_words), name) != std::end(key_words);
}

// The stems of a table's plain name: the name, and a Hungarian plural
// without its k, or without the vowel before it too (dalok: dalo, dal),
// each of three letters at least.
std::vector<std::string> stems(const std::string& table) {
  std::vector<std::string> result = {table};
  if (table.size() >= 4 && table.back() == 'k') {
    result.push_back(table.substr(0, table.size() - 1));
    char vowel = table[table.size() - 2];
    if (table.size() >= 5 && std::string("aeiou").find(vowel) != std::string::npos) {
      result.push_back(table.substr(0, table.size() - 2));
    }
  }
  return result;
}

bool starts_with(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Whether `field` is a stem of `table` followed by one of `endings` (or
// nothing), or a key word or `key` after the first letters of `table`, or
// after a part of it of three letters at least.
bool named_after(const std::string& field, const std::string& table,
                 const std::vector<std::string>& endings) {
  for (const std::string& stem : stems(table)) {
    if (!starts_with(field, stem)) continue;
    std::string rest = field.substr(stem.size());
    if (std::find(endings.begin(), endings.end(), rest) != endings.end()) return true;
  }
  for (const std::string& ending : endings) {
    if (ending.empty() || field.size() <= ending.size() ||
        field.compare(field.size() - ending.size(), ending.size(), ending) != 0) {
      continue;
    }
    std::string start = field.substr(0, field.size() - ending.size());
    if (starts_with(table, start) ||
        (start.size() >= 3 && table.find(start) != std::string::npos)) {
      return true;
    }
  }
  return false;
}

std::vector<std::string> key_endings(const std::string& key) {
  std::vector<std::string> endings = {""};
  endings.insert(endings.end(), std::begin(key_words), std::end(key_words));
  if (!key.empty()) endings.push_back(key);
  return endings;
}

// Whether a field of this kind is proposed as a key, or as a foreign key.
bool keyable_kind(type_kind kind) {
  switch (kind) {
    case type_kind::INT:
    case type_kind::BIGINT:
    case type_kind::VARCHAR:
    case type_kind::DATE:
    case type_kind::TIME: return true;
    default: return false;
  }
}

// Whether `field` is the first field of its name (a later one of the same
// name cannot be named in a key or a relationship).
bool first_of_its_name(const converted_table& table, size_t field) {
  return field_position(table, table.mezok[field]) == field;
}

std::vector<std::string> names_of(const converted_table& table,
                                  const std::vector<size_t>& fields) {
  std::vector<std::string> names;
  for (size_t field : fields) names.push_back(table.mezok[field]);
  return names;
}

// The sets of `size` fields out of `fields`, in order.
void combinations(const std::vector<size_t>& fields, size_t size, size_t from,
                  std::vector<size_t>* current, std::vector<std::vector<size_t>>* out) {
  if (current->size() == size) {
    out->push_back(*current);
    return;
  }
  for (size_t i = from; i < fields.size(); ++i) {
    current->push_back(fields[i]);
    combinations(fields, size, i + 1, current, out);
    current->pop_back();
  }
}

// The most sets of one size read at once.
constexpr size_t most_sets = 64;

}  // namespace

std::string plain_name(const std::string& name) {
  std::string text = name;
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
  static const std::pair<const char*, char> accents[] = {
      {"á", 'a'}, {"é", 'e'}, {"í", 'i'}, {"ó", 'o'}, {"ö", 'o'}, {"ő", 'o'},
      {"ú", 'u'}, {"ü", 'u'}, {"ű", 'u'}, {"Á", 'a'}, {"É", 'e'}, {"Í", 'i'},
      {"Ó", 'o'}, {"Ö", 'o'}, {"Ő", 'o'}, {"Ú", 'u'}, {"Ü", 'u'}, {"Ű", 'u'}};
  std::string plain;
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == '_' || c == '-' || c == ' ') {
      ++i;
      continue;
    }
    bool replaced = false;
    for (const auto& [letter, base] : accents) {
      std::string_view form(letter);
      if (text.compare(i, form.size(), form) == 0) {
        plain += base;
        i += form.size();
        replaced = true;
        break;
      }
    }
    if (replaced) continue;
    plain += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    ++i;
  }
  return plain;
}

bool key_like_name(const std::string& field, const std::string& table) {
  std::string name = plain_name(field);
  if (is_key_word(name)) return true;
  std::vector<std::string> endings(std::begin(key_words), std::end(key_words));
  return named_after(name, plain_name(table), endings);
}

bool name_points_to(const std::string& field, const std::string& parent,
                    const std::string& key) {
  std::string name = plain_name(field);
  std::string key_name = plain_name(key);
  if (name == key_name && !is_key_word(key_name)) return true;
  return named_after(name, plain_name(parent), key_endings(key_name));
}

bool propose_key(const std::string& hely, const converted_table& table,
                 std::vector<std::string>* fields, std::string* err, size_t budget) {
  fields->clear();
  if (table.mezok.empty() || table.records == 0) return true;
  if (table.generated_key) {
    fields->push_back(table.mezok[0]);
    return true;
  }
  // Fields that may take part: never empty, of a kind to key on.
  std::vector<size_t> eligible;
  for (size_t i = 0; i < table.mezok.size(); ++i) {
    if (keyable_kind(table.tipus[i].kind) && table.null_values[i] == 0 &&
        first_of_its_name(table, i)) {
      eligible.push_back(i);
    }
  }
  auto key_like = [&](const std::vector<size_t>& set) {
    return std::count_if(set.begin(), set.end(), [&](size_t field) {
      return key_like_name(table.mezok[field], table.name);
    });
  };
  // Sets MariaDB takes, the most key-like names first, then the earliest.
  auto candidates = [&](size_t size) {
    std::vector<std::vector<size_t>> sets;
    std::vector<size_t> current;
    combinations(eligible, size, 0, &current, &sets);
    sets.erase(std::remove_if(sets.begin(), sets.end(),
                              [&](const std::vector<size_t>& set) {
                                return !key_warnings(table, names_of(table, set)).empty();
                              }),
               sets.end());
    std::stable_sort(sets.begin(), sets.end(),
                     [&](const std::vector<size_t>& a, const std::vector<size_t>& b) {
                       return key_like(a) > key_like(b);
                     });
    return sets;
  };
  // The first field whose numbers only grow is known unique unread.
  auto known_unique = [&](const std::vector<size_t>& set) {
    return set.size() == 1 && set[0] == 0 && table.first_field_ascending;
  };

  std::vector<std::vector<size_t>> singles = candidates(1);
  if (!singles.empty() && known_unique(singles[0])) {
    *fields = names_of(table, singles[0]);
    return true;
  }
  // A field named as a key is most often one: read alone first, it spares
  // the reading of every other field, which costs several times more.
  std::vector<key_counts> counts;
  if (!singles.empty() && key_like(singles[0]) > 0) {
    if (!count_keys(hely, table, {singles[0]}, &counts, err, budget)) return false;
    if (counts[0].repeats == 0) {
      *fields = names_of(table, singles[0]);
      return true;
    }
  }
  // One reading for every eligible field: the single keys, and the
  // distinct values that bound what a set of fields can tell apart.
  std::vector<std::vector<size_t>> each;
  for (size_t field : eligible) each.push_back({field});
  if (!count_keys(hely, table, each, &counts, err, budget)) return false;
  std::vector<double> distinct(table.mezok.size(), 0);
  std::vector<bool> unique(table.mezok.size(), false);
  for (size_t i = 0; i < eligible.size(); ++i) {
    distinct[eligible[i]] = static_cast<double>(counts[i].distinct);
    unique[eligible[i]] = counts[i].repeats == 0;
  }
  for (const std::vector<size_t>& set : singles) {
    if (unique[set[0]] || known_unique(set)) {
      *fields = names_of(table, set);
      return true;
    }
  }
  for (size_t size = 2; size <= 3; ++size) {
    std::vector<std::vector<size_t>> sets = candidates(size);
    sets.erase(std::remove_if(sets.begin(), sets.end(),
                              [&](const std::vector<size_t>& set) {
                                double product = 1;
                                for (size_t field : set) product *= distinct[field];
                                return product < static_cast<double>(table.records);
                              }),
               sets.end());
    if (sets.size() > most_sets) sets.resize(most_sets);
    if (sets.empty()) continue;
    if (!count_keys(hely, table, sets, &counts, err, budget)) return false;
    for (size_t i = 0; i < sets.size(); ++i) {
      if (counts[i].repeats == 0) {
        *fields = names_of(table, sets[i]);
        return true;
      }
    }
  }
  return true;
}

bool propose_relations(const std::string& hely, const std::vector<converted_table>& tables,
                       std::vector<relation>* found, std::string* err) {
  found->clear();
  for (size_t c = 0; c < tables.size(); ++c) {
    const converted_table& child = tables[c];
    for (size_t f = 0; f < child.mezok.size(); ++f) {
      if ((f == 0 && child.generated_key) || !keyable_kind(child.tipus[f].kind) ||
          !first_of_its_name(child, f) || child.null_values[f] >= child.records) {
        continue;
      }
      bool own_whole_key =
          child.primary_key.size() == 1 && child.primary_key[0] == child.mezok[f];
      struct candidate {
        relation r;
        bool whole, named;
      };
      std::vector<candidate> options;
      for (size_t p = 0; p < tables.size(); ++p) {
        const converted_table& parent = tables[p];
        if (p == c || parent.primary_key.empty()) continue;
        relation r{c, f, p, field_position(parent, parent.primary_key[0])};
        if (r.key >= parent.mezok.size() || !relation_warnings(tables, r, {}).empty()) continue;
        bool whole = parent.primary_key.size() == 1;
        bool named = name_points_to(child.mezok[f], parent.name, parent.mezok[r.key]);
        if (!whole && (!named || own_whole_key)) continue;
        if (!named && child.tipus[f].kind != type_kind::VARCHAR) continue;
        bool reverse = std::any_of(found->begin(), found->end(), [&](const relation& o) {
          return o.child == r.parent && o.foreign == r.key && o.parent == r.child &&
                 o.key == r.foreign;
        });
        if (reverse) continue;
        options.push_back({r, whole, named});
      }
      std::stable_sort(options.begin(), options.end(),
                       [](const candidate& a, const candidate& b) {
                         if (a.whole != b.whole) return a.whole;
                         return a.named && !b.named;
                       });
      for (const candidate& option : options) {
        orphan_values orphans;
        const relation& r = option.r;
        if (!check_orphans(hely, child, r.foreign, tables[r.parent], r.key, &orphans, err)) {
          return false;
        }
        if (orphans.count == 0 && orphans.distinct > 0 &&
            (option.named || orphans.distinct >= telling_distinct_values)) {
          found->push_back(r);
          break;
        }
      }
    }
  }
  return true;
}

std::string generated_key_name(const std::vector<std::string>& mezok) {
  auto taken = [&](const std::string& name) {
    return std::any_of(mezok.begin(), mezok.end(), [&](const std::string& field) {
      return lower_case(field) == name;
    });
  };
  for (const char* name : {"id", "az", "azon", "sorszam"}) {
    if (!taken(name)) return name;
  }
  for (int n = 2;; ++n) {
    std::string name = "id_" + std::to_string(n);
    if (!taken(name)) return name;
  }
}

}  // namespace vornal
