#pragma once

// Table TTerms: one term: the text of a tag.

#include "uTdbTable.h"

// Columns in the table's order: (column, kind, setter suffix, rw = has a setter).
#define KVS_TDB_TERM(X) \
    X(term_id, Identity, _, ro) \
    X(name, Text, Name, rw) \
    X(slug, Text, Slug, rw) \
    X(term_group, Integer, _, ro)

namespace uTdb_Term {
inline constexpr QLatin1String TableName{"TTerms"};
inline constexpr QLatin1String IdentityColumn{"term_id"};
KVS_TDB_TERM(KVS_TDB_NAME)
//! The table's description, shared by the table's classes.
const TTdbTableDef &Table();
} // namespace uTdb_Term

class Tdb_Term : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_TERM(KVS_TDB_INDEX) };

    Tdb_Term();

    KVS_TDB_TERM(KVS_TDB_ACCESSORS)
};
