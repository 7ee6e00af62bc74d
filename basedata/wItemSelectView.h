#pragma once

#include "wBaseForm.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TBaseInfoTreeManager;
class TClientConnection;
class TTreeUtils;

//! The item classification tree (tree 1: categories and the items filed under them) in a tree
//! view, as the item select view and the classification window show it. Every node it adds or
//! deletes keeps the items' filing counts in step, in one transaction with the node rows. It owns
//! the rows it reads; the root is always shown, so the first category can be added to an empty
//! tree.
class TItemTree : public QObject
{
    Q_OBJECT

public:
    TItemTree(QTreeWidget *view, TClientConnection *connection);
    ~TItemTree() override;

    //! Reads the rows again and fills the view in the background; false when they cannot be
    //! read. A load while a fill runs is ignored.
    bool Load();
    //! Why the last Load could not read the tree (empty when it did, or failed otherwise).
    std::exception_ptr LoadError() const;
    bool Filling() const { return m_filling; }
    TTreeUtils *Utils() const { return m_utils.get(); }
    QTreeWidget *View() const { return m_view; }

    //! The node's kind (inkCategory, inkItem); -1 for the root or no node.
    static int Kind(QTreeWidgetItem *node);
    static int InfoID(QTreeWidgetItem *node);
    //! Where a new item goes at the node: under a category (or the root), beside an item.
    QTreeWidgetItem *ParentForNewItem(QTreeWidgetItem *node) const;
    //! The first node after the selected one, in tree order, whose caption holds the text;
    //! nullptr when none follows or the text is empty.
    QTreeWidgetItem *FindNext(const QString &text) const;

Q_SIGNALS:
    void Filled();

private:
    QPointer<QTreeWidget> m_view;
    TClientConnection *m_connection;
    std::unique_ptr<TBaseInfoTreeManager> m_manager;
    std::unique_ptr<TTreeUtils> m_utils;
    bool m_filling = false;
};

//! "选择物料": picks one item in the classification tree, makes a new item on the way (filed at
//! once under the chosen category), and opens the classification window. The base-data service
//! keeps one view; the view keeps its tree and selection between showings and reads the tree
//! again only on "刷新(&R)".
class TfmItemSelectView : public TBaseForm
{
    Q_OBJECT

public:
    explicit TfmItemSelectView(TClientConnection *connection, QWidget *owner = nullptr);
    ~TfmItemSelectView() override;

    //! Loads the tree the first time it is asked for.
    void EnsureLoaded();
    //! The item key chosen with OK.
    int ResultInfoID() const { return m_resultInfoID; }
    TItemTree *Tree() const { return m_tree; }
    QTreeWidget *TreeView() const { return m_view; }

    void btnOKClick();
    void btnRefreshClick();
    void btnNodeFindClick();
    //! A new item from the item editor, filed under the chosen category (beside a chosen item)
    //! with its count, in one transaction with the editor's save. The new node, or nullptr.
    QTreeWidgetItem *btnNewItemClick();
    void btnTreeManageClick();

private:
    void setTreeActions(bool enabled);
    TClientConnection *m_connection;
    QTreeWidget *m_view;
    QLineEdit *m_find;
    QList<QPushButton *> m_treeActions;
    TItemTree *m_tree;
    bool m_loaded = false;
    int m_resultInfoID = -1;
};

//! The pictures of the item tree's nodes (root, category, item).
void SetItemTreeImages(QTreeWidget *view);
