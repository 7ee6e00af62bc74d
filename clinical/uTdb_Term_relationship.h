#pragma once

// Table TTerm_relationships: one tag attached to one object of one object type; addressed by its
// three link columns.

#include "uTdbTable.h"

// Columns in the table's order: (column, kind, setter suffix, rw = has a setter).
#define KVS_TDB_TERM_RELATIONSHIP(X) \
    X(object_type, Integer, Object_type, rw) \
    X(object_id, Integer, Object_id, rw) \
    X(term_taxonomy_id, Integer, Term_taxonomy_id, rw) \
    X(term_order, Integer, _, ro)

namespace uTdb_Term_relationship {
inline constexpr QLatin1String TableName{"TTerm_relationships"};
KVS_TDB_TERM_RELATIONSHIP(KVS_TDB_NAME)
//! The table's description, shared by the table's classes.
const TTdbTableDef &Table();
} // namespace uTdb_Term_relationship

class Tdb_Term_relationship : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_TERM_RELATIONSHIP(KVS_TDB_INDEX) };

    Tdb_Term_relationship();

    KVS_TDB_TERM_RELATIONSHIP(KVS_TDB_ACCESSORS)
};

class Tdb_Term_relationships : public TTdbList
{
public:
    Tdb_Term_relationships();
};

class Tdb_Term_relationshipManager : public TTdbManager<Tdb_Term_relationships>
{
};
