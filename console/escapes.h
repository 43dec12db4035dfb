// What the tool prints, read back as a console must carry it out: runs of
// whole UTF-8 characters, and the escape sequences of the palette and the
// prompts that repeat in place (see console.h). A console that interprets
// no escape sequences is driven from these pieces through its own calls.
#ifndef VORNAL_CONSOLE_ESCAPES_H
#define VORNAL_CONSOLE_ESCAPES_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vornal {

// One piece of the printed bytes.
struct screen_piece {
  enum kind {
    characters,  // `text`: whole UTF-8 characters, line ends included
    colours,     // select graphic rendition: the numbers (none means 0)
    cursor_up,   // up by the first number of lines (1 when none), same column
    erase_line,  // erase from the cursor to the end of its line
  };
  kind what = characters;
  std::string text;
  std::vector<int> numbers;
};

// Cuts the printed bytes into pieces. The bytes may come in chunks cut
// anywhere: a character or an escape sequence cut between two chunks is
// held back until its end arrives, so that it is never split. Bytes that
// are not UTF-8 pass through as text unchanged; an escape sequence other
// than the ones above is dropped, never shown.
class escape_reader {
 public:
  // Appends to `pieces` what `bytes`, after whatever was held back, makes
  // complete; holds back an unfinished character or sequence.
  void feed(std::string_view bytes, std::vector<screen_piece>* pieces);

  // Appends whatever is held back as text, so that nothing is lost at the
  // end of the output.
  void finish(std::vector<screen_piece>* pieces);

 private:
  std::string held_;
};

// The Windows console's character attributes: the foreground colour in
// bits 0-2 (blue, green, red) and its intensity in bit 3, the background
// in bits 4-7 the same way, other bits (grid lines) above.
using console_attributes = std::uint16_t;

// The attributes after the colour numbers `numbers` (an SGR sequence's,
// none meaning 0) applied to `current`: 0 gives back `original` (the
// console's own colours), 1 makes the foreground bright and 22 normal,
// 30-37 and 90-97 set the foreground, 40-47 and 100-107 the background,
// 39 and 49 give back the original foreground or background. Other
// numbers change nothing.
console_attributes apply_colours(console_attributes current,
                                 console_attributes original,
                                 const std::vector<int>& numbers);

}  // namespace vornal

#endif  // VORNAL_CONSOLE_ESCAPES_H
