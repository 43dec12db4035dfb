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

// The cost of a key's proposal is bounded whatever the table's width and
// the folder's size: the most sets of one size read at once, the most
// looked at, and the most fields read for a key (of a table, and of each
// other table compared with it by name); beyond them a key is not
// proposed, and the table is told undecided.
constexpr size_t most_sets = 64;
constexpr size_t most_examined = 4096;
constexpr size_t most_fields = 256;

// The fields of a table that may take part in its key: those that may
// identify a row alone (their names say so, those named for their own
// table first), and those that may take part in a key of several (their
// names refer to a table).
struct key_fields {
  std::vector<size_t> identifying, referring;
};

key_fields key_candidates(const converted_table& table, const std::vector<std::string>& tables) {
  key_fields result;
  std::vector<size_t> own;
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
    if (own_name || ending) result.identifying.push_back(i);
    if (ending || refers_to_a_table(table.mezok[i], table.name, tables)) {
      result.referring.push_back(i);
    }
  }
  std::stable_partition(result.identifying.begin(), result.identifying.end(), [&](size_t field) {
    return std::find(own.begin(), own.end(), field) != own.end();
  });
  return result;
}

bool takes_as_key(const converted_table& table, const std::vector<size_t>& set) {
  return key_warnings(table, names_of(table, set)).empty();
}

// One reading for the single fields and those of several: the first single
// field (of `singles`) without repeats, into `*single`, and the distinct
// values of every field read (-1 for those not read), which bound what a
// set can tell apart. `*cut` is set when fields were left unread.
bool read_single_fields(const converted_table& table,
                        const key_fields& candidates,
                        const std::vector<std::vector<size_t>>& singles, size_t budget,
                        std::optional<std::vector<size_t>>* single, std::vector<double>* distinct,
                        bool* cut, std::string* err) {
  std::vector<std::vector<size_t>> each = singles;
  for (size_t field : candidates.referring) {
    if (std::find(candidates.identifying.begin(), candidates.identifying.end(), field) ==
        candidates.identifying.end()) {
      each.push_back({field});
    }
  }
  if (each.size() > most_fields) {
    each.resize(most_fields);
    *cut = true;
  }
  std::vector<key_counts> counts;
  if (!count_keys(table, each, &counts, err, budget)) return false;
  distinct->assign(table.mezok.size(), -1);
  for (size_t i = 0; i < each.size(); ++i) {
    (*distinct)[each[i][0]] = static_cast<double>(counts[i].distinct);
    if (i < singles.size() && counts[i].repeats == 0) {
      *single = each[i];
      return true;
    }
  }
  return true;
}

// The sets of `size` of the `referring` fields read (`distinct` not -1)
// whose distinct values could tell every record apart and that MariaDB
// takes as a key, at most `most_sets` of them, of at most `most_examined`
// looked at; `*cut` is set when the bound left sets unexamined.
std::vector<std::vector<size_t>> sets_of_size(const converted_table& table,
                                              const std::vector<size_t>& referring,
                                              const std::vector<double>& distinct, size_t size,
                                              bool* cut) {
  std::vector<std::vector<size_t>> sets;
  std::vector<size_t> current;
  size_t examined = 0;
  bool stop = false;
  std::function<void(size_t)> grow = [&](size_t from) {
    if (stop) return;
    if (current.size() == size) {
      if (++examined > most_examined || sets.size() == most_sets) {
        stop = true;
        return;
      }
      double product = 1;
      for (size_t field : current) product *= distinct[field];
      if (product >= static_cast<double>(table.records) && takes_as_key(table, current)) {
        sets.push_back(current);
      }
      return;
    }
    for (size_t i = from; i < referring.size() && !stop; ++i) {
      if (distinct[referring[i]] < 0) continue;
      current.push_back(referring[i]);
      grow(i + 1);
      current.pop_back();
    }
  };
  grow(0);
  if (stop) *cut = true;
  return sets;
}

// Sets of two and three referring fields, each size in one reading: the
// first without repeats, into `*set`.
bool read_sets_of_fields(const converted_table& table,
                         const std::vector<size_t>& referring, const std::vector<double>& distinct,
                         size_t budget, std::optional<std::vector<size_t>>* set, bool* cut,
                         std::string* err) {
  for (size_t size = 2; size <= 3; ++size) {
    std::vector<std::vector<size_t>> sets = sets_of_size(table, referring, distinct, size, cut);
    if (sets.empty()) continue;
    std::vector<key_counts> counts;
    if (!count_keys(table, sets, &counts, err, budget)) return false;
    for (size_t i = 0; i < sets.size(); ++i) {
      if (counts[i].repeats == 0) {
        *set = sets[i];
        return true;
      }
    }
  }
  return true;
}

// Whether the name is a descriptive text's (nev, cim, tipus): a name two
// tables may hold by coincidence, without one referring to the other.
bool descriptive_name(const std::string& plain) {
  static const char* const parts[] = {"nev", "cim", "tipus", "leiras", "megjegyzes"};
  return std::any_of(std::begin(parts), std::end(parts),
                     [&](const char* part) { return plain.find(part) != std::string::npos; });
}

// A field of another table that may refer to a field of the table
// proposed for: `other` of `folder`, its field `field`, and the field `key`
// it refers to; by its name, or by its values alone.
struct reference {
  size_t other = 0, field = 0, key = 0;
  bool by_values = false;
};

// The most references to a table's fields checked by their values:
// beyond them a key by reference is not proposed.
constexpr size_t most_references = 64;

// Whether the field `key` of `table` may be referred to, and so be a key:
// a kind that makes a key, never empty, the first of its name.
bool referable(const converted_table& table, size_t key) {
  return keyable_kind(table.tipus[key].kind) && table.null_values[key] == 0 &&
         first_of_its_name(table, key) && key >= table.source.key_offset;
}

// Whether the field `field` of `table` may refer to another table's field.
bool may_refer(const converted_table& table, size_t field) {
  return field >= table.source.key_offset && keyable_kind(table.tipus[field].kind) &&
         first_of_its_name(table, field) && table.null_values[field] < table.records;
}

// Whether the name `name` of another table's field refers to the field
// `key` of `table` (plain names): the same name as the table's first
// field, but not a key word nor a descriptive text's (ev, datum, ut: a
// name two tables may share by coincidence is rarely the first of the
// one referred to); this table's name, or a stem of it, and the field's
// (pizzanev for pizza.nev, kategorianev); or this table's name alone
// (konyv for a field of konyv), for a field that is neither measured nor
// descriptive, or a number that identifies (kartyaszam).
bool names_a_field_of(const std::string& name, const converted_table& table, size_t key) {
  std::string key_name = plain_name(table.mezok[key]);
  if (name == key_name) {
    return key == 0 && !is_key_word(key_name) && !descriptive_name(key_name);
  }
  for (const std::string& stem : stems(plain_name(table.name))) {
    if (name == stem + key_name) return true;
    if (name == stem) {
      return !measured_or_descriptive(table.mezok[key]) ||
             key_name.find("szam") != std::string::npos;
    }
  }
  return false;
}

// Whether the texts of the field `field` of `other` may refer to the texts
// of the first field `key` of `table` by their values alone: its name
// tells nothing else (neither measured nor descriptive, nor another
// table's).
bool may_refer_by_values(const converted_table& other, size_t field,
                         const converted_table& table, size_t key,
                         const std::vector<std::string>& tables) {
  return key == 0 && other.tipus[field].kind == type_kind::VARCHAR &&
         table.tipus[key].kind == type_kind::VARCHAR &&
         !measured_or_descriptive(other.mezok[field]) &&
         !refers_to_a_table(other.mezok[field], other.name, tables);
}

// The fields of the other tables of `folder` that may refer to a field of
// `table`, those named for it first, each in the order of the table's
// fields, then of the folder: at most `most_references` (`*cut` is set
// when more were left out), of at most `most_fields` fields of each table.
// Tables without a header name nothing.
std::vector<reference> references_to(const converted_table& table,
                                     const std::vector<converted_table>& folder,
                                     const std::vector<std::string>& tables, bool* cut) {
  std::vector<reference> found;
  if (table.source.reading.first_line_data) return found;
  for (bool by_values : {false, true}) {
    for (size_t key = 0; key < table.mezok.size() && key < most_fields; ++key) {
      if (!referable(table, key)) continue;
      for (size_t o = 0; o < folder.size(); ++o) {
        const converted_table& other = folder[o];
        if (other.file == table.file || other.source.reading.first_line_data) continue;
        for (size_t f = 0; f < other.mezok.size() && f < most_fields; ++f) {
          std::string name = plain_name(other.mezok[f]);
          bool named = names_a_field_of(name, table, key);
          if (!may_refer(other, f) ||
              (by_values ? named || !may_refer_by_values(other, f, table, key, tables)
                         : !named)) {
            continue;
          }
          if (found.size() == most_references) {
            *cut = true;
            return found;
          }
          found.push_back({o, f, key, by_values});
        }
      }
    }
  }
  return found;
}

// The unique fields of `table` among those `references` refer to, in one
// reading.
bool unique_fields(const converted_table& table,
                   const std::vector<reference>& references, size_t budget,
                   std::vector<size_t>* unique, std::string* err) {
  std::vector<std::vector<size_t>> fields;
  for (const reference& r : references) {
    bool listed = std::any_of(fields.begin(), fields.end(),
                              [&](const std::vector<size_t>& set) { return set[0] == r.key; });
    if (!listed && takes_as_key(table, {r.key})) fields.push_back({r.key});
  }
  if (fields.empty()) return true;
  std::vector<key_counts> counts;
  if (!count_keys(table, fields, &counts, err, budget)) return false;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (counts[i].repeats == 0 && counts[i].keyed == table.records) unique->push_back(fields[i][0]);
  }
  return true;
}

// The key by reference of `table` into `*key`: the first of its fields
// referred to (see references_to) that is unique, as MariaDB compares, and
// holds every value of a field that refers to it, at least one, and
// `telling_distinct_values` for a reference by the values alone; a
// referring field held by two fields refers to neither.
bool key_by_reference(const converted_table& table,
                      const std::vector<converted_table>& folder,
                      const std::vector<std::string>& tables, size_t budget,
                      std::optional<size_t>* key, bool* cut, std::string* err) {
  std::vector<reference> references = references_to(table, folder, tables, cut);
  std::vector<size_t> unique;
  if (!unique_fields(table, references, budget, &unique, err)) return false;
  std::vector<size_t> held;  // the references whose values a unique field holds
  for (size_t i = 0; i < references.size(); ++i) {
    const reference& r = references[i];
    if (std::find(unique.begin(), unique.end(), r.key) == unique.end()) continue;
    orphan_values orphans;
    if (!check_orphans(folder[r.other], r.field, table, r.key, &orphans, err, budget)) {
      return false;
    }
    size_t least = r.by_values ? telling_distinct_values : 1;
    if (orphans.count == 0 && orphans.distinct >= least) held.push_back(i);
  }
  for (size_t i : held) {
    const reference& r = references[i];
    bool alike = std::any_of(held.begin(), held.end(), [&](size_t j) {
      return j != i && references[j].other == r.other && references[j].field == r.field;
    });
    if (!alike) {
      *key = r.key;
      return true;
    }
  }
  return true;
}

// Whether the name is a year's (ev, evszam): a fact per thing per year.
bool year_name(const std::string& field) {
  std::string name = plain_name(field);
  return name == "ev" || name == "evszam";
}

// Whether the name is a rank's (helyezes, rang).
bool rank_name(const std::string& field) {
  std::string name = plain_name(field);
  return name == "helyezes" || name == "rang";
}

// The key of a table of yearly facts into `*key`: a year and a reference
// (a name ending in a key word, or made of one of `tables`) or a rank,
// unique together where neither is alone (lelekszam: varosid, ev; lista:
// ev, helyezes), the first such pair in the order of the fields, of at
// most `most_sets` pairs, read at once.
bool yearly_key(const converted_table& table,
                const std::vector<std::string>& tables, size_t budget,
                std::optional<std::vector<size_t>>* key, std::string* err) {
  std::vector<size_t> years, partners;
  for (size_t i = 0; i < table.mezok.size() && i < most_fields; ++i) {
    if (!keyable_kind(table.tipus[i].kind) || table.null_values[i] != 0 ||
        !first_of_its_name(table, i)) {
      continue;
    }
    if (year_name(table.mezok[i])) {
      years.push_back(i);
    } else if (rank_name(table.mezok[i]) || identifying_name(table.mezok[i]) ||
               refers_to_a_table(table.mezok[i], table.name, tables)) {
      partners.push_back(i);
    }
  }
  std::vector<std::vector<size_t>> pairs;
  for (size_t year : years) {
    for (size_t partner : partners) {
      std::vector<size_t> pair = {std::min(year, partner), std::max(year, partner)};
      if (pairs.size() < most_sets && takes_as_key(table, pair)) pairs.push_back(pair);
    }
  }
  if (pairs.empty()) return true;
  std::sort(pairs.begin(), pairs.end());
  std::vector<std::vector<size_t>> sets = pairs;
  for (const auto& pair : pairs) {
    sets.push_back({pair[0]});
    sets.push_back({pair[1]});
  }
  std::vector<key_counts> counts;
  if (!count_keys(table, sets, &counts, err, budget)) return false;
  for (size_t i = 0; i < pairs.size(); ++i) {
    const key_counts& first = counts[pairs.size() + 2 * i];
    const key_counts& second = counts[pairs.size() + 2 * i + 1];
    if (counts[i].repeats == 0 && first.repeats != 0 && second.repeats != 0) {
      *key = pairs[i];
      return true;
    }
  }
  return true;
}

// Where a table has no key by meaning: its key by reference, or else the
// key of its yearly facts, into `*fields`.
bool decided_by_the_folder(const converted_table& table,
                           const std::vector<std::string>& tables,
                           const std::vector<converted_table>& folder, size_t budget,
                           std::vector<std::string>* fields, bool* cut, std::string* err) {
  std::optional<size_t> referred;
  if (!key_by_reference(table, folder, tables, budget, &referred, cut, err)) return false;
  if (referred) {
    *fields = {table.mezok[*referred]};
    return true;
  }
  std::optional<std::vector<size_t>> yearly;
  if (!yearly_key(table, tables, budget, &yearly, err)) return false;
  if (yearly) *fields = names_of(table, *yearly);
  return true;
}

// A parent a field may refer to, and how its name tells it.
struct candidate {
  relation r;
  int rank;           // 2: named for the table, 1: for its key, 0: the values alone
  bool needs_values;  // and the values must tell as well
};

// How the name `name` of a field tells that it refers to the key `key` of
// the table `parent`: 2 named for the table, 1 for its key, 0 not at all;
// `*needs_values` when the name tells too little alone.
int name_rank(const std::string& name, const std::string& parent, const std::string& key,
              bool* needs_values) {
  *needs_values = false;
  if (named_after(name, parent, key_endings(key))) return 2;
  if (name == key && !is_key_word(key)) return 1;
  if (name.size() >= key.size() + 3 && name.ends_with(key)) {
    *needs_values = is_key_word(key);  // eloadoaz for az, not evid for id
    return 1;
  }
  return 0;
}

// Whether the name of the field `f` of `tables[c]` is plainly a
// reference to the table `tables[p]` (named for the table, or for its key
// of one field when that is not a bare key word).
bool plainly_named_for(const std::vector<converted_table>& tables, size_t c, size_t f,
                       size_t p) {
  const converted_table& parent = tables[p];
  if (parent.primary_key.size() != 1 || p == c) return false;
  bool needs_values = false;
  int rank = name_rank(plain_name(tables[c].mezok[f]), plain_name(parent.name),
                       plain_name(parent.primary_key[0]), &needs_values);
  return rank == 2 || (rank == 1 && !needs_values);
}

// Whether the names contradict a reference by values alone from the field
// `f` of `tables[c]` to `tables[p]`: the field is plainly named for another
// table, or another field of its table is plainly named for that one
// (ugyfel.szolgaltatasid, not ugyfel.ablak, refers to szolgaltatas).
bool named_otherwise(const std::vector<converted_table>& tables, size_t c, size_t f, size_t p) {
  for (size_t q = 0; q < tables.size(); ++q) {
    if (q != p && plainly_named_for(tables, c, f, q)) return true;
  }
  for (size_t g = 0; g < tables[c].mezok.size(); ++g) {
    if (g != f && plainly_named_for(tables, c, g, p)) return true;
  }
  return false;
}

// The parents the field `f` of `tables[c]` may refer to, best named first.
std::vector<candidate> relation_options(const std::vector<converted_table>& tables, size_t c,
                                        size_t f, const std::vector<relation>& found) {
  const converted_table& child = tables[c];
  // A table's own identifier refers to another table only by that table's
  // name (eladas.aru_kod to aru).
  bool own_whole_key = child.primary_key.size() == 1 && child.primary_key[0] == child.mezok[f];
  bool own_identifier =
      own_whole_key &&
      (key_like_name(child.mezok[f], child.name) || identifying_name(child.mezok[f]));
  bool telling_name = !measured_or_descriptive(child.mezok[f]);
  std::vector<candidate> options;
  for (size_t p = 0; p < tables.size(); ++p) {
    const converted_table& parent = tables[p];
    // The parent's whole key, of one field, and not a generated one: its
    // numbers say nothing about the file's values.
    if (parent.primary_key.size() != 1) continue;
    relation r{c, f, p, field_position(parent, parent.primary_key[0])};
    if (r.key >= parent.mezok.size() || r.key < parent.source.key_offset) continue;
    if (p == c && r.key == f) continue;
    if (!relation_warnings(tables, r, {}).empty()) continue;
    bool needs_values = false;
    int rank = name_rank(plain_name(child.mezok[f]), plain_name(parent.name),
                         plain_name(parent.mezok[r.key]), &needs_values);
    if (own_identifier && rank < 2) continue;
    // A table refers to itself by a field named for its key (fonokid),
    // never by one named for the table (jegy in jegy).
    if (p == c && rank == 2) continue;
    bool reverse = std::any_of(found.begin(), found.end(), [&](const relation& o) {
      return o.child == r.parent && o.foreign == r.key && o.parent == r.child &&
             o.key == r.foreign;
    });
    if (reverse || (rank == 0 && (!telling_name || p == c || named_otherwise(tables, c, f, p)))) {
      continue;
    }
    options.push_back({r, rank, needs_values});
  }
  std::stable_sort(options.begin(), options.end(),
                   [](const candidate& a, const candidate& b) { return a.rank > b.rank; });
  return options;
}

// Numbers that fill a run (weeks, pages, districts: 1 to 52) count
// something rather than refer by their values alone.
bool fills_a_run(const converted_table& child, size_t field, const orphan_values& orphans) {
  bool whole =
      child.tipus[field].kind == type_kind::INT || child.tipus[field].kind == type_kind::BIGINT;
  return whole && static_cast<double>(orphans.greatest) - static_cast<double>(orphans.least) + 1 <
                      2.0 * static_cast<double>(orphans.distinct);
}

// The fewest distinct numbers a field must hold to refer by its values
// alone to a table's own identifier that they cover.
constexpr size_t covering_distinct_values = 5;

// Whether the whole numbers of the field `field` of `child` (`orphans`,
// all found in the parent) refer to the parent's own identifier `key`
// (named as its key) by covering most of it: at least
// `covering_distinct_values` of them, spread over half its range at least
// (szulo.apja to csaladtag.azon, iro.szulhely to fold.azon); the parent's
// numbers are read once more for their range.
bool covers_an_identifier(const converted_table& child, size_t field,
                          const orphan_values& orphans, const converted_table& parent,
                          size_t key, bool* covering, std::string* err) {
  *covering = false;
  type_kind kind = child.tipus[field].kind;
  if ((kind != type_kind::INT && kind != type_kind::BIGINT) ||
      orphans.distinct < covering_distinct_values ||
      !key_like_name(parent.mezok[key], parent.name)) {
    return true;
  }
  orphan_values own;
  if (!check_orphans(parent, key, parent, key, &own, err)) return false;
  double span = static_cast<double>(orphans.greatest) - static_cast<double>(orphans.least) + 1;
  double range = static_cast<double>(own.greatest) - static_cast<double>(own.least) + 1;
  *covering = own.distinct > 0 && 2 * span >= range;
  return true;
}

// The best named parent of `options` that holds every value; where only
// the values tell, the one other table that holds them all.
bool choose_parent(const std::vector<converted_table>& tables,
                   const std::vector<candidate>& options, std::optional<relation>* chosen,
                   std::string* err) {
  bool tie = false;
  for (const candidate& option : options) {
    orphan_values orphans;
    const relation& r = option.r;
    const converted_table& child = tables[r.child];
    if (!check_orphans(child, r.foreign, tables[r.parent], r.key, &orphans, err)) {
      return false;
    }
    if (orphans.count != 0 || orphans.distinct == 0) continue;
    bool telling = orphans.distinct >= telling_distinct_values;
    if (option.rank > 0 && (telling || !option.needs_values)) {
      *chosen = r;
      return true;
    }
    if (option.rank > 0) continue;
    bool covering = false;
    if (!telling || fills_a_run(child, r.foreign, orphans)) {
      if (!covers_an_identifier(child, r.foreign, orphans, tables[r.parent], r.key,
                                &covering, err)) {
        return false;
      }
      if (!covering) continue;
    }
    tie = chosen->has_value();
    if (!*chosen) *chosen = r;
  }
  if (tie) chosen->reset();
  return true;
}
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

bool propose_key(const converted_table& table,
                 std::vector<std::string>* fields, std::string* err, size_t budget,
                 const std::vector<std::string>& tables, bool* undecided,
                 const std::vector<converted_table>& folder) {
  fields->clear();
  bool cut = false;
  if (undecided != nullptr) *undecided = false;
  if (table.mezok.empty() || table.records == 0) return true;
  if (table.source.key_offset > 0) {
    fields->push_back(table.mezok[0]);
    return true;
  }
  key_fields candidates = key_candidates(table, tables);
  std::vector<std::vector<size_t>> singles;
  for (size_t field : candidates.identifying) {
    if (takes_as_key(table, {field})) singles.push_back({field});
  }
  // The first field whose numbers only grow is known unique unread.
  if (!singles.empty() && singles[0][0] == 0 && table.first_field_ascending) {
    *fields = names_of(table, singles[0]);
    return true;
  }
  std::vector<double> distinct;
  std::optional<std::vector<size_t>> single;
  if (!read_single_fields(table, candidates, singles, budget, &single, &distinct, &cut,
                          err)) {
    return false;
  }
  if (single) {
    *fields = names_of(table, *single);
    return true;
  }
  std::optional<std::vector<size_t>> set;
  if (!read_sets_of_fields(table, candidates.referring, distinct, budget, &set, &cut,
                           err)) {
    return false;
  }
  if (set) {
    *fields = names_of(table, *set);
    return true;
  }
  if (!decided_by_the_folder(table, tables, folder, budget, fields, &cut, err)) {
    return false;
  }
  if (undecided != nullptr) *undecided = fields->empty() && cut;
  return true;
}

bool propose_relations(const std::vector<converted_table>& tables,
                       std::vector<relation>* found, std::string* err) {
  found->clear();
  for (size_t c = 0; c < tables.size(); ++c) {
    const converted_table& child = tables[c];
    for (size_t f = 0; f < child.mezok.size(); ++f) {
      if (f < child.source.key_offset || !keyable_kind(child.tipus[f].kind) ||
          !first_of_its_name(child, f) || child.null_values[f] >= child.records) {
        continue;
      }
      std::vector<candidate> options = relation_options(tables, c, f, *found);
      std::optional<relation> chosen;
      if (!choose_parent(tables, options, &chosen, err)) return false;
      if (chosen) found->push_back(*chosen);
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
