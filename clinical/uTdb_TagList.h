#pragma once

// Table TTagList: the tag names offered to choose from, with their descriptions.

#include "uTdbTable.h"

// Columns in the table's order: (column, kind, setter suffix, rw = has a setter).
#define KVS_TDB_TAGLIST(X) \
    X(cID, Identity, _, ro) \
    X(cName, Text, Name, rw) \
    X(cDesc, Text, Desc, rw) \
    X(cCount, Integer, _, ro)

namespace uTdb_TagList {
inline constexpr QLatin1String TableName{"TTagList"};
inline constexpr QLatin1String IdentityColumn{"cID"};
KVS_TDB_TAGLIST(KVS_TDB_NAME)
//! The table's description, shared by the table's classes.
const TTdbTableDef &Table();
} // namespace uTdb_TagList

class Tdb_TagList : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_TAGLIST(KVS_TDB_INDEX) };

    Tdb_TagList();

    KVS_TDB_TAGLIST(KVS_TDB_ACCESSORS)
};

class Tdb_TagLists : public TTdbList
{
public:
    Tdb_TagLists();
};

class Tdb_TagListManager : public TTdbManager<Tdb_TagLists>
{
};
