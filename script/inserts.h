// The INSERT statements of one table: its rows written straight into the
// script, split into statements of at most a mebibyte.
#ifndef VORNAL_SCRIPT_INSERTS_H
#define VORNAL_SCRIPT_INSERTS_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "script/writer.h"
#include "source/reader.h"
#include "source/types.h"

namespace vornal {

// The longest INSERT statement written, in bytes with its line ends: longer
// tables continue in further statements.
inline constexpr size_t insert_statement_limit = 1 << 20;

// The line that starts every INSERT statement of a table: INSERT INTO, the
// quoted table name, the quoted field names and VALUES.
std::string insert_line(const std::string& table,
                        const std::vector<std::string>& mezok);

// The values of one field that MariaDB will not take as its type: how many,
// and the first of them.
struct misfit {
  size_t count = 0;
  std::string first;
};

// Receives the records of a table and writes one row per record. With a
// generated key the first field is the record's ordinal number and the
// record's values fill the fields after it; values beyond the fields are
// not written.
class insert_writer : public table_visitor {
 public:
  insert_writer(script_file& fki, const std::vector<column_type>& tipus,
                std::string insert_line, bool generated_key);

  void header(const std::vector<std::string_view>&) override {}
  void record(const std::vector<std::string_view>& values, size_t line) override;
  // Ends the last statement, if any row was written.
  void finish();

  // Per field, the values that do not fit its type.
  const std::vector<misfit>& misfits() const { return misfits_; }
  // The bytes of the longest statement written, its line ends included.
  size_t longest_statement() const { return longest_statement_; }
  // Whether the first field is INT or BIGINT and its values, NULL left
  // out, are numbers that only grow: then no two are the same key.
  bool first_field_ascending() const { return ascending_; }

 private:
  script_file& fki_;
  const std::vector<column_type>& tipus_;
  std::string insert_line_;
  bool generated_key_;
  std::vector<misfit> misfits_;
  size_t ordinal_ = 0;
  size_t statement_bytes_ = 0;
  size_t longest_statement_ = 0;
  bool ascending_ = true;
  bool have_last_ = false;
  long long last_ = 0;
  bool open_statement_ = false;
};

}  // namespace vornal

#endif  // VORNAL_SCRIPT_INSERTS_H
