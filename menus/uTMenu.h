#pragma once

// Nutrition menus: standard recipes taken in a number of portions at each meal of a day, with the
// day's nutrient totals and the meals' shares of the day's energy that the menu editor works out
// and stores with the menu.

#include "uTdbTable.h"

#include <QStringList>
#include <memory>
#include <vector>

// Columns in the tables' order, then the names the loads join in.
#define KVS_TDB_MENUITEMS(X) \
    X(cMI_ID, Identity, _, ro) \
    X(cMenuID, Integer, MenuID, rw) \
    X(cCb, Text, Cb, rw) \
    X(cRecipeID, Integer, RecipeID, rw) \
    X(cMffs, Float, Mffs, rw) \
    X(cMfzl, Float, Mfzl, rw) \
    X(cCreatorID, Integer, CreatorID, rw) \
    X(cCreatDatetime, DateTime, _, ro) \
    X(cOperatorID, Integer, OperatorID, rw) \
    X(cOperatorDatetime, DateTime, _, ro) \
    X(cRecipeCode, Text, RecipeCode, rw, TTdbColumn::Joined) \
    X(cRecipeName, Text, RecipeName, rw, TTdbColumn::Joined)

#define KVS_TDB_MENU(X) \
    X(cID, Identity, _, ro) \
    X(cMenuCode, Text, MenuCode, rw) \
    X(cSpmc, Text, Spmc, rw) \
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
    X(cCreator, Text, _, no, TTdbColumn::Joined) \
    X(cOperator, Text, _, no, TTdbColumn::Joined)

namespace uTMenu {
const TTdbTableDef &MenuTable();
const TTdbTableDef &ItemTable();
//! The 27 day totals and the four meal shares the menu stores, as the analysis keys them
//! (folic acid "cFa"), each with the menu's column.
struct TStoredTotal
{
    const char *analysisColumn;
    int menuColumn;
};
const std::vector<TStoredTotal> &StoredTotals();
} // namespace uTMenu

//! One line of a nutrition menu: a meal, a standard recipe and its portions. Lines are written
//! through their menu; their audit lines then wait for the menu's commit.
class TMenuItems : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_MENUITEMS(KVS_TDB_INDEX) };
    TMenuItems();
    KVS_TDB_MENUITEMS(KVS_TDB_ACCESSORS)

    void Insert() override;
    void Update() override;
    void Delete() override;
    //! Reads the line of the key with its recipe's code and name; the key -1 when there is none.
    void Load() override;

    //! Audit lines go into the list instead of the log while it is set.
    void DeferLog(QStringList *lines) { m_deferred = lines; }

private:
    void log(const QString &text);
    QStringList *m_deferred = nullptr;
};

//! A nutrition menu with its lines, kept in meal order.
class TMenu : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_MENU(KVS_TDB_INDEX) };
    TMenu();
    ~TMenu() override;
    KVS_TDB_MENU(KVS_TDB_ACCESSORS)

    QString Creator() const { return AsText(int(Col::cCreator)); }
    QString Operator() const { return AsText(int(Col::cOperator)); }
    //! The names an editor shows for a menu it makes (reads join them; they are never written).
    void SetCreatorName(const QString &name) { StoreValue(int(Col::cCreator), name); }
    void SetOperatorName(const QString &name) { StoreValue(int(Col::cOperator), name); }
    //! A stored total by its column (uTMenu::StoredTotals).
    double Total(int column) const { return AsFloat(column); }
    void SetTotal(int column, double value) { SetValue(column, value); }

    //! Every total 0, both person keys -1, both times now, the texts empty, no lines.
    void Clear() override;
    //! The menu of the key with both names, without its lines. With no such row only the code is
    //! emptied.
    void Load() override;
    //! The row's menu and its lines; at the end of the list the key -1 and the code empty.
    void LoadFromDataSet(TClientDataSet *dataSet) override;
    //! Refuses a code any stored menu has ("营养食谱信息已经存在！"); the menu and its lines go in
    //! one transaction.
    void Insert() override;
    //! Refuses a code another menu has; writes the menu when modified and its changed lines
    //! always, in one transaction, and an audit line in every case.
    void Update() override;
    //! Refuses a menu a patient's assessment names ("营养食谱已经分配给病员“…”使用，不能删除！");
    //! otherwise its lines and the menu go in one transaction.
    void Delete() override;

    int AddItem();
    int GetItemCount() const { return int(m_items.size()); }
    TMenuItems *GetItem(int index) const;
    //! The lines in meal order (早餐, 午餐, 晚餐, 加餐 on both engines).
    void LoadItems();
    //! Flagged lines deleted, new modified lines inserted, other modified lines updated; every
    //! line takes the menu's key and stays in the list.
    void SaveItems();
    void DeleteItems();
    //! An unsaved copy: key -1, "复件 " before the name, every line new; the code stays until
    //! the editor gives the copy a new one.
    void Clone();
    //! The statement the report "Menu" prints from: one row per line, in meal order.
    void GetPrintSQL(QString &sql) const;

private:
    void checkCode();
    void writeUnit(bool insert);
    void deferLines(QStringList *lines);
    std::vector<std::unique_ptr<TMenuItems>> m_items;
};

//! The list of menus with their creators' and operators' names.
class TMenus : public TTdbList
{
public:
    TMenus();
    int GetRecordCount() override;
    int Open() override;
};

//! Owns the menu list, hands out new menus and menu codes.
class TMenuManager : public TTdbManager<TMenus>
{
public:
    std::unique_ptr<TMenu> NewMenu();
    //! "2A" + five digits: one above the highest code in text order, "2A00001" when none.
    QString GetNewMenuCode();
};
