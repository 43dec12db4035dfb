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
// (empty) when the table has no key by meaning nor by reference.
// - By meaning: a field whose name says it identifies the row (see
//   key_like_name; then any name ending in a key word, as tkod or albumid),
//   or else the fewest fields, two or three, each named as referring to a
//   table (a name ending in a key word, or made of one of `tables`, the
//   pass's table names): the rows of a link table. A measured value or a
//   descriptive text never takes part.
// - Else by reference, from the other tables of `folder` (the folder's
//   tables as analysed; the table itself, told by its file, is passed
//   over): a field another table's field refers to by its name (the same
//   name as the table's first field, not a key word nor a descriptive
//   text's: dal.ev for verseny.ev; the table's name and the field's:
//   pizzanev for pizza.nev; the table's name alone: konyv for a field of
//   konyv) or, for the texts of the first field, by ten distinct texts
//   and more, under a name that tells nothing else (utazas.honnan for
//   megallo.nev); every value of the referring field is among its values.
//   Files without a header name nothing.
// - Else the key of a table of yearly facts: a year (ev, evszam) with a
//   reference or a rank (helyezes), unique together where neither is alone.
// The key's values are never empty and never repeat as MariaDB compares
// them, its kinds are those a key takes, and `key_warnings` has nothing to
// say of it. A generated key field is the proposal itself. The file is
// read once for the single fields and once for each further size, in
// `budget` entries of memory, none when the first field is proposed and
// known unique by its growing numbers; a key by reference reads the table
// once more and each referring field against it. At most 256 fields of a
// table are read, 4096 sets of a size looked at and 64 references
// checked; `*undecided` tells when a bound left the table without a
// proposal. False with the message when a file cannot be read.
bool propose_key(const converted_table& table,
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
//   table's name first; or, where no name tells, by the values alone: the
//   field holds at least `telling_distinct_values` distinct values (whole
//   numbers that do not fill a run) or, of whole numbers, at least 5 over
//   half the range of a table's own identifier (named as its key), and one
//   table alone holds them all; never where the field's name plainly
//   names another table or its key, or another field of its table plainly
//   names that table (ugyfel.szolgaltatasid, not ugyfel.ablak).
// A table's own identifier (its whole key, named for it) refers to another
// table only by that table's name, and of two tables keyed on each other's
// key only the first relationship found is proposed. False with the
// message when a file cannot be read.
bool propose_relations(const std::vector<converted_table>& tables,
                       std::vector<relation>* found, std::string* err);

// The name of a generated key field for a table of the fields `mezok`:
// id, or where a field already has that name (in any letter case) az,
// azon, sorszam, then id_2, id_3, ...
std::string generated_key_name(const std::vector<std::string>& mezok);

}  // namespace vornal

#endif  // VORNAL_SCRIPT_PROPOSALS_H
