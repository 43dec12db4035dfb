/*
 * Turns the arguments into a command_line and builds the texts for --help and --version. Nothing
 * here prints or exits: the caller acts on the returned value. The usage text ends with a list
 * generated from a table, whose numbers come from status_of, the function main also uses for its
 * return value, so the printed codes and the real ones agree.
 */
#include "console/options.h"

#include "console/exit_code.h"

#ifndef VORNAL_VERSION
// Used when the build defines no version. A definition from the build must expand to a string,
// since version_text appends it to one.
#define VORNAL_VERSION "0"
#endif

namespace vornal {

// Options may come in any order. The two switches add up and leave `what` alone, so --javaslat by
// itself still means the dialogue; of several actions the last one wins, so "--help --version"
// gives the version.
command_line parse_command_line(const std::vector<std::string>& args) {
  command_line result;
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h" || arg == "/?") {
      result.what = command_line::help;
    } else if (arg == "--version") {
      result.what = command_line::version;
    } else if (arg == "--javaslat") {
      result.javaslat = true;
    } else if (arg == "--idezojelek") {
      result.idezojelek = true;
    } else {
      // Returns a fresh value, dropping whatever earlier arguments had set: "--help mappa" is
      // invalid, not help, and both switches are false. An empty argument ends here too.
      return {command_line::invalid,
              "vornal: ismeretlen argumentum: " + arg +
                  " (a használat leírása: vornal --help)"};
    }
  }
  return result;
}

namespace {

// What each exit code means, in the lines the usage text gives it.
struct exit_code_meaning {
  exit_code code;
  std::vector<const char*> lines;
};

// The rows appear in the usage text in this order. The compiler does not notice an exit code
// without a row, so a new one has to be added by hand.
const exit_code_meaning exit_code_meanings[] = {
    {exit_code::ok, {"a program rendben véget ért (--javaslat: a szkript elkészült)"}},
    {exit_code::failed,
     {"az utolsó konvertálás hibával állt meg (Hiba: ...), vagy a bemenet",
      "véget ért, mielőtt minden kérdésre válasz érkezett, vagy",
      "--javaslat mellett nem készült szkript"}},
    {exit_code::invalid, {"ismeretlen argumentum, vagy belső hiba"}},
    {exit_code::refused,
     {"--javaslat mellett a szkript elkészült, de a figyelmeztetések",
      "miatt így nem tölthető be"}},
};

// The usage text's list of the exit codes, each code's later lines under
// its first.
std::string exit_code_text() {
  std::string text = "Kilépési kód:\n";
  for (const exit_code_meaning& meaning : exit_code_meanings) {
    std::string number = std::to_string(status_of(meaning.code));
    for (size_t i = 0; i < meaning.lines.size(); ++i) {
      // Later lines are indented by the two spaces on each side of the number plus its digits: for
      // code 1 that is five spaces, so the text lines up under the first line.
      text += (i == 0 ? "  " + number + "  " : std::string(4 + number.size(), ' '));
      text += meaning.lines[i];
      text += '\n';
    }
  }
  return text;
}

}  // namespace

std::string usage_text() {
  return "Használat: vornal [--javaslat] [--idezojelek]\n"
         "           vornal --help | /? | --version\n"
         "\n"
         "A VORNAL egy mappa tabulátorral tagolt .txt tábláiból egyetlen MySQL-\n"
         "és MariaDB-szkriptet készít: felismeri az állományok kódolását,\n"
         "kitalálja a mezők típusát, és megírja a CREATE TABLE és INSERT\n"
         "utasításokat, az elsődleges kulcsokat és a kapcsolatokat.\n"
         "\n"
         "Argumentum nélkül indítva a kérdéseit a konzolon teszi fel (az\n"
         "adatbázis neve, a forrásmappa, a kulcsok, a kapcsolatok). A válaszok\n"
         "fájlból is érkezhetnek, soronként egy:\n"
         "\n"
         "    vornal < valaszok.txt\n"
         "\n"
         "A szkript a forrásmappába kerül, az adatbázis nevével (iskola.sql).\n"
         "Minden tábla kulcsa előtt és a kapcsolatok előtt a program javaslatot\n"
         "tesz az adatok alapján; ahol javaslatot mutat, az üres válasz (Enter)\n"
         "elfogadja, ahol nem, az üres választ nem fogadja el, és újra kérdez.\n"
         "\n"
         "Kapcsolók:\n"
         "  --javaslat      csak az adatbázis nevét és a mappát kérdezi; a többi\n"
         "                  kérdésre maga válaszol a javaslataival (kulcsmezőt ad a\n"
         "                  természetes kulcs nélküli tábláknak, a javasolt kulcsok,\n"
         "                  az összes javasolt kapcsolat), és egy konvertálás után\n"
         "                  kilép\n"
         "  --idezojelek    a két idézőjel (\") közé írt mezőnevekről és értékekről\n"
         "                  elhagyja az idézőjeleket, a belső \"\" helyett \" marad;\n"
         "                  nélküle az idézőjelek a nevek és értékek részei\n"
         "  -h, --help, /?  ez a leírás\n"
         "  --version       a program változata\n"
         "\n" +
         exit_code_text();
}

std::string version_text() {
  // Starts from a std::string because + cannot join two string literals.
  return std::string("vornal ") + VORNAL_VERSION + "\n";
}

}  // namespace vornal
