#include "source/encoding.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/utf8.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "source/reader.h"
#include "util/file.h"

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
    const char* overridden = "";  // the detector's answer, where not taken
  } cases[] = {
      {"UTF-8", hungarian_utf8, "UTF-8"},
      {"plain ASCII", "nev\tkor\nKiss\t12\n", "ASCII"},
      {"Latin-2 letters only", hungarian_latin2, "ISO-8859-2"},
      {"with Windows-1250 quotes", hungarian_latin2 + "\x84Id\xE9zet\x94\t1\n",
       "WINDOWS-1250"},
      {"a euro sign, only in Windows-1250", hungarian_latin2 + "\x80\t1\n", "WINDOWS-1250"},
      // uchardet names ISO-8859-2, where 0x8A is a control character: a file
      // with bytes 0x80-0x9F is Windows-1250 (0x8A is Š), and the reading
      // is not an override of the detector to warn of.
      {"Latin-2 letters and a Windows-1250 capital", hungarian_latin2 + "\x8A\xE1ndor\t1\n",
       "WINDOWS-1250"},
      {"UTF-16 with byte-order mark", utf16("név\tkor\nÉva\t13\n", true), "UTF-16"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    temp_dir dir;
    write_file(dir / "t.txt", c.bytes);
    std::string encoding, err, overridden;
    ASSERT_TRUE(detect_encoding(dir / "t.txt", &encoding, &err, &overridden)) << err;
    EXPECT_EQ(encoding, c.encoding) << c.name;
    EXPECT_EQ(overridden, c.overridden) << c.name;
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

// The text in `encoding`, or nothing when a character has no byte there.
std::optional<std::string> encode(const std::string& utf8, const char* encoding) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* to = ucnv_open(encoding, &status);
  ucnv_setFromUCallBack(to, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  UConverter* from = ucnv_open("UTF-8", &status);
  std::string out(4 * utf8.size() + 16, '\0');
  char* target = out.data();
  const char* source = utf8.data();
  ucnv_convertEx(to, from, &target, out.data() + out.size(), &source, source + utf8.size(),
                 nullptr, nullptr, nullptr, nullptr, true, true, &status);
  ucnv_close(to);
  ucnv_close(from);
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<size_t>(target - out.data()));
  return out;
}

// The table read from `bytes`, as lines of tab-separated values.
std::string read_back(const std::string& bytes, std::string* encoding = nullptr) {
  temp_dir dir;
  write_file(dir / "t.txt", bytes);
  struct collector : table_visitor {
    std::string text;
    void header(const std::vector<std::string_view>& mezok) override {
      text.clear();
      record(mezok, 0);
    }
    void record(const std::vector<std::string_view>& values, size_t) override {
      for (size_t i = 0; i < values.size(); ++i) text += (i ? "\t" : "") + std::string(values[i]);
      text += "\n";
    }
  } sink;
  std::string used, err;
  EXPECT_TRUE(read_detected_table(dir / "t.txt", &used, sink, &err)) << err;
  if (encoding != nullptr) *encoding = used;
  return sink.text;
}

const char* const hungarian_pages[] = {"windows-1250", "ISO-8859-2", "IBM852"};

TEST(HungarianText, SmallTablesInEveryHungarianCodePage) {
  const struct {
    std::string header;
    std::vector<std::string> rows;
  } tables[] = {
      {"név", {"Győr", "őrült / űr", "Kovács Ödön", "Szőke Tünde", "Bíró Ágnes",
               "Tóth Árpád", "Erdős Éva", "Lőrincz Ünige"}},
      {"név\tváros", {"Kovács Ödön\tPécs", "Szőke Tünde\tGyőr", "Bíró Ágnes\tMosonmagyaróvár",
                      "Tóth Árpád\tSzékesfehérvár", "Erdős Éva\tHódmezővásárhely",
                      "Lőrincz Ünige\tŐriszentpéter", "Gál Gábor\tÓzd"}},
  };
  for (const auto& table : tables) {
    const std::vector<std::string>& rows = table.rows;
    for (size_t first = 0; first < rows.size(); ++first) {
      for (size_t count = 1; count <= 5 && first + count <= rows.size(); ++count) {
        std::string text = table.header + "\n";
        for (size_t i = first; i < first + count; ++i) text += rows[i] + "\n";
        for (const char* page : hungarian_pages) {
          std::optional<std::string> bytes = encode(text, page);
          ASSERT_TRUE(bytes) << page;
          std::string encoding;
          EXPECT_EQ(read_back(*bytes, &encoding), text) << page << " read as " << encoding;
        }
      }
    }
  }
}

TEST(HungarianText, WesternTextStaysWindows1252) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"German", "Name\tStadt\nJürgen Müller\tKöln\nGrüße aus der Straße\tMünchen\n"
                 "Ärger über Öl\tDüsseldorf\n"},
      {"French", "nom\tville\nÉlodie Lefèvre\tMontréal\nFrançois à l'hôtel\tNîmes\n"
                 "déjà vu, très sûr\tCôte-d'Or\nLes élèves où ça\tAix\n"},
      {"French, one row", "nom\nCrème brûlée à la française\n"},
  };
  for (const auto& c : cases) {
    std::optional<std::string> bytes = encode(c.text, "windows-1252");
    ASSERT_TRUE(bytes);
    std::string encoding;
    EXPECT_EQ(read_back(*bytes, &encoding), c.text) << c.name;
    EXPECT_NE(encoding, "WINDOWS-1250") << c.name;
  }
}

TEST(HungarianText, Utf16WithoutByteOrderMark) {
  const std::string text = "név\tkor\nŐrs\t12\nÉva\t13\n";
  for (const char* page : {"UTF-16LE", "UTF-16BE"}) {
    std::optional<std::string> bytes = encode(text, page);
    ASSERT_TRUE(bytes);
    std::string encoding;
    EXPECT_EQ(read_back(*bytes, &encoding), text) << page;
    EXPECT_EQ(encoding, page);
  }
  // ASCII alone, too.
  EXPECT_EQ(read_back(*encode("a\tb\n1\t2\n", "UTF-16LE")), "a\tb\n1\t2\n");
}

TEST(HungarianScore, LettersForAndMisreadCharactersAgainst) {
  const struct {
    const char* name;
    std::string bytes;
    const char* encoding;
    bool hungarian_page;
    long score;
  } cases[] = {
      {"Győr in windows-1250", "Gy\xF5r", "windows-1250", true, 1},
      {"Győr in windows-1252: Gyõr", "Gy\xF5r", "windows-1252", false, 0},
      {"CP852 ő in windows-1250: Gy‹r", "Gy\x8Br", "windows-1250", true, -2},
      {"CP852 á in windows-1250: Kov cs", "Kov\xA0" "cs", "windows-1250", true, -2},
      {"CP852 ő and á in IBM852", "Gy\x8Br Kov\xA0" "cs", "IBM852", true, 2},
      {"a C1 control", "a\x85" "b", "ISO-8859-1", false, -5},
      {"a C1 control in ISO-8859-2", "a\x85" "b", "ISO-8859-2", true, -5},
      {"French è in windows-1250: č", "tr\xE8s", "windows-1250", true, -1},
      {"French è in windows-1252", "tr\xE8s", "windows-1252", false, 0},
      {"quotes beside a letter only", "\x84Sz\xF5ke\x94 \xE9s", "windows-1250", true, 2},
      {"a byte ISO-8859-3 leaves undefined", "a\xA5" "b", "ISO-8859-3", false, LONG_MIN},
      {"ASCII", "plain text", "windows-1250", true, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hungarian_score(c.bytes, c.encoding, c.hungarian_page), c.score) << c.name;
  }
}

// Whether every letter of the UTF-8 text is ASCII or Hungarian: text that
// the Hungarian code pages are made for. One real table holds mojibake
// (Ă, Ş): in a Hungarian code page it reads as well in windows-1252.
bool hungarian_letters_only(const std::string& text) {
  const uint8_t* s = reinterpret_cast<const uint8_t*>(text.data());
  int32_t i = 0, length = static_cast<int32_t>(text.size());
  static const std::u16string hungarian = u"áéíóöőúüűÁÉÍÓÖŐÚÜŰ";
  while (i < length) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c >= 0x80 && u_isalpha(c) && hungarian.find(static_cast<char16_t>(c)) == std::u16string::npos) {
      return false;
    }
  }
  return true;
}

// The real exam tables, re-encoded into each Hungarian code page where
// every character has a byte there: each must read as the original does.
TEST(HungarianText, RealExamTablesInEveryHungarianCodePage) {
  const char* folder = std::getenv("VORNAL_REALDATA");
  std::string realdata = folder != nullptr && *folder ? folder : VORNAL_REALDATA_DIR;
  if (!std::filesystem::is_directory(realdata)) {
    GTEST_SKIP() << "skipped: no real exam data in " << realdata
                 << " (VORNAL_REALDATA=/path points elsewhere)";
  }
  int files = 0;
  for (const auto& set : std::filesystem::directory_iterator(realdata)) {
    if (!set.is_directory()) continue;
    for (const auto& file : std::filesystem::directory_iterator(set.path())) {
      SCOPED_TRACE(file.path().string());
      std::string original = testing::read_file(to_text(file.path()));
      std::string encoding;
      std::string expected = read_back(original, &encoding);
      std::optional<std::string> text =
          encoding == "UTF-8" || encoding == "ASCII" ? std::optional<std::string>(original)
                                                     : std::nullopt;
      if (!text) {
        // A table in a code page: its text, decoded from the encoding read.
        UErrorCode status = U_ZERO_ERROR;
        std::string out(4 * original.size() + 16, '\0');
        int32_t n = ucnv_convert("UTF-8", encoding.c_str(), out.data(),
                                 static_cast<int32_t>(out.size()), original.data(),
                                 static_cast<int32_t>(original.size()), &status);
        ASSERT_TRUE(U_SUCCESS(status));
        out.resize(static_cast<size_t>(n));
        text = out;
      }
      if (text->rfind("\xEF\xBB\xBF", 0) == 0) text = text->substr(3);
      if (!hungarian_letters_only(*text)) continue;
      for (const char* page : hungarian_pages) {
        std::optional<std::string> bytes = encode(*text, page);
        if (!bytes) continue;
        std::string used;
        std::string read = read_back(*bytes, &used);
        EXPECT_TRUE(read == expected) << page << " read as " << used;
        ++files;
      }
    }
  }
  EXPECT_GT(files, 60);
}

}  // namespace
}  // namespace vornal
