#include "console/console.h"

#include <regex>
#include <stdexcept>

namespace vornal {

std::string cursor_up(int n) {
  return "\x1b[" + std::to_string(n) + "A";
}

void write_separator(console& io) {
  io.out << separator << '\n';
}

void write_warning(console& io, const std::string& warning) {
  io.out << " Figyelem: " << visible(warning) << '\n';
  if (announces_refusal(warning)) ++io.refusals;
}

bool announces_refusal(std::string_view warning) {
  return warning.find("nem fogadja el") != std::string_view::npos ||
         warning.find("hibával megáll") != std::string_view::npos;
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
  io.out.flush();
  std::string line;
  if (!std::getline(io.in, line)) return std::nullopt;
  if (!io.input_started && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
  io.input_started = true;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

bool csekk_input(std::string_view input_szoveg, std::string_view parameter) {
  char kind = parameter.empty() ? '\0' : parameter[0];
  std::string width(parameter.size() > 1 ? parameter.substr(1) : "");
  std::string pattern;
  switch (kind) {
    case 'D':
      pattern = "^[0-9]{1," + width + "}$";
      break;
    case 'F':
      pattern = "^[0-9]+(\\.[0-9]{1," + width + "})?$";
      break;
    case 'Y':
      pattern = "^[iInN]$";
      break;
    default:
      throw std::logic_error(
          "Nem támogatott adattípus. Csak 'D', 'F' és 'Y' támogatott.");
  }
  // ECMAScript's \d and [0-9] are ASCII digits only on a narrow string; the
  // answer is matched as bytes, so a non-ASCII character never matches.
  return std::regex_match(std::string(input_szoveg), std::regex(pattern));
}

std::optional<num_answer> kontroll_num_in(console& io, std::string_view kiiras,
                                          std::string_view parameter,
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
