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
// film, moziazon in mozi); or a name that identifies a row by what it is
// (sor, leltar, regiszter, rendszam, isbn, mez).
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
// (empty) when the table has no key by meaning: a field whose name says it
// identifies the row (see key_like_name; then any name ending in a key word,
// as tkod or albumid), or else the fewest fields, two or three, each named
// as referring to a table (a name ending in a key word, or made of one of
// `tables`, the pass's table names): the rows of a link table. A measured
// value or a descriptive text never takes part. The key's values are never
// empty and never repeat as MariaDB compares them, its kinds are INT,
// BIGINT or VARCHAR, and `key_warnings` has nothing to say of it. A
// generated key field is the proposal itself. The file is read once for the
// single fields and once for each further size, in `budget` entries of
// memory, none when the first field is proposed and known unique by its
// growing numbers. At most 256 fields are read and 4096 sets of a size
// looked at; `*undecided` tells when that bound left the table without a
// proposal. False with the message when the file cannot be read.
bool propose_key(const std::string& hely, const converted_table& table,
                 std::vector<std::string>* fields, std::string* err,
                 size_t budget = size_t{1} << 20, const std::vector<std::string>& tables = {},
                 bool* undecided = nullptr, const std::vector<converted_table>& folder = {});

// The fewest distinct values a field of a relationship must hold for its
// values alone to propose it, where the names tell nothing.
inline constexpr size_t telling_distinct_values = 10;

// The proposed relationships between `tables`, keyed as they are, in the
// order of the referencing tables and their fields: at most one for each
// field, to the whole primary key of one field of a table (the same one
// too, from another field), never a generated key, when
// - MariaDB takes it (`relation_warnings` has nothing to say),
// - every value (not NULL) of the field is among the key's values, as
//   MariaDB compares them, and there is at least one,
// - and the field's name is made of, or ends in, the table's name or its
//   key's name (see name_points_to; eloadoaz for regisztralo.az), the
//   table's name first; or, where no name tells, the field holds at least
//   `telling_distinct_values` distinct values and one table alone holds
//   them all.
// A table's own identifier (its whole key, named for it) refers to no
// other, and of two tables keyed on each other's key only the first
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
