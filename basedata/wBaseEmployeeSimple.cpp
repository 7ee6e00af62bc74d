/*
 * Edits an employee's person record: surname, given name, a display name rebuilt from the two, and
 * a code proposed for a new person. SetEmployee fills the controls through InitForm. SaveRecord
 * checks both names, copies the controls into the person with ReadControls and leaves the writing
 * to SaveEmployee. Every close goes through reject, which asks first when HasUnsavedInput finds
 * the person modified or holding pending records; that check reads the controls into the person
 * before it looks.
 */
#include "wBaseEmployeeSimple.h"

#include "ui_wBaseEmployeeSimple.h"
#include "uTBaseEmployee.h"
#include "uTBaseSave.h"
#include "uTMessages.h"
#include "wBaseEmployee.h"
#include "wFormEntry.h"

TfmBaseEmployeeSimple::TfmBaseEmployeeSimple(QWidget *owner)
    : TBaseForm(owner), ui(std::make_unique<Ui::TfmBaseEmployeeSimple>())
{
    ui->setupUi(this);
    MarkEnterStep(ui->btnSaveAndClose);
    m_baseCaption = windowTitle();
    connect(ui->btnSaveAndClose, &QPushButton::clicked, this, Guarded(this, &TfmBaseEmployeeSimple::btnSaveAndCloseClick));
    connect(ui->btnClose, &QPushButton::clicked, this, Guarded(this, &TfmBaseEmployeeSimple::btnCloseClick));
    connect(ui->edtSurname, &QLineEdit::textChanged, this, Guarded(this, &TfmBaseEmployeeSimple::edtSurnameChange));
    connect(ui->edtName, &QLineEdit::textChanged, this, Guarded(this, &TfmBaseEmployeeSimple::edtSurnameChange));
    FormCreate();
}

TfmBaseEmployeeSimple::~TfmBaseEmployeeSimple() = default;

void TfmBaseEmployeeSimple::SetEmployee(TBaseEmployee *employee)
{
    // Passing the employee already shown does nothing, so what the operator has typed is not
    // overwritten.
    if (employee == m_employee)
        return;
    m_employee = employee;
    InitForm();
}

void TfmBaseEmployeeSimple::InitForm()
{
    if (!m_employee)
        return;
    TBaseLinkMan *p = m_employee->Person();
    if (!p->Stored()) {
        // When no code is left, the operator has been told and the controls are not filled.
        if (!ProposePersonCode(p, this))
            return;
        setWindowTitle(QStringLiteral("未命名") + m_baseCaption);
    } else {
        setWindowTitle(p->Show().trimmed() + m_baseCaption);
    }
    ui->edtCode->setText(p->Code());
    ui->edtSurname->setText(p->Surname());
    ui->edtName->setText(p->Name());
    // Setting the surname and name fires the handler that rebuilds the display name from them;
    // setting it last keeps the stored display name.
    ui->edtShow->setText(p->Show());
}

void TfmBaseEmployeeSimple::edtSurnameChange()
{
    // The display name is built from the trimmed parts, so that a stray blank never makes a
    // second "王伟".
    ui->edtShow->setText(ui->edtSurname->text().trimmed() + ui->edtName->text().trimmed());
}

void TfmBaseEmployeeSimple::ReadControls()
{
    // Callers check m_employee first; this method does not.
    TBaseLinkMan *p = m_employee->Person();
    p->SetCode(ui->edtCode->text().trimmed());
    p->SetSurname(ui->edtSurname->text().trimmed());
    p->SetName(ui->edtName->text().trimmed());
    // Unlike the other parts, the display name is stored as typed, untrimmed.
    p->SetShow(ui->edtShow->text());
}

int TfmBaseEmployeeSimple::SaveRecord(QString &message)
{
    if (!m_employee)
        return -1;
    // Both names are checked before ReadControls, so a refused save leaves the person as it was.
    if (ui->edtSurname->text().trimmed().isEmpty()) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("请输入姓氏。"));
        ui->edtSurname->setFocus();
        return -1;
    }
    if (ui->edtName->text().trimmed().isEmpty()) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("请输入名字。"));
        ui->edtName->setFocus();
        return -1;
    }
    ReadControls();
    return SaveEmployee(m_employee, this, message);
}

void TfmBaseEmployeeSimple::btnSaveAndCloseClick()
{
    QString message;
    // On -1 the form stays open with the input in place.
    if (SaveRecord(message) == 0)
        accept();
}

void TfmBaseEmployeeSimple::btnCloseClick()
{
    // This goes through the overridden reject below, so the close button asks too.
    reject();
}

bool TfmBaseEmployeeSimple::FormCloseQuery()
{
    if (!HasUnsavedInput())
        return true;
    return AskToCloseUnsaved(windowTitle(), true);
}

bool TfmBaseEmployeeSimple::HasUnsavedInput() const
{
    if (!m_employee)
        return false;
    // The form edits the person only: the department link of a new employee comes from the
    // node it was made on, not from the operator, and closing the untouched form drops nothing.
    const_cast<TfmBaseEmployeeSimple *>(this)->ReadControls();
    const TBaseLinkMan *p = m_employee->Person();
    // Pending records count as well as changed fields, so input that is not a field change still
    // triggers the question.
    return p->Modified() || p->HasPendingRecords();
}

void TfmBaseEmployeeSimple::reject()
{
    // Only when the operator agrees, or nothing is unsaved, does the dialog close.
    if (FormCloseQuery())
        TBaseForm::reject();
}
