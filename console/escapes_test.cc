#include "console/escapes.h"

#include <gtest/gtest.h>

#include "console/console.h"

namespace vornal {
namespace {

// The pieces as one line of text: text as it is, the others in brackets.
std::string shown(const std::vector<screen_piece>& pieces) {
  std::string result;
  for (const screen_piece& piece : pieces) {
    if (piece.what == screen_piece::characters) {
      result += piece.text;
      continue;
    }
    const char* names[] = {"", "colours", "up", "erase"};
    result += std::string("[") + names[piece.what];
    for (int n : piece.numbers) result += " " + std::to_string(n);
    result += "]";
  }
  return result;
}

// The pieces of `bytes` fed in one chunk, then cut at every place into
// two chunks: the same characters and sequences each time, never a piece
// of one character or sequence.
std::string read_in_chunks(const std::string& bytes) {
  escape_reader whole;
  std::vector<screen_piece> pieces;
  whole.feed(bytes, &pieces);
  whole.finish(&pieces);
  std::string expected = shown(pieces);
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    escape_reader reader;
    std::vector<screen_piece> first, second;
    reader.feed(bytes.substr(0, cut), &first);
    std::string text_so_far;
    for (const screen_piece& piece : first) text_so_far += piece.text;
    // Whatever came out of the first chunk is made of whole characters.
    for (size_t i = 0; i < text_so_far.size(); ++i) {
      unsigned char byte = static_cast<unsigned char>(text_so_far[i]);
      if (i + 1 == text_so_far.size() && byte >= 0xC0 && byte < 0xF8) {
        ADD_FAILURE() << "a character cut at " << cut << " of " << bytes;
      }
    }
    reader.feed(bytes.substr(cut), &second);
    reader.finish(&second);
    first.insert(first.end(), second.begin(), second.end());
    // Adjacent text pieces may come apart at the cut; join them to compare.
    std::vector<screen_piece> joined;
    for (screen_piece& piece : first) {
      if (piece.what == screen_piece::characters && !joined.empty() &&
          joined.back().what == screen_piece::characters) {
        joined.back().text += piece.text;
      } else {
        joined.push_back(piece);
      }
    }
    EXPECT_EQ(shown(joined), expected) << "cut at " << cut;
  }
  return expected;
}

TEST(EscapeReader, ThePaletteAndTheCursorMovesOfTheDialogue) {
  const struct {
    std::string bytes;
    const char* pieces;
  } cases[] = {
      {std::string(color::white) + std::string(color::bright) +
           std::string(color::red_background) + " Digitális kultúra " +
           std::string(color::reset) + "\n",
       "[colours 37][colours 1][colours 41] Digitális kultúra [colours 0]\n"},
      {std::string(erase_line) + " Kérdés? Hibás adat...\n" + cursor_up(2) +
           std::string(erase_line) + " Kérdés? ",
       "[erase] Kérdés? Hibás adat...\n[up 2][erase] Kérdés? "},
      {"\x1b[m\x1b[1;34m\x1b[A\x1b[0K", "[colours][colours 1 34][up][erase 0]"},
      // Sequences the tool never prints are dropped, not shown.
      {"a\x1b[2Jb\x1b[?25lc\x1b[1Kd\x1b]e", "abcd]e"},
      // Bytes that are not UTF-8 pass through unchanged.
      {"\xff\xe1x\xc3", "\xff\xe1x\xc3"},
      {"ő\U0001F600é", "ő\U0001F600é"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_in_chunks(c.bytes), c.pieces) << c.bytes;
  }
}

TEST(EscapeReader, AnUnfinishedSequenceIsHeldOnlySoLong) {
  escape_reader reader;
  std::vector<screen_piece> pieces;
  reader.feed("x\x1b[12", &pieces);
  EXPECT_EQ(shown(pieces), "x");
  reader.feed(std::string(80, '3'), &pieces);
  EXPECT_EQ(shown(pieces), "x[12" + std::string(80, '3'));
}

TEST(ApplyColours, ThePaletteOnTheConsolesOwnColours) {
  const console_attributes grey_on_black = 0x07, black_on_white = 0xF0;
  const struct {
    console_attributes current, original;
    std::vector<int> numbers;
    console_attributes result;
  } cases[] = {
      {grey_on_black, grey_on_black, {37}, 0x07},   // white
      {0x07, grey_on_black, {1}, 0x0F},             // bright
      {0x0F, grey_on_black, {41}, 0x4F},            // the banner: white, bright, on red
      {0x07, grey_on_black, {34}, 0x01},            // blue
      {0x07, grey_on_black, {32}, 0x02},            // green
      {0x07, grey_on_black, {33}, 0x06},            // yellow
      {0x4E, grey_on_black, {0}, 0x07},             // reset
      {0x4E, grey_on_black, {}, 0x07},
      {0x4E, black_on_white, {0}, 0xF0},
      {0xF0, black_on_white, {1, 34}, 0xF9},
      {0x0F, grey_on_black, {22}, 0x07},
      {0x1C, black_on_white, {39}, 0x18},
      {0x1C, black_on_white, {49}, 0xFC},
      {0x07, grey_on_black, {92, 103}, 0xEA},
      {0x8407, grey_on_black, {31}, 0x8404},        // grid bits stay
      {0x07, grey_on_black, {5, 38, 200}, 0x07},    // unknown numbers change nothing
  };
  for (const auto& c : cases) {
    EXPECT_EQ(apply_colours(c.current, c.original, c.numbers), c.result)
        << std::hex << c.current << " " << ::testing::PrintToString(c.numbers);
  }
}

}  // namespace
}  // namespace vornal
