// Which character encoding a source file is in, and opening a decoder for
// it. Detection is uchardet's, fed whole lines; decoding is ICU's (through a
// table of its characters for a single-byte code page).
#ifndef VORNAL_SOURCE_ENCODING_H
#define VORNAL_SOURCE_ENCODING_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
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
// one of over a mebibyte is fed in pieces of about that size). As uchardet
// filters and copies the data of every call, a call per line would cost
// more than the detection itself.
// uchardet reads some megabytes a second, and its answer rests on the
// bytes from 0x80: it is given the file's first `whole_sample` bytes, and
// beyond them only the lines that hold a byte from 0x80, up to
// `most_sampled` bytes in all (a line that crosses the bound whole). The
// pieces are kept, and fed to uchardet as they were cut: on a thread of
// its own once the bound is reached, else at the end of the file. The
// check of the answer (byte_contexts) still sees every byte of the file.
class charset_detector {
 public:
  // The file's first bytes uchardet is given whole, and the most it is
  // given in all. On the real exam tables and uchardet's own test files,
  // 64 KiB whole and 256 KiB in all give the same answers.
  static constexpr size_t whole_sample = size_t{1} << 19;
  static constexpr size_t most_sampled = size_t{1} << 20;

  charset_detector();
  ~charset_detector();
  charset_detector(const charset_detector&) = delete;
  charset_detector& operator=(const charset_detector&) = delete;

  // Feeds the next bytes of the file, in any number of calls.
  void feed(const char* data, size_t size);
  // Ends the file and sets `*encoding` to the encoding to read it in, empty
  // when the detector has no answer. The detector's answer is checked from
  // what `feed` collected, without reading the file again:
  // - NUL bytes on every other byte, and few elsewhere, are UTF-16 without
  //   a byte-order mark: UTF-16LE or UTF-16BE;
  // - a single-byte answer, or one that cannot be decoded, or none, is
  //   checked by checked_answer, unless `check_single_byte` is false (the
  //   caller knows the file is UTF-8);
  // - a file whose lines from the first byte that breaks UTF-8 on are
  //   mostly UTF-8 (byte_contexts::utf8_lines, at least as many as the
  //   others) is UTF-8 with lines in another encoding, unless the
  //   single-byte code page taken reads it without a fault: "UTF-8", and
  //   utf8_with_other_lines() is then true.
  void finish(std::string* encoding, encoding_override* overridden = nullptr,
              bool check_single_byte = true);
  // Whether finish found the file to be UTF-8 with lines in another
  // encoding (see there).
  bool utf8_with_other_lines() const { return utf8_with_other_lines_; }

 private:
  // Adds a piece of whole lines to the sample (those beyond `whole_sample`
  // that hold a byte from 0x80), and starts uchardet once it is complete.
  void sample(const char* data, size_t size);
  // Hands the sample's pieces to uchardet.
  void detect_sample();
  struct uchardet* detector_;
  std::string sampled_;  // the pieces for uchardet, one after the other
  std::vector<size_t> piece_ends_;  // where each of them ends in `sampled_`
  bool sample_complete_ = false;
  std::thread detecting_;  // uchardet reading the complete sample
  std::string piece_;  // the start of a line cut by the end of a read
  uint64_t offset_ = 0;  // bytes fed so far
  // NUL bytes at even and at odd offsets of the file.
  uint64_t even_nuls_ = 0, odd_nuls_ = 0;
  std::string start_;  // the first two bytes of the file
  byte_contexts contexts_;  // the bytes from 0x80, for the check
  bool utf8_with_other_lines_ = false;
};

// The check of the detector's answer `name` for a file whose bytes from
// 0x80 `contexts` holds: the encoding to read the file in. The detector's
// reading (trusted_answer's) and those of the code pages of Hungarian
// text, of its neighbours' and the Western ones (Windows-1250, ISO-8859-2,
// ISO-8859-16, IBM852, MAC-CENTRALEUROPE, Windows-1252, ISO-8859-1,
// ISO-8859-15) are judged by read_as; the reading without a fault is taken
// (best_reading), else one with some of the detector's faults and no other
// (fewer_faults_reading). A name nothing decodes gives way to a reading
// without a fault, or else stays: reading in it fails, naming it. Without a
// name the reading with fewest faults is taken. `*overridden` (when given)
// tells what was put aside and why; it stays empty where the reading taken
// reads the file's bytes as the detector's does.
std::string checked_answer(const std::string& name, const byte_contexts& contexts,
                           encoding_override* overridden = nullptr);

// The detector's answer, mended: the Latin code pages name no character
// for 0x80-0x9F, the Windows ones letters and punctuation, and uchardet
// names ISO-8859-1/2 for Windows-1252/1250 text that holds such bytes.
std::string trusted_answer(const std::string& name, const byte_contexts& contexts);

// A file's reading in one code page.
struct page_reading {
  std::string name;
  byte_table chars;
  reading read;
};

// Of the readable readings without a fault: the detector's, where it names
// a code page beyond those checked_answer tries; else the one with fewest
// letters in an odd place; then one whose letters one language writes;
// then the one with most ő and ű (the letters only Hungarian writes:
// "Győr", not "Gyõr"); then the detector's (`detected`, one of
// `readings`, or null), except that Windows-1250 and ISO-8859-2 come before
// a DOS or Mac code page it names; then the first. Null when every reading
// has a fault.
const page_reading* best_reading(const std::vector<page_reading>& readings,
                                 const page_reading* detected);

// Of the readable readings other than `detected`, those with some of its
// faults and no other (any, where its reading lacks a character; all of
// them without it), the one with fewest faults; null when there is none.
const page_reading* fewer_faults_reading(const std::vector<page_reading>& readings,
                                         const page_reading* detected);

// Whether two code pages read every byte from 0x80 the file holds alike.
bool reads_alike(const byte_table& a, const byte_table& b, const byte_contexts& contexts);

// The bytes the two readings read differently, as each reads them (in
// UTF-8, shown visibly; \xNN for no character), the detector's faults
// first: five at most.
std::vector<std::pair<std::string, std::string>> deciding_letters(const page_reading& detected,
                                                                  const page_reading& taken,
                                                                  const byte_contexts& contexts);

// The character of every byte of a single-byte `encoding` (undefined_byte
// where it has none), from ICU or the program's own tables; nothing when
// neither knows it as a single-byte encoding.
std::optional<byte_table> single_byte_chars(const std::string& encoding);

// The character ICU decodes each byte of a single-byte `encoding` to
// (undefined_byte where its converter stops), or nothing when ICU knows no
// single-byte encoding of that name. Unlike single_byte_chars, a byte
// read as a control (U+001A) is that control: the table decodes a file
// as the converter would.
std::optional<byte_table> decoding_table(const std::string& encoding);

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
