#include "console/console.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/test_support.h"

namespace vornal {
namespace {

using testing::scripted_console;

struct check_case {
  const char* answer;
  const char* parameter;
  bool accepted;
};

TEST(CsekkInput, AcceptsExactlyTheKindsPattern) {
  const check_case cases[] = {
      {"7", "D2", true},      {"07", "D2", true},    {"99", "D2", true},
      {"100", "D2", false},   {"-1", "D2", false},   {" 7", "D2", false},
      {"7 ", "D2", false},    {"", "D2", false},     {"٣", "D2", false},
      {"12345", "D", true},   {"i", "Y", true},      {"I", "Y", true},
      {"n", "Y", true},       {"N", "Y", true},      {"igen", "Y", false},
      {"y", "Y", false},      {"ii", "Y", false},    {"", "Y", false},
      {"3", "F2", true},      {"3.1", "F2", true},   {"3.14", "F2", true},
      {"3.", "F2", false},    {".5", "F2", false},   {"3.141", "F2", false},
  };
  for (const check_case& c : cases) {
    EXPECT_EQ(csekk_input(c.answer, c.parameter), c.accepted)
        << "answer \"" << c.answer << "\" with " << c.parameter;
  }
}

TEST(CsekkInput, UnsupportedKindStopsWithItsMessage) {
  for (const char* parameter : {"X", "d2", ""}) {
    try {
      csekk_input("1", parameter);
      ADD_FAILURE() << "no error for kind \"" << parameter << "\"";
    } catch (const std::logic_error& e) {
      EXPECT_STREQ(e.what(),
                   "Nem támogatott adattípus. Csak 'D', 'F' és 'Y' támogatott.");
    }
  }
}

TEST(KontrollNumIn, RejectedAnswerIsAskedAgainInPlace) {
  scripted_console c("100\n07\n");
  std::optional<num_answer> answer =
      kontroll_num_in(c.io, " Kérdés?", "D2", " Hibás adat...", 2, 0);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(std::get<long long>(*answer), 7);
  EXPECT_EQ(c.out.str(),
            "\x1b[K Kérdés? "
            " Hibás adat...\n"
            "\x1b[2A"
            "\x1b[K Kérdés? ");
}

TEST(KontrollNumIn, ConvertsAsAsked) {
  scripted_console real("3.25\n");
  EXPECT_DOUBLE_EQ(std::get<double>(*kontroll_num_in(real.io, "?", "F2", "!", 2, 1)),
                   3.25);
  scripted_console text("I\n");
  EXPECT_EQ(std::get<std::string>(*kontroll_num_in(text.io, "?", "Y", "!", 2, 2)),
            "I");
}

TEST(KontrollNumIn, EndOfInputGivesNothing) {
  scripted_console c("x\n");
  EXPECT_FALSE(kontroll_num_in(c.io, "?", "D2", "!", 2, 0).has_value());
}

TEST(LookupPrompt, ReturnsTheAcceptedAnswerUnchanged) {
  scripted_console c("nincs\n alma \nalma\n");
  std::optional<std::string> answer = lookup_prompt(
      c.io, " Név: ", [](const std::string& a) { return a == "alma"; },
      " Ilyen nincs...");
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, "alma");
  EXPECT_EQ(c.out.str(),
            "\x1b[K Név:  Ilyen nincs...\n\x1b[2A"
            "\x1b[K Név:  Ilyen nincs...\n\x1b[2A"
            "\x1b[K Név: ");
}

TEST(ReadAnswer, KeepsSpacesAndDropsTheLineEnd) {
  scripted_console c(" a b \r\nlast");
  EXPECT_EQ(*read_answer(c.io), " a b ");
  EXPECT_EQ(*read_answer(c.io), "last");
  EXPECT_FALSE(read_answer(c.io).has_value());
}

// Notepad starts a file of answers with a byte-order mark; it is no part of
// the first answer, and a later line keeps what it holds.
TEST(ReadAnswer, AByteOrderMarkAtTheStartOfTheInputIsDropped) {
  scripted_console c("\xEF\xBB\xBFiskola\r\n\xEF\xBB\xBF" "b\n");
  c.io.given.push_back("adott");
  EXPECT_EQ(*read_answer(c.io), "adott");
  EXPECT_EQ(*read_answer(c.io), "iskola");
  EXPECT_EQ(*read_answer(c.io), "\xEF\xBB\xBF" "b");
  scripted_console alone("\xEF\xBB\xBF");
  EXPECT_EQ(*read_answer(alone.io), "");
  EXPECT_FALSE(read_answer(alone.io).has_value());
}

}  // namespace
}  // namespace vornal
