#include "source/line_source.h"

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace vornal {
namespace {

using testing::temp_dir;
using testing::write_file;

// The lines of a file read as UTF-8, each as its length and last bytes, so a
// failure prints little.
std::vector<std::string> line_ends(const std::string& bytes, std::string* err) {
  temp_dir dir;
  write_file(dir / "t.txt", bytes);
  std::vector<std::string> lines;
  visit_lines(dir / "t.txt", "UTF-8", [&](size_t, std::string_view line) {
    lines.push_back(std::to_string(line.size()) + ":" +
                    std::string(line.substr(line.size() < 6 ? 0 : line.size() - 6)));
    return true;
  }, err);
  return lines;
}

TEST(VisitLines, LinesAcrossReadBuffers) {
  // A CR LF and a two-byte letter each straddle the 1 MiB read boundary; a
  // line longer than the buffer follows.
  const size_t mib = 1u << 20;
  std::string first(mib - 1, 'a');
  std::string second = std::string(mib - 1, 'b') + "ő";
  std::string third = std::string(3 * mib, 'c') + "é";
  std::string err;
  EXPECT_EQ(line_ends(first + "\r\n" + second + "\r" + third + "\nvég", &err),
            (std::vector<std::string>{std::to_string(mib - 1) + ":aaaaaa",
                                      std::to_string(mib + 1) + ":bbbbő",
                                      std::to_string(3 * mib + 2) + ":ccccé", "4:vég"}));
  EXPECT_EQ(err, "");
}

TEST(VisitLines, Utf8IsCheckedAtEveryPlaceOfABlock) {
  // Valid and invalid sequences at every offset of the 64-byte blocks the
  // reader checks at once; the bad line must be named, the others read.
  const std::vector<std::pair<std::string, bool>> pieces = {
      {"é", true},         {"ő", true},          {"\xE2\x82\xAC", true},  // €
      {"\xF0\x9F\x98\x80", true},                                     // emoji
      {"\xC3", false},     {"\xA9", false},      {"\xC0\xAF", false},
      {"\xED\xA0\x80", false},                  {"\xF5\x80\x80\x80", false},
      {"\xC3\n", false},  {"\xE2\x82", false}};
  for (const auto& [piece, valid] : pieces) {
    for (size_t offset = 0; offset < 130; ++offset) {
      std::string line = std::string(offset, 'x') + piece + "\tyy";
      std::string text = "fej\n" + line + "\nvége\n";
      std::string err;
      std::vector<std::string> lines = line_ends(text, &err);
      if (valid) {
        EXPECT_EQ(err, "") << "offset " << offset;
        EXPECT_EQ(lines.size(), 3u) << "offset " << offset;
      } else {
        EXPECT_NE(err.find(", 2. sor: a bájtok nem érvényesek a(z) UTF-8 kódolásban"),
                  std::string::npos)
            << "offset " << offset << ": " << err;
        EXPECT_EQ(lines.size(), 1u) << "offset " << offset;
      }
    }
  }
}

}  // namespace
}  // namespace vornal
