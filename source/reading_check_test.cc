#include "source/reading_check.h"

#include <gtest/gtest.h>
#include <unicode/utf8.h>

#include <set>
#include <string>

#include "source/encoding.h"
#include "util/text.h"

namespace vornal {
namespace {

// The file's bytes collected in pieces of `piece` bytes.
byte_contexts contexts_of(const std::string& bytes, size_t piece = 1 << 16) {
  byte_contexts contexts;
  // `piece` must not be 0, or the loop would never advance. The last piece may be shorter: the 4
  // bytes of Gy\xF5r in pieces of 3 are added as 3 and 1.
  for (size_t i = 0; i < bytes.size(); i += piece) {
    contexts.add(bytes.data() + i, std::min(piece, bytes.size() - i));
  }
  // No call of add can know that nothing follows its piece; finish tells it. The test of the
  // file's edges depends on this, as its last byte 0xF5 must get no_letter after it.
  contexts.finish();
  return contexts;
}

// The characters of `bytes` in the code page, in UTF-8.
std::string characters(const std::vector<unsigned char>& bytes, const byte_table& chars) {
  std::string text;
  for (unsigned char b : bytes) {
    char buffer[4];
    int32_t length = 0;
    // The macro writes one to four bytes without checking the buffer's size, so four must be
    // there, and moves `length` on. That is why `length` starts from 0 for each byte.
    U8_APPEND_UNSAFE(buffer, length, static_cast<UChar32>(chars[b]));
    text.append(buffer, static_cast<size_t>(length));
  }
  return text;
}

TEST(ByteContexts, LinesAfterTheFirstByteThatBreaksUtf8) {
  // Lines in UTF-8 and lines that are not, counted from the line of the
  // first byte that breaks UTF-8 on, in one piece and byte by byte.
  const struct {
    std::string bytes;
    uint64_t utf8_lines, other_lines;
  } cases[] = {
      {"a\xC3\xA9\n", 0, 0},                                 // UTF-8: nothing kept
      {"Gy\xF5r\nK\xC3\xA1" "d\xC3\xA1r\n\xC5\x91r\n", 2, 1},
      {"Gy\xF5r\r\nK\xC3\xA1" "d\r\xC5\x91r", 2, 1},         // CR LF, CR, no last end
      {"\xD6" "d\xF6n\nx\ny\xE2\x82\xAC\n", 1, 1},           // a lead cut by an ASCII byte
      {"\xD6\n\xC3\xA9\n", 1, 1},                            // ... by a line end
      {"\xF5\n\xC3\xA9\xA9\n\xC3\xA9", 1, 2},                // a lone continuation after one
      {"\xF5\n\xF0\x9F\x98\x80\n\xE2\x82\n", 1, 2},          // a cut last character
      {"\xC3\xA9\xF5\n\xC3\xA9\n", 0, 0},                    // UTF-8 first: nothing kept
      {"\xF5\n\nabc\n\xC3\xA9 \xC3\xA9\n", 1, 1},            // ASCII lines are not counted
      {"\xC9" "\xD5\x96\n\xD5\x96\n", 1, 1},                 // two-byte pairs in a code page
  };
  for (const auto& c : cases) {
    for (size_t piece : {size_t{1} << 16, size_t{1}}) {
      byte_contexts contexts = contexts_of(c.bytes, piece);
      EXPECT_EQ(contexts.utf8_lines(), c.utf8_lines) << visible(c.bytes) << ", pieces of " << piece;
      EXPECT_EQ(contexts.other_lines(), c.other_lines)
          << visible(c.bytes) << ", pieces of " << piece;
    }
  }
}

TEST(ReadingCheck, FaultsAndLetters) {
  const struct {
    const char* name;
    // Some literals are split, as in "Kov\xA0" "cs", because a hexadecimal escape takes in every
    // hexadecimal digit after it: the c would become part of the escape.
    std::string bytes;
    const char* encoding;
    const char* faults;  // the characters of the faulty bytes
    bool hungarian;
    // Just the ISO-8859-3 case sets this to false; it still expects no faulty bytes and
    // `hungarian` true.
    bool readable = true;
  } cases[] = {
      {"Győr in windows-1250", "Gy\xF5r", "windows-1250", "", true},
      {"Győr in windows-1252: Gyõr, a Portuguese letter", "Gy\xF5r", "windows-1252", "", false},
      {"CP852 ő in windows-1250: Gy‹r", "Gy\x8Br", "windows-1250", "‹", true},
      {"CP852 á in windows-1250: Kov cs", "Kov\xA0" "cs", "windows-1250", "\u00A0", true},
      {"CP852 ő and á in IBM852", "Gy\x8Br Kov\xA0" "cs", "IBM852", "", true},
      {"a C1 control", "a\x85" "b", "ISO-8859-1", "\u0085", true},
      {"a C1 control alone", "\x85", "ISO-8859-2", "\u0085", true},
      {"French è in windows-1250: č, a Slovak letter", "tr\xE8s", "windows-1250", "", false},
      {"quotes beside a letter only", "\x84Sz\xF5ke\x94 \xE9s", "windows-1250", "", true},
      {"an apostrophe and a dash between letters", "l\x92h\xF4tel Buda\x96Pest",
       "windows-1252", "", false},
      {"an em dash between letters", "Duna\x97Tisza", "windows-1250", "", true},
      {"a symbol at a word's edge", "\xA9" "2024 C\xE9g \xB0" "C", "windows-1250", "", true},
      {"a symbol before a small letter: ©ime for Šime", "\xA9ime", "windows-1250", "©", true},
      {"the micro sign before a small letter", "5 \xB5g", "windows-1250", "", true},
      {"Polish ś of ISO-8859-16 in windows-1250: wrze÷nia", "wrze\xF7nia", "windows-1250", "÷",
       true},
      {"the same in ISO-8859-16", "wrze\xF7nia", "ISO-8859-16", "", false},
      {"Slovak of ISO-8859-2 in windows-1250: a Polish and a Slovak word, Koąice, Ďurčová",
       "Ko\xB9ice \xCFur\xE8ov\xE1", "windows-1250", "", false},
      {"the same in ISO-8859-2", "Ko\xB9ice \xCFur\xE8ov\xE1", "ISO-8859-2", "", false},
      {"a lower-case letter among capitals: KOąICE", "KO\xB9ICE", "windows-1250", "ą", false},
      {"a Cyrillic letter beside Latin ones: Gyхr", "Gy\xF5r", "windows-1251", "х", true},
      {"Cyrillic words", "\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0", "windows-1251", "", true},
      {"words of two languages: España, Gyõr", "Espa\xF1" "a Gy\xF5r", "windows-1252", "",
       false},
      {"letters no language writes together in one word: ñ and õ", "Ma\xF1\xF5s",
       "windows-1252", "õ", false},
      {"Czech and Hungarian words side by side", "Dvo\xF8\xE1k Gy\xF5r Plze\xF2",
       "windows-1250", "", false},
      {"ř and ő in one word: the letter beyond Hungarian", "Gy\xF5\xF8", "windows-1250", "ř",
       false},
      {"a dash splits the word", "Dvo\xF8\xE1k\x96M\xFCller", "windows-1250", "", false},
      {"a byte ISO-8859-3 leaves undefined", "a\xA5" "b", "ISO-8859-3", "", true, false},
      {"ASCII", "plain text", "windows-1250", "", true},
  };
  for (const auto& c : cases) {
    std::optional<byte_table> chars = single_byte_chars(c.encoding);
    ASSERT_TRUE(chars) << c.encoding;
    // With pieces of 1 every neighbour of a byte lies in another piece; with 3, Gy\xF5r is cut
    // right after 0xF5, whose follower r comes in the next call; 1 << 16 holds each case whole.
    for (size_t piece : {size_t{1}, size_t{3}, size_t{1} << 16}) {
      reading r = read_as(contexts_of(c.bytes, piece), *chars);
      // No case expects more than one faulty character, so no order of `r.faults` is fixed here.
      EXPECT_EQ(characters(r.faults, *chars), c.faults) << c.name;
      EXPECT_EQ(r.hungarian, c.hungarian) << c.name;
      EXPECT_EQ(r.readable, c.readable) << c.name;
    }
  }
}

TEST(ReadingCheck, ContextsOfTheFilesEdges) {
  byte_contexts none = contexts_of("plain ASCII\n");
  EXPECT_FALSE(none.any());
  // The a between the two bytes serves twice: it is the vowel after 0xE9 and the vowel before
  // 0xF5, while the outer sides have no letter.
  byte_contexts both = contexts_of("\xE9" "a\xF5");  // éaő
  EXPECT_TRUE(both.any());
  EXPECT_TRUE(both.holds(0xE9));
  EXPECT_TRUE(both.holds(0xF5));
  EXPECT_FALSE(both.holds(0x80));
  std::vector<std::tuple<int, int, int>> seen;
  both.each([&](int before, int byte, int after) { seen.emplace_back(before, byte, after); });
  using k = byte_contexts;
  EXPECT_EQ(seen, (std::vector<std::tuple<int, int, int>>{{k::no_letter, 0xE9, k::lower_vowel},
                                                          {k::lower_vowel, 0xF5, k::no_letter}}));
}

// The words' bytes from 0x80, however the file is cut into pieces: a word
// runs on over ASCII letters and ends at any other ASCII byte.
TEST(ReadingCheck, WordsOfTheFile) {
  const struct {
    const char* name;
    std::string bytes;
    // The bytes from 0x80 of one word joined, without the ASCII letters between them. The run of
    // 40 such bytes is expected as words of 32 and 8.
    std::set<std::string> words;
  } cases[] = {
      {"one word", "Gy\xF5r", {"\xF5"}},
      {"ASCII letters between", "\xC9rs\xE9k\xFCl", {"\xC9\xE9\xFC"}},
      {"ended by a space, a tab, a digit, a hyphen", "\xE9" "1\xE1 \xED\t\xF3-\xF6",
       {"\xE9", "\xE1", "\xED", "\xF3", "\xF6"}},
      {"repeated words once", "\xE9s \xE9s\n\xE9s", {"\xE9"}},
      {"words without such bytes", "plain words", {}},
      {"a long run cut", std::string(40, '\xE9'), {std::string(32, '\xE9'), std::string(8, '\xE9')}},
      // A file is checked in a single-byte code page only when UTF-8
      // breaks before any valid character beyond ASCII: valid UTF-8 is
      // passed over, the character under way when it breaks counts, and
      // after a whole character nothing does (the file is UTF-8, and the
      // line that breaks it is named). The byte-order mark is no such
      // character.
      {"valid UTF-8 leaves none", "Gy\xC5\x91r \xC3\xA9s", {}},
      {"a character under way when UTF-8 breaks", "k\xE1\xA0x \xE9", {"\xE1\xA0", "\xE9"}},
      {"a character cut by the end of the file", "Gy\xC5", {"\xC5"}},
      {"an overlong form is no UTF-8", "\xE0\x80" "a", {"\xE0\x80"}},
      {"after valid UTF-8, none", "\xC3\xA9s Gy\xF5r", {}},
      {"after a character of three bytes, none", "\xE2\x80\x94 Gy\xF5r", {}},
      {"after a character of four bytes, none", "\xF0\x9F\x98\x80 Gy\xF5r", {}},
      {"after the byte-order mark, all", "\xEF\xBB\xBFGy\xF5r", {"\xF5"}},
      {"the byte-order mark's bytes later are a character", "a\xEF\xBB\xBF Gy\xF5r", {}},
  };
  for (const auto& c : cases) {
    // Pieces of 1 and 2 cut the UTF-8 sequences too: \xE2\x80\x94 at the start of a text falls
    // apart after \x80 in pieces of 2, and must still count as one whole character.
    for (size_t piece : {size_t{1}, size_t{2}, size_t{1} << 16}) {
      std::set<std::string> words;
      contexts_of(c.bytes, piece).each_word([&](const std::string& w) { words.insert(w); });
      EXPECT_EQ(words, c.words) << c.name << ", in pieces of " << piece;
    }
  }
}

// The letters in an odd place: what tells readings without a fault apart.
TEST(ReadingCheck, UnlikelyLetters) {
  const struct {
    const char* name;
    std::string bytes;
    const char* encoding;
    // Each byte value is expected once however often it stands in the text: the two 0xF8 of the
    // first case give one ř.
    const char* odd;
  } cases[] = {
      {"Szűcs Hegedűs of ISO-8859-16 in ISO-8859-2: Szřcs", "Sz\xF8" "cs Heged\xF8s",
       "ISO-8859-2", "ř"},
      {"the same in ISO-8859-16", "Sz\xF8" "cs Heged\xF8s", "ISO-8859-16", ""},
      {"Dvořák of windows-1250 in ISO-8859-16: Dvoűák", "Dvo\xF8\xE1k", "ISO-8859-16", "ű"},
      {"the same in windows-1250", "Dvo\xF8\xE1k", "windows-1250", ""},
      {"Hélène of windows-1252 in ISO-8859-2: Hélčne", "H\xE9l\xE8ne", "ISO-8859-2", "č"},
      {"the same in windows-1252", "H\xE9l\xE8ne", "windows-1252", ""},
      {"at a word's edge, never", "\xE8\xE8 Plze\xF2", "ISO-8859-2", ""},
      {"Cyrillic letters, never", "\xF1\xF2\xF0\xE0", "windows-1251", ""},
  };
  for (const auto& c : cases) {
    std::optional<byte_table> chars = single_byte_chars(c.encoding);
    ASSERT_TRUE(chars) << c.encoding;
    EXPECT_EQ(characters(unlikely_letters(contexts_of(c.bytes), *chars), *chars), c.odd)
        << c.name;
  }
}

}  // namespace
}  // namespace vornal
