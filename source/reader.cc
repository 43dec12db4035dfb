#include "source/reader.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "source/binary_file.h"
#include "source/raw_file.h"
#include "util/parallel.h"
#include "util/text.h"

namespace vornal {

const char filler_text[3] = "\"\"";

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

void split_separated(std::string_view line, char separator,
                     std::vector<std::string_view>* values, std::vector<std::string>* storage,
                     bool* excel_quotes) {
  values->clear();
  size_t most = static_cast<size_t>(std::count(line.begin(), line.end(), separator)) + 1;
  // Made before any value views it: growing it would move short strings.
  if (storage->size() < most) storage->resize(most);
  size_t at = 0;
  for (;;) {
    size_t end = line.find(separator, at);
    if (at < line.size() && line[at] == '"') {
      // A quoted value ends at a quote that is not doubled, before a
      // separator or the line's end; one that does not is taken as written.
      std::string& halved = (*storage)[values->size()];
      halved.clear();
      size_t i = at + 1;
      bool closed = false, excel = false;
      while (i < line.size()) {
        if (line[i] != '"') {
          excel |= line[i] == '\n' || line[i] == '\r';
          halved += line[i++];
        } else if (i + 1 < line.size() && line[i + 1] == '"') {
          halved += '"';
          excel = true;
          i += 2;
        } else {
          closed = i + 1 == line.size() || line[i + 1] == separator;
          break;
        }
      }
      if (closed) {
        if (excel && excel_quotes != nullptr) *excel_quotes = true;
        values->push_back(halved);
        if (i + 1 == line.size()) return;
        at = i + 2;
        continue;
      }
    }
    values->push_back(line.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) return;
    at = end + 1;
  }
}

bool excel_unquote(std::string_view value, std::string_view* unquoted, std::string* storage) {
  if (value.size() < 3 || value.front() != '"' || value.back() != '"') return false;
  std::string_view inner = value.substr(1, value.size() - 2);
  bool doubled = false, line_end = false;
  for (size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == '"') {
      if (i + 1 == inner.size() || inner[i + 1] != '"') return false;
      doubled = true;
      ++i;
    } else if (inner[i] == '\n' || inner[i] == '\r') {
      line_end = true;
    }
  }
  if (!doubled && !line_end) return false;
  if (!doubled) {
    *unquoted = inner;
    return true;
  }
  storage->clear();
  for (size_t i = 0; i < inner.size(); ++i) {
    *storage += inner[i];
    if (inner[i] == '"') ++i;
  }
  *unquoted = *storage;
  return true;
}

std::string_view unquote_value(std::string_view value, std::string* storage) {
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return value;
  std::string_view inner = value.substr(1, value.size() - 2);
  size_t doubled = inner.find("\"\"");
  if (doubled == std::string_view::npos) return inner;
  storage->assign(inner.substr(0, doubled));
  for (size_t i = doubled; i < inner.size(); ++i) {
    *storage += inner[i];
    if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"') ++i;
  }
  return *storage;
}

namespace {

std::atomic<size_t> part_size_set{0};

// Trims the line's fields as the line would be trimmed: the first field's
// start and the last field's end. Tabs are never trimmed: every tab of the
// line is inside the trimmed text. False for a line of nothing but white
// space.
bool trim_fields(std::string_view line, std::vector<std::string_view>* fields) {
  // Most lines start plainly and end plainly, or with a tab (an empty last
  // field): none of them is trimmed, and the line is not blank.
  if (starts_plainly(line) && (ends_plainly(line) || line.back() == '\t')) return true;
  std::string_view trimmed = trim_line(line);
  const char* begin = trimmed.data();
  const char* end = begin + trimmed.size();
  std::string_view& first = fields->front();
  first = std::string_view(begin, static_cast<size_t>(first.data() + first.size() - begin));
  std::string_view& last = fields->back();
  last = std::string_view(last.data(), static_cast<size_t>(end - last.data()));
  return !trimmed.empty() && !is_blank_line(trimmed);
}

// Whether a record's line holds nothing but white space and tabs (and
// semicolons or commas, where they separate the values): no record. Most
// lines start with a printable ASCII character.
bool is_blank_record(std::string_view line, char separator) {
  if (!line.empty()) {
    if (is_printable_ascii(line[0]) && line[0] != separator) return false;
  }
  if (separator == '\t') return is_blank_line(line);
  std::string rest(line);
  std::replace(rest.begin(), rest.end(), separator, '\t');
  return is_blank_line(rest);
}

// Takes the quotes off the values of a record (unquote_value); `*storage`
// holds the values whose doubled quotes were halved, until the next record.
void unquote_values(std::vector<std::string_view>& values, std::vector<std::string>* storage) {
  if (storage->size() < values.size()) storage->resize(values.size());
  for (size_t i = 0; i < values.size(); ++i) values[i] = unquote_value(values[i], &(*storage)[i]);
}

// Reads the values of a tab-separated record or header that holds a
// quote: values in Excel's quotes lose them (excel_unquote), and with
// `filler`, a value written as two quote characters is the missing value.
// True when a value was in Excel's quotes.
bool read_quoted_values(std::vector<std::string_view>& values, std::vector<std::string>* storage,
                        bool filler) {
  if (storage->size() < values.size()) storage->resize(values.size());
  bool excel = false;
  for (size_t i = 0; i < values.size(); ++i) {
    std::string_view& value = values[i];
    if (filler && value.size() == 2 && value[0] == '"' && value[1] == '"') {
      value = filler_value;
    } else {
      excel |= excel_unquote(value, &value, &(*storage)[i]);
    }
  }
  return excel;
}

// One part of the file and what reading its lines found. Slots are worked
// on by different threads at once: each has cache lines of its own.
struct alignas(64) part_slot : line_visitor {
  text_part text;
  table_visitor* visitor = nullptr;
  const std::vector<std::string_view>* header = nullptr;
  bool unquote = false;
  bool first_line_data = false;
  char separator = '\t';
  part_scan found;
  bool excel_quotes = false;  // a value in Excel's quotes was read
  bool excel = true;  // values in Excel's quotes lose them (see header_line)
  std::vector<std::string_view> fields;
  std::vector<std::string> unquoted;

  // A record of the part; the header, the file's first line, is skipped.
  bool line(std::string_view line, std::vector<std::string_view>& values,
            size_t number) override {
    if (text.first && number == 1 && !first_line_data) return true;
    if (is_blank_record(line, separator)) return true;
    if (separator != '\t') {
      split_separated(line, separator, &values, &unquoted, &excel_quotes);
    } else if (unquote) {
      unquote_values(values, &unquoted);
    } else if (std::memchr(line.data(), '"', line.size()) != nullptr) {
      // Two quote characters as written are the missing value.
      if (excel) {
        excel_quotes |= read_quoted_values(values, &unquoted, true);
      } else {
        for (std::string_view& value : values) {
          if (value.size() == 2 && value[0] == '"' && value[1] == '"') value = filler_value;
        }
      }
    }
    if (values.size() < header->size()) values.resize(header->size(), filler_value);
    visitor->record(values, number);
    return true;
  }
};

// Takes the file's first line, which names the fields, separated by
// `separator`.
struct header_line : line_visitor {
  std::vector<std::string_view> values;
  char separator = '\t';
  bool unquote = false;
  bool excel_quotes = false;  // a name was in Excel's quotes
  bool all_quoted = false;    // every name is in quotes, in a tab-separated file
  std::vector<std::string> unquoted;  // names whose doubled quotes were halved
  bool line(std::string_view line, std::vector<std::string_view>& fields, size_t) override {
    if (separator != '\t') {
      split_separated(trim_line(line), separator, &fields, &unquoted, &excel_quotes);
    } else {
      trim_fields(line, &fields);
      // Names all in quotes, none in Excel's form, are a database's export:
      // its values keep their quotes, as the names do (unquote takes them
      // off).
      std::string scratch;
      all_quoted = std::all_of(fields.begin(), fields.end(), [&scratch](std::string_view name) {
        std::string_view inner;
        return name.size() >= 2 && name.front() == '"' && name.back() == '"' &&
               !excel_unquote(name, &inner, &scratch);
      });
      if (!unquote && !all_quoted && std::memchr(line.data(), '"', line.size()) != nullptr) {
        excel_quotes = read_quoted_values(fields, &unquoted, false);
      }
    }
    values = fields;
    return false;
  }
};

}  // namespace

std::string generated_field_name(size_t position) {
  return "mezo" + std::to_string(position + 1);
}

reading_options default_reading() {
  size_t part_size = part_size_set.load();
  return {thread_count(), part_size != 0 ? part_size : default_part_size};
}

void set_part_size(size_t bytes) {
  part_size_set.store(bytes);
}

bool visit_table_parts(line_source& lines, parted_visitor& visitor,
                       const reading_options& options, std::string* err,
                       part_reading* reading) {
  err->clear();
  std::vector<part_slot> slots(options.threads <= 1 ? 1 : 2 * options.threads);
  // The header's names, kept for the parts' visitors.
  std::vector<std::string> names;
  std::vector<std::string_view> header;
  bool have_header = false;
  std::string read_error, failure;
  size_t lines_before = 0;
  part_reading found;

  bool check_utf8 = is_utf8_name(lines.encoding());
  bool empty_start = false;  // nothing but a byte-order mark opens the file
  bool header_quotes = false;  // a field name in Excel's quotes
  bool excel_values = true;    // values may be in Excel's quotes
  char separator = '\t';
  ordered_work steps;
  steps.produce = [&](size_t index, size_t* bytes) {
    part_slot& slot = slots[index];
    if (!lines.next_part(&slot.text, &read_error)) return false;
    *bytes = slot.text.size;
    if (slot.text.first) {
      // The file's first line names the fields, for every part after it.
      header_line first;
      first.separator = lines.separator();
      first.unquote = options.unquote;
      part_scan scan = scan_part(slot.text, check_utf8, first, &slot.fields);
      empty_start = scan.lines == 0 && !scan.bad_bytes;
      if (scan.lines >= 1 && !scan.bad_bytes) {
        header_quotes = first.excel_quotes;
        excel_values = !first.all_quoted;
        std::vector<std::string> halved;
        if (options.unquote && first.separator == '\t') unquote_values(first.values, &halved);
        names.assign(first.values.begin(), first.values.end());
        if (options.first_line_data) {
          for (size_t i = 0; i < names.size(); ++i) names[i] = generated_field_name(i);
        }
        header.assign(names.begin(), names.end());
        have_header = true;
        separator = first.separator;
        visitor.separated_by(separator);
        visitor.header(header);
      }
    }
    slot.visitor = &visitor.part_visitor(index);
    slot.header = &header;
    slot.unquote = options.unquote;
    slot.separator = separator;
    slot.excel = excel_values;
    slot.first_line_data = options.first_line_data;
    return true;
  };
  steps.work = [&](size_t index) {
    part_slot& slot = slots[index];
    if (slot.text.first && !have_header) {
      // A file of nothing but a byte-order mark has no line, as an empty
      // one; otherwise the first line itself is not valid.
      slot.found = part_scan();
      slot.found.bad_bytes = !empty_start;
      return;
    }
    slot.visitor->header(header);
    slot.excel_quotes = false;
    slot.found = scan_part(slot.text, check_utf8, slot, &slot.fields);
  };
  steps.consume = [&](size_t index) {
    part_slot& slot = slots[index];
    found.non_ascii |= slot.found.non_ascii;
    found.excel_quotes |= slot.excel_quotes;
    if (slot.found.bad_bytes) {
      found.bad_bytes = true;
      failure = invalid_bytes_message(lines.path(), lines_before + slot.found.lines + 1,
                                      lines.encoding());
      return false;
    }
    visitor.merge(index, lines_before, slot.found.lines);
    lines_before += slot.found.lines;
    return true;
  };
  run_in_order(steps, options.threads, slots.size(), 8 * options.part_size);

  if (!failure.empty() && lines.expecting()) {
    // Bytes not valid where an earlier reading found every byte valid: the
    // rest is read for the fingerprint, to tell a file that has changed.
    std::string changed;
    if (!lines.drain(&changed)) failure = changed;
  }
  if (reading != nullptr) *reading = found;
  if (!failure.empty() || !read_error.empty()) {
    *err = !failure.empty() ? failure : read_error;
    return false;
  }
  if (!have_header) {
    header.assign(1, std::string_view());
    visitor.header(header);
  }
  found.excel_quotes |= header_quotes;
  if (reading != nullptr) *reading = found;
  visitor.quoted_as_excel(found.excel_quotes);
  return true;
}

bool visit_table_parts(const std::string& path, const std::string& encoding,
                       parted_visitor& visitor, const reading_options& options,
                       std::string* err, const file_fingerprint* expected,
                       file_fingerprint* seen) {
  line_source lines;
  if (!lines.open(path, encoding, options.part_size, err)) return false;
  if (expected != nullptr) lines.expect(*expected);
  if (!visit_table_parts(lines, visitor, options, err)) return false;
  if (seen != nullptr) *seen = lines.fingerprint();
  return true;
}

namespace {

// A visitor of the whole table fed by a reading in parts on one thread:
// the parts come one after the other, each merged before the next is read,
// so the lines before a part are known while its records go by.
class one_thread_parts : public parted_visitor {
 public:
  explicit one_thread_parts(table_visitor& target) : part_(target) {}
  void header(const std::vector<std::string_view>& mezok) override {
    part_.lines_before = 0;
    part_.target.header(mezok);
  }
  table_visitor& part_visitor(size_t) override { return part_; }
  void merge(size_t, size_t lines_before, size_t lines) override {
    part_.lines_before = lines_before + lines;
  }

 private:
  struct part_records : table_visitor {
    explicit part_records(table_visitor& target) : target(target) {}
    void header(const std::vector<std::string_view>&) override {}
    void record(const std::vector<std::string_view>& values, size_t line) override {
      target.record(values, lines_before + line);
    }
    table_visitor& target;
    size_t lines_before = 0;
  } part_;
};

}  // namespace

bool visit_source_table(const std::string& path, const std::string& encoding,
                        table_visitor& visitor, std::string* err,
                        const file_fingerprint* expected, bool unquote,
                        bool first_line_data) {
  one_thread_parts parts(visitor);
  return visit_table_parts(path, encoding, parts,
                           reading_options{1, default_part_size, unquote, first_line_data}, err,
                           expected);
}

namespace {

// Reads the file's first bytes: false, with the message, when it cannot be
// read or is not text.
bool check_text_file(const std::string& path, std::string* start, std::string* err) {
  file_ptr file;
  if (!open_for_reading(path, &file, err)) return false;
  start->resize(binary_sample_size);
  size_t size = 0, got = 0;
  do {
    if (!read_chunk(file.get(), path, start->data() + size, start->size() - size, &got, err)) {
      return false;
    }
    size += got;
  } while (got > 0 && size < start->size());
  start->resize(size);
  std::string kind = binary_kind(*start);
  if (!kind.empty()) {
    *err = binary_file_message(path, kind);
    return false;
  }
  return true;
}

}  // namespace

bool read_detected_table(const std::string& path, std::string* encoding,
                         parted_visitor& visitor, const reading_options& options,
                         std::string* err, encoding_override* overridden,
                         file_fingerprint* fingerprint) {
  err->clear();
  if (overridden != nullptr) *overridden = encoding_override();
  std::string start;
  if (!check_text_file(path, &start, err)) return false;
  file_fingerprint seen;
  if (fingerprint == nullptr) fingerprint = &seen;
  if (start == "\xFF\xFE" || start == "\xFE\xFF") {
    // What Notepad saves as an empty "Unicode" file: too short for the
    // detector, and empty as UTF-16.
    *encoding = "UTF-16";
    return visit_table_parts(path, *encoding, visitor, options, err, nullptr, fingerprint);
  }
  charset_detector detector;
  part_reading first;
  bool complete;
  std::string utf8_failure;  // where the reading as UTF-8 stopped
  {
    line_source lines;
    if (!lines.open(path, "", options.part_size, err)) return false;
    lines.watch(&detector);
    complete = visit_table_parts(lines, visitor, options, err, &first);
    if (!complete && !first.bad_bytes) return false;  // a read error
    if (!complete) utf8_failure = *err;
    if (!complete && !lines.drain(err)) return false;
    *fingerprint = lines.fingerprint();
  }
  err->clear();
  // A file that is valid UTF-8 throughout and holds characters beyond ASCII
  // is UTF-8: text in a legacy code page almost never is, and the detector
  // may still name one for a file with few accented letters. UTF-16 is
  // told by its NUL bytes, which are valid UTF-8 too.
  bool utf8 = complete && first.non_ascii;
  detector.finish(encoding, overridden, !utf8);
  bool utf16 = encoding->rfind("UTF-16", 0) == 0;
  if (complete && !utf16 && is_utf8_name(*encoding)) return true;
  if (utf8 && !utf16) {
    *encoding = "UTF-8";
    return true;
  }
  // UTF-8 characters before bytes that are not, or after them where no
  // code page reads the file without a fault: a UTF-8 file with a line
  // pasted from another encoding. Read in the detector's encoding, every
  // other line would change; the first line that is not UTF-8 is named
  // instead.
  if (!complete && !utf16 && (first.non_ascii || detector.utf8_with_other_lines())) {
    if (overridden != nullptr) *overridden = encoding_override();
    *encoding = "UTF-8";
    *err = utf8_failure;
    return false;
  }
  // The second reading must see the bytes of the first.
  file_fingerprint read_first = *fingerprint;
  return visit_table_parts(path, *encoding, visitor, options, err, &read_first);
}

bool read_detected_table(const std::string& path, std::string* encoding,
                         table_visitor& visitor, std::string* err,
                         encoding_override* overridden, file_fingerprint* fingerprint) {
  one_thread_parts parts(visitor);
  return read_detected_table(path, encoding, parts, reading_options{1, default_part_size}, err,
                             overridden, fingerprint);
}

}  // namespace vornal

