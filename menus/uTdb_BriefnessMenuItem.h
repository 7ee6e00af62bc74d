#pragma once

// Table TBriefnessMenuItems: one food line of a one-day menu.

#include "uTdbTable.h"

// Columns in the table's order: (column, kind, setter suffix, rw = has a setter).
#define KVS_TDB_BRIEFNESSMENUITEM(X) \
    X(cMenuID, Integer, MenuID, rw) \
    X(cBMI_ID, Identity, _, ro) \
    X(cCb, Text, Cb, rw) \
    X(cFoodCode, Text, FoodCode, rw) \
    X(cFoodName, Text, FoodName, rw) \
    X(cSwzl, Float, Swzl, rw) \
    X(cPtsh, Float, Ptsh, rw) \
    X(cJgsh, Float, Jgsh, rw) \
    X(cSwdj, Float, Swdj, rw) \
    X(cYljgqz, Float, Yljgqz, rw) \
    X(cSwzj, Float, Swzj, rw) \
    X(cCreatorID, Integer, CreatorID, rw) \
    X(cCreatDatetime, DateTime, CreatDatetime, rw) \
    X(cOperatorID, Integer, OperatorID, rw) \
    X(cOperatorDatetime, DateTime, OperatorDatetime, rw) \
    X(cCpmc, Text, Cpmc, rw) \
    X(cEdible, Float, Edible, rw)

namespace uTdb_BriefnessMenuItem {
inline constexpr QLatin1String TableName{"TBriefnessMenuItems"};
inline constexpr QLatin1String IdentityColumn{"cBMI_ID"};
KVS_TDB_BRIEFNESSMENUITEM(KVS_TDB_NAME)
//! The table's description, shared by the table's classes.
const TTdbTableDef &Table();
} // namespace uTdb_BriefnessMenuItem

class Tdb_BriefnessMenuItem : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_BRIEFNESSMENUITEM(KVS_TDB_INDEX) };

    Tdb_BriefnessMenuItem();

    KVS_TDB_BRIEFNESSMENUITEM(KVS_TDB_ACCESSORS)
};
