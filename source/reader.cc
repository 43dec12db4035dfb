#include "source/reader.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>
#include <uchardet.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace vornal {

namespace {

constexpr size_t chunk_size = 1 << 20;

struct file_closer {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

std::string system_reason(int error) {
  return std::strerror(error);
}

bool open_for_reading(const std::string& path, file_ptr* file,
                      std::string* err) {
  file->reset(std::fopen(path.c_str(), "rb"));
  if (!*file) {
    *err = path + ": nem olvasható (" + system_reason(errno) + ")";
    return false;
  }
  return true;
}

// Reads up to `size` bytes; false with a message on a read error.
bool read_chunk(std::FILE* file, const std::string& path, char* buffer,
                size_t size, size_t* got, std::string* err) {
  *got = std::fread(buffer, 1, size, file);
  if (*got < size && std::ferror(file)) {
    *err = path + ": nem olvasható (" + system_reason(errno) + ")";
    return false;
  }
  return true;
}

bool is_ascii_space(unsigned char c) {
  return (c >= 10 && c <= 13) || (c >= 28 && c <= 32);
}

bool is_unicode_space(UChar32 c) {
  if (c == 0x85) return true;
  int8_t type = u_charType(c);
  return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR ||
         type == U_PARAGRAPH_SEPARATOR;
}

std::string upper_ascii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool is_utf8_name(const std::string& encoding) {
  std::string name = upper_ascii(encoding);
  return name.empty() || name == "UTF-8" || name == "UTF8" || name == "ASCII" ||
         name == "US-ASCII";
}

// Charset names uchardet reports that ICU knows under another name.
std::string icu_name(const std::string& encoding) {
  static const struct {
    const char* detected;
    const char* icu;
  } aliases[] = {
      {"MAC-CENTRALEUROPE", "x-mac-centraleurroman"},
      {"MAC-CYRILLIC", "x-mac-cyrillic"},
      {"UHC", "windows-949"},
      {"EUC-TW", "x-euc-tw"},
      {"X-ISO-10646-UCS-4-3412", ""},
      {"X-ISO-10646-UCS-4-2143", ""},
  };
  std::string name = upper_ascii(encoding);
  for (const auto& alias : aliases) {
    if (name == alias.detected) return alias.icu;
  }
  return encoding;
}

struct converter_closer {
  void operator()(UConverter* c) const {
    if (c != nullptr) ucnv_close(c);
  }
};
using converter_ptr = std::unique_ptr<UConverter, converter_closer>;

converter_ptr open_converter(const std::string& encoding) {
  std::string name = icu_name(encoding);
  if (name.empty()) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  converter_ptr converter(ucnv_open(name.c_str(), &status));
  if (U_FAILURE(status)) return nullptr;
  status = U_ZERO_ERROR;
  ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr,
                      nullptr, nullptr, &status);
  if (U_FAILURE(status)) return nullptr;
  return converter;
}

// Splits decoded UTF-8 text, fed in chunks, into lines. LF, CR LF and a lone
// CR each end a line; a line is passed on without its line end. A byte-order
// mark at the very start is dropped.
class line_splitter {
 public:
  explicit line_splitter(
      const std::function<bool(size_t, std::string_view)>& on_line)
      : on_line_(on_line) {}

  // Feeds the next piece of text; false when the consumer asked to stop.
  bool feed(const char* data, size_t size) {
    if (at_start_ && size > 0) {
      at_start_ = false;
      if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        data += 3;
        size -= 3;
      }
    }
    const char* end = data + size;
    const char* p = data;
    if (after_cr_ && p < end) {
      after_cr_ = false;
      if (*p == '\n') ++p;
    }
    while (p < end) {
      const char* stop = find_line_end(p, end);
      if (stop == end) {
        pending_.append(p, static_cast<size_t>(end - p));
        break;
      }
      bool go_on;
      if (pending_.empty()) {
        go_on = emit(std::string_view(p, static_cast<size_t>(stop - p)));
      } else {
        pending_.append(p, static_cast<size_t>(stop - p));
        go_on = emit(pending_);
        pending_.clear();
      }
      if (!go_on) return false;
      p = stop + 1;
      if (*stop == '\r') {
        if (p == end) {
          after_cr_ = true;
        } else if (*p == '\n') {
          ++p;
        }
      }
    }
    return true;
  }

  // Ends the text: a last line without a line end is passed on.
  bool finish() {
    if (pending_.empty()) return true;
    bool go_on = emit(pending_);
    pending_.clear();
    return go_on;
  }

  // The number of the line now being read (the lines passed on, plus one).
  size_t current_line() const { return lines_ + 1; }

 private:
  static const char* find_line_end(const char* p, const char* end) {
    for (; p < end; ++p) {
      if (*p == '\n' || *p == '\r') return p;
    }
    return end;
  }

  bool emit(std::string_view line) {
    ++lines_;
    return on_line_(lines_, line);
  }

  const std::function<bool(size_t, std::string_view)>& on_line_;
  std::string pending_;
  size_t lines_ = 0;
  bool at_start_ = true;
  bool after_cr_ = false;
};

enum class utf8_scan { valid, incomplete, invalid };

// Checks UTF-8 from `data`; sets `*valid_end` to the end of the longest
// valid prefix. Overlong forms, surrogates and code points above U+10FFFF
// are invalid. `incomplete` means the text ends inside a sequence.
utf8_scan scan_utf8(const unsigned char* data, size_t size, size_t* valid_end) {
  size_t i = 0;
  while (i < size) {
    // Eight ASCII bytes at a time.
    while (i + 8 <= size) {
      uint64_t word;
      std::memcpy(&word, data + i, 8);
      if (word & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= size) break;
    unsigned char c = data[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t length;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      *valid_end = i;
      return utf8_scan::invalid;
    }
    for (size_t k = 1; k < length; ++k) {
      if (i + k >= size) {
        *valid_end = i;
        return utf8_scan::incomplete;
      }
      unsigned char next = data[i + k];
      unsigned char lo = k == 1 ? low : 0x80;
      unsigned char hi = k == 1 ? high : 0xBF;
      if (next < lo || next > hi) {
        *valid_end = i;
        return utf8_scan::invalid;
      }
    }
    i += length;
  }
  *valid_end = size;
  return utf8_scan::valid;
}

std::string invalid_bytes_message(const std::string& path, size_t line,
                                  const std::string& encoding) {
  return path + ", " + std::to_string(line) +
         ". sor: a bájtok nem érvényesek a(z) " +
         (encoding.empty() ? std::string("UTF-8") : encoding) +
         " kódolásban";
}

bool visit_utf8_lines(std::FILE* file, const std::string& path,
                      const std::string& encoding, line_splitter& splitter,
                      std::string* err) {
  std::vector<char> buffer(chunk_size + 4);
  size_t carried = 0;
  for (;;) {
    size_t got = 0;
    if (!read_chunk(file, path, buffer.data() + carried, chunk_size, &got,
                    err)) {
      return false;
    }
    size_t size = carried + got;
    bool at_end = got == 0;
    size_t valid_end = 0;
    utf8_scan scan = scan_utf8(
        reinterpret_cast<const unsigned char*>(buffer.data()), size,
        &valid_end);
    if (!splitter.feed(buffer.data(), valid_end)) return true;
    if (scan == utf8_scan::invalid ||
        (scan == utf8_scan::incomplete && at_end)) {
      *err = invalid_bytes_message(path, splitter.current_line(), encoding);
      return false;
    }
    carried = size - valid_end;
    std::memmove(buffer.data(), buffer.data() + valid_end, carried);
    if (at_end) return splitter.finish(), true;
  }
}

// Appends UTF-16 text as UTF-8. ICU hands over only well-formed text here:
// the converter stops on anything it cannot decode.
void append_utf8(const UChar* text, int32_t length, std::string* out) {
  int32_t i = 0;
  while (i < length) {
    UChar32 c;
    U16_NEXT(text, i, length, c);
    char bytes[4];
    int32_t n = 0;
    U8_APPEND_UNSAFE(bytes, n, c);
    out->append(bytes, static_cast<size_t>(n));
  }
}

bool visit_converted_lines(std::FILE* file, const std::string& path,
                           const std::string& encoding,
                           UConverter* converter, line_splitter& splitter,
                           std::string* err) {
  std::vector<char> input(chunk_size);
  std::vector<UChar> decoded(chunk_size);
  std::string utf8;
  for (;;) {
    size_t got = 0;
    if (!read_chunk(file, path, input.data(), input.size(), &got, err)) {
      return false;
    }
    bool at_end = got == 0;
    const char* source = input.data();
    const char* source_end = input.data() + got;
    for (;;) {
      UChar* target = decoded.data();
      UErrorCode status = U_ZERO_ERROR;
      ucnv_toUnicode(converter, &target, decoded.data() + decoded.size(),
                     &source, source_end, nullptr, at_end, &status);
      utf8.clear();
      append_utf8(decoded.data(), static_cast<int32_t>(target - decoded.data()),
                  &utf8);
      if (!splitter.feed(utf8.data(), utf8.size())) return true;
      if (status == U_BUFFER_OVERFLOW_ERROR) continue;
      if (U_FAILURE(status)) {
        *err = invalid_bytes_message(path, splitter.current_line(), encoding);
        return false;
      }
      break;
    }
    if (at_end) return splitter.finish(), true;
  }
}

void split_at_tabs(std::string_view line, std::vector<std::string_view>* out) {
  out->clear();
  size_t start = 0;
  for (;;) {
    const void* tab = std::memchr(line.data() + start, '\t', line.size() - start);
    if (tab == nullptr) {
      out->push_back(line.substr(start));
      return;
    }
    size_t at = static_cast<size_t>(static_cast<const char*>(tab) - line.data());
    out->push_back(line.substr(start, at - start));
    start = at + 1;
  }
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

size_t code_point_count(std::string_view text) {
  size_t count = 0;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

bool detect_encoding(const std::string& path, std::string* encoding,
                     std::string* err) {
  file_ptr file;
  if (!open_for_reading(path, &file, err)) return false;
  uchardet_t detector = uchardet_new();
  std::vector<char> buffer(chunk_size);
  // Bytes 0x80-0x9F decide between an ISO-8859 and a Windows code page.
  bool c1_bytes = false;
  bool ok = true;
  for (;;) {
    size_t got = 0;
    if (!read_chunk(file.get(), path, buffer.data(), buffer.size(), &got,
                    err)) {
      ok = false;
      break;
    }
    if (got == 0) break;
    // One line at a time: each piece ends just after a line feed.
    const char* p = buffer.data();
    const char* end = p + got;
    while (p < end) {
      const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
      const char* piece_end = lf ? static_cast<const char*>(lf) + 1 : end;
      uchardet_handle_data(detector, p, static_cast<size_t>(piece_end - p));
      p = piece_end;
    }
    if (!c1_bytes) {
      c1_bytes = std::any_of(static_cast<const char*>(buffer.data()), end, [](char c) {
        unsigned char b = static_cast<unsigned char>(c);
        return b >= 0x80 && b <= 0x9F;
      });
    }
  }
  if (ok) {
    uchardet_data_end(detector);
    std::string name = uchardet_get_charset(detector);
    std::string upper = upper_ascii(name);
    if (c1_bytes && upper == "ISO-8859-2") name = "WINDOWS-1250";
    if (c1_bytes && upper == "ISO-8859-1") name = "WINDOWS-1252";
    *encoding = name;
  }
  uchardet_delete(detector);
  return ok;
}

bool encoding_supported(const std::string& encoding) {
  return is_utf8_name(encoding) || open_converter(encoding) != nullptr;
}

bool visit_lines(const std::string& path, const std::string& encoding,
                 const std::function<bool(size_t, std::string_view)>& on_line,
                 std::string* err) {
  converter_ptr converter;
  if (!is_utf8_name(encoding)) {
    converter = open_converter(encoding);
    if (!converter) {
      *err = path + ": ismeretlen karakterkódolás (" + encoding + ")";
      return false;
    }
  }
  file_ptr file;
  if (!open_for_reading(path, &file, err)) return false;
  line_splitter splitter(on_line);
  if (converter) {
    return visit_converted_lines(file.get(), path, encoding, converter.get(),
                                 splitter, err);
  }
  return visit_utf8_lines(file.get(), path, encoding, splitter, err);
}

bool visit_source_table(const std::string& path, const std::string& encoding,
                        table_visitor& visitor, std::string* err) {
  std::vector<std::string_view> values;
  size_t field_count = 0;
  bool have_header = false;
  auto on_line = [&](size_t, std::string_view line) {
    if (!have_header) {
      have_header = true;
      split_at_tabs(trim_line(line), &values);
      field_count = values.size();
      visitor.header(values);
      return true;
    }
    if (line.empty() || is_blank_line(line)) return true;
    split_at_tabs(trim_line(line), &values);
    while (values.size() < field_count) values.push_back(filler_value);
    visitor.record(values);
    return true;
  };
  if (!visit_lines(path, encoding, on_line, err)) return false;
  if (!have_header) {
    values.assign(1, std::string_view());
    visitor.header(values);
  }
  return true;
}

bool read_source_table(const std::string& path, source_table* table,
                       std::string* err) {
  struct collector : table_visitor {
    source_table* table;
    void header(const std::vector<std::string_view>& mezok) override {
      table->mezok.assign(mezok.begin(), mezok.end());
    }
    void record(const std::vector<std::string_view>& values) override {
      table->adatok.emplace_back(values.begin(), values.end());
    }
  } sink;
  *table = source_table();
  sink.table = table;
  std::string encoding;
  if (!detect_encoding(path, &encoding, err)) return false;
  return visit_source_table(path, encoding, sink, err);
}

}  // namespace vornal
