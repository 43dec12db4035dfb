#include "source/raw_file.h"

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace vornal {
namespace {

using testing::temp_dir;

TEST(RawFile, ReadsInPiecesAndNamesTheFileThatIsMissing) {
  temp_dir dir;
  testing::write_file(dir / "a.txt", "abcde");
  file_ptr file;
  std::string err;
  ASSERT_TRUE(open_for_reading(dir / "a.txt", &file, &err));
  char buffer[3];
  size_t got = 0;
  ASSERT_TRUE(read_chunk(file.get(), dir / "a.txt", buffer, 3, &got, &err));
  EXPECT_EQ(std::string(buffer, got), "abc");
  ASSERT_TRUE(read_chunk(file.get(), dir / "a.txt", buffer, 3, &got, &err));
  EXPECT_EQ(std::string(buffer, got), "de");
  ASSERT_TRUE(read_chunk(file.get(), dir / "a.txt", buffer, 3, &got, &err));
  EXPECT_EQ(got, 0u);

  EXPECT_FALSE(open_for_reading(dir / "nincs.txt", &file, &err));
  EXPECT_EQ(err, dir / "nincs.txt: nem olvasható (No such file or directory)");
}

}  // namespace
}  // namespace vornal
