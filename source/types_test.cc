/*
 * Checks how column types are inferred from field text, from single values up to whole records.
 * Values go in as records through type_inference::observe, and result() then gives a column_type
 * for each column, which type_text turns into the SQL text the tables expect. The whole-column
 * table also splits its values between two inferences and merges them, so the running counts must
 * add up as well as the types. The remaining tests call the pieces directly: the number, date and
 * time forms, the null count, and the test that tells a record from a line of column names.
 */
#include "source/types.h"

#include <gtest/gtest.h>

#include <regex>

#include "tests/test_support.h"

namespace vornal {
namespace {

// Each string becomes a record of one field, passed through testing::as_read first. With no values
// nothing is observed, yet result() must still hold an entry for the column: the "no records" case
// expects VARCHAR(255) from it.
std::string type_of_column(const std::vector<std::string>& values) {
  type_inference inference(1);
  for (const std::string& v : values) inference.observe({testing::as_read(v)});
  return type_text(inference.result()[0]);
}

// The type of a column holding only `value` (its candidate).
column_type infer_type(std::string_view value) {
  // A new inference for each call keeps one case's value out of the next. The column_type itself
  // is returned, not its text, so the caller can check the kind too.
  type_inference inference(1);
  inference.observe({testing::as_read(value)});
  return inference.result()[0];
}

// The first number in a fractional type is all digits, the second those after the separator:
// "123.45" has 3 + 2, so FLOAT(5,2). Up to 7 digits give FLOAT, up to 15 DOUBLE, then DECIMAL up
// to 65 digits with at most 30 of them in the fraction. Past either limit the value is text and
// its length counts the separator: 36 + 1 + 30 characters give VARCHAR(67). Integers go from INT
// to BIGINT at 10 digits and to text at 19.
TEST(InferType, CandidateValueGivesTheType) {
  const struct {
    // A std::string rather than a char pointer, because some candidates are built by repeating a
    // digit.
    std::string candidate;
    const char* type;
    type_kind kind;
  } cases[] = {
      {"123.45", "FLOAT(5,2)", type_kind::FLOAT},
      {"3,14", "FLOAT(3,2)", type_kind::FLOAT},
      {"0,5", "FLOAT(2,1)", type_kind::FLOAT},
      {".5", "FLOAT(1,1)", type_kind::FLOAT},
      {"5.", "FLOAT(1,0)", type_kind::FLOAT},
      // FLOAT keeps 7 significant digits: MariaDB stores 9.9999999 in
      // FLOAT(8,7) as 10.0000000.
      {"9,999999", "FLOAT(7,6)", type_kind::FLOAT},
      {"9,9999999", "DOUBLE(8,7)", type_kind::DOUBLE},
      {"1234567.89", "DOUBLE(9,2)", type_kind::DOUBLE},
      {"12345678901234,1", "DOUBLE(15,1)", type_kind::DOUBLE},
      {"123456789012345,1", "DECIMAL(16,1)", type_kind::DECIMAL},
      {"12345678901234567890,25", "DECIMAL(22,2)", type_kind::DECIMAL},
      {std::string(35, '9') + "," + std::string(30, '1'), "DECIMAL(65,30)", type_kind::DECIMAL},
      {"1," + std::string(31, '1'), "VARCHAR(33)", type_kind::VARCHAR},
      {std::string(36, '9') + "," + std::string(30, '1'), "VARCHAR(67)", type_kind::VARCHAR},
      {std::string(70, '9') + ".5", "VARCHAR(72)", type_kind::VARCHAR},
      {"-1.5", "VARCHAR(4)", type_kind::VARCHAR},
      {"1.2,3", "VARCHAR(5)", type_kind::VARCHAR},
      {"2023.05.01", "DATE", type_kind::DATE},
      {"2023.5.1", "DATE", type_kind::DATE},
      {"St. John St. 5", "VARCHAR(14)", type_kind::VARCHAR},
      {"Dr. Kiss B.", "VARCHAR(11)", type_kind::VARCHAR},
      {"2023.05.01.", "VARCHAR(11)", type_kind::VARCHAR},
      {"2023..01", "VARCHAR(8)", type_kind::VARCHAR},
      {"1", "BOOLEAN", type_kind::BOOLEAN},
      {"01", "VARCHAR(2)", type_kind::VARCHAR},
      {"00", "VARCHAR(2)", type_kind::VARCHAR},
      {"0", "INT(1)", type_kind::INT},
      {"007", "VARCHAR(3)", type_kind::VARCHAR},
      {"06301234567", "VARCHAR(11)", type_kind::VARCHAR},
      {"00,5", "VARCHAR(4)", type_kind::VARCHAR},
      {"10.11.6", "VARCHAR(7)", type_kind::VARCHAR},
      {"1.2.3", "VARCHAR(5)", type_kind::VARCHAR},
      {"24.05.06", "VARCHAR(8)", type_kind::VARCHAR},
      {"2024.05.006", "VARCHAR(11)", type_kind::VARCHAR},
      {"123456789", "INT(9)", type_kind::INT},
      {"1234567890", "BIGINT(10)", type_kind::BIGINT},
      {"978963123456789", "BIGINT(15)", type_kind::BIGINT},
      {"123456789012345678", "BIGINT(18)", type_kind::BIGINT},
      {"1234567890123456789", "VARCHAR(19)", type_kind::VARCHAR},
      // MariaDB reads no other digits as a number: the value stays text.
      {"١٢٣", "VARCHAR(3)", type_kind::VARCHAR},
      {"-1", "BOOLEAN", type_kind::BOOLEAN},
      {"-12", "VARCHAR(3)", type_kind::VARCHAR},
      {"12:30", "TIME", type_kind::TIME},
      {"12:30:00", "TIME", type_kind::TIME},
      {"x:y:z", "VARCHAR(5)", type_kind::VARCHAR},
      {"12:30:", "VARCHAR(6)", type_kind::VARCHAR},
      {"12:3a", "VARCHAR(5)", type_kind::VARCHAR},
      {":30", "VARCHAR(3)", type_kind::VARCHAR},
      {"", "VARCHAR(0)", type_kind::VARCHAR},
      {"\"\"", "VARCHAR(2)", type_kind::VARCHAR},
      {"Árvíztűrő", "VARCHAR(9)", type_kind::VARCHAR},
  };
  for (const auto& c : cases) {
    column_type type = infer_type(c.candidate);
    EXPECT_EQ(type_text(type), c.type) << "candidate \"" << c.candidate << "\"";
    EXPECT_EQ(type.kind, c.kind) << "candidate \"" << c.candidate << "\"";
  }
}

// Builds the types directly, without inference, so a failure here lies in type_text or the type
// builders. fractional_type takes the total digits first and the fraction digits second, in the
// order they are printed.
TEST(TypeText, EveryKindWithItsNumbers) {
  const struct {
    column_type type;
    const char* text;
  } cases[] = {
      {int_type(3), "INT(3)"},
      {bigint_type(13), "BIGINT(13)"},
      {fractional_type(type_kind::FLOAT, 3, 2), "FLOAT(3,2)"},
      {fractional_type(type_kind::DOUBLE, 15, 1), "DOUBLE(15,1)"},
      {fractional_type(type_kind::DECIMAL, 65, 30), "DECIMAL(65,30)"},
      {varchar_type(0), "VARCHAR(0)"},
      {plain_type(type_kind::TEXT), "TEXT"},
      {plain_type(type_kind::MEDIUMTEXT), "MEDIUMTEXT"},
      {plain_type(type_kind::DATE), "DATE"},
      {plain_type(type_kind::TIME), "TIME"},
      {plain_type(type_kind::BOOLEAN), "BOOLEAN"},
  };
  for (const auto& c : cases) EXPECT_EQ(type_text(c.type), c.text);
}

// Digits are gathered over the whole column, each side of the separator apart: "0,025" and
// "1234,56" need 4 before and 3 after, hence FLOAT(7,3), though neither value has 7 digits. The
// sum also picks the kind: 10 + 1 digits make DOUBLE(11,1). A sign on a shorter value is harmless,
// but on the longest fractional value it makes the column text: "-2,5" beside "13,25" is
// FLOAT(4,2), while "-12,5" beside "3,25" is VARCHAR(5).
TEST(InferType, WholeColumns) {
  const struct {
    const char* name;
    std::vector<std::string> values;
    const char* type;
  } cases[] = {
      {"ties: the earliest longest value", {"ab", "12"}, "VARCHAR(2)"},
      {"ties the other way: text among numbers is text", {"12", "ab"}, "VARCHAR(2)"},
      {"length in characters, not bytes", {"abcde", "Őrző"}, "VARCHAR(5)"},
      {"filler is longest", {"a", "\"\"", "b"}, "VARCHAR(2)"},
      {"decimal comma with shorter text", {"86,5", "125", "n/a"}, "VARCHAR(4)"},
      {"a letter among integers", {"12", "10", "T", "9"}, "VARCHAR(2)"},
      {"a text beside a boolean", {"1", "0", "-"}, "VARCHAR(1)"},
      {"other digits beside numbers", {"12", "١٢"}, "VARCHAR(2)"},
      {"a fraction among integers", {"1234", "12,5"}, "FLOAT(5,1)"},
      {"a point among big integers", {"1234567890", "1.5"}, "DOUBLE(11,1)"},
      {"a plus sign is a number's", {"12,25", "+5", "+0,5"}, "FLOAT(4,2)"},
      {"a plus sign on the longest value is text's", {"12", "+0,5"}, "VARCHAR(4)"},
      {"a plus sign before an integer", {"123", "+45"}, "INT(3)"},
      {"a plus sign alone is text", {"12", "+"}, "VARCHAR(2)"},
      {"digits from every number", {"0,025", "1234,56"}, "FLOAT(7,3)"},
      {"a point and a comma both count", {"12,5", "1.25"}, "FLOAT(4,2)"},
      {"a signed number counts its digits", {"-2,5", "13,25"}, "FLOAT(4,2)"},
      {"a signed candidate is text", {"-12,5", "3,25"}, "VARCHAR(5)"},
      {"0 and 1", {"1", "0", "1", ""}, "BOOLEAN"},
      {"-1 and 0", {"-1", "0", "\"\""}, "BOOLEAN"},
      {"an id column starting at 1", {"1", "2", "3", "9"}, "INT(1)"},
      {"first record 0", {"0", "1"}, "INT(1)"},
      {"-1 among other numbers", {"-1", "5"}, "INT(2)"},
      {"a leading zero keeps a number column text", {"123", "007"}, "VARCHAR(3)"},
      {"a phone number", {"36301234567", "06301234567"}, "VARCHAR(11)"},
      {"01 beside 1 and 0", {"1", "0", "01"}, "VARCHAR(2)"},
      {"00 beside 1", {"1", "00"}, "VARCHAR(2)"},
      {"a signed leading zero", {"123", "-01"}, "VARCHAR(3)"},
      {"a leading zero before a decimal comma", {"12,5", "01,5"}, "VARCHAR(4)"},
      {"a lone zero before the separator is no leading zero", {"12,25", "0,5", "0.5", "0"},
       "FLOAT(4,2)"},
      {"a lone zero is a number", {"10", "0", "-0"}, "INT(2)"},
      {"a leading zero in a text column", {"abc", "01"}, "VARCHAR(3)"},
      {"dates with four-digit years", {"2024.05.06", "2024.5.6", "\"\"", ""}, "DATE"},
      {"a two-digit year beside them", {"2024.05.06", "24.05.06"}, "VARCHAR(10)"},
      {"version numbers", {"10.11.6", "1.2.3"}, "VARCHAR(7)"},
      {"a text beside dates", {"2024.05.06", "n/a"}, "VARCHAR(10)"},
      {"a leading zero in a date is its own", {"2024.05.06", "0024.01.01"}, "DATE"},
      {"times of two and three groups", {"12:30", "8:5", "100:00:00", "", "\"\""}, "TIME"},
      {"a time out of range keeps the form", {"12:30", "12:75"}, "TIME"},
      {"a fraction beside times", {"12:30", "1.5"}, "VARCHAR(5)"},
      {"a number beside times", {"12:30", "5"}, "VARCHAR(5)"},
      {"a text beside times", {"12:30:00", "délben"}, "VARCHAR(8)"},
      {"a signed time", {"12:30", "-1:00"}, "VARCHAR(5)"},
      {"other digits in a time", {"١٢:٣٠"}, "VARCHAR(5)"},
      {"spaces around numbers are no part of them", {" 12", "  ", "7 "}, "INT(2)"},
      {"a decimal column with a value of only spaces", {"   ", "3,5"}, "FLOAT(2,1)"},
      {"dates with spaces around them", {"2024.05.06 ", " 2024.5.6"}, "DATE"},
      {"times with spaces around them", {" 12:30", "8:05  "}, "TIME"},
      {"booleans with spaces around them", {" 1", "0 ", " "}, "BOOLEAN"},
      {"a text's length counts its spaces", {"abc  ", "x"}, "VARCHAR(5)"},
      {"nothing but spaces is text", {"  ", " "}, "VARCHAR(2)"},
      {"a number with spaces beside a longer text", {"  12  ", "abcd"}, "VARCHAR(6)"},
      {"no records", {}, "VARCHAR(255)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(type_of_column(c.values), c.type) << c.name;
    // Observed in two parts, cut anywhere, and merged in order: the same
    // type and the same counts.
    for (size_t cut = 0; cut <= c.values.size(); ++cut) {
      // The cut runs from 0 to the number of values, both included, so either side may be empty
      // and merging with an inference that saw no records is covered too.
      type_inference before(1), after(1);
      // Values below the cut go to `before`, the rest to `after`, each side keeping the column's
      // order. Order matters to the result: "0" then "1" is INT(1), while a column that starts
      // with "1" and goes on with "0" is BOOLEAN. Merging the later part into the earlier one must
      // keep that.
      for (size_t i = 0; i < c.values.size(); ++i) {
        (i < cut ? before : after).observe({testing::as_read(c.values[i])});
      }
      // The yardstick for the merge: the same values seen by one inference from first to last.
      type_inference whole(1);
      for (const std::string& value : c.values) whole.observe({testing::as_read(value)});
      before.merge(after);
      EXPECT_EQ(before.result(), whole.result()) << c.name << ", cut at " << cut;
      // The counts are compared as well because equal types can hide a wrong merge: a lost null
      // value, for instance, need not change the type, but would change what null_count reports.
      EXPECT_EQ(before.records(), whole.records());
      EXPECT_EQ(before.columns()[0].null_values, whole.columns()[0].null_values);
      EXPECT_EQ(before.columns()[0].leading_zero, whole.columns()[0].leading_zero);
      EXPECT_EQ(before.columns()[0].date_values, whole.columns()[0].date_values);
      EXPECT_EQ(before.columns()[0].time_values, whole.columns()[0].time_values);
      EXPECT_EQ(before.columns()[0].candidate, whole.columns()[0].candidate);
    }
  }
}

// Whether a value of only spaces is null depends on the type the column ends up with. In the first
// case the spaces, the empty value and the quoted empty value make 3 nulls; in the VARCHAR case
// the spaces stay a value, which leaves 2.
TEST(InferType, ValuesOfNothingButSpacesAreNullOutsideTextColumns) {
  const struct {
    std::vector<std::string> values;
    size_t nulls;
  } cases[] = {
      {{" 12", "  ", "", "\"\""}, 3},  // INT
      {{"ab", "  ", "", "\"\""}, 2},   // VARCHAR: the spaces are a value
      {{"2024.05.06", " "}, 1},         // DATE
  };
  for (const auto& c : cases) {
    type_inference inference(1);
    for (const std::string& value : c.values) inference.observe({testing::as_read(value)});
    // null_count needs both the column's counts and its final type, so it can be asked only after
    // the values have been observed.
    EXPECT_EQ(null_count(inference.columns()[0], inference.result()[0]), c.nulls)
        << c.values[0];
  }
}

// One field that has the form of its non-text column is enough to make the line a record: "1979"
// over INT decides it, although "Kőváros" over VARCHAR says nothing. A field over a text column is
// no evidence, even if it is a number, and a date over an INT column does not fit that column's
// form.
TEST(LooksLikeRecord, ANameOfItsColumnsFormIsAValue) {
  const struct {
    // Parallel to `tipus`: the field and the type at the same position belong together. It must
    // not be empty, since the failure message prints its first entry.
    std::vector<std::string> mezok;
    std::vector<column_type> tipus;
    bool record;
  } cases[] = {
      {{"id", "nev"}, {int_type(2), varchar_type(9)}, false},
      {{"1", "Kőváros"}, {int_type(2), varchar_type(9)}, true},
      {{"Kőváros", "1979"}, {varchar_type(9), int_type(4)}, true},
      {{"2001.05.28", "kod"}, {plain_type(type_kind::DATE), int_type(2)}, true},
      {{"12:30"}, {plain_type(type_kind::TIME)}, true},
      {{"3,5"}, {fractional_type(type_kind::FLOAT, 2, 1)}, true},
      {{"1"}, {plain_type(type_kind::BOOLEAN)}, true},
      {{"12"}, {varchar_type(5)}, false},  // a number over text is a name
      {{"2001.05.28"}, {int_type(2)}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(looks_like_record(c.mezok, c.tipus), c.record) << c.mezok[0];
}

// A digit on one side of the separator is enough, so ".5" and "5." are numbers and "-" is not. The
// minus is not counted: "-12.5" gives 2 and 1. Leading zeros pass here, as "007" shows, although
// type inference keeps such a column text.
TEST(ReadNumberShape, OptionalMinusDigitsOneSeparator) {
  const struct {
    const char* value;
    bool number;
    // 0, not the character '0', when the number has no separator.
    char separator;
    size_t integer_digits, fraction_digits;
  } cases[] = {
      {"12", true, 0, 2, 0},     {"-12.5", true, '.', 2, 1}, {".5", true, '.', 0, 1},
      {"5.", true, '.', 1, 0},   {"3,14", true, ',', 1, 2},  {"007", true, 0, 3, 0},
      {"-", false, 0, 0, 0},     {"1.2.3", false, 0, 0, 0},  {"1.2,3", false, 0, 0, 0},
      {"+1", false, 0, 0, 0},    {"١", false, 0, 0, 0},      {"", false, 0, 0, 0},
      {"12a", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    number_shape shape;
    // ASSERT ends the test on a wrong verdict, so the shape's fields are compared only once the
    // verdict is known to match.
    ASSERT_EQ(read_number_shape(c.value, &shape), c.number) << c.value;
    // For a refused value nothing is asked of `shape`, so what it holds then is left open.
    if (!c.number) continue;
    EXPECT_EQ(shape.separator, c.separator) << c.value;
    EXPECT_EQ(shape.integer_digits, c.integer_digits) << c.value;
    EXPECT_EQ(shape.fraction_digits, c.fraction_digits) << c.value;
  }
}

// Values of every length up to 20 bytes, with one or two other characters
// at every place, against the form written as a regular expression.
TEST(ReadNumberShape, AgreesWithTheFormAtEveryLengthAndPlace) {
  // Group 1 holds the integer digits, group 3 the separator and group 4 the fraction digits. The
  // expression also matches "", "-" and ".", which is why `check` asks for at least one digit in
  // groups 1 and 4 together.
  const std::regex form("-?([0-9]*)(([.,])([0-9]*))?");
  // '/' and ':' are the neighbours of '0' and '9' in ASCII, so a digit range that is off by one
  // shows up. '\0' catches a reader that stops at a terminator, and the last two are bytes outside
  // ASCII.
  const char others[] = {'-', '.', ',', 'a', '/', ':', '\0', '\x80', '\xC3'};
  // An ASSERT inside the lambda leaves the lambda, not the test: the failure is recorded and the
  // loops go on with the next value.
  auto check = [&](const std::string& value) {
    std::smatch m;
    bool expected = std::regex_match(value, m, form) && m[1].length() + m[4].length() > 0;
    number_shape shape;
    // PrintToString escapes the zero and non-ASCII bytes that a plain stream would write raw.
    ASSERT_EQ(read_number_shape(value, &shape), expected) << ::testing::PrintToString(value);
    if (!expected) return;
    EXPECT_EQ(shape.separator, m[3].matched ? m[3].str()[0] : 0) << value;
    EXPECT_EQ(shape.integer_digits, static_cast<size_t>(m[1].length())) << value;
    EXPECT_EQ(shape.fraction_digits, static_cast<size_t>(m[4].length())) << value;
  };
  for (size_t n = 0; n <= 20; ++n) {
    std::string digits;
    // Since 7 and 10 share no factor, the digits run through all ten before repeating: 0741852963.
    for (size_t i = 0; i < n; ++i) digits += static_cast<char>('0' + (i * 7) % 10);
    check(digits);
    for (size_t i = 0; i < n; ++i) {
      for (char first : others) {
        std::string value = digits;
        value[i] = first;
        check(value);
        // Starting after i takes each pair of places once and leaves the first replacement
        // standing. With n = 5, '-' at 0 and '.' at 2 turn "07418" into "-7.18", which must read
        // as 1 integer digit and 2 fraction digits.
        for (size_t j = i + 1; j < n; ++j) {
          for (char second : {'.', ',', 'x'}) {
            std::string two = value;
            two[j] = second;
            check(two);
          }
        }
      }
    }
  }
}

// The form alone is judged, not the calendar: "0000.00.00" and "2023.02.30" pass. A year of two or
// five digits, a third digit in a later group, or a trailing point fails.
TEST(IsDateForm, AFourDigitYearAndOneOrTwoDigitsAfterEachPoint) {
  for (const char* date : {"2023.05.01", "2023.5.1", "0000.00.00", "2023.02.30", "2023.12.5"}) {
    EXPECT_TRUE(is_date_form(date)) << date;
  }
  for (const char* other : {"23.05.01", "10.11.6", "20230.5.1", "2023.005.01", "2023.05.",
                            "2023..01", "2023.05.01.", "2023-05-01", "２０２３.05.01", ""}) {
    EXPECT_FALSE(is_date_form(other)) << other;
  }
}

// Ranges are not checked, so "12:75" passes, and the first group may have three digits, as in
// "838:59:59". A sign, a fraction, an empty group or a fourth group fails.
TEST(IsTimeForm, TwoOrThreeGroupsOfAsciiDigits) {
  for (const char* time : {"12:30", "8:5", "0:00", "838:59:59", "12:75", "1:2:3"}) {
    EXPECT_TRUE(is_time_form(time)) << time;
  }
  for (const char* other : {"1.5", "5", "123456", "12:30:", ":30", "12::30", "1:2:3:4",
                            "-1:00", "12:30:00.5", "1 12:30", "１２:30", ""}) {
    EXPECT_FALSE(is_time_form(other)) << other;
  }
}

// The constructor's number is the count of fields in a record, and both records here have five.
// The columns are typed independently: "4,5" and "3,25" need 1 + 2 digits, so FLOAT(3,2), and
// "Szőke Tünde" counts as 11 characters although it takes more bytes.
TEST(TypeInference, TypesEveryFieldOfTheRecords) {
  type_inference inference(5);
  inference.observe({"1", "Szőke Tünde", "2008.03.15", "4,5", "-1"});
  inference.observe({"2", "Kiss Ödön", "2007.11.2", "3,25", "0"});
  std::vector<std::string> texts;
  for (const column_type& t : inference.result()) texts.push_back(type_text(t));
  EXPECT_EQ(texts, (std::vector<std::string>{"INT(1)", "VARCHAR(11)", "DATE",
                                             "FLOAT(3,2)", "BOOLEAN"}));
  EXPECT_EQ(inference.records(), 2u);
}

}  // namespace
}  // namespace vornal
