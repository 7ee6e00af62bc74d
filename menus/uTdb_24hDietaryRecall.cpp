/*
 * Builds one shared description of T24hDietaryRecall from its column list, keyed on cDR_ID, and
 * binds the record and list classes to it.
 */
#include "uTdb_24hDietaryRecall.h"

const TTdbTableDef &uTdb_24hDietaryRecall::Table()
{
    static const TTdbTableDef def(TableName, {KVS_TDB_24HDIETARYRECALL(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cDR_ID")});
    return def;
}

Tdb_24hDietaryRecall::Tdb_24hDietaryRecall() : TTdbRecord(uTdb_24hDietaryRecall::Table()) {}

Tdb_24hDietaryRecalls::Tdb_24hDietaryRecalls() : TTdbList(uTdb_24hDietaryRecall::Table()) {}
