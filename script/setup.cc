/*
 * Checks the database name, picks the files of a folder that become tables, and writes the first
 * statements of the script. Both listing functions hand a test on the name to one directory walk,
 * which drops what is not a regular file and sorts the rest. The warning functions turn what was
 * listed or typed into findings for the user. The header and the recognition of an earlier script
 * share session_mode_statement, so a change to the beginning of that statement also changes which
 * files are taken for scripts.
 */
#include "script/setup.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

#include "util/disk.h"
#include "util/file.h"
#include "util/reason.h"
#include "util/text.h"

namespace vornal {

bool windows_file_name(const std::string& stem) {
  if (stem.find_first_of("<>:\"|?*") != std::string::npos) return false;
  // The device name is what stands before the first dot: "nul.tar" gives "NUL" and is refused,
  // "a.con" gives "A" and passes. Without a dot, find returns npos and the whole stem is compared.
  std::string device = upper_ascii(stem.substr(0, stem.find('.')));
  for (const char* reserved : {"CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "COM4",
                               "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2",
                               "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"}) {
    if (device == reserved) return false;
  }
  return true;
}

bool valid_database_name(const std::string& name) {
  // The test for an empty name stands first because back() must not be called on an empty string.
  if (name.empty() || name.back() == ' ' || beyond_bmp(name)) return false;
  if (name.find_first_of("/\\") != std::string::npos) return false;
  // The script is named after the database.
  if (platform_windows_file_names && !windows_file_name(name)) return false;
  // Controls (C0, DEL, C1) and bytes that are not UTF-8 are shown apart.
  return visible(name) == name && code_point_count(name) <= longest_name;
}

std::string file_name_of(const std::string& path) {
  // Both separators count on every platform. A path that ends in one gives an empty name.
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

// The regular files of `folder` whose names `wanted` takes, sorted; false
// with a message when the folder cannot be listed.
bool list_files(const std::string& folder, const std::function<bool(const std::string&)>& wanted,
                std::vector<std::string>* names, std::string* err) {
  // On failure the list may hold the names read so far, unsorted, so a caller must not use it
  // after false.
  names->clear();
  std::error_code ec;
  std::filesystem::directory_iterator it(to_path(folder), ec);
  // A folder that cannot be opened and a walk that breaks off both leave their error in `ec`,
  // which ends the loop and is reported after it.
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::string name = to_text(it->path().filename());
    if (!wanted(name)) continue;
    // An error code of its own: a file whose type cannot be read is skipped, and does not pass for
    // a failure of the whole listing.
    std::error_code type_error;
    if (!it->is_regular_file(type_error)) continue;
    names->push_back(name);
  }
  if (ec) {
    *err = folder + " nem olvasható (" + reason_text(ec) + ")";
    return false;
  }
  // Byte order of UTF-8 is code point order: the same on every machine.
  std::sort(names->begin(), names->end());
  return true;
}

// The name with its last ending put as ".txt": "adat.csv" is "adat.txt".
std::string as_txt(const std::string& name) {
  // Needs a name of at least four bytes; list_other_tables lets no shorter one through.
  return name.substr(0, name.size() - 4) + ".txt";
}

}  // namespace

bool list_sources(const std::string& folder,
                  const std::vector<std::string>& excluded,
                  std::vector<std::string>* names, std::string* err) {
  return list_files(
      folder,
      [&](const std::string& name) {
        // The ending may stand anywhere, so "a.txt.bak" is a source too. The excluded names are
        // compared exactly, letter case included.
        return lower_ascii(name).find(".txt") != std::string::npos &&
               std::find(excluded.begin(), excluded.end(), name) == excluded.end();
      },
      names, err);
}

bool list_other_tables(const std::string& folder, std::vector<std::string>* names,
                       std::string* err) {
  return list_files(
      folder,
      [](const std::string& name) {
        std::string lower = lower_ascii(name);
        // The length is tested before the ending is cut: for a name such as "csv" the subtraction
        // below would wrap around and substr would throw.
        if (lower.find(".txt") != std::string::npos || lower.size() < 4) return false;
        std::string ending = lower.substr(lower.size() - 4);
        return ending == ".csv" || ending == ".tsv";
      },
      names, err);
}

std::vector<finding> other_table_warnings(const std::vector<std::string>& others) {
  std::vector<finding> warnings;
  for (const std::string& name : others) {
    warnings.push_back({"a(z) " + visible(name) +
                        " nem forrásállomány, a program nem olvassa be: ha táblaként kell, "
                        "nevezze át „.txt” végűre (" + visible(as_txt(name)) + ")."});
  }
  return warnings;
}

std::string no_source_message(const std::vector<std::string>& others) {
  if (others.empty()) {
    return " Nincs forrásállomány: a mappában nincs „.txt” nevű fájl, a szkript nem "
           "készült el.";
  }
  std::string list;
  for (const std::string& name : others) list += (list.empty() ? "" : ", ") + visible(name);
  return " Nincs forrásállomány: a mappában nincs „.txt” nevű fájl, csak „.csv” vagy „.tsv” (" +
         list + "), ezeket a program nem olvassa be: nevezze át őket „.txt” végűre. A szkript "
         "nem készült el.";
}

bool is_own_script(const std::string& path) {
  const std::string first = "SET NAMES utf8mb4;";
  // The session-mode statement up to the modes it adds: the modes have grown
  // between versions, and a script of an earlier version is one all the same.
  const std::string mode = session_mode_statement();
  // The search includes the opening quote, so the prefix stops just before the list of added
  // modes, and a script with a shorter or longer list still matches.
  const std::string second = mode.substr(0, mode.rfind("'NO_AUTO_VALUE_ON_ZERO"));
  // Binary mode keeps "\r\n" as two bytes on Windows, where text mode would turn it into one.
  std::FILE* file = open_file(path, "rb");
  if (file == nullptr) return false;
  // Room for the longer line end, two bytes. After "\n" one byte too many is read, which
  // starts_with ignores.
  std::string start(first.size() + 2 + second.size(), '\0');
  // Cut to what was really read: a file shorter than the two statements cannot match, and an empty
  // one gives an empty string.
  start.resize(std::fread(start.data(), 1, start.size(), file));
  std::fclose(file);
  for (const char* line_end : {"\n", "\r\n"}) {
    if (start.starts_with(first + line_end + second)) return true;
  }
  return false;
}

std::vector<finding> own_script_warnings(const std::string& hely,
                                         const std::vector<std::string>& tablak) {
  std::vector<finding> warnings;
  for (const std::string& name : tablak) {
    // The path is plain concatenation, so `hely` must end in a separator. A file that cannot be
    // opened gets no warning.
    if (!is_own_script(hely + name)) continue;
    warnings.push_back({"a(z) " + name +
                            " a program egy korábbi szkriptje, nem tábla: ha nem akarja táblaként "
                            "konvertálni, nevezze át (a nevében ne legyen „.txt”), vagy tegye "
                            "másik mappába.",
                        refused_by::none});
  }
  return warnings;
}

std::vector<finding> database_warnings(const std::string& database) {
  std::string lower = lower_ascii(database);
  for (const char* own : {"information_schema", "mysql", "performance_schema", "sys"}) {
    // The whole name must match: "MySQL" is warned of, "mysql2" is not.
    if (lower == own) {
      return {{"a(z) " + quote_identifier(database) +
                   " a szerver saját adatbázisának neve, a MariaDB nem fogadja el a szkriptet; "
                   "adjon más nevet az adatbázisnak.",
               refused_by::mariadb}};
    }
  }
  // XAMPP's installation creates a database `test`; CREATE DATABASE stops
  // at ERROR 1007 there.
  if (lower == "test") {
    return {{"a(z) " + quote_identifier(database) +
                 " nevű adatbázist az XAMPP már a telepítéskor létrehozza, ezért ott a MariaDB nem "
                 "fogadja el a szkriptet; adjon más nevet az adatbázisnak.",
             refused_by::xampp}};
  }
  return {};
}

namespace {

// Whether `entry` ends in ".txt", in any letter case.
bool ends_in_txt(const std::string& entry) {
  return entry.size() >= 4 && lower_ascii(entry.substr(entry.size() - 4)) == ".txt";
}

}  // namespace

bool names_file(const std::string& answer, const std::string& entry) {
  // The length and the exact prefix leave just four bytes over, which must be the ending. So
  // "osztaly" does not name "osztaly.2024.txt", but "osztaly.2024" does.
  return entry.size() == answer.size() + 4 && entry.compare(0, answer.size(), answer) == 0 &&
         ends_in_txt(entry);
}

std::optional<std::string> table_answer(const std::string& entry) {
  if (!ends_in_txt(entry)) return std::nullopt;
  return entry.substr(0, entry.size() - 4);
}

std::string session_mode_statement() {
  // The mode as ",A,B,", so that each name is found whole with its commas.
  std::string mode = "CONCAT(',', @@SESSION.sql_mode, ',')";
  // Each turn wraps the expression in one more REPLACE, which puts a single comma for the name and
  // its two commas, so the neighbours stay apart: ",ANSI_QUOTES,ORACLE," becomes ",ORACLE," and
  // then ",". TRIM removes the commas left at the front, two of them when the session had no mode.
  for (const char* name : {"ANSI_QUOTES", "NO_BACKSLASH_ESCAPES", "ANSI", "DB2", "MAXDB",
                           "MSSQL", "ORACLE", "POSTGRESQL"}) {
    mode = "REPLACE(" + mode + ", '," + name + ",', ',')";
  }
  return "SET SESSION sql_mode = TRIM(BOTH ',' FROM CONCAT(" + mode +
         ", 'NO_AUTO_VALUE_ON_ZERO,STRICT_ALL_TABLES'));";
}

void write_database_header(script_file& fki, const std::string& database) {
  // is_own_script looks for this line and the next at the very start of a file, so they must stay
  // first, in this order and with the same text as there.
  fki.write_line("SET NAMES utf8mb4;");
  fki.write_line(session_mode_statement());
  fki.write_line("CREATE DATABASE " + quote_identifier(database) + ";");
  fki.write_line("USE " + quote_identifier(database) + ";");
}

}  // namespace vornal
