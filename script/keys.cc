#include "script/keys.h"

#include <algorithm>

#include "script/writer.h"

namespace vornal {

namespace {

bool is_integer(const column_type& type) {
  return type.kind == type_kind::INT || type.kind == type_kind::BIGINT;
}

void write_primary_key(script_file& fki, const std::string& table,
                       const std::vector<std::string>& fields) {
  std::string names;
  for (const std::string& field : fields) {
    if (!names.empty()) names += ',';
    names += quote_identifier(field);
  }
  fki.write_line("ALTER TABLE " + quote_identifier(table));
  fki.write_line("ADD PRIMARY KEY (" + names + ");");
}

void write_auto_increment(script_file& fki, const std::string& table,
                          const std::string& field, const column_type& type) {
  fki.write_line("ALTER TABLE " + quote_identifier(table));
  fki.write_line("MODIFY " + quote_identifier(field) + " " + type.text +
                 " NOT NULL AUTO_INCREMENT;");
}

size_t field_position(const key_table& table, const std::string& field) {
  return static_cast<size_t>(
      std::find(table.mezok.begin(), table.mezok.end(), field) -
      table.mezok.begin());
}

// Asks for one key field name with the in-place protocol.
std::optional<std::string> ask_field(console& io, const std::string& prompt,
                                     const key_table& table) {
  return lookup_prompt(
      io, prompt,
      [&](const std::string& answer) {
        return field_position(table, answer) < table.mezok.size();
      },
      " Ilyen mező nincs...");
}

// Warns of what MariaDB refuses in the chosen key: NULL values (a key field
// is NOT NULL), and zeros in an AUTO_INCREMENT field (they are renumbered,
// colliding with existing values).
void warn_about_key(console& io, const key_table& table,
                    const std::vector<std::string>& key, bool auto_increment) {
  std::vector<std::string> warned;
  for (const std::string& field : key) {
    if (std::find(warned.begin(), warned.end(), field) != warned.end()) continue;
    warned.push_back(field);
    size_t i = field_position(table, field);
    if (i < table.null_values.size() && table.null_values[i] > 0) {
      io.out << " Figyelem: a(z) " << quote_identifier(field) << " kulcsmező "
             << table.null_values[i]
             << " értéke üres, a MariaDB nem fogadja el a kulcsot." << '\n';
    }
    if (auto_increment && i < table.zero_values.size() && table.zero_values[i] > 0) {
      io.out << " Figyelem: a(z) " << quote_identifier(field) << " kulcsmező "
             << table.zero_values[i]
             << " értéke 0, a MariaDB nem fogadja el az AUTO_INCREMENT-et." << '\n';
    }
  }
  if (warned.size() < key.size()) {
    io.out << " Figyelem: a kulcsban egy mező többször szerepel, a MariaDB nem "
              "fogadja el a kulcsot."
           << '\n';
  }
}

}  // namespace

pass_result key_definition(console& io, conversion_state& state,
                           const key_table& table,
                           std::vector<std::string>* primary_key) {
  primary_key->clear();
  if (table.generated_key) {
    primary_key->push_back(table.mezok[0]);
    write_primary_key(state.fki, table.name, *primary_key);
    write_auto_increment(state.fki, table.name, table.mezok[0], table.tipus[0]);
    return pass_result::completed;
  }
  std::optional<num_answer> count = kontroll_num_in(
      io, " Kulcsmezők száma (0/1/2/3/...)?", "D2", " Hibás adat...", 2, 0);
  if (!count) return pass_result::input_ended;
  long long osszetett = std::get<long long>(*count);
  if (osszetett == 0) return pass_result::completed;

  if (osszetett == 1) {
    size_t position = 0;
    if (state.auto_kulcs == "i") {
      primary_key->push_back(table.mezok[0]);
    } else {
      std::string prompt = " " + std::string(color::yellow) + "KULCSMEZŐ:" +
                           std::string(color::reset) + " ";
      std::optional<std::string> field = ask_field(io, prompt, table);
      if (!field) return pass_result::input_ended;
      primary_key->push_back(*field);
      position = field_position(table, *field);
    }
    write_primary_key(state.fki, table.name, *primary_key);
    const column_type& type = table.tipus[position];
    if (is_integer(type)) {
      write_auto_increment(state.fki, table.name, table.mezok[position], type);
    }
    if (state.auto_kulcs == "i") {
      io.out << color::yellow << " Kulcsmező: " << color::green
             << table.mezok[0] << " (" << type.text << ")" << color::reset
             << '\n';
    }
    warn_about_key(io, table, *primary_key, is_integer(type));
    return pass_result::completed;
  }

  for (long long n = 1; n <= osszetett; ++n) {
    std::string prompt = std::string(color::yellow) + " " + std::to_string(n) +
                         ". KULCSMEZŐ:" + std::string(color::reset) + " ";
    std::optional<std::string> field = ask_field(io, prompt, table);
    if (!field) return pass_result::input_ended;
    primary_key->push_back(*field);
  }
  write_primary_key(state.fki, table.name, *primary_key);
  warn_about_key(io, table, *primary_key, false);
  return pass_result::completed;
}

}  // namespace vornal
