#include "source/line_source.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <optional>

#include "tests/test_support.h"
#include "util/text.h"

namespace vornal {
namespace {

using testing::temp_dir;
using testing::write_file;

// A file's lines with their tabs ("text|3,7"), and the line of the first
// bytes that are not valid (0: none).
struct lines_read {
  std::vector<std::string> lines;
  std::vector<size_t> numbers;  // the file's line each record starts on
  size_t bad_line = 0;
  bool non_ascii = false;  // a whole character beyond ASCII before the bad bytes
  bool operator==(const lines_read&) const = default;
};

// The line with the offsets of its tabs, where its fields end: each field
// must be the text between two tabs.
std::string with_tabs(std::string_view line, const std::vector<std::string_view>& fields) {
  std::string text = std::string(line) + "|";
  EXPECT_FALSE(fields.empty());
  const char* start = line.data();
  for (size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(fields[i].data(), start) << line;
    const char* end = fields[i].data() + fields[i].size();
    if (i + 1 == fields.size()) {
      EXPECT_EQ(end, line.data() + line.size()) << line;
      break;
    }
    EXPECT_EQ(*end, '\t') << line;
    text += std::to_string(end - line.data()) + ",";
    start = end + 1;
  }
  return text;
}

// The line ends in `text`, a CR LF counted once.
size_t line_ends_in(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && i > 0 && text[i - 1] == '\r') continue;
    count += text[i] == '\n' || text[i] == '\r';
  }
  return count;
}

lines_read read_in_parts(const std::string& path, const std::string& encoding,
                         size_t read_size) {
  struct collector : line_visitor {
    lines_read* read;
    size_t before = 0;  // the lines of the file before the part
    size_t last_inner = 0;  // the line ends inside the last record
    bool line(std::string_view text, std::vector<std::string_view>& fields,
              size_t number) override {
      // A record starts on the line after the last line of the one before.
      size_t expected = read->numbers.empty() ? 1 : read->numbers.back() + 1 + last_inner;
      last_inner = line_ends_in(text);
      EXPECT_EQ(before + number, expected) << text;
      read->lines.push_back(with_tabs(text, fields));
      read->numbers.push_back(before + number);
      return true;
    }
  } sink;
  lines_read read;
  sink.read = &read;
  line_source lines;
  std::string err;
  EXPECT_TRUE(lines.open(path, encoding, read_size, &err)) << err;
  text_part part;
  std::vector<std::string_view> fields;
  while (lines.next_part(&part, &err)) {
    part_scan scan = scan_part(part, is_utf8_name(encoding), sink, &fields);
    read.non_ascii |= scan.non_ascii;
    if (scan.bad_bytes) {
      read.bad_line = sink.before + scan.lines + 1;
      break;
    }
    sink.before += scan.lines;
  }
  EXPECT_EQ(err, "");
  return read;
}

// The lines of a file read as UTF-8 in parts of about a mebibyte, each as
// its length and last bytes, so a failure prints little; `*err` names the
// line of bytes that are not UTF-8.
std::vector<std::string> line_ends(const std::string& bytes, std::string* err) {
  temp_dir dir;
  write_file(dir / "t.txt", bytes);
  lines_read read = read_in_parts(dir / "t.txt", "", 1 << 20);
  std::vector<std::string> lines;
  for (const std::string& line : read.lines) {
    std::string text = line.substr(0, line.find('|'));
    lines.push_back(std::to_string(text.size()) + ":" +
                    text.substr(text.size() < 6 ? 0 : text.size() - 6));
  }
  *err = read.bad_line == 0 ? "" : invalid_bytes_message(dir / "t.txt", read.bad_line, "");
  return lines;
}

TEST(ScanPart, LinesAcrossReadBuffers) {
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

TEST(ScanPart, Utf8IsCheckedAtEveryPlaceOfABlock) {
  // Valid and invalid sequences at every offset of the 64-byte blocks the
  // reader checks at once; the bad line must be named, the others read.
  const std::vector<std::pair<std::string, bool>> pieces = {
      {"é", true},         {"ő", true},          {"\xE2\x82\xAC", true},  // €
      {"\xF0\x9F\x98\x80", true},                                     // emoji
      // The first and last code points of each length, beside the surrogates.
      {"\xC2\x80", true},  {"\xDF\xBF", true},   {"\xE0\xA0\x80", true},
      {"\xED\x9F\xBF", true},                   {"\xEE\x80\x80", true},
      {"\xF0\x90\x80\x80", true},               {"\xF4\x8F\xBF\xBF", true},
      {"\xC3", false},     {"\xA9", false},      {"\xC0\xAF", false},
      {"\xC1\xBF", false},                      {"\xF5\x80\x80\x80", false},
      // Overlong forms, surrogates, and beyond U+10FFFF: MariaDB refuses them.
      {"\xE0\x80\x80", false},                  {"\xE0\x9F\xBF", false},
      {"\xED\xA0\x80", false},                  {"\xED\xBF\xBF", false},
      {"\xF0\x80\x80\x80", false},              {"\xF0\x8F\xBF\xBF", false},
      {"\xF4\x90\x80\x80", false},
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

// The lines of `text` (ended by LF only) read as UTF-8 one byte after the
// other: the line of the first byte that does not belong to a valid
// character, and whether a whole character beyond ASCII comes before it.
lines_read byte_by_byte(const std::string& text) {
  lines_read read;
  size_t line = 1, start = 0, i = 0;
  auto in = [&](size_t at, unsigned low, unsigned high) {
    return at < text.size() && static_cast<unsigned char>(text[at]) >= low &&
           static_cast<unsigned char>(text[at]) <= high;
  };
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    bool valid = false;
    if (c < 0x80) {
      length = 1;
      valid = true;
    } else if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
      valid = in(i + 1, 0x80, 0xBF);
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      valid = in(i + 1, c == 0xE0 ? 0xA0 : 0x80, c == 0xED ? 0x9F : 0xBF) &&
              in(i + 2, 0x80, 0xBF);
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      valid = in(i + 1, c == 0xF0 ? 0x90 : 0x80, c == 0xF4 ? 0x8F : 0xBF) &&
              in(i + 2, 0x80, 0xBF) && in(i + 3, 0x80, 0xBF);
    }
    if (!valid) {
      read.bad_line = line;
      return read;
    }
    if (length > 1) read.non_ascii = true;
    if (c == '\n') {
      read.lines.push_back(text.substr(start, i - start) + "|");
      start = i + 1;
      ++line;
    }
    i += length;
  }
  if (start < text.size()) read.lines.push_back(text.substr(start) + "|");
  return read;
}

TEST(ScanPart, Utf8ReadsAsByteByByteWhereverBlocksAndBuffersEnd) {
  // Each kind of byte from 0x80, in valid and cut characters, at the ends
  // of the 64-byte blocks, of the 4 KiB and 64 KiB reads and of the parts,
  // followed by more lines or ending the file (with a line end or
  // without). A cut character must be found whatever follows it, and a
  // lead byte at a block's end is no character until its block ends it.
  const std::vector<std::string> pieces = {
      "\xC3\xA9", "\xD6" "d", "\xD6", "\xC2\xBF\xDF\x80",           // C2-DF
      "\xE2\x82\xAC", "\xE2\x82" "x", "\xE2" "x", "\xEF\xBF\xBF",  // E0-EF
      "\xF0\x9F\x98\x80", "\xF0\x9F\x98" "x", "\xF4\x8F\xBF\xBF",  // F0-F4
      "\xA9", "\x80" "\xC3\xA9",                                   // continuation
      "\xC3\xA9\xD6" "d", "\xD6" "d\xC3\xA9"};
  const size_t offsets[] = {1,    62,   63,    64,    65,    126,    127,    128,   4094,
                            4095, 4096, 65534, 65535, 65536, 131070, 131071, 131072};
  const char* const endings[] = {"\tyy\nvége\n", "\tyy\nvége", "", "\n"};
  temp_dir dir;
  for (const std::string& piece : pieces) {
    for (size_t offset : offsets) {
      // Lines of 50 bytes up to the offset, the piece just there.
      std::string filler(offset, 'x');
      for (size_t i = 49; i < offset; i += 50) filler[i] = '\n';
      for (const char* ending : endings) {
        std::string text = filler + piece + ending;
        write_file(dir / "t.txt", text);
        lines_read expected = byte_by_byte(text);
        for (size_t read_size : {size_t{1} << 17, size_t{4096}, size_t{1} << 20}) {
          lines_read got = read_in_parts(dir / "t.txt", "", read_size);
          EXPECT_EQ(got.bad_line, expected.bad_line)
              << visible(piece) << " at " << offset << ", ending " << visible(ending)
              << ", parts of " << read_size;
          EXPECT_EQ(got.non_ascii, expected.non_ascii)
              << visible(piece) << " at " << offset << ", ending " << visible(ending)
              << ", parts of " << read_size;
          EXPECT_EQ(got.lines.size(), expected.lines.size())
              << visible(piece) << " at " << offset << ", ending " << visible(ending)
              << ", parts of " << read_size;
        }
      }
    }
  }
}

TEST(ScanPart, LineEndsTabsAndTheByteOrderMark) {
  const struct {
    std::string text;
    std::vector<std::string> lines;  // with the offsets of their tabs
  } cases[] = {
      {"", {}},
      {"egy", {"egy|"}},
      {"a\rb\r\rc\r\n\r\nd\n\ne\r", {"a|", "b|", "|", "c|", "|", "d|", "|", "e|"}},
      {"\xEF\xBB\xBF" "fej\tléc\r\nő\t\tű\r\n", {"fej\tléc|3,", "ő\t\tű|2,3,"}},
      {"x\xEF\xBB\xBF\n", {"x\xEF\xBB\xBF|"}},
      {"\t\tközép\t\n\t\n", {"\t\tközép\t|0,1,9,", "\t|0,"}},
      // Line ends inside quotes end no record; a quote that opens no value
      // does not hold them.
      {"a\tb\r\n1\t\"x\ny\"\r\n\"\"\"\r\nz\"\"\"\t2\n",
       {"a\tb|1,", "1\t\"x\ny\"|1,", "\"\"\"\r\nz\"\"\"\t2|9,"}},
      {"\xEF\xBB\xBF\"a\nb\"\n\"c\n\td\"\n", {"\"a\nb\"|", "\"c|", "\td\"|0,"}},
      {"a;b\n\"x;\ny\";z\n", {"a;b|", "\"x;\ny\";z|"}},
      {"a,b\n1,\"x,\ny\"\n", {"a,b|", "1,\"x,\ny\"|"}},
      {"a\n\"x\ny", {"a|", "\"x|", "y|"}},
  };
  for (const auto& c : cases) {
    temp_dir dir;
    write_file(dir / "t.txt", c.text);
    EXPECT_EQ(read_in_parts(dir / "t.txt", "", 1 << 20).lines, c.lines) << c.text;
  }
}

TEST(ScanPart, PartsOfAnySizeReadAsOnePart) {
  // Line ends of every kind, a byte-order mark, tabs at the ends, letters of
  // two to four bytes, and bytes that are not UTF-8, at many places of the
  // 64-byte blocks and of the parts.
  std::vector<std::string> texts = {
      "",
      "egy",
      "\xEF\xBB\xBF" "fej\tléc\r\nő\t\tű\r\n",
      "a\rb\r\rc\r\n\r\nd\n\ne\r",
      "\t\tközép\t\n\t\n",
      std::string(200, 'x') + "\r" + std::string(63, 'y') + "\r\n" + std::string(64, 'z'),
      "\xEF\xBB\xBF\"fej\nléc\"\tx\r\n1\t\"a\r\nb\"\r\n",
      "a,b\n\"" + std::string(100, 'v') + ",\n\",2\n",
  };
  // Values in quotes with line ends, which no part may cut, and quotes that
  // open none.
  for (size_t offset : {0, 1, 7, 30, 62, 63, 64, 65, 127}) {
    std::string pad(offset, 'x');
    texts.push_back("fej\tx\r\n" + pad + "\t\"a\r\n" + pad + "\"\"b\nc\"\r\n\"\"\t\"" + pad +
                    "\"\r\n\"nyitott\n" + pad + "\tz\"\n");
    texts.push_back("a;b\n\"" + pad + "\n;\n\"\";" + pad + "\n\"\n" + pad + "\"\n");
  }
  const std::vector<std::string> pieces = {"é", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xC3",
                                           "\xA9", "\xED\xA0\x80", "\xC3\n", "\xE2\x82"};
  for (const std::string& piece : pieces) {
    for (size_t offset : {0, 1, 31, 62, 63, 64, 65, 127}) {
      texts.push_back("fej\tx\n" + std::string(offset, 'x') + piece + "\tyy\r\nvége\n");
    }
  }
  for (size_t i = 0; i < texts.size(); ++i) {
    temp_dir dir;
    write_file(dir / "t.txt", texts[i]);
    lines_read whole = read_in_parts(dir / "t.txt", "", 1 << 20);
    for (size_t read_size : {8, 13, 64, 100, 4096}) {
      EXPECT_EQ(read_in_parts(dir / "t.txt", "", read_size), whole)
          << "text " << i << ", parts of " << read_size << " bytes";
    }
  }
}

// ICU's reading of `bytes` in `encoding`, in UTF-8; nothing where it stops.
std::optional<std::string> icu_reading(const std::string& bytes, const std::string& encoding) {
  UConverter* converter = open_decoder(encoding);
  if (converter == nullptr) return std::nullopt;
  std::u16string text(bytes.size() * 2 + 2, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = ucnv_toUChars(converter, reinterpret_cast<UChar*>(text.data()),
                                 static_cast<int32_t>(text.size()), bytes.data(),
                                 static_cast<int32_t>(bytes.size()), &status);
  ucnv_close(converter);
  if (U_FAILURE(status)) return std::nullopt;
  std::string utf8;
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U16_NEXT(text.data(), i, length, c);
    char buffer[4];
    int32_t n = 0;
    U8_APPEND_UNSAFE(buffer, n, c);
    utf8.append(buffer, static_cast<size_t>(n));
  }
  return utf8;
}

TEST(LineSource, SingleByteCodePagesReadAsIcuReadsThem) {
  // Every byte each code page has a character for, in lines of 16, read in
  // parts of several sizes (IBM852 reads 0x7F as U+001A); a byte without
  // one (0xAE in ISO-8859-7, 0xCA in Windows-1255) ends the reading at its
  // line, as ICU's converter does.
  for (const char* page : {"windows-1250", "ISO-8859-2", "IBM852", "MAC-CENTRALEUROPE",
                           "windows-1252", "ISO-8859-7", "windows-1251", "KOI8-R", "IBM866"}) {
    std::string bytes = "ab\n";
    for (int b = 0x20; b <= 0xFF; ++b) {
      std::string byte(1, static_cast<char>(b));
      if (!icu_reading(byte, page)) continue;
      bytes += byte;
      if (b % 16 == 15) bytes += '\n';
    }
    std::optional<std::string> expected = icu_reading(bytes, page);
    ASSERT_TRUE(expected) << page;
    temp_dir dir;
    write_file(dir / "t.txt", bytes);
    for (size_t read_size : {8, 100, 4096}) {
      lines_read read = read_in_parts(dir / "t.txt", page, read_size);
      std::string text;
      for (const std::string& line : read.lines) text += line.substr(0, line.rfind('|')) + "\n";
      EXPECT_EQ(read.bad_line, 0u) << page;
      EXPECT_EQ(text, *expected + (expected->back() == '\n' ? "" : "\n"))
          << page << ", parts of " << read_size;
    }
  }
  const struct {
    const char* page;
    std::string bytes;
    size_t bad_line;
  } undefined[] = {{"ISO-8859-7", "a\n\xE1\xE2\n\xAE" "b\nc\n", 3},
                   {"ISO-8859-7", std::string(5000, 'e') + "\n\xE1\xAE", 2},
                   {"windows-1255", "\xE0\n\xE1\xCA", 2}};
  for (const auto& c : undefined) {
    temp_dir dir;
    write_file(dir / "t.txt", c.bytes);
    for (size_t read_size : {8, 100, 4096}) {
      EXPECT_EQ(read_in_parts(dir / "t.txt", c.page, read_size).bad_line, c.bad_line)
          << c.page << ", parts of " << read_size;
    }
  }
}

TEST(ScanPart, ADecodedPartEndsWithTheLineThatCouldNotBeDecoded) {
  // 0xFF is no character in EUC-JP; 0xA4 0xA2 is "あ". The line named is the
  // one with the fault, also where the text before it was still on its way
  // through the decoder when the fault came.
  const struct {
    std::string text;
    size_t bad_line;
  } cases[] = {{"a\t\xA4\xA2\nb\n\xFF\n", 3},
               {"a\nb\xA4\xA2\xFF c\nd\n", 2},
               {"\xFF", 1},
               {std::string(3000, 'e') + "\xA4\xA2\n" + "\xFF", 2}};
  for (const auto& c : cases) {
    temp_dir dir;
    write_file(dir / "t.txt", c.text);
    lines_read whole = read_in_parts(dir / "t.txt", "EUC-JP", 1 << 20);
    EXPECT_EQ(whole.bad_line, c.bad_line) << c.text.size() << " bytes";
    for (size_t read_size : {8, 64, 4096}) {
      EXPECT_EQ(read_in_parts(dir / "t.txt", "EUC-JP", read_size), whole)
          << c.text.size() << " bytes, parts of " << read_size << " bytes";
    }
  }
}

}  // namespace
}  // namespace vornal
