// Which character encoding a source file is in, and opening a decoder for
// it. Detection is uchardet's, fed whole lines; decoding is ICU's.
#ifndef VORNAL_SOURCE_ENCODING_H
#define VORNAL_SOURCE_ENCODING_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "source/own_tables.h"
#include "source/reading_check.h"

struct UConverter;
struct uchardet;

namespace vornal {

// The detector's answer where the check of it (charset_detector::finish)
// put another encoding in its place.
struct encoding_override {
  std::string detected;  // the detector's answer; empty when it was taken
  bool unknown = false;  // neither ICU nor the program can decode `detected`
  // The characters that decided: each as `detected` reads it and as the
  // encoding taken reads it, in UTF-8 (shown visibly), a few at most.
  std::vector<std::pair<std::string, std::string>> letters;
};

// Detects a file's character encoding with uchardet, fed whole lines: each
// piece ends just after a line feed (the last one at the end of the file)
// and holds up to 64 KiB of lines (a longer line is a piece of its own, and
// one of over a mebibyte is fed in pieces of about that size).
// The C interface of uchardet tells no final answer early, so the whole
// file is fed; and as uchardet filters and copies the data of every call, a
// call per line would cost more than the detection itself.
class charset_detector {
 public:
  charset_detector();
  ~charset_detector();
  charset_detector(const charset_detector&) = delete;
  charset_detector& operator=(const charset_detector&) = delete;

  // Feeds the next bytes of the file, in any number of calls.
  void feed(const char* data, size_t size);
  // Ends the file and sets `*encoding` to the encoding to read it in, empty
  // when the detector has no answer. The detector's answer is checked:
  // - NUL bytes on every other byte, and few elsewhere, are UTF-16 without
  //   a byte-order mark: UTF-16LE or UTF-16BE;
  // - a file detected as ISO-8859-1/2 that holds bytes 0x80-0x9F (control
  //   characters there, letters and punctuation in the Windows code pages)
  //   is windows-1252/1250;
  // - a single-byte answer, or one that cannot be decoded, or none, is
  //   judged (see read_as) against the code pages of Hungarian text and of
  //   its neighbours' (windows-1250, ISO-8859-2, ISO-8859-16, IBM852, in
  //   this order), whose readings must hold Hungarian letters and those of
  //   one neighbour's language at most. The detector's answer stands
  //   unless such a code page reads the file with some of its faults and
  //   no other; or, where its reading has no fault but letters beyond the
  //   Hungarian ones, reads those bytes as Hungarian letters and the file
  //   without a fault. An answer that cannot be decoded gives way to a
  //   reading without a fault, or else stays: reading in it fails, naming
  //   it. `*overridden` tells what was put aside and why (it is cleared
  //   otherwise). Without an answer the code page that reads with fewest
  //   faults is taken.
  // `path` is read again for the last one, unless `check_single_byte` is
  // false (the caller knows the file is UTF-8).
  bool finish(const std::string& path, std::string* encoding, std::string* err,
              encoding_override* overridden = nullptr, bool check_single_byte = true);

 private:
  struct uchardet* detector_;
  std::string piece_;  // the start of a line cut by the end of a read
  uint64_t offset_ = 0;  // bytes fed so far
  // NUL bytes at even and at odd offsets of the file.
  uint64_t even_nuls_ = 0, odd_nuls_ = 0;
  std::string start_;  // the first two bytes of the file
};

// The check of the detector's answer `name` (see charset_detector::finish)
// for a file whose bytes from 0x80 `contexts` holds: the encoding to read
// the file in. `*overridden` (when given) tells what was put aside.
std::string checked_answer(const std::string& name, const byte_contexts& contexts,
                           encoding_override* overridden = nullptr);

// The character of every byte of a single-byte `encoding` (undefined_byte
// where it has none), from ICU or the program's own tables; nothing when
// neither knows it as a single-byte encoding.
std::optional<byte_table> single_byte_chars(const std::string& encoding);

// Detects the encoding of the whole file; see charset_detector.
bool detect_encoding(const std::string& path, std::string* encoding,
                     std::string* err, encoding_override* overridden = nullptr);

// Whether the name is UTF-8 or a subset of it (ASCII), or empty.
bool is_utf8_name(const std::string& encoding);

// Whether characters of `encoding` can be decoded (an empty name is UTF-8),
// by ICU or by the program's own tables.
bool encoding_supported(const std::string& encoding);

// An ICU converter from `encoding` that stops at bytes not valid in it, or
// null when ICU knows no such encoding (own_table may know it). The caller
// closes it.
UConverter* open_decoder(const std::string& encoding);

}  // namespace vornal

#endif  // VORNAL_SOURCE_ENCODING_H
