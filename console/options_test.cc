/*
 * Checks the command line on three levels: the parser called directly, the built program run as a
 * process, and the wording of the usage text. The process test takes its expected help from
 * usage_text() itself, so it shows only that the program prints that text unchanged; the Usage
 * tests hold the wording to literal strings.
 */
#include "console/options.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "console/exit_code.h"
#include "tests/test_support.h"
#include "util/text.h"

namespace vornal {
namespace {

// Each row is parsed on its own. The last one puts a valid option before the unknown word, to show
// that the error overrides an action already chosen.
TEST(CommandLine, KnownOptionsAndTheFirstUnknownArgument) {
  const struct {
    std::vector<std::string> args;
    command_line::action what;
    std::string message;
  } cases[] = {
      {{}, command_line::dialogue, ""},
      {{"--help"}, command_line::help, ""},
      {{"-h"}, command_line::help, ""},
      {{"/?"}, command_line::help, ""},
      {{"--version"}, command_line::version, ""},
      {{"--verbose"}, command_line::invalid,
       "vornal: ismeretlen argumentum: --verbose (a használat leírása: vornal --help)"},
      {{"--help", "mappa"}, command_line::invalid,
       "vornal: ismeretlen argumentum: mappa (a használat leírása: vornal --help)"},
  };
  for (const auto& c : cases) {
    command_line line = parse_command_line(c.args);
    EXPECT_EQ(line.what, c.what) << ::testing::PrintToString(c.args);
    EXPECT_EQ(line.message, c.message);
    // No row contains a switch, so both must keep their default, also in the invalid results.
    EXPECT_FALSE(line.javaslat);
    EXPECT_FALSE(line.idezojelek);
  }
  command_line javaslat = parse_command_line({"--javaslat"});
  EXPECT_EQ(javaslat.what, command_line::dialogue);
  EXPECT_TRUE(javaslat.javaslat);
  EXPECT_FALSE(javaslat.idezojelek);
  // The reverse of the order in the usage line, showing that neither switch depends on the other
  // or resets it.
  command_line both = parse_command_line({"--idezojelek", "--javaslat"});
  EXPECT_EQ(both.what, command_line::dialogue);
  EXPECT_TRUE(both.javaslat);
  EXPECT_TRUE(both.idezojelek);
}

// The options through the built program: what it prints where, and its
// exit code; none of them starts the dialogue.
TEST(Program, CommandLineOptions) {
  // GTEST_SKIP returns from the test, so this has to stand before anything that starts a process.
  if (!testing::can_run_programs) {
    GTEST_SKIP() << "runs the program: POSIX only (under Windows, tests/windows_tests.sh)";
  }
  const std::string usage = usage_text();
  const struct {
    std::vector<std::string> args;
    int exit_code;
    std::string output;
  } cases[] = {
      {{"--help"}, 0, usage},
      {{"-h"}, 0, usage},
      {{"/?"}, 0, usage},
      {{"--version"}, 0, "vornal " VORNAL_EXPECTED_VERSION "\n"},
      {{"-x"}, 2, "vornal: ismeretlen argumentum: -x (a használat leírása: vornal --help)\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> command = {VORNAL_BINARY};
    command.insert(command.end(), c.args.begin(), c.args.end());
    // The piped line would answer the dialogue's first question; if an option opened the dialogue
    // by mistake, its banner and prompts would break the exact comparison of the output. The -x
    // row expects text written to standard error, so it relies on run.output holding that stream
    // as well.
    testing::process_result run = testing::run_process(command, "iskola\n");
    EXPECT_EQ(run.exit_code, c.exit_code) << c.args[0];
    EXPECT_EQ(run.output, c.output) << c.args[0];
  }
  // The message of an unknown argument goes to standard error alone.
  testing::process_result quiet = testing::run_process(
      {"/bin/sh", "-c", std::string("\"") + VORNAL_BINARY + "\" --nincs 2>/dev/null"}, "");
  // Code 2 shows that the program itself ran, as a shell that cannot find a command returns 127.
  // Without this check the empty output below would prove little.
  EXPECT_EQ(quiet.exit_code, 2);
  EXPECT_EQ(quiet.output, "");
}

TEST(Usage, TellsTheDialogueThePipeAndTheExitCodes) {
  const std::string text = usage_text();
  // Each piece may stand anywhere in the text; its order is not checked, but its spaces and line
  // ends count.
  for (const char* piece : {"Használat: vornal", "konzolon", "vornal < valaszok.txt",
                            "Kilépési kód", "  1  az utolsó konvertálás hibával állt meg",
                            "  --javaslat ", "Használat: vornal [--javaslat] [--idezojelek]\n",
                            "  --idezojelek    a két idézőjel (\") közé írt mezőnevekről"}) {
    EXPECT_NE(text.find(piece), std::string::npos) << piece;
  }
}

// The exit codes as the usage text lists them, each number the one the
// program returns; and the sentence on an empty answer, its lines joined.
TEST(Usage, ListsEveryExitCodeAndWhatAnEmptyAnswerDoes) {
  const std::string text = usage_text();
  const std::string codes =
      "Kilépési kód:\n"
      "  0  a program rendben véget ért (--javaslat: a szkript elkészült)\n"
      "  1  az utolsó konvertálás hibával állt meg (Hiba: ...), vagy a bemenet\n"
      "     véget ért, mielőtt minden kérdésre válasz érkezett, vagy\n"
      "     --javaslat mellett nem készült szkript\n"
      "  2  ismeretlen argumentum, vagy belső hiba\n"
      "  3  --javaslat mellett a szkript elkészült, de a figyelmeztetések\n"
      "     miatt így nem tölthető be\n";
  // An ASSERT, because the subtraction below is unsigned: with a shorter text it would wrap round
  // and substr would throw.
  ASSERT_GE(text.size(), codes.size());
  // Compares the tail only, so the list of exit codes has to stay the last thing in the usage
  // text.
  EXPECT_EQ(text.substr(text.size() - codes.size()), codes);
  // Plain numbers on purpose: the list above is generated through status_of, and these lines tie
  // each name to its value.
  EXPECT_EQ(status_of(exit_code::ok), 0);
  EXPECT_EQ(status_of(exit_code::failed), 1);
  EXPECT_EQ(status_of(exit_code::invalid), 2);
  EXPECT_EQ(status_of(exit_code::refused), 3);

  // The sentence is broken over three lines in the usage text. Turning line ends into spaces makes
  // it searchable as one string, which works as long as those lines have no indentation.
  std::string joined = text;
  std::replace(joined.begin(), joined.end(), '\n', ' ');
  EXPECT_NE(joined.find("Minden tábla kulcsa előtt és a kapcsolatok előtt a program javaslatot "
                        "tesz az adatok alapján; ahol javaslatot mutat, az üres válasz (Enter) "
                        "elfogadja, ahol nem, az üres választ nem fogadja el, és újra kérdez."),
            std::string::npos)
      << text;
  size_t start = 0;
  // Visits each line that ends with '\n'; text after the last one would not be measured.
  for (size_t end = text.find('\n'); end != std::string::npos;
       start = end + 1, end = text.find('\n', start)) {
    // Counts code points, not bytes: letters such as á take two bytes in UTF-8, so a byte count
    // would reject lines that fit. The longest line allowed is 79.
    EXPECT_LT(code_point_count(text.substr(start, end - start)), 80u)
        << text.substr(start, end - start);
  }
}

}  // namespace
}  // namespace vornal
