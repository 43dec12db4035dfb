#include "script/writer.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "util/reason.h"

namespace vornal {

script_file::~script_file() {
  discard();
}

bool script_file::open(const std::string& hely, const std::string& database,
                       std::string* err) {
  discard();
  path_ = hely + database + ".sql";
  // A hidden name that never contains ".txt", so it is never taken for a
  // source table.
  std::string base = hely + ".vornal-";
  std::error_code ec;
  file_ = disk_->create_unique(base, &temporary_path_, &ec);
  if (file_ == nullptr) {
    *err = path_ + " nem hozható létre (" + reason_text(ec) + ")";
    temporary_path_.clear();
    return false;
  }
  disk_->remove_on_interrupt(temporary_path_);
  write_error_.clear();
  used_ = 0;
  buffer_.resize(buffer_size + (1 << 16));
  return true;
}

std::string_view script_file::line_end() {
  return platform_line_end();
}

void script_file::write(std::string_view text) {
  if (text.size() >= buffer_size / 4) {
    // Large pieces (the rows of a part) go out as they are, without a copy.
    flush_buffer();
    write_out(text.data(), text.size());
    return;
  }
  char* room = reserve(text.size());
  std::memcpy(room, text.data(), text.size());
  commit(room + text.size());
}

char* script_file::reserve(size_t n) {
  if (used_ + n > buffer_.size()) buffer_.resize(used_ + n);
  return buffer_.data() + used_;
}

void script_file::commit(const char* end) {
  used_ = static_cast<size_t>(end - buffer_.data());
  if (used_ >= buffer_size) flush_buffer();
}

void script_file::flush_buffer() {
  write_out(buffer_.data(), used_);
  used_ = 0;
}

void script_file::write_out(const char* data, size_t size) {
  if (file_ != nullptr && !write_error_ && size > 0) file_->write(data, size, &write_error_);
}

void script_file::end_line() {
  write(line_end());
}

void script_file::write_line(std::string_view text) {
  write(text);
  end_line();
}

bool script_file::close(std::string* err) {
  if (file_ == nullptr) {
    *err = path_ + " nem írható (a fájl nincs nyitva)";
    return false;
  }
  write_line("COMMIT;");
  flush_buffer();
  std::error_code close_error;
  bool closed = file_->close(&close_error);
  file_.reset();
  if (!write_error_ && !closed) write_error_ = close_error;
  std::error_code ec = write_error_;
  if (!ec) disk_->replace(temporary_path_, path_, &ec);
  if (ec) {
    *err = path_ + " nem írható (" + reason_text(ec) + ")";
    discard();
    return false;
  }
  temporary_path_.clear();
  disk_->remove_on_interrupt("");
  return true;
}

void script_file::discard() {
  used_ = 0;
  file_.reset();
  if (!temporary_path_.empty()) {
    disk_->remove(temporary_path_);
    temporary_path_.clear();
  }
  disk_->remove_on_interrupt("");
}

std::string quote_identifier(std::string_view name) {
  std::string quoted = "`";
  for (char c : name) {
    if (c == '`') quoted += '`';
    quoted += c;
  }
  quoted += '`';
  return quoted;
}

namespace {

// The escape of each byte that needs one, or nothing.
struct escape_table {
  const char* escape[256] = {};
  unsigned char needed[256] = {};
  constexpr escape_table() {
    escape[static_cast<unsigned char>('\\')] = "\\\\";
    escape[static_cast<unsigned char>('"')] = "\\\"";
    escape[0] = "\\0";
    escape[26] = "\\Z";
    // A line end inside a value: the client that imports the script drops
    // a CR before an LF, and an editor may change either.
    escape[static_cast<unsigned char>('\n')] = "\\n";
    escape[static_cast<unsigned char>('\r')] = "\\r";
    for (int c = 0; c < 256; ++c) needed[c] = escape[c] != nullptr;
  }
};
constexpr escape_table escapes;

// Whether any of the 8 bytes of `word` is `byte`: the classic test for a
// zero byte, on the word XORed with the byte in every position.
constexpr uint64_t ones = 0x0101010101010101ULL;
inline uint64_t has_byte(uint64_t word, unsigned char byte) {
  uint64_t x = word ^ (ones * byte);
  return (x - ones) & ~x & (ones << 7);
}

// Whether the text holds a byte that is written escaped: a backslash, a
// double quote, NUL, code 26, LF or CR. Eight bytes at a time.
inline bool special_in(uint64_t word) {
  return (has_byte(word, '\\') | has_byte(word, '"') | has_byte(word, 0) | has_byte(word, 26) |
          has_byte(word, '\n') | has_byte(word, '\r')) != 0;
}

#if defined(__SSE2__)
// Bit i set where byte i of the 16 is one that is written escaped.
inline unsigned special_bits(__m128i v) {
  __m128i hit = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\\')), _mm_cmpeq_epi8(v, _mm_set1_epi8('"'))),
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()), _mm_cmpeq_epi8(v, _mm_set1_epi8(26))));
  // LF and CR.
  hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')),
                                       _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
  return static_cast<unsigned>(_mm_movemask_epi8(hit));
}

inline uint64_t load8(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}
#endif

bool needs_escape(std::string_view value) {
  const char* p = value.data();
  size_t n = value.size();
  if (n < 4) {
    unsigned char special = 0;
    for (size_t i = 0; i < n; ++i) special |= escapes.needed[static_cast<unsigned char>(p[i])];
    return special != 0;
  }
  if (n < 8) {
    // Two four-byte pieces that overlap make one word.
    uint32_t low, high;
    std::memcpy(&low, p, 4);
    std::memcpy(&high, p + n - 4, 4);
    return special_in(low | uint64_t{high} << 32);
  }
#if defined(__SSE2__)
  // Sixteen bytes at a time; nothing outside the value is read: a value of
  // 8 to 16 bytes is two words that overlap, and the last 16 bytes of a
  // longer one overlap those seen before them.
  if (n <= 16) {
    __m128i v = _mm_set_epi64x(static_cast<long long>(load8(p + n - 8)),
                               static_cast<long long>(load8(p)));
    return special_bits(v) != 0;
  }
  for (; n > 16; p += 16, n -= 16) {
    if (special_bits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))) != 0) return true;
  }
  return special_bits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16))) != 0;
#else
  uint64_t word;
  for (; n > 8; p += 8, n -= 8) {
    std::memcpy(&word, p, 8);
    if (special_in(word)) return true;
  }
  // The last eight bytes, overlapping those already seen.
  std::memcpy(&word, p + n - 8, 8);
  return special_in(word);
#endif
}

}  // namespace

char* write_quoted_text(std::string_view value, char* out) {
  *out++ = '"';
  // Most values need no escape: one look at every byte, then one copy.
  if (!needs_escape(value)) {
    size_t n = value.size();
    if (n >= 8 && n <= 16) {
      // The few bytes of most values, without a call: two copies that overlap.
      std::memcpy(out, value.data(), 8);
      std::memcpy(out + n - 8, value.data() + n - 8, 8);
    } else {
      std::memcpy(out, value.data(), n);
    }
    out += n;
  } else {
    for (char c : value) {
      const char* escape = escapes.escape[static_cast<unsigned char>(c)];
      if (escape != nullptr) {
        *out++ = escape[0];
        *out++ = escape[1];
      } else {
        *out++ = c;
      }
    }
  }
  *out++ = '"';
  return out;
}

void append_quoted_text(std::string_view value, std::string* out) {
  size_t at = out->size();
  out->resize(at + 2 * value.size() + 2);
  char* end = write_quoted_text(value, out->data() + at);
  out->resize(static_cast<size_t>(end - out->data()));
}

std::string quote_text(std::string_view value) {
  std::string quoted;
  quoted.reserve(value.size() + 2);
  append_quoted_text(value, &quoted);
  return quoted;
}

}  // namespace vornal
