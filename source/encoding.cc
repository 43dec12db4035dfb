#include "source/encoding.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <uchardet.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "source/raw_file.h"
#include "util/text.h"

namespace vornal {

namespace {

// The last line feed of the `size` bytes from `p`, or null.
const void* last_line_feed(const char* p, size_t size) {
  for (const char* q = p + size; q > p;) {
    if (*--q == '\n') return q;
  }
  return nullptr;
}

// The most bytes of a cut line kept for the detector.
constexpr size_t longest_piece = size_t{1} << 20;

// Charset names uchardet reports that ICU knows under another name.
std::string icu_name(const std::string& encoding) {
  static const struct {
    const char* detected;
    const char* icu;
  } aliases[] = {
      {"MAC-CENTRALEUROPE", "x-mac-centraleurroman"},
      {"MAC-CYRILLIC", "x-mac-cyrillic"},
      {"UHC", "windows-949"},
      {"EUC-TW", "x-euc-tw"},
      {"X-ISO-10646-UCS-4-3412", ""},
      {"X-ISO-10646-UCS-4-2143", ""},
  };
  std::string name = upper_ascii(encoding);
  for (const auto& alias : aliases) {
    if (name == alias.detected) return alias.icu;
  }
  return encoding;
}


}  // namespace

bool is_utf8_name(const std::string& encoding) {
  std::string name = upper_ascii(encoding);
  return name.empty() || name == "UTF-8" || name == "UTF8" || name == "ASCII" ||
         name == "US-ASCII";
}

UConverter* open_decoder(const std::string& encoding) {
  std::string name = icu_name(encoding);
  if (name.empty()) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(name.c_str(), &status);
  if (U_FAILURE(status)) return nullptr;
  ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr,
                      nullptr, &status);
  if (U_FAILURE(status)) {
    ucnv_close(converter);
    return nullptr;
  }
  return converter;
}

charset_detector::charset_detector() : detector_(uchardet_new()) {}

charset_detector::~charset_detector() {
  uchardet_delete(detector_);
}

void charset_detector::feed(const char* data, size_t size) {
  // NUL bytes are rare in text: looked for quickly, counted one by one.
  for (const char* nul = static_cast<const char*>(std::memchr(data, 0, size)); nul != nullptr;
       nul = static_cast<const char*>(
           std::memchr(nul + 1, 0, size - static_cast<size_t>(nul + 1 - data)))) {
    if ((offset_ + static_cast<uint64_t>(nul - data)) % 2 == 0) {
      ++even_nuls_;
    } else {
      ++odd_nuls_;
    }
  }
  if (start_.size() < 2) start_.append(data, std::min<size_t>(size, 2 - start_.size()));
  offset_ += size;
  const char* p = data;
  const char* end = data + size;
  if (!piece_.empty()) {
    // First the line that the previous read cut, as a piece of its own.
    const void* lf = std::memchr(p, '\n', size);
    if (lf == nullptr) {
      piece_.append(p, size);
      // A very long line is fed as it comes, so that memory and copies
      // stay bounded.
      if (piece_.size() >= longest_piece) {
        uchardet_handle_data(detector_, piece_.data(), piece_.size());
        piece_.clear();
      }
      return;
    }
    const char* piece_end = static_cast<const char*>(lf) + 1;
    piece_.append(p, static_cast<size_t>(piece_end - p));
    uchardet_handle_data(detector_, piece_.data(), piece_.size());
    piece_.clear();
    p = piece_end;
  }
  // Then the whole lines of the read, in pieces of up to 64 KiB (uchardet
  // allocates a copy of every piece; larger ones cost more).
  constexpr size_t piece_size = 1 << 16;
  while (p < end) {
    size_t span = std::min(piece_size, static_cast<size_t>(end - p));
    const void* last_lf = last_line_feed(p, span);
    if (last_lf == nullptr) last_lf = std::memchr(p + span, '\n', static_cast<size_t>(end - p) - span);
    if (last_lf == nullptr) break;
    const char* piece_end = static_cast<const char*>(last_lf) + 1;
    uchardet_handle_data(detector_, p, static_cast<size_t>(piece_end - p));
    p = piece_end;
  }
  piece_.append(p, static_cast<size_t>(end - p));
}

namespace {

// What a byte from 0x80 is in a single-byte encoding, for the score.
enum class byte_class : uint8_t { hungarian_letter, other_letter, c1, symbol, undefined };

bool is_hungarian_letter(UChar32 c) {
  static const char16_t letters[] = u"áéíóöőúüűÁÉÍÓÖŐÚÜŰ";
  for (char16_t letter : letters) {
    if (letter != 0 && c == letter) return true;
  }
  return false;
}

// The class of each byte from 0x80 in `encoding`; nothing when ICU has no
// such single-byte encoding.
std::optional<std::array<byte_class, 128>> byte_classes(const std::string& encoding) {
  UConverter* converter = open_decoder(encoding);
  if (converter == nullptr) return std::nullopt;
  std::optional<std::array<byte_class, 128>> classes;
  if (ucnv_getMaxCharSize(converter) == 1) {
    classes.emplace();
    for (int b = 0x80; b <= 0xFF; ++b) {
      char byte = static_cast<char>(b);
      UChar text[4];
      UErrorCode status = U_ZERO_ERROR;
      ucnv_reset(converter);
      int32_t length = ucnv_toUChars(converter, text, 4, &byte, 1, &status);
      byte_class& k = (*classes)[b - 0x80];
      if (U_FAILURE(status) || length != 1 || text[0] == 0xFFFD || text[0] == 0x1A) {
        k = byte_class::undefined;
      } else if (is_hungarian_letter(text[0])) {
        k = byte_class::hungarian_letter;
      } else if (u_isalpha(text[0])) {
        k = byte_class::other_letter;
      } else if (text[0] >= 0x80 && text[0] <= 0x9F) {
        k = byte_class::c1;
      } else {
        k = byte_class::symbol;
      }
    }
  }
  ucnv_close(converter);
  return classes;
}

bool is_ascii_letter(unsigned char b) {
  return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

// The score of one candidate over a file read piece by piece.
struct score_keeper {
  std::array<byte_class, 128> classes;
  bool hungarian_page = false;
  long score = 0;
  bool undefined = false;
  // Whether the character before is a letter, and whether a symbol after a
  // letter waits for the next character.
  bool after_letter = false;
  bool pending_symbol = false;

  bool letter(unsigned char b) const {
    if (b < 0x80) return is_ascii_letter(b);
    byte_class k = classes[b - 0x80];
    return k == byte_class::hungarian_letter || k == byte_class::other_letter;
  }

  void add(const unsigned char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      unsigned char b = p[i];
      bool is_letter = letter(b);
      if (pending_symbol && is_letter) score -= 2;
      pending_symbol = false;
      if (b >= 0x80) {
        switch (classes[b - 0x80]) {
          case byte_class::hungarian_letter: ++score; break;
          case byte_class::other_letter: if (hungarian_page) --score; break;
          case byte_class::c1: score -= 3; pending_symbol = after_letter; break;
          case byte_class::symbol: pending_symbol = after_letter; break;
          case byte_class::undefined: undefined = true; break;
        }
      } else if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') {
        pending_symbol = after_letter;
      }
      after_letter = is_letter;
    }
  }

  long result() const { return undefined ? LONG_MIN : score; }
};

bool is_hungarian_page(const std::string& encoding) {
  std::string name = upper_ascii(encoding);
  return name == "WINDOWS-1250" || name == "ISO-8859-2" || name == "IBM852";
}

}  // namespace

long hungarian_score(const std::string& bytes, const std::string& encoding,
                     bool hungarian_page) {
  std::optional<std::array<byte_class, 128>> classes = byte_classes(encoding);
  if (!classes) return LONG_MIN;
  score_keeper keeper{*classes, hungarian_page};
  keeper.add(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return keeper.result();
}

bool charset_detector::finish(const std::string& path, std::string* encoding,
                              std::string* err, std::string* overridden,
                              bool check_single_byte) {
  if (!piece_.empty()) uchardet_handle_data(detector_, piece_.data(), piece_.size());
  piece_.clear();
  uchardet_data_end(detector_);
  std::string name = uchardet_get_charset(detector_);
  std::string upper = upper_ascii(name);
  if (overridden != nullptr) overridden->clear();
  *encoding = name;

  // UTF-16 without a byte-order mark: text in the Latin scripts has a NUL
  // in every character's high byte.
  uint64_t halves = offset_ / 2;
  bool byte_order_mark = start_ == "\xFF\xFE" || start_ == "\xFE\xFF";
  if (halves > 0 && !byte_order_mark && upper.rfind("UTF-32", 0) != 0) {
    if (odd_nuls_ * 4 >= halves && even_nuls_ * 100 <= halves) {
      *encoding = "UTF-16LE";
      return true;
    }
    if (even_nuls_ * 4 >= halves && odd_nuls_ * 100 <= halves) {
      *encoding = "UTF-16BE";
      return true;
    }
  }

  // A single-byte answer is checked; so is none, or one ICU cannot read,
  // for a file that is not UTF-8.
  if (!check_single_byte || (!name.empty() && is_utf8_name(name))) return true;
  std::optional<std::array<byte_class, 128>> detected = byte_classes(name);
  bool single_byte = detected.has_value();
  bool unknown = name.empty() || !encoding_supported(name);
  if (!single_byte && !unknown) return true;

  // One more reading: the C1 bytes, and the score of every candidate.
  std::vector<std::string> names = {"WINDOWS-1250", "ISO-8859-2", "IBM852"};
  if (upper == "ISO-8859-1") names.push_back("WINDOWS-1252");
  std::vector<score_keeper> keepers;
  for (const std::string& candidate : names) {
    std::optional<std::array<byte_class, 128>> classes = byte_classes(candidate);
    if (!classes) classes.emplace().fill(byte_class::undefined);
    keepers.push_back(score_keeper{*classes, is_hungarian_page(candidate)});
  }
  if (single_byte) {
    names.insert(names.begin(), name);
    keepers.insert(keepers.begin(), score_keeper{*detected, is_hungarian_page(name)});
  }
  file_ptr file;
  if (!open_for_reading(path, &file, err)) return false;
  std::vector<char> buffer(chunk_size);
  size_t got = 0;
  bool c1_bytes = false, high_bytes = false;
  for (;;) {
    if (!read_chunk(file.get(), path, buffer.data(), buffer.size(), &got, err)) return false;
    if (got == 0) break;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(buffer.data());
    for (size_t i = 0; i < got && !c1_bytes; ++i) {
      if (p[i] >= 0x80) {
        high_bytes = true;
        c1_bytes = p[i] <= 0x9F;
      }
    }
    for (score_keeper& keeper : keepers) keeper.add(p, got);
  }
  if (!high_bytes) return true;

  // The detector's answer, mended for C1 bytes, stands unless another
  // candidate reads strictly better; without an answer the best one wins.
  std::string trusted = single_byte ? name : "";
  if (c1_bytes && upper == "ISO-8859-2") trusted = "WINDOWS-1250";
  if (c1_bytes && upper == "ISO-8859-1") trusted = "WINDOWS-1252";
  long best = LONG_MIN;
  for (size_t i = 0; i < names.size(); ++i) {
    if (!trusted.empty() && upper_ascii(names[i]) == upper_ascii(trusted)) {
      best = keepers[i].result();
    }
  }
  std::string chosen = trusted;
  for (size_t i = single_byte ? 1 : 0; i < names.size(); ++i) {
    if (keepers[i].result() > best) {
      best = keepers[i].result();
      chosen = names[i];
    }
  }
  if (chosen.empty()) return true;
  *encoding = chosen;
  if (chosen != trusted && !trusted.empty() && overridden != nullptr) *overridden = name;
  return true;
}

bool detect_encoding(const std::string& path, std::string* encoding,
                     std::string* err, std::string* overridden) {
  file_ptr file;
  if (!open_for_reading(path, &file, err)) return false;
  charset_detector detector;
  std::vector<char> buffer(chunk_size);
  err->clear();
  for (;;) {
    size_t got = 0;
    if (!read_chunk(file.get(), path, buffer.data(), buffer.size(), &got, err)) {
      return false;
    }
    if (got == 0) break;
    detector.feed(buffer.data(), got);
  }
  return detector.finish(path, encoding, err, overridden);
}

bool encoding_supported(const std::string& encoding) {
  if (is_utf8_name(encoding)) return true;
  UConverter* converter = open_decoder(encoding);
  if (converter == nullptr) return false;
  ucnv_close(converter);
  return true;
}


}  // namespace vornal
