#pragma once

// Table TNutritionalAssessment_Items: one item of a nutritional assessment sheet.

#include "uTdbTable.h"

// Columns in the table's order: (column, kind, setter suffix, rw = has a setter).
#define KVS_TDB_NUTRITIONALASSESSMENT_ITEM(X) \
    X(cNAI_ID, Identity, _, ro) \
    X(cNutritionalAssessment_ID, Integer, NutritionalAssessment_ID, rw) \
    X(cItem, Text, Item, rw) \
    X(cResult, Float, Result, rw) \
    X(cUnit, Text, Unit, rw) \
    X(cPjjg, Text, Pjjg, rw) \
    X(cCkz, Text, Ckz, rw) \
    X(cIsOK, Boolean, _, ro) \
    X(cCreatorID, Integer, _, ro) \
    X(cCreatDatetime, DateTime, _, ro) \
    X(cOperatorID, Integer, _, ro) \
    X(cOperatorDatetime, DateTime, _, ro) \
    X(cReferTo, Text, ReferTo, rw) \
    X(cShowOrder, Integer, ShowOrder, rw) \
    X(ckeyword, Text, Keyword, rw) \
    X(cIsSystem, Integer, IsSystem, rw) \
    X(cShowInReport, Integer, ShowInReport, rw) \
    X(cData, Text, Data, rw)

namespace uTdb_NutritionalAssessment_Item {
inline constexpr QLatin1String TableName{"TNutritionalAssessment_Items"};
inline constexpr QLatin1String IdentityColumn{"cNAI_ID"};
KVS_TDB_NUTRITIONALASSESSMENT_ITEM(KVS_TDB_NAME)
//! The table's description, shared by the table's classes.
const TTdbTableDef &Table();
} // namespace uTdb_NutritionalAssessment_Item

class Tdb_NutritionalAssessment_Item : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_NUTRITIONALASSESSMENT_ITEM(KVS_TDB_INDEX) };

    Tdb_NutritionalAssessment_Item();

    KVS_TDB_NUTRITIONALASSESSMENT_ITEM(KVS_TDB_ACCESSORS)
};
