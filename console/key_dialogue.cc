#include "console/key_dialogue.h"

#include <algorithm>

#include "script/key_check.h"
#include "script/keys.h"

namespace vornal {

namespace {

// Asks for one key field name with the in-place protocol.
std::optional<std::string> ask_field(console& io, const std::string& prompt,
                                     const converted_table& table) {
  return lookup_prompt(
      io, prompt,
      [&](const std::string& answer) {
        return std::find(table.mezok.begin(), table.mezok.end(), answer) !=
               table.mezok.end();
      },
      " Ilyen mező nincs...");
}

void write_lines(script_file& fki, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) fki.write_line(line);
}

}  // namespace

pass_result key_definition(console& io, conversion_state& state, converted_table* table) {
  std::vector<std::string>& key = table->primary_key;
  key.clear();
  if (table->generated_key) {
    key.push_back(table->mezok[0]);
    write_lines(state.fki, key_statements(*table, key));
    return pass_result::completed;
  }
  std::optional<num_answer> count = kontroll_num_in(
      io, " Kulcsmezők száma (0/1/2/3/...)?", "D2", " Hibás adat...", 2, 0);
  if (!count) return pass_result::input_ended;
  long long osszetett = std::get<long long>(*count);
  if (osszetett == 0) return pass_result::completed;

  bool automatic = osszetett == 1 && state.auto_kulcs == "i";
  if (automatic) {
    key.push_back(table->mezok[0]);
  } else if (osszetett == 1) {
    std::string prompt = " " + std::string(color::yellow) + "KULCSMEZŐ:" +
                         std::string(color::reset) + " ";
    std::optional<std::string> field = ask_field(io, prompt, *table);
    if (!field) return pass_result::input_ended;
    key.push_back(*field);
  } else {
    for (long long n = 1; n <= osszetett; ++n) {
      std::string prompt = std::string(color::yellow) + " " + std::to_string(n) +
                           ". KULCSMEZŐ:" + std::string(color::reset) + " ";
      std::optional<std::string> field = ask_field(io, prompt, *table);
      if (!field) return pass_result::input_ended;
      key.push_back(*field);
    }
  }
  write_lines(state.fki, key_statements(*table, key));
  if (automatic) {
    io.out << color::yellow << " Kulcsmező: " << color::green << visible(table->mezok[0]) << " ("
           << type_text(table->tipus[0]) << ")" << color::reset << '\n';
  }
  for (const std::string& warning : key_warnings(*table, key)) write_warning(io, warning);
  duplicate_keys duplicates;
  std::string err;
  if (!check_duplicate_keys(state.hely, *table, key, &duplicates, &err)) {
    return write_error(io, err);
  }
  for (const std::string& warning : duplicate_warnings(*table, key, duplicates)) {
    write_warning(io, warning);
  }
  return pass_result::completed;
}

}  // namespace vornal
