// The setup phase of a pass: the database name, the source folder, the
// script and its header, the list of source files and the two key settings.
#ifndef VORNAL_SCRIPT_SETUP_H
#define VORNAL_SCRIPT_SETUP_H

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/platform.h"
#include "script/writer.h"
#include "source/types.h"

namespace vornal {

// How a phase of a pass ended.
enum class pass_result {
  completed,
  abandoned,    // a message was shown; the pass ends without a script
  input_ended,  // the console input ended while a prompt waited
};

// What the relationship dialogue needs of a converted table besides its
// field list.
struct converted_table {
  std::string name;                      // the table's name in the script
  std::vector<column_type> tipus;        // parallel to its field list
  std::vector<std::string> primary_key;  // empty when it has none
  std::set<std::string> index_names;     // keys added by relationships
};

// The state of one pass.
struct conversion_state {
  std::string hely;                  // the source folder, ending in a separator
  script_file fki;                   // the script, open until the pass ends
  std::vector<std::string> tablak;   // source file names, sorted
  int plusz_kulcs = 0;               // tables to receive a generated key
  std::vector<std::string> plusz_kulcs_tables;  // as typed, without ".txt"
  std::string auto_kulcs;            // "i" or "n"
  std::vector<std::vector<std::string>> osszmezok;  // field lists, in order
  std::vector<converted_table> tables;  // parallel to `osszmezok`
  std::set<std::string> constraint_names;  // used in this script
  // The relationships written, as "table.field>table.field" of positions.
  std::set<std::string> relationships;
};

// Opens the folder dialog titled as given.
using folder_chooser = std::function<folder_choice(const std::string& title)>;

// Whether the answer is accepted as a database name: not empty, no "/" or
// "\", no trailing space, at most 64 characters.
bool valid_database_name(const std::string& name);

// The source files of a folder: regular files whose name contains ".txt",
// sorted by name, leaving out the script's own files `excluded`. False with
// a message when the folder cannot be listed.
bool list_sources(const std::string& folder,
                  const std::vector<std::string>& excluded,
                  std::vector<std::string>* names, std::string* err);

// The table name of a source file: its name up to the first ".".
std::string table_name_of(const std::string& file_name);

// Whether `entry` is the source file named by a table-name answer.
bool names_file(const std::string& answer, const std::string& entry);

// Runs the setup dialogue, fills `*state` and leaves its script open with
// the database header written.
pass_result database_definition(console& io, const folder_chooser& choose,
                                conversion_state* state);

}  // namespace vornal

#endif  // VORNAL_SCRIPT_SETUP_H
