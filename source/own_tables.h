// Single-byte encodings that the program decodes with tables of its own,
// because ICU's data has no converter for them: ISO-8859-16 (Latin-10,
// the code page of Romanian text, also used for Polish, Croatian and
// Slovenian). Its table is generated from glibc's charmap by
// tools/iso_8859_16_table.sh.
#ifndef VORNAL_SOURCE_OWN_TABLES_H
#define VORNAL_SOURCE_OWN_TABLES_H

#include <array>
#include <cstddef>
#include <string>

namespace vornal {

// The character of every byte of a single-byte encoding.
using byte_table = std::array<char32_t, 256>;
// The character that stands for a byte an encoding leaves undefined (the
// program's own tables have none).
inline constexpr char32_t undefined_byte = 0xFFFFFFFF;

// The program's own table of `encoding` (its name in any case, or one of
// its aliases "LATIN10", "L10", "ISO_8859-16"), or null when it has none.
const byte_table* own_table(const std::string& encoding);

// Writes the UTF-8 text of the `size` bytes from `in` to `out`, which has
// room for 3 bytes per byte (every character of a single-byte code page
// lies below U+10000), and returns its length.
size_t decode_with_table(const byte_table& table, const char* in, size_t size, char* out);

}  // namespace vornal

#endif  // VORNAL_SOURCE_OWN_TABLES_H
