/*
 * Checks which findings count as stopping the load, and that the warning rules label their
 * findings with the right servers. One table with several faults, and an earlier copy of it whose
 * name differs only in case, feed the rules; the wording of the warnings is not compared.
 */
#include "script/finding.h"

#include <gtest/gtest.h>

#include "script/names.h"
#include "script/setup.h"
#include "script/table.h"

namespace vornal {
namespace {

TEST(Finding, OnlyARefusalOfTheUsersMariadbStopsTheLoad) {
  const struct {
    refused_by refuses;
    bool stops;
  } cases[] = {
      {refused_by::none, false},
      {refused_by::mariadb, true},
      {refused_by::xampp, true},
      {refused_by::mysql8, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stops_load({"x", c.refuses}), c.stops) << static_cast<int>(c.refuses);
  }
}

// The rules say which servers refuse what they warn of; the console counts
// the refusals by that alone, whatever the words.
TEST(Finding, EachRuleNamesTheServersThatRefuse) {
  converted_table table;
  table.name = "t";
  table.mezok = {"az", "nap"};
  table.tipus = {int_type(1), plain_type(type_kind::DATE)};
  // One entry per field: nothing for `az`, one zero date for `nap` with the first such value.
  table.zero_dates = {{}, {1, "0000.00.00"}};
  table.overlong_records = 1;
  table.first_overlong_line = 2;
  // Just over the limit, so that the packet rule has something to report.
  table.longest_statement = xampp_packet_limit + 10;
  converted_table earlier = table;
  earlier.name = "T";
  const struct {
    const char* name;
    std::vector<finding> found;
    refused_by refuses;
  } cases[] = {
      {"a zero date", zero_date_warnings(table), refused_by::mysql8},
      {"extra values", overlong_warnings(table), refused_by::none},
      {"a statement over XAMPP's packet", packet_warnings(table), refused_by::xampp},
      {"a misfit", misfit_warnings(table, {{}, {1, "x"}}), refused_by::mariadb},
      {"the database test", database_warnings("test"), refused_by::xampp},
      {"the database mysql", database_warnings("mysql"), refused_by::mariadb},
      {"a name that differs in case", name_warnings("t", {"az"}, {earlier}), refused_by::xampp},
      {"an empty field name", name_warnings("t", {""}, {}), refused_by::mariadb},
  };
  for (const auto& c : cases) {
    // Exactly one finding is expected, and this must come before `found[0]`, which an empty list
    // does not have.
    ASSERT_EQ(c.found.size(), 1u) << c.name;
    EXPECT_EQ(c.found[0].refuses, c.refuses) << c.name;
  }
}

}  // namespace
}  // namespace vornal
