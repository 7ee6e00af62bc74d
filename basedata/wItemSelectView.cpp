/*
 * Implements the item classification tree and the item select view built on it. TItemTree::Load
 * reopens the tree rows, builds a fresh TTreeUtils with the column names and an item row store,
 * and starts a background fill whose Filled signal clears the filling flag. The view disables its
 * tree buttons until then. Kind, InfoID and ParentForNewItem read node data to decide what OK
 * accepts and where a new item goes. btnNewItemClick saves a new item and its node together
 * through EditAndFile.
 */
#include "wItemSelectView.h"

#include "uTBaseInfoTree.h"
#include "uTBaseItem.h"
#include "uTBaseSave.h"
#include "uTControls.h"
#include "uTMessages.h"
#include "uTSession.h"
#include "wBaseDataDialogs.h"
#include "wBaseEditorSupport.h"
#include "wFormEntry.h"
#include "wTreeUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

void SetItemTreeImages(QTreeWidget *view)
{
    QStyle *style = view->style();
    // Five standard style icons are passed to SetTreeImages in this order.
    SetTreeImages(view, {style->standardIcon(QStyle::SP_DriveHDIcon), style->standardIcon(QStyle::SP_DirClosedIcon),
                         style->standardIcon(QStyle::SP_DirOpenIcon), style->standardIcon(QStyle::SP_FileIcon),
                         style->standardIcon(QStyle::SP_FileDialogDetailedView)});
}

// ---------------------------------------------------------------- TItemTree

TItemTree::TItemTree(QTreeWidget *view, TClientConnection *connection)
    : QObject(view), m_view(view), m_connection(connection), m_manager(NewConnectedObject<TBaseInfoTreeManager>(connection))
{
    // The tree is a child of the view through QObject(view), so it is deleted with it; m_view is a
    // QPointer, so a view deleted first reads as null in ParentForNewItem and FindNext. The images
    // are set once here and not on each load.
    SetItemTreeImages(view);
}

TItemTree::~TItemTree() = default;

bool TItemTree::Load()
{
    // A load during a fill reports success without doing anything, so the caller's m_loaded stays
    // true.
    if (m_filling)
        return true;
    TBaseInfoTreeItems *items = m_manager->Items();
    // Any nonzero result from OpenForTree is a failure; the previous TTreeUtils is kept, and
    // LoadError gives the reason.
    if (items->OpenForTree(ittItems) != 0)
        return false;
    // Each successful load replaces the previous TTreeUtils and destroys it, so a pointer taken
    // from Utils() before a reload no longer holds.
    m_utils = std::make_unique<TTreeUtils>(m_view, m_connection, ittItems, InfoTreeRootCaption(ittItems), QStringLiteral("cID"),
                                           QStringLiteral("cParentID"), QStringLiteral("cInfoName"), QStringLiteral("cInfoID"),
                                           QStringLiteral("cCombinedTypeID"));
    // Nodes added and deleted here keep the items' filing counts.
    m_utils->SetRowStore(std::make_unique<TItemTreeRows>(m_connection));
    // The flag is set before FillTree, so a Load entered again meanwhile returns at the check
    // above.
    m_filling = true;
    TTreeFillThread *fill = m_utils->FillTree(items->DataSet());
    // The data set is closed as soon as FillTree has been handed it, before the fill reports
    // Filled.
    items->DataSet()->Close();
    // The flag is cleared before Filled is emitted, so Filled's handlers see Filling() as false
    // and may load again.
    connect(fill, &TTreeFillThread::Filled, this, [this] {
        m_filling = false;
        Q_EMIT Filled();
    });
    return true;
}

std::exception_ptr TItemTree::LoadError() const
{
    return m_manager->Items()->OpenError();
}

int TItemTree::Kind(QTreeWidgetItem *node)
{
    const TNodeData *d = NodeDataOf(node);
    // A node without data, or whose ID is zero or less as with the root, gives -1; any other node
    // gives its combined type ID.
    return d && d->ID > 0 ? d->CombinedTypeID : -1;
}

int TItemTree::InfoID(QTreeWidgetItem *node)
{
    const TNodeData *d = NodeDataOf(node);
    // Kind's ID check is not applied here: any node with data yields its InfoID.
    return d ? d->InfoID : -1;
}

QTreeWidgetItem *TItemTree::ParentForNewItem(QTreeWidgetItem *node) const
{
    // No node means the root, the first top-level item. An item with a parent gives that parent,
    // so the new item goes beside it, while a category or the root is returned as it is. For
    // example, an item selected under category A gives A.
    if (!node && m_view)
        node = m_view->topLevelItem(0);
    if (node && Kind(node) == inkItem && node->parent())
        return node->parent();
    return node;
}

QTreeWidgetItem *TItemTree::FindNext(const QString &text) const
{
    // Surrounding spaces are trimmed first, so a text of only spaces finds nothing.
    const QString wanted = text.trimmed();
    if (!m_view || wanted.isEmpty() || m_view->topLevelItemCount() == 0)
        return nullptr;
    // Without a current node the search starts at the root, and the root itself is never matched.
    QTreeWidgetItem *from = m_view->currentItem() ? m_view->currentItem() : m_view->topLevelItem(0);
    QTreeWidgetItemIterator it(from);
    // The iterator moves on before the first test, so the start node is skipped. The search then
    // goes strictly forward, compares column 0 case-insensitively and does not wrap.
    for (++it; *it; ++it) {
        if ((*it)->text(0).contains(wanted, Qt::CaseInsensitive))
            return *it;
    }
    return nullptr;
}

// ---------------------------------------------------------------- TfmItemSelectView

TfmItemSelectView::TfmItemSelectView(TClientConnection *connection, QWidget *owner)
    : TBaseForm(owner), m_connection(connection)
{
    setObjectName(QStringLiteral("TfmItemSelectView"));
    setWindowTitle(QStringLiteral("选择物料"));
    resize(420, 520);
    auto *main = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *heading = new QLabel(QStringLiteral("选择物料。"), this);
    auto *refresh = new QPushButton(QStringLiteral("刷新(&R)"), this);
    refresh->setObjectName(QStringLiteral("btnRefresh"));
    refresh->setToolTip(QStringLiteral("刷新树"));
    top->addWidget(heading, 1);
    top->addWidget(refresh);
    main->addLayout(top);
    auto *findRow = new QHBoxLayout;
    auto *findLabel = new QLabel(QStringLiteral("全部或部分名称"), this);
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("edtNodeFindName"));
    findLabel->setBuddy(m_find);
    auto *find = new QPushButton(QStringLiteral("定位(&F)"), this);
    find->setObjectName(QStringLiteral("btnNodeFind"));
    findRow->addWidget(findLabel);
    findRow->addWidget(m_find, 1);
    findRow->addWidget(find);
    main->addLayout(findRow);
    m_view = new QTreeWidget(this);
    m_view->setObjectName(QStringLiteral("tvItem"));
    m_view->setHeaderHidden(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    main->addWidget(m_view, 1);
    auto *buttons = new QHBoxLayout;
    // Each button made here has autoDefault turned off, so it is not pressed by Enter merely for
    // having had focus.
    const auto makeButton = [this, buttons](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton *newItem = makeButton("btnNewItem", QStringLiteral("新建物料(&N)"));
    QPushButton *manage = makeButton("btnTreeManage", QStringLiteral("分级(&G)"));
    manage->setToolTip(QStringLiteral("分级"));
    buttons->addStretch(1);
    QPushButton *ok = makeButton("btnOK", QStringLiteral("确定(&O)"));
    QPushButton *cancel = makeButton("btnCancel", QStringLiteral("取消(&C)"));
    main->addLayout(buttons);
    // Only 刷新, 新建物料 and 确定 are disabled during a fill; 分级 and 取消 stay usable.
    m_treeActions = {refresh, newItem, ok};

    m_tree = new TItemTree(m_view, connection);
    connect(m_tree, &TItemTree::Filled, this, [this] { setTreeActions(true); });
    connect(ok, &QPushButton::clicked, this, Guarded(this, &TfmItemSelectView::btnOKClick));
    MarkEnterStep(ok);
    connect(m_view, &QTreeWidget::itemDoubleClicked, this, Guarded(this, [this] { btnOKClick(); }));
    // 取消 is tied to reject directly, without Guarded.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(refresh, &QPushButton::clicked, this, Guarded(this, &TfmItemSelectView::btnRefreshClick));
    connect(find, &QPushButton::clicked, this, Guarded(this, &TfmItemSelectView::btnNodeFindClick));
    connect(newItem, &QPushButton::clicked, this, Guarded(this, [this] { btnNewItemClick(); }));
    connect(manage, &QPushButton::clicked, this, Guarded(this, &TfmItemSelectView::btnTreeManageClick));
    // 新建物料 and 分级 open windows of their own.
    MarkOpensWindow(newItem);
    MarkOpensWindow(manage);
    FormCreate();
}

TfmItemSelectView::~TfmItemSelectView() = default;

void TfmItemSelectView::setTreeActions(bool enabled)
{
    for (QPushButton *b : m_treeActions)
        b->setEnabled(enabled);
}

void TfmItemSelectView::EnsureLoaded()
{
    if (!m_loaded)
        btnRefreshClick();
}

void TfmItemSelectView::btnRefreshClick()
{
    if (m_tree->Filling())
        return;
    m_loaded = m_tree->Load();
    // Success disables the three tree buttons until Filled; a failed read leaves them enabled so
    // 刷新 can be pressed again.
    setTreeActions(!m_loaded);
}

void TfmItemSelectView::btnOKClick()
{
    // Decided by the node selected now, however it was selected.
    QTreeWidgetItem *node = m_view->currentItem();
    // A null current node gives Kind -1 and is refused here too, and so is an item node without a
    // positive InfoID.
    if (TItemTree::Kind(node) != inkItem || TItemTree::InfoID(node) <= 0) {
        RefuseAt(m_view, TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("请选择物料信息。"));
        return;
    }
    m_resultInfoID = TItemTree::InfoID(node);
    accept();
}

void TfmItemSelectView::btnNodeFindClick()
{
    if (QTreeWidgetItem *found = m_tree->FindNext(m_find->text())) {
        m_view->setCurrentItem(found);
        m_view->scrollToItem(found);
        return;
    }
    Messages().Show(TMessageSink::Kind::Information, windowTitle(), QStringLiteral("已搜索到最后。"));
}

QTreeWidgetItem *TfmItemSelectView::btnNewItemClick()
{
    TBaseDataDialogs *dialogs = BaseDataDialogs();
    TTreeUtils *utils = m_tree->Utils();
    // Utils is null until the first Load that could read the tree, so no item can be made before
    // then.
    if (!dialogs || !utils)
        return nullptr;
    auto manager = NewConnectedObject<TBaseItemManager>(m_connection);
    std::unique_ptr<TBaseItem> item = manager->NewItem();
    item->Clear();
    const QString code = manager->GetNewCode();
    // A code of "-1" from GetNewCode leaves the item code empty.
    item->SetItemCode(code == QStringLiteral("-1") ? QString() : code);
    const TCurrentOperator op = CurrentOperator(m_connection);
    item->SetOperatorID(op.personKey);
    item->SetOperator(op.name);
    // The flag is cleared after the defaults are set, so the code and operator alone do not make
    // the item count as modified.
    item->SetModified(false);
    // The place is fixed from the selection before the editor opens, so selecting another node
    // afterwards does not move the new node.
    QTreeWidgetItem *parent = m_tree->ParentForNewItem(m_view->currentItem());
    // The item and its node are saved together, by the editor's save.
    QTreeWidgetItem *node = EditAndFile(
        m_view, item.get(), [&] { dialogs->ShowItemForm(item.get(), nullptr, -1); },
        [&] { return item->Stored() ? item->ID() : -1; },
        [&](int key) { return utils->AddChildNode(item->cGoodsName().trimmed(), parent, key, inkItem); });
    // The key lambda gives -1 when the editor stored nothing, and the node is captioned with the
    // trimmed goods name; the parent is expanded only when a node came back.
    if (node && parent)
        parent->setExpanded(true);
    return node;
}

void TfmItemSelectView::btnTreeManageClick()
{
    // Nothing happens when no base-data dialogs are available.
    if (TBaseDataDialogs *dialogs = BaseDataDialogs())
        dialogs->ShowItemSortForm();
}
