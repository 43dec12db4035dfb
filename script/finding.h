// A finding: what a rule has to say of the script before it is imported,
// and whether it foretells that a server will refuse the script as it is.
// The rules return findings; the console prints and counts them and
// decides nothing by their words.
#ifndef VORNAL_SCRIPT_FINDING_H
#define VORNAL_SCRIPT_FINDING_H

#include <string>
#include <vector>

namespace vornal {

// The servers that will refuse the script as a finding says.
enum class refused_by {
  none,     // every server takes the script: a note for the user
  mariadb,  // every MariaDB server, XAMPP's among them
  xampp,    // MariaDB as XAMPP sets it up (1 MiB packets, Windows' names)
  mysql8,   // MySQL 8 as it is set up by default; MariaDB takes it
};

// One warning of a rule: its text without the " Figyelem: " in front, and
// the servers that refuse the script because of what it says.
struct finding {
  std::string text;
  refused_by refuses = refused_by::none;
  bool operator==(const finding&) const = default;
};

// Whether the finding foretells that the script will not load on the
// MariaDB the users have: every MariaDB, or XAMPP's.
bool stops_load(const finding& f);

// The texts of `findings`, in order.
std::vector<std::string> texts(const std::vector<finding>& findings);

}  // namespace vornal

#endif  // VORNAL_SCRIPT_FINDING_H
