#include "script/proposals.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>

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

// The names that identify a row of their own table by what it is: a row
// number, an inventory number, a register, a jersey's number, a number
// plate.
const char* const identifier_words[] = {"sor",      "leltar",   "leltariszam", "regiszter",
                                        "rendszam", "isbn",     "mez"};

bool is_identifier_word(const std::string& name) {
  return std::find(std::begin(identifier_words), std::end(identifier_words), name) !=
         std::end(identifier_words);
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

// Whether `field` is a stem of `table` followed by one of `endings` (or
// nothing), or a key word or `key` after the first letters of `table`, or
// after a part of it of three letters at least.
bool named_after(const std::string& field, const std::string& table,
                 const std::vector<std::string>& endings) {
  for (const std::string& stem : stems(table)) {
    if (!std::string_view(field).starts_with(stem)) continue;
    std::string rest = field.substr(stem.size());
    if (std::find(endings.begin(), endings.end(), rest) != endings.end()) return true;
  }
  for (const std::string& ending : endings) {
    if (ending.empty() || field.size() <= ending.size() ||
        field.compare(field.size() - ending.size(), ending.size(), ending) != 0) {
      continue;
    }
    std::string start = field.substr(0, field.size() - ending.size());
    if (std::string_view(table).starts_with(start) ||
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

// Whether the name says its field identifies something: a key word, or a
// name ending in one (vizsgazoaz, tkod, albumid).
bool identifying_name(const std::string& field) {
  std::string name = plain_name(field);
  return is_identifier_word(name) ||
         std::any_of(std::begin(key_words), std::end(key_words), [&](const char* word) {
           return std::string_view(name).ends_with(word);
         });
}

// Whether the name says its field holds a measured value (a score, an
// amount, a date, a time, a count: pont, darab, datum, szulev) or a
// descriptive text (nev, cim, tipus): what never identifies a row, and
// never refers to one by its values alone.
bool measured_or_descriptive(const std::string& field) {
  static const char* const parts[] = {"pont", "darab", "osszeg", "ertek", "datum", "ido",
                                      "helyez", "beli", "suly", "hossz", "magas", "meret",
                                      "szam", "kocka", "alvas", "avatas", "nev", "cim",
                                      "tipus", "leiras", "megjegyzes"};
  std::string name = plain_name(field);
  if (is_key_word(name) || is_identifier_word(name)) return false;
  if (name.starts_with("ev") || name.ends_with("ev")) return true;
  return std::any_of(std::begin(parts), std::end(parts),
                     [&](const char* part) { return name.find(part) != std::string::npos; });
}

// Whether the field's name is made of, or begins with, another table's name
// (tanulo, tanulokod in jegy).
bool refers_to_a_table(const std::string& field, const std::string& table,
                       const std::vector<std::string>& tables) {
  std::string name = plain_name(field);
  return std::any_of(tables.begin(), tables.end(), [&](const std::string& other) {
    std::string plain = plain_name(other);
    return plain != plain_name(table) && named_after(name, plain, key_endings(""));
  });
}

// The most sets of one size read at once, the most looked at, and the
// most fields read for a key: beyond them a key is not proposed.
constexpr size_t most_sets = 64;
constexpr size_t most_examined = 4096;
constexpr size_t most_fields = 256;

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
  if (is_key_word(name) || is_identifier_word(name)) return true;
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
                 std::vector<std::string>* fields, std::string* err, size_t budget,
                 const std::vector<std::string>& tables, bool* undecided) {
  fields->clear();
  if (undecided != nullptr) *undecided = false;
  if (table.mezok.empty() || table.records == 0) return true;
  if (table.source.key_offset > 0) {
    fields->push_back(table.mezok[0]);
    return true;
  }
  // The fields that may identify a row alone (their names say so, those
  // named for their own table first), and those that may take part in a
  // key of several (their names refer to a table).
  std::vector<size_t> own, identifying, referring;
  for (size_t i = 0; i < table.mezok.size(); ++i) {
    if (!keyable_kind(table.tipus[i].kind) || table.null_values[i] != 0 ||
        !first_of_its_name(table, i)) {
      continue;
    }
    if (measured_or_descriptive(table.mezok[i])) continue;
    // A text that bears its table's own name (osztaly in osztaly: 9.A)
    // names what the rows are; a number so named (jegy in jegy) is measured.
    bool own_name = key_like_name(table.mezok[i], table.name) ||
                    (table.tipus[i].kind == type_kind::VARCHAR &&
                     plain_name(table.mezok[i]) == plain_name(table.name));
    bool ending = identifying_name(table.mezok[i]);
    if (own_name) own.push_back(i);
    if (own_name || ending) identifying.push_back(i);
    if (ending || refers_to_a_table(table.mezok[i], table.name, tables)) referring.push_back(i);
  }
  std::stable_partition(identifying.begin(), identifying.end(), [&](size_t field) {
    return std::find(own.begin(), own.end(), field) != own.end();
  });
  auto takes = [&](const std::vector<size_t>& set) {
    return key_warnings(table, names_of(table, set)).empty();
  };
  std::vector<std::vector<size_t>> singles;
  for (size_t field : identifying) {
    if (takes({field})) singles.push_back({field});
  }
  // The first field whose numbers only grow is known unique unread.
  if (!singles.empty() && singles[0][0] == 0 && table.first_field_ascending) {
    *fields = names_of(table, singles[0]);
    return true;
  }
  // One reading for the single fields and those of several: the single
  // keys, and the distinct values that bound what a set can tell apart.
  std::vector<std::vector<size_t>> each = singles;
  for (size_t field : referring) {
    if (std::find(identifying.begin(), identifying.end(), field) == identifying.end()) {
      each.push_back({field});
    }
  }
  if (each.size() > most_fields) {
    each.resize(most_fields);
    if (undecided != nullptr) *undecided = true;
  }
  std::vector<key_counts> counts;
  if (!count_keys(hely, table, each, &counts, err, budget)) return false;
  std::vector<double> distinct(table.mezok.size(), -1);
  for (size_t i = 0; i < each.size(); ++i) {
    distinct[each[i][0]] = static_cast<double>(counts[i].distinct);
    if (i < singles.size() && counts[i].repeats == 0) {
      *fields = names_of(table, each[i]);
      if (undecided != nullptr) *undecided = false;
      return true;
    }
  }
  // Sets of two and three referring fields, those whose distinct values
  // could tell every record apart, at most `most_sets` of a size read.
  for (size_t size = 2; size <= 3; ++size) {
    std::vector<std::vector<size_t>> sets;
    std::vector<size_t> current;
    size_t examined = 0;
    bool cut = false;
    std::function<void(size_t)> grow = [&](size_t from) {
      if (cut) return;
      if (current.size() == size) {
        if (++examined > most_examined || sets.size() == most_sets) {
          cut = true;
          return;
        }
        double product = 1;
        for (size_t field : current) product *= distinct[field];
        if (product >= static_cast<double>(table.records) && takes(current)) {
          sets.push_back(current);
        }
        return;
      }
      for (size_t i = from; i < referring.size() && !cut; ++i) {
        if (distinct[referring[i]] < 0) continue;
        current.push_back(referring[i]);
        grow(i + 1);
        current.pop_back();
      }
    };
    grow(0);
    if (cut && undecided != nullptr) *undecided = true;
    if (sets.empty()) continue;
    if (!count_keys(hely, table, sets, &counts, err, budget)) return false;
    for (size_t i = 0; i < sets.size(); ++i) {
      if (counts[i].repeats == 0) {
        *fields = names_of(table, sets[i]);
        if (undecided != nullptr) *undecided = false;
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
      if (f < child.source.key_offset || !keyable_kind(child.tipus[f].kind) ||
          !first_of_its_name(child, f) || child.null_values[f] >= child.records) {
        continue;
      }
      // A table's own identifier refers to no other table.
      bool own_whole_key =
          child.primary_key.size() == 1 && child.primary_key[0] == child.mezok[f];
      // A table's own identifier refers to another table only by that
      // table's name (eladas.aru_kod to aru).
      bool own_identifier =
          own_whole_key &&
          (key_like_name(child.mezok[f], child.name) || identifying_name(child.mezok[f]));
      bool telling_name = !measured_or_descriptive(child.mezok[f]);
      struct candidate {
        relation r;
        int rank;  // 2: named for the table, 1: for its key, 0: the values alone
        bool needs_values;  // and the values must tell as well
      };
      std::vector<candidate> options;
      for (size_t p = 0; p < tables.size(); ++p) {
        const converted_table& parent = tables[p];
        // The parent's whole key, of one field, and not a generated one:
        // its numbers say nothing about the file's values.
        if (parent.primary_key.size() != 1) continue;
        relation r{c, f, p, field_position(parent, parent.primary_key[0])};
        if (r.key >= parent.mezok.size() || r.key < parent.source.key_offset) continue;
        if (p == c && r.key == f) continue;
        if (!relation_warnings(tables, r, {}).empty()) continue;
        std::string name = plain_name(child.mezok[f]);
        std::string key = plain_name(parent.mezok[r.key]);
        int rank = 0;
        bool needs_values = false;  // a name that tells too little alone
        if (named_after(name, plain_name(parent.name), key_endings(key))) {
          rank = 2;
        } else if (name == key && !is_key_word(key)) {
          rank = 1;
        } else if (name.size() >= key.size() + 3 && name.ends_with(key)) {
          rank = 1;  // eloadoaz for az, not evid for id
          needs_values = is_key_word(key);
        }
        if (own_identifier && rank < 2) continue;
        // A table refers to itself by a field named for its key (fonokid),
        // never by one named for the table (jegy in jegy).
        if (p == c && rank == 2) continue;
        bool reverse = std::any_of(found->begin(), found->end(), [&](const relation& o) {
          return o.child == r.parent && o.foreign == r.key && o.parent == r.child &&
                 o.key == r.foreign;
        });
        if (reverse || (rank == 0 && (!telling_name || p == c))) continue;
        options.push_back({r, rank, needs_values});
      }
      std::stable_sort(options.begin(), options.end(),
                       [](const candidate& a, const candidate& b) { return a.rank > b.rank; });
      // The best named parent that holds every value; where only the values
      // tell, the one other table that holds them all.
      std::optional<relation> chosen;
      bool tie = false;
      for (const candidate& option : options) {
        orphan_values orphans;
        const relation& r = option.r;
        if (!check_orphans(hely, child, r.foreign, tables[r.parent], r.key, &orphans, err)) {
          return false;
        }
        if (orphans.count != 0 || orphans.distinct == 0) continue;
        bool telling = orphans.distinct >= telling_distinct_values;
        if (option.rank > 0 && (telling || !option.needs_values)) {
          chosen = r;
          tie = false;
          break;
        }
        // Numbers that fill a run (weeks, pages, districts: 1 to 52)
        // count something rather than refer by their values alone.
        bool whole = child.tipus[f].kind == type_kind::INT ||
                     child.tipus[f].kind == type_kind::BIGINT;
        bool run = whole && static_cast<double>(orphans.greatest) -
                                    static_cast<double>(orphans.least) + 1 <
                                2.0 * static_cast<double>(orphans.distinct);
        if (option.rank > 0 || !telling || run) continue;
        tie = chosen.has_value();
        if (!chosen) chosen = r;
      }
      if (chosen && !tie) found->push_back(*chosen);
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
