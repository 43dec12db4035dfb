/*
 * Reads files as raw bytes and reduces their content to a fingerprint that doesn't depend on how
 * the reads were cut. The hasher cuts the stream into 32-byte blocks, each feeding four 8-byte
 * lanes, and holds an unfinished block until more bytes arrive. The fingerprint then folds the
 * lanes, the held bytes and the total size into one hash. Failures return false with a message
 * built from errno, so errno must be taken right after the failing call.
 */
#include "source/raw_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "util/file.h"
#include "util/reason.h"

namespace vornal {

std::string unreadable_message(const std::string& path, int error) {
  return path + ": nem olvasható (" + reason_text(error) + ")";
}

bool open_for_reading(const std::string& path, file_ptr* file,
                      std::string* err) {
  file->reset(open_file(path, "rb"));
  if (!*file) {
    *err = unreadable_message(path, errno);
    return false;
  }
  return true;
}

bool read_chunk(std::FILE* file, const std::string& path, char* buffer,
                size_t size, size_t* got, std::string* err) {
  *got = std::fread(buffer, 1, size, file);
  // A short count alone is no error: a 5-byte file read 3 bytes at a time gives 3, 2, then 0, each
  // with true.
  if (*got < size && std::ferror(file)) {
    *err = unreadable_message(path, errno);
    return false;
  }
  return true;
}

namespace {

constexpr uint64_t prime_1 = 0x9E3779B185EBCA87ULL;
constexpr uint64_t prime_2 = 0xC2B2AE3D27D4EB4FULL;

uint64_t rotate(uint64_t x, int bits) {
  return (x << bits) | (x >> (64 - bits));
}

uint64_t mix(uint64_t lane, uint64_t word) {
  return rotate(lane + word * prime_2, 31) * prime_1;
}

// Fingerprints are compared within one run only: the machine's own byte
// order serves, read in one load.
uint64_t load_word(const unsigned char* p) {
  // Copied rather than cast, because blocks taken straight from the caller's data may start at an
  // unaligned address.
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

}  // namespace

void content_hasher::block(const unsigned char* p) {
  for (int k = 0; k < 4; ++k) lanes_[k] = mix(lanes_[k], load_word(p + 8 * k));
}

void content_hasher::add(const char* data, size_t size) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
  const unsigned char* end = p + size;
  size_ += size;
  // Held bytes come first in the stream, so they are completed before new blocks are taken. With
  // 31 held and 33 added, 1 byte fills the block, the other 32 form a second one and nothing stays
  // held.
  if (pending_size_ > 0) {
    size_t n = std::min<size_t>(32 - pending_size_, size);
    std::memcpy(pending_ + pending_size_, p, n);
    pending_size_ += n;
    p += n;
    if (pending_size_ < 32) return;
    block(pending_);
    pending_size_ = 0;
  }
  for (; end - p >= 32; p += 32) block(p);
  std::memcpy(pending_, p, static_cast<size_t>(end - p));
  pending_size_ = static_cast<size_t>(end - p);
}

file_fingerprint content_hasher::fingerprint() const {
  uint64_t hash = size_ * prime_1;
  // Works on a local hash and leaves the lanes as they are, so more bytes can be added afterwards.
  for (int k = 0; k < 4; ++k) hash = mix(hash, lanes_[k]);
  for (size_t i = 0; i < pending_size_; ++i) hash = mix(hash, pending_[i] + 1);
  hash ^= hash >> 29;
  hash *= prime_2;
  hash ^= hash >> 32;
  return {size_, hash};
}

bool fingerprint_file(const std::string& path, file_fingerprint* fingerprint, std::string* err) {
  file_ptr file;
  if (!open_for_reading(path, &file, err)) return false;
  std::vector<char> buffer(chunk_size);
  content_hasher hasher;
  size_t got = 0;
  // Only a read of 0 bytes ends the loop; adding that empty piece changes nothing. On failure the
  // caller's fingerprint keeps its old value.
  do {
    if (!read_chunk(file.get(), path, buffer.data(), buffer.size(), &got, err)) return false;
    hasher.add(buffer.data(), got);
  } while (got > 0);
  *fingerprint = hasher.fingerprint();
  return true;
}

std::string changed_file_message(const std::string& path) {
  return path + ": az állomány megváltozott a feldolgozása közben; a konvertálást újra kell "
                "kezdeni";
}

}  // namespace vornal
