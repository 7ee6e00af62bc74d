#pragma once

// Table TTerm_taxonomy: one classified term; its key is the number by which a tag is attached.

#include "uTdbTable.h"

// Columns in the table's order: (column, kind, setter suffix, rw = has a setter).
#define KVS_TDB_TERM_TAXONOMY(X) \
    X(term_taxonomy_id, Identity, _, ro) \
    X(term_id, Integer, Term_id, rw) \
    X(taxonomy, Text, Taxonomy, rw) \
    X(description, Text, _, ro) \
    X(parent, Integer, _, ro) \
    X(count, Integer, _, ro)

namespace uTdb_Term_taxonomy {
inline constexpr QLatin1String TableName{"TTerm_taxonomy"};
inline constexpr QLatin1String IdentityColumn{"term_taxonomy_id"};
KVS_TDB_TERM_TAXONOMY(KVS_TDB_NAME)
//! The table's description, shared by the table's classes.
const TTdbTableDef &Table();
} // namespace uTdb_Term_taxonomy

class Tdb_Term_taxonomy : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_TERM_TAXONOMY(KVS_TDB_INDEX) };

    Tdb_Term_taxonomy();

    KVS_TDB_TERM_TAXONOMY(KVS_TDB_ACCESSORS)
};

class Tdb_Term_taxonomys : public TTdbList
{
public:
    Tdb_Term_taxonomys();
};

class Tdb_Term_taxonomyManager : public TTdbManager<Tdb_Term_taxonomys>
{
};
