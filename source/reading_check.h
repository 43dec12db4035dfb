// Whether a file reads as text in a single-byte code page. A wrong code
// page shows: control characters where letters should be, symbols inside
// words, a lower-case letter among capitals, letters of two scripts side
// by side, and letters that no language writes together. One pass collects
// the file's bytes from 0x80 with their neighbours; every code page is
// then judged from those, without reading the file again.
#ifndef VORNAL_SOURCE_READING_CHECK_H
#define VORNAL_SOURCE_READING_CHECK_H

#include <cstddef>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "source/own_tables.h"

namespace vornal {

// The bytes from 0x80 of a file, each with the byte before and the byte
// after it. A neighbour below 0x80 is kept by its class only (a lower-case
// letter, a capital, or no letter); the file's start and end are no
// letter. Each distinct context is kept once, in a set of bits (about
// 270 KiB, taken at the first byte from 0x80).
class byte_contexts {
 public:
  // Adds the next bytes of the file, in any number of calls.
  void add(const char* data, size_t size);
  // Ends the file: the last byte's neighbour after it is no letter.
  void finish();
  // Whether the file holds a byte from 0x80, and whether it holds `byte`.
  bool any() const { return !bits_.empty(); }
  bool holds(unsigned char byte) const { return byte >= 0x80 && held_[byte - 0x80]; }

  // A neighbour: below `first_high`, the class of an ASCII byte; from it,
  // the byte 0x80 + (key - first_high).
  static constexpr int no_letter = 0, lower_letter = 1, capital = 2, first_high = 3;
  static constexpr int keys = first_high + 128;
  // Calls `f(before, byte, after)` for every distinct context.
  template <typename F>
  void each(F f) const {
    for (size_t w = 0; w < bits_.size(); ++w) {
      for (uint64_t word = bits_[w]; word != 0; word &= word - 1) {
        size_t index = w * 64 + static_cast<size_t>(__builtin_ctzll(word));
        int after = static_cast<int>(index % keys);
        int byte = static_cast<int>(index / keys % 128) + 0x80;
        int before = static_cast<int>(index / keys / 128);
        f(before, byte, after);
      }
    }
  }

 private:
  void note(int before, int byte, int after);
  std::vector<uint64_t> bits_;
  bool held_[128] = {};
  int before_ = no_letter;  // the key of the last byte added
  int pending_ = -1;        // a byte from 0x80 whose next byte is to come
  int pending_before_ = no_letter;
};

// How a file reads in one single-byte code page.
struct reading {
  // Every byte the file holds has a character in the code page.
  bool readable = true;
  // The bytes whose characters show that the code page is wrong, each
  // once, in the order of their values: C1 controls; symbols between two
  // letters (not an apostrophe, a dash, a middle dot or a soft hyphen;
  // a no-break space is a fault, though real names hold some); a
  // lower-case letter between two capitals, and a capital beyond ASCII
  // between two lower-case letters; a letter beside a letter of
  // another script; and Latin letters that no language writes together
  // with the Hungarian ones (those beyond the language that leaves
  // fewest).
  std::vector<unsigned char> faults;
  // Every Latin letter beyond ASCII is Hungarian (áéíóöőúüű).
  bool hungarian = true;
  // Every one is Hungarian or a letter of one neighbour's language: German,
  // Slovak, Czech, Polish, Croatian (Serbian, Slovene) or Romanian.
  bool hungarian_and_neighbour = true;
  // The bytes from 0x80 read as Latin letters beyond the Hungarian ones,
  // in the order of their values.
  std::vector<unsigned char> foreign_letters;
  // The bytes from 0x80 the file holds that are read as letters (bit 0 is
  // byte 0x80).
  std::bitset<128> letters;
};

// Judges the file whose bytes `contexts` holds in the code page whose
// characters `chars` gives (`undefined_byte` where it has none).
reading read_as(const byte_contexts& contexts, const byte_table& chars);

}  // namespace vornal

#endif  // VORNAL_SOURCE_READING_CHECK_H
