#include "console/table_dialogue.h"

#include <algorithm>

#include "console/key_dialogue.h"
#include "console/relation_dialogue.h"
#include "script/names.h"
#include "script/proposals.h"
#include "script/table.h"
#include "util/file.h"

namespace vornal {

namespace {

// What the summary says of a table whose values were read from Excel's
// quotes.
constexpr const char* excel_quotes_text =
    "Excel szerint olvasva (a \"\" egy idézőjel, az idézőjeles értékben sortörés is lehet)";

// The table's summary on the console: its field names and their types, and
// how its values were separated and quoted where that is not the usual.
void write_summary(console& io, const converted_table& table, const std::string& upper) {
  write_separator(io);
  io.out << ' ' << color::green << upper << color::reset << " adatmezői..: "
         << color::yellow << visible(field_list(table.mezok)) << color::reset << '\n';
  io.out << ' ' << color::green << upper << color::reset << " adattípusok: ";
  for (const column_type& type : table.tipus) {
    io.out << color::yellow << type_text(type) << color::reset << ',';
  }
  io.out << '\n';
  if (table.separator == ';' || table.separator == ',') {
    // Tab-separated tables, the usual kind, are not said to be.
    io.out << ' ' << color::green << upper << color::reset << " elválasztója: " << color::yellow
           << (table.separator == ';' ? "pontosvessző (;)" : "vessző (,)") << color::reset
           << '\n';
  }
  if (table.excel_quotes) {
    io.out << ' ' << color::green << upper << color::reset << " idézőjelei: " << color::yellow
           << excel_quotes_text << color::reset << '\n';
  }
}

// A first line that looks like a record: says so, naming the file and the
// line, and asks whether it is one (--javaslat: it is). When it is, the
// table is read again with the first line as its first record and the
// fields named mezo1, mezo2, ...
pass_result ask_first_line(console& io, conversion_state& state, const std::string& entry,
                           converted_table* table) {
  std::string line;
  for (const std::string& name : table->mezok) line += (line.empty() ? "" : ", ") + name;
  io.out << " A(z) " << visible(entry) << " első sora (" << visible(line)
         << ") adatnak látszik, nem mezőneveknek." << '\n';
  if (state.javaslat) io.given.push_back("i");
  std::optional<num_answer> answer =
      kontroll_num_in(io, " Adat az első sor (a mezők neve ekkor mezo1, mezo2, ...)? (i/n)",
                      yes_no_answer, " Hibás adat...", 2, 2);
  if (!answer) return pass_result::input_ended;
  if (lower_ascii(std::get<std::string>(*answer)) != "i") return pass_result::completed;
  std::string err;
  if (!analyse_table(state.hely, entry, table, &err, state.idezojelek, true)) {
    return write_error(io, err);
  }
  return pass_result::completed;
}

// Converts one source file; see table_definition.
pass_result convert_table(console& io, conversion_state& state, const std::string& entry) {
  std::string err;
  converted_table table;
  if (auto ahead = state.analysed.find(entry); ahead != state.analysed.end()) {
    table = std::move(ahead->second);
    state.analysed.erase(ahead);
  } else if (!analyse_table(state.hely, entry, &table, &err, state.idezojelek)) {
    return write_error(io, err);
  }
  std::string upper = visible(upper_case(table.name));

  write_separator(io);
  io.out << '\t' << color::green << color::bright << upper << color::reset << ' '
         << color::yellow << "adattábla/forrásállomány feldolgozása" << color::reset
         << '\n';
  if (header_looks_like_record(table)) {
    pass_result asked = ask_first_line(io, state, entry, &table);
    if (asked != pass_result::completed) return asked;
  }

  bool generated_key =
      state.plusz_kulcs > 0 &&
      std::any_of(state.plusz_kulcs_tables.begin(), state.plusz_kulcs_tables.end(),
                  [&](const std::string& answer) { return names_file(answer, entry); });
  if (generated_key) {
    write_separator(io);
    if (state.javaslat) io.given.push_back(generated_key_name(table.mezok));
    // No name is proposed here, so an empty one is rejected in place.
    std::optional<std::string> nev = lookup_prompt(
        io, " Kulcsmező neve: ", [](const std::string& answer) { return !answer.empty(); },
        " Hibás adat...");
    if (!nev) return pass_result::input_ended;
    add_generated_key(&table, *nev);
  }
  fit_row_size(&table.tipus);

  std::vector<misfit> misfits;
  if (!write_table_block(state.fki, table, &misfits, &err)) {
    return write_error(io, err);
  }
  write_summary(io, table, upper);
  for (const finding& warning : quoted_name_warnings(table)) write_warning(io, warning);
  for (const finding& warning :
       name_warnings(table.name, table.mezok, state.tables, table.source.key_offset)) {
    write_warning(io, warning);
  }
  for (const finding& warning : encoding_warnings(table)) write_warning(io, warning);
  for (const finding& warning : overlong_warnings(table)) write_warning(io, warning);
  for (const finding& warning : packet_warnings(table)) write_warning(io, warning);
  for (const finding& warning : row_size_warnings(table)) write_warning(io, warning);
  for (const finding& warning : misfit_warnings(table, misfits)) {
    write_warning(io, warning);
  }
  for (const finding& warning : zero_date_warnings(table)) write_warning(io, warning);

  pass_result keys = key_definition(io, state, &table);
  if (keys != pass_result::completed) return keys;
  state.tables.push_back(std::move(table));
  return pass_result::completed;
}

// The line that says the script has taken its name: where it is, and how
// many tables and records it holds; in yellow, and saying that it will
// not load as it is, after a warning of a refusal.
void write_done(console& io, const conversion_state& state) {
  size_t records = 0;
  for (const converted_table& table : state.tables) records += table.records;
  std::string where = visible(full_path(state.fki.path())) + " (" +
                      std::to_string(state.tables.size()) + " tábla, " +
                      std::to_string(records) + " rekord)";
  if (io.refusals > 0) {
    io.out << color::yellow << " A szkript kiírva: " << where
           << ", de a figyelmeztetések miatt így nem tölthető be." << color::reset << '\n';
    return;
  }
  io.out << color::green << " A szkript elkészült: " << where << color::reset << '\n';
}

}  // namespace

pass_result table_definition(console& io, conversion_state& state) {
  if (state.tablak.empty()) {
    // An empty database is no conversion: no script is left behind.
    state.fki.discard();
    io.out << no_source_message(state.other_tables) << '\n';
    return pass_result::failed;
  }
  for (const std::string& entry : state.tablak) {
    pass_result result = convert_table(io, state, entry);
    if (result != pass_result::completed) return result;
  }
  pass_result relations = relation_definition(io, state);
  if (relations != pass_result::completed) return relations;
  std::string err;
  // The script holds what the readings saw: a file changed since (while a
  // question waited) would make it hold rows of a file no longer there.
  for (const converted_table& table : state.tables) {
    if (!source_unchanged(table.source, &err)) return write_error(io, err);
  }
  if (!state.fki.close(&err)) return write_error(io, err);
  write_done(io, state);
  return pass_result::completed;
}

}  // namespace vornal
