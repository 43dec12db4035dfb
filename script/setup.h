// The state of one conversion pass and what its setup decides: the
// database name, the source files of the folder, and the script's header.
#ifndef VORNAL_SCRIPT_SETUP_H
#define VORNAL_SCRIPT_SETUP_H

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "script/finding.h"
#include "script/table.h"
#include "script/writer.h"

namespace vornal {

// The state of one pass.
struct conversion_state {
  conversion_state() = default;
  // A pass whose script is written on `files` (a test's disk).
  explicit conversion_state(disk& files) : fki(files) {}

  std::string hely;                  // the source folder, ending in a separator
  script_file fki;                   // the script, open until the pass ends
  std::vector<std::string> tablak;   // source file names, sorted
  // The folder's ".csv" and ".tsv" files, which are no sources, sorted.
  std::vector<std::string> other_tables;
  int plusz_kulcs = 0;               // tables to receive a generated key
  std::vector<std::string> plusz_kulcs_tables;  // as typed, without ".txt"
  bool auto_kulcs = false;           // a single key is the first field, unasked
  // The tool answers every question after the folder itself, with its
  // proposals (vornal --javaslat).
  bool javaslat = false;
  // Names and values in double quotes are read without them (vornal
  // --idezojelek).
  bool idezojelek = false;
  // The sources read ahead for the generated-key question, by file name,
  // with their proposed keys: their conversion reads them no more.
  std::map<std::string, converted_table> analysed;
  std::map<std::string, std::vector<std::string>> proposed_keys;
  std::set<std::string> undecided_keys;  // too many fields to propose one
  std::vector<converted_table> tables;  // the converted tables, in order
  std::set<std::string> constraint_names;  // used in this script
  // The relationships written, as "table.field>table.field" of positions.
  std::set<std::string> relationships;
};

// Whether Windows takes `stem` before a file name's ".sql": none of the
// characters <>:"|?* and not a device name (CON, PRN, AUX, NUL, COM1 to
// COM9, LPT1 to LPT9, in any letter case, alone or before a dot).
bool windows_file_name(const std::string& stem);

// Whether the answer is accepted as a database name: valid UTF-8, not
// empty, no "/" or "\", no control character (a NUL would cut the script's
// path short), no character beyond the Basic Multilingual Plane (MariaDB's
// names hold none), no trailing space, at most 64 characters; and where
// file names follow Windows' rules, one Windows takes (`windows_file_name`).
bool valid_database_name(const std::string& name);

// The last part of a path, after its last "/" or "\".
std::string file_name_of(const std::string& path);

// The source files of a folder: regular files whose name contains ".txt",
// in any letter case (Windows takes ADAT.TXT for adat.txt), sorted by name,
// leaving out the script's own files `excluded`. False with a message when
// the folder cannot be listed.
bool list_sources(const std::string& folder,
                  const std::vector<std::string>& excluded,
                  std::vector<std::string>* names, std::string* err);

// The files of a folder that a spreadsheet saves under their own ending and
// that are no sources: regular files whose name ends in ".csv" or ".tsv", in
// any letter case, and holds no ".txt" (such a file is a source), sorted by
// name. False with a message when the folder cannot be listed.
bool list_other_tables(const std::string& folder, std::vector<std::string>* names,
                       std::string* err);

// One warning per file of `others` (list_other_tables): it is not read, and
// renamed to end in ".txt" it is a source.
std::vector<finding> other_table_warnings(const std::vector<std::string>& others);

// What the pass says when the folder has no source: that there is no
// ".txt" file, and where `others` holds some, that these are not read and
// how they become sources. Without the line end.
std::string no_source_message(const std::vector<std::string>& others);

// Whether the file begins as a script this tool writes (its character set,
// then its session's mode, with either line end): a script of an earlier
// pass, which a database name holding ".txt" makes a source.
bool is_own_script(const std::string& path);

// One warning per source in `hely` that is a script of this tool.
std::vector<finding> own_script_warnings(const std::string& hely,
                                         const std::vector<std::string>& tablak);

// The warning of a database name the server already holds, if it is one
// (letter case aside, as Windows compares them): one of the server's own
// schemas (information_schema, mysql, performance_schema, sys), or `test`,
// which XAMPP's installation creates.
std::vector<finding> database_warnings(const std::string& database);

// Whether `entry` is the source file named by a table-name answer: the
// answer followed by ".txt" in any letter case.
bool names_file(const std::string& answer, const std::string& entry);

// The table-name answer that names the source file `entry`: its name
// without the ending ".txt" (in any letter case), or nothing when it does
// not end so.
std::optional<std::string> table_answer(const std::string& entry);

// The statement that sets the session's sql_mode for the rest of the
// script: the server's own mode without ANSI_QUOTES and
// NO_BACKSLASH_ESCAPES (and the combined modes that bring ANSI_QUOTES back:
// ANSI, DB2, MAXDB, MSSQL, ORACLE, POSTGRESQL), with NO_AUTO_VALUE_ON_ZERO
// and STRICT_ALL_TABLES, so that the script's double-quoted, backslash-
// escaped text reads as written, a key of 0 stays 0 under AUTO_INCREMENT,
// and a value the column cannot hold stops the import with an error instead
// of being stored as another value (a session that is not strict, such as
// phpMyAdmin's import, would store 2024.02.30 as a zero date). It reads the
// same under every mode itself: single quotes, no backslash, no "||"; and
// MariaDB 10.4 and MySQL know every function and mode.
std::string session_mode_statement();

// Writes the script's header: the character set, the session's mode, and
// the statements that create and select the database.
void write_database_header(script_file& fki, const std::string& database);

}  // namespace vornal

#endif  // VORNAL_SCRIPT_SETUP_H
