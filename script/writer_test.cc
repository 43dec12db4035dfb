#include "script/writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "tests/test_support.h"

namespace vornal {
namespace {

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
  EXPECT_FALSE(script.is_open());
}

}  // namespace
}  // namespace vornal
