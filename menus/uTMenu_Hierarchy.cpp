/*
 * Implements the copy-link manager. Connect puts the private list m_byMenu on the manager's own
 * connection. GetByMenuID filters that list by menuID and reads at most its first row into a new
 * link. MarkSourceDeleted retargets every copy of a menu with one UPDATE. For picks either the
 * installed provider's manager or a caller-held one, by connection.
 */
#include "uTMenu_Hierarchy.h"

namespace {
TMenu_HierarchyManager::TProvider &provider()
{
    // A function-local static, so the provider stays empty until SetProvider is called and is
    // shared by every caller.
    static TMenu_HierarchyManager::TProvider p;
    return p;
}
} // namespace

TMenu_HierarchyManager::TMenu_HierarchyManager() : m_byMenu(std::make_unique<TMenu_Hierarchys>()) {}

TMenu_HierarchyManager::~TMenu_HierarchyManager() = default;

void TMenu_HierarchyManager::Connect()
{
    Tdb_Menu_HierarchyManager::Connect();
    m_byMenu->SetConnection(Connection());
    m_byMenu->Connect();
}

std::unique_ptr<TMenu_Hierarchy> TMenu_HierarchyManager::NewMenuHierarchy()
{
    auto link = NewConnectedObject<TMenu_Hierarchy>(Connection());
    link->Clear();
    return link;
}

std::unique_ptr<TMenu_Hierarchy> TMenu_HierarchyManager::GetByMenuID(int menuId)
{
    m_byMenu->SetFilter(TSqlCondition(QStringLiteral("menuID = :menu"), {{QStringLiteral("menu"), menuId}}));
    if (m_byMenu->Open() != 0)
        return nullptr;
    auto link = NewMenuHierarchy();
    // Stays NoHierarchyRow only when the filter returns no row; a found row overwrites it.
    link->SetSourceMenuID(TMenu_Hierarchy::NoHierarchyRow);
    TClientDataSet *ds = m_byMenu->DataSet();
    if (!ds->Eof())
        link->LoadFromDataSet(ds);
    ds->Close();
    return link;
}

void TMenu_HierarchyManager::MarkSourceDeleted(int menuId)
{
    ExecSql(QStringLiteral("UPDATE TMenu_Hierarchy SET sourceMenuID = :deleted WHERE sourceMenuID = :menu"),
            {{QStringLiteral("deleted"), TMenu_Hierarchy::SourceMenuDeleted}, {QStringLiteral("menu"), menuId}});
}

void TMenu_HierarchyManager::SetProvider(TProvider p)
{
    provider() = std::move(p);
}

TMenu_HierarchyManager *TMenu_HierarchyManager::For(TClientConnection *connection, std::unique_ptr<TMenu_HierarchyManager> &own)
{
    // A manager on another connection would write outside the menu's transaction.
    if (provider()) {
        TMenu_HierarchyManager *shared = provider()();
        // A null answer from the provider also falls back to own.
        if (shared && shared->Connection() == connection)
            return shared;
    }
    if (!own)
        own = NewConnectedObject<TMenu_HierarchyManager>(connection);
    return own.get();
}
