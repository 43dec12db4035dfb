// The Windows console itself, for the standard streams that are one. What
// the tool prints reaches it as UTF-16 through WriteConsoleW, and the
// palette and the cursor movements (see console.h) through the Console
// API, so the same text shows right whether or not the console interprets
// escape sequences. Answers are read with the wide console API. Pipes and
// files are not for these: they take and give the bytes unchanged.
#ifndef VORNAL_CONSOLE_CONSOLE_WIN32_H
#define VORNAL_CONSOLE_CONSOLE_WIN32_H

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <mutex>
#include <streambuf>
#include <string>

#include "console/escapes.h"

namespace vornal {

// Held by a console writer while it changes its console, and by whatever
// restores the console at the end of the program; once `console_stopped`
// is set, writers change nothing more.
std::mutex& console_lock();
extern std::atomic<bool> console_stopped;

// A stream buffer that writes to the console screen buffer `screen`.
// Text goes out as UTF-16 whenever the stream is flushed or the buffer is
// full; a character or an escape sequence cut between two writes is held
// back until it is whole. Colours go through SetConsoleTextAttribute, the
// colour 0 giving back the attributes the screen had when the writer was
// made; the cursor moves up (no further than the window's top line) with
// SetConsoleCursorPosition; the end of a line is erased with
// FillConsoleOutputCharacterW and FillConsoleOutputAttribute, in the
// current colours.
class console_writer : public std::streambuf {
 public:
  explicit console_writer(HANDLE screen);
  ~console_writer() override;
  console_writer(const console_writer&) = delete;
  console_writer& operator=(const console_writer&) = delete;

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  // Carries out what the buffer holds; false when the console refused.
  bool write_out(bool finish);
  bool carry_out(const screen_piece& piece);
  bool write_text(const std::string& utf8);

  HANDLE screen_;
  console_attributes original_ = 0x07;
  console_attributes current_ = 0x07;
  escape_reader reader_;
  char buffer_[4096];
};

// A stream buffer that reads typed lines from the console input `input`
// with ReadConsoleW and gives them as UTF-8. Ctrl+Z at the start of a line
// ends the input, as the end of a pipe does. A read that Ctrl+C cut short
// waits for `interrupted` (an event that the program's Ctrl+C handler sets
// before the program ends; may be null) and is tried again when it stays
// unset.
class console_reader : public std::streambuf {
 public:
  console_reader(HANDLE input, HANDLE interrupted);

 protected:
  int_type underflow() override;

 private:
  HANDLE input_;
  HANDLE interrupted_;
  std::string buffer_;
  wchar_t held_surrogate_ = 0;
};

}  // namespace vornal

#endif  // VORNAL_CONSOLE_CONSOLE_WIN32_H
