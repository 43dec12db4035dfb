// The setup phase of a pass: the database name, the source folder, the
// script and its header, the list of source files and the two key settings.
#ifndef VORNAL_CONSOLE_SETUP_DIALOGUE_H
#define VORNAL_CONSOLE_SETUP_DIALOGUE_H

#include <functional>
#include <string>

#include "console/console.h"
#include "console/platform.h"
#include "script/setup.h"

namespace vornal {

// Opens the folder dialog titled as given.
using folder_chooser = std::function<folder_choice(const std::string& title)>;

// Runs the setup dialogue, fills `*state` and leaves its script open with
// the database header written.
pass_result database_definition(console& io, const folder_chooser& choose,
                                conversion_state* state);

}  // namespace vornal

#endif  // VORNAL_CONSOLE_SETUP_DIALOGUE_H
