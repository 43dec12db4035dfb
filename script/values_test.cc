/*
 * Pins down how a value is written for its column type and how many bytes it is counted for in an
 * InnoDB page. The first half feeds raw text through the test helpers and compares both results of
 * a rendering, the written text and the fits flag, since a value that does not fit is still
 * written. The second half tests the size arithmetic around in_page_limit: a row of n equal
 * columns must be within it and a row of n + 1 over it, so an error in either direction shows. The
 * cases share no state and can run in any order.
 */
#include "script/values.h"

#include <gtest/gtest.h>

#include "source/reader.h"
#include "tests/test_support.h"

namespace vornal {
namespace {

// The flag and the text vary separately. For an INT, "1,5" is quoted with its comma kept, while
// "1.5" goes out bare but still does not fit, because the fraction would be lost. For a FLOAT,
// "1,2,3" has no number's form, so it is quoted and its commas become points.
TEST(RenderValue, EveryKindAndItsNullForms) {
  // The lengths given to these types play no part in the expected text: write_value looks only at
  // the kind. That is why 1234567 fits the INT of 3 digits below, and an eight-character text the
  // VARCHAR of 5.
  const column_type int3 = int_type(3);
  const column_type big = bigint_type(13);
  const column_type flt = fractional_type(type_kind::FLOAT, 3, 2);
  const column_type dbl = fractional_type(type_kind::DOUBLE, 9, 2);
  const column_type dec = fractional_type(type_kind::DECIMAL, 22, 2);
  const column_type long_text = plain_type(type_kind::MEDIUMTEXT);
  const column_type text = varchar_type(5);
  const column_type date = plain_type(type_kind::DATE);
  const column_type time = plain_type(type_kind::TIME);
  const column_type boolean = plain_type(type_kind::BOOLEAN);
  const column_type datetime = plain_type(type_kind::DATETIME);
  const struct {
    // A reference to one of the types above, so those locals must stay alive as long as the table.
    const column_type& type;
    const char* value;
    const char* written;
    bool fits;
  } cases[] = {
      {int3, "12", "12", true},
      {int3, "007", "007", true},
      {int3, "-5", "-5", true},
      {int3, "-0", "-0", true},
      {int3, "12 500", "12500", true},
      {int3, "-1\u00A0234", "-1234", true},
      {int3, "1\u202F234\u202F567", "1234567", true},
      {int3, "+1 200", "1200", true},
      {int3, "1 200,5", "\"1 200,5\"", false},
      {int3, "1 200 Ft", "\"1 200 Ft\"", false},
      {dec, "-18,4", "-18.4", true},
      {dec, "+2,25", "2.25", true},
      {dec, "-.5", "-.5", true},
      {dec, "1 234 567,5", "1234567.5", true},
      {dec, "-12\u00A0500.25", "-12500.25", true},
      {dec, "12 50", "\"12 50\"", false},
      {boolean, "+1", "1", true},
      {int3, "", "NULL", true},
      {int3, "\"\"", "NULL", true},
      {int3, "abc", "\"abc\"", false},
      {int3, "1,5", "\"1,5\"", false},
      {int3, "1.5", "1.5", false},
      {big, "9789631234567", "9789631234567", true},
      {flt, "3,14", "3.14", true},
      {flt, "3.14", "3.14", true},
      {flt, "-0,5", "-0.5", true},
      {flt, "12", "12", true},
      {flt, "n/a", "\"n/a\"", false},
      {flt, "1,2,3", "\"1.2.3\"", false},
      {dbl, "1234567,89", "1234567.89", true},
      {dec, "12345678901234567890,25", "12345678901234567890.25", true},
      {long_text, "a\\b", "\"a\\\\b\"", true},
      {long_text, "", "NULL", true},
      {text, "Kiss \"B\"", "\"Kiss \\\"B\\\"\"", true},
      {text, "\"\"", "NULL", true},
      {text, "", "NULL", true},
      {text, "12", "\"12\"", true},
      {date, "2023.05.01", "\"2023-05-01\"", true},
      {date, "2023.5.1", "\"2023-05-01\"", true},
      {date, "2024.01.05.", "\"2024-01-05\"", true},
      {date, "2024. 01. 05.", "\"2024-01-05\"", true},
      {date, "2024. 1. 5", "\"2024-01-05\"", true},
      {date, "1944-01-31", "\"1944-01-31\"", true},
      {date, "1944-1-31", "\"1944-01-31\"", true},
      {date, "2024. 02. 30.", "\"2024-02-30\"", false},
      {date, "2023-02-29", "\"2023-02-29\"", false},
      {date, "2024.00.10.", "\"2024-00-10\"", true},
      {datetime, "2002.4.23 0:00:00", "\"2002-04-23 00:00:00\"", true},
      {datetime, "2011.05.12 18:30", "\"2011-05-12 18:30:00\"", true},
      {datetime, "2025. 01. 13. 7:42", "\"2025-01-13 07:42:00\"", true},
      {datetime, "2024-01-05 08:30:05", "\"2024-01-05 08:30:05\"", true},
      {datetime, " 2024-01-05 23:59:59 ", "\"2024-01-05 23:59:59\"", true},
      {datetime, "2024-01-05 24:00", "\"2024-01-05 24:00:00\"", false},
      {datetime, "2024-01-05 8:60", "\"2024-01-05 08:60:00\"", false},
      {datetime, "2024-01-05 8:30:60", "\"2024-01-05 08:30:60\"", false},
      {datetime, "2023.02.29 8:30", "\"2023-02-29 08:30:00\"", false},
      {datetime, "2024.02.29 8:30", "\"2024-02-29 08:30:00\"", true},
      {datetime, "", "NULL", true},
      {datetime, "\"\"", "NULL", true},
      {datetime, "  ", "NULL", true},
      {datetime, "reggel", "\"reggel\"", false},
      {date, "", "NULL", true},
      {date, "2023.02.30", "\"2023-02-30\"", false},
      {date, "2024.02.29", "\"2024-02-29\"", true},
      {date, "2000.02.29", "\"2000-02-29\"", true},
      {date, "1900.02.29", "\"1900-02-29\"", false},
      {date, "2023.04.31", "\"2023-04-31\"", false},
      {date, "2023.00.00", "\"2023-00-00\"", true},
      {date, "10000.01.01", "\"10000-01-01\"", false},
      {date, "2023.13.01", "\"2023-13-01\"", false},
      {date, "2023.05", "\"2023-05\"", false},
      {date, "nem tudni", "\"nem tudni\"", false},
      {time, "12:30", "\"12:30\"", true},
      {time, "5:07:09", "\"5:07:09\"", true},
      {time, "12:75", "\"12:75\"", false},
      {time, "838:59:59", "\"838:59:59\"", true},
      {time, "839:00", "\"839:00\"", false},
      {time, "1:2:3:4", "\"1:2:3:4\"", false},
      {time, "délben", "\"délben\"", false},
      {boolean, "-1", "-1", true},
      {boolean, "", "NULL", true},
      {boolean, "0", "0", true},
      {int3, " 12", "12", true},
      {int3, "12 ", "12", true},
      {int3, "   ", "NULL", true},
      {int3, "+5", "5", true},
      {int3, "+-5", "\"+-5\"", false},
      {int3, "+", "\"+\"", false},
      {flt, " 3,5 ", "3.5", true},
      {flt, "+3,5", "3.5", true},
      {flt, "  ", "NULL", true},
      {date, " 2023.05.01 ", "\"2023-05-01\"", true},
      {date, "  ", "NULL", true},
      {time, "12:30 ", "\"12:30\"", true},
      {boolean, " 1", "1", true},
      {text, " ab ", "\" ab \"", true},
      {text, "  ", "\"  \"", true},
  };
  for (const auto& c : cases) {
    // Needs no starting value: write_value stores true before it looks at the value, and lowers it
    // only on a refusal.
    bool fits;
    // as_read makes the difference between a missing value and text: through it a cell of two
    // quote characters comes out as NULL, while the same two characters handed over directly,
    // after the loop, are written as text.
    std::string written = testing::render_value(c.type, testing::as_read(c.value), &fits);
    EXPECT_EQ(fits, c.fits) << type_text(c.type) << " \"" << c.value << "\"";
    EXPECT_EQ(written, c.written) << type_text(c.type) << " \"" << c.value << "\"";
  }
  // Two quote characters that are no missing value (what taking the quotes
  // off `""""""` leaves) are text.
  const std::string two_quotes = "\"\"";
  // Each quote gains a backslash and the pair is enclosed in quotes, six characters in all.
  EXPECT_EQ(testing::render_value(text, two_quotes), "\"\\\"\\\"\"");
}

TEST(IsZeroDate, AZeroMonthOrDay) {
  for (const char* zero : {"0000.00.00", "2024.00.10", "2024.05.00", "2024.0.0"}) {
    EXPECT_TRUE(is_zero_date(zero)) << zero;
  }
  // A zero year alone does not count, only the month and day do. The last three have neither a
  // full date nor a date with a time, so the zeros in them mean nothing.
  for (const char* other : {"0000.05.06", "2024.05.06", "2024.5.6", "00:00", "2024.00", ""}) {
    EXPECT_FALSE(is_zero_date(other)) << other;
  }
}

// A VARCHAR is counted at four bytes a character: 63 give 252 and a length byte, 64 give 256, past
// 255, and so only the pointer's 21. DECIMAL(65,30) has 35 integer digits, 27 in 12 bytes and 8 in
// 4, and 30 decimals, 27 in 12 bytes and 3 in 2: 30 bytes together.
TEST(InPageBytes, FixedSizesAndVarchars) {
  const struct {
    column_type type;
    size_t bytes;
  } cases[] = {
      {varchar_type(63), 253}, {varchar_type(64), 21},  {varchar_type(0), 1},
      {plain_type(type_kind::TEXT), 21}, {plain_type(type_kind::LONGTEXT), 21},
      {int_type(5), 4}, {bigint_type(12), 8},
      {fractional_type(type_kind::FLOAT, 3, 1), 4}, {fractional_type(type_kind::DOUBLE, 9, 2), 8},
      {fractional_type(type_kind::DECIMAL, 65, 30), 30}, {fractional_type(type_kind::DECIMAL, 16, 1), 8},
      {plain_type(type_kind::DATE), 3}, {plain_type(type_kind::TIME), 3},
      {plain_type(type_kind::BOOLEAN), 1},
  };
  for (const auto& c : cases) EXPECT_EQ(in_page_bytes(c.type), c.bytes) << type_text(c.type);
}

// The limits as the server showed them (the import tests ask it again):
// 383 TEXT columns are taken and 384 refused, 887 VARCHAR(2) and not 888,
// 997 BIGINT and not 998.

TEST(InPageSize, TheRowInnoDBRefuses) {
  const struct {
    column_type type;
    size_t most;
  } cases[] = {
      {plain_type(type_kind::TEXT), 383},
      {varchar_type(100), 383},
      {varchar_type(10), 196},
      {varchar_type(2), 887},
      {bigint_type(12), 997},
  };
  // The BIGINT row meets the limit exactly: 24 + 125 bytes of NULL flags + 997 * 8 = 8125, so the
  // limit itself must be accepted. 197 VARCHAR(10) columns come to 24 + 25 + 197 * 41 = 8126, one
  // byte over.
  for (const auto& c : cases) {
    EXPECT_LE(in_page_size(std::vector<column_type>(c.most, c.type)), in_page_limit)
        << type_text(c.type);
    EXPECT_GT(in_page_size(std::vector<column_type>(c.most + 1, c.type)), in_page_limit)
        << type_text(c.type);
  }
}


TEST(ValueInPageBytes, WhatAnInsertKeepsInThePage) {
  // The server took a row of 366 TEXT values of 41 to 300 bytes and
  // refused 367; of 40-byte values 196, of 30-byte values 260.
  const struct {
    size_t length;
    size_t most;
  } cases[] = {{100, 366}, {41, 366}, {300, 366}, {40, 196}, {30, 260}};
  const column_type text = plain_type(type_kind::TEXT);
  for (const auto& c : cases) {
    std::string value(c.length, 'v');
    // The sum of in_page_size, but with the bytes of the actual value in place of the column's
    // most. For 366 values of 100 bytes it is 24 + 46 + 366 * 22 = 8122, and one more value makes
    // 8144.
    auto row = [&](size_t n) {
      size_t bytes = in_page_overhead + (n + 7) / 8;
      for (size_t i = 0; i < n; ++i) bytes += value_in_page_bytes(text, value);
      return bytes;
    };
    EXPECT_LE(row(c.most), in_page_limit) << c.length;
    EXPECT_GT(row(c.most + 1), in_page_limit) << c.length;
  }
  // Length alone does not move a value: 252 bytes stay whole in a VARCHAR(63), while 41 bytes
  // leave a VARCHAR(64), where 40 is the most that is kept.
  EXPECT_EQ(value_in_page_bytes(varchar_type(63), std::string(252, 'v')), 253u);
  EXPECT_EQ(value_in_page_bytes(varchar_type(64), std::string(41, 'v')), 22u);
  EXPECT_EQ(value_in_page_bytes(text, ""), 0u);
  // A fixed-size kind costs its full size however short the text is; only NULL costs nothing.
  EXPECT_EQ(value_in_page_bytes(int_type(3), "12"), 4u);
  EXPECT_EQ(value_in_page_bytes(int_type(3), filler_value), 0u);
  // The worst value is one of 40 bytes, which takes 41 in the page against 22 for a longer, moved
  // one. So 366 columns can reach 15076 bytes, although 366 long values fit, and 190 columns reach
  // 7838 at most.
  EXPECT_GT(largest_in_page_row(std::vector<column_type>(366, text)), in_page_limit);
  EXPECT_LE(largest_in_page_row(std::vector<column_type>(190, text)), in_page_limit);
}

}  // namespace
}  // namespace vornal
