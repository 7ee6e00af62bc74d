#pragma once

// DRIs standards (Dietary Reference Intakes, table TDRIs): the recommended daily intakes of one
// population group, given by a kind (TDRIsType), an age band, a pregnancy or lactation stage and a
// physical activity level. Menus and diets are evaluated against these rows.
//
// Units of the columns (daily amounts):
//   cAge_min, cAge_max   years (whole numbers); the band of a row runs from its cAge_min up to the
//                        next band's cAge_min, which is how the look-ups choose a row
//   cEncal kcal; cEnJ MJ (kcal x 0.004183, the factor the menu analysis uses)
//   cPro, cFat, cCHO, cDf g; cRVp protein reference value, g (text); cRVf fat reference value, % (text)
//   cPCp, cPCf, cPCc     share of energy from protein, fat and carbohydrate, %
//   cCholesterol, cVB1, cVB2, cNn, cVC, cVB6, cPA, cCholine, cCa, cP, cK, cNa, cMg, cFe, cZn, cCu,
//   cMn mg; cVE mg alpha-TE; cVA ug RE; cFA, cVD, cVB12, cBi, cSe, cI, cCr, cMo ug; cF mg
//   (selenium and fluorine are compared with the foods' ug of selenium; fluorine is not compared)

#include "uTCompositionRecord.h"

#include <QString>
#include <memory>

//! Kinds of DRIs rows (column cType).
enum TDRIsType { dtMale = 1, dtFemale = 2, dtCustom = 3, dtGroup = 4 };

// Columns in the table's order; a cleared row has no kind (cType -1).
#define KVS_TDB_DRIS(X) \
    X(cID, Identity, _, ro) \
    X(cType, Integer, Type, rw, 0, -1) \
    X(cAge_min, Integer, Age_min, rw) \
    X(cAge_max, Integer, Age_max, rw) \
    X(cPL, Text, PL, rw) \
    X(cPAL, Text, PAL, rw) \
    X(cEncal, Float, Encal, rw) \
    X(cEnJ, Float, EnJ, rw) \
    X(cPro, Float, Pro, rw) \
    X(cRVp, Text, RVp, rw) \
    X(cPCp, Float, PCp, rw) \
    X(cFat, Float, Fat, rw) \
    X(cPCf, Float, PCf, rw) \
    X(cRVf, Text, RVf, rw) \
    X(cCHO, Float, CHO, rw) \
    X(cPCc, Float, PCc, rw) \
    X(cDf, Float, Df, rw) \
    X(cCholesterol, Float, Cholesterol, rw) \
    X(cVA, Float, VA, rw) \
    X(cVB1, Float, VB1, rw) \
    X(cVB2, Float, VB2, rw) \
    X(cNn, Float, Nn, rw) \
    X(cVC, Float, VC, rw) \
    X(cVE, Float, VE, rw) \
    X(cFA, Float, FA, rw) \
    X(cVD, Float, VD, rw) \
    X(cVB6, Float, VB6, rw) \
    X(cVB12, Float, VB12, rw) \
    X(cPA, Float, PA, rw) \
    X(cCholine, Float, Choline, rw) \
    X(cBi, Float, Bi, rw) \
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
    X(cI, Float, I, rw) \
    X(cF, Float, F, rw) \
    X(cCr, Float, Cr, rw) \
    X(cMo, Float, Mo, rw)

namespace uTDRIs {
const TTdbTableDef &Table();
} // namespace uTDRIs

class TDRIs : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_DRIS(KVS_TDB_INDEX) };
    TDRIs();

    KVS_TDB_DRIS(KVS_TDB_ACCESSORS)

    //! The list's text of a kind ("男", "女", "自定义", "团体"), empty for another value.
    static QString TypeText(int type);

    //! Deletes a custom row that no menu assessment uses, with its audit line. Standard and group
    //! rows and rows in use raise EDataError (InUse) and nothing is deleted.
    void Delete() override;
    //! Stores a new row; the new cID becomes the ID.
    void Insert() override;
    //! Writes the row when modified.
    void Update() override;

protected:
    //! The kind read as a number or as the list's text; not modified.
    void RowRead(const TTdbRowValues &row) override;
};

//! The list of DRIs rows: every column, the kind as its text ("男" ...), in the order set (by
//! default the order of insertion).
class TDRIss : public TCompositionList
{
public:
    TDRIss();
    //! The filtered rows in the order set ("cID" unless one is); 0, or -1 on any error.
    int Open() override;
    //! The same open, raising EDataError on a database error.
    void OpenRows();
};

class TDRIsManager : public TvxBaseObject
{
public:
    TDRIsManager();
    void Connect() override;

    TDRIss *DRIss() const { return m_list.get(); }
    //! A new record on the manager's connection, connected and cleared; the caller owns it.
    std::unique_ptr<TDRIs> NewDRIs() const;

    //! Replaces the standard rows of one sex (male: the SHEETNAME_M sheet as cType 1, cPL empty;
    //! otherwise SHEETNAME_F as cType 2) from the workbook, by ExcelDRIsConfig.cfg. Rows that a
    //! menu assessment uses keep their ID and take the values of the workbook row of the same age
    //! band, stage and activity; when the workbook has no such row the import is refused
    //! (EDataError, InUse). Answers the rows imported; 0 after a message when the configuration
    //! is missing or the sheet holds no rows. Any failure leaves the rows as they were.
    int ImportFromExcel(const QString &fileName, bool male, const TImportProgress &progress = {});
    static TImportLayout ImportLayout(bool male);

    //! Deletes the rows matching a condition; an empty condition is refused (EDataError).
    void DeleteWhere(const TSqlCondition &condition);
    //! The first row (lowest cAge_min) matching the condition; a record with ID -1 when none
    //! matches; nullptr when the query fails. The caller owns the record.
    std::unique_ptr<TDRIs> FindFirst(const TSqlCondition &condition);
    //! The first row of a kind; for dtGroup the group row.
    std::unique_ptr<TDRIs> GetByType(int type);
    //! The row of the kind whose band holds the age (the highest cAge_min not above it), among
    //! the rows of the activity level when one is given (bound, compared as stored), and within
    //! the band the row without a pregnancy or lactation stage (cPL blank); a record with ID -1
    //! when none matches, also when that band holds only staged rows. A failed query raises
    //! EDataError.
    std::unique_ptr<TDRIs> FindByTypeAgePAL(int type, int age, const QString &pal);
    //! Opens the list on the rows of the kind whose cAge_min is not above the age, the band of
    //! the age first; 0, or -1 when the query fails. The list stays open.
    int OpenByTypeAge(int type, int age);

private:
    std::unique_ptr<TDRIs> findFirst(const TSqlCondition &condition, const QString &order);

    std::unique_ptr<TDRIss> m_list;
};
