#include "script/table.h"

#include <gtest/gtest.h>

namespace vornal {
namespace {

TEST(FitRowSize, LongTextColumnsBecomeTextTypes) {
  std::vector<column_type> tipus = {int_type(3),
                                    varchar_type(20000),
                                    varchar_type(16383),
                                    varchar_type(9000),
                                    varchar_type(100)};
  fit_row_size(&tipus);
  EXPECT_EQ(type_text(tipus[1]), "MEDIUMTEXT");
  EXPECT_EQ(type_text(tipus[2]), "TEXT");
  EXPECT_EQ(tipus[2].kind, type_kind::TEXT);
  EXPECT_EQ(type_text(tipus[3]), "VARCHAR(9000)");
  EXPECT_EQ(type_text(tipus[4]), "VARCHAR(100)");

  std::vector<column_type> fits = {varchar_type(8000),
                                   varchar_type(8000)};
  fit_row_size(&fits);
  EXPECT_EQ(type_text(fits[0]), "VARCHAR(8000)");
  EXPECT_EQ(type_text(fits[1]), "VARCHAR(8000)");

  std::vector<column_type> three(3, varchar_type(8000));
  fit_row_size(&three);
  EXPECT_EQ(type_text(three[0]), "TEXT");
  EXPECT_EQ(type_text(three[1]), "VARCHAR(8000)");
  EXPECT_EQ(type_text(three[2]), "VARCHAR(8000)");
}

}  // namespace
}  // namespace vornal
