// The vornal program: the console dialogue, or with --help or --version
// the usage text or the version.
#include <exception>
#include <iostream>
#include <string>

#include "console/exit_code.h"
#include "console/options.h"
#include "console/pass.h"
#include "console/platform.h"

namespace {

// What the command line asks for; returns the exit code.
vornal::exit_code run(const vornal::command_line& line) {
  switch (line.what) {
    case vornal::command_line::help:
      std::cout << vornal::usage_text();
      return vornal::exit_code::ok;
    case vornal::command_line::version:
      std::cout << vornal::version_text();
      return vornal::exit_code::ok;
    case vornal::command_line::invalid:
      std::cerr << line.message << std::endl;
      return vornal::exit_code::invalid;
    case vornal::command_line::dialogue:
      break;
  }
  try {
    vornal::prepare_memory();
    vornal::console io{std::cin, std::cout};
    // Piped answers are shown after their prompts, as typed ones are.
    io.echo_answers = !vornal::answers_typed();
    vornal::pass_hooks hooks{vornal::choose_folder, vornal::clear_screen};
    return vornal::run_passes(io, hooks, {line.javaslat, line.idezojelek});
  } catch (const std::exception& e) {
    std::cout << '\n' << e.what() << std::endl;
    return vornal::exit_code::invalid;
  }
}

}  // namespace

int main(int argc, char** argv) {
  vornal::prepare_terminal();
  vornal::exit_code code =
      run(vornal::parse_command_line(std::vector<std::string>(argv + 1, argv + argc)));
  // An error that ends the program in a window of its own (a double-click):
  // the window stays until the message has been read.
  if (code == vornal::exit_code::invalid && vornal::console_closes_with_program()) {
    std::cout << "\n A kilépéshez nyomj Entert..." << std::flush;
    std::string line;
    std::getline(std::cin, line);
  }
  std::cout.flush();
  return vornal::status_of(code);
}
