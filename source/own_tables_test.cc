/*
 * Checks the ISO-8859-16 table against chosen letters, the names that find it, and the UTF-8 text
 * it gives.
 */
#include "source/own_tables.h"

#include <gtest/gtest.h>

#include <string>

namespace vornal {
namespace {

TEST(OwnTables, Latin10HasTheLettersOfRomanianAndItsNeighbours) {
  const byte_table* table = own_table("ISO-8859-16");
  ASSERT_NE(table, nullptr);
  const struct {
    unsigned char byte;
    char32_t character;
  } cases[] = {
      {0xAA, U'Ș'}, {0xBA, U'ș'}, {0xDE, U'Ț'}, {0xFE, U'ț'}, {0xC3, U'Ă'}, {0xE3, U'ă'},
      {0xD5, U'Ő'}, {0xF5, U'ő'}, {0xD8, U'Ű'}, {0xF8, U'ű'}, {0xF7, U'ś'}, {0xA2, U'ą'},
      {0xA4, U'€'}, {0xA0, U'\u00A0'}, {0xFF, U'ÿ'}, {0x41, U'A'}, {0x85, U'\u0085'},
  };
  for (const auto& c : cases) {
    // The byte is widened to int so that a failure prints its number, not a character.
    EXPECT_EQ((*table)[c.byte], c.character) << std::hex << int{c.byte};
  }
  for (size_t b = 0; b < 0xA0; ++b) EXPECT_EQ((*table)[b], b);
}

TEST(OwnTables, KnownByEveryNameAndNoOther) {
  for (const char* name : {"ISO-8859-16", "iso-8859-16", "ISO_8859-16", "LATIN10", "l10"}) {
    EXPECT_NE(own_table(name), nullptr) << name;
  }
  for (const char* name : {"ISO-8859-2", "WINDOWS-1250", "", "ISO-8859-1"}) {
    EXPECT_EQ(own_table(name), nullptr) << name;
  }
}

TEST(OwnTables, DecodesToUtf8) {
  // The literal is cut before "ar" because a hex escape takes in every hex digit that follows, and
  // 'a' is one.
  const std::string bytes = "\xAA" "tef\xE3nescu \xFE" "ar\xE3 \xA4 Gy\xF5r";
  // Room for the longest output, three bytes per input byte; the resize then cuts it to the length
  // returned.
  std::string out(3 * bytes.size(), '\0');
  out.resize(decode_with_table(*own_table("ISO-8859-16"), bytes.data(), bytes.size(),
                               out.data()));
  EXPECT_EQ(out, "Ștefănescu țară € Győr");
}

}  // namespace
}  // namespace vornal
