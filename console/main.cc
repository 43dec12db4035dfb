// The vornal program: the console dialogue, or with --help or --version
// the usage text or the version.
#include <exception>
#include <iostream>

#include "console/options.h"
#include "console/pass.h"
#include "console/platform.h"

int main(int argc, char** argv) {
  vornal::command_line line =
      vornal::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  switch (line.what) {
    case vornal::command_line::help:
      std::cout << vornal::usage_text();
      return 0;
    case vornal::command_line::version:
      std::cout << vornal::version_text();
      return 0;
    case vornal::command_line::invalid:
      std::cerr << line.message << std::endl;
      return 2;
    case vornal::command_line::dialogue:
      break;
  }
  try {
    vornal::prepare_memory();
    vornal::prepare_terminal();
    vornal::console io{std::cin, std::cout};
    vornal::pass_hooks hooks{vornal::choose_folder, vornal::clear_screen};
    return vornal::run_passes(io, hooks);
  } catch (const std::exception& e) {
    std::cout << '\n' << e.what() << std::endl;
    return 2;
  }
}
