// The dialogue that decides the primary key of one table, right after its
// block: the key statements follow the table's INSERT statements.
#ifndef VORNAL_CONSOLE_KEY_DIALOGUE_H
#define VORNAL_CONSOLE_KEY_DIALOGUE_H

#include "console/console.h"
#include "script/setup.h"
#include "script/table.h"

namespace vornal {

// Decides the primary key of `*table` and writes its statements: the
// generated key field without a question; otherwise the number of key
// fields is asked, a single one is the first field when `auto_kulcs` holds
// or a field the user names, several are always named. The chosen
// fields go to `table->primary_key`; the warnings of the key are shown.
pass_result key_definition(console& io, conversion_state& state, converted_table* table);

}  // namespace vornal

#endif  // VORNAL_CONSOLE_KEY_DIALOGUE_H
