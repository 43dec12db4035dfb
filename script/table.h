// One table of the script: what is known of it once its source file is
// read, its block of CREATE TABLE and INSERT statements, and what the
// console is told of it.
#ifndef VORNAL_SCRIPT_TABLE_H
#define VORNAL_SCRIPT_TABLE_H

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "script/finding.h"
#include "script/inserts.h"
#include "script/values.h"
#include "script/writer.h"
#include "source/encoding.h"
#include "source/raw_file.h"
#include "source/reader.h"
#include "source/types.h"

namespace vornal {

// Where a table's rows come from, and how they are read: every reading of
// the pass after the analysis goes through it, and must see the bytes the
// analysis saw.
struct table_source {
  std::string path;      // the folder and the file's name
  std::string encoding;  // the encoding the file was read in
  // How the analysis read it: names and values in double quotes without
  // them (vornal --idezojelek), the first line a record (no header line).
  reading_options reading;
  file_fingerprint fingerprint;  // what the analysis read of the file
  // How many fields of the script come before the file's own: 1 where a
  // generated key is the first field, else 0.
  size_t key_offset = 0;
};

// Reads the source again as the analysis read it, in parts on the threads
// of its reading options. False with the reader's message, or with
// `changed_file_message` when the file's bytes are not those of the analysis.
bool read_source(const table_source& source, parted_visitor& visitor, std::string* err);

// The same on one thread, for a visitor of the whole table.
bool read_source(const table_source& source, table_visitor& visitor, std::string* err);

// Whether the file still holds the bytes the analysis read: false with
// `changed_file_message`, or the message of a file that cannot be read.
bool source_unchanged(const table_source& source, std::string* err);

// A table of the pass, from its source file to its relationships.
struct converted_table {
  std::string file;                // the source file's name, e.g. "tanulo.txt"
  std::string name;                // the table's name in the script
  table_source source;             // every reading of the file goes through it
  // What separates the values: '\t', ';' or ',' (see line_source::separator).
  char separator = '\t';
  // A value or a name was read from Excel's quotes (see excel_unquote).
  bool excel_quotes = false;
  // The detector's answer where the file was read in another encoding
  // (`source.encoding`), and the characters that decided.
  encoding_override overridden;
  std::vector<std::string> mezok;  // field names, a generated key first
  std::vector<column_type> tipus;  // parallel to `mezok`
  size_t records = 0;
  size_t longest_statement = 0;  // bytes of its longest INSERT statement
  // The first field is INT or BIGINT with numbers that only grow (see
  // insert_writer): it holds no key twice.
  bool first_field_ascending = false;
  // Per field, how many values are NULL.
  std::vector<size_t> null_values;
  // Per field of kind DATE, the values with a zero month or day
  // (0000.00.00, 2024.00.10): MariaDB takes them, MySQL 8 does not.
  std::vector<misfit> zero_dates;
  // Records with more non-empty values than there are field names: how
  // many, and the line of the first. Their extra values are not written.
  size_t overlong_records = 0;
  size_t first_overlong_line = 0;
  // Records whose row InnoDB cannot keep in its page even with its long
  // texts off the page: how many, the line of the first and its bytes.
  size_t oversized_rows = 0;
  size_t first_oversized_line = 0;
  size_t first_oversized_bytes = 0;
  std::vector<std::string> primary_key;  // empty when it has none
  std::set<std::string> index_names;     // keys added by relationships
  std::set<std::string> indexed_fields;  // the fields those keys are on
};

// The position of the first field named `field`, or the field count when
// there is none.
size_t field_position(const converted_table& table, const std::string& field);

// The most characters of a name MariaDB takes (a table, field, constraint
// or index name).
inline constexpr size_t longest_name = 64;

// The table name of a source file: its name up to the first ".".
std::string table_name_of(const std::string& file_name);

// Reads the source file `hely` + `file`, detecting its encoding, and fills
// `*table` with its name, fields, types, counts and fingerprint; with
// `unquote`, names and values in double quotes lose them (see
// unquote_value); with `first_line_data`, the first line is a record
// (reading_options::first_line_data). False with the message of the reader
// when the file cannot be read or decoded, is not text, or changed between
// the readings.
bool analyse_table(const std::string& hely, const std::string& file,
                   converted_table* table, std::string* err, bool unquote = false,
                   bool first_line_data = false);

// Whether the table's first line looks like a record rather than field
// names: a field name has the form of the values below it, where they are
// numbers or dates (see looks_like_record).
bool header_looks_like_record(const converted_table& table);

// Puts a generated key field named `nev` in front of the others: INT(d),
// where d is the number of digits of the record count plus one (9 records
// give INT(2)); BIGINT from ten digits on.
void add_generated_key(converted_table* table, const std::string& nev);

// Adjusts the text columns to MariaDB's limits, changing no value: a
// VARCHAR over 16383 characters becomes MEDIUMTEXT; while the row is over
// 65,535 bytes the longest VARCHAR becomes TEXT; and while the row InnoDB
// counts in its page is over its limit (with innodb_strict_mode, MariaDB's
// default), the longest VARCHAR kept there whole (at most 255 bytes) that
// counts more than a TEXT becomes TEXT. The row may still be over the
// limit: see row_size_warnings.
void fit_row_size(std::vector<column_type>* tipus);



// The most bytes of a MEDIUMTEXT value; longer values need LONGTEXT.
inline constexpr size_t longest_mediumtext = (size_t{1} << 24) - 1;

// MariaDB's default max_allowed_packet, and the one XAMPP's my.ini sets: a
// statement the client sends must be shorter than it by two bytes at least
// (measured: 1,048,574 bytes pass a limit of 1M, one more is "Server has
// gone away").
inline constexpr size_t default_packet_limit = size_t{1} << 24;
inline constexpr size_t xampp_packet_limit = size_t{1} << 20;

// Whether a statement of `bytes` in the script, its ";" and line end
// included, passes the server's max_allowed_packet of `limit` through
// every client: phpMyAdmin's import, which sends the ";" too, takes one
// byte less than the mariadb client (measured: 1,048,575 bytes with LF
// line ends, 1,048,576 with CR LF pass phpMyAdmin 5.2 on a server of 1M).
bool fits_packet(size_t bytes, size_t limit);

// Writes the table's block: CREATE TABLE with one column line per field
// (text kinds with the collation), then one row per record, the source file
// read again in its encoding. `*misfits` gets, per field, the values that
// do not fit its type, and `table.longest_statement` the size of the
// longest INSERT statement. False with the reader's message on a read
// error, or when the file is not the one the analysis read.
bool write_table_block(script_file& fki, converted_table& table, std::vector<misfit>* misfits,
                       std::string* err);

// The field names joined by commas, without spaces or quoting.
std::string field_list(const std::vector<std::string>& mezok);

// The warning of an INSERT statement longer than MariaDB's default
// max_allowed_packet (a value of more than 16 MiB), or else longer than
// XAMPP's (1 MiB), if there is one.
std::vector<finding> packet_warnings(const converted_table& table);

// The warning of a table whose row InnoDB may not be able to keep in its
// page (refused at CREATE TABLE), when the table's text columns are TEXT as
// far as that helps (see fit_row_size); or else of records whose values do
// not fit there (refused at INSERT).
std::vector<finding> row_size_warnings(const converted_table& table);

// One warning per DATE field with zero months or days.
std::vector<finding> zero_date_warnings(const converted_table& table);

// The warning of a file read in another encoding than the detector named:
// both names and the characters that decided, each as the detector's
// encoding reads it and as the one taken does.
std::vector<finding> encoding_warnings(const converted_table& table);

// The warning of a table whose field names are all in double quotes, read
// with their quotes: they stay part of the names, and of the values in
// quotes. --idezojelek takes them off.
std::vector<finding> quoted_name_warnings(const converted_table& table);

// The warning of records whose extra values are left out, if there are any.
std::vector<finding> overlong_warnings(const converted_table& table);

// One warning per field with values that do not fit its type.
std::vector<finding> misfit_warnings(const converted_table& table,
                                     const std::vector<misfit>& misfits);

}  // namespace vornal

#endif  // VORNAL_SCRIPT_TABLE_H
