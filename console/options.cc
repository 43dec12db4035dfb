/*
 * Turns the program's arguments into one command_line value and supplies the texts for the help
 * and version requests. Nothing here prints or exits: main passes the parsed value to run, which
 * picks the stream and the exit status. The two dialogue flags travel beside the action and reach
 * run_passes as pass_options.
 */
#include "console/options.h"

#ifndef VORNAL_VERSION
// Used when the build sets no version; --version then prints "vornal 0". A replacement must be a
// string literal too, because version_text appends it to a string.
#define VORNAL_VERSION "0"
#endif

namespace vornal {

command_line parse_command_line(const std::vector<std::string>& args) {
  command_line result;
  // Arguments are compared whole, from left to right. Between help and version the last one wins
  // (--help --version gives version), while the flags add up: --javaslat --help keeps javaslat
  // set, although run then prints the usage text and stops.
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
      // Returns a fresh value instead of `result`, so an earlier --help or flag is dropped. The
      // initializers rely on `what` and `message` being the first members of command_line. The
      // message has no line end; run adds it.
      return {command_line::invalid,
              "vornal: ismeretlen argumentum: " + arg +
                  " (a használat leírása: vornal --help)"};
    }
  }
  return result;
}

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
         "tesz az adatok alapján; az üres válasz (Enter) elfogadja.\n"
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
         "\n"
         "Kilépési kód:\n"
         "  0  a program rendben véget ért (--javaslat: a szkript elkészült)\n"
         "  1  az utolsó konvertálás hibával állt meg (Hiba: ...), vagy a bemenet\n"
         "     véget ért, mielőtt minden kérdésre válasz érkezett, vagy\n"
         "     --javaslat mellett nem készült szkript\n"
         "  2  ismeretlen argumentum, vagy belső hiba\n";
}

std::string version_text() {
  return std::string("vornal ") + VORNAL_VERSION + "\n";
}

}  // namespace vornal
