#include "uTConditionPanelManager.h"

void TConditionPanelManager::RegisterKind(int id, const QString &caption, const QString &panelClass)
{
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
