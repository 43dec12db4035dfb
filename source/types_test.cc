/*
 * Checks how text values turn into MariaDB column types, and how the readers of numbers, dates and
 * times judge one value at a time. In the column tests, values go as records into a type_inference
 * through observe, result() gives a type per column, and type_text writes that type as SQL would
 * name it. The reader tests skip the inference: they hand a string to one function and compare its
 * verdict, and often the parts it read, with a table row. Two of them compare the reader with a
 * regular expression over generated strings instead. Every test builds its own objects, so none
 * depends on another having run.
 */
#include "source/types.h"

#include <gtest/gtest.h>

#include <regex>

#include "tests/test_support.h"

namespace vornal {
namespace {

// Feeds each value as a record of one field, so the values become the rows of a single column and
// index 0 is the whole result. An empty list leaves observe uncalled, and the "no records" row
// below expects VARCHAR(255) for that.
std::string type_of_column(const std::vector<std::string>& values) {
  type_inference inference(1);
  for (const std::string& v : values) inference.observe({testing::as_read(v)});
  return type_text(inference.result()[0]);
}

// The type of a column holding only `value` (its candidate).
column_type infer_type(std::string_view value) {
  // Returns the type itself, not its text, so that a caller can check the kind apart from the
  // numbers in brackets.
  type_inference inference(1);
  inference.observe({testing::as_read(value)});
  return inference.result()[0];
}

// The rows fix where one type gives way to the next. Whole numbers of up to 9 digits are INT, of
// 10 to 18 BIGINT, and 19 digits stay text. A minus widens an integer but not a decimal: "-12" is
// INT(3), while "-1.5" is DECIMAL(2,1). A plus widens neither: "+12" is INT(2). A leading zero, as
// in "007" or "00,5", makes the value text, since a number type would lose it. A lone "1" is
// BOOLEAN, yet a lone "0" is INT(1).
TEST(InferType, CandidateValueGivesTheType) {
  const struct {
    // A std::string, because the rows around the DECIMAL limits are built from repeated digits. 27
    // nines, a comma and 38 ones make 65 digits and DECIMAL(65,38); one more nine passes the limit
    // and gives VARCHAR(67), 28 + 1 + 38 characters with the comma counted.
    std::string candidate;
    const char* type;
    type_kind kind;
  } cases[] = {
      {"123.45", "DECIMAL(5,2)", type_kind::DECIMAL},
      {"3,14", "DECIMAL(3,2)", type_kind::DECIMAL},
      {"0,5", "DECIMAL(2,1)", type_kind::DECIMAL},
      {".5", "DECIMAL(1,1)", type_kind::DECIMAL},
      {"5.", "DECIMAL(1,0)", type_kind::DECIMAL},
      {"9,9999999", "DECIMAL(8,7)", type_kind::DECIMAL},
      {"1234567.89", "DECIMAL(9,2)", type_kind::DECIMAL},
      {"12345678901234567890,25", "DECIMAL(22,2)", type_kind::DECIMAL},
      // MariaDB's DECIMAL: at most 65 digits, 38 after the point; a longer
      // number would be rounded, so it stays text.
      {std::string(27, '9') + "," + std::string(38, '1'), "DECIMAL(65,38)", type_kind::DECIMAL},
      {std::string(35, '9') + "," + std::string(30, '1'), "DECIMAL(65,30)", type_kind::DECIMAL},
      {"1," + std::string(39, '1'), "VARCHAR(41)", type_kind::VARCHAR},
      {std::string(28, '9') + "," + std::string(38, '1'), "VARCHAR(67)", type_kind::VARCHAR},
      {std::string(36, '9') + "," + std::string(30, '1'), "VARCHAR(67)", type_kind::VARCHAR},
      {std::string(70, '9') + ".5", "VARCHAR(72)", type_kind::VARCHAR},
      {"-1.5", "DECIMAL(2,1)", type_kind::DECIMAL},
      {"-18,4", "DECIMAL(3,1)", type_kind::DECIMAL},
      {"+2,25", "DECIMAL(3,2)", type_kind::DECIMAL},
      {"-.5", "DECIMAL(1,1)", type_kind::DECIMAL},
      {"-", "VARCHAR(1)", type_kind::VARCHAR},
      {"--5", "VARCHAR(3)", type_kind::VARCHAR},
      {"+-5", "VARCHAR(3)", type_kind::VARCHAR},
      {"5-", "VARCHAR(2)", type_kind::VARCHAR},
      {"1.2,3", "VARCHAR(5)", type_kind::VARCHAR},
      {"2023.05.01", "DATE", type_kind::DATE},
      {"2023.5.1", "DATE", type_kind::DATE},
      {"St. John St. 5", "VARCHAR(14)", type_kind::VARCHAR},
      {"Dr. Kiss B.", "VARCHAR(11)", type_kind::VARCHAR},
      {"2023.05.01.", "DATE", type_kind::DATE},
      {"2024. 01. 05.", "DATE", type_kind::DATE},
      {"2024. 1. 5", "DATE", type_kind::DATE},
      {"2024-01-05", "DATE", type_kind::DATE},
      {"1944-1-31", "DATE", type_kind::DATE},
      {"2024-01-05.", "VARCHAR(11)", type_kind::VARCHAR},
      {"2024.01-05", "VARCHAR(10)", type_kind::VARCHAR},
      {"2024.01.05..", "VARCHAR(12)", type_kind::VARCHAR},
      {"2024.  01.  05.", "VARCHAR(15)", type_kind::VARCHAR},
      {"24-01-05", "VARCHAR(8)", type_kind::VARCHAR},
      {"2023..01", "VARCHAR(8)", type_kind::VARCHAR},
      {"2002.4.23 0:00:00", "DATETIME", type_kind::DATETIME},
      {"2011.05.12 18:30", "DATETIME", type_kind::DATETIME},
      {"2025. 01. 13. 7:42", "DATETIME", type_kind::DATETIME},
      {"2024-01-05 08:30:00", "DATETIME", type_kind::DATETIME},
      {"2024-01-05 08:30:00.5", "VARCHAR(21)", type_kind::VARCHAR},
      {"2024-01-05 108:30", "VARCHAR(17)", type_kind::VARCHAR},
      {"2024-01-05 8:30:", "VARCHAR(16)", type_kind::VARCHAR},
      {"2024-01-05  8:30", "VARCHAR(16)", type_kind::VARCHAR},
      {"2024-01-05T08:30", "VARCHAR(16)", type_kind::VARCHAR},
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
      {"+1", "BOOLEAN", type_kind::BOOLEAN},
      {"-12", "INT(3)", type_kind::INT},
      {"+12", "INT(2)", type_kind::INT},
      {"-123456789", "INT(10)", type_kind::INT},
      {"-1234567890", "BIGINT(11)", type_kind::BIGINT},
      {"12 500", "INT(5)", type_kind::INT},
      {"1\u00A0234\u00A0567", "INT(7)", type_kind::INT},
      {"-1\u202F234,5", "DECIMAL(5,1)", type_kind::DECIMAL},
      {"1 234 567 890", "BIGINT(10)", type_kind::BIGINT},
      {"1 200 Ft", "VARCHAR(8)", type_kind::VARCHAR},
      {"1234 Budapest", "VARCHAR(13)", type_kind::VARCHAR},
      {"12 50", "VARCHAR(5)", type_kind::VARCHAR},
      {"1234 567", "VARCHAR(8)", type_kind::VARCHAR},
      {"012 500", "VARCHAR(7)", type_kind::VARCHAR},
      {"1  200", "VARCHAR(6)", type_kind::VARCHAR},
      {"1 200\u00A0300", "VARCHAR(9)", type_kind::VARCHAR},
      {"1 2345", "VARCHAR(6)", type_kind::VARCHAR},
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
    // The text shows the lengths and the kind below it the choice of type; checking both keeps a
    // mistake in type_text from being taken for one in the inference.
    EXPECT_EQ(type_text(type), c.type) << "candidate \"" << c.candidate << "\"";
    EXPECT_EQ(type.kind, c.kind) << "candidate \"" << c.candidate << "\"";
  }
}

// Builds the types with the helper functions, without any inference. That way the names FLOAT,
// DOUBLE, TEXT and MEDIUMTEXT are covered too, which no column in the tables of this file is
// expected to get.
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
      {plain_type(type_kind::DATETIME), "DATETIME"},
      {varchar_type(0), "VARCHAR(0)"},
      {plain_type(type_kind::TEXT), "TEXT"},
      {plain_type(type_kind::MEDIUMTEXT), "MEDIUMTEXT"},
      {plain_type(type_kind::DATE), "DATE"},
      {plain_type(type_kind::TIME), "TIME"},
      {plain_type(type_kind::BOOLEAN), "BOOLEAN"},
  };
  for (const auto& c : cases) EXPECT_EQ(type_text(c.type), c.text);
}

// A column's decimal type takes the most integer digits and the most fraction digits, even when
// they come from different values: "0,025" and "1234,56" need 4 + 3 digits, so DECIMAL(7,3). One
// value that does not fit the form turns the column to text, and then the longest value counts as
// written: "1 200" beside "1 200 Ft" gives VARCHAR(8), though grouped numbers alone count without
// their spaces.
TEST(InferType, WholeColumns) {
  const struct {
    // Describes the rule the row stands for, and is printed when the row fails.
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
      {"a fraction among integers", {"1234", "12,5"}, "DECIMAL(5,1)"},
      {"a point among big integers", {"1234567890", "1.5"}, "DECIMAL(11,1)"},
      {"a plus sign is a number's", {"12,25", "+5", "+0,5"}, "DECIMAL(4,2)"},
      {"a plus sign on the longest value", {"12", "+0,5"}, "DECIMAL(3,1)"},
      {"a plus sign before an integer", {"123", "+45"}, "INT(3)"},
      {"a plus sign alone is text", {"12", "+"}, "VARCHAR(2)"},
      {"digits from every number", {"0,025", "1234,56"}, "DECIMAL(7,3)"},
      {"a point and a comma both count", {"12,5", "1.25"}, "DECIMAL(4,2)"},
      {"a signed number counts its digits", {"-2,5", "13,25"}, "DECIMAL(4,2)"},
      {"a signed candidate", {"-12,5", "3,25"}, "DECIMAL(4,2)"},
      {"temperatures", {"-18,4", "5,8", "-35", "41,9", "-0,1", "0"}, "DECIMAL(3,1)"},
      {"goal differences", {"-3", "12", "-10", "+5"}, "INT(3)"},
      {"a lone negative", {"-2"}, "INT(2)"},
      {"a plus sign on the longest integer", {"+123", "12"}, "INT(3)"},
      {"a plus sign on the earliest longest integer", {"+12", "123"}, "INT(3)"},
      {"a signed text beside numbers", {"-12", "-"}, "VARCHAR(3)"},
      {"0 and 1", {"1", "0", "1", ""}, "BOOLEAN"},
      {"-1 and 0", {"-1", "0", "\"\""}, "BOOLEAN"},
      {"an id column starting at 1", {"1", "2", "3", "9"}, "INT(1)"},
      {"first record 0", {"0", "1"}, "INT(1)"},
      {"-1 among other numbers", {"-1", "5"}, "INT(2)"},
      {"+1 among 0, 1 and -1", {"1", "0", "+1", "-1"}, "BOOLEAN"},
      {"+1 first among 0 and 1", {"+1", "0", "1"}, "BOOLEAN"},
      {"-0 beside 1 and 0", {"1", "0", "-0"}, "INT(2)"},
      {"+0 beside 1 and 0", {"1", "0", "+0"}, "INT(1)"},
      {"a leading zero keeps a number column text", {"123", "007"}, "VARCHAR(3)"},
      {"a phone number", {"36301234567", "06301234567"}, "VARCHAR(11)"},
      {"01 beside 1 and 0", {"1", "0", "01"}, "VARCHAR(2)"},
      {"00 beside 1", {"1", "00"}, "VARCHAR(2)"},
      {"a signed leading zero", {"123", "-01"}, "VARCHAR(3)"},
      {"a leading zero before a decimal comma", {"12,5", "01,5"}, "VARCHAR(4)"},
      {"a lone zero before the separator is no leading zero", {"12,25", "0,5", "0.5", "0"},
       "DECIMAL(4,2)"},
      {"a lone zero is a number", {"10", "0", "-0"}, "INT(2)"},
      {"a leading zero in a text column", {"abc", "01"}, "VARCHAR(3)"},
      {"dates with four-digit years", {"2024.05.06", "2024.5.6", "\"\"", ""}, "DATE"},
      {"a two-digit year beside them", {"2024.05.06", "24.05.06"}, "VARCHAR(10)"},
      {"version numbers", {"10.11.6", "1.2.3"}, "VARCHAR(7)"},
      {"a text beside dates", {"2024.05.06", "n/a"}, "VARCHAR(10)"},
      {"dates in every form", {"2024.01.05", "2024.1.5.", "2024. 01. 05.", "2024-01-05", "2024. 1. 5"},
       "DATE"},
      {"a date beside dates with times", {"2024.01.05 8:30", "2024.01.05"}, "VARCHAR(15)"},
      {"dates with times in every form",
       {"2002.4.23 0:00:00", "2011.05.12 18:30", "2025. 01. 13. 7:42", "2024-01-05 08:30:00", ""},
       "DATETIME"},
      {"a text beside dates with times", {"2002.4.23 0:00:00", "n/a"}, "VARCHAR(17)"},
      {"a time beside dates with times", {"2002.4.23 0:00:00", "0:00:00"}, "VARCHAR(17)"},
      {"grouped thousands", {"12 500", "1\u00A0234\u00A0567,5", "800", "-3\u202F000"}, "DECIMAL(8,1)"},
      {"grouped integers", {"1 200", "85", "12 500"}, "INT(5)"},
      {"a grouped value beside a text", {"1 200", "1 200 Ft"}, "VARCHAR(8)"},
      {"postal codes and towns", {"1011 Budapest", "7621 Pécs"}, "VARCHAR(13)"},
      {"a text column counts its longest value as written", {"0012", "     5"}, "VARCHAR(6)"},
      {"a leading zero in a date is its own", {"2024.05.06", "0024.01.01"}, "DATE"},
      {"times of two and three groups", {"12:30", "8:5", "100:00:00", "", "\"\""}, "TIME"},
      {"a time out of range keeps the form", {"12:30", "12:75"}, "TIME"},
      {"a fraction beside times", {"12:30", "1.5"}, "VARCHAR(5)"},
      {"a number beside times", {"12:30", "5"}, "VARCHAR(5)"},
      {"a text beside times", {"12:30:00", "délben"}, "VARCHAR(8)"},
      {"a signed time", {"12:30", "-1:00"}, "VARCHAR(5)"},
      {"other digits in a time", {"١٢:٣٠"}, "VARCHAR(5)"},
      {"spaces around numbers are no part of them", {" 12", "  ", "7 "}, "INT(2)"},
      {"a decimal column with a value of only spaces", {"   ", "3,5"}, "DECIMAL(2,1)"},
      {"dates with spaces around them", {"2024.05.06 ", " 2024.5.6"}, "DATE"},
      {"times with spaces around them", {" 12:30", "8:05  "}, "TIME"},
      {"booleans with spaces around them", {" 1", "0 ", " "}, "BOOLEAN"},
      {"a text's length counts its spaces", {"abc  ", "x"}, "VARCHAR(5)"},
      {"nothing but spaces is text", {"  ", " "}, "VARCHAR(2)"},
      {"a number with spaces beside a longer text", {"  12  ", "abcd"}, "VARCHAR(6)"},
      {"no records", {}, "VARCHAR(255)"},
  };
  for (const auto& c : cases) {
    // First the column in one go against the expected type; the loop below then needs no
    // expectation of its own, as it compares with a single pass.
    EXPECT_EQ(type_of_column(c.values), c.type) << c.name;
    // Observed in two parts, cut anywhere, and merged in order: the same
    // type and the same counts.
    for (size_t cut = 0; cut <= c.values.size(); ++cut) {
      // The cut runs from 0 to the number of values, both included, so either part may have seen
      // nothing. A merge with an empty inference must therefore change nothing, and the row
      // without records still makes one round, with both parts empty.
      type_inference before(1), after(1);
      for (size_t i = 0; i < c.values.size(); ++i) {
        (i < cut ? before : after).observe({testing::as_read(c.values[i])});
      }
      // The reference for this cut: one inference that sees all the values in their order.
      type_inference whole(1);
      for (const std::string& value : c.values) whole.observe({testing::as_read(value)});
      // The part with the earlier values has to be the one merged into. Where values tie in
      // length, as "ab" and "12" do, the order decides which is the candidate, and merging the
      // other way round could keep the later one.
      before.merge(after);
      EXPECT_EQ(before.result(), whole.result()) << c.name << ", cut at " << cut;
      EXPECT_EQ(before.records(), whole.records());
      // The tallies are compared as well as the type, because a wrong one can hide behind a right
      // type: "abc" and "01" give VARCHAR(3) whether or not the leading zero survived the merge.
      EXPECT_EQ(before.columns()[0].null_values, whole.columns()[0].null_values);
      EXPECT_EQ(before.columns()[0].leading_zero, whole.columns()[0].leading_zero);
      EXPECT_EQ(before.columns()[0].date_values, whole.columns()[0].date_values);
      EXPECT_EQ(before.columns()[0].time_values, whole.columns()[0].time_values);
      EXPECT_EQ(before.columns()[0].candidate, whole.columns()[0].candidate);
    }
  }
}

// What counts as NULL depends on the type the column ends up with, so null_count takes both the
// column's tallies and its type. In the INT row "  ", "" and "\"\"" are nulls, 3 in all; in the
// VARCHAR row the two spaces are kept as a value, which leaves 2.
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
    // The type has to come from the same inference as the tallies. The first value labels a
    // failure, so a row needs at least one value.
    EXPECT_EQ(null_count(inference.columns()[0], inference.result()[0]), c.nulls)
        << c.values[0];
  }
}

// One name that has the form of its column's type is enough to take the whole line for a record:
// in {"Kőváros", "1979"} the text says nothing, but 1979 over an INT column decides it. Text
// columns never decide in these rows, not even with a number above them. A date over a DATETIME
// column counts though it has no time, while a date over an INT column does not.
TEST(LooksLikeRecord, ANameOfItsColumnsFormIsAValue) {
  const struct {
    // Goes in step with the types below: the name at an index belongs to the type at the same
    // index, so both lists of a row have the same length.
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
      // A number of the column's kind that the type itself would not take
      // as written is a value all the same.
      {{"+5"}, {int_type(2)}, true},
      {{"1.5"}, {int_type(2)}, true},
      {{"1,5"}, {plain_type(type_kind::BOOLEAN)}, true},
      {{"-3"}, {int_type(2)}, true},
      {{"12 500"}, {int_type(5)}, true},
      {{"-0,5"}, {fractional_type(type_kind::DECIMAL, 3, 1)}, true},
      {{"+"}, {int_type(2)}, false},
      {{"-"}, {int_type(2)}, false},
      {{"1 200 Ft"}, {int_type(5)}, false},
      {{"2024. 01. 05."}, {plain_type(type_kind::DATE)}, true},
      {{"2024-01-05"}, {plain_type(type_kind::DATE)}, true},
      {{"2002.4.23 0:00:00"}, {plain_type(type_kind::DATETIME)}, true},
      {{"2002.4.23"}, {plain_type(type_kind::DATETIME)}, true},
      {{"allagba"}, {plain_type(type_kind::DATETIME)}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(looks_like_record(c.mezok, c.tipus), c.record) << c.mezok[0];
}

// A digit is needed on at least one side of the separator: ".5" and "5." are numbers, "-" is not.
// Leading zeros are accepted and counted, so "007" has 3 integer digits. A plus is refused here,
// although a column of "+12" is INT(2); the sign has to be dealt with outside this function.
TEST(ReadNumberShape, OptionalMinusDigitsOneSeparator) {
  const struct {
    const char* value;
    bool number;
    // The character itself, or 0 where the number has no separator.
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
    ASSERT_EQ(read_number_shape(c.value, &shape), c.number) << c.value;
    // The shape of a refused value says nothing, so the zeros in those rows are fillers and are
    // not compared.
    if (!c.number) continue;
    EXPECT_EQ(shape.separator, c.separator) << c.value;
    EXPECT_EQ(shape.integer_digits, c.integer_digits) << c.value;
    EXPECT_EQ(shape.fraction_digits, c.fraction_digits) << c.value;
  }
}

// Values of every length up to 20 bytes, with one or two other characters
// at every place, against the form written as a regular expression.
TEST(ReadNumberShape, AgreesWithTheFormAtEveryLengthAndPlace) {
  // Group 1 holds the integer digits, group 3 the separator and group 4 the fraction digits. In
  // "-12,5" they are "12", "," and "5". With all its parts optional the expression also matches
  // "", "-" and ".", which is why the check below asks for at least one digit as well.
  const std::regex form("-?([0-9]*)(([.,])([0-9]*))?");
  // The slash and the colon stand right before '0' and right after '9' in ASCII, so a range check
  // that is off by one shows up on them. The last three are a zero byte inside the string and
  // bytes above 0x7F, which are negative where char is signed.
  const char others[] = {'-', '.', ',', 'a', '/', ':', '\0', '\x80', '\xC3'};
  // The ASSERT leaves just this lambda, not the test, so a mismatch does not stop the values that
  // follow. The match results point into the string passed in, which the caller keeps alive during
  // the call.
  auto check = [&](const std::string& value) {
    std::smatch m;
    bool expected = std::regex_match(value, m, form) && m[1].length() + m[4].length() > 0;
    number_shape shape;
    // PrintToString makes zero bytes and bytes outside ASCII readable in the failure message.
    ASSERT_EQ(read_number_shape(value, &shape), expected) << ::testing::PrintToString(value);
    if (!expected) return;
    // An unmatched group 3 means there was no separator, which the shape reports as 0.
    EXPECT_EQ(shape.separator, m[3].matched ? m[3].str()[0] : 0) << value;
    EXPECT_EQ(shape.integer_digits, static_cast<size_t>(m[1].length())) << value;
    EXPECT_EQ(shape.fraction_digits, static_cast<size_t>(m[4].length())) << value;
  };
  // The digits run 0, 7, 4, 1, 8, 5, 2, 9, 6, 3 and start over, so from ten bytes on each digit
  // occurs. Length 0 checks the empty string alone, as the inner loops then have nothing to
  // replace.
  for (size_t n = 0; n <= 20; ++n) {
    std::string digits;
    for (size_t i = 0; i < n; ++i) digits += static_cast<char>('0' + (i * 7) % 10);
    check(digits);
    for (size_t i = 0; i < n; ++i) {
      for (char first : others) {
        std::string value = digits;
        // Characters are replaced, not inserted, so the length stays n throughout. From "0741", a
        // comma at place 1 gives "0,41", a number; a point at place 3 as well gives "0,4.", which
        // must be refused.
        value[i] = first;
        check(value);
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

// The form is read, not the calendar: 2023.02.30 and 0000.00.00 pass with their parts as written.
// Both separators have to be alike, so "2023.05-01" and "2023. 05.01" fail, and a closing point is
// allowed after the pointed forms but not after hyphens.
TEST(ReadDate, AFourDigitYearAndOneOrTwoDigitsInEachForm) {
  const struct {
    const char* value;
    long year, month, day;
  } dates[] = {
      {"2023.05.01", 2023, 5, 1},    {"2023.5.1", 2023, 5, 1},      {"0000.00.00", 0, 0, 0},
      {"2023.02.30", 2023, 2, 30},   {"2023.12.5", 2023, 12, 5},    {"2024.01.05.", 2024, 1, 5},
      {"2024.1.5.", 2024, 1, 5},     {"2024. 01. 05.", 2024, 1, 5}, {"2024. 1. 5", 2024, 1, 5},
      {"2024-01-05", 2024, 1, 5},    {"1944-1-31", 1944, 1, 31},    {"9999.12.31", 9999, 12, 31},
  };
  for (const auto& d : dates) {
    date_parts date;
    // Stops the test when the read fails, since the parts compared below would then hold nothing
    // read from this value.
    ASSERT_TRUE(read_date(d.value, &date)) << d.value;
    EXPECT_TRUE(is_date_form(d.value)) << d.value;
    EXPECT_EQ(date.year, d.year) << d.value;
    EXPECT_EQ(date.month, d.month) << d.value;
    EXPECT_EQ(date.day, d.day) << d.value;
  }
  // A space at the end is refused here, while a column of dates with spaces around them is still
  // DATE in the table above; whoever calls this directly has to strip the spaces first.
  for (const char* other :
       {"23.05.01", "10.11.6", "20230.5.1", "2023.005.01", "2023.05.", "2023..01", "2023.05.01..",
        "2023-05-01.", "2023.05-01", "2023. 05.01", "2023.05. 01", "2023.  05.  01", "2023 .05 .01",
        "2023/05/01", "２０２３.05.01", "2023.05.01 ", "", "2024.01.05 8:30"}) {
    EXPECT_FALSE(is_date_form(other)) << other;
  }
}

// A time without seconds gives 0 for them. Hours and minutes take at most two digits here, so
// "123:00" after a date is refused, although such an hour count is fine in a time standing alone.
TEST(ReadDatetime, ADateOneSpaceAndATime) {
  const struct {
    const char* value;
    long year, month, day, hour, minute, second;
  } values[] = {
      {"2002.4.23 0:00:00", 2002, 4, 23, 0, 0, 0},
      {"2011.05.12 18:30", 2011, 5, 12, 18, 30, 0},
      {"2025. 01. 13. 7:42", 2025, 1, 13, 7, 42, 0},
      {"2024-01-05 08:30:05", 2024, 1, 5, 8, 30, 5},
      {"2024.01.05. 23:59:59", 2024, 1, 5, 23, 59, 59},
      {"2024.01.05 25:75", 2024, 1, 5, 25, 75, 0},  // the form of one; MariaDB refuses it
  };
  for (const auto& v : values) {
    datetime_parts parts;
    ASSERT_TRUE(read_datetime(v.value, &parts)) << v.value;
    EXPECT_EQ(parts.date.year, v.year) << v.value;
    EXPECT_EQ(parts.date.month, v.month) << v.value;
    EXPECT_EQ(parts.date.day, v.day) << v.value;
    EXPECT_EQ(parts.hour, v.hour) << v.value;
    EXPECT_EQ(parts.minute, v.minute) << v.value;
    EXPECT_EQ(parts.second, v.second) << v.value;
  }
  for (const char* other :
       {"2024.01.05", "2024.01.05 ", "2024.01.05 8", "2024.01.05 8:30:", "2024.01.05 8:300",
        "2024.01.05 123:00", "2024.01.05  8:30", "2024.01.05T8:30", "24.01.05 8:30",
        "2024.01.05 8:30:00.5", "2024.01.05 8:30:00:00", "8:30 2024.01.05", ""}) {
    // Refusals go through is_datetime_form and the accepted values above through read_datetime, so
    // each table exercises a different entry point.
    EXPECT_FALSE(is_datetime_form(other)) << other;
  }
}

// Takes just numbers that do have groups: "12500" is refused, being an ordinary number. The first
// group has one to three digits and no leading zero, the others exactly three, and a number keeps
// to one kind of space. The separators count for no digits, so "12 500" has 5.
TEST(ReadGroupedNumber, ThousandsInGroupsOfThree) {
  const struct {
    const char* value;
    char separator;
    size_t integer_digits, fraction_digits;
    const char* plain;
  } numbers[] = {
      {"12 500", 0, 5, 0, "12500"},
      {"1\u00A0234\u00A0567,5", ',', 7, 1, "1234567.5"},
      {"-3\u202F000", 0, 4, 0, "-3000"},
      {"999 999.25", '.', 6, 2, "999999.25"},
      {"1 000,", ',', 4, 0, "1000."},
  };
  for (const auto& n : numbers) {
    number_shape shape;
    ASSERT_TRUE(read_grouped_number(n.value, &shape)) << n.value;
    EXPECT_TRUE(shape.grouped) << n.value;
    EXPECT_EQ(shape.separator, n.separator) << n.value;
    EXPECT_EQ(shape.integer_digits, n.integer_digits) << n.value;
    EXPECT_EQ(shape.fraction_digits, n.fraction_digits) << n.value;
    std::string plain(std::string_view(n.value).size(), '\0');
    // The function returns the end of what it wrote, and the distance from the start is the length
    // to keep: 5 of the 6 bytes for "12 500".
    plain.resize(static_cast<size_t>(write_plain_number(n.value, plain.data()) - plain.data()));
    EXPECT_EQ(plain, n.plain) << n.value;
  }
  // "1\xC2" and "1\xE2\x80" end in the middle of a multi-byte space: the reader has to notice the
  // end of the value instead of expecting the missing bytes.
  for (const char* other :
       {"12500", "1 200 Ft", "1234 567", "12 50", "12 5000", "012 500", "0 500", " 500", "1 ",
        "1  200", "1 200\u00A0300", "1\u00A0", "1\xC2", "1\xE2\x80", "+1 200", "- 1 200",
        "1 200,5 5", "1 200.5.5", "1\u2009200", ""}) {
    number_shape shape;
    EXPECT_FALSE(read_grouped_number(other, &shape)) << other;
  }
}

// Tells the form of a time, not its range, so "12:75" passes. The first group may have three
// digits, as in 838:59:59, the upper end of MariaDB's TIME. A sign, a fraction of a second or
// digits outside ASCII make it something else.
TEST(IsTimeForm, TwoOrThreeGroupsOfAsciiDigits) {
  for (const char* time : {"12:30", "8:5", "0:00", "838:59:59", "12:75", "1:2:3"}) {
    EXPECT_TRUE(is_time_form(time)) << time;
  }
  for (const char* other : {"1.5", "5", "123456", "12:30:", ":30", "12::30", "1:2:3:4",
                            "-1:00", "12:30:00.5", "1 12:30", "１２:30", ""}) {
    EXPECT_FALSE(is_time_form(other)) << other;
  }
}

// Digits with separators put in at one or two places, signed or not, with
// a fraction or not, against the grouped form written as a regular
// expression.
TEST(ReadGroupedNumber, AgreesWithTheFormAtEveryPlace) {
  // The first group starts with 1 to 9, which rules out leading zeros. The whole form is spelled
  // out once for each kind of space, as this is what forbids mixing them. std::regex works on
  // bytes here, so the two no-break spaces are written as their UTF-8 sequences; a character class
  // would take their bytes one by one.
  const std::string groups = "-?[1-9][0-9]{0,2}";
  const std::string fraction = "([.,][0-9]*)?";
  const std::regex form(groups + "( [0-9]{3})+" + fraction + "|" + groups +
                        "(\xC2\xA0[0-9]{3})+" + fraction + "|" + groups +
                        "(\xE2\x80\xAF[0-9]{3})+" + fraction);
  // The first three may separate groups; the double space and the thin space may not. The point is
  // no group separator either, but as the second one put in it can start a fraction, as in "1
  // 852.9".
  const std::vector<std::string> separators = {" ", "\u00A0", "\u202F", "  ", "\u2009", "."};
  auto check = [&](const std::string& value) {
    bool expected = std::regex_match(value, form);
    number_shape shape;
    EXPECT_EQ(read_grouped_number(value, &shape), expected) << ::testing::PrintToString(value);
  };
  for (size_t n = 1; n <= 10; ++n) {
    std::string digits;
    // Starts with 1, so no value is refused for a leading zero: the digits run 1, 8, 5, 2, 9, 6,
    // 3, 0, 7, 4.
    for (size_t i = 0; i < n; ++i) digits += static_cast<char>('0' + (i * 7 + 1) % 10);
    for (size_t i = 1; i < n; ++i) {
      for (const std::string& a : separators) {
        std::string one = digits.substr(0, i) + a + digits.substr(i);
        for (size_t j = i + 1; j < n; ++j) {
          for (const std::string& b : separators) {
            // j counts digits, but the string already holds the first separator before that place,
            // so the cut moves on by its size in bytes. For "1852963" with a two-byte space after
            // the 1 and j = 4, the cut is at byte 6, right after "852", which gives 1 852 963 in
            // groups.
            std::string two = one.substr(0, j + a.size()) + b + one.substr(j + a.size());
            for (const char* end : {"", ",5", ".25", ",", "x"}) {
              check(two + end);
              check("-" + two + end);
            }
          }
        }
        for (const char* end : {"", ",5", ".", " 5"}) {
          check(one + end);
          check("-" + one + end);
        }
      }
    }
  }
}

// Five columns side by side, where each must get its type from its own fields. "1" alone would be
// BOOLEAN, but the 2 in the next record makes the column INT(1); "4,5" and "3,25" share one
// integer digit and need two for the fraction, so DECIMAL(3,2); -1 and 0 stay BOOLEAN.
TEST(TypeInference, TypesEveryFieldOfTheRecords) {
  type_inference inference(5);
  inference.observe({"1", "Szőke Tünde", "2008.03.15", "4,5", "-1"});
  inference.observe({"2", "Kiss Ödön", "2007.11.2", "3,25", "0"});
  std::vector<std::string> texts;
  // The types come in the order of the fields, so the expected list below follows the records from
  // left to right.
  for (const column_type& t : inference.result()) texts.push_back(type_text(t));
  EXPECT_EQ(texts, (std::vector<std::string>{"INT(1)", "VARCHAR(11)", "DATE",
                                             "DECIMAL(3,2)", "BOOLEAN"}));
  EXPECT_EQ(inference.records(), 2u);
}

}  // namespace
}  // namespace vornal
