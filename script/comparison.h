// Values as MariaDB compares them in a key: by number, by date or time, or
// by the collation of the script, utf8mb4_hungarian_ci.
#ifndef VORNAL_SCRIPT_COMPARISON_H
#define VORNAL_SCRIPT_COMPARISON_H

#include <optional>
#include <string>
#include <string_view>

#include "source/types.h"

namespace vornal {

// The bytes MariaDB's WEIGHT_STRING(value COLLATE utf8mb4_hungarian_ci)
// gives for the UTF-8 text `value`: the weights of its characters in turn,
// two bytes each, the high byte first, taken from the server's own table
// (tools/collation_weights.sh). The collation has no contractions (cs, dzs,
// ly are their letters in turn), so each character weighs alone. Every
// character beyond the Basic Multilingual Plane weighs FFFD, as on the
// server, and so does each ill-formed UTF-8 sequence.
std::string collation_weights(std::string_view value);

// Makes comparison keys: two values are the same key for MariaDB exactly
// when their comparison keys are equal bytes.
class comparison {
 public:
  // The comparison key of `value` in a column of `type`, or nothing for a
  // value written NULL (empty, or `filler_value`).
  // - INT, BIGINT, BOOLEAN: the number (1 and 01, -0 and 0, +5 and 5,
  //   12 500 and 12500 are the same);
  // - FLOAT, DOUBLE, DECIMAL: the number stored (1,50 and 1.5 are the same);
  // - DATE: the day, whatever its form (2023.5.1, 2023.05.01. and
  //   2023-05-01); DATETIME: the day and the time (2002.4.23 0:00 and
  //   2002-04-23 00:00:00); TIME: the time (7:05 and 07:05:00);
  // - the text kinds: the weights of utf8mb4_hungarian_ci (collation_weights)
  //   without the weights of spaces at the end, as its PAD SPACE
  //   comparison sees them: letter case and accents take no part (but o and
  //   ö, u and ü differ, ö and ő do not), characters of no weight (such as
  //   combining accents, U+200B) none at all, and 16 space-like characters
  //   (U+0020, U+00A0, U+2000 to U+200A, U+202F, U+205F, U+3000) none at
  //   the end.
  // A value that does not fit its number, date or time type is compared as
  // its text (MariaDB refuses it in any case).
  std::optional<std::string> key(const column_type& type, std::string_view value) const;
};

}  // namespace vornal

#endif  // VORNAL_SCRIPT_COMPARISON_H
