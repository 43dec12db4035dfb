// The dialogue of foreign-key relationships between the converted tables,
// after the last table and before the closing line.
#ifndef VORNAL_CONSOLE_RELATION_DIALOGUE_H
#define VORNAL_CONSOLE_RELATION_DIALOGUE_H

#include "console/console.h"
#include "script/setup.h"

namespace vornal {

// Asks for relationships until the user stops, shows the warnings of each
// and writes it: a foreign key constraint and an index on the referencing
// field, named after it (with _2, _3, ... where the name is taken).
pass_result relation_definition(console& io, conversion_state& state);

}  // namespace vornal

#endif  // VORNAL_CONSOLE_RELATION_DIALOGUE_H
