#pragma once

// Table TFoodElement: one food of the nutrient composition table: its code, name and contents per
// 100 g.

#include "uTdbTable.h"

// Columns in the table's order: (column, kind, setter suffix, rw = has a setter).
#define KVS_TDB_FOODELEMENT(X) \
    X(cID, Identity, _, ro) \
    X(cFoodCode, Text, FoodCode, rw) \
    X(cFD_name, Text, FD_name, rw) \
    X(cEdible, Float, Edible, rw) \
    X(cWater, Float, Water, rw) \
    X(cEncal, Float, Encal, rw) \
    X(cEnJ, Float, _, ro) \
    X(cPro, Float, _, ro) \
    X(cFat, Float, _, ro) \
    X(cCHO, Float, _, ro) \
    X(cDf, Float, _, ro) \
    X(cCh, Float, _, ro) \
    X(cAsh, Float, _, ro) \
    X(cVA, Float, _, ro) \
    X(cTca, Float, _, ro) \
    X(cRe, Float, _, ro) \
    X(cVB1, Float, _, ro) \
    X(cVB2, Float, _, ro) \
    X(cNn, Float, _, ro) \
    X(cVC, Float, _, ro) \
    X(cVE, Float, _, ro) \
    X(cAVE, Float, _, ro) \
    X(cFa, Float, _, ro) \
    X(cCa, Float, _, ro) \
    X(cP, Float, _, ro) \
    X(cK, Float, _, ro) \
    X(cNa, Float, _, ro) \
    X(cMg, Float, _, ro) \
    X(cFe, Float, _, ro) \
    X(cZn, Float, _, ro) \
    X(cSe, Float, _, ro) \
    X(cCu, Float, _, ro) \
    X(cMn, Float, _, ro) \
    X(cI, Float, _, ro) \
    X(cRemark, Text, _, ro) \
    X(cVB6, Float, _, ro) \
    X(cVB12, Float, _, ro) \
    X(cProSource, Integer, _, ro)

namespace uTdb_FoodElement {
inline constexpr QLatin1String TableName{"TFoodElement"};
inline constexpr QLatin1String IdentityColumn{"cID"};
KVS_TDB_FOODELEMENT(KVS_TDB_NAME)
//! The table's description, shared by the table's classes.
const TTdbTableDef &Table();
} // namespace uTdb_FoodElement

class Tdb_FoodElement : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_FOODELEMENT(KVS_TDB_INDEX) };

    Tdb_FoodElement();

    KVS_TDB_FOODELEMENT(KVS_TDB_ACCESSORS)

    //! Loads the row whose food code is the record's current code (SetFoodCode first); with no such
    //! row the ID becomes -1 and the other fields keep their values. Of a code imported twice
    //! the row with the lowest cID is read. Load itself finds by cID.
    void LoadByFoodCode();
};

class Tdb_FoodElements : public TTdbList
{
public:
    Tdb_FoodElements();
};

class Tdb_FoodElementManager : public TTdbManager<Tdb_FoodElements>
{
};
