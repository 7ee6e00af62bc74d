#pragma once

// Standard recipes: a dish defined once (its ingredient lines, servings, cooking data and costs)
// with the nutrient values of one serving, reused by the nutrition menus.

#include "uTdbTable.h"

#include <memory>
#include <vector>

// Columns in the tables' order: (column, kind, setter suffix, rw = has a setter), then the
// creator's and last operator's names the recipe's loads join in.
#define KVS_TDB_RECIPEITEMS(X) \
    X(cRI_ID, Identity, _, ro) \
    X(cCreatDatetime, DateTime, _, ro) \
    X(cCreatorID, Integer, CreatorID, rw) \
    X(cJgsh, Float, Jgsh, rw) \
    X(cOperatorDatetime, DateTime, _, ro) \
    X(cOperatorID, Integer, OperatorID, rw) \
    X(cPtsh, Float, Ptsh, rw) \
    X(cRecipeID, Integer, RecipeID, rw) \
    X(cYlbz, Text, Ylbz, rw) \
    X(cYldj, Float, Yldj, rw) \
    X(cYldm, Text, Yldm, rw) \
    X(cYljgqz, Float, Yljgqz, rw) \
    X(cYlmc, Text, Ylmc, rw) \
    X(cYlzj, Float, Ylzj, rw) \
    X(cYlzl, Float, Ylzl, rw)

#define KVS_TDB_RECIPE(X) \
    X(cRID, Identity, _, ro) \
    X(cCa, Float, Ca, rw) \
    X(cCh, Float, Ch, rw) \
    X(cCHO, Float, CHO, rw) \
    X(cCreatDatetime, DateTime, _, ro) \
    X(cCreatorID, Integer, CreatorID, rw) \
    X(cCu, Float, Cu, rw) \
    X(cDf, Float, Df, rw) \
    X(cEncal, Float, Encal, rw) \
    X(cEnJ, Float, EnJ, rw) \
    X(cFA, Float, FA, rw) \
    X(cFat, Float, Fat, rw) \
    X(cFe, Float, Fe, rw) \
    X(cJgfs, Float, Jgfs, rw) \
    X(cK, Float, K, rw) \
    X(cMfhf, Float, Mfhf, rw) \
    X(cMfzl, Float, Mfzl, rw) \
    X(cMg, Float, Mg, rw) \
    X(cMn, Float, Mn, rw) \
    X(cNa, Float, Na, rw) \
    X(cName, Text, Name, rw) \
    X(cNn, Float, Nn, rw) \
    X(cOperatorDatetime, DateTime, _, ro) \
    X(cOperatorID, Integer, OperatorID, rw) \
    X(cP, Float, P, rw) \
    X(cPCc, Float, PCc, rw) \
    X(cPCf, Float, PCf, rw) \
    X(cPCp, Float, PCp, rw) \
    X(cPro, Float, Pro, rw) \
    X(cPtff, Text, Ptff, rw) \
    X(cPthzL, Float, PthzL, rw) \
    X(cPthzS, Float, PthzS, rw) \
    X(cPtnbwd, Float, Ptnbwd, rw) \
    X(cPtqzz, Float, Ptqzz, rw) \
    X(cPtsj, Float, Ptsj, rw) \
    X(cPtwd, Float, Ptwd, rw) \
    X(cRCode, Text, RCode, rw) \
    X(cSbmc, Text, Sbmc, rw) \
    X(cScbz, Text, Scbz, rw) \
    X(cSe, Float, Se, rw) \
    X(cSlsj, Float, Slsj, rw) \
    X(cSpmc, Text, Spmc, rw) \
    X(cVA, Float, VA, rw) \
    X(cVB1, Float, VB1, rw) \
    X(cVB2, Float, VB2, rw) \
    X(cVC, Float, VC, rw) \
    X(cVE, Float, VE, rw) \
    X(cXsjg, Float, Xsjg, rw) \
    X(cZfy, Float, Zfy, rw) \
    X(cZn, Float, Zn, rw) \
    X(cCreator, Text, _, no, TTdbColumn::Joined) \
    X(cOperator, Text, _, no, TTdbColumn::Joined)

namespace uTRecipe {
KVS_TDB_RECIPE(KVS_TDB_NAME)
const TTdbTableDef &RecipeTable();
const TTdbTableDef &ItemTable();
} // namespace uTRecipe

//! One ingredient line of a recipe: a food with its weight (kg), losses and prices. Lines are saved
//! only through their recipe.
class TRecipeItems : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_RECIPEITEMS(KVS_TDB_INDEX) };
    TRecipeItems();
    KVS_TDB_RECIPEITEMS(KVS_TDB_ACCESSORS)
};

//! A standard recipe with its lines.
class TRecipe : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_RECIPE(KVS_TDB_INDEX) };
    TRecipe();
    KVS_TDB_RECIPE(KVS_TDB_ACCESSORS)

    void Clear() override;
    //! Loads the recipe with its creator's and operator's names and its lines.
    void Load() override;
    void LoadFromDataSet(TClientDataSet *dataSet) override;
    //! Refuses a code another recipe holds ("标准食谱信息已经存在！"); the recipe and its lines are
    //! written in one transaction.
    void Insert() override;
    void Update() override;
    //! Refuses a recipe a nutrition menu uses; otherwise its lines and the recipe go in one
    //! transaction.
    void Delete() override;

    QString Creator() const { return AsText(int(Col::cCreator)); }
    QString Operator() const { return AsText(int(Col::cOperator)); }
    //! The names an editor shows for a recipe it makes (reads join them; they are never written).
    void SetCreatorName(const QString &name) { StoreValue(int(Col::cCreator), name); }
    void SetOperatorName(const QString &name) { StoreValue(int(Col::cOperator), name); }

    int AddItem();
    int GetItemCount() const { return int(m_items.size()); }
    TRecipeItems *GetItem(int index) const;
    void LoadItems();
    //! Writes the lines: flagged lines deleted, new modified lines inserted, modified lines updated.
    void SaveItems();
    void DeleteItems();
    //! One row with the per-serving sums of every nutrient of the food, amino-acid and fatty-acid
    //! tables (protein as cPro, proline as cPro1); the caller owns the dataset. A recipe without
    //! servings (cJgfs 0) gives no sums instead of a division by zero.
    std::unique_ptr<TClientDataSet> OpenNutrientTotals();
    //! The statement the printed recipe is filled from, for a number of servings.
    QString GetPrintSQL(double servings) const;
    //! Turns the loaded recipe into an unsaved copy of itself ("复件 " + name).
    void PrepareCopy();

private:
    void checkCode();
    void writeUnit(bool insert);
    void writeLine(const QString &action);
    std::vector<std::unique_ptr<TRecipeItems>> m_items;
};

//! The list of recipes with their creators' and operators' names.
class TRecipes : public TTdbList
{
public:
    TRecipes();
    int GetRecordCount() override;
    int Open() override;
};

//! Owns the recipe list, hands out new recipes and recipe codes.
class TRecipeManager : public TTdbManager<TRecipes>
{
public:
    std::unique_ptr<TRecipe> NewRecipe();
    //! The next recipe code "4Z" + five digits, following the most recently created coded recipe.
    QString GetNewRecipeCode();
};
