/*
 * Prepares input files for the converter, runs it, and turns what it leaves behind into values a
 * test can compare. A test fills a temp_dir through write_file, then runs the passes in-process
 * with run_dialogue or the built program with run_vornal. Output is compared either byte for byte
 * against text joined from the transcript pieces, or without its escapes after plain. Paths travel
 * as strings joined with "/" and become filesystem paths through to_path only where a file is
 * touched. The transcript functions hold no state, so a test must join them in the order the
 * dialogue prints them.
 */
#include "tests/test_support.h"

#include "console/pass.h"
#include "console/platform.h"
#include "script/values.h"
#include "source/reader.h"
#include "util/disk.h"
#include "util/file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>

namespace vornal::testing {

namespace fs = std::filesystem;

// Decodes one- and two-byte UTF-8 sequences only, so a longer sequence must not be passed in. For
// example "ő" is C5 91: (05 << 6) | 11 gives 0151 in hex, written as 51 01 in little-endian and 01
// 51 in big-endian.
std::string utf16(const std::string& utf8, bool little_endian) {
  std::string out = little_endian ? "\xFF\xFE" : "\xFE\xFF";
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    unsigned code;
    if (c < 0x80) {
      code = c;
      i += 1;
    } else {
      code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      i += 2;
    }
    char low = static_cast<char>(code & 0xFF), high = static_cast<char>(code >> 8);
    // The braces build a string of exactly two chars, so the zero high byte of an ASCII letter is
    // kept as data.
    out += little_endian ? std::string{low, high} : std::string{high, low};
  }
  return out;
}

const std::string hungarian_utf8 =
    "név\tváros\n"
    "Szőke Tünde\tGyőr\n"
    "Kovács Ödön\tPécs\n"
    "Árvíztűrő Éva\tSzékesfehérvár\n"
    "Bíró Ágnes\tMosonmagyaróvár\n";
// The same rows as hungarian_utf8; change both together. Literals are split after some escapes
// because a hex escape takes in every hex digit that follows: "\xE1cs" would read the c as part of
// the number.
const std::string hungarian_latin2 =
    "n\xE9v\tv\xE1ros\nSz\xF5ke T\xFCnde\tGy\xF5r\nKov\xE1" "cs \xD6" "d\xF6n\tP\xE9" "cs\n"
    "\xC1rv\xEDzt\xFBr\xF5 \xC9va\tSz\xE9kesfeh\xE9rv\xE1r\n"
    "B\xEDr\xF3 \xC1gnes\tMosonmagyar\xF3v\xE1r\n";


// Every filesystem call reports into `ec`, since an exception must not leave a destructor;
// cleaning up is best effort.
temp_dir::~temp_dir() {
  std::error_code ec;
  // Folders made read-only by a test must be writable again to be removed.
  for (auto it = fs::recursive_directory_iterator(to_path(path_), ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // The iterator enters a folder only at the next increment, so permission added here comes in
    // time for its contents to be visited.
    if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all,
                                              fs::perm_options::add, ec);
  }
  // The walk yields only what lies below the root, so the root gets its permission separately
  // before removal.
  fs::permissions(to_path(path_), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(to_path(path_), ec);
}

std::string temp_dir::operator/(const std::string& name) const {
  return path_ + "/" + name;
}

// Binary mode keeps LF and CR LF as given, and an existing file is replaced. A failed open leaves
// the stream failed, so the check after the write catches that too.
void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(to_path(path), std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened yields no characters, so it looks the same as an empty one;
// file_exists tells them apart.
std::string read_bytes(const std::string& path) {
  std::ifstream in(to_path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string read_file(const std::string& path) {
  std::string bytes = read_bytes(path);
  // Scripts end their lines with the system's line end (CR LF on Windows):
  // the tests compare their lines.
  if (platform_line_end() != "\n" && path.size() > 4 &&
      path.compare(path.size() - 4, 4, ".sql") == 0) {
    std::string lines;
    for (size_t i = 0; i < bytes.size(); ++i) {
      // Drops a CR only when LF follows: "a\r\nb\rc" becomes "a\nb\rc", so a stray CR in the data
      // still shows up in a comparison.
      if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) lines += bytes[i];
    }
    return lines;
  }
  return bytes;
}

// True for a folder as well; an error while looking counts as absent.
bool file_exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(to_path(path), ec);
}

// Lists subfolders too but does not enter them, and throws when the folder cannot be opened.
// Sorting is needed because the iteration order is unspecified.
std::vector<std::string> folder_entries(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(to_path(path))) {
    names.push_back(to_text(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}


dialogue_run run_dialogue(const std::string& answers, const std::string& folder,
                          const pass_options& options, bool echo_answers) {
  // Owns both streams that `c.io` works on, so it must outlive run_passes.
  scripted_console c(answers);
  c.io.echo_answers = echo_answers;
  dialogue_run run;
  pass_hooks hooks;
  // The hooks capture `folder` and `run` by reference, which holds because they are called within
  // this function's lifetime.
  hooks.choose_folder = [&](const std::string&) {
    folder_choice choice;
    choice.result = folder.empty() ? folder_choice::cancelled : folder_choice::chosen;
    choice.path = folder;
    return choice;
  };
  hooks.clear_screen = [&] { ++run.clears; };
  run.exit_code = status_of(run_passes(c.io, hooks, options));
  run.output = c.out.str();
  return run;
}

// A variable set to an empty string counts as unset and gives way to the compiled-in folder.
std::string realdata_folder() {
  const char* folder = std::getenv("VORNAL_REALDATA");
  return folder != nullptr && *folder != '\0' ? folder : VORNAL_REALDATA_DIR;
}

std::string archive_folder() {
  const char* folder = std::getenv("VORNAL_ARCHIVE");
  if (folder != nullptr && *folder != '\0') return folder;
  // Starts from the compiled-in folder, so setting VORNAL_REALDATA does not move the archive.
  // "/x/shared/realdata" gives "/x/shared/archive"; with a trailing slash, parent_path would only
  // strip the slash.
  return (std::filesystem::path(VORNAL_REALDATA_DIR).parent_path() / "archive").string();
}

process_result run_vornal(const std::string& answers, const std::string& working_dir,
                          const std::vector<std::string>& args) {
  std::vector<std::string> command = {VORNAL_BINARY};
  command.insert(command.end(), args.begin(), args.end());
  // The program's path is the first element of `command`, ahead of the caller's arguments. Without
  // the two display variables the child is not pointed to an X11 or Wayland session.
  return run_process(command, answers, working_dir, {{"TERM", "dumb"}},
                     {"DISPLAY", "WAYLAND_DISPLAY"});
}

std::string plain(const std::string& output) {
  // Compiled once and reused. Matches ESC, "[", optional digits and semicolons, then one letter,
  // so "\x1b[1mA\x1b[0m" becomes "A"; a sequence with other characters, such as "\x1b[?25l",
  // stays.
  static const std::regex escapes("\x1b\\[[0-9;]*[A-Za-z]");
  return std::regex_replace(output, escapes, "");
}

namespace transcript {

// Initialised at program start, so globals of other source files must not be built from it: the
// order between files is not fixed.
const std::string separator =
    "-----------------------------------------------------------------------------\n";

// The blanks pad the three titles to one width on screen, counted in characters and not in UTF-8
// bytes.
std::string banner() {
  return "\n"
         "\x1b[37m\x1b[1m\x1b[41m     Digitális kultúra - ADATBÁZIS-KEZELÉS      \x1b[0m\n"
         "\x1b[37m\x1b[1m\x1b[41m    TXT források konvertálása SQL formátumra    \x1b[0m\n"
         "\x1b[37m\x1b[1m\x1b[41m         VORNAL - TXT táblák MariaDB-be         \x1b[0m\n"
         "\n";
}

std::string generated_key_proposal(const std::vector<std::string>& keyless) {
  std::string line = "\x1b[34m Javasolt kulcsmező:\x1b[0m ";
  if (keyless.empty()) return line + "nincs, minden táblának van kulcsa (Enter: 0)\n";
  line += "\x1b[32m";
  // The comma goes before each name but the first: {"a", "b"} gives "a, b".
  for (size_t i = 0; i < keyless.size(); ++i) line += (i ? ", " : "") + keyless[i];
  return line + "\x1b[0m (Enter: elfogadás)\n";
}

// `generated_key_prompts` is inserted unchanged between the two questions; the caller builds it,
// and leaves it empty when no table is to be named there.
std::string setup(const std::vector<std::string>& sources,
                  const std::string& generated_key_prompts,
                  const std::vector<std::string>& keyless) {
  std::string out = "\x1b[K Adatbázis neve:  \x1b[34m\x1b[1mMappaválasztás...\x1b[0m\n";
  out += " Források: ";
  // Each name is followed by a blank, the last one included, so the line ends in a blank.
  for (const std::string& name : sources) out += "\x1b[32m\x1b[1m" + name + "\x1b[0m ";
  out += "\n" + separator + generated_key_proposal(keyless);
  out += "\x1b[K Hány táblához adjunk hozzá kulcsmezőt? (0/1/2/...) ";
  out += generated_key_prompts;
  out += "\x1b[K Kulcsmezők automatikus generálása első mezők alapján? (i/n) ";
  return out;
}

std::string table_name_prompt(int n, int count) {
  // The prefix supplies the capital T of "Tábla": n = 2 of 3 gives "2. Tábla neve", while a single
  // table gives "Tábla neve" and `n` is ignored.
  std::string prefix = count == 1 ? "T" : std::to_string(n) + ". T";
  return "\x1b[K \x1b[33m\x1b[41m" + prefix + "ábla neve (txt nélkül):\x1b[0m ";
}

// The name is printed as given; the caller must pass it in upper case already.
std::string table_start(const std::string& upper_name) {
  return separator + "\t\x1b[32m\x1b[1m" + upper_name +
         "\x1b[0m \x1b[33madattábla/forrásállomány feldolgozása\x1b[0m\n";
}

std::string generated_key_prompt() {
  return separator + "\x1b[K Kulcsmező neve: ";
}

std::string summary(const std::string& upper_name, const std::string& fields,
                    const std::vector<std::string>& types) {
  std::string out = separator + " \x1b[32m" + upper_name + "\x1b[0m adatmezői..: \x1b[33m" +
                    fields + "\x1b[0m\n";
  out += " \x1b[32m" + upper_name + "\x1b[0m adattípusok: ";
  // Every type gets a comma after its colour reset, the last one too, so INT and DATE show as
  // "INT,DATE,".
  for (const std::string& type : types) out += "\x1b[33m" + type + "\x1b[0m,";
  return out + "\n";
}

// Puts the proposal line and the question together, and ends without a line end because the answer
// belongs on the same line.
std::string key_count_prompt(const std::vector<std::string>& proposal) {
  std::string line = "\x1b[34m Javasolt kulcs:\x1b[0m ";
  if (proposal.empty()) {
    line += "nincs, a táblának nincs természetes kulcsa (Enter: kulcs nélkül)\n";
  } else {
    line += "\x1b[32m";
    for (size_t i = 0; i < proposal.size(); ++i) line += (i ? ", " : "") + proposal[i];
    line += "\x1b[0m (Enter: elfogadás)\n";
  }
  return line + "\x1b[K Kulcsmezők száma (0/1/2/3/...)? ";
}

std::string automatic_key(const std::string& field, const std::string& type) {
  return "\x1b[33m Kulcsmező: \x1b[32m" + field + " (" + type + ")\x1b[0m\n";
}

std::string relations_question(const std::vector<std::string>& proposals) {
  std::string lines;
  if (proposals.empty()) {
    lines = "\x1b[34m Javasolt kapcsolat nincs\x1b[0m (Enter: kapcsolatok nélkül)\n";
  } else {
    lines = "\x1b[34m Javasolt kapcsolatok:\x1b[0m (Enter: mind elfogadása)\n";
    // Each proposal is printed as passed, on its own indented line, so the caller supplies the
    // arrow and both field names.
    for (const std::string& proposal : proposals) {
      lines += " \t\x1b[32m" + proposal + "\x1b[0m\n";
    }
  }
  return separator + lines + "\x1b[K\x1b[32m Kapcsolatok beállítása? (i/n)\x1b[0m ";
}

std::string done(const std::string& script, size_t tables, size_t records) {
  // The program names the script with the system's separator; a test
  // joins a folder and a name with "/".
  std::string shown = script;
  // Changes every "/" in the path, not just the last; where the system's separator is "/" this has
  // no effect.
  std::replace(shown.begin(), shown.end(), '/', platform_separator);
  return "\x1b[32m A szkript elkészült: " + shown + " (" + std::to_string(tables) +
         " tábla, " + std::to_string(records) + " rekord)\x1b[0m\n";
}

// Takes the same path and counts as `done`, but the line is yellow and says the script cannot be
// loaded; a test expects one or the other.
std::string done_refused(const std::string& script, size_t tables, size_t records) {
  std::string shown = script;
  std::replace(shown.begin(), shown.end(), '/', platform_separator);
  return "\x1b[33m A szkript kiírva: " + shown + " (" + std::to_string(tables) + " tábla, " +
         std::to_string(records) +
         " rekord), de a figyelmeztetések miatt így nem tölthető be.\x1b[0m\n";
}

std::string again_question() {
  return separator + "\x1b[37m\x1b[41m Szeretnél még konvertálni valamit? (i/n)\x1b[0m ";
}

}  // namespace transcript

// The edge cases of the round trip: quotes and backslashes, numbers of
// every size, dates and times, an empty table, UTF-16 and Windows-1250,
// lines of tabs and blanks, odd field names, and a table of long values
// (about 28 MB) that is read in many parts and written in several INSERT
// statements.
void write_edge_cases(const temp_dir& dir) {
  // Text that resembles syntax but is data: quotes, backslashes, a backtick followed by a
  // statement, runs of blanks, and the words \N and NULL. The cell of two quote characters is the
  // missing value described at as_read.
  write_file(dir / "szoveg.txt",
             "az\tszöveg\tmegjegyzés\n"
             "1\tSzőke \"Tünde\" és O'Brien\tC:\\mappa\\fájl\n"
             "2\t`x`); DROP TABLE szoveg; --\t  belső  szóközök  \n"
             "3\tÁrvíztűrő tükörfúrógép 😀\t\"\"\n"
             "4\t\\N\tNULL\n");
  // Decimal commas, 13-digit numbers beyond 32 bits, and 12345678901234567,5, which a double
  // cannot hold exactly. Row 3 has four empty cells in a row, and `telozo` holds the `az` of the
  // row before.
  write_file(dir / "szamok.txt",
             "az\tisbn\tterulet\tnagy\tpontos\tjelzo\teltolas\telozo\n"
             "1\t9789631234567\t0,025\t1234567,89\t12345678901234567,5\t-1\t-5\t\n"
             "2\t9789639876543\t1234,56\t0,5\t1,25\t0\t17\t1\n"
             "3\t9780000000001\t\t\t\t\t-12\t2\n"
             "9\t9781111111111\t12\t-3,5\t0\t-1\t100\t3\n");
  // Mixes one- and two-digit months and hours, a leap day, and times with and without seconds. The
  // last row sets midnight beside empty cells, which must not be confused.
  write_file(dir / "idok.txt",
             "nap\tkezdes\tvege\n"
             "2023.5.1\t5:12\t12:30:45\n"
             "2024.02.29\t23:59\t\n"
             "\t\t0:00:00\n");
  // A header with no rows.
  write_file(dir / "ures.txt", "első\tmásodik\n");
  // UTF-16, little-endian, with a byte-order mark: "név\tpont\nŐrs\t3\n".
  write_file(dir / "utf16.txt",
             std::string("\xFF\xFEn\0\xE9\0v\0\t\0p\0o\0n\0t\0\n\0P\x01r\0s\0\t\0" "3\0\n\0",
                         32));
  // Bytes 84, 94 and 85 are quotes and an ellipsis in Windows-1250 but control codes in
  // ISO-8859-2, which sets this file apart from hungarian_latin2. Its lines end in CR LF.
  write_file(dir / "win1250.txt",
             "c\xEDm\tdb\r\n\x84Sz\xF5ke\x94 \xE9s t\xE1rsai\x85\t3\r\n"
             "F\xFBz\xF6ld \xF6r\xF6m\t12\r\n");
  // Rows that do not fit the three-field header: an empty first cell, empty and blank-only lines,
  // a row of one field and a row of four.
  write_file(dir / "tabok.txt",
             "a\tb\tc\n\tközép\tvég\n\n1\t\t\n   \n2\n3\t4\t5\t6\n\n");
  write_file(dir / "mezonev.txt", "a`b\tÉv\n1\t2\n");
  std::string long_table = "az\thosszu\tkozepes1\tkozepes2\n";
  // 3000 rows of roughly 9300 bytes make the 28 MB. The run of k varies from 8996 to 9000, so the
  // two-byte ő after it falls at shifting offsets; row 7 has 17000 h, then 8998 k.
  for (int i = 1; i <= 3000; ++i) {
    long_table += std::to_string(i) + "\t" + (i == 7 ? std::string(17000, 'h') : "rövid") +
                  "\t" + std::string(9000 - (i % 5), 'k') + "ő\t" +
                  std::string(300, 'm') + "\n";
  }
  write_file(dir / "hosszu.txt", long_table);
}

// Compares by content but returns filler_value's own view, so the text stays equal and only the
// pointer changes. Any other value still points into the caller's storage, which must outlive the
// result.
std::string_view as_read(std::string_view value) {
  return value == filler_value ? filler_value : value;
}

std::string render_value(const column_type& type, std::string_view value, bool* fits) {
  // write_value gets a bare pointer and no length, so the buffer must have all of render_room's
  // bytes before the call.
  std::string out(render_room(value), '\0');
  bool taken;
  // write_value returns the end of what it wrote; the distance from the start is the real length,
  // and the spare room is cut off.
  out.resize(static_cast<size_t>(write_value(type, value, out.data(), &taken) - out.data()));
  // `taken` is a local so that write_value gets a valid address even when the caller passes no
  // `fits`.
  if (fits != nullptr) *fits = taken;
  return out;
}

}  // namespace vornal::testing
