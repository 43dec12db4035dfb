/*
 * Checks both overloads of reason_text, first with chosen errno values and then with failures
 * provoked in a temporary folder. Where no common reason fits, the expected text is asked of the
 * library at run time, so the test holds whatever wording the system has.
 */
#include "util/reason.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tests/test_support.h"
#include "util/file.h"

namespace vornal {
namespace {

TEST(Reason, CommonReasonsInHungarianTheRestInTheSystemsWords) {
  const struct {
    int error;
    const char* words;
  } cases[] = {
      {EACCES, "nincs hozzá jogosultság"},
      {EPERM, "nincs hozzá jogosultság"},
      {ENOENT, "nem létezik"},
      {ENOTDIR, "nem mappa"},
      {EISDIR, "mappa"},
      {ENOSPC, "betelt a lemez"},
      {EROFS, "csak olvasható a fájlrendszer"},
      {EFBIG, "túl nagy a fájl"},
      {ENAMETOOLONG, "túl hosszú a név"},
      {EBUSY, "egy másik program használja"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reason_text(c.error), c.words) << std::strerror(c.error);
    // The enumerators of std::errc have the errno values, so the cast carries the table's number
    // into an error code of the generic category, not the system one.
    EXPECT_EQ(reason_text(std::make_error_code(static_cast<std::errc>(c.error))), c.words)
        << std::strerror(c.error);
  }
  EXPECT_EQ(reason_text(EIO), std::strerror(EIO));
  std::error_code io = std::make_error_code(std::errc::io_error);
  EXPECT_EQ(reason_text(io), io.message());
}

// The reasons of failures this system really reports, as the tool's
// modules meet them: errno from opening a file, error codes from listing a
// folder.
TEST(Reason, WhatTheSystemReportsIsWordedTheSameWay) {
  testing::temp_dir dir;
  // Cleared first, so that a value left by an earlier call can't pass for the one this failure
  // sets.
  errno = 0;
  EXPECT_EQ(open_file(dir / "nincs.txt", "rb"), nullptr);
  EXPECT_EQ(reason_text(errno), "nem létezik");

  std::error_code ec;
  std::filesystem::directory_iterator missing(to_path(dir / "nincs"), ec);
  ASSERT_TRUE(ec);
  EXPECT_EQ(reason_text(ec), "nem létezik");

  testing::write_file(dir / "adat.txt", "a\n");
  // This path exists but is a regular file, so listing it fails for another reason than above.
  std::filesystem::directory_iterator file(to_path(dir / "adat.txt"), ec);
  ASSERT_TRUE(ec);
  EXPECT_EQ(reason_text(ec), "nem mappa");
}

}  // namespace
}  // namespace vornal
