#pragma once

#include "wBaseForm.h"

#include <memory>

class QTreeWidgetItem;
class TClientConnection;
class TItemTree;
namespace Ui {
class TfmItemSort;
}

//! "物料分类": files items under the categories of the item classification tree. Categories are
//! added beside or under the chosen node, renamed (double click, F2), moved by dragging and
//! deleted with everything below them; items are filed under the chosen category and taken out
//! again. Every action keeps the items' filing counts in step with their nodes, in one
//! transaction. The item grid shows the unfiled items, the filed ones or all.
class TfmItemSort : public TBaseForm
{
    Q_OBJECT

public:
    explicit TfmItemSort(TClientConnection *connection, QWidget *owner = nullptr);
    ~TfmItemSort() override;

    TItemTree *Tree() const { return m_tree; }

    void btnNodeClick();
    void btnChildNodeClick();
    void btnDelNodeClick();
    void btnMoveLeftClick();
    void btnMoveRightClick();
    void cbSellFlagChange();
    //! Renames the chosen category through the node-name dialog; items are not renamed here.
    void RenameNode();
    //! Moves the node under the target after the operator agreed; refused for the root, its
    //! parent, the node itself and anything below it.
    bool MoveNode(QTreeWidgetItem *node, QTreeWidgetItem *target);
    //! Reads the item grid again for the filter chosen in cbSellFlag.
    void LoadItemGrid();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTreeWidgetItem *chosenNode();
    void addCategory(bool child);
    std::unique_ptr<Ui::TfmItemSort> ui;
    TClientConnection *m_connection;
    TItemTree *m_tree;
};
