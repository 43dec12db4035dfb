#include "script/writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "tests/fake_disk.h"
#include "tests/test_support.h"

namespace vornal {
namespace {

using testing::fake_disk;
using testing::folder_entries;
using testing::read_file;
using testing::temp_dir;
using testing::write_file;

TEST(Quoting, IdentifiersAndTextLiterals) {
  const struct {
    const char* value;
    const char* identifier;
    const char* text;
  } cases[] = {
      {"név", "`név`", "\"név\""},
      {"a`b", "`a``b`", "\"a`b\""},
      {"", "``", "\"\""},
      {"Ő \"idézet\"", "`Ő \"idézet\"`", "\"Ő \\\"idézet\\\"\""},
      {"C:\\mappa\\", "`C:\\mappa\\`", "\"C:\\\\mappa\\\\\""},
      {"'); DROP TABLE x; --", "`'); DROP TABLE x; --`",
       "\"'); DROP TABLE x; --\""},
      {"a\x1a" "b", "`a\x1a" "b`", "\"a\\Zb\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quote_identifier(c.value), c.identifier);
    EXPECT_EQ(quote_text(c.value), c.text);
  }
  EXPECT_EQ(quote_text(std::string("a\0b", 3)), "\"a\\0b\"");
}

// Byte at a time, the plain way: what quote_text must give.
std::string quoted_byte_by_byte(const std::string& value) {
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '\\') {
      quoted += "\\\\";
    } else if (c == '"') {
      quoted += "\\\"";
    } else if (c == '\0') {
      quoted += "\\0";
    } else if (c == '\x1a') {
      quoted += "\\Z";
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

TEST(Quoting, EverySpecialByteAtEveryPlaceOfEveryShortLength) {
  // The lengths cover each way values are looked at (under 4 bytes, 4 to 7,
  // 8 to 16, blocks of 16 and the tail after them), and the special byte
  // sits at every place, among letters of one and two bytes.
  for (char special : {'\\', '"', '\0', '\x1a'}) {
    for (size_t length = 0; length <= 48; ++length) {
      std::string plain;
      while (plain.size() < length) plain += "a\xC3\xA9"[plain.size() % 3];  // "aé"...
      EXPECT_EQ(quote_text(plain), quoted_byte_by_byte(plain)) << "length " << length;
      for (size_t at = 0; at < length; ++at) {
        std::string value = plain;
        value[at] = special;
        EXPECT_EQ(quote_text(value), quoted_byte_by_byte(value))
            << "byte " << int(special) << " at " << at << " of " << length;
      }
    }
  }
}

TEST(ScriptFile, TakesItsNameOnlyWhenClosed) {
  temp_dir dir;
  script_file script;
  std::string err;
  ASSERT_TRUE(script.open(dir.path() + "/", "iskola", &err)) << err;
  script.write_line("USE `iskola`;");
  EXPECT_FALSE(testing::file_exists(dir / "iskola.sql"));
  ASSERT_TRUE(script.close(&err)) << err;
  EXPECT_EQ(read_file(dir / "iskola.sql"), "USE `iskola`;\nCOMMIT;\n");
  EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"iskola.sql"});
}

TEST(ScriptFile, EveryByteWrittenReachesTheFile) {
  // More than the buffer holds, in lines and in reserved room, then a tail
  // that only the closing flush writes out.
  temp_dir dir;
  script_file script;
  std::string err;
  ASSERT_TRUE(script.open(dir.path() + "/", "nagy", &err)) << err;
  std::string expected;
  const std::string line(1000, 'x');
  for (int i = 0; i < 1500; ++i) {
    script.write_line(line);
    expected += line + "\n";
  }
  char* room = script.reserve(3);
  std::memcpy(room, "abc", 3);
  script.commit(room + 3);
  script.end_line();
  ASSERT_TRUE(script.close(&err)) << err;
  EXPECT_EQ(read_file(dir / "nagy.sql"), expected + "abc\nCOMMIT;\n");
}

TEST(ScriptFile, ReplacesAnEarlierScriptWhenComplete) {
  temp_dir dir;
  write_file(dir / "iskola.sql", "old\n");
  script_file script;
  std::string err;
  ASSERT_TRUE(script.open(dir.path() + "/", "iskola", &err));
  ASSERT_TRUE(script.close(&err));
  EXPECT_EQ(read_file(dir / "iskola.sql"), "COMMIT;\n");
  // Nothing of the earlier script stays behind.
  EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"iskola.sql"});
}

TEST(ScriptFile, AFolderInTheScriptsPlaceStaysAndTheScriptIsNotWritten) {
  temp_dir dir;
  std::filesystem::create_directory(dir / "iskola.sql");
  write_file(dir / "iskola.sql/tabla.txt", "a\n");
  script_file script;
  std::string err;
  ASSERT_TRUE(script.open(dir.path() + "/", "iskola", &err)) << err;
  EXPECT_FALSE(script.close(&err));
  EXPECT_EQ(err.rfind(dir / "iskola.sql nem írható (", 0), 0u) << err;
  EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"iskola.sql"});
  EXPECT_EQ(read_file(dir / "iskola.sql/tabla.txt"), "a\n");
}

TEST(ScriptFile, AnUnfinishedScriptLeavesTheEarlierOneAndNoTemporaryFile) {
  temp_dir dir;
  write_file(dir / "iskola.sql", "old\n");
  {
    script_file script;
    std::string err;
    ASSERT_TRUE(script.open(dir.path() + "/", "iskola", &err));
    script.write_line("CREATE DATABASE `iskola`;");
  }
  EXPECT_EQ(read_file(dir / "iskola.sql"), "old\n");
  EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"iskola.sql"});
}

TEST(ScriptFile, AFolderThatCannotTakeItNamesThePathAndTheReason) {
  temp_dir dir;
  script_file script;
  std::string err;
  EXPECT_FALSE(script.open(dir / "nincs/", "x", &err));
  EXPECT_EQ(err, dir / "nincs/x.sql nem hozható létre (nem létezik)");
  EXPECT_FALSE(script.close(&err));
  EXPECT_EQ(err, dir / "nincs/x.sql nem írható (a fájl nincs nyitva)");
}

// The script on a disk in memory: what reaches the disk, and what stays
// when creating, writing, closing or renaming fails.
using files = std::map<std::string, std::string>;
const std::string eol(script_file::line_end());

// The disk's files, a long content told by its size, so that a failure
// prints a short line.
files listing(const fake_disk& disk) {
  files shown;
  for (const auto& [path, bytes] : disk.files) {
    shown[path] = bytes.size() <= 64 ? bytes : std::to_string(bytes.size()) + " bytes";
  }
  return shown;
}

TEST(ScriptFileOnDisk, IsRemovedOnAnInterruptUntilItTakesItsName) {
  fake_disk disk;
  script_file script(disk);
  std::string err;
  ASSERT_TRUE(script.open("/d/", "iskola", &err)) << err;
  EXPECT_EQ(script.temporary_path(), "/d/.vornal-00000001");
  EXPECT_EQ(disk.removed_on_interrupt, "/d/.vornal-00000001");
  script.write_line("USE `iskola`;");
  ASSERT_TRUE(script.close(&err)) << err;
  EXPECT_EQ(disk.files, (files{{"/d/iskola.sql", "USE `iskola`;" + eol + "COMMIT;" + eol}}));
  EXPECT_EQ(disk.removed_on_interrupt, "");

  // Abandoned: the temporary file goes, and is no longer watched.
  ASSERT_TRUE(script.open("/d/", "masik", &err)) << err;
  EXPECT_EQ(disk.removed_on_interrupt, "/d/.vornal-00000001");
  script.discard();
  EXPECT_EQ(disk.files, (files{{"/d/iskola.sql", "USE `iskola`;" + eol + "COMMIT;" + eol}}));
  EXPECT_EQ(disk.removed_on_interrupt, "");
}

TEST(ScriptFileOnDisk, AFolderThatRefusesTheFileNamesTheScriptAndTheReason) {
  fake_disk disk;
  disk.create_error = std::make_error_code(std::errc::permission_denied);
  script_file script(disk);
  std::string err;
  EXPECT_FALSE(script.open("/d/", "iskola", &err));
  EXPECT_EQ(err, "/d/iskola.sql nem hozható létre (nincs hozzá jogosultság)");
  EXPECT_FALSE(script.close(&err));
  EXPECT_EQ(err, "/d/iskola.sql nem írható (a fájl nincs nyitva)");
  EXPECT_EQ(disk.files, files{});
  EXPECT_EQ(disk.removed_on_interrupt, "");
}

TEST(ScriptFileOnDisk, AFailedWriteCloseOrRenameLeavesTheEarlierScriptAndNoTemporaryFile) {
  // 300 lines of 1000 bytes: one block goes out while the lines are
  // written, the rest when the script is closed.
  const std::string line(1000, 'x');
  const size_t total = 300 * (line.size() + eol.size()) + ("COMMIT;" + eol).size();
  const struct {
    const char* what;
    std::function<void(fake_disk&)> set_up;
    const char* message;
    size_t writes;  // the writes asked of the disk
  } cases[] = {
      {"a write that stops halfway",
       [](fake_disk& disk) {
         disk.room = 100000;
         disk.write_error = std::make_error_code(std::errc::io_error);
       },
       "/d/iskola.sql nem írható (Input/output error)", 1},
      {"a disk that is full at the last block",
       [&](fake_disk& disk) { disk.room = total - 3; },
       "/d/iskola.sql nem írható (betelt a lemez)", 2},
      {"closing that fails",
       [](fake_disk& disk) { disk.close_error = std::make_error_code(std::errc::io_error); },
       "/d/iskola.sql nem írható (Input/output error)", 2},
      {"renaming that fails",
       [](fake_disk& disk) {
         disk.replace_error = std::make_error_code(std::errc::permission_denied);
       },
       "/d/iskola.sql nem írható (nincs hozzá jogosultság)", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fake_disk disk;
    disk.files["/d/iskola.sql"] = "old\n";
    c.set_up(disk);
    script_file script(disk);
    std::string err;
    ASSERT_TRUE(script.open("/d/", "iskola", &err)) << err;
    for (int i = 0; i < 300; ++i) script.write_line(line);
    EXPECT_FALSE(script.close(&err));
    EXPECT_EQ(err, c.message);
    // Nothing is written after a write failed, even where the disk would
    // take it again.
    EXPECT_EQ(disk.writes, c.writes);
    EXPECT_EQ(listing(disk), (files{{"/d/iskola.sql", "old\n"}}));
    EXPECT_EQ(disk.removed, std::vector<std::string>{"/d/.vornal-00000001"});
    EXPECT_EQ(disk.removed_on_interrupt, "");
    // Closed: a second close has nothing to write.
    EXPECT_FALSE(script.close(&err));
    EXPECT_EQ(err, "/d/iskola.sql nem írható (a fájl nincs nyitva)");
  }
}

}  // namespace
}  // namespace vornal
