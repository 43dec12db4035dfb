// Telling a file that is not text (an image, an archive, a document, a
// program) from a text table by its first bytes, so that a binary file
// named .txt is refused rather than read as a table of garbage.
#ifndef VORNAL_SOURCE_BINARY_FILE_H
#define VORNAL_SOURCE_BINARY_FILE_H

#include <cstddef>
#include <string>
#include <string_view>

namespace vornal {

// How many of a file's first bytes are looked at.
inline constexpr size_t binary_sample_size = 1 << 16;

// What kind of binary file `start`, the file's first bytes (up to
// `binary_sample_size`, all of a shorter file), shows, in Hungarian
// ("PNG-kép", "Excel-munkafüzet (xlsx)", ...); empty for text.
// A file is binary when it starts with the signature of a known format,
// or when control bytes (codes 0-8, 16-26 and 28-31: not the tab, the
// line ends, the vertical tab, the form feed, the escape, or the shift out
// and shift in of ISO-2022-KR and -CN text) are at least
// 16 and more than 1 in 32 of its first bytes: a few in the values of a
// table are data, but no text has so many, and random bytes have about 1
// in 10. Text in UTF-16 or UTF-32 (a byte-order mark, or NUL bytes in the
// high bytes of its characters) is never binary.
std::string binary_kind(std::string_view start);

// "<path>: nem szöveges tábla, hanem <kind>; tabulátorokkal tagolt
// szövegként kell menteni", the message of a binary file.
std::string binary_file_message(const std::string& path, const std::string& kind);

}  // namespace vornal

#endif  // VORNAL_SOURCE_BINARY_FILE_H
