/*
 * Runs the whole dialogue on small text files in a temporary folder and checks what the key step
 * leaves in two places: the screen output and the SQL script. The first test is table-driven, and
 * each case cuts its own stretch out of both results, between landmarks that come before and after
 * the key question. The second compares two routes to the same primary key, one proposed under
 * --javaslat and one accepted with Enter. Answers are consumed strictly in order, so one line too
 * many or too few shifts every later question.
 */
#include "console/key_dialogue.h"

#include <gtest/gtest.h>

#include "script/setup.h"
#include "tests/test_support.h"

namespace vornal {
namespace {

namespace t = testing::transcript;
using testing::read_file;
using testing::run_dialogue;
using testing::temp_dir;
using testing::write_file;

const std::string header =
    "SET NAMES utf8mb4;\n" + session_mode_statement() + "\nCREATE DATABASE `db`;\nUSE `db`;\n";

// The key statements of the script: everything after the INSERT rows.
std::string key_lines(const std::string& script) {
  // The cut falls after the first statement end that follows "INSERT", so this suits scripts with
  // a single INSERT statement and data in which no semicolon ends a line.
  size_t start = script.find(";\n", script.find("INSERT")) + 2;
  return script.substr(start);
}

struct key_case {
  const char* name;
  std::string table;      // file contents of tabla.txt
  // Starts with the setup's answers: "0\ni\n1\n" means no generated key, automatic keys on, and
  // one key field. The loop adds the database name before it and the closing answers after it.
  std::string answers;    // after the database name
  // Empty when the key is generated, since key_definition then returns before it prints or asks
  // anything.
  std::string output;     // between the summary and the relationship question
  // Left without the closing COMMIT, which the comparison appends; empty means that no key was
  // written.
  std::string statements; // after the INSERT statement
};

TEST(KeyDefinition, KeysAsAnswered) {
  const std::string pk = "ALTER TABLE `tabla`\nADD PRIMARY KEY ";
  const std::string int_table = "az\tnév\tkor\n101\tKiss\t15\n102\tNagy\t16\n";
  const std::string text_table = "kód\tnév\nAB-1\tKiss\nCD-2\tNagy\n";
  const std::string named_prompt = "\x1b[K \x1b[33mKULCSMEZŐ:\x1b[0m ";
  // 1,017 fields named as referring, four records no two fields tell apart.
  std::string widest, rows[4];
  // Integer division gives records 0 and 1 a "0" in every field and records 2 and 3 a "1". Each
  // record thus has an exact twin, and no combination of fields, however large, can be unique.
  for (int i = 0; i < 1017; ++i) {
    widest += (i ? "\t" : "") + ("f" + std::to_string(i) + "id");
    for (int r = 0; r < 4; ++r) rows[r] += (i ? "\t" : "") + std::to_string(r / 2);
  }
  widest += "\n" + rows[0] + "\n" + rows[1] + "\n" + rows[2] + "\n" + rows[3] + "\n";
  const key_case cases[] = {
      {"automatic, INT first field", int_table, "0\ni\n1\n",
       t::key_count_prompt({"az"}) + t::automatic_key("az", "INT(3)"),
       pk + "(`az`);\nALTER TABLE `tabla`\nMODIFY `az` INT(3) NOT NULL AUTO_INCREMENT;\n"},
      {"automatic, VARCHAR first field", text_table, "0\ni\n1\n",
       t::key_count_prompt({"kód"}) + t::automatic_key("kód", "VARCHAR(4)"),
       pk + "(`kód`);\n"},
      {"no key", int_table, "0\ni\n0\n", t::key_count_prompt({"az"}), ""},
      {"named VARCHAR field, wrong case rejected", int_table, "0\nn\n1\nNév\nnév\n",
       t::key_count_prompt({"az"}) + named_prompt + " Ilyen mező nincs...\n\x1b[2A" +
           named_prompt,
       pk + "(`név`);\n"},
      {"named INT field gets its own type", int_table, "0\nn\n1\nkor\n",
       t::key_count_prompt({"az"}) + named_prompt,
       pk + "(`kor`);\nALTER TABLE `tabla`\nMODIFY `kor` INT(2) NOT NULL AUTO_INCREMENT;\n"},
      {"composite key, asked in order, no auto-increment", int_table,
       "0\ni\n3\naz\nkor\naz\n",
       t::key_count_prompt({"az"}) + "\x1b[K\x1b[33m 1. KULCSMEZŐ:\x1b[0m " +
           "\x1b[K\x1b[33m 2. KULCSMEZŐ:\x1b[0m " + "\x1b[K\x1b[33m 3. KULCSMEZŐ:\x1b[0m " +
           " Figyelem: a kulcsban egy mező többször szerepel, a MariaDB nem fogadja el a "
           "kulcsot.\n",
       pk + "(`az`,`kor`,`az`);\n"},
      {"NULL values in a key field, zeros in an AUTO_INCREMENT one",
       "az\tnév\n0\tKiss\n1\t\n2\tNagy\n3\n", "0\nn\n2\naz\nnév\n",
       t::key_count_prompt({"az"}) + "\x1b[K\x1b[33m 1. KULCSMEZŐ:\x1b[0m " +
           "\x1b[K\x1b[33m 2. KULCSMEZŐ:\x1b[0m " +
           " Figyelem: a(z) `név` kulcsmező 2 értéke üres, a MariaDB nem fogadja el a "
           "kulcsot.\n",
       pk + "(`az`,`név`);\n"},
      {"a 0 under AUTO_INCREMENT stays 0: only its repeat is refused",
       "az\tnév\n0\tKiss\n1\tNagy\n0\tTóth\n", "0\ni\n1\n",
       t::key_count_prompt({}) + t::automatic_key("az", "INT(1)") +
           " Figyelem: a(z) `tabla` tábla kulcsa (`az`) ismétlődik: a(z) „0” kulcs a(z) 2. "
           "és a(z) 4. sorban is szerepel; összesen 1 rekord ismétel egy korábbi kulcsot, a "
           "MariaDB nem fogadja el a kulcsot.\n",
       pk + "(`az`);\nALTER TABLE `tabla`\nMODIFY `az` INT(1) NOT NULL AUTO_INCREMENT;\n"},
      // An empty answer takes the proposal, named at the prompts as if typed,
      // or as the automatic first field where it is that.
      {"proposal taken, named", int_table, "0\nn\n\n",
       t::key_count_prompt({"az"}) + named_prompt + "az\n",
       pk + "(`az`);\nALTER TABLE `tabla`\nMODIFY `az` INT(3) NOT NULL AUTO_INCREMENT;\n"},
      {"proposal taken, the automatic first field", int_table, "0\ni\n\n",
       t::key_count_prompt({"az"}) + t::automatic_key("az", "INT(3)"),
       pk + "(`az`);\nALTER TABLE `tabla`\nMODIFY `az` INT(3) NOT NULL AUTO_INCREMENT;\n"},
      {"proposal taken, a later field though the first is automatic",
       "nev\tkod\nKiss\tA\nKiss\tB\n", "0\ni\n\n",
       t::key_count_prompt({"kod"}) + named_prompt + "kod\n", pk + "(`kod`);\n"},
      {"proposal of two fields taken", "tanuloaz\ttargykod\n1\tA\n1\tB\n2\tA\n",
       "0\ni\n\n",
       t::key_count_prompt({"tanuloaz", "targykod"}) +
           "\x1b[K\x1b[33m 1. KULCSMEZŐ:\x1b[0m tanuloaz\n" +
           "\x1b[K\x1b[33m 2. KULCSMEZŐ:\x1b[0m targykod\n",
       pk + "(`tanuloaz`,`targykod`);\n"},
      {"a year and a score unique together are no key", "ev\tpont\n1999\t1\n1999\t2\n2000\t1\n",
       "0\ni\n\n", t::key_count_prompt({}), ""},
      {"too many fields to decide in time: said, and nothing proposed", widest, "0\ni\n\n",
       "\x1b[34m Javasolt kulcs:\x1b[0m nincs, a tábla túl sok mezője közül nem választható ki "
       "időben (Enter: kulcs nélkül)\n\x1b[K Kulcsmezők száma (0/1/2/3/...)? ",
       ""},
      {"no natural key: the empty answer gives none", "a\tb\n1\t1\n1\t1\n", "0\ni\n\n",
       t::key_count_prompt({}), ""},
      {"generated key field: no question", text_table, "1\ntabla\ni\nssz\n", "",
       pk + "(`ssz`);\nALTER TABLE `tabla`\nMODIFY `ssz` INT(1) NOT NULL AUTO_INCREMENT;\n"},
  };
  for (const key_case& c : cases) {
    temp_dir dir;
    write_file(dir / "tabla.txt", c.table);
    // The two closing "n" answers decline the relationships and another pass.
    testing::dialogue_run run = run_dialogue("db\n" + c.answers + "n\nn\n", dir.path());
    std::string out = run.output;
    size_t summary_end = out.find("\n", out.find("adattípusok")) + 1;
    size_t relations = out.rfind(t::relations_question());
    // Without this stop, the length computed below would run to the end of the output and bury the
    // real cause. It ends the whole test, while the EXPECT checks let the later cases run.
    ASSERT_NE(relations, std::string::npos) << c.name << "\n" << out;
    EXPECT_EQ(out.substr(summary_end, relations - summary_end), c.output) << c.name;
    EXPECT_EQ(key_lines(read_file(dir / "db.sql")), c.statements + "COMMIT;\n")
        << c.name;
  }
}

// A first field of whole numbers named as a key is proposed at the key
// question, where the conversion has seen whether its numbers only grow;
// where they repeat, the key the other tables refer to is proposed there
// as --javaslat proposes it at the setup.
TEST(KeyDefinition, EnterProposesTheKeyOtherTablesReferToAsJavaslatDoes) {
  temp_dir dir;
  // The `olvaso` column here holds K101 and K103, values found in `kartyaszam` of the other table.
  // There `id` repeats 1 and so cannot be the key, although it comes first and is numeric.
  write_file(dir / "kolcsonzes.txt",
             "olvaso\tkonyv\nK101\tA\nK103\tB\nK101\tC\n");
  write_file(dir / "olvaso.txt", "id\tkartyaszam\tnev\n1\tK101\tKiss\n1\tK102\tNagy\n"
                                 "2\tK103\tToth\n");
  const std::string proposed = "\x1b[34m Javasolt kulcs:\x1b[0m \x1b[32mkartyaszam\x1b[0m";
  const std::string key = "ALTER TABLE `olvaso`\nADD PRIMARY KEY (`kartyaszam`);\n";
  // The key must also carry through to the relationships: the foreign key has to point at
  // `kartyaszam`, not at `id`.
  const std::string reference = "FOREIGN KEY (`olvaso`) REFERENCES `olvaso` (`kartyaszam`)";
  // Only the database name is typed. In this mode key_definition puts the size and the fields of
  // its own proposal into io.given.
  testing::dialogue_run javaslat = run_dialogue("db\n", dir.path(), {.javaslat = true});
  EXPECT_NE(javaslat.output.find(proposed), std::string::npos) << javaslat.output;
  // Read before the second run, which works in the same folder under the same database name.
  std::string by_javaslat = read_file(dir / "db.sql");
  EXPECT_NE(by_javaslat.find(key), std::string::npos) << by_javaslat;
  EXPECT_NE(by_javaslat.find(reference), std::string::npos) << by_javaslat;
  // No generated key, no automatic keys, Enter at both keys and at the
  // relationships, no other pass.
  testing::dialogue_run typed = run_dialogue("db\n0\nn\n\n\n\nn\n", dir.path());
  EXPECT_NE(typed.output.find(proposed), std::string::npos) << typed.output;
  std::string by_enter = read_file(dir / "db.sql");
  EXPECT_NE(by_enter.find(key), std::string::npos) << by_enter;
  EXPECT_NE(by_enter.find(reference), std::string::npos) << by_enter;
}

}  // namespace
}  // namespace vornal
