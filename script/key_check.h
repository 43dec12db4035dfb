// What MariaDB would refuse in the data of a key: records that repeat an
// earlier key (error 1062), and foreign key values without a parent (error
// 1452). The check holds only hashes of comparison keys, in a fixed memory
// budget; beyond it they are sorted into temporary files and merged, so a
// table of any size is checked in bounded memory.
#ifndef VORNAL_SCRIPT_KEY_CHECK_H
#define VORNAL_SCRIPT_KEY_CHECK_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "script/table.h"

namespace vornal {

// A comparison key's 96-bit hash and the line of its record: 16 bytes.
struct key_entry {
  uint64_t high = 0;
  uint32_t low = 0;
  uint32_t line = 0;
  bool same_key(const key_entry& other) const { return high == other.high && low == other.low; }
  bool operator<(const key_entry& other) const {
    if (high != other.high) return high < other.high;
    if (low != other.low) return low < other.low;
    return line < other.line;
  }
};

// Collects entries and gives them back sorted by hash, then line. Keeps at
// most `budget` entries in memory; the rest waits in sorted runs in
// temporary files in `folder` (by default the system's folder for them),
// removed when the object goes.
class key_sorter {
 public:
  explicit key_sorter(size_t budget = size_t{1} << 20, std::string folder = "");
  ~key_sorter();
  key_sorter(const key_sorter&) = delete;
  key_sorter& operator=(const key_sorter&) = delete;

  void add(const std::string& key, uint64_t line);
  // Calls `visit` with every entry in order. False, with the message, when
  // a temporary file could not be written or read.
  bool for_each(const std::function<void(const key_entry&)>& visit, std::string* err);

 private:
  bool spill();
  size_t budget_;
  std::string folder_;
  std::vector<key_entry> entries_;
  std::vector<std::string> runs_;
  std::vector<size_t> run_sizes_;  // the entries of each run
  std::string error_;
};

// What the check of a primary key found: how many records repeat an
// earlier key, and the first such: its key values (as in the file) and the
// lines of the first two records with that key.
struct duplicate_keys {
  size_t repeats = 0;
  std::vector<std::string> value;
  size_t first_line = 0, second_line = 0;
};

// Reads the table's source file again and checks its key `fields`: two
// records with the same key, as MariaDB compares them (see comparison),
// are a duplicate; records with a NULL key field are left out (they are
// warned of apart). The duplicate reported is confirmed on the records
// themselves. A generated key has none, and neither has a first field of
// numbers that only grow (`first_field_ascending`).
bool check_duplicate_keys(const converted_table& table,
                          const std::vector<std::string>& fields, duplicate_keys* found,
                          std::string* err, size_t budget = size_t{1} << 20);

// What one reading found of a set of fields: how many records have no
// NULL in it, how many distinct keys they hold (as MariaDB compares them),
// and how many of them repeat an earlier key. Keys are told apart by their
// hashes: two keys of one hash would count as a repeat, so a set found
// without repeats certainly has none.
struct key_counts {
  size_t keyed = 0;
  size_t distinct = 0;
  size_t repeats = 0;
};

// Reads the table's source file once and counts the keys of every set of
// field positions in `sets`, each in its share of the memory budget.
bool count_keys(const converted_table& table,
                const std::vector<std::vector<size_t>>& sets, std::vector<key_counts>* counts,
                std::string* err, size_t budget = size_t{1} << 20);

// What the check of a foreign key found: how many records have a value
// that the referenced field does not hold, and the first such; and how
// many distinct values (not NULL) the foreign key field holds.
struct orphan_values {
  size_t count = 0;
  std::string value;
  size_t line = 0;
  size_t distinct = 0;
  // For a field of whole numbers (INT, BIGINT), the least and the greatest.
  long long least = 0, greatest = 0;
};

// Checks the foreign key field `foreign` of `child` against the field `key`
// of `parent`: values (not NULL) that are not among the parent's, as
// MariaDB compares them. Fields of different kinds are not compared (their
// relationship is refused anyway).
bool check_orphans(const converted_table& child, size_t foreign,
                   const converted_table& parent, size_t key, orphan_values* found,
                   std::string* err, size_t budget = size_t{1} << 20);

// The warnings of a primary key's duplicates and of a relationship's
// orphans, if there are any.
std::vector<finding> duplicate_warnings(const converted_table& table,
                                        const std::vector<std::string>& fields,
                                        const duplicate_keys& found);
std::vector<finding> orphan_warnings(const converted_table& child, size_t foreign,
                                     const converted_table& parent, size_t key,
                                     const orphan_values& found);

}  // namespace vornal

#endif  // VORNAL_SCRIPT_KEY_CHECK_H
