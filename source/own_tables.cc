/*
 * Finds a built-in byte table by encoding name and turns bytes into UTF-8 through it. Decoding
 * keeps no state between calls, so a text may be cut at any byte.
 */
#include "source/own_tables.h"

#include "util/text.h"

namespace vornal {

namespace {

// Bytes below 0xA0 are the code points of the same number; above, the
// generated list.
byte_table latin10() {
  static constexpr char32_t upper[96] = {
#include "source/iso_8859_16.inc"
  };
  byte_table table{};
  for (size_t b = 0; b < 0xA0; ++b) table[b] = static_cast<char32_t>(b);
  for (size_t b = 0xA0; b < 0x100; ++b) table[b] = upper[b - 0xA0];
  return table;
}

}  // namespace

const byte_table* own_table(const std::string& encoding) {
  // Built on the first call and kept until the program ends, so the returned pointer stays valid.
  static const byte_table iso_8859_16 = latin10();
  std::string name = upper_ascii(encoding);
  if (name == "ISO-8859-16" || name == "ISO_8859-16" || name == "LATIN10" || name == "L10") {
    return &iso_8859_16;
  }
  return nullptr;
}

size_t decode_with_table(const byte_table& table, const char* in, size_t size, char* out) {
  char* o = out;
  for (size_t i = 0; i < size; ++i) {
    // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed. Byte
    // 0xAA gives U+0218, written as C8 98.
    char32_t c = table[static_cast<unsigned char>(in[i])];
    if (c < 0x80) {
      *o++ = static_cast<char>(c);
    } else if (c < 0x800) {
      *o++ = static_cast<char>(0xC0 | (c >> 6));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *o++ = static_cast<char>(0xE0 | (c >> 12));
      *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return static_cast<size_t>(o - out);
}

}  // namespace vornal
