#pragma once

// Amino-acid composition of the foods (table TAminoElement), one row per food code, per 100 g of
// food: cWater and cProtein in g, every amino acid in mg. Note that cPro is proline here, while in
// TFoodElement cPro is protein; a recipe's totals that join both name proline cPro1.

#include "uTCompositionRecord.h"

#define KVS_AMINO_NUMBERS(X) \
    X(cWater) X(cProtein) X(cIle) X(cLeu) X(cLys) X(cMet) X(cCys) X(cSAA) X(cPhe) X(cTyr) X(cAAA) \
    X(cThr) X(cTrp) X(cVal) X(cArg) X(cHis) X(cAla) X(cAsp) X(cGlu) X(cGly) X(cPro) X(cSer)

#ifndef KVS_COMPOSITION_FIELD
#define KVS_COMPOSITION_FIELD(col) double col = 0;
#endif

class TAminoElement : public TCompositionRecord<TAminoElement>
{
public:
    KVS_AMINO_NUMBERS(KVS_COMPOSITION_FIELD)

    static QString Table() { return QStringLiteral("TAminoElement"); }
    static QString AuditTitle() { return QStringLiteral("食物成分表-氨基酸信息"); }
    //! The 22 numbers in the table's column order.
    //! The import of the table: cSAA and cAAA cells that are not numeric import as 0 (ExcelAminoElementConfig.cfg).
    static TImportLayout ImportLayout();
    static std::span<const TNumberColumn<TAminoElement>> Numbers();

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
