// The command line: none for the dialogue, or a request for the usage text
// or the version.
#ifndef VORNAL_CONSOLE_OPTIONS_H
#define VORNAL_CONSOLE_OPTIONS_H

#include <string>
#include <vector>

namespace vornal {

// What the command line asks for.
struct command_line {
  enum action {
    dialogue,  // no argument: the questions on the console
    help,      // --help, -h, or /? as Windows programs take it
    version,   // --version
    invalid,   // anything else; `message` says what
  };
  action what = dialogue;
  std::string message;
  // --javaslat: the tool answers every question after the folder itself,
  // with its proposals, in one pass.
  bool javaslat = false;
  // --idezojelek: names and values in double quotes are read without them.
  bool idezojelek = false;
};

// Reads the arguments after the program's name. The first argument that is
// not an option known here makes the line invalid, with a one-line message
// that names it and points to --help.
command_line parse_command_line(const std::vector<std::string>& args);

// The usage text that --help prints, in Hungarian, ending with a line end.
std::string usage_text();

// The line --version prints: the program's name and version.
std::string version_text();

}  // namespace vornal

#endif  // VORNAL_CONSOLE_OPTIONS_H
