#pragma once

// View vTerm_relationships: a link row with its taxonomy entry and its term; rows are only read.

#include "uTdbTable.h"

// Columns in the table's order: (column, kind, setter suffix, rw = has a setter).
#define KVS_TDB_VTERM_RELATIONSHIP(X) \
    X(object_type, Integer, _, ro) \
    X(object_id, Integer, _, ro) \
    X(term_taxonomy_id, Integer, Term_taxonomy_id, rw) \
    X(term_order, Integer, _, ro) \
    X(term_id, Integer, _, ro) \
    X(taxonomy, Text, _, ro) \
    X(description, Text, _, ro) \
    X(parent, Integer, _, ro) \
    X(count, Integer, _, ro) \
    X(name, Text, Name, rw) \
    X(slug, Text, _, ro) \
    X(term_group, Integer, _, ro)

namespace uTdb_vTerm_relationship {
inline constexpr QLatin1String TableName{"vTerm_relationships"};
KVS_TDB_VTERM_RELATIONSHIP(KVS_TDB_NAME)
//! The table's description, shared by the table's classes.
const TTdbTableDef &Table();
} // namespace uTdb_vTerm_relationship

class Tdb_vTerm_relationship : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_VTERM_RELATIONSHIP(KVS_TDB_INDEX) };

    Tdb_vTerm_relationship();

    KVS_TDB_VTERM_RELATIONSHIP(KVS_TDB_ACCESSORS)
};

class Tdb_vTerm_relationships : public TTdbList
{
public:
    Tdb_vTerm_relationships();
};

class Tdb_vTerm_relationshipManager : public TTdbManager<Tdb_vTerm_relationships>
{
};
