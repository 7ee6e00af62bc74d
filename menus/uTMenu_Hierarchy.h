#pragma once

// The link "one-day menu X was copied from Y". A menu's row is written when a copy is saved; when
// a source menu is deleted, the rows of its copies are kept and marked.

#include "uTdb_Menu_Hierarchy.h"

#include <functional>
#include <memory>

//! One link: menuID is the copy, sourceMenuID the menu it was copied from.
class TMenu_Hierarchy : public Tdb_Menu_Hierarchy
{
public:
    //! sourceMenuID of a copy whose source was deleted.
    static constexpr int SourceMenuDeleted = -100;
    //! sourceMenuID of an object that GetByMenuID found no row for (never stored).
    static constexpr int NoHierarchyRow = -2;
};

class TMenu_Hierarchys : public Tdb_Menu_Hierarchys
{
};

//! Reads, writes and marks the links; the one-day menus are its only users.
class TMenu_HierarchyManager : public Tdb_Menu_HierarchyManager
{
public:
    TMenu_HierarchyManager();
    ~TMenu_HierarchyManager() override;
    void Connect() override;

    //! A new link on the manager's connection, cleared (both fields -1); the caller owns it.
    std::unique_ptr<TMenu_Hierarchy> NewMenuHierarchy();
    //! The link of a menu: its row when it has one, otherwise an object with menuID -1 and
    //! sourceMenuID NoHierarchyRow; nullptr when the look-up failed.
    std::unique_ptr<TMenu_Hierarchy> GetByMenuID(int menuId);
    //! Every copy of the menu keeps its row, with sourceMenuID SourceMenuDeleted. Raises EDataError.
    void MarkSourceDeleted(int menuId);

    //! The manager the one-day menus of a connection use: the one the program installed (shared
    //! by its windows) when it runs on that connection, otherwise own, made on first use.
    using TProvider = std::function<TMenu_HierarchyManager *()>;
    static void SetProvider(TProvider provider);
    static TMenu_HierarchyManager *For(TClientConnection *connection, std::unique_ptr<TMenu_HierarchyManager> &own);

private:
    std::unique_ptr<TMenu_Hierarchys> m_byMenu;
};
