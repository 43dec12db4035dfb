/*
 * Checks how column types are fitted to the row limits, what the analysis of a source file counts,
 * and the exact wording of the warnings printed for a table. The FitRowSize tests pass bare type
 * lists to fit_row_size, which changes them in place. The TableWarnings tests fill just the
 * converted_table fields a warning reads, mostly checking first that a harmless table gives no
 * warning. The AnalyseTable tests write a real file into a temporary folder and read it back.
 * Expected messages are whole Hungarian sentences, so any change of wording in the program has to
 * be made here too.
 */
#include "script/table.h"

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace vornal {
namespace {

// Sizes assume up to four bytes a character. VARCHAR(20000) is over 16383 characters and becomes
// MEDIUMTEXT regardless of the rest of the row. VARCHAR(16383) alone may take 16383 * 4 = 65,532
// bytes, so next to VARCHAR(9000) the row passes 65,535 and the longest one becomes TEXT. The
// remaining 9000 and 100 characters need about 36,400 bytes, so they stay.
TEST(FitRowSize, LongTextColumnsBecomeTextTypes) {
  std::vector<column_type> tipus = {int_type(3),
                                    varchar_type(20000),
                                    varchar_type(16383),
                                    varchar_type(9000),
                                    varchar_type(100)};
  fit_row_size(&tipus);
  EXPECT_EQ(type_text(tipus[1]), "MEDIUMTEXT");
  EXPECT_EQ(type_text(tipus[2]), "TEXT");
  EXPECT_EQ(tipus[2].kind, type_kind::TEXT);
  EXPECT_EQ(type_text(tipus[3]), "VARCHAR(9000)");
  EXPECT_EQ(type_text(tipus[4]), "VARCHAR(100)");

  // Two columns need about 2 * 32,000 = 64,000 bytes, just under 65,535, so nothing may change.
  std::vector<column_type> fits = {varchar_type(8000),
                                   varchar_type(8000)};
  fit_row_size(&fits);
  EXPECT_EQ(type_text(fits[0]), "VARCHAR(8000)");
  EXPECT_EQ(type_text(fits[1]), "VARCHAR(8000)");

  // A third column brings the row to about 96,000 bytes. Among equally long columns the first is
  // converted, and the loop must stop there, since the other two fit again.
  std::vector<column_type> three(3, varchar_type(8000));
  fit_row_size(&three);
  EXPECT_EQ(type_text(three[0]), "TEXT");
  EXPECT_EQ(type_text(three[1]), "VARCHAR(8000)");
  EXPECT_EQ(type_text(three[2]), "VARCHAR(8000)");
}

// A VARCHAR(63) counts 63 * 4 + 1 = 253 bytes in the page, so 32 of them take 8096 of the 8125
// allowed and leave 29 for what the row itself needs.
TEST(FitRowSize, WhatInnoDBKeepsInItsPage) {
  // 32 VARCHAR(63) columns fill InnoDB's page to its limit; with a 33rd the
  // longest short VARCHARs go off the page until the rest fits: two of them.
  std::vector<column_type> fits(32, varchar_type(63));
  fit_row_size(&fits);
  EXPECT_EQ(fits, std::vector<column_type>(32, varchar_type(63)));

  // The fields count 32 * 253 + 249 = 8345 bytes. Each change to TEXT saves 253 - 21 = 232: after
  // one, 8113 bytes plus the row's own are still over 8125; after two, 7881 leave room enough. The
  // column of 62 characters is not the longest, and among equals the earliest go first, so columns
  // 0 and 1 are the ones changed.
  std::vector<column_type> over(33, varchar_type(63));
  over[5] = varchar_type(62);
  fit_row_size(&over);
  EXPECT_EQ(over[0], plain_type(type_kind::TEXT));
  EXPECT_EQ(over[1], plain_type(type_kind::TEXT));
  for (size_t i = 2; i < over.size(); ++i) EXPECT_EQ(over[i].kind, type_kind::VARCHAR) << i;

  // Longer VARCHARs are kept off the page already: any number of them fit.
  std::vector<column_type> long_ones(197, varchar_type(64));
  fit_row_size(&long_ones);
  EXPECT_EQ(long_ones, std::vector<column_type>(197, varchar_type(64)));
}

TEST(FitRowSize, AShortVarcharNeverBecomesText) {
  // VARCHAR(5) counts 21 bytes, as TEXT does: nothing is gained, and the
  // row is still over the limit.
  std::vector<column_type> tipus(400, varchar_type(5));
  fit_row_size(&tipus);
  EXPECT_EQ(tipus, std::vector<column_type>(400, varchar_type(5)));

  // 450 columns of 100 characters: as TEXT or as long VARCHARs, each counts
  // 21 bytes, and the row is still over.
  std::vector<column_type> wide(450, varchar_type(100));
  fit_row_size(&wide);
  EXPECT_GT(in_page_size(wide), in_page_limit);
}

TEST(TableWarnings, ARowInnoDBCannotKeepInItsPage) {
  converted_table table;
  table.name = "szeles";
  // 383 is the most TEXT fields that pass. With the 384th the fields count 384 * 21 = 8064 bytes,
  // and the 72 bytes counted besides them give the 8136 of the message.
  table.tipus = std::vector<column_type>(383, plain_type(type_kind::TEXT));
  EXPECT_EQ(texts(row_size_warnings(table)), std::vector<std::string>{});
  table.tipus.push_back(plain_type(type_kind::TEXT));
  EXPECT_EQ(texts(row_size_warnings(table)),
            std::vector<std::string>{
                "a(z) `szeles` tábla egy sora az InnoDB lapján 8136 bájtot foglalhat (minden "
                "TEXT mező 21 bájtot), az InnoDB legfeljebb 8125 bájtot enged meg, így a "
                "MariaDB nem fogadja el a táblát; ossza el a mezőket több tábla között."});
  // Back at 383 fields the table itself is accepted, which lets the second warning through: the
  // one about single records, taken from the counts the analysis stored.
  table.tipus.pop_back();
  table.oversized_rows = 2;
  table.first_oversized_line = 3;
  table.first_oversized_bytes = 8144;
  EXPECT_EQ(texts(row_size_warnings(table)),
            std::vector<std::string>{
                "a(z) `szeles` tábla 2 rekordja nem fér el az InnoDB lapján (az első: 3. sor, "
                "8144 bájt, a 40 bájtnál hosszabb szövegek mezőnként 22 bájtot foglalnak), az "
                "InnoDB legfeljebb 8125 bájtot enged meg, így a MariaDB nem fogadja el a "
                "rekordot; ossza el a mezőket több tábla között."});
}

TEST(TableWarnings, ZeroDatesForMySQL) {
  converted_table table;
  table.name = "t";
  table.mezok = {"az", "nap"};
  table.tipus = {int_type(1), plain_type(type_kind::DATE)};
  // One entry per field, in the order of `mezok`. An entry with a count of zero gives no warning.
  table.zero_dates.resize(2);
  EXPECT_EQ(texts(zero_date_warnings(table)), std::vector<std::string>{});
  // The count, then the first such value; the message quotes both.
  table.zero_dates[1] = {2, "0000.00.00"};
  EXPECT_EQ(
      texts(zero_date_warnings(table)),
      std::vector<std::string>{"a(z) `nap` mező 2 dátumában nulla a hónap vagy a nap (az első: "
                               "\"0000.00.00\"): a MariaDB elfogadja, de a MySQL 8 alapbeállítása "
                               "(NO_ZERO_DATE, NO_ZERO_IN_DATE) nem."});
}

TEST(AnalyseTable, AValueOverSixteenMebibytesIsLongtext) {
  testing::temp_dir dir;
  // The first value is 16,777,216 bytes, one more than a MEDIUMTEXT holds, and the second is
  // exactly at the limit, so the pair pins both sides of the boundary.
  testing::write_file(dir / "t.txt", "a\tb\n" + std::string(longest_mediumtext + 1, 'x') +
                                         "\t" + std::string(longest_mediumtext, 'y') + "\n");
  converted_table table;
  std::string err;
  ASSERT_TRUE(analyse_table(dir.path() + "/", "t.txt", &table, &err)) << err;
  // This step turns a VARCHAR over 16383 characters into MEDIUMTEXT, so the types are compared
  // after it; it must also leave a LONGTEXT as it is.
  fit_row_size(&table.tipus);
  EXPECT_EQ(table.tipus, (std::vector<column_type>{plain_type(type_kind::LONGTEXT),
                                                   plain_type(type_kind::MEDIUMTEXT)}));
}

TEST(TableWarnings, AStatementOverXamppsOrTheDefaultPacket) {
  // The longest statement that passes, in the script's bytes: the last line
  // end is not sent, the ";" is (by phpMyAdmin), and the packet must be two
  // bytes shorter than the limit.
  size_t eol = script_file::line_end().size();
  // With a line end of one byte these are 1,048,575 and 16,777,215 bytes; with CR LF each is one
  // more, so the cases hold on either platform.
  size_t xampp = xampp_packet_limit - 2 + eol, most = default_packet_limit - 2 + eol;
  auto bytes = [](size_t size) { return std::to_string(size); };
  const std::string over_xampp =
      " bájt, ezért az XAMPP-ban (max_allowed_packet=1M) a betöltés megáll (a phpMyAdmin-ban "
      "#1153-as, a mariadb klienssel „Server has gone away” hibával); betöltés előtt írja át "
      "a C:\\xampp\\mysql\\bin\\my.ini állomány [mysqld] szakaszában a sort így: "
      "max_allowed_packet=16M, majd indítsa újra a MySQL-t az XAMPP vezérlőpultján.";
  // Each limit is tried at the last size that passes and one byte above it. From `xampp` + 1 up to
  // `most` the XAMPP warning applies; beyond that the warning about MariaDB's default takes its
  // place, so a table never gets both.
  const struct {
    size_t longest_statement;
    std::vector<std::string> warnings;
  } cases[] = {
      {xampp, {}},
      {xampp + 1, {"a(z) `t` tábla egy INSERT utasítása " + bytes(xampp + 1) + over_xampp}},
      {most, {"a(z) `t` tábla egy INSERT utasítása " + bytes(most) + over_xampp}},
      {most + 1,
       {"a(z) `t` tábla egy INSERT utasítása " + bytes(most + 1) +
        " bájt, hosszabb a MariaDB alapértelmezett max_allowed_packet értékénél (16 MiB), "
        "így a MariaDB nem fogadja el; betöltés előtt növelje a szerveren és a kliensen is "
        "(például: mariadb --max-allowed-packet=1G)."}},
  };
  for (const auto& c : cases) {
    converted_table table;
    table.name = "t";
    table.longest_statement = c.longest_statement;
    EXPECT_EQ(texts(packet_warnings(table)), c.warnings) << c.longest_statement << " bytes";
  }
}

TEST(AnalyseTable, CountsRecordsWhoseExtraValuesAreLeftOut) {
  const struct {
    const char* name;
    std::string text;
    size_t overlong;
    size_t first_line;
  } cases[] = {
      {"no extra values", "a\tb\n1\t2\n3\n", 0, 0},
      {"an empty extra value loses nothing", "a\tb\n1\t2\t\n3\t4\t\t\n", 0, 0},
      {"extra values, by file line", "a\tb\n1\t2\n\n3\t4\t5\n6\t7\t\t8\n9\t0\t1\n", 3, 4},
  };
  for (const auto& c : cases) {
    testing::temp_dir dir;
    testing::write_file(dir / "t.txt", c.text);
    converted_table table;
    std::string err;
    ASSERT_TRUE(analyse_table(dir.path() + "/", "t.txt", &table, &err)) << err;
    EXPECT_EQ(table.overlong_records, c.overlong) << c.name;
    EXPECT_EQ(table.first_overlong_line, c.first_line) << c.name;
  }
}

TEST(TableWarnings, ExtraValuesAndMisfits) {
  converted_table table;
  table.name = "adat";
  table.mezok = {"kor", "nap"};
  table.tipus = {int_type(3), plain_type(type_kind::DATE)};
  EXPECT_EQ(texts(overlong_warnings(table)), std::vector<std::string>{});
  table.overlong_records = 3;
  table.first_overlong_line = 4;
  EXPECT_EQ(texts(overlong_warnings(table)),
            std::vector<std::string>{"a(z) `adat` tábla 3 rekordjában több érték van, mint "
                                     "ahány mezőnév (az első: 4. sor); a fölös értékek nem "
                                     "kerülnek a szkriptbe."});
  // One entry per field, parallel to `mezok`, kept apart from the table because the values are
  // checked while the block is written.
  std::vector<misfit> misfits(2);
  EXPECT_EQ(texts(misfit_warnings(table, misfits)), std::vector<std::string>{});
  // The date is well formed but February has no 30th day, so it counts as a misfit of DATE, unlike
  // a zero month or day, which has its own warning.
  misfits[1] = {2, "2023.02.30"};
  EXPECT_EQ(texts(misfit_warnings(table, misfits)),
            std::vector<std::string>{"a(z) `nap` mező 2 értéke nem illik a(z) DATE típushoz "
                                     "(az első: \"2023.02.30\"), a MariaDB nem fogadja el a "
                                     "szkriptet."});
}

// The warning that names --idezojelek: every name the source gave is
// quoted; a generated key's name is the user's, not the source's.
TEST(TableWarnings, QuotedFieldNamesNameTheQuoteOption) {
  const std::string warning =
      "a(z) `tanar` tábla minden mezőneve idézőjelek között áll: az idézőjelek a mezőnevek és "
      "az idézőjeles értékek részei maradnak (a --idezojelek kapcsolóval indítva a program "
      "elhagyja őket).";
  // The check starts after `key_offset` names. A name needs two quotes to count as quoted, so a
  // single quote character, which both begins and ends with one, does not. With a generated key
  // alone there is no source name left to look at, and "all are quoted" must not hold for an empty
  // list. `unquoted` silences the warning whatever the names look like.
  const struct {
    const char* name;
    std::vector<std::string> mezok;
    bool generated_key;
    bool unquoted;
    bool warned;
  } cases[] = {
      {"every name quoted", {"\"id\"", "\"nev\""}, false, false, true},
      {"a generated key before quoted names", {"az", "\"id\"", "\"nev\""}, true, false, true},
      {"one name unquoted", {"\"id\"", "nev"}, false, false, false},
      {"a lone quote is no quoting", {"\"", "\"nev\""}, false, false, false},
      {"the quotes taken off already", {"\"id\"", "\"nev\""}, false, true, false},
      {"only a generated key", {"az"}, true, false, false},
  };
  for (const auto& c : cases) {
    converted_table table;
    table.name = "tanar";
    table.mezok = c.mezok;
    table.source.key_offset = c.generated_key ? 1 : 0;
    table.source.reading.unquote = c.unquoted;
    EXPECT_EQ(texts(quoted_name_warnings(table)),
              c.warned ? std::vector<std::string>{warning} : std::vector<std::string>{})
        << c.name;
  }
}

TEST(TableWarnings, AnEncodingPutAsideIsNamedWithWhatDecided) {
  converted_table table;
  table.file = "nevek.txt";
  table.source.encoding = "ISO-8859-16";
  // An encoding by itself is no reason to warn; the detector's differing answer in `overridden`
  // is.
  EXPECT_TRUE(encoding_warnings(table).empty());
  table.overridden.detected = "WINDOWS-1250";
  // Each pair holds a character as the detector's encoding reads it, then as the one taken does.
  // The second pair begins with a written-out backslash code, four plain characters that appear in
  // the message as they are.
  table.overridden.letters = {{"÷", "ś"}, {"\\x85", "ș"}};
  EXPECT_EQ(texts(encoding_warnings(table)),
            std::vector<std::string>{"a(z) nevek.txt kódolását a felismerő WINDOWS-1250 "
                                     "kódolásúnak vélte, de a szöveg ISO-8859-16 kódolásban "
                                     "értelmes (÷ helyett ś, \\x85 helyett ș), ezért abban "
                                     "olvastam be."});
  table.source.encoding = "WINDOWS-1250";
  // Assigning the whole struct also drops the letters of the case above. With the flag set, the
  // message says the detected encoding is unknown and gives no deciding characters.
  table.overridden = {"VISCII", true, {}};
  EXPECT_EQ(texts(encoding_warnings(table)),
            std::vector<std::string>{"a(z) nevek.txt kódolását a felismerő VISCII kódolásúnak "
                                     "vélte, de ezt a kódolást nem ismerem; a szöveg "
                                     "WINDOWS-1250 kódolásban értelmes, ezért abban olvastam "
                                     "be."});
}

}  // namespace
}  // namespace vornal
