/*
 * Handles UTF-8 text in two ways. Counting, ASCII case and the search beyond the BMP look at
 * single bytes and decode nothing, while full case mapping, visible and is_valid_utf8 decode
 * through ICU. ICU takes lengths and offsets as int32_t, so text given to the second group must
 * have a size that fits one.
 */
#include "util/text.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace vornal {

size_t code_point_count(std::string_view text) {
  size_t count = 0;
  for (char c : text) {
    // Continuation bytes have the form 10xxxxxx and are skipped: of "é" (C3 A9) only C3 counts.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

std::string lower_ascii(std::string text) {
  for (char& c : text) {
    // The bytes of a multi-byte character are all outside A to Z, so "É" passes through whole.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string upper_ascii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string lower_case(std::string_view text) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // The root locale keeps the result independent of the machine's settings; Turkish rules would
  // turn "I" into a dotless "ı".
  unicode.toLower(icu::Locale::getRoot());
  std::string lower;
  unicode.toUTF8String(lower);
  return lower;
}

std::string upper_case(std::string_view text) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  unicode.toUpper(icu::Locale::getRoot());
  std::string upper;
  unicode.toUTF8String(upper);
  return upper;
}

namespace {

void append_hex(unsigned char byte, std::string* out) {
  static const char digits[] = "0123456789ABCDEF";
  *out += "\\x";
  *out += digits[byte >> 4];
  *out += digits[byte & 15];
}

}  // namespace

std::string visible(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const uint8_t* s = reinterpret_cast<const uint8_t*>(text.data());
  int32_t length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < length) {
    int32_t start = i;
    UChar32 c;
    // Moves i past what it read, even when that is ill-formed and c becomes negative, so the loop
    // always ends.
    U8_NEXT(s, i, length, c);
    if (c < 0) {
      for (int32_t k = start; k < i; ++k) append_hex(s[k], &out);
    } else if (c < 0x20 || c == 0x7F) {
      append_hex(static_cast<unsigned char>(c), &out);
    } else if (c >= 0x80 && c <= 0x9F) {
      // Shows the code point, not its bytes: C2 9B decodes to 0x9B and gives one \x9B.
      append_hex(static_cast<unsigned char>(c), &out);
    } else {
      out.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
    }
  }
  return out;
}

bool beyond_bmp(std::string_view text) {
  // Their lead byte, and only theirs, is 0xF0 or above.
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0xF0) return true;
  }
  return false;
}

bool is_valid_utf8(std::string_view text) {
  const uint8_t* s = reinterpret_cast<const uint8_t*>(text.data());
  int32_t length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < length) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

}  // namespace vornal
