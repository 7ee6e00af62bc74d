/*
 * Describes the TKnowledge table once, keyed by cID, for the article record class.
 */
#include "uTdb_Knowledge.h"

const TTdbTableDef &uTdb_Knowledge::Table()
{
    static const TTdbTableDef def(TableName, {KVS_TDB_KNOWLEDGE(KVS_TDB_COLUMN)}, {QStringLiteral("cID")});
    return def;
}

Tdb_Knowledge::Tdb_Knowledge() : TTdbRecord(uTdb_Knowledge::Table()) {}
