/*
 * Asks the user which converted tables refer to which others and writes each relationship to the
 * script. Proposals are computed first, cut down to those that can be typed, and shown; accepting
 * them does not write them directly but puts their answers into `io.given`, so that proposed and
 * typed relationships go through the same questions, warnings and writing. A relationship is
 * handled as four positions: two in `state.tables` and one in the `mezok` of each of those tables.
 * An empty optional from a question means that the input ended, and it ends the pass as
 * `input_ended`.
 */
#include "console/relation_dialogue.h"

#include <algorithm>

#include "script/key_check.h"
#include "script/proposals.h"
#include "script/relations.h"

namespace vornal {

namespace {

// The position of the table whose source file a table-name answer names.
size_t table_position(const conversion_state& state, const std::string& answer) {
  // When no table matches, `find_if` gives the end, so the result equals `state.tables.size()`;
  // callers must compare it with the size before indexing.
  return static_cast<size_t>(
      std::find_if(state.tables.begin(), state.tables.end(),
                   [&](const converted_table& table) {
                     return names_file(answer, table.file);
                   }) -
      state.tables.begin());
}

// The first field with exactly this name, case included; `fields.size()` when there is none.
size_t field_position(const std::vector<std::string>& fields, const std::string& name) {
  return static_cast<size_t>(std::find(fields.begin(), fields.end(), name) -
                             fields.begin());
}

std::optional<size_t> ask_table(console& io, const conversion_state& state,
                                const char* prompt) {
  std::optional<std::string> answer = lookup_prompt(
      io, prompt,
      [&](const std::string& name) {
        // The empty name is refused before the lookup, even if a table would match it;
        // `keep_typable` relies on the same rule.
        return !name.empty() && table_position(state, name) < state.tables.size();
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
        return !name.empty() && field_position(fields, name) < fields.size();
      },
      " \tIlyen mező nincs...");
  if (!answer) return std::nullopt;
  return field_position(fields, *answer);
}

std::optional<bool> ask_yes(console& io, const std::string& prompt) {
  std::optional<std::string> answer = lookup_prompt(
      io, prompt,
      [](const std::string& text) { return csekk_input(text, yes_no_answer); },
      " \tHibás adat...");
  if (!answer) return std::nullopt;
  // Lowering the case makes "I" count as yes just like "i".
  return lower_ascii(*answer) == "i";
}

// The proposed relationships, one a line, before the first question.
void write_relation_proposals(console& io, const conversion_state& state,
                              const std::vector<relation>& proposals) {
  if (proposals.empty()) {
    io.out << color::blue << " Javasolt kapcsolat nincs" << color::reset
           << " (Enter: kapcsolatok nélkül)" << '\n';
    return;
  }
  io.out << color::blue << " Javasolt kapcsolatok:" << color::reset
         << " (Enter: mind elfogadása)" << '\n';
  for (const relation& r : proposals) {
    // `r.foreign` indexes the fields of the child and `r.key` those of the parent; swapping them
    // would name the wrong field or run past the end.
    const converted_table& child = state.tables[r.child];
    const converted_table& parent = state.tables[r.parent];
    io.out << " \t" << color::green << visible(child.name) << '.' << visible(child.mezok[r.foreign])
           << " → " << visible(parent.name) << '.' << visible(parent.mezok[r.key])
           << color::reset << '\n';
  }
}

// The answers that enter the relationships, as they would be typed:
// tables, fields, and the continue question after each.
std::vector<std::string> relation_answers(const conversion_state& state,
                                          const std::vector<relation>& proposals) {
  // Each proposal gives five answers in the order the loop of `relation_definition` asks for them.
  // Two proposals give ten: the fifth is "i", to go on, and the tenth is "n", which ends the loop.
  // A question added to that loop needs its answer here too.
  std::vector<std::string> answers;
  for (size_t i = 0; i < proposals.size(); ++i) {
    const relation& r = proposals[i];
    const converted_table& child = state.tables[r.child];
    const converted_table& parent = state.tables[r.parent];
    // Dereferenced without a check: `keep_typable` must have removed the proposals whose file has
    // no table-name answer.
    answers.push_back(*table_answer(child.file));
    answers.push_back(child.mezok[r.foreign]);
    answers.push_back(*table_answer(parent.file));
    answers.push_back(parent.mezok[r.key]);
    answers.push_back(i + 1 < proposals.size() ? "i" : "n");
  }
  return answers;
}

// Keeps the proposals that can be typed: the questions take no empty
// answer, so a table named by it alone (".txt") or a field without a name
// is never proposed.
void keep_typable(const conversion_state& state, std::vector<relation>* proposals) {
  auto typable = [](const std::optional<std::string>& answer) {
    return answer && !answer->empty();
  };
  proposals->erase(std::remove_if(proposals->begin(), proposals->end(),
                                  [&](const relation& r) {
                                    return !typable(table_answer(state.tables[r.child].file)) ||
                                           !typable(table_answer(state.tables[r.parent].file)) ||
                                           state.tables[r.child].mezok[r.foreign].empty() ||
                                           state.tables[r.parent].mezok[r.key].empty();
                                  }),
                   proposals->end());
}

}  // namespace

pass_result relation_definition(console& io, conversion_state& state) {
  write_separator(io);
  std::vector<relation> proposals;
  std::string failure;
  if (!propose_relations(state.tables, &proposals, &failure)) {
    return write_error(io, failure);
  }
  // Must come before the proposals are shown or turned into answers, so that the list on screen is
  // what Enter accepts.
  keep_typable(state, &proposals);
  write_relation_proposals(io, state, proposals);
  // The reply is queued before the question is asked: "i" if any proposal is left, otherwise "n",
  // which ends the pass below.
  if (state.javaslat) io.given.push_back(proposals.empty() ? "n" : "i");
  // The empty answer takes every proposal.
  std::optional<std::string> answer = lookup_prompt(
      io, std::string(color::green) + " Kapcsolatok beállítása? (i/n)" +
              std::string(color::reset) + " ",
      [](const std::string& text) { return text.empty() || csekk_input(text, yes_no_answer); },
      " \tHibás adat...");
  if (!answer) return pass_result::input_ended;
  // With no proposals, Enter means the same as "n".
  if (lower_ascii(*answer) == "n" || (answer->empty() && proposals.empty())) {
    return pass_result::completed;
  }
  // A typed "i" without `state.javaslat` queues nothing, so the user enters the relationships by
  // hand, even if some were proposed.
  if (answer->empty() || state.javaslat) {
    std::vector<std::string> answers = relation_answers(state, proposals);
    io.given.insert(io.given.end(), answers.begin(), answers.end());
  }
  for (;;) {
    relation r;
    std::optional<size_t> child = ask_table(io, state, " \tKapcsolt tábla neve: ");
    if (!child) return pass_result::input_ended;
    r.child = *child;
    std::optional<size_t> foreign =
        ask_field(io, state.tables[r.child].mezok, " \tIdegen kulcs: ");
    if (!foreign) return pass_result::input_ended;
    r.foreign = *foreign;
    std::optional<size_t> parent = ask_table(io, state, " \tFőtábla neve: ");
    if (!parent) return pass_result::input_ended;
    r.parent = *parent;
    std::optional<size_t> key = ask_field(io, state.tables[r.parent].mezok, " \tKulcsmező: ");
    if (!key) return pass_result::input_ended;
    r.key = *key;

    // Checked before this relationship is inserted below, so the set passed here holds only what
    // was there before it.
    for (const finding& warning : relation_warnings(state.tables, r, state.relationships)) {
      write_warning(io, warning);
    }
    orphan_values orphans;
    std::string err;
    const converted_table& child_table = state.tables[r.child];
    const converted_table& parent_table = state.tables[r.parent];
    // A proposed relationship has no orphans: the proposal read the files
    // for that (and a file changed since stops the pass before the script
    // is closed).
    bool proposed = std::any_of(proposals.begin(), proposals.end(), [&](const relation& p) {
      return relation_id(p) == relation_id(r);
    });
    // For a proposed relationship, also one typed by hand with the same id, the check is skipped
    // and `orphans` stays as constructed when the warnings are made from it.
    if (!proposed &&
        !check_orphans(child_table, r.foreign, parent_table, r.key, &orphans, &err)) {
      return write_error(io, err);
    }
    for (const finding& warning :
         orphan_warnings(child_table, r.foreign, parent_table, r.key, orphans)) {
      write_warning(io, warning);
    }
    state.relationships.insert(relation_id(r));
    // The lines are written before the next question, so input ending there does not take back
    // this relationship.
    for (const std::string& line : relation_statements(state, r)) state.fki.write_line(line);

    std::optional<bool> more = ask_yes(
        io, std::string(color::yellow) + " \tFolytatjuk? (i/n)" +
                std::string(color::reset) + " ");
    if (!more) return pass_result::input_ended;
    if (!*more) return pass_result::completed;
  }
}

}  // namespace vornal
