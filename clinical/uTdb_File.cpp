/*
 * Describes the TFiles table once, keyed by object_id, for its record class.
 */
#include "uTdb_File.h"

const TTdbTableDef &uTdb_File::Table()
{
    static const TTdbTableDef def(TableName, {KVS_TDB_FILE(KVS_TDB_COLUMN)}, {QStringLiteral("object_id")});
    return def;
}

Tdb_File::Tdb_File() : TTdbRecord(uTdb_File::Table()) {}
