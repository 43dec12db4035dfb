/*
 * Recognises binary files from a sample of their first bytes. Signatures and containers are tried
 * first, then Unicode text is let through, and what remains is judged by its share of control
 * bytes. UTF-16 text is full of NULs and would fail that count if wide_text did not answer before
 * it.
 */
#include "source/binary_file.h"

#include <cstdint>

namespace vornal {

namespace {

// The kind of a ZIP archive: the Office formats are ZIP archives whose
// first entries name their parts.
std::string zip_kind(std::string_view start) {
  auto has = [&](std::string_view name) { return start.find(name) != std::string_view::npos; };
  if (has("xl/workbook") || has("xl/worksheets/")) return "Excel-munkafüzet (xlsx)";
  if (has("word/document")) return "Word-dokumentum (docx)";
  // This type contains the general prefix tested next, so it must come first or an ods would be
  // reported as a plain OpenDocument file.
  if (has("application/vnd.oasis.opendocument.spreadsheet")) return "OpenDocument-táblázat (ods)";
  if (has("application/vnd.oasis.opendocument")) return "OpenDocument-dokumentum";
  return "ZIP-tömörítvény";
}

// Whether NUL bytes stand where UTF-16 or UTF-32 text has them: in the
// high bytes of its characters, at the same places in every one.
bool wide_text(std::string_view start) {
  uint64_t nuls[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < start.size(); ++i) {
    if (start[i] == '\0') ++nuls[i % 4];
  }
  uint64_t quarters = start.size() / 4;
  // With under four bytes the limits are all zero, and text without a NUL would pass as UTF-16.
  if (quarters == 0) return false;
  auto mostly = [&](int r) { return nuls[r] * 4 >= quarters * 3; };
  auto rarely = [&](int r) { return nuls[r] * 100 <= quarters; };
  uint64_t even = nuls[0] + nuls[2], odd = nuls[1] + nuls[3];
  uint64_t halves = 2 * quarters;
  // In 4096 bytes of UTF-16LE at least 512 of the 2048 odd places must be NUL, and at most 20 of
  // the even ones.
  bool utf16 = (odd * 4 >= halves && even * 100 <= halves) ||
               (even * 4 >= halves && odd * 100 <= halves);
  bool utf32 = (mostly(2) && mostly(3) && rarely(0)) || (mostly(0) && mostly(1) && rarely(3));
  return utf16 || utf32;
}

}  // namespace

std::string binary_kind(std::string_view start) {
  // Signatures holding a NUL give their length, since a view made from a plain literal ends at the
  // first NUL.
  static const struct {
    std::string_view signature;
    const char* kind;
  } signatures[] = {
      {"\x89PNG\r\n\x1A\n", "PNG-kép"},
      {"\xFF\xD8\xFF", "JPEG-kép"},
      {"GIF87a", "GIF-kép"},
      {"GIF89a", "GIF-kép"},
      {std::string_view("II*\0", 4), "TIFF-kép"},
      {std::string_view("MM\0*", 4), "TIFF-kép"},
      {"%PDF-", "PDF-dokumentum"},
      {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", "régi Office-dokumentum (xls, doc)"},
      {"\x1F\x8B", "gzip-tömörítvény"},
      {"7z\xBC\xAF\x27\x1C", "7z-tömörítvény"},
      {"Rar!\x1A\x07", "RAR-tömörítvény"},
      {"\x7F" "ELF", "program"},
      {std::string_view("SQLite format 3\0", 16), "SQLite-adatbázis"},
      {"{\\rtf", "RTF-dokumentum"},
  };
  for (const auto& s : signatures) {
    if (start.starts_with(s.signature)) return s.kind;
  }
  if (start.starts_with("PK\x03\x04") || start.starts_with("PK\x05\x06") ||
      start.starts_with("PK\x07\x08")) {
    return zip_kind(start);
  }
  if (start.starts_with("RIFF") && start.size() >= 12 && start.substr(8, 4) == "WEBP") {
    return "WebP-kép";
  }
  if (start.starts_with("\xEF\xBB\xBF") || start.starts_with("\xFF\xFE") ||
      start.starts_with("\xFE\xFF") || wide_text(start)) {
    return "";
  }
  size_t controls = 0;
  for (unsigned char c : start) {
    if (c < 0x20 && (c <= 0x08 || (c >= 0x10 && c != 0x1B))) ++controls;
  }
  // In 511 bytes 16 controls are enough; a full sample of 65536 needs 2049.
  if (controls >= 16 && controls * 32 > start.size()) return "bináris állomány";
  return "";
}

std::string binary_file_message(const std::string& path, const std::string& kind) {
  return path + ": nem szöveges tábla, hanem " + kind +
         "; tabulátorokkal tagolt szövegként kell menteni";
}

}  // namespace vornal
