/*
 * Runs the privilege dialog, which has a module-category tree, a tree of groups and operators, and
 * a grid whose rows are modules and whose columns are privilege bits. Bind must be called first:
 * InitForm creates the group, module and user objects that the other methods share, and it builds
 * the grid columns and one check box per privilege type. Choosing a tree leaf loads that group's
 * or operator's bits into the grid through RefreshChecks. Clicks and check boxes change ticks in
 * the grid only, and SaveRecord writes them back. Data rows run from 1 to RowCount() - 2, so row 0
 * and the last row are never read.
 */
#include "wBaseAuthorizeManage.h"

#include "ui_wBaseAuthorizeManage.h"
#include "uTBaseAuthorizeGroup.h"
#include "uTBaseAuthorizeManager.h"
#include "uTDataService.h"
#include "uTMessages.h"
#include "uTSystemModules.h"
#include "uTUser.h"
#include "uTvxEngine.h"
#include "wAdminForms.h"
#include "wItemViewKeys.h"
#include "wFormEntry.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>

namespace {
const QString kCaption = QStringLiteral("提示");

void showError(const QString &text)
{
    Messages().Show(TMessageSink::Kind::Error, kCaption, text);
}
} // namespace

TfmBaseAuthorizeManage::TfmBaseAuthorizeManage(QWidget *owner)
    : TBaseForm(owner), ui(std::make_unique<Ui::TfmBaseAuthorizeManage>())
{
    ui->setupUi(this);
    MarkEnterStep(ui->btnOK);
    // The check-box row gets its layout here. InitForm adds boxes to that layout, so it must exist
    // before Bind runs.
    auto *checks = new QHBoxLayout(ui->plChecks);
    checks->setContentsMargins(0, 0, 0, 0);
    ui->tvBaseOP_Group->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->tvBaseOP_Group->setContextMenuPolicy(Qt::CustomContextMenu);
    buildMenus();
    // Every selection change reloads the grid for the newly chosen node.
    connect(ui->tvBaseOP_Group, &QTreeWidget::itemSelectionChanged, this, Guarded(this, &TfmBaseAuthorizeManage::RefreshChecks));
    connect(ui->tvBaseOP_Group, &QTreeWidget::itemDoubleClicked, this, Guarded(this, [this] { ShowProperties(); }));
    // The position arrives in viewport coordinates, so it is mapped to global coordinates before
    // the popup opens.
    connect(ui->tvBaseOP_Group, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_popup->popup(ui->tvBaseOP_Group->viewport()->mapToGlobal(pos)); });
    // Shared by mouse clicks and key moves. The root stands for all modules and passes an empty
    // level code, and a root without categories does nothing.
    const auto showModulesOf = [this](QTreeWidgetItem *node) {
        QTreeWidgetItem *root = ui->tvSystemModule->topLevelItem(0);
        if (!node || !root || root->childCount() == 0)
            return;
        ShowModules(node == root ? QString() : node->data(0, Qt::UserRole).toString());
    };
    connect(ui->tvSystemModule, &QTreeWidget::itemClicked, this, Guarded(this, showModulesOf));
    ShowCurrentOnKeys(ui->tvSystemModule, Guarded(this, [this, showModulesOf](const QModelIndex &) {
                          showModulesOf(ui->tvSystemModule->currentItem());
                      }));
    // ToggleCell takes grid coordinates, which are one more than the view's index in each
    // direction.
    const auto toggle = [this](const QModelIndex &index) { ToggleCell(index.column() + 1, index.row() + 1); };
    connect(ui->grdAuthorize, &QAbstractItemView::pressed, this, Guarded(this, toggle));
    ChooseCurrentOnSpace(ui->grdAuthorize, Guarded(this, toggle));
    // Apply saves and keeps the dialog open. The outcome reaches the operator only through the
    // message that SaveRecord shows.
    connect(ui->btnApply, &QPushButton::clicked, this, Guarded(this, [this] {
                QString message;
                SaveRecord(message);
            }));
    // OK closes the dialog only after a save that returns 0.
    connect(ui->btnOK, &QPushButton::clicked, this, Guarded(this, [this] {
                QString message;
                if (SaveRecord(message) == 0)
                    accept();
            }));
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TfmBaseAuthorizeManage::~TfmBaseAuthorizeManage() = default;

void TfmBaseAuthorizeManage::buildMenus()
{
    auto *bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    QMenu *operate = bar->addMenu(QStringLiteral("操作"));
    operate->addAction(QStringLiteral("新增操作员"), this, Guarded(this, &TfmBaseAuthorizeManage::NewOperator));
    operate->addAction(QStringLiteral("新增权限组"), this, Guarded(this, &TfmBaseAuthorizeManage::NewGroup));
    operate->addSeparator();
    operate->addAction(QStringLiteral("设置密码"), this, Guarded(this, &TfmBaseAuthorizeManage::SetPassword));
    operate->addSeparator();
    operate->addAction(QStringLiteral("删除"), this, Guarded(this, &TfmBaseAuthorizeManage::DeleteNode));
    QMenu *view = bar->addMenu(QStringLiteral("查看"));
    // Each view action keeps one tab page. The indexOf checks stop a page from being added twice
    // or removed when it is absent.
    auto addToggle = [this, view](const QString &text, QWidget *page, const QString &title) {
        QAction *a = view->addAction(text);
        a->setCheckable(true);
        a->setChecked(true);
        connect(a, &QAction::toggled, this, [this, page, title](bool on) {
            const int at = ui->pcTree->indexOf(page);
            if (on && at < 0)
                ui->pcTree->addTab(page, title);
            else if (!on && at >= 0)
                ui->pcTree->removeTab(at);
        });
    };
    addToggle(QStringLiteral("显示模块"), ui->tsModule, QStringLiteral("所属功能"));
    addToggle(QStringLiteral("显示操作员"), ui->tsOperator, QStringLiteral("组和操作员"));

    // The tree's context menu repeats the menu bar's actions and adds properties.
    m_popup = new QMenu(this);
    m_popup->addAction(QStringLiteral("新增权限组"), this, Guarded(this, &TfmBaseAuthorizeManage::NewGroup));
    m_popup->addAction(QStringLiteral("新增操作员"), this, Guarded(this, &TfmBaseAuthorizeManage::NewOperator));
    m_popup->addSeparator();
    m_popup->addAction(QStringLiteral("设置密码"), this, Guarded(this, &TfmBaseAuthorizeManage::SetPassword));
    m_popup->addSeparator();
    m_popup->addAction(QStringLiteral("删除"), this, Guarded(this, &TfmBaseAuthorizeManage::DeleteNode));
    m_popup->addSeparator();
    m_popup->addAction(QStringLiteral("属性(&P)..."), this, Guarded(this, &TfmBaseAuthorizeManage::ShowProperties));
}

void TfmBaseAuthorizeManage::Bind(TBaseAuthorizeManager *manager)
{
    m_manager = manager;
    // The fills must run in this order. InitForm creates the shared objects and columns that the
    // later steps use, and FillOperatorTree appends to the tree that FillGroupTree has just
    // cleared.
    try {
        InitForm();
        FillModuleTree();
        FillGroupTree();
        FillOperatorTree();
    } catch (const std::exception &) {
        // Trees of a half-read database would offer groups and modules without their rows.
        ui->tvSystemModule->clear();
        ui->tvBaseOP_Group->clear();
        ShowListFailure(ui->grdAuthorize, QStringLiteral("读取权限设置"), std::current_exception());
        return;
    }
    // The grid starts with the modules of every category.
    ShowModules();
}

void TfmBaseAuthorizeManage::InitForm()
{
    TvxEngine *engine = TvxEngine::Current();
    m_group = engine->NewObject<TBaseAuthorizeGroup>();
    m_modules = engine->NewObject<TSystemModuleManager>();
    m_user = engine->NewObject<TUser>();

    TvxStringGrid *grid = ui->grdAuthorize;
    TSystemModules *modules = m_modules->Modules();
    // The first open counts all modules so that the grid can hold any category. Count + 2 rows
    // gives the header row and the spare last row, and with no modules the row count is left as it
    // was.
    modules->OpenModules();
    modules->RaiseOpenError();
    if (modules->DataSet()->RecordCount() > 0)
        grid->ResizeRows(modules->DataSet()->RecordCount() + 2);
    modules->DataSet()->Close();

    QStringList specs{QStringLiteral("模块ID=@pModuleID,75"), QStringLiteral("模块ID=@pMOperateTag,75"),
                      QStringLiteral("模块名称=pModuleName,120")};
    // m_bits is indexed by grid column. The four zeros cover column 0 and the three spec columns,
    // followed by one value per privilege type. With types 1, 2 and 4, m_bits becomes
    // {0,0,0,0,1,2,4} and ColCount is 3 + 3 + 1 = 7, so columns 4 to 6 carry bits 1, 2 and 4.
    m_bits = {0, 0, 0, 0};
    // Binding again frees the old boxes before new ones are made.
    qDeleteAll(m_checks);
    m_checks.clear();
    modules->OpenPrivilegeTypes();
    modules->RaiseOpenError();
    TClientDataSet *ds = modules->DataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const QString name = ds->FieldByName(QStringLiteral("cSPTName")).AsString().trimmed();
        const int value = ds->FieldByName(QStringLiteral("cSPTValue")).AsInteger();
        specs << QStringLiteral("%1=%2,50").arg(name).arg(value);
        m_bits << value;
        auto *box = new QCheckBox(name, ui->plChecks);
        box->setObjectName(QStringLiteral("chkPrivilege%1").arg(value));
        // The tag holds the bit, which ApplyColumnCheck turns back into a column.
        box->setProperty("tag", value);
        ui->plChecks->layout()->addWidget(box);
        connect(box, &QCheckBox::clicked, this, Guarded(this, [this, box] { ApplyColumnCheck(box); }));
        m_checks << box;
    }
    ds->Close();
    grid->SetColCount(int(specs.size()) + 1);
    grid->SetColumnSpecs(specs);
}

void TfmBaseAuthorizeManage::FillModuleTree()
{
    QTreeWidget *tree = ui->tvSystemModule;
    tree->clear();
    auto *root = new QTreeWidgetItem(tree, {QStringLiteral("所有模块")});
    // lastOfLevel[i] is the latest node at level i, with the root at 0. Each category hangs under
    // the latest node one level up, so a category's children must follow it in the data set.
    QList<QTreeWidgetItem *> lastOfLevel{root};
    TSystemModules *modules = m_modules->Modules();
    modules->OpenCategories();
    TClientDataSet *ds = modules->DataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const QString code = ds->FieldByName(QStringLiteral("cSMLCode")).AsString().trimmed();
        // The level is half the code length, at least 1. With codes 01, 0101 and 02: 01 goes under
        // the root and the list becomes {root, n01}. 0101 takes parent index min(1, 1) = 1, so it
        // goes under n01 and the list becomes {root, n01, n0101}. 02 goes under the root, and
        // resize(1) plus the append gives {root, n02}.
        const int level = qMax(1, int(code.size()) / 2);
        QTreeWidgetItem *parent = lastOfLevel.value(qMin(level - 1, int(lastOfLevel.size()) - 1), root);
        auto *node = new QTreeWidgetItem(parent, {ds->FieldByName(QStringLiteral("cSMName")).AsString().trimmed()});
        node->setData(0, Qt::UserRole, code);
        lastOfLevel.resize(level);
        lastOfLevel << node;
    }
    ds->Close();
    root->setExpanded(true);
}

void TfmBaseAuthorizeManage::FillGroupTree()
{
    QTreeWidget *tree = ui->tvBaseOP_Group;
    // Blocking signals stops clear() and the rebuild from firing RefreshChecks on half-built
    // nodes.
    const QSignalBlocker block(tree);
    // Only this fill clears the tree; FillOperatorTree adds the second top-level item. GroupRoot
    // is therefore item 0 and OperatorRoot item 1 only when this fill runs first.
    tree->clear();
    auto *root = new QTreeWidgetItem(tree, {QStringLiteral("组")});
    // A separate group manager, on m_group's connection, lists the groups.
    TBaseAuthorizeGroupManager groups;
    groups.SetConnection(m_group->Connection());
    groups.Connect();
    const bool listed = groups.Groups()->OpenGroups();
    groups.Groups()->RaiseOpenError();
    // When OpenGroups reports false, the group root is left without children.
    if (listed) {
        TClientDataSet *ds = groups.Groups()->DataSet();
        for (ds->First(); !ds->Eof(); ds->Next()) {
            auto *node = new QTreeWidgetItem(root, {ds->FieldByName(QStringLiteral("cAGName")).AsString().trimmed()});
            // Group leaves carry the group key under kGroupRole, and operator leaves carry the
            // account key under kAccountRole. kindOf tells them apart by which role holds data.
            node->setData(0, kGroupRole, ds->FieldByName(QStringLiteral("cAGID")).AsInteger());
        }
        ds->Close();
    }
    root->setExpanded(true);
}

void TfmBaseAuthorizeManage::FillOperatorTree()
{
    QTreeWidget *tree = ui->tvBaseOP_Group;
    const QSignalBlocker block(tree);
    auto *root = new QTreeWidgetItem(tree, {QStringLiteral("操作员")});
    // Without a manager, the operator root is added with no children.
    TBaseAuthorizes *list = m_manager ? m_manager->Authorizes() : nullptr;
    if (list) {
        list->OpenAccounts();
        list->RaiseOpenError();
        TClientDataSet *ds = list->DataSet();
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const QString text = QStringLiteral("%1(%2)").arg(ds->FieldByName(QStringLiteral("cEmployeeName")).AsString().trimmed(),
                                                             ds->FieldByName(QStringLiteral("cAccount")).AsString().trimmed());
            auto *node = new QTreeWidgetItem(root, {text});
            node->setData(0, kAccountRole, ds->FieldByName(QStringLiteral("cID")).AsInteger());
        }
        ds->Close();
    }
    root->setExpanded(true);
}

void TfmBaseAuthorizeManage::ShowModules(const QString &levelCode)
{
    TvxStringGrid *grid = ui->grdAuthorize;
    TSystemModules *modules = m_modules->Modules();
    int row = 1;
    // levelCode selects one category's modules. On failure the grid shows the failure and its
    // cells are left unchanged.
    if (!modules->OpenModules(levelCode)) {
        ShowListFailure(grid, QStringLiteral("查询模块"), modules->OpenError());
        return;
    }
    TClientDataSet *ds = modules->DataSet();
    // Rows are filled only up to RowCount() - 2. The rows left over are blanked below, so a
    // smaller category shows none of the previous category's modules.
    for (ds->First(); !ds->Eof() && row < grid->RowCount() - 1; ds->Next(), ++row) {
        grid->SetCells(kModuleIDColumn, row, ds->FieldByName(QStringLiteral("cSMID")).AsString());
        grid->SetCells(kOperateTagColumn, row, ds->FieldByName(QStringLiteral("cSMOperateTag")).AsString());
        grid->SetCells(kModuleNameColumn, row, ds->FieldByName(QStringLiteral("cSMName")).AsString().trimmed());
    }
    ds->Close();
    for (; row < grid->RowCount() - 1; ++row) {
        for (int c = kModuleIDColumn; c <= kModuleNameColumn; ++c)
            grid->SetCells(c, row, QString());
    }
    // The names take the width the screen's font needs; the column only grows, so that it does
    // not jump as the operator moves through the module tree.
    const int width = grid->ColWidths(kModuleNameColumn);
    grid->AutoSizeColumn(kModuleNameColumn, 12);
    grid->SetColWidths(kModuleNameColumn, qMax(width, grid->ColWidths(kModuleNameColumn)));
    // The ticks are reloaded for the new rows against the selected node.
    RefreshChecks();
}

TfmBaseAuthorizeManage::NodeKind TfmBaseAuthorizeManage::kindOf(QTreeWidgetItem *node) const
{
    // Nodes with children, such as filled roots, and nodes with no role data are never edited or
    // saved.
    if (!node || node->childCount() > 0)
        return NoData;
    if (node->data(0, kAccountRole).isValid())
        return OperatorNode;
    if (node->data(0, kGroupRole).isValid())
        return GroupNode;
    return NoData;
}

QTreeWidgetItem *TfmBaseAuthorizeManage::selectedNode() const
{
    const QList<QTreeWidgetItem *> nodes = ui->tvBaseOP_Group->selectedItems();
    // Selection is single, so this returns null only when nothing is chosen.
    return nodes.size() == 1 ? nodes.first() : nullptr;
}

int TfmBaseAuthorizeManage::nodeKey(QTreeWidgetItem *node) const
{
    switch (kindOf(node)) {
    case OperatorNode:
        return node->data(0, kAccountRole).toInt();
    case GroupNode:
        return node->data(0, kGroupRole).toInt();
    default:
        // Returns -1 for any node that kindOf calls NoData.
        return -1;
    }
}

int TfmBaseAuthorizeManage::bitOfColumn(int column) const
{
    // A column beyond m_bits gives 0, which callers treat as no privilege.
    return m_bits.value(column, 0);
}

int TfmBaseAuthorizeManage::moduleOfRow(int row) const
{
    bool ok = false;
    const int module = ui->grdAuthorize->Cells(kModuleIDColumn, row).toInt(&ok);
    // Blank or non-numeric module cells, such as the blanked rows after a short category, give -1,
    // which every row loop skips.
    return ok ? module : -1;
}

int TfmBaseAuthorizeManage::operateTagOfRow(int row) const
{
    // The operate tag is a mask of the bits the module supports. cellAllowed accepts only bits
    // that the tag contains.
    return ui->grdAuthorize->Cells(kOperateTagColumn, row).toInt();
}

int TfmBaseAuthorizeManage::tickedValue(int row) const
{
    int value = 0;
    // Sums the bits of the ticked columns: ticks in the columns of 1 and 4 give 5.
    for (int c = kFirstPrivilegeColumn; c < ui->grdAuthorize->ColCount(); ++c) {
        if (ui->grdAuthorize->Cells(c, row) == kTick)
            value += bitOfColumn(c);
    }
    return value;
}

void TfmBaseAuthorizeManage::loadOperator(int accountID)
{
    // Loads the account, its groups and both privilege sets into the shared m_user, replacing any
    // operator loaded before.
    m_user->SetID(accountID);
    m_user->Load();
    m_user->SetID(accountID);
    m_user->LoadGroups();
    m_user->LoadOperatorPrivileges();
    m_user->LoadGroupPrivileges();
}

int TfmBaseAuthorizeManage::groupBits(int module)
{
    int value = 0;
    // cellAllowed and SaveRecord treat this value as the bits the operator holds through groups.
    m_user->GetPrivilege(module, value, 3);
    return value;
}

void TfmBaseAuthorizeManage::RefreshChecks()
{
    // With no leaf chosen, the grid keeps its previous ticks.
    QTreeWidgetItem *node = selectedNode();
    const NodeKind kind = kindOf(node);
    if (kind == NoData)
        return;
    TvxStringGrid *grid = ui->grdAuthorize;
    try {
        if (kind == OperatorNode) {
            loadOperator(nodeKey(node));
        } else {
            m_group->SetID(nodeKey(node));
            m_group->LoadPrivileges();
        }
        // Rows without a module are blanked in every privilege column.
        for (int row = 1; row < grid->RowCount() - 1; ++row) {
            const int module = moduleOfRow(row);
            int value = 0;
            if (module >= 0 && kind == OperatorNode) {
                m_user->GetPrivilege(module, value, 1);
            } else if (module >= 0) {
                // When a group has several rows for the module, the last one wins, and a negative
                // stored value counts as 0.
                for (const auto &p : m_group->Privileges()) {
                    if (p->ModuleID() == module)
                        value = std::max(p->Privilege(), 0);
                }
            }
            for (int c = kFirstPrivilegeColumn; c < grid->ColCount(); ++c) {
                const int bit = bitOfColumn(c);
                // A cell is ticked only when the value has every bit of its column. For example,
                // value 6 ticks the columns of 2 and 4 but not 1.
                grid->SetCells(c, row, module >= 0 && bit > 0 && (value & bit) == bit ? kTick : QString());
            }
        }
    } catch (const std::exception &) {
        // Ticks of the node chosen before, or of half the rows, would read as this node's bits.
        ShowListFailure(grid, QStringLiteral("读取权限"), std::current_exception());
    }
}

// Checks in this order: the cell is inside the data rows and privilege columns, the row has a
// module, the module's operate tag has the column's bit, a leaf is chosen, and, for an operator,
// the bit is not already granted through a group. Example: tag 5 with bit 2 gives 5 & 2 = 0, so
// that cell is refused.
bool TfmBaseAuthorizeManage::cellAllowed(int column, int row, bool reportNoNode)
{
    TvxStringGrid *grid = ui->grdAuthorize;
    if (row < 1 || row >= grid->RowCount() - 1 || column < kFirstPrivilegeColumn || column >= grid->ColCount())
        return false;
    const int module = moduleOfRow(row);
    const int bit = bitOfColumn(column);
    if (module < 0 || bit <= 0 || (operateTagOfRow(row) & bit) != bit)
        return false;
    QTreeWidgetItem *node = selectedNode();
    const NodeKind kind = kindOf(node);
    if (kind == NoData) {
        if (reportNoNode)
            RefuseAt(ui->tvBaseOP_Group, TMessageSink::Kind::Error, kCaption, QStringLiteral("请选择你要操作的权限组或操作员！"));
        return false;
    }
    if (kind == OperatorNode) {
        // A bit the operator holds through a group is changed on the group, not here.
        loadOperator(nodeKey(node));
        // The operator is reloaded on every call, so a column check reads the operator once per
        // row.
        if ((groupBits(module) & bit) == bit)
            return false;
    }
    return true;
}

bool TfmBaseAuthorizeManage::ToggleCell(int column, int row)
{
    // Only EDataError is caught here; any other exception leaves the method.
    try {
        if (!cellAllowed(column, row, true))
            return false;
    } catch (const EDataError &e) {
        // The operator's group bits could not be read: the click changes nothing, and says why.
        ShowError(kCaption, QStringLiteral("读取操作员"), e, TMessageSink::Kind::Error);
        return false;
    }
    TvxStringGrid *grid = ui->grdAuthorize;
    // The toggle changes the grid only; nothing is stored until SaveRecord runs.
    grid->SetCells(column, row, grid->Cells(column, row) == kTick ? QString() : kTick);
    return true;
}

void TfmBaseAuthorizeManage::ApplyColumnCheck(QCheckBox *box)
{
    // The box's tag holds the bit, and ColumnOfBit finds the column that carries it.
    const int column = ColumnOfBit(box->property("tag").toInt());
    if (column < 0 || kindOf(selectedNode()) == NoData) {
        box->setChecked(false);
        return;
    }
    TvxStringGrid *grid = ui->grdAuthorize;
    try {
        for (int row = 1; row < grid->RowCount() - 1; ++row) {
            // Cells that the module or the operator's groups rule out are skipped silently,
            // without the no-node message.
            if (!cellAllowed(column, row, false))
                continue;
            grid->SetCells(column, row, box->isChecked() ? kTick : QString());
        }
    } catch (const EDataError &e) {
        // Rows set before the failure keep their new ticks; only the box is cleared.
        box->setChecked(false);
        ShowError(kCaption, QStringLiteral("读取操作员"), e, TMessageSink::Kind::Error);
    }
}

int TfmBaseAuthorizeManage::SaveRecord(QString &message)
{
    QTreeWidgetItem *node = selectedNode();
    const NodeKind kind = kindOf(node);
    // With no leaf chosen, the method returns -1 without a message and leaves message as it was.
    if (kind == NoData)
        return -1;
    TvxStringGrid *grid = ui->grdAuthorize;
    const int key = nodeKey(node);
    try {
        if (kind == OperatorNode) {
            loadOperator(key);
            for (int row = 1; row < grid->RowCount() - 1; ++row) {
                const int module = moduleOfRow(row);
                if (module < 0)
                    continue;
                // Bits that only a group grants stay with the group: leaving the group takes them
                // away. A bit the operator also held on his own is kept on his own row.
                const int fromGroups = groupBits(module);
                TSystemOPPrivilege *own = TUser::FindPrivilege(m_user->Privileges(), module);
                const int ownBefore = own ? qMax(0, own->Privilege()) : 0;
                // Example: ticks 7, group bits 2 and own stored bits 3 give (7 & ~2) | (3 & 2) = 5
                // | 2 = 7. With own stored bits 1 the result is 5 | 0 = 5, so bit 2 is left to the
                // group.
                const int value = (tickedValue(row) & ~fromGroups) | (ownBefore & fromGroups);
                // A module with no stored row for the operator gets a new row bound to the module
                // and the account key.
                if (!own) {
                    own = m_user->AddPrivilege();
                    own->SetModuleID(module);
                    own->SetOperatorID(key);
                }
                own->SetPrivilege(value);
            }
            // Every privilege row of m_user is written in one call after the loop.
            m_user->SavePrivileges();
        } else {
            m_group->SetID(key);
            // Modules outside the shown category keep their stored rows.
            m_group->LoadPrivileges();
            for (int row = 1; row < grid->RowCount() - 1; ++row) {
                const int module = moduleOfRow(row);
                if (module < 0)
                    continue;
                // The last stored row for the module is updated, and a new row is added when none
                // exists.
                TSystemGroupPrivilege *row_ = nullptr;
                for (const auto &p : m_group->Privileges()) {
                    if (p->ModuleID() == module)
                        row_ = p.get();
                }
                if (!row_) {
                    row_ = m_group->AddPrivilege();
                    row_->SetModuleID(module);
                }
                row_->SetPrivilege(tickedValue(row));
            }
            m_group->SavePrivileges();
        }
    } catch (const std::exception &e) {
        message = QStringLiteral("保存失败！");
        ShowErrorUnder(kCaption, message, e, TMessageSink::Kind::Error);
        // After a failed save the grid is reloaded from storage, so the ticks show what is stored
        // rather than the unsaved edits.
        RefreshChecks();
        return -1;
    }
    message = QStringLiteral("保存成功！");
    Messages().Show(TMessageSink::Kind::Information, kCaption, message);
    return 0;
}

void TfmBaseAuthorizeManage::refillTrees()
{
    // Refilling deletes every node item, so pointers to the old nodes are stale afterwards. A
    // failure leaves the tree empty.
    try {
        FillGroupTree();
        FillOperatorTree();
    } catch (const std::exception &) {
        ui->tvBaseOP_Group->clear();
        ShowListFailure(nullptr, QStringLiteral("读取组和操作员"), std::current_exception());
    }
}

void TfmBaseAuthorizeManage::NewGroup()
{
    // Clear plus ID -1 gives the property form a blank group. The trees are refilled whatever the
    // form's outcome.
    m_group->Clear();
    m_group->SetID(-1);
    AdminForms::ShowGroupPropertyForm(m_group.get(), this);
    refillTrees();
}

void TfmBaseAuthorizeManage::NewOperator()
{
    // The shared m_user is loaded with ID -1 and passed to the account form as a new account. The
    // trees are refilled afterwards.
    m_user->SetID(-1);
    m_user->Load();
    m_user->SetID(-1);
    AdminForms::ShowAuthorizeForm(m_user.get(), this);
    refillTrees();
}

void TfmBaseAuthorizeManage::ShowProperties()
{
    QTreeWidgetItem *node = selectedNode();
    const NodeKind kind = kindOf(node);
    try {
        if (kind == OperatorNode) {
            loadOperator(nodeKey(node));
            AdminForms::ShowAuthorizeForm(m_user.get(), this);
        } else if (kind == GroupNode) {
            m_group->SetID(nodeKey(node));
            m_group->Load();
            AdminForms::ShowGroupPropertyForm(m_group.get(), this);
        } else {
            return;
        }
    } catch (const std::exception &e) {
        ShowError(kCaption, kind == OperatorNode ? QStringLiteral("读取操作员") : QStringLiteral("读取权限组"), e,
                  TMessageSink::Kind::Error);
        return;
    }
    // The key must be read before refillTrees deletes the node. Reselecting the rebuilt node then
    // fires RefreshChecks through the selection signal.
    const int key = nodeKey(node);
    refillTrees();
    SelectNode(kind == OperatorNode ? FindOperatorNode(key) : FindGroupNode(key));
}

void TfmBaseAuthorizeManage::SetPassword()
{
    QTreeWidgetItem *node = selectedNode();
    if (!node) {
        RefuseAt(ui->tvBaseOP_Group, TMessageSink::Kind::Error, kCaption, QStringLiteral("请选择操作员！"));
        return;
    }
    // Group leaves and roots return here without a message.
    if (kindOf(node) != OperatorNode || !m_manager)
        return;
    try {
        // A separate user from the manager leaves the shared m_user as it was.
        std::unique_ptr<TUser> user = m_manager->NewUser();
        if (!user)
            return;
        user->SetID(nodeKey(node));
        user->Load();
        AdminForms::ShowUpdatePasswordForm(user.get(), this);
    } catch (const std::exception &e) {
        ShowError(kCaption, QStringLiteral("读取操作员"), e, TMessageSink::Kind::Error);
    }
}

void TfmBaseAuthorizeManage::DeleteNode()
{
    QTreeWidgetItem *node = selectedNode();
    if (!node) {
        RefuseAt(ui->tvBaseOP_Group, TMessageSink::Kind::Error, kCaption, QStringLiteral("请选择要删除操作员或权限组！"));
        return;
    }
    const NodeKind kind = kindOf(node);
    const int key = nodeKey(node);
    try {
        if (kind == OperatorNode) {
            // Key 1 is refused for both operators and groups, before any confirmation is asked.
            if (key == 1) {
                showError(QStringLiteral("该操作员不能删除！"));
                return;
            }
            if (!AskToDelete(kCaption, QStringLiteral("要删除所选中的操作员") + node->text(0)))
                return;
            loadOperator(key);
            m_user->Delete();
        } else if (kind == GroupNode) {
            if (key == 1) {
                showError(QStringLiteral("该权限组不能删除！"));
                return;
            }
            if (!AskToDelete(kCaption, QStringLiteral("要删除所选中的权限组") + node->text(0)))
                return;
            m_group->SetID(key);
            m_group->Load();
            m_group->Delete();
            Messages().Show(TMessageSink::Kind::Warning, kCaption, QStringLiteral("删除权限组成功！"));
        }
    } catch (const std::exception &e) {
        ShowError(kCaption, kind == OperatorNode ? QStringLiteral("删除操作员") : QStringLiteral("删除权限组"), e,
                  TMessageSink::Kind::Error);
    }
    // Once a delete has been attempted, failed or not, the trees are rebuilt and all ticks
    // blanked, since no node is selected in the new tree.
    refillTrees();
    TvxStringGrid *grid = ui->grdAuthorize;
    for (int row = 1; row < grid->RowCount() - 1; ++row) {
        for (int c = kFirstPrivilegeColumn; c < grid->ColCount(); ++c)
            grid->SetCells(c, row, QString());
    }
}

QTreeWidgetItem *TfmBaseAuthorizeManage::GroupRoot() const
{
    return ui->tvBaseOP_Group->topLevelItem(0);
}

QTreeWidgetItem *TfmBaseAuthorizeManage::OperatorRoot() const
{
    // These roots exist only after FillGroupTree and then FillOperatorTree have run. After a
    // failed refill, topLevelItem returns null and the searches below find nothing.
    return ui->tvBaseOP_Group->topLevelItem(1);
}

QTreeWidgetItem *TfmBaseAuthorizeManage::FindOperatorNode(int accountID) const
{
    QTreeWidgetItem *root = OperatorRoot();
    for (int i = 0; root && i < root->childCount(); ++i) {
        if (root->child(i)->data(0, kAccountRole).toInt() == accountID)
            return root->child(i);
    }
    return nullptr;
}

QTreeWidgetItem *TfmBaseAuthorizeManage::FindGroupNode(int groupID) const
{
    QTreeWidgetItem *root = GroupRoot();
    for (int i = 0; root && i < root->childCount(); ++i) {
        if (root->child(i)->data(0, kGroupRole).toInt() == groupID)
            return root->child(i);
    }
    return nullptr;
}

void TfmBaseAuthorizeManage::SelectNode(QTreeWidgetItem *node)
{
    // Signals are not blocked here, so the selection change reloads the grid for the chosen node.
    ui->tvBaseOP_Group->clearSelection();
    if (node) {
        ui->tvBaseOP_Group->setCurrentItem(node);
        node->setSelected(true);
    }
}

// Returns the first data row that shows the module, or -1.
int TfmBaseAuthorizeManage::RowOfModule(int module) const
{
    for (int row = 1; row < ui->grdAuthorize->RowCount() - 1; ++row) {
        if (moduleOfRow(row) == module)
            return row;
    }
    return -1;
}

int TfmBaseAuthorizeManage::ColumnOfBit(int bit) const
{
    // Searching from kFirstPrivilegeColumn skips the zeros of the leading columns. A bit of 0, or
    // one not in m_bits, gives -1.
    const int c = int(m_bits.indexOf(bit, kFirstPrivilegeColumn));
    return c >= kFirstPrivilegeColumn ? c : -1;
}

int AdminForms::ShowAuthorizeManageForm(TBaseAuthorizeManager *manager, QWidget *owner)
{
    // The form lives on the stack and runs modally, and exec's result is returned.
    TfmBaseAuthorizeManage form(owner);
    form.Bind(manager);
    return form.exec();
}
