#include "util/text.h"

#include <gtest/gtest.h>

namespace vornal {
namespace {

TEST(CodePointCount, CountsCharactersNotBytes) {
  EXPECT_EQ(code_point_count("Árvíztűrő tükörfúrógép"), 22u);
  EXPECT_EQ(code_point_count(""), 0u);
  EXPECT_EQ(code_point_count("😀a"), 2u);
}

TEST(AsciiCase, OnlyAsciiLettersChange) {
  EXPECT_EQ(lower_ascii("I Igen ÉN"), "i igen Én");
  EXPECT_EQ(upper_ascii("windows-1250 é"), "WINDOWS-1250 é");
}

TEST(UpperCase, FullUnicodeCaseMapping) {
  EXPECT_EQ(upper_case("tanuló_ő"), "TANULÓ_Ő");
  EXPECT_EQ(upper_case("straße"), "STRASSE");
}

}  // namespace
}  // namespace vornal
