#include "console/setup_dialogue.h"

#include <algorithm>

#include "script/proposals.h"

namespace vornal {

namespace {

constexpr const char* dialog_title = "VORNAL - FORRÁSMAPPA MEGADÁSA";

// Asks for the folder on the console: an existing, listable folder, or the
// empty answer for none.
std::optional<std::string> ask_folder(console& io) {
  return lookup_prompt(
      io, " Forrásmappa: ",
      [](const std::string& answer) {
        return answer.empty() || is_listable_folder(answer);
      },
      " Ilyen mappa nincs...");
}

// A source of the folder read ahead of its conversion: its entry, its
// table-name answer, and its analysis as --javaslat will read it.
struct read_ahead {
  std::string entry, answer;
  converted_table table;
};

// Reads the sources of the folder ahead of their conversion. A file that
// cannot be read is reported at its conversion.
std::vector<read_ahead> read_sources_ahead(const conversion_state& state) {
  std::vector<read_ahead> sources;
  for (const std::string& entry : state.tablak) {
    std::optional<std::string> answer = table_answer(entry);
    read_ahead source{entry, answer.value_or(""), {}};
    std::string err;
    if (!answer || !analyse_table(state.hely, entry, &source.table, &err, state.idezojelek)) {
      continue;
    }
    // A first line that looks like a record is asked of at the conversion
    // (--javaslat takes it as one): the table is read there again, and is
    // judged here only as --javaslat will read it.
    if (header_looks_like_record(source.table) &&
        (!state.javaslat || !analyse_table(state.hely, entry, &source.table, &err,
                                           state.idezojelek, true))) {
      continue;
    }
    sources.push_back(std::move(source));
  }
  return sources;
}

// The tables of the folder that have no key by meaning nor by reference,
// as table-name answers in the order of the sources: each table read for
// it now, ahead of its conversion, the others beside it.
std::vector<std::string> keyless_tables(conversion_state* state) {
  std::vector<std::string> names, keyless;
  for (const std::string& entry : state->tablak) {
    if (std::optional<std::string> answer = table_answer(entry)) names.push_back(*answer);
  }
  std::vector<read_ahead> sources = read_sources_ahead(*state);
  std::vector<converted_table> folder;
  for (const read_ahead& source : sources) {
    folder.push_back(source.table);
    fit_row_size(&folder.back().tipus);
  }
  for (size_t i = 0; i < sources.size(); ++i) {
    read_ahead& source = sources[i];
    const converted_table& fitted = folder[i];
    std::vector<std::string> key;
    std::string err;
    // A first field of whole numbers named as the table's key is most
    // often one: in the dialogue it is read at its key question, after the
    // conversion has seen whether its numbers only grow, rather than once
    // more here (--javaslat, which answers at once, reads it here).
    if (!state->javaslat && !fitted.mezok.empty() && fitted.null_values[0] == 0 &&
        (fitted.tipus[0].kind == type_kind::INT || fitted.tipus[0].kind == type_kind::BIGINT) &&
        key_like_name(fitted.mezok[0], fitted.name)) {
      state->analysed[source.entry] = std::move(source.table);
      continue;
    }
    bool undecided = false;
    if (fitted.records > 0 && !propose_key(fitted, &key, &err, size_t{1} << 20,
                                           names, &undecided, folder)) {
      continue;
    }
    if (undecided) state->undecided_keys.insert(source.entry);
    // A table named by the empty answer alone (".txt") cannot be typed at
    // the table question, which takes no empty answer.
    if (fitted.records > 0 && key.empty() && !source.answer.empty()) {
      keyless.push_back(source.answer);
    }
    state->proposed_keys[source.entry] = key;
    // A table read with its first line as a record is read at its
    // conversion again, after the question.
    if (!source.table.source.reading.first_line_data) {
      state->analysed[source.entry] = std::move(source.table);
    }
  }
  return keyless;
}

// The line of the proposed generated keys, before the question of their
// number.
void write_generated_key_proposal(console& io, const std::vector<std::string>& keyless) {
  io.out << color::blue << " Javasolt kulcsmező:" << color::reset << ' ';
  if (keyless.empty()) {
    io.out << "nincs, minden táblának van kulcsa (Enter: 0)" << '\n';
    return;
  }
  io.out << color::green;
  for (size_t i = 0; i < keyless.size(); ++i) io.out << (i ? ", " : "") << visible(keyless[i]);
  io.out << color::reset << " (Enter: elfogadás)" << '\n';
}

// Asks for the source folder: in the folder dialog, or on the console
// where there is none. The folder's path ending in a separator; an empty
// one when no folder was chosen (the message is shown); nothing when the
// input ended.
std::optional<std::string> ask_source_folder(console& io, const folder_chooser& choose) {
  io.out << ' ' << color::blue << color::bright << "Mappaválasztás..."
         << color::reset << '\n';
  io.out.flush();
  folder_choice choice = choose(dialog_title);
  if (choice.result == folder_choice::unavailable) {
    std::optional<std::string> answer = ask_folder(io);
    if (!answer) return std::nullopt;
    choice.path = *answer;
    choice.result =
        answer->empty() ? folder_choice::cancelled : folder_choice::chosen;
  }
  if (choice.result == folder_choice::cancelled || choice.path.empty()) {
    io.out << " Nincs kiválasztott mappa..." << '\n';
    return std::string();
  }
  std::string folder = choice.path;
  if (folder.back() != '/' && folder.back() != platform_separator) {
    folder += platform_separator;
  }
  return folder;
}

// Opens the script in `state->hely` and writes its header, then lists and
// shows the sources beside it.
pass_result open_script_and_list_sources(console& io, const std::string& database,
                                         conversion_state* state) {
  std::string err;
  if (!state->fki.open(state->hely, database, &err)) {
    return write_error(io, err);
  }
  write_database_header(state->fki, database);

  std::vector<std::string> excluded = {file_name_of(state->fki.path()),
                                       file_name_of(state->fki.temporary_path())};
  if (!list_sources(state->hely, excluded, &state->tablak, &err)) {
    return write_error(io, err);
  }
  if (!list_other_tables(state->hely, &state->other_tables, &err)) {
    return write_error(io, err);
  }
  io.out << " Források: ";
  for (const std::string& name : state->tablak) {
    io.out << color::green << color::bright << visible(name) << color::reset << ' ';
  }
  io.out << '\n';
  for (const finding& warning : own_script_warnings(state->hely, state->tablak)) {
    write_warning(io, warning);
  }
  for (const finding& warning : other_table_warnings(state->other_tables)) {
    write_warning(io, warning);
  }
  write_separator(io);
  return pass_result::completed;
}

// Asks how many tables receive a generated key, which ones, and whether the
// first fields are made keys on their own. The empty answer to the count
// takes the proposal, the tables without a key by meaning; the count takes
// as many digits as the number of sources has (at least two).
pass_result ask_generated_keys(console& io, conversion_state* state) {
  std::vector<std::string> keyless = keyless_tables(state);
  write_generated_key_proposal(io, keyless);
  if (state->javaslat) io.given.push_back(std::to_string(keyless.size()));
  size_t digits = std::max<size_t>(2, std::to_string(state->tablak.size()).size());
  std::optional<std::string> count = lookup_prompt(
      io, " Hány táblához adjunk hozzá kulcsmezőt? (0/1/2/...) ",
      [&](const std::string& answer) {
        return answer.size() <= digits &&
               std::all_of(answer.begin(), answer.end(),
                           [](char c) { return c >= '0' && c <= '9'; });
      },
      " Hibás adat...");
  if (!count) return pass_result::input_ended;
  bool taken = count->empty();
  state->plusz_kulcs = taken ? static_cast<int>(keyless.size()) : std::stoi(*count);
  if (taken || state->javaslat) io.given.insert(io.given.end(), keyless.begin(), keyless.end());
  if (state->javaslat) io.given.push_back("n");

  state->plusz_kulcs_tables.clear();
  if (state->plusz_kulcs > 0 && state->tablak.empty()) {
    io.out << " Nincs forrásállomány..." << '\n';
  } else {
    for (int n = 1; n <= state->plusz_kulcs; ++n) {
      std::string prefix =
          state->plusz_kulcs == 1 ? "T" : std::to_string(n) + ". T";
      std::string prompt = " " + std::string(color::yellow) +
                           std::string(color::red_background) + prefix +
                           "ábla neve (txt nélkül):" + std::string(color::reset) +
                           " ";
      std::optional<std::string> table = lookup_prompt(
          io, prompt,
          [&](const std::string& answer) {
            return !answer.empty() &&
                   std::any_of(state->tablak.begin(), state->tablak.end(),
                               [&](const std::string& entry) {
                                 return names_file(answer, entry);
                               });
          },
          " Ilyen tábla nincs...");
      if (!table) return pass_result::input_ended;
      state->plusz_kulcs_tables.push_back(*table);
    }
  }

  std::optional<num_answer> automatic = kontroll_num_in(
      io, " Kulcsmezők automatikus generálása első mezők alapján? (i/n)", yes_no_answer,
      " Hibás adat...", 2, 2);
  if (!automatic) return pass_result::input_ended;
  state->auto_kulcs = lower_ascii(std::get<std::string>(*automatic)) == "i";
  return pass_result::completed;
}

}  // namespace

pass_result database_definition(console& io, const folder_chooser& choose,
                                conversion_state* state) {
  std::optional<std::string> database =
      lookup_prompt(io, " Adatbázis neve: ", valid_database_name,
                    " Hibás adat...");
  if (!database) return pass_result::input_ended;
  for (const finding& warning : database_warnings(*database)) write_warning(io, warning);

  std::optional<std::string> folder = ask_source_folder(io, choose);
  if (!folder) return pass_result::input_ended;
  if (folder->empty()) return pass_result::abandoned;
  state->hely = *folder;

  pass_result opened = open_script_and_list_sources(io, *database, state);
  if (opened != pass_result::completed) return opened;
  return ask_generated_keys(io, state);
}

}  // namespace vornal
