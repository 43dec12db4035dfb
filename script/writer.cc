#include "script/writer.h"

#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cwchar>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "util/file.h"
#include "util/reason.h"

namespace vornal {

namespace {

#ifndef _WIN32
// The temporary file of the script being written, removed when the program
// is interrupted (Ctrl+C, a closed terminal) so that nothing half-written
// stays behind. A fixed buffer: the signal handler may touch nothing else.
char interrupted_file[4096];

void remove_on_signal(int signal_number) {
  if (interrupted_file[0] != '\0') unlink(interrupted_file);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void watch_temporary_file(const std::string& path) {
  static bool installed = false;
  if (!installed) {
    installed = true;
    // Ctrl+C, Ctrl+\, a closed terminal, kill, and an output pipe whose
    // reader has gone.
    for (int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE}) {
      std::signal(signal_number, remove_on_signal);
    }
  }
  interrupted_file[0] = '\0';
  if (path.size() < sizeof interrupted_file) {
    std::memcpy(interrupted_file, path.c_str(), path.size() + 1);
  }
}
#else
// The same on Windows: Ctrl+C, Ctrl+Break and a closed console window reach
// a console control handler.
wchar_t interrupted_file[4096];

BOOL WINAPI remove_on_control(DWORD) {
  if (interrupted_file[0] != L'\0') DeleteFileW(interrupted_file);
  return FALSE;  // and the default handler ends the program
}

void watch_temporary_file(const std::string& path) {
  static bool installed = false;
  if (!installed) {
    installed = true;
    SetConsoleCtrlHandler(remove_on_control, TRUE);
  }
  interrupted_file[0] = L'\0';
  std::wstring wide = to_path(path).wstring();
  if (wide.size() < sizeof interrupted_file / sizeof interrupted_file[0]) {
    std::wmemcpy(interrupted_file, wide.c_str(), wide.size() + 1);
  }
}
#endif

// Puts the finished script at `to` in one step, an earlier script there
// replaced. On Linux an earlier regular file is swapped with the new one
// and then removed: ext4 writes out a file renamed over another at once,
// and the rename waits for much of it to reach the disk (seconds for a
// large script), where a swap leaves the writing to the kernel's usual
// course. Either way the path always holds one whole script, the earlier
// or the new.
void replace_file(const std::string& from, const std::string& to, std::error_code& ec) {
#if defined(__linux__)
  struct stat there;
  if (lstat(to.c_str(), &there) == 0 && S_ISREG(there.st_mode) &&
      renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
    struct stat swapped;
    if (lstat(from.c_str(), &swapped) == 0 && S_ISREG(swapped.st_mode)) {
      unlink(from.c_str());  // the earlier script
      ec.clear();
      return;
    }
    // Something else took the path meanwhile: swap back, and rename.
    renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE);
  }
#endif
  std::filesystem::rename(to_path(from), to_path(to), ec);
}

}  // namespace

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
  file_ = create_unique_file(base, &temporary_path_);
  if (file_ == nullptr) {
    *err = path_ + " nem hozható létre (" + reason_text(errno) + ")";
    temporary_path_.clear();
    return false;
  }
  watch_temporary_file(temporary_path_);
  write_error_ = 0;
  used_ = 0;
  buffer_.resize(buffer_size + (1 << 16));
  return true;
}

std::string_view script_file::line_end() {
#ifdef _WIN32
  return "\r\n";
#else
  return "\n";
#endif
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
  if (file_ != nullptr && write_error_ == 0 && size > 0 &&
      std::fwrite(data, 1, size, file_) != size) {
    write_error_ = errno != 0 ? errno : EIO;
  }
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
  if (write_error_ == 0 && std::fflush(file_) != 0) write_error_ = errno;
  int close_result = std::fclose(file_);
  file_ = nullptr;
  if (write_error_ == 0 && close_result != 0) write_error_ = errno;
  if (write_error_ != 0) {
    *err = path_ + " nem írható (" + reason_text(write_error_) + ")";
    discard();
    return false;
  }
  std::error_code ec;
  replace_file(temporary_path_, path_, ec);
  if (ec) {
    *err = path_ + " nem írható (" + reason_text(ec) + ")";
    discard();
    return false;
  }
  temporary_path_.clear();
  watch_temporary_file("");
  return true;
}

void script_file::discard() {
  used_ = 0;
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temporary_path_.empty()) {
    remove_file(temporary_path_);
    temporary_path_.clear();
  }
  watch_temporary_file("");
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
// double quote, NUL or code 26. Eight bytes at a time.
inline bool special_in(uint64_t word) {
  return (has_byte(word, '\\') | has_byte(word, '"') | has_byte(word, 0) | has_byte(word, 26)) !=
         0;
}

#if defined(__SSE2__)
// Bit i set where byte i of the 16 is one that is written escaped.
inline unsigned special_bits(__m128i v) {
  __m128i hit = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\\')), _mm_cmpeq_epi8(v, _mm_set1_epi8('"'))),
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()), _mm_cmpeq_epi8(v, _mm_set1_epi8(26))));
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
