#include "console/pass.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <streambuf>

#include "console/platform.h"
#include "source/reader.h"
#include "tests/test_support.h"
#include "util/parallel.h"

namespace vornal {
namespace {

using testing::run_dialogue;

// The expected bytes are spelled out, colour codes included, instead of being built with the code
// under test. The third bar's text has 30 characters, so centring it in 48 leaves 18 spaces, 9 on
// either side; counting bytes would be off because of the accented letters.
const std::string banner =
    "\n"
    "\x1b[37m\x1b[1m\x1b[41m     Digitális kultúra - ADATBÁZIS-KEZELÉS      \x1b[0m\n"
    "\x1b[37m\x1b[1m\x1b[41m    TXT források konvertálása SQL formátumra    \x1b[0m\n"
    "\x1b[37m\x1b[1m\x1b[41m         VORNAL - TXT táblák MariaDB-be         \x1b[0m\n"
    "\n";

// The separator line belongs to the question: run_passes writes it after the pass, just before
// asking.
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
  // The answer is lowered and then compared whole with "i", so "I" starts another pass, but
  // "igen", " i" and an empty line end the program.
  const struct {
    const char* answer;
    int passes;
  } cases[] = {{"i", 2}, {"I", 2}, {"igen", 1}, {"n", 1}, {"", 1}, {" i", 1}};
  for (const auto& c : cases) {
    // The second pass, if any, is ended by the answer "n".
    testing::dialogue_run run = run_dialogue(std::string("db\n") + c.answer + "\ndb\nn\n", "");
    std::string expected = cancelled_pass;
    if (c.passes == 2) expected += cancelled_pass;
    // When one pass is expected, the remaining answers "db" and "n" stay unread, and a wrongly
    // started second pass would show up as a second banner.
    EXPECT_EQ(run.output, expected) << "answer \"" << c.answer << "\"";
    // The screen is cleared between passes, not before the first one or after the last, hence one
    // clear for two passes.
    EXPECT_EQ(run.clears, c.passes - 1);
    // A cancelled folder choice does not count as a failed pass, so stopping after it gives 0.
    // With javaslat the same cancellation gives 1, because there the pass must complete.
    EXPECT_EQ(run.exit_code, 0);
  }
}

// The pass itself ended without a failure; the 1 comes from the missing answer to the question
// after it.
TEST(AgainQuestion, EndOfInputThereIsEndOfInputAtAQuestion) {
  testing::dialogue_run run = run_dialogue("db\n", "");
  EXPECT_EQ(run.output, cancelled_pass + "\n A bemenet véget ért...\n");
  EXPECT_EQ(run.exit_code, 1);
}

TEST(PassDriver, JavaslatAnswersEveryQuestionAfterTheFolder) {
  testing::temp_dir dir;
  // The two tables are chosen for the proposals: az is unique in tanulo, so it can be its key,
  // while jegy holds the row "1, 5" twice, so no set of its fields is unique and it needs a
  // generated id. The values 1 and 2 of jegy.tanuloaz both occur in tanulo.az, which gives the
  // proposed relation.
  testing::write_file(dir / "tanulo.txt", "az\tnev\n1\tKiss\n2\tNagy\n");
  testing::write_file(dir / "jegy.txt", "tanuloaz\tjegy\n1\t5\n1\t5\n2\t4\n");
  // Only the database name is read: nothing else is left to answer.
  testing::dialogue_run run = run_dialogue("db\n", dir.path(), {.javaslat = true});
  EXPECT_EQ(run.exit_code, 0);
  std::string text = testing::plain(run.output);
  // Each answer after its prompt, as if typed; jegy has no natural key.
  for (const char* answered :
       {" Hány táblához adjunk hozzá kulcsmezőt? (0/1/2/...) 1\n",
        " Tábla neve (txt nélkül): jegy\n",
        " Kulcsmezők automatikus generálása első mezők alapján? (i/n) n\n",
        " Kulcsmező neve: id\n", " Javasolt kulcs: az (Enter: elfogadás)\n",
        " Kulcsmezők száma (0/1/2/3/...)? 1\n KULCSMEZŐ: az\n",
        " Javasolt kapcsolatok: (Enter: mind elfogadása)\n \tjegy.tanuloaz → tanulo.az\n",
        " Kapcsolatok beállítása? (i/n) i\n \tKapcsolt tábla neve: jegy\n"
        " \tIdegen kulcs: tanuloaz\n \tFőtábla neve: tanulo\n \tKulcsmező: az\n"
        " \tFolytatjuk? (i/n) n\n"}) {
    EXPECT_NE(text.find(answered), std::string::npos) << answered << "\n" << text;
  }
  // With javaslat run_passes returns before it would ask for another pass.
  EXPECT_EQ(text.find("Szeretnél még"), std::string::npos);
  std::string script = testing::read_file(dir / "db.sql");
  for (const char* statement :
       {"ADD PRIMARY KEY (`id`);", "ADD PRIMARY KEY (`az`);",
        "ADD CONSTRAINT `tanuloaz` FOREIGN KEY (`tanuloaz`) REFERENCES `tanulo` (`az`);"}) {
    EXPECT_NE(script.find(statement), std::string::npos) << statement;
  }
  // No folder, no script: exit code 1.
  EXPECT_EQ(run_dialogue("db\n", "", {.javaslat = true}).exit_code, 1);
}

TEST(PassDriver, JavaslatEndsWithACodeOfItsOwnWhenTheScriptIsRefused) {
  const struct {
    const char* name;
    std::string table;
    int exit_code;
    const char* closing;
    const char* answer;  // the first-line question's, where it is asked
  } cases[] = {
      {"loads", "id\tnev\n1\tKiss\n", 0, " A szkript elkészült: ", nullptr},
      {"a refused value", "id\tdatum\n1\t2023.02.30\n", status_of(exit_code::refused),
       " A szkript kiírva: ", nullptr},
      {"a row over XAMPP's packet", "id\tszoveg\n1\t" + std::string(1100000, 'x') + "\n",
       status_of(exit_code::refused), " A szkript kiírva: ", nullptr},
      {"no header line", "1\tKiss\t1979\n2\tNagy\t1980\n", 0, " A szkript elkészült: ",
       " A(z) tabla.txt első sora (1, Kiss, 1979) adatnak látszik, nem mezőneveknek.\n"
       " Adat az első sor (a mezők neve ekkor mezo1, mezo2, ...)? (i/n) i\n"},
  };
  for (const auto& c : cases) {
    testing::temp_dir dir;
    testing::write_file(dir / "tabla.txt", c.table);
    testing::dialogue_run run = run_dialogue("db\n", dir.path(), {.javaslat = true});
    std::string text = testing::plain(run.output);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.name << "\n" << text;
    EXPECT_NE(text.find(c.closing), std::string::npos) << c.name << "\n" << text;
    if (c.exit_code == status_of(exit_code::refused)) {
      EXPECT_NE(run.output.find(testing::transcript::done_refused(dir / "db.sql", 1, 1)),
                std::string::npos)
          << c.name << "\n"
          << text;
    }
    if (c.answer != nullptr) {
      EXPECT_NE(text.find(c.answer), std::string::npos) << text;
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "db.sql")) << c.name;
  }
  // A folder without sources: no script, exit code 1.
  testing::temp_dir empty;
  EXPECT_EQ(run_dialogue("db\n", empty.path(), {.javaslat = true}).exit_code, 1);
  EXPECT_FALSE(std::filesystem::exists(empty / "db.sql"));
}

// A session of two passes: the first is warned that its database will be
// refused (XAMPP has a database test), the second is clean and closes in
// green; the refusals of one pass are not carried into the next.
TEST(PassDriver, TheSecondCleanPassOfASessionClosesInGreen) {
  testing::temp_dir dir;
  testing::write_file(dir / "adat.txt", "a\n1\n2\n");
  testing::dialogue_run run =
      run_dialogue("test\n0\ni\n0\nn\ni\niskola\n0\ni\n0\nn\nn\n", dir.path());
  EXPECT_EQ(run.exit_code, 0);
  size_t first = run.output.find(testing::transcript::done_refused(dir / "test.sql", 1, 2));
  size_t second = run.output.find(testing::transcript::done(dir / "iskola.sql", 1, 2));
  EXPECT_NE(first, std::string::npos) << run.output;
  EXPECT_NE(second, std::string::npos) << run.output;
  EXPECT_LT(first, second);
  EXPECT_EQ(run.output.find(" A szkript kiírva: ", second), std::string::npos) << run.output;
}

// Answers served one line at a time; before answer `at` is read, `change`
// runs: the user edits a file while the tool waits at that question.
class answers_with_an_edit : public std::streambuf {
 public:
  answers_with_an_edit(std::vector<std::string> lines, size_t at, std::function<void()> change)
      : lines_(std::move(lines)), at_(at), change_(std::move(change)) {}

 protected:
  int_type underflow() override {
    if (next_ == lines_.size()) return traits_type::eof();
    if (next_ == at_) change_();
    line_ = lines_[next_++] + "\n";
    setg(line_.data(), line_.data(), line_.data() + line_.size());
    return traits_type::to_int_type(line_[0]);
  }

 private:
  std::vector<std::string> lines_;
  size_t at_;
  std::function<void()> change_;
  size_t next_ = 0;
  std::string line_;
};

// A file changed at a question after it was read: the pass stops before
// the script takes its name, and no script is left of the old bytes.
TEST(PassDriver, AFileChangedWhileAQuestionWaitsStopsThePass) {
  // The database, no generated key, no automatic key, a.txt's key (1, az),
  // b.txt's key (1, kod), no relationships, no other pass.
  const std::vector<std::string> answers = {"db", "0", "n", "1", "az", "1", "kod", "n", "n"};
  const struct {
    const char* name;
    size_t at;          // the answer before which the file changes
    const char* file;   // the file changed
    std::string bytes;  // what it holds then
  } cases[] = {
      {"a.txt at its key question", 3, "a.txt", "az\tnev\n1\tKiss\n2\tNagy\n3\tKovács\n"},
      {"a.txt at b.txt's key question", 5, "a.txt", "az\tnev\n1\tKiss\n2\tNagy\n3\tKovács\n"},
      {"the same size at the relationships", 7, "b.txt", "kod\tar\nx\t1\ny\t3\n"},
  };
  for (const auto& c : cases) {
    testing::temp_dir dir;
    testing::write_file(dir / "a.txt", "az\tnev\n1\tKiss\n2\tNagy\n");
    testing::write_file(dir / "b.txt", "kod\tar\nx\t1\ny\t2\n");
    answers_with_an_edit edited(answers, c.at, [&] { testing::write_file(dir / c.file, c.bytes); });
    std::istream in(&edited);
    std::ostringstream out;
    console io{in, out};
    pass_hooks hooks{[&](const std::string&) {
                       return folder_choice{folder_choice::chosen, dir.path()};
                     },
                     [] {}};
    EXPECT_EQ(run_passes(io, hooks), exit_code::failed) << c.name;
    std::string text = testing::plain(out.str());
    EXPECT_NE(text.find(" Hiba: " + dir.path() + platform_separator + c.file +
                        ": az állomány megváltozott a feldolgozása közben; a konvertálást "
                        "újra kell kezdeni\n"),
              std::string::npos)
        << c.name << "\n"
        << text;
    EXPECT_EQ(text.find("A szkript"), std::string::npos) << c.name << "\n" << text;
    EXPECT_EQ(testing::folder_entries(dir.path()), (std::vector<std::string>{"a.txt", "b.txt"}))
        << c.name;
  }
}

TEST(PassDriver, JavaslatGivesEveryKeylessTableItsGeneratedKeyHoweverMany) {
  testing::temp_dir dir;
  // The names run from nap1000 to nap1100, 101 distinct files of one field. Every one of them is
  // expected to get a generated id, so the answer to the count question and the number of key
  // statements must both be 101.
  for (int i = 0; i < 101; ++i) {
    testing::write_file(dir / ("nap" + std::to_string(1000 + i) + ".txt"), "nev\nA\nB\n");
  }
  testing::dialogue_run run = run_dialogue("db\n", dir.path(), {.javaslat = true});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(testing::plain(run.output)
                .find(" Hány táblához adjunk hozzá kulcsmezőt? (0/1/2/...) 101\n"),
            std::string::npos);
  std::string script = testing::read_file(dir / "db.sql");
  size_t keys = 0;
  // Each search starts one character after the previous hit, so the loop moves on and counts every
  // statement once.
  for (size_t at = script.find("ADD PRIMARY KEY (`id`);"); at != std::string::npos;
       at = script.find("ADD PRIMARY KEY (`id`);", at + 1)) {
    ++keys;
  }
  EXPECT_EQ(keys, 101u);
}

TEST(PassDriver, AnswersSavedByNotepadNameTheDatabaseWithoutTheByteOrderMark) {
  namespace t = testing::transcript;
  testing::temp_dir dir;
  testing::write_file(dir / "adat.txt", "a\n1\n2\n");
  // The byte order mark and the \r before each line end must both be dropped. Left in place,
  // either would become part of the database name and so of the script's file name, which the
  // folder listing below would show.
  testing::dialogue_run run =
      run_dialogue("\xEF\xBB\xBF" "iskola\r\n0\r\ni\r\n0\r\nn\r\nn\r\n", dir.path());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, t::banner() + t::setup({"adat.txt"}, "", {"adat"}) + t::table_start("ADAT") +
                            t::summary("ADAT", "a", {"INT(1)"}) + t::key_count_prompt({}) +
                            t::relations_question() + t::done(dir / "iskola.sql", 1, 2) +
                            t::again_question());
  EXPECT_NE(testing::read_file(dir / "iskola.sql").find("\nCREATE DATABASE `iskola`;\nUSE `iskola`;\n"),
            std::string::npos);
  EXPECT_EQ(testing::folder_entries(dir.path()),
            (std::vector<std::string>{"adat.txt", "iskola.sql"}));
}

// A database named x.txt: a later pass of another name finds its script
// x.txt.sql among the sources, and says what it is.
TEST(PassDriver, AnEarlierScriptAmongTheSourcesIsWarned) {
  testing::temp_dir dir;
  testing::write_file(dir / "adat.txt", "a\n1\n");
  // The first pass takes x.txt, 0, i, 0, n, and the next "i" asks for another one. The second pass
  // has two sources, adat.txt and x.txt.sql, so it needs two key counts, 0 and 0, where the first
  // needed one.
  testing::dialogue_run run = run_dialogue(
      "x.txt\n0\ni\n0\nn\ni\niskola\n0\ni\n0\n0\nn\nn\n", dir.path());
  EXPECT_EQ(run.exit_code, 0);
  std::string text = testing::plain(run.output);
  const std::string warning =
      " Figyelem: a(z) x.txt.sql a program egy korábbi szkriptje, nem tábla: ha nem akarja "
      "táblaként konvertálni, nevezze át (a nevében ne legyen „.txt”), vagy tegye másik "
      "mappába.\n";
  const std::string sources = " Források: adat.txt x.txt.sql \n";
  size_t second = text.find(sources + warning);
  EXPECT_NE(second, std::string::npos) << text;
  // The search starts at the beginning of the text, so a warning already given in the first pass
  // would be found earlier and fail here.
  EXPECT_EQ(text.find(warning), second + sources.size()) << "once, in the second pass";
  // The warning does not stop the pass; the second script is written all the same.
  EXPECT_TRUE(testing::file_exists(dir / "iskola.sql"));
}

// Where no proposal is shown, an empty answer is rejected in place as any
// other wrong one: the prompt is asked again, and the script is the one of
// the session without it. The table of students has a field with an empty
// name, which no key question takes for the empty answer.
TEST(PassDriver, AnEmptyAnswerWithoutAProposalIsAskedAgain) {
  testing::temp_dir dir;
  // A first line that reads as a record.
  testing::write_file(dir / "adat.txt", "1\t2024.01.01\n2\t2024.01.02\n");
  testing::write_file(dir / "jegy.txt", "tanuloaz\tjegy\n1\t5\n1\t5\n2\t4\n");
  testing::write_file(dir / "tanulo.txt", "az\t\tnev\n1\tx\tKiss\n2\ty\tNagy\n");
  const std::vector<std::string> answers = {
      "db", "1", "jegy", "n",                                   // the setup
      "i", "0",                                                 // adat
      "id",                                                     // jegy's generated key
      "1", "az",                                                // tanulo
      "i", "jegy", "tanuloaz", "tanulo", "az", "n", "n"};       // relationships
  auto session = [&](size_t empty_before) {
    std::string typed;
    for (size_t i = 0; i < answers.size(); ++i) {
      if (i == empty_before) typed += "\n";
      typed += answers[i] + "\n";
    }
    testing::dialogue_run run = run_dialogue(typed, dir.path(), {}, true);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    return std::pair(testing::plain(run.output), testing::read_file(dir / "db.sql"));
  };
  const std::string expected_script = session(answers.size()).second;
  ASSERT_NE(expected_script.find("ADD PRIMARY KEY (`id`)"), std::string::npos);
  const struct {
    size_t before;  // the answer the empty one is typed before
    const char* prompt;
    const char* message;
  } cases[] = {
      {2, " Tábla neve (txt nélkül): ", " Ilyen tábla nincs..."},
      {3, " Kulcsmezők automatikus generálása első mezők alapján? (i/n) ", " Hibás adat..."},
      {4, " Adat az első sor (a mezők neve ekkor mezo1, mezo2, ...)? (i/n) ", " Hibás adat..."},
      {6, " Kulcsmező neve: ", " Hibás adat..."},
      {8, " KULCSMEZŐ: ", " Ilyen mező nincs..."},
      {10, " \tKapcsolt tábla neve: ", " \tIlyen tábla nincs..."},
      {11, " \tIdegen kulcs: ", " \tIlyen mező nincs..."},
      {12, " \tFőtábla neve: ", " \tIlyen tábla nincs..."},
      {13, " \tKulcsmező: ", " \tIlyen mező nincs..."},
      {14, " \tFolytatjuk? (i/n) ", " \tHibás adat..."},
  };
  for (const auto& c : cases) {
    auto [text, script] = session(c.before);
    EXPECT_NE(text.find(std::string(c.prompt) + "\n" + c.message + "\n" + c.prompt +
                        answers[c.before] + "\n"),
              std::string::npos)
        << c.prompt << "\n" << text;
    EXPECT_EQ(script, expected_script) << c.prompt;
  }
}

// The pass stops at its first question. run_passes then returns at once, so neither the separator
// nor the question about another pass follows, and the leading line end closes the open prompt
// line.
TEST(PassDriver, EndOfInputAtAPromptAbandonsThePass) {
  testing::dialogue_run run = run_dialogue("", "");
  EXPECT_EQ(run.output, banner + "\x1b[K Adatbázis neve: \n A bemenet véget ért...\n");
  EXPECT_EQ(run.exit_code, 1);
}

// The script and the transcript of converting the edge-case folder with
// `threads` threads and parts of `part_size` bytes.
struct conversion {
  std::string script;
  std::string transcript;
};

// Runs one whole dialogue under the given settings. The answers must name the database edge,
// because the script is read back as edge.sql.
conversion convert_edge_cases(const testing::temp_dir& dir, const std::string& answers,
                              size_t threads, size_t part_size) {
  set_thread_count(threads);
  set_part_size(part_size);
  testing::dialogue_run run = run_dialogue(answers, dir.path());
  // Replaces this run's settings before anything is checked, so they do not carry over into later
  // tests.
  set_thread_count(0);
  set_part_size(0);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  conversion result{testing::read_bytes(dir / "edge.sql"), run.output};
  // Removed after it has been read, so that the next run starts from the same folder and cannot
  // have this script taken for its own.
  std::remove((dir / "edge.sql").c_str());
  return result;
}

// Reading a table in parts on several threads changes nothing: the script
// and the transcript are those of one thread, byte for byte, whatever the
// size of the parts. The edge cases hold every kind of value and line end,
// UTF-16 and Windows-1250 files, and a 28 MB table of long values that is
// read in many parts and written in many INSERT statements; once with the
// first fields as keys, once with a generated key on that table.
TEST(PassDriver, ThreadsAndPartsLeaveScriptAndTranscriptAsTheyAre) {
  // All runs share one folder, because the transcript contains its path and could not match
  // between two folders.
  testing::temp_dir dir;
  testing::write_edge_cases(dir);
  // The two answer lists differ in where the keys come from. The first adds no key field and
  // accepts the first fields as keys; the second adds one, named kulcs, to the table hosszu.
  std::string first_fields = "edge\n0\ni\n";
  std::string generated = "edge\n1\nhosszu\nn\nkulcs\n";
  // Nine answers to the key count question, 1 or 0 in the respective list. Their number has to
  // follow the tables that write_edge_cases creates, or the closing "n" answers land on the wrong
  // questions.
  for (int i = 0; i < 9; ++i) {
    first_fields += "1\n";
    generated += "0\n";
  }
  first_fields += "n\nn\n";
  generated += "n\nn\n";
  // The sizes go from the default down to a single byte. 61 is odd, so it is not a whole number of
  // two-byte UTF-16 units, and both 61 and 1 are far shorter than a long value.
  const struct {
    size_t threads;
    size_t part_size;
  } settings[] = {{2, default_part_size}, {4, 4096}, {3, 61}, {8, 1}};
  for (const std::string& answers : {first_fields, generated}) {
    conversion one = convert_edge_cases(dir, answers, 1, default_part_size);
    // Stops the test if the reference run did not convert the long table; otherwise two equally
    // incomplete scripts could pass as equal.
    ASSERT_NE(one.script.find("INSERT INTO `hosszu`"), std::string::npos) << one.transcript;
    size_t statements = 0;
    for (size_t at = one.script.find("INSERT INTO `hosszu`"); at != std::string::npos;
         at = one.script.find("INSERT INTO `hosszu`", at + 1)) {
      ++statements;
    }
    // Guards the test data: with few statements the comparison would say little about how a long
    // table is split.
    EXPECT_GT(statements, 20u) << "the long table is written in many statements";
    if (answers == generated) {
      EXPECT_NE(one.script.find("INSERT INTO `hosszu` (`kulcs`,"), std::string::npos);
    }
    for (const auto& s : settings) {
      conversion many = convert_edge_cases(dir, answers, s.threads, s.part_size);
      // Compares with == inside EXPECT_TRUE because EXPECT_EQ would print both scripts, many
      // megabytes each, on a mismatch.
      EXPECT_TRUE(many.script == one.script)
          << s.threads << " threads, parts of " << s.part_size << " bytes";
      EXPECT_EQ(many.transcript, one.transcript);
    }
  }
}

}  // namespace
}  // namespace vornal
