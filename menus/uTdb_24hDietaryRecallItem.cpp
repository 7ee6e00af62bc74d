/*
 * Builds the shared description of T24hDietaryRecallItems, keyed on cDRI_ID, and binds the record
 * class to it.
 */
#include "uTdb_24hDietaryRecallItem.h"

const TTdbTableDef &uTdb_24hDietaryRecallItem::Table()
{
    static const TTdbTableDef def(TableName, {KVS_TDB_24HDIETARYRECALLITEM(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cDRI_ID")});
    return def;
}

Tdb_24hDietaryRecallItem::Tdb_24hDietaryRecallItem() : TTdbRecord(uTdb_24hDietaryRecallItem::Table()) {}
