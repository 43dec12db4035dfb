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
  EXPECT_EQ(generated_key_name({"ID", "nev"}), "az");
  EXPECT_EQ(generated_key_name({"id", "Az", "azon", "sorszam", "id_2"}), "id_3");
}

// A table read from `contents` as the conversion reads it.
converted_table read_table(const temp_dir& dir, const std::string& file,
                           const std::string& contents) {
  write_file(dir / file, contents);
  converted_table table;
  std::string err;
  EXPECT_TRUE(analyse_table(dir.path() + "/", file, &table, &err)) << err;
  fit_row_size(&table.tipus);
  return table;
}

std::string joined(const std::vector<std::string>& fields) {
  std::string text;
  for (const std::string& field : fields) text += (text.empty() ? "" : ",") + field;
  return text;
}

TEST(ProposeKey, FewestFieldsThatMariaDBTakesAsAKey) {
  const struct {
    const char* name;
    std::string contents;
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
    SCOPED_TRACE(c.name);
    temp_dir dir;
    converted_table table = read_table(dir, "t.txt", c.contents);
    std::vector<std::string> key;
    std::string err;
    ASSERT_TRUE(propose_key(dir.path() + "/", table, &key, &err)) << err;
    EXPECT_EQ(joined(key), c.key);
  }
}

// A text named as its own table names what the rows are; a number so
// named is a measure of them.
TEST(ProposeKey, AFieldNamedAsItsTableIsAKeyWhenItIsText) {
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
    ASSERT_TRUE(propose_key(dir.path() + "/", table, &key, &err)) << err;
    EXPECT_EQ(joined(key), c.key);
  }
}

TEST(ProposeKey, SpilledHashesGiveTheSameAnswer) {
  temp_dir dir;
  std::string contents = "aid\tbid\tc\n";
  for (int i = 0; i < 3000; ++i) {
    contents += std::to_string(i % 50) + "\t" + std::to_string(i / 50) + "\tx\n";
  }
  converted_table table = read_table(dir, "t.txt", contents);
  std::vector<std::string> key;
  std::string err;
  ASSERT_TRUE(propose_key(dir.path() + "/", table, &key, &err, 64)) << err;
  EXPECT_EQ(joined(key), "aid,bid");
}

TEST(ProposeKey, FieldsNamedForTheTablesOfThePassReferToThem) {
  temp_dir dir;
  converted_table table = read_table(
      dir, "jegy.txt", "tanulo\ttargy\tjegy\nKiss\tmatek\t5\nKiss\tfizika\t4\nNagy\tmatek\t5\n");
  std::vector<std::string> key;
  std::string err;
  ASSERT_TRUE(propose_key(dir.path() + "/", table, &key, &err, 1024, {"jegy", "tanulo", "targy"}))
      << err;
  EXPECT_EQ(joined(key), "tanulo,targy");
  ASSERT_TRUE(propose_key(dir.path() + "/", table, &key, &err, 1024, {"jegy"})) << err;
  EXPECT_EQ(joined(key), "");
}

TEST(ProposeKey, TheWidestTableIsDecidedInBoundedTimeOrNotProposed) {
  // 1,017 fields, the most InnoDB takes, four records: every field named
  // as referring, no two of them telling the records apart.
  const struct {
    const char* name;
    size_t fields;
    bool undecided;
  } cases[] = {{"a few fields are all tried", 8, false},
               {"too many sets to try are not proposed", 1017, true}};
  for (const auto& c : cases) {
    temp_dir dir;
    std::string header, records[4];
    for (size_t i = 0; i < c.fields; ++i) {
      header += (i ? "\t" : "") + ("f" + std::to_string(i) + "id");
      for (int r = 0; r < 4; ++r) records[r] += (i ? "\t" : "") + std::to_string(r / 2);
    }
    std::string contents = header + "\n";
    for (const std::string& record : records) contents += record + "\n";
    converted_table table = read_table(dir, "t.txt", contents);
    std::vector<std::string> key;
    std::string err;
    bool undecided = false;
    ASSERT_TRUE(propose_key(dir.path() + "/", table, &key, &err, size_t{1} << 20, {}, &undecided))
        << err;
    EXPECT_EQ(joined(key), "") << c.name;
    EXPECT_EQ(undecided, c.undecided) << c.name;
  }
}

TEST(ProposeKey, AGeneratedKeyAndAGrowingFirstFieldNeedNoReading) {
  temp_dir dir;
  converted_table table = read_table(dir, "t.txt", "nev\nKiss\nKiss\n");
  add_generated_key(&table, "id");
  std::vector<std::string> key;
  std::string err;
  remove((dir / "t.txt").c_str());
  ASSERT_TRUE(propose_key(dir.path() + "/", table, &key, &err)) << err;
  EXPECT_EQ(joined(key), "id");

  converted_table growing = read_table(dir, "u.txt", "az\tnev\n1\tKiss\n2\tNagy\n");
  growing.first_field_ascending = true;
  remove((dir / "u.txt").c_str());
  ASSERT_TRUE(propose_key(dir.path() + "/", growing, &key, &err)) << err;
  EXPECT_EQ(joined(key), "az");
}

// The relationships proposed between tables read from `files`, keyed by
// `keys` (a table's key fields joined by commas), as "child.field>parent.key".
std::vector<std::string> proposed(const std::vector<std::pair<std::string, std::string>>& files,
                                  const std::vector<std::string>& keys) {
  temp_dir dir;
  std::vector<converted_table> tables;
  for (size_t i = 0; i < files.size(); ++i) {
    tables.push_back(read_table(dir, files[i].first, files[i].second));
    std::string key = keys[i];
    for (size_t at = 0; !key.empty();) {
      size_t comma = key.find(',', at);
      tables.back().primary_key.push_back(key.substr(at, comma - at));
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
  }
  std::vector<relation> found;
  std::string err;
  EXPECT_TRUE(propose_relations(dir.path() + "/", tables, &found, &err)) << err;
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
  for (int i = 0; i < 10; ++i) stops += "Megálló " + std::to_string(i) + "\t0:0" + std::to_string(i) + "\n";
  for (int i = 0; i < 12; ++i) {
    trips += "megálló " + std::to_string(i % 10) + "\tMEGALLO " + std::to_string((i + 3) % 10) +
             "\t" + std::to_string(i) + "\n";
  }
  EXPECT_EQ(proposed({{"megallo.txt", stops}, {"utazas.txt", trips}}, {"nev", ""}),
            (std::vector<std::string>{"utazas.honnan>megallo.nev", "utazas.hova>megallo.nev"}));
  // Nine are too few to tell.
  std::string few = "honnan\n";
  for (int i = 0; i < 9; ++i) few += "Megálló " + std::to_string(i) + "\n";
  EXPECT_EQ(proposed({{"megallo.txt", stops}, {"utazas.txt", few}}, {"nev", ""}),
            std::vector<std::string>{});
}

// Ids 1 to n, one a line, after a header of `fields`, each record ending
// in `tail`.
std::string numbered(const std::string& fields, int n, const std::string& tail) {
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
  for (int i = 0; i < 12; ++i) {
    pair += std::to_string(1 + 2 * i) + "\t" + std::to_string(2 + 3 * i) + "\n";
  }
  std::string staff = "id\tfonokid\n";
  for (int i = 1; i <= 14; ++i) staff += std::to_string(i) + "\t" + std::to_string(2 + i % 10) + "\n";
  std::string sign = "az\tjel\n", categories = "kod\tmegnevezes\n";
  for (int i = 0; i < 12; ++i) {
    sign += std::to_string(i + 1) + "\t" + std::string(1, static_cast<char>('A' + i % 2)) + "\n";
    categories += std::string(1, static_cast<char>('A' + i)) + "\tx\n";
  }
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
  tanulo.primary_key = {"id"};
  converted_table jegy = read_table(dir, "jegy.txt", "tanuloaz\tjegy\n1\t5\n2\t4\n3\t3\n");
  jegy.primary_key = {};
  std::vector<relation> found;
  std::string err;
  ASSERT_TRUE(propose_relations(dir.path() + "/", {jegy, tanulo}, &found, &err)) << err;
  EXPECT_TRUE(found.empty());
}

TEST(ProposeRelations, KeysOfSeveralFieldsAndTablesKeyedAlike) {
  const std::string erme = "ermeid\tcimlet\n1\t1\n2\t2\n3\t5\n";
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
