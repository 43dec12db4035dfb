// The session README.md shows, as a user types or pipes it: its answers are
// the example's answer file, that file piped to the built program writes the
// expected script, and every line the README shows the tool printing, the
// tool prints, in that order. And what else README.md and OLVASSEL.txt name
// is what the tool, its --help and phpMyAdmin show.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/options.h"
#include "tests/test_support.h"

namespace vornal {
namespace {

using testing::read_file;
using testing::temp_dir;

// The session's lines in README.md: the indented block after the heading
// "## Egy munkamenet", up to the first line that is not indented; without their
// indent of four spaces.
std::vector<std::string> readme_session() {
  std::istringstream readme(read_file(VORNAL_SOURCE_DIR "/README.md"));
  std::vector<std::string> session;
  std::string line;
  bool in_section = false;
  while (std::getline(readme, line)) {
    if (line.starts_with("## ")) {
      if (in_section) break;
      in_section = line == "## Egy munkamenet";
    } else if (in_section && line.starts_with("    ")) {
      session.push_back(line.substr(4));
    } else if (!session.empty()) {
      break;
    }
  }
  return session;
}

// `text` with every run of spaces, tabs and line ends made one space, and
// none at either end: the README shows tabs as spaces, and what a user types
// ends the line the terminal shows.
std::string squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    if (!space) {
      out += c;
    } else if (!out.empty() && out.back() != ' ') {
      out += ' ';
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Makes `dir` a stand-in for the clone's folder: its "examples/iskola" is a
// folder of links to the example's tables, so answers piped there find
// them and the script lands beside them.
void link_example(const temp_dir& dir) {
  std::filesystem::create_directories(dir / "examples/iskola");
  for (const auto& entry :
       std::filesystem::directory_iterator(VORNAL_SOURCE_DIR "/examples/iskola")) {
    std::filesystem::create_symlink(entry.path(),
                                    dir / ("examples/iskola/" + entry.path().filename().string()));
  }
}

const std::string open_mark = "«";
const std::string close_mark = "»";

TEST(ReadmeSession, AnswerFileGivesTheExpectedScript) {
  std::vector<std::string> session = readme_session();
  ASSERT_GT(session.size(), 10u) << "no session under \"## Egy munkamenet\" in README.md";
  // What the user types is between the marks; the rest is what the tool
  // prints ("..." stands for lines left out). Piped, each answer shows after
  // its prompt as a typed one does.
  std::string answers;
  std::vector<std::string> printed;
  for (const std::string& line : session) {
    std::string shown = line;
    size_t open = shown.find(open_mark);
    if (open != std::string::npos) {
      size_t close = shown.find(close_mark, open);
      ASSERT_NE(close, std::string::npos) << "an answer without its end: " << line;
      std::string answer = shown.substr(open + open_mark.size(), close - open - open_mark.size());
      answers += answer + "\n";
      shown.replace(open, close + close_mark.size() - open, answer);
    }
    if (squeezed(shown) != "...") printed.push_back(squeezed(shown));
  }
  EXPECT_EQ(answers, read_file(VORNAL_SOURCE_DIR "/examples/iskola-valaszok.txt"))
      << "the README's answers and the answer file differ";

  // The answers are piped in the clone's folder: "examples/iskola" is a
  // folder of links to the example's tables, so the script lands there.
  temp_dir dir;
  link_example(dir);
  testing::process_result run = testing::run_vornal(answers, dir.path());
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(read_file(dir / "examples/iskola/iskola.sql"),
            read_file(VORNAL_SOURCE_DIR "/tests/expected/iskola.sql"));

  // The README's session ran in /home/tanar/vornal.
  std::string output = squeezed(testing::plain(run.output));
  for (size_t at = output.find(dir.path()); at != std::string::npos;
       at = output.find(dir.path(), at)) {
    output.replace(at, dir.path().size(), "/home/tanar/vornal");
  }
  size_t from = 0;
  for (const std::string& line : printed) {
    size_t at = output.find(line, from);
    ASSERT_NE(at, std::string::npos)
        << "the README shows \"" << line << "\", which the tool does not print here; after \""
        << output.substr(from > 80 ? from - 80 : 0, 80) << "\" it prints:\n"
        << output.substr(from, 400);
    from = at + line.size();
  }
}

// The README's text without its indented blocks (sessions, scripts,
// commands), every line end and indent made one space.
std::string readme_prose(const std::string& path) {
  std::istringstream text(read_file(path));
  std::string prose, line;
  while (std::getline(text, line)) {
    if (line.starts_with("    ")) continue;
    size_t start = line.find_first_not_of(' ');
    prose += (start == std::string::npos ? "" : line.substr(start)) + " ";
  }
  return prose;
}

// The program's own texts: its source files (tests aside) with every string
// literal continued on the next line joined to it, and the escapes of
// backslash and quote read.
std::string program_texts() {
  std::string texts;
  for (const char* folder : {"console", "script", "source", "util"}) {
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(VORNAL_SOURCE_DIR "/") + folder)) {
      std::string name = entry.path().filename().string();
      if (name.ends_with(".cc") && !name.ends_with("_test.cc")) {
        texts += read_file(entry.path().string());
      }
    }
  }
  texts = std::regex_replace(texts, std::regex("\"\\s*\\n\\s*\""), "");
  texts = std::regex_replace(texts, std::regex("\\\\\\\\"), "\\");
  return std::regex_replace(texts, std::regex("\\\\\""), "\"");
}

// The answer file piped to the program in a copy of the example's folder;
// what it printed, without escape sequences.
std::string example_session_output() {
  temp_dir dir;
  link_example(dir);
  return testing::plain(testing::run_vornal(
      read_file(VORNAL_SOURCE_DIR "/examples/iskola-valaszok.txt"), dir.path()).output);
}

// A message of the tool in the README is in double quotes and starts with
// a space as the tool prints it (" Hiba: "), or is a reason in Hungarian
// ("nincs hozzá jogosultság"); "…" stands for a part left out. Each part is
// in the program's texts, or (where it holds data, as " Kulcsmező: osztaly
// (VARCHAR(4))") in what the example's session prints.
TEST(ReadmeText, QuotedMessagesAreTheTools) {
  if (!testing::can_run_programs) GTEST_SKIP() << "the example is run end to end from Linux";
  const std::string texts = program_texts();
  const std::string printed = example_session_output();
  const std::string prose = readme_prose(VORNAL_SOURCE_DIR "/README.md");
  std::string unquoted = std::regex_replace(prose, std::regex("`[^`]*`"), "");
  std::regex quoted("\"([^\"]*)\"");
  size_t messages = 0;
  for (std::sregex_iterator it(unquoted.begin(), unquoted.end(), quoted), end; it != end; ++it) {
    std::string message = (*it)[1];
    bool hungarian = std::any_of(message.begin(), message.end(),
                                 [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (!message.starts_with(" ") && !hungarian) continue;
    ++messages;
    size_t from = 0;
    for (size_t cut = message.find("…"); from <= message.size();
         cut = message.find("…", from)) {
      std::string part = message.substr(from, cut == std::string::npos ? cut : cut - from);
      // " Figyelem: ...": the dots stand for the rest too.
      if (part.ends_with("...") && texts.find(part) == std::string::npos) {
        part.erase(part.size() - 3);
      }
      EXPECT_TRUE(texts.find(part) != std::string::npos ||
                  printed.find(part) != std::string::npos)
          << "README.md quotes \"" << message << "\": the tool never prints \"" << part << "\"";
      if (cut == std::string::npos) break;
      from = cut + std::string("…").size();
    }
  }
  EXPECT_GT(messages, 20u);
}

// The words of phpMyAdmin 5.2's and XAMPP's screens the README names, in
// bold, and what each is: a tab (fül), a button (gomb) or a link
// (hivatkozás). The SQL tab's button is Indítás (Go); on the Import tab, the
// button is Importálás (Import) too.
TEST(ReadmeText, PhpMyAdminWordsAreItsOwn) {
  const std::map<std::string, std::set<std::string>> words = {
      {"Importálás", {"fül", "gomb"}},       {"Import", {"tab", "button"}},
      {"SQL", {"fül", "tab"}},                {"Indítás", {"gomb"}},
      {"Go", {"button"}},                     {"Műveletek", {"fül"}},
      {"Operations", {"tab"}},                {"Adatbázis eldobása (DROP)", {"hivatkozás"}},
      {"Drop the database (DROP)", {"link"}}, {"Start", {}},
      {"Stop", {}},
  };
  const std::string prose = readme_prose(VORNAL_SOURCE_DIR "/README.md");
  std::regex bold("\\*\\*([^*]+)\\*\\*( [a-zá]+)?");
  size_t named = 0;
  for (std::sregex_iterator it(prose.begin(), prose.end(), bold), end; it != end; ++it) {
    std::string word = (*it)[1];
    std::string after = (*it)[2].matched ? std::string((*it)[2]).substr(1) : "";
    auto known = words.find(word);
    ASSERT_NE(known, words.end()) << "README.md names **" << word << "**, no word of phpMyAdmin's";
    ++named;
    for (const char* kind : {"fül", "gomb", "hivatkozás", "tab", "button", "link"}) {
      if (after.starts_with(kind)) {
        EXPECT_TRUE(known->second.count(kind)) << "**" << word << "** " << after;
      }
    }
    if (word == "Indítás" || word == "Go") {
      // The sentence names the SQL tab.
      size_t start = prose.rfind(". ", it->position()), stop = prose.find(". ", it->position());
      EXPECT_NE(prose.substr(start, stop - start).find("SQL"), std::string::npos)
          << "**" << word << "** is the SQL tab's button: " << prose.substr(start, stop - start);
    }
  }
  EXPECT_GE(named, 8u);
  for (const std::string& path :
       {std::string(VORNAL_SOURCE_DIR "/README.md"), std::string(VORNAL_SOURCE_DIR "/tools/OLVASSEL.txt")}) {
    std::string text = readme_prose(path) + " " + read_file(path);
    EXPECT_EQ(text.find("Az adatbázis eldobása"), std::string::npos) << path;
  }
  std::string olvassel = readme_prose(VORNAL_SOURCE_DIR "/tools/OLVASSEL.txt");
  for (const char* step : {"Importálás fület", "Importálás gombra", "SQL fület"}) {
    EXPECT_NE(olvassel.find(step), std::string::npos) << "OLVASSEL.txt: " << step;
  }
}

// The exit codes as a block that starts "Kilépési kód:": each code and its
// words, the lines after the first joined by a space.
std::map<int, std::string> exit_codes(const std::string& text) {
  std::map<int, std::string> codes;
  std::istringstream lines(text);
  std::string line;
  bool in_block = false;
  int code = -1;
  while (std::getline(lines, line)) {
    size_t start = line.find_first_not_of(' ');
    std::string words = start == std::string::npos ? "" : line.substr(start);
    if (words == "Kilépési kód:") {
      in_block = true;
    } else if (in_block && words.empty()) {
      break;
    } else if (in_block && words.size() > 3 && std::isdigit(static_cast<unsigned char>(words[0])) &&
               words.substr(1, 2) == "  ") {
      code = words[0] - '0';
      codes[code] = words.substr(3);
    } else if (in_block && code >= 0) {
      codes[code] += " " + words;
    }
  }
  return codes;
}

// The README lists the exit codes in the words of --help: every code --help
// names, each with the same words.
TEST(ReadmeText, ExitCodesAreThoseOfHelp) {
  std::map<int, std::string> readme = exit_codes(read_file(VORNAL_SOURCE_DIR "/README.md"));
  std::map<int, std::string> help = exit_codes(usage_text());
  ASSERT_FALSE(help.empty()) << usage_text();
  for (const auto& [code, words] : help) {
    ASSERT_TRUE(readme.count(code)) << "README.md lacks exit code " << code;
    EXPECT_EQ(readme[code], words) << "exit code " << code;
  }
  for (const auto& [code, words] : readme) {
    EXPECT_TRUE(help.count(code)) << "--help lacks the README's exit code " << code;
  }
}

// What an empty answer does, as --help says it, is what the README says.
TEST(ReadmeText, EnterIsWhatHelpSays) {
  std::string help = squeezed(usage_text());
  size_t start = help.find("Minden tábla kulcsa előtt");
  ASSERT_NE(start, std::string::npos) << help;
  size_t end = help.find('.', start);
  ASSERT_NE(end, std::string::npos) << help;
  std::string sentence = help.substr(start, end + 1 - start);
  EXPECT_NE(sentence.find("az üres válasz (Enter)"), std::string::npos) << sentence;
  EXPECT_NE(squeezed(read_file(VORNAL_SOURCE_DIR "/README.md")).find(sentence), std::string::npos)
      << "README.md lacks: " << sentence;
  EXPECT_NE(squeezed(read_file(VORNAL_SOURCE_DIR "/tools/OLVASSEL.txt")).find(sentence),
            std::string::npos)
      << "OLVASSEL.txt lacks: " << sentence;
}

// The zip of the Windows build, packed from a stand-in vornal.exe: every
// file the README's Windows part names in the folder vornal is in it, the
// example's answer file beside the example's folder, and nothing else.
TEST(WindowsZip, HoldsWhatTheReadmeNames) {
  if (!testing::can_run_programs) GTEST_SKIP() << "the zip is packed on Linux";
  for (const char* tool : {"/usr/bin/zip", "/usr/bin/unzip"}) {
    if (!std::filesystem::exists(tool)) {
      GTEST_SKIP() << tool << " is missing (make windows installs zip)";
    }
  }
  temp_dir dir;
  std::filesystem::create_directories(dir / "build");
  testing::write_file(dir / "build/vornal.exe", "MZ");
  testing::process_result packed = testing::run_process(
      {"/bin/sh", VORNAL_SOURCE_DIR "/tools/windows_zip.sh", dir / "build", dir / "v.zip"}, "");
  ASSERT_EQ(packed.exit_code, 0) << packed.output;
  testing::process_result listed =
      testing::run_process({"/usr/bin/unzip", "-Z1", dir / "v.zip"}, "");
  ASSERT_EQ(listed.exit_code, 0) << listed.output;
  std::set<std::string> entries;
  std::istringstream lines(listed.output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.ends_with("/")) entries.insert(line);
  }
  std::set<std::string> expected = {"vornal/vornal.exe", "vornal/OLVASSEL.txt",
                                    "vornal/examples/iskola-valaszok.txt"};
  for (const auto& entry :
       std::filesystem::directory_iterator(VORNAL_SOURCE_DIR "/examples/iskola")) {
    expected.insert("vornal/examples/iskola/" + entry.path().filename().string());
  }
  EXPECT_EQ(entries, expected);
  // The README's Windows part names them as Windows writes them.
  std::string readme = read_file(VORNAL_SOURCE_DIR "/README.md");
  std::string windows = readme.substr(0, readme.find("\n## Linuxon"));
  for (const char* named : {"`vornal.exe`", "`OLVASSEL.txt`", "`examples\\iskola`",
                            "`examples\\iskola-valaszok.txt`", "`vornal-windows-x64.zip`",
                            "`dist/vornal-windows-x64.zip`", "`make windows`"}) {
    EXPECT_NE(windows.find(named), std::string::npos) << named;
  }
  // Notepad's form: a byte-order mark and CR LF line ends.
  testing::process_result olvassel =
      testing::run_process({"/usr/bin/unzip", "-p", dir / "v.zip", "vornal/OLVASSEL.txt"}, "");
  EXPECT_TRUE(olvassel.output.starts_with("\xEF\xBB\xBFVORNAL")) << olvassel.output.substr(0, 20);
  EXPECT_NE(olvassel.output.find("\r\n"), std::string::npos);
  EXPECT_EQ(olvassel.output.find_first_of('\n'), olvassel.output.find("\r\n") + 1);
}

}  // namespace
}  // namespace vornal
