#include "console/key_dialogue.h"

#include <algorithm>

#include "script/key_check.h"
#include "script/keys.h"
#include "script/proposals.h"

namespace vornal {

namespace {

// Asks for one key field name with the in-place protocol. No proposal is
// shown here, so the empty answer is rejected (even where a field has an
// empty name: such a key is never taken).
std::optional<std::string> ask_field(console& io, const std::string& prompt,
                                     const converted_table& table) {
  return lookup_prompt(
      io, prompt,
      [&](const std::string& answer) {
        return !answer.empty() &&
               std::find(table.mezok.begin(), table.mezok.end(), answer) != table.mezok.end();
      },
      " Ilyen mező nincs...");
}

void write_lines(script_file& fki, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) fki.write_line(line);
}

// The line of the proposed key, before the question of the key's size.
void write_key_proposal(console& io, const std::vector<std::string>& proposal, bool undecided) {
  io.out << color::blue << " Javasolt kulcs:" << color::reset << ' ';
  // Tested before the empty proposal, since a search given up leaves the proposal empty too and
  // would be reported as a table without a natural key.
  if (undecided) {
    io.out << "nincs, a tábla túl sok mezője közül nem választható ki időben (Enter: kulcs "
              "nélkül)"
           << '\n';
    return;
  }
  if (proposal.empty()) {
    io.out << "nincs, a táblának nincs természetes kulcsa (Enter: kulcs nélkül)" << '\n';
    return;
  }
  io.out << color::green;
  for (size_t i = 0; i < proposal.size(); ++i) io.out << (i ? ", " : "") << visible(proposal[i]);
  io.out << color::reset << " (Enter: elfogadás)" << '\n';
}

// The folder's tables as the setup saw them when it proposed their keys:
// those converted so far, `table`, and those read ahead and still to come,
// in the order of the sources.
std::vector<converted_table> folder_of(const conversion_state& state,
                                       const converted_table& table) {
  std::vector<converted_table> folder = state.tables;
  folder.push_back(table);
  for (const auto& [entry, ahead] : state.analysed) {
    folder.push_back(ahead);
    fit_row_size(&folder.back().tipus);
  }
  return folder;
}

}  // namespace

pass_result key_definition(console& io, conversion_state& state, converted_table* table) {
  std::vector<std::string>& key = table->primary_key;
  key.clear();
  if (table->source.key_offset > 0) {
    key.push_back(table->mezok[0]);
    write_lines(state.fki, key_statements(*table, key));
    return pass_result::completed;
  }
  std::vector<std::string> proposal, names;
  std::string err;
  for (const std::string& entry : state.tablak) {
    if (std::optional<std::string> answer = table_answer(entry)) names.push_back(*answer);
  }
  bool undecided = false;
  // The key proposed at the setup, where the table was read ahead (a
  // generated key aside, the table is the same).
  if (auto ahead = state.proposed_keys.find(table->file); ahead != state.proposed_keys.end()) {
    proposal = ahead->second;
    undecided = state.undecided_keys.count(table->file) > 0;
  } else if (!propose_key(*table, &proposal, &err, size_t{1} << 20, names,
                          &undecided, folder_of(state, *table))) {
    return write_error(io, err);
  }
  write_key_proposal(io, proposal, undecided);
  if (state.javaslat) {
    io.given.push_back(std::to_string(proposal.size()));
    io.given.insert(io.given.end(), proposal.begin(), proposal.end());
  }
  // The key's size, or the empty answer, which takes the proposal.
  std::optional<std::string> count = lookup_prompt(
      io, " Kulcsmezők száma (0/1/2/3/...)? ",
      [](const std::string& answer) {
        return answer.empty() || csekk_input(answer, count_answer);
      },
      " Hibás adat...");
  if (!count) return pass_result::input_ended;
  bool taken = count->empty();
  long long osszetett = taken ? static_cast<long long>(proposal.size()) : std::stoll(*count);
  if (osszetett == 0) return pass_result::completed;

  bool automatic = osszetett == 1 && state.auto_kulcs &&
                   (!taken || proposal[0] == table->mezok[0]);
  // A proposal taken is named at the prompts, as if typed.
  if (taken && !automatic) io.given.insert(io.given.end(), proposal.begin(), proposal.end());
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
  for (const finding& warning : key_warnings(*table, key)) write_warning(io, warning);
  duplicate_keys duplicates;
  // A proposal is known unique already.
  if (key != proposal && !check_duplicate_keys(*table, key, &duplicates, &err)) {
    return write_error(io, err);
  }
  for (const finding& warning : duplicate_warnings(*table, key, duplicates)) {
    write_warning(io, warning);
  }
  return pass_result::completed;
}

}  // namespace vornal
