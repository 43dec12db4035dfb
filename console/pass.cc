/*
 * Repeats banner, pass and question until the user stops or the input ends, and turns the outcome
 * into the exit code. Each pass gets a new conversion_state, which database_definition receives
 * first and table_definition then works from; only the console is carried from pass to pass.
 */
#include "console/pass.h"

#include "console/setup_dialogue.h"
#include "console/table_dialogue.h"

namespace vornal {

const char* const banner_text = "VORNAL - TXT táblák MariaDB-be";

namespace {

// The first two bars in write_banner are padded to this width by hand, so a change here means
// changing them too.
constexpr size_t bar_width = 48;

// The text centred in the bar's width; an odd spare space goes right.
std::string centred(const std::string& text) {
  size_t length = code_point_count(text);
  // The comparison keeps the unsigned subtraction from wrapping; a longer text is returned
  // unpadded. A text of 31 leaves 17 spare: 8 left, 9 right.
  size_t spare = length < bar_width ? bar_width - length : 0;
  return std::string(spare / 2, ' ') + text + std::string(spare - spare / 2, ' ');
}

void write_bar(console& io, const std::string& text) {
  io.out << color::white << color::bright << color::red_background << text
         << color::reset << '\n';
}

// One pass: setup, conversion. The pass's state, and with it an unfinished
// script, is gone when it returns.
pass_result run_pass(console& io, const pass_hooks& hooks, const pass_options& options) {
  // The console outlives the pass, so the count is reset here; otherwise it would include an
  // earlier pass's refusals.
  io.refusals = 0;
  conversion_state state;
  state.javaslat = options.javaslat;
  state.idezojelek = options.idezojelek;
  pass_result result = database_definition(io, hooks.choose_folder, &state);
  if (result == pass_result::completed) result = table_definition(io, state);
  return result;
}

// The input ended while a question waited: says so.
exit_code input_ended(console& io) {
  io.out << '\n' << " A bemenet véget ért..." << '\n';
  io.out.flush();
  return exit_code::failed;
}

}  // namespace

void write_banner(console& io) {
  io.out << '\n';
  write_bar(io, "     Digitális kultúra - ADATBÁZIS-KEZELÉS      ");
  write_bar(io, "    TXT források konvertálása SQL formátumra    ");
  write_bar(io, centred(banner_text));
  io.out << '\n';
}

exit_code run_passes(console& io, const pass_hooks& hooks, const pass_options& options) {
  for (;;) {
    write_banner(io);
    pass_result result = run_pass(io, hooks, options);
    // Checked before the --javaslat branch, so input that ends early gives the same message and
    // code in both modes.
    if (result == pass_result::input_ended) return input_ended(io);
    write_separator(io);
    if (options.javaslat) {
      io.out.flush();
      // Without a question to follow, anything short of completion counts as failure, a cancelled
      // folder included.
      if (result != pass_result::completed) return exit_code::failed;
      return io.refusals > 0 ? exit_code::refused : exit_code::ok;
    }
    io.out << color::white << color::red_background
           << " Szeretnél még konvertálni valamit? (i/n)" << color::reset << ' ';
    std::optional<std::string> konvert_uj = read_answer(io);
    if (!konvert_uj) return input_ended(io);
    if (lower_ascii(*konvert_uj) != "i") {
      io.out.flush();
      // Only the last pass decides: a failure followed by a success returns ok, and so does a last
      // pass that was cancelled rather than failed.
      return result == pass_result::failed ? exit_code::failed : exit_code::ok;
    }
    hooks.clear_screen();
  }
}

}  // namespace vornal
