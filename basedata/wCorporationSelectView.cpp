/*
 * Implements the four company select views and the contact select view on a TCompanyTree. Each
 * view fills its tree in the background through Load and keeps its tree buttons disabled until the
 * tree's Filled signal enables them again. OK or a double-click checks the current node's kind and
 * keeps its key before accepting. The company views differ only by the kind passed to the tree and
 * by the texts textsOf picks for it, and NewCompanySelectView maps a kind to its subclass. The
 * search and new-record buttons go straight to the tree's FindNext, NewCompany and NewContact.
 */
#include "wCorporationSelectView.h"

#include "ui_wCorporationSelectView.h"
#include "ui_wLinkManSelectView.h"
#include "uTBaseCorporation.h"
#include "uTMessages.h"
#include "wCompanyTree.h"
#include "wFormEntry.h"

namespace {

//! What tells the four company views apart.
struct TViewTexts
{
    const char16_t *caption;
    const char16_t *heading;
    const char16_t *nothingSelected;
    const char16_t *notCompany;
    const char16_t *newButton;
};

// Any kind other than customer, provider or outsourcing unit, ckCompany included, gets the general
// company texts; the tables are function statics, so the returned reference stays valid for the
// program's life.
const TViewTexts &textsOf(int kind)
{
    static const TViewTexts company{u"选择往来单位", u"往来单位信息", u"请选择往来单位信息信息。",
                                    u"该节点不是往来单位，请选择往来单位信息。", u"新建"};
    static const TViewTexts customer{u"选择客户", u"客户信息", u"请选择客户信息信息。", u"该节点不是客户项，请选择客户信息。",
                                     u"新建"};
    static const TViewTexts provider{u"选择供应商", u"供应商信息", u"请选择供应商信息信息。",
                                     u"该节点不是供应商，请选择供应商信息。", u"新建"};
    static const TViewTexts depositary{u"选择委外单位", u"委外单位信息", u"请选择委外单位信息。",
                                       u"该节点不是委外单位，请选择委外单位信息。", u"新建委外单位"};
    switch (kind) {
    case ckCustomer:
        return customer;
    case ckProvider:
        return provider;
    case ckDepositary:
        return depositary;
    default:
        return company;
    }
}

} // namespace

// ---------------------------------------------------------------- TfmCompanySelectView

TfmCompanySelectView::TfmCompanySelectView(TClientConnection *connection, int kind, QWidget *owner)
    : TBaseForm(owner), ui(std::make_unique<Ui::TfmCompanySelectView>()), m_kind(kind)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    // The reference is read once for the title, heading and button; the two refusal texts are
    // looked up again from m_kind each time they are shown.
    const TViewTexts &texts = textsOf(kind);
    setWindowTitle(QString::fromUtf16(texts.caption));
    ui->lblInfor->setText(QString::fromUtf16(texts.heading));
    ui->btnNewCorporation->setText(QString::fromUtf16(texts.newButton));
    // The tree gets the view's kind, which decides which companies its statement reads.
    m_tree = new TCompanyTree(ui->TvwInfor, connection, kind);
    // Filled is the only place the tree buttons are enabled again after a successful Load disabled
    // them.
    connect(m_tree, &TCompanyTree::Filled, this, [this] { setTreeActions(true); });
    connect(ui->btnOk, &QPushButton::clicked, this, Guarded(this, &TfmCompanySelectView::btnOkClick));
    MarkEnterStep(ui->btnOk);
    // A double-click runs the same checks as OK, so double-clicking a folder is refused instead of
    // accepted.
    connect(ui->TvwInfor, &QTreeWidget::itemDoubleClicked, this, Guarded(this, [this] { btnOkClick(); }));
    connect(ui->btnCancel, &QPushButton::clicked, this, Guarded(this, &TfmCompanySelectView::btnCancelClick));
    connect(ui->btnNewCorporation, &QPushButton::clicked, this, Guarded(this, &TfmCompanySelectView::btnNewCorporationClick));
    connect(ui->btnRefresh, &QPushButton::clicked, this, Guarded(this, &TfmCompanySelectView::btnRefreshClick));
    connect(ui->btnNodeFind, &QPushButton::clicked, this, Guarded(this, &TfmCompanySelectView::btnNodeFindClick));
    // 新建 opens the new company's editor.
    MarkOpensWindow(ui->btnNewCorporation);
    FormCreate();
}

TfmCompanySelectView::~TfmCompanySelectView() = default;

QString TfmCompanySelectView::NothingSelectedText() const
{
    return QString::fromUtf16(textsOf(m_kind).nothingSelected);
}

QString TfmCompanySelectView::NotCompanyText() const
{
    return QString::fromUtf16(textsOf(m_kind).notCompany);
}

void TfmCompanySelectView::setTreeActions(bool enabled)
{
    // Cancel and the find button are not in the list, so the user can still leave or search while
    // a fill runs.
    for (QWidget *w : {static_cast<QWidget *>(ui->btnOk), static_cast<QWidget *>(ui->btnNewCorporation),
                       static_cast<QWidget *>(ui->btnRefresh)})
        w->setEnabled(enabled);
}

void TfmCompanySelectView::EnsureLoaded()
{
    // m_loaded is true only after a Load that could read the rows, so a view whose first load
    // failed tries again the next time it is asked for.
    if (!m_loaded)
        btnRefreshClick();
}

void TfmCompanySelectView::btnRefreshClick()
{
    // During a fill nothing changes: m_loaded and the disabled buttons stay as the running load
    // left them.
    if (m_tree->Filling())
        return;
    m_loaded = m_tree->Load();
    // Success disables OK, 新建 and 刷新 until Filled; a failed read leaves m_loaded false and the
    // buttons enabled, so 刷新 can be pressed again.
    setTreeActions(!m_loaded);
}

void TfmCompanySelectView::btnOkClick()
{
    QTreeWidgetItem *node = ui->TvwInfor->currentItem();
    // Two refusals in turn: no current node, then a node whose kind is not cnkCompany, such as the
    // root, a folder or a contact person.
    if (!node) {
        RefuseAt(ui->TvwInfor, TMessageSink::Kind::Warning, windowTitle(), NothingSelectedText());
        return;
    }
    if (TCompanyTree::Kind(node) != cnkCompany) {
        RefuseAt(ui->TvwInfor, TMessageSink::Kind::Warning, windowTitle(), NotCompanyText());
        return;
    }
    // m_selectedID is written only on acceptance, so after a cancel it still holds the last
    // accepted key, or -1 if there was none.
    m_selectedID = TCompanyTree::InfoID(node);
    accept();
}

void TfmCompanySelectView::btnCancelClick()
{
    reject();
}

void TfmCompanySelectView::btnNewCorporationClick()
{
    // The returned node is not used; NewCompany files the saved company itself, and the view's
    // kind fixes the editor's role.
    m_tree->NewCompany(m_kind);
}

void TfmCompanySelectView::btnNodeFindClick()
{
    // The search starts after the current node and does not wrap; a found node becomes current, so
    // the next press continues from it.
    if (QTreeWidgetItem *found = m_tree->FindNext(ui->edtNodeFindName->text())) {
        ui->TvwInfor->setCurrentItem(found);
        ui->TvwInfor->scrollToItem(found);
        return;
    }
    // Nothing after the current node matches, or the text is empty: the selection stays, so
    // pressing again gives the same message until an earlier node is chosen.
    Messages().Show(TMessageSink::Kind::Information, windowTitle(), QStringLiteral("已搜索到最后。"));
}

TfmCorporationSelectView::TfmCorporationSelectView(TClientConnection *connection, QWidget *owner)
    : TfmCompanySelectView(connection, ckCompany, owner)
{
}

TfmCustomerSelectView::TfmCustomerSelectView(TClientConnection *connection, QWidget *owner)
    : TfmCompanySelectView(connection, ckCustomer, owner)
{
}

TfmProviderSelectView::TfmProviderSelectView(TClientConnection *connection, QWidget *owner)
    : TfmCompanySelectView(connection, ckProvider, owner)
{
}

TfmDepositarySelectView::TfmDepositarySelectView(TClientConnection *connection, QWidget *owner)
    : TfmCompanySelectView(connection, ckDepositary, owner)
{
}

std::unique_ptr<TfmCompanySelectView> NewCompanySelectView(int kind, TClientConnection *connection)
{
    // Unlike textsOf, which falls back to the general texts, an unknown kind here gives no view at
    // all.
    switch (kind) {
    case ckCompany:
        return std::make_unique<TfmCorporationSelectView>(connection);
    case ckCustomer:
        return std::make_unique<TfmCustomerSelectView>(connection);
    case ckProvider:
        return std::make_unique<TfmProviderSelectView>(connection);
    case ckDepositary:
        return std::make_unique<TfmDepositarySelectView>(connection);
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------- TfmLinkManSelectView

TfmLinkManSelectView::TfmLinkManSelectView(TClientConnection *connection, QWidget *owner)
    : TBaseForm(owner), ui(std::make_unique<Ui::TfmLinkManSelectView>())
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    // Kind 0 makes this the contact view's tree: every folder, company and contact person.
    m_tree = new TCompanyTree(ui->TvwInfor, connection, 0);
    connect(m_tree, &TCompanyTree::Filled, this, [this] { setTreeActions(true); });
    connect(ui->btnEditW, &QPushButton::clicked, this, Guarded(this, &TfmLinkManSelectView::btnEditWClick));
    MarkEnterStep(ui->btnEditW);
    // A double-click goes through btnEditWClick, which acts as this view's OK.
    connect(ui->TvwInfor, &QTreeWidget::itemDoubleClicked, this, Guarded(this, [this] { btnEditWClick(); }));
    connect(ui->btnDelW, &QPushButton::clicked, this, Guarded(this, &TfmLinkManSelectView::btnDelWClick));
    connect(ui->btnNewEmployee, &QPushButton::clicked, this, Guarded(this, &TfmLinkManSelectView::btnNewEmployeeClick));
    connect(ui->btnRefresh, &QPushButton::clicked, this, Guarded(this, &TfmLinkManSelectView::btnRefreshClick));
    connect(ui->btnNodeFind, &QPushButton::clicked, this, Guarded(this, &TfmLinkManSelectView::btnNodeFindClick));
    // 新建 opens the new contact's editor.
    MarkOpensWindow(ui->btnNewEmployee);
    FormCreate();
}

TfmLinkManSelectView::~TfmLinkManSelectView() = default;

void TfmLinkManSelectView::setTreeActions(bool enabled)
{
    for (QWidget *w : {static_cast<QWidget *>(ui->btnEditW), static_cast<QWidget *>(ui->btnNewEmployee),
                       static_cast<QWidget *>(ui->btnRefresh)})
        w->setEnabled(enabled);
}

void TfmLinkManSelectView::EnsureLoaded()
{
    if (!m_loaded)
        btnRefreshClick();
}

void TfmLinkManSelectView::btnRefreshClick()
{
    if (m_tree->Filling())
        return;
    m_loaded = m_tree->Load();
    setTreeActions(!m_loaded);
}

void TfmLinkManSelectView::btnEditWClick()
{
    QTreeWidgetItem *node = ui->TvwInfor->currentItem();
    if (!node) {
        RefuseAt(ui->TvwInfor, TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("请选择联系人信息信息。"));
        return;
    }
    // Only a contact person node is accepted; companies and folders are refused, as an empty
    // selection is.
    if (TCompanyTree::Kind(node) != cnkContact) {
        RefuseAt(ui->TvwInfor, TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("该节点不是联系人，请选择联系人信息。"));
        return;
    }
    // The key taken is the node's InfoID, the person key that SelectedLinkManID returns.
    m_selectedID = TCompanyTree::InfoID(node);
    accept();
}

void TfmLinkManSelectView::btnDelWClick()
{
    // btnDelW acts as the cancel button here: it rejects without touching m_selectedID.
    reject();
}

void TfmLinkManSelectView::btnNewEmployeeClick()
{
    // NewContact files the saved person at the selected node, and under a company the person
    // becomes that company's contact.
    m_tree->NewContact();
}

void TfmLinkManSelectView::btnNodeFindClick()
{
    if (QTreeWidgetItem *found = m_tree->FindNext(ui->edtNodeFindName->text())) {
        ui->TvwInfor->setCurrentItem(found);
        ui->TvwInfor->scrollToItem(found);
        return;
    }
    Messages().Show(TMessageSink::Kind::Information, windowTitle(), QStringLiteral("已搜索到最后。"));
}
