/*
 * Turns error codes into short Hungarian phrases by way of a `common_reason`. A code of the
 * generic category is looked up in the errno table, and one of the system category goes to
 * `reason_of_system_code`. Where no common reason fits, `reason_words` gives an empty string, and
 * both forms of `reason_text` take that as the sign to use the library's own message instead.
 */
#include "util/reason.h"

#include <cerrno>
#include <cstring>

namespace vornal {

namespace {

struct errno_entry {
  int error;
  common_reason reason;
};

// The errno values of the common reasons, the same on every platform that
// has them.
constexpr errno_entry errno_reasons[] = {
    {EACCES, common_reason::no_permission},
    {EPERM, common_reason::no_permission},
    {ENOENT, common_reason::not_found},
    {ENOTDIR, common_reason::not_a_folder},
    {EISDIR, common_reason::is_a_folder},
    {ENOSPC, common_reason::disk_full},
    {EROFS, common_reason::read_only},
    {EFBIG, common_reason::too_large},
    {ENAMETOOLONG, common_reason::name_too_long},
    {EBUSY, common_reason::in_use},
    {ETXTBSY, common_reason::in_use},
};

}  // namespace

std::string reason_words(common_reason reason) {
  // Without a default label, a compiler can warn when a new reason has no words here.
  switch (reason) {
    case common_reason::no_permission:
      return "nincs hozzá jogosultság";
    case common_reason::not_found:
      return "nem létezik";
    case common_reason::not_a_folder:
      return "nem mappa";
    case common_reason::is_a_folder:
      return "mappa";
    case common_reason::disk_full:
      return "betelt a lemez";
    case common_reason::read_only:
      return "csak olvasható a fájlrendszer";
    case common_reason::too_large:
      return "túl nagy a fájl";
    case common_reason::name_too_long:
      return "túl hosszú a név";
    case common_reason::in_use:
      return "egy másik program használja";
    case common_reason::none:
      break;
  }
  return "";
}

common_reason errno_reason(int error) {
  for (const errno_entry& entry : errno_reasons) {
    if (entry.error == error) return entry.reason;
  }
  return common_reason::none;
}

std::string reason_text(int error) {
  std::string words = reason_words(reason_of_errno(error));
  // The text is copied into the returned string at once, as a later strerror call may overwrite
  // it.
  return words.empty() ? std::strerror(error) : words;
}

std::string reason_text(const std::error_code& ec) {
  common_reason reason = common_reason::none;
  // A number means something only within its category: 5 is EIO as an errno value, but access
  // denied as a Windows system code. A code of a third category keeps `none` and so gets its own
  // message.
  if (ec.category() == std::generic_category()) {
    reason = errno_reason(ec.value());
  } else if (ec.category() == std::system_category()) {
    reason = reason_of_system_code(ec.value());
  }
  std::string words = reason_words(reason);
  return words.empty() ? ec.message() : words;
}

}  // namespace vornal
