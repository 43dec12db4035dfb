#include "console/console_win32.h"

#include <gtest/gtest.h>

#include <iostream>
#include <istream>
#include <ostream>
#include <vector>

#include "console/console.h"
#include "console/pass.h"

namespace vornal {
namespace {

constexpr WORD grey = 0x07;                                  // the screen's own colours
constexpr WORD banner = 0x4F;                                // white, bright, on red
constexpr WORD yellow_on_red = 0x46;
constexpr WORD green = 0x02;

std::wstring wide(const std::string& utf8) {
  std::wstring result(utf8.size(), L'\0');
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                              result.data(), static_cast<int>(result.size()));
  result.resize(static_cast<size_t>(n));
  return result;
}

std::string narrow(const std::wstring& text) {
  std::string result(text.size() * 3, '\0');
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                              result.data(), static_cast<int>(result.size()), nullptr, nullptr);
  result.resize(static_cast<size_t>(n));
  return result;
}

// Answers as a console takes them: each line is echoed where it is typed,
// in the colours of the moment, before the program reads it.
class typed_answers : public std::streambuf {
 public:
  typed_answers(std::string answers, std::ostream& screen)
      : answers_(std::move(answers)), screen_(screen) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (next_ >= answers_.size()) return traits_type::eof();
    size_t end = answers_.find('\n', next_);
    end = end == std::string::npos ? answers_.size() : end + 1;
    line_ = answers_.substr(next_, end - next_);
    next_ = end;
    screen_ << line_ << std::flush;
    setg(line_.data(), line_.data(), line_.data() + line_.size());
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::string answers_;
  std::ostream& screen_;
  std::string line_;
  size_t next_ = 0;
};

// One run of a line's cells: text in the attributes `colours`.
struct cells {
  std::string text;
  WORD colours;
};

// A console screen buffer of the test's own, in the test program's console.
class WindowsConsole : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    DWORD processes[4];
    if (GetConsoleProcessList(processes, 4) == 0) {
      // No console; under Wine, started from a Unix shell, the program
      // holds a console handle that is none, given up first.
      FreeConsole();
      AllocConsole();
    }
  }

  void SetUp() override {
    screen_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        CONSOLE_TEXTMODE_BUFFER, nullptr);
    ASSERT_NE(screen_, INVALID_HANDLE_VALUE) << "no screen buffer: " << GetLastError();
    CONSOLE_SCREEN_BUFFER_INFO info;
    ASSERT_TRUE(GetConsoleScreenBufferInfo(screen_, &info))
        << "the screen buffer cannot be read (Wine needs an X display for a console)";
    width_ = info.dwSize.X;
    ASSERT_GE(width_, 60);
    ASSERT_TRUE(SetConsoleTextAttribute(screen_, grey));
  }

  void TearDown() override {
    if (screen_ != INVALID_HANDLE_VALUE) CloseHandle(screen_);
  }

  // Checks line `y` of the screen cell by cell: the runs, then spaces in
  // the screen's own colours to the end of the line.
  void expect_line(SHORT y, const std::vector<cells>& runs) {
    std::wstring expected_text;
    std::vector<WORD> expected_colours;
    for (const cells& run : runs) {
      std::wstring text = wide(run.text);
      expected_text += text;
      expected_colours.insert(expected_colours.end(), text.size(), run.colours);
    }
    expected_text.resize(static_cast<size_t>(width_), L' ');
    expected_colours.resize(static_cast<size_t>(width_), grey);
    std::wstring text(static_cast<size_t>(width_), L'\0');
    std::vector<WORD> colours(static_cast<size_t>(width_));
    DWORD read = 0;
    ASSERT_TRUE(ReadConsoleOutputCharacterW(screen_, text.data(), static_cast<DWORD>(width_),
                                            {0, y}, &read));
    ASSERT_TRUE(ReadConsoleOutputAttribute(screen_, colours.data(), static_cast<DWORD>(width_),
                                           {0, y}, &read));
    for (size_t x = 0; x < expected_text.size(); ++x) {
      if (text[x] != expected_text[x] || colours[x] != expected_colours[x]) {
        ADD_FAILURE() << "line " << y << ", cell " << x << ": \""
                      << narrow(text.substr(x, 1)) << "\" in " << std::hex << colours[x]
                      << ", expected \"" << narrow(expected_text.substr(x, 1)) << "\" in "
                      << expected_colours[x] << "\n  the line: " << narrow(text);
        return;
      }
    }
  }

  COORD cursor() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    GetConsoleScreenBufferInfo(screen_, &info);
    return info.dwCursorPosition;
  }

  HANDLE screen_ = INVALID_HANDLE_VALUE;
  SHORT width_ = 0;
};

// The banner, a coloured prompt, a rejected accented answer and the
// prompt drawn again over it, as a console without escape sequences
// shows them.
TEST_F(WindowsConsole, TheBannerAndAPromptAskedAgainInPlace) {
  console_writer writer(screen_);
  std::ostream out(&writer);
  typed_answers typed("Árvíztűrő tükörfúrógép\njegy\n", out);
  std::istream in(&typed);
  console io{in, out};

  write_banner(io);
  std::string prompt = " " + std::string(color::yellow) + std::string(color::red_background) +
                       "Tábla neve (txt nélkül):" + std::string(color::reset) + " ";
  std::optional<std::string> table = lookup_prompt(
      io, prompt, [](const std::string& answer) { return answer == "jegy"; },
      " Ilyen tábla nincs...");
  ASSERT_EQ(table, "jegy");

  expect_line(0, {});
  expect_line(1, {{"     Digitális kultúra - ADATBÁZIS-KEZELÉS      ", banner}});
  expect_line(2, {{"    TXT források konvertálása SQL formátumra    ", banner}});
  expect_line(3, {{"         VORNAL - TXT táblák MariaDB-be         ", banner}});
  expect_line(4, {});
  // The rejected answer is gone; the message stays below, where the next
  // line goes.
  expect_line(5, {{" ", grey}, {"Tábla neve (txt nélkül):", yellow_on_red}, {" jegy", grey}});
  expect_line(6, {{" Ilyen tábla nincs...", grey}});
  EXPECT_EQ(cursor().X, 0);
  EXPECT_EQ(cursor().Y, 6);

  // A character and a colour cut between two writes arrive whole.
  out << erase_line << " \xc5" << std::flush;
  out << "\x91 \x1b[3" << std::flush;
  out << "2mzöld" << color::reset << '\n' << std::flush;
  expect_line(6, {{" ő ", grey}, {"zöld", green}});
  expect_line(7, {});
  EXPECT_EQ(cursor().X, 0);
  EXPECT_EQ(cursor().Y, 7);
}

// Moving up stops at the window's top line; erasing takes the colours of
// the moment, and leaves the cells before the cursor.
TEST_F(WindowsConsole, CursorUpAndEraseAtTheEdges) {
  console_writer writer(screen_);
  std::ostream out(&writer);
  out << "abcdef\n" << cursor_up(5) << "xy" << color::red_background << erase_line
      << color::reset << std::flush;
  std::vector<cells> red_to_the_end = {{"xy", grey},
                                       {std::string(static_cast<size_t>(width_) - 2, ' '), 0x47}};
  expect_line(0, red_to_the_end);
  EXPECT_EQ(cursor().X, 2);
  EXPECT_EQ(cursor().Y, 0);
}

// Keys typed at the console arrive as UTF-8 lines, until Ctrl+Z.
TEST_F(WindowsConsole, TypedLinesArriveAsUtf8UntilCtrlZ) {
  HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                             nullptr);
  ASSERT_NE(input, INVALID_HANDLE_VALUE);
  FlushConsoleInputBuffer(input);
  std::vector<INPUT_RECORD> keys;
  for (wchar_t c : wide("Árvíztűrő tükörfúrógép\r\x1a\r")) {
    for (BOOL down : {TRUE, FALSE}) {
      INPUT_RECORD key{};
      key.EventType = KEY_EVENT;
      key.Event.KeyEvent.bKeyDown = down;
      key.Event.KeyEvent.wRepeatCount = 1;
      key.Event.KeyEvent.wVirtualKeyCode = c == L'\r' ? VK_RETURN : 0;
      key.Event.KeyEvent.uChar.UnicodeChar = c;
      keys.push_back(key);
    }
  }
  DWORD written = 0;
  ASSERT_TRUE(WriteConsoleInputW(input, keys.data(), static_cast<DWORD>(keys.size()), &written));
  ASSERT_EQ(written, keys.size());
  console_reader reader(input, nullptr);
  std::istream in(&reader);
  console io{in, std::cout};
  EXPECT_EQ(read_answer(io), "Árvíztűrő tükörfúrógép");
  EXPECT_EQ(read_answer(io), std::nullopt);
  CloseHandle(input);
}

}  // namespace
}  // namespace vornal
