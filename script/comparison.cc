#include "script/comparison.h"

#include <unicode/coll.h>
#include <unicode/tblcoll.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <cstdio>

#include "source/reader.h"

namespace vornal {

struct comparison::collation {
  std::unique_ptr<icu::Collator> collator;
};

namespace {

// Hungarian letters on the root collation: ö and ü follow o and u as
// letters of their own, ő and ű differ from them by accent only. And the
// letters MariaDB's older Unicode weights (UCA 4.0.0) keep apart from their
// base letters, where the root collation of ICU does not: æ, ø, đ, ð, ł,
// ħ, ı, ŧ, þ, ŋ, ĸ and ŀ.
const char16_t* const hungarian_rules =
    u"&O < ö <<< Ö << ő <<< Ő &U < ü <<< Ü << ű <<< Ű"
    u" &a < æ <<< Æ << ǽ <<< Ǽ &o < ø <<< Ø << ǿ <<< Ǿ &d < đ <<< Đ < ð <<< Ð"
    u" &l < ł <<< Ł < ŀ <<< Ŀ &h < ħ <<< Ħ &i < ı &t < ŧ <<< Ŧ < þ <<< Þ"
    u" &n < ŋ <<< Ŋ &q < ĸ";

// The digits of a number's form without leading zeros ("0" for none).
std::string_view without_leading_zeros(std::string_view digits) {
  size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view("0") : digits.substr(first);
}

std::optional<std::string> number_key(std::string_view value, bool fraction) {
  number_shape shape;
  if (!read_number_shape(value, &shape)) return std::nullopt;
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
  long g[3];
  int count = 0;
  if (!read_digit_groups(value, '.', 3, g, &count) || count != 3) return std::nullopt;
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "d%ld-%02ld-%02ld", g[0], g[1], g[2]);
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

comparison::comparison() : collation_(std::make_unique<collation>()) {
  UErrorCode status = U_ZERO_ERROR;
  auto collator = std::make_unique<icu::RuleBasedCollator>(icu::UnicodeString(hungarian_rules),
                                                           icu::Collator::PRIMARY, status);
  if (U_SUCCESS(status)) collation_->collator = std::move(collator);
}

comparison::~comparison() = default;

std::string comparison::text_key(std::string_view value) {
  // PAD SPACE: trailing spaces take no part.
  size_t end = value.find_last_not_of(' ');
  value = end == std::string_view::npos ? std::string_view() : value.substr(0, end + 1);
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(value.data(), static_cast<int32_t>(value.size())));
  // Every character beyond the Basic Multilingual Plane weighs as U+FFFD.
  icu::UnicodeString bmp;
  for (int32_t i = 0; i < text.length();) {
    UChar32 c = text.char32At(i);
    bmp.append(c > 0xFFFF ? UChar32{0xFFFD} : c);
    i += U16_LENGTH(c);
  }
  std::string key = "s";
  if (collation_->collator == nullptr) return key + std::string(value);
  int32_t size = collation_->collator->getSortKey(bmp, nullptr, 0);
  std::string bytes(static_cast<size_t>(size), '\0');
  collation_->collator->getSortKey(bmp, reinterpret_cast<uint8_t*>(bytes.data()), size);
  if (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
  return key + bytes;
}

std::optional<std::string> comparison::key(const column_type& type, std::string_view value) {
  if (value.empty() || value == filler_value) return std::nullopt;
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
    default: break;
  }
  if (typed) return typed;
  return text_key(value);
}

}  // namespace vornal
