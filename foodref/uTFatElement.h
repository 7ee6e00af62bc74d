#pragma once

// Fatty-acid composition of the foods (table TFatElement), one row per food code, per 100 g of
// food: cTot_FA, cSFA, cMUFA, cPUFA and cUn_k in g; cFat and every other column in % (cFA_sat,
// cFA_mono, cFA_poly, cFA_Un and each fatty acid by chain, cFA<carbons>_<double bonds>, as a
// share of the total fatty acids).

#include "uTCompositionRecord.h"

#define KVS_FAT_NUMBERS(X) \
    X(cFat) X(cTot_FA) X(cSFA) X(cMUFA) X(cPUFA) X(cUn_k) X(cFA_sat) X(cFA6_0) X(cFA8_0) X(cFA10_0) \
    X(cFA11_0) X(cFA12_0) X(cFA13_0) X(cFA14_0) X(cFA15_0) X(cFA16_0) X(cFA17_0) X(cFA18_0) X(cFA19_0) \
    X(cFA20_0) X(cFA22_0) X(cFA_mono) X(cFA14_1) X(cFA15_1) X(cFA16_1) X(cFA17_1) X(cFA18_1) X(cFA20_1) \
    X(cFA22_1) X(cFA_poly) X(cFA16_2) X(cFA18_2) X(cFA18_3) X(cFA20_2) X(cFA20_3) X(cFA20_4) X(cFA20_5) \
    X(cFA22_3) X(cFA22_4) X(cFA22_5) X(cFA22_6) X(cFA_Un)

#ifndef KVS_COMPOSITION_FIELD
#define KVS_COMPOSITION_FIELD(col) double col = 0;
#endif

class TFatElement : public TCompositionRecord<TFatElement>
{
public:
    KVS_FAT_NUMBERS(KVS_COMPOSITION_FIELD)

    static QString Table() { return QStringLiteral("TFatElement"); }
    static QString AuditTitle() { return QStringLiteral("食物成分表-脂肪酸信息"); }
    //! The 42 numbers in the table's column order.
    //! The import of the table: ExcelFatElementConfig.cfg.
    static TImportLayout ImportLayout();
    static std::span<const TNumberColumn<TFatElement>> Numbers();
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
