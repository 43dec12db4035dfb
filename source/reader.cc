#include "source/reader.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>
#include <uchardet.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Bit i set for each of the `n` (at most 64) bytes from `p` that the line
// scanner must look at one by one: tab, LF, CR and, when `high`, bytes from
// 0x80.
uint64_t special_bytes(const unsigned char* p, size_t n, bool high) {
  uint64_t mask = 0;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = p[i];
    if (c == '\t' || c == '\n' || c == '\r' || (high && c >= 0x80)) {
      mask |= uint64_t{1} << i;
    }
  }
  return mask;
}

#if defined(__SSE2__)
// Classifies the 64 bytes from `p` at once: sets `*tabs` and `*line_ends`
// (LF and CR) and returns true when no other byte needs a look. With
// `check`, that is when the block holds only ASCII and valid two-byte
// sequences (the accented letters of Latin scripts); `*carry` is 1 when the
// byte before the block was a lead byte whose continuation must come first,
// and is updated for the next block. Without `check` (text decoded by ICU,
// valid by construction) it is always so.
bool classify_block(const unsigned char* p, bool check, uint64_t* tabs,
                    uint64_t* line_ends, uint64_t* carry, bool* non_ascii) {
  uint64_t tab = 0, eol = 0, high = 0, lead = 0, other = 0;
  for (int k = 0; k < 4; ++k) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    __m128i t = _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'));
    __m128i e = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')),
                             _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
    int shift = 16 * k;
    tab |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(t))} << shift;
    eol |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(e))} << shift;
    if (!check) continue;
    // As signed bytes: 0xC2..0xDF is -62..-33, 0xE0 and above -32..-1, and
    // 0xC0, 0xC1 (overlong leads) -64, -63.
    __m128i l = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(-63)),
                              _mm_cmplt_epi8(v, _mm_set1_epi8(-32)));
    __m128i o = _mm_or_si128(
        _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(-33)),
                      _mm_cmplt_epi8(v, _mm_setzero_si128())),
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(-64)),
                     _mm_cmpeq_epi8(v, _mm_set1_epi8(-63))));
    high |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(v))} << shift;
    lead |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(l))} << shift;
    other |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(o))} << shift;
  }
  if (check) {
    uint64_t continuation = high & ~lead & ~other;
    if (other != 0 || continuation != ((lead << 1) | *carry)) return false;
    *carry = lead >> 63;
    *non_ascii |= high != 0;
  }
  *tabs = tab;
  *line_ends = eol;
  return true;
}
#endif

// The length of a valid UTF-8 sequence starting with the lead byte `c` at
// `p`, 0 when it is not valid, or -1 when `end` cuts it short. Overlong
// forms, surrogates and code points above U+10FFFF are not valid.
int utf8_sequence(const unsigned char* p, const unsigned char* end) {
  unsigned char c = *p;
  int length;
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
    return 0;
  }
  for (int k = 1; k < length; ++k) {
    if (p + k >= end) return -1;
    unsigned char next = p[k];
    if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

std::string invalid_bytes_message(const std::string& path, size_t line,
                                  const std::string& encoding) {
  return path + ", " + std::to_string(line) +
         ". sor: a bájtok nem érvényesek a(z) " +
         (encoding.empty() ? std::string("UTF-8") : encoding) +
         " kódolásban";
}

}  // namespace

line_source::~line_source() {
  if (file_ != nullptr) std::fclose(file_);
  if (converter_ != nullptr) ucnv_close(converter_);
  if (utf8_ != nullptr) ucnv_close(utf8_);
}

bool line_source::open(const std::string& path, const std::string& encoding,
                       std::string* err) {
  path_ = path;
  encoding_ = encoding;
  if (!is_utf8_name(encoding)) {
    converter_ = open_converter(encoding).release();
    UErrorCode status = U_ZERO_ERROR;
    if (converter_ != nullptr) utf8_ = ucnv_open("UTF-8", &status);
    if (converter_ == nullptr || U_FAILURE(status)) {
      *err = path + ": ismeretlen karakterkódolás (" + encoding + ")";
      return false;
    }
    pivot_.resize(1 << 14);
  }
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) {
    *err = path + ": nem olvasható (" + system_reason(errno) + ")";
    return false;
  }
  text_.resize(chunk_size);
  return true;
}

void line_source::fail(std::string* err) {
  bad_bytes_ = true;
  *err = invalid_bytes_message(path_, number_ + 1, encoding_);
}

bool line_source::drain(std::string* err) {
  std::vector<char> buffer(chunk_size);
  while (!end_of_file_) {
    size_t got = 0;
    if (!read_chunk(file_, path_, buffer.data(), buffer.size(), &got, err)) return false;
    if (detector_ != nullptr) detector_->feed(buffer.data(), got);
    end_of_file_ = got == 0;
  }
  return true;
}

// Moves the unfinished line to the front of the buffer and appends the next
// piece of the file, decoded. Grows the buffer only for a line longer than
// it.
bool line_source::fill(std::string* err) {
  size_t keep = size_ - start_;
  std::memmove(text_.data(), text_.data() + start_, keep);
  scanned_ -= start_;
  start_ = 0;
  size_ = keep;
  if (text_.size() - size_ < chunk_size / 2) text_.resize(text_.size() * 2);
  if (converter_ == nullptr) {
    size_t got = 0;
    if (!read_chunk(file_, path_, text_.data() + size_, text_.size() - size_,
                    &got, err)) {
      return false;
    }
    if (detector_ != nullptr) detector_->feed(text_.data() + size_, got);
    size_ += got;
    end_of_file_ = got == 0;
    return true;
  }
  raw_.resize(chunk_size / 4);
  size_t got = 0;
  if (!read_chunk(file_, path_, raw_.data(), raw_.size(), &got, err)) {
    return false;
  }
  end_of_file_ = got == 0;
  // Straight into UTF-8 in the free part of the buffer, through a pivot
  // that keeps its state from one read to the next.
  const char* source = raw_.data();
  const char* source_end = raw_.data() + got;
  UChar* pivot = pivot_.data();
  UChar* pivot_source = pivot + pivot_start_;
  UChar* pivot_target = pivot + pivot_end_;
  UErrorCode status;
  for (;;) {
    status = U_ZERO_ERROR;
    char* target = text_.data() + size_;
    ucnv_convertEx(utf8_, converter_, &target, text_.data() + text_.size(), &source,
                   source_end, pivot, &pivot_source, &pivot_target,
                   pivot + pivot_.size(), pivot_reset_, end_of_file_, &status);
    pivot_reset_ = false;
    size_ = static_cast<size_t>(target - text_.data());
    if (status != U_BUFFER_OVERFLOW_ERROR) break;
    text_.resize(text_.size() * 2);
  }
  pivot_start_ = static_cast<size_t>(pivot_source - pivot);
  pivot_end_ = static_cast<size_t>(pivot_target - pivot);
  if (U_FAILURE(status)) {
    // The text before the fault is still read line by line: the fault is
    // reported with the number of the line it is in.
    decode_error_ = true;
  }
  return true;
}

line_source::scan_stop line_source::scan(const unsigned char* begin,
                                         const unsigned char** at,
                                         const unsigned char* end) {
  const unsigned char* p = *at;
  bool check = converter_ == nullptr;
  uint64_t carry = 0;  // the block before ended with a two-byte lead
  scan_stop stop = scan_stop::need_more;
  while (p < end) {
    size_t n = std::min<size_t>(64, static_cast<size_t>(end - p));
#if defined(__SSE2__)
    uint64_t tabs, line_ends;
    if (n == 64 && classify_block(p, check, &tabs, &line_ends, &carry, &non_ascii_)) {
      uint64_t first_end = line_ends & (~line_ends + 1);
      if (first_end != 0) tabs &= first_end - 1;
      for (; tabs != 0; tabs &= tabs - 1) {
        tabs_.push_back(static_cast<uint32_t>(p + __builtin_ctzll(tabs) - begin));
      }
      if (first_end != 0) {
        p += __builtin_ctzll(line_ends);
        stop = scan_stop::line_end;
        break;
      }
      p += 64;
      continue;
    }
#endif
    if (carry != 0) {
      // Look at the pending lead byte again, with its sequence.
      --p;
      carry = 0;
      n = std::min<size_t>(64, static_cast<size_t>(end - p));
    }
    // One byte at a time where the block holds more than the fast path
    // knows.
    uint64_t mask = special_bytes(p, n, check);
    const unsigned char* next_block = p + n;
    while (mask != 0) {
      const unsigned char* q = p + __builtin_ctzll(mask);
      unsigned char c = *q;
      if (c == '\t') {
        tabs_.push_back(static_cast<uint32_t>(q - begin));
        mask &= mask - 1;
        continue;
      }
      if (c == '\n' || c == '\r') {
        *at = q;
        return scan_stop::line_end;
      }
      int length = c >= 0xC2 && c <= 0xDF && q + 1 < end && (q[1] & 0xC0) == 0x80
                       ? 2
                       : utf8_sequence(q, end);
      if (length < 0 && !end_of_file_) {  // cut short by the buffer's end
        *at = q;
        return scan_stop::need_more;
      }
      if (length <= 0) {
        *at = q;
        return scan_stop::bad_bytes;
      }
      non_ascii_ = true;
      const unsigned char* after = q + length;
      if (after >= next_block) {
        next_block = after;
        break;
      }
      mask &= ~((uint64_t{1} << (after - p)) - 1);
    }
    p = next_block;
  }
  // A lead byte at the end waits for its continuation byte.
  *at = stop == scan_stop::need_more ? std::min(p, end) - carry : p;
  return stop;
}

bool line_source::next(std::string* err) {
  for (;;) {
    if (at_start_ && size_ - start_ >= 3) {
      at_start_ = false;
      if (std::memcmp(text_.data() + start_, "\xEF\xBB\xBF", 3) == 0) {
        start_ += 3;
        scanned_ = start_;
      }
    }
    const unsigned char* base = reinterpret_cast<const unsigned char*>(text_.data());
    const unsigned char* begin = base + start_;
    const unsigned char* p = base + scanned_;
    const unsigned char* end = base + size_;
    if (scanned_ == start_) tabs_.clear();
    scan_stop stop = scan(begin, &p, end);
    if (stop == scan_stop::bad_bytes) {
      fail(err);
      return false;
    }
    // A CR at the buffer's end may be the first half of a CR LF.
    if (stop == scan_stop::line_end && !(*p == '\r' && p + 1 == end && !end_of_file_)) {
      line_ = std::string_view(reinterpret_cast<const char*>(begin),
                               static_cast<size_t>(p - begin));
      unsigned char c = *p++;
      if (c == '\r' && p < end && *p == '\n') ++p;
      start_ = scanned_ = static_cast<size_t>(p - base);
      ++number_;
      return true;
    }
    scanned_ = static_cast<size_t>(p - base);
    if (end_of_file_ || decode_error_) {
      if (decode_error_) {
        fail(err);
        return false;
      }
      if (start_ == size_) return false;
      // The last line, without a line end.
      line_ = std::string_view(text_.data() + start_, size_ - start_);
      start_ = scanned_ = size_;
      ++number_;
      return true;
    }
    if (!fill(err)) return false;
    if (at_start_ && end_of_file_ && size_ < 3) at_start_ = false;
  }
}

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

charset_detector::charset_detector() : detector_(uchardet_new()) {}

charset_detector::~charset_detector() {
  uchardet_delete(detector_);
}

void charset_detector::feed(const char* data, size_t size) {
  const char* p = data;
  const char* end = data + size;
  if (!piece_.empty()) {
    // First the line that the previous read cut, as a piece of its own.
    const void* lf = std::memchr(p, '\n', size);
    if (lf == nullptr) {
      piece_.append(p, size);
      return;
    }
    const char* piece_end = static_cast<const char*>(lf) + 1;
    piece_.append(p, static_cast<size_t>(piece_end - p));
    uchardet_handle_data(detector_, piece_.data(), piece_.size());
    piece_.clear();
    p = piece_end;
  }
  // Then the whole lines of the read, in pieces of up to 64 KiB (uchardet
  // allocates a copy of every piece; larger ones cost more).
  constexpr size_t piece_size = 1 << 16;
  while (p < end) {
    size_t span = std::min(piece_size, static_cast<size_t>(end - p));
    const void* last_lf = memrchr(p, '\n', span);
    if (last_lf == nullptr) last_lf = std::memchr(p + span, '\n', static_cast<size_t>(end - p) - span);
    if (last_lf == nullptr) break;
    const char* piece_end = static_cast<const char*>(last_lf) + 1;
    uchardet_handle_data(detector_, p, static_cast<size_t>(piece_end - p));
    p = piece_end;
  }
  piece_.append(p, static_cast<size_t>(end - p));
}

bool charset_detector::finish(const std::string& path, std::string* encoding,
                              std::string* err) {
  if (!piece_.empty()) uchardet_handle_data(detector_, piece_.data(), piece_.size());
  piece_.clear();
  uchardet_data_end(detector_);
  std::string name = uchardet_get_charset(detector_);
  std::string upper = upper_ascii(name);
  if (upper == "ISO-8859-2" || upper == "ISO-8859-1") {
    file_ptr file;
    if (!open_for_reading(path, &file, err)) return false;
    std::vector<char> buffer(chunk_size);
    size_t got = 0;
    bool c1_bytes = false;
    while (!c1_bytes && read_chunk(file.get(), path, buffer.data(), buffer.size(), &got, err) &&
           got > 0) {
      c1_bytes = std::any_of(buffer.data(), buffer.data() + got, [](char c) {
        unsigned char b = static_cast<unsigned char>(c);
        return b >= 0x80 && b <= 0x9F;
      });
    }
    if (!err->empty()) return false;
    if (c1_bytes) name = upper == "ISO-8859-2" ? "WINDOWS-1250" : "WINDOWS-1252";
  }
  *encoding = name;
  return true;
}

bool detect_encoding(const std::string& path, std::string* encoding,
                     std::string* err) {
  file_ptr file;
  if (!open_for_reading(path, &file, err)) return false;
  charset_detector detector;
  std::vector<char> buffer(chunk_size);
  err->clear();
  for (;;) {
    size_t got = 0;
    if (!read_chunk(file.get(), path, buffer.data(), buffer.size(), &got, err)) {
      return false;
    }
    if (got == 0) break;
    detector.feed(buffer.data(), got);
  }
  return detector.finish(path, encoding, err);
}

bool encoding_supported(const std::string& encoding) {
  return is_utf8_name(encoding) || open_converter(encoding) != nullptr;
}

bool visit_lines(const std::string& path, const std::string& encoding,
                 const std::function<bool(size_t, std::string_view)>& on_line,
                 std::string* err) {
  line_source lines;
  if (!lines.open(path, encoding, err)) return false;
  err->clear();
  while (lines.next(err)) {
    if (!on_line(lines.number(), lines.line())) return true;
  }
  return err->empty();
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
    visitor.record(values);
  }
  if (!err->empty()) return false;
  if (!have_header) {
    values.assign(1, std::string_view());
    visitor.header(values);
  }
  return true;
}

bool read_detected_table(const std::string& path, std::string* encoding,
                         table_visitor& visitor, std::string* err) {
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
  if (!detector.finish(path, encoding, err)) return false;
  if (complete && is_utf8_name(*encoding)) return true;
  // A file that is valid UTF-8 throughout and holds characters beyond ASCII
  // is UTF-8: text in a legacy code page almost never is, and the detector
  // may still name one for a file with few accented letters.
  if (complete && read_as_utf8_non_ascii) {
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
    void record(const std::vector<std::string_view>& values) override {
      table->adatok.emplace_back(values.begin(), values.end());
    }
  } sink;
  *table = source_table();
  sink.table = table;
  std::string encoding;
  return read_detected_table(path, &encoding, sink, err);
}

}  // namespace vornal
