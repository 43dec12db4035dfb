// The session README.md shows, as a user types or pipes it: its answers are
// the example's answer file, that file piped to the built program writes the
// expected script, and every line the README shows the tool printing, the
// tool prints, in that order.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace vornal {
namespace {

using testing::read_file;
using testing::temp_dir;

// The session's lines in README.md: the indented block after the heading
// "## A session", up to the first line that is not indented; without their
// indent of four spaces.
std::vector<std::string> readme_session() {
  std::istringstream readme(read_file(VORNAL_SOURCE_DIR "/README.md"));
  std::vector<std::string> session;
  std::string line;
  bool in_section = false;
  while (std::getline(readme, line)) {
    if (line.starts_with("## ")) {
      if (in_section) break;
      in_section = line == "## A session";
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

const std::string open_mark = "«";
const std::string close_mark = "»";

TEST(ReadmeSession, AnswerFileGivesTheExpectedScript) {
  std::vector<std::string> session = readme_session();
  ASSERT_GT(session.size(), 10u) << "no session under \"## A session\" in README.md";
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
  std::filesystem::create_directories(dir / "examples/iskola");
  for (const auto& entry :
       std::filesystem::directory_iterator(VORNAL_SOURCE_DIR "/examples/iskola")) {
    std::filesystem::create_symlink(entry.path(),
                                    dir / ("examples/iskola/" + entry.path().filename().string()));
  }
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

}  // namespace
}  // namespace vornal
