// The vornal program: no arguments, all input from the console dialogue.
#include <exception>
#include <iostream>

#include "console/pass.h"
#include "console/platform.h"

int main() {
  try {
    vornal::prepare_terminal();
    vornal::console io{std::cin, std::cout};
    vornal::pass_hooks hooks{vornal::choose_folder, vornal::clear_screen};
    return vornal::run_passes(io, hooks);
  } catch (const std::exception& e) {
    std::cout << '\n' << e.what() << std::endl;
    return 2;
  }
}
