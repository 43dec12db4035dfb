#include "source/line_source.h"

#include <unicode/ucnv.h>
#include <unicode/utf8.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "source/raw_file.h"
#include "util/file.h"
#include "util/text.h"

namespace vornal {

namespace {

#if defined(__SSE2__)
// Classifies the 64 bytes from `p` at once: sets `*tabs` and `*line_ends`
// (LF and CR) and returns true when no other byte needs a look. With
// `check`, that is when the block holds only ASCII and valid two-byte
// sequences (the accented letters of Latin scripts); `*carry` is 1 when the
// byte before the block was a lead byte whose continuation must come first,
// and is updated for the next block. `*non_ascii` tells whether the block
// ends a whole character beyond ASCII. Without `check` (text decoded by
// ICU, valid by construction) it is always so.
__attribute__((always_inline)) inline bool classify_block(
    const unsigned char* p, bool check, uint64_t* tabs, uint64_t* line_ends, uint64_t* carry,
    bool* non_ascii) {
  uint64_t tab = 0, eol = 0, high = 0;
  __m128i v[4];
  for (int k = 0; k < 4; ++k) {
    v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    __m128i t = _mm_cmpeq_epi8(v[k], _mm_set1_epi8('\t'));
    __m128i e = _mm_or_si128(_mm_cmpeq_epi8(v[k], _mm_set1_epi8('\n')),
                             _mm_cmpeq_epi8(v[k], _mm_set1_epi8('\r')));
    int shift = 16 * k;
    tab |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(t))} << shift;
    eol |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(e))} << shift;
    high |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(v[k]))} << shift;
  }
  *tabs = tab;
  *line_ends = eol;
  if (!check) return true;
  if (high == 0) return *carry == 0;  // ASCII: nothing may be pending
  // As signed bytes, continuation bytes 0x80..0xBF are -128..-65 and the
  // leads of two-byte sequences 0xC2..0xDF are -62..-33. Any other byte
  // from 0x80 (a lead of a longer sequence, an overlong lead 0xC0, 0xC1,
  // or 0xF5 and above) needs a look of its own.
  uint64_t lead = 0, continuation = 0;
  for (int k = 0; k < 4; ++k) {
    __m128i l = _mm_and_si128(_mm_cmpgt_epi8(v[k], _mm_set1_epi8(-63)),
                              _mm_cmplt_epi8(v[k], _mm_set1_epi8(-32)));
    __m128i c = _mm_cmplt_epi8(v[k], _mm_set1_epi8(-64));
    int shift = 16 * k;
    lead |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(l))} << shift;
    continuation |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(c))} << shift;
  }
  if (high != (lead | continuation) || continuation != ((lead << 1) | *carry)) return false;
  *carry = lead >> 63;
  // Only a whole character counts: a lead byte that ends the block is
  // checked with the next one, which may not continue it.
  *non_ascii = continuation != 0;
  return true;
}
#endif

// The length of a valid UTF-8 sequence starting with the lead byte `c` at
// `p`, 0 when it is not valid, or -1 when `end` cuts it short. Overlong
// forms, surrogates and code points above U+10FFFF are not valid.
int utf8_sequence(const unsigned char* p, const unsigned char* end) {
  utf8_lead lead = utf8_lead_of(*p);
  if (lead.continuations == 0) return 0;
  int length = lead.continuations + 1;
  for (int k = 1; k < length; ++k) {
    if (p + k >= end) return -1;
    unsigned char next = p[k];
    if (next < (k == 1 ? lead.low : 0x80) || next > (k == 1 ? lead.high : 0xBF)) return 0;
  }
  return length;
}

// Where the last whole line of the `size` bytes at `text` ends, just after
// its line end; 0 when there is none. Only the bytes from `from` on are
// looked at: those before hold no line end. A CR at the very end may be the
// first half of a CR LF and ends a line only at the end of the file.
size_t after_last_line_end(const char* text, size_t from, size_t size, bool end_of_file) {
  for (size_t i = size; i > from; --i) {
    char c = text[i - 1];
    if (c == '\n' || (c == '\r' && (i < size || end_of_file))) return i;
  }
  return 0;
}

// The UTF-8 bytes of each character of `table`; `*ascii_same` tells
// whether it reads every ASCII byte as itself.
utf8_chars utf8_of(const byte_table& table, bool* ascii_same) {
  utf8_chars chars{};
  *ascii_same = true;
  for (size_t b = 0; b < 0x100; ++b) {
    char32_t c = table[b];
    *ascii_same &= b >= 0x80 || c == b;
    std::array<unsigned char, 4>& bytes = chars[b];
    if (c == undefined_byte) continue;  // length 0
    if (c < 0x80) {
      bytes = {static_cast<unsigned char>(c), 0, 0, 1};
    } else if (c < 0x800) {
      bytes = {static_cast<unsigned char>(0xC0 | (c >> 6)),
               static_cast<unsigned char>(0x80 | (c & 0x3F)), 0, 2};
    } else {
      bytes = {static_cast<unsigned char>(0xE0 | (c >> 12)),
               static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F)),
               static_cast<unsigned char>(0x80 | (c & 0x3F)), 3};
    }
  }
  return chars;
}

// Writes the UTF-8 text of the `size` bytes from `in` to `out`, which has
// room for 3 bytes per byte and one more, up to the first byte `chars` has
// no character for (its length 0); sets `*decoded` to the bytes decoded and
// returns the text's length. Where the table reads ASCII as ASCII
// (`ascii_same`), runs of it are copied eight bytes at a time.
size_t decode_bytes(const utf8_chars& chars, bool ascii_same, const char* in, size_t size,
                    char* out, size_t* decoded) {
  char* o = out;
  size_t i = 0;
  while (i < size) {
    if (ascii_same && size - i >= 8) {
      uint64_t word;
      std::memcpy(&word, in + i, 8);
      if ((word & 0x8080808080808080ULL) == 0) {
        std::memcpy(o, in + i, 8);
        o += 8;
        i += 8;
        continue;
      }
    }
    const std::array<unsigned char, 4>& c = chars[static_cast<unsigned char>(in[i])];
    if (c[3] == 0) break;
    std::memcpy(o, c.data(), 4);  // the fourth byte is written over next
    o += c[3];
    ++i;
  }
  *decoded = i;
  return static_cast<size_t>(o - out);
}

}  // namespace

namespace {

// Where the first quote, CR or LF (and tab, with `tabs`) of the text from
// `from` up to `size` is; `size` when there is none.
size_t next_quote_or_end(const char* text, size_t from, size_t size, bool tabs) {
  size_t i = from;
#if defined(__SSE2__)
  const __m128i tab = _mm_set1_epi8(tabs ? '\t' : '"');
  for (; i + 16 <= size; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    __m128i hit = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, tab)),
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')),
                     _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
    if (int bits = _mm_movemask_epi8(hit)) return i + static_cast<size_t>(__builtin_ctz(bits));
  }
#endif
  for (; i < size; ++i) {
    char c = text[i];
    if (c == '"' || c == '\n' || c == '\r' || (tabs && c == '\t')) return i;
  }
  return size;
}

}  // namespace

quoted_field read_quoted_field(std::string_view text, size_t open, char separator,
                               bool at_end) {
  quoted_field field;
  bool line_end = false, doubled = false;
  size_t limit = std::min(text.size(), open + longest_quoted_field);
  for (size_t i = open + 1; i < limit; ++i) {
    // Most bytes are none of those that count.
    i = next_quote_or_end(text.data(), i, limit, separator == '\t');
    if (i == limit) break;
    char c = text[i];
    if (c == '"') {
      if (i + 1 == text.size()) {
        if (!at_end) field.kind = quoted_field::undecided;
        if (!at_end) return field;
        return {quoted_field::closed, i + 1, line_end, doubled};
      }
      char next = text[i + 1];
      if (next == '"') {
        doubled = true;
        ++i;
        continue;
      }
      if (next == separator || next == '\n' || next == '\r') {
        return {quoted_field::closed, i + 1, line_end, doubled};
      }
      return field;
    }
    if (c == '\t' && separator == '\t') return field;
    if (c == '\n' || c == '\r') line_end = true;
  }
  // No close: too long, or the rest is not read yet.
  if (!at_end && limit == text.size() && open + longest_quoted_field > text.size()) {
    field.kind = quoted_field::undecided;
  }
  return field;
}

char separator_of_line(std::string_view line) {
  if (line.find('\t') != std::string_view::npos) return '\t';
  if (line.find(';') != std::string_view::npos) return ';';
  return line.find(',') != std::string_view::npos ? ',' : '\t';
}

bool commas_agree(std::string_view text, size_t start, bool at_end) {
  size_t expected = 0, fields = 1;
  bool empty = true;  // the record so far is an empty line
  size_t i = start;
  while (i < text.size()) {
    size_t after = std::string_view::npos;  // the end of the field at `i`
    if (text[i] == '"') {
      quoted_field field = read_quoted_field(text, i, ',', at_end);
      if (field.kind == quoted_field::undecided) return true;
      if (field.kind == quoted_field::closed) after = field.end;
    }
    if (after == std::string_view::npos) {
      after = text.find_first_of(",\r\n", i);
      if (after == std::string_view::npos) {
        if (!at_end) return true;  // cut short
        after = text.size();
      }
    }
    if (after > i) empty = false;
    i = after;
    if (i < text.size() && text[i] == ',') {
      ++fields;
      ++i;
      continue;
    }
    if (!(fields == 1 && empty)) {
      if (expected == 0) expected = fields;
      if (fields != expected) return false;
    }
    fields = 1;
    empty = true;
    if (i < text.size()) i += text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
  }
  return true;
}

std::string invalid_bytes_message(const std::string& path, size_t line,
                                  const std::string& encoding) {
  return path + ", " + std::to_string(line) +
         ". sor: a bájtok nem érvényesek a(z) " +
         (encoding.empty() ? std::string("UTF-8") : encoding) +
         " kódolásban";
}

line_source::~line_source() {
  if (file_ != nullptr) std::fclose(file_);
  if (converter_ != nullptr) ucnv_close(converter_);
  if (utf8_ != nullptr) ucnv_close(utf8_);
}

bool line_source::open(const std::string& path, const std::string& encoding,
                       size_t read_size, std::string* err) {
  read_size_ = std::max<size_t>(read_size, 8);
  path_ = path;
  encoding_ = encoding;
  if (!is_utf8_name(encoding) && (table_ = own_table(encoding)) == nullptr) {
    // A single-byte encoding is decoded through a table: far faster than
    // ICU's conversion by way of UTF-16, and the same characters.
    if (std::optional<byte_table> page = decoding_table(encoding)) {
      page_ = *page;
      table_ = &page_;
    }
  }
  if (table_ != nullptr) utf8_of_byte_ = utf8_of(*table_, &ascii_same_);
  if (!is_utf8_name(encoding) && table_ == nullptr) {
    converter_ = open_decoder(encoding);
    UErrorCode status = U_ZERO_ERROR;
    if (converter_ != nullptr) utf8_ = ucnv_open("UTF-8", &status);
    if (converter_ == nullptr || U_FAILURE(status)) {
      *err = path + ": ismeretlen karakterkódolás (" + encoding + ")";
      return false;
    }
    pivot_.resize(1 << 14);
  }
  file_ = open_file(path, "rb");
  if (file_ == nullptr) {
    *err = unreadable_message(path, errno);
    return false;
  }
  text_.resize(read_size_);
  return true;
}

bool line_source::next_part(text_part* part, std::string* err) {
  // One read for every part, more while no record ends in the text. `fill`
  // keeps the text at the buffer's front.
  // The text already looked at holds no record end (but a CR at its very
  // end, which may end a line once the next byte is known): it is not
  // looked at again, so a line of any length costs time in proportion.
  // Values in quotes that hold line ends are found on the way: a part never
  // ends inside one.
  size_t cut = 0;
  size_t looked_at = 0;
  scan_ = 0;
  spans_.clear();
  while (cut == 0 && !end_of_file_ && !decode_error_) {
    if (!fill(err)) return false;
    if (separator_ == 0 && !tell_separator(err)) return false;
    bool at_end = end_of_file_ || decode_error_;
    size_t known = scan_quotes(at_end);
    cut = last_record_end(looked_at, known, at_end || known < size_);
    if (known > 0) looked_at = known - 1;
  }
  // At the end, or before bytes that cannot be decoded, the part takes the
  // rest: the last line, which may lack its line end.
  if (end_of_file_ || decode_error_) cut = size_;
  if (cut == 0 && !decode_error_) return false;
  part->quoted_line_ends.clear();
  for (const quoted_span& span : spans_) {
    if (span.end > cut) break;
    for (size_t i = span.open; i < span.end; ++i) {
      if (text_[i] == '\n' || text_[i] == '\r') part->quoted_line_ends.push_back(i);
    }
  }
  // The part takes the buffer; the lines after it move to the part's old
  // buffer, which becomes this one.
  part->text.swap(text_);
  part->size = cut;
  part->first = at_start_;
  part->decode_error = decode_error_;
  size_t rest = size_ - cut;
  if (text_.size() < read_size_ + rest) {
    // Nothing in the part's old buffer is kept: one too small is replaced,
    // not grown by a copy, and with room for a longer rest next time.
    text_.clear();
    text_.resize(read_size_ + rest + read_size_ / 4);
  }
  std::memcpy(text_.data(), part->text.data() + cut, rest);
  size_ = rest;
  at_start_ = false;
  if (decode_error_) {
    decode_error_ = false;  // reported with the part
    end_of_file_ = true;
  }
  return true;
}

bool line_source::tell_separator(std::string* err) {
  // The text looked at holds no line end: a first line of any length
  // costs time in proportion.
  size_t end = 0;
  for (;;) {
    while (end < size_ && text_[end] != '\n' && text_[end] != '\r') ++end;
    if (end < size_ || end_of_file_ || decode_error_) break;
    if (!fill(err)) return false;
  }
  separator_ = separator_of_line(std::string_view(text_.data(), end));
  if (separator_ != ',') return true;
  // A comma in a first line without a tab or a semicolon may be text: the
  // file is separated by commas when its start agrees.
  while (size_ < comma_window && !end_of_file_ && !decode_error_) {
    if (!fill(err)) return false;
  }
  size_t start = size_ >= 3 && std::memcmp(text_.data(), "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
  bool whole = (end_of_file_ || decode_error_) && size_ <= comma_window;
  std::string_view window(text_.data(), std::min(size_, comma_window));
  if (!commas_agree(window, start, whole)) separator_ = '\t';
  return true;
}

size_t line_source::scan_quotes(bool at_end) {
  const char* text = text_.data();
  // A byte-order mark is no part of the first field.
  size_t start = at_start_ && size_ >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
  scan_ = std::max(scan_, start);
  if (separator_ == '\t') return scan_last_fields(at_end);
  while (scan_ < size_) {
    const void* quote = std::memchr(text + scan_, '"', size_ - scan_);
    if (quote == nullptr) {
      scan_ = size_;
      break;
    }
    size_t open = static_cast<size_t>(static_cast<const char*>(quote) - text);
    char before = open == 0 ? '\n' : text[open - 1];
    if (open != start && before != separator_ && before != '\n' && before != '\r') {
      scan_ = open + 1;  // a quote inside a value
      continue;
    }
    quoted_field field =
        read_quoted_field(std::string_view(text, size_), open, separator_, at_end);
    if (field.kind == quoted_field::undecided) return open;
    if (field.kind == quoted_field::not_quoted) {
      scan_ = open + 1;
      continue;
    }
    if (field.line_end) spans_.push_back({open, field.end});
    scan_ = field.end;
  }
  return size_;
}

size_t line_source::scan_last_fields(bool at_end) {
  const char* text = text_.data();
  while (scan_ < size_) {
    const void* quote = std::memchr(text + scan_, '"', size_ - scan_);
    if (quote == nullptr) {
      scan_ = size_;
      break;
    }
    size_t at = static_cast<size_t>(static_cast<const char*>(quote) - text);
    size_t line_end = at + first_line_end(text + at, size_ - at);  // of the quote's line
    if (line_end == size_ && !at_end) {
      // The line goes on beyond the text read: from its start on, nothing
      // is known yet.
      size_t line_start = at;
      while (line_start > scan_ && text[line_start - 1] != '\n' && text[line_start - 1] != '\r') {
        --line_start;
      }
      scan_ = line_start;
      return line_start;
    }
    // The line's last field, after its last tab.
    size_t field = line_end;
    while (field > scan_ && text[field - 1] != '\t' && text[field - 1] != '\n' &&
           text[field - 1] != '\r') {
      --field;
    }
    quoted_field value;
    if (field < size_ && text[field] == '"') {
      value = read_quoted_field(std::string_view(text, size_), field, '\t', at_end);
    }
    if (value.kind == quoted_field::undecided) {
      scan_ = field;
      return field;
    }
    if (value.kind == quoted_field::closed && value.line_end) {
      spans_.push_back({field, value.end});
      scan_ = value.end;
      continue;
    }
    scan_ = std::min(line_end + 1, size_);
  }
  return size_;
}

size_t line_source::last_record_end(size_t from, size_t limit, bool at_end) const {
  size_t span = spans_.size();
  for (;;) {
    size_t cut = after_last_line_end(text_.data(), from, limit, at_end);
    if (cut == 0) return 0;
    while (span > 0 && spans_[span - 1].open >= cut - 1) --span;
    if (span == 0 || spans_[span - 1].end <= cut - 1) return cut;
    // A line end inside quotes: the record began before them.
    limit = spans_[span - 1].open;
    at_end = true;  // the byte after `limit`, the quote, is known
    --span;
  }
}

bool line_source::read_raw(char* buffer, size_t size, size_t* got, std::string* err) {
  if (!read_chunk(file_, path_, buffer, size, got, err)) return false;
  if (detector_ != nullptr) detector_->feed(buffer, *got);
  hasher_.add(buffer, *got);
  raw_end_ = *got == 0;
  if (expecting_ && (*got == 0 ? hasher_.fingerprint() != expected_
                               : hasher_.fingerprint().size > expected_.size)) {
    *err = changed_file_message(path_);
    return false;
  }
  return true;
}

bool line_source::drain(std::string* err) {
  std::vector<char> buffer(read_size_);
  while (!raw_end_) {
    size_t got = 0;
    if (!read_raw(buffer.data(), buffer.size(), &got, err)) return false;
  }
  end_of_file_ = true;
  return true;
}

bool line_source::fill(std::string* err) {
  if (text_.size() - size_ < read_size_ / 2) text_.resize(text_.size() * 2);
  if (table_ != nullptr) {
    // Every byte has a character: straight into UTF-8, up to 3 bytes each.
    raw_.resize(std::max<size_t>(read_size_ / 4, 4));
    size_t got = 0;
    if (!read_raw(raw_.data(), raw_.size(), &got, err)) return false;
    end_of_file_ = got == 0;
    if (text_.size() - size_ < 3 * got + 1) text_.resize(size_ + 3 * got + 1);
    size_t decoded = 0;
    size_ += decode_bytes(utf8_of_byte_, ascii_same_, raw_.data(), got, text_.data() + size_,
                          &decoded);
    // The text before a byte without a character is still read, as after
    // a converter's fault.
    if (decoded < got) decode_error_ = true;
    return true;
  }
  if (converter_ == nullptr) {
    size_t got = 0;
    if (!read_raw(text_.data() + size_, std::min(text_.size() - size_, read_size_), &got, err)) {
      return false;
    }
    size_ += got;
    end_of_file_ = got == 0;
    return true;
  }
  raw_.resize(std::max<size_t>(read_size_ / 4, 4));
  size_t got = 0;
  if (!read_raw(raw_.data(), raw_.size(), &got, err)) return false;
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
    // The text before the fault is still read, in the last part: the fault
    // is reported with the number of the line it is in. What the pivot holds
    // was decoded before the fault, so it joins the text first.
    const UChar* from = pivot_source;
    for (;;) {
      UErrorCode flush = U_ZERO_ERROR;
      char* target = text_.data() + size_;
      ucnv_fromUnicode(utf8_, &target, text_.data() + text_.size(), &from, pivot_target,
                       nullptr, false, &flush);
      size_ = static_cast<size_t>(target - text_.data());
      if (flush != U_BUFFER_OVERFLOW_ERROR) break;
      text_.resize(text_.size() * 2);
    }
    decode_error_ = true;
  }
  return true;
}

part_scan scan_part(const text_part& part, bool check_utf8, line_visitor& visitor,
                    std::vector<std::string_view>* fields) {
  part_scan found;
  const unsigned char* base = reinterpret_cast<const unsigned char*>(part.text.data());
  const unsigned char* end = base + part.size;
  const unsigned char* p = base;
  if (part.first && part.size >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
  const unsigned char* line = p;
  const unsigned char* field = p;  // the start of the line's field after its last tab
  auto field_to = [&field](const unsigned char* at) {
    return std::string_view(reinterpret_cast<const char*>(field),
                            static_cast<size_t>(at - field));
  };
  fields->clear();
  // Room for the fields of most lines without growing.
  if (fields->capacity() < 64) fields->reserve(64);
  uint64_t carry = 0;  // the block before ended with a two-byte lead
  unsigned char tail[64];
  // The line ends inside quotes, and how many lines the record has so far
  // beyond its first.
  const size_t* quoted = part.quoted_line_ends.data();
  const size_t* quoted_end = quoted + part.quoted_line_ends.size();
  size_t inner_lines = 0;
  while (p < end) {
    size_t n = std::min<size_t>(64, static_cast<size_t>(end - p));
    // The last bytes are looked at from a copy: nothing past the part is read.
    const unsigned char* block = p;
    if (n < 64) {
      std::memset(tail, 0, sizeof tail);
      std::memcpy(tail, p, n);
      block = tail;
    }
    uint64_t in_part = n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
    uint64_t tab, eol;
    bool plain = true;  // no byte that needs a look of its own
#if defined(__SSE2__)
    uint64_t next_carry = carry;
    bool non_ascii = false;
    plain = classify_block(block, check_utf8, &tab, &eol, &next_carry, &non_ascii);
    // A lead byte at the part's very end has no continuation.
    if (plain && next_carry != 0 && p + n == end) plain = false;
    if (plain) {
      carry = next_carry;
      found.non_ascii |= non_ascii;
    }
#else
    plain = false;
#endif
    const unsigned char* next_block = p + n;
    const unsigned char* bad = nullptr;
    if (!plain) {
      // One byte at a time: tabs, line ends, and each sequence checked.
      tab = eol = 0;
      for (size_t i = 0; i < n; ++i) {
        unsigned char c = block[i];
        if (c == '\t') tab |= uint64_t{1} << i;
        if (c == '\n' || c == '\r') eol |= uint64_t{1} << i;
      }
      if (check_utf8) {
        const unsigned char* q = carry != 0 ? p - 1 : p;
        while (q < next_block) {
          if (*q < 0x80) {
            ++q;
            continue;
          }
          int length = utf8_sequence(q, end);
          if (length <= 0) {
            bad = q;
            break;
          }
          found.non_ascii = true;
          q += length;
        }
        // A sequence that runs on past the block: the next block starts
        // after it.
        if (bad == nullptr) next_block = std::max(next_block, q);
      }
      carry = 0;
    }
    uint64_t stop = in_part;
    if (bad != nullptr) stop = bad < p ? 0 : (uint64_t{1} << (bad - p)) - 1;
    for (uint64_t bits = (tab | eol) & stop; bits != 0; bits &= bits - 1) {
      unsigned i = static_cast<unsigned>(__builtin_ctzll(bits));
      const unsigned char* at = p + i;
      if ((tab >> i) & 1) {
        fields->push_back(field_to(at));
        field = at + 1;
        continue;
      }
      if (quoted != quoted_end && base + *quoted == at) {
        // Part of a value: a line of the record, unless the LF of a CR LF.
        ++quoted;
        if (!(*at == '\n' && at > base && at[-1] == '\r')) ++inner_lines;
        continue;
      }
      if (at < line) continue;  // the LF of a CR LF
      fields->push_back(field_to(at));
      std::string_view text(reinterpret_cast<const char*>(line), static_cast<size_t>(at - line));
      line = at + 1;
      if (*at == '\r' && line < end && *line == '\n') ++line;
      field = line;
      found.lines += 1 + inner_lines;
      bool go_on = visitor.line(text, *fields, found.lines - inner_lines);
      inner_lines = 0;
      fields->clear();
      if (!go_on) return found;
    }
    if (bad != nullptr) {
      found.lines += inner_lines;  // the bad bytes are on the line after
      found.bad_bytes = true;
      return found;
    }
    p = next_block;
  }
  if (part.decode_error) {
    found.lines += inner_lines;
    found.bad_bytes = true;
    return found;
  }
  if (line < end) {
    found.lines += 1 + inner_lines;
    fields->push_back(field_to(end));
    visitor.line(std::string_view(reinterpret_cast<const char*>(line),
                                  static_cast<size_t>(end - line)),
                 *fields, found.lines - inner_lines);
    fields->clear();
  }
  return found;
}

}  // namespace vornal
