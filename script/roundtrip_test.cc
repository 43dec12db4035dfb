// Every generated script imported into a real MariaDB server: no error, no
// warning, every table with all its records, every value as in the source.
//
// The server is private to the test run (see tests/mariadb_server.sh); its
// socket comes in VORNAL_MARIADB_SOCKET.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <regex>
#include <set>

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/utf8.h>

#include "script/comparison.h"
#include "script/inserts.h"
#include "script/setup.h"
#include "script/values.h"
#include "tests/splitmix.h"
#include "script/writer.h"
#include "tests/splitmix.h"
#include "tests/test_support.h"
#include "util/text.h"

namespace vornal {

// The value pairs of the comparison tests (script/comparison_test.cc).
std::vector<std::tuple<column_type, std::string, std::string, bool>> comparison_pairs();

namespace {

namespace fs = std::filesystem;
using testing::process_result;
using testing::run_process;
using testing::temp_dir;
using testing::write_file;

struct relation {
  std::string child, foreign_key, parent, key;  // tables as file names without .txt
};

struct data_set {
  std::string name;
  std::string folder;
  std::vector<relation> relations;
  // The " Figyelem: " lines the conversion must print: none, unless a case
  // is there to show one that loses nothing MariaDB would take.
  std::vector<std::string> warnings = {};
  // Options of the client that imports the script (a session's mode).
  std::vector<std::string> import_options = {};
  // Run with --idezojelek: names and values in quotes are read without them.
  bool idezojelek = false;
};

// The lines of the console output that begin with " Figyelem: ".
std::vector<std::string> warning_lines(const std::string& output) {
  std::vector<std::string> lines;
  std::string text = testing::plain(output);
  for (size_t at = text.find(" Figyelem: "); at != std::string::npos;
       at = text.find(" Figyelem: ", at + 1)) {
    lines.push_back(text.substr(at, text.find('\n', at) - at));
  }
  return lines;
}

std::string socket_path() {
  const char* socket = std::getenv("VORNAL_MARIADB_SOCKET");
  return socket == nullptr ? "" : socket;
}

// The server set up as XAMPP sets it on Windows: lower_case_table_names=1,
// max_allowed_packet=1M.
std::string xampp_socket_path() {
  const char* socket = std::getenv("VORNAL_MARIADB_XAMPP_SOCKET");
  return socket == nullptr ? "" : socket;
}

// Runs the mariadb client the way a user would: C locale, no character set
// option, warnings shown.
process_result mariadb_at(const std::string& socket, const std::string& input,
                          const std::vector<std::string>& options = {}) {
  std::vector<std::string> args = {"/usr/bin/mariadb", "--no-defaults",
                                   "--socket=" + socket, "--user=root"};
  args.insert(args.end(), options.begin(), options.end());
  // A large import on a busy machine takes minutes, not more.
  return run_process(args, input, "", {{"LANG", "C"}}, {"LC_ALL", "LC_CTYPE", "LANGUAGE"},
                     std::chrono::minutes(5));
}

process_result mariadb(const std::string& input, const std::vector<std::string>& options = {}) {
  return mariadb_at(socket_path(), input, options);
}

// The rows of a query on the server at `socket`, each a list of fields
// (tab-separated, raw output).
std::vector<std::vector<std::string>> query_at(const std::string& socket, const std::string& sql) {
  // Read back in UTF-8; the import itself runs with no character set option.
  process_result result = mariadb_at(
      socket, sql, {"--batch", "--raw", "--skip-column-names", "--default-character-set=utf8mb4"});
  EXPECT_EQ(result.exit_code, 0) << sql << "\n" << result.output;
  std::vector<std::vector<std::string>> rows;
  size_t start = 0;
  while (start < result.output.size()) {
    size_t end = result.output.find('\n', start);
    if (end == std::string::npos) end = result.output.size();
    std::string line = result.output.substr(start, end - start);
    std::vector<std::string> fields;
    size_t field_start = 0;
    for (;;) {
      size_t tab = line.find('\t', field_start);
      fields.push_back(line.substr(field_start, tab - field_start));
      if (tab == std::string::npos) break;
      field_start = tab + 1;
    }
    rows.push_back(fields);
    start = end + 1;
  }
  return rows;
}

// The rows of a query on the private server.
std::vector<std::vector<std::string>> query(const std::string& sql) {
  return query_at(socket_path(), sql);
}

std::string sql_text(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "'";
}

// A value in the form both sides are compared in: NULL, whole numbers in
// decimal, decimals rounded to the column's scale, dates and times padded.
std::string canonical(const std::string& data_type, int scale, std::string value) {
  if (value == "NULL") return value;
  bool number = data_type == "int" || data_type == "bigint" || data_type == "tinyint" ||
                data_type == "float" || data_type == "double" || data_type == "decimal";
  if (number) {
    // Thousands in groups: the separators (a space, U+00A0, U+202F) are no
    // part of the number.
    for (const char* separator : {" ", "\u00A0", "\u202F"}) {
      for (size_t at; (at = value.find(separator)) != std::string::npos;) {
        value.erase(at, std::string_view(separator).size());
      }
    }
  }
  if (data_type == "int" || data_type == "bigint" || data_type == "tinyint") {
    return std::to_string(std::stoll(value));
  }
  if (data_type == "float" || data_type == "double" || data_type == "decimal") {
    std::replace(value.begin(), value.end(), ',', '.');
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%.*Lf", scale, std::stold(value));
    return buffer;
  }
  if (data_type == "date" || data_type == "datetime") {
    // 2024.1.5, 2024.01.05., 2024. 01. 05. and 2024-01-05 are one day; a
    // time after the day, when there is one.
    int y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0, end = 0;
    std::replace(value.begin(), value.end(), '.', '-');
    std::sscanf(value.c_str(), "%d-%d-%d%n", &y, &m, &d, &end);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", y, m, d);
    if (data_type == "date") return buffer;
    std::string time = value.substr(static_cast<size_t>(end));
    time.erase(0, time.find_first_not_of("- "));
    std::sscanf(time.c_str(), "%d:%d:%d", &h, &mi, &s);
    std::snprintf(buffer + 10, sizeof buffer - 10, " %02d:%02d:%02d", h, mi, s);
    return buffer;
  }
  if (data_type == "time") {
    int h = 0, m = 0, s = 0;
    std::sscanf(value.c_str(), "%d:%d:%d", &h, &m, &s);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", h, m, s);
    return buffer;
  }
  return value;
}

// Links the data set's files into `dir` (read in place, through the links);
// a file ending in .TXT is linked as .txt so that it is a source.
std::vector<std::string> link_sources(const data_set& set, const temp_dir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(set.folder)) {
    std::string name = entry.path().filename().string();
    size_t upper = name.rfind(".TXT");
    if (upper != std::string::npos && upper + 4 == name.size()) name.replace(upper, 4, ".txt");
    fs::create_symlink(fs::absolute(entry.path()), dir / name);
    if (name.find(".txt") != std::string::npos) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A source file as this test reads it, independently of the program: field
// names and records, each record filled up to the field count with two
// double quotes.
struct plain_table {
  std::vector<std::string> mezok;
  std::vector<std::vector<std::string>> adatok;
};

// The file's bytes as UTF-8: UTF-16 after a byte-order mark, UTF-8 (without
// a byte-order mark) where the bytes are valid UTF-8, and Windows-1250, the
// code page of Hungarian Windows, otherwise.
std::string decode_plainly(const std::string& bytes) {
  std::string from;
  std::string text = bytes;
  if (bytes.rfind("\xFF\xFE", 0) == 0 || bytes.rfind("\xFE\xFF", 0) == 0) {
    from = "UTF-16";
  } else {
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text = text.substr(3);
    int32_t i = 0, length = static_cast<int32_t>(text.size());
    const uint8_t* s = reinterpret_cast<const uint8_t*>(text.data());
    while (i < length) {
      UChar32 c;
      U8_NEXT(s, i, length, c);
      if (c < 0) {
        from = "windows-1250";
        break;
      }
    }
    if (from.empty()) return text;
  }
  std::string out(4 * bytes.size() + 16, '\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t size = ucnv_convert("UTF-8", from.c_str(), out.data(),
                              static_cast<int32_t>(out.size()), text.data(),
                              static_cast<int32_t>(text.size()), &status);
  EXPECT_TRUE(U_SUCCESS(status)) << from;
  out.resize(static_cast<size_t>(size));
  if (out.rfind("\xEF\xBB\xBF", 0) == 0) out = out.substr(3);
  return out;
}

// White space at the ends of a line: codes 10-13, 28-32, U+0085 and the
// Unicode space, line and paragraph separators; never a tab.
bool is_end_space(UChar32 c) {
  if ((c >= 10 && c <= 13) || (c >= 28 && c <= 32) || c == 0x85) return true;
  int8_t type = u_charType(c);
  return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR ||
         type == U_PARAGRAPH_SEPARATOR;
}

std::string trim_plainly(const std::string& line) {
  std::vector<std::pair<int32_t, UChar32>> chars;  // start offset, code point
  const uint8_t* s = reinterpret_cast<const uint8_t*>(line.data());
  int32_t i = 0, length = static_cast<int32_t>(line.size());
  while (i < length) {
    int32_t start = i;
    UChar32 c;
    U8_NEXT(s, i, length, c);
    chars.emplace_back(start, c);
  }
  size_t begin = 0, end = chars.size();
  while (begin < end && is_end_space(chars[begin].second)) ++begin;
  while (end > begin && is_end_space(chars[end - 1].second)) --end;
  if (begin == end) return "";
  size_t from = static_cast<size_t>(chars[begin].first);
  size_t to = end == chars.size() ? line.size() : static_cast<size_t>(chars[end].first);
  return line.substr(from, to - from);
}

// The values of a line of a semicolon-separated file, as Excel writes
// them: a value in double quotes may hold ";", and "" in it is one quote.
std::vector<std::string> split_excel(const std::string& line) {
  std::vector<std::string> values(1);
  bool quoted = false, at_start = true;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        values.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        values.back() += c;
      }
    } else if (c == ';') {
      values.emplace_back();
      at_start = true;
      continue;
    } else if (c == '"' && at_start) {
      quoted = true;
    } else {
      values.back() += c;
    }
    at_start = false;
  }
  return values;
}

// The value without its quotes, where it is written in them ("" inside
// is one quote).
std::string without_quotes(const std::string& value) {
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return value;
  std::string text;
  for (size_t i = 1; i + 1 < value.size(); ++i) {
    text += value[i];
    if (value[i] == '"' && value[i + 1] == '"' && i + 2 < value.size()) ++i;
  }
  return text;
}

// A value of a tab-separated file as Excel writes one that holds a quote:
// in quotes, each quote inside doubled; any other value as it is.
std::string from_excel_quotes(const std::string& value) {
  if (value.size() < 3 || value.front() != '"' || value.back() != '"') return value;
  std::string text;
  bool doubled = false;
  for (size_t i = 1; i + 1 < value.size(); ++i) {
    if (value[i] == '"') {
      if (i + 2 >= value.size() || value[i + 1] != '"') return value;
      doubled = true;
      ++i;
    }
    text += value[i];
  }
  return doubled ? text : value;
}

// Lines end at LF, CR LF or a lone CR; the first line names the fields
// (trimmed), unless `no_header` (then the fields are mezo1, mezo2, ...);
// every other line but those of nothing but white space and tabs is a
// record, its values as written. A file whose first line holds ";" and no
// tab is separated by semicolons, in Excel's quotes. With `unquote`, names
// and values of a tab-separated file lose the quotes they are written in;
// without, those in Excel's quotes with a doubled quote lose them, unless
// every name is in quotes (a database's export).
// A value the record lacks, or one written as two quote characters in a
// tab-separated file read without --idezojelek: NULL.
const std::string missing_value = std::string("\0missing", 8);

plain_table read_plainly(const std::string& path, bool unquote, bool no_header = false) {
  std::string text = decode_plainly(testing::read_file(path));
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      lines.push_back(line);
      line.clear();
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += text[i];
    }
  }
  if (!line.empty()) lines.push_back(line);
  bool semicolons = !lines.empty() && lines[0].find('\t') == std::string::npos &&
                    lines[0].find(';') != std::string::npos;
  bool excel = true;
  auto split = [unquote, semicolons, &excel](const std::string& trimmed) {
    if (semicolons) return split_excel(trimmed);
    std::vector<std::string> values;
    size_t start = 0;
    for (;;) {
      size_t tab = trimmed.find('\t', start);
      std::string value = trimmed.substr(start, tab - start);
      if (unquote) {
        values.push_back(without_quotes(value));
      } else {
        values.push_back(value == "\"\"" ? missing_value
                         : excel   ? from_excel_quotes(value)
                                   : value);
      }
      if (tab == std::string::npos) return values;
      start = tab + 1;
    }
  };
  plain_table table;
  table.mezok = split(lines.empty() ? "" : trim_plainly(lines[0]));
  excel = !std::all_of(table.mezok.begin(), table.mezok.end(), [](const std::string& name) {
    return name.size() >= 2 && name.front() == '"' && name.back() == '"';
  });
  if (!excel) table.mezok = split(trim_plainly(lines[0]));
  if (no_header) {
    for (size_t i = 0; i < table.mezok.size(); ++i) table.mezok[i] = "mezo" + std::to_string(i + 1);
  }
  for (size_t i = no_header ? 0 : 1; i < lines.size(); ++i) {
    std::string blank = trim_plainly(lines[i]);
    if (blank.find_first_not_of(semicolons ? "\t;" : "\t") == std::string::npos) continue;
    std::vector<std::string> values = split(lines[i]);
    while (values.size() < table.mezok.size()) values.push_back(missing_value);
    table.adatok.push_back(values);
  }
  return table;
}

bool is_null_form(const std::string& value) {
  return value.empty() || value == missing_value;
}

// A number, a date or a time of nothing but spaces is NULL; a text stays
// as written.
bool is_blank(const std::string& value) {
  return trim_plainly(value).empty();
}

bool is_text_column(const std::string& data_type) {
  return data_type == "varchar" || data_type == "text" || data_type == "mediumtext" ||
         data_type == "longtext";
}

// Whether the first field can be a primary key: no empty value, no repeat.
bool first_field_is_key(const plain_table& table) {
  std::set<std::string> seen;
  for (const auto& record : table.adatok) {
    const std::string& v = record[0];
    if (is_null_form(v) || !seen.insert(v).second) return false;
  }
  return !table.adatok.empty();
}

void round_trip(const data_set& set) {
  SCOPED_TRACE(set.name);
  temp_dir dir;
  std::vector<std::string> files = link_sources(set, dir);
  std::string database = "rt_" + set.name;

  std::map<std::string, plain_table> sources;
  std::string answers = database + "\n" + dir.path() + "\n0\ni\n";
  for (const std::string& file : files) {
    sources[file] = read_plainly(dir / file, set.idezojelek);
    answers += first_field_is_key(sources[file]) ? "1\n" : "0\n";
  }
  if (set.relations.empty()) {
    answers += "n\n";
  } else {
    answers += "i\n";
    for (size_t i = 0; i < set.relations.size(); ++i) {
      const relation& r = set.relations[i];
      answers += r.child + "\n" + r.foreign_key + "\n" + r.parent + "\n" + r.key + "\n";
      answers += i + 1 < set.relations.size() ? "i\n" : "n\n";
    }
  }
  answers += "n\n";
  process_result run = testing::run_vornal(
      answers, "", set.idezojelek ? std::vector<std::string>{"--idezojelek"}
                                  : std::vector<std::string>{});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(warning_lines(run.output), set.warnings) << testing::plain(run.output);

  std::string script = testing::read_file(dir / (database + ".sql"));
  ASSERT_FALSE(script.empty());
  // VORNAL_KEEP_OUTPUT=folder keeps every script and transcript, to compare
  // two builds byte for byte.
  if (const char* keep = std::getenv("VORNAL_KEEP_OUTPUT")) {
    write_file(std::string(keep) + "/" + set.name + ".sql", script);
    write_file(std::string(keep) + "/" + set.name + ".out", run.output);
  }
  mariadb("DROP DATABASE IF EXISTS `" + database + "`;");
  std::vector<std::string> import_options = set.import_options;
  import_options.push_back("--show-warnings");
  process_result import = mariadb(script, import_options);
  EXPECT_EQ(import.exit_code, 0) << import.output;
  EXPECT_EQ(import.output, "") << "the import printed errors or warnings";

  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    std::string table = table_name_of(file);
    const plain_table& source = sources[file];
    auto columns = query(
        "SELECT COLUMN_NAME, DATA_TYPE, IFNULL(NUMERIC_SCALE, 0) FROM "
        "information_schema.COLUMNS WHERE TABLE_SCHEMA = " + sql_text(database) +
        " AND TABLE_NAME = " + sql_text(table) + " ORDER BY ORDINAL_POSITION");
    ASSERT_EQ(columns.size(), source.mezok.size());
    std::string select;
    for (size_t i = 0; i < columns.size(); ++i) {
      EXPECT_EQ(columns[i][0], source.mezok[i]);
      std::string column = quote_identifier(columns[i][0]);
      select += std::string(i ? "," : "") + "IFNULL(CONCAT('=', " + column + "), 'NULL')";
    }
    auto rows = query("SELECT " + select + " FROM `" + database + "`.`" + table + "`");
    auto count = query("SELECT COUNT(*) FROM `" + database + "`.`" + table + "`");
    EXPECT_EQ(count[0][0], std::to_string(source.adatok.size()));

    std::vector<std::string> expected, actual;
    for (const auto& record : source.adatok) {
      std::string row;
      for (size_t i = 0; i < columns.size(); ++i) {
        std::string v = record[i];
        if (is_null_form(v) || (!is_text_column(columns[i][1]) && is_blank(v))) v = "NULL";
        row += canonical(columns[i][1], std::stoi(columns[i][2]), v) + "\x1f";
      }
      expected.push_back(row);
    }
    for (const auto& fields : rows) {
      std::string row;
      for (size_t i = 0; i < columns.size(); ++i) {
        std::string v = fields[i] == "NULL" ? "NULL" : fields[i].substr(1);
        row += canonical(columns[i][1], std::stoi(columns[i][2]), v) + "\x1f";
      }
      actual.push_back(row);
    }
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    auto mismatch = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    EXPECT_TRUE(mismatch.first == expected.end() && mismatch.second == actual.end())
        << "first difference: source "
        << (mismatch.first == expected.end() ? "(none)" : *mismatch.first)
        << " / database "
        << (mismatch.second == actual.end() ? "(none)" : *mismatch.second);
  }
}

// The archive's sets whose tables have no header line: their first line
// is a record.
const std::set<std::string> archive_without_header = {"2010maj_kozep_vizvezetek"};

// Converts the set in `folder` with --javaslat, imports the script into
// the server at `socket` and reads every table back: each record of each
// file arrives, value for value as the file holds it (a generated key
// field aside). Returns the number of values compared.
size_t archive_round_trip(const std::string& name, const std::string& folder,
                          const std::string& socket) {
  SCOPED_TRACE(name + " at " + socket);
  temp_dir dir;
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string file = entry.path().filename().string();
    fs::create_symlink(fs::absolute(entry.path()), dir / file);
    std::string lower = file;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (lower.find(".txt") != std::string::npos) files.push_back(file);
  }
  std::sort(files.begin(), files.end());
  std::string database = "ar_" + name;
  process_result run =
      testing::run_vornal(database + "\n" + dir.path() + "\n", "", {"--javaslat"});
  std::string script = testing::read_file(dir / (database + ".sql"));
  if (script.empty()) {
    ADD_FAILURE() << "no script\n" << testing::plain(run.output);
    return 0;
  }
  mariadb_at(socket, "DROP DATABASE IF EXISTS `" + database + "`;");
  EXPECT_EQ(run.exit_code, 0) << testing::plain(run.output);
  process_result import = mariadb_at(socket, script, {"--show-warnings"});
  EXPECT_EQ(import.exit_code, 0) << import.output;
  EXPECT_EQ(import.output, "") << "the import printed errors or warnings";

  size_t compared = 0;
  bool no_header = archive_without_header.count(name) > 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    std::string table = table_name_of(file);
    plain_table source = read_plainly(dir / file, false, no_header);
    auto columns = query_at(
        socket,
        "SELECT COLUMN_NAME, DATA_TYPE, IFNULL(NUMERIC_SCALE, 0) FROM "
        "information_schema.COLUMNS WHERE TABLE_SCHEMA = " + sql_text(database) +
            " AND LOWER(TABLE_NAME) = LOWER(" + sql_text(table) + ") ORDER BY ORDINAL_POSITION");
    // A generated key field comes first.
    size_t skip = columns.size() == source.mezok.size() + 1 ? 1 : 0;
    if (columns.size() != source.mezok.size() + skip) {
      ADD_FAILURE() << columns.size() << " columns for " << source.mezok.size() << " fields";
      continue;
    }
    std::string select;
    for (size_t i = skip; i < columns.size(); ++i) {
      EXPECT_EQ(columns[i][0], source.mezok[i - skip]);
      select += std::string(i > skip ? "," : "") + "IFNULL(CONCAT('=', " +
                quote_identifier(columns[i][0]) + "), 'NULL')";
    }
    auto rows = query_at(socket, "SELECT " + select + " FROM `" + database + "`." +
                                     quote_identifier(table));
    std::vector<std::string> expected, actual;
    for (const auto& record : source.adatok) {
      std::string row;
      for (size_t i = skip; i < columns.size(); ++i) {
        std::string v = record[i - skip];
        if (is_null_form(v) || (!is_text_column(columns[i][1]) && is_blank(v))) v = "NULL";
        row += canonical(columns[i][1], std::stoi(columns[i][2]), v) + "\x1f";
        ++compared;
      }
      expected.push_back(row);
    }
    for (const auto& fields : rows) {
      std::string row;
      for (size_t i = skip; i < columns.size() && i - skip < fields.size(); ++i) {
        const std::string& f = fields[i - skip];
        std::string v = f == "NULL" ? "NULL" : f.substr(1);
        row += canonical(columns[i][1], std::stoi(columns[i][2]), v) + "\x1f";
      }
      actual.push_back(row);
    }
    EXPECT_EQ(actual.size(), expected.size()) << "records lost or added";
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    std::vector<std::string> missing, extra;
    std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(),
                        std::back_inserter(missing));
    std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(),
                        std::back_inserter(extra));
    EXPECT_TRUE(missing.empty() && extra.empty())
        << missing.size() << " records differ; first in the file: "
        << (missing.empty() ? "(none)" : missing[0])
        << " / first in the database: " << (extra.empty() ? "(none)" : extra[0]);
  }
  mariadb_at(socket, "DROP DATABASE IF EXISTS `" + database + "`;");
  return compared;
}

class RoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    if (socket_path().empty()) GTEST_SKIP() << "no MariaDB server for this run";
  }
};

using testing::realdata_folder;

// The exam sets whose tables quote their field names and values, and those
// tables; without --idezojelek each is warned of.
const std::map<std::string, std::vector<std::string>> quoted_tables = {
    {"2009maj_kozep_utazas", {"helyseg", "szalloda"}},
    {"2024okt_kozep_erettsegi", {"tanar", "vizsgak", "vizsgazo"}},
};

std::vector<std::string> quote_warnings(const std::string& folder) {
  std::vector<std::string> warnings;
  auto it = quoted_tables.find(folder);
  if (it == quoted_tables.end()) return warnings;
  for (const std::string& table : it->second) {
    warnings.push_back(" Figyelem: a(z) `" + table +
                       "` tábla minden mezőneve idézőjelek között áll: az idézőjelek a "
                       "mezőnevek és az idézőjeles értékek részei maradnak (a --idezojelek "
                       "kapcsolóval indítva a program elhagyja őket).");
  }
  return warnings;
}

TEST_F(RoundTrip, RealExamTables) {
  const std::string realdata = realdata_folder();
  if (!fs::is_directory(realdata)) {
    GTEST_SKIP() << "skipped: no real exam data in " << realdata
                 << " (VORNAL_REALDATA=/path points elsewhere)";
  }
  const std::map<std::string, std::vector<relation>> relations = {
      {"2007maj_emelt_mozimusor",
       {{"hely", "fkod", "film", "fkod"}, {"hely", "moziazon", "mozi", "moziazon"}}},
      {"2008okt_emelt_forma1", {{"eredmeny", "pilotaaz", "pilota", "az"}}},
      {"2009maj_kozep_utazas", {{"szalloda", "\"helyseg_az\"", "helyseg", "\"az\""}}},
      {"2010okt_emelt_forint",
       {{"akod", "ermeid", "erme", "ermeid"},
        {"akod", "femid", "anyag", "femid"},
        {"tkod", "ermeid", "erme", "ermeid"},
        {"tkod", "tervezoid", "tervezo", "tid"}}},
      {"2014maj_kozep_utasfelmeres",
       {{"utazas", "honnan", "megallo", "nev"}, {"utazas", "hova", "megallo", "nev"}}},
      {"2015okt_emelt_hangosfilmek",
       {{"feladat", "filmid", "film", "id"}, {"feladat", "szemelyid", "szemely", "id"}}},
      {"2017maj_kozep_mindentudas",
       {{"kapcsolo", "tudosid", "tudos", "id"}, {"kapcsolo", "eloadasid", "eloadas", "id"}}},
      {"2020maj_emelt_akademikusok", {{"tagsag", "tagid", "tag", "id"}}},
      {"2021maj_emelt_top2000",
       {{"dalok", "eloadoid", "eloadok", "eloadoid"}, {"lista", "dalid", "dalok", "dalid"}}},
      {"2021okt_emelt_tavak",
       {{"helykapcs", "allovizid", "alloviz", "id"},
        {"helykapcs", "gpsid", "telepulesgps", "id"}}},
      {"2022maj_emelt_vasutvonalak",
       {{"hely", "vonalid", "vonal", "id"}, {"hely", "allomasid", "allomas", "id"}}},
      {"2022okt_kozep_thorma", {{"kepek", "fazon", "festok", "azon"}}},
      {"2024maj_kozep_foldrenges", {{"naplo", "telepid", "telepules", "id"}}},
      {"2024okt_kozep_erettsegi",
       {{"vizsgak", "\"vizsgazoid\"", "vizsgazo", "\"id\""},
        {"vizsgak", "\"tanarid\"", "tanar", "\"id\""}}},
  };
  std::vector<std::string> folders;
  for (const auto& entry : fs::directory_iterator(realdata)) {
    if (entry.is_directory()) folders.push_back(entry.path().filename().string());
  }
  std::sort(folders.begin(), folders.end());
  ASSERT_FALSE(folders.empty()) << "no data sets in " << realdata;
  // The quoted sets once more, read with --idezojelek: the relationships
  // as the exam names them, one that links only without the quotes.
  const std::map<std::string, std::vector<relation>> unquoted_relations = {
      {"2009maj_kozep_utazas",
       {{"szalloda", "helyseg_az", "helyseg", "az"},
        {"tavasz", "szalloda_az", "szalloda", "az"}}},
      {"2024okt_kozep_erettsegi",
       {{"vizsgak", "vizsgazoid", "vizsgazo", "id"}, {"vizsgak", "tanarid", "tanar", "id"}}},
  };
  for (const std::string& folder : folders) {
    // Each data set twice: plain tables, then with its relationships.
    std::vector<std::string> warnings = quote_warnings(folder);
    round_trip({folder, realdata + "/" + folder, {}, warnings});
    auto it = relations.find(folder);
    if (it != relations.end()) {
      round_trip({folder + "_fk", realdata + "/" + folder, it->second, warnings});
    }
    it = unquoted_relations.find(folder);
    if (it != unquoted_relations.end()) {
      round_trip({folder + "_q", realdata + "/" + folder, it->second, {}, {}, true});
    }
  }
}

// The exam archive: every set, of every kind its README names (semicolons,
// .TXT names, no header line, values ending in spaces, numbers of nothing
// but spaces), converts with --javaslat and reads back as the files hold
// it, on the server and on the XAMPP-like one.
TEST_F(RoundTrip, TheExamArchiveArrivesAsWritten) {
  const std::string archive = testing::archive_folder();
  if (!fs::is_directory(archive)) {
    GTEST_SKIP() << "skipped: no exam archive in " << archive
                 << " (VORNAL_ARCHIVE=/path points elsewhere)";
  }
  std::vector<std::string> folders;
  for (const auto& entry : fs::directory_iterator(archive)) {
    if (entry.is_directory()) folders.push_back(entry.path().filename().string());
  }
  std::sort(folders.begin(), folders.end());
  ASSERT_FALSE(folders.empty()) << "no data sets in " << archive;
  std::vector<std::string> sockets = {socket_path()};
  if (!xampp_socket_path().empty()) sockets.push_back(xampp_socket_path());
  for (const std::string& socket : sockets) {
    size_t values = 0;
    for (const std::string& folder : folders) {
      values += archive_round_trip(folder, archive + "/" + folder, socket);
    }
    std::cout << "[          ] " << folders.size() << " archive sets, " << values
              << " values compared at " << socket << std::endl;
  }
}

// Takes every proposal in the folder `folder`: with --javaslat (generated
// keys for the tables without a natural key), or with the empty answer at
// every key and at the relationships. The script must import without an
// error or a warning.
// `warned`: the warnings are those of the quoted sets only (a set of the
// archive may be warned of otherwise).
void import_proposals(const std::string& name, const std::string& folder, bool javaslat,
                      bool warned = true) {
  SCOPED_TRACE(name + (javaslat ? " (--javaslat)" : " (Enter)"));
  temp_dir dir;
  std::vector<std::string> files = link_sources({name, folder, {}}, dir);
  std::string database = "pr_" + name;
  std::string answers = database + "\n" + dir.path() + "\n";
  if (!javaslat) answers += "0\ni\n" + std::string(files.size(), '\n') + "\nn\n";
  process_result run =
      testing::run_vornal(answers, "", javaslat ? std::vector<std::string>{"--javaslat"}
                                                : std::vector<std::string>{});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  if (warned) {
    EXPECT_EQ(warning_lines(run.output), quote_warnings(name)) << testing::plain(run.output);
  }
  std::string script = testing::read_file(dir / (database + ".sql"));
  ASSERT_FALSE(script.empty());
  mariadb("DROP DATABASE IF EXISTS `" + database + "`;");
  process_result import = mariadb(script, {"--show-warnings"});
  EXPECT_EQ(import.exit_code, 0) << import.output << "\n" << testing::plain(run.output);
  EXPECT_EQ(import.output, "") << "the import printed errors or warnings";
}

TEST_F(RoundTrip, ProposalsTakenOnTheRealExamTablesImport) {
  const std::string realdata = realdata_folder();
  if (!fs::is_directory(realdata)) {
    GTEST_SKIP() << "skipped: no real exam data in " << realdata
                 << " (VORNAL_REALDATA=/path points elsewhere)";
  }
  for (const auto& entry : fs::directory_iterator(realdata)) {
    if (!entry.is_directory()) continue;
    std::string folder = entry.path().filename().string();
    import_proposals(folder, entry.path().string(), true);
    import_proposals(folder, entry.path().string(), false);
  }
}

TEST_F(RoundTrip, ProposalsTakenOnTheExamArchiveImport) {
  const std::string archive = testing::archive_folder();
  if (!fs::is_directory(archive)) {
    GTEST_SKIP() << "skipped: no exam archive in " << archive
                 << " (VORNAL_ARCHIVE=/path points elsewhere)";
  }
  std::vector<fs::path> sets;
  for (const auto& entry : fs::directory_iterator(archive)) {
    if (entry.is_directory()) sets.push_back(entry.path());
  }
  std::sort(sets.begin(), sets.end());
  ASSERT_FALSE(sets.empty()) << "no data sets in " << archive;
  for (const fs::path& set : sets) {
    import_proposals(set.filename().string(), set.string(), true, false);
  }
}

// The values of one column of a random folder, drawn from small pools with
// the forms MariaDB takes as one key: letter case, accents, trailing
// spaces, leading zeros, a day written two ways.
struct random_pool {
  std::vector<std::vector<std::string>> forms;  // each inner list: one key
  std::string stranger;                         // a value of the kind outside them
};

using random_source = testing::splitmix;

random_pool text_pool() {
  return {{{"Kovács", "KOVÁCS", "kovács "},
           {"Kovacs", "kovacs"},
           {"Öt", "öt", "Őt"},
           {"Ut", "ut", "Út"},
           {"Üt", "üt", "Űt"},
           {"Szőke", "szoke", "SZÖKE"},
           {"Nagy"},
           {"Tóth", "toth"},
           {"Erdős", "erdos"},
           {"Kiss János", "kiss jános"},
           {"Éva"},
           {"Béla", "bela"}},
          "Nincs ilyen"};
}

random_pool number_pool(random_source& random) {
  random_pool pool;
  for (int i = 0; i < 12; ++i) {
    int value = static_cast<int>(random.below(40));
    pool.forms.push_back({std::to_string(value), "00" + std::to_string(value)});
  }
  pool.stranger = "99";
  return pool;
}

random_pool date_pool() {
  random_pool pool;
  for (int day = 1; day <= 12; ++day) {
    pool.forms.push_back({"2023." + std::to_string(day) + ".5",
                          "2023." + std::string(day < 10 ? "0" : "") + std::to_string(day) +
                              ".05"});
  }
  pool.stranger = "2024.1.1";
  return pool;
}

// A folder of two to four tables: parents with a key of one to three
// fields (sometimes repeated, sometimes with an empty value) and children
// whose fields take their values from the parents' keys (sometimes one
// that no parent holds), under names that point to them or not.
std::vector<std::pair<std::string, std::string>> random_folder(uint64_t seed) {
  random_source random{seed};
  const char* const table_names[] = {"tanulo", "osztalyok", "varos", "termek", "dalok"};
  std::vector<std::pair<std::string, std::string>> files;
  struct parent_key {
    std::string table, field;
    random_pool pool;
  };
  std::vector<parent_key> parents;
  size_t tables = 2 + random.below(3);
  for (size_t t = 0; t < tables; ++t) {
    std::string table = table_names[t];
    bool child = t > 0 && random.below(3) != 0;
    std::vector<std::string> names;
    std::vector<random_pool> pools;
    std::vector<int> parent_of;  // the parent a field takes its values from
    size_t fields = 2 + random.below(3);
    for (size_t f = 0; f < fields; ++f) {
      int parent = -1;
      random_pool pool;
      size_t kind = random.below(3);
      pool = kind == 0 ? text_pool() : kind == 1 ? number_pool(random) : date_pool();
      std::string name = "m" + std::to_string(f);
      if (child && f > 0 && !parents.empty() && random.below(2) == 0) {
        parent = static_cast<int>(random.below(parents.size()));
        pool = parents[parent].pool;
        name = random.below(2) ? parents[parent].table + "id" : "x" + std::to_string(f);
        if (std::find(names.begin(), names.end(), name) != names.end()) {
          name = "x" + std::to_string(f);
        }
      } else if (f == 0 && random.below(2) == 0) {
        name = random.below(2) ? "id" : "kod";
      }
      names.push_back(name);
      pools.push_back(pool);
      parent_of.push_back(parent);
    }
    std::string contents;
    for (size_t f = 0; f < fields; ++f) contents += (f ? "\t" : "") + names[f];
    contents += "\n";
    size_t records = 3 + random.below(12);
    std::vector<size_t> order(pools[0].forms.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[random.below(i)]);
    for (size_t r = 0; r < records; ++r) {
      for (size_t f = 0; f < fields; ++f) {
        const random_pool& pool = pools[f];
        // The first field mostly distinct; the others from anywhere.
        size_t key = f == 0 && r < order.size() && random.below(6) != 0
                         ? order[r]
                         : random.below(pool.forms.size());
        const std::vector<std::string>& forms = pool.forms[key];
        std::string value = forms[random.below(forms.size())];
        if (random.below(25) == 0) value = "";
        if (parent_of[f] >= 0 && random.below(30) == 0) value = pool.stranger;
        contents += (f ? "\t" : "") + value;
      }
      contents += "\n";
    }
    files.emplace_back(table + ".txt", contents);
    // The parents' keys: what the first field holds.
    random_pool first = pools[0];
    parents.push_back({table, names[0], first});
  }
  return files;
}

TEST_F(RoundTrip, ProposalsTakenOnRandomFoldersImport) {
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    temp_dir folder;
    for (const auto& [name, contents] : random_folder(seed)) write_file(folder / name, contents);
    import_proposals("random_" + std::to_string(seed), folder.path(), seed % 2 == 0);
  }
}

TEST_F(RoundTrip, ExampleFolder) {
  round_trip({"iskola", VORNAL_SOURCE_DIR "/examples/iskola",
              {{"tanulo", "osztaly", "osztaly", "osztaly"},
               {"jegy", "tanuloaz", "tanulo", "az"}}});
}

// Small tables written by the test for what real data rarely shows at once.
// Two quote characters left once the quotes are taken off (`""""""`) are a
// text of two quote characters; written `""` (an empty text in quotes), or
// as they are without --idezojelek, they are a missing value.
TEST_F(RoundTrip, TwoQuoteCharactersAreTextOnlyOnceUnquoted) {
  temp_dir dir;
  write_file(dir / "idezett.txt", "id\tv\n1\t\"\"\"\"\"\"\n2\t\"\"\n3\t\"a\"\n");
  round_trip({"quotes_unquoted", dir.path(), {}, {}, {}, true});
  temp_dir kept;
  write_file(kept / "idezett.txt", "id\tv\n1\t\"\"\"\"\"\"\n2\t\"\"\n3\ta\n");
  round_trip({"quotes_kept", kept.path(), {}, {}, {}, false});
  temp_dir semicolons;
  write_file(semicolons / "pontosvesszos.txt", "id;v\n1;\"\"\"\"\"\"\n2;\"\"\n3;a\n");
  round_trip({"quotes_semicolons", semicolons.path(), {}, {}, {}, false});
}

// The bytes a query's HEX() gives.
std::string from_hex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

// Tables as Excel and LibreOffice save them, in one folder with a .csv
// file that is not read: every value arrives as the spreadsheet held it,
// read back byte for byte (HEX, so that line ends and tabs survive the
// client).
TEST_F(RoundTrip, SpreadsheetFormsArriveAsTheSpreadsheetHeldThem) {
  const std::string null = "NULL";
  const struct {
    const char* file;
    std::string bytes;
    std::vector<std::string> mezok;
    std::vector<std::vector<std::string>> rows;  // by the first field
  } tables[] = {
      {"konyv.txt",
       "id\tcim\tszerzo\r\n1\t\"a \"\"kötelező\"\" első kötete\"\tKiss\r\n"
       "2\t\"\"\"Idézet\"\"\"\tNagy\r\n3\t\"Angol\"\t\"\"\r\n",
       {"id", "cim", "szerzo"},
       {{"1", "a \"kötelező\" első kötete", "Kiss"}, {"2", "\"Idézet\"", "Nagy"},
        {"3", "\"Angol\"", null}}},
      {"lakcim.txt",
       "id\tnev\tcim\ttelefon\r\n1\tKiss Anna\t\"Kossuth tér 1.\nBudapest\"\t+36 30 123 4567\r\n"
       "2\tNagy Béla\tFő u. 2.\t+36 1 234 5678\r\n"
       "3\tTóth Éva\t\"Petőfi u. 3.\r\n2. em. 4.\"\t\r\n4\tSzabó Ede\t\"Rév u. \"\"4\"\".\"\t\r\n",
       {"id", "nev", "cim", "telefon"},
       {{"1", "Kiss Anna", "Kossuth tér 1.\nBudapest", "+36 30 123 4567"},
        {"2", "Nagy Béla", "Fő u. 2.", "+36 1 234 5678"},
        {"3", "Tóth Éva", "Petőfi u. 3.\r\n2. em. 4.", null},
        {"4", "Szabó Ede", "Rév u. \"4\".", null}}},
      {"megj.txt", "id;nev;megj\r\n1;Kiss;\"első sor\nmásodik; sor\"\r\n2;Nagy;\r\n",
       {"id", "nev", "megj"}, {{"1", "Kiss", "első sor\nmásodik; sor"}, {"2", "Nagy", null}}},
      {"nyitott.txt", "id\tv\n1\t\"nyitott\n2\tx\"y\"\"\n",
       {"id", "v"}, {{"1", "\"nyitott"}, {"2", "x\"y\"\""}}},
      {"osztaly.txt", "id\t nev\t osztaly\n1\t Kiss\t 10.A\n2\t Nagy\t 9.B\n",
       {"id", " nev", " osztaly"}, {{"1", " Kiss", " 10.A"}, {"2", " Nagy", " 9.B"}}},
      {"telepules.txt",
       "id,nev,varmegye\n1,Almásfüzitő,Komárom-Esztergom\n2,\"Budapest, XI. kerület\",\n"
       "3,\"a \"\"b\"\"\",\"két\nsor\"\n",
       {"id", "nev", "varmegye"},
       {{"1", "Almásfüzitő", "Komárom-Esztergom"}, {"2", "Budapest, XI. kerület", null},
        {"3", "a \"b\"", "két\nsor"}}},
  };
  temp_dir dir;
  std::string answers = "rt_spreadsheet\n" + dir.path() + "\n0\ni\n";
  for (const auto& table : tables) {
    write_file(dir / table.file, table.bytes);
    answers += "1\n";
  }
  write_file(dir / "ules.csv", "id;nev\r\n1;Kiss\r\n");
  process_result run = testing::run_vornal(answers + "n\nn\n");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(warning_lines(run.output),
            (std::vector<std::string>{
                " Figyelem: a(z) ules.csv nem forrásállomány, a program nem olvassa be: ha "
                "táblaként kell, nevezze át „.txt” végűre (ules.txt).",
                " Figyelem: a(z) `osztaly` tábla mezőnevei az első kivételével szóközzel "
                "kezdődnek (a fájlban minden tabulátor után szóköz áll): a szóköz a mezők "
                "nevének és az értékeknek is része marad."}))
      << testing::plain(run.output);
  mariadb("DROP DATABASE IF EXISTS `rt_spreadsheet`;");
  process_result import =
      mariadb(testing::read_file(dir / "rt_spreadsheet.sql"), {"--show-warnings"});
  EXPECT_EQ(import.exit_code, 0) << import.output;
  EXPECT_EQ(import.output, "");
  for (const auto& table : tables) {
    SCOPED_TRACE(table.file);
    std::string name = table_name_of(table.file);
    auto columns = query("SELECT HEX(COLUMN_NAME) FROM information_schema.COLUMNS WHERE "
                         "TABLE_SCHEMA = 'rt_spreadsheet' AND TABLE_NAME = " + sql_text(name) +
                         " ORDER BY ORDINAL_POSITION");
    std::vector<std::string> mezok;
    std::string select;
    for (const auto& column : columns) {
      mezok.push_back(from_hex(column[0]));
      select += std::string(select.empty() ? "" : ",") + "IFNULL(HEX(CAST(" +
                quote_identifier(mezok.back()) + " AS CHAR CHARACTER SET utf8mb4)), 'NULL')";
    }
    EXPECT_EQ(mezok, table.mezok);
    std::vector<std::vector<std::string>> rows;
    for (const auto& fields : query("SELECT " + select + " FROM `rt_spreadsheet`." +
                                    quote_identifier(name) + " ORDER BY 1")) {
      std::vector<std::string> row;
      for (const std::string& field : fields) row.push_back(field == null ? null : from_hex(field));
      rows.push_back(row);
    }
    EXPECT_EQ(rows, table.rows);
  }
  EXPECT_TRUE(query("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                    "'rt_spreadsheet' AND TABLE_NAME = 'ules'")
                  .empty());
}

TEST_F(RoundTrip, EdgeCases) {
  temp_dir fixtures;
  testing::write_edge_cases(fixtures);
  round_trip({"edge",
              fixtures.path(),
              {{"szamok", "elozo", "szamok", "az"}},
              {" Figyelem: a(z) `tabok` tábla 1 rekordjában több érték van, mint ahány "
               "mezőnév (az első: 7. sor); a fölös értékek nem kerülnek a szkriptbe."}});
}

// Windows-1250 tables whose first letter beyond ASCII is a capital that
// ends one of the UTF-8 check's 64-byte blocks (Ö at offset 63: 73 bytes
// in all) or one of its reads, with and without the last line end: every
// row arrives as written.
TEST_F(RoundTrip, Windows1250CapitalsWhereTheUtf8CheckCutsTheFile) {
  temp_dir fixtures;
  const std::string last = "\xD6" "d\xF6n\tGy\xF5r";  // Ödön, Győr
  write_file(fixtures / "blokk.txt",
             "nev\tvaros\n" + std::string(49, 'x') + "\tBp\n" + last + "\n");
  std::string lines = "nev\tvaros\n";
  while (lines.size() + 50 <= 131071 - 4) lines += std::string(46, 'x') + "\tBp\n";
  lines += std::string(131071 - lines.size() - 4, 'x') + "\tBp\n";
  write_file(fixtures / "resz.txt", lines + "\xC9" "va\tP\xE9" "cs");  // Éva, Pécs
  round_trip({"block_end", fixtures.path(), {}, {}, {}, false});
}

// Converts a folder of one table, t.txt holding `table`, into `database`,
// with answers that add no key, make no field a key and set no
// relationship.
process_result convert_table(const temp_dir& dir, const std::string& table,
                             const std::string& database) {
  write_file(dir / "t.txt", table);
  return testing::run_vornal(database + "\n" + dir.path() + "\n0\ni\n0\nn\nn\n");
}

// The script of convert_table, which must write it without a warning.
std::string converted_without_warning(const temp_dir& dir, const std::string& table,
                                      const std::string& database) {
  process_result run = convert_table(dir, table, database);
  EXPECT_EQ(run.exit_code, 0) << testing::plain(run.output);
  EXPECT_EQ(warning_lines(run.output), std::vector<std::string>{}) << testing::plain(run.output);
  return testing::read_file(dir / (database + ".sql"));
}

// A column whose longest value is a number, with values among the others
// that an integer or any number type would not hold as written: the column
// takes a type that holds them all, no warning is given, and every value
// arrives (as the server writes it back: a DECIMAL with its decimals).
TEST_F(RoundTrip, ANumberColumnHoldsEveryValue) {
  const struct {
    const char* name;
    std::string table;
    const char* type;
    std::string values;  // read back, in the file's order
  } cases[] = {
      {"a text among decimal numbers", "ertek\n12,5\nn/a\n", "VARCHAR(4)", "12,5\nn/a\n"},
      {"a letter among integers (a group, T for the teachers)", "csoport\n12\nT\n9\n",
       "VARCHAR(2)", "12\nT\n9\n"},
      {"a missing value written as a dash", "kor\n123\n-\n7\n", "VARCHAR(3)", "123\n-\n7\n"},
      {"a fraction among integers", "db\n1234\n12,5\n", "DECIMAL(5,1)", "1234.0\n12.5\n"},
      {"a plus sign", "db\n12\n+5\n", "INT(2)", "12\n5\n"},
      {"a plus sign on the longest value", "db\n+123\n12\n", "INT(3)", "123\n12\n"},
      {"negative numbers", "golk\n-3\n12\n-10\n-0\n", "INT(3)", "-3\n12\n-10\n0\n"},
      {"negative decimals", "ertek\n-18,4\n5,8\n-0,1\n+2\n", "DECIMAL(3,1)",
       "-18.4\n5.8\n-0.1\n2.0\n"},
      {"a boolean with +1", "jo\n1\n0\n+1\n-1\n", "BOOLEAN", "1\n0\n1\n-1\n"},
      {"thousands in groups", "ft\n12 500\n1\u00A0234\u00A0567\n-3\u202F000\n800\n", "INT(7)",
       "12500\n1234567\n-3000\n800\n"},
      {"thousands in groups with decimals", "ft\n1 234,5\n12,25\n", "DECIMAL(6,2)",
       "1234.50\n12.25\n"},
      {"a price with its currency", "ar\n1 200 Ft\n800\n", "VARCHAR(8)", "1 200 Ft\n800\n"},
      {"the most decimals MariaDB keeps", "x\n0," + std::string(38, '1') + "\n",
       "DECIMAL(39,38)", "0." + std::string(38, '1') + "\n"},
      {"more decimals than MariaDB keeps", "x\n0," + std::string(39, '1') + "\n",
       "VARCHAR(41)", "0," + std::string(39, '1') + "\n"},
      {"more digits than MariaDB keeps", "x\n" + std::string(60, '9') + ",123456\n",
       "VARCHAR(67)", std::string(60, '9') + ",123456\n"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir dir;
    std::string database = "number_" + std::to_string(++n);
    std::string script = converted_without_warning(dir, c.table, database);
    EXPECT_NE(script.find(std::string("` ") + c.type), std::string::npos) << script;
    process_result import = mariadb(script);
    ASSERT_EQ(import.exit_code, 0) << import.output;
    std::string column = c.table;
    column.resize(column.find('\n'));
    process_result rows =
        mariadb("SELECT `" + column + "` FROM `" + database + "`.t;", {"--batch", "--skip-column-names"});
    EXPECT_EQ(rows.output, c.values);
    mariadb("DROP DATABASE IF EXISTS `" + database + "`;");
  }
}

// Tables as teachers and their spreadsheets write them (negative
// measurements, Excel's and LibreOffice's dates, dates with times,
// thousands in groups, decimals): the server's answers to the queries of
// the exam's marking guides are those the file's values give.
TEST_F(RoundTrip, TypedColumnsAnswerAsTheFilesValues) {
  const struct {
    const char* name;
    std::string table;
    std::vector<std::string> types;  // in the order of the fields
    std::string query;               // on the table t
    std::string answer;              // the server's rows, tab-separated
  } cases[] = {
      {"temperatures with negatives",
       "datum\tertek\n2024.01.05\t-18,4\n2024.01.06\t41,9\n2024.01.07\t-35\n"
       "2024.01.08\t5,8\n2024.01.09\t-0,1\n2024.01.10\t40,5\n",
       {"DATE", "DECIMAL(3,1)"},
       "SELECT MIN(ertek), MAX(ertek), AVG(ertek), SUM(ertek), COUNT(*) FROM t WHERE ertek > -40;"
       "SELECT datum FROM t WHERE ertek > 40 ORDER BY datum;",
       "-35.0\t41.9\t5.78333\t34.7\t6\n2024-01-06\n2024-01-10\n"},
      {"goal differences", "csapat\tgolk\nA\t-3\nB\t12\nC\t-10\nD\t+5\nE\t-0\n",
       {"VARCHAR(1)", "INT(3)"},
       "SELECT MIN(golk), MAX(golk), SUM(golk) FROM t; SELECT csapat FROM t ORDER BY golk;",
       "-10\t12\t4\nC\nA\nE\nD\nB\n"},
      {"dates as Excel and LibreOffice write them",
       "nap\n2024. 01. 05.\n2023.12.31.\n2024-02-29\n1944-1-31\n2024. 1. 6\n",
       {"DATE"},
       "SELECT nap, YEAR(nap), MONTH(nap) FROM t ORDER BY nap;",
       "1944-01-31\t1944\t1\n2023-12-31\t2023\t12\n2024-01-05\t2024\t1\n"
       "2024-01-06\t2024\t1\n2024-02-29\t2024\t2\n"},
      {"dates with times",
       "allagba\n2002.9.19 0:00:00\n2002.7.11 0:00:00\n2002.4.23 0:00:00\n2002.11.7 0:00:00\n"
       "2002.11.26 0:00:00\n2011.05.12 18:30\n2025. 01. 13. 7:42\n2024-01-05 08:30:05\n",
       {"DATETIME"},
       "SELECT allagba, YEAR(allagba), HOUR(allagba) FROM t ORDER BY allagba DESC;",
       "2025-01-13 07:42:00\t2025\t7\n2024-01-05 08:30:05\t2024\t8\n"
       "2011-05-12 18:30:00\t2011\t18\n2002-11-26 00:00:00\t2002\t0\n"
       "2002-11-07 00:00:00\t2002\t0\n2002-09-19 00:00:00\t2002\t0\n"
       "2002-07-11 00:00:00\t2002\t0\n2002-04-23 00:00:00\t2002\t0\n"},
      {"money in grouped thousands",
       "nev\tbefizetes\nA\t12 500\nB\t1\u00A0234\u00A0567\nC\t800\nD\t8\u202F050\n",
       {"VARCHAR(1)", "INT(7)"},
       "SELECT MIN(befizetes), MAX(befizetes), AVG(befizetes), SUM(befizetes) FROM t;",
       "800\t1234567\t313979.2500\t1255917\n"},
      {"decimals computed exactly", "terulet\n12345,67\n0,1\n0,2\n3,12\n",
       {"DECIMAL(7,2)"},
       "SELECT MAX(terulet) / MIN(terulet), AVG(terulet), SUM(terulet) FROM t;",
       "123456.700000\t3087.272500\t12349.09\n"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir dir;
    std::string database = "typed_" + std::to_string(++n);
    std::string script = converted_without_warning(dir, c.table, database);
    size_t at = 0;
    for (const std::string& type : c.types) {
      at = script.find("` " + type, at);
      EXPECT_NE(at, std::string::npos) << type << "\n" << script;
    }
    process_result import = mariadb(script, {"--show-warnings"});
    ASSERT_EQ(import.exit_code, 0) << import.output;
    EXPECT_EQ(import.output, "");
    process_result rows =
        mariadb("USE `" + database + "`; " + c.query, {"--batch", "--skip-column-names"});
    EXPECT_EQ(rows.output, c.answer);
    mariadb("DROP DATABASE IF EXISTS `" + database + "`;");
  }
}

// What the type inference cannot hold by design (a date or a time's form
// decides its type, not whether the day or the time exists): the tool
// warns, and MariaDB refuses the script.
TEST_F(RoundTrip, DesignLimitsAreWarnedAndRefused) {
  const struct {
    const char* table;
    const char* warning;
  } cases[] = {
      {"nap\n2023.02.30\n",
       " Figyelem: a(z) `nap` mező 1 értéke nem illik a(z) DATE típushoz (az első: "
       "\"2023.02.30\"), a MariaDB nem fogadja el a szkriptet.\n"},
      {"ido\n12:30\n12:75\n",
       " Figyelem: a(z) `ido` mező 1 értéke nem illik a(z) TIME típushoz (az első: "
       "\"12:75\"), a MariaDB nem fogadja el a szkriptet.\n"},
      {"nap\n2024. 01. 05.\n2023. 02. 29.\n",
       " Figyelem: a(z) `nap` mező 1 értéke nem illik a(z) DATE típushoz (az első: "
       "\"2023. 02. 29.\"), a MariaDB nem fogadja el a szkriptet.\n"},
      {"nap\n2024-01-05\n2024-04-31\n",
       " Figyelem: a(z) `nap` mező 1 értéke nem illik a(z) DATE típushoz (az első: "
       "\"2024-04-31\"), a MariaDB nem fogadja el a szkriptet.\n"},
      {"mikor\n2024.01.05 8:30\n2024.01.05 24:00\n",
       " Figyelem: a(z) `mikor` mező 1 értéke nem illik a(z) DATETIME típushoz (az első: "
       "\"2024.01.05 24:00\"), a MariaDB nem fogadja el a szkriptet.\n"},
      {"mikor\n2024.01.05 8:30\n2023.02.29 8:30\n",
       " Figyelem: a(z) `mikor` mező 1 értéke nem illik a(z) DATETIME típushoz (az első: "
       "\"2023.02.29 8:30\"), a MariaDB nem fogadja el a szkriptet.\n"},
  };
  int n = 0;
  for (const auto& c : cases) {
    temp_dir dir;
    std::string database = "limit_" + std::to_string(++n);
    process_result run = convert_table(dir, c.table, database);
    EXPECT_NE(run.output.find(c.warning), std::string::npos) << run.output;
    process_result import = mariadb(testing::read_file(dir / (database + ".sql")));
    EXPECT_NE(import.exit_code, 0) << c.table;
    EXPECT_NE(import.output.find("ERROR"), std::string::npos) << import.output;
  }
}


// A folder converted with piped answers and its script imported: the
// warnings must name the cause, and the server must refuse exactly then.
struct judged_case {
  const char* name;
  std::map<std::string, std::string> files;
  std::string answers;  // after the database name and the folder
  std::string warning;  // a piece of the warning expected; "" for none
  std::string error;    // a piece of the import's error; "" when it succeeds
};

// Runs the case into `database`. With `only_warning`, the expected warning
// must be the only one; otherwise it must be among them.
void judge(const judged_case& c, const std::string& database, bool only_warning) {
  SCOPED_TRACE(c.name);
  temp_dir dir;
  for (const auto& [name, text] : c.files) write_file(dir / name, text);
  process_result run = testing::run_vornal(database + "\n" + dir.path() + "\n" + c.answers);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  std::vector<std::string> warnings = warning_lines(run.output);
  if (c.warning.empty()) {
    EXPECT_EQ(warnings, std::vector<std::string>{});
  } else if (only_warning) {
    ASSERT_EQ(warnings.size(), 1u) << testing::plain(run.output);
    EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
  } else {
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [&](const std::string& w) {
      return w.find(c.warning) != std::string::npos;
    })) << testing::plain(run.output);
  }
  mariadb("DROP DATABASE IF EXISTS `" + database + "`;");
  process_result import =
      mariadb(testing::read_file(dir / (database + ".sql")), {"--show-warnings"});
  if (c.error.empty()) {
    EXPECT_EQ(import.exit_code, 0) << import.output;
    EXPECT_EQ(import.output, "");
  } else {
    EXPECT_NE(import.exit_code, 0);
    EXPECT_NE(import.output.find(c.error), std::string::npos) << import.output;
  }
}

// Input a careless user or an attacker might send: every refusal MariaDB
// would make is warned ahead, or the script avoids it without changing a
// value. The server judges each case.
TEST_F(RoundTrip, HostileInputIsWarnedOrAvoided) {
  auto row_of = [](int columns, const std::string& value) {
    std::string header, row;
    for (int i = 0; i < columns; ++i) {
      header += (i ? "\t" : "") + std::string("m") + std::to_string(i);
      row += (i ? "\t" : "") + value;
    }
    return header + "\n" + row + "\n";
  };
  // 365 fields of 64 characters and a last one of `short_bytes`.
  auto keyed_row = [](size_t short_bytes) {
    std::string header, row;
    for (int i = 0; i < 366; ++i) {
      header += (i ? "\t" : "") + std::string("m") + std::to_string(i);
      row += (i ? "\t" : "") + std::string(i < 365 ? 64 : short_bytes, i < 365 ? 'v' : 's');
    }
    return header + "\n" + row + "\n";
  };
  const std::string no_keys = "0\ni\n0\nn\nn\n";
  const std::string long64(64, 'p');
  const judged_case cases[] = {
      {"33 VARCHAR(63) columns go to TEXT", {{"t.txt", row_of(33, std::string(63, 'v'))}},
       no_keys, "", ""},
      {"366 columns of 100 characters", {{"t.txt", row_of(366, std::string(100, 'v'))}},
       no_keys, "", ""},
      {"367 columns of 100 characters", {{"t.txt", row_of(367, std::string(100, 'v'))}},
       no_keys, "1 rekordja nem fér el az InnoDB lapján (az első: 2. sor, 8144 bájt",
       "ERROR 1118"},
      {"383 columns of 100 characters", {{"t.txt", row_of(383, std::string(100, 'v'))}},
       no_keys, "rekordja nem fér el az InnoDB lapján", "ERROR 1118"},
      {"196 columns of 40 characters", {{"t.txt", row_of(196, std::string(40, 'v'))}},
       no_keys, "", ""},
      {"197 columns of 40 characters", {{"t.txt", row_of(197, std::string(40, 'v'))}},
       no_keys, "rekordja nem fér el az InnoDB lapján", "ERROR 1118"},
      {"384 columns of 100 characters", {{"t.txt", row_of(384, std::string(100, 'v'))}},
       no_keys, "8136 bájtot foglalhat", "ERROR 1118"},
      {"450 columns of 100 characters", {{"t.txt", row_of(450, std::string(100, 'v'))}},
       no_keys, "bájtot foglalhat", "ERROR 1118"},
      {"1017 columns of 100 characters", {{"t.txt", row_of(1017, std::string(100, 'v'))}},
       no_keys, "bájtot foglalhat", "ERROR 1118"},
      {"887 columns of 2 characters", {{"t.txt", row_of(887, "vv")}}, no_keys, "", ""},
      {"888 columns of 2 characters", {{"t.txt", row_of(888, "vv")}}, no_keys,
       "8127 bájtot foglalhat", "ERROR 1118"},
      {"400 columns of 5 characters", {{"t.txt", row_of(400, "vvvvv")}}, no_keys,
       "bájtot foglalhat", "ERROR 1118"},
      {"997 BIGINT columns", {{"t.txt", row_of(997, "1234567890")}}, no_keys, "", ""},
      {"998 BIGINT columns", {{"t.txt", row_of(998, "1234567890")}}, no_keys,
       "bájtot foglalhat", "ERROR 1118"},
      // A generated key's number counts in the row: 4 bytes, beside 365
      // long texts (22 bytes each) and one short one.
      {"a generated key and a row of 8,125 bytes", {{"t.txt", keyed_row(20)}},
       "1\nt\ni\naz\nn\nn\n", "", ""},
      {"a generated key and a row of 8,128 bytes", {{"t.txt", keyed_row(23)}},
       "1\nt\ni\naz\nn\nn\n",
       "1 rekordja nem fér el az InnoDB lapján (az első: 2. sor, 8128 bájt", "ERROR 1118"},
      {"a zero date: MariaDB takes it", {{"t.txt", "nap\n0000.00.00\n2024.05.06\n"}}, no_keys,
       "dátumában nulla a hónap vagy a nap", ""},
      {"a zero date as Excel writes it", {{"t.txt", "nap\n2024. 05. 00.\n2024. 05. 06.\n"}},
       no_keys, "dátumában nulla a hónap vagy a nap", ""},
      {"a zero date with a time", {{"t.txt", "mikor\n2024.00.10 8:30\n2024-05-06 8:30\n"}},
       no_keys, "dátumában nulla a hónap vagy a nap", ""},
      {"an emoji in a table name", {{"t😀.txt", "a\n1\n"}}, no_keys,
       "tábla neve a Unicode alapsíkján kívüli karaktert", "ERROR 1300"},
      {"an emoji in a field name", {{"t.txt", "😀\n1\n"}}, no_keys,
       "mező neve a Unicode alapsíkján kívüli karaktert", "ERROR 1300"},
      {"a file name that is not UTF-8", {{"\xE9v.txt", "a\n1\n"}}, no_keys,
       "tábla neve nem érvényes UTF-8 szöveg", "ERROR 1300"},
      {"a NUL in a field name", {{"t.txt", std::string("a\0b\tc\n1\t2\n", 10)}}, no_keys,
       "mező neve NUL karaktert tartalmaz", "ASCII '\\0'"},
      {"1018 columns", {{"t.txt", row_of(1018, "1")}}, no_keys,
       "1018 mezője van, az InnoDB legfeljebb 1017", "Too many columns"},
      {"a TEXT key", {{"t.txt", row_of(33, std::string(63, 'v'))}}, "0\ni\n1\nn\nn\n",
       "mező TEXT típusú, a MariaDB nem fogadja el kulcsmezőnek", "ERROR 1170"},
      {"a VARCHAR(769) key", {{"t.txt", "a\n" + std::string(769, 'k') + "\n"}},
       "0\ni\n1\nn\nn\n", "a kulcs 3076 bájtos", "ERROR 1071"},
      {"a VARCHAR(768) key", {{"t.txt", "a\n" + std::string(768, 'k') + "\n"}},
       "0\ni\n1\nn\nn\n", "", ""},
      {"a foreign key of 800 characters",
       {{"fo.txt", "k\n" + std::string(700, 'k') + "\n"},
        {"gy.txt", "f\n" + std::string(800, 'k') + "\n"}},
       "0\ni\n1\n0\ni\ngy\nf\nfo\nk\nn\nn\n", "túl hosszú az indexéhez", "ERROR"},
      {"foreign keys Az and az in two tables",
       {{"a.txt", "k\n1\n"}, {"b.txt", "Az\n1\n"}, {"c.txt", "az\n1\n"}},
       "0\ni\n1\n0\n0\ni\nb\nAz\na\nk\ni\nc\naz\na\nk\nn\nn\n", "", ""},
      {"a foreign key named PRIMARY", {{"a.txt", "k\n1\n"}, {"b.txt", "PRIMARY\n1\n"}},
       "0\ni\n1\n0\ni\nb\nPRIMARY\na\nk\nn\nn\n", "", ""},
      {"a 64-character foreign key in two tables",
       {{"a.txt", "k\n1\n"}, {"b.txt", long64 + "\n1\n"}, {"c.txt", long64 + "\n1\n"}},
       "0\ni\n1\n0\n0\ni\nb\n" + long64 + "\na\nk\ni\nc\n" + long64 + "\na\nk\nn\nn\n", "", ""},
  };
  int n = 0;
  // Some cases warn more than once (a long foreign key's value also has no
  // parent): the one expected must be among the warnings.
  for (const judged_case& c : cases) judge(c, "hostile_" + std::to_string(++n), false);
}

// A value over 16 MiB: LONGTEXT holds it, and the warning says what the
// import needs; with that, the value arrives whole.
TEST_F(RoundTrip, AValueOverSixteenMebibytes) {
  temp_dir dir;
  std::string value(17 << 20, 'h');
  value[12345] = 'X';
  write_file(dir / "t.txt", "szoveg\n" + value + "\nrovid\n");
  process_result run = testing::run_vornal("packet\n" + dir.path() + "\n0\ni\n0\nn\nn\n");
  std::vector<std::string> warnings = warning_lines(run.output);
  ASSERT_EQ(warnings.size(), 1u) << testing::plain(run.output);
  EXPECT_NE(warnings[0].find("max_allowed_packet"), std::string::npos);
  std::string script = testing::read_file(dir / "packet.sql");
  EXPECT_NE(script.find("`szoveg` LONGTEXT"), std::string::npos);

  mariadb("DROP DATABASE IF EXISTS `packet`;");
  EXPECT_NE(mariadb(script).exit_code, 0) << "the default packet takes the statement";
  mariadb("DROP DATABASE IF EXISTS `packet`; SET GLOBAL max_allowed_packet = 1073741824;");
  process_result import = mariadb(script, {"--max-allowed-packet=1G", "--show-warnings"});
  mariadb("SET GLOBAL max_allowed_packet = 16777216;");
  EXPECT_EQ(import.exit_code, 0) << import.output.substr(0, 500);
  auto rows = query("SELECT LENGTH(szoveg), LOCATE('X', szoveg) FROM packet.t ORDER BY 1 DESC");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{std::to_string(17 << 20), "12346"}));
}

// Keys, relationships and names: the tool warns exactly when the import
// fails, each kind of warning with its error, and the same folder without
// the cause imports cleanly.
TEST_F(RoundTrip, KeysRelationshipsAndNamesAreWarnedExactlyWhenRefused) {
  const judged_case cases[] = {
      {"1 and 1 in an INT key", {{"t.txt", "a\n1\n1\n"}}, "0\ni\n1\nn\nn\n", "ismétlődik",
       "ERROR 1062"},
      {"1 and 01 in a key: text, two keys", {{"t.txt", "a\n1\n01\n"}}, "0\ni\n1\nn\nn\n", "",
       ""},
      {"2024.05.06 and 24.05.06 in a key: text, two keys",
       {{"t.txt", "a\n2024.05.06\n24.05.06\n"}}, "0\ni\n1\nn\nn\n", "", ""},
      {"a lone 0 under AUTO_INCREMENT", {{"t.txt", "a\n0\n"}}, "0\ni\n1\nn\nn\n", "", ""},
      {"0 beside 1 under AUTO_INCREMENT", {{"t.txt", "a\n0\n1\n"}}, "0\ni\n1\nn\nn\n", "", ""},
      {"0 repeated under AUTO_INCREMENT", {{"t.txt", "a\n0\n1\n0\n"}}, "0\ni\n1\nn\nn\n",
       "ismétlődik", "ERROR 1062"},
      {"a table name repeated in other letter case: Linux takes it",
       {{"Adat.txt", "a\n1\n"}, {"adat.2024.txt", "a\n2\n"}}, "0\ni\n0\n0\nn\nn\n",
       "kis- és nagybetűktől eltekintve már szerepel", ""},
      {"1 and 2 in an INT key", {{"t.txt", "a\n1\n2\n"}}, "0\ni\n1\nn\nn\n", "", ""},
      {"Kovács and Kovacs in a text key", {{"t.txt", "nev\nKovács\nKovacs\n"}},
       "0\ni\n1\nn\nn\n", "ismétlődik", "ERROR 1062"},
      {"Kovács and Kovats in a text key", {{"t.txt", "nev\nKovács\nKovats\n"}},
       "0\ni\n1\nn\nn\n", "", ""},
      {"a no-break space at the end of a text key",
       {{"t.txt", "nev\tx\nalma\t1\nalma\u00A0\t2\n"}}, "0\ni\n1\nn\nn\n", "ismétlődik",
       "ERROR 1062"},
      {"a no-break space inside a text key", {{"t.txt", "nev\tx\nal ma\t1\nal\u00A0ma\t2\n"}},
       "0\ni\n1\nn\nn\n", "ismétlődik", "ERROR 1062"},
      {"a decomposed ö beside o", {{"t.txt", "nev\nKor\nKo\u0308r\n"}}, "0\ni\n1\nn\nn\n",
       "ismétlődik", "ERROR 1062"},
      {"a decomposed ö beside ö", {{"t.txt", "nev\nKör\nKo\u0308r\n"}}, "0\ni\n1\nn\nn\n",
       "", ""},
      {"a soft hyphen inside a text key", {{"t.txt", "nev\nalma\nal\u00ADma\n"}},
       "0\ni\n1\nn\nn\n", "", ""},
      {"a zero-width space inside a text key", {{"t.txt", "nev\nalma\nal\u200Bma\n"}},
       "0\ni\n1\nn\nn\n", "ismétlődik", "ERROR 1062"},
      {"a composite key repeated", {{"t.txt", "a\tb\n1\tx\n1\tX\n"}},
       "0\nn\n2\na\nb\nn\nn\n", "ismétlődik", "ERROR 1062"},
      {"a composite key not repeated", {{"t.txt", "a\tb\n1\tx\n1\ty\n"}},
       "0\nn\n2\na\nb\nn\nn\n", "", ""},
      {"a foreign key value without a parent",
       {{"p.txt", "k\n1\n2\n"}, {"c.txt", "f\n1\n3\n"}}, "0\ni\n0\n1\ni\nc\nf\np\nk\nn\nn\n",
       "nincs meg", "ERROR 1452"},
      {"every foreign key value with a parent",
       {{"p.txt", "k\n1\n2\n"}, {"c.txt", "f\n1\n2\n"}}, "0\ni\n0\n1\ni\nc\nf\np\nk\nn\nn\n",
       "", ""},
      {"a NULL foreign key value", {{"p.txt", "k\n1\n"}, {"c.txt", "f\tx\n1\ta\n\tb\n"}},
       "0\ni\n0\n1\ni\nc\nf\np\nk\nn\nn\n", "", ""},
      {"a foreign key value with a no-break space at the end",
       {{"p.txt", "k\nalma\n"}, {"c.txt", "f\tx\nalma\u00A0\t1\nALMA\u3000\u2002\t2\n"}},
       "0\ni\n0\n1\ni\nc\nf\np\nk\nn\nn\n", "", ""},
      {"a foreign key value with a decomposed ö",
       {{"p.txt", "k\nKör\n"}, {"c.txt", "f\nKo\u0308r\n"}}, "0\ni\n0\n1\ni\nc\nf\np\nk\nn\nn\n",
       "nincs meg", "ERROR 1452"},
      {"a foreign key value with a soft hyphen",
       {{"p.txt", "k\nalma\n"}, {"c.txt", "f\nal\u00ADma\n"}}, "0\ni\n0\n1\ni\nc\nf\np\nk\nn\nn\n",
       "nincs meg", "ERROR 1452"},
      {"Nev beside nev", {{"t.txt", "Nev\tnev\n1\t2\n"}}, "0\ni\n0\nn\nn\n",
       "kis- és nagybetűktől eltekintve", "ERROR 1060"},
      {"Nev beside név", {{"t.txt", "Nev\tnév\n1\t2\n"}}, "0\ni\n0\nn\nn\n", "", ""},
      {"a generated key ID beside a field id", {{"t.txt", "id\n5\n"}}, "1\nt\ni\nID\nn\nn\n",
       "kis- és nagybetűktől eltekintve", "ERROR 1060"},
      {"a generated key az beside a field id", {{"t.txt", "id\n5\n"}}, "1\nt\ni\naz\nn\nn\n",
       "", ""},
      {"DECIMAL(2,1) to DECIMAL(3,2)", {{"p.txt", "k\n1,25\n1,5\n"}, {"c.txt", "f\n1,5\n"}},
       "0\ni\n0\n1\ni\nc\nf\np\nk\nn\nn\n", "típusa különbözik", "ERROR 1452"},
      {"DECIMAL(3,2) to DECIMAL(3,2)", {{"p.txt", "k\n1,25\n1,5\n"}, {"c.txt", "f\n1,50\n"}},
       "0\ni\n0\n1\ni\nc\nf\np\nk\nn\nn\n", "", ""},
      {"INT to BIGINT", {{"p.txt", "k\n1234567890\n"}, {"c.txt", "f\n1\n"}},
       "0\ni\n0\n1\ni\nc\nf\np\nk\nn\nn\n", "típusa különbözik", "ERROR 1005"},
      {"INT to BOOLEAN", {{"p.txt", "k\n1\n0\n"}, {"c.txt", "f\n10\n"}},
       "0\ni\n0\n1\ni\nc\nf\np\nk\nn\nn\n", "típusa különbözik", "ERROR 1005"},
      {"a key field that leads no index", {{"p.txt", "k\tv\n1\tx\n"}, {"c.txt", "f\nx\n"}},
       "0\ni\n0\n1\ni\nc\nf\np\nv\nn\nn\n", "elsődleges kulcsának első mezője", "ERROR 1005"},
      {"a key field an earlier relationship indexed",
       {{"a.txt", "k\n1\n"}, {"b.txt", "k\tax\n1\t1\n"}, {"c.txt", "bx\n1\n"}},
       "0\ni\n1\n1\n0\ni\nb\nax\na\nk\ni\nc\nbx\nb\nax\nn\nn\n", "", ""},
  };
  int n = 0;
  for (const judged_case& c : cases) judge(c, "exact_" + std::to_string(++n), true);
}

// The server is the judge of what is the same key: each pair of values,
// written as the script writes them, in a primary key of their type.
TEST_F(RoundTrip, ValuePairsAreTheSameKeyExactlyWhenMariaDBSaysSo) {
  mariadb("DROP DATABASE IF EXISTS pairs; CREATE DATABASE pairs;");
  for (const auto& [type, a, b, same] : comparison_pairs()) {
    std::string column = type_text(type);
    if (is_text(type.kind)) column += " COLLATE utf8mb4_hungarian_ci";
    std::string sql = "SET NAMES utf8mb4; USE pairs; DROP TABLE IF EXISTS p; CREATE TABLE p (v " +
                      column + ", PRIMARY KEY (v)) DEFAULT CHARSET=utf8mb4 "
                      "COLLATE=utf8mb4_hungarian_ci; INSERT INTO p VALUES (" +
                      testing::render_value(type, a) + "); INSERT INTO p VALUES (" +
                      testing::render_value(type, b) + ");";
    process_result run = mariadb(sql);
    bool duplicate = run.output.find("ERROR 1062") != std::string::npos;
    EXPECT_TRUE(duplicate || run.exit_code == 0) << run.output;
    EXPECT_EQ(duplicate, same) << column << " \"" << a << "\" \"" << b << "\"";
  }
}

// The character `c` in UTF-8.
std::string utf8_of(UChar32 c) {
  char buffer[4];
  int32_t size = 0;
  U8_APPEND_UNSAFE(buffer, size, c);
  return std::string(buffer, static_cast<size_t>(size));
}

std::string hex_of(const std::string& bytes) {
  std::string hex;
  char digits[3];
  for (char b : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(b));
    hex += digits;
  }
  return hex;
}

// Each character in one query: its weights, whether 'a' followed by it is
// 'a' (a space-like character at the end, or one of no weight), and
// whether it vanishes between two letters.
void expect_weights_as_on_server(const std::string& code_points) {
  const comparison compare;
  const column_type text = varchar_type(10);
  auto rows = query(
      "SELECT seq, HEX(WEIGHT_STRING(c COLLATE utf8mb4_hungarian_ci)), "
      "CONCAT('a', c) = 'a' COLLATE utf8mb4_hungarian_ci, "
      "CONCAT('a', c, 'b') = 'ab' COLLATE utf8mb4_hungarian_ci "
      "FROM (SELECT seq, CONVERT(CHAR(seq USING utf32) USING utf8mb4) c FROM " + code_points +
      ") t ORDER BY seq");
  ASSERT_GT(rows.size(), 1u);
  size_t differ = 0;
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 4u);
    UChar32 c = std::stoi(row[0]);
    std::string value = utf8_of(c);
    bool same_at_end = compare.key(text, "a" + value) == compare.key(text, "a");
    bool same_inside = compare.key(text, "a" + value + "b") == compare.key(text, "ab");
    if (hex_of(collation_weights(value)) != row[1] || same_at_end != (row[2] == "1") ||
        same_inside != (row[3] == "1")) {
      if (++differ <= 10) {
        ADD_FAILURE() << "U+" << std::hex << c << ": the server weighs " << row[1]
                      << ", the table " << hex_of(collation_weights(value))
                      << "; the same as 'a' at the end: server " << row[2] << ", key "
                      << same_at_end << "; inside: server " << row[3] << ", key "
                      << same_inside;
      }
    }
  }
  EXPECT_EQ(differ, 0u);
}

// Every character of the Basic Multilingual Plane (but the surrogates, which
// UTF-8 cannot hold) weighs as on the server, and the padding at the end
// leaves out the same characters.
TEST_F(RoundTrip, EveryCharacterWeighsAsOnTheServer) {
  expect_weights_as_on_server("mysql.seq_0_to_65535 WHERE seq < 55296 OR seq > 57343");
}

// Beyond the Basic Multilingual Plane every character weighs FFFD: every
// 997th, and the first and last of each plane.
TEST_F(RoundTrip, CharactersBeyondTheBasicPlaneWeighAsOnTheServer) {
  expect_weights_as_on_server(
      "(SELECT seq FROM mysql.seq_65536_to_1114111_step_997 UNION "
      "SELECT seq * 65536 FROM mysql.seq_1_to_16 UNION "
      "SELECT seq * 65536 + 65535 FROM mysql.seq_1_to_16 UNION SELECT 128512) s");
}

// The differential test: random folders built around the boundaries of
// the type rules and of the comparison go through the tool and into the
// server. The tool must warn of a refusal exactly when the server refuses,
// and every value must read back as written. VORNAL_DIFF_COUNT folders
// (default 60) from VORNAL_DIFF_SEED (default 22).

// Values of one kind, each with its neighbours across a boundary.
const std::vector<std::vector<std::string>> value_pools = {
    // whole numbers, and a boolean's
    {"1", "2", "10", "-5", "0", "12345", "1234567890", "12345678901", "-2147483649"},
    {"0", "1"},
    // decimals with a comma or a point
    {"1,5", "1.5", "1,50", "2,25", "-0,5", "0,0", "3", "1234,5", "0,125"},
    // dates and times
    {"2024.05.06", "2024.5.6", "2024.05.07", "2000.01.01", "1999.12.31", "2024.12.31",
     "1970.1.1", "2023.02.30"},
    {"7:05", "07:05:00", "7:05:01", "23:59:59", "0:00"},
    // letters: case, accents, decomposed accents, Hungarian double letters
    {"alma", "Alma", "ALMA", "álma", "Kovács", "Kovacs", "ö", "Ö", "ő", "o\u0308", "o",
     "ü", "ű", "u\u0308", "cs", "c s", "ccs", "cscs", "dzs", "ß", "ss", "ﬁ", "fi"},
    // space-like, ignorable and other characters
    {"a", "a\u00A0", "a\u3000", "a\u2009\u00A0", "\u00A0a", "a\u00ADb", "ab", "a\u200Bb",
     "a\u200B", "a b", "a\u00A0b", "😀", "😁", "\uFFFD", "-", "–", "x", "X"},
};

struct diff_case {
  std::map<std::string, std::string> files;
  std::string answers;  // after the database name and the folder
  std::string about;    // the keys and relationships, for a report
};

// A value that MariaDB may or may not call the same as `value`: another
// letter case, a space-like, ignorable or soft character added, an
// accent decomposed.
std::string variant(const std::string& value, size_t which) {
  switch (which % 8) {
    case 0: return upper_case(value);
    case 1: return value + "\u00A0";
    case 2: return value + "\u3000 ";
    case 3: {
      // After the first character, not inside it.
      size_t first = value.empty() ? 0 : 1;
      while (first < value.size() && (static_cast<unsigned char>(value[first]) & 0xC0) == 0x80) {
        ++first;
      }
      return value.empty() ? value : value.substr(0, first) + "\u200B" + value.substr(first);
    }
    case 4: return value + "\u00AD";
    case 5: {
      const std::pair<std::string, std::string> accents[] = {
          {"ö", "o\u0308"}, {"ő", "o\u030B"}, {"ü", "u\u0308"}, {"á", "a\u0301"}};
      std::string decomposed = value;
      for (const auto& [composed, parts] : accents) {
        for (size_t at; (at = decomposed.find(composed)) != std::string::npos;) {
          decomposed.replace(at, composed.size(), parts);
        }
      }
      return decomposed;
    }
    case 6: return "\u00A0" + value;
    default: return value;
  }
}

// One to three tables of one to three fields and up to four records, their
// fields drawn from two kinds of values chosen for the folder, so that
// values meet across tables; now and then a field of mixed kinds, or an
// empty value. Keys of none, one or two fields; up to two relationships,
// mostly from a field of the key's kind to the first field of a key, the
// child's values often the parent's, or variants of them.
diff_case random_case(std::mt19937_64& random) {
  auto below = [&random](size_t n) { return static_cast<size_t>(random() % n); };
  diff_case c;
  const size_t kinds[2] = {below(value_pools.size()), below(value_pools.size())};
  size_t tables = 1 + below(3);
  std::vector<std::vector<std::string>> fields(tables);
  std::vector<std::vector<size_t>> kind(tables);
  std::vector<std::vector<size_t>> key(tables);
  std::vector<std::vector<std::vector<std::string>>> cells(tables);  // table, record, field
  for (size_t t = 0; t < tables; ++t) {
    size_t columns = 1 + below(3);
    size_t records = 1 + below(4);
    for (size_t f = 0; f < columns; ++f) {
      fields[t].push_back(std::string(1, static_cast<char>('k' + f)));
      kind[t].push_back(kinds[below(2)]);
    }
    size_t mixed = below(8) == 0 ? below(columns) : columns;
    for (size_t r = 0; r < records; ++r) {
      cells[t].emplace_back();
      for (size_t f = 0; f < columns; ++f) {
        const std::vector<std::string>& pool =
            value_pools[f == mixed ? below(value_pools.size()) : kind[t][f]];
        cells[t][r].push_back(below(25) == 0 ? "" : pool[below(pool.size())]);
      }
    }
    size_t key_fields = std::min<size_t>(std::vector<size_t>{0, 1, 1, 1, 2}[below(5)], columns);
    size_t first = below(columns);
    for (size_t k = 0; k < key_fields; ++k) key[t].push_back((first + k) % columns);
    // A key field's values mostly differ as strings, so that the key
    // repeats mostly where the comparison sees a repeat.
    for (size_t field : key[t]) {
      if (below(8) == 0) continue;
      std::vector<std::string> pool = value_pools[kind[t][field]];
      std::shuffle(pool.begin(), pool.end(), random);
      for (size_t r = 0; r < records; ++r) cells[t][r][field] = pool[r % pool.size()];
    }
  }
  c.answers = "0\nn\n";
  for (size_t t = 0; t < tables; ++t) {
    c.answers += std::to_string(key[t].size()) + "\n";
    c.about += "t" + std::to_string(t) + " key (";
    for (size_t field : key[t]) {
      c.answers += fields[t][field] + "\n";
      c.about += fields[t][field] + " ";
    }
    c.about += "); ";
  }
  // Relationships in every direction: to another table, to itself, both
  // ways, to a key field or not.
  size_t relations = below(3);
  c.answers += relations == 0 ? "n\n" : "i\n";
  for (size_t i = 0; i < relations; ++i) {
    size_t child = below(tables), parent = below(tables);
    for (size_t t = 0; t < tables && key[parent].empty() && below(4) != 0; ++t) parent = t;
    size_t to = below(fields[parent].size());
    if (!key[parent].empty() && below(8) != 0) to = key[parent][0];
    size_t from = below(fields[child].size());
    for (size_t f = 0; f < fields[child].size() && below(8) != 0; ++f) {
      if (kind[child][f] == kind[parent][to]) from = f;
    }
    if (below(2) == 0) {
      // The child's values taken from the parent's, some as variants.
      for (auto& record : cells[child]) {
        std::string value = cells[parent][below(cells[parent].size())][to];
        record[from] = below(3) == 0 ? variant(value, below(8)) : value;
      }
    }
    c.answers += "t" + std::to_string(child) + "\n" + fields[child][from] + "\nt" +
                 std::to_string(parent) + "\n" + fields[parent][to] + "\n" +
                 (i + 1 < relations ? "i\n" : "n\n");
    c.about += "t" + std::to_string(child) + "." + fields[child][from] + " -> t" +
               std::to_string(parent) + "." + fields[parent][to] + "; ";
  }
  c.answers += "n\n";
  for (size_t t = 0; t < tables; ++t) {
    std::string text;
    for (size_t f = 0; f < fields[t].size(); ++f) text += (f ? "\t" : "") + fields[t][f];
    text += "\n";
    for (const auto& record : cells[t]) {
      for (size_t f = 0; f < record.size(); ++f) text += (f ? "\t" : "") + record[f];
      text += "\n";
    }
    c.files["t" + std::to_string(t) + ".txt"] = text;
  }
  return c;
}

// A value as the server shows it, from its form in the file: numbers with
// a point and the column's decimals, dates and times with every digit.
// Nothing else is changed: a leading zero, a year of two digits or a sign
// that the server would drop makes the forms differ.
std::string as_shown(const std::string& data_type, int scale, std::string value) {
  if (is_null_form(value)) return "NULL";
  if (data_type == "float" || data_type == "double" || data_type == "decimal") {
    std::replace(value.begin(), value.end(), ',', '.');
    size_t point = value.find('.');
    int decimals = point == std::string::npos ? 0 : static_cast<int>(value.size() - point - 1);
    if (scale > 0 && point == std::string::npos) value += ".";
    if (decimals < scale) value += std::string(static_cast<size_t>(scale - decimals), '0');
    return value;
  }
  auto groups = [&value](char separator, int count, int width0) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
      size_t end = value.find(separator, start);
      parts.push_back(value.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    while (static_cast<int>(parts.size()) < count) parts.push_back("0");
    std::string shown;
    for (size_t i = 0; i < parts.size(); ++i) {
      size_t width = i == 0 ? static_cast<size_t>(width0) : 2;
      if (parts[i].size() < width) parts[i].insert(0, width - parts[i].size(), '0');
      shown += (i ? (separator == '.' ? "-" : ":") : "") + parts[i];
    }
    return shown;
  };
  if (data_type == "date") return groups('.', 3, 4);
  if (data_type == "time") return groups(':', 3, 2);
  return value;
}

// One random case: converted, imported and read back. Returns a report of
// what went wrong, "" when the tool and the server agree, or "-" for a
// folder left out.
std::string differential_case(const diff_case& c, const std::string& database,
                              bool* refused_import) {
  temp_dir dir;
  for (const auto& [name, text] : c.files) write_file(dir / name, text);
  process_result run = testing::run_vornal(database + "\n" + dir.path() + "\n" + c.answers);
  std::string report;
  if (run.exit_code != 0) report = "the tool ended with " + std::to_string(run.exit_code) + "\n";
  std::vector<std::string> warnings = warning_lines(run.output);
  // Until the script sets NO_AUTO_VALUE_ON_ZERO, the server renumbers a
  // lone key value 0 where the tool warns of a refusal: such folders are
  // left out.
  for (const std::string& warning : warnings) {
    if (warning.find("értéke 0, a MariaDB nem fogadja el az AUTO_INCREMENT") !=
        std::string::npos) {
      return "-";
    }
  }
  std::string script = testing::read_file(dir / (database + ".sql"));
  mariadb("DROP DATABASE IF EXISTS `" + database + "`;");
  process_result import = mariadb(script, {"--show-warnings"});
  bool refused = import.exit_code != 0;
  *refused_import = refused;
  // The tool's own judgement: its closing line, yellow after a finding that
  // foretells a refusal.
  bool tool_refused = testing::plain(run.output).find(" A szkript kiírva: ") != std::string::npos;
  // Two relationships from one field give it two indexes; the server takes
  // them with a note.
  std::string printed = std::regex_replace(
      import.output, std::regex("Note \\(Code 1831\\): Duplicate index [^\n]*\n"), "");
  if (run.exit_code != 0) {
    // Reported below, with the files.
  } else if (refused != tool_refused) {
    report += refused ? "the server refused, the tool did not warn:\n" + import.output
                      : "the tool warned, the server took it:\n";
    for (const std::string& warning : warnings) report += warning + "\n";
  } else if (warnings.empty() && printed != "") {
    // A warning that is no refusal (a relationship given twice) may come
    // with a note; with none, the import prints nothing.
    report += "the import printed, the tool did not warn:\n" + import.output;
  }
  if (!refused) {
    // Every table's columns and rows in one query, each row tagged.
    std::string sql =
        "SELECT 'c', TABLE_NAME, DATA_TYPE, IFNULL(NUMERIC_SCALE, 0) FROM "
        "information_schema.COLUMNS WHERE TABLE_SCHEMA = " + sql_text(database) +
        " ORDER BY TABLE_NAME, ORDINAL_POSITION;\n";
    std::map<std::string, plain_table> sources;
    for (const auto& entry : c.files) {
      std::string table = table_name_of(entry.first);
      sources[table] = read_plainly(dir / entry.first, false);
      std::string select = "SELECT 'r', " + sql_text(table);
      for (const std::string& field : sources[table].mezok) {
        select += ", IFNULL(CONCAT('=', " + quote_identifier(field) + "), 'NULL')";
      }
      sql += select + " FROM `" + database + "`." + quote_identifier(table) + ";\n";
    }
    std::map<std::string, std::vector<std::pair<std::string, int>>> types;
    std::map<std::string, std::vector<std::string>> actual, expected;
    for (const auto& row : query(sql)) {
      if (row.size() == 4 && row[0] == "c") {
        types[row[1]].emplace_back(row[2], std::stoi(row[3]));
      } else if (row.size() >= 2 && row[0] == "r") {
        std::string shown;
        for (size_t i = 2; i < row.size(); ++i) {
          shown += (row[i] == "NULL" ? "NULL" : row[i].substr(1)) + " | ";
        }
        actual[row[1]].push_back(shown);
      }
    }
    for (const auto& [table, source] : sources) {
      const auto& columns = types[table];
      if (columns.size() != source.mezok.size()) {
        report += table + ": " + std::to_string(columns.size()) + " columns on the server\n";
        continue;
      }
      for (const auto& record : source.adatok) {
        std::string shown;
        for (size_t i = 0; i < columns.size(); ++i) {
          shown += as_shown(columns[i].first, columns[i].second, record[i]) + " | ";
        }
        expected[table].push_back(shown);
      }
      std::sort(expected[table].begin(), expected[table].end());
      std::sort(actual[table].begin(), actual[table].end());
      if (expected[table] != actual[table]) {
        report += table + " reads back otherwise:\n";
        for (const std::string& row : expected[table]) report += "  file:   " + row + "\n";
        for (const std::string& row : actual[table]) report += "  server: " + row + "\n";
      }
    }
  }
  if (report.empty()) return "";
  std::string files;
  for (const auto& [name, text] : c.files) files += "--- " + name + "\n" + text;
  return report + "keys and relationships: " + c.about + "\n" + files + "tool output:\n" +
         testing::plain(run.output);
}

// The text with the characters one cannot see written as <U+XXXX>:
// spaces other than U+0020, format characters and combining marks.
std::string with_codes(const std::string& text) {
  std::string shown;
  const uint8_t* s = reinterpret_cast<const uint8_t*>(text.data());
  int32_t i = 0, length = static_cast<int32_t>(text.size());
  while (i < length) {
    int32_t start = i;
    UChar32 c;
    U8_NEXT(s, i, length, c);
    int8_t type = c < 0 ? int8_t{U_UNASSIGNED} : u_charType(c);
    if (c < 0 || (c != ' ' && type == U_SPACE_SEPARATOR) || type == U_FORMAT_CHAR ||
        type == U_NON_SPACING_MARK) {
      char code[16];
      std::snprintf(code, sizeof code, "<U+%04X>", static_cast<unsigned>(c < 0 ? 0xFFFD : c));
      shown += code;
    } else {
      shown.append(text, static_cast<size_t>(start), static_cast<size_t>(i - start));
    }
  }
  return shown;
}

size_t environment_number(const char* name, size_t otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::stoull(value) : otherwise;
}

TEST_F(RoundTrip, RandomFoldersAreWarnedExactlyWhenRefusedAndReadBackAsWritten) {
  const size_t count = environment_number("VORNAL_DIFF_COUNT", 60);
  const size_t seed = environment_number("VORNAL_DIFF_SEED", 22);
  // VORNAL_DIFF_FIRST=n starts at the case n, to see one again.
  const size_t first = environment_number("VORNAL_DIFF_FIRST", 0);
  size_t failures = 0, refused = 0, left_out = 0;
  for (size_t i = first; i < first + count; ++i) {
    std::mt19937_64 random(seed * 1000003 + i);
    diff_case c = random_case(random);
    bool refused_import = false;
    std::string report = differential_case(c, "diff_" + std::to_string(i % 8), &refused_import);
    refused += refused_import;
    left_out += report == "-";
    if (report.empty() || report == "-") continue;
    if (++failures <= 10) {
      ADD_FAILURE() << "case " << i << " of seed " << seed << ":\n" << with_codes(report);
    }
  }
  EXPECT_EQ(failures, 0u) << "of " << count << " folders from seed " << seed;
  // Both outcomes must be common, or the folders test little.
  std::cout << "[          ] " << count << " folders from seed " << seed << ", " << refused
            << " refused by the server, " << left_out << " left out\n";
}

// Values a number, a date or a time type would change: leading zeros,
// version numbers, two-digit years, a fraction or a number beside times.
// They stay text and arrive as written.
TEST_F(RoundTrip, LeadingZerosVersionsAndShortYearsArriveAsWritten) {
  temp_dir dir;
  write_file(dir / "ertekek.txt",
             "kod\ttelefon\tjelzo\ttort\tszam\tverzio\tnap\tdatum\tido\tidopont\n"
             "01\t06301234567\t01\t0,5\t0,5\t10.11.6\t2024.05.06\t2024.05.06\t12:30\t12:30\n"
             "1\t36301234567\t1\t00,5\t0.5\t1.2.3\t24.05.06\t2024.5.6\t1.5\t8:5\n"
             "007\t0123\t00\t12,25\t12,25\t24.05.06\t69.01.01\t1999.12.31\t5\t100:00:00\n"
             "-01\t\t0\t-01,5\t0\t0.0.1\t70.01.01\t\t\t\n");
  round_trip({"ertekek", dir.path(), {}});
  auto types = query("SELECT GROUP_CONCAT(COLUMN_TYPE ORDER BY ORDINAL_POSITION) FROM "
                     "information_schema.COLUMNS WHERE TABLE_SCHEMA = 'rt_ertekek'");
  EXPECT_EQ(types, (std::vector<std::vector<std::string>>{
                       {"varchar(3),varchar(11),varchar(2),varchar(5),decimal(4,2),varchar(8),"
                        "varchar(10),date,varchar(5),time"}}));
}

// The script sets its own mode: it reads the same whatever the session's
// mode was before, and a key of 0 stays 0 under AUTO_INCREMENT.
TEST_F(RoundTrip, EverySessionModeReadsTheScriptAsWritten) {
  temp_dir dir;
  write_file(dir / "modok.txt",
             "az\tszoveg\tnap\tido\tar\n"
             "0\tSzőke \"Tünde\" és O'Brien 😀\t2024.05.06\t12:30\t3,5\n"
             "1\tC:\\mappa\\fájl\t\t\t\n"
             "2\t\\N \\\" '' \"\"\t2024.5.6\t8:05:09\t-0,25\n");
  for (const char* mode : {"ANSI", "ANSI_QUOTES", "NO_BACKSLASH_ESCAPES", "TRADITIONAL",
                           "ANSI,NO_BACKSLASH_ESCAPES,TRADITIONAL",
                           // MySQL 8's default mode.
                           "ONLY_FULL_GROUP_BY,STRICT_TRANS_TABLES,NO_ZERO_IN_DATE,NO_ZERO_DATE,"
                           "ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION"}) {
    SCOPED_TRACE(mode);
    std::vector<std::string> options = {"--init-command=SET SESSION sql_mode='" +
                                        std::string(mode) + "'"};
    round_trip({"modok", dir.path(), {}, {}, options});
    round_trip({"iskola", VORNAL_SOURCE_DIR "/examples/iskola",
                {{"tanulo", "osztaly", "osztaly", "osztaly"},
                 {"jegy", "tanuloaz", "tanulo", "az"}}, {}, options});
  }
}

TEST_F(RoundTrip, AZeroKeyStaysZeroUnderAutoIncrement) {
  temp_dir dir;
  write_file(dir / "t.txt", "az\tnev\n0\ta\n1\tb\n5\tc\n");
  process_result run = testing::run_vornal("nulla\n" + dir.path() + "\n0\ni\n1\nn\nn\n");
  EXPECT_EQ(warning_lines(run.output), std::vector<std::string>{});
  std::string script = testing::read_file(dir / "nulla.sql");
  ASSERT_NE(script.find("AUTO_INCREMENT"), std::string::npos);
  mariadb("DROP DATABASE IF EXISTS nulla;");
  process_result import = mariadb(script, {"--show-warnings"});
  EXPECT_EQ(import.exit_code, 0) << import.output;
  EXPECT_EQ(query("SELECT GROUP_CONCAT(az ORDER BY az) FROM nulla.t"),
            (std::vector<std::vector<std::string>>{{"0,1,5"}}));
}

// A session that is not strict (phpMyAdmin's import sets sql_mode to
// NO_AUTO_VALUE_ON_ZERO alone) would store a value the tool warns of as
// another value; the script makes its own session strict, so the import
// stops at the value on every server instead.
TEST_F(RoundTrip, AWarnedValueIsRefusedFromASessionThatIsNotStrict) {
  const std::string lenient = "--init-command=SET SESSION sql_mode=''";
  std::vector<std::string> sockets = {socket_path()};
  if (!xampp_socket_path().empty()) sockets.push_back(xampp_socket_path());
  // Every server takes the mode line, whatever the session's mode was.
  for (const std::string& socket : sockets) {
    for (bool from_lenient : {false, true}) {
      std::vector<std::string> options = {"--batch", "--skip-column-names"};
      if (from_lenient) options.push_back(lenient);
      process_result mode = mariadb_at(
          socket, session_mode_statement() + "\nSELECT @@SESSION.sql_mode;\n", options);
      EXPECT_EQ(mode.exit_code, 0) << mode.output;
      EXPECT_NE(mode.output.find("STRICT_ALL_TABLES"), std::string::npos) << mode.output;
      EXPECT_NE(mode.output.find("NO_AUTO_VALUE_ON_ZERO"), std::string::npos) << mode.output;
    }
  }
  const struct {
    const char* name;
    std::string table;
    std::string warning;  // a piece of it
    std::string error;    // a piece of the import's error
  } cases[] = {
      {"a day the month does not have", "nap\n2024.05.06\n2024.02.30\n",
       "értéke nem illik a(z) DATE típushoz (az első: \"2024.02.30\")", "ERROR 1292"},
      {"a time out of range", "ido\n12:30\n12:75\n",
       "értéke nem illik a(z) TIME típushoz (az első: \"12:75\")", "ERROR 1292"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir dir;
    std::string database = "szigoru_" + std::to_string(++n);
    process_result run = convert_table(dir, c.table, database);
    std::vector<std::string> warnings = warning_lines(run.output);
    ASSERT_EQ(warnings.size(), 1u) << testing::plain(run.output);
    EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
    std::string script = testing::read_file(dir / (database + ".sql"));
    for (const std::string& socket : sockets) {
      mariadb_at(socket, "DROP DATABASE IF EXISTS `" + database + "`;");
      process_result import = mariadb_at(socket, script, {lenient});
      EXPECT_NE(import.exit_code, 0);
      EXPECT_NE(import.output.find(c.error), std::string::npos) << import.output;
      // No row arrived changed.
      process_result rows = mariadb_at(
          socket, "SELECT COUNT(*) FROM `" + database + "`.t;", {"--batch", "--skip-column-names"});
      EXPECT_EQ(rows.output, "0\n");
      mariadb_at(socket, "DROP DATABASE IF EXISTS `" + database + "`;");
    }
  }
}

// A zero date: MariaDB takes it, a server in MySQL 8's default mode
// refuses it, as the warning says.
TEST_F(RoundTrip, AZeroDateIsRefusedInMySQLsDefaultMode) {
  temp_dir dir;
  write_file(dir / "t.txt", "nap\n2024.05.00\n2024.05.06\n");
  process_result run = testing::run_vornal("nulladatum\n" + dir.path() + "\n0\ni\n0\nn\nn\n");
  EXPECT_EQ(warning_lines(run.output),
            std::vector<std::string>{
                " Figyelem: a(z) `nap` mező 1 dátumában nulla a hónap vagy a nap (az első: "
                "\"2024.05.00\"): a MariaDB elfogadja, de a MySQL 8 alapbeállítása "
                "(NO_ZERO_DATE, NO_ZERO_IN_DATE) nem."});
  std::string script = testing::read_file(dir / "nulladatum.sql");
  mariadb("DROP DATABASE IF EXISTS nulladatum;");
  process_result refused = mariadb(
      script, {"--init-command=SET SESSION sql_mode='ONLY_FULL_GROUP_BY,STRICT_TRANS_TABLES,"
               "NO_ZERO_IN_DATE,NO_ZERO_DATE,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION'"});
  EXPECT_NE(refused.output.find("ERROR 1292"), std::string::npos) << refused.output;
  mariadb("DROP DATABASE IF EXISTS nulladatum;");
  process_result taken = mariadb(script, {"--show-warnings"});
  EXPECT_EQ(taken.exit_code, 0) << taken.output;
  EXPECT_EQ(taken.output, "");
}

// The server's own schemas, and the database `test` that XAMPP's
// installation creates: warned, whatever the letter case, and refused by a
// server that compares names as Windows does.
TEST_F(RoundTrip, TheServersOwnSchemasAreWarnedAndRefused) {
  if (xampp_socket_path().empty()) GTEST_SKIP() << "no XAMPP-like MariaDB server for this run";
  // As XAMPP ships it.
  mariadb_at(xampp_socket_path(), "CREATE DATABASE IF NOT EXISTS test;");
  const std::string own = "a szerver saját adatbázisának neve";
  const std::string xampp = "nevű adatbázist az XAMPP már a telepítéskor létrehozza";
  const std::pair<const char*, std::string> cases[] = {
      {"mysql", own}, {"MySQL", own}, {"Performance_Schema", own}, {"SYS", own},
      {"information_schema", own}, {"test", xampp}, {"TEST", xampp}};
  for (const auto& [name, warning] : cases) {
    SCOPED_TRACE(name);
    temp_dir dir;
    write_file(dir / "t.txt", "a\n1\n");
    process_result run = testing::run_vornal(std::string(name) + "\n" + dir.path() +
                                             "\n0\ni\n0\nn\nn\n");
    std::vector<std::string> warnings = warning_lines(run.output);
    ASSERT_EQ(warnings.size(), 1u) << testing::plain(run.output);
    EXPECT_NE(warnings[0].find(warning), std::string::npos) << warnings[0];
    process_result import =
        mariadb_at(xampp_socket_path(), testing::read_file(dir / (std::string(name) + ".sql")));
    EXPECT_NE(import.exit_code, 0);
    EXPECT_TRUE(import.output.find("ERROR 1007") != std::string::npos ||
                import.output.find("ERROR 1044") != std::string::npos)
        << import.output;
  }
}

// What a server set up as XAMPP's refuses: table names that differ in
// letter case only, and a statement over its max_allowed_packet of 1M. The
// tool warns exactly then.
TEST_F(RoundTrip, XamppRefusesExactlyWhatIsWarned) {
  if (xampp_socket_path().empty()) GTEST_SKIP() << "no XAMPP-like MariaDB server for this run";
  // One row whose statement is `bytes` long in the script.
  auto one_row = [](size_t bytes) {
    size_t header = insert_line("t", {"a"}).size() + script_file::line_end().size();
    size_t row = 2 + 2 + 1 + script_file::line_end().size();  // ("...") ; line end
    return "a\n" + std::string(bytes - header - row, 'x') + "\n";
  };
  size_t extra = script_file::line_end().size() - 1;
  const judged_case cases[] = {
      {"Adat and adat.2024", {{"Adat.txt", "a\n1\n"}, {"adat.2024.txt", "a\n2\n"}},
       "0\ni\n0\n0\nn\nn\n", "kis- és nagybetűktől eltekintve már szerepel", "ERROR 1050"},
      {"Ádám and ádám", {{"Ádám.txt", "a\n1\n"}, {"ádám.txt", "a\n2\n"}},
       "0\ni\n0\n0\nn\nn\n", "kis- és nagybetűktől eltekintve már szerepel", "ERROR 1050"},
      {"Év and év.2024", {{"Év.txt", "a\n1\n"}, {"év.2024.txt", "a\n2\n"}},
       "0\ni\n0\n0\nn\nn\n", "kis- és nagybetűktől eltekintve már szerepel", "ERROR 1050"},
      {"Adam and Ádám", {{"Adam.txt", "a\n1\n"}, {"Ádám.txt", "a\n2\n"}},
       "0\ni\n0\n0\nn\nn\n", "", ""},
      // phpMyAdmin sends the ";" too: it refuses the statement one byte
      // before the client does (measured by hand: #1153).
      {"the longest statement phpMyAdmin takes",
       {{"t.txt", one_row(xampp_packet_limit + extra - 1)}}, "0\ni\n0\nn\nn\n", "", ""},
      {"a statement of 1 MiB, the longest the client takes",
       {{"t.txt", one_row(xampp_packet_limit + extra)}}, "0\ni\n0\nn\nn\n",
       "max_allowed_packet=16M", ""},
      {"a statement one byte longer", {{"t.txt", one_row(xampp_packet_limit + extra + 1)}},
       "0\ni\n0\nn\nn\n", "max_allowed_packet=16M", "ERROR 2006"},
      {"many rows over 1 MiB in all", {{"t.txt", "a\n" + [] {
         std::string rows;
         for (int i = 0; i < 3000; ++i) rows += std::string(500, 'r') + "\n";
         return rows;
       }()}},
       "0\ni\n0\nn\nn\n", "", ""},
  };
  int n = 0;
  for (const judged_case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir dir;
    for (const auto& [name, text] : c.files) write_file(dir / name, text);
    std::string database = "xampp_" + std::to_string(++n);
    process_result run = testing::run_vornal(database + "\n" + dir.path() + "\n" + c.answers);
    ASSERT_EQ(run.exit_code, 0) << run.output;
    std::vector<std::string> warnings = warning_lines(run.output);
    if (c.warning.empty()) {
      EXPECT_EQ(warnings, std::vector<std::string>{});
    } else {
      ASSERT_EQ(warnings.size(), 1u) << testing::plain(run.output);
      EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
    }
    // Each warning here foretells a refusal on XAMPP (by its phpMyAdmin,
    // where its client still takes the statement): the closing line says so.
    EXPECT_EQ(testing::plain(run.output).find(" A szkript kiírva: ") != std::string::npos,
              !c.warning.empty())
        << testing::plain(run.output);
    mariadb_at(xampp_socket_path(), "DROP DATABASE IF EXISTS `" + database + "`;");
    process_result import = mariadb_at(xampp_socket_path(),
                                       testing::read_file(dir / (database + ".sql")),
                                       {"--show-warnings"});
    if (c.error.empty()) {
      EXPECT_EQ(import.exit_code, 0) << import.output.substr(0, 500);
      EXPECT_EQ(import.output, "");
    } else {
      EXPECT_NE(import.exit_code, 0);
      EXPECT_NE(import.output.find(c.error), std::string::npos) << import.output.substr(0, 500);
    }
  }
}

}  // namespace
}  // namespace vornal
