// Small text helpers every layer uses: characters of UTF-8 text, ASCII case
// and Unicode upper case.
#ifndef VORNAL_UTIL_TEXT_H
#define VORNAL_UTIL_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vornal {

// The number of Unicode code points in the UTF-8 text.
size_t code_point_count(std::string_view text);

// Printable ASCII, from 33 to 127: no white space, told in one comparison.
inline bool is_printable_ascii(char c) {
  return static_cast<unsigned char>(c - 33) < 95;
}

// Whether valid UTF-8 text plainly starts, or ends, with a character that
// is no white space: printable ASCII, or a letter of two bytes from U+00C0
// (leads C3 to DF), as in "Éva" or "fehér". The white space beyond ASCII
// is U+0085, U+00A0 (lead C2) and characters of three bytes. So a trim
// has nothing to take at that end; false tells nothing.
inline bool starts_plainly(std::string_view text) {
  if (text.empty()) return false;
  unsigned char first = static_cast<unsigned char>(text[0]);
  return is_printable_ascii(text[0]) || (first >= 0xC3 && first <= 0xDF);
}
inline bool ends_plainly(std::string_view text) {
  size_t n = text.size();
  if (n == 0) return false;
  if (is_printable_ascii(text[n - 1])) return true;
  unsigned char last = static_cast<unsigned char>(text[n - 1]);
  unsigned char lead = n >= 2 ? static_cast<unsigned char>(text[n - 2]) : 0;
  return last >= 0x80 && last < 0xC0 && lead >= 0xC3 && lead <= 0xDF;
}

// The text with ASCII capitals made small: "I" and "i" are the same yes.
std::string lower_ascii(std::string text);

// The text with ASCII small letters made capitals; other bytes unchanged.
std::string upper_ascii(std::string text);

// The lower-case form of a name (full Unicode case mapping), as MariaDB
// compares the names of constraints and indexes.
std::string lower_case(std::string_view text);

// The upper-case form of a name (full Unicode case mapping: "ß" gives "SS").
std::string upper_case(std::string_view text);

// The text with every character that could drive a terminal shown in a
// visible form instead: C0 controls (tab and line end included), DEL and
// the C1 controls as \xNN, and bytes that are not valid UTF-8 as \xNN too.
// Other text is unchanged.
std::string visible(std::string_view text);

// Whether the UTF-8 text holds a character beyond the Basic Multilingual
// Plane (U+10000 and above: emoji, for one), which MariaDB's names cannot.
bool beyond_bmp(std::string_view text);

// Whether the text is valid UTF-8 (no overlong forms, no surrogates).
bool is_valid_utf8(std::string_view text);

// Where the first line end (LF or CR) of the `size` bytes at `text` is;
// `size` when there is none. Eight bytes at a time.
inline size_t first_line_end(const char* text, size_t size) {
  constexpr uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    __builtin_memcpy(&word, text + i, 8);
    uint64_t lf = word ^ (ones * '\n'), cr = word ^ (ones * '\r');
    if ((((lf - ones) & ~lf) | ((cr - ones) & ~cr)) & highs) break;
  }
  for (; i < size; ++i) {
    if (text[i] == '\n' || text[i] == '\r') return i;
  }
  return size;
}

// What a UTF-8 character that starts with the byte `lead` needs after it:
// `continuations` bytes (0 where no character starts with it: ASCII, a
// continuation byte, C0, C1, F5 to FF), the first of them from `low` to
// `high` (which leaves out overlong forms, surrogates and code points
// beyond U+10FFFF), the others from 0x80 to 0xBF.
struct utf8_lead {
  int continuations = 0;
  unsigned char low = 0x80, high = 0xBF;
};
constexpr utf8_lead utf8_lead_of(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {1, 0x80, 0xBF};
  if (lead >= 0xE0 && lead <= 0xEF) {
    return {2, static_cast<unsigned char>(lead == 0xE0 ? 0xA0 : 0x80),
            static_cast<unsigned char>(lead == 0xED ? 0x9F : 0xBF)};
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    return {3, static_cast<unsigned char>(lead == 0xF0 ? 0x90 : 0x80),
            static_cast<unsigned char>(lead == 0xF4 ? 0x8F : 0xBF)};
  }
  return {};
}

}  // namespace vornal

#endif  // VORNAL_UTIL_TEXT_H
