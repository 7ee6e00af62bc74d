/*
 * Runs the item classification window: a tree of categories and filed items, held by TItemTree and
 * changed through its TTreeUtils, beside a grid of items read through TBaseItemManager. The
 * constructor sets up the grid columns and the tree view, wires the buttons through Guarded, keeps
 * the tree buttons disabled until the tree emits Filled, and then loads the tree and the grid.
 * Tree changes go through m_tree->Utils(), and those that change which items are filed (delete,
 * file, take out) read the grid again with LoadItemGrid for the filter chosen in cbSellFlag. F2
 * and drops on the tree are caught by eventFilter, which turns a drop into MoveNode instead of the
 * view's own move.
 */
#include "wItemSort.h"

#include "ui_wItemSort.h"
#include "uTBaseInfoTree.h"
#include "uTBaseItem.h"
#include "uTBaseSave.h"
#include "uTControls.h"
#include "uTMessages.h"
#include "wBaseDataDialogs.h"
#include "wFormEntry.h"
#include "wItemSelectView.h"
#include "wTreeUtils.h"
#include "wTvxStringGrid.h"

#include <QDropEvent>
#include <QKeyEvent>

namespace {
// Grid column that btnMoveLeftClick reads as the chosen item's ID; it has to stay on the cID
// column if the column specs in the constructor change.
constexpr int kKeyColumn = 16;
} // namespace

TfmItemSort::TfmItemSort(TClientConnection *connection, QWidget *owner)
    : TBaseForm(owner), ui(std::make_unique<Ui::TfmItemSort>()), m_connection(connection)
{
    ui->setupUi(this);
    // The order of these entries is what LoadItemGrid switches on: index 0 unfiled, 1 filed, 2
    // all.
    ui->cbSellFlag->addItems({QStringLiteral("显示未归类的信息"), QStringLiteral("显示已归类的信息"), QStringLiteral("全部")});
    ui->cbSellFlag->setCurrentIndex(0);
    SetupGridColumns({QStringLiteral("产品编码=cItemCode,90"), QStringLiteral("简称=cShortName,90"),
                      QStringLiteral("助记码=cMnemonicCode,90"), QStringLiteral("商品名称=cGoodsName,150"),
                      QStringLiteral("型号=cModel,90"), QStringLiteral("规格=cSpec,90"), QStringLiteral("产地=@cProducingArea,90"),
                      QStringLiteral("颜色=@cColor,90"), QStringLiteral("单位=cUnit,90"), QStringLiteral("包装单重=@cPackWeight,90"),
                      QStringLiteral("包装体积=@cPackCubage,90"), QStringLiteral("包装类型=@cPackType,90"),
                      QStringLiteral("包装数量=@cPackQty,90"), QStringLiteral("录入人员=@cOperator,90"),
                      QStringLiteral("录入日期=@cOperateDate,90"), QStringLiteral("内部ID号=@cID,90")},
                     ui->GrdBaseItem);
    ui->GrdBaseItem->setSelectionBehavior(QAbstractItemView::SelectRows);
    QTreeWidget *view = ui->tvBaseInfoTree;
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setDragEnabled(true);
    view->setAcceptDrops(true);
    view->setDragDropMode(QAbstractItemView::InternalMove);
    // The viewport gets the drop events and the view itself gets the key presses; eventFilter
    // tells the two apart by the watched object.
    view->viewport()->installEventFilter(this);
    view->installEventFilter(this);
    m_tree = new TItemTree(view, connection);

    connect(ui->btnNode, &QPushButton::clicked, this, Guarded(this, &TfmItemSort::btnNodeClick));
    connect(ui->btnChildNode, &QPushButton::clicked, this, Guarded(this, &TfmItemSort::btnChildNodeClick));
    connect(ui->btnDelNode, &QPushButton::clicked, this, Guarded(this, &TfmItemSort::btnDelNodeClick));
    // The new node's name is asked in a window of its own.
    MarkOpensWindow(ui->btnNode);
    MarkOpensWindow(ui->btnChildNode);
    connect(ui->btnMoveLeft, &QPushButton::clicked, this, Guarded(this, &TfmItemSort::btnMoveLeftClick));
    connect(ui->btnMoveRight, &QPushButton::clicked, this, Guarded(this, &TfmItemSort::btnMoveRightClick));
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->cbSellFlag, &QComboBox::currentIndexChanged, this, Guarded(this, [this](int) { cbSellFlagChange(); }));
    connect(view, &QTreeWidget::itemDoubleClicked, this, Guarded(this, [this] { RenameNode(); }));
    FormCreate();

    // The tree actions wait for the tree.
    const QList<QWidget *> actions{ui->btnNode, ui->btnChildNode, ui->btnDelNode, ui->btnMoveLeft, ui->btnMoveRight};
    // Disabled here and enabled only by the Filled signal, so no tree action runs against a tree
    // that has not been filled.
    for (QWidget *w : actions)
        w->setEnabled(false);
    connect(m_tree, &TItemTree::Filled, this, [actions] {
        for (QWidget *w : actions)
            w->setEnabled(true);
    });
    // A tree or list that cannot be read is said with why (a lost connection named as such), and
    // the grid shows no rows as if they were the answer.
    if (!m_tree->Load()) {
        ShowListFailure(ui->GrdBaseItem, QStringLiteral("初始化数据"), m_tree->LoadError());
        return;
    }
    try {
        LoadItemGrid();
    } catch (const std::exception &) {
        ShowListFailure(ui->GrdBaseItem, QStringLiteral("初始化数据"), std::current_exception());
    }
}

TfmItemSort::~TfmItemSort() = default;

QTreeWidgetItem *TfmItemSort::chosenNode()
{
    // The selected node, whether chosen by mouse or keyboard.
    QTreeWidgetItem *node = ui->tvBaseInfoTree->currentItem();
    // Callers must check for null: the operator has already been warned and the caller only
    // returns.
    if (!node)
        RefuseAt(ui->tvBaseInfoTree, TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("未选定节点信息,请选择节点信息。"));
    return node;
}

void TfmItemSort::LoadItemGrid()
{
    // A new manager per call, so each read starts from the current server data rather than from an
    // earlier result.
    auto manager = NewConnectedObject<TBaseItemManager>(m_connection);
    TBaseItems *items = manager->Items();
    switch (ui->cbSellFlag->currentIndex()) {
    case 0:
        // cAscriptionCount is the item's filing count; zero means the item is under no category.
        // The default case (index 2, all) sets no filter.
        items->SetFilter(TSqlCondition(QStringLiteral("BI.cAscriptionCount = 0")));
        break;
    case 1:
        items->SetFilter(TSqlCondition(QStringLiteral("BI.cAscriptionCount > 0")));
        break;
    default:
        break;
    }
    // A failed open returns before ClearCells, so the rows from the previous read are not wiped
    // out here.
    if (items->Open() != 0) {
        ShowListFailure(ui->GrdBaseItem, QStringLiteral("查询数据"), items->OpenError());
        return;
    }
    ui->GrdBaseItem->ClearCells();
    FillGridFromDataSet(ui->GrdBaseItem, items->DataSet(), true, false);
}

void TfmItemSort::cbSellFlagChange()
{
    // Any exception becomes one generic warning; this is also how btnDelNodeClick refreshes the
    // grid after a delete.
    try {
        LoadItemGrid();
    } catch (const std::exception &) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("查询数据出错。"));
    }
}

void TfmItemSort::addCategory(bool child)
{
    QTreeWidgetItem *node = chosenNode();
    TBaseDataDialogs *dialogs = BaseDataDialogs();
    // All three are needed: a chosen node to add beside or under, the name dialog, and the tree
    // utilities that write the node.
    if (!node || !dialogs || !m_tree->Utils())
        return;
    QString name;
    dialogs->InputTreeNodeName(QString(), name);
    // An empty or blank name, as from a cancelled dialog, adds nothing.
    if (name.trimmed().isEmpty())
        return;
    TTreeUtils *utils = m_tree->Utils();
    // Categories are added with key -1; item nodes get the item's ID instead (see
    // btnMoveLeftClick).
    QTreeWidgetItem *added = child ? utils->AddChildNode(name.trimmed(), node, -1, inkCategory)
                                   : utils->AddSiblingNode(name.trimmed(), node, -1, inkCategory);
    ui->tvBaseInfoTree->setCurrentItem(added);
}

void TfmItemSort::btnNodeClick()
{
    addCategory(false);
}

void TfmItemSort::btnChildNodeClick()
{
    addCategory(true);
}

void TfmItemSort::btnDelNodeClick()
{
    QTreeWidgetItem *node = chosenNode();
    if (!node || !m_tree->Utils())
        return;
    if (!AskToDelete(windowTitle(), QStringLiteral("确认要删除当前数据吗？"), true))
        return;
    // The root check comes after the confirmation, so deleting the root is refused even once the
    // operator has agreed.
    if (m_tree->Utils()->IsRoot(node)) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("禁止删除根节点！"));
        return;
    }
    // The counts of every item below go down with the nodes, in one transaction.
    bool deleted = false;
    try {
        // An exception counts as a failed delete and gets the same warning as a false result.
        deleted = m_tree->Utils()->DeleteNode(node);
    } catch (const std::exception &) {
        deleted = false;
    }
    if (!deleted) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("删除数据时出现错误，请重试。"));
        return;
    }
    // Deleting nodes can leave items unfiled, so the grid is read again for the current filter.
    cbSellFlagChange();
}

void TfmItemSort::btnMoveLeftClick()
{
    QTreeWidgetItem *node = chosenNode();
    if (!node || !m_tree->Utils())
        return;
    TvxStringGrid *grid = ui->GrdBaseItem;
    const int row = grid->Row();
    // Row 0 is the title row. A blank or non-numeric ID cell reads as 0 and is refused below; for
    // example, row 3 with cID "57" gives key 57.
    const int key = row > 0 ? grid->Cells(kKeyColumn, row).toInt() : 0;
    if (key <= 0) {
        RefuseAt(grid, TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("未选定物料信息,请选择物料信息。"));
        return;
    }
    try {
        std::unique_ptr<TBaseItem> item = NewConnectedObject<TBaseItemManager>(m_connection)->FindByID(key);
        // Thrown so that a missing item ends in the same catch and warning as a failed write.
        if (!item)
            throw EDataError(EDataError::Category::Other, QStringLiteral("该物料不存在，可能已被删除。"));
        // An item goes under a category (or the root); at an item node, beside it.
        QTreeWidgetItem *parent = m_tree->ParentForNewItem(node);
        QTreeWidgetItem *added = m_tree->Utils()->AddChildNode(ItemNodeCaption(*item), parent, key, inkItem);
        // Expanded so the new item node can be seen under its parent; scrollToItem below brings it
        // into view without making it current.
        parent->setExpanded(true);
        // The node the operator chose stays chosen, so that the next item goes under it too;
        // made current, the new item node was what the ">>" beside "<<" took out again.
        ui->tvBaseInfoTree->scrollToItem(added);
        // With the unfiled filter (index 0), the item just filed drops out of the grid here.
        LoadItemGrid();
    } catch (const std::exception &) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("物料分类失败,请重试。"));
    }
}

void TfmItemSort::btnMoveRightClick()
{
    QTreeWidgetItem *node = ui->tvBaseInfoTree->currentItem();
    // Only an item node can be taken out; a category or the root is refused.
    if (TItemTree::Kind(node) != inkItem) {
        // The item to take out is chosen in the tree.
        RefuseAt(ui->tvBaseInfoTree, TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("未选定物料信息,请选择物料信息。"));
        return;
    }
    try {
        // A false result is turned into an exception so that it reaches the same message, which
        // carries the error's description.
        if (!m_tree->Utils()->DeleteNode(node))
            throw EDataError(EDataError::Category::Other, QStringLiteral("该节点不存在，可能已被删除。"));
        LoadItemGrid();
    } catch (const std::exception &e) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(),
                        QStringLiteral("物料分类失败,请重试。\r\n错误：") + DescribeError(QString(), e).text);
    }
}

void TfmItemSort::RenameNode()
{
    QTreeWidgetItem *node = ui->tvBaseInfoTree->currentItem();
    TBaseDataDialogs *dialogs = BaseDataDialogs();
    // The root is never renamed, and the call does nothing without a node, the dialog or the tree
    // utilities.
    if (!node || !dialogs || !m_tree->Utils() || m_tree->Utils()->IsRoot(node))
        return;
    if (TItemTree::Kind(node) == inkItem) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("不能修改数据。"));
        return;
    }
    QString name;
    // The dialog opens with the node's current caption.
    dialogs->InputTreeNodeName(node->text(0), name);
    if (name.trimmed().isEmpty())
        return;
    bool renamed = false;
    try {
        renamed = m_tree->Utils()->RenameNode(name.trimmed(), node);
    } catch (const std::exception &) {
        renamed = false;
    }
    if (!renamed)
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("修改数据时出现错误，请重试。"));
}

bool TfmItemSort::MoveNode(QTreeWidgetItem *node, QTreeWidgetItem *target)
{
    // A drop onto empty space gives a null target, and dropping a node on itself gives node ==
    // target; both are refused here before the question is asked.
    if (!node || !target || node == target || !m_tree->Utils())
        return false;
    // The default answer passed is false, so only an explicit Yes goes on to the move.
    if (Messages().Ask(QStringLiteral("提示"), QStringLiteral("您确认要移动目录吗？"), false) != TMessageSink::Yes)
        return false;
    try {
        // The utilities take the target first and the node second.
        return m_tree->Utils()->MoveNode(target, node);
    } catch (const std::exception &e) {
        ShowError(windowTitle(), QString(), e);
        return false;
    }
}

bool TfmItemSort::eventFilter(QObject *watched, QEvent *event)
{
    // Events can arrive while ui holds no form; they then go to the base filter.
    QTreeWidget *view = ui ? ui->tvBaseInfoTree : nullptr;
    if (!view)
        return TBaseForm::eventFilter(watched, event);
    if (watched == view && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F2) {
        RunGuarded(this, [this] { RenameNode(); });
        // F2 is consumed here so the view's own edit trigger never sees it.
        return true;
    }
    if (watched == view->viewport() && event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        // The move is the tree utilities' (rows and nodes together); the view moves nothing itself.
        drop->setDropAction(Qt::IgnoreAction);
        drop->accept();
        if (drop->source() == view) {
            // The dragged node is taken to be the view's current item.
            QTreeWidgetItem *node = view->currentItem();
            QTreeWidgetItem *target = view->itemAt(drop->position().toPoint());
            RunGuarded(this, [&] { MoveNode(node, target); });
        }
        // Every drop on the viewport is consumed, including drops from other sources, which do
        // nothing.
        return true;
    }
    return TBaseForm::eventFilter(watched, event);
}
