/*
 * Builds the shared description of TBriefnessMenu, keyed on the text cBMCode rather than the
 * identity column cBM_ID.
 */
#include "uTdb_BriefnessMenu.h"

const TTdbTableDef &uTdb_BriefnessMenu::Table()
{
    static const TTdbTableDef def(TableName, {KVS_TDB_BRIEFNESSMENU(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cBMCode")});
    return def;
}

Tdb_BriefnessMenu::Tdb_BriefnessMenu() : TTdbRecord(uTdb_BriefnessMenu::Table()) {}

Tdb_BriefnessMenus::Tdb_BriefnessMenus() : TTdbList(uTdb_BriefnessMenu::Table()) {}
