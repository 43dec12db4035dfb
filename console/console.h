// The console toolkit every dialogue uses: the colour palette, the
// screen-control sequences, answer validation and the two prompts that
// repeat in place after a rejected answer.
//
// All reading and writing goes through a `console` (an input and an output
// stream), so a whole dialogue can run in a test with scripted answers.
#ifndef VORNAL_CONSOLE_CONSOLE_H
#define VORNAL_CONSOLE_CONSOLE_H

#include <deque>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>

#include "script/finding.h"
#include "util/text.h"

namespace vornal {

// How a phase of a pass ended.
enum class pass_result {
  completed,
  abandoned,    // the user chose no folder; the pass ends without a script
  failed,       // " Hiba: " and the reason were shown; no script either
  input_ended,  // the console input ended while a prompt waited
};


// Where the dialogue reads answers and writes prompts.
struct console {
  std::istream& in;
  std::ostream& out;
  // Answers the tool gives itself (a proposal taken): read before the
  // input, each written after its prompt as if it had been typed.
  std::deque<std::string> given = {};
  // Whether each answer read from `in` is written after its prompt, as the
  // given ones are: true where the answers come from a file or a program
  // rather than a terminal, which shows what is typed itself (see
  // answers_typed in console/platform.h).
  bool echo_answers = false;
  // Whether a line has been read from `in`: a byte-order mark (what Notepad
  // puts at the start of a file of answers) is dropped only before the
  // first one.
  bool input_started = false;
  // The findings written that foretell the script will not load as it is
  // (see stops_load).
  size_t refusals = 0;
};

// The colour palette: one ANSI SGR sequence each.
namespace color {
inline constexpr std::string_view white = "\x1b[37m";
inline constexpr std::string_view blue = "\x1b[34m";
inline constexpr std::string_view green = "\x1b[32m";
inline constexpr std::string_view yellow = "\x1b[33m";
inline constexpr std::string_view red_background = "\x1b[41m";
inline constexpr std::string_view bright = "\x1b[1m";
inline constexpr std::string_view reset = "\x1b[0m";
}  // namespace color

// Erase from the cursor to the end of the line.
inline constexpr std::string_view erase_line = "\x1b[K";

// The sequence that moves the cursor up by `n` lines.
std::string cursor_up(int n);

// The separator line: 77 hyphen-minus characters, no colour, no line end.
inline constexpr std::string_view separator =
    "-----------------------------------------------------------------------------";

// Writes the separator line followed by a line end.
void write_separator(console& io);

// Writes " Hiba: ", the message made visible, and a line end; returns
// pass_result::failed.
pass_result write_error(console& io, const std::string& message);

// Writes " Figyelem: ", the finding's text made visible (see `visible`) and
// a line end; counts it in `io.refusals` when it foretells that the script
// will not load (see stops_load).
void write_warning(console& io, const finding& warning);

// Reads one answer line, without its line end and without any trimming
// (a CR before the LF is dropped too, so piped Windows input works). A
// UTF-8 byte-order mark at the very start of the input is no part of the
// first answer.
// Returns nothing when the input has ended before a line could be read.
// An answer waiting in `io.given` comes first, written out with a line end;
// one read from `in` is written out so too when `io.echo_answers` is set.
std::optional<std::string> read_answer(console& io);

// What an answer must look like: one to `width` ASCII digits (`digits`,
// written "D" with the width after it), digits with an optional point and
// one to `width` decimals (`decimal`, "F"), or one of i, I, n, N (`yes_no`,
// "Y"). A width of 0 sets no limit.
enum class answer_kind { digits, decimal, yes_no };
struct answer_check {
  answer_kind kind;
  int width = 0;
};

// The two checks the dialogue asks for: a count ("D2") and a yes or no ("Y").
inline constexpr answer_check count_answer{answer_kind::digits, 2};
inline constexpr answer_check yes_no_answer{answer_kind::yes_no};

// Whether the whole of `input_szoveg` is what `parameter` asks for. The kinds
// are a closed set, so no answer check can be of a kind without a rule.
bool csekk_input(std::string_view input_szoveg, answer_check parameter);

// An accepted answer of `kontroll_num_in`, converted as its `egesz` asked.
using num_answer = std::variant<long long, double, std::string>;

// Shows `kiiras` and a space until `csekk_input` accepts the answer; after a
// rejected answer writes `hiba`, a line end and the cursor-up sequence of
// `sor` lines, so the prompt is drawn again over itself. Returns the answer
// as an integer (`egesz` 0), a real number (1) or unchanged text (any other),
// or nothing when the input ended.
std::optional<num_answer> kontroll_num_in(console& io, std::string_view kiiras,
                                          answer_check parameter,
                                          std::string_view hiba, int sor,
                                          int egesz);

// The same in-place protocol with an acceptance test of the caller's choice:
// writes the erase sequence and `prompt` exactly, reads an answer, and
// repeats after `hiba` until `accept` holds. Returns the accepted answer
// unchanged, or nothing when the input ended.
std::optional<std::string> lookup_prompt(
    console& io, std::string_view prompt,
    const std::function<bool(const std::string&)>& accept,
    std::string_view hiba);

}  // namespace vornal

#endif  // VORNAL_CONSOLE_CONSOLE_H
