// The pass driver: the banner, one conversion pass after another, and the
// question whether to run another one.
#ifndef VORNAL_CONSOLE_PASS_H
#define VORNAL_CONSOLE_PASS_H

#include <functional>
#include <string>

#include "console/console.h"
#include "console/exit_code.h"
#include "console/platform.h"

namespace vornal {

// What a pass needs of the platform; tests give their own.
struct pass_hooks {
  std::function<folder_choice(const std::string& title)> choose_folder;
  std::function<void()> clear_screen;
};

// The text of the banner's third bar.
extern const char* const banner_text;

// Writes the banner: an empty line, three bars of 48 characters in white,
// bright, on red background, and an empty line.
void write_banner(console& io);

// What the command line asks of the passes.
struct pass_options {
  // The tool answers every question after the folder itself (--javaslat).
  bool javaslat = false;
  // Names and values in double quotes are read without them (--idezojelek).
  bool idezojelek = false;
};

// Runs passes until the user declines another one. Returns the program's
// exit code: `failed` when the input ends while a question waits (the again
// question included), or when the user stops after a pass that failed
// (" Hiba: ", or no source in the folder); `ok` when the user stops
// otherwise. With `options.javaslat` the tool answers every question after
// the folder itself and runs one pass, with no again question: `ok` when the
// script was written, `refused` when it was written after a finding that
// foretells a refusal, `failed` otherwise.
exit_code run_passes(console& io, const pass_hooks& hooks, const pass_options& options = {});

}  // namespace vornal

#endif  // VORNAL_CONSOLE_PASS_H
