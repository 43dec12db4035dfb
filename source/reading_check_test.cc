#include "source/reading_check.h"

#include <gtest/gtest.h>
#include <unicode/utf8.h>

#include <string>

#include "source/encoding.h"

namespace vornal {
namespace {

// The file's bytes collected in pieces of `piece` bytes.
byte_contexts contexts_of(const std::string& bytes, size_t piece = 1 << 16) {
  byte_contexts contexts;
  for (size_t i = 0; i < bytes.size(); i += piece) {
    contexts.add(bytes.data() + i, std::min(piece, bytes.size() - i));
  }
  contexts.finish();
  return contexts;
}

// The characters of `bytes` in the code page, in UTF-8.
std::string characters(const std::vector<unsigned char>& bytes, const byte_table& chars) {
  std::string text;
  for (unsigned char b : bytes) {
    char buffer[4];
    int32_t length = 0;
    U8_APPEND_UNSAFE(buffer, length, static_cast<UChar32>(chars[b]));
    text.append(buffer, static_cast<size_t>(length));
  }
  return text;
}

TEST(ReadingCheck, FaultsAndLetters) {
  const struct {
    const char* name;
    std::string bytes;
    const char* encoding;
    const char* faults;  // the characters of the faulty bytes
    bool hungarian;
    bool hungarian_and_neighbour;
    bool readable = true;
  } cases[] = {
      {"Győr in windows-1250", "Gy\xF5r", "windows-1250", "", true, true},
      {"Győr in windows-1252: Gyõr", "Gy\xF5r", "windows-1252", "", false, false},
      {"CP852 ő in windows-1250: Gy‹r", "Gy\x8Br", "windows-1250", "‹", true, true},
      {"CP852 á in windows-1250: Kov cs", "Kov\xA0" "cs", "windows-1250", "\u00A0", true, true},
      {"CP852 ő and á in IBM852", "Gy\x8Br Kov\xA0" "cs", "IBM852", "", true, true},
      {"a C1 control", "a\x85" "b", "ISO-8859-1", "\u0085", true, true},
      {"a C1 control alone", "\x85", "ISO-8859-2", "\u0085", true, true},
      {"French è in windows-1250: č, a Slovak letter", "tr\xE8s", "windows-1250", "", false,
       true},
      {"quotes beside a letter only", "\x84Sz\xF5ke\x94 \xE9s", "windows-1250", "", true, true},
      {"an apostrophe and a dash between letters", "l\x92h\xF4tel Buda\x96Pest",
       "windows-1252", "", false, true},
      {"a symbol at a word's edge", "\xA9" "2024 C\xE9g \xB0" "C", "windows-1250", "", true,
       true},
      {"Polish ś of ISO-8859-16 in windows-1250: wrze÷nia", "wrze\xF7nia", "windows-1250", "÷",
       true, true},
      {"the same in ISO-8859-16", "wrze\xF7nia", "ISO-8859-16", "", false, true},
      {"Slovak of ISO-8859-2 in windows-1250: Koąice, Ďurčová", "Ko\xB9ice \xCFur\xE8ov\xE1",
       "windows-1250", "ą", false, false},
      {"the same in ISO-8859-2", "Ko\xB9ice \xCFur\xE8ov\xE1", "ISO-8859-2", "", false, true},
      {"a lower-case letter among capitals: KOąICE", "KO\xB9ICE", "windows-1250", "ą", false,
       true},
      {"a Cyrillic letter beside Latin ones: Gyхr", "Gy\xF5r", "windows-1251", "х", true, true},
      {"Cyrillic words", "\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0", "windows-1251", "", true,
       true},
      {"letters no language writes together: ñ and õ", "Espa\xF1" "a Gy\xF5r", "windows-1252",
       "õ", false, false},
      {"a byte ISO-8859-3 leaves undefined", "a\xA5" "b", "ISO-8859-3", "", true, true, false},
      {"ASCII", "plain text", "windows-1250", "", true, true},
  };
  for (const auto& c : cases) {
    std::optional<byte_table> chars = single_byte_chars(c.encoding);
    ASSERT_TRUE(chars) << c.encoding;
    for (size_t piece : {size_t{1}, size_t{3}, size_t{1} << 16}) {
      reading r = read_as(contexts_of(c.bytes, piece), *chars);
      EXPECT_EQ(characters(r.faults, *chars), c.faults) << c.name;
      EXPECT_EQ(r.hungarian, c.hungarian) << c.name;
      EXPECT_EQ(r.hungarian_and_neighbour, c.hungarian_and_neighbour) << c.name;
      EXPECT_EQ(r.readable, c.readable) << c.name;
    }
  }
}

TEST(ReadingCheck, ContextsOfTheFilesEdges) {
  byte_contexts none = contexts_of("plain ASCII\n");
  EXPECT_FALSE(none.any());
  byte_contexts both = contexts_of("\xE9" "a\xF5");
  EXPECT_TRUE(both.any());
  EXPECT_TRUE(both.holds(0xE9));
  EXPECT_TRUE(both.holds(0xF5));
  EXPECT_FALSE(both.holds(0x80));
  std::vector<std::tuple<int, int, int>> seen;
  both.each([&](int before, int byte, int after) { seen.emplace_back(before, byte, after); });
  using k = byte_contexts;
  EXPECT_EQ(seen, (std::vector<std::tuple<int, int, int>>{{k::no_letter, 0xE9, k::lower_letter},
                                                          {k::lower_letter, 0xF5, k::no_letter}}));
}

}  // namespace
}  // namespace vornal
