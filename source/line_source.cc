#include "source/line_source.h"

#include <unicode/ucnv.h>
#include <unicode/utf8.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "source/raw_file.h"
#include "util/file.h"

namespace vornal {

namespace {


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
  uint64_t lead = 0, other = 0;
  for (int k = 0; k < 4; ++k) {
    // As signed bytes: 0xC2..0xDF is -62..-33, 0xE0 and above -32..-1, and
    // 0xC0, 0xC1 (overlong leads) -64, -63.
    __m128i l = _mm_and_si128(_mm_cmpgt_epi8(v[k], _mm_set1_epi8(-63)),
                              _mm_cmplt_epi8(v[k], _mm_set1_epi8(-32)));
    __m128i o = _mm_or_si128(
        _mm_and_si128(_mm_cmpgt_epi8(v[k], _mm_set1_epi8(-33)),
                      _mm_cmplt_epi8(v[k], _mm_setzero_si128())),
        _mm_or_si128(_mm_cmpeq_epi8(v[k], _mm_set1_epi8(-64)),
                     _mm_cmpeq_epi8(v[k], _mm_set1_epi8(-63))));
    int shift = 16 * k;
    lead |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(l))} << shift;
    other |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(o))} << shift;
  }
  uint64_t continuation = high & ~lead & ~other;
  if (other != 0 || continuation != ((lead << 1) | *carry)) return false;
  *carry = lead >> 63;
  *non_ascii = true;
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

// Where the last whole line of the `size` bytes at `text` ends, just after
// its line end; 0 when there is none. A CR at the very end may be the
// first half of a CR LF and ends a line only at the end of the file.
size_t after_last_line_end(const char* text, size_t size, bool end_of_file) {
  for (size_t i = size; i > 0; --i) {
    char c = text[i - 1];
    if (c == '\n' || (c == '\r' && (i < size || end_of_file))) return i;
  }
  return 0;
}

}  // namespace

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
                       std::string* err) {
  return open(path, encoding, chunk_size, err);
}

bool line_source::open(const std::string& path, const std::string& encoding,
                       size_t read_size, std::string* err) {
  read_size_ = std::max<size_t>(read_size, 8);
  path_ = path;
  encoding_ = encoding;
  if (!is_utf8_name(encoding)) {
    converter_ = open_decoder(encoding);
    UErrorCode status = U_ZERO_ERROR;
    if (converter_ != nullptr) utf8_ = ucnv_open("UTF-8", &status);
    if (converter_ == nullptr || U_FAILURE(status)) {
      *err = path + ": ismeretlen karakterkódolás (" + encoding + ")";
      return false;
    }
    pivot_.resize(1 << 14);
  }
  check_utf8_ = converter_ == nullptr;
  file_ = open_file(path, "rb");
  if (file_ == nullptr) {
    *err = unreadable_message(path, errno);
    return false;
  }
  text_.resize(read_size_);
  return true;
}

bool line_source::next_part(text_part* part, std::string* err) {
  // One read for every part, more while no line ends in the text. `fill`
  // keeps the text at the buffer's front.
  size_t cut = 0;
  while (cut == 0 && !end_of_file_ && !decode_error_) {
    if (!fill(err)) return false;
    cut = after_last_line_end(text_.data(), size_, end_of_file_);
  }
  // At the end, or before bytes that cannot be decoded, the part takes the
  // rest: the last line, which may lack its line end.
  if (end_of_file_ || decode_error_) cut = size_;
  if (cut == 0 && !decode_error_) return false;
  // The part takes the buffer; the lines after it move to the part's old
  // buffer, which becomes this one.
  part->text.swap(text_);
  part->size = cut;
  part->first = at_start_;
  part->decode_error = decode_error_;
  size_t rest = size_ - cut;
  if (text_.size() < read_size_ + rest) text_.resize(read_size_ + rest);
  std::memcpy(text_.data(), part->text.data() + cut, rest);
  start_ = scanned_ = 0;
  size_ = rest;
  at_start_ = false;
  if (decode_error_) {
    decode_error_ = false;  // reported with the part
    end_of_file_ = true;
  }
  return true;
}

void line_source::fail(std::string* err) {
  bad_bytes_ = true;
  *err = invalid_bytes_message(path_, number_ + 1, encoding_);
}

bool line_source::drain(std::string* err) {
  std::vector<char> buffer(read_size_);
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
  if (text_.size() - size_ < read_size_ / 2) text_.resize(text_.size() * 2);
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
  raw_.resize(std::max<size_t>(read_size_ / 4, 4));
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
    // reported with the number of the line it is in. What the pivot holds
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

line_source::scan_stop line_source::scan(const unsigned char* begin,
                                         const unsigned char** at,
                                         const unsigned char* end) {
  const unsigned char* p = *at;
  bool check = check_utf8_;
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


part_scan scan_part(const text_part& part, bool check_utf8, line_visitor& visitor,
                    std::vector<uint32_t>* tabs) {
  part_scan found;
  const unsigned char* base = reinterpret_cast<const unsigned char*>(part.text.data());
  const unsigned char* end = base + part.size;
  const unsigned char* p = base;
  if (part.first && part.size >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
  const unsigned char* line = p;
  size_t tab_count = 0;  // the tabs of the line so far, in `*tabs`
  if (tabs->size() < 64) tabs->resize(64);
  uint64_t carry = 0;  // the block before ended with a two-byte lead
  unsigned char tail[64];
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
    uint64_t dummy_carry = carry;
    bool non_ascii = false;
    plain = classify_block(block, check_utf8, &tab, &eol, &dummy_carry, &non_ascii);
    // A lead byte at the part's very end has no continuation.
    if (plain && dummy_carry != 0 && p + n == end) plain = false;
    if (plain) {
      carry = dummy_carry;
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
    // Room for every tab of the block.
    if (tabs->size() < tab_count + 64) tabs->resize(2 * (tab_count + 64));
    uint32_t* tab_at = tabs->data();
    for (uint64_t bits = (tab | eol) & stop; bits != 0; bits &= bits - 1) {
      unsigned i = static_cast<unsigned>(__builtin_ctzll(bits));
      const unsigned char* at = p + i;
      if ((tab >> i) & 1) {
        tab_at[tab_count++] = static_cast<uint32_t>(at - line);
        continue;
      }
      if (at < line) continue;  // the LF of a CR LF
      std::string_view text(reinterpret_cast<const char*>(line), static_cast<size_t>(at - line));
      line = at + 1;
      if (*at == '\r' && line < end && *line == '\n') ++line;
      ++found.lines;
      bool go_on = visitor.line(text, tab_at, tab_count, found.lines);
      tab_count = 0;
      if (!go_on) return found;
    }
    if (bad != nullptr) {
      found.bad_bytes = true;
      return found;
    }
    p = next_block;
  }
  if (part.decode_error) {
    found.bad_bytes = true;
    return found;
  }
  if (line < end) {
    ++found.lines;
    visitor.line(std::string_view(reinterpret_cast<const char*>(line),
                                  static_cast<size_t>(end - line)),
                 tabs->data(), tab_count, found.lines);
  }
  return found;
}

}  // namespace vornal
