#pragma once

#include "uTControls.h"
#include "uTTreeRows.h"

#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QThread>
#include <QTreeWidget>
#include <memory>

class TClientConnection;

//! A node of a catalogue tree view, carrying the record of its tree row.
class TTreeNode : public QTreeWidgetItem
{
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 114;
    explicit TTreeNode(const TNodeData &data) : QTreeWidgetItem(Type), Data(data) { setText(0, data.Caption); }

    TNodeData Data;
};

//! The record of a node, or nullptr for an item that is not a tree node.
TNodeData *NodeDataOf(QTreeWidgetItem *item);

//! The pictures of a tree view's nodes: the root shows image 0; a node of kind n shows image
//! 2n - 1, and 2n while selected (kinds below 1: images 1 and 2).
void SetTreeImages(QTreeWidget *view, const QList<QIcon> &images);
QList<QIcon> TreeImages(const QTreeWidget *view);
//! The icon of a node kind (-1 for the root) from the view's images; null when it has none.
QIcon NodeIcon(const QTreeWidget *view, int kind, bool root = false);

//! Fills a tree view from an opened dataset of tree rows without holding the window up: the rows
//! are copied on the main thread (so no other thread ever reads the dataset), the nodes are built
//! in the background, and the finished subtree is put under the root on the main thread in one
//! step. The view shows the root, captioned "正在加载 <caption>...", meanwhile. The thread frees
//! itself when done; a newer fill of the same view, or a view that closed, discards the result.
class TTreeFillThread : public QThread
{
    Q_OBJECT

public:
    TTreeFillThread(QTreeWidget *view, TClientDataSet *dataSet, const QString &rootCaption, const QString &idField,
                    const QString &parentField, const QString &nameField, const QString &infoField,
                    const QString &combinedTypeField);
    ~TTreeFillThread() override;

Q_SIGNALS:
    //! The nodes are in the view (or were discarded); the thread is about to free itself.
    void Filled();

protected:
    void run() override;

private:
    void finish();

    QPointer<QTreeWidget> m_view;
    QString m_rootCaption;
    QList<TNodeData> m_rows;
    QHash<int, QIcon> m_icons;
    QList<QTreeWidgetItem *> m_topChildren;
    QTreeWidgetItem *m_root = nullptr;
    int m_generation = 0;
};

//! Binds a tree view to the rows of one catalogue tree: fills it in the background, adds,
//! renames, moves and deletes nodes together with their rows, and answers questions about the
//! selected node. Used on the main thread only.
class TTreeUtils
{
public:
    TTreeUtils(QTreeWidget *view, TClientConnection *connection, int treeType, const QString &rootCaption,
               const QString &idField, const QString &parentField, const QString &nameField,
               const QString &infoField, const QString &combinedTypeField);
    ~TTreeUtils();

    //! Writes through another store of tree rows (the base-data layer may give its own).
    void SetRowStore(std::unique_ptr<TTreeRowStore> store);
    QTreeWidget *View() const { return m_view; }

    TTreeFillThread *FillTree(TClientDataSet *dataSet);
    //! Adds a row and its node under the node (nullptr: the selected node, else the root).
    //! Raises "出现错误!\r\n" + the error's text when the row cannot be written; no node is added then.
    QTreeWidgetItem *AddChildNode(const QString &caption, QTreeWidgetItem *node, int infoID, int combinedTypeID);
    //! The same beside the node (under the root when the node is the root).
    QTreeWidgetItem *AddSiblingNode(const QString &caption, QTreeWidgetItem *node, int infoID, int combinedTypeID);
    //! Deletes the node's row with every row below it, then the node. Raises "禁止删除根节点！" for
    //! the root; false when the rows could not be deleted.
    bool DeleteNode(QTreeWidgetItem *node);
    bool RenameNode(const QString &caption, QTreeWidgetItem *node);
    //! Refused for the root, for the current parent, the node itself and any node below it.
    bool SetNodeParent(int parentID, QTreeWidgetItem *node);
    //! SetNodeParent to the target's key, then the node becomes the target's last child.
    bool MoveNode(QTreeWidgetItem *target, QTreeWidgetItem *node);
    //! The last node, in tree order, with that info key and kind; nullptr when none.
    QTreeWidgetItem *FindNode(int infoID, int combinedTypeID) const;
    int GetSelectedID() const;
    int GetSelectedInfoID() const;
    int GetSelectedCombinedTypeID() const;
    int GetSelectedParentID() const;
    //! The node's record; a null node gives the first node's.
    void GetNodeData(QTreeWidgetItem *node, TNodeData &data) const;
    bool IsRoot(const QTreeWidgetItem *node) const;

private:
    QTreeWidgetItem *addNode(const QString &caption, QTreeWidgetItem *parentNode, int infoID, int combinedTypeID);
    const TNodeData *selected() const;

    QTreeWidget *m_view;
    TTreeFields m_fields;
    QString m_rootCaption;
    std::unique_ptr<TTreeRowStore> m_store;
};
