#include "source/encoding.h"

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace vornal {
namespace {

using testing::hungarian_latin2;
using testing::hungarian_utf8;
using testing::temp_dir;
using testing::utf16;
using testing::write_file;

TEST(DetectEncoding, NamesWhatTheDecoderNeeds) {
  const struct {
    const char* name;
    std::string bytes;
    const char* encoding;
  } cases[] = {
      {"UTF-8", hungarian_utf8, "UTF-8"},
      {"plain ASCII", "nev\tkor\nKiss\t12\n", "ASCII"},
      {"Latin-2 letters only", hungarian_latin2, "ISO-8859-2"},
      {"with Windows-1250 quotes", hungarian_latin2 + "\x84Id\xE9zet\x94\t1\n",
       "WINDOWS-1250"},
      {"a euro sign, only in Windows-1250", hungarian_latin2 + "\x80\t1\n", "WINDOWS-1250"},
      {"UTF-16 with byte-order mark", utf16("név\tkor\nÉva\t13\n", true), "UTF-16"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    temp_dir dir;
    write_file(dir / "t.txt", c.bytes);
    std::string encoding, err;
    ASSERT_TRUE(detect_encoding(dir / "t.txt", &encoding, &err)) << err;
    EXPECT_EQ(encoding, c.encoding) << c.name;
  }
}

TEST(EncodingSupported, EncodingsTheDetectorNamesCanBeDecoded) {
  for (const char* name : {"UTF-8", "ASCII", "UTF-16", "UTF-16LE", "WINDOWS-1250",
                           "ISO-8859-2", "WINDOWS-1252", "IBM852", "MAC-CENTRALEUROPE",
                           "UTF-32", "KOI8-R", "SHIFT_JIS", "GB18030", "BIG5",
                           "EUC-KR", "ISO-2022-JP", "UHC", "EUC-TW", "TIS-620"}) {
    EXPECT_TRUE(encoding_supported(name)) << name;
  }
  EXPECT_FALSE(encoding_supported("X-ISO-10646-UCS-4-3412"));
}

}  // namespace
}  // namespace vornal
