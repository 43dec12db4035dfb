#include "source/reader.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace vornal {

namespace {

bool is_ascii_space(unsigned char c) {
  return (c >= 10 && c <= 13) || (c >= 28 && c <= 32);
}

bool is_unicode_space(UChar32 c) {
  if (c == 0x85) return true;
  int8_t type = u_charType(c);
  return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR ||
         type == U_PARAGRAPH_SEPARATOR;
}

}  // namespace

std::string_view trim_line(std::string_view line) {
  const uint8_t* s = reinterpret_cast<const uint8_t*>(line.data());
  int32_t length = static_cast<int32_t>(line.size());
  int32_t begin = 0;
  while (begin < length) {
    if (s[begin] < 0x80) {
      if (!is_ascii_space(s[begin])) break;
      ++begin;
      continue;
    }
    int32_t next = begin;
    UChar32 c;
    U8_NEXT(s, next, length, c);
    if (c < 0 || !is_unicode_space(c)) break;
    begin = next;
  }
  int32_t end = length;
  while (end > begin) {
    if (s[end - 1] < 0x80) {
      if (!is_ascii_space(s[end - 1])) break;
      --end;
      continue;
    }
    int32_t previous = end;
    UChar32 c;
    U8_PREV(s, begin, previous, c);
    if (c < 0 || !is_unicode_space(c)) break;
    end = previous;
  }
  return line.substr(static_cast<size_t>(begin),
                     static_cast<size_t>(end - begin));
}

bool is_blank_line(std::string_view line) {
  const uint8_t* s = reinterpret_cast<const uint8_t*>(line.data());
  int32_t length = static_cast<int32_t>(line.size());
  int32_t i = 0;
  while (i < length) {
    if (s[i] < 0x80) {
      if (s[i] != '\t' && !is_ascii_space(s[i])) return false;
      ++i;
      continue;
    }
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c < 0 || !is_unicode_space(c)) return false;
  }
  return true;
}


bool visit_source_table(const std::string& path, const std::string& encoding,
                        table_visitor& visitor, std::string* err) {
  line_source lines;
  if (!lines.open(path, encoding, err)) return false;
  return visit_source_table(lines, visitor, err);
}

bool visit_source_table(line_source& lines, table_visitor& visitor,
                        std::string* err) {
  err->clear();
  std::vector<std::string_view> values;
  size_t field_count = 0;
  bool have_header = false;
  while (lines.next(err)) {
    std::string_view line = lines.line();
    std::string_view trimmed = trim_line(line);
    if (have_header && (trimmed.empty() || is_blank_line(trimmed))) continue;
    // Tabs are never trimmed: every tab of the line is inside `trimmed`.
    values.clear();
    size_t begin = static_cast<size_t>(trimmed.data() - line.data());
    size_t end = begin + trimmed.size();
    for (uint32_t tab : lines.tabs()) {
      values.push_back(line.substr(begin, tab - begin));
      begin = tab + 1;
    }
    values.push_back(line.substr(begin, end - begin));
    if (!have_header) {
      have_header = true;
      field_count = values.size();
      visitor.header(values);
      continue;
    }
    while (values.size() < field_count) values.push_back(filler_value);
    visitor.record(values, lines.number());
  }
  if (!err->empty()) return false;
  if (!have_header) {
    values.assign(1, std::string_view());
    visitor.header(values);
  }
  return true;
}

bool read_detected_table(const std::string& path, std::string* encoding,
                         table_visitor& visitor, std::string* err,
                         std::string* overridden) {
  charset_detector detector;
  bool complete;
  bool read_as_utf8_non_ascii;
  {
    line_source lines;
    if (!lines.open(path, "", err)) return false;
    lines.watch(&detector);
    complete = visit_source_table(lines, visitor, err);
    read_as_utf8_non_ascii = lines.non_ascii();
    if (!complete && !lines.bad_bytes()) return false;  // a read error
    if (!complete && !lines.drain(err)) return false;
  }
  err->clear();
  // A file that is valid UTF-8 throughout and holds characters beyond ASCII
  // is UTF-8: text in a legacy code page almost never is, and the detector
  // may still name one for a file with few accented letters. UTF-16 is
  // told by its NUL bytes, which are valid UTF-8 too.
  bool utf8 = complete && read_as_utf8_non_ascii;
  if (!detector.finish(path, encoding, err, overridden, !utf8)) return false;
  bool utf16 = encoding->rfind("UTF-16", 0) == 0;
  if (complete && !utf16 && is_utf8_name(*encoding)) return true;
  if (utf8 && !utf16) {
    *encoding = "UTF-8";
    return true;
  }
  return visit_source_table(path, *encoding, visitor, err);
}

bool read_source_table(const std::string& path, source_table* table,
                       std::string* err) {
  struct collector : table_visitor {
    source_table* table;
    void header(const std::vector<std::string_view>& mezok) override {
      table->mezok.assign(mezok.begin(), mezok.end());
      table->adatok.clear();
    }
    void record(const std::vector<std::string_view>& values, size_t) override {
      table->adatok.emplace_back(values.begin(), values.end());
    }
  } sink;
  *table = source_table();
  sink.table = table;
  std::string encoding;
  return read_detected_table(path, &encoding, sink, err);
}

}  // namespace vornal

