/*
 * Runs the real system disk in temporary folders: files are created, written and closed through
 * `written_file`, then removed or moved into place with `replace`, and the folder is read back to
 * see what is left. The failing cases check that the error code is set and that nothing already
 * there is lost. Names and contents are partly accented, which takes the UTF-8 paths through the
 * platform's calls as well.
 */
#include "util/disk.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/test_support.h"
#include "util/file.h"

namespace vornal {
namespace {

using testing::folder_entries;
using testing::read_bytes;
using testing::temp_dir;
using testing::write_file;

// Creates a file with the system disk and writes `bytes` to it; its path.
std::string written_file(disk& d, const std::string& base, const std::string& bytes) {
  std::string path;
  std::error_code ec;
  std::unique_ptr<output_file> file = d.create_unique(base, &path, &ec);
  EXPECT_NE(file, nullptr) << ec.message();
  // An EXPECT does not leave the function, so a null file has to return here, before it is written
  // to.
  if (file == nullptr) return path;
  EXPECT_TRUE(file->write(bytes.data(), bytes.size(), &ec)) << ec.message();
  // Closed before the path goes back, since the callers next read, rename or remove the file by
  // name.
  EXPECT_TRUE(file->close(&ec)) << ec.message();
  return path;
}

TEST(SystemDisk, NewFilesHaveNamesOfTheirOwnAndTheirBytes) {
  temp_dir dir;
  disk& d = the_system_disk();
  std::string first = written_file(d, dir / ".vornal-", "első\n");
  std::string second = written_file(d, dir / ".vornal-", "");
  EXPECT_NE(first, second);
  for (const std::string& path : {first, second}) {
    // Asserted, not just expected: for a name no longer than the base, the character search below
    // would start past its end, find nothing and pass.
    ASSERT_EQ(path.size(), (dir / ".vornal-").size() + 8) << path;
    EXPECT_EQ(path.rfind(dir / ".vornal-", 0), 0u) << path;
    EXPECT_EQ(path.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789",
                                     (dir / ".vornal-").size()),
              std::string::npos)
        << path;
  }
  EXPECT_EQ(read_bytes(first), "első\n");
  EXPECT_EQ(read_bytes(second), "");
  EXPECT_TRUE(d.remove(first));
  EXPECT_FALSE(d.remove(first));
  EXPECT_FALSE(testing::file_exists(first));
  EXPECT_TRUE(testing::file_exists(second));
}

TEST(SystemDisk, ReplacesAFileAndLeavesAFolderAndItsOwnFileWhereItCannot) {
  temp_dir dir;
  disk& d = the_system_disk();
  std::error_code ec;
  // Over an earlier file, and where there was none.
  write_file(dir / "régi.sql", "régi\n");
  // Here the target is a regular file, the case Linux handles by a swap. The earlier file then
  // sits under the `.v-` name until `replace` unlinks it, and the folder listing below would show
  // it if it stayed.
  EXPECT_TRUE(d.replace(written_file(d, dir / ".v-", "új\n"), dir / "régi.sql", &ec))
      << ec.message();
  EXPECT_TRUE(d.replace(written_file(d, dir / ".v-", "más\n"), dir / "más.sql", &ec))
      << ec.message();
  EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"más.sql", "régi.sql"}));
  EXPECT_EQ(read_bytes(dir / "régi.sql"), "új\n");
  EXPECT_EQ(read_bytes(dir / "más.sql"), "más\n");

  // A folder in the way stays, and so does the new file.
  std::filesystem::create_directory(to_path(dir / "mappa.sql"));
  std::string from = written_file(d, dir / ".v-", "x\n");
  // Linux can swap a file with a folder too, so it is the regular-file check in `replace` that
  // sends this case on to the rename, which fails.
  EXPECT_FALSE(d.replace(from, dir / "mappa.sql", &ec));
  EXPECT_TRUE(ec);
  EXPECT_EQ(read_bytes(from), "x\n");
  EXPECT_TRUE(std::filesystem::is_directory(to_path(dir / "mappa.sql")));
}

TEST(SystemDisk, AFolderThatIsNotThereNamesTheReason) {
  temp_dir dir;
  std::string path;
  std::error_code ec;
  EXPECT_EQ(the_system_disk().create_unique(dir / "nincs/.v-", &path, &ec), nullptr);
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace vornal
