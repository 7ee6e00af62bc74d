#pragma once

// Table T24hDietaryRecallItems: one food line of a 24-hour dietary recall.

#include "uTdbTable.h"

// Columns in the table's order: (column, kind, setter suffix, rw = has a setter).
#define KVS_TDB_24HDIETARYRECALLITEM(X) \
    X(cDRI_ID, Identity, _, ro) \
    X(cDR_ID, Integer, DR_ID, rw) \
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
    X(cCpmc, Text, Cpmc, rw)

namespace uTdb_24hDietaryRecallItem {
inline constexpr QLatin1String TableName{"T24hDietaryRecallItems"};
inline constexpr QLatin1String IdentityColumn{"cDRI_ID"};
KVS_TDB_24HDIETARYRECALLITEM(KVS_TDB_NAME)
//! The table's description, shared by the table's classes.
const TTdbTableDef &Table();
} // namespace uTdb_24hDietaryRecallItem

class Tdb_24hDietaryRecallItem : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_24HDIETARYRECALLITEM(KVS_TDB_INDEX) };

    Tdb_24hDietaryRecallItem();

    KVS_TDB_24HDIETARYRECALLITEM(KVS_TDB_ACCESSORS)
};
