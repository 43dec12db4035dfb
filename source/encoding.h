// Which character encoding a source file is in, and opening a decoder for
// it. Detection is uchardet's, fed whole lines; decoding is ICU's.
#ifndef VORNAL_SOURCE_ENCODING_H
#define VORNAL_SOURCE_ENCODING_H

#include <cstddef>
#include <string>

struct UConverter;
struct uchardet;

namespace vornal {

// Detects a file's character encoding with uchardet, fed whole lines: each
// piece ends just after a line feed (the last one at the end of the file)
// and holds up to 64 KiB of lines (a longer line is a piece of its own).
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
  // Ends the file and sets `*encoding` to the detected charset name, empty
  // when the detector has no answer. A file detected as ISO-8859-1/2 that
  // holds bytes 0x80-0x9F (control characters there, letters and
  // punctuation in the Windows code pages) is reported as windows-1252/1250;
  // `path` is read again to look for them.
  bool finish(const std::string& path, std::string* encoding, std::string* err);

 private:
  struct uchardet* detector_;
  std::string piece_;  // the start of a line cut by the end of a read
};

// Detects the encoding of the whole file; see charset_detector.
bool detect_encoding(const std::string& path, std::string* encoding,
                     std::string* err);

// Whether the name is UTF-8 or a subset of it (ASCII), or empty.
bool is_utf8_name(const std::string& encoding);

// Whether characters of `encoding` can be decoded (an empty name is UTF-8).
bool encoding_supported(const std::string& encoding);

// An ICU converter from `encoding` that stops at bytes not valid in it, or
// null when ICU knows no such encoding. The caller closes it.
UConverter* open_decoder(const std::string& encoding);

}  // namespace vornal

#endif  // VORNAL_SOURCE_ENCODING_H
