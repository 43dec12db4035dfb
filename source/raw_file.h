// Reading a file's raw bytes in large pieces, with errors that name the
// file and the system's reason.
#ifndef VORNAL_SOURCE_RAW_FILE_H
#define VORNAL_SOURCE_RAW_FILE_H

#include <cstddef>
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

}  // namespace vornal

#endif  // VORNAL_SOURCE_RAW_FILE_H
