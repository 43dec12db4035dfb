#include "script/key_check.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <queue>
#include <tuple>
#include <utility>

#include "script/comparison.h"
#include "source/raw_file.h"
#include "source/reader.h"
#include "util/disk.h"
#include "util/file.h"
#include "util/reason.h"
#include "util/text.h"

namespace vornal {

namespace {

uint64_t mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// A 128-bit hash of the bytes: two 64-bit lanes of different seeds.
void hash128(const std::string& bytes, uint64_t* high, uint64_t* low) {
  uint64_t a = 0x9E3779B97F4A7C15ULL ^ bytes.size();
  uint64_t b = 0xC2B2AE3D27D4EB4FULL + bytes.size();
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    a = mix(a ^ word);
    b = mix(b + word * 0x9FB21C651E98DF25ULL);
  }
  uint64_t tail = 0;
  std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
  *high = mix(a ^ tail ^ 0xFF51AFD7ED558CCDULL);
  *low = mix(b + tail * 0xC4CEB9FE1A85EC53ULL);
}

// Entries move between memory and the runs in blocks of this many.
constexpr size_t block = 4096;

// A sorted run read back a block at a time.
struct run_reader {
  file_ptr file;
  std::vector<key_entry> buffer;
  size_t at = 0;
  size_t read = 0;  // entries given so far
  bool next(key_entry* entry) {
    if (at == buffer.size()) {
      buffer.resize(block);
      size_t got = std::fread(buffer.data(), sizeof(key_entry), block, file.get());
      buffer.resize(got);
      at = 0;
      if (got == 0) return false;
    }
    *entry = buffer[at++];
    ++read;
    return true;
  }
};

// The value of field `field` of a record: the ordinal number of a
// generated key, or the record's own value.
std::string_view field_value(const converted_table& table, size_t field,
                             const std::vector<std::string_view>& values, size_t ordinal,
                             std::string* number) {
  size_t offset = table.source.key_offset;
  if (field < offset) {
    *number = std::to_string(ordinal);
    return *number;
  }
  field -= offset;
  return field < values.size() ? values[field] : std::string_view();
}

// Reads the table's records and gives each one's line and values to
// `visit`, with the ordinal number of the record for a generated key.
class record_reader : public table_visitor {
 public:
  using callback = std::function<void(size_t line, const std::vector<std::string_view>& values,
                                      size_t ordinal)>;
  explicit record_reader(callback visit) : visit_(std::move(visit)) {}
  void header(const std::vector<std::string_view>&) override { ordinal_ = 0; }
  void record(const std::vector<std::string_view>& values, size_t line) override {
    visit_(line, values, ++ordinal_);
  }

 private:
  callback visit_;
  size_t ordinal_ = 0;
};

bool read_records(const converted_table& table, const record_reader::callback& visit,
                  std::string* err) {
  record_reader reader(visit);
  return read_source(table.source, reader, err);
}

// Appends one field's part to a key of several fields: preceded by its
// length, so that parts never run into each other.
void append_part(std::string* key, const std::string& part) {
  uint32_t size = static_cast<uint32_t>(part.size());
  key->append(reinterpret_cast<const char*>(&size), sizeof size);
  *key += part;
}

// The comparison key of the fields of one record, or nothing when one of
// them is NULL.
std::optional<std::string> record_key(comparison& compare, const converted_table& table,
                                      const std::vector<size_t>& fields,
                                      const std::vector<std::string_view>& values,
                                      size_t ordinal) {
  std::string key, number;
  for (size_t field : fields) {
    std::optional<std::string> part =
        compare.key(table.tipus[field], field_value(table, field, values, ordinal, &number));
    if (!part) return std::nullopt;
    append_part(&key, *part);
  }
  return key;
}

// Adds the comparison key of field `field` of every record of the table,
// with the record's line, to `*sorter`; NULL values are left out.
bool sort_field_keys(const converted_table& table, size_t field, comparison& compare,
                     key_sorter* sorter, std::string* err, orphan_values* range = nullptr) {
  const column_type& type = table.tipus[field];
  bool whole = is_integer(type.kind);
  bool first = true;
  return read_records(
      table,
      [&](size_t line, const std::vector<std::string_view>& values, size_t ordinal) {
        std::string number;
        std::string_view value = field_value(table, field, values, ordinal, &number);
        std::optional<std::string> key = compare.key(type, value);
        if (!key) return;
        sorter->add(*key, line);
        long long n = 0;
        value = without_plus(value_core(value));
        if (range == nullptr || !whole ||
            std::from_chars(value.data(), value.data() + value.size(), n).ec != std::errc()) {
          return;
        }
        range->least = first ? n : std::min(range->least, n);
        range->greatest = first ? n : std::max(range->greatest, n);
        first = false;
      },
      err);
}

}  // namespace

key_sorter::key_sorter(size_t budget, std::string folder)
    : budget_(std::max<size_t>(budget, 1)), folder_(std::move(folder)) {}

key_sorter::~key_sorter() {
  for (const std::string& run : runs_) {
    remove_file(run);
    drop_interrupt_removal(run);
  }
}

void key_sorter::add(const std::string& key, uint64_t line) {
  key_entry entry;
  uint64_t low;
  hash128(key, &entry.high, &low);
  entry.low = static_cast<uint32_t>(low);
  entry.line = static_cast<uint32_t>(line);
  // Room for the whole budget at once: no copies while the table grows,
  // and memory is touched only as entries come.
  if (entries_.capacity() == 0) entries_.reserve(budget_);
  entries_.push_back(entry);
  if (entries_.size() >= budget_ && error_.empty()) spill();
}

bool key_sorter::spill() {
  std::sort(entries_.begin(), entries_.end());
  if (folder_.empty()) {
    // The system's folder for temporary files (TMPDIR, TEMP); one that is
    // missing is an error to report, not an exception.
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec) {
      error_ = "Az ideiglenes fájlok mappája nem használható (" + reason_text(ec) + ")";
      return false;
    }
    folder_ = to_text(folder);
  }
  std::string path;
  std::FILE* file = create_unique_file(folder_ + "/vornal-keys-", &path);
  if (file == nullptr) {
    error_ = path + " nem hozható létre (" + reason_text(errno) + ")";
    return false;
  }
  // Not left behind by Ctrl+C during a long check.
  add_interrupt_removal(path);
  runs_.push_back(path);
  bool written = std::fwrite(entries_.data(), sizeof(key_entry), entries_.size(), file) ==
                 entries_.size();
  if (std::fclose(file) != 0) written = false;
  if (!written) {
    error_ = path + " nem írható (" + reason_text(errno) + ")";
    return false;
  }
  run_sizes_.push_back(entries_.size());
  entries_.clear();
  return true;
}

bool key_sorter::for_each(const std::function<void(const key_entry&)>& visit,
                          std::string* err) {
  if (!error_.empty()) {
    *err = error_;
    return false;
  }
  std::sort(entries_.begin(), entries_.end());
  if (runs_.empty()) {
    for (const key_entry& entry : entries_) visit(entry);
    return true;
  }
  // A k-way merge of the runs and what is still in memory.
  std::vector<run_reader> readers(runs_.size());
  for (size_t i = 0; i < runs_.size(); ++i) {
    readers[i].file.reset(open_file(runs_[i], "rb"));
    if (!readers[i].file) {
      *err = runs_[i] + " nem olvasható (" + reason_text(errno) + ")";
      return false;
    }
  }
  using head = std::pair<key_entry, size_t>;  // the entry and its source
  auto later = [](const head& a, const head& b) { return b.first < a.first; };
  std::priority_queue<head, std::vector<head>, decltype(later)> heads(later);
  size_t memory = runs_.size();  // the source number of `entries_`
  size_t at = 0;
  key_entry entry;
  for (size_t i = 0; i < readers.size(); ++i) {
    if (readers[i].next(&entry)) heads.push({entry, i});
  }
  if (at < entries_.size()) heads.push({entries_[at++], memory});
  while (!heads.empty()) {
    auto [top, source] = heads.top();
    heads.pop();
    visit(top);
    if (source == memory) {
      if (at < entries_.size()) heads.push({entries_[at++], memory});
    } else if (readers[source].next(&entry)) {
      heads.push({entry, source});
    }
  }
  // A run that ends early (a read error, a file cut short) would hide keys.
  for (size_t i = 0; i < readers.size(); ++i) {
    if (readers[i].read != run_sizes_[i]) {
      *err = runs_[i] + " nem olvasható (" +
             (std::ferror(readers[i].file.get()) ? reason_text(EIO) : "rövidebb a vártnál") +
             ")";
      return false;
    }
  }
  return true;
}

namespace {

// The first two records whose keys hash alike, and how many records
// repeat a hash of an earlier one.
struct hash_repeats {
  size_t repeats = 0;
  size_t first_line = 0, second_line = 0;
};

bool find_hash_repeats(key_sorter& sorter, hash_repeats* found, std::string* err) {
  // Entries come by hash, then line: a group of equal hashes starts with
  // its first record.
  key_entry group;
  bool in_group = false;
  return sorter.for_each(
      [&](const key_entry& entry) {
        if (in_group && entry.same_key(group)) {
          ++found->repeats;
          if (found->second_line == 0 || entry.line < found->second_line) {
            found->second_line = entry.line;
            found->first_line = group.line;
          }
          return;
        }
        group = entry;
        in_group = true;
      },
      err);
}

// The second look at two records whose keys hash alike: `*same` when they
// hold the same key, and `*value` the key's values in the first one.
bool same_key_at(const converted_table& table, const std::vector<size_t>& positions,
                 const hash_repeats& repeat, bool* same, std::vector<std::string>* value,
                 std::string* err) {
  comparison compare;
  std::optional<std::string> keys[2];
  if (!read_records(table,
                    [&](size_t line, const std::vector<std::string_view>& values,
                        size_t ordinal) {
                      bool first = line == repeat.first_line;
                      if (!first && line != repeat.second_line) return;
                      keys[first ? 0 : 1] =
                          record_key(compare, table, positions, values, ordinal);
                      if (first) {
                        for (size_t p : positions) {
                          std::string number;
                          value->emplace_back(field_value(table, p, values, ordinal, &number));
                        }
                      }
                    },
                    err)) {
    return false;
  }
  *same = keys[0] && keys[0] == keys[1];
  return true;
}

}  // namespace

bool check_duplicate_keys(const converted_table& table,
                          const std::vector<std::string>& fields, duplicate_keys* found,
                          std::string* err, size_t budget) {
  *found = duplicate_keys();
  bool first_field = fields.size() == 1 && !table.mezok.empty() && fields[0] == table.mezok[0];
  if (fields.empty() ||
      (first_field && (table.source.key_offset > 0 || table.first_field_ascending))) {
    return true;  // unique by construction, or by order
  }
  std::vector<size_t> positions;
  for (const std::string& field : fields) {
    size_t position = field_position(table, field);
    if (position >= table.mezok.size()) return true;
    positions.push_back(position);
  }
  comparison compare;
  key_sorter sorter(budget);
  if (!read_records(table,
                    [&](size_t line, const std::vector<std::string_view>& values,
                        size_t ordinal) {
                      std::optional<std::string> key =
                          record_key(compare, table, positions, values, ordinal);
                      if (key) sorter.add(*key, line);
                    },
                    err)) {
    return false;
  }
  hash_repeats repeat;
  if (!find_hash_repeats(sorter, &repeat, err)) return false;
  if (repeat.repeats == 0) return true;
  std::vector<std::string> value;
  bool same = false;
  if (!same_key_at(table, positions, repeat, &same, &value, err)) return false;
  if (!same) return true;
  found->repeats = repeat.repeats;
  found->value = value;
  found->first_line = repeat.first_line;
  found->second_line = repeat.second_line;
  return true;
}

bool count_keys(const converted_table& table,
                const std::vector<std::vector<size_t>>& sets, std::vector<key_counts>* counts,
                std::string* err, size_t budget) {
  counts->assign(sets.size(), key_counts());
  if (sets.empty()) return true;
  comparison compare;
  std::vector<std::unique_ptr<key_sorter>> sorters;
  size_t share = std::max<size_t>(budget / sets.size(), 256);
  for (size_t i = 0; i < sets.size(); ++i) sorters.push_back(std::make_unique<key_sorter>(share));
  // Each field's comparison key is made once a record, whatever the number
  // of sets it is in.
  std::vector<std::optional<std::string>> field_keys(table.mezok.size());
  std::vector<bool> made(table.mezok.size());
  if (!read_records(
          table,
          [&](size_t line, const std::vector<std::string_view>& values, size_t ordinal) {
            std::fill(made.begin(), made.end(), false);
            for (size_t s = 0; s < sets.size(); ++s) {
              std::string key;
              bool null = false;
              for (size_t field : sets[s]) {
                if (!made[field]) {
                  std::string number;
                  field_keys[field] = compare.key(
                      table.tipus[field], field_value(table, field, values, ordinal, &number));
                  made[field] = true;
                }
                const std::optional<std::string>& part = field_keys[field];
                if (!part) {
                  null = true;
                  break;
                }
                append_part(&key, *part);
              }
              if (!null) sorters[s]->add(key, line);
            }
          },
          err)) {
    return false;
  }
  for (size_t s = 0; s < sets.size(); ++s) {
    key_counts& count = (*counts)[s];
    std::optional<key_entry> last;
    if (!sorters[s]->for_each(
            [&](const key_entry& entry) {
              ++count.keyed;
              if (last && last->same_key(entry)) {
                ++count.repeats;
              } else {
                ++count.distinct;
              }
              last = entry;
            },
            err)) {
      return false;
    }
  }
  return true;
}

bool check_orphans(const converted_table& child, size_t foreign,
                   const converted_table& parent, size_t key, orphan_values* found,
                   std::string* err, size_t budget) {
  *found = orphan_values();
  const column_type& a = child.tipus[foreign];
  const column_type& b = parent.tipus[key];
  bool comparable = a.kind == b.kind || (is_text(a.kind) && is_text(b.kind));
  if (!comparable) return true;
  comparison compare;
  key_sorter parents(budget / 2), children(budget / 2);
  if (!sort_field_keys(parent, key, compare, &parents, err) ||
      !sort_field_keys(child, foreign, compare, &children, err, found)) {
    return false;
  }
  // Both in hash order: the parents' hashes are gathered a block at a time
  // and walked beside the children's.
  std::vector<key_entry> parent_hashes;
  if (!parents.for_each(
          [&](const key_entry& entry) {
            if (parent_hashes.empty() || !entry.same_key(parent_hashes.back())) {
              parent_hashes.push_back(entry);
            }
          },
          err)) {
    return false;
  }
  // A child's value whose hash no parent has is certainly missing there.
  size_t p = 0;
  size_t first = 0;
  std::optional<key_entry> counted;  // the child's last key counted
  if (!children.for_each(
          [&](const key_entry& entry) {
            while (p < parent_hashes.size() &&
                   (parent_hashes[p].high < entry.high ||
                    (parent_hashes[p].high == entry.high && parent_hashes[p].low < entry.low))) {
              ++p;
            }
            if (!counted.has_value() || !counted->same_key(entry)) ++found->distinct;
            counted = entry;
            if (p < parent_hashes.size() && parent_hashes[p].same_key(entry)) return;
            ++found->count;
            if (first == 0 || entry.line < first) first = entry.line;
          },
          err)) {
    return false;
  }
  if (found->count == 0) return true;
  found->line = first;
  return read_records(child,
                      [&](size_t line, const std::vector<std::string_view>& values,
                          size_t ordinal) {
                        if (line == first) {
                          std::string number;
                          found->value =
                              std::string(field_value(child, foreign, values, ordinal, &number));
                        }
                      },
                      err);
}

std::vector<finding> duplicate_warnings(const converted_table& table,
                                        const std::vector<std::string>& fields,
                                        const duplicate_keys& found) {
  if (found.repeats == 0) return {};
  std::string names, value;
  for (size_t i = 0; i < fields.size(); ++i) {
    names += (i ? "," : "") + quote_identifier(fields[i]);
    value += (i ? ", " : "") + found.value[i];
  }
  return {{"a(z) " + quote_identifier(table.name) + " tábla kulcsa (" + names +
               ") ismétlődik: a(z) „" + value + "” kulcs a(z) " + std::to_string(found.first_line) +
               ". és a(z) " + std::to_string(found.second_line) +
               ". sorban is szerepel; összesen " + std::to_string(found.repeats) +
               " rekord ismétel egy korábbi kulcsot, a MariaDB nem fogadja el a kulcsot.",
           refused_by::mariadb}};
}

std::vector<finding> orphan_warnings(const converted_table& child, size_t foreign,
                                     const converted_table& parent, size_t key,
                                     const orphan_values& found) {
  if (found.count == 0) return {};
  return {{"a(z) " + quote_identifier(child.name) + "." + quote_identifier(child.mezok[foreign]) +
               " → " + quote_identifier(parent.name) + "." + quote_identifier(parent.mezok[key]) +
               " kapcsolatban a(z) „" + found.value + "” érték (" + std::to_string(found.line) +
               ". sor) nincs meg a(z) " + quote_identifier(parent.name) + " táblában; összesen " +
               std::to_string(found.count) +
               " ilyen rekord van, a MariaDB nem fogadja el a kapcsolatot.",
           refused_by::mariadb}};
}

}  // namespace vornal
