/*
 * Maps tree items to the row records they carry, builds node icons from images kept on the view
 * itself, and fills and edits a catalogue tree view. TTreeFillThread copies rows and makes icons
 * on the main thread, builds nodes in run on its own thread, then attaches them under the root in
 * finish back on the main thread. Two dynamic properties on the view are the shared state: the
 * image list and a fill counter that tells a finishing fill whether it is still the latest.
 * TTreeUtils edits always write to its row store first and change the nodes only after the store
 * succeeds, so a failed write leaves the view as it was.
 */
#include "wTreeUtils.h"

#include "uTDataService.h"
#include "uTMessages.h"

#include <QSet>
#include <QTreeWidgetItemIterator>

namespace {

// Kept on the view as a dynamic property, so any code holding the view reaches the images without
// a separate owner.
const char *const kImagesProperty = "TreeImages";
// Raised by each fill of the view; a fill whose number is no longer the stored one has been
// overtaken.
const char *const kFillProperty = "TreeFillGeneration";

} // namespace

TNodeData *NodeDataOf(QTreeWidgetItem *item)
{
    // The type check keeps the static_cast from treating a plain QTreeWidgetItem as a TTreeNode.
    if (!item || item->type() != TTreeNode::Type)
        return nullptr;
    return &static_cast<TTreeNode *>(item)->Data;
}

void SetTreeImages(QTreeWidget *view, const QList<QIcon> &images)
{
    view->setProperty(kImagesProperty, QVariant::fromValue(images));
}

QList<QIcon> TreeImages(const QTreeWidget *view)
{
    return view->property(kImagesProperty).value<QList<QIcon>>();
}

QIcon NodeIcon(const QTreeWidget *view, int kind, bool root)
{
    const QList<QIcon> images = TreeImages(view);
    // QList::value gives a null icon when the list is shorter, so a view with no images shows no
    // picture.
    if (root)
        return images.value(0);
    const QIcon normal = images.value(NodeImageIndex(kind));
    const QIcon selected = images.value(NodeSelectedImageIndex(kind));
    // With either picture missing the normal one is used alone, and it may itself be null.
    if (normal.isNull() || selected.isNull())
        return normal;
    // Normal-mode pixmaps come from one image and Selected-mode pixmaps from the other, so the
    // view swaps the picture on selection without the icon being set again.
    QIcon icon;
    for (const QSize &size : normal.availableSizes())
        icon.addPixmap(normal.pixmap(size), QIcon::Normal);
    for (const QSize &size : selected.availableSizes())
        icon.addPixmap(selected.pixmap(size), QIcon::Selected);
    return icon;
}

// ---------------------------------------------------------------- TTreeFillThread

TTreeFillThread::TTreeFillThread(QTreeWidget *view, TClientDataSet *dataSet, const QString &rootCaption,
                                 const QString &idField, const QString &parentField, const QString &nameField,
                                 const QString &infoField, const QString &combinedTypeField)
    : m_view(view), m_rootCaption(rootCaption)
{
    const TTreeFields fields{idField, parentField, nameField, infoField, combinedTypeField};
    // A null or closed dataset leaves no rows: the root shows its plain caption and run builds
    // nothing.
    if (dataSet && dataSet->Active()) {
        // Rows by parent, then by name: children come in name order.
        dataSet->SetIndexFieldNames(parentField + QStringLiteral(";") + nameField);
        m_rows = ReadTreeRows(dataSet, fields);
    }
    // Icons are made here, on the main thread; the worker only copies them onto the nodes.
    for (const TNodeData &row : std::as_const(m_rows))
        if (!m_icons.contains(row.CombinedTypeID))
            m_icons.insert(row.CombinedTypeID, NodeIcon(view, row.CombinedTypeID));

    // Example: a view with no counter yet reads 0, so this fill is 1; a second fill started before
    // it finishes stores 2, and the first one's finish then discards its nodes.
    m_generation = view->property(kFillProperty).toInt() + 1;
    view->setProperty(kFillProperty, m_generation);
    // Clearing deletes an earlier fill's root too, which is why finish also checks that
    // topLevelItem(0) is still its own root.
    view->clear();
    auto *root = new TTreeNode(TNodeData::Root(rootCaption));
    root->setIcon(0, NodeIcon(view, -1, true));
    if (!m_rows.isEmpty())
        root->setText(0, QStringLiteral("正在加载 ") + rootCaption + QStringLiteral("..."));
    view->addTopLevelItem(root);
    m_root = root;

    // Connected before start so the finished signal cannot fire before anything listens to it.
    connect(this, &QThread::finished, this, Guarded(this, &TTreeFillThread::finish));
    start();
}

TTreeFillThread::~TTreeFillThread()
{
    // Blocks until run has returned, so the members run uses are never destroyed beneath it.
    wait();
}

void TTreeFillThread::run()
{
    // Nodes not yet in a view are plain data: building them here touches nothing the window uses.
    const QList<TTreePlacement> placed = PlaceTreeRows(m_rows);
    QList<QTreeWidgetItem *> built;
    built.reserve(placed.size());
    for (const TTreePlacement &p : placed) {
        auto *node = new TTreeNode(m_rows[p.row]);
        node->setIcon(0, m_icons.value(m_rows[p.row].CombinedTypeID));
        built.append(node);
        // Rows with no placed parent hang directly under the root, attached later on the main
        // thread.
        if (p.parent < 0)
            m_topChildren.append(node);
        else
            built[p.parent]->addChild(node);
    }
}

void TTreeFillThread::finish()
{
    QTreeWidget *view = m_view;
    // The result goes in only while the view still exists, no newer fill has started, and the root
    // this fill made is still the first item.
    const bool current = view && view->property(kFillProperty).toInt() == m_generation && view->topLevelItemCount() > 0
        && view->topLevelItem(0) == m_root;
    if (current) {
        // Painting is held off so that adding every child and expanding the root repaint once.
        view->setUpdatesEnabled(false);
        m_root->addChildren(m_topChildren);
        m_root->setText(0, m_rootCaption);
        view->setCurrentItem(m_root);
        m_root->setExpanded(true);
        view->setUpdatesEnabled(true);
    } else {
        // These nodes never reached a view, so nothing else would free them; deleting an item also
        // deletes its children.
        qDeleteAll(m_topChildren);
    }
    m_topChildren.clear();
    Q_EMIT Filled();
    // deleteLater rather than delete, since finish is running as a slot of this very object.
    deleteLater();
}

// ---------------------------------------------------------------- TTreeUtils

TTreeUtils::TTreeUtils(QTreeWidget *view, TClientConnection *connection, int treeType, const QString &rootCaption,
                       const QString &idField, const QString &parentField, const QString &nameField,
                       const QString &infoField, const QString &combinedTypeField)
    : m_view(view), m_fields{idField, parentField, nameField, infoField, combinedTypeField}, m_rootCaption(rootCaption),
      m_store(std::make_unique<TBaseInfoTreeRows>(connection, treeType))
{
}

TTreeUtils::~TTreeUtils() = default;

void TTreeUtils::SetRowStore(std::unique_ptr<TTreeRowStore> store)
{
    m_store = std::move(store);
}

TTreeFillThread *TTreeUtils::FillTree(TClientDataSet *dataSet)
{
    // The thread frees itself after Filled; the caller must not delete it.
    return new TTreeFillThread(m_view, dataSet, m_rootCaption, m_fields.id, m_fields.parent, m_fields.name,
                               m_fields.info, m_fields.kind);
}

bool TTreeUtils::IsRoot(const QTreeWidgetItem *node) const
{
    // Only the first top-level item counts as the root; other top-level items are ordinary nodes.
    return node && !node->parent() && m_view->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(node)) == 0;
}

QTreeWidgetItem *TTreeUtils::addNode(const QString &caption, QTreeWidgetItem *parentNode, int infoID, int combinedTypeID)
{
    const TNodeData *parentData = NodeDataOf(parentNode);
    // Children of the root are stored with parent key 0, as is a node added with no parent.
    const int parentID = (!parentNode || IsRoot(parentNode) || !parentData) ? 0 : parentData->ID;
    int id = 0;
    // Any store failure becomes an EControlError before a node exists, so the view is unchanged.
    try {
        id = m_store->InsertRow(parentID, caption, infoID, combinedTypeID);
    } catch (const EDataError &e) {
        throw EControlError(QStringLiteral("出现错误!\r\n") + e.Message());
    } catch (const std::exception &e) {
        throw EControlError(QStringLiteral("出现错误!\r\n") + QString::fromUtf8(e.what()));
    }
    auto *node = new TTreeNode(TNodeData{id, parentID, caption, infoID, combinedTypeID});
    node->setIcon(0, NodeIcon(m_view, combinedTypeID));
    if (parentNode)
        parentNode->addChild(node);
    else
        m_view->addTopLevelItem(node);
    return node;
}

QTreeWidgetItem *TTreeUtils::AddChildNode(const QString &caption, QTreeWidgetItem *node, int infoID, int combinedTypeID)
{
    if (!node)
        node = m_view->currentItem();
    if (!node)
        node = m_view->topLevelItem(0);
    return addNode(caption, node, infoID, combinedTypeID);
}

QTreeWidgetItem *TTreeUtils::AddSiblingNode(const QString &caption, QTreeWidgetItem *node, int infoID, int combinedTypeID)
{
    if (!node)
        node = m_view->currentItem();
    if (!node)
        node = m_view->topLevelItem(0);
    // A sibling of the root becomes its child; a top-level node that is not the root has no
    // parent, so its sibling is added at top level.
    QTreeWidgetItem *parent = (!node || IsRoot(node)) ? node : node->parent();
    return addNode(caption, parent, infoID, combinedTypeID);
}

bool TTreeUtils::DeleteNode(QTreeWidgetItem *node)
{
    if (!node)
        return false;
    if (IsRoot(node))
        throw EControlError(QStringLiteral("禁止删除根节点！"));
    const TNodeData *data = NodeDataOf(node);
    if (!data)
        return false;
    try {
        // A false result or an exception from the store keeps the node in the view.
        if (!m_store->DeleteWithChildren(data->ID))
            return false;
    } catch (const std::exception &) {
        return false;
    }
    delete node;
    return true;
}

bool TTreeUtils::RenameNode(const QString &caption, QTreeWidgetItem *node)
{
    TNodeData *data = NodeDataOf(node);
    if (!data)
        return false;
    try {
        if (!m_store->RenameRow(data->ID, caption))
            return false;
    } catch (const std::exception &) {
        return false;
    }
    data->Caption = caption;
    node->setText(0, caption);
    return true;
}

bool TTreeUtils::SetNodeParent(int parentID, QTreeWidgetItem *node)
{
    TNodeData *data = NodeDataOf(node);
    // A parent key equal to the current one needs no write and is refused as a no-op.
    if (!data || IsRoot(node) || parentID == data->ParentID || parentID == data->ID)
        return false;
    // A node cannot go below itself: look through its whole subtree.
    QList<QTreeWidgetItem *> pending{node};
    // Depth-first over the subtree with an explicit stack; a descendant with that key would make a
    // cycle.
    while (!pending.isEmpty()) {
        QTreeWidgetItem *item = pending.takeLast();
        for (int i = 0; i < item->childCount(); ++i) {
            QTreeWidgetItem *child = item->child(i);
            const TNodeData *d = NodeDataOf(child);
            if (d && d->ID == parentID)
                return false;
            pending.append(child);
        }
    }
    try {
        if (!m_store->SetRowParent(data->ID, parentID))
            return false;
    } catch (const std::exception &) {
        return false;
    }
    // Only the record changes here; the node keeps its place in the view, which MoveNode then
    // moves.
    data->ParentID = parentID;
    return true;
}

bool TTreeUtils::MoveNode(QTreeWidgetItem *target, QTreeWidgetItem *node)
{
    const TNodeData *targetData = NodeDataOf(target);
    if (!targetData || !node || target == node)
        return false;
    // Moving onto the root stores parent key 0.
    if (!SetNodeParent(IsRoot(target) ? 0 : targetData->ID, node))
        return false;
    QTreeWidgetItem *oldParent = node->parent();
    // A node with no parent item is detached from the view's top level instead.
    QTreeWidgetItem *taken = oldParent ? oldParent->takeChild(oldParent->indexOfChild(node))
                                       : m_view->takeTopLevelItem(m_view->indexOfTopLevelItem(node));
    target->addChild(taken);
    return true;
}

QTreeWidgetItem *TTreeUtils::FindNode(int infoID, int combinedTypeID) const
{
    QTreeWidgetItem *found = nullptr;
    // Every item is visited and each match overwrites the last, so the final match in tree order
    // wins.
    for (QTreeWidgetItemIterator it(m_view); *it; ++it) {
        const TNodeData *d = NodeDataOf(*it);
        if (d && d->InfoID == infoID && d->CombinedTypeID == combinedTypeID)
            found = *it;
    }
    return found;
}

const TNodeData *TTreeUtils::selected() const
{
    return NodeDataOf(m_view->currentItem());
}

int TTreeUtils::GetSelectedID() const
{
    const TNodeData *d = selected();
    // -1 when nothing is current or the current item carries no record.
    return d ? d->ID : -1;
}

int TTreeUtils::GetSelectedInfoID() const
{
    const TNodeData *d = selected();
    return d ? d->InfoID : -1;
}

int TTreeUtils::GetSelectedCombinedTypeID() const
{
    const TNodeData *d = selected();
    return d ? d->CombinedTypeID : -1;
}

int TTreeUtils::GetSelectedParentID() const
{
    const TNodeData *d = selected();
    return d ? d->ParentID : -1;
}

void TTreeUtils::GetNodeData(QTreeWidgetItem *node, TNodeData &data) const
{
    // A null node stands for the first top-level item; data is left untouched when no record is
    // found.
    if (!node)
        node = m_view->topLevelItem(0);
    if (const TNodeData *d = NodeDataOf(node))
        data = *d;
}
