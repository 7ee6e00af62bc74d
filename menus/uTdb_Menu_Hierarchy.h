#pragma once

// Table TMenu_Hierarchy: the one-day menu a one-day menu was copied from; addressed by menuID.

#include "uTdbTable.h"

// Columns in the table's order: (column, kind, setter suffix, rw = has a setter).
#define KVS_TDB_MENU_HIERARCHY(X) \
    X(menuID, Integer, MenuID, rw) \
    X(sourceMenuID, Integer, SourceMenuID, rw)

namespace uTdb_Menu_Hierarchy {
inline constexpr QLatin1String TableName{"TMenu_Hierarchy"};
KVS_TDB_MENU_HIERARCHY(KVS_TDB_NAME)
//! The table's description, shared by the table's classes.
const TTdbTableDef &Table();
} // namespace uTdb_Menu_Hierarchy

class Tdb_Menu_Hierarchy : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_MENU_HIERARCHY(KVS_TDB_INDEX) };

    Tdb_Menu_Hierarchy();

    KVS_TDB_MENU_HIERARCHY(KVS_TDB_ACCESSORS)
};

class Tdb_Menu_Hierarchys : public TTdbList
{
public:
    Tdb_Menu_Hierarchys();
};

class Tdb_Menu_HierarchyManager : public TTdbManager<Tdb_Menu_Hierarchys>
{
};
