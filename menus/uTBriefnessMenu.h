#pragma once

// One-day menus ("一日食谱", "简单食谱" in messages and audit lines): the food lines of a day by
// meal with the day's stored totals, energy shares and meal splits, the menu's tags and the link
// to the menu it was copied from. One table holds three kinds: general (0), customised for a
// patient (1) and group catering (2).

#include "uTSqlUtils.h"
#include "uTdb_BriefnessMenu.h"
#include "uTdb_BriefnessMenuItem.h"

#include <memory>
#include <vector>

class TTagCacheManager;
class TMenu_HierarchyManager;

//! The kinds of one-day menu (column cEdit_type).
enum TBriefnessMenuKind { bmkGeneral = 0, bmkCustomised = 1, bmkOrganization = 2 };

//! One food line of a one-day menu; saved only through its menu.
class TBriefnessMenuItem : public Tdb_BriefnessMenuItem
{
public:
    //! Every column but the key and the menu key from another line, straight into the fields
    //! (Modified unchanged).
    void Assign(const TBriefnessMenuItem &source);
};

//! A one-day menu with its lines, tags and source link. Every save and every delete is one
//! transaction; a rolled back save leaves the menu, its lines and its tag changes pending, so
//! that the next save writes all of them again.
class TBriefnessMenu : public Tdb_BriefnessMenu
{
public:
    TBriefnessMenu();
    ~TBriefnessMenu() override;

    void Connect() override;
    //! The row reset, no lines, no tags, no source read yet.
    void Clear() override;
    //! The menu of the ID with its names, lines (by meal in the day's order, then dish) and tags.
    void Load() override;
    //! The current row of a dataset with the menu's columns and the joined cCreator and
    //! cOperator, then the lines and tags; at the end of the data the ID becomes -1 and the
    //! code empty.
    void LoadFromDataSet(TClientDataSet *dataSet) override;
    //! Refuses a code another menu holds ("简单食谱信息已经存在！"); writes the row, the lines,
    //! the tags and the source link in one transaction.
    void Insert() override;
    //! As Insert; the row is written only when modified, the lines and tags always.
    void Update() override;
    //! Lines, tags, the source marks of its copies and the row, in one transaction.
    void Delete() override;

    int AddItem();
    TBriefnessMenuItem *GetItem(int index) const;
    int GetItemCount() const { return int(m_items.size()); }
    void ClearItems() { m_items.clear(); }
    void LoadItems();
    void SaveItems();
    void DeleteItems();
    void LoadTags();

    TTagCacheManager *Tags() const { return m_tags.get(); }
    QString cCreator() const { return m_creator; }
    QString cOperator() const { return m_operator; }
    void SetCreator(const QString &name) { m_creator = name; }
    void SetOperator(const QString &name) { m_operator = name; }

    //! One row per line with the menu's columns, lines by meal and dish.
    void GetPrintSQL(QString &sql) const;
    //! The same for a group menu, each line with its raw weight for the head count
    //! (cYlzl_Print, three decimals) and the head count (cPrint_Jgfs).
    void GetOrganizationPrintSQL(int headCount, QString &sql) const;

    //! The loaded menu becomes an unsaved copy of itself ("复件 " + name) with its lines and tags
    //! and no source link; the editor clears the code.
    void CopyAsNew();
    //! Fills this menu from another (values, lines, tags; not the code, patient or key) and
    //! records that one as its source.
    void CopyFrom(const TBriefnessMenu &source);
    //! The key of the menu this one was copied from, read once: -1 none, -2 no link row,
    //! -100 the source was deleted.
    int GetSourceMenuID();
    //! Stores the source link when the source is known.
    void SaveSourceMenuID();
    //! A save that ran inside a caller's transaction (a menu assessment saving its menu) is
    //! settled by the caller once that transaction ended: kept when it committed; when it rolled
    //! back, the menu, its lines and its tag changes are pending again, so that the next save
    //! writes all of them.
    void SettleSave(bool committed);

private:
    void readJoined(TClientDataSet *dataSet);
    void checkCode();
    void writeUnit(bool insert);
    void writeLog(bool insert);
    TMenu_HierarchyManager *hierarchy();

    //! What a save inside a caller's transaction changed, until the caller settles it.
    struct TPendingSave
    {
        bool active = false;
        bool insert = false;
        TState before;
        TChildStates lines;
    };

    std::vector<std::unique_ptr<TBriefnessMenuItem>> m_items;
    TPendingSave m_pending;
    std::unique_ptr<TTagCacheManager> m_tags;
    std::unique_ptr<TMenu_HierarchyManager> m_ownHierarchy;
    QString m_creator;
    QString m_operator;
    int m_sourceMenuID = -1;
};

//! The one-day menus with their creators' and operators' names, in the order they were made.
class TBriefnessMenus : public Tdb_BriefnessMenus
{
public:
    int GetRecordCount() override;
    //! The menus of the filter; 0, or -1 on any error.
    int Open() override;
    //! The menus of a kind that meet the condition (empty: all of them); sets the filter.
    int OpenByEditType(int kind, const TSqlCondition &condition = {});
    int OpenGeneral(const TSqlCondition &condition = {}) { return OpenByEditType(bmkGeneral, condition); }
    int OpenPatientMenus(const TSqlCondition &condition = {}) { return OpenByEditType(bmkCustomised, condition); }
    int OpenOrganizationMenus(const TSqlCondition &condition = {}) { return OpenByEditType(bmkOrganization, condition); }
    //! The menus the patient's one-day-menu assessments name, each once; the filter is not used.
    int OpenByPatient(int patientId, const TSqlCondition &condition = {});
};

//! Owns the menu list, hands out new menus and codes.
class TBriefnessMenuManager : public TTdbManager<TBriefnessMenus>
{
public:
    std::unique_ptr<TBriefnessMenu> NewBriefnessMenu();
    //! The next code of a kind: "PR" + five digits for customised menus, "6J" + five digits for
    //! the others (general and group menus share the numbering), after the newest such code.
    QString GetNewMenuCode(int kind);
};

//! Makes the menu assessments hold full one-day menus (lines, tags, source link).
void InstallBriefnessMenuFactory();
