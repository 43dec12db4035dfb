/*
 * Tests the name rules, the folder listings, the warnings and the header of the script against
 * real files in temporary folders. The listing tests mix names that must be taken with near
 * misses, and compare the whole sorted result, so an extra file fails as well as a lost one.
 * Messages are compared word for word, so a changed text must be changed here too. The script
 * tests write a header through script_file and read the file back, or ask is_own_script about it.
 */
#include "script/setup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/test_support.h"

namespace vornal {
namespace {

using testing::temp_dir;
using testing::write_file;

TEST(DatabaseName, RejectsNamesThatLeaveTheFolderOrThatMariaDBRefuses) {
  EXPECT_TRUE(valid_database_name("iskola"));
  EXPECT_TRUE(valid_database_name("Iskola 2024.txt"));
  // Exactly 64 characters, the longest name accepted; the list below holds one of 65.
  EXPECT_TRUE(valid_database_name(std::string(32, 'x') + std::string(32, 'y')));
  // 65 bytes but 64 characters, since "ő" takes two bytes in UTF-8: the limit counts code points.
  EXPECT_TRUE(valid_database_name("ő" + std::string(63, 'x')));
  // The length 10 is given because a string built from the literal alone would end at the NUL,
  // leaving the valid name "jegy.txt". The last entries are a C1 control in valid UTF-8, a
  // character beyond the Basic Multilingual Plane, and a byte that is not UTF-8.
  for (const std::string& name :
       {std::string(""), std::string("a/b"), std::string("..\\x"),
        std::string("iskola "), std::string(65, 'x'), std::string("jegy.txt\0x", 10),
        std::string("a\tb"), std::string("a\x1b[31m"), std::string("a\x7f"),
        std::string("a\xC2\x85"), std::string("iskola😀"), std::string("\xE9v")}) {
    EXPECT_FALSE(valid_database_name(name)) << name;
  }
}

TEST(DatabaseName, WindowsFileNamesHaveNoDeviceNamesAndNoReservedCharacters) {
  // Near misses: a device name with more letters or digits, the number 0, which is not reserved,
  // and "a.con", where the device name stands after the dot.
  for (const char* name : {"iskola", "con2", "CONSOLE", "lpt10", "com0", "nulla", "a.con",
                           "Érettségi 2024", "com1x.b"}) {
    EXPECT_TRUE(windows_file_name(name)) << name;
  }
  // A device name is refused before an extension too, and "con." leaves "CON" in front of its dot.
  for (const char* name : {"CON", "con", "Prn", "aux", "NUL", "com1", "COM9", "lpt1", "LPT9",
                           "nul.tar", "con.", "a<b", "a>b", "c:", "\"idézet\"", "a|b",
                           "mi?", "*"}) {
    EXPECT_FALSE(windows_file_name(name)) << name;
  }
}

TEST(Sources, RegularTxtFilesSortedByName) {
  temp_dir dir;
  for (const char* name : {"b.txt", "a.txt.bak", "C.txt", "adat.TXT", "Á.txt",
                           "jegyzet.md", "db.sql"}) {
    write_file(dir / name, "x\n");
  }
  // A folder whose name passes the test for ".txt", so that only the check for a regular file
  // keeps it out.
  std::filesystem::create_directory(dir / "mappa.txt");
  std::vector<std::string> names;
  std::string err;
  ASSERT_TRUE(list_sources(dir.path(), {"db.sql"}, &names, &err)) << err;
  // Byte order puts capitals before small letters, and "Á", whose first byte is above ASCII, after
  // both.
  EXPECT_EQ(names,
            (std::vector<std::string>{"C.txt", "a.txt.bak", "adat.TXT", "b.txt", "Á.txt"}));
}

TEST(Sources, SpreadsheetFilesBesideTheTablesAreNamedAndHowTheyBecomeSources) {
  temp_dir dir;
  // Besides the two files to be found: "adat.txt.csv" holds ".txt" and so is a source, "x.csvx"
  // has a longer ending, and "csv" is too short to have one.
  for (const char* name : {"b.csv", "A.TSV", "adat.txt", "adat.txt.csv", "x.csvx", "jegy.md",
                           "csv"}) {
    write_file(dir / name, "x\n");
  }
  std::filesystem::create_directory(dir / "mappa.csv");
  std::vector<std::string> names;
  std::string err;
  ASSERT_TRUE(list_other_tables(dir.path(), &names, &err)) << err;
  EXPECT_EQ(names, (std::vector<std::string>{"A.TSV", "b.csv"}));
  EXPECT_EQ(texts(other_table_warnings(names)),
            (std::vector<std::string>{
                "a(z) A.TSV nem forrásállomány, a program nem olvassa be: ha táblaként kell, "
                "nevezze át „.txt” végűre (A.txt).",
                "a(z) b.csv nem forrásállomány, a program nem olvassa be: ha táblaként kell, "
                "nevezze át „.txt” végűre (b.txt)."}));
  EXPECT_EQ(no_source_message({}),
            " Nincs forrásállomány: a mappában nincs „.txt” nevű fájl, a szkript nem készült "
            "el.");
  // Uses the names listed above, so the order in the message is the sorted one.
  EXPECT_EQ(no_source_message(names),
            " Nincs forrásállomány: a mappában nincs „.txt” nevű fájl, csak „.csv” vagy „.tsv” "
            "(A.TSV, b.csv), ezeket a program nem olvassa be: nevezze át őket „.txt” végűre. A "
            "szkript nem készült el.");
}

TEST(Sources, TheScriptIsNeverASource) {
  temp_dir dir;
  write_file(dir / "a.txt", "x\n");
  // The name holds ".txt", so without the exclusion the script would be read as a table.
  write_file(dir / "napló.txt.sql", "x\n");
  std::vector<std::string> names;
  std::string err;
  ASSERT_TRUE(list_sources(dir.path(), {"napló.txt.sql"}, &names, &err));
  EXPECT_EQ(names, std::vector<std::string>{"a.txt"});
}

TEST(Sources, TableNameIsTheFileNameUpToItsFirstPoint) {
  EXPECT_EQ(table_name_of("tanulo.txt"), "tanulo");
  EXPECT_EQ(table_name_of("osztaly.2024.txt"), "osztaly");
  // The first point is at position 0, which leaves an empty table name.
  EXPECT_EQ(table_name_of(".txt"), "");
  EXPECT_EQ(file_name_of("/a/b/c.sql"), "c.sql");
  EXPECT_EQ(file_name_of("C:\\a\\c.sql"), "c.sql");
  EXPECT_TRUE(names_file("osztaly.2024", "osztaly.2024.txt"));
  // The answer must give the whole file name before ".txt", although the table made from this file
  // is called "osztaly".
  EXPECT_FALSE(names_file("osztaly", "osztaly.2024.txt"));
}

TEST(Sources, TxtInAnyLetterCaseIsASource) {
  temp_dir dir;
  for (const char* name : {"ELTUNT.TXT", "KUTYA.TXT", "adat.txt", "Jegy.Txt.bak", "x.md",
                           "db.TXT.sql"}) {
    write_file(dir / name, "x\n");
  }
  std::filesystem::create_directory(dir / "MAPPA.TXT");
  std::vector<std::string> names;
  std::string err;
  ASSERT_TRUE(list_sources(dir.path(), {"db.TXT.sql"}, &names, &err)) << err;
  // "adat.txt" comes last because small letters follow capitals in byte order; the excluded script
  // and the folder are missing.
  EXPECT_EQ(names,
            (std::vector<std::string>{"ELTUNT.TXT", "Jegy.Txt.bak", "KUTYA.TXT", "adat.txt"}));
}

TEST(Sources, ATableNameAnswerNamesItsFileInAnyLetterCaseOfTxt) {
  // Letter case is free in the ending but not in the name before it: "adat" does not name
  // "ADAT.TXT". An answer that already carries ".txt" names only a file with a second one.
  const struct {
    std::string answer, entry;
    bool names;
  } cases[] = {
      {"adat", "adat.txt", true},       {"adat", "adat.TXT", true},
      {"ADAT", "ADAT.Txt", true},       {"adat", "ADAT.TXT", false},
      {"adat.txt", "adat.txt", false},  {"adat", "adat.txt.bak", false},
      {"adat.TXT", "adat.TXT.txt", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(names_file(c.answer, c.entry), c.names) << c.answer << " / " << c.entry;
    // table_answer is the inverse only where the pair matches: for "ADAT.TXT" it gives "ADAT", not
    // the "adat" of the table.
    if (c.names) {
      EXPECT_EQ(table_answer(c.entry), c.answer) << c.entry;
    }
  }
  EXPECT_EQ(table_answer("adat.txt.bak"), std::nullopt);
}

TEST(DatabaseWarnings, NamesTheServerAlreadyHolds) {
  // Both texts begin with the closing backtick, because the loop puts the name as typed, with its
  // own letter case, in front of them.
  const std::string own = "` a szerver saját adatbázisának neve, a MariaDB nem fogadja el a "
                          "szkriptet; adjon más nevet az adatbázisnak.";
  const std::string xampp = "` nevű adatbázist az XAMPP már a telepítéskor létrehozza, ezért "
                            "ott a MariaDB nem fogadja el a szkriptet; adjon más nevet az "
                            "adatbázisnak.";
  const struct {
    std::string name;
    std::string warning;  // after the quoted name; "" for none
  } cases[] = {
      {"mysql", own}, {"MySQL", own}, {"information_schema", own},
      {"INFORMATION_SCHEMA", own}, {"performance_schema", own}, {"sys", own},
      {"Sys", own}, {"test", xampp}, {"Test", xampp},
      {"iskola", ""}, {"mysql2", ""}, {"sys_", ""}, {"information", ""},
      {"test2", ""}, {"teszt", ""}, {"tests", ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> expected;
    if (!c.warning.empty()) expected.push_back("a(z) `" + c.name + c.warning);
    EXPECT_EQ(texts(database_warnings(c.name)), expected) << c.name;
  }
}

TEST(DatabaseHeader, CharacterSetModeThenTheQuotedDatabase) {
  temp_dir dir;
  script_file fki;
  std::string err;
  // A backtick in the name shows where it is quoted: it is doubled in the SQL, but stays single in
  // the file name.
  ASSERT_TRUE(fki.open(dir.path() + "/", "a`b", &err)) << err;
  write_database_header(fki, "a`b");
  ASSERT_TRUE(fki.close(&err)) << err;
  // COMMIT is not part of the header; it comes from the script_file, which has been closed by now.
  EXPECT_EQ(testing::read_file(dir / "a`b.sql"),
            "SET NAMES utf8mb4;\n"
            "SET SESSION sql_mode = TRIM(BOTH ',' FROM CONCAT(REPLACE(REPLACE(REPLACE(REPLACE("
            "REPLACE(REPLACE(REPLACE(REPLACE(CONCAT(',', @@SESSION.sql_mode, ','), "
            "',ANSI_QUOTES,', ','), ',NO_BACKSLASH_ESCAPES,', ','), ',ANSI,', ','), ',DB2,', "
            "','), ',MAXDB,', ','), ',MSSQL,', ','), ',ORACLE,', ','), ',POSTGRESQL,', ','), "
            "'NO_AUTO_VALUE_ON_ZERO,STRICT_ALL_TABLES'));\n"
            "CREATE DATABASE `a``b`;\nUSE `a``b`;\nCOMMIT;\n");
}

// A script of an earlier pass is told by its first lines, with the line
// ends of either platform; a table that only mentions them is a table.
TEST(OwnScript, AnEarlierScriptIsToldByItsFirstLinesAndWarned) {
  temp_dir dir;
  script_file fki;
  std::string err;
  // The database name holds ".txt", so its script "x.txt.sql" would be listed as a source.
  ASSERT_TRUE(fki.open(dir.path() + "/", "x.txt", &err)) << err;
  write_database_header(fki, "x.txt");
  ASSERT_TRUE(fki.close(&err)) << err;
  // The line ends are written out, so the Windows form is tested on every platform.
  const std::string header = "SET NAMES utf8mb4;\r\n" + session_mode_statement() + "\r\n";
  write_file(dir / "windows.txt.sql", header + "CREATE DATABASE `windows.txt`;\r\n");
  // An earlier version's script set fewer modes.
  std::string older = "SET NAMES utf8mb4;\n" + session_mode_statement() + "\n";
  // Only the end of the mode list is cut, behind the part that is_own_script compares.
  older.replace(older.find(",STRICT_ALL_TABLES"), std::string(",STRICT_ALL_TABLES").size(), "");
  write_file(dir / "regi.txt.sql", older + "CREATE DATABASE `regi.txt`;\n");
  write_file(dir / "adat.txt", "a\n1\n");
  // The statement is there, but on the second line, so the file does not begin as a script.
  write_file(dir / "utasitas.txt", "sor\nSET NAMES utf8mb4;\n");
  // The first statement alone is not enough, as the mode must follow it.
  write_file(dir / "rovid.txt", "SET NAMES utf8mb4;\n");
  write_file(dir / "ures.txt", "");
  for (const char* name : {"x.txt.sql", "windows.txt.sql", "regi.txt.sql"}) {
    EXPECT_TRUE(is_own_script(dir / name)) << name;
  }
  // "nincs.txt" was never written: a file that cannot be opened is not a script.
  for (const char* name : {"adat.txt", "utasitas.txt", "rovid.txt", "ures.txt", "nincs.txt"}) {
    EXPECT_FALSE(is_own_script(dir / name)) << name;
  }
  EXPECT_EQ(texts(own_script_warnings(dir.path() + "/", {"adat.txt", "rovid.txt", "x.txt.sql"})),
            std::vector<std::string>{
                "a(z) x.txt.sql a program egy korábbi szkriptje, nem tábla: ha nem akarja "
                "táblaként konvertálni, nevezze át (a nevében ne legyen „.txt”), vagy tegye "
                "másik mappába."});
}

}  // namespace
}  // namespace vornal
