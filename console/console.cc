/*
 * Runs the question-and-answer side of a dialogue over one console. read_answer supplies a line,
 * from the queued answers first and then from the stream; csekk_input or the caller's own test
 * judges it; the two prompt loops show a rejection and redraw until an answer passes or the input
 * ends. Warnings, errors and echoed answers are made visible before they are written, while
 * prompts and rejection texts go out as they stand.
 */
#include "console/console.h"

#include <algorithm>

namespace vornal {

std::string cursor_up(int n) {
  return "\x1b[" + std::to_string(n) + "A";
}

void write_separator(console& io) {
  io.out << separator << '\n';
}

void write_warning(console& io, const finding& warning) {
  io.out << " Figyelem: " << visible(warning.text) << '\n';
  if (stops_load(warning)) ++io.refusals;
}

pass_result write_error(console& io, const std::string& message) {
  io.out << " Hiba: " << visible(message) << '\n';
  return pass_result::failed;
}

std::optional<std::string> read_answer(console& io) {
  if (!io.given.empty()) {
    std::string answer = std::move(io.given.front());
    io.given.pop_front();
    io.out << visible(answer) << '\n';
    return answer;
  }
  // A prompt has no line end, so without this flush it could stay in the buffer while the read
  // waits for an answer.
  io.out.flush();
  std::string line;
  if (!std::getline(io.in, line)) return std::nullopt;
  // Tested before the flag is set, so only the first line read from the stream can lose a mark;
  // queued answers return earlier and leave the flag alone.
  if (!io.input_started && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
  io.input_started = true;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (io.echo_answers) io.out << visible(line) << '\n';
  return line;
}

namespace {

// Whether `text` is one or more ASCII digits, and at most `width` of them
// when `width` is not 0. Other digits (Arabic-Indic, full-width) are not.
bool ascii_digits(std::string_view text, int width) {
  if (text.empty() || (width > 0 && text.size() > static_cast<size_t>(width))) return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool csekk_input(std::string_view input_szoveg, answer_check parameter) {
  switch (parameter.kind) {
    case answer_kind::digits:
      return ascii_digits(input_szoveg, parameter.width);
    case answer_kind::decimal: {
      // Splits at the first point. Both halves need a digit, so "3." and ".5" fail, and a second
      // point fails as a non-digit in the second half.
      size_t point = input_szoveg.find('.');
      if (point == std::string_view::npos) return ascii_digits(input_szoveg, 0);
      return ascii_digits(input_szoveg.substr(0, point), 0) &&
             ascii_digits(input_szoveg.substr(point + 1), parameter.width);
    }
    case answer_kind::yes_no:
      return input_szoveg == "i" || input_szoveg == "I" || input_szoveg == "n" ||
             input_szoveg == "N";
  }
  return false;
}

std::optional<num_answer> kontroll_num_in(console& io, std::string_view kiiras,
                                          answer_check parameter,
                                          std::string_view hiba, int sor,
                                          int egesz) {
  for (;;) {
    io.out << erase_line << kiiras << ' ';
    std::optional<std::string> answer = read_answer(io);
    if (!answer) return std::nullopt;
    if (csekk_input(*answer, parameter)) {
      if (egesz == 0) return num_answer(std::stoll(*answer));
      if (egesz == 1) return num_answer(std::stod(*answer));
      return num_answer(*answer);
    }
    io.out << hiba << '\n';
    io.out.flush();
    // With 2, the cursor climbs past the rejection text and the line the answer ended, back to the
    // prompt's row, where the loop erases and redraws.
    io.out << cursor_up(sor);
  }
}

std::optional<std::string> lookup_prompt(
    console& io, std::string_view prompt,
    const std::function<bool(const std::string&)>& accept,
    std::string_view hiba) {
  for (;;) {
    io.out << erase_line << prompt;
    std::optional<std::string> answer = read_answer(io);
    if (!answer) return std::nullopt;
    if (accept(*answer)) return answer;
    io.out << hiba << '\n';
    io.out.flush();
    io.out << cursor_up(2);
  }
}

}  // namespace vornal
