/*
 * Runs whole conversions of three small related tables on scripted answers and checks what the
 * foreign-key questions print and write. The helper relate creates the sources in a temporary
 * folder, answers the surrounding questions itself, and cuts the output and the script down to the
 * relationship part. The tests compare that part mostly as exact text, so a changed prompt, colour
 * or statement order fails them.
 */
#include "console/relation_dialogue.h"

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace vornal {
namespace {

namespace t = testing::transcript;
using testing::read_file;
using testing::run_dialogue;
using testing::temp_dir;
using testing::write_file;

const std::string child_prompt = "\x1b[K \tKapcsolt tábla neve: ";
const std::string foreign_prompt = "\x1b[K \tIdegen kulcs: ";
const std::string parent_prompt = "\x1b[K \tFőtábla neve: ";
const std::string key_prompt = "\x1b[K \tKulcsmező: ";
const std::string more_prompt = "\x1b[K\x1b[33m \tFolytatjuk? (i/n)\x1b[0m ";
// A refusal leaves the cursor two lines down, one for the user's Enter and one for the newline
// after the message. \x1b[2A returns it to the prompt's line, which \x1b[K then clears for the
// repeated question.
const std::string no_table = " \tIlyen tábla nincs...\n\x1b[2A";
const std::string no_field = " \tIlyen mező nincs...\n\x1b[2A";

// A school: classes, students in classes, grades of students in classes.
void write_school(const temp_dir& dir) {
  write_file(dir / "osztaly.txt", "oszt\tnév\n1\t9.A\n2\t9.B\n");
  write_file(dir / "tanulo.txt", "az\tnév\toszt\n1\tKiss Éva\t1\n2\tNagy Ödön\t2\n");
  // oszt is a field here and in tanulo, both pointing to osztaly, which is what makes constraint
  // names collide in the tests below.
  write_file(dir / "jegy.2024.txt", "az\ttanulo\toszt\tjegy\n1\t1\t1\t5\n2\t2\t2\t4\n");
}

// What the data of the school suggests, keyed on the first fields.
const std::vector<std::string> school_proposals = {
    "jegy.tanulo → tanulo.az", "jegy.oszt → osztaly.oszt", "tanulo.oszt → osztaly.oszt"};

// Everything the relationship dialogue printed, and the script's lines after
// the last key statement.
struct relations_run {
  std::string output;
  std::string statements;
};

// The given answers must end the relationship questions exactly: the last n is meant for the
// question about another pass, and a missing or spare line would shift it.
relations_run relate(const std::string& answers) {
  temp_dir dir;
  write_school(dir);
  // No generated keys, automatic keys; every table keyed on its first field.
  testing::dialogue_run run =
      run_dialogue("db\n0\ni\n1\n1\n1\n" + answers + "n\n", dir.path());
  relations_run result;
  size_t start = run.output.rfind(t::relations_question(school_proposals));
  size_t end = run.output.rfind(t::again_question());
  // The closing line, after a warning of a refusal too.
  for (const char* closing : {"\x1b[32m A szkript elkészült: ", "\x1b[33m A szkript kiírva: "}) {
    // Searches backwards from end, so the closing line nearest before the final question is found
    // and cut off; a form that does not occur leaves end alone.
    size_t done = run.output.rfind(closing, end);
    if (done != std::string::npos) end = done;
  }
  result.output = run.output.substr(start, end - start);
  std::string script = read_file(dir / "db.sql");
  // The searched text is 16 characters long, so the script is cut just past its last occurrence.
  // This relies on the last key statement ending in AUTO_INCREMENT.
  size_t last_key = script.rfind("AUTO_INCREMENT;\n") + 16;
  result.statements = script.substr(last_key);
  return result;
}

TEST(RelationDefinition, NoRelationships) {
  for (const char* answer : {"n\n", "N\n"}) {
    relations_run run = relate(answer);
    EXPECT_EQ(run.output, t::relations_question(school_proposals));
    EXPECT_EQ(run.statements, "COMMIT;\n");
  }
  // A whole word is not taken for its first letter, so igen is refused. The question is then
  // repeated without the list of proposals.
  relations_run rejected = relate("igen\nn\n");
  EXPECT_EQ(rejected.output, t::relations_question(school_proposals) + " \tHibás adat...\n\x1b[2A" +
                                 "\x1b[K\x1b[32m Kapcsolatok beállítása? (i/n)\x1b[0m ");
}

TEST(RelationDefinition, TheEmptyAnswerEntersEveryProposalAsIfTyped) {
  // One Enter answers the whole dialogue: the program supplies four names per proposal, i between
  // proposals and n after the third. It prints these answers itself, whereas typed ones do not
  // show in the output of the other tests.
  relations_run run = relate("\n");
  EXPECT_EQ(run.output, t::relations_question(school_proposals) + child_prompt + "jegy.2024\n" +
                            foreign_prompt + "tanulo\n" + parent_prompt + "tanulo\n" +
                            key_prompt + "az\n" + more_prompt + "i\n" + child_prompt +
                            "jegy.2024\n" + foreign_prompt + "oszt\n" + parent_prompt +
                            "osztaly\n" + key_prompt + "oszt\n" + more_prompt + "i\n" +
                            child_prompt + "tanulo\n" + foreign_prompt + "oszt\n" +
                            parent_prompt + "osztaly\n" + key_prompt + "oszt\n" + more_prompt +
                            "n\n");
  // Constraint names are kept distinct across the database, index names within a table. jegy comes
  // first and takes the constraint oszt, so tanulo gets oszt_2, yet its index can still be called
  // oszt.
  EXPECT_EQ(run.statements,
            "ALTER TABLE `jegy`\n"
            "ADD CONSTRAINT `tanulo` FOREIGN KEY (`tanulo`) REFERENCES `tanulo` (`az`);\n"
            "ALTER TABLE `jegy`\n"
            "ADD KEY `tanulo` (`tanulo`);\n"
            "ALTER TABLE `jegy`\n"
            "ADD CONSTRAINT `oszt` FOREIGN KEY (`oszt`) REFERENCES `osztaly` (`oszt`);\n"
            "ALTER TABLE `jegy`\n"
            "ADD KEY `oszt` (`oszt`);\n"
            "ALTER TABLE `tanulo`\n"
            "ADD CONSTRAINT `oszt_2` FOREIGN KEY (`oszt`) REFERENCES `osztaly` (`oszt`);\n"
            "ALTER TABLE `tanulo`\n"
            "ADD KEY `oszt` (`oszt`);\n"
            "COMMIT;\n");
}

TEST(RelationDefinition, NamesAreCheckedAgainstTheTablesAndTheirFields) {
  // jegy is a field of another table; az is not a field of osztaly.
  relations_run run = relate("i\ntanulo.txt\ntanulo\njegy\noszt\nosztaly\naz\noszt\nn\n");
  // A refusal repeats just the failed question and keeps the names accepted before it. tanulo.txt
  // fails because a table is named without the extension.
  EXPECT_EQ(run.output, t::relations_question(school_proposals) + child_prompt + no_table + child_prompt +
                            foreign_prompt + no_field + foreign_prompt + parent_prompt +
                            key_prompt + no_field + key_prompt + more_prompt);
  EXPECT_EQ(run.statements,
            "ALTER TABLE `tanulo`\n"
            "ADD CONSTRAINT `oszt` FOREIGN KEY (`oszt`) REFERENCES `osztaly` (`oszt`);\n"
            "ALTER TABLE `tanulo`\n"
            "ADD KEY `oszt` (`oszt`);\n"
            "COMMIT;\n");
}

TEST(RelationDefinition, SharedForeignKeyNamesGetDistinctConstraints) {
  // The table jegy is named by its file jegy.2024.txt.
  relations_run run = relate(
      "i\ntanulo\noszt\nosztaly\noszt\ni\n"
      "jegy.2024\noszt\nosztaly\noszt\ni\n"
      "jegy.2024\noszt\nosztaly\noszt\ni\n"
      "jegy.2024\ntanulo\ntanulo\naz\nn\n");
  // The two numberings run apart: the third relationship is the third constraint called oszt in
  // the database but the second such index on jegy, hence oszt_3 beside the key oszt_2.
  EXPECT_EQ(run.statements,
            "ALTER TABLE `tanulo`\n"
            "ADD CONSTRAINT `oszt` FOREIGN KEY (`oszt`) REFERENCES `osztaly` (`oszt`);\n"
            "ALTER TABLE `tanulo`\n"
            "ADD KEY `oszt` (`oszt`);\n"
            "ALTER TABLE `jegy`\n"
            "ADD CONSTRAINT `oszt_2` FOREIGN KEY (`oszt`) REFERENCES `osztaly` (`oszt`);\n"
            "ALTER TABLE `jegy`\n"
            "ADD KEY `oszt` (`oszt`);\n"
            "ALTER TABLE `jegy`\n"
            "ADD CONSTRAINT `oszt_3` FOREIGN KEY (`oszt`) REFERENCES `osztaly` (`oszt`);\n"
            "ALTER TABLE `jegy`\n"
            "ADD KEY `oszt_2` (`oszt`);\n"
            "ALTER TABLE `jegy`\n"
            "ADD CONSTRAINT `tanulo` FOREIGN KEY (`tanulo`) REFERENCES `tanulo` (`az`);\n"
            "ALTER TABLE `jegy`\n"
            "ADD KEY `tanulo` (`tanulo`);\n"
            "COMMIT;\n");
}

TEST(RelationDefinition, TheSameRelationshipTwiceIsWrittenTwiceWithAWarning) {
  relations_run run = relate("i\ntanulo\noszt\nosztaly\noszt\ni\ntanulo\noszt\nosztaly\noszt\nn\n");
  EXPECT_EQ(run.output,
            t::relations_question(school_proposals) + child_prompt + foreign_prompt + parent_prompt +
                key_prompt + more_prompt + child_prompt + foreign_prompt + parent_prompt +
                key_prompt +
                " Figyelem: ez a kapcsolat már szerepel; ismét beírva egy második, azonos "
                "indexet kap.\n" +
                more_prompt);
  // Both entries are on the same table, so here the index name clashes as well as the constraint
  // name.
  EXPECT_NE(run.statements.find("ADD CONSTRAINT `oszt_2`"), std::string::npos);
  EXPECT_NE(run.statements.find("ADD KEY `oszt_2` (`oszt`);"), std::string::npos);
}

TEST(RelationDefinition, WarnsOfConstraintsMariaDBRefuses) {
  relations_run run = relate("i\ntanulo\nnév\nosztaly\nnév\nn\n");
  EXPECT_EQ(run.output,
            t::relations_question(school_proposals) + child_prompt + foreign_prompt + parent_prompt +
                key_prompt +
                " Figyelem: a(z) `név` mező nem a(z) `osztaly` tábla elsődleges kulcsának "
                "első mezője, a MariaDB nem fogadja el a kapcsolatot.\n"
                " Figyelem: a(z) `tanulo`.`név` → `osztaly`.`név` kapcsolatban a(z) „Kiss Éva” "
                "érték (2. sor) nincs meg a(z) `osztaly` táblában; összesen 2 ilyen rekord van, a "
                "MariaDB nem fogadja el a kapcsolatot.\n" +
                more_prompt);
  // Nagy Ödön, the longest name, has 9 characters, hence VARCHAR(9); its accented letters count
  // once each. The type warning stands alone: the names are missing from osztaly.oszt too, but
  // that is not reported on top.
  relations_run kinds = relate("i\ntanulo\nnév\nosztaly\noszt\nn\n");
  EXPECT_EQ(kinds.output,
            t::relations_question(school_proposals) + child_prompt + foreign_prompt + parent_prompt +
                key_prompt +
                " Figyelem: a két mező típusa különbözik (VARCHAR(9), INT(1)), a MariaDB "
                "nem fogadja el a kapcsolatot.\n" +
                more_prompt);
}

}  // namespace
}  // namespace vornal
