/*
 * Edits a trading company in a modal form. TfmBaseCorporation fills its tabs from a
 * TBaseCorporation in InitForm, copies them back in ReadControls, and has SaveRecord write the
 * company with its finance, tax and contact records through one SaveBaseRecord call.
 * TCompanyLinkmanTab edits the company's linkman list in a grid through the TListRowTab hooks
 * (CheckLine, FromInputs, Fill, Show, Write, ClearInputs), and its OnChanged marks the company
 * modified. Both classes work on the same company pointer, which SetCorporation must set before
 * anything reads or saves; InitForm then binds the tab to it. Every way out ends in accept or
 * reject, where m_closing lets a finished save or delete close without the unsaved-input question.
 */
#include "wBaseCorporation.h"

#include "ui_wBaseCorporation.h"
#include "ui_wCompanyLinkmanTab.h"
#include "uTBaseLinkMan.h"
#include "uTMessages.h"
#include "uTSession.h"
#include "wBaseEditorSupport.h"
#include "wBasePickers.h"
#include "wTvxStringGrid.h"
#include "wFormEntry.h"


namespace {
constexpr int kStartRows = 20;
} // namespace

// ---------------------------------------------------------------- TCompanyLinkmanTab

TCompanyLinkmanTab::TCompanyLinkmanTab(QWidget *parent) : TListRowTab(parent), ui(std::make_unique<Ui::TCompanyLinkmanTab>())
{
    ui->setupUi(this);
    // The picker ties the code edit, name edit and button together; the tab becomes its Qt parent,
    // the only owner it has here.
    m_picker = new TvxGroup_LinkMan(ui->edtLinkmanCode, ui->edtLinkmanName, ui->btnLinkMan);
    m_picker->setParent(this);
    // Each column is given as caption=field,width; the field names are the keys Write fills
    // through setCell, and ListIndex is not written there.
    bind(ui->grdLinkman, ui->btnSave_LinkMan, ui->btnEdit_LinkMan, ui->btnDel_LinkMan,
         {QStringLiteral("联系人编码=cLinkManCode,87"), QStringLiteral("联系人姓名=cLinkManName,73"), QStringLiteral("职务=cDuty,110"),
          QStringLiteral("与联系人关系=cRelation,79"), QStringLiteral("部门=cDepartment,97"), QStringLiteral("办公室=cOffice,89"),
          QStringLiteral("联系人ID=@cLinkManID,25"), QStringLiteral("备注=@cRemark,25"), QStringLiteral("删除标志=@cDeleteFlag,25"),
          QStringLiteral("录入人员ID=@cOperatorID,25"), QStringLiteral("录入人员姓名=@cOperatorName,25"),
          QStringLiteral("录入日期=@cOperateDate,25"), QStringLiteral("往来单位ID=@cCompanyID,25"),
          QStringLiteral("单位编码=@cCompanyCode,25"), QStringLiteral("单位名称=@cCompanyName,25"), QStringLiteral("cID=@cID,25"),
          QStringLiteral("ListIndex=@ListIndex,25")});
    // SelectItems makes a click select a single cell instead of the whole row.
    ui->grdLinkman->setSelectionBehavior(QAbstractItemView::SelectItems);
    (void)kStartRows;
}

TCompanyLinkmanTab::~TCompanyLinkmanTab() = default;

void TCompanyLinkmanTab::SetCompany(TBaseCorporation *company)
{
    m_company = company;
    // The factory lambda keeps the raw company pointer, so the company must outlive the tab's use
    // of the list; InitForm calls this each time a company is shown.
    SetList(&company->Linkmen(), [company] { return company->NewLinkman(); });
}

bool TCompanyLinkmanTab::CheckLine()
{
    // A line is accepted only with a person chosen: a key of 0 or below, which ClearInputs and
    // Show leave for no choice, is refused on the code edit.
    if (m_picker->SelectedKey() <= 0)
        return Refuse(ui->edtLinkmanCode, QStringLiteral("请选择一个联系人后再重试。"));
    return true;
}

// index is the row being edited, or negative for a new line; a non-negative index must lie inside
// Linkmen(). Example: the company holds A removed and B live; adding A as a new line clears A's
// delete flag and refills it, adding B is refused, and editing B's row into A removes B's entry
// and takes A back. Only when no other entry holds the person does the base class handle the line.
bool TCompanyLinkmanTab::FromInputs(int index)
{
    if (!m_company)
        return false;
    TBaseCompanyLinkman *same = m_company->FindLinkman(m_picker->SelectedKey());
    const TBaseCompanyLinkman *edited = index >= 0 ? m_company->Linkmen()[size_t(index)].get() : nullptr;
    if (same && same != edited && !same->DeleteFlag())
        return Refuse(ui->edtLinkmanCode, QStringLiteral("该联系人已加入到本单位！请重新选择一个联系人后再重试。"));
    if (same && same != edited) {
        // The person's removed entry is taken back instead of a second one: the stored row is
        // updated, never inserted twice. An entry being edited that is now another person's
        // is removed in its place.
        if (edited)
            m_company->Linkmen()[size_t(index)]->SetDeleteFlag(true);
        same->SetDeleteFlag(false);
        // Marking the revived entry modified makes the save write it.
        same->SetModified(true);
        return Fill(*same);
    }
    return TListRowTab::FromInputs(index);
}

// Copies the picker key and the trimmed inputs into the entry and never fails; the operator and
// date fields are left as the entry holds them.
bool TCompanyLinkmanTab::Fill(TBaseCompanyLinkman &e)
{
    e.SetLinkManID(m_picker->SelectedKey());
    e.SetLinkManCode(ui->edtLinkmanCode->text().trimmed());
    e.SetLinkManName(ui->edtLinkmanName->text().trimmed());
    e.SetRelation(ui->edtLinkRelation->text().trimmed());
    e.SetDuty(ui->edtDuty->text().trimmed());
    e.SetDepartment(ui->edtDepartment->text().trimmed());
    e.SetOffice(ui->edtOffice->text().trimmed());
    e.SetRemark(ui->mmoRemarkR->toPlainText().trimmed());
    return true;
}

void TCompanyLinkmanTab::Show(const TBaseCompanyLinkman &e)
{
    // A key of 0 or below is shown as -1, the same no-choice value ClearInputs uses.
    m_picker->ShowChoice(e.LinkManID() > 0 ? e.LinkManID() : -1, e.LinkManCode(), e.LinkManName());
    ui->edtLinkRelation->setText(e.Relation());
    ui->edtDuty->setText(e.Duty());
    ui->edtDepartment->setText(e.Department());
    ui->edtOffice->setText(e.Office());
    ui->mmoRemarkR->setPlainText(e.Remark());
}

// The delete flag cell is always written as 0, whatever the entry holds; the company cells stay
// unwritten while no company is set.
void TCompanyLinkmanTab::Write(int row, const TBaseCompanyLinkman &e)
{
    setCell(QStringLiteral("cLinkManCode"), row, e.LinkManCode());
    setCell(QStringLiteral("cLinkManName"), row, e.LinkManName());
    setCell(QStringLiteral("cDuty"), row, e.Duty());
    setCell(QStringLiteral("cRelation"), row, e.Relation());
    setCell(QStringLiteral("cDepartment"), row, e.Department());
    setCell(QStringLiteral("cOffice"), row, e.Office());
    setCell(QStringLiteral("cLinkManID"), row, QString::number(e.LinkManID()));
    setCell(QStringLiteral("cRemark"), row, e.Remark());
    setCell(QStringLiteral("cDeleteFlag"), row, QStringLiteral("0"));
    setCell(QStringLiteral("cOperatorID"), row, QString::number(e.OperatorID()));
    setCell(QStringLiteral("cOperatorName"), row, e.OperatorName());
    setCell(QStringLiteral("cOperateDate"), row, GridDateText(e.OperateDate()));
    if (m_company) {
        setCell(QStringLiteral("cCompanyID"), row, QString::number(m_company->ID()));
        setCell(QStringLiteral("cCompanyCode"), row, m_company->Code());
        setCell(QStringLiteral("cCompanyName"), row, m_company->Name());
    }
    setCell(QStringLiteral("cID"), row, QString::number(e.ID()));
}

void TCompanyLinkmanTab::ClearInputs()
{
    // Resetting the picker to -1 makes CheckLine refuse the next line until a person is picked
    // again.
    m_picker->ShowChoice(-1, QString(), QString());
    for (QLineEdit *e : {ui->edtLinkRelation, ui->edtDuty, ui->edtDepartment, ui->edtOffice})
        e->clear();
    ui->mmoRemarkR->clear();
}

// ---------------------------------------------------------------- TfmBaseCorporation

TfmBaseCorporation::TfmBaseCorporation(QWidget *owner) : TBaseForm(owner), ui(std::make_unique<Ui::TfmBaseCorporation>())
{
    ui->setupUi(this);
    MarkEnterStep(ui->btnSaveAndClose);
    // The contacts tab lives in TabSheet3, which SetKind removes for a plain company; every change
    // in it marks the company modified so HasChanges sees it.
    m_linkmen = new TCompanyLinkmanTab(ui->TabSheet3);
    ui->TabSheet3->layout()->addWidget(m_linkmen);
    m_linkmen->OnChanged = [this] {
        if (m_company)
            m_company->SetModified(true);
    };
    // Delete stays hidden until SetListButtonsVisible shows it for a stored company.
    ui->btnDelete->setVisible(false);
    connect(ui->btnSaveAndClose, &QPushButton::clicked, this, Guarded(this, &TfmBaseCorporation::btnSaveAndCloseClick));
    connect(ui->btnClose, &QPushButton::clicked, this, Guarded(this, &TfmBaseCorporation::btnCloseClick));
    connect(ui->btnCheckCode, &QToolButton::clicked, this, Guarded(this, &TfmBaseCorporation::btnCheckCodeClick));
    connect(ui->btnDelete, &QPushButton::clicked, this, Guarded(this, &TfmBaseCorporation::btnDeleteClick));
    connect(ui->edtShortName, &QLineEdit::editingFinished, this, Guarded(this, &TfmBaseCorporation::edtShortNameExit));
    // cboHealth holds the tabs (SetKind removes TabSheet3 from it); index 0 opens on the first
    // one.
    ui->cboHealth->setCurrentIndex(0);
    FormCreate();
}

TfmBaseCorporation::~TfmBaseCorporation() = default;

void TfmBaseCorporation::SetCorporation(TBaseCorporation *company)
{
    // Setting the same company again keeps the controls as they are, input not yet read included.
    if (company == m_company)
        return;
    m_company = company;
    InitForm();
}

void TfmBaseCorporation::SetListButtonsVisible(bool visible)
{
    ui->btnSaveAndNew->setVisible(visible);
    // Delete is offered only for a stored company, and only while the list buttons are shown.
    ui->btnDelete->setVisible(visible && m_company && m_company->Stored());
}

void TfmBaseCorporation::SetKind(int kind)
{
    if (!m_company)
        return;
    // The flag is taken before the role setters run so it can be put back at the end.
    const bool modified = m_company->Modified();
    switch (kind) {
    case ckCompany: {
        // A plain company only loses its contacts tab: its role boxes stay free and its flags and
        // Modified state are untouched.
        const int at = ui->cboHealth->indexOf(ui->TabSheet3);
        if (at >= 0)
            ui->cboHealth->removeTab(at);
        return;
    }
    // A customer or provider drops the other trading role but keeps its IsDepositary flag; a
    // depositary drops both trading roles.
    case ckCustomer:
        m_company->SetIsClient(true);
        m_company->SetIsProvider(false);
        break;
    case ckProvider:
        m_company->SetIsProvider(true);
        m_company->SetIsClient(false);
        break;
    case ckDepositary:
        m_company->SetIsDepositary(true);
        m_company->SetIsClient(false);
        m_company->SetIsProvider(false);
        break;
    // Any other kind changes nothing.
    default:
        return;
    }
    ui->chkIsClient->setChecked(m_company->IsClient());
    ui->chkIsProvider->setChecked(m_company->IsProvider());
    ui->chkIsDepositary->setChecked(m_company->IsDepositary());
    // Only the box of the fixed role is locked; the others stay editable.
    ui->chkIsClient->setEnabled(kind != ckCustomer);
    ui->chkIsProvider->setEnabled(kind != ckProvider);
    ui->chkIsDepositary->setEnabled(kind != ckDepositary);
    // The role the view fixes is no change of the operator's.
    m_company->SetModified(m_company->Stored() && modified);
}

void TfmBaseCorporation::InitForm()
{
    if (!m_company)
        return;
    TBaseCorporation *c = m_company;
    // A new company gets the next free code; a stored one loads its finance, tax and contact
    // records before the controls are filled from them.
    if (!c->Stored()) {
        setWindowTitle(QStringLiteral("未命名-往来单位"));
        const QString code = NewConnectedObject<TBaseCorporationManager>(c->Connection())->GetNewCode();
        // -1 from GetNewCode means no code is left; the code edit then shows whatever code the
        // company already has.
        if (code == QStringLiteral("-1")) {
            Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("编码已用完"));
        } else {
            // The old Modified flag is put back after the code is set, so a proposed code alone is
            // no change to save or ask about.
            const bool modified = c->Modified();
            c->SetCode(code);
            c->SetModified(modified);
        }
    } else {
        setWindowTitle(c->Name().trimmed() + QStringLiteral("-往来单位"));
        c->LoadFinance();
        c->LoadTax();
        c->LoadLinkmen();
    }
    ui->edtCode->setText(c->Code());
    ui->edtShortName->setText(c->ShortName());
    ui->edtName->setText(c->Name());
    ui->edtMnemonicCode->setText(c->MnemonicCode());
    ui->edtOrganizationID->setText(c->OrganizationID());
    ui->edtCountry->setText(c->Country());
    ui->edtProvince->setText(c->Province());
    ui->edtPostCode->setText(c->PostCode());
    ui->edtStreet->setText(c->Street());
    ui->edtTel->setText(c->Tel());
    ui->edtFax->setText(c->Fax());
    ui->edtWeb->setText(c->Web());
    ui->edtExplain->setText(c->Explain());
    ui->mmoAbstract->setPlainText(c->Abstract());
    ui->chkIsClient->setChecked(c->IsClient());
    ui->chkIsProvider->setChecked(c->IsProvider());
    ui->chkIsDepositary->setChecked(c->IsDepositary());
    // Who saves now, and when.
    ui->edtOperatorName->setText(CurrentOperator(c->Connection()).name);
    // Today's date as yyyy-MM-dd, not the record's stored operate date.
    ui->edtOperateDate->setText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));

    // Finance and Tax are dereferenced without a check, so the company must supply both objects, a
    // new one included.
    const TBaseCompanyFinance *f = c->Finance();
    ui->edtBank->setText(f->Bank());
    ui->edtBankAccount->setText(f->BankAccount());
    ui->edtAccountMan->setText(f->AccountMan());
    ui->edtInfoSource->setText(f->InfoSource());
    ui->mmoRemarkE->setPlainText(f->Remark());
    const TBaseCompanyTax *t = c->Tax();
    ui->edtCompanyName->setText(t->CompanyName());
    ui->edtTelT->setText(t->Tel());
    ui->edtBankAccountT->setText(t->BankAccount());
    ui->edtTax->setText(t->Tax());
    ui->edtAddress->setText(t->Address());
    ui->mmoRemarkW->setPlainText(t->Remark());
    // The contact tab is bound last, after a stored company's linkmen are loaded.
    m_linkmen->SetCompany(c);
}

void TfmBaseCorporation::edtShortNameExit()
{
    FillFromShortName(ui->edtShortName, ui->edtName, ui->edtMnemonicCode);
}

void TfmBaseCorporation::btnCheckCodeClick()
{
    if (!m_company)
        return;
    // An empty result from NormalizeBaseCode means the typed code breaks the code rule.
    const QString code = NormalizeBaseCode(ui->edtCode->text());
    if (code.isEmpty()) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("编码不符号规则，请重试。"));
        return;
    }
    auto manager = NewConnectedObject<TBaseCorporationManager>(m_company->Connection());
    // An unused code is written back in its normalized form; a used one is reported and replaced
    // by the next free code, unless GetNewCode answers -1.
    if (!manager->IsCodeUsed(code, m_company->ID())) {
        ui->edtCode->setText(code);
        Messages().Show(TMessageSink::Kind::Information, windowTitle(), QStringLiteral("编号未重复！"));
        return;
    }
    Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("编号重复！"));
    const QString proposal = manager->GetNewCode();
    if (proposal == QStringLiteral("-1"))
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("编码已用完"));
    else
        ui->edtCode->setText(proposal);
}

bool TfmBaseCorporation::check()
{
    // Checks stop at the first failure, in this order: the code rule, the code's use by another
    // record (the company's own ID is passed along), the short name, the name. m_company must be
    // set; SaveRecord checks it first.
    if (!TakeBaseCode(windowTitle(), ui->edtCode))
        return false;
    const QString code = ui->edtCode->text();
    if (NewConnectedObject<TBaseCorporationManager>(m_company->Connection())->IsCodeUsed(code, m_company->ID()))
        return RefuseInput(windowTitle(), ui->edtCode, QStringLiteral("编码重复，请重新输入编码。"));
    if (ui->edtShortName->text().trimmed().isEmpty())
        return RefuseInput(windowTitle(), ui->edtShortName, QStringLiteral("没有输入简称。"));
    if (ui->edtName->text().trimmed().isEmpty())
        return RefuseInput(windowTitle(), ui->edtName, QStringLiteral("没有输入名称。"));
    return true;
}

void TfmBaseCorporation::ReadControls()
{
    // Copies every control, trimmed, into the company and its finance and tax objects; m_company
    // must be set, which SaveRecord and unsavedChanges check first.
    TBaseCorporation *c = m_company;
    c->SetIsClient(ui->chkIsClient->isChecked());
    c->SetIsProvider(ui->chkIsProvider->isChecked());
    c->SetIsDepositary(ui->chkIsDepositary->isChecked());
    c->SetCode(ui->edtCode->text().trimmed());
    c->SetName(ui->edtName->text().trimmed());
    c->SetShortName(ui->edtShortName->text().trimmed());
    c->SetMnemonicCode(ui->edtMnemonicCode->text().trimmed());
    c->SetOrganizationID(ui->edtOrganizationID->text().trimmed());
    c->SetCountry(ui->edtCountry->text().trimmed());
    c->SetProvince(ui->edtProvince->text().trimmed());
    c->SetPostCode(ui->edtPostCode->text().trimmed());
    c->SetTel(ui->edtTel->text().trimmed());
    c->SetFax(ui->edtFax->text().trimmed());
    c->SetStreet(ui->edtStreet->text().trimmed());
    c->SetWeb(ui->edtWeb->text().trimmed());
    c->SetExplain(ui->edtExplain->text().trimmed());
    c->SetAbstract(ui->mmoAbstract->toPlainText().trimmed());
    TBaseCompanyFinance *f = c->Finance();
    f->SetBank(ui->edtBank->text().trimmed());
    f->SetBankAccount(ui->edtBankAccount->text().trimmed());
    f->SetAccountMan(ui->edtAccountMan->text().trimmed());
    f->SetInfoSource(ui->edtInfoSource->text().trimmed());
    f->SetRemark(ui->mmoRemarkE->toPlainText().trimmed());
    TBaseCompanyTax *t = c->Tax();
    t->SetCompanyName(ui->edtCompanyName->text().trimmed());
    t->SetTel(ui->edtTelT->text().trimmed());
    t->SetBankAccount(ui->edtBankAccountT->text().trimmed());
    t->SetTax(ui->edtTax->text().trimmed());
    t->SetAddress(ui->edtAddress->text().trimmed());
    t->SetRemark(ui->mmoRemarkW->toPlainText().trimmed());
}

bool TfmBaseCorporation::HasChanges() const
{
    // A company whose own fields are untouched still has changes while HasPendingRecords reports
    // any.
    return m_company && (m_company->Modified() || m_company->HasPendingRecords());
}

int TfmBaseCorporation::SaveRecord(QString &message)
{
    if (!m_company)
        return -1;
    if (m_company->ID() == 0) {
        // A company that could not be loaded is never "saved" by writing nothing.
        message = QStringLiteral("该往来单位不存在，可能已被删除。");
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), message);
        return -1;
    }
    // Checks run before ReadControls, so refused input never reaches the company.
    if (!check())
        return -1;
    ReadControls();
    // Nothing to write counts as saved: 0 is returned and the callers close as after a save.
    if (!HasChanges())
        return 0;
    // A change of its finance, tax or contact records is a change of the company.
    m_company->SetModified(true);
    TBaseCorporation *c = m_company;
    return SaveBaseRecord(
        *this, c->Connection(),
        [c] {
            // New and not removed inserts, stored and removed deletes, stored otherwise updates; a
            // new company marked removed writes nothing.
            if (!c->Stored() && !c->DeleteFlag())
                c->Insert();
            else if (c->Stored() && c->DeleteFlag())
                c->Delete();
            else if (c->Stored())
                c->Update();
        },
        [] {}, // the company gives back its own keys when its save fails
        message);
}

void TfmBaseCorporation::btnSaveAndCloseClick()
{
    QString message;
    // Only 0 closes; m_closing marks the form finished so a later reject closes without the
    // unsaved-input question.
    if (SaveRecord(message) != 0)
        return;
    m_closing = true;
    accept();
}

void TfmBaseCorporation::btnDeleteClick()
{
    if (!m_company || !m_company->Stored())
        return;
    // A company still counted in other nodes (AscriptionCount not 0) cannot be deleted.
    if (m_company->AscriptionCount() != 0) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("不能够删除该往来单位，该往来单位加入其他节点中！"));
        return;
    }
    if (!AskToDelete(windowTitle(), QStringLiteral("是否删除该往来单位信息?")))
        return;
    // The delete goes through SaveRecord, so the input checks still run and can refuse it; on any
    // non-zero result the flag is put back so the company stays live in memory.
    m_company->SetDeleteFlag(true);
    QString message;
    if (SaveRecord(message) == 0) {
        m_closing = true;
        accept();
    } else {
        m_company->SetDeleteFlag(false);
    }
}

void TfmBaseCorporation::btnCloseClick()
{
    reject();
}

bool TfmBaseCorporation::unsavedChanges()
{
    // Without a company, or with one of ID 0 that SaveRecord would refuse, there is nothing to
    // lose.
    if (!m_company || m_company->ID() == 0)
        return false;
    // ReadControls writes the controls into the company, so asking leaves the company holding the
    // current input; that is why this method is not const.
    ReadControls();
    return HasChanges();
}

bool TfmBaseCorporation::HasUnsavedInput() const
{
    // The const_cast is needed because unsavedChanges writes the controls into the company.
    return const_cast<TfmBaseCorporation *>(this)->unsavedChanges();
}

bool TfmBaseCorporation::FormCloseQuery()
{
    if (!unsavedChanges())
        return true;
    return AskToCloseUnsaved(windowTitle(), true);
}

void TfmBaseCorporation::reject()
{
    // Once a save, a delete or an earlier close has set m_closing, the question is skipped;
    // setting it here keeps a second reject from asking again.
    if (m_closing || FormCloseQuery()) {
        m_closing = true;
        TBaseForm::reject();
    }
}
