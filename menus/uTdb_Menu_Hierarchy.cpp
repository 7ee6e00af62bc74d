/*
 * Builds the shared description of TMenu_Hierarchy keyed on menuID, so a copy's link is addressed
 * by the copy.
 */
#include "uTdb_Menu_Hierarchy.h"

const TTdbTableDef &uTdb_Menu_Hierarchy::Table()
{
    static const TTdbTableDef def(TableName, {KVS_TDB_MENU_HIERARCHY(KVS_TDB_COLUMN)},
                                  {QStringLiteral("menuID")});
    return def;
}

Tdb_Menu_Hierarchy::Tdb_Menu_Hierarchy() : TTdbRecord(uTdb_Menu_Hierarchy::Table()) {}

Tdb_Menu_Hierarchys::Tdb_Menu_Hierarchys() : TTdbList(uTdb_Menu_Hierarchy::Table()) {}
