#include "source/reading_check.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <iterator>

#include "util/text.h"

namespace vornal {

namespace {

constexpr size_t context_count =
    size_t{byte_contexts::keys} * 128 * byte_contexts::keys;

bool is_ascii_letter(unsigned char b) {
  return (b | 0x20) >= 'a' && (b | 0x20) <= 'z';
}

int ascii_key(unsigned char b) {
  if (!is_ascii_letter(b)) return byte_contexts::no_letter;
  unsigned char lower = b | 0x20;
  bool vowel = lower == 'a' || lower == 'e' || lower == 'i' || lower == 'o' || lower == 'u';
  if (b >= 'a') return vowel ? byte_contexts::lower_vowel : byte_contexts::lower_letter;
  return vowel ? byte_contexts::capital_vowel : byte_contexts::capital;
}

// The end of the run of ASCII bytes from `p`, read eight at a time.
const unsigned char* ascii_run_end(const unsigned char* p, const unsigned char* end) {
  while (end - p >= 8) {
    uint64_t word;
    __builtin_memcpy(&word, p, 8);
    if ((word & 0x8080808080808080ULL) != 0) break;
    p += 8;
  }
  while (p < end && *p < 0x80) ++p;
  return p;
}

}  // namespace

void byte_contexts::note(int before, int byte, int after) {
  if (bits_.empty()) bits_.assign((context_count + 63) / 64, 0);
  size_t index = (static_cast<size_t>(before) * 128 + static_cast<size_t>(byte - 0x80)) * keys +
                 static_cast<size_t>(after);
  bits_[index / 64] |= uint64_t{1} << (index % 64);
}

void byte_contexts::end_word() {
  if (word_size_ == 0) return;
  if (word_size_ < 8) {
    uint64_t key = word_key_;
    uint64_t& recent = recent_words_[(key * 0x9E3779B97F4A7C15ULL) >> 52];
    if (recent != key) {
      recent = key;
      words_.emplace(word_, word_size_);
    }
  } else {
    words_.emplace(word_, word_size_);
  }
  word_size_ = 0;
  word_key_ = 0;
}

void byte_contexts::add(const char* data, size_t size) {
  if (utf8_read_) return;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
  const unsigned char* end = p + size;
  if (utf8_so_far_) skip_utf8(p, end);
  offset_ += size;
  collect(p, end);
}

namespace {

bool continuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

// Whether a whole, valid UTF-8 character of two or three bytes, one of the
// common ones of text beyond ASCII, starts at `p` and ends before `end`.
// The others are read byte by byte.
bool whole_character(const unsigned char* p, const unsigned char* end) {
  unsigned char b = p[0];
  if (b >= 0xC2 && b <= 0xDF) return end - p >= 2 && continuation(p[1]);
  return b >= 0xE1 && b <= 0xEC && end - p >= 3 && continuation(p[1]) && continuation(p[2]);
}

}  // namespace

void byte_contexts::skip_utf8(const unsigned char*& p, const unsigned char* end) {
  const unsigned char* start = p;
  while (p < end) {
    unsigned char b = *p;
    if (utf8_needed_ > 0) {
      if (b < utf8_low_ || b > utf8_high_) break;
      utf8_low_ = 0x80;
      utf8_high_ = 0xBF;
      ++p;
      if (--utf8_needed_ > 0) {
        utf8_started_[utf8_started_size_++] = b;
        continue;
      }
      utf8_started_size_ = 0;
      // The byte-order mark opens a file of any kind of text.
      bool byte_order_mark = utf8_start_ == 0 && utf8_started_[0] == 0xEF &&
                             utf8_started_[1] == 0xBB && b == 0xBF;
      if (byte_order_mark) continue;
      utf8_read_ = true;
      p = end;
      return;
    }
    if (b >= 0x80) {
      if (whole_character(p, end)) {
        utf8_read_ = true;
        p = end;
        return;
      }
      // The first byte of a character, and the range of the second.
      utf8_lead lead = utf8_lead_of(b);
      if (lead.continuations == 0) break;
      utf8_needed_ = lead.continuations;
      utf8_low_ = lead.low;
      utf8_high_ = lead.high;
      utf8_start_ = offset_ + static_cast<uint64_t>(p - start);
      utf8_before_ = before_;
      utf8_started_[0] = b;
      utf8_started_size_ = 1;
      ++p;
      continue;
    }
    const unsigned char* q = ascii_run_end(p + 1, end);
    before_ = ascii_key(q[-1]);
    p = q;
  }
  if (p < end) break_utf8();
}

void byte_contexts::break_utf8() {
  // From the character under way on, every byte counts.
  utf8_so_far_ = false;
  utf8_needed_ = 0;
  if (utf8_started_size_ == 0) return;
  before_ = utf8_before_;
  unsigned char started[3];
  int size = utf8_started_size_;
  std::copy(utf8_started_, utf8_started_ + size, started);
  utf8_started_size_ = 0;
  collect(started, started + size);
}

void byte_contexts::count_utf8(unsigned char b) {
  if (kept_needed_ > 0 && b >= kept_low_ && b <= kept_high_) {
    kept_low_ = 0x80;
    kept_high_ = 0xBF;
    if (--kept_needed_ == 0) line_utf8_ = true;
    return;
  }
  if (kept_needed_ > 0) line_broken_ = true;  // the character under way is cut
  utf8_lead lead = utf8_lead_of(b);
  kept_needed_ = lead.continuations;
  kept_low_ = lead.low;
  kept_high_ = lead.high;
  if (kept_needed_ == 0) line_broken_ = true;  // no first byte of a character
}

void byte_contexts::end_line() {
  if (line_broken_) {
    ++other_lines_;
  } else if (line_utf8_) {
    ++utf8_lines_;
  }
  line_broken_ = line_utf8_ = false;
}

void byte_contexts::collect(const unsigned char* p, const unsigned char* end) {
  while (p < end) {
    unsigned char b = *p;
    if (pending_ >= 0) {
      note(pending_before_, pending_, b < 0x80 ? ascii_key(b) : first_high + (b - 0x80));
      pending_ = -1;
    }
    if (b >= 0x80) {
      count_utf8(b);
      held_[b - 0x80] = true;
      if (word_size_ < 8) word_key_ |= uint64_t{b} << (8 * word_size_);
      word_[word_size_++] = static_cast<char>(b);
      if (word_size_ == longest_word) end_word();
      pending_ = b;
      pending_before_ = before_;
      before_ = first_high + (b - 0x80);
      ++p;
      continue;
    }
    // Runs of ASCII, eight bytes at a time: only the last one's class is
    // kept.
    const unsigned char* q = ascii_run_end(p + 1, end);
    if (kept_needed_ > 0) {
      line_broken_ = true;
      kept_needed_ = 0;
    }
    // Only a line with bytes from 0x80 is counted: it ends here or later.
    if (line_utf8_ || line_broken_) {
      size_t run = static_cast<size_t>(q - p);
      if (first_line_end(reinterpret_cast<const char*>(p), run) < run) end_line();
    }
    if (word_size_ != 0) {
      // A word with bytes from 0x80 ends at the first byte of the run that
      // is no letter.
      for (const unsigned char* r = p; r < q; ++r) {
        if (!is_ascii_letter(*r)) {
          end_word();
          break;
        }
      }
    }
    before_ = ascii_key(q[-1]);
    p = q;
  }
}

void byte_contexts::finish() {
  // A character cut by the end of the file breaks UTF-8 too.
  if (utf8_so_far_ && utf8_needed_ > 0) break_utf8();
  if (kept_needed_ > 0) line_broken_ = true;
  kept_needed_ = 0;
  end_line();
  if (pending_ >= 0) note(pending_before_, pending_, no_letter);
  pending_ = -1;
  before_ = no_letter;
  end_word();
}

namespace {

// The letters beyond ASCII, in lower case, of Hungarian, of its
// neighbours' languages, and of the other languages written in Latin
// letters that code pages serve.
const char16_t* const languages[] = {
    u"áéíóöőúüű",            // Hungarian
    u"äöüß",                 // German
    u"áäčďéíĺľňóôŕšťúýž",    // Slovak
    u"áčďéěíňóřšťúůýž",      // Czech
    u"ąćęłńóśźż",            // Polish
    u"čćđšž",                // Croatian, Serbian, Bosnian, Slovene
    u"ăâîșțşţ",              // Romanian, with comma or cedilla
    u"àâæçèéêëîïôœùûüÿ",     // French
    u"áéíóúüñçàèòïŀ",        // Spanish, Catalan, Galician
    u"áâãàçéêíóôõú",         // Portuguese
    u"àèéìíîòóùú",           // Italian
    u"æøåéóôàèòâ",           // Danish, Norwegian
    u"åäöéšž",               // Swedish, Finnish
    u"áðéíóúýþæö",           // Icelandic, Faroese
    u"äöõüšž",               // Estonian
    u"āčēģīķļņšūž",          // Latvian
    u"ąčęėįšųūž",            // Lithuanian
    u"çğıöşüâîûə",           // Turkish, Azerbaijani
    u"ĉĝĥĵŝŭ",               // Esperanto
    u"àċèġħìòùż",            // Maltese
    u"áéíóú",                // Irish
    u"çë",                   // Albanian
    u"éëïöüáèóíú",           // Dutch
    u"âêîôûŵŷäëïöüáéíóúẁẃẅỳýÿ",  // Welsh
    u"àáâãèéêìíòóôõùúýăđĩũơư",  // Vietnamese, and its letters with two marks
};
constexpr size_t vietnamese = std::size(languages) - 1;
static_assert(std::size(languages) <= 32);

bool in(const char16_t* letters, char32_t c) {
  for (const char16_t* l = letters; *l != 0; ++l) {
    if (*l == c) return true;
  }
  return false;
}

// What a character is, for the judgement.
enum class kind : uint8_t { no_letter, lower, capital, caseless, c1, symbol, undefined };

kind kind_of(char32_t c) {
  if (c == undefined_byte) return kind::undefined;
  if (c < 0x80) {
    int key = ascii_key(static_cast<unsigned char>(c));
    return key == byte_contexts::no_letter                                         ? kind::no_letter
           : key == byte_contexts::capital || key == byte_contexts::capital_vowel ? kind::capital
                                                                                  : kind::lower;
  }
  if (c <= 0x9F) return kind::c1;
  // The micro sign and the ordinal indicators are letters to Unicode but
  // symbols in text.
  if (c == 0xB5 || c == 0xAA || c == 0xBA) return kind::symbol;
  UChar32 u = static_cast<UChar32>(c);
  if (u_isalpha(u)) {
    if (u_islower(u)) return kind::lower;
    if (u_isupper(u)) return kind::capital;
    return kind::caseless;
  }
  // Marks that join the letter before them (Vietnamese), and what may
  // stand between two letters of a word.
  int8_t type = u_charType(u);
  if (type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK) return kind::no_letter;
  if (c == 0x2019 || c == 0x2018 || c == 0xB7 || c == 0xAD || (c >= 0x2010 && c <= 0x2014)) {
    return kind::no_letter;
  }
  if (u_isspace(u) && c != 0xA0) return kind::no_letter;
  return kind::symbol;
}

bool is_letter(kind k) {
  return k == kind::lower || k == kind::capital || k == kind::caseless;
}

bool is_latin(char32_t c) {
  UErrorCode status = U_ZERO_ERROR;
  return uscript_getScript(static_cast<UChar32>(c), &status) == USCRIPT_LATIN;
}

// A Latin letter's sound, for the odd places: a vowel (its letter without
// marks is a, e, i, o, u or y, or it is æ, ø, œ or ı) or a consonant.
enum class sound : uint8_t { none, vowel, consonant };

sound sound_of(char32_t c) {
  if (c == undefined_byte || !is_letter(kind_of(c)) || !is_latin(c)) return sound::none;
  if (c < 0x80) {
    int key = ascii_key(static_cast<unsigned char>(c));
    return key == byte_contexts::lower_vowel || key == byte_contexts::capital_vowel
               ? sound::vowel
               : sound::consonant;
  }
  UChar32 lower = u_tolower(static_cast<UChar32>(c));
  if (lower == 0xE6 || lower == 0xF8 || lower == 0x153 || lower == 0x131) return sound::vowel;
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
  UChar decomposed[8];
  int32_t length = U_SUCCESS(status) ? unorm2_getDecomposition(nfd, lower, decomposed, 8, &status)
                                     : 0;
  UChar base = U_SUCCESS(status) && length > 0 ? decomposed[0] : static_cast<UChar>(lower);
  return base == u'a' || base == u'e' || base == u'i' || base == u'o' || base == u'u' ||
                 base == u'y'
             ? sound::vowel
             : sound::consonant;
}

std::vector<unsigned char> bytes_of(const std::bitset<256>& set) {
  std::vector<unsigned char> bytes;
  for (size_t b = 0x80; b < 256; ++b) {
    if (set.test(b)) bytes.push_back(static_cast<unsigned char>(b));
  }
  return bytes;
}

}  // namespace

std::vector<unsigned char> context_faults(const byte_contexts& contexts, const byte_table& chars,
                                          bool* readable) {
  *readable = true;
  std::array<kind, 256> kinds;
  for (size_t b = 0; b < 256; ++b) kinds[b] = kind_of(chars[b]);
  auto neighbour = [&](int key) {
    if (key == byte_contexts::no_letter) return kind::no_letter;
    if (key == byte_contexts::lower_letter || key == byte_contexts::lower_vowel) {
      return kind::lower;
    }
    if (key < byte_contexts::first_high) return kind::capital;
    return kinds[static_cast<size_t>(key - byte_contexts::first_high + 0x80)];
  };
  auto script = [&](int key) {
    UErrorCode status = U_ZERO_ERROR;
    char32_t c = key < byte_contexts::first_high
                     ? U'a'
                     : chars[static_cast<size_t>(key - byte_contexts::first_high + 0x80)];
    return uscript_getScript(static_cast<UChar32>(c), &status);
  };
  std::bitset<256> faulty;
  contexts.each([&](int before, int byte, int after) {
    kind k = kinds[static_cast<size_t>(byte)];
    kind left = neighbour(before), right = neighbour(after);
    int self = byte_contexts::first_high + (byte - 0x80);
    switch (k) {
      case kind::undefined:
        *readable = false;
        break;
      case kind::c1:
        faulty.set(static_cast<size_t>(byte));
        break;
      case kind::symbol:
        // Between two letters, or at a word's start before a small letter
        // ("©ime" for "Šime"); not the micro sign of "µg".
        if ((is_letter(left) && is_letter(right)) ||
            (right == kind::lower && chars[static_cast<size_t>(byte)] != 0xB5)) {
          faulty.set(static_cast<size_t>(byte));
        }
        break;
      case kind::lower:
      case kind::capital:
      case kind::caseless:
        if (k == kind::lower && left == kind::capital && right == kind::capital &&
            chars[static_cast<size_t>(byte)] != U'ß') {
          faulty.set(static_cast<size_t>(byte));
        }
        if (k == kind::capital && left == kind::lower && right == kind::lower) {
          faulty.set(static_cast<size_t>(byte));
        }
        for (int other : {before, after}) {
          if (is_letter(neighbour(other)) && script(other) != script(self)) {
            faulty.set(static_cast<size_t>(byte));
          }
        }
        break;
      case kind::no_letter:
        break;
    }
  });
  return bytes_of(faulty);
}

namespace {

constexpr uint32_t every_language = ~uint32_t{0};

// The languages that write each byte's character (a bit each), for the
// Latin letters beyond ASCII; all of them for other characters. `*letter`
// tells which bytes are read as letters.
std::array<uint32_t, 256> writers_of(const byte_table& chars, std::bitset<256>* letter) {
  std::array<uint32_t, 256> writers;
  for (size_t b = 0; b < 256; ++b) {
    writers[b] = every_language;
    char32_t c = chars[b];
    letter->set(b, c != undefined_byte && is_letter(kind_of(c)));
    if (b < 0x80 || !letter->test(b) || !is_latin(c)) continue;
    char32_t lower = static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
    if (lower < 0x80) continue;
    writers[b] = 0;
    for (size_t l = 0; l < std::size(languages); ++l) {
      bool two_marks = l == vietnamese && lower >= 0x1E00 && lower <= 0x1EFF;
      if (in(languages[l], lower) || two_marks) writers[b] |= uint32_t{1} << l;
    }
  }
  return writers;
}

}  // namespace

std::vector<unsigned char> word_faults(const byte_contexts& contexts, const byte_table& chars) {
  constexpr uint32_t every = every_language;
  std::bitset<256> letter;
  std::array<uint32_t, 256> writers = writers_of(chars, &letter);
  std::bitset<256> faulty;
  contexts.each_word([&](const std::string& word) {
    // The word's parts between the bytes this code page reads as no
    // letter.
    size_t start = 0;
    for (size_t i = 0; i <= word.size(); ++i) {
      if (i < word.size() && letter.test(static_cast<unsigned char>(word[i]))) continue;
      uint32_t common = every;
      for (size_t j = start; j < i; ++j) common &= writers[static_cast<unsigned char>(word[j])];
      if (common == 0) {
        // The letters beyond the language that leaves fewest.
        size_t fewest = SIZE_MAX, best = 0;
        for (size_t l = 0; l < std::size(languages); ++l) {
          size_t outside = 0;
          for (size_t j = start; j < i; ++j) {
            outside += (writers[static_cast<unsigned char>(word[j])] >> l & 1) == 0;
          }
          if (outside < fewest) fewest = outside, best = l;
        }
        for (size_t j = start; j < i; ++j) {
          unsigned char b = static_cast<unsigned char>(word[j]);
          if ((writers[b] >> best & 1) == 0) faulty.set(b);
        }
      }
      start = i + 1;
    }
  });
  return bytes_of(faulty);
}

std::vector<unsigned char> unlikely_letters(const byte_contexts& contexts,
                                            const byte_table& chars) {
  std::array<sound, 256> sounds;
  for (size_t b = 0; b < 256; ++b) sounds[b] = sound_of(chars[b]);
  auto neighbour = [&](int key) {
    switch (key) {
      case byte_contexts::no_letter:
        return sound::none;
      case byte_contexts::lower_vowel:
      case byte_contexts::capital_vowel:
        return sound::vowel;
      case byte_contexts::lower_letter:
      case byte_contexts::capital:
        return sound::consonant;
      default:
        return sounds[static_cast<size_t>(key - byte_contexts::first_high + 0x80)];
    }
  };
  std::bitset<256> odd;
  contexts.each([&](int before, int byte, int after) {
    sound self = sounds[static_cast<size_t>(byte)];
    if (self != sound::none && neighbour(before) == self && neighbour(after) == self) {
      odd.set(static_cast<size_t>(byte));
    }
  });
  return bytes_of(odd);
}

reading read_as(const byte_contexts& contexts, const byte_table& chars) {
  reading result;
  std::vector<unsigned char> faults = context_faults(contexts, chars, &result.readable);
  std::vector<unsigned char> words = word_faults(contexts, chars);
  std::set_union(faults.begin(), faults.end(), words.begin(), words.end(),
                 std::back_inserter(result.faults));
  result.odd = unlikely_letters(contexts, chars);
  std::bitset<256> letter;
  std::array<uint32_t, 256> writers = writers_of(chars, &letter);
  uint32_t common = every_language;
  for (size_t b = 0x80; b < 256; ++b) {
    if (contexts.holds(static_cast<unsigned char>(b))) common &= writers[b];
  }
  result.one_language = common != 0;
  for (size_t b = 0x80; b < 256; ++b) {
    unsigned char byte = static_cast<unsigned char>(b);
    char32_t c = chars[b];
    if (!contexts.holds(byte) || c == undefined_byte || !is_letter(kind_of(c))) continue;
    result.letters.set(b - 0x80);
    if (!is_latin(c)) continue;
    char32_t lower = static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
    if (lower < 0x80) continue;
    if (!in(languages[0], lower)) result.hungarian = false;
    if (lower == U'ő' || lower == U'ű') ++result.hungarian_letters;
  }
  return result;
}

}  // namespace vornal
