// Helpers the tests share: temporary folders, files, and running the built
// program with piped answers.
#ifndef VORNAL_TESTS_TEST_SUPPORT_H
#define VORNAL_TESTS_TEST_SUPPORT_H

#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/pass.h"
#include "source/types.h"

namespace vornal::testing {

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes away.
class temp_dir {
 public:
  temp_dir();
  ~temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;
  // The folder's path, without a trailing separator.
  const std::string& path() const { return path_; }
  // `path()` + "/" + `name`.
  std::string operator/(const std::string& name) const;

 private:
  std::string path_;
};

// Writes `bytes` to the file exactly.
void write_file(const std::string& path, const std::string& bytes);
// The file's bytes; empty when it cannot be read. A script (".sql") is
// given with LF line ends on every platform, so that tests compare lines.
std::string read_file(const std::string& path);
// The file's bytes as they are, line ends included.
std::string read_bytes(const std::string& path);
bool file_exists(const std::string& path);
// The names in a folder, sorted.
std::vector<std::string> folder_entries(const std::string& path);

// UTF-16 bytes, with a byte-order mark, of a text given as UTF-8 whose
// characters all lie below U+0800 (ASCII and the Latin letters).
std::string utf16(const std::string& utf8, bool little_endian);

// A small Hungarian table, in UTF-8 and in ISO-8859-2 (its letters are the
// same bytes in Windows-1250).
extern const std::string hungarian_utf8;
extern const std::string hungarian_latin2;

// A console with scripted answers and captured output.
struct scripted_console {
  explicit scripted_console(const std::string& answers) : in(answers) {}
  std::istringstream in;
  std::ostringstream out;
  console io{in, out};
};

// Writes the edge-case tables into `dir` (see test_support.cc).
void write_edge_cases(const temp_dir& dir);

// The outcome of whole passes run in-process.
struct dialogue_run {
  int exit_code = -1;
  std::string output;
  int clears = 0;  // how often the screen was cleared
};

// Runs passes in-process with scripted answers; the folder dialog "chooses"
// `folder` (empty: it is closed without a choice); `options` as the command
// line's. With `echo_answers` the answers are written after their prompts,
// as when they are piped to the program; without it, as when typed at a
// terminal, which shows them itself.
dialogue_run run_dialogue(const std::string& answers, const std::string& folder,
                          const pass_options& options = {}, bool echo_answers = false);

// The real exam tables: VORNAL_REALDATA, or ../shared/realdata beside the
// project. A clone of the project alone has none.
std::string realdata_folder();

// The exam archive: VORNAL_ARCHIVE, or ../shared/archive beside the project
// (the folder beside the real exam tables').
std::string archive_folder();

// What a finished child process left.
struct process_result {
  int exit_code = -1;
  std::string output;  // standard output and standard error together
};

// Whether this system's tests can run programs (run_process): POSIX
// systems; under Windows the program is run end to end from Linux
// (tests/windows_tests.sh).
extern const bool can_run_programs;

// Runs `args` with `input` on standard input, in `working_dir` when it is
// not empty, with `unset_env` removed from and `set_env` added to the
// environment. A child that has not ended after `timeout` is killed and the
// test fails; a child that ends without reading all its input is no fault.
process_result run_process(const std::vector<std::string>& args,
                           const std::string& input,
                           const std::string& working_dir = "",
                           const std::map<std::string, std::string>& set_env = {},
                           const std::vector<std::string>& unset_env = {},
                           std::chrono::seconds timeout = std::chrono::seconds(60));

// Writes all of `bytes` to the pipe `fd` unless its reader has gone: a
// closed pipe ends the writing (false) and never raises SIGPIPE in this
// process, whatever handler the program under test has installed for it.
bool write_to_pipe(int fd, const std::string& bytes);

// Runs the built vornal with piped answers and no graphical session, with
// the arguments `args`.
process_result run_vornal(const std::string& answers,
                          const std::string& working_dir = "",
                          const std::vector<std::string>& args = {});

// The escape-free form of console output: SGR, erase and cursor sequences
// removed.
std::string plain(const std::string& output);

// A value as the reader gives it: two quote characters as written are the
// missing value, `filler_value` itself.
std::string_view as_read(std::string_view value);

// One value as the script writes it into a row of a column of `type`;
// `*fits` (when given) tells whether MariaDB takes it as one of the type.
std::string render_value(const column_type& type, std::string_view value,
                         bool* fits = nullptr);

// Pieces of the console transcript, escape sequences included, for tests
// that compare the whole output of a pass.
namespace transcript {
extern const std::string separator;  // with its line end
std::string banner();
// The setup up to the automatic-key question; `keyless` are the tables
// proposed for a generated key.
std::string setup(const std::vector<std::string>& sources,
                  const std::string& generated_key_prompts,
                  const std::vector<std::string>& keyless = {});
// The line of the tables proposed for a generated key (none: nincs).
std::string generated_key_proposal(const std::vector<std::string>& keyless);
// The generated-key table prompt: n of count.
std::string table_name_prompt(int n, int count);
std::string table_start(const std::string& upper_name);
std::string generated_key_prompt();
std::string summary(const std::string& upper_name, const std::string& fields,
                    const std::vector<std::string>& types);
// The proposed key's line (no fields: none) and the question of the key's
// size.
std::string key_count_prompt(const std::vector<std::string>& proposal);
std::string automatic_key(const std::string& field, const std::string& type);
// The separator, the proposed relationships ("child.field → parent.key",
// none: the line that says so) and the question.
std::string relations_question(const std::vector<std::string>& proposals = {});
// The green line of a script written to `script` (a full path) with its
// numbers of tables and records.
std::string done(const std::string& script, size_t tables, size_t records);
// The closing line after a warning that MariaDB will refuse the script.
std::string done_refused(const std::string& script, size_t tables, size_t records);
std::string again_question();
}  // namespace transcript

}  // namespace vornal::testing

#endif  // VORNAL_TESTS_TEST_SUPPORT_H
