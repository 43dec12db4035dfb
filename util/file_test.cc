/*
 * Checks the file functions on accented names: exclusive creation, reading back, removal and the
 * normalising of paths.
 */
#include "util/file.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "tests/test_support.h"

namespace vornal {
namespace {

TEST(Files, UnicodeNamesCreatedOnceReadAndRemoved) {
  testing::temp_dir dir;
  const std::string path = dir / "Érettségi 2024 tanuló.txt";
  std::FILE* file = create_new_file(path);
  ASSERT_NE(file, nullptr);
  std::fputs("ő\n", file);
  std::fclose(file);
  // The file is closed by now, so it is its existence alone that makes the second creation fail.
  EXPECT_EQ(create_new_file(path), nullptr);
  EXPECT_EQ(errno, EEXIST);

  file = open_file(path, "rb");
  ASSERT_NE(file, nullptr);
  char buffer[8] = {};
  // In UTF-8 the letter takes two bytes and the line end one, so 3 of the 8 bytes asked for
  // arrive; the zeroed rest of the buffer ends the string compared below.
  EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, file), 3u);
  std::fclose(file);
  EXPECT_EQ(std::string(buffer), "ő\n");

  EXPECT_EQ(to_text(to_path(path)), path);
  EXPECT_TRUE(std::filesystem::exists(to_path(path)));
  EXPECT_TRUE(remove_file(path));
  EXPECT_FALSE(remove_file(path));
  EXPECT_EQ(open_file(path, "rb"), nullptr);
}

TEST(Files, FullPathIsAbsoluteAndPlain) {
  testing::temp_dir dir;
  // Compared as paths: Windows may write its separators either way.
  EXPECT_EQ(to_path(full_path(dir / "tábla.sql")), to_path(dir / "tábla.sql"));
  // No folder `a` is made: `a/..` cancels out in the text of the path, without a look at the disk.
  EXPECT_EQ(to_path(full_path(dir / "a/../b/./tábla.sql")), to_path(dir / "b/tábla.sql"));
  EXPECT_EQ(to_path(full_path("érettségi/iskola.sql")),
            std::filesystem::current_path() / to_path("érettségi/iskola.sql"));
}

}  // namespace
}  // namespace vornal
