#include "source/encoding.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/utf8.h>
#include <uchardet.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "source/own_tables.h"
#include "source/reader.h"
#include "util/file.h"
#include "util/text.h"

#include "tests/test_support.h"

namespace vornal {
namespace {

using testing::hungarian_latin2;
using testing::hungarian_utf8;
using testing::temp_dir;
using testing::utf16;
using testing::write_file;

// Every case leaves `overridden` at its default, so each also demands that no override is
// reported, even where the name returned comes from bytes such as 0x84 or 0x80 and not from the
// letters alone.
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
    std::string encoding, err;
    encoding_override overridden;
    // An assertion, not an expectation: the name and the override are compared only after a
    // detection that succeeded. `encoding_override` is made anew for each case, so nothing
    // reported for one file can show up in the next.
    ASSERT_TRUE(detect_encoding(dir / "t.txt", &encoding, &err, &overridden)) << err;
    EXPECT_EQ(encoding, c.encoding) << c.name;
    EXPECT_EQ(overridden.detected, c.overridden) << c.name;
  }
}

// The names are spelled as the detector gives them, which is not always as ICU knows them:
// `decoded_by_name` has to translate MAC-CENTRALEUROPE and UHC before it asks ICU.
TEST(EncodingSupported, EncodingsTheDetectorNamesCanBeDecoded) {
  for (const char* name : {"UTF-8", "ASCII", "UTF-16", "UTF-16LE", "WINDOWS-1250",
                           "ISO-8859-2", "WINDOWS-1252", "IBM852", "MAC-CENTRALEUROPE",
                           "UTF-32", "KOI8-R", "SHIFT_JIS", "GB18030", "BIG5",
                           "EUC-KR", "ISO-2022-JP", "UHC", "EUC-TW", "TIS-620"}) {
    EXPECT_TRUE(encoding_supported(name)) << name;
  }
  // The counterpart to the list: without a name that must be refused, a function that answers true
  // to everything would pass.
  EXPECT_FALSE(encoding_supported("X-ISO-10646-UCS-4-3412"));
}

// `text` converted by ICU from the encoding `from` to `to`; nothing when
// either is unknown, or a byte or a character has no place in the other.
std::optional<std::string> convert(const std::string& text, const char* from, const char* to) {
  // One status serves all the calls. An ICU function that is handed a failed status returns
  // without doing anything, so an unknown name in either `ucnv_open` passes through the callback
  // settings and needs just the one check before the conversion.
  UErrorCode status = U_ZERO_ERROR;
  UConverter* source_converter = ucnv_open(from, &status);
  UConverter* target_converter = ucnv_open(to, &status);
  // By default ICU puts a substitute in place of what it cannot convert and reports success. With
  // the stop callbacks on both sides it is an error instead: ő has no byte in windows-1252, so
  // such a text gives nothing and not a text with a replacement in it.
  ucnv_setToUCallBack(source_converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                      &status);
  ucnv_setFromUCallBack(target_converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr,
                        nullptr, &status);
  // Room for each input byte to grow to four, and 16 more for a mark or a short text: 10 bytes get
  // 56. There is no loop to enlarge the buffer, as an overflow counts as a failure and the result
  // would be nothing.
  std::string out(4 * text.size() + 16, '\0');
  char* target = out.data();
  const char* source = text.data();
  if (U_SUCCESS(status)) {
    // With no pivot buffer given ICU uses one of its own, which it permits only when the whole
    // input comes in one call. The two `true` arguments say so: the converters start afresh, and a
    // sequence cut short at the end of the text is an error, not something to be continued.
    ucnv_convertEx(target_converter, source_converter, &target, out.data() + out.size(),
                   &source, source + text.size(), nullptr, nullptr, nullptr, nullptr, true, true,
                   &status);
  }
  // Closed before the status is looked at, so that the failing path releases them too.
  // `ucnv_close` accepts the null pointer that a failed open leaves.
  ucnv_close(target_converter);
  ucnv_close(source_converter);
  if (U_FAILURE(status)) return std::nullopt;
  // The conversion has moved `target` to just after the last byte written, so its distance from
  // the start is the length of the result.
  out.resize(static_cast<size_t>(target - out.data()));
  return out;
}

// The text in `encoding`, or nothing when a character has no byte there.
std::optional<std::string> encode(const std::string& utf8, const char* encoding) {
  return convert(utf8, "UTF-8", encoding);
}

// The table read from `bytes`, as lines of tab-separated values.
std::string read_back(const std::string& bytes, std::string* encoding = nullptr) {
  temp_dir dir;
  write_file(dir / "t.txt", bytes);
  // Puts the values back into the form the tests write: a tab before each value but the first, and
  // a line feed after each row. Empty values therefore stay visible, and a file with LF line ends
  // and a final line end comes back as the same text.
  struct collector : table_visitor {
    std::string text;
    void header(const std::vector<std::string_view>& mezok) override {
      // A header starts the text over, so if a reading begins again, only the rows from the last
      // header on are returned. The header then goes through `record` as a row of its own; the
      // number passed with it is not used.
      text.clear();
      record(mezok, 0);
    }
    void record(const std::vector<std::string_view>& values, size_t) override {
      for (size_t i = 0; i < values.size(); ++i) text += (i ? "\t" : "") + std::string(values[i]);
      text += "\n";
    }
  } sink;
  // The function returns a value, so gtest's fatal assertions cannot be used here. A failed
  // reading is recorded as a failure, and the caller still gets whatever rows were collected.
  std::string used, err;
  EXPECT_TRUE(read_detected_table(dir / "t.txt", &used, sink, &err)) << err;
  if (encoding != nullptr) *encoding = used;
  return sink.text;
}

// Declared ahead because the tests with foreign names use them, while their definitions stand with
// the helpers for uchardet's files.
std::optional<std::string> read_in(const std::string& path, const std::string& encoding);
std::string uchardet_answer(const std::string& bytes);

// These are names for ICU's converters, to write the bytes with. They are not compared with the
// detected name: pages that hold a text's letters at the same bytes are equally right answers.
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
    // Takes every run of one to five neighbouring rows, so that the detection is tried with very
    // little text and with different letters in it. The eight rows of the first table give 30 runs
    // and the seven of the second 25, which makes 165 files over the three pages.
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

// The opposite risk to the Hungarian tests: a preference for Hungarian must not spoil western
// text. The û of "brûlée" is byte 0xFB, which windows-1250 reads as ű, and è is 0xE8, there č.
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
    // The text alone cannot settle the German case, since ä, ö, ü and ß have the same bytes in
    // windows-1250 and windows-1252. Only that one name is ruled out; another western name that
    // gives the same text is accepted.
    EXPECT_NE(encoding, "WINDOWS-1250") << c.name;
  }
}

TEST(HungarianText, Utf16WithoutByteOrderMark) {
  const std::string text = "név\tkor\nŐrs\t12\nÉva\t13\n";
  // ICU writes no byte-order mark under these two names, so the order of the bytes has to be found
  // from the text. The page doubles as the expected name, which must state the order, unlike the
  // plain UTF-16 expected for a file with a mark.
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

// The text in ISO-8859-16, which ICU cannot write: through the program's
// own table.
std::string encode_latin10(const std::string& utf8) {
  // The pointer is used at once, so the program must have a table under this name. The table leads
  // from byte to character; what follows goes the other way.
  const byte_table& table = *own_table("ISO-8859-16");
  std::string out;
  const uint8_t* s = reinterpret_cast<const uint8_t*>(utf8.data());
  int32_t i = 0, length = static_cast<int32_t>(utf8.size());
  while (i < length) {
    UChar32 c;
    // Takes one whole character, of however many bytes, and moves `i` past it, which is what ends
    // the loop.
    U8_NEXT(s, i, length, c);
    // Searches for the byte whose entry is the character: for ś it stops at 0xF7. If no entry
    // matches, `b` arrives at 256, one past the last byte, and the expectation names the
    // character, so a test text that does not fit the page is reported here and not as a wrong
    // reading.
    size_t b = 0;
    while (b < 256 && table[b] != static_cast<char32_t>(c)) ++b;
    EXPECT_LT(b, 256u) << "no byte for U+" << std::hex << c;
    out += static_cast<char>(b);
  }
  return out;
}

// One to three short rows, often with a single telling letter. Both pages hold the Hungarian
// letters at the same bytes, so either name is a right answer and only the text is compared; the
// name appears in the message.
TEST(HungarianText, AFewWordsInLatin2AndWindows1250) {
  const char* const tables[] = {
      "szó\nfű\n",          "név\nSzűcs\n",        "szó\ntű\nmű\n",      "név\nŐry\n",
      "név\tkor\nŐz Ödön\t12\n", "szó\nfűző\nbőr\n", "város\nŐrbottyán\n", "szó\nűr\n",
      "név\nBőrös Győző\n", "szó\nÜrögi Dűlő\n", "tantárgy\nének\n", "tárgy\tóra\nének\t2\n",
      "tárgy\nének\nrajz\n",
  };
  for (const char* text : tables) {
    for (const char* page : {"ISO-8859-2", "windows-1250"}) {
      std::optional<std::string> bytes = encode(text, page);
      ASSERT_TRUE(bytes) << page;
      std::string encoding;
      EXPECT_EQ(read_back(*bytes, &encoding), text) << page << " read as " << encoding;
    }
  }
}

// Hungarian rows with names of a neighbouring country, in the code pages a
// school there uses: whatever uchardet names, the table reads right.
TEST(NeighbourText, HungarianRowsWithNeighboursNames) {
  const std::vector<std::string> hungarian = {
      "Kovács Ödön\tPécs\t12", "Szőke Tünde\tGyőr\t13", "Szűcs Anikó\tMosonmagyaróvár\t14",
      "Erdős Éva\tHódmezővásárhely\t12", "Lőrincz Ünige\tŐriszentpéter\t15"};
  const struct {
    const char* language;
    std::vector<std::string> names;
    std::vector<const char*> pages;
  } languages[] = {
      {"Slovak",
       {"Ďurčová Ľubica\tKošice\t13", "Šťastný Ňaťo\tŽilina\t14", "Kňažko Ondrej\tTrnava\t12",
        "Hrušovský Ján\tBratislava\t12"},
       {"windows-1250", "ISO-8859-2"}},
      {"Serbian",
       {"Đorđević Miloš\tNovi Sad\t13", "Petrović Dušan\tSubotica\t14",
        "Ćosić Željko\tSombor\t12", "Jovanović Čedomir\tZrenjanin\t15"},
       {"windows-1250", "ISO-8859-2"}},
      {"Romanian",
       {"Ștefănescu Ioana\tCluj-Napoca\t13", "Țurcanu Mihai\tTârgu Mureș\t14",
        "Brâncuși Constantin\tOradea\t12", "Păunescu Ana\tSatu Mare\t15"},
       {"ISO-8859-16", "windows-1250", "ISO-8859-2"}},
      {"Polish",
       {"Wiśniewski Łukasz\tKraków\t13", "Żółkiewska Agnieszka\tŁódź\t14",
        "Sienkiewicz Józef\tGdańsk\t12", "Nowak Małgorzata\tPoznań\t15"},
       {"windows-1250", "ISO-8859-2", "ISO-8859-16"}},
  };
  for (const auto& language : languages) {
    for (const char* page : language.pages) {
      // Each language lists four names, which is why 4 is the largest count: a larger one would
      // index past the end of `names`.
      for (size_t count : {1, 2, 4}) {
        for (bool interleaved : {false, true}) {
          std::string text = "név\tváros\tkor\n";
          // Builds one of two arrangements. Not interleaved, it is the first three Hungarian rows
          // and then, at `i` = 3, `count` names together. Interleaved, it is all five Hungarian
          // rows, with name `i` after row `i` as long as `i` is below `count`: for a count of 2
          // the first two rows are each followed by a name and the other three stand alone.
          for (size_t i = 0; i < hungarian.size(); ++i) {
            if (!interleaved && i < 3) text += hungarian[i] + "\n";
            if (interleaved || i == 3) {
              if (interleaved) text += hungarian[i] + "\n";
              for (size_t n = interleaved ? i : 0; n < (interleaved ? i + 1 : count) && n < count;
                   ++n) {
                text += language.names[n] + "\n";
              }
            }
          }
          // Romanian in the code pages before ISO-8859-16: ş and ţ, with a
          // cedilla.
          std::string written = text;
          if (std::string(page) != "ISO-8859-16") {
            // The older pages have no byte for the letters with a comma below, so without this
            // `encode` would return nothing and the test would stop. Texts without these letters
            // pass unchanged.
            for (auto [comma, cedilla] : {std::pair{"Ș", "Ş"}, {"ș", "ş"}, {"Ț", "Ţ"}, {"ț", "ţ"}}) {
              // Searches from the start each time until none is left. It ends because each pass
              // removes one occurrence and the letter put in does not contain the one searched
              // for.
              for (size_t at; (at = written.find(comma)) != std::string::npos;) {
                written.replace(at, std::string(comma).size(), cedilla);
              }
            }
          }
          std::string bytes;
          if (std::string(page) == "ISO-8859-16") {
            bytes = encode_latin10(written);
          } else {
            std::optional<std::string> encoded = encode(written, page);
            ASSERT_TRUE(encoded) << language.language << " in " << page;
            bytes = *encoded;
          }
          std::string encoding;
          // Compared with `written`, not `text`: the letters with a cedilla are what the file
          // really holds.
          EXPECT_EQ(read_back(bytes, &encoding), written)
              << language.language << " in " << page << ", " << count << " names"
              << (interleaved ? " among the rows" : " after the rows") << ", read as "
              << encoding;
        }
      }
    }
  }
}

// Hungarian tables with a few foreign names, in each code page a teacher's
// file may be in: each value arrives as written, whatever uchardet names,
// and where its answer is put aside, the page taken is the file's (or one
// that reads its bytes alike).
TEST(NeighbourText, HungarianTablesWithForeignNames) {
  const struct {
    const char* name;
    const char* page;
    std::string text;
  } cases[] = {
      {"Czech names", "windows-1250",
       "név\tváros\nSzőke Ödön\tGyőr\nAntonín Dvořák\tPraha\nJiří Čapek\tPlzeň\n"},
      {"football clubs", "windows-1250",
       "csapat\tváros\nGyőri ETO\tGyőr\nViktoria Plzeň\tPlzeň\nBayern München\tMünchen\n"
       "Fortuna Düsseldorf\tDüsseldorf\n"},
      {"German and Czech names", "windows-1250",
       "név\tváros\nKovács Pál\tGyőr\nJürgen Müller\tKöln\nAntonín Dvořák\tPraha\n"
       "Käthe Weiß\tMünchen\n"},
      {"Croatian players", "ISO-8859-2",
       "név\tklub\nŠime Šarić\tHajduk\nŽeljko Horvat\tDinamo\nSzabó Péter\tFradi\n"},
      {"Polish and German names", "ISO-8859-2",
       "név\tváros\nMałgorzata Świątek\tKraków\nJürgen Müller\tKöln\nNagy Éva\tPécs\n"},
      {"French guests", "windows-1252",
       "név\tváros\nHélène Lefèvre\tLyon\nFrançois Mercier\tNîmes\nKovács Éva\tPécs\n"
       "Tóth Ádám\tSzeged\n"},
      {"Hungarian and French names", "ISO-8859-16",
       "név\tváros\nSzűcs Győző\tSzeged\nHegedűs Anna\tPécs\nHélène Lefèvre\tLyon\n"},
      {"German and Czech names in CP852", "IBM852",
       "név\tváros\nKovács Ödön\tGyőr\nJürgen Müller\tKöln\nAntonín Dvořák\tPraha\n"
       "Szőke Tünde\tPécs\n"},
      {"a Mac's file", "x-mac-centraleurroman",
       "név\tváros\nKovács Gyöngyi\tGyőr\nSzőke Tünde\tPécs\nErdős Éva\tSzékesfehérvár\n"},
  };
  for (const auto& c : cases) {
    std::string bytes;
    if (std::string(c.page) == "ISO-8859-16") {
      bytes = encode_latin10(c.text);
    } else {
      std::optional<std::string> encoded = encode(c.text, c.page);
      ASSERT_TRUE(encoded) << c.name;
      bytes = *encoded;
    }
    temp_dir dir;
    write_file(dir / "t.txt", bytes);
    std::string encoding, err;
    encoding_override overridden;
    // Detection and reading are separate steps here, unlike in `read_back`, so the file is read in
    // exactly the name that was returned and the message can show it beside uchardet's own answer.
    ASSERT_TRUE(detect_encoding(dir / "t.txt", &encoding, &err, &overridden)) << err;
    // `read_in` returns an optional, and an empty one equals no string, so a file that cannot be
    // read in the detected encoding fails here as well.
    EXPECT_EQ(read_in(dir / "t.txt", encoding), c.text)
        << c.name << " in " << c.page << ": uchardet names " << uchardet_answer(bytes)
        << ", read as " << encoding;
  }
}

// Windows-1250 tables whose first letter beyond ASCII is a capital, the
// first byte of a UTF-8 character, at the end of one of the UTF-8 check's
// blocks or reads: they are Windows-1250 (or ISO-8859-2, which reads their
// letters alike), and every row reads back. The first one is 73 bytes, Ö at
// offset 63.
TEST(HungarianText, Windows1250CapitalsWhereverTheUtf8CheckCutsTheFile) {
  for (const char* capital : {"Ö", "É", "Ő", "Ú", "Ü", "Ű", "Í", "Ó", "Á"}) {
    for (size_t offset : {63, 64, 127, 191, 255, 4095, 65535, 131071, 131072}) {
      for (const char* last_end : {"\n", ""}) {
        // "nev\tvaros", then lines of x and "Bp" up to the offset.
        std::string text = "nev\tvaros\n";
        while (text.size() + 54 < offset) text += std::string(46, 'x') + "\tBp\n";
        text += std::string(offset - text.size() - 4, 'x') + "\tBp\n";
        std::string utf8 = text + capital + "dön\tGyőr" + last_end;
        std::optional<std::string> bytes = encode(utf8, "windows-1250");
        ASSERT_TRUE(bytes);
        ASSERT_EQ(bytes->substr(0, offset), text);
        std::string encoding;
        std::string rows = read_back(*bytes, &encoding);
        std::string expected = utf8 + (*last_end == 0 ? "\n" : "");
        EXPECT_TRUE(rows == expected)
            << capital << " at " << offset << (*last_end == 0 ? ", no last line end" : "")
            << ": read as " << encoding << ", last row "
            << rows.substr(rows.rfind('\n', rows.size() - 2) + 1);
        EXPECT_TRUE(encoding == "WINDOWS-1250" || encoding == "ISO-8859-2") << encoding;
      }
    }
  }
}

// A UTF-8 file with one record pasted from a file in Windows-1250: it is
// read as UTF-8 wherever that record stands, whether the lines before it
// hold letters beyond ASCII or not, and the record's line is named.
TEST(NeighbourText, Utf8FileWithALineInAnotherEncoding) {
  const struct {
    std::string header;  // in UTF-8, or in Windows-1250 at line 1
    std::string row, pasted;
    std::vector<size_t> lines;  // where the pasted record stands
  } cases[] = {
      {"név\tváros", "Kovács Ödön", "Szőke Tünde\tPécs", {2, 13, 26}},
      {"nev\tvaros", "Kovács Ödön", "Szőke Tünde\tPécs", {2, 13, 26}},
      {"nev\tvaros", "Kovács Gyöngyi\tSzőke Ödön", "Győri Béla\tPécs", {2, 3, 26}},
      {"név\tváros", "Kovács Ödön", "", {1}},
  };
  for (const auto& c : cases) {
    std::string text = c.header + "\n";
    for (int i = 0; i < 24; ++i) text += c.row + " " + std::to_string(i) + "\tGyőr\n";
    for (size_t line : c.lines) {
      size_t at = 0;
      for (size_t n = 1; n < line; ++n) at = text.find('\n', at) + 1;
      std::string bytes = c.pasted.empty()
                              ? *encode(c.header, "windows-1250") + text.substr(text.find('\n'))
                              : text.substr(0, at) + *encode(c.pasted + "\n", "windows-1250") +
                                    text.substr(at);
      temp_dir dir;
      write_file(dir / "t.txt", bytes);
      struct nothing : table_visitor {
        void header(const std::vector<std::string_view>&) override {}
        void record(const std::vector<std::string_view>&, size_t) override {}
      } sink;
      std::string encoding, err;
      EXPECT_FALSE(read_detected_table(dir / "t.txt", &encoding, sink, &err))
          << c.header << ", line " << line << ": read as " << encoding;
      EXPECT_EQ(err, dir / "t.txt" + ", " + std::to_string(line) +
                         ". sor: a bájtok nem érvényesek a(z) UTF-8 kódolásban");
    }
  }
}

// Tables larger than the detector's sample: what lies beyond it still
// decides, through the lines with bytes from 0x80 the detector is given and
// the check that sees every byte.
TEST(HungarianText, WhatLiesBeyondTheDetectorsSampleDecides) {
  const size_t beyond = charset_detector::most_sampled + (size_t{1} << 20);
  const struct {
    const char* name;
    std::string before;  // repeated up to `beyond` bytes, after the header
    std::string after;   // then these lines
  } cases[] = {
      {"ASCII, then Hungarian", "Kiss Anna\tBudapest\n",
       "Szőke Tünde\tGyőr\nKovács Ödön\tPécs\nÁrvíztűrő Éva\tSzékesfehérvár\n"},
      {"á, é and ö, then ő and ű", "Kovács Ödön\tPécs\n", "Szőke Tünde\tGyőr\nŰr Ernő\tŐrség\n"},
  };
  for (const auto& c : cases) {
    std::string text = "nev\tvaros\n";
    while (text.size() < beyond) text += c.before;
    text += c.after;
    std::string encoding;
    std::string rows = read_back(*encode(text, "windows-1250"), &encoding);
    EXPECT_TRUE(rows == text) << c.name << ": read as " << encoding << ", last rows "
                              << rows.substr(rows.size() - c.after.size());
    EXPECT_TRUE(encoding == "WINDOWS-1250" || encoding == "ISO-8859-2") << c.name;
  }
  // A UTF-8 file whose first record is in Windows-1250: the lines in UTF-8
  // beyond the sample count.
  std::string text = "nev\tvaros\n" + *encode("Győri Béla\tPécs\n", "windows-1250");
  while (text.size() < beyond) text += "Kiss Anna\tBudapest\n";
  for (int i = 0; i < 3; ++i) text += "Kovács Gyöngyi\tSzőke Ödön\n";
  temp_dir dir;
  write_file(dir / "t.txt", text);
  struct nothing : table_visitor {
    void header(const std::vector<std::string_view>&) override {}
    void record(const std::vector<std::string_view>&, size_t) override {}
  } sink;
  std::string encoding, err;
  EXPECT_FALSE(read_detected_table(dir / "t.txt", &encoding, sink, &err)) << encoding;
  EXPECT_EQ(err, dir / "t.txt" + ", 2. sor: a bájtok nem érvényesek a(z) UTF-8 kódolásban");
}

// Lines whose bytes are UTF-8 by chance ("TŐ–PART" in Windows-1250 is the
// bytes of U+0556 in UTF-8) in a Windows-1250 file: the code page stands
// where it reads the file without a fault, or where those lines are fewer
// than the others (a no-break space inside a name is a fault).
TEST(NeighbourText, LinesThatAreUtf8ByChanceInACodePage) {
  const struct {
    std::vector<std::string> rows;  // after the first, "Győr"
  } cases[] = {
      {{"TŐ–PART", "TŐ–PART", "TŐ–PART", "TŐ–PART"}},
      {{"Kovács\u00A0Ödön", "Szőke Tünde", "TŐ–PART", "Pécs"}},
  };
  for (const auto& c : cases) {
    std::string text = "kod\tnev\n1\tGyőr\n";
    for (size_t i = 0; i < c.rows.size(); ++i) {
      text += std::to_string(i + 2) + "\t" + c.rows[i] + "\n";
    }
    std::string encoding;
    EXPECT_EQ(read_back(*encode(text, "windows-1250"), &encoding), text);
    EXPECT_EQ(encoding, "WINDOWS-1250") << c.rows[0];
  }
}

// The contexts of the whole of `bytes`.
byte_contexts contexts_of(const std::string& bytes) {
  byte_contexts contexts;
  contexts.add(bytes.data(), bytes.size());
  contexts.finish();
  return contexts;
}

// The detector's name is given as an input, so these cases do not depend on what uchardet says of
// such short texts. They cover both directions: answers that must be replaced and answers that
// must be left alone.
TEST(CheckedAnswer, TheDetectorStandsUnlessItsReadingIsFaulty) {
  const struct {
    const char* name;
    // Some literals are split after a hexadecimal escape because the escape takes every hex digit
    // that follows: in "\xA0cs" the c would become part of the number.
    std::string bytes;
    const char* detected;
    const char* taken;
    // Pairs of the letter as the detector's encoding reads the byte and as the encoding taken
    // reads it: 0xF7 is ÷ in windows-1250 and ś in ISO-8859-16.
    std::vector<std::pair<std::string, std::string>> letters;  // when put aside
    bool unknown = false;
  } cases[] = {
      {"Slovenian in windows-1250", "\xE8" "lovek \x9A" "ola \x9E" "ivljenje", "WINDOWS-1250",
       "WINDOWS-1250", {}},
      {"Polish of ISO-8859-16 named windows-1250", "wrze\xF7nia Gda\xF1sk", "WINDOWS-1250",
       "ISO-8859-16", {{"÷", "ś"}}},
      {"Hungarian named windows-1252", "n\xE9v Gy\xF5r \xFBr", "WINDOWS-1252", "WINDOWS-1250",
       {{"õ", "ő"}, {"û", "ű"}}},
      {"Hungarian of CP852 named windows-1250", "Gy\x8Br Kov\xA0" "cs", "WINDOWS-1250",
       "IBM852", {{"‹", "ő"}, {"\u00A0", "á"}}},
      {"ISO-8859-2 with Windows-1250 quotes: the detector's usual name", "\x84Sz\xF5ke\x94",
       "ISO-8859-2", "WINDOWS-1250", {}},
      {"German named windows-1252", "M\xFCller Gr\xFC\xDF" "e", "WINDOWS-1252", "WINDOWS-1252",
       {}},
      {"a name no decoder knows, with a clean reading", "n\xE9v Gy\xF5r", "VISCII",
       "WINDOWS-1250", {}, true},
      {"a name no decoder knows, without one", "a\x80" "b a\xAA" "b", "VISCII", "VISCII", {}},
      {"no name", "n\xE9v Gy\xF5r", "", "WINDOWS-1250", {}},
      {"ASCII only", "plain", "WINDOWS-1252", "WINDOWS-1252", {}},
      {"an em dash between letters is no fault", "Duna\x97Tisza k\xF6z\xF6tt", "WINDOWS-1250",
       "WINDOWS-1250", {}},
      {"a short Hungarian table named IBM852: ének, not Únek", "t\xE1rgy\n\xE9nek\n", "IBM852",
       "WINDOWS-1250", {{"ß", "á"}, {"Ú", "é"}}},
      {"a CP852 table named IBM852 stays", "Gy\x8Br Kov\xA0" "cs", "IBM852", "IBM852", {}},
      {"a Latin-2 reading alike the detector's is no override", "M\xFCller", "ISO-8859-1",
       "ISO-8859-1", {}},
      {"Estonian in windows-1252: õ beside ä and š, not ő", "k\xF5ik n\xE4ite T\x9A" "ehhov",
       "WINDOWS-1252", "WINDOWS-1252", {}},
      {"a Baltic code page without a fault stands", "k\xF5ik \xF0okk", "ISO-8859-13",
       "ISO-8859-13", {}},
  };
  for (const auto& c : cases) {
    encoding_override overridden;
    EXPECT_EQ(checked_answer(c.detected, contexts_of(c.bytes), &overridden), c.taken) << c.name;
    // A different name alone is not an override. ISO-8859-2 with quotes becomes WINDOWS-1250, and
    // an empty name does too, yet both expect an empty `detected`. Only a case with changed
    // letters, or with an unknown name that was replaced, expects the detector's name there.
    bool put_aside = !c.letters.empty() || c.unknown;
    EXPECT_EQ(overridden.detected, put_aside ? c.detected : "") << c.name;
    EXPECT_EQ(overridden.letters, c.letters) << c.name;
    EXPECT_EQ(overridden.unknown, c.unknown) << c.name;
  }
}

TEST(NeighbourText, Latin10FilesReadInTheirOwnTable) {
  const std::string text = "név\tváros\nȘtefănescu Ioana\tTârgu Mureș\nSzűcs Győző\tȚara\n";
  temp_dir dir;
  write_file(dir / "t.txt", encode_latin10(text));
  // The encoding is named outright, so this tests the decoding without the detection. Ș, ș and Ț
  // are letters that windows-1250 and ISO-8859-2 lack, so a reading in either of those could not
  // give this text.
  std::optional<std::string> read = read_in(dir / "t.txt", "ISO-8859-16");
  EXPECT_EQ(read, text);
  EXPECT_TRUE(encoding_supported("ISO-8859-16"));
}

TEST(NeighbourText, AnEncodingNoDecoderKnowsIsNamed) {
  temp_dir dir;
  // Plain ASCII, so the bytes give no reason to refuse the file: the failure can come only from
  // the name.
  write_file(dir / "t.txt", "a\tb\n");
  std::optional<std::string> read = read_in(dir / "t.txt", "VISCII");
  EXPECT_FALSE(read);
  std::string err;
  struct nothing : table_visitor {
    void header(const std::vector<std::string_view>&) override {}
    void record(const std::vector<std::string_view>&, size_t) override {}
  } sink;
  // Asked a second time because `read_in` keeps the error message to itself, and the wording is
  // what is checked here.
  EXPECT_FALSE(visit_source_table(dir / "t.txt", "VISCII", sink, &err));
  EXPECT_EQ(err, dir / "t.txt" + ": ismeretlen karakterkódolás (VISCII)");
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
    // Only letters count. Quotes, dashes and the euro sign are also above 0x80 but are no sign of
    // another language, so they pass; whether a page has a byte for them is decided later by
    // `encode`.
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
  // A variable that is set but empty counts as not set, and the folder fixed when the program was
  // built is used.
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
      // The expected table is the program's own reading of the original file, so what is tested is
      // that re-encoding changes nothing. The same call gives the encoding needed to get at the
      // text below.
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
      // The mark belongs to the UTF-8 file and not to the table's text, so it is cut off before
      // the text is written in a code page.
      if (text->rfind("\xEF\xBB\xBF", 0) == 0) text = text->substr(3);
      if (!hungarian_letters_only(*text)) continue;
      for (const char* page : hungarian_pages) {
        std::optional<std::string> bytes = encode(*text, page);
        // Not a failure: a character without a byte in this page only means that such a file could
        // not exist, and the other pages are still tried.
        if (!bytes) continue;
        std::string used;
        std::string read = read_back(*bytes, &used);
        // Compared inside `EXPECT_TRUE` so that a failure prints the page and the encoding, not
        // two whole tables.
        EXPECT_TRUE(read == expected) << page << " read as " << used;
        ++files;
      }
    }
  }
  // `files` counts readings, up to three for one file. The bound keeps the test from passing when
  // the folder is there but nearly everything in it was passed over.
  EXPECT_GT(files, 60);
}


// The folder of uchardet's own test files (test/<language>/<encoding>.txt
// in its source package): from VORNAL_UCHARDET_TESTS, or a folder that
// `apt-get source uchardet` left in uchardet-src beside the checkout, or
// beside its parent folder. Empty when there is none.
std::string uchardet_test_folder() {
  const char* set = std::getenv("VORNAL_UCHARDET_TESTS");
  // Returned as it stands, even if there is no such folder; the test that calls this checks for it
  // and skips.
  if (set != nullptr && *set) return set;
  std::filesystem::path source = VORNAL_SOURCE_DIR;
  // For a checkout at /a/b/c these are /a/b and /a, tried in that order.
  for (const std::filesystem::path& beside : {source.parent_path(),
                                               source.parent_path().parent_path()}) {
    // With an error code the listing and the test for the folder report a missing or unreadable
    // `uchardet-src` through it and do not throw, so the search goes on to the next place.
    std::error_code error;
    std::filesystem::path sources = beside / "uchardet-src";
    if (!std::filesystem::is_directory(sources, error)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(sources, error)) {
      if (entry.path().filename().string().rfind("uchardet-", 0) == 0 &&
          std::filesystem::is_directory(entry.path() / "test")) {
        return (entry.path() / "test").string();
      }
    }
  }
  return "";
}

// The encoding a test file's name gives: "iso-8859-2.txt", "utf-16.be".
std::string encoding_of_name(const std::filesystem::path& file) {
  std::string stem = file.stem().string(), ending = file.extension().string();
  // For UTF-16 the byte order stands where the extension would be, so it is joined to the stem
  // without its dot: "utf-16.be" gives "utf-16be", while "iso-8859-2.txt" gives just "iso-8859-2".
  return ending == ".be" || ending == ".le" ? stem + ending.substr(1) : stem;
}

// The file's text in UTF-8, decoded by ICU in `encoding`; nothing where
// ICU cannot. ISO-8859-16, which ICU's data lacks, is read by the
// program's own table (see OwnTables).
std::optional<std::string> decoded_by_name(const std::string& bytes, std::string encoding) {
  std::string upper = upper_ascii(encoding);
  // These two are uchardet's names for encodings that ICU has under others. The comparison is in
  // upper case because the name comes from a file name.
  if (upper == "MAC-CENTRALEUROPE") encoding = "x-mac-centraleurroman";
  if (upper == "UHC") encoding = "windows-949";
  if (const byte_table* table = own_table(encoding)) {
    // Three bytes are the most that one byte's character takes in UTF-8 here, so 10 bytes get 30.
    // The decoder returns the length it wrote, and the text is cut to that.
    std::string text(3 * bytes.size(), '\0');
    text.resize(decode_with_table(*table, bytes.data(), bytes.size(), text.data()));
    return text;
  }
  return convert(bytes, encoding.c_str(), "UTF-8");
}

// uchardet's own answer for the whole file.
std::string uchardet_answer(const std::string& bytes) {
  uchardet_t detector = uchardet_new();
  uchardet_handle_data(detector, bytes.data(), bytes.size());
  uchardet_data_end(detector);
  // The name is copied into a string before the detector is deleted, as the pointer returned
  // belongs to the detector. It is asked for only after `uchardet_data_end`, which settles the
  // answer.
  std::string name = uchardet_get_charset(detector);
  uchardet_delete(detector);
  return name;
}

// The table read from the file in `encoding`, as read_back gives it;
// nothing when it cannot be read so.
std::optional<std::string> read_in(const std::string& path, const std::string& encoding) {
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
  std::string err;
  // Rows collected before the fault are dropped, so a caller cannot mistake the first part of a
  // table for the whole.
  if (!visit_source_table(path, encoding, sink, &err)) return std::nullopt;
  return sink.text;
}

// Every file of uchardet's test folder whose encoding ICU (or the program)
// can decode by its name: what uchardet alone reads right, the program
// reads right too, and the UTF-16 files without a byte-order mark as well.
// With VORNAL_UCHARDET_REPORT set, prints a line a file: the file,
// uchardet's answer, the program's, and whether each reads it right.
TEST(NeighbourText, UchardetsOwnTestFiles) {
  std::string folder = uchardet_test_folder();
  if (folder.empty() || !std::filesystem::is_directory(folder)) {
    GTEST_SKIP() << "skipped: no uchardet test files (VORNAL_UCHARDET_TESTS=/path/to/test, or "
                    "apt-get source uchardet in uchardet-src beside the checkout)";
  }
  std::vector<std::filesystem::path> files;
  for (const auto& language : std::filesystem::directory_iterator(folder)) {
    if (!language.is_directory()) continue;
    for (const auto& file : std::filesystem::directory_iterator(language.path())) {
      files.push_back(file.path());
    }
  }
  // A directory is listed in no particular order; sorted, the reports of two runs can be compared
  // line by line.
  std::sort(files.begin(), files.end());
  bool report = std::getenv("VORNAL_UCHARDET_REPORT") != nullptr;
  int decodable = 0, detector_right = 0, program_right = 0;
  for (const std::filesystem::path& file : files) {
    std::string name = file.parent_path().filename().string() + "/" + file.filename().string();
    std::string bytes = testing::read_bytes(file.string());
    std::optional<std::string> text = decoded_by_name(bytes, encoding_of_name(file));
    if (!text) {
      if (report) std::cout << name << "\t(" << encoding_of_name(file) << ": no decoder)\n";
      continue;
    }
    ++decodable;
    temp_dir dir;
    write_file(dir / "text.txt", *text);
    // The text decoded by the file's name is written as UTF-8 and read by the same reader. Both
    // sides of the comparison thus split rows and fields alike, and only the decoding can make
    // them differ.
    std::optional<std::string> expected = read_in(dir / "text.txt", "UTF-8");
    ASSERT_TRUE(expected) << name;
    std::string detected = uchardet_answer(bytes);
    // Two optionals are compared: a reading that failed is empty and so differs from `expected`,
    // which was asserted to hold a table.
    bool by_detector = read_in(file.string(), detected) == expected;
    std::string used;
    bool by_program = read_back(bytes, &used) == *expected;
    detector_right += by_detector;
    program_right += by_program;
    if (report) {
      std::string ignored, err;
      encoding_override overridden;
      write_file(dir / "t.txt", bytes);
      // Detected once more for the report alone, since `read_back` does not pass on which letters
      // an override changed.
      detect_encoding(dir / "t.txt", &ignored, &err, &overridden);
      std::cout << name << "\t" << (detected.empty() ? "-" : detected) << "\t"
                << (by_detector ? "right" : "WRONG") << "\t" << (used.empty() ? "-" : used)
                << "\t" << (by_program ? "right" : "WRONG");
      for (const auto& [from, to] : overridden.letters) std::cout << "\t" << from << ">" << to;
      std::cout << "\n";
    }
    // True for a file named as UTF-16 that begins with neither FF FE nor FE FF. Such files must be
    // read right even where uchardet alone gets them wrong.
    bool without_mark = encoding_of_name(file).rfind("utf-16", 0) == 0 &&
                        bytes.rfind("\xFF\xFE", 0) != 0 && bytes.rfind("\xFE\xFF", 0) != 0;
    // Where uchardet is wrong and the file is not such a UTF-16 one, a wrong table is only counted
    // and reported: the promise is to do no worse than the detector.
    if (by_detector || without_mark) {
      EXPECT_TRUE(by_program) << name << ": uchardet names " << detected << ", read as " << used;
    }
  }
  if (report) {
    std::cout << decodable << " files decodable, uchardet right " << detector_right
              << ", the program right " << program_right << "\n";
  }
  // Guards against a folder that exists but holds few usable files, with which the loop would
  // prove next to nothing.
  EXPECT_GT(decodable, 100);
}

}  // namespace
}  // namespace vornal
