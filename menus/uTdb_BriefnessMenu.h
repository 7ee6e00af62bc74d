/*
 * Describes TBriefnessMenu through one column list expanded three ways: into column name
 * constants, Col enumerators and record accessors, so all three follow the table's column order.
 * The totals, cQtzfy to cWanc_encal, come in the same order as in the recall table. They are
 * followed by the audit columns, the meal split columns and cEdit_type. The record, list and
 * manager classes all use the one description built by Table().
 */
#pragma once

// Table TBriefnessMenu: one one-day menu with its nutrient totals, energy shares and meal splits;
// addressed by its code.

#include "uTdbTable.h"

// Columns in the table's order: (column, kind, setter suffix, rw = has a setter).
#define KVS_TDB_BRIEFNESSMENU(X) \
    X(cBM_ID, Identity, _, ro) \
    X(cBMCode, Text, BMCode, rw) \
    X(cSpmc, Text, Spmc, rw) \
    X(cPatientID, Integer, PatientID, rw) \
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
    X(cOperatorDatetime, DateTime, OperatorDatetime, rw) \
    X(cEncal_zc, Float, Encal_zc, rw) \
    X(cEncal_wc, Float, Encal_wc, rw) \
    X(cEncal_wanc, Float, Encal_wanc, rw) \
    X(cEncal_jc, Float, Encal_jc, rw) \
    X(cPro_zc, Float, Pro_zc, rw) \
    X(cPro_wc, Float, Pro_wc, rw) \
    X(cPro_wanc, Float, Pro_wanc, rw) \
    X(cPro_jc, Float, Pro_jc, rw) \
    X(cPro_Pzc, Float, Pro_Pzc, rw) \
    X(cPro_Pwc, Float, Pro_Pwc, rw) \
    X(cPro_Pwanc, Float, Pro_Pwanc, rw) \
    X(cPro_Pjc, Float, Pro_Pjc, rw) \
    X(cFat_zc, Float, Fat_zc, rw) \
    X(cFat_wc, Float, Fat_wc, rw) \
    X(cFat_wanc, Float, Fat_wanc, rw) \
    X(cFat_jc, Float, Fat_jc, rw) \
    X(cFat_Pzc, Float, Fat_Pzc, rw) \
    X(cFat_Pwc, Float, Fat_Pwc, rw) \
    X(cFat_Pwanc, Float, Fat_Pwanc, rw) \
    X(cFat_Pjc, Float, Fat_Pjc, rw) \
    X(cCHO_zc, Float, CHO_zc, rw) \
    X(cCHO_wc, Float, CHO_wc, rw) \
    X(cCHO_wanc, Float, CHO_wanc, rw) \
    X(cCHO_jc, Float, CHO_jc, rw) \
    X(cCHO_Pzc, Float, CHO_Pzc, rw) \
    X(cCHO_Pwc, Float, CHO_Pwc, rw) \
    X(cCHO_Pwanc, Float, CHO_Pwanc, rw) \
    X(cCHO_Pjc, Float, CHO_Pjc, rw) \
    X(cPro_fzw, Float, Pro_fzw, rw) \
    X(cPro_fdw, Float, Pro_fdw, rw) \
    X(cEdit_type, Integer, Edit_type, rw)

namespace uTdb_BriefnessMenu {
// Name of the table the description is built for.
inline constexpr QLatin1String TableName{"TBriefnessMenu"};
// The identity column is read-only here; the description's key is cBMCode instead.
inline constexpr QLatin1String IdentityColumn{"cBM_ID"};
// One name constant per column.
KVS_TDB_BRIEFNESSMENU(KVS_TDB_NAME)
//! The table's description, shared by the table's classes.
const TTdbTableDef &Table();
} // namespace uTdb_BriefnessMenu

class Tdb_BriefnessMenu : public TTdbRecord
{
public:
    // One enumerator per column, in the list's order, the meal split columns included at the end.
    enum class Col { KVS_TDB_BRIEFNESSMENU(KVS_TDB_INDEX) };

    Tdb_BriefnessMenu();

    // Getters for every column, setters only for those marked rw.
    KVS_TDB_BRIEFNESSMENU(KVS_TDB_ACCESSORS)
};

class Tdb_BriefnessMenus : public TTdbList
{
public:
    // Binds the list to the same description as the record.
    Tdb_BriefnessMenus();
};

// Manager over the one-day menu list; it adds nothing of its own.
class Tdb_BriefnessMenuManager : public TTdbManager<Tdb_BriefnessMenus>
{
};
