// Values as MariaDB compares them in a key: by number, by date or time, or
// by the collation of the script, utf8mb4_hungarian_ci.
#ifndef VORNAL_SCRIPT_COMPARISON_H
#define VORNAL_SCRIPT_COMPARISON_H

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "source/types.h"


namespace vornal {

// Makes comparison keys: two values are the same key for MariaDB exactly
// when their comparison keys are equal bytes.
class comparison {
 public:
  comparison();
  ~comparison();
  comparison(const comparison&) = delete;
  comparison& operator=(const comparison&) = delete;

  // The comparison key of `value` in a column of `type`, or nothing for a
  // value written NULL (empty, or `filler_value`).
  // - INT, BIGINT, BOOLEAN: the number (1 and 01 are the same);
  // - FLOAT, DOUBLE, DECIMAL: the number stored (1,50 and 1.5 are the same);
  // - DATE: the day (2023.5.1 and 2023.05.01); TIME: the time (7:05 and
  //   07:05:00);
  // - the text kinds: the primary collation key of utf8mb4_hungarian_ci,
  //   which ignores letter case, accents (but o and ö, u and ü differ, ö
  //   and ő do not), trailing spaces, and tells no character beyond the
  //   Basic Multilingual Plane from another.
  // A value that does not fit its number, date or time type is compared as
  // its text (MariaDB refuses it in any case).
  std::optional<std::string> key(const column_type& type, std::string_view value);

 private:
  std::string text_key(std::string_view value);
  struct collation;
  std::unique_ptr<collation> collation_;
};

}  // namespace vornal

#endif  // VORNAL_SCRIPT_COMPARISON_H
