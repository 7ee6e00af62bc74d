/*
 * Builds the shared description of TBriefnessMenuItems, keyed on cBMI_ID although cMenuID is its
 * first column.
 */
#include "uTdb_BriefnessMenuItem.h"

const TTdbTableDef &uTdb_BriefnessMenuItem::Table()
{
    static const TTdbTableDef def(TableName, {KVS_TDB_BRIEFNESSMENUITEM(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cBMI_ID")});
    return def;
}

Tdb_BriefnessMenuItem::Tdb_BriefnessMenuItem() : TTdbRecord(uTdb_BriefnessMenuItem::Table()) {}
