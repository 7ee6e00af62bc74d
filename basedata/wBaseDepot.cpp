/*
 * Edits one depot with two list tabs: keepers, each an employee from a chooser, and places, each
 * with a code unique among the depot's live places. Through the TListRowTab hooks Fill, Show,
 * Write and ClearInputs, each tab moves one row between its inputs, the depot's own list and the
 * grid, and any change marks the depot modified. InitForm loads the depot, and for a stored one
 * its keepers and parts, then clears the modified mark. Saving checks code and short name, reads
 * the controls, stamps operator and time, and inserts, deletes or updates, reporting any failure.
 */
#include "wBaseDepot.h"

#include "ui_wBaseDepot.h"
#include "ui_wDepotKeeperTab.h"
#include "ui_wDepotPartTab.h"
#include "uTBaseLinkMan.h"
#include "uTControls.h"
#include "uTMessages.h"
#include "uTPinyin.h"
#include "uTSession.h"
#include "wBaseEditorSupport.h"
#include "wBasePickers.h"
#include "wTvxStringGrid.h"
#include "wFormEntry.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

bool ReadNumberText(const QString &text, double &value)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        value = 0;
        return true;
    }
    bool ok = false;
    value = t.toDouble(&ok);
    return ok;
}

namespace {
// Inverse of ReadNumberText for display: 0 shows as an empty field, any other value with up to 15
// significant digits, e.g. 2.5 as "2.5".
QString numberText(double value)
{
    return value == 0 ? QString() : QString::number(value, 'g', 15);
}

// Date part only; an invalid date-time shows blank.
QString dateTimeText(const QDateTime &when)
{
    return when.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}
} // namespace

// ---------------------------------------------------------------- TDepotKeeperTab

TDepotKeeperTab::TDepotKeeperTab(QWidget *parent) : TListRowTab(parent), ui(std::make_unique<Ui::TDepotKeeperTab>())
{
    ui->setupUi(this);
    // The chooser ties the keeper's code field, name field and find button; its SelectedKey
    // becomes the record's employee key.
    m_keeper = new TvxGroup_Employee(ui->EdtKeeperCode, ui->EdtKeeperName, ui->SpeedButton1);
    // The first entry is the one ClearInputs selects for a new keeper line.
    ui->cboJobState->addItems({QStringLiteral("在职"), QStringLiteral("离职")});
    // Write fills each of these fields by name except ListIndex.
    bind(ui->grdKeeper, ui->btnInsertKeeper, ui->btnEditKeeper, ui->btnDelKeeper,
         {QStringLiteral("编码=cCode,75"), QStringLiteral("职员名称=cKeeperName,93"), QStringLiteral("职务=cDuty,72"),
          QStringLiteral("状态=cJobState,77"), QStringLiteral("备注=cRemark,209"), QStringLiteral("cDeleteFlag=@cDeleteFlag,25"),
          QStringLiteral("cDepotID=@cDepotID,25"), QStringLiteral("cEmployeeID=@cEmployeeID,25"), QStringLiteral("cID=@cID,25"),
          QStringLiteral("ListIndex=@ListIndex,25")});
}

TDepotKeeperTab::~TDepotKeeperTab() = default;

void TDepotKeeperTab::SetDepot(TBaseDepot *depot)
{
    // The tab works on the depot's own keeper list, and new lines come from the depot's NewKeeper.
    SetList(&depot->Keepers(), [depot] { return depot->NewKeeper(); });
}

bool TDepotKeeperTab::CheckLine()
{
    // The keeper is chosen by the chooser's "…" (or by a typed code beside it).
    if (m_keeper->SelectedKey() <= 0)
        return Refuse(ui->SpeedButton1, QStringLiteral("请选择一个库管员，再重试。"));
    return true;
}

bool TDepotKeeperTab::Fill(TBaseDepotKeeper &r)
{
    // Always returns true; the code and name stored are the texts in the chooser's fields.
    r.SetEmployeeID(m_keeper->SelectedKey());
    r.SetKeeperCode(ui->EdtKeeperCode->text().trimmed());
    r.SetKeeperName(ui->EdtKeeperName->text().trimmed());
    r.SetDuty(ui->edtDuty->text().trimmed());
    r.SetJobState(ui->cboJobState->currentText().trimmed());
    r.SetRemark(ui->edtRemark->toPlainText());
    return true;
}

void TDepotKeeperTab::Show(const TBaseDepotKeeper &r)
{
    m_keeper->ShowChoice(r.cEmployeeID(), r.cKeeperCode(), r.cKeeperName());
    ui->edtDuty->setText(r.cDuty());
    // A job state not among the combo's entries gives findText -1, which leaves the combo with no
    // current item.
    ui->cboJobState->setCurrentIndex(ui->cboJobState->findText(r.cJobState()));
    ui->edtRemark->setPlainText(r.cRemark());
}

void TDepotKeeperTab::Write(int row, const TBaseDepotKeeper &r)
{
    setCell(QStringLiteral("cCode"), row, r.cKeeperCode());
    setCell(QStringLiteral("cKeeperName"), row, r.cKeeperName());
    setCell(QStringLiteral("cDuty"), row, r.cDuty());
    setCell(QStringLiteral("cJobState"), row, r.cJobState());
    setCell(QStringLiteral("cRemark"), row, r.cRemark());
    // Write always puts "0" in the delete-flag column, whatever the record's own mark.
    setCell(QStringLiteral("cDeleteFlag"), row, QStringLiteral("0"));
    setCell(QStringLiteral("cDepotID"), row, QString::number(r.cDepotID()));
    setCell(QStringLiteral("cEmployeeID"), row, QString::number(r.cEmployeeID()));
    setCell(QStringLiteral("cID"), row, QString::number(r.ID()));
}

void TDepotKeeperTab::ClearInputs()
{
    // Key -1 with empty code and name is the chooser's empty state.
    m_keeper->ShowChoice(-1, QString(), QString());
    ui->edtDuty->clear();
    ui->cboJobState->setCurrentIndex(0);
    ui->edtRemark->clear();
}

// ---------------------------------------------------------------- TDepotPartTab

TDepotPartTab::TDepotPartTab(QWidget *parent) : TListRowTab(parent), ui(std::make_unique<Ui::TDepotPartTab>())
{
    ui->setupUi(this);
    bind(ui->grdParts, ui->btnInsertPart, ui->btnEditPart, ui->btnDelPart,
         {QStringLiteral("编码=cCode,69"), QStringLiteral("简称=cShortName,107"), QStringLiteral("助记码=cMnemonicCode,87"),
          QStringLiteral("名称=cName,114"), QStringLiteral("库容=#cCapacity,54"), QStringLiteral("cAscriptionCount=@cAscriptionCount,2"),
          QStringLiteral("操作日期=cOperateDate,94"), QStringLiteral("cDeleteFlag=@cDeleteFlag,25"),
          QStringLiteral("cOperatorID=@cOperatorID,25"), QStringLiteral("cDepotID=@cDepotID,25"), QStringLiteral("cID=@cID,25"),
          QStringLiteral("ListIndex=@ListIndex,25")});
    // Leaving the short name fills the name and mnemonic fields when they are empty.
    connect(ui->edtPartShortName, &QLineEdit::editingFinished, this, Guarded(this, &TDepotPartTab::edtPartShortNameExit));
}

TDepotPartTab::~TDepotPartTab() = default;

void TDepotPartTab::SetDepot(TBaseDepot *depot)
{
    SetList(&depot->Parts(), [depot] { return depot->NewPart(); });
}

void TDepotPartTab::edtPartShortNameExit()
{
    // Fills only empty fields: first the name from the short name, then the mnemonic from the
    // pinyin initials of the name, which may have just been filled; typed values are kept.
    if (ui->edtPartName->text().trimmed().isEmpty())
        ui->edtPartName->setText(ui->edtPartShortName->text().trimmed());
    if (ui->edtPartMnemonicCode->text().trimmed().isEmpty())
        ui->edtPartMnemonicCode->setText(GetPinyinInitials(ui->edtPartName->text().trimmed()));
}

// Index of the first delete-marked place whose trimmed code matches the typed code, ignoring case,
// or -1; e.g. places ["A1" deleted, "B2"] and typed "a1" give 0.
int TDepotPartTab::Reusable() const
{
    const QString code = ui->edtPartCode->text().trimmed();
    const auto *list = List();
    // A missing list is treated as empty, giving -1.
    for (size_t i = 0; list && i < list->size(); ++i) {
        const auto &p = (*list)[i];
        if (p->DeleteFlag() && p->cCode().trimmed().compare(code, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

bool TDepotPartTab::Fill(TBaseDepotPart &r)
{
    const QString caption = CaptionOf(this);
    const QString code = ui->edtPartCode->text().trimmed();
    // An empty code is refused before the duplicate search, with focus back on the code field.
    if (code.isEmpty()) {
        Messages().Show(TMessageSink::Kind::Warning, caption, QStringLiteral("没有输入编码。"));
        ui->edtPartCode->setFocus();
        return false;
    }
    const auto *list = List();
    for (size_t i = 0; list && i < list->size(); ++i) {
        const auto &p = (*list)[i];
        // The record being filled is skipped, as are delete-marked places, so editing a place
        // without changing its code passes and a removed code may be entered again.
        if (p.get() != &r && !p->DeleteFlag() && p->cCode().trimmed().compare(code, Qt::CaseInsensitive) == 0) {
            Messages().Show(TMessageSink::Kind::Warning, caption, QStringLiteral("该库位已经存在！请重新输入后再重试。"));
            return false;
        }
    }
    double capacity = 0;
    // An empty capacity is taken as 0; text that is no number refuses the line.
    if (!ReadNumberText(ui->edtPartCapacity->text(), capacity)) {
        Messages().Show(TMessageSink::Kind::Warning, caption, QStringLiteral("库容必须是数字，请重新输入。"));
        ui->edtPartCapacity->setFocus();
        return false;
    }
    // The record is changed only after every check passed, so a refused fill leaves it as it was.
    r.SetCode(code);
    r.SetName(ui->edtPartName->text().trimmed());
    r.SetShortName(ui->edtPartShortName->text().trimmed());
    r.SetMnemonicCode(ui->edtPartMnemonicCode->text().trimmed());
    r.SetCapacity(capacity);
    // The operate time is stamped on every accepted fill.
    r.SetOperateDateTime(QDateTime::currentDateTime());
    return true;
}

void TDepotPartTab::Show(const TBaseDepotPart &r)
{
    ui->edtPartCode->setText(r.cCode());
    ui->edtPartName->setText(r.cName());
    ui->edtPartShortName->setText(r.cShortName());
    ui->edtPartMnemonicCode->setText(r.cMnemonicCode());
    ui->edtPartCapacity->setText(numberText(r.cCapacity()));
}

void TDepotPartTab::Write(int row, const TBaseDepotPart &r)
{
    setCell(QStringLiteral("cCode"), row, r.cCode());
    setCell(QStringLiteral("cShortName"), row, r.cShortName());
    setCell(QStringLiteral("cMnemonicCode"), row, r.cMnemonicCode());
    setCell(QStringLiteral("cName"), row, r.cName());
    setCell(QStringLiteral("cCapacity"), row, numberText(r.cCapacity()));
    setCell(QStringLiteral("cAscriptionCount"), row, QString::number(r.cAscriptionCount()));
    setCell(QStringLiteral("cOperateDate"), row, dateTimeText(r.cOperateDateTime()));
    setCell(QStringLiteral("cDeleteFlag"), row, QStringLiteral("0"));
    setCell(QStringLiteral("cOperatorID"), row, QString::number(r.cOperatorID()));
    setCell(QStringLiteral("cDepotID"), row, QString::number(r.cDepotID()));
    setCell(QStringLiteral("cID"), row, QString::number(r.ID()));
}

void TDepotPartTab::ClearInputs()
{
    // Clears every input field of the place line.
    for (QLineEdit *e : {ui->edtPartCode, ui->edtPartName, ui->edtPartShortName, ui->edtPartMnemonicCode, ui->edtPartCapacity})
        e->clear();
}

// ---------------------------------------------------------------- TfmBaseDepot

TfmBaseDepot::TfmBaseDepot(QWidget *owner) : TBaseForm(owner), ui(std::make_unique<Ui::TfmBaseDepot>())
{
    ui->setupUi(this);
    MarkEnterStep(ui->btnSaveAndClose);
    // Fixed caption; the title becomes the short name, " - " and this.
    m_baseCaption = QStringLiteral("仓库属性");
    m_keepers = new TDepotKeeperTab(ui->TabSheet4);
    ui->layTab4->addWidget(m_keepers);
    m_parts = new TDepotPartTab(ui->TabSheet2);
    ui->layTab2->addWidget(m_parts);
    // Shared by both tabs: any row change marks the depot modified, so SaveRecord and
    // unsavedChanges see it even when no header field changed.
    const auto changed = [this] {
        if (m_depot)
            m_depot->SetModified(true);
    };
    m_keepers->OnChanged = changed;
    m_parts->OnChanged = changed;
    connect(ui->btnSaveAndClose, &QPushButton::clicked, this, Guarded(this, &TfmBaseDepot::btnSaveAndCloseClick));
    connect(ui->btnSaveAndNew, &QPushButton::clicked, this, Guarded(this, &TfmBaseDepot::btnSaveAndNewClick));
    connect(ui->btnDelete, &QPushButton::clicked, this, Guarded(this, &TfmBaseDepot::btnDeleteClick));
    connect(ui->btnClose, &QPushButton::clicked, this, Guarded(this, &TfmBaseDepot::btnCloseClick));
    connect(ui->btnCheckCode, &QPushButton::clicked, this, Guarded(this, &TfmBaseDepot::btnCheckCodeClick));
    connect(ui->edtShortName, &QLineEdit::editingFinished, this, Guarded(this, &TfmBaseDepot::edtShortNameExit));
    FormCreate();
}

TfmBaseDepot::~TfmBaseDepot() = default;

void TfmBaseDepot::SetDepot(TBaseDepot *depot)
{
    // Setting the same depot again keeps the controls as they are.
    if (depot == m_depot)
        return;
    m_depot = depot;
    InitForm();
}

void TfmBaseDepot::InitForm()
{
    if (!m_depot)
        return;
    TBaseDepot *d = m_depot;
    QString code = d->cCode();
    if (!d->Stored()) {
        // A new depot gets a fresh code each time InitForm runs, including after save-and-new;
        // "-1" from the manager means none is left and the field stays empty with a warning.
        code = NewConnectedObject<TBaseDepotManager>(d->Connection())->GetNewCode();
        if (code == QStringLiteral("-1")) {
            code.clear();
            Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("编码已用完"));
        }
    }
    ui->edtCode->setText(code);
    ui->edtName->setText(d->cName());
    ui->edtShortName->setText(d->cShortName());
    ui->edtMnemonicCode->setText(d->cMnemonicCode());
    ui->edtArea->setText(numberText(d->cArea()));
    ui->edtPostCode->setText(d->cPostCode());
    ui->edtTel->setText(d->cTel());
    ui->edtFax->setText(d->cFax());
    ui->edtCountry->setText(d->cCountry());
    ui->edtProvince->setText(d->cProvince());
    ui->edtStreet->setText(d->cStreet());
    ui->chkIsLocal->setChecked(d->cIsLocal());
    // Keepers and parts are loaded only for a stored depot, before the tabs bind to those lists.
    if (d->Stored()) {
        ui->edtOperatorName->setText(d->cOperatorName());
        ui->edtOperateDate->setText(dateTimeText(d->cOperateDateTime()));
        d->LoadKeepers();
        d->LoadParts();
    } else {
        ui->edtOperatorName->setText(CurrentOperator(d->Connection()).name);
        ui->edtOperateDate->setText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    }
    m_keepers->SetDepot(d);
    m_parts->SetDepot(d);
    setWindowTitle(d->cShortName().trimmed() + QStringLiteral(" - ") + m_baseCaption);
    // Each record opens on the first tab.
    ui->PgcDepot->setCurrentIndex(0);
    // Cleared last so that filling the controls and tabs does not itself count as a change.
    d->SetModified(false);
}

void TfmBaseDepot::edtShortNameExit()
{
    FillFromShortName(ui->edtShortName, ui->edtName, ui->edtMnemonicCode);
}

void TfmBaseDepot::btnCheckCodeClick()
{
    // Tests the code as typed, passing the depot's key so its own code is no duplicate; on a clash
    // the field gets a fresh code, or blank when none is left.
    auto manager = NewConnectedObject<TBaseDepotManager>(m_depot->Connection());
    if (manager->IsCodeUsed(ui->edtCode->text().trimmed(), m_depot->ID())) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("编号重复！"));
        const QString code = manager->GetNewCode();
        ui->edtCode->setText(code == QStringLiteral("-1") ? QString() : code);
    } else {
        Messages().Show(TMessageSink::Kind::Information, windowTitle(), QStringLiteral("编号未重复！"));
    }
}

bool TfmBaseDepot::readDepot()
{
    double area = 0;
    // Validated before any setter runs, so a bad area leaves the depot untouched; the first tab is
    // shown and the area field focused.
    if (!ReadNumberText(ui->edtArea->text(), area)) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("面积必须是数字，请重新输入。"));
        ui->PgcDepot->setCurrentIndex(0);
        ui->edtArea->setFocus();
        return false;
    }
    TBaseDepot *d = m_depot;
    d->SetArea(area);
    d->SetCode(ui->edtCode->text().trimmed());
    d->SetCountry(ui->edtCountry->text().trimmed());
    d->SetFax(ui->edtFax->text().trimmed());
    d->SetMnemonicCode(ui->edtMnemonicCode->text().trimmed());
    d->SetName(ui->edtName->text().trimmed());
    d->SetPostCode(ui->edtPostCode->text().trimmed());
    d->SetProvince(ui->edtProvince->text().trimmed());
    d->SetShortName(ui->edtShortName->text().trimmed());
    d->SetStreet(ui->edtStreet->text().trimmed());
    d->SetTel(ui->edtTel->text().trimmed());
    d->SetIsLocal(ui->chkIsLocal->isChecked());
    return true;
}

bool TfmBaseDepot::checkCode()
{
    // NormalizeBaseCode gives empty for a code it rejects; otherwise its form is written back into
    // the field before the duplicate test.
    const QString code = NormalizeBaseCode(ui->edtCode->text());
    if (code.isEmpty()) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("编码不符号规则，请重试。"));
        ui->PgcDepot->setCurrentIndex(0);
        ui->edtCode->setFocus();
        return false;
    }
    ui->edtCode->setText(code);
    if (NewConnectedObject<TBaseDepotManager>(m_depot->Connection())->IsCodeUsed(code, m_depot->ID())) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), TBaseDepot::DuplicateCodeText());
        ui->PgcDepot->setCurrentIndex(0);
        ui->edtCode->setFocus();
        return false;
    }
    return true;
}

int TfmBaseDepot::SaveRecord(QString &message)
{
    if (!m_depot)
        return -1;
    TBaseDepot *d = m_depot;
    // A delete skips the checks and the control read, so a record with invalid input can still be
    // deleted.
    if (!d->DeleteFlag()) {
        if (!checkCode())
            return -1;
        if (ui->edtShortName->text().trimmed().isEmpty()) {
            Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("没有提供简称。"));
            ui->PgcDepot->setCurrentIndex(0);
            ui->edtShortName->setFocus();
            return -1;
        }
        if (!readDepot())
            return -1;
    }
    // A stored depot with no header change, no delete mark and no changed keepers or places needs
    // no write and counts as saved.
    if (d->Stored() && !d->Modified() && !d->DeleteFlag() && !d->ChildrenChanged())
        return 0;
    const TCurrentOperator op = CurrentOperator(d->Connection());
    d->SetOperatorID(op.personKey);
    d->SetOperatorName(op.name);
    d->SetOperateDateTime(QDateTime::currentDateTime());
    // Taken before the write: whether the connection had no transaction open, which ReportSaved is
    // given.
    const bool outermost = d->Connection()->TransactionDepth() == 0;
    try {
        if (!d->Stored())
            d->Insert();
        else if (d->DeleteFlag())
            d->Delete();
        else
            d->Update();
    } catch (const std::exception &e) {
        message = QStringLiteral("保存数据出现错误，请重试。") + DescribeFailure(QString(), e);
        // For a delete the warning is left to btnDeleteClick, which shows its own text with this
        // message, so the operator is told once.
        if (!d->DeleteFlag())
            Messages().Show(TMessageSink::Kind::Warning, windowTitle(), message);
        return -1;
    }
    return ReportSaved(windowTitle(), outermost, message);
}

void TfmBaseDepot::btnSaveAndCloseClick()
{
    QString message;
    if (SaveRecord(message) == 0)
        accept();
}

void TfmBaseDepot::btnSaveAndNewClick()
{
    QString message;
    // Any refusal or failure keeps the current depot and its input on screen.
    if (SaveRecord(message) != 0)
        return;
    // The next depot starts from nothing, the company's-own mark included.
    m_depot->Clear();
    InitForm();
}

void TfmBaseDepot::btnDeleteClick()
{
    if (!AskToDelete(windowTitle(), QStringLiteral("确认要删除当前数据吗？"), true))
        return;
    // The question is asked first; an unsaved depot then has nothing to delete and only gets a
    // warning.
    if (!m_depot->Stored()) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("当前数据并未保存，该操作无效！"));
        return;
    }
    m_depot->SetDeleteFlag(true);
    QString message;
    if (SaveRecord(message) == 0) {
        accept();
        return;
    }
    // Mark cleared on failure so a later save updates rather than deletes.
    m_depot->SetDeleteFlag(false);
    Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("删除数据时出现错误，请重试。") + message);
}

void TfmBaseDepot::btnCloseClick()
{
    reject();
}

bool TfmBaseDepot::unsavedChanges()
{
    if (!m_depot)
        return false;
    // An area that is no number counts as an unsaved change: the question still lets the
    // operator leave.
    const bool readable = [this] {
        double area = 0;
        return ReadNumberText(ui->edtArea->text(), area);
    }();
    // readDepot runs only when it cannot refuse, so no warning appears while a close is queried;
    // it copies the controls into the depot before Modified is asked.
    if (readable)
        readDepot();
    return !readable || m_depot->Modified() || m_depot->ChildrenChanged();
}

bool TfmBaseDepot::HasUnsavedInput() const
{
    // The const_cast is needed because the check writes the controls into the depot.
    return const_cast<TfmBaseDepot *>(this)->unsavedChanges();
}

bool TfmBaseDepot::FormCloseQuery()
{
    if (!unsavedChanges())
        return true;
    return AskToCloseUnsaved(windowTitle(), true);
}

void TfmBaseDepot::reject()
{
    // Every reject, the close button included, goes through the unsaved-changes question; a
    // declined question keeps the editor open.
    if (FormCloseQuery())
        TBaseForm::reject();
}
