#pragma once

// Amino-acid composition of the foods (table TAminoElement), one row per food code, per 100 g of
// food: cWater and cProtein in g, every amino acid in mg. Note that cPro is proline here, while in
// TFoodElement cPro is protein; a recipe's totals that join both name proline cPro1.

#include "uTCompositionRecord.h"

// Columns in the table's order.
#define KVS_TDB_AMINOELEMENT(X) \
    X(cID, Identity, _, ro)     \
    X(cFoodCode, Text, FoodCode, rw) \
    X(cFD_name, Text, FD_name, rw) \
    X(cWater, Float, Water, rw) \
    X(cProtein, Float, Protein, rw) \
    X(cIle, Float, Ile, rw)     \
    X(cLeu, Float, Leu, rw)     \
    X(cLys, Float, Lys, rw)     \
    X(cMet, Float, Met, rw)     \
    X(cCys, Float, Cys, rw)     \
    X(cSAA, Float, SAA, rw)     \
    X(cPhe, Float, Phe, rw)     \
    X(cTyr, Float, Tyr, rw)     \
    X(cAAA, Float, AAA, rw)     \
    X(cThr, Float, Thr, rw)     \
    X(cTrp, Float, Trp, rw)     \
    X(cVal, Float, Val, rw)     \
    X(cArg, Float, Arg, rw)     \
    X(cHis, Float, His, rw)     \
    X(cAla, Float, Ala, rw)     \
    X(cAsp, Float, Asp, rw)     \
    X(cGlu, Float, Glu, rw)     \
    X(cGly, Float, Gly, rw)     \
    X(cPro, Float, Pro, rw)     \
    X(cSer, Float, Ser, rw)     \
    X(cRemark, Text, Remark, rw)

namespace uTAminoElement {
const TTdbTableDef &Table();
} // namespace uTAminoElement

class TAminoElement : public TCompositionRecord
{
public:
    enum class Col { KVS_TDB_AMINOELEMENT(KVS_TDB_INDEX) };
    TAminoElement();
    KVS_TDB_AMINOELEMENT(KVS_TDB_ACCESSORS)

    static QString Table() { return QStringLiteral("TAminoElement"); }
    //! The import of the table: cSAA and cAAA cells that are not numeric import as 0 (ExcelAminoElementConfig.cfg).
    static TImportLayout ImportLayout();

    //! As LoadFromDataSet, on a recipe's totals that also carry the nutrient table's columns:
    //! protein is read from "cPro" and proline from "cPro1".
    void LoadFromJoinedDataSet(TClientDataSet *dataSet);
};

class TAminoElements : public TCompositionList
{
public:
    TAminoElements() : TCompositionList(TAminoElement::Table()) {}
};

class TAminoElementManager : public TCompositionManager<TAminoElement, TAminoElements>
{
public:
    TAminoElements *AminoElements() const { return Records(); }
    std::unique_ptr<TAminoElement> NewAminoElement() const { return NewRecord(); }
};
