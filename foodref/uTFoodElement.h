#pragma once

// Food nutrient composition (table TFoodElement): one row per food, values per 100 g of the edible
// part of the food as bought raw. Every consumer multiplies a value by the weight in grams / 100:
// menu and recall lines give their weight in g, recipe lines (TRecipeItems.cYlzl) in kg, which the
// recipe totals turn into grams (x 1000) first.
//
// Units of the columns:
//   cEdible %            edible part
//   cWater, cPro, cFat, cCHO, cDf, cAsh   g
//   cEncal kcal
//   cEnJ   MJ            energy in megajoules, like TDRIs.cEnJ, TRecipe.cEnJ and the menus' cEnJ,
//                        which sum the foods' cEnJ and are compared with the DRIs in MJ; a
//                        composition table that gives kJ is divided by 1000 for the workbook
//   cCh, cVB1, cVB2, cNn, cVC, cAVE, cCa, cP, cK, cNa, cMg, cFe, cZn, cCu, cMn, cVB6   mg
//   cVE    mg alpha-tocopherol equivalents
//   cVA    ug retinol equivalents
//   cTca, cRe, cFa, cSe, cI, cVB12   ug  (vitamin B12 in ug like TDRIs.cVB12)
//   cProSource           1 when the food's protein is high-quality protein, else 0

#include "uTExcelImport.h"
#include "uTdb_FoodElement.h"

#include <functional>
#include <memory>
#include <vector>

//! A number that every change of the food table made by this program raises (an import, a
//! delete, a new or changed food): a form that keeps the food list reads it again once the
//! number has moved, so that it never offers a food an import removed.
quint64 FoodTableSerial();
void FoodTableChanged();

//! The refusal of a processing loss (%) outside 0 to 100, or an empty text: a loss above 100 %
//! makes the weight before processing negative, and with it the line's price.
QString ProcessingLossProblem(double lossPercent);

//! One line that names a food: the food's code and the record that holds the line, as a message
//! names it ("标准食谱“番茄炒蛋”").
struct TFoodUse
{
    QString code;
    QString user;
};

//! The foods among the codes that lines of standard recipes, one-day menus of any kind or 24-hour
//! recalls name, each once with the first record that names it (recipes, then menus, then
//! recalls; within a kind, the record of the lowest key); with firstOnly, the kinds after the
//! first that names one are not asked.
QList<TFoodUse> FoodUses(TClientDataSet *dataSet, const QStringList &codes, bool firstOnly = false);

//! One line of a diet editor (row from 1) with the food it names.
struct TFoodLine
{
    int row;
    QString code;
    QString name;
};

//! The lines among these whose food code names no food of the nutrient table: their nutrients
//! would be left out of the record's totals without a word.
QList<TFoodLine> LinesWithoutFood(TClientConnection *connection, const QList<TFoodLine> &lines);
//! The warning an editor shows over such lines, when it opens a record (saving false) or
//! refuses to save it (saving true), naming each line; empty when there are none.
QString LinesWithoutFoodText(const QList<TFoodLine> &missing, bool saving);

//! The lines a record keeps (those not flagged for deletion) as food lines, numbered from 1 in
//! the record's order, which is the order its editor shows them in; code and name read a line's
//! food code and food name.
template <typename TLine, typename Code, typename Name>
QList<TFoodLine> KeptFoodLines(const std::vector<std::unique_ptr<TLine>> &lines, Code code, Name name)
{
    QList<TFoodLine> kept;
    int row = 0;
    for (const auto &line : lines)
        if (!line->DeleteFlag())
            kept << TFoodLine{++row, std::invoke(code, *line).trimmed(), std::invoke(name, *line).trimmed()};
    return kept;
}

//! Refuses a save whose lines name a food the nutrient table does not hold (EDataError, with
//! the text LinesWithoutFoodText gives for a save). Every record that writes food lines calls it
//! in its save's transaction, after the lines are written: a food import on another workstation
//! holds the line tables until it commits, so a line written while it runs waits for it, and a
//! food the import removed is then seen gone. A check before the transaction would have read the
//! table the import was replacing.
void RefuseLinesWithoutFood(TClientConnection *connection, const QList<TFoodLine> &lines);

class TFoodElement : public Tdb_FoodElement
{
public:
    //! Deletes the row of the ID, then the audit line with the code and name held; refused
    //! (EDataError InUse, naming the first user) while a standard recipe, a one-day menu of any
    //! kind or a 24-hour recall has a line of the food's code.
    void Delete() override;
    //! Stores a new row, then the audit line.
    void Insert() override;
    //! Writes the row when modified; the audit line is written either way.
    void Update() override;
    //! Reads only the 30 nutrient values cWater ... cI from the dataset's current row (a recipe's
    //! per-serving totals carry them); ID, code, name, cEdible, remark, cVB6, cVB12 and cProSource
    //! keep their values. At the end of the dataset only the ID becomes -1.
    void LoadFromDataSet(TClientDataSet *dataSet) override;

private:
    void refuseWhileUsed();
};

class TFoodElements : public Tdb_FoodElements
{
};

class TFoodElementManager : public Tdb_FoodElementManager
{
public:
    TFoodElementManager();
    void Connect() override;

    //! The list the manager form and the food picker open.
    TFoodElements *FoodElements() const { return m_foodElements.get(); }
    //! A new record on the manager's connection, connected and cleared (ID -1); the caller owns it.
    std::unique_ptr<TFoodElement> NewFoodElement() const;
    //! Replaces the whole table from the workbook (ExcelFoodElementConfig.cfg). Answers the rows
    //! inserted; 0 after a message when the configuration is missing or the worksheet holds no
    //! rows. Errors raise EDataError; the table is then as it was. A workbook without a food of
    //! the table that a recipe, one-day menu or recall line uses is refused (InUse), naming how
    //! many such foods it drops and the first five with a record that uses each.
    int ImportFromExcel(const QString &fileName, const TImportProgress &progress = {});
    //! Deletes every row (joins an open transaction); no audit line.
    void DeleteAll();
    static TImportLayout ImportLayout();

private:
    std::unique_ptr<TFoodElements> m_foodElements;
};
