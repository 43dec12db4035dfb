#include "script/relations.h"

#include <algorithm>

namespace vornal {

namespace {

// The position of the source file named by a table-name answer.
size_t table_position(const conversion_state& state, const std::string& answer) {
  return static_cast<size_t>(
      std::find_if(state.tablak.begin(), state.tablak.end(),
                   [&](const std::string& entry) {
                     return names_file(answer, entry);
                   }) -
      state.tablak.begin());
}

size_t field_position(const std::vector<std::string>& fields,
                      const std::string& name) {
  return static_cast<size_t>(std::find(fields.begin(), fields.end(), name) -
                             fields.begin());
}

// What MariaDB compares when it matches a foreign key with its key: the
// kind, and for the texts that share a kind, the storage they name.
std::string storage_of(const column_type& type) {
  switch (type.kind) {
    case type_kind::FLOAT:
      return type.text;
    case type_kind::VARCHAR:
      return type.text.substr(0, type.text.find('('));
    default:
      return std::to_string(static_cast<int>(type.kind));
  }
}

std::optional<size_t> ask_table(console& io, const conversion_state& state,
                                const char* prompt) {
  std::optional<std::string> answer = lookup_prompt(
      io, prompt,
      [&](const std::string& name) {
        return table_position(state, name) < state.osszmezok.size();
      },
      " \tIlyen tábla nincs...");
  if (!answer) return std::nullopt;
  return table_position(state, *answer);
}

std::optional<size_t> ask_field(console& io, const std::vector<std::string>& fields,
                                const char* prompt) {
  std::optional<std::string> answer = lookup_prompt(
      io, prompt,
      [&](const std::string& name) {
        return field_position(fields, name) < fields.size();
      },
      " \tIlyen mező nincs...");
  if (!answer) return std::nullopt;
  return field_position(fields, *answer);
}

std::optional<bool> ask_yes(console& io, const std::string& prompt) {
  std::optional<std::string> answer = lookup_prompt(
      io, prompt,
      [](const std::string& text) { return csekk_input(text, "Y"); },
      " \tHibás adat...");
  if (!answer) return std::nullopt;
  return lower_ascii(*answer) == "i";
}

// Warns of a relationship MariaDB will refuse: a key field that does not
// lead its table's primary key, or fields of different storage.
void warn_about(console& io, const converted_table& child, size_t foreign,
                const converted_table& parent, size_t key,
                const std::vector<std::string>& parent_fields) {
  const std::string& key_name = parent_fields[key];
  if (parent.primary_key.empty() || parent.primary_key[0] != key_name) {
    io.out << " Figyelem: a(z) " << quote_identifier(key_name)
           << " mező nem a(z) " << quote_identifier(parent.name)
           << " tábla elsődleges kulcsának első mezője, a MariaDB nem fogadja "
              "el a kapcsolatot."
           << '\n';
  }
  const column_type& a = child.tipus[foreign];
  const column_type& b = parent.tipus[key];
  if (storage_of(a) != storage_of(b)) {
    io.out << " Figyelem: a két mező típusa különbözik (" << a.text << ", "
           << b.text << "), a MariaDB nem fogadja el a kapcsolatot." << '\n';
  }
}

}  // namespace

std::string unique_name(const std::string& base, std::set<std::string>* used) {
  std::string name = base;
  for (int n = 2; used->count(name) != 0; ++n) {
    name = base + "_" + std::to_string(n);
  }
  used->insert(name);
  return name;
}

pass_result relation_definition(console& io, conversion_state& state) {
  write_separator(io);
  std::optional<bool> wanted = ask_yes(
      io, std::string(color::green) + " Kapcsolatok beállítása? (i/n)" +
              std::string(color::reset) + " ");
  if (!wanted) return pass_result::input_ended;
  if (!*wanted) return pass_result::completed;
  for (;;) {
    std::optional<size_t> child = ask_table(io, state, " \tKapcsolt tábla neve: ");
    if (!child) return pass_result::input_ended;
    const std::vector<std::string>& child_fields = state.osszmezok[*child];
    std::optional<size_t> foreign = ask_field(io, child_fields, " \tIdegen kulcs: ");
    if (!foreign) return pass_result::input_ended;
    std::optional<size_t> parent = ask_table(io, state, " \tFőtábla neve: ");
    if (!parent) return pass_result::input_ended;
    const std::vector<std::string>& parent_fields = state.osszmezok[*parent];
    std::optional<size_t> key = ask_field(io, parent_fields, " \tKulcsmező: ");
    if (!key) return pass_result::input_ended;
    converted_table& referencing = state.tables[*child];
    warn_about(io, referencing, *foreign, state.tables[*parent], *key,
               parent_fields);
    std::string relationship = std::to_string(*child) + "." + std::to_string(*foreign) +
                               ">" + std::to_string(*parent) + "." + std::to_string(*key);
    if (!state.relationships.insert(relationship).second) {
      io.out << " Figyelem: ez a kapcsolat már szerepel; ismét beírva egy második, "
                "azonos indexet kap."
             << '\n';
    }

    const std::string& field = child_fields[*foreign];
    std::string table = quote_identifier(referencing.name);
    std::string constraint = unique_name(field, &state.constraint_names);
    std::string index = unique_name(field, &referencing.index_names);
    state.fki.write_line("ALTER TABLE " + table);
    state.fki.write_line("ADD CONSTRAINT " + quote_identifier(constraint) +
                         " FOREIGN KEY (" + quote_identifier(field) +
                         ") REFERENCES " +
                         quote_identifier(state.tables[*parent].name) + " (" +
                         quote_identifier(parent_fields[*key]) + ");");
    state.fki.write_line("ALTER TABLE " + table);
    state.fki.write_line("ADD KEY " + quote_identifier(index) + " (" +
                         quote_identifier(field) + ");");

    std::optional<bool> more = ask_yes(
        io, std::string(color::yellow) + " \tFolytatjuk? (i/n)" +
                std::string(color::reset) + " ");
    if (!more) return pass_result::input_ended;
    if (!*more) return pass_result::completed;
  }
}

}  // namespace vornal
