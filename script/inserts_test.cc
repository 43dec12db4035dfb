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

// Gives the records to the writer in parts of `part_rows` records, each
// rendered and merged as a reading in parts does.
void write_records(insert_writer& rows, const std::vector<std::vector<std::string_view>>& records,
                   size_t part_rows = 1) {
  for (size_t first = 0; first < records.size(); first += part_rows) {
    size_t slot = (first / part_rows) % 3;
    table_visitor& part = rows.part_visitor(slot);
    part.header({});
    size_t end = std::min(records.size(), first + part_rows);
    for (size_t i = first; i < end; ++i) part.record(records[i], i - first + 1);
    rows.merge(slot, first, end - first);
  }
}

// The INSERT statements written for the values of a one-column VARCHAR
// table, generated key or not, read in parts of `part_rows` records: the
// script without its closing line.
std::string inserts_of(const std::vector<std::string>& values, bool generated_key = false,
                       size_t part_rows = 1) {
  temp_dir dir;
  script_file fki;
  std::string err;
  EXPECT_TRUE(fki.open(dir.path() + "/", "db", &err)) << err;
  std::vector<column_type> tipus = {varchar_type(9)};
  if (generated_key) tipus.insert(tipus.begin(), int_type(1));
  std::vector<std::string> mezok = {"v"};
  if (generated_key) mezok.insert(mezok.begin(), "k");
  insert_writer rows(fki, tipus, insert_line("t", mezok), generated_key);
  std::vector<std::vector<std::string_view>> records;
  for (const std::string& value : values) records.push_back({testing::as_read(value), "extra"});
  write_records(rows, records, part_rows);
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

TEST(InsertWriter, AStatementStaysBelowTheStatementLimit) {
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

  // Rows rendered in parts are written alike, a statement's end inside a
  // part or at its edge, with a generated key too.
  for (bool generated_key : {false, true}) {
    std::string one_by_one = inserts_of(values, generated_key);
    for (size_t part_rows : {2, 7, 1000, 2000}) {
      EXPECT_EQ(inserts_of(values, generated_key, part_rows), one_by_one)
          << part_rows << " rows a part, generated key " << generated_key;
    }
  }
}

// A fixed figure, not the writer's own constant: XAMPP's phpMyAdmin refuses
// a statement of a mebibyte, and the statements of a table of about 1.5 MB
// must each stay below a million bytes whatever the constant says.
TEST(InsertWriter, ATableOfOneAndAHalfMegabytesIsWrittenInStatementsBelowAMillionBytes) {
  std::string script = inserts_of(std::vector<std::string>(1500, std::string(994, 'x')));
  ASSERT_GT(script.size(), 1500000u);
  size_t statements = 0;
  for (size_t at = 0; at < script.size();) {
    size_t next = script.find("INSERT INTO", at + 1);
    if (next == std::string::npos) next = script.size();
    EXPECT_LT(next - at, 1000000u) << "statement " << statements;
    ++statements;
    at = next;
  }
  EXPECT_GE(statements, 2u);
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
    // One record a part, and two: the order is also followed from part to
    // part.
    for (size_t part_rows : {1, 2}) {
      temp_dir dir;
      script_file fki;
      std::string err;
      ASSERT_TRUE(fki.open(dir.path() + "/", "db", &err));
      std::vector<column_type> tipus = {c.type};
      insert_writer rows(fki, tipus, insert_line("t", {"a"}), false);
      std::vector<std::vector<std::string_view>> records;
      for (const std::string& value : c.values) records.push_back({testing::as_read(value)});
      write_records(rows, records, part_rows);
      EXPECT_EQ(rows.first_field_ascending(), c.ascending)
          << ::testing::PrintToString(c.values) << ", " << part_rows << " a part";
      fki.discard();
    }
  }
}

TEST(InsertWriter, CountsTheValuesThatDoNotFit) {
  // In parts of one to four records: counts add up, the first stays first.
  for (size_t part_rows : {1, 2, 3, 4}) {
    temp_dir dir;
    script_file fki;
    std::string err;
    ASSERT_TRUE(fki.open(dir.path() + "/", "db", &err));
    std::vector<column_type> tipus = {int_type(2), plain_type(type_kind::DATE)};
    insert_writer rows(fki, tipus, insert_line("t", {"a", "b"}), false);
    write_records(rows, {{"1", "2023.01.01"}, {"x", "2023.02.30"}, {"2", "ma"}, {"y", ""}},
                  part_rows);
    rows.finish();
    SCOPED_TRACE(std::to_string(part_rows) + " a part");
    ASSERT_EQ(rows.misfits().size(), 2u);
    EXPECT_EQ(rows.misfits()[0].count, 2u);
    EXPECT_EQ(rows.misfits()[0].first, "x");
    EXPECT_EQ(rows.misfits()[1].count, 2u);
    EXPECT_EQ(rows.misfits()[1].first, "2023.02.30");
    fki.discard();
  }
}

// Rows InnoDB cannot keep in its page: 24 bytes of header, a NULL flag per
// field, 4 for an INT, 22 for a text of over 40 bytes in a long VARCHAR, the
// bytes and a length byte of a short VARCHAR's value. A generated key's
// number takes its place in the row like any value.
TEST(InsertWriter, CountsTheRowsOverTheInnoDBPage) {
  const std::string long_value(41, 'v');
  const struct {
    const char* name;
    bool generated_key;
    size_t long_fields;        // VARCHAR(100), each holding `long_value`
    size_t short_value_bytes;  // of a last VARCHAR(23) field; 0 for none
    size_t oversized_bytes;    // of the record; 0 when it fits
  } cases[] = {
      {"366 long values", false, 366, 0, 0},     // 24 + 46 + 8052 = 8122
      {"367 long values", false, 367, 0, 8144},  // 24 + 46 + 8074
      {"a generated key, 365 long values and 20 bytes", true, 365, 20, 0},  // 8125
      {"a generated key, 365 long values and 23 bytes", true, 365, 23, 8128},
      {"the same row without the key", false, 365, 23, 0},  // 8124
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir dir;
    script_file fki;
    std::string err;
    ASSERT_TRUE(fki.open(dir.path() + "/", "db", &err)) << err;
    std::vector<column_type> tipus(c.long_fields, varchar_type(100));
    std::vector<std::string_view> record(c.long_fields, long_value);
    std::string short_value(c.short_value_bytes, 's');
    if (c.short_value_bytes > 0) {
      tipus.push_back(varchar_type(23));
      record.push_back(short_value);
    }
    // Without a key, an empty field in its place: as many NULL flags.
    if (c.generated_key) {
      tipus.insert(tipus.begin(), int_type(7));
    } else {
      tipus.push_back(varchar_type(1));
      record.push_back("");
    }
    std::vector<std::string> mezok;
    for (size_t i = 0; i < tipus.size(); ++i) mezok.push_back("m" + std::to_string(i));
    insert_writer rows(fki, tipus, insert_line("t", mezok), c.generated_key);
    write_records(rows, {record, record}, 1);
    rows.finish();
    EXPECT_EQ(rows.oversized_rows(), c.oversized_bytes > 0 ? 2u : 0u);
    if (c.oversized_bytes > 0) {
      EXPECT_EQ(rows.first_oversized_line(), 1u);
      EXPECT_EQ(rows.first_oversized_bytes(), c.oversized_bytes);
    }
    fki.discard();
  }
}

}  // namespace
}  // namespace vornal
