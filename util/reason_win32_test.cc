// Windows' own codes of the common reasons, and a file that another program
// holds open.
#include "util/reason.h"

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cerrno>

#include "tests/test_support.h"
#include "util/file.h"

namespace vornal {
namespace {

TEST(ReasonWindows, WindowsCodesAreWordedAsOnEveryPlatform) {
  const struct {
    DWORD code;
    const char* words;
  } cases[] = {
      {ERROR_ACCESS_DENIED, "nincs hozzá jogosultság"},
      {ERROR_FILE_NOT_FOUND, "nem létezik"},
      {ERROR_PATH_NOT_FOUND, "nem létezik"},
      {ERROR_DIRECTORY, "nem mappa"},
      {ERROR_DISK_FULL, "betelt a lemez"},
      {ERROR_WRITE_PROTECT, "csak olvasható a fájlrendszer"},
      {ERROR_FILE_TOO_LARGE, "túl nagy a fájl"},
      {ERROR_FILENAME_EXCED_RANGE, "túl hosszú a név"},
      {ERROR_SHARING_VIOLATION, "egy másik program használja"},
      {ERROR_LOCK_VIOLATION, "egy másik program használja"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reason_text(std::error_code(static_cast<int>(c.code), std::system_category())),
              c.words)
        << c.code;
  }
}

TEST(ReasonWindows, AFileHeldOpenByAnotherProgramIsInUse) {
  testing::temp_dir dir;
  testing::write_file(dir / "adat.txt", "a\n1\n");
  // Held as Excel holds a workbook: shared with nobody.
  HANDLE held = CreateFileW(to_path(dir / "adat.txt").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  errno = 0;
  std::FILE* file = open_file(dir / "adat.txt", "rb");
  int error = errno;
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(reason_text(error), "egy másik program használja");
  if (file != nullptr) std::fclose(file);
  CloseHandle(held);
  // Refused for another reason, EACCES is no permission.
  EXPECT_EQ(errno_reason(EACCES), common_reason::no_permission);
}

}  // namespace
}  // namespace vornal
