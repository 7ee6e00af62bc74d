/*
 * Builds the item table's description on first use, keyed by cNAI_ID; each record object is built
 * over that single shared description.
 */
#include "uTdb_NutritionalAssessment_Item.h"

const TTdbTableDef &uTdb_NutritionalAssessment_Item::Table()
{
    static const TTdbTableDef def(TableName, {KVS_TDB_NUTRITIONALASSESSMENT_ITEM(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cNAI_ID")});
    return def;
}

Tdb_NutritionalAssessment_Item::Tdb_NutritionalAssessment_Item() : TTdbRecord(uTdb_NutritionalAssessment_Item::Table()) {}
