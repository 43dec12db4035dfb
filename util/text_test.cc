#include "util/text.h"

#include <gtest/gtest.h>
#include <unicode/utf8.h>

namespace vornal {
namespace {

TEST(CodePointCount, CountsCharactersNotBytes) {
  // Nine of these characters take two bytes each, so counting bytes would give 31.
  EXPECT_EQ(code_point_count("Árvíztűrő tükörfúrógép"), 22u);
  EXPECT_EQ(code_point_count(""), 0u);
  EXPECT_EQ(code_point_count("😀a"), 2u);
}

TEST(AsciiCase, OnlyAsciiLettersChange) {
  EXPECT_EQ(lower_ascii("I Igen ÉN"), "i igen Én");
  EXPECT_EQ(upper_ascii("windows-1250 é"), "WINDOWS-1250 é");
}

TEST(Visible, ControlCharactersAndBadBytesAreShownNotSent) {
  const struct {
    // A std::string, not a char pointer, so that a row can hold a zero byte.
    std::string text;
    std::string shown;
  } cases[] = {
      {"Árvíztűrő tükörfúrógép 😀", "Árvíztűrő tükörfúrógép 😀"},
      {"a\x1b[2Jb", "a\\x1B[2Jb"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\t\r\n\x7f", "\\x09\\x0D\\x0A\\x7F"},
      {"a\xC2\x9B" "31m", "a\\x9B31m"},  // C1 CSI
      {"\xE9v\xC3", "\\xE9v\\xC3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(visible(c.text), c.shown);
    // Only the last row contains E9 followed by "v", a three-byte lead without its continuation,
    // so the search picks out the one invalid text.
    EXPECT_EQ(is_valid_utf8(c.text), c.text.find("\xE9v") == std::string::npos);
    EXPECT_EQ(beyond_bmp(c.text), c.text.find("😀") != std::string::npos);
  }
}

TEST(UpperCase, FullUnicodeCaseMapping) {
  EXPECT_EQ(upper_case("tanuló_ő"), "TANULÓ_Ő");
  EXPECT_EQ(upper_case("straße"), "STRASSE");
}

// Every byte from 0x80 before every possible second byte, with room for
// the rest: a character starts exactly where ICU reads one.
TEST(Utf8Lead, StartsACharacterWhereIcuReadsOne) {
  for (int b = 0x80; b <= 0xFF; ++b) {
    utf8_lead lead = utf8_lead_of(static_cast<unsigned char>(b));
    for (int second = 0; second <= 0xFF; ++second) {
      const uint8_t text[4] = {static_cast<uint8_t>(b), static_cast<uint8_t>(second), 0x80, 0x80};
      int32_t i = 0;
      UChar32 c;
      U8_NEXT(text, i, 4, c);
      bool icu = c >= 0;
      bool ours = lead.continuations > 0 && second >= lead.low && second <= lead.high;
      EXPECT_EQ(ours, icu) << std::hex << b << " " << second;
      if (icu) {
        EXPECT_EQ(i, lead.continuations + 1) << std::hex << b << " " << second;
      }
    }
  }
}

// An LF or a CR at every place of texts around the eight bytes looked at
// at once, among ASCII and bytes from 0x80 (0x8A and 0x8D differ from LF
// and CR in their high bit alone): the first one is found, as a plain
// search finds it.
TEST(FirstLineEnd, FindsTheFirstLineEndWhereverItStands) {
  for (size_t size = 0; size <= 20; ++size) {
    for (char filler : {'x', '\x8A', '\x8D'}) {
      std::string text(size, filler);
      EXPECT_EQ(first_line_end(text.data(), size), size) << size;
      for (size_t at = 0; at < size; ++at) {
        for (char end : {'\n', '\r'}) {
          std::string with = text;
          with[at] = end;
          if (at + 2 < size) with[at + 2] = '\n';
          EXPECT_EQ(first_line_end(with.data(), size), at) << size << " " << at;
        }
      }
    }
  }
}

}  // namespace
}  // namespace vornal
