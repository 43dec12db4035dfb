/*
 * Pins down the exact Hungarian texts that name_warnings returns, and their order. One test runs a
 * table of cases, each with a table name, field names and the expected messages, against the same
 * two earlier tables. The other builds a table at the column limit and then one field past it.
 * Rows that expect no message matter as much as the others, since they fix where a rule stops.
 */
#include "script/names.h"

#include <gtest/gtest.h>

namespace vornal {
namespace {

TEST(NameWarnings, OneRowPerNameMariaDBRefuses) {
  // Repeated here rather than shared with names.cc, so a change to the wording there makes these
  // tests fail.
  const std::string refused = ", a MariaDB nem fogadja el.";
  // Every case sees both tables, so a row whose table is called "a" or "Év", in whatever letter
  // case, gets a repeat finding besides its own. The accented one shows that letter case is
  // ignored beyond ASCII: "év" collides with "Év".
  converted_table earlier, accented;
  earlier.name = "a";
  accented.name = "Év";
  const struct {
    // Printed when the comparison fails, as the loop gives no other sign of which row it was.
    const char* name;
    std::string table;
    // Strings that hold a NUL are built with an explicit length, as in std::string("a\0b", 3);
    // from the bare literal only "a" would remain.
    std::vector<std::string> mezok;
    // Must follow the order of the checks: the table's findings, then those of each field in turn.
    // In the row of 65 characters the message about the table therefore comes before the one about
    // the field.
    std::vector<std::string> warnings;
    // Rows that leave it out get 0. The row with "id" in front sets 1; with 0, "nev" would count
    // as a later name without a space, and " osztaly" would be warned of by itself instead of once
    // for the table.
    size_t first = 0;  // the names before it are a generated key's
  } cases[] = {
      {"good names: accents make other names", "tanulo", {"az", "név", "nev", "Az2"}, {}},
      {"names that differ in letter case only", "t", {"Nev", "nev", "NEV", "ID", "id"},
       {"a(z) `nev` mezőnév a kis- és nagybetűktől eltekintve többször szerepel a táblában" +
            refused,
        "a(z) `id` mezőnév a kis- és nagybetűktől eltekintve többször szerepel a táblában" +
            refused}},
      {"accented capitals too", "t", {"Év", "év"},
       {"a(z) `év` mezőnév a kis- és nagybetűktől eltekintve többször szerepel a táblában" +
            refused}},
      {"empty table name", "", {"x"}, {"a tábla neve üres" + refused}},
      {"table name ending with a space", "b ", {"x"},
       {"a(z) `b ` tábla neve szóközre végződik" + refused}},
      {"64 characters pass, counted as characters", std::string(48, 't') + "őűáéíóöüúŐŰÁÉÍÓÖ",
       {std::string(63, 'm') + "ő"}, {}},
      {"65 characters do not", std::string(65, 't'), {std::string(65, 'm')},
       {"a(z) `" + std::string(65, 't') + "` tábla neve hosszabb 64 karakternél" + refused,
        "a(z) `" + std::string(65, 'm') + "` mező neve hosszabb 64 karakternél" + refused}},
      {"a table name used before", "a", {"x"},
       {"a(z) `a` tábla már szerepel a szkriptben" + refused}},
      {"a table name used before in other letter case", "A", {"x"},
       {"a(z) `A` tábla neve a kis- és nagybetűktől eltekintve már szerepel a szkriptben "
        "(`a`), a Windowson futó MariaDB (például az XAMPP) nem fogadja el."}},
      {"a table name used before with an accented capital", "év", {"x"},
       {"a(z) `év` tábla neve a kis- és nagybetűktől eltekintve már szerepel a szkriptben "
        "(`Év`), a Windowson futó MariaDB (például az XAMPP) nem fogadja el."}},
      {"empty field names, by position", "t", {"x", "", ""},
       {"a(z) 2. mező neve üres" + refused, "a(z) 3. mező neve üres" + refused}},
      {"field name ending with a space", "t", {"x "},
       {"a(z) `x ` mező neve szóközre végződik" + refused}},
      {"a field name repeated is warned once", "t", {"x", "x", "x"},
       {"a(z) `x` mezőnév többször szerepel a táblában" + refused}},
      {"a backquote is shown quoted", "t", {"a`b "},
       {"a(z) `a``b ` mező neve szóközre végződik" + refused}},
      {"a file name that is not UTF-8", "\xE9v", {"x"},
       {"a(z) `\xE9v` tábla neve nem érvényes UTF-8 szöveg" + refused}},
      {"an emoji in a table name", "t😀", {"x"},
       {"a(z) `t😀` tábla neve a Unicode alapsíkján kívüli karaktert (például emojit) "
        "tartalmaz" + refused}},
      {"an emoji in a field name", "t", {"😀"},
       {"a(z) `😀` mező neve a Unicode alapsíkján kívüli karaktert (például emojit) "
        "tartalmaz" + refused}},
      {"a NUL in a field name", "t", {std::string("a\0b", 3)},
       {"a(z) `" + std::string("a\0b", 3) + "` mező neve NUL karaktert tartalmaz" + refused}},
      {"accents and other scripts pass", "tanuló", {"név", "Ωμέγα", "名前"}, {}},
      {"field names starting with spaces, which MariaDB takes", "t", {" x", "y", "  z"},
       {"a(z) ` x` mező neve szóközzel kezdődik: a szóköz a név része marad, a "
        "lekérdezésekben is így kell írni.",
        "a(z) `  z` mező neve szóközzel kezdődik: a szóköz a név része marad, a "
        "lekérdezésekben is így kell írni."}},
      {"a space after each tab is said once", "osztaly", {"nev", " osztaly", " kor "},
       {"a(z) `osztaly` tábla mezőnevei az első kivételével szóközzel kezdődnek (a fájlban "
        "minden tabulátor után szóköz áll): a szóköz a mezők nevének és az értékeknek is "
        "része marad.",
        "a(z) ` kor ` mező neve szóközre végződik" + refused}},
      {"a space after each tab, behind a generated key", "osztaly", {"id", "nev", " osztaly"},
       {"a(z) `osztaly` tábla mezőnevei az első kivételével szóközzel kezdődnek (a fájlban "
        "minden tabulátor után szóköz áll): a szóköz a mezők nevének és az értékeknek is "
        "része marad."},
       1},
      {"not after each tab: each name on its own", "t", {"a", " b", "c", " d"},
       {"a(z) ` b` mező neve szóközzel kezdődik: a szóköz a név része marad, a "
        "lekérdezésekben is így kell írni.",
        "a(z) ` d` mező neve szóközzel kezdődik: a szóköz a név része marad, a "
        "lekérdezésekben is így kell írni."}},
  };
  for (const auto& c : cases) {
    // Whole lists are compared, so a surplus, missing or misplaced message fails as well as a
    // wrong one. Only texts are compared, not the refused_by of a finding.
    EXPECT_EQ(texts(name_warnings(c.table, c.mezok, {earlier, accented}, c.first)), c.warnings)
        << c.name;
  }
}

// Tests both sides of the limit with one list: 1017 fields give no finding, and one more gives
// exactly one.
TEST(NameWarnings, InnoDBTakesAtMost1017Columns) {
  std::vector<std::string> mezok;
  // The numbers make the names m0 to m1016 differ even when letter case is ignored, so no repeat
  // finding can mix with the one about the count.
  for (int i = 0; i < 1017; ++i) mezok.push_back("m" + std::to_string(i));
  EXPECT_EQ(texts(name_warnings("t", mezok, {})), std::vector<std::string>{});
  // Numbering began at 0, so m1017 is the 1018th field, the number the message must show.
  mezok.push_back("m1017");
  EXPECT_EQ(texts(name_warnings("t", mezok, {})),
            std::vector<std::string>{"a(z) `t` táblának 1018 mezője van, az InnoDB legfeljebb "
                                     "1017 mezőt fogad el, a MariaDB nem fogadja el."});
}

}  // namespace
}  // namespace vornal
