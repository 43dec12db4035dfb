// The reasons of failures on POSIX systems: the system's codes are errno
// values.
#include "util/reason.h"

namespace vornal {

common_reason reason_of_errno(int error) {
  return errno_reason(error);
}

common_reason reason_of_system_code(int code) {
  return errno_reason(code);
}

}  // namespace vornal
