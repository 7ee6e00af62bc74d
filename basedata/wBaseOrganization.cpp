/*
 * Shows the organization as a tree of departments and employees and changes it so that the stored
 * rows and the view change together. TvwOrganizationTree lets nodes be dragged within the view
 * only; it asks the form through OnDragOver, and hands an accepted drop over by row keys in a
 * queued call. TfmBaseOrganization enables its buttons by the operator's rights and only while the
 * tree is not filling. Deletes and drag moves run inside runUnit's save unit, which reloads the
 * tree whenever it fails. Edits open the department or employee editor with a TSavedWith hook;
 * that hook renames or refiles the node during the editor's save and returns an undo that puts the
 * node back.
 */
#include "wBaseOrganization.h"

#include "ui_wBaseOrganization.h"
#include "uTBaseDepartment.h"
#include "uTBaseEmployee.h"
#include "uTBaseSave.h"
#include "uTMessages.h"
#include "uTSession.h"
#include "wBaseDataDialogs.h"
#include "wBaseOrganizationTree.h"
#include "wTreeUtils.h"

#include <QDropEvent>
#include <QEvent>
#include <QPointer>
#include <QTreeWidgetItemIterator>

namespace {

//! A refusal whose text says everything (shown without a lead).
class ERefused : public EAppError
{
public:
    using EAppError::EAppError;
};

//! The node of a tree row, by the row's key (the root's key is 0).
QTreeWidgetItem *nodeByRow(QTreeWidget *view, int rowID)
{
    // Walks the nodes in pre-order and returns the first whose node data carries the key; nodes
    // without data are skipped, and null is returned when none matches.
    for (QTreeWidgetItemIterator it(view); *it; ++it) {
        if (const TNodeData *d = NodeDataOf(*it); d && d->ID == rowID)
            return *it;
    }
    return nullptr;
}

//! Where a node is in its view, and its record: what a save that was undone puts back.
struct TNodeSpot
{
    // Null for a top-level node.
    QTreeWidgetItem *parent;
    // Position under the parent, or among the top-level items when the parent is null.
    int index;
    // A copy of the record, so that later changes to the node's own data can be reverted.
    TNodeData data;
};

TNodeSpot spotOf(QTreeWidgetItem *node)
{
    QTreeWidgetItem *parent = node->parent();
    const int index = parent ? parent->indexOfChild(node) : node->treeWidget()->indexOfTopLevelItem(node);
    // Expects a node that carries node data, since that data is copied without a test.
    return {parent, index, *NodeDataOf(node)};
}

//! The node back at its spot, with its record and caption, in the view only (its row went back
//! with the save's unit).
void putBack(QTreeWidgetItem *node, const TNodeSpot &spot)
{
    // The record and caption are restored whatever happens to the position.
    if (TNodeData *data = NodeDataOf(node))
        *data = spot.data;
    node->setText(0, spot.data.Caption);
    // The node is moved back only when a parent was saved and the node now sits under a different
    // one.
    if (node->parent() == spot.parent || !spot.parent)
        return;
    QTreeWidgetItem *from = node->parent();
    if (from)
        from->takeChild(from->indexOfChild(node));
    // The saved index is clamped to the current child count: index 5 under a parent that now has 3
    // children puts the node last, at 3.
    spot.parent->insertChild(qMin(spot.index, spot.parent->childCount()), node);
}

bool isBelow(QTreeWidgetItem *node, QTreeWidgetItem *ancestor)
{
    // The walk starts at the node itself, so a node counts as below itself.
    for (QTreeWidgetItem *p = node; p; p = p->parent()) {
        if (p == ancestor)
            return true;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------- TvwOrganizationTree

TvwOrganizationTree::TvwOrganizationTree(QWidget *parent) : QTreeWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // Dropped nodes are not moved by the view itself; the form decides through OnDragOver and
    // OnDragDrop.
    setDefaultDropAction(Qt::MoveAction);
}

bool TvwOrganizationTree::accepts(QDropEvent *event, QTreeWidgetItem *&source, QTreeWidgetItem *&target) const
{
    // Only drags that start in this same view qualify; the dragged node is the current item and
    // the target is the node under the pointer.
    if (event->source() != this)
        return false;
    source = currentItem();
    target = itemAt(event->position().toPoint());
    // With no OnDragOver handler installed, nothing is accepted.
    return source && target && OnDragOver && OnDragOver(source, target);
}

void TvwOrganizationTree::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->source() == this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TvwOrganizationTree::dragMoveEvent(QDragMoveEvent *event)
{
    QTreeWidget::dragMoveEvent(event); // scrolling near the edges, the drop indicator
    QTreeWidgetItem *source = nullptr;
    QTreeWidgetItem *target = nullptr;
    // The verdict is recomputed at every pointer position, so the cursor shows a move only over an
    // acceptable target.
    if (accepts(event, source, target)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TvwOrganizationTree::dropEvent(QDropEvent *event)
{
    QTreeWidgetItem *source = nullptr;
    QTreeWidgetItem *target = nullptr;
    if (!accepts(event, source, target)) {
        event->ignore();
        return;
    }
    // Not a move for the view: it would remove the dragged item itself once the drag ends.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The form asks a question first; that waits until the drag has ended. The nodes are found
    // again by their rows, in case the tree was read again meanwhile.
    const int sourceRow = NodeDataOf(source) ? NodeDataOf(source)->ID : -1;
    const int targetRow = NodeDataOf(target) ? NodeDataOf(target)->ID : -1;
    // The QPointer lets the queued call notice that the view was destroyed before it ran.
    QPointer<TvwOrganizationTree> self(this);
    // Queued, the handler runs only after this drop event has returned and the drag is over.
    QMetaObject::invokeMethod(
        this,
        [self, sourceRow, targetRow] {
            if (!self || !self->OnDragDrop)
                return;
            QTreeWidgetItem *s = nodeByRow(self, sourceRow);
            QTreeWidgetItem *t = nodeByRow(self, targetRow);
            // When either node is gone, for example after a reload without it, nothing happens.
            if (s && t)
                self->OnDragDrop(s, t);
        },
        Qt::QueuedConnection);
}

// ---------------------------------------------------------------- TfmBaseOrganization

TfmBaseOrganization::TfmBaseOrganization(TClientConnection *connection, QWidget *owner)
    : TBaseForm(owner), ui(std::make_unique<Ui::TfmBaseOrganization>()), m_connection(connection)
{
    ui->setupUi(this);
    m_tree = new TOrganizationTree(ui->TvwInfor, connection);
    // Each time the tree reports Filled, the buttons are set again according to the rights.
    connect(m_tree, &TOrganizationTree::Filled, this, [this] { ApplyRights(); });
    ui->TvwInfor->OnDragOver = [this](QTreeWidgetItem *s, QTreeWidgetItem *t) { return TvwInforDragOver(s, t); };
    ui->TvwInfor->OnDragDrop = [this](QTreeWidgetItem *s, QTreeWidgetItem *t) {
        // The drop arrives from the view's queued call rather than from a connect, so it is
        // wrapped with RunGuarded here.
        RunGuarded(this, [&] { TvwInforDragDrop(s, t); });
    };
    connect(ui->btnNewDepartment, &QToolButton::clicked, this, Guarded(this, &TfmBaseOrganization::btnNewDepartmentClick));
    connect(ui->btnNewEmployee, &QToolButton::clicked, this, Guarded(this, &TfmBaseOrganization::btnNewEmployeeClick));
    connect(ui->btnEdit, &QToolButton::clicked, this, Guarded(this, &TfmBaseOrganization::btnEditClick));
    // Double-clicking a node edits it just as the Edit button does.
    connect(ui->TvwInfor, &QTreeWidget::itemDoubleClicked, this, Guarded(this, [this] { btnEditClick(); }));
    connect(ui->btnDelete, &QToolButton::clicked, this, Guarded(this, &TfmBaseOrganization::btnDeleteClick));
    connect(ui->btnRefresh, &QToolButton::clicked, this, Guarded(this, &TfmBaseOrganization::btnRefreshClick));
    connect(ui->btnClose, &QToolButton::clicked, this, Guarded(this, &TfmBaseOrganization::btnCloseClick));
    QStyle *s = style();
    ui->btnNewDepartment->setIcon(s->standardIcon(QStyle::SP_FileDialogNewFolder));
    ui->btnNewEmployee->setIcon(s->standardIcon(QStyle::SP_FileIcon));
    ui->btnEdit->setIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView));
    ui->btnDelete->setIcon(s->standardIcon(QStyle::SP_TrashIcon));
    ui->btnRefresh->setIcon(s->standardIcon(QStyle::SP_BrowserReload));
    ui->btnClose->setIcon(s->standardIcon(QStyle::SP_DialogCloseButton));
    FormCreate();
}

TfmBaseOrganization::~TfmBaseOrganization() = default;

void TfmBaseOrganization::EnsureLoaded()
{
    // Loads only until a load has succeeded; m_loaded holds the result of the last Load, so a
    // failed load is retried on the next call.
    if (!m_loaded)
        btnRefreshClick();
}

void TfmBaseOrganization::KeepAcrossHost(QWidget *host)
{
    if (host == m_host)
        return;
    if (m_host)
        m_host->removeEventFilter(this);
    m_host = host;
    if (host)
        host->installEventFilter(this);
}

bool TfmBaseOrganization::eventFilter(QObject *watched, QEvent *event)
{
    // When the widget that hosts the form is scheduled for deletion, the form unhooks itself,
    // hides and drops its parent, so it is not deleted along with the host.
    if (watched == m_host && event->type() == QEvent::DeferredDelete) {
        m_host->removeEventFilter(this);
        m_host = nullptr;
        hide();
        setParent(nullptr);
    }
    // Every event still passes on to the base filter.
    return TBaseForm::eventFilter(watched, event);
}

bool TfmBaseOrganization::may(int right) const
{
    return Rights::Has(smOrganization, right);
}

void TfmBaseOrganization::ApplyRights()
{
    // While the tree is filling, every one of these buttons is disabled; afterwards each follows
    // its own right, and Refresh needs none.
    const bool ready = !m_tree->Filling();
    ui->btnNewDepartment->setEnabled(ready && may(pvAdd));
    ui->btnNewEmployee->setEnabled(ready && may(pvAdd));
    ui->btnEdit->setEnabled(ready && may(pvModify));
    ui->btnDelete->setEnabled(ready && may(pvDelete));
    ui->btnRefresh->setEnabled(ready);
}

void TfmBaseOrganization::showEvent(QShowEvent *event)
{
    TBaseForm::showEvent(event);
    // The form outlives a login: the rights are those of whoever shows it now.
    ApplyRights();
}

void TfmBaseOrganization::btnRefreshClick()
{
    // A refresh requested during filling is ignored.
    if (m_tree->Filling())
        return;
    m_loaded = m_tree->Load();
    ApplyRights();
}

void TfmBaseOrganization::btnCloseClick()
{
    close();
}

void TfmBaseOrganization::btnNewDepartmentClick()
{
    // Rights and filling are checked again here, because the button state can lag behind.
    if (may(pvAdd) && !m_tree->Filling())
        m_tree->NewDepartment();
}

void TfmBaseOrganization::btnNewEmployeeClick()
{
    if (may(pvAdd) && !m_tree->Filling())
        m_tree->NewEmployee(false);
}

bool TfmBaseOrganization::runUnit(const std::function<void()> &writes, const QString &failure, const QString &caption)
{
    // The writes run inside one TSaveUnit, and true is returned only when Commit succeeds; a false
    // Commit is raised as an error so it takes the failure path. An ERefused shows only its own
    // text as a warning, and any other std::exception is shown under the caption, led by the
    // failure text when one is given.
    try {
        TSaveUnit unit(m_connection);
        writes();
        if (!unit.Commit())
            throw EDataError(EDataError::Category::Other, QStringLiteral("事务已回滚。"));
        return true;
    } catch (const ERefused &e) {
        Messages().Show(TMessageSink::Kind::Warning, caption, e.Message());
    } catch (const std::exception &e) {
        if (failure.isEmpty())
            ShowError(caption, QString(), e);
        else
            ShowErrorUnder(caption, failure, e);
    }
    // Nodes may have moved before the failure; the view shows the stored tree again.
    btnRefreshClick();
    return false;
}

void TfmBaseOrganization::btnEditClick()
{
    QTreeWidgetItem *node = ui->TvwInfor->currentItem();
    if (!node || !may(pvModify) || m_tree->Filling())
        return;
    // Any other kind of node, such as the root, is neither edited nor deleted.
    switch (TOrganizationTree::Kind(node)) {
    case onkDepartment:
        editDepartment(node);
        break;
    case onkEmployee:
        editEmployee(node);
        break;
    default:
        break;
    }
}

void TfmBaseOrganization::editDepartment(QTreeWidgetItem *node)
{
    // Without the dialog service, nothing is edited.
    TBaseDataDialogs *dialogs = BaseDataDialogs();
    if (!dialogs)
        return;
    // The department is read fresh by the node's key, so a row deleted elsewhere is reported
    // rather than edited.
    auto department = NewConnectedObject<TBaseDepartment>(m_connection);
    department->SetID(TOrganizationTree::InfoID(node));
    department->Load();
    if (!department->Stored()) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("该部门不存在，可能已被删除。"));
        return;
    }
    // The node's new name is stored by the editor's save, with the department.
    TSavedWith renaming(department.get(), [&]() -> TSavedWith::TUndo {
        // The spot is taken before the rename, so the undo restores the old caption and record.
        const TNodeSpot spot = spotOf(node);
        const QString caption = DepartmentNodeCaption(*department);
        // A department flagged for delete, or one whose caption is unchanged, returns an empty
        // undo and leaves the node alone.
        if (department->DeleteFlag() || node->text(0) == caption)
            return {};
        if (!m_tree->Utils()->RenameNode(caption, node))
            throw ERefused(QStringLiteral("更新部门节点信息出错"));
        // The returned undo puts the node back if the save it belongs to is undone.
        return [node, spot] { putBack(node, spot); };
    });
    dialogs->ShowDepartmentForm(department.get(), 0, -1);
}

void TfmBaseOrganization::editEmployee(QTreeWidgetItem *node)
{
    TBaseDataDialogs *dialogs = BaseDataDialogs();
    if (!dialogs)
        return;
    auto employee = NewConnectedObject<TBaseEmployee>(m_connection);
    employee->Person()->SetID(TOrganizationTree::InfoID(node));
    QString message;
    // A nonzero result means the load failed, with the reason in message.
    if (employee->Load(message) != 0) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("查询员工信息出错：") + message);
        return;
    }
    employee->LoadDepartmentLink();
    // The department held before editing goes to the editor, while the hook compares the saved
    // department with the node's current parent.
    const int before = employee->DepartmentID();
    // The node's new name and department are stored by the editor's save, with the employee.
    TSavedWith refiling(employee.get(), [&]() -> TSavedWith::TUndo {
        if (employee->Person()->DeleteFlag())
            return {};
        const TNodeSpot spot = spotOf(node);
        const QString caption = EmployeeNodeCaption(*employee->Person());
        const int after = employee->DepartmentID();
        const bool rename = node->text(0) != caption;
        // A move needs a positive department different from the node's current one: moving from 7
        // to 9 moves the node, while 0 or an unchanged 7 does not.
        const bool move = after > 0 && after != TOrganizationTree::DepartmentOf(node);
        if (!rename && !move)
            return {};
        // The undo is built before any node changes, so a failure midway (renamed but not moved)
        // is reverted here before the error goes on to the save.
        TSavedWith::TUndo undo = [node, spot] { putBack(node, spot); };
        try {
            if (rename && !m_tree->Utils()->RenameNode(caption, node))
                throw ERefused(QStringLiteral("更新员工节点信息出错"));
            if (move) {
                QTreeWidgetItem *target = m_tree->Utils()->FindNode(after, onkDepartment);
                if (!target)
                    throw ERefused(QStringLiteral("搜索节点出错"));
                if (!m_tree->Utils()->MoveNode(target, node))
                    throw ERefused(QStringLiteral("移动该员工失败！"));
            }
        } catch (...) {
            undo();
            throw;
        }
        return undo;
    });
    dialogs->ShowEmployeeForm(employee.get(), nullptr, before, -1);
}

void TfmBaseOrganization::btnDeleteClick()
{
    // The kind is read once: after a delete the view selects another node, which is not deleted.
    QTreeWidgetItem *node = ui->TvwInfor->currentItem();
    if (!node || !may(pvDelete) || m_tree->Filling())
        return;
    switch (TOrganizationTree::Kind(node)) {
    case onkDepartment:
        deleteDepartment(node);
        break;
    case onkEmployee:
        deleteEmployee(node);
        break;
    default:
        break;
    }
}

void TfmBaseOrganization::deleteDepartment(QTreeWidgetItem *node)
{
    auto manager = NewConnectedObject<TBaseDepartmentManager>(m_connection);
    const int key = TOrganizationTree::InfoID(node);
    // Employees can be filed in a department without a node below it (rows another workstation
    // wrote, a node removed by hand): the links count as well as the nodes.
    if (node->childCount() > 0 || manager->HasLiveEmployees(key)) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(),
                        QStringLiteral("不能够删除该部门。请先删除其下的员工,然后重试!"));
        return;
    }
    if (!AskToDelete(windowTitle(), QStringLiteral("是否确认删除该部门?")))
        return;
    // The row delete and the node removal share one unit; if either fails, runUnit reports it and
    // reloads the tree.
    runUnit(
        [&] {
            std::unique_ptr<TBaseDepartment> department = manager->NewDepartment();
            department->SetID(key);
            // The department is read again inside the unit, so one deleted meanwhile is refused
            // with its own message.
            department->Load();
            if (!department->Stored())
                throw ERefused(QStringLiteral("该部门不存在，删除失败"));
            department->SetDeleteFlag(true);
            department->Delete();
            if (!m_tree->Utils()->DeleteNode(node))
                throw ERefused(QStringLiteral("从树上移出该部门节点时出错"));
        },
        QString(), windowTitle());
}

void TfmBaseOrganization::deleteEmployee(QTreeWidgetItem *node)
{
    if (!AskToDelete(windowTitle(), QStringLiteral("是否删除该员工?")))
        return;
    runUnit(
        [&] {
            auto employee = NewConnectedObject<TBaseEmployee>(m_connection);
            employee->Person()->SetID(TOrganizationTree::InfoID(node));
            QString message;
            // A failed load means the row is gone; its message is replaced by the fixed refusal.
            if (employee->Load(message) != 0)
                throw ERefused(QStringLiteral("该员工不存在，删除失败"));
            employee->Person()->SetDeleteFlag(true);
            if (employee->Delete(message) != 0)
                throw ERefused(QStringLiteral("删除该员工出错\n") + message);
            if (!m_tree->Utils()->DeleteNode(node))
                throw ERefused(QStringLiteral("从树型图上删除该员工出错"));
        },
        QString(), windowTitle());
}

bool TfmBaseOrganization::TvwInforDragOver(QTreeWidgetItem *source, QTreeWidgetItem *target) const
{
    // No drop onto the node itself, while the tree is filling, or without the modify right.
    if (!source || !target || source == target || m_tree->Filling() || !may(pvModify))
        return false;
    if (isBelow(target, source) || source->parent() == target)
        return false; // onto its own subtree, or where it already is
    const int targetKind = TOrganizationTree::Kind(target);
    const bool targetIsRoot = m_tree->Utils() && m_tree->Utils()->IsRoot(target);
    switch (TOrganizationTree::Kind(source)) {
    case onkDepartment:
        // A department moves only when it has no child nodes, and only onto the root or another
        // department; an employee moves only onto a department; any other node cannot be dragged.
        return source->childCount() == 0 && (targetIsRoot || targetKind == onkDepartment);
    case onkEmployee:
        return targetKind == onkDepartment;
    default:
        return false;
    }
}

void TfmBaseOrganization::TvwInforDragDrop(QTreeWidgetItem *source, QTreeWidgetItem *target)
{
    // Checked again, because the tree may have changed between the drop and this queued call.
    if (!TvwInforDragOver(source, target))
        return;
    // Any answer other than Yes cancels the move.
    if (Messages().Ask(QStringLiteral("提示"), QStringLiteral("您确认要移动该节点吗？"), false) != TMessageSink::Yes)
        return;
    moveNode(source, target);
}

void TfmBaseOrganization::moveNode(QTreeWidgetItem *source, QTreeWidgetItem *target)
{
    const bool employee = TOrganizationTree::Kind(source) == onkEmployee;
    const QString failure = employee ? QStringLiteral("移动该员工失败！") : QStringLiteral("移动该部门失败！");
    const bool moved = runUnit(
        [&] {
            // The link row first, then the tree row: both change or neither.
            if (employee) {
                auto manager = NewConnectedObject<TBaseEmployeeManager>(m_connection);
                // Only an employee has a department link row to move; a department changes only
                // its tree row.
                if (!manager->MoveToDepartment(TOrganizationTree::InfoID(source), TOrganizationTree::InfoID(target)))
                    throw ERefused(failure);
            }
            if (!m_tree->Utils()->MoveNode(target, source))
                throw ERefused(failure);
        },
        failure, QStringLiteral("提示"));
    // The moved node stays in sight where it landed, also under a collapsed department.
    if (moved) {
        target->setExpanded(true);
        m_tree->View()->setCurrentItem(source);
    }
}
