/*
 * Checks reading in pieces, the messages for a missing file, and that fingerprints depend on the
 * bytes and not on the cuts. The hasher tests share one helper that feeds a string in pieces of a
 * given size. The file test compares its result with that helper's, so reading from disk and
 * hashing from memory must agree.
 */
#include "source/raw_file.h"

#include <gtest/gtest.h>

#include <algorithm>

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
  EXPECT_EQ(err, dir / "nincs.txt: nem olvasható (nem létezik)");
}

// The piece size must be above 0, or the loop would never advance on non-empty bytes. Empty bytes
// add nothing and give the fingerprint of a fresh hasher.
file_fingerprint fingerprint_in_pieces(const std::string& bytes, size_t piece) {
  content_hasher hasher;
  for (size_t i = 0; i < bytes.size(); i += piece) {
    hasher.add(bytes.data() + i, std::min(piece, bytes.size() - i));
  }
  return hasher.fingerprint();
}

TEST(ContentHasher, TheSameBytesHowEverCutAndNoOtherBytes) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += "Őrs\t" + std::to_string(i) + "\n";
  file_fingerprint whole = fingerprint_in_pieces(bytes, bytes.size());
  EXPECT_EQ(whole.size, bytes.size());
  // Sizes just below, at and just above the 32-byte block exercise the held bytes, and 4096 passes
  // many whole blocks in one call.
  for (size_t piece : {1, 3, 31, 32, 33, 4096}) {
    EXPECT_EQ(fingerprint_in_pieces(bytes, piece), whole) << piece;
  }
  // Every single byte changed, anywhere, and the file one byte shorter or
  // longer, gives another fingerprint.
  for (size_t at : {size_t{0}, size_t{7}, size_t{31}, size_t{32}, bytes.size() - 1}) {
    std::string other = bytes;
    // The text is 8890 bytes, 277 blocks and 26 bytes over, so the positions cover both ends of
    // the first block, the start of the second and the held tail. The size stays equal, so the
    // hash alone must differ.
    other[at] ^= 1;
    EXPECT_NE(fingerprint_in_pieces(other, 64).hash, whole.hash) << at;
  }
  EXPECT_NE(fingerprint_in_pieces(bytes.substr(1), 64), whole);
  EXPECT_NE(fingerprint_in_pieces(bytes + '\0', 64), whole);
  // The sizes 0 and 1 already differ, so only the hashes are compared.
  EXPECT_NE(fingerprint_in_pieces("", 1).hash, fingerprint_in_pieces(std::string(1, '\0'), 1).hash);
}

TEST(FingerprintFile, EveryByteOfTheFileAsAReadingSeesIt) {
  temp_dir dir;
  // Five bytes past one chunk make the file take two reads with data before the empty one.
  std::string bytes(chunk_size + 5, 'x');
  testing::write_file(dir / "a.txt", bytes);
  file_fingerprint fingerprint;
  std::string err;
  ASSERT_TRUE(fingerprint_file(dir / "a.txt", &fingerprint, &err)) << err;
  EXPECT_EQ(fingerprint, fingerprint_in_pieces(bytes, 4096));
  EXPECT_FALSE(fingerprint_file(dir / "nincs.txt", &fingerprint, &err));
  EXPECT_EQ(err, dir / "nincs.txt: nem olvasható (nem létezik)");
}

}  // namespace
}  // namespace vornal
