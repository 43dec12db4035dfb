/*
 * Checks the answer rules and the prompt loops by feeding scripted input to a console, then
 * comparing the returned values and, where the screen matters, the exact bytes written. The
 * scripts mix accepted, rejected and missing answers, so the redraw sequence and the end of input
 * are exercised too. Typed answers are absent from the expected output unless echoing is switched
 * on.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace vornal {
namespace {

using testing::scripted_console;

struct check_case {
  const char* answer;
  answer_check check;
  bool accepted;
};

// Width counts bytes: the Arabic-Indic digit takes two in UTF-8, so it fits the limit of
// count_answer and is refused by the digit test alone. "100" fails the other way, all digits but
// three long.
TEST(CsekkInput, AcceptsExactlyTheKindsPattern) {
  const answer_check d2 = count_answer;
  const answer_check d{answer_kind::digits};
  const answer_check y = yes_no_answer;
  const answer_check f2{answer_kind::decimal, 2};
  const answer_check f{answer_kind::decimal};
  const check_case cases[] = {
      {"7", d2, true},       {"07", d2, true},     {"99", d2, true},
      {"100", d2, false},    {"-1", d2, false},    {" 7", d2, false},
      {"7 ", d2, false},     {"", d2, false},      {"٣", d2, false},
      {"12345", d, true},    {"", d, false},       {"1a", d, false},
      {"i", y, true},        {"I", y, true},       {"n", y, true},
      {"N", y, true},        {"igen", y, false},   {"y", y, false},
      {"ii", y, false},      {"", y, false},       {"3", f2, true},
      {"3.1", f2, true},     {"3.14", f2, true},   {"3.", f2, false},
      {".5", f2, false},     {"3.141", f2, false}, {"3,1", f2, false},
      {"3.1.4", f2, false},  {"3.14159", f, true}, {"", f, false},
  };
  for (const check_case& c : cases) {
    EXPECT_EQ(csekk_input(c.answer, c.check), c.accepted)
        << "answer \"" << c.answer << "\" of kind " << static_cast<int>(c.check.kind)
        << " width " << c.check.width;
  }
}

TEST(KontrollNumIn, RejectedAnswerIsAskedAgainInPlace) {
  // "100" is over the two-digit limit and "07" passes as 7, so the output holds one rejection
  // between two prompts.
  scripted_console c("100\n07\n");
  std::optional<num_answer> answer =
      kontroll_num_in(c.io, " Kérdés?", count_answer, " Hibás adat...", 2, 0);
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
  const answer_check f2{answer_kind::decimal, 2};
  EXPECT_DOUBLE_EQ(std::get<double>(*kontroll_num_in(real.io, "?", f2, "!", 2, 1)), 3.25);
  scripted_console text("I\n");
  EXPECT_EQ(std::get<std::string>(*kontroll_num_in(text.io, "?", yes_no_answer, "!", 2, 2)),
            "I");
}

TEST(KontrollNumIn, EndOfInputGivesNothing) {
  // The rejected line leads to a second read, which finds no more input, so the loop ends instead
  // of asking forever.
  scripted_console c("x\n");
  EXPECT_FALSE(kontroll_num_in(c.io, "?", count_answer, "!", 2, 0).has_value());
}

TEST(LookupPrompt, ReturnsTheAcceptedAnswerUnchanged) {
  // Two rejections precede the match: an unknown name, then the right one with spaces around it,
  // which fails because answers are not trimmed.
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
  // The last line has no line end and still counts as an answer; only the read after it reports
  // the end.
  scripted_console c(" a b \r\nlast");
  EXPECT_EQ(*read_answer(c.io), " a b ");
  EXPECT_EQ(*read_answer(c.io), "last");
  EXPECT_FALSE(read_answer(c.io).has_value());
}

// Notepad starts a file of answers with a byte-order mark; it is no part of
// the first answer, and a later line keeps what it holds.
TEST(ReadAnswer, AByteOrderMarkAtTheStartOfTheInputIsDropped) {
  // The literal is split before the b, a hex digit that would otherwise join the escape in front
  // of it. The queued answer is taken first and must not use up the one chance to drop a mark.
  scripted_console c("\xEF\xBB\xBFiskola\r\n\xEF\xBB\xBF" "b\n");
  c.io.given.push_back("adott");
  EXPECT_EQ(*read_answer(c.io), "adott");
  EXPECT_EQ(*read_answer(c.io), "iskola");
  EXPECT_EQ(*read_answer(c.io), "\xEF\xBB\xBF" "b");
  // A mark with nothing after it is still a line that was read, so it gives an empty answer before
  // the end is reported.
  scripted_console alone("\xEF\xBB\xBF");
  EXPECT_EQ(*read_answer(alone.io), "");
  EXPECT_FALSE(read_answer(alone.io).has_value());
}

// Answers from a file are written as they are taken: without the mark and
// the line end, a control character made visible; a terminal's are not.
TEST(ReadAnswer, EchoedAnswersAreWrittenAsTaken) {
  // The second of the two adjacent newlines is the echo of the empty answer. The escape byte is
  // written as four characters, while the returned answer keeps the raw byte.
  const struct {
    bool echo;
    const char* written;
  } cases[] = {{true, "iskola\n\na\\x1B[2Jb\n"}, {false, ""}};
  for (const auto& c : cases) {
    scripted_console console("\xEF\xBB\xBFiskola\r\n\na\x1b[2Jb\n");
    console.io.echo_answers = c.echo;
    EXPECT_EQ(*read_answer(console.io), "iskola");
    EXPECT_EQ(*read_answer(console.io), "");
    EXPECT_EQ(*read_answer(console.io), "a\x1b[2Jb");
    EXPECT_FALSE(read_answer(console.io).has_value());
    EXPECT_EQ(console.out.str(), c.written) << c.echo;
  }
}

}  // namespace
}  // namespace vornal
