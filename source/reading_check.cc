#include "source/reading_check.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <iterator>

namespace vornal {

namespace {

constexpr size_t context_count =
    size_t{byte_contexts::keys} * 128 * byte_contexts::keys;

int ascii_key(unsigned char b) {
  if (b >= 'a' && b <= 'z') return byte_contexts::lower_letter;
  if (b >= 'A' && b <= 'Z') return byte_contexts::capital;
  return byte_contexts::no_letter;
}

}  // namespace

void byte_contexts::note(int before, int byte, int after) {
  if (bits_.empty()) bits_.assign((context_count + 63) / 64, 0);
  size_t index = (static_cast<size_t>(before) * 128 + static_cast<size_t>(byte - 0x80)) * keys +
                 static_cast<size_t>(after);
  bits_[index / 64] |= uint64_t{1} << (index % 64);
}

void byte_contexts::add(const char* data, size_t size) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
  const unsigned char* end = p + size;
  while (p < end) {
    unsigned char b = *p;
    if (pending_ >= 0) {
      note(pending_before_, pending_, b < 0x80 ? ascii_key(b) : first_high + (b - 0x80));
      pending_ = -1;
    }
    if (b >= 0x80) {
      held_[b - 0x80] = true;
      pending_ = b;
      pending_before_ = before_;
      before_ = first_high + (b - 0x80);
      ++p;
      continue;
    }
    // Runs of ASCII, eight bytes at a time: only the last one's class is
    // kept.
    const unsigned char* q = p + 1;
    while (end - q >= 8) {
      uint64_t word;
      __builtin_memcpy(&word, q, 8);
      if ((word & 0x8080808080808080ULL) != 0) break;
      q += 8;
    }
    while (q < end && *q < 0x80) ++q;
    before_ = ascii_key(q[-1]);
    p = q;
  }
}

void byte_contexts::finish() {
  if (pending_ >= 0) note(pending_before_, pending_, no_letter);
  pending_ = -1;
  before_ = no_letter;
}

namespace {

// The letters beyond ASCII, in lower case, of Hungarian, of its
// neighbours' languages, and of the other languages written in Latin
// letters that code pages serve.
const char16_t hungarian_letters[] = u"áéíóöőúüű";
const char16_t* const neighbour_letters[] = {
    u"äöüß",                 // German
    u"áäčďéíĺľňóôŕšťúýž",    // Slovak
    u"áčďéěíňóřšťúůýž",      // Czech
    u"ąćęłńóśźż",            // Polish
    u"čćđšž",                // Croatian, Serbian, Bosnian, Slovene
    u"ăâîșțşţ",              // Romanian, with comma or cedilla
};
const char16_t* const other_letters[] = {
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
    u"àáâãèéêìíòóôõùúýăđĩũơư",  // Vietnamese
};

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
    return key == byte_contexts::lower_letter ? kind::lower
           : key == byte_contexts::capital    ? kind::capital
                                              : kind::no_letter;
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

}  // namespace

reading read_as(const byte_contexts& contexts, const byte_table& chars) {
  reading result;
  std::array<kind, 256> kinds;
  for (size_t b = 0; b < 256; ++b) kinds[b] = kind_of(chars[b]);
  auto neighbour = [&](int key) {
    if (key == byte_contexts::lower_letter) return kind::lower;
    if (key == byte_contexts::capital) return kind::capital;
    if (key == byte_contexts::no_letter) return kind::no_letter;
    return kinds[static_cast<size_t>(key - byte_contexts::first_high + 0x80)];
  };
  auto script = [&](int key) {
    UErrorCode status = U_ZERO_ERROR;
    char32_t c = key < byte_contexts::first_high
                     ? U'a'
                     : chars[static_cast<size_t>(key - byte_contexts::first_high + 0x80)];
    return uscript_getScript(static_cast<UChar32>(c), &status);
  };
  std::bitset<256> seen, faulty;
  contexts.each([&](int before, int byte, int after) {
    seen.set(static_cast<size_t>(byte));
    kind k = kinds[static_cast<size_t>(byte)];
    kind left = neighbour(before), right = neighbour(after);
    int self = byte_contexts::first_high + (byte - 0x80);
    switch (k) {
      case kind::undefined:
        result.readable = false;
        break;
      case kind::c1:
        faulty.set(static_cast<size_t>(byte));
        break;
      case kind::symbol:
        if (is_letter(left) && is_letter(right)) faulty.set(static_cast<size_t>(byte));
        break;
      case kind::lower:
      case kind::capital:
      case kind::caseless:
        result.letters.set(static_cast<size_t>(byte - 0x80));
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

  // The Latin letters beyond ASCII, and the languages that write them.
  std::vector<std::pair<unsigned char, char32_t>> letters;
  for (size_t b = 0x80; b < 256; ++b) {
    if (!seen.test(b) || !is_letter(kinds[b])) continue;
    UErrorCode status = U_ZERO_ERROR;
    UChar32 c = static_cast<UChar32>(chars[b]);
    if (uscript_getScript(c, &status) != USCRIPT_LATIN) continue;
    char32_t lower = static_cast<char32_t>(u_tolower(c));
    if (lower < 0x80 || in(hungarian_letters, lower)) continue;
    result.hungarian = false;
    result.foreign_letters.push_back(static_cast<unsigned char>(b));
    letters.emplace_back(static_cast<unsigned char>(b), lower);
  }
  if (!letters.empty()) {
    auto outside = [&](const char16_t* language) {
      std::vector<unsigned char> bytes;
      for (const auto& [b, c] : letters) {
        // Vietnamese letters with two marks have a block of their own.
        bool vietnamese = language == other_letters[std::size(other_letters) - 1] &&
                          c >= 0x1E00 && c <= 0x1EFF;
        if (!in(language, c) && !vietnamese) bytes.push_back(b);
      }
      return bytes;
    };
    std::vector<unsigned char> fewest;
    bool first = true;
    bool neighbour_fits = false;
    for (const char16_t* language : neighbour_letters) {
      std::vector<unsigned char> bytes = outside(language);
      if (bytes.empty()) neighbour_fits = true;
      if (first || bytes.size() < fewest.size()) fewest = bytes;
      first = false;
    }
    for (const char16_t* language : other_letters) {
      std::vector<unsigned char> bytes = outside(language);
      if (bytes.size() < fewest.size()) fewest = bytes;
    }
    result.hungarian_and_neighbour = neighbour_fits;
    for (unsigned char b : fewest) faulty.set(b);
  }
  for (size_t b = 0x80; b < 256; ++b) {
    if (faulty.test(b)) result.faults.push_back(static_cast<unsigned char>(b));
  }
  return result;
}

}  // namespace vornal
