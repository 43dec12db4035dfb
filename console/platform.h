// What differs between operating systems at the console: terminal and
// memory set-up, clearing the screen, the graphical folder dialog. One
// implementation file per platform, chosen by the build. (The script's
// files and line end are util/disk's.)
#ifndef VORNAL_CONSOLE_PLATFORM_H
#define VORNAL_CONSOLE_PLATFORM_H

#include <string>
#include <string_view>

namespace vornal {

// The directory separator appended to a folder's path.
extern const char platform_separator;

// Connects the standard streams to the console where they are one (a
// no-op where terminals take UTF-8 and escape sequences as they are): the
// text and the escape sequences the tool prints are carried out on the
// console, answers typed there arrive as UTF-8, and pipes and files keep
// the bytes unchanged. The console is left as it was found (code pages,
// modes, colours) when the program ends: at the end of main, at exit(),
// and on Ctrl+C.
void prepare_terminal();

// Whether the console window goes away with the program: the program is
// the only one attached to it and its answers are typed there, as when
// vornal.exe is started by a double-click. False in a terminal the user
// opened, when the answers are piped in, and where no such window exists.
bool console_closes_with_program();

// Whether the answers are typed at a terminal or console, which shows them
// as they are typed (isatty, GetConsoleMode); false when standard input is a
// file, a pipe or nothing, whose answers the tool writes out itself.
bool answers_typed();

// Lets the C library keep the memory a reading of a file frees for the
// next reading, where it would give large blocks back to the system at
// once: taking them back costs a fault for every page, twice for each
// table. A no-op where the library keeps them anyway.
void prepare_memory();

// Clears the console with the platform's clear-screen command.
void clear_screen();

// What the folder dialog gave.
struct folder_choice {
  enum status {
    chosen,       // `path` holds the chosen folder
    cancelled,    // the dialog was closed without a choice
    unavailable,  // no graphical session, or no dialog program worked
  };
  status result = unavailable;
  std::string path;
};

// Opens a modal folder dialog titled `title`, starting in the current working
// folder, and waits until it closes. The dialog program runs as a child
// process started with an argument vector (never through a shell), under a
// UTF-8 locale whatever the user's is; its own diagnostics are discarded. A
// dialog program that cannot start, or fails otherwise than by being closed
// without a choice, is no choice: the next one is tried, and the result is
// `unavailable` when none works.
folder_choice choose_folder(const std::string& title);

// Whether `path` names a folder whose entries can be listed.
bool is_listable_folder(const std::string& path);

}  // namespace vornal

#endif  // VORNAL_CONSOLE_PLATFORM_H
