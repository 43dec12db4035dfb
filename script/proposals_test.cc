/*
 * Checks how keys and relationships are proposed for tables read from small text files that each
 * test writes itself. The name rules are tested first on bare strings, then keys for one table,
 * keys for a folder of tables that refer to one another, and last the relationships between tables
 * already keyed. Tables come from files in a temp_dir, and proposing may read those files again,
 * so the directory has to outlive the tables. The helpers turn answers into short strings such as
 * "child.field>parent.key", so that a case is a row of input and expected text. An expected list
 * is compared in order, which pins the order of the proposals as well as their content.
 */
#include "script/proposals.h"

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace vornal {
namespace {

using testing::temp_dir;
using testing::write_file;

TEST(ProposalNames, KeyLikeAndPointingNames) {
  EXPECT_EQ(plain_name("\"Helyseg_AZ\""), "helysegaz");
  EXPECT_EQ(plain_name("Kód-Szám"), "kodszam");

  // A true row needs the part before the key word to belong to the table: tid passes in tervezo by
  // its first letter, while femid in anyag and pilotaaz in eredmeny fail although both end in a
  // key word. propose_key still accepts such endings, but only as a later choice, so loosening
  // this function would change which field wins.
  const struct {
    const char* field;
    const char* table;
    bool key_like;
  } own[] = {
      {"id", "tag", true},         {"\"az\"", "helyseg", true}, {"azon", "festok", true},
      {"dalid", "dalok", true},    {"eloadoid", "eloadok", true}, {"fkod", "film", true},
      {"moziazon", "mozi", true},  {"tid", "tervezo", true},     {"nev", "megallo", false},
      {"leltar", "kepek", true},  {"sor", "kutya", true},
      {"femid", "anyag", false},   {"pilotaaz", "eredmeny", false}, {"datum", "gp", false},
  };
  for (const auto& c : own) {
    EXPECT_EQ(key_like_name(c.field, c.table), c.key_like) << c.field << " in " << c.table;
  }

  // The key column matters only for some rows. tervezoid points to tervezo by stem and key word
  // although the key is called tid, while fkod needs the key's own name. evid fails for level
  // because "ev" is only two letters of that name, and mozinev fails because "nev" is neither a
  // key word nor the name of the key, moziazon.
  const struct {
    const char* field;
    const char* parent;
    const char* key;
    bool points;
  } foreign[] = {
      {"pilotaaz", "pilota", "az", true},
      {"\"helyseg_az\"", "helyseg", "\"az\"", true},
      {"eloadoid", "eloadok", "eloadoid", true},
      {"dalid", "dalok", "dalid", true},
      {"tervezoid", "tervezo", "tid", true},
      {"fazon", "festok", "azon", true},
      {"telepid", "telepules", "id", true},
      {"gpsid", "telepulesgps", "id", true},
      {"fkod", "film", "fkod", true},
      {"datum", "gp", "datum", true},
      {"femid", "anyag", "femid", true},
      {"vizsgazoid", "vizsgazo", "id", true},
      // A bare key word names no other table; nor does a field that only
      // begins with a table's name.
      {"id", "tag", "id", false},
      {"evid", "level", "id", false},
      {"az", "helyseg", "az", false},
      {"helyezes", "hely", "id", false},
      {"honnan", "megallo", "nev", false},
      {"mozinev", "mozi", "moziazon", false},
  };
  for (const auto& c : foreign) {
    EXPECT_EQ(name_points_to(c.field, c.parent, c.key), c.points)
        << c.field << " -> " << c.parent << "." << c.key;
  }
}

TEST(ProposalNames, GeneratedKeyNameAvoidsTheFields) {
  EXPECT_EQ(generated_key_name({"nev", "kor"}), "id");
  // Field names are matched without regard to letter case, so "ID" already occupies id and the
  // next candidate is taken.
  EXPECT_EQ(generated_key_name({"ID", "nev"}), "az");
  // All four plain names are in use here, "Az" among them by letter case alone, so numbering
  // begins at id_2; that is taken too, which leaves id_3.
  EXPECT_EQ(generated_key_name({"id", "Az", "azon", "sorszam", "id_2"}), "id_3");
}

// A table read from `contents` as the conversion reads it.
converted_table read_table(const temp_dir& dir, const std::string& file,
                           const std::string& contents) {
  // The file stays in `dir` after the analysis because later steps open it again; a caller must
  // keep `dir` alive for as long as it uses the table.
  write_file(dir / file, contents);
  converted_table table;
  std::string err;
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
  // used in a function that returns a table. After a failure the caller goes on with whatever was
  // filled in.
  EXPECT_TRUE(analyse_table(dir.path() + "/", file, &table, &err)) << err;
  fit_row_size(&table.tipus);
  return table;
}

// An empty list gives the empty string, which is how the cases below write "no key proposed".
std::string joined(const std::vector<std::string>& fields) {
  std::string text;
  for (const std::string& field : fields) text += (text.empty() ? "" : ",") + field;
  return text;
}

TEST(ProposeKey, FewestFieldsThatMariaDBTakesAsAKey) {
  // Each file is proposed for alone, without other table names or a folder, so only its own names
  // and values count. In the link table (1,A), (1,B), (2,A) differ while each field repeats. In
  // "three" every pair repeats: aid,bid has 1,1 twice, aid,cid has 1,1 in the first and third
  // records, and bid,cid has 1,1 in the first and fourth. The ev,pont and ev,helyezes cases hold
  // the same numbers and differ only in a name, so the name alone separates a coincidence from a
  // yearly fact.
  const struct {
    const char* name;
    std::string contents;
    // The expected field names in the order they stand in the file, joined by commas. For
    // albumid,helyezes,ev all three pairs are unique; albumid,helyezes is passed over because a
    // yearly fact needs the year, and albumid,ev comes before helyezes,ev.
    std::string key;
  } cases[] = {
      {"the first unique field", "az\tnev\n1\tKiss\n2\tNagy\n3\tKiss\n", "az"},
      {"a key-like name before an earlier field", "nev\tkod\nKiss\tA\nNagy\tB\n", "kod"},
      {"a key-like name that repeats gives way to none: a name is no key",
       "kod\tnev\nA\tKiss\nA\tNagy\n", ""},
      {"a unique name or title is no key", "nev\tcim\nA\tX\nB\tY\n", ""},
      {"a name ending in a key word", "tkod\tcim\n1\tX\n2\tY\n", "tkod"},
      {"values equal as MariaDB compares them are repeats",
       "nev\tsorszam\tjegy\nKovács\t1\t5\nKOVACS\t2\t4\n", "sorszam"},
      {"a field with an empty value is no key", "az\tnev\n1\tKiss\n\tNagy\n3\tTóth\n", ""},
      {"one day written two ways repeats", "datum\tnev\n2023.5.1\tKiss\n2023.05.01\tKiss\n",
       ""},
      {"a link table's two referring fields",
       "tanuloaz\ttargykod\tjegy\n1\tA\t5\n1\tB\t4\n2\tA\t5\n", "tanuloaz,targykod"},
      {"three", "aid\tbid\tcid\n1\t1\t1\n1\t1\t2\n1\t2\t1\n2\t1\t1\n", "aid,bid,cid"},
      {"a year and a score that make the rows unique are a coincidence",
       "ev\tpont\tdal\n1999\t1\tA\n1999\t2\tB\n2000\t1\tA\n", ""},
      {"a year and a rank unique together: a table of yearly facts",
       "ev\thelyezes\tdal\n1999\t1\tA\n1999\t2\tB\n2000\t1\tA\n", "ev,helyezes"},
      {"a reference and a year, the first pair in the order of the fields",
       "albumid\thelyezes\tev\n1\t1\t2000\n2\t2\t2000\n1\t2\t2001\n2\t1\t2001\n",
       "albumid,ev"},
      {"a year beside a reference unique alone is no yearly fact",
       "varosid\tev\tno\n1\t2000\t5\n2\t2000\t6\n3\t2001\t7\n", "varosid"},
      {"a year beside a reference that repeat together is no key",
       "varosid\tev\n1\t2000\n1\t2000\n2\t2001\n", ""},
      {"nor a birth year, nor a date beside a reference",
       "tagid\tszulev\tdatum\n1\t2000\t2023.1.1\n1\t2001\t2023.1.2\n2\t2000\t2023.1.1\n",
       ""},
      {"so is a score beside two referring fields",
       "vizsgazoaz\tvizsgatargyaz\tszobeli\n1\t1\t5\n1\t1\t4\n2\t1\t3\n", ""},
      {"and a date or an amount", "vasarlokod\tdatum\tosszeg\n1\t2023.1.1\t5\n1\t2023.1.2\t5\n",
       ""},
      {"no natural key", "a\tb\n1\t1\n1\t1\n", ""},
      {"a 0 stays 0 under AUTO_INCREMENT: an INT field with zeros is a key of its own",
       "sorszam\toszlop\n0\t1\n1\t1\n2\t2\n", "sorszam"},
      {"decimal numbers are not proposed", "ertek\tnev\n1,5\tKiss\n2,5\tKiss\n", ""},
      {"a field of 0, 1 and -1 is not proposed", "jo\tnev\n0\tKiss\n-1\tKiss\n", ""},
      {"no records, no key", "az\tnev\n", ""},
  };
  for (const auto& c : cases) {
    // Names the case in the output of assertions that carry no text of their own, including those
    // inside read_table.
    SCOPED_TRACE(c.name);
    // A fresh directory for each case, since they all write the same file name.
    temp_dir dir;
    converted_table table = read_table(dir, "t.txt", c.contents);
    std::vector<std::string> key;
    std::string err;
    // A failed read ends the whole test here, as `key` would say nothing about the case; a wrong
    // key below is only recorded and the remaining cases still run.
    ASSERT_TRUE(propose_key(table, &key, &err)) << err;
    EXPECT_EQ(joined(key), c.key);
  }
}

// A text named as its own table names what the rows are; a number so
// named is a measure of them.
TEST(ProposeKey, AFieldNamedAsItsTableIsAKeyWhenItIsText) {
  // The file name supplies the table's name, which is why these cases cannot share t.txt. Both
  // first fields are unique and named as their table; only the kind of value differs, text such as
  // 9.A against the whole numbers 5 and 4.
  const struct {
    const char* file;
    std::string contents;
    std::string key;
  } cases[] = {
      {"osztaly.txt", "osztaly\tterem\n9.A\t12\n9.B\t14\n", "osztaly"},
      {"jegy.txt", "jegy\tmegjegyzes\n5\tx\n4\ty\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    temp_dir dir;
    converted_table table = read_table(dir, c.file, c.contents);
    std::vector<std::string> key;
    std::string err;
    ASSERT_TRUE(propose_key(table, &key, &err)) << err;
    EXPECT_EQ(joined(key), c.key);
  }
}

TEST(ProposeKey, SpilledHashesGiveTheSameAnswer) {
  temp_dir dir;
  std::string contents = "aid\tbid\tc\n";
  // aid runs over 0 to 49 and bid over 0 to 59, and i = 50 * bid + aid, so each pair occurs once
  // while each field alone repeats. Record 123, for example, is aid 23 and bid 2.
  for (int i = 0; i < 3000; ++i) {
    contents += std::to_string(i % 50) + "\t" + std::to_string(i / 50) + "\tx\n";
  }
  converted_table table = read_table(dir, "t.txt", contents);
  std::vector<std::string> key;
  std::string err;
  // A budget of 64 entries is far below the 3000 records, so the pairs cannot all be held in
  // memory at once; the answer must be the one a large budget would give.
  ASSERT_TRUE(propose_key(table, &key, &err, 64)) << err;
  EXPECT_EQ(joined(key), "aid,bid");
}

TEST(ProposeKey, FieldsNamedForTheTablesOfThePassReferToThem) {
  temp_dir dir;
  converted_table table = read_table(
      dir, "jegy.txt", "tanulo\ttargy\tjegy\nKiss\tmatek\t5\nKiss\tfizika\t4\nNagy\tmatek\t5\n");
  std::vector<std::string> key;
  std::string err;
  // Neither tanulo nor targy ends in a key word, so they count as references only because the list
  // of table names holds them. The pairs Kiss,matek, Kiss,fizika and Nagy,matek are then unique.
  ASSERT_TRUE(propose_key(table, &key, &err, 1024, {"jegy", "tanulo", "targy"}))
      << err;
  EXPECT_EQ(joined(key), "tanulo,targy");
  // The same vector is passed again while it still holds two names, so the empty result also
  // requires propose_key to clear what an earlier call left there.
  ASSERT_TRUE(propose_key(table, &key, &err, 1024, {"jegy"})) << err;
  EXPECT_EQ(joined(key), "");
}

// Eight fields give 28 pairs and 56 triples, 84 sets in all, well under the 4096 looked at, so "no
// key" is a final answer. A hundred fields already give 4950 pairs, and 1017 fields exceed the 256
// that are read; there the search stops early and has to say so.
TEST(ProposeKey, TheWidestTableIsDecidedInBoundedTimeOrNotProposed) {
  // 1,017 fields, the most InnoDB takes, four records: every field named
  // as referring, no two of them telling the records apart.
  const struct {
    const char* name;
    size_t fields;
    bool undecided;
  } cases[] = {{"a few fields are all tried", 8, false},
               {"more sets than are looked at, of fewer fields than are read", 100, true},
               {"too many sets to try are not proposed", 1017, true}};
  for (const auto& c : cases) {
    temp_dir dir;
    std::string header, records[4];
    for (size_t i = 0; i < c.fields; ++i) {
      header += (i ? "\t" : "") + ("f" + std::to_string(i) + "id");
      // r / 2 gives the four records the values 0, 0, 1, 1 in each field, so two pairs of records
      // are identical throughout and no set of fields, however large, can be unique.
      for (int r = 0; r < 4; ++r) records[r] += (i ? "\t" : "") + std::to_string(r / 2);
    }
    std::string contents = header + "\n";
    for (const std::string& record : records) contents += record + "\n";
    converted_table table = read_table(dir, "t.txt", contents);
    std::vector<std::string> key;
    std::string err;
    bool undecided = false;
    ASSERT_TRUE(propose_key(table, &key, &err, size_t{1} << 20, {}, &undecided))
        << err;
    EXPECT_EQ(joined(key), "") << c.name;
    // Tells "looked at everything and found none" apart from "gave up at a bound"; the key is
    // empty in both.
    EXPECT_EQ(undecided, c.undecided) << c.name;
  }
}

// A table of `header` and `records` lines, each of its values apart by tabs.
std::string tsv(const std::string& header, const std::vector<std::string>& records) {
  std::string text = header + "\n";
  for (const std::string& record : records) text += record + "\n";
  return text;
}

// The keys proposed for the tables of a folder read from `files`, each
// with the others beside it, as "table:key" (a table without one: "table:"),
// then the relationships proposed between them so keyed, as
// "child.field>parent.key".
std::vector<std::string> folder_proposals(
    const std::vector<std::pair<std::string, std::string>>& files) {
  temp_dir dir;
  std::vector<converted_table> tables;
  std::vector<std::string> names, lines;
  // The names are gathered for all files before the first key is proposed, because a table may
  // refer to one that stands later in the list.
  for (const auto& [file, contents] : files) {
    tables.push_back(read_table(dir, file, contents));
    names.push_back(tables.back().name);
  }
  // Copied before any key is set, so each table is judged against the others as they were
  // analysed. Handing over `tables` itself would let keys already proposed show in the folder, and
  // the result could depend on the order of the files.
  std::vector<converted_table> folder = tables;
  std::string err;
  for (converted_table& table : tables) {
    bool undecided = false;
    // The key is written straight into the table that is also the input; propose_relations below
    // relies on finding it there.
    EXPECT_TRUE(propose_key(table, &table.primary_key, &err, size_t{1} << 20,
                            names, &undecided, folder))
        << err;
    lines.push_back(table.name + ":" + joined(table.primary_key));
  }
  std::vector<relation> found;
  // Runs only once all the tables have their keys, since a relationship can point only to a
  // table's primary key, and the parent may come after the child.
  EXPECT_TRUE(propose_relations(tables, &found, &err)) << err;
  for (const relation& r : found) {
    // child and parent are positions in the list given to propose_relations, foreign and key
    // positions among the fields of those two tables, so `tables` must keep its order until the
    // lines are built.
    lines.push_back(tables[r.child].name + "." + tables[r.child].mezok[r.foreign] + ">" +
                    tables[r.parent].name + "." + tables[r.parent].mezok[r.key]);
  }
  return lines;
}

// Keys a field has because another table refers to it, and the
// relationships proposed with them; and the look-alikes that are none.
TEST(ProposeKeysOfAFolder, ByReferenceAndYearlyFacts) {
  std::vector<std::string> twelve_stops, trips, parents = {"1\tx"};
  for (int i = 1; i <= 12; ++i) twelve_stops.push_back("Megálló " + std::to_string(i) + "\t0");
  // Fifteen trips over twelve stops: the first twelve use each stop once as a start and the last
  // three repeat some, so honnan holds twelve distinct texts, above the ten needed, yet is no key
  // itself. hova is the same series shifted by five.
  for (int i = 0; i < 15; ++i) {
    trips.push_back("Megálló " + std::to_string(1 + i % 12) + "\tMegálló " +
                    std::to_string(1 + (i + 5) % 12) + "\t" + std::to_string(i));
  }
  std::vector<std::string> members, children;
  for (int i = 1; i <= 40; ++i) members.push_back(std::to_string(i) + "\tTag" + std::to_string(i));
  // Eight distinct fathers from 1 to 20 and nine distinct mothers from 2 to 39: both too few for
  // the rule of ten distinct values. They are proposed by the narrower rule for at least five
  // whole numbers spread over half the range of a table's own identifier, here 1 to 40.
  const int fathers[] = {1, 3, 5, 7, 10, 13, 15, 20, 1, 3, 5, 7};
  const int mothers[] = {2, 4, 6, 8, 9, 14, 16, 17, 39, 2, 4, 6};
  for (int i = 0; i < 12; ++i) {
    // The children's own numbers run from 21 to 43 in steps of two. 41 and 43 are no member's
    // number, so szulo.azon cannot refer to csaladtag even by its values.
    children.push_back(std::to_string(21 + 2 * i) + "\t" + std::to_string(fathers[i]) + "\t" +
                       std::to_string(mothers[i]));
  }
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    // First one "table:key" line for each file, in the order of the files, then the relationships.
    // A look-alike case therefore ends after its "table:" lines, which shows that no relationship
    // was proposed either.
    std::vector<std::string> expected;
  } cases[] = {
      {"the same name: a year a table of contests holds once",
       {{"verseny.txt", tsv("ev\tvaros", {"1990\tRóma", "1991\tBécs", "1992\tRóma"})},
        {"dal.txt", tsv("ev\teloado", {"1990\tA", "1990\tB", "1992\tC"})}},
       {"verseny:ev", "dal:", "dal.ev>verseny.ev"}},
      {"a name made of the table's and the field's",
       {{"kategoria.txt", tsv("nev\tar", {"kicsi\t800", "nagy\t1200"})},
        {"pizza.txt", tsv("nev\tkategorianev", {"Sonkás\tkicsi", "Gombás\tnagy", "Tonhal\tnagy"})},
        {"rendeles.txt", tsv("pizzanev\tdarab", {"Sonkás\t2", "Sonkás\t1", "Tonhal\t3"})}},
       {"kategoria:nev", "pizza:nev", "rendeles:", "pizza.kategorianev>kategoria.nev",
        "rendeles.pizzanev>pizza.nev"}},
      {"the table's own name, and identifier names no list holds",
       {{"olvaso.txt", tsv("nev\tkartyaszam", {"Kiss\t701", "Nagy\t702", "Tóth\t705"})},
        {"konyv.txt", tsv("cim\tjelzet\toldal", {"Egri\tR-12\t300", "Toldi\tR-07\t120"})},
        {"kolcsonzes.txt",
         tsv("olvaso\tkonyv\tnap", {"701\tR-12\t1", "705\tR-12\t2", "701\tR-07\t3"})}},
       {"olvaso:kartyaszam", "konyv:jelzet", "kolcsonzes:olvaso,konyv",
        "kolcsonzes.olvaso>olvaso.kartyaszam", "kolcsonzes.konyv>konyv.jelzet"}},
      {"yearly facts: a reference and a year",
       {{"varos.txt", tsv("id\tnev", {"1\tEger", "2\tPécs"})},
        {"lelekszam.txt", tsv("varosid\tev\tno", {"1\t2000\t5", "2\t2000\t6", "1\t2001\t7"})}},
       {"varos:id", "lelekszam:varosid,ev", "lelekszam.varosid>varos.id"}},
      {"values alone: a few numbers over most of a table's own identifier",
       {{"csaladtag.txt", tsv("azon\tnev", members)},
        {"szulo.txt", tsv("azon\tapja\tanyja", children)}},
       {"csaladtag:azon", "szulo:azon", "szulo.apja>csaladtag.azon",
        "szulo.anyja>csaladtag.azon"}},
      {"values alone: ten texts and more, all among a table's unique ones",
       {{"megallo.txt", tsv("nev\tmenetido", twelve_stops)},
        {"utazas.txt", tsv("honnan\thova\tletszam", trips)}},
       {"megallo:nev", "utazas:", "utazas.honnan>megallo.nev", "utazas.hova>megallo.nev"}},
      {"a name two tables hold by coincidence refers to neither",
       {{"gazda.txt", tsv("nev\tvaros", {"Bodri\tEger", "Kiss\tEger", "Nagy\tPécs"})},
        {"kutya.txt", tsv("nev\tvaros", {"Bodri\tEger", "Kiss\tPécs"})}},
       {"gazda:", "kutya:"}},
      {"a year beside an unrelated year",
       {{"verseny.txt", tsv("ev\tvaros", {"1990\tRóma", "1991\tBécs", "1992\tRóma"})},
        {"tag.txt", tsv("nev\tbelepesev\tev", {"Kiss\t1990\t1", "Nagy\t1992\t1"})}},
       {"verseny:", "tag:"}},
      {"a reference whose values are missing from the key",
       {{"verseny.txt", tsv("ev\tvaros", {"1990\tRóma", "1991\tBécs"})},
        {"dal.txt", tsv("ev\teloado", {"1990\tA", "1993\tB"})}},
       {"verseny:", "dal:"}},
      {"a field that repeats is referred to in vain",
       {{"verseny.txt", tsv("ev\tvaros", {"1990\tRóma", "1990\tBécs"})},
        {"dal.txt", tsv("ev\teloado", {"1990\tA", "1990\tB"})}},
       {"verseny:", "dal:"}},
      {"a field named for a table two of whose fields hold its values refers to neither",
       {{"konyv.txt", tsv("jelzet\tkod2\tcim", {"1\t1\tA", "2\t2\tB"})},
        {"kolcsonzes.txt", tsv("konyv\tnap", {"1\t1", "2\t2"})}},
       {"konyv:", "kolcsonzes:"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(folder_proposals(c.files), c.expected) << c.name;
  }
}

// The fields of files without a header are named mezo1, mezo2, ... by the
// program: their names say nothing of one another.
TEST(ProposeKeysOfAFolder, FilesWithoutAHeaderNameNothing) {
  temp_dir dir;
  std::vector<converted_table> folder;
  for (const auto& [file, contents] :
       {std::pair<std::string, std::string>{"a.txt", "1\tx\n2\ty\n3\tz\n"},
        std::pair<std::string, std::string>{"b.txt", "1\tq\n2\tr\n2\ts\n"}}) {
    // Written and analysed here because read_table calls analyse_table without the last two
    // arguments given below.
    write_file(dir / file, contents);
    converted_table table;
    std::string err;
    ASSERT_TRUE(analyse_table(dir.path() + "/", file, &table, &err, false, true)) << err;
    fit_row_size(&table.tipus);
    folder.push_back(table);
  }
  std::vector<std::string> key;
  std::string err;
  // b's first values 1, 2, 2 are all among a's unique 1, 2, 3, and both fields bear the same name.
  // With names from a header that would be a reference, as dal.ev is to verseny.ev; here it must
  // count for nothing.
  ASSERT_TRUE(propose_key(folder[0], &key, &err, size_t{1} << 20, {"a", "b"},
                          nullptr, folder))
      << err;
  EXPECT_EQ(joined(key), "");
}

// References are compared by name only up to a bound: a table more fields
// refer to by name than are checked comes back undecided.
TEST(ProposeKeysOfAFolder, ManyReferencesAreBounded) {
  // 300 fields each: every one of c named for one of t (tu7 for t.u7).
  std::string header, named, record;
  // 300 is above both the 64 references checked and the 256 fields read of a table.
  for (int i = 0; i < 300; ++i) {
    header += (i ? "\t" : "") + ("u" + std::to_string(i));
    named += (i ? "\t" : "") + ("tu" + std::to_string(i));
    record += (i ? "\t" : "") + std::string("25");
  }
  temp_dir dir;
  // The same record twice makes each field of the parent repeat, so none can become the key, while
  // the child's 25 is found in all of them. The search cannot end early with a proposal.
  converted_table parent = read_table(dir, "t.txt", tsv(header, {record, record}));
  converted_table child = read_table(dir, "c.txt", tsv(named, {record}));
  std::vector<std::string> key;
  std::string err;
  bool undecided = false;
  ASSERT_TRUE(propose_key(parent, &key, &err, size_t{1} << 20, {"t", "c"},
                          &undecided, {parent, child}))
      << err;
  EXPECT_EQ(joined(key), "");
  EXPECT_TRUE(undecided);
}

TEST(ProposeKey, AGeneratedKeyAndAGrowingFirstFieldNeedNoReading) {
  temp_dir dir;
  converted_table table = read_table(dir, "t.txt", "nev\nKiss\nKiss\n");
  add_generated_key(&table, "id");
  std::vector<std::string> key;
  std::string err;
  // With the file gone, an attempt to open it would make propose_key return false, so success
  // shows that the answer came from the table's description alone.
  remove((dir / "t.txt").c_str());
  ASSERT_TRUE(propose_key(table, &key, &err)) << err;
  EXPECT_EQ(joined(key), "id");

  converted_table growing = read_table(dir, "u.txt", "az\tnev\n1\tKiss\n2\tNagy\n");
  // Set by hand to stand for numbers known to grow. Growing values cannot repeat, so az is
  // accepted without the pass over the file that uniqueness otherwise needs.
  growing.first_field_ascending = true;
  remove((dir / "u.txt").c_str());
  ASSERT_TRUE(propose_key(growing, &key, &err)) << err;
  EXPECT_EQ(joined(key), "az");
}

// The relationships proposed between tables read from `files`, keyed by
// `keys` (a table's key fields joined by commas), as "child.field>parent.key".
std::vector<std::string> proposed(const std::vector<std::pair<std::string, std::string>>& files,
                                  const std::vector<std::string>& keys) {
  temp_dir dir;
  std::vector<converted_table> tables;
  // `keys` runs parallel to `files` and must be at least as long; an empty string leaves that
  // table without a key.
  for (size_t i = 0; i < files.size(); ++i) {
    tables.push_back(read_table(dir, files[i].first, files[i].second));
    std::string key = keys[i];
    // The condition only keeps an empty key from adding one empty name; otherwise the break ends
    // the loop. For "ermeid,femid" the first comma is at 6, so ermeid is added and `at` becomes 7;
    // no further comma is found, and substr, whose length is cut at the end of the text, adds
    // femid.
    for (size_t at = 0; !key.empty();) {
      size_t comma = key.find(',', at);
      tables.back().primary_key.push_back(key.substr(at, comma - at));
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
  }
  std::vector<relation> found;
  std::string err;
  EXPECT_TRUE(propose_relations(tables, &found, &err)) << err;
  std::vector<std::string> lines;
  for (const relation& r : found) {
    lines.push_back(tables[r.child].name + "." + tables[r.child].mezok[r.foreign] + ">" +
                    tables[r.parent].name + "." + tables[r.parent].mezok[r.key]);
  }
  return lines;
}

TEST(ProposeRelations, NamesOrManyValuesAllFound) {
  const std::string tanulo = "az\tnev\n1\tKiss\n2\tNagy\n3\tTóth\n";
  // Named for the table, every value found.
  EXPECT_EQ(proposed({{"jegy.txt", "sor\ttanuloaz\tjegy\n1\t1\t5\n2\t3\t4\n3\t\t2\n"},
                      {"tanulo.txt", tanulo}},
                     {"sor", "az"}),
            (std::vector<std::string>{"jegy.tanuloaz>tanulo.az"}));
  // A value the parent lacks: nothing.
  EXPECT_EQ(proposed({{"jegy.txt", "sor\ttanuloaz\n1\t1\n2\t4\n"}, {"tanulo.txt", tanulo}},
                     {"sor", "az"}),
            std::vector<std::string>{});
  // Numbers that all fall among the keys, with no name to say so: nothing.
  EXPECT_EQ(proposed({{"jegy.txt", "sor\tjegy\n1\t1\n2\t2\n3\t3\n"}, {"tanulo.txt", tanulo}},
                     {"sor", "az"}),
            std::vector<std::string>{});

  // Texts: ten distinct stop names, in two fields of the trips.
  std::string stops = "nev\tido\n", trips = "honnan\thova\tletszam\n";
  // Ten stops, so that trips using all of them reach telling_distinct_values exactly.
  for (int i = 0; i < 10; ++i) stops += "Megálló " + std::to_string(i) + "\t0:0" + std::to_string(i) + "\n";
  for (int i = 0; i < 12; ++i) {
    // The trips write the stops in other letter cases, and hova without accents, so a match is
    // found only when values are compared as MariaDB compares them and not byte by byte. Twelve
    // records with i % 10 hold ten distinct names.
    trips += "megálló " + std::to_string(i % 10) + "\tMEGALLO " + std::to_string((i + 3) % 10) +
             "\t" + std::to_string(i) + "\n";
  }
  EXPECT_EQ(proposed({{"megallo.txt", stops}, {"utazas.txt", trips}}, {"nev", ""}),
            (std::vector<std::string>{"utazas.honnan>megallo.nev", "utazas.hova>megallo.nev"}));
  // Nine are too few to tell.
  std::string few = "honnan\n";
  // These nine are spelled as in the parent and all found there, so nothing but their number can
  // turn the proposal down.
  for (int i = 0; i < 9; ++i) few += "Megálló " + std::to_string(i) + "\n";
  EXPECT_EQ(proposed({{"megallo.txt", stops}, {"utazas.txt", few}}, {"nev", ""}),
            std::vector<std::string>{});
}

// Ids 1 to n, one a line, after a header of `fields`, each record ending
// in `tail`.
std::string numbered(const std::string& fields, int n, const std::string& tail) {
  // `tail` brings its own leading tab, as in "\tx"; an empty tail makes a table of the one field.
  std::string text = fields + "\n";
  for (int i = 1; i <= n; ++i) text += std::to_string(i) + tail + "\n";
  return text;
}

// A table of the one field `field` holding `values`.
std::string column(const std::string& field, const std::vector<int>& values) {
  std::string text = field + "\n";
  for (int value : values) text += std::to_string(value) + "\n";
  return text;
}

TEST(ProposeRelations, PointTheRightWayAtTheWholeKey) {
  std::string pair = "ferfiid\tnoid\n";
  // ferfiid takes 1, 3, ... 23 and noid 2, 5, ... 35: twelve distinct values each, with gaps, all
  // within the ids 1 to 40 of tag.
  for (int i = 0; i < 12; ++i) {
    pair += std::to_string(1 + 2 * i) + "\t" + std::to_string(2 + 3 * i) + "\n";
  }
  std::string staff = "id\tfonokid\n";
  // fonokid goes through 2 to 11, all of them among the ids 1 to 14, so the table can be its own
  // parent through a field other than its key.
  for (int i = 1; i <= 14; ++i) staff += std::to_string(i) + "\t" + std::to_string(2 + i % 10) + "\n";
  std::string sign = "az\tjel\n", categories = "kod\tmegnevezes\n";
  for (int i = 0; i < 12; ++i) {
    // jel holds only A and B over twelve records, both among the keys A to L of the categories.
    // Counting records instead of distinct values would pass the bound of ten and propose it.
    sign += std::to_string(i + 1) + "\t" + std::string(1, static_cast<char>('A' + i % 2)) + "\n";
    categories += std::string(1, static_cast<char>('A' + i)) + "\tx\n";
  }
  // The number cases differ in one respect at a time. kerulet holds twelve distinct values, but
  // they fill the run 1 to 12. szulhely holds ten scattered ones from 3 to 72 and refers to fold's
  // 1 to 80; once varos with 1 to 90 holds them too, there is no single parent and nothing is
  // proposed. foglalkozasok's values lie in both lakosok and megyek, and the field's name decides
  // for megyek.
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> keys;
    std::vector<std::string> expected;
  } cases[] = {
      {"one parent twice, by the key's name and by the values alone",
       {{"par.txt", pair}, {"tag.txt", numbered("id\tnev", 40, "\tx")}},
       {"", "id"},
       {"par.ferfiid>tag.id", "par.noid>tag.id"}},
      {"a table to itself, by a field named for its key",
       {{"dolgozo.txt", staff}}, {"id"}, {"dolgozo.fonokid>dolgozo.id"}},
      {"the parent is the table named, not the one its own key repeats",
       {{"eladas.txt", "aru_kod\tdb\n1\t5\n2\t3\n"},
        {"aru.txt", "aru_kod\tnev\n1\tA\n2\tB\n3\tC\n"}},
       {"aru_kod", "aru_kod"},
       {"eladas.aru_kod>aru.aru_kod"}},
      {"to the table named before one keyed on a field of the same name",
       {{"foglalkozasok.txt", "megyekod\tfog\n1\tx\n2\ty\n"},
        {"lakosok.txt", "megyekod\tszam\n1\t5\n2\t6\n3\t7\n"},
        {"megyek.txt", "megyekod\tnev\n1\tA\n2\tB\n3\tC\n"}},
       {"", "megyekod", "megyekod"},
       {"foglalkozasok.megyekod>megyek.megyekod", "lakosok.megyekod>megyek.megyekod"}},
      {"never to one field of a key of two",
       {{"rendeles.txt", "ev\ttkaz\n2020\t1\n2021\t2\n"},
        {"tkar.txt", "ev\ttkaz\tertek\n2020\t1\t5\n2021\t2\t6\n"}},
       {"", "ev,tkaz"},
       {}},
      {"two letters inside a table's name name nothing",
       {{"meres.txt", "evid\tertek\n1\t5\n2\t6\n3\t7\n"}, {"level.txt", numbered("id", 5, "")}},
       {"", "id"},
       {}},
      {"a value in every record counts once: two values tell too little",
       {{"tanulo.txt", sign}, {"kategoria.txt", categories}},
       {"az", "kod"},
       {}},
      {"numbers that fill a run count something",
       {{"hely.txt", column("kerulet", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 3})},
        {"allomas.txt", numbered("id", 40, "")}},
       {"", "id"},
       {}},
      {"a year of birth all among a table's keys refers to none",
       {{"tanulo.txt",
         column("szulev", {1950, 1955, 1965, 1970, 1980, 1985, 1990, 1995, 2000, 2005, 1955})},
        {"evjarat.txt", column("azon", {1950, 1955, 1960, 1965, 1970, 1975, 1980, 1985, 1990,
                                        1995, 2000, 2005, 2010})}},
       {"", "azon"},
       {}},
      {"scattered numbers all found refer",
       {{"iro.txt", column("szulhely", {3, 9, 17, 22, 31, 38, 44, 51, 60, 72, 9})},
        {"fold.txt", numbered("azon", 80, "")}},
       {"", "azon"},
       {"iro.szulhely>fold.azon"}},
      {"nor when two tables hold them all",
       {{"iro.txt", column("szulhely", {3, 9, 17, 22, 31, 38, 44, 51, 60, 72, 9})},
        {"fold.txt", numbered("azon", 80, "")},
        {"varos.txt", numbered("azon", 90, "")}},
       {"", "azon", "azon"},
       {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(proposed(c.files, c.keys), c.expected) << c.name;
  }
}

TEST(ProposeRelations, NeverToAGeneratedKey) {
  // tanulo's az is not its row number: the generated id says nothing of
  // the grades' tanuloaz, which happen to lie in 1..3.
  temp_dir dir;
  converted_table tanulo = read_table(dir, "tanulo.txt", "az\tnev\n7\tKiss\n9\tNagy\n8\tTóth\n");
  add_generated_key(&tanulo, "id");
  // With a key read from the file this would be a relationship: tanuloaz names tanulo, and 1, 2, 3
  // are all among the generated numbers. Only the rule against generated keys prevents it, and a
  // link made so would join grades to the wrong pupils, whose real numbers are 7, 9 and 8.
  tanulo.primary_key = {"id"};
  converted_table jegy = read_table(dir, "jegy.txt", "tanuloaz\tjegy\n1\t5\n2\t4\n3\t3\n");
  jegy.primary_key = {};
  std::vector<relation> found;
  std::string err;
  ASSERT_TRUE(propose_relations({jegy, tanulo}, &found, &err)) << err;
  EXPECT_TRUE(found.empty());
}

// When two tables could each refer to the other, the order of the files decides: erme stands
// before ermeadat, so its relationship is found first and the reverse is dropped. In the last case
// the ids 1 and 2 of tudos are among those of eloadas, but a bare id names no other table.
TEST(ProposeRelations, KeysOfSeveralFieldsAndTablesKeyedAlike) {
  const std::string erme = "ermeid\tcimlet\n1\t1\n2\t2\n3\t5\n";
  // ermeid and femid both repeat here and only the pair is unique, so akod can refer to others by
  // each field but cannot be a parent, as a relationship needs a key of one field.
  const std::string akod = "ermeid\tfemid\n1\t1\n2\t1\n3\t2\n3\t1\n";
  const std::string tkod = "ermeid\ttervezoid\n1\t1\n2\t1\n3\t2\n";
  const std::string anyag = "femid\tfemnev\n1\tRéz\n2\tEzüst\n";
  // Each field to the table it names keyed on it alone, never to the first
  // field of akod's key, and the coin table refers to neither.
  EXPECT_EQ(proposed({{"akod.txt", akod}, {"anyag.txt", anyag}, {"erme.txt", erme},
                      {"tkod.txt", tkod}},
                     {"ermeid,femid", "femid", "ermeid", "ermeid,tervezoid"}),
            (std::vector<std::string>{"akod.ermeid>erme.ermeid", "akod.femid>anyag.femid",
                                      "tkod.ermeid>erme.ermeid"}));
  // Two tables keyed on the same named field: one way only.
  EXPECT_EQ(proposed({{"erme.txt", erme}, {"ermeadat.txt", "ermeid\tsuly\n1\t2\n2\t3\n3\t4\n"}},
                     {"ermeid", "ermeid"}),
            (std::vector<std::string>{"erme.ermeid>ermeadat.ermeid"}));
  // Tables keyed on their own id refer to no other by it.
  EXPECT_EQ(proposed({{"tudos.txt", "id\tnev\n1\tA\n2\tB\n"},
                      {"eloadas.txt", "id\tcim\n1\tX\n2\tY\n3\tZ\n"}},
                     {"id", "id"}),
            std::vector<std::string>{});
}

}  // namespace
}  // namespace vornal
