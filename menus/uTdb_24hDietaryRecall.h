/*
 * Describes one table through a single column list. The macro is expanded into column name
 * constants, Col enumerators and record accessors, so names, indexes and accessors all follow one
 * order. The record and list classes share the description that Table() builds once.
 */
#pragma once

// Table T24hDietaryRecall: one 24-hour dietary recall of one patient and one day, with its nutrient
// totals.

#include "uTdbTable.h"

// Columns in the table's order: (column, kind, setter suffix, rw = has a setter).
#define KVS_TDB_24HDIETARYRECALL(X) \
    X(cDR_ID, Identity, _, ro) \
    X(cPatientID, Integer, PatientID, rw) \
    X(cDate, DateTime, Date, rw) \
    X(cQtzfy, Float, Qtzfy, rw) \
    X(cEncal, Float, Encal, rw) \
    X(cEnJ, Float, EnJ, rw) \
    X(cPro, Float, Pro, rw) \
    X(cPCp, Float, PCp, rw) \
    X(cFat, Float, Fat, rw) \
    X(cPCf, Float, PCf, rw) \
    X(cCHO, Float, CHO, rw) \
    X(cPCc, Float, PCc, rw) \
    X(cDf, Float, Df, rw) \
    X(cCh, Float, Ch, rw) \
    X(cVA, Float, VA, rw) \
    X(cVB1, Float, VB1, rw) \
    X(cVB2, Float, VB2, rw) \
    X(cNn, Float, Nn, rw) \
    X(cVC, Float, VC, rw) \
    X(cVE, Float, VE, rw) \
    X(cFA, Float, FA, rw) \
    X(cCa, Float, Ca, rw) \
    X(cP, Float, P, rw) \
    X(cK, Float, K, rw) \
    X(cNa, Float, Na, rw) \
    X(cMg, Float, Mg, rw) \
    X(cFe, Float, Fe, rw) \
    X(cZn, Float, Zn, rw) \
    X(cSe, Float, Se, rw) \
    X(cCu, Float, Cu, rw) \
    X(cMn, Float, Mn, rw) \
    X(cZc_encal, Float, Zc_encal, rw) \
    X(cWuc_encal, Float, Wuc_encal, rw) \
    X(cJc_encal, Float, Jc_encal, rw) \
    X(cWanc_encal, Float, Wanc_encal, rw) \
    X(cCreatorID, Integer, CreatorID, rw) \
    X(cCreatDatetime, DateTime, CreatDatetime, rw) \
    X(cOperatorID, Integer, OperatorID, rw) \
    X(cOperatorDatetime, DateTime, OperatorDatetime, rw)

namespace uTdb_24hDietaryRecall {
// Name of the table the shared description is built for.
inline constexpr QLatin1String TableName{"T24hDietaryRecall"};
inline constexpr QLatin1String IdentityColumn{"cDR_ID"};
// One name constant for each column in the list.
KVS_TDB_24HDIETARYRECALL(KVS_TDB_NAME)
//! The table's description, shared by the table's classes.
const TTdbTableDef &Table();
} // namespace uTdb_24hDietaryRecall

class Tdb_24hDietaryRecall : public TTdbRecord
{
public:
    // One enumerator per column, in the list's order.
    enum class Col { KVS_TDB_24HDIETARYRECALL(KVS_TDB_INDEX) };

    Tdb_24hDietaryRecall();

    // Per the column list, columns marked ro, here only cDR_ID, get no setter.
    KVS_TDB_24HDIETARYRECALL(KVS_TDB_ACCESSORS)
};

class Tdb_24hDietaryRecalls : public TTdbList
{
public:
    Tdb_24hDietaryRecalls();
};

// A manager over the recall list type; it adds nothing to TTdbManager.
class Tdb_24hDietaryRecallManager : public TTdbManager<Tdb_24hDietaryRecalls>
{
};
