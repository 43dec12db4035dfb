#include "console/setup_dialogue.h"

#include <gtest/gtest.h>

#include "script/setup.h"
#include "tests/fake_disk.h"
#include "tests/test_support.h"

namespace vornal {
namespace {

using testing::scripted_console;
using testing::temp_dir;
using testing::write_file;

const std::string folder_line = " \x1b[34m\x1b[1mMappaválasztás...\x1b[0m\n";
const std::string separator_line =
    "-----------------------------------------------------------------------------\n";
const std::string key_count_prompt =
    "\x1b[K Hány táblához adjunk hozzá kulcsmezőt? (0/1/2/...) ";
// The line of the generated keys proposed, none: every table has a key.
const std::string no_keyless = testing::transcript::generated_key_proposal({});
const std::string auto_key_prompt =
    "\x1b[K Kulcsmezők automatikus generálása első mezők alapján? (i/n) ";

// The folder is captured by value, so the returned function stays usable after the argument is
// gone. It also checks the dialog's title whenever it is called.
folder_chooser choosing(const std::string& folder) {
  return [folder](const std::string& title) {
    EXPECT_EQ(title, "VORNAL - FORRÁSMAPPA MEGADÁSA");
    return folder_choice{folder_choice::chosen, folder};
  };
}

// A default folder_choice counts as unavailable, which sends the dialogue to its console question
// for the folder.
folder_chooser unavailable() {
  return [](const std::string&) { return folder_choice{}; };
}

std::string source_list(const std::vector<std::string>& names) {
  std::string line = " Források: ";
  for (const std::string& name : names) line += "\x1b[32m\x1b[1m" + name + "\x1b[0m ";
  return line + "\n" + separator_line;
}

TEST(DatabaseDefinition, AsksTheSettingsAndWritesTheHeader) {
  temp_dir dir;
  write_file(dir / "tanulo.txt", "id\n1\n2\n3\n");
  write_file(dir / "osztaly.txt", "id\n1\n2\n3\n");
  scripted_console c("\n iskola\n2\ntanar\ntanulo\ntanulo\nI\n");
  conversion_state state;
  ASSERT_EQ(database_definition(c.io, choosing(dir.path()), &state),
            pass_result::completed);
  const std::string table_prompt = "ábla neve (txt nélkül):\x1b[0m ";
  EXPECT_EQ(c.out.str(),
            "\x1b[K Adatbázis neve:  Hibás adat...\n\x1b[2A"
            "\x1b[K Adatbázis neve: " +
                folder_line + source_list({"osztaly.txt", "tanulo.txt"}) +
                no_keyless + key_count_prompt + "\x1b[K \x1b[33m\x1b[41m1. T" + table_prompt +
                " Ilyen tábla nincs...\n\x1b[2A" + "\x1b[K \x1b[33m\x1b[41m1. T" +
                table_prompt + "\x1b[K \x1b[33m\x1b[41m2. T" + table_prompt +
                auto_key_prompt);
  // The chosen folder comes without a final separator and the dialogue adds one, because file
  // names are appended to it directly.
  EXPECT_EQ(state.hely, dir.path() + platform_separator);
  EXPECT_EQ(state.plusz_kulcs, 2);
  EXPECT_EQ(state.plusz_kulcs_tables, (std::vector<std::string>{"tanulo", "tanulo"}));
  EXPECT_TRUE(state.auto_kulcs);
  std::string err;
  // The dialogue leaves the script open for the conversion, so it has to be closed before its text
  // is read back.
  ASSERT_TRUE(state.fki.close(&err)) << err;
  EXPECT_EQ(testing::read_file(dir / " iskola.sql"),
            "SET NAMES utf8mb4;\n" + session_mode_statement() + "\nCREATE DATABASE ` iskola`;\nUSE ` iskola`;\nCOMMIT;\n");
}

TEST(DatabaseDefinition, TxtInCapitalsIsASourceNamedWithoutIt) {
  temp_dir dir;
  write_file(dir / "ELTUNT.TXT", "id\n1\n");
  write_file(dir / "kutya.txt", "id\n1\n");
  scripted_console c("db\n1\nELTUNT\nn\n");
  conversion_state state;
  ASSERT_EQ(database_definition(c.io, choosing(dir.path()), &state),
            pass_result::completed);
  EXPECT_EQ(state.tablak, (std::vector<std::string>{"ELTUNT.TXT", "kutya.txt"}));
  EXPECT_EQ(state.plusz_kulcs_tables, std::vector<std::string>{"ELTUNT"});
  EXPECT_NE(c.out.str().find(" Források: \x1b[32m\x1b[1mELTUNT.TXT\x1b[0m "
                             "\x1b[32m\x1b[1mkutya.txt\x1b[0m \n"),
            std::string::npos)
      << c.out.str();
  // The capital extension is no reason for a warning either.
  EXPECT_EQ(c.out.str().find("Figyelem"), std::string::npos) << c.out.str();
}

TEST(DatabaseDefinition, OneGeneratedKeyTableHasNoNumber) {
  temp_dir dir;
  write_file(dir / "osztaly.2024.txt", "id\n1\n2\n3\n");
  // Just the final .txt is dropped from a file name, so the answer keeps .2024. With a single
  // table the prompt begins with a plain T in place of "1. T".
  scripted_console c("db\n1\nosztaly.2024\nn\n");
  conversion_state state;
  ASSERT_EQ(database_definition(c.io, choosing(dir.path()), &state),
            pass_result::completed);
  EXPECT_EQ(c.out.str(), "\x1b[K Adatbázis neve: " + folder_line +
                             source_list({"osztaly.2024.txt"}) + no_keyless + key_count_prompt +
                             "\x1b[K \x1b[33m\x1b[41mTábla neve (txt nélkül):\x1b[0m " +
                             auto_key_prompt);
  EXPECT_FALSE(state.auto_kulcs);
}

TEST(DatabaseDefinition, GeneratedKeysWithoutSourcesAreNotAsked) {
  temp_dir dir;
  // The count is checked for digits and length, not against the number of sources, so 3 passes in
  // an empty folder. The table questions are then skipped, and n must reach the question about
  // automatic keys.
  scripted_console c("db\n3\nn\n");
  conversion_state state;
  ASSERT_EQ(database_definition(c.io, choosing(dir.path()), &state),
            pass_result::completed);
  EXPECT_EQ(c.out.str(), "\x1b[K Adatbázis neve: " + folder_line + source_list({}) +
                             no_keyless + key_count_prompt + " Nincs forrásállomány...\n" +
                             auto_key_prompt);
}

TEST(DatabaseDefinition, FolderOnTheConsoleWithoutAGraphicalSession) {
  temp_dir dir;
  // The / binds tighter than +, so the path of a folder that does not exist is built first and
  // then joined into the input. It is refused, and the next line gives the real folder.
  scripted_console c("db\n" + dir / "nincs" + "\n" + dir.path() + "\n0\ni\n");
  conversion_state state;
  ASSERT_EQ(database_definition(c.io, unavailable(), &state), pass_result::completed);
  EXPECT_EQ(c.out.str(), "\x1b[K Adatbázis neve: " + folder_line +
                             "\x1b[K Forrásmappa:  Ilyen mappa nincs...\n\x1b[2A"
                             "\x1b[K Forrásmappa: " +
                             source_list({}) + no_keyless + key_count_prompt + auto_key_prompt);
}

TEST(DatabaseDefinition, EnterTakesTheTablesWithoutAKeyByMeaning) {
  // tanulo is keyed by az; jegy's tanuloaz repeats, and nap's names and
  // napi pont are no identifiers however unique.
  const struct {
    // What is typed at the count question; the last case also carries the table name asked for
    // after it.
    const char* answer;
    int count;
    std::vector<std::string> tables;
  } cases[] = {{"", 2, {"jegy", "nap"}}, {"0", 0, {}}, {"1\nnap", 1, {"nap"}}};
  for (const auto& c : cases) {
    temp_dir dir;
    write_file(dir / "tanulo.txt", "az\tnev\n1\tKiss\n2\tNagy\n3\tKiss\n");
    write_file(dir / "jegy.txt", "tanuloaz\tjegy\n1\t5\n1\t4\n2\t3\n");
    write_file(dir / "nap.txt", "nev\tpont\nhétfő\t1\nkedd\t2\nszerda\t3\n");
    // For the empty answer the count becomes 2 and the proposed names are queued as given answers,
    // so the table questions take no typed line and n still reaches the last question. A typed
    // count, 0 included, overrides the proposal.
    scripted_console console("db\n" + std::string(c.answer) + "\nn\n");
    conversion_state state;
    ASSERT_EQ(database_definition(console.io, choosing(dir.path()), &state),
              pass_result::completed);
    EXPECT_NE(console.out.str().find(testing::transcript::generated_key_proposal({"jegy", "nap"}) +
                                     key_count_prompt),
              std::string::npos)
        << console.out.str();
    EXPECT_EQ(state.plusz_kulcs, c.count) << c.answer;
    EXPECT_EQ(state.plusz_kulcs_tables, c.tables) << c.answer;
    EXPECT_FALSE(state.auto_kulcs);
  }
}

TEST(DatabaseDefinition, NoFolderChosenEndsThePassWithoutAScript) {
  temp_dir dir;
  scripted_console c("db\n\n");
  conversion_state state;
  // The empty folder answer is valid input that means no folder. The pass is abandoned before the
  // script is opened, so no file is created.
  EXPECT_EQ(database_definition(c.io, unavailable(), &state), pass_result::abandoned);
  EXPECT_EQ(c.out.str(), "\x1b[K Adatbázis neve: " + folder_line +
                             "\x1b[K Forrásmappa:  Nincs kiválasztott mappa...\n");

  // A cancelled dialog, unlike an unavailable one, does not fall back to the console question, so
  // the input needs no line for it.
  scripted_console dialog("db\n");
  conversion_state cancelled;
  auto cancel = [](const std::string&) {
    return folder_choice{folder_choice::cancelled, ""};
  };
  EXPECT_EQ(database_definition(dialog.io, cancel, &cancelled), pass_result::abandoned);
  EXPECT_EQ(dialog.out.str(), "\x1b[K Adatbázis neve: " + folder_line +
                                  " Nincs kiválasztott mappa...\n");
}

TEST(DatabaseDefinition, UnwritableFolderIsReportedWithItsPath) {
  temp_dir dir;
  testing::fake_disk disk;
  // The folder itself exists and can be read; the failure comes from the disk handed to the
  // conversion state, when the script is created.
  disk.create_error = std::make_error_code(std::errc::permission_denied);
  scripted_console c("db\n");
  conversion_state state(disk);
  EXPECT_EQ(database_definition(c.io, choosing(dir.path()), &state), pass_result::failed);
  // The script is opened before the sources are listed, so the error follows the folder line
  // directly and no further question is asked. The message names the script's final path.
  EXPECT_EQ(c.out.str(), "\x1b[K Adatbázis neve: " + folder_line + " Hiba: " +
                             dir.path() + platform_separator +
                             "db.sql nem hozható létre (nincs hozzá jogosultság)\n");
}

}  // namespace
}  // namespace vornal
