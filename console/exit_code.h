// The program's exit codes: main, the pass driver and the usage text all
// take them from here.
#ifndef VORNAL_CONSOLE_EXIT_CODE_H
#define VORNAL_CONSOLE_EXIT_CODE_H

namespace vornal {

// How the program ended, as its exit status tells.
enum class exit_code : int {
  // The program ended normally (--javaslat: the script was written).
  ok = 0,
  // The last pass stopped at an error (" Hiba: "), or the input ended
  // before every question was answered, or --javaslat wrote no script.
  failed = 1,
  // An unknown argument, or an internal error.
  invalid = 2,
  // --javaslat wrote the script, but its findings say that it will not
  // load as it is.
  refused = 3,
};

// The exit status of `code`, as main returns it.
constexpr int status_of(exit_code code) { return static_cast<int>(code); }

}  // namespace vornal

#endif  // VORNAL_CONSOLE_EXIT_CODE_H
