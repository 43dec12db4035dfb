/*
 * Runs the duplicate and orphan checks on small tables and drives the sorter beneath them
 * directly. Table cases write a text file into a temporary folder, analyse it and hand the result
 * to the check, which reads that same file again. Tiny budgets send the same cases through sorted
 * runs on disk, and the expected results do not change with the budget. The sorter tests count and
 * spoil the runs as files in a folder of their own. The warning texts are tested on results filled
 * in by hand, without a file.
 */
#include "script/key_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "util/disk.h"
#include "util/file.h"

#include "tests/test_support.h"

namespace vornal {
namespace {

using testing::folder_entries;
using testing::temp_dir;
using testing::write_file;

// The folder must outlive the use of the returned table, since the checks open the source file
// again. A failed analysis is recorded without ending the test, so the caller goes on with
// whatever the table holds.
converted_table analysed(const temp_dir& dir, const std::string& file, const std::string& text,
                         bool idezojelek = false) {
  write_file(dir / file, text);
  converted_table table;
  std::string err;
  EXPECT_TRUE(analyse_table(dir.path() + "/", file, &table, &err, idezojelek)) << err;
  fit_row_size(&table.tipus);
  return table;
}

TEST(DuplicateKeys, RecordsThatRepeatAnEarlierKeyAsMariaDBSeesIt) {
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> key;
    size_t repeats;
    size_t first_line, second_line;
    std::vector<std::string> value;
    bool idezojelek = false;  // the values read without their quotes
  } cases[] = {
      {"no repeat", "a\n1\n2\n3\n", {"a"}, 0, 0, 0, {}},
      {"1,5 and 1.50 are one number", "a\n1,5\n2\n1.50\n1,5\n", {"a"}, 2, 2, 4, {"1,5"}},
      {"1 and 01 are two texts", "a\n1\n2\n01\n", {"a"}, 0, 0, 0, {}},
      {"case and accents are one text", "nev\nalma\nKovács\nKOVACS\nkörte\n", {"nev"}, 1, 3, 4,
       {"Kovács"}},
      {"trailing spaces are ignored", "nev\tx\nalma \t1\nalma\t2\n", {"nev"}, 1, 2, 3,
       {"alma "}},
      {"o and ö are two letters", "nev\nor\nör\n", {"nev"}, 0, 0, 0, {}},
      {"dates compare as days", "nap\n2023.5.1\n2023.05.01\n", {"nap"}, 1, 2, 3, {"2023.5.1"}},
      {"a NULL key field is not compared", "a\tb\n1\t\n1\t\n", {"a", "b"}, 0, 0, 0, {}},
      {"composite keys", "a\tb\n1\tx\n1\ty\n2\tx\n1\tX\n", {"a", "b"}, 1, 2, 5, {"1", "x"}},
      {"the first repeat in file order", "a\n5\n7\n7\n5\n", {"a"}, 2, 3, 4, {"7"}},
      {"quoted values differ with their quotes", "nev\n\"alma \"\n\"alma\"\n", {"nev"}, 0, 0, 0,
       {}},
      {"and repeat without them (--idezojelek)", "nev\n\"alma \"\n\"alma\"\n", {"nev"}, 1, 2, 3,
       {"alma "}, true},
  };
  for (const auto& c : cases) {
    // A budget of one or two entries is smaller than these tables, so the hashes have to pass
    // through runs and a merge. The large one keeps them in memory.
    for (size_t budget : {size_t{1} << 20, size_t{1}, size_t{2}}) {
      temp_dir dir;
      converted_table table = analysed(dir, "t.txt", c.text, c.idezojelek);
      duplicate_keys found;
      std::string err;
      ASSERT_TRUE(check_duplicate_keys(table, c.key, &found, &err, budget))
          << err;
      EXPECT_EQ(found.repeats, c.repeats) << c.name << ", budget " << budget;
      EXPECT_EQ(found.first_line, c.first_line) << c.name;
      EXPECT_EQ(found.second_line, c.second_line) << c.name;
      EXPECT_EQ(found.value, c.value) << c.name;
    }
  }
}

TEST(DuplicateKeys, AGeneratedKeyIsUniqueAndItsRecordsAreChecked) {
  temp_dir dir;
  converted_table table = analysed(dir, "t.txt", "nev\nx\nx\n");
  add_generated_key(&table, "az");
  duplicate_keys found;
  std::string err;
  ASSERT_TRUE(check_duplicate_keys(table, {"az"}, &found, &err));
  EXPECT_EQ(found.repeats, 0u);
  // The generated key stands first in the table but not in the file, so `nev` must still be read
  // from the file's first column. The key checked is the one passed in, whatever key the table was
  // given.
  ASSERT_TRUE(check_duplicate_keys(table, {"nev"}, &found, &err));
  EXPECT_EQ(found.repeats, 1u);
  EXPECT_EQ(found.value, std::vector<std::string>{"x"});
}

TEST(KeySorter, ManyRunsMergeInOrder) {
  // The runs are counted as the files they leave in a folder of their own.
  temp_dir dir;
  // A run is written as soon as seven entries are held, so 100 entries leave 14 runs and two
  // entries in memory, which the merge has to bring in as well.
  key_sorter sorter(7, dir.path());
  for (int i = 0; i < 100; ++i) sorter.add(std::to_string(i % 30), static_cast<uint64_t>(i + 2));
  auto files = std::filesystem::directory_iterator(to_path(dir.path()));
  EXPECT_GT(std::distance(std::filesystem::begin(files), std::filesystem::end(files)), 10);
  std::vector<key_entry> all;
  std::string err;
  ASSERT_TRUE(sorter.for_each([&](const key_entry& e) { all.push_back(e); }, &err)) << err;
  ASSERT_EQ(all.size(), 100u);
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
  size_t groups = 1;
  // Equal keys are neighbours once sorted, so a new group starts wherever the key differs from the
  // one before. The 30 distinct keys come three or four times each; a merge that tore a key apart
  // would give more groups.
  for (size_t i = 1; i < all.size(); ++i) groups += all[i].same_key(all[i - 1]) ? 0 : 1;
  EXPECT_EQ(groups, 30u);
}

// The files an interrupt would remove now, besides the script's.
std::vector<std::string> removed_on_interrupt() {
  // Static, so that the lambda can reach it without a capture. It keeps the paths of the previous
  // call, hence the clear.
  static std::vector<std::string> found;
  found.clear();
  for_each_interrupt_removal([](const std::filesystem::path::value_type* path) {
    found.push_back(to_text(std::filesystem::path(path)));
  });
  return found;
}

TEST(KeySorter, ItsRunsAreRemovedOnAnInterruptWhileItHoldsThem) {
  temp_dir dir;
  std::vector<std::string> runs;
  {
    // The inner block ends the sorter's life before the last checks. With a budget of one, each
    // add leaves a run of its own.
    key_sorter sorter(1, dir.path());
    sorter.add("a", 2);
    sorter.add("b", 3);
    for (const std::string& name : folder_entries(dir.path())) {
      runs.push_back(dir.path() + "/" + name);
    }
    ASSERT_EQ(runs.size(), 2u);
    std::vector<std::string> watched = removed_on_interrupt();
    for (const std::string& run : runs) {
      // Looked up one by one, because the list may name other files too, such as the script's.
      EXPECT_NE(std::find(watched.begin(), watched.end(), run), watched.end()) << run;
    }
  }
  EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{});
  // The paths must leave the list along with the files, or a later interrupt would remove whatever
  // then stood under those names.
  std::vector<std::string> watched = removed_on_interrupt();
  for (const std::string& run : runs) {
    EXPECT_EQ(std::find(watched.begin(), watched.end(), run), watched.end()) << run;
  }
}

TEST(KeySorter, RunsThatCannotBeWrittenOrReadBackAreErrors) {
  // Keys must never be lost quietly: a missing folder, a run removed or cut
  // short before it is read back each make the check fail, with the file.
  temp_dir dir;
  const std::string missing = dir / "nincs";
  const struct {
    const char* name;
    std::string folder;
    // Empty for the missing folder, where there is no run to spoil.
    std::function<void(const std::string& run)> spoil;
    std::string message;  // after the run's path
  } cases[] = {
      {"no folder", missing, nullptr, " nem hozható létre (nem létezik)"},
      {"a run removed", dir.path(), [](const std::string& run) { remove_file(run); },
       " nem olvasható (nem létezik)"},
      {"a run cut short", dir.path(),
       [](const std::string& run) { std::filesystem::resize_file(to_path(run), 16 * 3); },
       " nem olvasható (rövidebb a vártnál)"},
  };
  for (const auto& c : cases) {
    // Ten entries at a budget of four make two runs of four and leave two in memory. The shortened
    // run is cut to three whole entries of 16 bytes, so no entry is torn and the loss shows only
    // against the number of entries expected.
    key_sorter sorter(4, c.folder);
    // Adding returns nothing, so a run that could not be written has to be reported by for_each.
    for (int i = 0; i < 10; ++i) sorter.add(std::to_string(i), static_cast<uint64_t>(i + 2));
    std::vector<std::string> runs = folder_entries(c.folder == missing ? dir.path() : c.folder);
    if (c.spoil) {
      ASSERT_EQ(runs.size(), 2u) << c.name;
      c.spoil(c.folder + "/" + runs[1]);
    }
    std::string err;
    size_t visited = 0;
    EXPECT_FALSE(sorter.for_each([&](const key_entry&) { ++visited; }, &err)) << c.name;
    // In the missing folder no file exists to give the run's full name, so the message is compared
    // up to the fixed start of that name.
    std::string run = c.spoil ? c.folder + "/" + runs[1] : missing + "/vornal-keys-";
    EXPECT_EQ(err.substr(0, run.size()), run) << c.name;
    // The message is taken from its first space, which relies on a path without spaces. The min
    // keeps substr in range when there is no space at all.
    EXPECT_EQ(err.substr(std::min(err.find(' '), err.size())), c.message) << c.name;
  }
}

TEST(Orphans, ForeignKeyValuesTheParentDoesNotHold) {
  const struct {
    const char* name;
    std::string parent, child;
    size_t count, line;
    std::string value;
    size_t distinct;  // the child's distinct values, not its records
  } cases[] = {
      {"every value has a parent", "k\n1\n2\n", "f\n1\n2\n2\n1\n2\n", 0, 0, "", 2},
      {"NULL is no orphan", "k\n1\n", "f\tx\n1\ta\n\tb\n", 0, 0, "", 1},
      {"numbers compare as numbers", "k\n1,5\n2,5\n", "f\n1.5\n3,5\n2,5\n3,5\n", 2, 3, "3,5",
       3},
      {"text by the collation", "k\nKovács\n", "f\nKOVACS\nKovacsné\n", 1, 3, "Kovacsné", 2},
  };
  for (const auto& c : cases) {
    for (size_t budget : {size_t{1} << 20, size_t{2}}) {
      temp_dir dir;
      converted_table parent = analysed(dir, "p.txt", c.parent);
      converted_table child = analysed(dir, "c.txt", c.child);
      orphan_values found;
      std::string err;
      ASSERT_TRUE(check_orphans(child, 0, parent, 0, &found, &err, budget))
          << err;
      EXPECT_EQ(found.count, c.count) << c.name;
      EXPECT_EQ(found.line, c.line) << c.name;
      EXPECT_EQ(found.value, c.value) << c.name;
      EXPECT_EQ(found.distinct, c.distinct) << c.name;
    }
  }
}

TEST(Orphans, AGeneratedKeyHoldsTheRecordNumbers) {
  temp_dir dir;
  converted_table parent = analysed(dir, "p.txt", "nev\na\nb\nc\n");
  add_generated_key(&parent, "az");
  converted_table child = analysed(dir, "c.txt", "p\n1\n3\n4\n");
  orphan_values found;
  std::string err;
  ASSERT_TRUE(check_orphans(child, 0, parent, 0, &found, &err));
  EXPECT_EQ(found.count, 1u);
  EXPECT_EQ(found.value, "4");
  EXPECT_EQ(found.line, 4u);
}

TEST(KeyCheckWarnings, NameTheValueTheLinesAndTheCount) {
  converted_table table;
  table.name = "t";
  table.mezok = {"a", "b"};
  EXPECT_EQ(texts(duplicate_warnings(table, {"a", "b"}, duplicate_keys{3, {"1", "x"}, 2, 5})),
            std::vector<std::string>{
                "a(z) `t` tábla kulcsa (`a`,`b`) ismétlődik: a(z) „1, x” kulcs a(z) 2. és a(z) "
                "5. sorban is szerepel; összesen 3 rekord ismétel egy korábbi kulcsot, a MariaDB "
                "nem fogadja el a kulcsot."});
  // A result without repeats gives no warning, so callers can pass on what the check found without
  // testing it first.
  EXPECT_EQ(texts(duplicate_warnings(table, {"a"}, duplicate_keys{})), std::vector<std::string>{});
  converted_table parent;
  parent.name = "p";
  parent.mezok = {"k"};
  EXPECT_EQ(texts(orphan_warnings(table, 1, parent, 0, orphan_values{2, "x", 7})),
            std::vector<std::string>{
                "a(z) `t`.`b` → `p`.`k` kapcsolatban a(z) „x” érték (7. sor) nincs meg a(z) "
                "`p` táblában; összesen 2 ilyen rekord van, a MariaDB nem fogadja el a "
                "kapcsolatot."});
}

}  // namespace
}  // namespace vornal
