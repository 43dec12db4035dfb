/*
 * Checks the key's statements and warnings on tables built in memory, with no source file. Each
 * case names a key and the exact lines expected, so order and wording count as well as presence.
 * The expected Hungarian texts have to change together with those in the code.
 */
#include "script/keys.h"

#include <gtest/gtest.h>

namespace vornal {
namespace {

// Without NULL counts each field gets a zero, so tests of types and lengths see no NULL warnings.
// Counts that are given go by position, in the order of `mezok`.
converted_table table_of(std::vector<std::string> mezok, std::vector<column_type> tipus,
                         std::vector<size_t> null_values = {}) {
  converted_table table;
  table.name = "t";
  table.mezok = std::move(mezok);
  table.tipus = std::move(tipus);
  table.null_values = null_values.empty() ? std::vector<size_t>(table.mezok.size())
                                          : null_values;
  return table;
}

TEST(KeyStatements, AutoIncrementOnlyForOneIntegerField) {
  const std::string alter = "ALTER TABLE `t`";
  // `az` is there twice, first as INT(3) and last as VARCHAR(2). The expected MODIFY with INT(3)
  // shows that the first field of a name decides.
  const converted_table table =
      table_of({"az", "nagy", "ar", "jo", "nev", "az"},
               {int_type(3), bigint_type(13), fractional_type(type_kind::FLOAT, 3, 1),
                plain_type(type_kind::BOOLEAN), varchar_type(9), varchar_type(2)});
  const struct {
    const char* name;
    std::vector<std::string> key;
    std::vector<std::string> lines;
  } cases[] = {
      {"no key", {}, {}},
      {"INT", {"az"},
       {alter, "ADD PRIMARY KEY (`az`);", alter, "MODIFY `az` INT(3) NOT NULL AUTO_INCREMENT;"}},
      {"BIGINT", {"nagy"},
       {alter, "ADD PRIMARY KEY (`nagy`);", alter,
        "MODIFY `nagy` BIGINT(13) NOT NULL AUTO_INCREMENT;"}},
      {"FLOAT", {"ar"}, {alter, "ADD PRIMARY KEY (`ar`);"}},
      {"BOOLEAN", {"jo"}, {alter, "ADD PRIMARY KEY (`jo`);"}},
      {"VARCHAR", {"nev"}, {alter, "ADD PRIMARY KEY (`nev`);"}},
      {"two fields, in the order given", {"nev", "az"},
       {alter, "ADD PRIMARY KEY (`nev`,`az`);"}},
      {"one integer field named twice", {"az", "az"},
       {alter, "ADD PRIMARY KEY (`az`,`az`);"}},
  };
  // BOOLEAN and FLOAT keys end after ADD PRIMARY KEY, since neither kind counts as an integer
  // here. Each statement takes two lines, so an integer key expects four.
  for (const auto& c : cases) {
    EXPECT_EQ(key_statements(table, c.key), c.lines) << c.name;
  }
}

TEST(KeyWarnings, WhatInnoDBCannotIndex) {
  const std::string too_long = " bájtos, az InnoDB legfeljebb 3072 bájtos kulcsot fogad el "
                               "(VARCHAR mezőből legfeljebb 768 karaktert), a MariaDB nem "
                               "fogadja el a kulcsot.";
  // The VARCHAR names carry their lengths, at four bytes per character. Thus 768 gives 3072 and
  // two of 384 give 3072 again, both accepted, while two of 400 give 3200. The INT adds 4 bytes,
  // which takes `a768` with `az` to 3076.
  const converted_table table = table_of(
      {"a768", "a769", "b400", "c400", "d384", "e384", "szoveg", "hosszu", "az"},
      {varchar_type(768), varchar_type(769), varchar_type(400), varchar_type(400),
       varchar_type(384), varchar_type(384), plain_type(type_kind::TEXT),
       plain_type(type_kind::MEDIUMTEXT), int_type(3)});
  const struct {
    const char* name;
    std::vector<std::string> key;
    std::vector<std::string> warnings;
  } cases[] = {
      {"768 characters", {"a768"}, {}},
      {"769 characters", {"a769"}, {"a kulcs 3076" + too_long}},
      {"two fields of 384", {"d384", "e384"}, {}},
      {"two fields of 400", {"b400", "c400"}, {"a kulcs 3200" + too_long}},
      {"fixed sizes count too", {"a768", "az"}, {"a kulcs 3076" + too_long}},
      {"TEXT", {"szoveg"},
       {"a(z) `szoveg` mező TEXT típusú, a MariaDB nem fogadja el kulcsmezőnek."}},
      {"MEDIUMTEXT", {"hosszu", "az"},
       {"a(z) `hosszu` mező MEDIUMTEXT típusú, a MariaDB nem fogadja el kulcsmezőnek."}},
  };
  // The MEDIUMTEXT key with `az` expects one warning: a text kind is refused for its type, and its
  // declared size does not make the key too long.
  for (const auto& c : cases) {
    EXPECT_EQ(texts(key_warnings(table, c.key)), c.warnings) << c.name;
  }
}

TEST(KeyWarnings, NullsAndRepeatedFields) {
  const std::string null_refused = " értéke üres, a MariaDB nem fogadja el a kulcsot.";
  // `az` has no NULL, `kod` has two and `nev` one.
  const converted_table table =
      table_of({"az", "kod", "nev"}, {int_type(2), varchar_type(3), varchar_type(5)},
               {0, 2, 1});
  const struct {
    const char* name;
    std::vector<std::string> key;
    std::vector<std::string> warnings;
  } cases[] = {
      {"an AUTO_INCREMENT field without NULL", {"az"}, {}},
      {"NULL in a key of two", {"az", "nev"}, {"a(z) `nev` kulcsmező 1" + null_refused}},
      {"NULL in a text field", {"kod"}, {"a(z) `kod` kulcsmező 2" + null_refused}},
      {"a field named twice", {"kod", "kod"},
       {"a(z) `kod` kulcsmező 2" + null_refused,
        "a kulcsban egy mező többször szerepel, a MariaDB nem fogadja el a kulcsot."}},
      {"no key", {}, {}},
  };
  // `kod` named twice gets its NULL warning once, and the warning of the repeated field comes
  // after it. An empty key has no fields to go through and no bytes, so nothing is reported.
  for (const auto& c : cases) {
    EXPECT_EQ(texts(key_warnings(table, c.key)), c.warnings) << c.name;
  }
}

}  // namespace
}  // namespace vornal
