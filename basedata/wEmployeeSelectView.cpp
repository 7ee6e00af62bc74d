/*
 * Implements the employee select view on a TOrganizationTree. The tree is filled in the
 * background, and the tree buttons stay disabled until Filled. The find box filters the tree as it
 * is typed and locates the next match on 定位, and OK accepts only an employee node. Reload clears
 * the last selection's search before it reads the tree again.
 */
#include "wEmployeeSelectView.h"

#include "ui_wEmployeeSelectView.h"
#include "uTBaseDepartment.h"
#include "uTMessages.h"
#include "wBaseOrganizationTree.h"
#include "wFormEntry.h"

TfmEmployeeSelectView::TfmEmployeeSelectView(TClientConnection *connection, QWidget *owner)
    : TBaseForm(owner), ui(std::make_unique<Ui::TfmEmployeeSelectView>())
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    m_tree = new TOrganizationTree(ui->TvwInfor, connection);
    connect(m_tree, &TOrganizationTree::Filled, this, [this] { setTreeActions(true); });
    connect(ui->btnEditW, &QPushButton::clicked, this, Guarded(this, &TfmEmployeeSelectView::btnEditWClick));
    MarkEnterStep(ui->btnEditW);
    connect(ui->TvwInfor, &QTreeWidget::itemDoubleClicked, this, Guarded(this, [this] { btnEditWClick(); }));
    // Each node that becomes current is expanded, so a selected department shows its employees.
    connect(ui->TvwInfor, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem *current) {
        if (current)
            current->setExpanded(true);
    });
    connect(ui->btnDelW, &QPushButton::clicked, this, Guarded(this, &TfmEmployeeSelectView::btnDelWClick));
    connect(ui->btnNewEmployee, &QPushButton::clicked, this, Guarded(this, &TfmEmployeeSelectView::btnNewEmployeeClick));
    connect(ui->btnNewDepartment, &QPushButton::clicked, this, Guarded(this, &TfmEmployeeSelectView::btnNewDepartmentClick));
    connect(ui->btnRefresh, &QPushButton::clicked, this, Guarded(this, &TfmEmployeeSelectView::btnRefreshClick));
    connect(ui->btnNodeFind, &QPushButton::clicked, this, Guarded(this, &TfmEmployeeSelectView::btnNodeFindClick));
    // The new employee and department open their editors.
    MarkOpensWindow(ui->btnNewEmployee);
    MarkOpensWindow(ui->btnNewDepartment);
    // textEdited fires only for the user's typing and not for the clear() in Reload, which is why
    // Reload resets the filter itself.
    connect(ui->edtNodeFindName, &QLineEdit::textEdited, this, Guarded(this, &TfmEmployeeSelectView::edtNodeFindNameChange));
    FormCreate();
}

TfmEmployeeSelectView::~TfmEmployeeSelectView() = default;

void TfmEmployeeSelectView::setTreeActions(bool enabled)
{
    for (QWidget *w : {static_cast<QWidget *>(ui->btnEditW), static_cast<QWidget *>(ui->btnNewEmployee),
                       static_cast<QWidget *>(ui->btnNewDepartment), static_cast<QWidget *>(ui->btnRefresh)})
        w->setEnabled(enabled);
}

void TfmEmployeeSelectView::EnsureLoaded()
{
    if (m_loaded)
        return;
    btnRefreshClick();
}

void TfmEmployeeSelectView::Reload()
{
    // A new selection starts with the whole tree: the last one's search is gone.
    ui->edtNodeFindName->clear();
    // Clearing the edit does not emit textEdited, so the filter is reset here; without this the
    // tree would still show only the last search's matches.
    m_tree->ApplyFilter(QString());
    // If a fill is still running, btnRefreshClick drops this reload and the running fill stands.
    btnRefreshClick();
}

void TfmEmployeeSelectView::btnRefreshClick()
{
    if (m_tree->Filling())
        return;
    m_loaded = m_tree->Load();
    // Success disables the four tree buttons until Filled; a failed read leaves them enabled for
    // another try.
    setTreeActions(!m_loaded);
}

void TfmEmployeeSelectView::btnEditWClick()
{
    QTreeWidgetItem *node = ui->TvwInfor->currentItem();
    if (!node) {
        RefuseAt(ui->TvwInfor, TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("请选择员工信息。"));
        return;
    }
    // Only employee nodes are accepted; a department or the root is refused.
    if (TOrganizationTree::Kind(node) != onkEmployee) {
        RefuseAt(ui->TvwInfor, TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("该节点不是员工，请选择员工信息。"));
        return;
    }
    m_selectedID = TOrganizationTree::InfoID(node);
    accept();
}

void TfmEmployeeSelectView::btnDelWClick()
{
    // btnDelW acts as the cancel button: it rejects and leaves m_selectedID at its last accepted
    // value.
    reject();
}

void TfmEmployeeSelectView::btnNewEmployeeClick()
{
    m_tree->NewEmployee(true);
}

void TfmEmployeeSelectView::btnNewDepartmentClick()
{
    m_tree->NewDepartment();
}

void TfmEmployeeSelectView::btnNodeFindClick()
{
    if (QTreeWidgetItem *found = m_tree->FindNext(ui->edtNodeFindName->text())) {
        ui->TvwInfor->setCurrentItem(found);
        ui->TvwInfor->scrollToItem(found);
        return;
    }
    Messages().Show(TMessageSink::Kind::Information, windowTitle(), QStringLiteral("已搜索到最后。"));
}

void TfmEmployeeSelectView::edtNodeFindNameChange(const QString &text)
{
    // The filter follows every edit of the find text, and an empty text shows the whole tree.
    m_tree->ApplyFilter(text);
}
