// Why a file or folder could not be used, in the words the user reads:
// the common reasons in Hungarian, worded the same on every platform, and
// the system's own text for the rest.
#ifndef VORNAL_UTIL_REASON_H
#define VORNAL_UTIL_REASON_H

#include <string>
#include <system_error>

namespace vornal {

// The reasons worded by the tool itself.
enum class common_reason {
  none,           // another one: the system's text is shown
  no_permission,  // "nincs hozzá jogosultság"
  not_found,      // "nem létezik"
  not_a_folder,   // "nem mappa"
  is_a_folder,    // "mappa"
  disk_full,      // "betelt a lemez"
  read_only,      // "csak olvasható a fájlrendszer"
  too_large,      // "túl nagy a fájl"
  name_too_long,  // "túl hosszú a név"
  in_use,         // "egy másik program használja"
};

// The words of a common reason; empty for none.
std::string reason_words(common_reason reason);

// The common reason an errno value names, or none.
common_reason errno_reason(int error);

// The common reason of an errno value the C library has just set. The same
// as errno_reason, except on Windows, where EACCES also stands for a file
// that another program holds open, told apart by the system's own code.
common_reason reason_of_errno(int error);

// The common reason of a code of the operating system (std::system_category:
// an errno value on POSIX systems, a Windows error code on Windows), or none.
common_reason reason_of_system_code(int code);

// The reason of a failure that set `error` (errno): its words, or the
// system's text.
std::string reason_text(int error);

// The reason of a failure reported as `ec` (std::filesystem, for one): its
// words, or the system's text.
std::string reason_text(const std::error_code& ec);

}  // namespace vornal

#endif  // VORNAL_UTIL_REASON_H
