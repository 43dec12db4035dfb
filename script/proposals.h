// The keys and the relationships the data suggests: the answers a teacher
// would most likely give, each one that MariaDB takes as it stands.
#ifndef VORNAL_SCRIPT_PROPOSALS_H
#define VORNAL_SCRIPT_PROPOSALS_H

#include <cstddef>
#include <string>
#include <vector>

#include "script/relations.h"
#include "script/table.h"

namespace vornal {

// A name as names are compared here: without the double quotes around it,
// in lower case, the accents of Hungarian letters dropped, and no "_", "-"
// or space ("Helyseg_AZ" and "\"helysegaz\"" are both helysegaz).
std::string plain_name(const std::string& name);

// Whether the field's name marks it as the key of its own table `table`:
// id, az, azon, azonosito, kod, kulcs or sorszam, alone or after the
// table's name, a stem of it or its first letters (dalid in dalok, fkod in
// film, moziazon in mozi).
bool key_like_name(const std::string& field, const std::string& table);

// Whether the name of a foreign key field points to the table `parent`,
// whose key field is `key`: it is a stem of the table's name (three
// letters at least) followed by nothing, by one of the key words or by the
// key's name (pilotaaz, helyseg_az, eloadoid for eloadok); or the key's
// name or a key word after the first letters of the table's name or a
// part of it of three letters at least (fazon for festok.azon, telepid for
// telepules.id, gpsid for telepulesgps.id); or the key's own name, when
// that is not a bare key word (fkod for film.fkod, datum for gp.datum).
bool name_points_to(const std::string& field, const std::string& parent,
                    const std::string& key);

// The proposed primary key of `table`, its field names in order, or none
// (empty) when the table has no natural key: the fewest fields, at most
// three, whose values are never empty and never repeat as MariaDB compares
// them, of kinds a teacher keys on (INT, BIGINT, VARCHAR, DATE, TIME), and
// with nothing in `key_warnings`. Among keys of as many fields, those with
// more key-like names come first (see key_like_name), then the earlier
// fields. A generated key field is the proposal itself. The file is read
// again at most once for the single fields and once for each further size
// (the sets a size allows are cut by the number of distinct values of
// their fields; of very many, the first 64 in that order are read), in
// `budget` entries of memory, none when the first field is proposed and
// known unique by its growing numbers. False with the message when the
// file cannot be read.
bool propose_key(const std::string& hely, const converted_table& table,
                 std::vector<std::string>* fields, std::string* err,
                 size_t budget = size_t{1} << 20);

// The fewest distinct values a field of a relationship must hold for its
// values alone to propose it, where the names tell nothing.
inline constexpr size_t telling_distinct_values = 10;

// The proposed relationships between `tables`, keyed as they are, in the
// order of the referencing tables and their fields: at most one for each
// field of another table, to the field that leads a table's primary key,
// when
// - MariaDB takes it (`relation_warnings` has nothing to say),
// - every value (not NULL) of the field is among the key's values, as
//   MariaDB compares them, and there is at least one,
// - and the field's name points to the table (see name_points_to), or the
//   field is a VARCHAR with at least `telling_distinct_values` distinct
//   values, all of them found.
// A key of one field is preferred to the first of several, a named table
// to one that only the values suggest; the first of several fields is
// taken only by a field named for it that is not its own table's whole
// key, and of two tables keyed on each other's key, only the first
// relationship found is proposed. False with the message when a file
// cannot be read.
bool propose_relations(const std::string& hely, const std::vector<converted_table>& tables,
                       std::vector<relation>* found, std::string* err);

// The name of a generated key field for a table of the fields `mezok`:
// id, or where a field already has that name (in any letter case) az,
// azon, sorszam, then id_2, id_3, ...
std::string generated_key_name(const std::vector<std::string>& mezok);

}  // namespace vornal

#endif  // VORNAL_SCRIPT_PROPOSALS_H
