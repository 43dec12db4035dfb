// Whether a file reads as text in a single-byte code page. A wrong code
// page shows: control characters where letters should be, symbols inside
// words, a lower-case letter among capitals, letters of two scripts side
// by side, and a word whose letters no one language writes together (a
// table may hold words of several languages: a Czech name beside a
// Hungarian one is no fault). One pass collects the file's bytes from 0x80
// with their neighbours, and the bytes from 0x80 of each word; every code
// page is then judged from those, without reading the file again.
#ifndef VORNAL_SOURCE_READING_CHECK_H
#define VORNAL_SOURCE_READING_CHECK_H

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "source/own_tables.h"

namespace vornal {

// The bytes from 0x80 of a file, each with the byte before and the byte
// after it. A neighbour below 0x80 is kept by its class only (a lower-case
// or capital consonant or vowel, or no letter); the file's start and end
// are no letter. Each distinct context is kept once, in a set of bits
// (about 280 KiB, taken at the first byte from 0x80). Also each distinct
// word's bytes from 0x80, in their order: a word is a run of ASCII letters
// and bytes from 0x80 (what a byte from 0x80 is depends on the code page,
// so a reading splits the word further at those it reads as no letter).
class byte_contexts {
 public:
  // Adds the next bytes of the file, in any number of calls. Bytes that are
  // valid UTF-8 up to the first that breaks it are not kept, and once a
  // whole character beyond ASCII (not the byte-order mark) is read, nothing
  // is (see utf8_so_far_): a file with valid UTF-8 leaves no contexts.
  void add(const char* data, size_t size);
  // Ends the file: the last byte's neighbour after it is no letter.
  void finish();
  // Whether the file holds a byte from 0x80, and whether it holds `byte`.
  bool any() const { return !bits_.empty(); }
  // Of the lines the bytes kept touch (from the line of the first byte that
  // breaks UTF-8 on), ended by LF or CR, those with characters beyond
  // ASCII that are all whole UTF-8 characters (typed in UTF-8 after a line
  // pasted from another encoding), and those with a byte that breaks UTF-8.
  uint64_t utf8_lines() const { return utf8_lines_; }
  uint64_t other_lines() const { return other_lines_; }
  bool holds(unsigned char byte) const { return byte >= 0x80 && held_[byte - 0x80]; }

  // A neighbour: below `first_high`, the class of an ASCII byte; from it,
  // the byte 0x80 + (key - first_high).
  // The consonants are `lower_letter` and `capital` (y is one: the
  // Hungarian gy, ly, ny, ty), the vowels aeiou `lower_vowel` and
  // `capital_vowel`.
  static constexpr int no_letter = 0, lower_letter = 1, capital = 2, lower_vowel = 3,
                       capital_vowel = 4, first_high = 5;
  static constexpr int keys = first_high + 128;
  // Calls `f(bytes)` for every distinct word's bytes from 0x80 (at most
  // `longest_word` of them: a longer run is cut into words of that many).
  static constexpr size_t longest_word = 32;
  template <typename F>
  void each_word(F f) const {
    for (const std::string& word : words_) f(word);
  }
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
  void end_word();
  std::vector<uint64_t> bits_;
  std::unordered_set<std::string> words_;
  // The bytes from 0x80 of the word being read.
  char word_[longest_word] = {};
  size_t word_size_ = 0;
  // Its first 8 bytes, the first the lowest: every byte of a word is from
  // 0x80, none is 0, so the number alone tells a word of up to 7 bytes,
  // and no such word's is 0, the mark of an empty entry below.
  uint64_t word_key_ = 0;
  // The short words (up to 7 bytes, packed into a number) last put into
  // `words_`, by a hash: most words of a table recur, and this look costs
  // far less than the set's.
  std::array<uint64_t, 4096> recent_words_{};
  bool held_[128] = {};
  int before_ = no_letter;  // the key of the last byte added
  int pending_ = -1;        // a byte from 0x80 whose next byte is to come
  int pending_before_ = no_letter;
  // Until a byte breaks UTF-8, the bytes are only checked as UTF-8: the
  // contexts serve the check of a single-byte code page, and a file is
  // read in one only when its first byte beyond ASCII breaks UTF-8 (a
  // valid character before it makes the file UTF-8, named at that byte).
  // So the first whole character ends the collecting (utf8_read_), and the
  // bytes of the character under way are kept, to be added when it breaks.
  void skip_utf8(const unsigned char*& p, const unsigned char* end);
  void collect(const unsigned char* p, const unsigned char* end);
  void break_utf8();
  bool utf8_so_far_ = true;
  bool utf8_read_ = false;  // a whole character beyond ASCII was read
  uint64_t offset_ = 0;     // the bytes added before those being added
  uint64_t utf8_start_ = 0; // the offset of the character under way
  int utf8_needed_ = 0;  // continuation bytes still to come
  unsigned char utf8_low_ = 0x80, utf8_high_ = 0xBF;  // the next one's range
  // The bytes of the character under way: at most three, as a fourth ends it.
  unsigned char utf8_started_[3] = {};
  int utf8_started_size_ = 0;
  int utf8_before_ = no_letter;  // the key before its first byte
  // Once UTF-8 is broken, the lines that still read as UTF-8: the
  // continuation bytes the character under way needs and the next one's
  // range; whether the line has a whole character beyond ASCII, and a byte
  // that breaks UTF-8.
  void count_utf8(unsigned char b);
  void end_line();
  uint64_t utf8_lines_ = 0, other_lines_ = 0;
  int kept_needed_ = 0;
  unsigned char kept_low_ = 0x80, kept_high_ = 0xBF;
  bool line_utf8_ = false, line_broken_ = false;
};

// How a file reads in one single-byte code page.
struct reading {
  // Every byte the file holds has a character in the code page.
  bool readable = true;
  // The bytes whose characters show that the code page is wrong, each
  // once, in the order of their values: C1 controls (context_faults);
  // symbols between two letters, or before a lower-case letter (not an
  // apostrophe, a dash, a middle dot or a soft hyphen; a no-break space is
  // a fault, though real names hold some); a lower-case letter between two
  // capitals, and a capital beyond ASCII between two lower-case letters; a
  // letter beside a letter of another script; and the letters of a word
  // that no one language writes together with the word's others (those
  // beyond the language that leaves fewest; word_faults).
  std::vector<unsigned char> faults;
  // Every Latin letter beyond ASCII is Hungarian (áéíóöőúüű).
  bool hungarian = true;
  // How many of the bytes the file holds are read as the letters only
  // Hungarian writes, ő and ű, in either case.
  int hungarian_letters = 0;
  // Every Latin letter beyond ASCII the file holds is written by one
  // language (Hungarian, or another): Estonian "õ" with "ä" and "š", not
  // "ő" with them.
  bool one_language = true;
  // The bytes read as letters in an odd place: a vowel between two vowels,
  // or a consonant between two consonants (unlikely_letters). Text in the
  // right code page has few: Hungarian "Szűcs" in ISO-8859-2 reads
  // "Szřcs", Czech "Dvořák" in ISO-8859-16 "Dvoűák".
  std::vector<unsigned char> odd;
  // The bytes from 0x80 the file holds that are read as letters (bit 0 is
  // byte 0x80).
  std::bitset<128> letters;
};

// Judges the file whose bytes `contexts` holds in the code page whose
// characters `chars` gives (`undefined_byte` where it has none).
reading read_as(const byte_contexts& contexts, const byte_table& chars);

// The parts of that judgement, each over the same contexts and characters.
// The faults a byte's neighbours show (all but word_faults'), and whether
// every byte has a character.
std::vector<unsigned char> context_faults(const byte_contexts& contexts, const byte_table& chars,
                                          bool* readable);
// The letters of words that no one language writes together.
std::vector<unsigned char> word_faults(const byte_contexts& contexts, const byte_table& chars);
// The letters in an odd place (see reading::odd).
std::vector<unsigned char> unlikely_letters(const byte_contexts& contexts,
                                            const byte_table& chars);

}  // namespace vornal

#endif  // VORNAL_SOURCE_READING_CHECK_H
