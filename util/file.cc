/*
 * Converts between UTF-8 text and paths, and tries random names with the platform's
 * `create_new_file` until one is free.
 */
#include "util/file.h"

#include <cerrno>
#include <random>

namespace vornal {

std::filesystem::path to_path(const std::string& text) {
  // By way of char8_t, because Windows would read plain char text in its ANSI code page.
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string to_text(const std::filesystem::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string full_path(const std::string& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(to_path(path), ec);
  if (ec) return path;
  return to_text(absolute.lexically_normal());
}

std::FILE* create_unique_file(const std::string& base, std::string* path) {
  std::random_device seed;
  std::mt19937 random(seed());
  static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    *path = base;
    for (int i = 0; i < 8; ++i) *path += letters[random() % 36];
    std::FILE* file = create_new_file(*path);
    // Another try is made only when the name is taken; after 100 of those, errno is still EEXIST.
    if (file != nullptr || errno != EEXIST) return file;
  }
  return nullptr;
}

}  // namespace vornal
