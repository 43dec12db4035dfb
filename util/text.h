// Small text helpers every layer uses: characters of UTF-8 text, ASCII case
// and Unicode upper case.
#ifndef VORNAL_UTIL_TEXT_H
#define VORNAL_UTIL_TEXT_H

#include <cstddef>
#include <string>
#include <string_view>

namespace vornal {

// The number of Unicode code points in the UTF-8 text.
size_t code_point_count(std::string_view text);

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

}  // namespace vornal

#endif  // VORNAL_UTIL_TEXT_H
