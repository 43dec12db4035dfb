/*
 * Tests binary_kind from both sides: samples that must get a particular kind, and text that must
 * get an empty one even when it holds control bytes, wide characters or something close to a
 * signature. The samples are built in memory from a repeatable generator, so a failure recurs on
 * every run. A further test runs over whole folders of tables on disk, and the last one fixes the
 * wording of the message.
 */
#include "source/binary_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "tests/test_support.h"
#include "util/file.h"

namespace vornal {
namespace {

namespace fs = std::filesystem;

// Bytes from a fixed generator: what compressed or encrypted data looks like.
std::string random_bytes(size_t n) {
  std::string bytes;
  uint64_t state = 42;
  for (size_t i = 0; i < n; ++i) {
    // The multiplication wraps modulo 2^64, which leaves the low bits with short cycles, so the
    // top byte is the one taken. The seed is the same on every call: a shorter result is the
    // beginning of a longer one.
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    bytes += static_cast<char>(state >> 56);
  }
  return bytes;
}

// The first bytes of an Office file: a ZIP entry header, then its name.
std::string zip_entry(const std::string& name) {
  // The header bytes hold NULs, so their length of 10 is spelled out; otherwise the string would
  // end after the sixth byte. zip_kind only searches for the name and reads no header field.
  return std::string("PK\x03\x04\x14\0\x06\0\x08\0", 10) + std::string(16, '\0') + name +
         random_bytes(200);
}

TEST(BinaryKind, KnownFormatsByTheirSignatures) {
  // The last two rows have no listed signature and rest on the control count. About 24 of 256 byte
  // values count as controls, so 65536 random bytes hold some 6100, far over the limit of 2048.
  const struct {
    const char* name;
    std::string start;
    std::string kind;
  } cases[] = {
      {"PNG", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), "PNG-kép"},
      {"JPEG", "\xFF\xD8\xFF\xE0" + random_bytes(100), "JPEG-kép"},
      {"GIF", "GIF89a" + random_bytes(100), "GIF-kép"},
      {"TIFF", std::string("II*\0", 4) + random_bytes(100), "TIFF-kép"},
      {"WebP", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), "WebP-kép"},
      {"PDF, text-like at its start", "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n1 0 obj\n", "PDF-dokumentum"},
      {"xlsx", zip_entry("[Content_Types].xml") + zip_entry("xl/workbook.xml"),
       "Excel-munkafüzet (xlsx)"},
      {"docx", zip_entry("[Content_Types].xml") + zip_entry("word/document.xml"),
       "Word-dokumentum (docx)"},
      {"ods", zip_entry("mimetypeapplication/vnd.oasis.opendocument.spreadsheet"),
       "OpenDocument-táblázat (ods)"},
      {"zip", zip_entry("adatok/tanulo.txt"), "ZIP-tömörítvény"},
      {"empty zip", std::string("PK\x05\x06", 4) + std::string(18, '\0'), "ZIP-tömörítvény"},
      {"xls", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + random_bytes(100),
       "régi Office-dokumentum (xls, doc)"},
      {"gzip", "\x1F\x8B\x08" + random_bytes(100), "gzip-tömörítvény"},
      {"7z", "7z\xBC\xAF\x27\x1C" + random_bytes(100), "7z-tömörítvény"},
      {"RAR", "Rar!\x1A\x07" + random_bytes(100), "RAR-tömörítvény"},
      {"ELF", "\x7F" "ELF" + random_bytes(100), "program"},
      {"SQLite", std::string("SQLite format 3\0", 16) + random_bytes(100), "SQLite-adatbázis"},
      {"RTF, all of it text", "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0 Calibri;}}\r\n"
       "\\pard n\\'e9v\\tab v\\'e1ros\\par\r\nSz\\'f5ke\\tab Gy\\'f5r\\par\r\n}\r\n",
       "RTF-dokumentum"},
      {"random bytes", random_bytes(1 << 16), "bináris állomány"},
      {"a Windows program", "MZ\x90" + std::string(61, '\0') + random_bytes(4000),
       "bináris állomány"},
  };
  for (const auto& c : cases) EXPECT_EQ(binary_kind(c.start), c.kind) << c.name;
}

TEST(BinaryKind, TextIsNeverBinary) {
  std::string table = "név\tpont\n";
  for (int i = 0; i < 2000; ++i) table += "Őrs Ürömi\t" + std::to_string(i) + "\n";
  std::string nuls = "név\tjel\n";
  // The explicit length keeps the NUL and the rest of the row, which would otherwise be cut after
  // the x.
  for (int i = 0; i < 15; ++i) nuls += std::string("x\0y\n", 4);
  std::string sparse_controls = table;
  // The table is 34900 bytes, so this sets 873 controls. That is well over 16, but 873 * 32 =
  // 27936 stays below the size, and the ratio keeps it text.
  for (size_t i = 0; i < sparse_controls.size(); i += 40) sparse_controls[i] = '\x01';
  // UTF-16 and UTF-32 without a byte-order mark: "ő" is 51 01, its high byte
  // a control.
  std::string utf16le = testing::utf16(table, true).substr(2);
  std::string utf16be = testing::utf16(table, false).substr(2);
  std::string utf32le;
  // Each two-byte unit gets two NULs after it, which is valid UTF-32LE because every character
  // here fits in one UTF-16 unit.
  for (size_t i = 0; i + 1 < utf16le.size(); i += 2) {
    utf32le += utf16le.substr(i, 2) + std::string(2, '\0');
  }
  const struct {
    const char* name;
    std::string start;
  } cases[] = {
      {"empty", ""},
      {"UTF-8 table", table},
      {"Windows-1250 table", "n\xE9v\tv\xE1ros\r\nSz\xF5ke\tGy\xF5r\r\n"},
      {"a DOS end-of-file mark", "a\tb\r\n1\t2\r\n\x1A"},
      {"colours of a terminal", "a\n\x1B[31mpiros\x1B[0m\n\f\v\n"},
      {"ISO-2022-KR, shifting in and out on every word",
       "\x1B$)C" + [] {
         std::string words;
         // Each word adds 12 bytes with four shift codes, 160 in 484 bytes altogether, so the
         // sample would be called binary if those codes were counted. The literals are split
         // because a hex escape would otherwise swallow the digits after it.
         for (int i = 0; i < 40; ++i) words += "\x0E" "4B\x0F \x0E" "9.@Z\x0F\n";
         return words;
       }()},
      {"a few NUL bytes in small table", nuls},
      {"one control in 40 bytes", sparse_controls},
      {"UTF-16LE", utf16le},
      {"UTF-16BE", utf16be},
      {"UTF-16 with its byte-order mark", testing::utf16(table, true)},
      {"UTF-32LE", utf32le},
      {"a UTF-8 byte-order mark alone", "\xEF\xBB\xBF"},
      {"a UTF-16 byte-order mark alone", "\xFF\xFE"},
      {"a table named like a signature", "PK\tnév\n1\tPNG\n"},
      {"a field named like a document's start", "{rtf}\tnév\n{\\rtf1}\t1\n"},
      {"shorter than a signature", "RIFF\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(binary_kind(c.start), "") << c.name;
}

// The first bytes of `path`, as the reader looks at them.
std::string sample_of(const fs::path& path) {
  std::string bytes = testing::read_bytes(to_text(path));
  return bytes.substr(0, binary_sample_size);
}

TEST(BinaryKind, NoTableOfTheExamplesTheEdgeCasesOrTheRealExamsIsBinary) {
  testing::temp_dir edge;
  testing::write_edge_cases(edge);
  std::vector<fs::path> folders = {to_path(VORNAL_SOURCE_DIR) / "examples",
                                   to_path(edge.path())};
  const char* realdata = std::getenv("VORNAL_REALDATA");
  // An empty variable counts as unset, and the folder configured at build time is used instead.
  fs::path real =
      to_path(realdata != nullptr && *realdata != '\0' ? realdata : VORNAL_REALDATA_DIR);
  // The folder is added only when it exists, since iterating over a missing one throws.
  if (fs::is_directory(real)) {
    folders.push_back(real);
  } else {
    std::cout << "The real exam tables are skipped: no folder " << to_text(real) << "\n";
  }
  size_t files = 0;
  for (const fs::path& folder : folders) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      ++files;
      EXPECT_EQ(binary_kind(sample_of(entry.path())), "") << to_text(entry.path());
    }
  }
  // Without this, folders that turned out empty would let the test pass with nothing checked.
  EXPECT_GT(files, 10u);
}

TEST(BinaryKind, TheMessageNamesTheFileAndWhatItIs) {
  EXPECT_EQ(binary_file_message("C:\\adat\\tanulo.txt", "Excel-munkafüzet (xlsx)"),
            "C:\\adat\\tanulo.txt: nem szöveges tábla, hanem Excel-munkafüzet (xlsx); "
            "tabulátorokkal tagolt szövegként kell menteni");
}

}  // namespace
}  // namespace vornal
