/*
 * Checks, byte by byte, how source files become field names and records: encoding detection,
 * splitting, quotes, missing values, error messages and the guard against a file that changes
 * between two readings. Many tests go through `read`, which writes the bytes to a temporary file,
 * lets `read_detected_table` choose the encoding and copies what the visitor is given into a
 * `source_table`. Where the encoding, the unquoting or the fingerprint matters, a test calls
 * `visit_source_table` or `visit_table_parts` itself with a small visitor of its own. Visitors
 * that keep values must copy them during the call, as the views do not outlive it. Cases mostly
 * sit in local tables whose `name` is printed when a comparison fails.
 */
#include "source/reader.h"

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace vornal {
namespace {

using testing::hungarian_latin2;
using testing::hungarian_utf8;
using testing::temp_dir;
using testing::utf16;
using testing::write_file;
using records = std::vector<std::vector<std::string>>;

// The records expected from both `hungarian_utf8` and `hungarian_latin2`. With the header line
// they make five lines, which the error test below counts on when it appends a sixth.
const records hungarian_records = {{"Szőke Tünde", "Győr"},
                                   {"Kovács Ödön", "Pécs"},
                                   {"Árvíztűrő Éva", "Székesfehérvár"},
                                   {"Bíró Ágnes", "Mosonmagyaróvár"}};

// One source file, decoded: field names and records, all values as UTF-8.
struct source_table {
  // Owned copies of the names given by the last `header` call.
  std::vector<std::string> mezok;
  // Never shorter than `mezok`: missing values are `filler_value`.
  std::vector<std::vector<std::string>> adatok;
};

// Detects the encoding and reads the whole table into memory.
bool read_source_table(const std::string& path, source_table* table, std::string* err) {
  // Copies the views into strings while the call lasts; kept as views they would dangle once
  // `header` or `record` returns.
  struct collector : table_visitor {
    source_table* table;
    void header(const std::vector<std::string_view>& mezok) override {
      table->mezok.assign(mezok.begin(), mezok.end());
      // Detection may read the file twice, first as UTF-8 and then in the encoding found. The
      // second `header` call has to drop the records of the first reading, or they would stand in
      // the table beside the right ones.
      table->adatok.clear();
    }
    void record(const std::vector<std::string_view>& values, size_t) override {
      table->adatok.emplace_back(values.begin(), values.end());
    }
  } sink;
  *table = source_table();
  // Must be set before the reading starts, since `header` and `record` write through this pointer.
  sink.table = table;
  std::string encoding;
  return read_detected_table(path, &encoding, sink, err);
}

// Reads `bytes` as a file with detection. A failed reading is reported with its message but does
// not stop the test: the caller then compares whatever was collected so far. The encoding's name
// is dropped, so tests built on this judge an encoding by the decoded text alone.
source_table read(const std::string& bytes) {
  temp_dir dir;
  write_file(dir / "t.txt", bytes);
  source_table table;
  std::string err;
  EXPECT_TRUE(read_source_table(dir / "t.txt", &table, &err)) << err;
  return table;
}

// All three inputs must give the same table. A byte-order mark left in the text would show up in
// front of the first name, "név".
TEST(ReadSourceTable, DecodesEveryEncodingFromItsBytes) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"UTF-8", hungarian_utf8},
      {"UTF-8 with BOM", "\xEF\xBB\xBF" + hungarian_utf8},
      {"ISO-8859-2 / Windows-1250", hungarian_latin2},
  };
  for (const auto& c : cases) {
    source_table table = read(c.bytes);
    EXPECT_EQ(table.mezok, (std::vector<std::string>{"név", "város"})) << c.name;
    EXPECT_EQ(table.adatok, hungarian_records) << c.name;
  }
}

TEST(ReadSourceTable, DecodesUtf16WithByteOrderMark) {
  const std::string text = "név\tkor\nŐrs\t12\nÉva\t13\n";
  for (bool little : {true, false}) {
    // Ő is outside Latin-1; written here as two UTF-16 bytes by hand.
    std::string bytes = utf16("név\tkor\n", little);
    // Ő is U+0150, so its bytes are 50 01 in little-endian and 01 50 in big-endian order.
    bytes += little ? std::string("\x50\x01", 2) : std::string("\x01\x50", 2);
    // `utf16` puts a byte-order mark before its text. The two bytes cut off here are that mark,
    // which belongs only at the start of the file; left in, it would stand between Ő and "rs".
    bytes += utf16("rs\t12\nÉva\t13\n", little).substr(2);
    source_table table = read(bytes);
    EXPECT_EQ(table.mezok, (std::vector<std::string>{"név", "kor"}));
    EXPECT_EQ(table.adatok, (records{{"Őrs", "12"}, {"Éva", "13"}}));
  }
}

TEST(ReadSourceTable, ValidUtf8WithFewAccentedLettersStaysUtf8) {
  // The detector alone takes a few accents in much ASCII for a legacy code
  // page.
  std::string text = "szó\n";
  // About 3 MB of plain ASCII between two accented words: 3000 lines of 1001 bytes each. The first
  // accent is in the header and the next one only in the last record.
  for (int i = 0; i < 3000; ++i) text += std::string(1000, 'z') + "\n";
  source_table table = read(text + "vég\n");
  // The 3000 filler lines and "vég" make 3001 records, the header not counted. This is an ASSERT
  // because the lines below index into the table, which is undefined on an empty one.
  ASSERT_EQ(table.adatok.size(), 3001u);
  EXPECT_EQ(table.mezok[0], "szó");
  EXPECT_EQ(table.adatok.back()[0], "vég");
}

TEST(ReadSourceTable, Windows1250PunctuationIsNotReadAsControlCharacters) {
  // „ and ” (0x84, 0x94) and … (0x85) exist only in Windows-1250.
  source_table table = read(
      "c\xEDm\n\x84Sz\xF5ke\x94 \xE9s t\xE1rsai\x85\nA f\xFBz\xF6ld \xF6r\xF6m\n");
  // The letters ő (0xF5) and ű (0xFB) have the same bytes in ISO-8859-2, so they cannot tell the
  // two code pages apart. Only 0x84, 0x94 and 0x85 do, which ISO-8859-2 reads as control
  // characters.
  EXPECT_EQ(table.adatok, (records{{"„Szőke” és társai…"}, {"A fűzöld öröm"}}));
}

// One case for each rule of cutting lines into values. For example, `1;"x;y";"say ""hi"""` gives
// 1, x;y and say "hi", because the quotes shield the semicolon and a doubled quote stands for one.
// In the comma case "nev, kor" the header splits in two but "Nagy, Béla, 13" in three, so the
// commas are taken as text and the whole line is one value.
TEST(ReadSourceTable, SplitsTrimsAndFillsRecords) {
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> mezok;
    // A value that a short record lacks appears here as two quote characters, because copying it
    // into a string loses what sets it apart from such text. `values_as_given` below keeps the two
    // apart.
    records adatok;
  } cases[] = {
      {"mixed line ends", "a\r\n1\r2\n3\r\n4", {"a"}, {{"1"}, {"2"}, {"3"}, {"4"}}},
      {"tab at either end keeps the values in place",
       "a\tb\tc\n\tKiss\t12\n1\tNagy\t\n2\t\t\n",
       {"a", "b", "c"},
       {{"", "Kiss", "12"}, {"1", "Nagy", ""}, {"2", "", ""}}},
      {"a record's line keeps its spaces; the header line is trimmed",
       "  a\tb \r\n  x \t y  \n",
       {"a", "b"},
       {{"  x ", " y  "}}},
      {"blank lines are not records",
       "a\tb\n1\t2\n\n   \n \t \n3\t4\n\n\n",
       {"a", "b"},
       {{"1", "2"}, {"3", "4"}}},
      {"a short record is filled up",
       "a\tb\tc\n1\n",
       {"a", "b", "c"},
       {{"1", "\"\"", "\"\""}}},
      {"a long record keeps its extra values",
       "a\n1\t2\t3\n",
       {"a"},
       {{"1", "2", "3"}}},
      {"an empty first line is one nameless field", "\nx\n", {""}, {{"x"}}},
      {"an empty file is one nameless field", "", {""}, {}},
      {"a UTF-8 byte-order mark alone is an empty file", "\xEF\xBB\xBF", {""}, {}},
      {"a UTF-16LE byte-order mark alone is an empty file", "\xFF\xFE", {""}, {}},
      {"a UTF-16BE byte-order mark alone is an empty file", "\xFE\xFF", {""}, {}},
      {"a byte-order mark and a line end are an empty first line", "\xEF\xBB\xBF\r\nx\n",
       {""}, {{"x"}}},
      {"quotes stay", "\"a\"\n\"x\"\t\"\"\n", {"\"a\""}, {{"\"x\"", "\"\""}}},
      {"no-break and other spaces at a record's ends stay",
       "a\n\xC2\xA0x\xC2\xA0\xE3\x80\x80\xC2\x85\n", {"a"},
       {{"\xC2\xA0x\xC2\xA0\xE3\x80\x80\xC2\x85"}}},
      {"a last value keeps its letters and spaces beyond ASCII",
       "a\tb\nx\t\xC5\x91\n\xC3\xA1\tz\xC2\xA0\nx\t\xC2\x85\ny\ty\xE3\x80\x80\nb\t\n",
       {"a", "b"},
       {{"x", "\xC5\x91"}, {"\xC3\xA1", "z\xC2\xA0"}, {"x", "\xC2\x85"},
        {"y", "y\xE3\x80\x80"}, {"b", ""}}},
      {"a line of no-break spaces is no record", "a\n\xC2\xA0 \xE3\x80\x80\nx\n", {"a"},
       {{"x"}}},
      {"semicolons where the first line has no tab, in Excel's quotes",
       "a;b;c\n1;\"x;y\";\"say \"\"hi\"\"\"\n", {"a", "b", "c"},
       {{"1", "x;y", "say \"hi\""}}},
      {"quoted names and values of a semicolon file lose their quotes",
       "\xEF\xBB\xBF\"id\";\"nev\"\r\n\"1\";Kiss\r\n", {"id", "nev"}, {{"1", "Kiss"}}},
      {"spaces around semicolon-separated values stay",
       "a;b\n x ; y \n;\n", {"a", "b"}, {{" x ", " y "}}},
      {"a quote that does not close a value is part of it",
       "a;b\n\"x;y\"z\n", {"a", "b"}, {{"\"x", "y\"z"}}},
      {"a line of semicolons is no record; a short one is filled up",
       "a;b;c\n;;\n1\n", {"a", "b", "c"}, {{"1", "\"\"", "\"\""}}},
      {"a first line with a tab keeps tabs as the separator",
       "a;b\tc\n1;2\t3\n", {"a;b", "c"}, {{"1;2", "3"}}},
      {"one field without a semicolon is a tab file", "a\nx;y\n", {"a"}, {{"x;y"}}},
      {"Excel's doubled quotes in a tab file",
       "cim\tev\r\n\"a \"\"kötelező\"\" első kötete\"\t1990\r\n\"\"\"\"\t\"\"\r\n",
       {"cim", "ev"}, {{"a \"kötelező\" első kötete", "1990"}, {"\"", "\"\""}}},
      {"a line break inside Excel's quotes is part of the value",
       "id\tcim\ttelefon\r\n1\t\"Kossuth tér 1.\nBudapest\"\t+36 1 234 5678\r\n"
       "2\t\"Fő u. 2.\r\n\r\n3. em.\"\r\n3\tx\ty\r\n",
       {"id", "cim", "telefon"},
       {{"1", "Kossuth tér 1.\nBudapest", "+36 1 234 5678"},
        {"2", "Fő u. 2.\r\n\r\n3. em.", "\"\""},
        {"3", "x", "y"}}},
      {"a name in Excel's quotes loses them", "\"a \"\"b\"\"\"\t\"c\nd\"\n1\t2\n",
       {"a \"b\"", "c\nd"}, {{"1", "2"}}},
      {"quotes that open no value in Excel's form stay",
       "a\tb\n\"nyitott\tx\n\"a\"\"b\"c\t\"\"\"\n2\tx\"\n\"\n3\ty\n"
       "\"Angol Zsuzsanna\"\t\"\"\nx\"y\"\"z\"\t\"\"\"\"\"\n",
       {"a", "b"},
       {{"\"nyitott", "x"}, {"\"a\"\"b\"c", "\"\"\""}, {"2", "x\""}, {"\"", "\"\""},
        {"3", "y"}, {"\"Angol Zsuzsanna\"", "\"\""}, {"x\"y\"\"z\"", "\"\"\"\"\""}}},
      {"a quote unclosed at the end of the file stays", "a\n\"x\ny\n", {"a"},
       {{"\"x"}, {"y"}}},
      {"names all in quotes keep the quotes of the values",
       "\"id\"\t\"nev\"\n\"1\"\t\"Barna \"\"Zöld\"\" Piroska\"\n",
       {"\"id\"", "\"nev\""}, {{"\"1\"", "\"Barna \"\"Zöld\"\" Piroska\""}}},
      {"a line break inside quotes in a semicolon file",
       "id;cim;nev\r\n1;\"Kossuth tér 1.\nBudapest\";Kiss\r\n2;\"a;b\";Nagy\r\n",
       {"id", "cim", "nev"}, {{"1", "Kossuth tér 1.\nBudapest", "Kiss"}, {"2", "a;b", "Nagy"}}},
      {"LibreOffice's comma-separated file",
       "id,nev,varmegye\n1,Almásfüzitő,Komárom-Esztergom\n2,\"Budapest, XI.\",Pest\n"
       "3,\"a \"\"b\"\"\",\n4,\"két\nsor\",x\n\n,,\n",
       {"id", "nev", "varmegye"},
       {{"1", "Almásfüzitő", "Komárom-Esztergom"}, {"2", "Budapest, XI.", "Pest"},
        {"3", "a \"b\"", ""}, {"4", "két\nsor", "x"}}},
      {"LibreOffice Calc's own CSV (comma, quote, UTF-8)",
       "id,nev,varmegye,megjegyzes\n1,Almásfüzitő,Komárom-Esztergom,\n"
       "2,\"Budapest, XI. kerület\",Pest,\"a \"\"Gellért\"\" mellett\"\n"
       "3,Győr,Győr-Moson-Sopron,\"első sor\nmásodik sor\"\n",
       {"id", "nev", "varmegye", "megjegyzes"},
       {{"1", "Almásfüzitő", "Komárom-Esztergom", ""},
        {"2", "Budapest, XI. kerület", "Pest", "a \"Gellért\" mellett"},
        {"3", "Győr", "Győr-Moson-Sopron", "első sor\nmásodik sor"}}},
      {"LibreOffice Calc's own text, separated by tabs",
       "id\tnev\tvarmegye\tmegjegyzes\n1\tAlmásfüzitő\tKomárom-Esztergom\t\n"
       "2\tBudapest, XI. kerület\tPest\t\"a \"\"Gellért\"\" mellett\"\n"
       "3\tGyőr\tGyőr-Moson-Sopron\t\"első sor\nmásodik sor\"\n",
       {"id", "nev", "varmegye", "megjegyzes"},
       {{"1", "Almásfüzitő", "Komárom-Esztergom", ""},
        {"2", "Budapest, XI. kerület", "Pest", "a \"Gellért\" mellett"},
        {"3", "Győr", "Győr-Moson-Sopron", "első sor\nmásodik sor"}}},
      {"commas in a first line whose lines do not split alike are text",
       "cim\nFő u. 1, Budapest\nx\n", {"cim"}, {{"Fő u. 1, Budapest"}, {"x"}}},
      {"commas that split the lines unlike the first line are text",
       "nev, kor\nKiss Anna, 12\nNagy, Béla, 13\n", {"nev, kor"},
       {{"Kiss Anna, 12"}, {"Nagy, Béla, 13"}}},
      {"a zero-width space is text",
       "a\n\xE2\x80\x8Bx\xE2\x80\x8B\n", {"a"}, {{"\xE2\x80\x8Bx\xE2\x80\x8B"}}},
  };
  for (const auto& c : cases) {
    source_table table = read(c.bytes);
    EXPECT_EQ(table.mezok, c.mezok) << c.name;
    EXPECT_EQ(table.adatok, c.adatok) << c.name;
  }
}

TEST(ReadSourceTable, TheStartOfAFileTellsItsCommas) {
  // Lines beyond the first 64 KiB do not undo the commas; within, a line
  // that splits otherwise does.
  std::string start = "a,b\n";
  while (start.size() < comma_window + 100) start += "1,\"x\ny\"\n";
  // `start` is already at least 100 bytes longer than the window, so the line with three values
  // lies outside it and cannot change the choice of the comma. It is still split at its commas,
  // and its third value is kept although the header has two names.
  source_table late = read(start + "1,2,3\n");
  EXPECT_EQ(late.mezok, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(late.adatok.back(), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(late.adatok.front(), (std::vector<std::string>{"1", "x\ny"}));
  // `substr(4)` drops the header "a,b\n" so that the line with three values can be put right after
  // a new one. Inside the window it disagrees with the two names of the header, the comma is given
  // up, and "a,b" becomes a single name.
  source_table early = read("a,b\n1,2,3\n" + start.substr(4));
  EXPECT_EQ(early.mezok, std::vector<std::string>{"a,b"});
  EXPECT_EQ(early.adatok.front(), std::vector<std::string>{"1,2,3"});
}

// The outer quotes go first, then the pairs left inside are halved: `""""` becomes `""` and then
// `"`. A lone quote inside, as in `"a"b"`, stays, and a single `"` is too short to have an outer
// pair.
TEST(UnquoteValue, OnlyAValueInQuotesLosesThemAndDoubledQuotesAreHalved) {
  const struct {
    std::string value, unquoted;
  } cases[] = {
      {"\"id\"", "id"},
      {"\"Barna Zöld Piroska\"", "Barna Zöld Piroska"},
      {"\"\"", ""},
      {"\"\"\"\"", "\""},
      {"\"a\"\"b\"", "a\"b"},
      {"\"\"\"a\"\"\"", "\"a\""},
      {"\"a\"b\"", "a\"b"},
      {"\" x \"", " x "},
      {"\"", "\""},
      {"\"a", "\"a"},
      {"a\"", "a\""},
      {"a\"\"b", "a\"\"b"},
      {"12", "12"},
      {"", ""},
  };
  for (const auto& c : cases) {
    // The result may view this string, so it has to live until the comparison is done.
    std::string storage;
    EXPECT_EQ(unquote_value(c.value, &storage), c.unquoted) << c.value;
  }
}

TEST(ReadSourceTable, AnUnquotingReadingTakesTheQuotesOffNamesAndValues) {
  temp_dir dir;
  write_file(dir / "t.txt",
             "\"id\"\t\"nev\"\tpont\r\n"
             "1\t\"Kiss \"\"Öcsi\"\" Ádám\"\t\"\"\r\n"
             "\"2\"\t\"Nagy\" Éva\t\"12\"\r\n"
             "3\r\n");
  // Unlike the collector in `read_source_table`, this one does not clear its records in `header`,
  // so an object can serve one reading only. That is why there are two, `unquoted` and `kept`.
  struct collector : table_visitor {
    source_table table;
    void header(const std::vector<std::string_view>& mezok) override {
      table.mezok.assign(mezok.begin(), mezok.end());
    }
    void record(const std::vector<std::string_view>& values, size_t) override {
      table.adatok.emplace_back(values.begin(), values.end());
    }
  } unquoted, kept;
  std::string err;
  // The `nullptr` means that no earlier fingerprint is expected; the `true` after it asks for
  // unquoting.
  ASSERT_TRUE(visit_source_table(dir / "t.txt", "UTF-8", unquoted, &err, nullptr, true)) << err;
  EXPECT_EQ(unquoted.table.mezok, (std::vector<std::string>{"id", "nev", "pont"}));
  // A written `""` loses its quotes and becomes an empty text, while the two values missing from
  // the record "3" are still the filler. `"Nagy" Éva` starts with a quote but does not end with
  // one, so it is left as it is.
  EXPECT_EQ(unquoted.table.adatok, (records{{"1", "Kiss \"Öcsi\" Ádám", ""},
                                            {"2", "\"Nagy\" Éva", "12"},
                                            {"3", "\"\"", "\"\""}}));
  ASSERT_TRUE(visit_source_table(dir / "t.txt", "UTF-8", kept, &err)) << err;
  EXPECT_EQ(kept.table.mezok, (std::vector<std::string>{"\"id\"", "\"nev\"", "pont"}));
}

TEST(ReadSourceTable, ErrorsNameTheFileTheLineAndTheReason) {
  temp_dir dir;
  std::string err;
  source_table table;
  EXPECT_FALSE(read_source_table(dir / "nincs.txt", &table, &err));
  EXPECT_EQ(err, dir / "nincs.txt: nem olvasható (nem létezik)");

  // Detected as UTF-8 from its first lines; line 6 holds a Latin-2 byte.
  write_file(dir / "rossz.txt", hungarian_utf8 + "Sz\xF5ke\tGy\xF5r\n");
  EXPECT_FALSE(read_source_table(dir / "rossz.txt", &table, &err));
  EXPECT_EQ(err, dir / "rossz.txt, 6. sor: a bájtok nem érvényesek a(z) UTF-8 kódolásban");

  // Takes the table and drops it, for readings where only the result and the message count.
  struct : table_visitor {
    void header(const std::vector<std::string_view>&) override {}
    void record(const std::vector<std::string_view>&, size_t) override {}
  } ignore;
  write_file(dir / "csonka.txt", std::string("\xFF\xFE" "a\0\n\0b", 7));
  // Names the encoding itself, so that detection plays no part in the result.
  EXPECT_FALSE(visit_source_table(dir / "csonka.txt", "UTF-16", ignore, &err));
  EXPECT_EQ(err, dir / "csonka.txt, 2. sor: a bájtok nem érvényesek a(z) UTF-16 kódolásban");

  // An unknown encoding is an error of the whole file, so this message has no line number.
  EXPECT_FALSE(visit_source_table(dir / "csonka.txt", "X-NINCS-ILYEN", ignore, &err));
  EXPECT_EQ(err, dir / "csonka.txt: ismeretlen karakterkódolás (X-NINCS-ILYEN)");
}

TEST(ReadSourceTable, ABinaryFileIsRefusedWithWhatItIs) {
  temp_dir dir;
  // The length is spelled out because a string built from the bare literal would end at the first
  // zero byte, after the eight bytes of the signature.
  write_file(dir / "kep.txt", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
  source_table table;
  std::string err;
  EXPECT_FALSE(read_source_table(dir / "kep.txt", &table, &err));
  EXPECT_EQ(err, dir / "kep.txt: nem szöveges tábla, hanem PNG-kép; tabulátorokkal tagolt "
                       "szövegként kell menteni");
}

// Counts the records of a reading.
struct record_count : table_visitor {
  size_t records = 0;
  // Starts again from zero, so that one counter can be used for several readings and for a file
  // that detection reads twice.
  void header(const std::vector<std::string_view>&) override { records = 0; }
  void record(const std::vector<std::string_view>&, size_t) override { ++records; }
};

TEST(ReadSourceTable, AReadingOfOtherBytesThanTheFirstFails) {
  temp_dir dir;
  const std::string path = dir / "t.txt";
  const std::string table = "név\tpont\nŐrs\t12\nÉva\t13\n";
  record_count count;
  std::string encoding, err;
  file_fingerprint first;
  write_file(path, table);
  // Takes the fingerprint and the encoding that the readings below are held to.
  ASSERT_TRUE(read_detected_table(path, &encoding, count, &err, nullptr, &first)) << err;
  const std::string changed = dir / "t.txt: az állomány megváltozott a feldolgozása közben; "
                                    "a konvertálást újra kell kezdeni";
  const struct {
    const char* name;
    std::string bytes;
    size_t part_size;  // 0: the default; small parts find a longer file before its end
  } cases[] = {
      {"the same bytes", table, 0},
      {"the same size, one digit other", "név\tpont\nŐrs\t12\nÉva\t14\n", 0},
      {"a record more", table + "Ádám\t9\n", 0},
      {"a record more, read in small parts", table + std::string(200, 'x') + "\n", 16},
      {"a record less", "név\tpont\nŐrs\t12\n", 0},
      {"bytes not valid where there were none", "név\tpont\nŐrs\t12\n\xC9va\t13\n", 0},
  };
  // Each case overwrites the same file and reads it twice against `first`, whole and in parts.
  // Only the unchanged bytes may pass. With the lone 0xC9, which is not valid UTF-8, the message
  // must still be that the file changed, not that its bytes are invalid.
  for (const auto& c : cases) {
    write_file(path, c.bytes);
    EXPECT_EQ(visit_source_table(path, encoding, count, &err, &first), c.bytes == table) << c.name;
    EXPECT_EQ(err, c.bytes == table ? "" : changed) << c.name;
    record_count parts;
    struct : parted_visitor {
      record_count* target;
      void header(const std::vector<std::string_view>& mezok) override { target->header(mezok); }
      // The same visitor serves whatever slot is asked for. This holds only because the reading
      // below uses one thread; with more, several parts would write to one counter at once.
      table_visitor& part_visitor(size_t) override { return *target; }
      void merge(size_t, size_t, size_t) override {}
    } parted;
    parted.target = &parts;
    // Sets `threads` and `part_size` by position and leaves the other options at their defaults,
    // so a change in the order of the fields of `reading_options` would break this line.
    reading_options options{1, c.part_size != 0 ? c.part_size : default_part_size};
    bool same = visit_table_parts(path, encoding, parted, options, &err, &first);
    EXPECT_EQ(same, c.bytes == table) << c.name;
    EXPECT_EQ(err, same ? "" : changed) << c.name;
  }
}

TEST(TrimLine, WhiteSpaceSetButNeverTabs) {
  // Trimming stops at the first tab from either side, so the spaces between the tabs and the x
  // stay too. Tabs separate values, and removing one would shift or drop an empty value at the
  // line's end.
  EXPECT_EQ(trim_line(" \t x \t "), "\t x \t");
  EXPECT_EQ(trim_line("\x0b\x0c\x1c\x1fx\r"), "x");
  EXPECT_EQ(trim_line("\xE2\x80\xA8x\xE2\x80\xA9"), "x");  // line, paragraph sep.
  EXPECT_EQ(trim_line("   "), "");
  // Here tabs do count as blank, unlike in `trim_line`: a line of tabs and spaces holds no value
  // worth a record.
  EXPECT_TRUE(is_blank_line(" \t\xC2\xA0"));
  EXPECT_FALSE(is_blank_line("\t0\t"));
}

}  // namespace
}  // namespace vornal

namespace vornal {
namespace {

// The values of a file's records as the reader gives them, the missing
// value (the reader's own filler, told by is_filler alone) shown as "<->".
records values_as_given(const std::string& bytes, bool unquote) {
  // Has to ask `is_filler` while it still holds the reader's view, because the test compares
  // addresses and not text. Once copied into a string, a missing value can no longer be told from
  // a written `""`.
  struct collector : table_visitor {
    records found;
    void header(const std::vector<std::string_view>&) override { found.clear(); }
    void record(const std::vector<std::string_view>& values, size_t) override {
      std::vector<std::string> row;
      for (std::string_view value : values) {
        row.push_back(is_filler(value) ? "<->" : std::string(value));
      }
      found.push_back(row);
    }
  } sink;
  temp_dir dir;
  write_file(dir / "t.txt", bytes);
  std::string err;
  // Reads as UTF-8 without detection and passes `unquote` on, so a case can compare the two ways
  // of reading.
  EXPECT_TRUE(visit_source_table(dir / "t.txt", "UTF-8", sink, &err, nullptr, unquote)) << err;
  return sink.found;
}

// Two quote characters as written, and a value a short record lacks, are
// the missing value; every other value is text, `""` among them where it
// is what is left once a value's own quotes are taken off.
TEST(ReadSourceTable, TheMissingValueIsTheFillerAndNoTextThatReadsTheSame) {
  // In the unquoting case `""""""` loses its outer pair, and the four quotes left are halved to
  // `""`: text, not the missing value. The semicolon case comes to the same without `unquote`,
  // since there the quotes are always read as Excel's.
  const struct {
    const char* name;
    std::string bytes;
    bool unquote;
    records values;
  } cases[] = {
      {"two quote characters as written", "a\tb\tc\n\"\"\t\t\"x\"\n", false,
       {{"<->", "", "\"x\""}}},
      {"a short record filled up", "a\tb\tc\n1\n", false, {{"1", "<->", "<->"}}},
      {"three quote characters are text", "a\n\"\"\"\n", false, {{"\"\"\""}}},
      {"two quote characters left once the quotes are off", "a\tb\n\"\"\"\"\"\"\tx\n", true,
       {{"\"\"", "x"}}},
      {"two quote characters in a semicolon file", "a;b\n\"\"\"\"\"\";x\n", false,
       {{"\"\"", "x"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(values_as_given(c.bytes, c.unquote), c.values) << c.name;
  }
}

// The header line is trimmed as a line: the white space an editor leaves at
// its ends (`az<tab>nev ` as Excel or Notepad saves it) is no part of the
// first or the last name, while a space at a name's end inside the line is
// the name's own, kept and warned of (MariaDB refuses it).
TEST(ReadSourceTable, TheHeaderLineLosesTheWhiteSpaceAtItsEndsOnly) {
  // Only the names are compared. In "az\tnev\t" the last tab stops the trimming, so the empty
  // third name survives; in "az \tnev" the space is not at the line's end and stays in the name.
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> mezok;
  } cases[] = {
      {"a space after the last name", "az\tnev \n1\tx\n", {"az", "nev"}},
      {"spaces and a carriage return", " az\tnev  \r\n1\tx\r\n", {"az", "nev"}},
      {"a no-break space after the last name", "az\tnev\xC2\xA0\n1\tx\n", {"az", "nev"}},
      {"a space after a name inside the line", "az \tnev\n1\tx\n", {"az ", "nev"}},
      {"a space before a name inside the line", "az\t nev\n1\tx\n", {"az", " nev"}},
      {"an empty last name after a tab", "az\tnev\t\n1\tx\n", {"az", "nev", ""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read(c.bytes).mezok, c.mezok) << c.name;
  }
}

}  // namespace
}  // namespace vornal
