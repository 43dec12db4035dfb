/*
 * Checks comparison keys, and the collation weights beneath them, against tables of expected
 * answers. Most cases sit in `pairs`: the two values of a row go through `comparison::key` with
 * one column type, and whether the keys are equal must match the row's verdict. The same rows
 * leave the file through `comparison_pairs` for the round-trip suite. Two smaller tests pin down
 * exact weight bytes and the values that have no key.
 */
#include "script/comparison.h"

#include <gtest/gtest.h>

#include "source/reader.h"
#include "tests/test_support.h"

namespace vornal {
namespace {

// Pairs of key values and whether MariaDB 10.11 calls them the same key;
// the round-trip suite asks the server itself for every row.
struct value_pair {
  // Both values are keyed as this type, which picks the rules: "1" and "01" are one key in an INT
  // column but would be two in `text`.
  column_type type;
  const char* a;
  const char* b;
  bool same;
};

// Its length plays no part, since `key` looks at the kind alone.
const column_type text = varchar_type(20);

// How some equal keys come about: "12 500" loses its group space and gives n12500, as "12500"
// does; "-0,00" loses its decimals and then its sign and gives n0; "-.5" gains a zero before the
// point and gives n-0.5, as "-0,50" does; "7:05" takes 0 for the missing seconds and gives
// t7:05:00. Values that count as NULL have no place here, as the test demands a key on both sides.
const value_pair pairs[] = {
    {text, "Kovács", "Kovacs", true},
    {text, "alma", "ALMA", true},
    {text, "alma", "alma ", true},
    {text, "alma", " alma", false},
    {text, "ö", "ő", true},
    {text, "ü", "ű", true},
    {text, "Ő", "ö", true},
    {text, "o", "ö", false},
    {text, "u", "ü", false},
    {text, "ß", "ss", true},
    {text, "fi", "ﬁ", true},
    {text, "oe", "Œ", true},
    {text, "ae", "æ", false},
    {text, "a", "æ", false},
    {text, "ǽ", "Æ", true},
    {text, "o", "ø", false},
    {text, "d", "đ", false},
    {text, "ð", "đ", false},
    {text, "l", "ł", false},
    {text, "Ł", "ł", true},
    {text, "t", "ŧ", false},
    {text, "th", "þ", false},
    {text, "ſ", "s", true},
    {text, "ĳ", "ij", true},
    {text, "l", "ŀ", false},
    {text, "a b", "ab", false},
    {text, "a  b", "a b", false},
    {text, "a\tb", "ab", false},
    {text, "x\t", "x", false},
    {text, "Á", "a", true},
    {text, "cs", "c", false},
    {text, "-", "–", false},
    {text, "😀", "😁", true},
    {text, "😀", "a", false},
    {text, "😀", "\uFFFD", false},
    {text, "alma", "alma\u00A0", true},
    {text, "alma", "alma\u3000\u2000 \u202F", true},
    {text, "alma", "alma\u00A0x", false},
    {text, "a b", "a\u00A0b", true},
    {text, "alma", "\u00A0alma", false},
    {text, "alma", "alma\u200B", true},
    {text, "alma", "al\u200Bma", true},
    {text, "alma", "alma\u00A0\u200B", true},
    {text, "alma", "alma\t", false},
    {text, "alma", "alma\u0085", false},
    {text, "alma", "alma\u2028", false},
    {text, "alma", "al\u00ADma", false},
    {text, "alma", "alma\u00AD", false},
    {text, "\u00F6", "o\u0308", false},
    {text, "o", "o\u0308", true},
    {text, "o\u0308", "o\u030B", true},
    {text, "\u0151", "o\u030B", false},
    {text, "Ko\u0308r", "Kor", true},
    {text, "cs", "c s", false},
    {text, "ccs", "cscs", false},
    {text, "dzs", "dz\u200Bs", true},
    {text, "lly", "ly", false},
    {text, "1", "١", true},
    {int_type(3), "1", "01", true},
    {int_type(3), "1", "001", true},
    {int_type(3), "-0", "0", true},
    {int_type(3), "+5", "5", true},
    {int_type(3), "+5", "-5", false},
    {fractional_type(type_kind::FLOAT, 3, 1), "+2,5", "2.5", true},
    {int_type(3), "12", "21", false},
    {bigint_type(12), "000123456789", "123456789", true},
    {plain_type(type_kind::BOOLEAN), "1", "01", true},
    {plain_type(type_kind::BOOLEAN), "-1", "1", false},
    {fractional_type(type_kind::FLOAT, 3, 2), "1,5", "1.50", true},
    {fractional_type(type_kind::FLOAT, 3, 2), "1,5", "1,51", false},
    {fractional_type(type_kind::DOUBLE, 9, 2), "0001234,5", "1234.50", true},
    {fractional_type(type_kind::DECIMAL, 20, 2), "-0,00", "0", true},
    {fractional_type(type_kind::DECIMAL, 20, 2), "12345678901234567,5", "12345678901234567.50",
     true},
    {plain_type(type_kind::DATE), "2023.5.1", "2023.05.01", true},
    {plain_type(type_kind::DATE), "2023.05.01", "2023.05.02", false},
    {int_type(3), "-12", "-012", true},
    {int_type(3), "-12", "12", false},
    {int_type(3), "+0", "-0", true},
    {int_type(7), "12 500", "12500", true},
    {int_type(7), "1\u00A0234\u00A0567", "1234567", true},
    {int_type(7), "-3\u202F000", "-3000", true},
    {int_type(7), "1 234", "1 243", false},
    {fractional_type(type_kind::DECIMAL, 3, 1), "-18,4", "-18.4", true},
    {fractional_type(type_kind::DECIMAL, 3, 1), "-18,4", "18,4", false},
    {fractional_type(type_kind::DECIMAL, 3, 1), "-0,0", "+0", true},
    {fractional_type(type_kind::DECIMAL, 3, 1), "+2,5", "2,5", true},
    {fractional_type(type_kind::DECIMAL, 6, 2), "1 234,5", "1234.50", true},
    {fractional_type(type_kind::DECIMAL, 6, 2), "-.5", "-0,50", true},
    {plain_type(type_kind::BOOLEAN), "+1", "1", true},
    {plain_type(type_kind::DATE), "2024. 01. 05.", "2024-01-05", true},
    {plain_type(type_kind::DATE), "2024.1.5.", "2024.01.05", true},
    {plain_type(type_kind::DATE), "2024-1-5", "2024. 1. 5", true},
    {plain_type(type_kind::DATE), "2024-01-05", "2024-01-06", false},
    {plain_type(type_kind::DATETIME), "2002.4.23 0:00:00", "2002-04-23 00:00", true},
    {plain_type(type_kind::DATETIME), "2025. 01. 13. 7:42", "2025-01-13 07:42:00", true},
    {plain_type(type_kind::DATETIME), "2011.05.12 18:30", "2011.05.12 18:30:01", false},
    {plain_type(type_kind::DATETIME), "2011.05.12 18:30", "2011.05.13 18:30", false},
    {plain_type(type_kind::TIME), "7:05", "07:05:00", true},
    {plain_type(type_kind::TIME), "7:05", "7:05:01", false},
};

TEST(Comparison, KeysAreEqualExactlyWhenMariaDBCallsTheValuesEqual) {
  const comparison compare;
  for (const value_pair& p : pairs) {
    std::optional<std::string> a = compare.key(p.type, p.a);
    std::optional<std::string> b = compare.key(p.type, p.b);
    // Must come before the dereferences below, which are undefined for an empty optional; a row
    // without a key ends the test here.
    ASSERT_TRUE(a && b);
    // Compares verdicts, not keys, so a wrong match fails just as a missed one does.
    EXPECT_EQ(*a == *b, p.same) << type_text(p.type) << " \"" << p.a << "\" \"" << p.b << "\"";
  }
}

// The weights come from the server's own table (tools/collation_weights.sh);
// the round-trip suite compares every character with the server.
TEST(Comparison, WeightsAreThoseOfTheServersTable) {
  // Weights with a zero byte need their length given, as for U+4E00: from a plain literal the
  // string would end before the 00. Spaces at the end keep their weights here (02 09 twice),
  // because only the text key cuts them off. The lone byte C3 begins a sequence that is never
  // completed, so it weighs FF FD.
  const struct {
    const char* value;
    std::string weights;
  } cases[] = {
      {"", ""},
      {"A", "\x0E\x33"},
      {"a", "\x0E\x33"},
      {"ö", "\x0F\x83"},
      {"o\u0308", "\x0F\x82"},
      {"cs", "\x0E\x60\x0F\xEA"},
      {" \u00A0", "\x02\x09\x02\x09"},
      {"\t", "\x02\x01"},
      {"\u00AD", "\x02\x20"},
      {"\u200B", ""},
      {"\u2474", std::string("\x02\x88\x0E\x2A\x02\x89")},
      {"\u4E00", std::string("\xFB\x40\xCE\x00", 4)},
      {"\uFFFF", "\xFB\xC1\xFF\xFF"},
      {"😀x", "\xFF\xFD\x10\x5A"},
      {"\xC3", "\xFF\xFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(collation_weights(c.value), c.weights) << c.value;
  }
}

TEST(Comparison, NullValuesHaveNoKey) {
  comparison compare;
  EXPECT_FALSE(compare.key(text, ""));
  // The filler is recognised before the type is looked at, so no number is read from it.
  EXPECT_FALSE(compare.key(int_type(2), filler_value));
  // Two quote characters that are no missing value are a text's key.
  const std::string two_quotes = "\"\"";
  EXPECT_TRUE(compare.key(varchar_type(2), two_quotes));
  // A blank text is not NULL: its weight 02 09 is cut off the end and the bare prefix "s" remains
  // as the key.
  EXPECT_TRUE(compare.key(text, " "));
}

}  // namespace

// For the round-trip suite, which asks the server about every pair.
std::vector<std::tuple<column_type, std::string, std::string, bool>> comparison_pairs() {
  // `value_pair` and `pairs` are local to this file, so the rows go out as tuples of type, first
  // value, second value and verdict, with the values copied into strings.
  std::vector<std::tuple<column_type, std::string, std::string, bool>> all;
  for (const value_pair& p : pairs) all.emplace_back(p.type, p.a, p.b, p.same);
  return all;
}

}  // namespace vornal
