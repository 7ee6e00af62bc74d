/*
 * Fills a tree view with the organisation tree (tree 5) and keeps it current. Load reads the type
 * 5 rows and hands them to a fresh TTreeUtils, whose fill runs in the background. When that fill
 * ends, its handler clears m_filling, reapplies any stored filter and re-emits Filled. Kind,
 * InfoID and DepartmentOf read the node data the fill attaches. NewDepartment and NewEmployee use
 * them to decide where EditAndFile places a new record's node. FindNext and ApplyFilter only read
 * captions and switch hidden states, so a filter set during a fill waits in m_filter until the
 * fill ends.
 */
#include "wBaseOrganizationTree.h"

#include "uTBaseDepartment.h"
#include "uTBaseEmployee.h"
#include "uTBaseInfoTree.h"
#include "uTBaseSave.h"
#include "uTMessages.h"
#include "wBaseDataDialogs.h"
#include "wBaseForm.h"
#include "wBaseEditorSupport.h"
#include "wTreeUtils.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

//! A small figure for an employee's node (the platform's icon sets have none).
QIcon personIcon(const QColor &colour)
{
    // The transparent 16 by 16 pixmap holds a head, a 6-unit circle at the top centre, and a body,
    // a closed curve from (2,15) over to (14,15), both filled in the given colour with no outline.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(5, 1, 6, 6));
    QPainterPath body;
    body.moveTo(2, 15);
    body.cubicTo(2, 8, 14, 8, 14, 15);
    body.closeSubpath();
    p.drawPath(body);
    return QIcon(pixmap);
}

} // namespace

void SetOrganizationTreeImages(QTreeWidget *view)
{
    QStyle *style = view->style();
    // The five icons are passed in this order; the two person figures differ only in colour.
    SetTreeImages(view, {style->standardIcon(QStyle::SP_DriveNetIcon), style->standardIcon(QStyle::SP_DirClosedIcon),
                         style->standardIcon(QStyle::SP_DirOpenIcon), personIcon(QColor(70, 110, 160)),
                         personIcon(QColor(200, 120, 40))});
}

// The view becomes the QObject parent, so this object never outlives the view.
TOrganizationTree::TOrganizationTree(QTreeWidget *view, TClientConnection *connection)
    : QObject(view), m_view(view), m_connection(connection),
      m_manager(NewConnectedObject<TBaseInfoTreeManager>(connection))
{
    SetOrganizationTreeImages(view);
}

TOrganizationTree::~TOrganizationTree() = default;

bool TOrganizationTree::Load()
{
    // A second Load during a fill reports success without reading; the running fill's handler
    // still applies the current filter.
    if (m_filling)
        return true;
    TBaseInfoTreeItems *items = m_manager->Items();
    if (!items->OpenSQL(QStringLiteral("SELECT * FROM BaseInfoTree WHERE cTypeID = 5")))
        return false;
    // Replacing m_utils destroys the previous load's utilities, so Utils() always refers to the
    // latest load.
    m_utils = std::make_unique<TTreeUtils>(m_view, m_connection, ittOrganization, InfoTreeRootCaption(ittOrganization),
                                           QStringLiteral("cID"), QStringLiteral("cParentID"), QStringLiteral("cInfoName"),
                                           QStringLiteral("cInfoID"), QStringLiteral("cCombinedTypeID"));
    m_filling = true;
    TTreeFillThread *fill = m_utils->FillTree(items->DataSet());
    items->DataSet()->Close();
    // The handler is attached after FillTree returns, and m_filling stays true until it runs.
    connect(fill, &TTreeFillThread::Filled, this, [this] {
        m_filling = false;
        if (!m_filter.isEmpty())
            ApplyFilter(m_filter);
        Q_EMIT Filled();
    });
    return true;
}

int TOrganizationTree::Kind(QTreeWidgetItem *node)
{
    const TNodeData *d = NodeDataOf(node);
    // A node without data, or with an ID not above 0, yields -1, so any comparison with
    // onkDepartment or onkEmployee fails for it.
    return d && d->ID > 0 ? d->CombinedTypeID : -1;
}

int TOrganizationTree::InfoID(QTreeWidgetItem *node)
{
    const TNodeData *d = NodeDataOf(node);
    return d ? d->InfoID : -1;
}

int TOrganizationTree::DepartmentOf(QTreeWidgetItem *node)
{
    switch (Kind(node)) {
    case onkDepartment:
        return InfoID(node);
    case onkEmployee:
        // An employee yields its parent's department only when that parent really is a department
        // node; an employee placed anywhere else yields -1.
        return Kind(node->parent()) == onkDepartment ? InfoID(node->parent()) : -1;
    default:
        return -1;
    }
}

QTreeWidgetItem *TOrganizationTree::NewDepartment()
{
    // New nodes are placed relative to the current node; with no current node, no utilities
    // (before the first Load) or no dialogs, nothing is created.
    QTreeWidgetItem *place = m_view ? m_view->currentItem() : nullptr;
    TBaseDataDialogs *dialogs = BaseDataDialogs();
    if (!place || !m_utils || !dialogs)
        return nullptr;
    auto department = NewConnectedObject<TBaseDepartment>(m_connection);
    // EditAndFile receives three things: the editor to run, a key reader that gives the saved ID
    // (or -1 when the record is unsaved, deleted or flagged), and a filer that makes the node from
    // that key.
    return EditAndFile(
        m_view, department.get(), [&] { dialogs->ShowDepartmentForm(department.get(), 0, -1); },
        [&] { return department->Stored() && !department->Deleted() && !department->DeleteFlag() ? department->ID() : -1; },
        [&](int key) {
            const QString caption = DepartmentNodeCaption(*department);
            // Under a selected department the new node becomes its child; beside any other
            // selected node, an employee included, it becomes a sibling.
            return Kind(place) == onkDepartment ? m_utils->AddChildNode(caption, place, key, onkDepartment)
                                                : m_utils->AddSiblingNode(caption, place, key, onkDepartment);
        });
}

QTreeWidgetItem *TOrganizationTree::NewEmployee(bool shortEditor)
{
    QTreeWidgetItem *place = m_view ? m_view->currentItem() : nullptr;
    TBaseDataDialogs *dialogs = BaseDataDialogs();
    if (!place || !m_utils || !dialogs)
        return nullptr;
    // A selected employee under department 7 gives 7 and the employee joins department 7; the root
    // gives -1 and is refused.
    const int department = DepartmentOf(place);
    if (department <= 0) {
        // The department is chosen in the tree: the focus goes there, not back to the button,
        // where the next Enter only refused again.
        RefuseIn(m_view, TMessageSink::Kind::Warning, CaptionOf(m_view), QStringLiteral("请选择一个部门后再重试。"));
        return nullptr;
    }
    auto employee = NewConnectedObject<TBaseEmployee>(m_connection);
    return EditAndFile(
        m_view, employee.get(),
        [&] {
            if (shortEditor)
                dialogs->ShowEmployeeSimpleForm(employee.get(), nullptr, department, -1);
            else
                dialogs->ShowEmployeeForm(employee.get(), nullptr, department, -1);
        },
        [&] { return employee->Person()->Stored() && !employee->Person()->DeleteFlag() ? employee->Person()->ID() : -1; },
        [&](int key) {
            const QString caption = EmployeeNodeCaption(*employee->Person());
            return Kind(place) == onkDepartment ? m_utils->AddChildNode(caption, place, key, onkEmployee)
                                                : m_utils->AddSiblingNode(caption, place, key, onkEmployee);
        });
}

QTreeWidgetItem *TOrganizationTree::FindNext(const QString &text) const
{
    const QString wanted = text.trimmed();
    if (!m_view || wanted.isEmpty() || m_view->topLevelItemCount() == 0)
        return nullptr;
    // The search starts after the current node, or after the first top-level node when none is
    // current, and ends at the last node without wrapping.
    QTreeWidgetItem *from = m_view->currentItem() ? m_view->currentItem() : m_view->topLevelItem(0);
    QTreeWidgetItemIterator it(from);
    // The iterator advances once before the first test, so the starting node itself is never
    // returned; hidden nodes are skipped, so an active filter narrows the search.
    for (++it; *it; ++it) {
        if (!(*it)->isHidden() && (*it)->text(0).contains(wanted, Qt::CaseInsensitive))
            return *it;
    }
    return nullptr;
}

void TOrganizationTree::ApplyFilter(const QString &text)
{
    m_filter = text.trimmed();
    if (!m_view || m_view->topLevelItemCount() == 0)
        return;
    // Depth first: a node shows when it matches, when a department above it matches, or when a
    // node below it shows. Only changes are passed to the view, which relays out once at the end.
    const std::function<bool(QTreeWidgetItem *, bool)> visit = [&](QTreeWidgetItem *node, bool shownAbove) -> bool {
        // A node matches when there is no filter, when an ancestor passed its match down, or when
        // its own caption holds the text.
        const bool matches = m_filter.isEmpty() || shownAbove || node->text(0).contains(m_filter, Qt::CaseInsensitive);
        // Only a matching department passes its match down. Filter "li" on department "Sales"
        // holding "Li Wei" shows Li Wei, and Sales through below; filter "sales" shows Sales and
        // every node under it.
        const bool passOn = matches && (m_filter.isEmpty() || Kind(node) == onkDepartment || shownAbove);
        bool below = false;
        for (int i = 0; i < node->childCount(); ++i)
            below = visit(node->child(i), passOn) || below;
        const bool show = matches || below;
        // setHidden is called only when the state actually changes.
        if (node->isHidden() == show)
            node->setHidden(!show);
        return show;
    };
    // Updates stay off while nodes change. The root is never hidden, because only its descendants
    // are visited.
    m_view->setUpdatesEnabled(false);
    QTreeWidgetItem *root = m_view->topLevelItem(0);
    for (int i = 0; i < root->childCount(); ++i)
        visit(root->child(i), false);
    m_view->setUpdatesEnabled(true);
}
