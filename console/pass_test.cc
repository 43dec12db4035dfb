#include "console/pass.h"

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace vornal {
namespace {

using testing::run_dialogue;

const std::string banner =
    "\n"
    "\x1b[37m\x1b[1m\x1b[41m     Digitális kultúra - ADATBÁZIS-KEZELÉS      \x1b[0m\n"
    "\x1b[37m\x1b[1m\x1b[41m    TXT források konvertálása SQL formátumra    \x1b[0m\n"
    "\x1b[37m\x1b[1m\x1b[41m         VORNAL - TXT táblák MariaDB-be         \x1b[0m\n"
    "\n";

const std::string again =
    "-----------------------------------------------------------------------------\n"
    "\x1b[37m\x1b[41m Szeretnél még konvertálni valamit? (i/n)\x1b[0m ";

// A pass whose folder dialog is closed without a choice.
const std::string cancelled_pass =
    banner + "\x1b[K Adatbázis neve: " + " \x1b[34m\x1b[1mMappaválasztás...\x1b[0m\n" +
    " Nincs kiválasztott mappa...\n" + again;

TEST(Banner, ThreeBarsOf48Characters) {
  testing::scripted_console c("");
  write_banner(c.io);
  EXPECT_EQ(c.out.str(), banner);
}

TEST(AgainQuestion, OnlyIStartsAnotherPass) {
  const struct {
    const char* answer;
    int passes;
  } cases[] = {{"i", 2}, {"I", 2}, {"igen", 1}, {"n", 1}, {"", 1}, {" i", 1}};
  for (const auto& c : cases) {
    // The second pass, if any, is ended by the answer "n".
    testing::dialogue_run run = run_dialogue(std::string("db\n") + c.answer + "\ndb\nn\n", "");
    std::string expected = cancelled_pass;
    if (c.passes == 2) expected += cancelled_pass;
    EXPECT_EQ(run.output, expected) << "answer \"" << c.answer << "\"";
    EXPECT_EQ(run.clears, c.passes - 1);
    EXPECT_EQ(run.exit_code, 0);
  }
}

TEST(AgainQuestion, EndOfInputEndsTheProgramNormally) {
  testing::dialogue_run run = run_dialogue("db\n", "");
  EXPECT_EQ(run.output, cancelled_pass);
  EXPECT_EQ(run.exit_code, 0);
}

TEST(PassDriver, EndOfInputAtAPromptAbandonsThePass) {
  testing::dialogue_run run = run_dialogue("", "");
  EXPECT_EQ(run.output, banner + "\x1b[K Adatbázis neve: \n A bemenet véget ért...\n");
  EXPECT_EQ(run.exit_code, 1);
}

}  // namespace
}  // namespace vornal
