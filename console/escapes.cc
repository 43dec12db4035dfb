#include "console/escapes.h"

namespace vornal {

namespace {

constexpr char escape = '\x1b';

// An escape sequence still unfinished after this many bytes is none: its
// escape is dropped and the rest is text.
constexpr size_t longest_sequence = 64;

// How many bytes at the end of `bytes` begin a UTF-8 character that needs
// more bytes than have arrived.
size_t unfinished_character(std::string_view bytes) {
  size_t back = 0;
  while (back < bytes.size() && back < 3 &&
         (static_cast<unsigned char>(bytes[bytes.size() - 1 - back]) & 0xC0) == 0x80) {
    ++back;
  }
  if (back == bytes.size()) return 0;
  unsigned char lead = static_cast<unsigned char>(bytes[bytes.size() - 1 - back]);
  size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return length > back + 1 ? back + 1 : 0;
}

// The numbers of a sequence's parameters ("2;41"), an empty one as 0;
// false when they hold anything but digits and semicolons.
bool read_numbers(std::string_view parameters, std::vector<int>* numbers) {
  if (parameters.empty()) return true;
  int number = 0;
  for (char c : parameters) {
    if (c == ';') {
      numbers->push_back(number);
      number = 0;
    } else if (c >= '0' && c <= '9') {
      if (number < 10000) number = number * 10 + (c - '0');
    } else {
      return false;
    }
  }
  numbers->push_back(number);
  return true;
}

// Windows' colour bits (blue 1, green 2, red 4) of an ANSI colour index
// (red 1, green 2, blue 4).
console_attributes windows_colour(int ansi) {
  return static_cast<console_attributes>(((ansi & 1) ? 4 : 0) | (ansi & 2) |
                                         ((ansi & 4) ? 1 : 0));
}

}  // namespace

void escape_reader::feed(std::string_view bytes, std::vector<screen_piece>* pieces) {
  held_.append(bytes);
  std::string text;
  auto end_text = [&] {
    if (text.empty()) return;
    pieces->push_back({screen_piece::characters, std::move(text), {}});
    text.clear();
  };
  const size_t n = held_.size();
  size_t i = 0;
  while (i < n) {
    if (held_[i] != escape) {
      size_t next = held_.find(escape, i);
      size_t end = next == std::string::npos ? n : next;
      if (next == std::string::npos) {
        end -= unfinished_character(std::string_view(held_).substr(i));
      }
      text.append(held_, i, end - i);
      i = end;
      if (next == std::string::npos) break;
      continue;
    }
    // A control sequence: ESC [, parameter bytes, intermediate bytes, one
    // final byte.
    size_t j = i + 1;
    if (j < n && held_[j] != '[') {
      i = j;  // an escape that starts no control sequence
      continue;
    }
    ++j;
    while (j < n && held_[j] >= 0x30 && held_[j] <= 0x3F) ++j;
    size_t parameters_end = j;
    while (j < n && held_[j] >= 0x20 && held_[j] <= 0x2F) ++j;
    if (j >= n) {
      if (n - i <= longest_sequence) break;  // the rest comes later
      i += 1;
      continue;
    }
    char final = held_[j];
    if (final < 0x40 || final > 0x7E) {
      i = j;  // not a control sequence after all: the rest is text
      continue;
    }
    screen_piece piece;
    bool known = parameters_end == j &&
                 read_numbers(std::string_view(held_).substr(i + 2, parameters_end - i - 2),
                              &piece.numbers);
    if (known && final == 'm') {
      piece.what = screen_piece::colours;
    } else if (known && final == 'A') {
      piece.what = screen_piece::cursor_up;
    } else if (known && final == 'K' &&
               (piece.numbers.empty() || piece.numbers == std::vector<int>{0})) {
      piece.what = screen_piece::erase_line;
    } else {
      known = false;
    }
    if (known) {
      end_text();
      pieces->push_back(std::move(piece));
    }
    i = j + 1;
  }
  end_text();
  held_.erase(0, i);
}

void escape_reader::finish(std::vector<screen_piece>* pieces) {
  if (!held_.empty()) pieces->push_back({screen_piece::characters, std::move(held_), {}});
  held_.clear();
}

console_attributes apply_colours(console_attributes current,
                                 console_attributes original,
                                 const std::vector<int>& numbers) {
  if (numbers.empty()) return original;
  console_attributes a = current;
  for (int n : numbers) {
    if (n == 0) {
      a = original;
    } else if (n == 1) {
      a |= 0x08;
    } else if (n == 22) {
      a &= ~0x08;
    } else if (n >= 30 && n <= 37) {
      a = (a & ~0x07) | windows_colour(n - 30);
    } else if (n >= 90 && n <= 97) {
      a = (a & ~0x0F) | windows_colour(n - 90) | 0x08;
    } else if (n == 39) {
      a = (a & ~0x07) | (original & 0x07);
    } else if (n >= 40 && n <= 47) {
      a = (a & ~0xF0) | (windows_colour(n - 40) << 4);
    } else if (n >= 100 && n <= 107) {
      a = (a & ~0xF0) | ((windows_colour(n - 100) | 0x08) << 4);
    } else if (n == 49) {
      a = (a & ~0xF0) | (original & 0xF0);
    }
  }
  return a;
}

}  // namespace vornal
