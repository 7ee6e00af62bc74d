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
#include <span>

//! Kinds of DRIs rows (column cType).
enum TDRIsType { dtMale = 1, dtFemale = 2, dtCustom = 3, dtGroup = 4 };

// Every column but cID in the table's order: (kind, name without the leading "c").
// I = whole number, T = text, F = floating point.
#define KVS_DRIS_COLUMNS(X) \
    X(I, Type) X(I, Age_min) X(I, Age_max) X(T, PL) X(T, PAL) X(F, Encal) X(F, EnJ) X(F, Pro) X(T, RVp) \
    X(F, PCp) X(F, Fat) X(F, PCf) X(T, RVf) X(F, CHO) X(F, PCc) X(F, Df) X(F, Cholesterol) X(F, VA) \
    X(F, VB1) X(F, VB2) X(F, Nn) X(F, VC) X(F, VE) X(F, FA) X(F, VD) X(F, VB6) X(F, VB12) X(F, PA) \
    X(F, Choline) X(F, Bi) X(F, Ca) X(F, P) X(F, K) X(F, Na) X(F, Mg) X(F, Fe) X(F, Zn) X(F, Se) \
    X(F, Cu) X(F, Mn) X(F, I) X(F, F) X(F, Cr) X(F, Mo)

#define KVS_DRIS_TYPE_I int
#define KVS_DRIS_TYPE_T QString
#define KVS_DRIS_TYPE_F double
#define KVS_DRIS_FIELD(kind, name) KVS_DRIS_TYPE_##kind c##name{};
#define KVS_DRIS_SETTER(kind, name) \
    void Set##name(const KVS_DRIS_TYPE_##kind &value) { Assign(c##name, value); }

class TDRIs;

//! One column of TDRIs and the record field that holds it (one of the three pointers is set).
struct TDRIsColumn
{
    const char *name;
    int TDRIs::*integer;
    QString TDRIs::*text;
    double TDRIs::*number;
};

class TDRIs : public TvxDataObject
{
public:
    TDRIs();

    KVS_DRIS_COLUMNS(KVS_DRIS_FIELD)
    KVS_DRIS_COLUMNS(KVS_DRIS_SETTER)

    //! The columns in the table's order (cID not among them).
    static std::span<const TDRIsColumn> Columns();
    //! The list's text of a kind ("男", "女", "自定义", "团体"), empty for another value.
    static QString TypeText(int type);

    //! ID -1, cType -1, ages and numbers 0, texts empty, not modified.
    void Clear() override;
    //! Deletes a custom row that no menu assessment uses, with its audit line. Standard and group
    //! rows and rows in use raise EDataError (InUse) and nothing is deleted.
    void Delete() override;
    //! Stores a new row; the new cID becomes the ID.
    void Insert() override;
    //! Reads the row of the ID; with no such row the ID becomes -1.
    void Load() override;
    //! Reads the dataset's current row (the list's, where the kind is text); at the end ID -1.
    void LoadFromDataSet(TClientDataSet *dataSet) override;
    //! Writes the row when modified.
    void Update() override;
    //! Reads a row: the kind as a number or as the list's text, texts trimmed; not modified.
    void ReadFields(TClientDataSet *dataSet);

private:
    void bindColumns(TClientDataSet *dataSet) const;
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
    //! the rows of the activity level when one is given (bound, compared as stored); a record
    //! with ID -1 when none matches. A failed query raises EDataError.
    std::unique_ptr<TDRIs> FindByTypeAgePAL(int type, int age, const QString &pal);
    //! Opens the list on the rows of the kind whose cAge_min is not above the age, the band of
    //! the age first; 0, or -1 when the query fails. The list stays open.
    int OpenByTypeAge(int type, int age);

private:
    std::unique_ptr<TDRIs> findFirst(const TSqlCondition &condition, const QString &order);

    std::unique_ptr<TDRIss> m_list;
};
