/*
 * Edits one department record in a modal form. The constructor wires the buttons and an employee
 * chooser for the head, and SetDepartment fills the controls through InitForm. Saving runs check,
 * then ReadControls, then an insert, update or delete through SaveBaseRecord. A new record gets a
 * fresh code from the department manager and today's operator and date, while a stored one shows
 * what it holds. Delete reuses the save path with the record's delete mark set.
 */
#include "wBaseDepartment.h"

#include "ui_wBaseDepartment.h"
#include "uTBaseDepartment.h"
#include "uTBaseLinkMan.h"
#include "uTControls.h"
#include "uTMessages.h"
#include "uTSession.h"
#include "wBaseEditorSupport.h"
#include "wBasePickers.h"
#include "wFormEntry.h"

namespace {
// Character limit applied to the summary box as it is typed.
constexpr int kAbstractLength = 128;
} // namespace

TfmBaseDepartment::TfmBaseDepartment(QWidget *owner) : TBaseForm(owner), ui(std::make_unique<Ui::TfmBaseDepartment>())
{
    ui->setupUi(this);
    MarkEnterStep(ui->btnSaveAndClose);
    // Kept so each record's title is built from the designer caption, never from the title of the
    // previous record.
    m_baseCaption = windowTitle();
    // The chooser ties the head's code field, name field and find button together; its SelectedKey
    // is what ReadControls stores.
    m_leader = new TvxGroup_Employee(ui->edtLeaderCode, ui->edtLeaderName, ui->btnFindLeader);
    connect(ui->btnSaveAndClose, &QPushButton::clicked, this, Guarded(this, &TfmBaseDepartment::btnSaveAndCloseClick));
    connect(ui->btnDelete, &QPushButton::clicked, this, Guarded(this, &TfmBaseDepartment::btnDeleteClick));
    connect(ui->btnClose, &QPushButton::clicked, this, Guarded(this, &TfmBaseDepartment::btnCloseClick));
    connect(ui->SpeedButton1, &QToolButton::clicked, this, Guarded(this, &TfmBaseDepartment::SpeedButton1Click));
    connect(ui->edtShortName, &QLineEdit::editingFinished, this, Guarded(this, &TfmBaseDepartment::edtShortNameExit));
    connect(ui->edtAbstract, &QPlainTextEdit::textChanged, this, [this] {
        // A summary holds at most 128 characters, as its column does.
        const QString text = ui->edtAbstract->toPlainText();
        if (text.size() > kAbstractLength) {
            // Cutting the text fires textChanged again, which then finds it within the limit; the
            // cursor is moved to the end so typing continues after the kept text.
            ui->edtAbstract->setPlainText(text.left(kAbstractLength));
            ui->edtAbstract->moveCursor(QTextCursor::End);
        }
    });
    FormCreate();
}

TfmBaseDepartment::~TfmBaseDepartment() = default;

void TfmBaseDepartment::SetDepartment(TBaseDepartment *department)
{
    // Setting the same department again keeps the controls as they are, typed input included.
    if (department == m_department)
        return;
    m_department = department;
    InitForm();
}

void TfmBaseDepartment::InitForm()
{
    if (!m_department)
        return;
    TBaseDepartment *d = m_department;
    // Not stored yet: fetch a new code and show the current operator and today's date; the title
    // starts with a fixed prefix instead of a surname.
    if (!d->Stored()) {
        SpeedButton1Click();
        ui->edtOperatorName->setText(CurrentOperator(d->Connection()).name);
        ui->dtpOperateDate->setText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        setWindowTitle(QStringLiteral("未命名") + m_baseCaption);
    } else {
        ui->edtCode->setText(d->Code());
        ui->edtOperatorName->setText(d->OperatorName());
        ui->dtpOperateDate->setText(d->OperateDate().toString(QStringLiteral("yyyy-MM-dd")));
        setWindowTitle(d->Surname().trimmed() + m_baseCaption);
    }
    ui->edtMnemonicCode->setText(d->MnemonicCode());
    ui->edtShortName->setText(d->ShortName());
    ui->edtSurname->setText(d->Surname());
    // A head key of 0 or below shows an empty chooser.
    if (d->LeaderID() > 0)
        m_leader->ShowChoice(d->LeaderID(), d->LeaderCode(), d->LeaderName());
    else
        m_leader->ShowChoice(-1, QString(), QString());
    ui->dtpStartTime->SetDate(d->StartTime());
    ui->edtAbstract->setPlainText(d->Abstract());
    ui->edtRemark->setPlainText(d->Remark());
}

void TfmBaseDepartment::SpeedButton1Click()
{
    if (!m_department)
        return;
    const QString code = NewConnectedObject<TBaseDepartmentManager>(m_department->Connection())->NewCode();
    // The manager answers "-1" when it has no code to give; the field is cleared and the operator
    // warned.
    if (code == QStringLiteral("-1")) {
        ui->edtCode->clear();
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("编码已用完"));
        return;
    }
    ui->edtCode->setText(code);
}

void TfmBaseDepartment::edtShortNameExit()
{
    FillFromShortName(ui->edtShortName, ui->edtSurname, ui->edtMnemonicCode);
}

bool TfmBaseDepartment::check()
{
    // TakeBaseCode refuses a bad code itself; the duplicate test passes the record's own key so
    // its current code does not count against it.
    if (!TakeBaseCode(windowTitle(), ui->edtCode))
        return false;
    const QString code = ui->edtCode->text();
    if (NewConnectedObject<TBaseDepartmentManager>(m_department->Connection())->IsCodeUsed(code, m_department->ID()))
        return RefuseInput(windowTitle(), ui->edtCode, QStringLiteral("编码重复，请重新输入编码。"));
    if (ui->edtShortName->text().trimmed().isEmpty())
        return RefuseInput(windowTitle(), ui->edtShortName, QStringLiteral("没有提供简称。"));
    return true;
}

void TfmBaseDepartment::ReadControls()
{
    TBaseDepartment *d = m_department;
    d->SetCode(ui->edtCode->text().trimmed());
    d->SetMnemonicCode(ui->edtMnemonicCode->text().trimmed());
    d->SetShortName(ui->edtShortName->text().trimmed());
    d->SetSurname(ui->edtSurname->text().trimmed());
    d->SetAbstract(ui->edtAbstract->toPlainText().trimmed());
    d->SetRemark(ui->edtRemark->toPlainText().trimmed());
    // No head chosen is stored as 0.
    d->SetLeaderID(qMax(0, m_leader->SelectedKey()));
    d->SetStartTime(ui->dtpStartTime->Date());
}

int TfmBaseDepartment::SaveRecord(QString &message)
{
    if (!m_department || !check())
        return -1;
    ReadControls();
    TBaseDepartment *d = m_department;
    // A stored, unmodified, unmarked record needs no write; 0 still lets the caller close the
    // editor as saved.
    const bool writes = !d->Stored() || d->Modified() || d->DeleteFlag();
    if (!writes)
        return 0;
    // Who saved last, and when, only on a real change.
    const TCurrentOperator op = CurrentOperator(d->Connection());
    d->SetOperatorID(op.personKey);
    d->SetOperatorName(op.name);
    d->SetOperateDate(QDate::currentDate());
    // The lambda picks the write by state: a new record inserts, a marked one deletes, any other
    // updates.
    return SaveBaseRecord(
        *this, d->Connection(), *d,
        [d] {
            if (!d->Stored())
                d->Insert();
            else if (d->DeleteFlag())
                d->Delete();
            else
                d->Update();
        },
        message, TBaseDepartment::SavedText(), d);
}

void TfmBaseDepartment::btnSaveAndCloseClick()
{
    QString message;
    if (SaveRecord(message) == 0)
        accept();
}

void TfmBaseDepartment::btnDeleteClick()
{
    // Delete is a save with the mark set; when the save refused or failed the dialog is not
    // accepted and the mark is cleared, so a later save updates instead of deleting.
    m_department->SetDeleteFlag(true);
    btnSaveAndCloseClick();
    if (result() != QDialog::Accepted)
        m_department->SetDeleteFlag(false);
}

void TfmBaseDepartment::btnCloseClick()
{
    reject();
}
