#pragma once

// Fatty-acid composition of the foods (table TFatElement), one row per food code, per 100 g of
// food: cTot_FA, cSFA, cMUFA, cPUFA and cUn_k in g; cFat and every other column in % (cFA_sat,
// cFA_mono, cFA_poly, cFA_Un and each fatty acid by chain, cFA<carbons>_<double bonds>, as a
// share of the total fatty acids).

#include "uTCompositionRecord.h"

// Columns in the table's order.
#define KVS_TDB_FATELEMENT(X) \
    X(cID, Identity, _, ro) \
    X(cFoodCode, Text, FoodCode, rw) \
    X(cFD_name, Text, FD_name, rw) \
    X(cFat, Float, Fat, rw) \
    X(cTot_FA, Float, Tot_FA, rw) \
    X(cSFA, Float, SFA, rw) \
    X(cMUFA, Float, MUFA, rw) \
    X(cPUFA, Float, PUFA, rw) \
    X(cUn_k, Float, Un_k, rw) \
    X(cFA_sat, Float, FA_sat, rw) \
    X(cFA6_0, Float, FA6_0, rw) \
    X(cFA8_0, Float, FA8_0, rw) \
    X(cFA10_0, Float, FA10_0, rw) \
    X(cFA11_0, Float, FA11_0, rw) \
    X(cFA12_0, Float, FA12_0, rw) \
    X(cFA13_0, Float, FA13_0, rw) \
    X(cFA14_0, Float, FA14_0, rw) \
    X(cFA15_0, Float, FA15_0, rw) \
    X(cFA16_0, Float, FA16_0, rw) \
    X(cFA17_0, Float, FA17_0, rw) \
    X(cFA18_0, Float, FA18_0, rw) \
    X(cFA19_0, Float, FA19_0, rw) \
    X(cFA20_0, Float, FA20_0, rw) \
    X(cFA22_0, Float, FA22_0, rw) \
    X(cFA_mono, Float, FA_mono, rw) \
    X(cFA14_1, Float, FA14_1, rw) \
    X(cFA15_1, Float, FA15_1, rw) \
    X(cFA16_1, Float, FA16_1, rw) \
    X(cFA17_1, Float, FA17_1, rw) \
    X(cFA18_1, Float, FA18_1, rw) \
    X(cFA20_1, Float, FA20_1, rw) \
    X(cFA22_1, Float, FA22_1, rw) \
    X(cFA_poly, Float, FA_poly, rw) \
    X(cFA16_2, Float, FA16_2, rw) \
    X(cFA18_2, Float, FA18_2, rw) \
    X(cFA18_3, Float, FA18_3, rw) \
    X(cFA20_2, Float, FA20_2, rw) \
    X(cFA20_3, Float, FA20_3, rw) \
    X(cFA20_4, Float, FA20_4, rw) \
    X(cFA20_5, Float, FA20_5, rw) \
    X(cFA22_3, Float, FA22_3, rw) \
    X(cFA22_4, Float, FA22_4, rw) \
    X(cFA22_5, Float, FA22_5, rw) \
    X(cFA22_6, Float, FA22_6, rw) \
    X(cFA_Un, Float, FA_Un, rw) \
    X(cRemark, Text, Remark, rw)

namespace uTFatElement {
const TTdbTableDef &Table();
} // namespace uTFatElement

class TFatElement : public TCompositionRecord
{
public:
    enum class Col { KVS_TDB_FATELEMENT(KVS_TDB_INDEX) };
    TFatElement();
    KVS_TDB_FATELEMENT(KVS_TDB_ACCESSORS)

    static QString Table() { return QStringLiteral("TFatElement"); }
    //! The import of the table: ExcelFatElementConfig.cfg.
    static TImportLayout ImportLayout();
};

class TFatElements : public TCompositionList
{
public:
    TFatElements() : TCompositionList(TFatElement::Table()) {}
};

class TFatElementManager : public TCompositionManager<TFatElement, TFatElements>
{
public:
    TFatElements *FatElements() const { return Records(); }
    std::unique_ptr<TFatElement> NewFatElement() const { return NewRecord(); }
};
