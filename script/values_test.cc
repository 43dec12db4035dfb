#include "script/values.h"

#include <gtest/gtest.h>

namespace vornal {
namespace {

TEST(RenderValue, EveryKindAndItsNullForms) {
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
  const struct {
    const column_type& type;
    const char* value;
    const char* written;
    bool fits;
  } cases[] = {
      {int3, "12", "12", true},
      {int3, "007", "007", true},
      {int3, "-5", "-5", true},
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
      {date, "2023.5.1", "\"2023-5-1\"", true},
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
  };
  for (const auto& c : cases) {
    std::string written;
    EXPECT_EQ(append_value(c.type, c.value, &written), c.fits)
        << type_text(c.type) << " \"" << c.value << "\"";
    EXPECT_EQ(written, c.written) << type_text(c.type) << " \"" << c.value << "\"";
    EXPECT_EQ(render_value(c.type, c.value), c.written);
  }
}

}  // namespace
}  // namespace vornal
