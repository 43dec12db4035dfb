#include "source/encoding.h"

#include <unicode/ucnv.h>
#include <uchardet.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "source/raw_file.h"
#include "util/text.h"

namespace vornal {

namespace {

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
  const char* p = data;
  const char* end = data + size;
  if (!piece_.empty()) {
    // First the line that the previous read cut, as a piece of its own.
    const void* lf = std::memchr(p, '\n', size);
    if (lf == nullptr) {
      piece_.append(p, size);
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
    const void* last_lf = memrchr(p, '\n', span);
    if (last_lf == nullptr) last_lf = std::memchr(p + span, '\n', static_cast<size_t>(end - p) - span);
    if (last_lf == nullptr) break;
    const char* piece_end = static_cast<const char*>(last_lf) + 1;
    uchardet_handle_data(detector_, p, static_cast<size_t>(piece_end - p));
    p = piece_end;
  }
  piece_.append(p, static_cast<size_t>(end - p));
}

bool charset_detector::finish(const std::string& path, std::string* encoding,
                              std::string* err) {
  if (!piece_.empty()) uchardet_handle_data(detector_, piece_.data(), piece_.size());
  piece_.clear();
  uchardet_data_end(detector_);
  std::string name = uchardet_get_charset(detector_);
  std::string upper = upper_ascii(name);
  if (upper == "ISO-8859-2" || upper == "ISO-8859-1") {
    file_ptr file;
    if (!open_for_reading(path, &file, err)) return false;
    std::vector<char> buffer(chunk_size);
    size_t got = 0;
    bool c1_bytes = false;
    while (!c1_bytes && read_chunk(file.get(), path, buffer.data(), buffer.size(), &got, err) &&
           got > 0) {
      c1_bytes = std::any_of(buffer.data(), buffer.data() + got, [](char c) {
        unsigned char b = static_cast<unsigned char>(c);
        return b >= 0x80 && b <= 0x9F;
      });
    }
    if (!err->empty()) return false;
    if (c1_bytes) name = upper == "ISO-8859-2" ? "WINDOWS-1250" : "WINDOWS-1252";
  }
  *encoding = name;
  return true;
}

bool detect_encoding(const std::string& path, std::string* encoding,
                     std::string* err) {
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
  return detector.finish(path, encoding, err);
}

bool encoding_supported(const std::string& encoding) {
  if (is_utf8_name(encoding)) return true;
  UConverter* converter = open_decoder(encoding);
  if (converter == nullptr) return false;
  ucnv_close(converter);
  return true;
}


}  // namespace vornal
