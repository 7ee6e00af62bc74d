/*
 * Describes TTagList once, keyed by cID, and shares it between the tag list record and its list.
 */
#include "uTdb_TagList.h"

const TTdbTableDef &uTdb_TagList::Table()
{
    static const TTdbTableDef def(TableName, {KVS_TDB_TAGLIST(KVS_TDB_COLUMN)}, {QStringLiteral("cID")});
    return def;
}

Tdb_TagList::Tdb_TagList() : TTdbRecord(uTdb_TagList::Table()) {}

Tdb_TagLists::Tdb_TagLists() : TTdbList(uTdb_TagList::Table()) {}
