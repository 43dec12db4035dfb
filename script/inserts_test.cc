#include "script/inserts.h"

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace vornal {
namespace {

using testing::temp_dir;

// The script's line end: LF, or CR LF on Windows.
const std::string eol(script_file::line_end());

// The text with each LF as the script's line end.
std::string lines(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += eol;
    } else {
      out += c;
    }
  }
  return out;
}

// The INSERT statements written for the values of a one-column VARCHAR
// table, generated key or not: the script without its closing line.
std::string inserts_of(const std::vector<std::string>& values, bool generated_key = false) {
  temp_dir dir;
  script_file fki;
  std::string err;
  EXPECT_TRUE(fki.open(dir.path() + "/", "db", &err)) << err;
  std::vector<column_type> tipus = {varchar_type(9)};
  if (generated_key) tipus.insert(tipus.begin(), int_type(1));
  std::vector<std::string> mezok = {"v"};
  if (generated_key) mezok.insert(mezok.begin(), "k");
  insert_writer rows(fki, tipus, insert_line("t", mezok), generated_key);
  for (const std::string& value : values) rows.record({value, "extra"});
  rows.finish();
  EXPECT_TRUE(fki.close(&err)) << err;
  std::string script = testing::read_bytes(dir / "db.sql");
  return script.substr(0, script.size() - std::string("COMMIT;").size() - eol.size());
}

TEST(InsertWriter, RowsOfOneStatement) {
  EXPECT_EQ(inserts_of({"a", "", "\"\"", "x\"y"}),
            lines("INSERT INTO `t` (`v`) VALUES\n(\"a\"),\n(NULL),\n(NULL),\n(\"x\\\"y\");\n"));
  EXPECT_EQ(inserts_of({"a", "b"}, true),
            lines("INSERT INTO `t` (`k`,`v`) VALUES\n(1,\"a\"),\n(2,\"b\");\n"));
  EXPECT_EQ(inserts_of({}), "");
}

TEST(InsertWriter, AStatementHoldsAtMostOneMebibyte) {
  // "INSERT INTO `t` (`v`) VALUES" and its line end; a row of a value of w
  // bytes is w + 5 ("(\"", the value, "\")", "," or ";") and its line end.
  const size_t header = 28 + eol.size();
  const size_t width = 994;
  const size_t row = width + 5 + eol.size();
  const size_t full_rows = (insert_statement_limit - header) / row - 1;
  std::vector<std::string> values(full_rows, std::string(width, 'x'));
  // The last row fills the statement to the limit exactly.
  size_t rest = insert_statement_limit - header - full_rows * row;
  values.push_back(std::string(rest - 5 - eol.size(), 'y'));
  std::string exact = inserts_of(values);
  EXPECT_EQ(exact.size(), insert_statement_limit);
  EXPECT_EQ(exact.find("INSERT", 1), std::string::npos);

  // One byte more, and the last row starts a statement of its own.
  values.back() += 'y';
  std::string split = inserts_of(values);
  size_t second = split.find("INSERT", 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(second, header + full_rows * row);
  EXPECT_EQ(split.substr(second - 1 - eol.size(), 1 + eol.size()), ";" + eol);
  EXPECT_EQ(split.substr(second),
            lines("INSERT INTO `t` (`v`) VALUES\n(\"" + values.back() + "\");\n"));
}

TEST(InsertWriter, AFirstFieldOfGrowingNumbersHoldsNoKeyTwice) {
  const struct {
    std::vector<std::string> values;
    column_type type;
    bool ascending;
  } cases[] = {
      {{"1", "2", "10"}, int_type(2), true},
      {{"-5", "0", "7"}, int_type(2), true},
      {{"1", "", "\"\"", "2"}, int_type(1), true},
      {{"1", "3", "2"}, int_type(1), false},
      {{"1", "1"}, int_type(1), false},
      {{"01", "1"}, int_type(2), false},
      {{"1", "x"}, int_type(1), false},
      {{"1", "2"}, varchar_type(1), false},
      {{"123456789012", "123456789013"}, bigint_type(12), true},
  };
  for (const auto& c : cases) {
    temp_dir dir;
    script_file fki;
    std::string err;
    ASSERT_TRUE(fki.open(dir.path() + "/", "db", &err));
    std::vector<column_type> tipus = {c.type};
    insert_writer rows(fki, tipus, insert_line("t", {"a"}), false);
    for (const std::string& value : c.values) rows.record({value});
    EXPECT_EQ(rows.first_field_ascending(), c.ascending) << ::testing::PrintToString(c.values);
    fki.discard();
  }
}

TEST(InsertWriter, CountsTheValuesThatDoNotFit) {
  temp_dir dir;
  script_file fki;
  std::string err;
  ASSERT_TRUE(fki.open(dir.path() + "/", "db", &err));
  std::vector<column_type> tipus = {int_type(2), plain_type(type_kind::DATE)};
  insert_writer rows(fki, tipus, insert_line("t", {"a", "b"}), false);
  for (auto record : std::vector<std::vector<std::string_view>>{
           {"1", "2023.01.01"}, {"x", "2023.02.30"}, {"2", "ma"}, {"y", ""}}) {
    rows.record(record);
  }
  rows.finish();
  ASSERT_EQ(rows.misfits().size(), 2u);
  EXPECT_EQ(rows.misfits()[0].count, 2u);
  EXPECT_EQ(rows.misfits()[0].first, "x");
  EXPECT_EQ(rows.misfits()[1].count, 2u);
  EXPECT_EQ(rows.misfits()[1].first, "2023.02.30");
  fki.discard();
}

}  // namespace
}  // namespace vornal
