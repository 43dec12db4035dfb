#include "source/encoding.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/utf8.h>
#include <uchardet.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "source/raw_file.h"
#include "source/reading_check.h"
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

std::optional<byte_table> single_byte_chars(const std::string& encoding) {
  if (const byte_table* own = own_table(encoding)) return *own;
  UConverter* converter = open_decoder(encoding);
  if (converter == nullptr) return std::nullopt;
  std::optional<byte_table> chars;
  if (ucnv_getMaxCharSize(converter) == 1) {
    chars.emplace();
    for (int b = 0; b <= 0xFF; ++b) {
      char byte = static_cast<char>(b);
      UChar text[4];
      UErrorCode status = U_ZERO_ERROR;
      ucnv_reset(converter);
      int32_t length = ucnv_toUChars(converter, text, 4, &byte, 1, &status);
      // ICU gives the substitute control U+001A for some undefined bytes.
      bool undefined = U_FAILURE(status) || length != 1 || text[0] == 0xFFFD ||
                       (text[0] == 0x1A && b != 0x1A);
      (*chars)[static_cast<size_t>(b)] = undefined ? undefined_byte : text[0];
    }
  }
  ucnv_close(converter);
  return chars;
}

namespace {

// The code pages of Hungarian text and of its neighbours', in the order in
// which they take the place of a detector's answer.
const char* const central_pages[] = {"WINDOWS-1250", "ISO-8859-2", "ISO-8859-16", "IBM852"};

// A reading that may take the place of the detector's answer: every byte
// has a character, and every letter is Hungarian or of one neighbour's
// language.
bool plausible(const reading& r) {
  return r.readable && r.hungarian_and_neighbour;
}

// Whether the faults of `fewer` are some of those of `more`, not all.
bool fewer_faults(const reading& fewer, const reading& more) {
  return fewer.faults.size() < more.faults.size() &&
         std::includes(more.faults.begin(), more.faults.end(), fewer.faults.begin(),
                       fewer.faults.end());
}

std::string utf8_of(char32_t c, unsigned char byte) {
  if (c == undefined_byte) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string("\\x") + digits[byte >> 4] + digits[byte & 15];
  }
  std::string text;
  char buffer[4];
  int32_t length = 0;
  U8_APPEND_UNSAFE(buffer, length, static_cast<UChar32>(c));
  text.assign(buffer, static_cast<size_t>(length));
  return visible(text);
}

// The deciding characters of `bytes`, as the two code pages read them.
std::vector<std::pair<std::string, std::string>> deciding(
    const std::vector<unsigned char>& bytes, const byte_table& from, const byte_table& to) {
  constexpr size_t most = 5;
  std::vector<std::pair<std::string, std::string>> letters;
  for (unsigned char b : bytes) {
    if (letters.size() == most) break;
    letters.emplace_back(utf8_of(from[b], b), utf8_of(to[b], b));
  }
  return letters;
}

}  // namespace

bool charset_detector::finish(const std::string& path, std::string* encoding,
                              std::string* err, encoding_override* overridden,
                              bool check_single_byte) {
  if (!piece_.empty()) uchardet_handle_data(detector_, piece_.data(), piece_.size());
  piece_.clear();
  uchardet_data_end(detector_);
  std::string name = uchardet_get_charset(detector_);
  std::string upper = upper_ascii(name);
  if (overridden != nullptr) *overridden = encoding_override();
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

  // A single-byte answer is checked; so is none, or one that cannot be
  // decoded, for a file that is not UTF-8.
  if (!check_single_byte || (!name.empty() && is_utf8_name(name))) return true;
  if (!name.empty() && encoding_supported(name) && !single_byte_chars(name)) return true;

  // One more reading: the bytes from 0x80 with their neighbours.
  byte_contexts contexts;
  file_ptr file;
  if (!open_for_reading(path, &file, err)) return false;
  std::vector<char> buffer(chunk_size);
  for (;;) {
    size_t got = 0;
    if (!read_chunk(file.get(), path, buffer.data(), buffer.size(), &got, err)) return false;
    if (got == 0) break;
    contexts.add(buffer.data(), got);
  }
  contexts.finish();
  *encoding = checked_answer(name, contexts, overridden);
  return true;
}

std::string checked_answer(const std::string& name, const byte_contexts& contexts,
                           encoding_override* overridden) {
  if (overridden != nullptr) *overridden = encoding_override();
  if (!contexts.any()) return name;
  std::string upper = upper_ascii(name);
  std::optional<byte_table> detected = single_byte_chars(name);
  bool unknown = !name.empty() && !encoding_supported(name);
  if (!detected && !unknown && !name.empty()) return name;  // not a single-byte one

  // The Latin code pages name no character for 0x80-0x9F, the Windows
  // ones letters and punctuation: uchardet names the former for the
  // latter.
  bool c1_bytes = false;
  for (int b = 0x80; b <= 0x9F; ++b) c1_bytes |= contexts.holds(static_cast<unsigned char>(b));
  std::string trusted = name;
  if (c1_bytes && upper == "ISO-8859-2") trusted = "WINDOWS-1250";
  if (c1_bytes && upper == "ISO-8859-1") trusted = "WINDOWS-1252";
  if (trusted != name) detected = single_byte_chars(trusted);

  std::optional<reading> own;
  if (detected) own = read_as(contexts, *detected);
  struct candidate {
    const char* name;
    byte_table chars;
    reading read;
  };
  std::vector<candidate> candidates;
  for (const char* page : central_pages) {
    if (upper_ascii(trusted) == page) continue;
    std::optional<byte_table> chars = single_byte_chars(page);
    if (!chars) continue;
    candidates.push_back({page, *chars, read_as(contexts, *chars)});
  }

  const candidate* chosen = nullptr;
  if (own) {
    // The detector's reading has faults the other has not (and the other
    // none of its own); or it has letters beyond the Hungarian ones where
    // the other reads Hungarian letters without a fault. Of several, the
    // one with fewest faults.
    for (const candidate& c : candidates) {
      if (!plausible(c.read)) continue;
      bool better = !own->readable ? std::includes(own->faults.begin(), own->faults.end(),
                                                   c.read.faults.begin(), c.read.faults.end())
                                    : fewer_faults(c.read, *own);
      bool hungarian = own->readable && own->faults.empty() && !own->hungarian &&
                       c.read.hungarian && c.read.faults.empty() &&
                       (own->letters & ~c.read.letters).none();
      if ((better || hungarian) &&
          (chosen == nullptr || c.read.faults.size() < chosen->read.faults.size())) {
        chosen = &c;
      }
    }
  } else if (!name.empty()) {
    // A name nothing decodes: a reading without a fault instead, if any.
    for (const candidate& c : candidates) {
      if (plausible(c.read) && c.read.faults.empty()) {
        chosen = &c;
        break;
      }
    }
  } else {
    // No answer at all: the code page that reads with fewest faults, a
    // plausible one before others.
    auto rank = [](const reading& r) {
      return std::pair(!plausible(r), r.faults.size());
    };
    for (const candidate& c : candidates) {
      if (c.read.readable && (chosen == nullptr || rank(c.read) < rank(chosen->read))) {
        chosen = &c;
      }
    }
    return chosen != nullptr ? chosen->name : name;
  }
  if (chosen == nullptr) return trusted;
  if (overridden != nullptr && !name.empty()) {
    overridden->detected = name;
    overridden->unknown = unknown;
    if (own) {
      // What decided: the bytes the two read differently, where the
      // detector's reading has a fault or a letter beyond the Hungarian
      // ones, or no character.
      std::vector<unsigned char> decided;
      for (int b = 0x80; b <= 0xFF; ++b) {
        unsigned char byte = static_cast<unsigned char>(b);
        bool telling = std::binary_search(own->faults.begin(), own->faults.end(), byte) ||
                       std::binary_search(own->foreign_letters.begin(),
                                          own->foreign_letters.end(), byte) ||
                       (*detected)[byte] == undefined_byte;
        if (contexts.holds(byte) && telling && (*detected)[byte] != chosen->chars[byte]) {
          decided.push_back(byte);
        }
      }
      overridden->letters = deciding(decided, *detected, chosen->chars);
    }
  }
  return chosen->name;
}


bool detect_encoding(const std::string& path, std::string* encoding,
                     std::string* err, encoding_override* overridden) {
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
  if (is_utf8_name(encoding) || own_table(encoding) != nullptr) return true;
  UConverter* converter = open_decoder(encoding);
  if (converter == nullptr) return false;
  ucnv_close(converter);
  return true;
}


}  // namespace vornal
