/*
 * Runs whole passes of the dialogue over temporary folders and checks both what the console shows
 * and what the script holds. A typical test writes source files, feeds typed answers through
 * convert, compares the output with a transcript put together from the testing::transcript pieces,
 * and then reads db.sql back. Answers are matched to prompts by position, so a test must supply
 * its lines in the order the dialogue asks for them. Thread count and part size outlive a single
 * run, so the tests that change them set them back to 0. A custom stream buffer serves the case
 * where a file must change while a prompt waits.
 */
#include "console/table_dialogue.h"

#include "console/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <streambuf>

#include "console/pass.h"
#include "script/inserts.h"
#include "script/setup.h"
#include "script/writer.h"
#include "source/reader.h"
#include "util/disk.h"
#include "util/file.h"
#include "util/parallel.h"
#include "tests/test_support.h"

namespace vornal {
namespace {

namespace t = testing::transcript;
using testing::read_file;
using testing::run_dialogue;
using testing::temp_dir;
using testing::write_file;

// Runs one pass over `folder` with the answers after the setup's.
testing::dialogue_run convert(const temp_dir& folder, const std::string& answers) {
  // The fixed first line names the database, which is why the tests find their script as db.sql.
  // The answers go on with the number of tables that get a generated key and their names, an "i"
  // that ends the setup, the prompts of each table, the relationships question and the offer of
  // another pass. A prompt added or dropped shifts the lines after it.
  return run_dialogue("db\n" + answers, folder.path());
}

// The file osztaly.2024.txt becomes the table osztaly, while the setup answer names the file by
// everything before ".txt". Both forms occur below, and mixing them up would leave the table
// without its generated key.
TEST(TableDefinition, GeneratedKeyFieldNumbersTheRecords) {
  temp_dir dir;
  std::string text = "nev\n";
  // The longest of these names has four characters, but Ádám takes six bytes in UTF-8. The
  // expected VARCHAR(4) therefore checks that widths count characters.
  for (const char* name : {"Ádám", "Béla", "Cili", "Dóra", "Elek", "Feri", "Gizi",
                           "Hédi", "Ida"}) {
    text += std::string(name) + "\n";
  }
  write_file(dir / "osztaly.2024.txt", text);
  // The answers ask for one table with a generated key, name it, and give sorszám as the name of
  // the key field. No key count follows, because a table with a generated key is not asked for
  // one.
  testing::dialogue_run run = convert(dir, "1\nosztaly.2024\ni\nsorszám\nn\nn\n");
  // The generated field comes first in the summary, and its type is INT(2) although the nine
  // numbers have one digit each.
  EXPECT_EQ(run.output,
            t::banner() + t::setup({"osztaly.2024.txt"}, t::table_name_prompt(1, 1), {"osztaly.2024"}) +
                t::table_start("OSZTALY") + t::generated_key_prompt() +
                t::summary("OSZTALY", "sorszám,nev", {"INT(2)", "VARCHAR(4)"}) +
                t::relations_question() + t::done(dir / "db.sql", 1, 9) + t::again_question());
  // The primary key is added before the column is made AUTO_INCREMENT, since MariaDB takes
  // AUTO_INCREMENT only on a column that is already a key. Swapping the two ALTER statements would
  // make the script fail to load.
  EXPECT_EQ(read_file(dir / "db.sql"),
            "SET NAMES utf8mb4;\n" +
            session_mode_statement() + "\n"
            "CREATE DATABASE `db`;\n"
            "USE `db`;\n"
            "CREATE TABLE `osztaly` (\n"
            "`sorszám` INT(2),\n"
            "`nev` VARCHAR(4) COLLATE utf8mb4_hungarian_ci DEFAULT NULL\n"
            ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;\n"
            "INSERT INTO `osztaly` (`sorszám`,`nev`) VALUES\n"
            "(1,\"Ádám\"),\n(2,\"Béla\"),\n(3,\"Cili\"),\n(4,\"Dóra\"),\n(5,\"Elek\"),\n"
            "(6,\"Feri\"),\n(7,\"Gizi\"),\n(8,\"Hédi\"),\n(9,\"Ida\");\n"
            "ALTER TABLE `osztaly`\n"
            "ADD PRIMARY KEY (`sorszám`);\n"
            "ALTER TABLE `osztaly`\n"
            "MODIFY `sorszám` INT(2) NOT NULL AUTO_INCREMENT;\n"
            "COMMIT;\n");
}

// A file that holds nothing but its header is still a table: the pass completes, asks for its keys
// and counts 0 records.
TEST(TableDefinition, TableWithoutRecordsHasNoInsert) {
  temp_dir dir;
  write_file(dir / "ures.txt", "azon\tnév\r\n");
  testing::dialogue_run run = convert(dir, "0\ni\n0\nn\nn\n");
  // With no values to measure, both fields are typed VARCHAR(255), and no field is proposed as a
  // key.
  EXPECT_EQ(run.output,
            t::banner() + t::setup({"ures.txt"}, "") + t::table_start("URES") +
                t::summary("URES", "azon,név", {"VARCHAR(255)", "VARCHAR(255)"}) +
                t::key_count_prompt({}) + t::relations_question() +
                t::done(dir / "db.sql", 1, 0) + t::again_question());
  // CREATE TABLE is followed directly by COMMIT. An INSERT with an empty VALUES list would be a
  // syntax error, so the statement has to be left out altogether.
  EXPECT_EQ(read_file(dir / "db.sql"),
            "SET NAMES utf8mb4;\n" + session_mode_statement() + "\nCREATE DATABASE `db`;\nUSE `db`;\n"
            "CREATE TABLE `ures` (\n"
            "`azon` VARCHAR(255) COLLATE utf8mb4_hungarian_ci DEFAULT NULL,\n"
            "`név` VARCHAR(255) COLLATE utf8mb4_hungarian_ci DEFAULT NULL\n"
            ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;\n"
            "COMMIT;\n");
}

// The refusals here do not stop the pass: the script is still written, but the closing line is the
// one that says it will not load as it is.
TEST(TableDefinition, WarnsOfWhatMariaDBWillRefuse) {
  temp_dir dir;
  // Each part of this file breaks one rule. The name ".txt" leaves an empty table name, the second
  // field ends in a space, the fourth is empty, and the fifth has 65 characters where 64 are
  // allowed. In the last column 2023.02.30 and 2023.13.01 have the form of a date but are no days
  // of the calendar.
  write_file(dir / ".txt",
             "id\tnév \tnév\t\t" + std::string(65, 'h') + "\tdátum\n"
             "1\ta\tb\tc\td\t2023.05.01\n"
             "x\ta\tb\tc\td\t2023.02.30\n"
             "y\ta\tb\tc\td\t2023.13.01\n");
  testing::dialogue_run run = convert(dir, "0\ni\n0\nn\nn\n");
  const std::string refused = ", a MariaDB nem fogadja el.\n";
  // Warnings come in a fixed order: the table name, the fields from left to right, then the values
  // that do not fit their type. The dátum column stays DATE in spite of its two bad values, and
  // the first of them is quoted in the warning. "név " and "név" are not reported as a repeated
  // name.
  EXPECT_EQ(run.output,
            t::banner() + t::setup({".txt"}, "") + t::table_start("") +
                t::summary("", "id,név ,név,," + std::string(65, 'h') + ",dátum",
                           {"VARCHAR(1)", "VARCHAR(1)", "VARCHAR(1)", "VARCHAR(1)",
                            "VARCHAR(1)", "DATE"}) +
                " Figyelem: a tábla neve üres" + refused +
                " Figyelem: a(z) `név ` mező neve szóközre végződik" + refused +
                " Figyelem: a(z) 4. mező neve üres" + refused +
                " Figyelem: a(z) `" + std::string(65, 'h') +
                "` mező neve hosszabb 64 karakternél" + refused +
                " Figyelem: a(z) `dátum` mező 2 értéke nem illik a(z) DATE típushoz "
                "(az első: \"2023.02.30\"), a MariaDB nem fogadja el a szkriptet.\n" +
                t::key_count_prompt({"id"}) + t::relations_question() +
                t::done_refused(dir / "db.sql", 1, 3) + t::again_question());
}

// The summary's line of a table whose values were read from Excel's quotes.
std::string excel_quotes_line(const std::string& upper) {
  // The sentence is spelled out here and not taken from the converter's constant, so a change of
  // the wording there shows up as a failing test.
  return " \x1b[32m" + upper +
         "\x1b[0m idézőjelei: \x1b[33mExcel szerint olvasva (a \"\" egy idézőjel, az "
         "idézőjeles értékben sortörés is lehet)\x1b[0m\n";
}

TEST(TableDefinition, SemicolonsAreSaidOnceAndTheirQuotesTakenOff) {
  temp_dir dir;
  // The file opens with a UTF-8 byte order mark, which must not become part of the first field
  // name. The last value holds a semicolon and doubled quotes inside its quotes: "a;b ""c""" reads
  // as a;b "c", which is seven characters and gives VARCHAR(7).
  write_file(dir / "enekes.txt", "\xEF\xBB\xBFid;nev;\"megj\"\r\n1;Kiss;\"a;b \"\"c\"\"\"\r\n");
  testing::dialogue_run run = convert(dir, "0\ni\n0\nn\nn\n");
  // The separator line comes before the quotes line, and each appears once for the table, however
  // many values were quoted. The id column, whose single value is 1, is typed BOOLEAN and is not
  // proposed as a key.
  EXPECT_EQ(run.output,
            t::banner() + t::setup({"enekes.txt"}, "", {"enekes"}) + t::table_start("ENEKES") +
                t::summary("ENEKES", "id,nev,megj", {"BOOLEAN", "VARCHAR(4)", "VARCHAR(7)"}) +
                " \x1b[32mENEKES\x1b[0m elválasztója: \x1b[33mpontosvessző (;)\x1b[0m\n" +
                excel_quotes_line("ENEKES") + t::key_count_prompt({}) + t::relations_question() +
                t::done(dir / "db.sql", 1, 1) + t::again_question());
  // The quotes around the value are gone, while the ones that belong to it are escaped with a
  // backslash for the SQL string.
  EXPECT_NE(read_file(dir / "db.sql").find("(1,\"Kiss\",\"a;b \\\"c\\\"\");"), std::string::npos)
      << read_file(dir / "db.sql");
}

TEST(TableDefinition, TablesSavedBySpreadsheetsArriveAsTheyHeldThem) {
  const std::string vesszo = " \x1b[32mTELEPULES\x1b[0m elválasztója: \x1b[33mvessző (,)\x1b[0m\n";
  const struct {
    // Each case pairs the bytes of a file with the summary and the rows expected from it. Line
    // ends inside quotes are kept and counted in the width: the last MEGJ value is 8 + 2 + 11 = 21
    // characters because its CRLF counts as two. An empty last value becomes NULL. In
    // telepules.txt the quotes protect only a comma, and the summary then has no quotes line. In
    // osztaly.txt the space after each tab stays in names and values.
    const char* file;
    std::string bytes;
    std::string upper, fields;
    std::vector<std::string> types;
    std::string after_summary;  // the summary's further lines and the warnings
    std::string key_type;       // of the first field, the key
    size_t records;
    std::string rows;  // in the script
  } cases[] = {
      {"konyv.txt",
       "id\tcim\tszerzo\r\n1\t\"a \"\"kötelező\"\" első kötete\"\tKiss\r\n"
       "2\tTüskevár\tFekete\r\n",
       "KONYV", "id,cim,szerzo", {"INT(1)", "VARCHAR(24)", "VARCHAR(6)"},
       excel_quotes_line("KONYV"), "INT(1)", 2,
       "(1,\"a \\\"kötelező\\\" első kötete\",\"Kiss\"),\n(2,\"Tüskevár\",\"Fekete\");"},
      {"lakcim.txt",
       "id\tnev\tcim\ttelefon\r\n1\tKiss Anna\t\"Kossuth tér 1.\nBudapest\"\t+36 30 123 4567\r\n"
       "2\tNagy Béla\tFő u. 2.\t+36 1 234 5678\r\n"
       "3\tTóth Éva\t\"Petőfi u. 3.\n2. em. 4.\nGyőr\"\t\r\n4\tSzabó Ede\tRév u. 4.\t\r\n",
       "LAKCIM", "id,nev,cim,telefon", {"INT(1)", "VARCHAR(9)", "VARCHAR(27)", "VARCHAR(15)"},
       excel_quotes_line("LAKCIM"), "INT(1)", 4,
       "(1,\"Kiss Anna\",\"Kossuth tér 1.\\nBudapest\",\"+36 30 123 4567\"),\n"
       "(2,\"Nagy Béla\",\"Fő u. 2.\",\"+36 1 234 5678\"),\n"
       "(3,\"Tóth Éva\",\"Petőfi u. 3.\\n2. em. 4.\\nGyőr\",NULL),\n"
       "(4,\"Szabó Ede\",\"Rév u. 4.\",NULL);"},
      {"telepules.txt",
       "id,nev,varmegye\n1,Almásfüzitő,Komárom-Esztergom\n2,\"Budapest, XI. kerület\",\n",
       "TELEPULES", "id,nev,varmegye", {"INT(1)", "VARCHAR(21)", "VARCHAR(17)"}, vesszo,
       "INT(1)", 2,
       "(1,\"Almásfüzitő\",\"Komárom-Esztergom\"),\n(2,\"Budapest, XI. kerület\",NULL);"},
      {"megj.txt", "id;nev;megj\r\n1;Kiss;\"első sor\r\nmásodik sor\"\r\n2;Nagy;\r\n",
       "MEGJ", "id,nev,megj", {"INT(1)", "VARCHAR(4)", "VARCHAR(21)"},
       " \x1b[32mMEGJ\x1b[0m elválasztója: \x1b[33mpontosvessző (;)\x1b[0m\n" +
           excel_quotes_line("MEGJ"),
       "INT(1)", 2, "(1,\"Kiss\",\"első sor\\r\\nmásodik sor\"),\n(2,\"Nagy\",NULL);"},
      {"osztaly.txt", "id\t nev\t osztaly\n1\t Kiss\t 10.A\n2\t Nagy\t 9.B\n", "OSZTALY",
       "id, nev, osztaly", {"INT(1)", "VARCHAR(5)", "VARCHAR(5)"},
       " Figyelem: a(z) `osztaly` tábla mezőnevei az első kivételével szóközzel kezdődnek (a "
       "fájlban minden tabulátor után szóköz áll): a szóköz a mezők nevének és az értékeknek "
       "is része marad.\n",
       "INT(1)", 2, "(1,\" Kiss\",\" 10.A\"),\n(2,\" Nagy\",\" 9.B\");"},
  };
  for (const auto& c : cases) {
    temp_dir dir;
    write_file(dir / c.file, c.bytes);
    // The answers fit all the cases because each file has one table with id as its sole proposed
    // key: a key count of 1 then takes that field without asking for its name.
    testing::dialogue_run run = convert(dir, "0\ni\n1\nn\nn\n");
    EXPECT_EQ(run.output,
              t::banner() + t::setup({c.file}, "") + t::table_start(c.upper) +
                  t::summary(c.upper, c.fields, c.types) + c.after_summary +
                  t::key_count_prompt({"id"}) + t::automatic_key("id", c.key_type) +
                  t::relations_question() + t::done(dir / "db.sql", 1, c.records) +
                  t::again_question())
        << c.file;
    // Rows are looked up as one joined piece up to the semicolon, so a record that was split at a
    // quoted line end, or an extra one between them, would not match.
    EXPECT_NE(read_file(dir / "db.sql").find(c.rows), std::string::npos)
        << c.file << "\n" << read_file(dir / "db.sql");
  }
}

// The answer decides whether the first line counts as data. "i" renames the fields to mezo1, mezo2
// and mezo3 and gives two records. "n" keeps 1, Kőváros and Gyimes u. 83. as field names and
// leaves one record.
TEST(TableDefinition, AFirstLineThatLooksLikeARecordIsAskedAbout) {
  const std::string question =
      " A(z) hely.txt első sora (1, Kőváros, Gyimes u. 83.) adatnak látszik, nem "
      "mezőneveknek.\n\x1b[K Adat az első sor (a mezők neve ekkor mezo1, mezo2, ...)? (i/n) ";
  const struct {
    const char* answer;
    const char* fields;
    size_t records;
  } cases[] = {
      {"i", "mezo1,mezo2,mezo3", 2},
      {"n", "1,Kőváros,Gyimes u. 83.", 1},
  };
  for (const auto& c : cases) {
    temp_dir dir;
    write_file(dir / "hely.txt", "1\tKőváros\tGyimes u. 83.\n2\tÉrd\tFő u. 1.\n");
    // The answer about the first line stands between the setup's answers and the key count,
    // because the field names must be settled before keys can be chosen from them.
    testing::dialogue_run run = convert(dir, "0\ni\n" + std::string(c.answer) + "\n0\nn\nn\n");
    // Heading, question and separator are searched for as one string, so the question has to come
    // right after the table's heading and before its summary.
    EXPECT_NE(run.output.find(t::table_start("HELY") + question + t::separator),
              std::string::npos)
        << testing::plain(run.output);
    EXPECT_NE(run.output.find(std::string("adatmezői..: \x1b[33m") + c.fields),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(t::done(dir / "db.sql", 1, c.records)), std::string::npos)
        << run.output;
  }
}

// A number over an integer column that the integer type would not take as
// written (a plus sign, a fraction) is a value too.
TEST(TableDefinition, AFirstLineOfSignedOrFractionalNumbersIsAskedAbout) {
  temp_dir dir;
  write_file(dir / "mert.txt", "+5\t1,5\n12\t3\n");
  // The third "i" accepts the first line as data. The file is split at tabs, so the comma in 1,5
  // is a decimal comma and does not separate values.
  testing::dialogue_run run = convert(dir, "0\ni\ni\n0\nn\nn\n");
  EXPECT_NE(run.output.find(" A(z) mert.txt első sora (+5, 1,5) adatnak látszik, nem "
                            "mezőneveknek.\n"),
            std::string::npos)
      << testing::plain(run.output);
  // Both lines count towards the types: 12 needs two digits, and 1,5 needs two digits with one
  // after the comma, which gives DECIMAL(2,1).
  EXPECT_NE(run.output.find(t::summary("MERT", "mezo1,mezo2", {"INT(2)", "DECIMAL(2,1)"})),
            std::string::npos)
      << testing::plain(run.output);
  EXPECT_NE(run.output.find(t::done(dir / "db.sql", 1, 2)), std::string::npos) << run.output;
}

// A .csv file is never converted, but it is named so that the user can rename it. The first part
// has a table beside it and completes, the second has nothing else to convert and fails.
TEST(TableDefinition, SpreadsheetFilesAreNamedBesideATableAndInPlaceOfOne) {
  const std::string warning =
      " Figyelem: a(z) ules.csv nem forrásállomány, a program nem olvassa be: ha táblaként "
      "kell, nevezze át „.txt” végűre (ules.txt).\n";
  {
    temp_dir dir;
    write_file(dir / "ules.csv", "id;nev\r\n1;Kiss\r\n");
    write_file(dir / "tanulo.txt", "id\tnev\n1\tKiss\n2\tNagy\n3\tTóth\n");
    testing::dialogue_run run = convert(dir, "0\ni\n1\nn\nn\n");
    std::string setup = t::setup({"tanulo.txt"}, "");
    // The warning belongs to the setup phase, so it is put into the expected setup text just
    // before its first separator line.
    setup.insert(setup.find(t::separator), warning);
    EXPECT_EQ(run.output, t::banner() + setup + t::table_start("TANULO") +
                              t::summary("TANULO", "id,nev", {"INT(1)", "VARCHAR(4)"}) +
                              t::key_count_prompt({"id"}) + t::automatic_key("id", "INT(1)") +
                              t::relations_question() + t::done(dir / "db.sql", 1, 3) +
                              t::again_question());
  }
  temp_dir dir;
  write_file(dir / "ules.csv", "id;nev\r\n1;Kiss\r\n");
  // With no table to convert there is no key count and no relationships question. The "n" after
  // the setup answers the offer of another pass.
  testing::dialogue_run run = convert(dir, "0\ni\nn\n");
  std::string setup = t::setup({}, "");
  setup.insert(setup.find(t::separator), warning);
  EXPECT_EQ(run.output, t::banner() + setup +
                            " Nincs forrásállomány: a mappában nincs „.txt” nevű fájl, csak "
                            "„.csv” vagy „.tsv” (ules.csv), ezeket a program nem olvassa be: "
                            "nevezze át őket „.txt” végűre. A szkript nem készült el.\n" +
                            t::again_question());
  // The script is opened during the setup, before it is known that there is nothing to convert.
  // The folder must hold just the .csv file afterwards, with neither db.sql nor a temporary file
  // left in it.
  EXPECT_EQ(testing::folder_entries(dir.path()), std::vector<std::string>{"ules.csv"});
}

TEST(TableDefinition, AFolderWithoutSourcesLeavesNoScript) {
  temp_dir dir;
  write_file(dir / "jegyzet.md", "x\n");
  testing::dialogue_run run = convert(dir, "0\ni\nn\n");
  // Unlike a .csv file, a file of another kind such as jegyzet.md is not mentioned, and the
  // message is the plain one.
  EXPECT_EQ(run.output, t::banner() + t::setup({}, "") +
                            " Nincs forrásállomány: a mappában nincs „.txt” nevű fájl, a szkript "
                            "nem készült el.\n" +
                            t::again_question());
  EXPECT_FALSE(std::filesystem::exists(dir / "db.sql"));
  // A pass that produced no script makes the program exit with 1, even though the user ended it
  // normally with "n".
  EXPECT_EQ(run.exit_code, 1);
}

TEST(TableDefinition, ExtraValuesAreWarnedAfterTheSummary) {
  temp_dir dir;
  write_file(dir / "adat.txt", "a\tb\n1\t2\t\n3\t4\t5\n6\n7\t8\t9\t10\n");
  testing::dialogue_run run = convert(dir, "0\ni\n0\nn\nn\n");
  EXPECT_EQ(run.output,
            t::banner() + t::setup({"adat.txt"}, "", {"adat"}) + t::table_start("ADAT") +
                t::summary("ADAT", "a,b", {"INT(1)", "VARCHAR(2)"}) +
                " Figyelem: a(z) `adat` tábla 2 rekordjában több érték van, mint ahány "
                "mezőnév (az első: 3. sor); a fölös értékek nem kerülnek a szkriptbe.\n" +
                t::key_count_prompt({}) + t::relations_question() +
                t::done(dir / "db.sql", 1, 4) + t::again_question());
  // The values beyond the two fields are dropped and the missing one becomes NULL, so no record is
  // lost: the closing line still counts four.
  EXPECT_NE(read_file(dir / "db.sql").find("(3,\"4\"),\n(6,NULL),\n(7,\"8\");"),
            std::string::npos);
}

TEST(TableDefinition, AnEncodingTheDetectorMissedIsNamed) {
  temp_dir dir;
  // The byte F5 is õ in windows-1252 and ő in windows-1250, while E9 is é in both. The one letter
  // in Győr is thus what tells the two encodings apart.
  write_file(dir / "varos.txt", "n\xE9v\nGy\xF5r\n");  // windows-1250
  testing::dialogue_run run = convert(dir, "0\ni\n0\nn\nn\n");
  EXPECT_EQ(run.output,
            t::banner() + t::setup({"varos.txt"}, "", {"varos"}) + t::table_start("VAROS") +
                t::summary("VAROS", "név", {"VARCHAR(4)"}) +
                " Figyelem: a(z) varos.txt kódolását a felismerő WINDOWS-1252 kódolásúnak "
                "vélte, de a szöveg WINDOWS-1250 kódolásban értelmes (õ helyett ő), ezért "
                "abban olvastam be.\n" +
                t::key_count_prompt({}) + t::relations_question() +
                t::done(dir / "db.sql", 1, 1) + t::again_question());
  // The script is UTF-8 whatever the source was, so the name must arrive with the right letter and
  // not as Gyõr.
  EXPECT_NE(read_file(dir / "db.sql").find("(\"Győr\");"), std::string::npos);
}

// File names and field names are text from outside the program. Printed raw, an escape sequence in
// them would act on the terminal: one here clears the screen, another sets the window title.
TEST(TableDefinition, ControlCharactersFromTheDataNeverReachTheTerminal) {
  if (platform_windows_file_names) {
    GTEST_SKIP() << "file names with control characters: Windows refuses them";
  }
  temp_dir dir;
  // C2 9B is the UTF-8 form of U+009B, a one-character control sequence introducer that a check
  // for ESC alone would miss. The literal is split before "1m" because a hex escape takes in as
  // many hex digits as follow, and the 1 would be read as part of it.
  write_file(dir / "t\x1b]0;x\x07.txt", "a\x1b[2Jb\tc\xC2\x9B" "1m\n1\t2\n");
  testing::dialogue_run run = convert(dir, "0\ni\n0\nn\nn\n");
  EXPECT_EQ(run.output.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(run.output.find("\x1b]0"), std::string::npos);
  // The table name is put in upper case before its control characters are spelled out, so the x
  // after the file name's semicolon becomes X while the \x of the escapes stays small.
  EXPECT_NE(run.output.find(" \x1b[32mT\\x1B]0;X\\x07\x1b[0m adatmezői..: "
                            "\x1b[33ma\\x1B[2Jb,c\\x9B1m"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find(" Források: \x1b[32m\x1b[1mt\\x1B]0;x\\x07.txt\x1b[0m"),
            std::string::npos)
      << run.output;
}

TEST(TableDefinition, RepeatedFieldAndTableNamesAreWarned) {
  temp_dir dir;
  write_file(dir / "a.txt", "x\tx\n1\t2\n");
  write_file(dir / "a.2.txt", "y\n1\n");
  write_file(dir / "b .txt", "z\n1\n");
  // Three tables are converted, so three key counts are answered with 0 before the relationships
  // question.
  testing::dialogue_run run = convert(dir, "0\ni\n0\n0\n0\nn\nn\n");
  EXPECT_NE(run.output.find(" Figyelem: a(z) `b ` tábla neve szóközre végződik, "
                            "a MariaDB nem fogadja el.\n"),
            std::string::npos);
  EXPECT_NE(run.output.find(" Figyelem: a(z) `x` mezőnév többször szerepel a táblában, "
                            "a MariaDB nem fogadja el.\n"),
            std::string::npos);
  // Both a.txt and a.2.txt give the table name a. A table is compared with those already
  // converted, so the later of the two is warned of, whichever is read first.
  EXPECT_NE(run.output.find(" Figyelem: a(z) `a` tábla már szerepel a szkriptben, "
                            "a MariaDB nem fogadja el.\n"),
            std::string::npos);
}

// A file that cannot be read as a table ends the pass with its reason, and
// the script of an earlier pass stays as it was.
TEST(TableDefinition, AnUnreadableTableEndsThePassAndKeepsTheEarlierScript) {
  std::string undecodable = "név\n";
  for (int i = 0; i < 20; ++i) undecodable += "Szőke Tünde Éva\n";
  undecodable += "Sz\xF5ke\n";
  const struct {
    const char* file;
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"a.txt", undecodable, ", 22. sor: a bájtok nem érvényesek a(z) UTF-8 kódolásban"},
      {"kep.txt", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16),
       ": nem szöveges tábla, hanem PNG-kép; tabulátorokkal tagolt szövegként kell menteni"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    temp_dir dir;
    write_file(dir / "db.sql", "earlier\n");
    write_file(dir / c.file, c.bytes);
    // The pass ends before the key count, so a single "n" for the offer of another pass follows
    // the setup's answers.
    testing::dialogue_run run = convert(dir, "0\ni\nn\n");
    // The table's heading is absent from the expected output, because the reading fails before the
    // heading is printed.
    EXPECT_EQ(run.output, t::banner() + t::setup({c.file}, "") + " Hiba: " + dir.path() +
                              platform_separator + c.file + c.reason + "\n" +
                              t::again_question());
    EXPECT_EQ(read_file(dir / "db.sql"), "earlier\n");
    std::vector<std::string> entries = {"db.sql", c.file};
    // The two case files sort on different sides of db.sql, so the expected list is sorted before
    // the comparison. An exact list also shows that no half-written script remains beside the
    // earlier one.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(testing::folder_entries(dir.path()), entries);
  }
}

// Exam tables written with quotes around their names and values, as
// exported from a database.
const std::string quoted_teachers =
    "\"id\"\t\"nev\"\r\n"
    "\"AZS\"\t\"Angol Zsuzsanna\"\r\n"
    "\"BZP\"\t\"Barna \"\"Zöld\"\" Piroska\"\r\n";

TEST(TableDefinition, QuotedFieldNamesAreWarnedOfAndKeptWithoutTheOption) {
  temp_dir dir;
  write_file(dir / "tanar.txt", quoted_teachers);
  // Just one of the two names in this file is quoted. The warning needs quotes around every field
  // name, so TEREM is expected without it.
  write_file(dir / "terem.txt", "\"szam\"\tferohely\n\"101\"\t32\n");
  testing::dialogue_run run = convert(dir, "0\ni\n0\n0\nn\nn\n");
  // Without the option the quotes count as characters of the value: "AZS" is five wide. The
  // longest name is 24 wide, because its doubled quotes are not folded into single ones either.
  EXPECT_EQ(run.output,
            t::banner() + t::setup({"tanar.txt", "terem.txt"}, "", {"terem"}) + t::table_start("TANAR") +
                t::summary("TANAR", "\"id\",\"nev\"", {"VARCHAR(5)", "VARCHAR(24)"}) +
                " Figyelem: a(z) `tanar` tábla minden mezőneve idézőjelek között áll: az "
                "idézőjelek a mezőnevek és az idézőjeles értékek részei maradnak (a "
                "--idezojelek kapcsolóval indítva a program elhagyja őket).\n" +
                t::key_count_prompt({"\"id\""}) + t::table_start("TEREM") +
                t::summary("TEREM", "\"szam\",ferohely", {"VARCHAR(5)", "INT(2)"}) +
                t::key_count_prompt({}) + t::relations_question() +
                t::done(dir / "db.sql", 2, 3) + t::again_question());
  // The quotes are kept in the names within the backquotes, and in the values they are escaped
  // with backslashes.
  EXPECT_NE(read_file(dir / "db.sql")
                .find("INSERT INTO `tanar` (`\"id\"`,`\"nev\"`) VALUES\n"
                      "(\"\\\"AZS\\\"\",\"\\\"Angol Zsuzsanna\\\"\"),\n"),
            std::string::npos);
}

TEST(TableDefinition, TheQuoteOptionTakesQuotesOffNamesAndValues) {
  temp_dir dir;
  write_file(dir / "tanar.txt", quoted_teachers);
  // The option has to be passed to run_dialogue directly, since convert always runs with the
  // default ones.
  testing::dialogue_run run =
      run_dialogue("db\n0\ni\n1\nn\nn\n", dir.path(), {.idezojelek = true});
  // The widths shrink to what is left without the quotes: "AZS" goes from 5 to 3, and the longest
  // name from 24 to 20, two for the outer quotes and two for the doubled ones that become single.
  EXPECT_EQ(run.output, t::banner() + t::setup({"tanar.txt"}, "") + t::table_start("TANAR") +
                            t::summary("TANAR", "id,nev", {"VARCHAR(3)", "VARCHAR(20)"}) +
                            t::key_count_prompt({"id"}) + t::automatic_key("id", "VARCHAR(3)") +
                            t::relations_question() + t::done(dir / "db.sql", 1, 2) +
                            t::again_question());
  EXPECT_NE(read_file(dir / "db.sql")
                .find("INSERT INTO `tanar` (`id`,`nev`) VALUES\n"
                      "(\"AZS\",\"Angol Zsuzsanna\"),\n"
                      "(\"BZP\",\"Barna \\\"Zöld\\\" Piroska\");\n"
                      "ALTER TABLE `tanar`\n"
                      "ADD PRIMARY KEY (`id`);\n"),
            std::string::npos)
      << read_file(dir / "db.sql");
}

// The exam sets that quote their names and values, read with the option:
// the names arrive without quotes, and the relationships are typed as the
// exam's text names them.
TEST(TableDefinition, QuotedExamSetsReadWithTheOptionAsTheExamNamesThem) {
  const std::string realdata = testing::realdata_folder();
  if (!std::filesystem::is_directory(to_path(realdata))) {
    GTEST_SKIP() << "skipped: no real exam data in " << realdata
                 << " (VORNAL_REALDATA=/path points elsewhere)";
  }
  // After the setup's two answers comes one key count for each of the three tables, then "i" to
  // enter a relationship. Each relationship is four lines, the child table, its field, the parent
  // table and its field, followed by "i" for another or "n" to stop. Thus vizsgak, tanarid, tanar,
  // id leads to the constraint tanarid that refers to tanar (id).
  const struct {
    const char* folder;
    const char* answers;  // after the database name
    std::vector<std::string> fields;  // one table's summary
    std::vector<std::string> statements;
  } cases[] = {
      {"2024okt_kozep_erettsegi",
       "0\ni\n1\n1\n1\ni\nvizsgak\ntanarid\ntanar\nid\ni\n"
       "vizsgak\nvizsgazoid\nvizsgazo\nid\nn\nn\n",
       {"TANAR", "id,nev"},
       {"INSERT INTO `tanar` (`id`,`nev`) VALUES\n(\"AZS\",\"Angol Zsuzsanna\"),",
        "ADD CONSTRAINT `tanarid` FOREIGN KEY (`tanarid`) REFERENCES `tanar` (`id`);",
        "ADD CONSTRAINT `vizsgazoid` FOREIGN KEY (`vizsgazoid`) REFERENCES `vizsgazo` (`id`);"}},
      {"2009maj_kozep_utazas",
       "0\ni\n1\n1\n0\ni\nszalloda\nhelyseg_az\nhelyseg\naz\ni\n"
       "tavasz\nszalloda_az\nszalloda\naz\nn\nn\n",
       {"SZALLODA", "az,nev,besorolas,helyseg_az,tengerpart_tav,repter_tav,felpanzio"},
       {"(\"BS\",\"Baron Resort\",5,3,0,15,1),",
        "ADD CONSTRAINT `helyseg_az` FOREIGN KEY (`helyseg_az`) REFERENCES `helyseg` (`az`);",
        "ADD CONSTRAINT `szalloda_az` FOREIGN KEY (`szalloda_az`) REFERENCES `szalloda` (`az`);"}},
  };
  for (const auto& c : cases) {
    temp_dir dir;
    // The exam's files are read in place, from a folder of copies that
    // takes the script.
    for (const auto& entry :
         std::filesystem::directory_iterator(to_path(realdata + "/" + c.folder))) {
      std::filesystem::copy_file(entry.path(), to_path(dir.path()) / entry.path().filename());
    }
    testing::dialogue_run run =
        run_dialogue(std::string("db\n") + c.answers, dir.path(), {.idezojelek = true});
    EXPECT_EQ(run.exit_code, 0) << c.folder;
    std::string text = testing::plain(run.output);
    EXPECT_NE(text.find(" " + c.fields[0] + " adatmezői..: " + c.fields[1] + "\n"),
              std::string::npos)
        << c.folder << "\n" << text;
    // No warning at all may appear, so a quote left on a name, or a value that does not fit its
    // type, would fail the test.
    EXPECT_EQ(text.find("Figyelem"), std::string::npos) << c.folder << "\n" << text;
    EXPECT_EQ(text.find("Ilyen"), std::string::npos) << c.folder << "\n" << text;
    std::string script = read_file(dir / "db.sql");
    // A backquote followed by a quote would be a name that kept its quotes, in whichever statement
    // it stood.
    EXPECT_EQ(script.find("`\""), std::string::npos) << c.folder;
    for (const std::string& statement : c.statements) {
      EXPECT_NE(script.find(statement), std::string::npos) << c.folder << ": " << statement;
    }
  }
}

// Reading in parts on several threads takes the quotes off as one thread
// does.
TEST(TableDefinition, TheQuoteOptionReadsTheSameOnThreads) {
  temp_dir dir;
  std::string text = "\"az\"\t\"megjegyzes\"\n";
  // The length of the run of x changes with i % 7, so the borders between small parts fall at
  // varying places in the records, including inside quoted values.
  for (int i = 0; i < 400; ++i) {
    text += "\"" + std::to_string(i) + "\"\t\"" + std::string(i % 7, 'x') + "\"\"" +
            std::to_string(i) + "\"\"\"\n";
  }
  write_file(dir / "adat.txt", text);
  std::string scripts[2], transcripts[2];
  for (int threads : {1, 3}) {
    set_thread_count(threads);
    // One thread runs with the setting 0 and three threads with parts of 61, small enough that the
    // file is cut many times. The single-threaded result is the reference for the other.
    set_part_size(threads == 1 ? 0 : 61);
    testing::dialogue_run run =
        run_dialogue("db\n0\ni\n1\nn\nn\n", dir.path(), {.idezojelek = true});
    // Both settings are put back right after the run, so that a failed check further down cannot
    // leave them changed for later tests.
    set_thread_count(0);
    set_part_size(0);
    // The comparison is used as an index: one thread fills element 0 and three threads fill
    // element 1. Both runs write db.sql in the same folder, so the script has to be read before
    // the next run replaces it.
    scripts[threads > 1] = testing::read_bytes(dir / "db.sql");
    transcripts[threads > 1] = run.output;
  }
  // Comparing the two runs would not notice a mistake they share, so one row is checked by its
  // text. For 398 the remainder by 7 is 6, which gives six x before the quoted number.
  EXPECT_NE(scripts[0].find("(398,\"xxxxxx\\\"398\\\"\"),"), std::string::npos);
  // Comparing inside EXPECT_TRUE keeps a failure from printing both scripts of 400 records.
  EXPECT_TRUE(scripts[1] == scripts[0]);
  EXPECT_EQ(transcripts[1], transcripts[0]);
}

TEST(TableDefinition, ValuesInExcelsQuotesReadTheSameOnThreads) {
  // Line ends inside quotes at every place of the small parts, in each
  // kind of separator.
  for (const char* separator : {"\t", ";", ","}) {
    temp_dir dir;
    std::string text = std::string("az") + separator + "megjegyzes\r\n";
    for (int i = 0; i < 400; ++i) {
      // Each record spans two physical lines, since a bare LF stands inside the quotes and CRLF
      // ends the record. A part that starts between them must not take the LF for the end of a
      // record.
      text += std::to_string(i) + separator + "\"" + std::string(i % 7, 'x') + "\"\"" +
              std::to_string(i) + "\"\"\n" + std::string(i % 5, 'y') + "\"\r\n";
    }
    write_file(dir / "adat.txt", text);
    std::string scripts[2], transcripts[2];
    for (int threads : {1, 3}) {
      set_thread_count(threads);
      set_part_size(threads == 1 ? 0 : 61);
      testing::dialogue_run run = run_dialogue("db\n0\ni\n1\nn\nn\n", dir.path());
      set_thread_count(0);
      set_part_size(0);
      scripts[threads > 1] = testing::read_bytes(dir / "db.sql");
      transcripts[threads > 1] = run.output;
    }
    // For 398 there are six x, as 398 % 7 is 6, and three y after the line end, as 398 % 5 is 3.
    // The LF inside the value is written as \n in the script.
    EXPECT_NE(scripts[0].find("(398,\"xxxxxx\\\"398\\\"\\nyyy\"),"), std::string::npos)
        << separator;
    // The file has 801 line ends, one for the header and two for each record. Counting 400 records
    // shows that the quoted ones did not split any.
    EXPECT_NE(transcripts[0].find("(1 tábla, 400 rekord)"), std::string::npos) << separator;
    EXPECT_TRUE(scripts[1] == scripts[0]) << separator;
    EXPECT_EQ(transcripts[1], transcripts[0]) << separator;
  }
}

// Answers given a line at a time, with an edit made while the program waits
// for one of them, as a user who fixes a file at a prompt.
class answers_with_edit : public std::streambuf {
 public:
  // The position counts from 0 in `lines`: with 3, the edit runs when the fourth line is asked
  // for, after three have been handed out. It should be below the number of lines, because at the
  // end the position stops moving and the edit would run again at each further read.
  answers_with_edit(std::vector<std::string> lines, size_t edit_before,
                    std::function<void()> edit)
      : lines_(std::move(lines)), edit_before_(edit_before), edit_(std::move(edit)) {}

 protected:
  // The stream calls this when its buffer is used up. Handing out a single line each time ties the
  // edit to a particular prompt; giving all the answers at once would let the program read ahead
  // of it.
  int_type underflow() override {
    // The edit runs before the line is handed out, so the program sees the changed file as soon as
    // it acts on this answer.
    if (next_ == edit_before_) edit_();
    if (next_ >= lines_.size()) return traits_type::eof();
    current_ = lines_[next_++] + "\n";
    // The stream reads straight from current_, so the string must be a member and stay untouched
    // until the next call replaces it.
    setg(current_.data(), current_.data(), current_.data() + current_.size());
    // The conversion goes through unsigned char, so a byte of an accented letter cannot be taken
    // for the end of the input.
    return traits_type::to_int_type(current_[0]);
  }

 private:
  std::vector<std::string> lines_;
  size_t edit_before_;
  std::function<void()> edit_;
  size_t next_ = 0;
  std::string current_;
};

TEST(TableDefinition, AFileChangedWhileThePassWaitsEndsThePassWithoutAScript) {
  const struct {
    const char* name;
    std::vector<std::string> answers;
    size_t edit_before;
    const char* file;
    std::string bytes;  // what the file holds after the edit
  } cases[] = {
      // The same size, and the same modification time: a duplicate key
      // that was not there when the table was read.
      {"at the key count, for the key check",
       {"db", "0", "i", "1", "1", "n", "n"}, 3, "nevsor.txt", "név\tpont\nÉva\t1\nÉva\t2\n"},
      {"at the relationships, for the parent of the orphan check",
       {"db", "0", "i", "1", "1", "i", "nevsor", "pont", "pontok", "pont", "n", "n"}, 5,
       "pontok.txt", "pont\tjel\n1\tegy\n3\tket\n"},
  };
  for (const auto& c : cases) {
    temp_dir dir;
    write_file(dir / "nevsor.txt", "név\tpont\nÉva\t1\nŐrs\t2\n");
    write_file(dir / "pontok.txt", "pont\tjel\n1\tegy\n2\tket\n");
    std::filesystem::path edited = to_path(dir / c.file);
    answers_with_edit answers(c.answers, c.edit_before, [&] {
      // The modification time is saved before the write and put back after it. The new contents
      // also have the same number of bytes as the old, so neither size nor time gives the change
      // away, and the program has to notice it from the contents.
      auto modified = std::filesystem::last_write_time(edited);
      write_file(dir / c.file, c.bytes);
      std::filesystem::last_write_time(edited, modified);
    });
    std::istream in(&answers);
    std::ostringstream out;
    // The passes are run directly with a console built here, because the answers must come from
    // the special stream buffer and not from a ready-made string.
    console io{in, out};
    pass_hooks hooks;
    hooks.choose_folder = [&](const std::string&) {
      return folder_choice{folder_choice::chosen, dir.path()};
    };
    hooks.clear_screen = [] {};
    EXPECT_EQ(run_passes(io, hooks), exit_code::failed) << c.name;
    std::string output = out.str();
    size_t error = output.find(" Hiba: ");
    ASSERT_NE(error, std::string::npos) << c.name << output;
    // The message must be followed by nothing but the offer of another pass, so the failed pass
    // may not go on to further prompts or a closing line.
    EXPECT_EQ(output.substr(error), " Hiba: " + dir.path() + platform_separator + c.file +
                                        ": az állomány megváltozott a feldolgozása közben; "
                                        "a konvertálást újra kell kezdeni\n" +
                                        t::again_question())
        << c.name;
    // The edited files would give a second Éva, or a 2 in nevsor with no match in pontok. Neither
    // may be reported as a finding about the data, since the rows in the script came from the
    // earlier contents.
    EXPECT_EQ(output.find("Figyelem"), std::string::npos) << c.name;
    EXPECT_EQ(testing::folder_entries(dir.path()),
              (std::vector<std::string>{"nevsor.txt", "pontok.txt"}))
        << c.name;
  }
}

// The INSERT statement of a one-column table of `rows` values of `width`
// characters, each row line `width` + 6 bytes ("(\"", value, "\")", "," or ";",
// and LF).
std::string insert_rows(size_t rows, size_t width) {
  temp_dir dir;
  std::string text = "v\n";
  for (size_t i = 0; i < rows; ++i) {
    // The padding makes the values equally long while each still starts with its own number. The
    // width must be at least the number of digits in the last index, because the subtraction is
    // unsigned.
    std::string value = std::to_string(i);
    text += value + std::string(width - value.size(), 'x') + "\n";
  }
  write_file(dir / "t.txt", text);
  // A key count of 0 keeps ALTER TABLE statements out of the script, so the text between the first
  // INSERT and COMMIT holds nothing but the inserts.
  convert(dir, "0\ni\n0\nn\nn\n");
  std::string script = testing::read_bytes(dir / "db.sql");
  size_t start = script.find("INSERT");
  return script.substr(start, script.find("COMMIT;") - start);
}

TEST(TableDefinition, LongInsertsAreSplitBelowTheStatementLimit) {
  // "INSERT INTO `t` (`v`) VALUES" and a line end; rows of 996 bytes and a
  // line end.
  const size_t eol = script_file::line_end().size();
  // The 28 is the length of the INSERT line without its end. A row is a value of 990 characters
  // with five more for brackets, quotes and the comma or semicolon, which makes 995. The line end
  // is added separately, so the sums hold for both LF and CRLF.
  const size_t header = 28 + eol, row = 995 + eol;
  // The division rounds down, so this many rows fit within the limit and one more would exceed it.
  const size_t fit = (insert_statement_limit - header) / row;  // 1003 rows
  ASSERT_LE(header + fit * row, insert_statement_limit);

  std::string one = insert_rows(fit, row - 5 - eol);
  // The last row ends in a semicolon where the others have a comma, so it has the same length and
  // the sum is exact.
  EXPECT_EQ(one.size(), header + fit * row);
  // The search starts at 1 to pass over the INSERT that opens the text. Finding another would mean
  // the statement was split too early.
  EXPECT_EQ(one.find("INSERT", 1), std::string::npos);

  std::string two = insert_rows(fit + 1, row - 5 - eol);
  size_t second = two.find("INSERT", 1);
  ASSERT_NE(second, std::string::npos);
  // The split comes exactly after the last row that fits: the first statement of the longer table
  // is as long as the whole of the shorter one.
  EXPECT_EQ(second, header + fit * row);
  const std::string end(script_file::line_end());
  // The row before the split must close its statement with a semicolon, though more rows follow in
  // the file.
  EXPECT_EQ(two.substr(second - 1 - eol, 1 + eol), ";" + end);
  // Values are numbered from 0, so the row that did not fit carries the number `fit` itself. It
  // gets a complete statement of its own, with the field list repeated.
  EXPECT_EQ(two.substr(second), "INSERT INTO `t` (`v`) VALUES" + end + "(\"" +
                                    std::to_string(fit) +
                                    std::string(row - 5 - eol - std::to_string(fit).size(), 'x') +
                                    "\");" + end);
}

}  // namespace
}  // namespace vornal
