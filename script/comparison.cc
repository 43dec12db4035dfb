#include "script/comparison.h"

#include <unicode/utf8.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "source/reader.h"

namespace vornal {

namespace {

// The weights of every code point of the Basic Multilingual Plane, in the
// runs tools/collation_weights.sh writes.
const char weight_runs[] =
#include "script/collation_weights.inc"
    ;

// The weights of the runs, spread out: `at[c]` holds where the weights of
// code point c begin in `pool` (above 4 bits) and how many they are.
struct weight_table {
  std::vector<uint32_t> at;
  std::vector<uint16_t> pool;
};

weight_table read_weight_runs() {
  weight_table table;
  table.at.assign(0x10000, 0);
  const char* p = weight_runs;
  // The next number on the line, or -1 where the line ends or holds
  // something else.
  auto number = [&p](int base) {
    while (*p == ' ' || *p == '\r') ++p;
    if (!std::isxdigit(static_cast<unsigned char>(*p))) return -1L;
    char* end;
    long value = std::strtol(p, &end, base);
    if (end == p) return -1L;
    p = end;
    return value;
  };
  for (;;) {
    while (*p == '\n' || *p == ' ' || *p == '\r') ++p;
    if (*p == '\0') break;
    long first = number(16);
    while (*p == ' ') ++p;
    if (*p == '=') {  // one weight each, in turn
      ++p;
      for (long c = first, w; c >= 0 && c <= 0xFFFF && (w = number(16)) >= 0; ++c) {
        table.at[c] = static_cast<uint32_t>(table.pool.size() << 4 | 1);
        table.pool.push_back(static_cast<uint16_t>(w));
      }
    } else {
      long count = number(10);
      while (*p == ' ') ++p;
      if (*p == '-') ++p;
      std::vector<uint16_t> weights;
      std::vector<bool> grows;
      for (long w; (w = number(16)) >= 0;) {
        weights.push_back(static_cast<uint16_t>(w));
        grows.push_back(*p == '+');
        if (*p == '+') ++p;
      }
      for (long i = 0; first >= 0 && i < count && first + i <= 0xFFFF; ++i) {
        table.at[first + i] = static_cast<uint32_t>(table.pool.size() << 4 | weights.size());
        for (size_t k = 0; k < weights.size(); ++k) {
          table.pool.push_back(static_cast<uint16_t>(weights[k] + (grows[k] ? i : 0)));
        }
      }
    }
    // Whatever else the line holds is passed over.
    while (*p != '\n' && *p != '\0') ++p;
  }
  return table;
}

const weight_table& weights() {
  static const weight_table table = read_weight_runs();
  return table;
}

// The weight of U+0020, with which a PAD SPACE collation fills up the
// shorter of two values.
constexpr uint16_t space_weight = 0x0209;

// The weights without those of spaces at the end: two values compare equal
// exactly when these are the same.
std::string text_key(std::string_view value) {
  std::string key = "s" + collation_weights(value);
  size_t size = key.size();
  while (size >= 3 && static_cast<uint8_t>(key[size - 2]) == space_weight >> 8 &&
         static_cast<uint8_t>(key[size - 1]) == (space_weight & 0xFF)) {
    size -= 2;
  }
  key.resize(size);
  return key;
}

// The digits of a number's form without leading zeros ("0" for none).
std::string_view without_leading_zeros(std::string_view digits) {
  size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view("0") : digits.substr(first);
}

std::optional<std::string> number_key(std::string_view value, bool fraction) {
  value = without_plus(value);
  number_shape shape;
  if (!read_number(value, &shape)) return std::nullopt;
  std::string plain;
  if (shape.grouped) {
    // The number without its group separators, a comma as a point.
    plain.resize(value.size());
    plain.resize(static_cast<size_t>(write_plain_number(value, plain.data()) - plain.data()));
    value = plain;
  }
  if (!fraction && shape.separator != 0) return std::nullopt;
  bool negative = value[0] == '-';
  std::string_view digits = value.substr(negative ? 1 : 0);
  std::string_view integer = digits.substr(0, shape.integer_digits);
  std::string_view decimals =
      shape.separator == 0 ? std::string_view() : digits.substr(shape.integer_digits + 1);
  size_t last = decimals.find_last_not_of('0');
  decimals = last == std::string_view::npos ? std::string_view() : decimals.substr(0, last + 1);
  std::string key(without_leading_zeros(integer));
  if (!decimals.empty()) key += "." + std::string(decimals);
  if (negative && key != "0") key.insert(0, "-");
  return "n" + key;
}

std::optional<std::string> date_key(std::string_view value) {
  date_parts date;
  if (!read_date(value, &date)) return std::nullopt;
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "d%ld-%02ld-%02ld", date.year, date.month, date.day);
  return std::string(buffer);
}

std::optional<std::string> datetime_key(std::string_view value) {
  datetime_parts t;
  if (!read_datetime(value, &t)) return std::nullopt;
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "d%ld-%02ld-%02ld %02ld:%02ld:%02ld", t.date.year,
                t.date.month, t.date.day, t.hour, t.minute, t.second);
  return std::string(buffer);
}

std::optional<std::string> time_key(std::string_view value) {
  long g[3] = {0, 0, 0};
  int count = 0;
  if (!read_digit_groups(value, ':', 3, g, &count) || count < 2) return std::nullopt;
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "t%ld:%02ld:%02ld", g[0], g[1], count == 3 ? g[2] : 0);
  return std::string(buffer);
}

}  // namespace

std::string collation_weights(std::string_view value) {
  const weight_table& table = weights();
  std::string bytes;
  bytes.reserve(2 * value.size());
  const uint8_t* s = reinterpret_cast<const uint8_t*>(value.data());
  int32_t i = 0, length = static_cast<int32_t>(value.size());
  while (i < length) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c < 0 || c > 0xFFFF) {
      bytes += "\xFF\xFD";
      continue;
    }
    uint32_t at = table.at[static_cast<size_t>(c)];
    for (uint32_t k = at >> 4, end = (at >> 4) + (at & 15); k < end; ++k) {
      bytes += static_cast<char>(table.pool[k] >> 8);
      bytes += static_cast<char>(table.pool[k] & 0xFF);
    }
  }
  return bytes;
}

std::optional<std::string> comparison::key(const column_type& type,
                                            std::string_view value) const {
  if (value.empty() || is_filler(value)) return std::nullopt;
  if (!is_text(type.kind)) {
    // The spaces around a number, a date or a time are no part of it.
    value = value_core(value);
    if (value.empty()) return std::nullopt;
  }
  std::optional<std::string> typed;
  switch (type.kind) {
    case type_kind::INT:
    case type_kind::BIGINT:
    case type_kind::BOOLEAN: typed = number_key(value, false); break;
    case type_kind::FLOAT:
    case type_kind::DOUBLE:
    case type_kind::DECIMAL: typed = number_key(value, true); break;
    case type_kind::DATE: typed = date_key(value); break;
    case type_kind::TIME: typed = time_key(value); break;
    case type_kind::DATETIME: typed = datetime_key(value); break;
    default: break;
  }
  if (typed) return typed;
  return text_key(value);
}

}  // namespace vornal
