// Reading a file's raw bytes in large pieces, with errors that name the
// file and the system's reason.
#ifndef VORNAL_SOURCE_RAW_FILE_H
#define VORNAL_SOURCE_RAW_FILE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace vornal {

// The size of one read: large enough that system calls cost little.
inline constexpr size_t chunk_size = 1 << 20;

struct file_closer {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

// "<path>: nem olvasható (<reason>)", the message of a file that cannot be
// opened or read, for the system error number `error`.
std::string unreadable_message(const std::string& path, int error);

// Opens `path` for reading bytes; false with the message when it cannot.
bool open_for_reading(const std::string& path, file_ptr* file,
                      std::string* err);

// Reads up to `size` bytes into `buffer` and sets `*got` (0 at the end of
// the file); false with the message on a read error.
bool read_chunk(std::FILE* file, const std::string& path, char* buffer,
                size_t size, size_t* got, std::string* err);

// What one reading of a file saw: how many bytes, and a hash of them. Two
// readings that see the same bytes have the same fingerprint, however the
// bytes were cut into reads; a file edited in between (even to the same
// size, within the same second of its modification time) almost surely has
// another.
struct file_fingerprint {
  uint64_t size = 0;
  uint64_t hash = 0;
  bool operator==(const file_fingerprint&) const = default;
};

// Builds the fingerprint of the bytes given to `add`, in any number of
// calls. Four independent lanes of eight bytes: far faster than the disk
// or the decoding.
class content_hasher {
 public:
  void add(const char* data, size_t size);
  // The fingerprint of every byte added so far.
  file_fingerprint fingerprint() const;

 private:
  void block(const unsigned char* p);
  uint64_t lanes_[4] = {0x9E3779B97F4A7C15ULL, 0xC2B2AE3D27D4EB4FULL, 0x165667B19E3779F9ULL,
                        0x27D4EB2F165667C5ULL};
  unsigned char pending_[32] = {};  // the bytes of an unfinished block
  size_t pending_size_ = 0;
  uint64_t size_ = 0;
};

// Sets `*fingerprint` to that of every byte the file `path` holds now, read
// in pieces of `chunk_size`; false with the message when it cannot be read.
bool fingerprint_file(const std::string& path, file_fingerprint* fingerprint, std::string* err);

// "<path>: az állomány megváltozott a feldolgozása közben; a konvertálást
// újra kell kezdeni", the message of a file whose bytes are not those an
// earlier reading of the same pass saw.
std::string changed_file_message(const std::string& path);

}  // namespace vornal

#endif  // VORNAL_SOURCE_RAW_FILE_H
