// Which character encoding a source file is in, and opening a decoder for
// it. Detection is uchardet's, fed whole lines; decoding is ICU's.
#ifndef VORNAL_SOURCE_ENCODING_H
#define VORNAL_SOURCE_ENCODING_H

#include <cstddef>
#include <cstdint>
#include <string>

struct UConverter;
struct uchardet;

namespace vornal {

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
  // - a single-byte answer is compared with windows-1250, ISO-8859-2 and
  //   IBM852 (the code pages of Hungarian text): the one whose text reads
  //   best as Hungarian wins over it (see `hungarian_score`), and then
  //   `*overridden` is set to the detector's answer (it is cleared
  //   otherwise).
  // `path` is read again for the last two, unless `check_single_byte` is
  // false (the caller knows the file is UTF-8).
  bool finish(const std::string& path, std::string* encoding, std::string* err,
              std::string* overridden = nullptr, bool check_single_byte = true);

 private:
  struct uchardet* detector_;
  std::string piece_;  // the start of a line cut by the end of a read
  uint64_t offset_ = 0;  // bytes fed so far
  // NUL bytes at even and at odd offsets of the file.
  uint64_t even_nuls_ = 0, odd_nuls_ = 0;
  std::string start_;  // the first two bytes of the file
};

// How well `bytes` read as Hungarian text in the single-byte `encoding`:
// each Hungarian accented letter counts one for; each other letter beyond
// ASCII one against when `hungarian_page` (a code page made for Hungarian
// should not need them); a C1 control three against; a symbol, a no-break
// space or a control between two letters (a letter decoded wrongly, as in
// "Gy‹r", "Kov cs") two against. Nothing when no byte is beyond ASCII.
// An encoding in which some byte has no character scores below every
// other. Used by `charset_detector::finish`; given here for the tests.
long hungarian_score(const std::string& bytes, const std::string& encoding,
                     bool hungarian_page);

// Detects the encoding of the whole file; see charset_detector.
bool detect_encoding(const std::string& path, std::string* encoding,
                     std::string* err, std::string* overridden = nullptr);

// Whether the name is UTF-8 or a subset of it (ASCII), or empty.
bool is_utf8_name(const std::string& encoding);

// Whether characters of `encoding` can be decoded (an empty name is UTF-8).
bool encoding_supported(const std::string& encoding);

// An ICU converter from `encoding` that stops at bytes not valid in it, or
// null when ICU knows no such encoding. The caller closes it.
UConverter* open_decoder(const std::string& encoding);

}  // namespace vornal

#endif  // VORNAL_SOURCE_ENCODING_H
