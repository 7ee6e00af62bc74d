/*
 * Keeps the program's query-condition kinds in a vector, in the order they were registered.
 * RegisterKind looks for the ID first: if it finds it, the kind is updated where it stands; if
 * not, the kind is appended through Add. FindKind walks the same vector.
 * RegisterStandardConditionKinds passes a fixed table through RegisterKind, so running it again
 * changes no count.
 */
#include "uTConditionPanelManager.h"

TConditionPanelManager *ConditionPanelManager = nullptr;

void TConditionPanelManager::RegisterKind(int id, const QString &caption, const QString &panelClass)
{
    // A linear search by ID. Re-registering an ID replaces its caption and panel class but keeps
    // the kind at its old position in Kinds().
    for (auto &k : m_kinds) {
        if (k.ID == id) {
            k.Caption = caption;
            k.PanelClass = panelClass;
            return;
        }
    }
    Add({id, caption, panelClass});
}

int TConditionPanelManager::Add(const TConditionTypeInfo &info)
{
    // No ID check is made here, so adding an ID twice leaves two entries and FindKind answers the
    // earlier one. The index answered is the size before the push (0 for the first kind). Pointers
    // from FindKind stay valid only until the next append, since the vector may reallocate.
    m_kinds.push_back(info);
    return int(m_kinds.size()) - 1;
}

const TConditionTypeInfo *TConditionPanelManager::FindKind(int id) const
{
    for (const auto &k : m_kinds) {
        if (k.ID == id)
            return &k;
    }
    return nullptr;
}

void RegisterStandardConditionKinds(TConditionPanelManager &manager)
{
    struct Kind
    {
        int id;
        const char16_t *caption;
        const char *panel;
    };
    // Captions are UTF-16 literals and panel names Latin-1 literals, converted as each is
    // registered. Kinds 1 and 2 share the text panel class.
    static const Kind kinds[] = {
        {1, u"文本", "TConditionPanel_Text"},          {2, u"数字", "TConditionPanel_Text"},
        {3, u"日期", "TConditionPanel_Date"},          {4, u"员工", "TConditionPanel_Employee"},
        {5, u"联系人", "TConditionPanel_LinkMan"},     {6, u"部门", "TConditionPanel_Deptment"},
        {7, u"往来单位", "TConditionPanel_Company"},   {8, u"客户", "TConditionPanel_Client"},
        {9, u"供应商", "TConditionPanel_Provider"},    {10, u"仓库", "TConditionPanel_Storage"},
        {11, u"仓库和库位", "TConditionPanel_StorageOfPlace"},
        {12, u"物料", "TConditionPanel_BaseItem"},     {13, u"委外单位", "TConditionPanel_Depositary"},
        {14, u"物料类别", "TConditionPanel_ItemType"}, {15, u"结帐日", "TConditionPanel_CheckOutDate"},
        {16, u"分值模板", "TConditionPanel_PointTemplate"},
    };
    for (const Kind &k : kinds)
        manager.RegisterKind(k.id, QString::fromUtf16(k.caption), QString::fromLatin1(k.panel));
}
