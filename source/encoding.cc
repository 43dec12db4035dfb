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
#include <tuple>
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
  if (detecting_.joinable()) detecting_.join();
  uchardet_delete(detector_);
}

namespace {

// Whether one of the `size` bytes from `p` is from 0x80, read eight at a
// time.
bool holds_high_byte(const char* p, size_t size) {
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    if ((word & 0x8080808080808080ULL) != 0) return true;
  }
  for (; i < size; ++i) {
    if (static_cast<unsigned char>(p[i]) >= 0x80) return true;
  }
  return false;
}

}  // namespace

void charset_detector::sample(const char* data, size_t size) {
  if (sample_complete_ || size == 0) return;
  if (sampled_.size() < whole_sample) {
    sampled_.append(data, size);
  } else {
    // Beyond the first bytes, the lines with a byte from 0x80, as one piece.
    size_t before = sampled_.size();
    const char* end = data + size;
    for (const char* line = data; line < end;) {
      const void* lf = std::memchr(line, '\n', static_cast<size_t>(end - line));
      const char* line_end = lf != nullptr ? static_cast<const char*>(lf) + 1 : end;
      size_t length = static_cast<size_t>(line_end - line);
      if (holds_high_byte(line, length)) sampled_.append(line, length);
      line = line_end;
      if (sampled_.size() >= most_sampled) break;
    }
    if (sampled_.size() == before) return;
  }
  piece_ends_.push_back(sampled_.size());
  if (sampled_.size() >= most_sampled) {
    sample_complete_ = true;
    detecting_ = std::thread([this] { detect_sample(); });
  }
}

void charset_detector::detect_sample() {
  size_t start = 0;
  for (size_t end : piece_ends_) {
    uchardet_handle_data(detector_, sampled_.data() + start, end - start);
    start = end;
  }
  uchardet_data_end(detector_);
  sampled_ = std::string();
  piece_ends_ = std::vector<size_t>();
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
  contexts_.add(data, size);
  if (sample_complete_) return;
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
        sample(piece_.data(), piece_.size());
        piece_.clear();
      }
      return;
    }
    const char* piece_end = static_cast<const char*>(lf) + 1;
    piece_.append(p, static_cast<size_t>(piece_end - p));
    sample(piece_.data(), piece_.size());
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
    sample(p, static_cast<size_t>(piece_end - p));
    p = piece_end;
  }
  piece_.append(p, static_cast<size_t>(end - p));
}

namespace {

// How ICU's converter of `encoding` decodes one byte alone.
struct icu_byte {
  bool decoded = false;  // the converter took it without a fault
  int32_t length = 0;    // the UTF-16 units it gave
  UChar unit = 0;        // the first of them
};

// Each byte of the single-byte `encoding` as ICU's converter decodes it
// alone; nothing where ICU has no converter of that name, or it is not a
// single-byte one.
std::optional<std::array<icu_byte, 256>> icu_bytes(const std::string& encoding) {
  UConverter* converter = open_decoder(encoding);
  if (converter == nullptr) return std::nullopt;
  std::optional<std::array<icu_byte, 256>> bytes;
  if (ucnv_getMaxCharSize(converter) == 1) {
    bytes.emplace();
    for (int b = 0; b <= 0xFF; ++b) {
      char byte = static_cast<char>(b);
      UChar text[4] = {};
      UErrorCode status = U_ZERO_ERROR;
      ucnv_reset(converter);
      int32_t length = ucnv_toUChars(converter, text, 4, &byte, 1, &status);
      (*bytes)[static_cast<size_t>(b)] = {static_cast<bool>(U_SUCCESS(status)), length, text[0]};
    }
  }
  ucnv_close(converter);
  return bytes;
}

}  // namespace

std::optional<byte_table> single_byte_chars(const std::string& encoding) {
  if (const byte_table* own = own_table(encoding)) return *own;
  std::optional<std::array<icu_byte, 256>> bytes = icu_bytes(encoding);
  if (!bytes) return std::nullopt;
  byte_table chars;
  for (size_t b = 0; b < chars.size(); ++b) {
    const icu_byte& c = (*bytes)[b];
    // ICU gives the substitute control U+001A for some undefined bytes.
    bool undefined =
        !c.decoded || c.length != 1 || c.unit == 0xFFFD || (c.unit == 0x1A && b != 0x1A);
    chars[b] = undefined ? undefined_byte : c.unit;
  }
  return chars;
}

std::optional<byte_table> decoding_table(const std::string& encoding) {
  std::optional<std::array<icu_byte, 256>> bytes = icu_bytes(encoding);
  if (!bytes) return std::nullopt;
  byte_table chars;
  for (size_t b = 0; b < chars.size(); ++b) {
    const icu_byte& c = (*bytes)[b];
    if (c.decoded && c.length > 1) return std::nullopt;  // not one character a byte
    chars[b] = !c.decoded || c.length != 1 ? undefined_byte : static_cast<char32_t>(c.unit);
  }
  return chars;
}

namespace {

// The code pages of Hungarian text and of its neighbours', then the
// Western ones: those that may take the place of a detector's answer, in
// the order of preference where nothing else decides.
const char* const candidate_pages[] = {"WINDOWS-1250", "ISO-8859-2",  "ISO-8859-16",
                                       "IBM852",       "MAC-CENTRALEUROPE", "WINDOWS-1252",
                                       "ISO-8859-1",   "ISO-8859-15"};

// The code pages of DOS and of the Mac: where the detector names one and
// a Windows or ISO code page of Hungarian text reads the file as well, the
// latter is what a Hungarian teacher's file is in.
bool other_systems_page(const std::string& upper) {
  return upper == "IBM852" || upper == "CP852" || upper == "MAC-CENTRALEUROPE";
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

}  // namespace

std::string trusted_answer(const std::string& name, const byte_contexts& contexts) {
  std::string upper = upper_ascii(name);
  bool c1_bytes = false;
  for (int b = 0x80; b <= 0x9F; ++b) c1_bytes |= contexts.holds(static_cast<unsigned char>(b));
  if (c1_bytes && upper == "ISO-8859-2") return "WINDOWS-1250";
  if (c1_bytes && upper == "ISO-8859-1") return "WINDOWS-1252";
  return name;
}

bool reads_alike(const byte_table& a, const byte_table& b, const byte_contexts& contexts) {
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    unsigned char u = static_cast<unsigned char>(byte);
    if (contexts.holds(u) && a[u] != b[u]) return false;
  }
  return true;
}

const page_reading* best_reading(const std::vector<page_reading>& readings,
                                 const page_reading* detected) {
  bool hungarian_first = detected != nullptr && other_systems_page(upper_ascii(detected->name));
  auto preference = [&](const page_reading& r) {
    if (&r == detected) return hungarian_first ? 2 : 0;
    std::string upper = upper_ascii(r.name);
    if (hungarian_first && upper == "WINDOWS-1250") return 0;
    if (hungarian_first && upper == "ISO-8859-2") return 1;
    return 3 + static_cast<int>(&r - readings.data());
  };
  auto rank = [&](const page_reading& r) {
    return std::tuple(r.read.odd.size(), !r.read.one_language, -r.read.hungarian_letters,
                      preference(r));
  };
  // A code page beyond these the detector names (Baltic, Cyrillic...)
  // stands where it reads without a fault.
  if (detected != nullptr && detected->read.readable && detected->read.faults.empty() &&
      std::find(std::begin(candidate_pages), std::end(candidate_pages),
                upper_ascii(detected->name)) == std::end(candidate_pages)) {
    return detected;
  }
  const page_reading* best = nullptr;
  for (const page_reading& r : readings) {
    if (!r.read.readable || !r.read.faults.empty()) continue;
    if (best == nullptr || rank(r) < rank(*best)) best = &r;
  }
  return best;
}

const page_reading* fewer_faults_reading(const std::vector<page_reading>& readings,
                                         const page_reading* detected) {
  const page_reading* best = nullptr;
  for (const page_reading& r : readings) {
    if (&r == detected || !r.read.readable) continue;
    if (detected != nullptr) {
      // Some of the detector's faults, not all; where its reading lacks a
      // character, any of them.
      const std::vector<unsigned char>& more = detected->read.faults;
      const std::vector<unsigned char>& fewer = r.read.faults;
      bool subset = std::includes(more.begin(), more.end(), fewer.begin(), fewer.end());
      if (!subset || (detected->read.readable && fewer.size() == more.size())) continue;
    }
    if (best == nullptr || r.read.faults.size() < best->read.faults.size()) best = &r;
  }
  return best;
}

std::vector<std::pair<std::string, std::string>> deciding_letters(const page_reading& detected,
                                                                  const page_reading& taken,
                                                                  const byte_contexts& contexts) {
  constexpr size_t most = 5;
  std::vector<unsigned char> differing;
  for (int b = 0x80; b <= 0xFF; ++b) {
    unsigned char byte = static_cast<unsigned char>(b);
    if (contexts.holds(byte) && detected.chars[byte] != taken.chars[byte]) {
      differing.push_back(byte);
    }
  }
  // The detector's faults first, and the bytes it has no character for.
  const std::vector<unsigned char>& faults = detected.read.faults;
  std::stable_partition(differing.begin(), differing.end(), [&](unsigned char b) {
    return std::binary_search(faults.begin(), faults.end(), b) ||
           detected.chars[b] == undefined_byte;
  });
  std::vector<std::pair<std::string, std::string>> letters;
  for (unsigned char b : differing) {
    if (letters.size() == most) break;
    letters.emplace_back(utf8_of(detected.chars[b], b), utf8_of(taken.chars[b], b));
  }
  return letters;
}

void charset_detector::finish(std::string* encoding, encoding_override* overridden,
                              bool check_single_byte) {
  if (!piece_.empty()) sample(piece_.data(), piece_.size());
  piece_.clear();
  if (detecting_.joinable()) {
    detecting_.join();
  } else {
    detect_sample();
  }
  contexts_.finish();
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
      return;
    }
    if (even_nuls_ * 4 >= halves && odd_nuls_ * 100 <= halves) {
      *encoding = "UTF-16BE";
      return;
    }
  }
  if (!check_single_byte || (!name.empty() && is_utf8_name(name))) return;
  *encoding = checked_answer(name, contexts_, overridden);
  // Lines in UTF-8, at least as many as those that are not, after bytes
  // that are not: a UTF-8 file with lines pasted from another encoding,
  // unless a code page reads it all without a fault (UTF-8 read in a
  // single-byte code page shows a symbol or a capital inside a word:
  // "KovĂĄcs", "Kov├ícs").
  uint64_t utf8_lines = contexts_.utf8_lines();
  if (utf8_lines > 0 && utf8_lines >= contexts_.other_lines()) {
    std::optional<byte_table> chars = single_byte_chars(*encoding);
    if (chars) {
      reading read = read_as(contexts_, *chars);
      if (!read.readable || !read.faults.empty()) {
        utf8_with_other_lines_ = true;
        *encoding = "UTF-8";
        if (overridden != nullptr) *overridden = encoding_override();
      }
    }
  }
}

std::string checked_answer(const std::string& name, const byte_contexts& contexts,
                           encoding_override* overridden) {
  if (overridden != nullptr) *overridden = encoding_override();
  if (!contexts.any()) return name;
  std::optional<byte_table> detected_chars = single_byte_chars(name);
  bool unknown = !name.empty() && !encoding_supported(name);
  if (!detected_chars && !unknown && !name.empty()) return name;  // not a single-byte one

  std::string trusted = trusted_answer(name, contexts);
  if (trusted != name) detected_chars = single_byte_chars(trusted);
  std::vector<page_reading> readings;
  if (detected_chars) {
    readings.push_back({trusted, *detected_chars, read_as(contexts, *detected_chars)});
  }
  for (const char* page : candidate_pages) {
    if (upper_ascii(trusted) == page) continue;
    std::optional<byte_table> chars = single_byte_chars(page);
    if (chars) readings.push_back({page, *chars, read_as(contexts, *chars)});
  }
  const page_reading* detected = detected_chars ? &readings.front() : nullptr;

  // A reading without a fault; else one with some of the detector's faults
  // and no other; without a name, the one with fewest faults. A name
  // nothing decodes stays without a reading free of faults: reading in it
  // fails, naming it.
  const page_reading* chosen = best_reading(readings, detected);
  if (chosen == nullptr && (detected != nullptr || name.empty())) {
    chosen = fewer_faults_reading(readings, detected);
  }
  if (chosen == nullptr || chosen == detected ||
      (detected != nullptr && reads_alike(detected->chars, chosen->chars, contexts))) {
    return trusted;
  }
  if (overridden != nullptr && !name.empty()) {
    overridden->detected = name;
    overridden->unknown = unknown;
    if (detected != nullptr) overridden->letters = deciding_letters(*detected, *chosen, contexts);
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
  detector.finish(encoding, overridden);
  return true;
}

bool encoding_supported(const std::string& encoding) {
  if (is_utf8_name(encoding) || own_table(encoding) != nullptr) return true;
  UConverter* converter = open_decoder(encoding);
  if (converter == nullptr) return false;
  ucnv_close(converter);
  return true;
}


}  // namespace vornal
