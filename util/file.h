// Files named by UTF-8 paths, on every platform: the program keeps paths as
// UTF-8 text, and Windows takes them as UTF-16 at its wide API.
#ifndef VORNAL_UTIL_FILE_H
#define VORNAL_UTIL_FILE_H

#include <cstdio>
#include <filesystem>
#include <string>

namespace vornal {

// The path of the UTF-8 text, and the UTF-8 text of a path.
std::filesystem::path to_path(const std::string& text);
std::string to_text(const std::filesystem::path& path);

// The path as the user is shown where a file went: made absolute against
// the working folder, without "." and ".." parts; unchanged when the
// working folder cannot be known.
std::string full_path(const std::string& path);

// fopen for a UTF-8 path; errno tells why it failed.
std::FILE* open_file(const std::string& path, const char* mode);

// Creates a file that did not exist before and opens it for writing bytes;
// nothing, with errno set (EEXIST when it exists), when it cannot.
std::FILE* create_new_file(const std::string& path);

// Creates a new file named `base` and eight random letters and digits, and
// opens it for writing bytes; `*path` is its name (on failure, the last
// name tried). Nothing, with errno set, when no such file can be made.
std::FILE* create_unique_file(const std::string& base, std::string* path);

// Removes the file; false when it cannot.
bool remove_file(const std::string& path);

}  // namespace vornal

#endif  // VORNAL_UTIL_FILE_H
