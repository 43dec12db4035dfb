/*
 * Connects standard streams to a Windows console, with UTF-8 on the program's side and UTF-16 on
 * the console's. Written bytes collect in a buffer until it is full or flushed; write_out then has
 * reader_ split them into pieces, and carry_out turns each into a console call under the shared
 * lock. Reading goes the other way: underflow fetches wide characters and hands them on as UTF-8.
 */
#include "console/console_win32.h"

#include <algorithm>
#include <vector>

namespace vornal {

std::mutex& console_lock() {
  static std::mutex lock;
  return lock;
}

// write_out tests this while holding console_lock, so code that sets it under the same lock knows
// that no writer is halfway through its pieces.
std::atomic<bool> console_stopped{false};

console_writer::console_writer(HANDLE screen) : screen_(screen) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(screen_, &info)) original_ = info.wAttributes;
  current_ = original_;
  setp(buffer_, buffer_ + sizeof buffer_);
}

console_writer::~console_writer() {
  // The last write also finishes reader_, so the screen handle must still be open here.
  write_out(true);
}

console_writer::int_type console_writer::overflow(int_type c) {
  if (!write_out(false)) return traits_type::eof();
  // write_out has emptied the buffer, so there is room for `c`. An eof argument asks only for the
  // flush, and not_eof turns it into a value that means success.
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int console_writer::sync() {
  return write_out(false) ? 0 : -1;
}

bool console_writer::write_out(bool finish) {
  std::vector<screen_piece> pieces;
  reader_.feed(std::string_view(pbase(), static_cast<size_t>(pptr() - pbase())), &pieces);
  if (finish) reader_.finish(&pieces);
  setp(buffer_, buffer_ + sizeof buffer_);
  std::lock_guard<std::mutex> lock(console_lock());
  // Output after the stop is dropped but reported as written, so the stream does not go into an
  // error state.
  if (console_stopped) return true;
  bool written = true;
  // carry_out stands on the left of && so that the later pieces are still tried after one fails.
  for (const screen_piece& piece : pieces) written = carry_out(piece) && written;
  return written;
}

bool console_writer::carry_out(const screen_piece& piece) {
  if (piece.what == screen_piece::characters) return write_text(piece.text);
  if (piece.what == screen_piece::colours) {
    current_ = apply_colours(current_, original_, piece.numbers);
    return SetConsoleTextAttribute(screen_, current_) != 0;
  }
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(screen_, &info)) return false;
  COORD cursor = info.dwCursorPosition;
  if (piece.what == screen_piece::cursor_up) {
    int lines = piece.numbers.empty() || piece.numbers[0] == 0 ? 1 : piece.numbers[0];
    // The cursor stops at the top row of the window: with the top at 10 and the cursor on 11,
    // going up 2 gives row 10, not 9. A cursor already above the window stays where it is.
    int top = std::min<int>(info.srWindow.Top, cursor.Y);
    cursor.Y = static_cast<SHORT>(std::max(top, cursor.Y - lines));
    return SetConsoleCursorPosition(screen_, cursor) != 0;
  }
  // The remaining kind erases to the end of the row: at column 5 of 80, 75 cells are filled.
  // Filling does not move the cursor, so the next text starts at the same place.
  DWORD cells = static_cast<DWORD>(info.dwSize.X - cursor.X), done = 0;
  return FillConsoleOutputCharacterW(screen_, L' ', cells, cursor, &done) &&
         FillConsoleOutputAttribute(screen_, current_, cells, cursor, &done);
}

bool console_writer::write_text(const std::string& utf8) {
  if (utf8.empty()) return true;
  // Bytes that are not UTF-8 become U+FFFD, as every Windows program shows them.
  int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                 nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                      size);
  // Older consoles take at most 64 KiB a call: pieces of 8192 characters,
  // never cut inside a surrogate pair.
  size_t at = 0;
  while (at < wide.size()) {
    size_t count = std::min<size_t>(8192, wide.size() - at);
    if (at + count < wide.size() && wide[at + count - 1] >= 0xD800 &&
        wide[at + count - 1] < 0xDC00) {
      // More text follows only when the piece is a full 8192, so `count` drops to 8191 and never
      // to 0.
      --count;
    }
    DWORD written = 0;
    if (!WriteConsoleW(screen_, wide.data() + at, static_cast<DWORD>(count), &written,
                       nullptr) ||
        written == 0) {
      return false;
    }
    // Moves on by what the console took, which may be less than `count`.
    at += written;
  }
  return true;
}

console_reader::console_reader(HANDLE input, HANDLE interrupted)
    : input_(input), interrupted_(interrupted) {}

console_reader::int_type console_reader::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  std::wstring wide;
  for (;;) {
    wchar_t part[1024];
    DWORD read = 0;
    if (!ReadConsoleW(input_, part, 1024, &read, nullptr)) return traits_type::eof();
    if (read == 0) {
      // Ctrl+C ends a read with nothing read: the program's handler is
      // about to end the program.
      if (GetLastError() != ERROR_OPERATION_ABORTED) return traits_type::eof();
      // Gives the handler 100 ms to signal. Once it has, this thread sleeps for good, so the
      // dialogue does not take the empty read for the end of input; without a signal the read is
      // tried again.
      if (interrupted_ != nullptr && WaitForSingleObject(interrupted_, 100) == WAIT_OBJECT_0) {
        Sleep(INFINITE);
      }
      continue;
    }
    // Ctrl+Z at the start of a line ends the input, as it does for a pipe.
    if (held_surrogate_ == 0 && part[0] == 0x1A) return traits_type::eof();
    if (held_surrogate_ != 0) wide.push_back(held_surrogate_);
    held_surrogate_ = 0;
    wide.append(part, read);
    // A pair of surrogates cut by the end of the read waits for its second half.
    if (wide.back() >= 0xD800 && wide.back() < 0xDC00) {
      // U+1F600 is D83D DE00: if the read ends after D83D, that half is kept and put before the
      // DE00 of the next read. Converted alone, each half would become U+FFFD.
      held_surrogate_ = wide.back();
      wide.pop_back();
      if (wide.empty()) continue;
    }
    break;
  }
  int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                 nullptr, 0, nullptr, nullptr);
  buffer_.assign(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), buffer_.data(),
                      size, nullptr, nullptr);
  // The get area points into buffer_, which must stay unchanged until these bytes are used up and
  // underflow fills it again.
  setg(buffer_.data(), buffer_.data(), buffer_.data() + buffer_.size());
  return buffer_.empty() ? traits_type::eof() : traits_type::to_int_type(*gptr());
}

}  // namespace vornal
