/*
 * Pins the exact warning texts, the generated ALTER TABLE lines and the names given to constraints
 * and indexes. Tables are built in memory by table_of, and relationships are written as four
 * positions, {child, foreign, parent, key}, so reordering the tables or their fields changes what
 * the cases mean. Some tests carry state from one call to the next, which makes the order of those
 * calls part of what they check.
 */
#include "script/relations.h"

#include <gtest/gtest.h>

namespace vornal {
namespace {

// Entry i of mezok and entry i of tipus are the name and type of the same field, so both lists
// need the same length. An empty primary_key stands for a table without a key. indexed_fields is
// left as constructed, so at first only the primary key can make a field lead an index.
converted_table table_of(const char* name, std::vector<std::string> mezok,
                         std::vector<column_type> tipus,
                         std::vector<std::string> primary_key) {
  converted_table table;
  table.file = std::string(name) + ".txt";
  table.name = name;
  table.mezok = std::move(mezok);
  table.tipus = std::move(tipus);
  table.primary_key = std::move(primary_key);
  return table;
}

TEST(RelationWarnings, KeyFieldTypesAndRepeats) {
  const std::string refused = ", a MariaDB nem fogadja el a kapcsolatot.";
  const std::vector<converted_table> tables = {
      // 0: a composite key (ev, szam)
      table_of("tanulo", {"ev", "szam", "osztaly", "pont", "nagy", "kod", "ar"},
               {int_type(4), int_type(2), varchar_type(3),
                fractional_type(type_kind::FLOAT, 3, 1), bigint_type(12), varchar_type(3),
                fractional_type(type_kind::DECIMAL, 5, 2)},
               {"ev", "szam"}),
      // 1: keyed on its first field
      table_of("osztaly", {"osztaly", "pont", "ev", "nagy", "szoveg", "ar", "ar2"},
               {varchar_type(4), fractional_type(type_kind::FLOAT, 2, 1), int_type(4),
                int_type(9), plain_type(type_kind::TEXT), fractional_type(type_kind::DECIMAL, 4, 1),
                fractional_type(type_kind::DECIMAL, 5, 2)},
               {"osztaly"}),
      // 2: no key
      table_of("jegy", {"ev"}, {int_type(4)}, {}),
      // 3: keys MariaDB refuses, warned when they were chosen
      table_of("hosszu", {"hosszu", "szoveg", "kozepes"},
               {varchar_type(769), plain_type(type_kind::TEXT), varchar_type(768)},
               {"hosszu", "szoveg"}),
  };
  const std::string not_leading_szam =
      "a(z) `szam` mező nem a(z) `tanulo` tábla elsődleges kulcsának első mezője" + refused;
  // Read {0, 5, 1, 4} as tanulo.kod, a VARCHAR(3), pointing at osztaly.szoveg, a TEXT. It expects
  // two warnings, not three: only the foreign key field is tested for being indexable, so a TEXT
  // on the referenced side adds none of its own. In {3, 0, 3, 0} a field refers to itself, which
  // leaves its length as the one thing to report.
  const struct {
    const char* name;
    relation r;
    std::vector<std::string> warnings;
  } cases[] = {
      {"VARCHAR of other lengths link", {0, 2, 1, 0}, {}},
      {"the first field of a composite key", {2, 0, 0, 0}, {}},
      {"the second field of a composite key", {2, 0, 0, 1}, {not_leading_szam}},
      {"a table without a key", {0, 0, 2, 0},
       {"a(z) `ev` mező nem a(z) `jegy` tábla elsődleges kulcsának első mezője" + refused}},
      {"INT and VARCHAR", {0, 0, 1, 0},
       {"a két mező típusa különbözik (INT(4), VARCHAR(4))" + refused}},
      {"BIGINT and INT", {0, 4, 2, 0},
       {"a(z) `ev` mező nem a(z) `jegy` tábla elsődleges kulcsának első mezője" + refused,
        "a két mező típusa különbözik (BIGINT(12), INT(4))" + refused}},
      {"VARCHAR and TEXT", {0, 5, 1, 4},
       {"a(z) `szoveg` mező nem a(z) `osztaly` tábla elsődleges kulcsának első mezője" +
            refused,
        "a két mező típusa különbözik (VARCHAR(3), TEXT)" + refused}},
      {"a foreign key of 769 characters", {3, 0, 3, 0},
       {"a(z) `hosszu` mező VARCHAR(769) típusú, túl hosszú az indexéhez (legfeljebb 768 "
        "karakter)" + refused}},
      {"a foreign key of 768 characters", {3, 2, 1, 0}, {}},
      {"a TEXT foreign key to a TEXT key", {3, 1, 3, 1},
       {"a(z) `szoveg` mező nem a(z) `hosszu` tábla elsődleges kulcsának első mezője" +
            refused,
        "a(z) `szoveg` mező TEXT típusú, nem lehet idegen kulcs" + refused}},
      {"FLOAT(3,1) with FLOAT(2,1) of another size links", {0, 3, 1, 1},
       {"a(z) `pont` mező nem a(z) `osztaly` tábla elsődleges kulcsának első mezője" +
            refused}},
      {"DECIMAL(5,2) with DECIMAL(4,1) does not link", {0, 6, 1, 5},
       {"a(z) `ar` mező nem a(z) `osztaly` tábla elsődleges kulcsának első mezője" + refused,
        "a két mező típusa különbözik (DECIMAL(5,2), DECIMAL(4,1))" + refused}},
      {"DECIMAL(5,2) with DECIMAL(5,2) links", {0, 6, 1, 6},
       {"a(z) `ar2` mező nem a(z) `osztaly` tábla elsődleges kulcsának első mezője" +
            refused}},
      {"the same relationship again", {0, 2, 1, 0},
       {"ez a kapcsolat már szerepel; ismét beírva egy második, azonos indexet kap."}},
  };
  std::set<std::string> earlier;
  // The ids pile up in `earlier` from case to case. The last case has the positions of the first,
  // {0, 2, 1, 0}, so it must come after it, and a new case with positions already listed would get
  // the repeat warning too.
  for (const auto& c : cases) {
    EXPECT_EQ(texts(relation_warnings(tables, c.r, earlier)), c.warnings) << c.name;
    earlier.insert(relation_id(c.r));
  }
}

TEST(RelationWarnings, AKeyAnEarlierRelationshipAddedIsAnIndex) {
  conversion_state state;
  state.tables = {table_of("a", {"x"}, {int_type(1)}, {"x"}),
                  table_of("b", {"k", "ax"}, {int_type(1), int_type(1)}, {"k"}),
                  table_of("c", {"bx"}, {int_type(1)}, {})};
  const relation to_b_ax = {2, 0, 1, 1};
  // ax is in no index yet, as b is keyed on k; the types agree, so that is the single warning.
  EXPECT_EQ(texts(relation_warnings(state.tables, to_b_ax, {})).size(), 1u);
  // Run for its effect on `state`: it puts ax into the indexed_fields of b. The returned lines are
  // not needed here.
  relation_statements(state, {1, 1, 0, 0});  // b.ax -> a.x adds a key on b.ax
  EXPECT_EQ(texts(relation_warnings(state.tables, to_b_ax, {})), std::vector<std::string>{});
}

TEST(RelationStatements, ConstraintAndIndexNamedAfterTheForeignKey) {
  conversion_state state;
  state.tables = {table_of("a", {"x", "y`"}, {int_type(1), int_type(1)}, {"x"}),
                  table_of("b", {"x"}, {int_type(1)}, {"x"})};
  // The field name holds a backtick, which is doubled inside the quotes: y` is written as `y```.
  EXPECT_EQ(relation_statements(state, {0, 1, 1, 0}),
            (std::vector<std::string>{
                "ALTER TABLE `a`",
                "ADD CONSTRAINT `y``` FOREIGN KEY (`y```) REFERENCES `b` (`x`);",
                "ALTER TABLE `a`", "ADD KEY `y``` (`y```);"}));
  // The same state again, so y` is taken among the constraints and the next name is y`_2. The
  // suffix joins the plain name before quoting, so only the field's own backtick is doubled.
  EXPECT_EQ(relation_statements(state, {0, 1, 1, 0})[1],
            "ADD CONSTRAINT `y``_2` FOREIGN KEY (`y```) REFERENCES `b` (`x`);");
  // Constraint names are the script's, index names each table's own.
  EXPECT_EQ(relation_statements(state, {1, 0, 0, 0}),
            (std::vector<std::string>{
                "ALTER TABLE `b`", "ADD CONSTRAINT `x` FOREIGN KEY (`x`) REFERENCES `a` (`x`);",
                "ALTER TABLE `b`", "ADD KEY `x` (`x`);"}));
}

TEST(UniqueName, SuffixesFromTwo) {
  std::set<std::string> used;
  EXPECT_EQ(unique_name("a", &used), "a");
  EXPECT_EQ(unique_name("a", &used), "a_2");
  EXPECT_EQ(unique_name("a", &used), "a_3");
  // a_2 went to the second "a", so as a base it is taken and gets a suffix of its own; an existing
  // number is not counted up to a_3.
  EXPECT_EQ(unique_name("a_2", &used), "a_2_2");
}

TEST(UniqueName, NamesMariaDBWouldTakeForTheSame) {
  const std::string long64(64, 'p');
  // The names in `names` are what the bases in `bases` get when asked for in that order from one
  // set. For the third long base, the "q" is cut off first, leaving 64 p's, which are taken; 62
  // p's with _2 are taken as well, so it ends at _3. "primary" gets _3 because PRIMARY_2 is
  // remembered in lower case.
  const struct {
    const char* name;
    std::vector<std::string> bases;
    std::vector<std::string> names;
  } cases[] = {
      {"letter case is ignored", {"Az", "az", "AZ"}, {"Az", "az_2", "AZ_3"}},
      {"accented capitals too", {"Év", "év"}, {"Év", "év_2"}},
      {"accents are not", {"á", "a"}, {"á", "a"}},
      {"PRIMARY is reserved", {"PRIMARY", "primary"}, {"PRIMARY_2", "primary_3"}},
      {"64 characters with a suffix", {long64, long64, long64 + "q"},
       {long64, std::string(62, 'p') + "_2", std::string(62, 'p') + "_3"}},
      {"shortened by characters, not bytes", {std::string(70, 'x'), std::string(64, 'x')},
       {std::string(64, 'x'), std::string(62, 'x') + "_2"}},
  };
  for (const auto& c : cases) {
    // A fresh set for each case, so names given in one do not affect the next.
    std::set<std::string> used;
    std::vector<std::string> names;
    for (const std::string& base : c.bases) names.push_back(unique_name(base, &used));
    EXPECT_EQ(names, c.names) << c.name;
  }
  std::set<std::string> used;
  std::string accented(64, 'o');
  // The "ő" takes two bytes, so the name has 64 characters in 65 bytes. It must come back uncut,
  // which a limit counted in bytes would not allow.
  accented.replace(0, 1, "ő");
  EXPECT_EQ(unique_name(accented, &used), accented);
  // Two characters make room for the suffix: "ő", 61 o's and "_2" are again 64 characters.
  EXPECT_EQ(unique_name(accented, &used), "ő" + std::string(61, 'o') + "_2");
}

}  // namespace
}  // namespace vornal
