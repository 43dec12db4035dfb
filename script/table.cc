/*
 * Turns one source file into a table: its fields and column types, its SQL, and the warnings about
 * it. analyse_table reads the file once, in parts, and fills a converted_table; write_table_block
 * reads it a second time to write the rows, and stores in the same table what only the writing can
 * tell. The generated key and the fitting of the row size change names and types, so they belong
 * between the two. The packet, record size and zero date warnings rest on what the writing stored,
 * while those on encoding, quoted names and surplus values need the analysis alone.
 */
#include "script/table.h"

#include <algorithm>
#include <memory>

#include "source/reader.h"

namespace vornal {

namespace {

// At four bytes a character and two for the length, 16383 characters count 65534 bytes, just
// within the row limit below; one character more would count 65538.
constexpr size_t longest_varchar = 16383;
constexpr size_t row_size_limit = 65535;

// Bytes a column takes in MariaDB's row size count; generous for the
// fixed-size types so the row is never underestimated.
size_t row_bytes(const column_type& type) {
  switch (type.kind) {
    // utf8mb4 takes up to four bytes a character, and the length two more: VARCHAR(255) counts
    // 1022.
    case type_kind::VARCHAR: return 4 * type.length + 2;
    case type_kind::TEXT:
    case type_kind::MEDIUMTEXT:
    case type_kind::LONGTEXT: return 12;  // a pointer
    case type_kind::FLOAT:
    case type_kind::DOUBLE:
    case type_kind::DECIMAL: return 32;
    default: return 8;
  }
}

}  // namespace

namespace {

// The column types of one part of a source file, and its records with more
// values than fields. On cache lines of its own: the parts of a file are
// analysed by different threads at once.
struct alignas(64) part_analysis : table_visitor {
  // Sets everything back, so a visitor that has already been used starts again from nothing.
  void header(const std::vector<std::string_view>& mezok) override {
    fields = mezok.size();
    inference = type_inference(fields);
    overlong_records = 0;
    first_overlong_line = 0;
  }
  void record(const std::vector<std::string_view>& values, size_t line) override {
    inference.observe(values);
    // Only the values beyond the last field are looked at. Empty ones are passed over, so
    // separators at the end of a line do no harm: with 3 fields, "a,b,c,," is in order and
    // "a,b,c,,x" is overlong.
    for (size_t i = fields; i < values.size(); ++i) {
      if (values[i].empty()) continue;
      // The old count is compared, so the line is kept for the first such record only. The break
      // then counts a record once, however many values it has too many.
      if (overlong_records++ == 0) first_overlong_line = line;
      break;
    }
  }
  size_t fields = 0;
  // Made for no fields until the header tells how many there are.
  type_inference inference{0};
  size_t overlong_records = 0;
  size_t first_overlong_line = 0;
};

// Collects the header and the column types of a source file, from its
// parts.
class table_analysis : public parted_visitor {
 public:
  void header(const std::vector<std::string_view>& mezok) override {
    whole.header(mezok);
    // The views do not own their text, so the names are copied into strings that outlive the
    // reading.
    mezok_.assign(mezok.begin(), mezok.end());
  }
  table_visitor& part_visitor(size_t slot) override {
    // Made once per slot, and never moved: other threads may be at work on
    // the other slots' visitors.
    if (parts_.size() <= slot) parts_.resize(slot + 1);
    if (!parts_[slot]) parts_[slot] = std::make_unique<part_analysis>();
    return *parts_[slot];
  }
  // Adds one part to the whole. Parts must be merged in the order of the file, or the first
  // overlong line would not be the first.
  void merge(size_t slot, size_t lines_before, size_t) override {
    const part_analysis& part = *parts_[slot];
    whole.inference.merge(part.inference);
    if (part.overlong_records > 0 && whole.overlong_records == 0) {
      whole.first_overlong_line = lines_before + part.first_overlong_line;
    }
    whole.overlong_records += part.overlong_records;
  }
  void separated_by(char separator) override { this->separator = separator; }
  void quoted_as_excel(bool read) override { excel_quotes = read; }
  std::vector<std::string>& mezok() { return mezok_; }

  part_analysis whole;  // the parts merged
  char separator = '\t';
  bool excel_quotes = false;

 private:
  std::vector<std::string> mezok_;
  // Pointers, so that growing the vector moves these and leaves each analysis at its address.
  std::vector<std::unique_ptr<part_analysis>> parts_;
};

}  // namespace

// The first match counts. A field that is not there gives the number of fields, so the caller must
// compare before using it as an index.
size_t field_position(const converted_table& table, const std::string& field) {
  return static_cast<size_t>(std::find(table.mezok.begin(), table.mezok.end(), field) -
                             table.mezok.begin());
}

// Cuts at the first point, unlike table_answer, which takes off only the ending:
// "osztaly.2024.txt" gives "osztaly".
std::string table_name_of(const std::string& file_name) {
  return file_name.substr(0, file_name.find('.'));
}

bool read_source(const table_source& source, parted_visitor& visitor, std::string* err) {
  return visit_table_parts(source.path, source.encoding, visitor, source.reading, err,
                           &source.fingerprint);
}

bool read_source(const table_source& source, table_visitor& visitor, std::string* err) {
  return visit_source_table(source.path, source.encoding, visitor, err, &source.fingerprint,
                            source.reading.unquote, source.reading.first_line_data);
}

// False has two causes, a file that cannot be fingerprinted now and one that differs from the
// fingerprint stored in `source`; *err tells which.
bool source_unchanged(const table_source& source, std::string* err) {
  file_fingerprint now;
  if (!fingerprint_file(source.path, &now, err)) return false;
  if (now == source.fingerprint) return true;
  *err = changed_file_message(source.path);
  return false;
}

// Everything is gathered in local objects first, so *table is not touched when the reading fails.
bool analyse_table(const std::string& hely, const std::string& file,
                   converted_table* table, std::string* err, bool unquote,
                   bool first_line_data) {
  table_analysis analysis;
  table_source source;
  source.path = hely + file;
  source.reading = default_reading();
  // The two arguments replace whatever the default reading says of them; its other settings stay.
  source.reading.unquote = unquote;
  source.reading.first_line_data = first_line_data;
  encoding_override overridden;
  if (!read_detected_table(source.path, &source.encoding, analysis, source.reading, err,
                           &overridden, &source.fingerprint)) {
    return false;
  }
  // Moved only now, since the reading has filled in the encoding and the fingerprint that the
  // second reading needs.
  table->source = std::move(source);
  table->separator = analysis.separator;
  table->excel_quotes = analysis.excel_quotes;
  table->overridden = overridden;
  table->file = file;
  table->name = table_name_of(file);
  table->mezok = std::move(analysis.mezok());
  table->tipus = analysis.whole.inference.result();
  table->records = analysis.whole.inference.records();
  table->overlong_records = analysis.whole.overlong_records;
  table->first_overlong_line = analysis.whole.first_overlong_line;
  // Emptied because the loop below appends: a table analysed again would otherwise keep its old
  // counts in front.
  table->null_values.clear();
  const std::vector<column_stats>& columns = analysis.whole.inference.columns();
  for (size_t i = 0; i < columns.size(); ++i) {
    // The count is taken with the inferred type, before the next step may replace it.
    table->null_values.push_back(null_count(columns[i], table->tipus[i]));
    // The longest value decides, in bytes: a text column with one beyond what a MEDIUMTEXT holds
    // becomes LONGTEXT.
    if (is_text(table->tipus[i].kind) && columns[i].most_bytes > longest_mediumtext) {
      table->tipus[i] = plain_type(type_kind::LONGTEXT);
    }
  }
  return true;
}

// Without records there are no types to hold the names against, and when the first line is already
// read as data there is no header to doubt.
bool header_looks_like_record(const converted_table& table) {
  return !table.source.reading.first_line_data && table.records > 0 &&
         looks_like_record(table.mezok, table.tipus);
}

void add_generated_key(converted_table* table, const std::string& nev) {
  // One more than the number of records, so there is room for a further key: 9 records give 10,
  // two digits. Up to nine digits fit a 32-bit INT; ten may not, so from there on it is a BIGINT.
  size_t digits = std::to_string(table->records + 1).size();
  column_type key = digits < 10 ? int_type(digits) : bigint_type(digits);
  // Tells the writer and the warnings that the first field is not in the source. The offset is
  // set, not raised, so a table can take one key only. Names, types and null counts all grow at
  // the front to keep their positions alike.
  table->source.key_offset = 1;
  table->mezok.insert(table->mezok.begin(), nev);
  table->tipus.insert(table->tipus.begin(), key);
  table->null_values.insert(table->null_values.begin(), 0);
}

// Shrinks the columns until the row keeps two limits, first MariaDB's row size and then that of
// the InnoDB page. Columns are only ever turned from VARCHAR into a text type, the longest first,
// so that few are changed.
void fit_row_size(std::vector<column_type>* tipus) {
  for (column_type& type : *tipus) {
    // A longer VARCHAR may need 65536 bytes, one more than a TEXT holds, hence MEDIUMTEXT. Those
    // left here fit a TEXT, which the loops below rely on.
    if (type.kind == type_kind::VARCHAR && type.length > longest_varchar) {
      type = plain_type(type_kind::MEDIUMTEXT);
    }
  }
  for (;;) {
    // One bit per column for NULL, rounded up to bytes. Two VARCHAR(16383) count 1 + 2 * 65534 =
    // 131069; with the first as TEXT it is 65547, still too much, and with both it is 25.
    size_t total = (tipus->size() + 7) / 8;
    for (const column_type& type : *tipus) total += row_bytes(type);
    if (total <= row_size_limit) break;
    column_type* longest = nullptr;
    for (column_type& type : *tipus) {
      // Of equally long columns the first is taken, so the result does not vary.
      if (type.kind == type_kind::VARCHAR &&
          (longest == nullptr || type.length > longest->length)) {
        longest = &type;
      }
    }
    // No VARCHAR is left to change, and without this the loop would not end.
    if (longest == nullptr) break;
    *longest = plain_type(type_kind::TEXT);
  }
  // A VARCHAR kept whole in the page gains by TEXT only when it counts
  // more than a TEXT does.
  const size_t text_bytes = in_page_bytes(plain_type(type_kind::TEXT));
  while (in_page_size(*tipus) > in_page_limit) {
    column_type* longest = nullptr;
    for (column_type& type : *tipus) {
      if (type.kind == type_kind::VARCHAR && in_page_bytes(type) > text_bytes &&
          (longest == nullptr || type.length > longest->length)) {
        longest = &type;
      }
    }
    // The row may still be too large for the page here; row_size_warnings measures it again and
    // tells the user.
    if (longest == nullptr) return;
    *longest = plain_type(type_kind::TEXT);
  }
}

// Writes CREATE TABLE and then the rows. When the second reading fails, the statements written so
// far are already in the script, and the table's counts and *misfits are not set.
bool write_table_block(script_file& fki, converted_table& table, std::vector<misfit>* misfits,
                       std::string* err) {
  fki.write_line("CREATE TABLE " + quote_identifier(table.name) + " (");
  for (size_t i = 0; i < table.mezok.size(); ++i) {
    std::string line = quote_identifier(table.mezok[i]) + " " + type_text(table.tipus[i]);
    if (is_text(table.tipus[i].kind)) {
      line += " COLLATE utf8mb4_hungarian_ci DEFAULT NULL";
    }
    // SQL allows no comma after the last column.
    if (i + 1 < table.mezok.size()) line += ',';
    fki.write_line(line);
  }
  fki.write_line(") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;");
  insert_writer rows(fki, table.tipus, insert_line(table.name, table.mezok),
                     table.source.key_offset);
  // A table without records gets its CREATE TABLE but no INSERT, and its file is not opened again.
  if (table.records > 0) {
    if (!read_source(table.source, rows, err)) return false;
    // Must come before the counts below are taken, as it ends the writing of the rows.
    rows.finish();
  }
  *misfits = rows.misfits();
  table.zero_dates = rows.zero_dates();
  table.oversized_rows = rows.oversized_rows();
  table.first_oversized_line = rows.first_oversized_line();
  table.first_oversized_bytes = rows.first_oversized_bytes();
  table.longest_statement = rows.longest_statement();
  // An empty table has no order to speak of, so it counts as not ascending.
  table.first_field_ascending = table.records > 0 && rows.first_field_ascending();
  return true;
}

std::string field_list(const std::vector<std::string>& mezok) {
  std::string list;
  for (size_t i = 0; i < mezok.size(); ++i) {
    if (i > 0) list += ',';
    list += mezok[i];
  }
  return list;
}

std::vector<finding> encoding_warnings(const converted_table& table) {
  const encoding_override& put_aside = table.overridden;
  // No detected name means that the recognised encoding was not overridden.
  if (put_aside.detected.empty()) return {};
  std::string start = "a(z) " + table.file + " kódolását a felismerő " + put_aside.detected +
                      " kódolásúnak vélte, de ";
  // An encoding that is not known gives no letters to compare, so this text does without the list
  // of examples.
  if (put_aside.unknown) {
    return {{start + "ezt a kódolást nem ismerem; a szöveg " + table.source.encoding +
             " kódolásban értelmes, ezért abban olvastam be."}};
  }
  std::string letters;
  for (const auto& [detected, taken] : put_aside.letters) {
    letters += (letters.empty() ? "" : ", ") + detected + " helyett " + taken;
  }
  return {{start + "a szöveg " + table.source.encoding + " kódolásban értelmes (" + letters +
           "), ezért abban olvastam be."}};
}

// `bytes` must include the line end, or the subtraction wraps around.
bool fits_packet(size_t bytes, size_t limit) {
  // phpMyAdmin's import sends the statement with its ";" and without its
  // last line end (the mariadb client without both), after a command byte;
  // the server takes a packet shorter than its limit.
  size_t sent = bytes - script_file::line_end().size();
  // One byte for the command, and one because the packet must be shorter than the limit. With a
  // limit of 1048576 and "\n" as line end, a statement of 1048575 bytes still fits and one of
  // 1048576 does not.
  return sent + 2 <= limit;
}

std::vector<finding> packet_warnings(const converted_table& table) {
  // Zero means that no INSERT was written; it is tested first because fits_packet would wrap
  // around on it.
  if (table.longest_statement == 0 || fits_packet(table.longest_statement, xampp_packet_limit)) {
    return {};
  }
  // The smaller limit has been passed by now. The larger one decides whether only XAMPP's setting
  // stops the import or MariaDB's default does too, and one finding is given, not both.
  if (fits_packet(table.longest_statement, default_packet_limit)) {
    return {{"a(z) " + quote_identifier(table.name) + " tábla egy INSERT utasítása " +
                 std::to_string(table.longest_statement) +
                 " bájt, ezért az XAMPP-ban (max_allowed_packet=1M) a betöltés megáll (a "
                 "phpMyAdmin-ban #1153-as, a mariadb klienssel „Server has gone away” hibával); "
                 "betöltés előtt írja át a "
                 "C:\\xampp\\mysql\\bin\\my.ini állomány [mysqld] szakaszában a sort így: "
                 "max_allowed_packet=16M, majd indítsa újra a MySQL-t az XAMPP vezérlőpultján.",
             refused_by::xampp}};
  }
  return {{"a(z) " + quote_identifier(table.name) + " tábla egy INSERT utasítása " +
               std::to_string(table.longest_statement) +
               " bájt, hosszabb a MariaDB alapértelmezett max_allowed_packet értékénél "
               "(16 MiB), így a MariaDB nem fogadja el; betöltés előtt növelje a szerveren és a "
               "kliensen is (például: mariadb --max-allowed-packet=1G).",
           refused_by::mariadb}};
}

std::vector<finding> row_size_warnings(const converted_table& table) {
  // Measured from the types, so it holds for any record. It comes first because a table that
  // cannot be created makes the count of single records pointless.
  size_t bytes = in_page_size(table.tipus);
  if (bytes > in_page_limit) {
    return {{"a(z) " + quote_identifier(table.name) + " tábla egy sora az InnoDB lapján " +
                 std::to_string(bytes) +
                 " bájtot foglalhat (minden TEXT mező 21 bájtot), "
                 "az InnoDB legfeljebb 8125 bájtot enged meg, így a MariaDB nem fogadja el a "
                 "táblát; ossza el a mezőket több tábla között.",
             refused_by::mariadb}};
  }
  if (table.oversized_rows == 0) return {};
  return {{"a(z) " + quote_identifier(table.name) + " tábla " +
               std::to_string(table.oversized_rows) +
               " rekordja nem fér el az InnoDB lapján (az első: " +
               std::to_string(table.first_oversized_line) + ". sor, " +
               std::to_string(table.first_oversized_bytes) +
               " bájt, a 40 bájtnál hosszabb szövegek mezőnként 22 bájtot foglalnak), az InnoDB "
               "legfeljebb 8125 bájtot enged meg, így a MariaDB nem fogadja el a rekordot; ossza "
               "el a mezőket több tábla között.",
           refused_by::mariadb}};
}

std::vector<finding> zero_date_warnings(const converted_table& table) {
  std::vector<finding> warnings;
  // Both lists go by column position. The zero dates are collected while the rows are written, so
  // before that there is nothing to report.
  for (size_t i = 0; i < table.zero_dates.size() && i < table.mezok.size(); ++i) {
    const misfit& zero = table.zero_dates[i];
    if (zero.count == 0) continue;
    warnings.push_back(
        {"a(z) " + quote_identifier(table.mezok[i]) + " mező " + std::to_string(zero.count) +
             " dátumában nulla a hónap vagy a nap (az első: " + quote_text(zero.first) +
             "): a MariaDB elfogadja, de a MySQL 8 alapbeállítása (NO_ZERO_DATE, "
             "NO_ZERO_IN_DATE) nem.",
         refused_by::mysql8});
  }
  return warnings;
}

std::vector<finding> quoted_name_warnings(const converted_table& table) {
  // The source's own names: a generated key comes from the user.
  size_t first = table.source.key_offset;
  // Without the second test a table with no field of its own would pass through the loop below
  // unchecked and be warned of.
  if (table.source.reading.unquote || table.mezok.size() <= first) return {};
  for (size_t i = first; i < table.mezok.size(); ++i) {
    const std::string& name = table.mezok[i];
    // A name that is a single quotation mark would be its own first and last character, hence the
    // length. One name without quotes is enough to drop the warning.
    if (name.size() < 2 || name.front() != '"' || name.back() != '"') return {};
  }
  return {{"a(z) " + quote_identifier(table.name) +
               " tábla minden mezőneve idézőjelek között áll: az idézőjelek a mezőnevek és az "
               "idézőjeles értékek részei maradnak (a --idezojelek kapcsolóval indítva a program "
               "elhagyja őket).",
           refused_by::none}};
}

std::vector<finding> overlong_warnings(const converted_table& table) {
  // The count comes from analyse_table, and leaves out records whose surplus values are all empty.
  if (table.overlong_records == 0) return {};
  return {{"a(z) " + quote_identifier(table.name) + " tábla " +
               std::to_string(table.overlong_records) +
               " rekordjában több érték van, mint ahány mezőnév (az első: " +
               std::to_string(table.first_overlong_line) +
               ". sor); a fölös értékek nem kerülnek a szkriptbe.",
           refused_by::none}};
}

// `misfits` must come from write_table_block for this same table: its positions are used as
// indexes into the fields and types, a generated key included.
std::vector<finding> misfit_warnings(const converted_table& table,
                                     const std::vector<misfit>& misfits) {
  std::vector<finding> warnings;
  for (size_t i = 0; i < misfits.size(); ++i) {
    if (misfits[i].count == 0) continue;
    warnings.push_back(
        {"a(z) " + quote_identifier(table.mezok[i]) + " mező " + std::to_string(misfits[i].count) +
             " értéke nem illik a(z) " + type_text(table.tipus[i]) + " típushoz (az első: " +
             quote_text(misfits[i].first) + "), a MariaDB nem fogadja el a szkriptet.",
         refused_by::mariadb});
  }
  return warnings;
}

}  // namespace vornal
