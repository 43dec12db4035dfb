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

const records hungarian_records = {{"Szőke Tünde", "Győr"},
                                   {"Kovács Ödön", "Pécs"},
                                   {"Árvíztűrő Éva", "Székesfehérvár"},
                                   {"Bíró Ágnes", "Mosonmagyaróvár"}};

source_table read(const std::string& bytes) {
  temp_dir dir;
  write_file(dir / "t.txt", bytes);
  source_table table;
  std::string err;
  EXPECT_TRUE(read_source_table(dir / "t.txt", &table, &err)) << err;
  return table;
}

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
    bytes += little ? std::string("\x50\x01", 2) : std::string("\x01\x50", 2);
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
  for (int i = 0; i < 3000; ++i) text += std::string(1000, 'z') + "\n";
  source_table table = read(text + "vég\n");
  ASSERT_EQ(table.adatok.size(), 3001u);
  EXPECT_EQ(table.mezok[0], "szó");
  EXPECT_EQ(table.adatok.back()[0], "vég");
}

TEST(ReadSourceTable, Windows1250PunctuationIsNotReadAsControlCharacters) {
  // „ and ” (0x84, 0x94) and … (0x85) exist only in Windows-1250.
  source_table table = read(
      "c\xEDm\n\x84Sz\xF5ke\x94 \xE9s t\xE1rsai\x85\nA f\xFBz\xF6ld \xF6r\xF6m\n");
  EXPECT_EQ(table.adatok, (records{{"„Szőke” és társai…"}, {"A fűzöld öröm"}}));
}

TEST(ReadSourceTable, SplitsTrimsAndFillsRecords) {
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> mezok;
    records adatok;
  } cases[] = {
      {"mixed line ends", "a\r\n1\r2\n3\r\n4", {"a"}, {{"1"}, {"2"}, {"3"}, {"4"}}},
      {"tab at either end keeps the values in place",
       "a\tb\tc\n\tKiss\t12\n1\tNagy\t\n2\t\t\n",
       {"a", "b", "c"},
       {{"", "Kiss", "12"}, {"1", "Nagy", ""}, {"2", "", ""}}},
      {"spaces at the ends of a line, not inside",
       "  a\tb \r\n  x \t y  \n",
       {"a", "b"},
       {{"x ", " y"}}},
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
      {"quotes stay", "\"a\"\n\"x\"\t\"\"\n", {"\"a\""}, {{"\"x\"", "\"\""}}},
      {"no-break and other spaces are trimmed at the ends",
       "a\n\xC2\xA0x\xC2\xA0\xE3\x80\x80\xC2\x85\n", {"a"}, {{"x"}}},
      {"a letter at the end is kept; a space beyond ASCII after text is trimmed",
       "a\tb\nx\t\xC5\x91\n\xC3\xA1\tz\xC2\xA0\nx\t\xC2\x85\ny\ty\xE3\x80\x80\nb\t\n",
       {"a", "b"},
       {{"x", "\xC5\x91"}, {"\xC3\xA1", "z"}, {"x", ""}, {"y", "y"}, {"b", ""}}},
      {"a zero-width space is text",
       "a\n\xE2\x80\x8Bx\xE2\x80\x8B\n", {"a"}, {{"\xE2\x80\x8Bx\xE2\x80\x8B"}}},
  };
  for (const auto& c : cases) {
    source_table table = read(c.bytes);
    EXPECT_EQ(table.mezok, c.mezok) << c.name;
    EXPECT_EQ(table.adatok, c.adatok) << c.name;
  }
}

TEST(ReadSourceTable, ErrorsNameTheFileTheLineAndTheReason) {
  temp_dir dir;
  std::string err;
  source_table table;
  EXPECT_FALSE(read_source_table(dir / "nincs.txt", &table, &err));
  EXPECT_EQ(err, dir / "nincs.txt: nem olvasható (No such file or directory)");

  // Detected as UTF-8 from its first lines; line 6 holds a Latin-2 byte.
  write_file(dir / "rossz.txt", hungarian_utf8 + "Sz\xF5ke\tGy\xF5r\n");
  EXPECT_FALSE(read_source_table(dir / "rossz.txt", &table, &err));
  EXPECT_EQ(err, dir / "rossz.txt, 6. sor: a bájtok nem érvényesek a(z) UTF-8 kódolásban");

  struct : table_visitor {
    void header(const std::vector<std::string_view>&) override {}
    void record(const std::vector<std::string_view>&, size_t) override {}
  } ignore;
  write_file(dir / "csonka.txt", std::string("\xFF\xFE" "a\0\n\0b", 7));
  EXPECT_FALSE(visit_source_table(dir / "csonka.txt", "UTF-16", ignore, &err));
  EXPECT_EQ(err, dir / "csonka.txt, 2. sor: a bájtok nem érvényesek a(z) UTF-16 kódolásban");

  EXPECT_FALSE(visit_source_table(dir / "csonka.txt", "X-NINCS-ILYEN", ignore, &err));
  EXPECT_EQ(err, dir / "csonka.txt: ismeretlen karakterkódolás (X-NINCS-ILYEN)");
}

TEST(TrimLine, WhiteSpaceSetButNeverTabs) {
  EXPECT_EQ(trim_line(" \t x \t "), "\t x \t");
  EXPECT_EQ(trim_line("\x0b\x0c\x1c\x1fx\r"), "x");
  EXPECT_EQ(trim_line("\xE2\x80\xA8x\xE2\x80\xA9"), "x");  // line, paragraph sep.
  EXPECT_EQ(trim_line("   "), "");
  EXPECT_TRUE(is_blank_line(" \t\xC2\xA0"));
  EXPECT_FALSE(is_blank_line("\t0\t"));
}

}  // namespace
}  // namespace vornal
