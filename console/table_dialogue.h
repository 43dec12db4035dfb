// The conversion phase of a pass: one table block per source file, its
// summary and warnings on the console, its key dialogue, then the
// relationships and the closing line.
#ifndef VORNAL_CONSOLE_TABLE_DIALOGUE_H
#define VORNAL_CONSOLE_TABLE_DIALOGUE_H

#include "console/console.h"
#include "script/setup.h"

namespace vornal {

// Converts every source file of the pass, runs the key and relationship
// dialogues and closes the script, then says in green where the script
// is, with its numbers of tables and records. A file that cannot be read or decoded
// ends the pass with " Hiba: " and its message, keeping any earlier script.
pass_result table_definition(console& io, conversion_state& state);

}  // namespace vornal

#endif  // VORNAL_CONSOLE_TABLE_DIALOGUE_H
