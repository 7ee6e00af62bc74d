/*
 * Edits one employee: the person's own fields, its education, work, family and related-person
 * tabs, its posts, and its link to a department. InitForm loads the employee's lists and shows
 * them, and ReadControls writes the controls back into the employee. SaveRecord checks the input,
 * reads the controls and hands the employee to SaveEmployee, which chooses insert, update or
 * delete from the person's stored and deleted flags. ReadControls runs before any question about
 * unsaved input too, so that input that was typed but not yet read counts as a change.
 */
#include "wBaseEmployee.h"

#include "ui_wBaseEmployee.h"
#include "uTBaseEmployee.h"
#include "uTMessages.h"
#include "wBaseEditorSupport.h"
#include "wBasePersonControls.h"
#include "wBasePickers.h"
#include "wLinkRecordTabs.h"
#include "wTvxInputs.h"
#include "wFormEntry.h"

namespace {

// The page must already have a layout.
void addTab(QWidget *page, QWidget *tab)
{
    page->layout()->addWidget(tab);
}

} // namespace

bool ProposePersonCode(TBaseLinkMan *person, QWidget *form)
{
    // A stored person keeps its code; a code is proposed only for a new one.
    if (person->Stored())
        return true;
    const QString code = NewConnectedObject<TBaseEmployeeManager>(person->Connection())->NewCode();
    // NewCode answers "-1" when no code is left.
    if (code == QStringLiteral("-1")) {
        Messages().Show(TMessageSink::Kind::Warning, CaptionOf(form), QStringLiteral("编码已用完"));
        return false;
    }
    // The modified flag is restored, so proposing a code alone does not make the person count as
    // changed.
    const bool modified = person->Modified();
    person->SetCode(code);
    person->SetModified(modified);
    return true;
}

int SaveEmployee(TBaseEmployee *employee, TBaseForm *form, QString &message)
{
    TBaseLinkMan *p = employee->Person();
    // Nothing changed: 0 with no save and no message.
    if (!employee->HasChanges())
        return 0;
    // A change of any of its records is a change of the person: it is stamped with who saved.
    p->SetModified(true);
    return SaveBaseRecord(
        *form, p->Connection(),
        [&] {
            int result = 0;
            QString reason;
            // A new person that is already marked deleted is neither inserted nor deleted.
            if (!p->Stored() && !p->DeleteFlag())
                result = employee->Insert(reason);
            else if (p->Stored() && p->DeleteFlag())
                result = employee->Delete(reason);
            else if (p->Stored())
                result = employee->Update(reason);
            // The employee's own exception is rethrown when it has one, so its kind reaches the
            // failure report; otherwise the reason text is raised.
            if (result != 0 && employee->WriteError())
                std::rethrow_exception(employee->WriteError());
            if (result != 0)
                throw EAppError(reason);
        },
        [] {}, // the employee gives back its own keys when its save fails
        message);
}

QStringList DisplayNameProposals(const QString &surnameText, const QString &nameText, const QString &workText,
                                 const QString &chinaTitleText, const QString &englishTitleText)
{
    const QString surname = surnameText.trimmed();
    const QString name = nameText.trimmed();
    const QString work = workText.trimmed();
    const QString chinaTitle = chinaTitleText.trimmed();
    QStringList proposals;
    // Example: surname "Li", name "Ming", work "W1" give "W1", "Li Ming(W1)" without the space,
    // and "LiMing". A China title "T" adds "LiMing T", and any English title adds "Li, Ming" and
    // "Ming Li".
    if (!work.isEmpty())
        proposals << work << surname + name + QLatin1Char('(') + work + QLatin1Char(')');
    proposals << surname + name;
    if (!chinaTitle.isEmpty())
        proposals << surname + name + QLatin1Char(' ') + chinaTitle;
    // The English title is only tested and never appears in a proposal.
    if (!englishTitleText.trimmed().isEmpty())
        proposals << surname + QStringLiteral(", ") + name << name + QLatin1Char(' ') + surname;
    return proposals;
}

bool ConfirmCloseEmployee(TBaseEmployee *employee, QWidget *form)
{
    // Closes without asking when there is no employee or nothing changed.
    if (!employee || !employee->HasChanges())
        return true;
    return AskToCloseUnsaved(CaptionOf(form), true);
}

// ---------------------------------------------------------------- TfmBaseEmployee

TfmBaseEmployee::TfmBaseEmployee(QWidget *owner) : TBaseForm(owner), ui(std::make_unique<Ui::TfmBaseEmployee>())
{
    ui->setupUi(this);
    MarkEnterStep(ui->btnSaveAndClose);
    // The designed title, which InitForm appends to the person's name or to an untitled mark.
    m_baseCaption = windowTitle();
    m_education = new TLinkEducationTab(ui->TabSheet4);
    m_work = new TLinkWorkTab(ui->TabSheet2);
    m_family = new TLinkFamilyTab(ui->TabSheet3);
    // The related person of an employee is an employee, and a line without one is refused, an
    // empty line too.
    m_relation = new TLinkRelationTab(
        [](QLineEdit *code, QLineEdit *name, QAbstractButton *choose) { return new TvxGroup_Employee(code, name, choose); },
        true, ui->TabSheet5);
    m_posts = new TEmployeeWorkTab(ui->TabSheet7);
    addTab(ui->TabSheet4, m_education);
    addTab(ui->TabSheet2, m_work);
    addTab(ui->TabSheet3, m_family);
    addTab(ui->TabSheet5, m_relation);
    addTab(ui->TabSheet7, m_posts);
    m_department = new TvxComboBox_Department(ui->cmbDep_Dep);
    SetupDictionaryCombo(ui->cboDep_Duty, QStringLiteral("Duty"), QStringLiteral("添加职务"));
    // The display-name proposals are rebuilt each time the list drops down, so they follow the
    // names as typed.
    ui->cboShow->OnDropDown = [this] { cboShowDropDown(); };
    connect(ui->btnSaveAndClose, &QPushButton::clicked, this, Guarded(this, &TfmBaseEmployee::btnSaveAndCloseClick));
    connect(ui->btnSaveAndNew, &QPushButton::clicked, this, Guarded(this, &TfmBaseEmployee::btnSaveAndNewClick));
    connect(ui->btnDelete, &QPushButton::clicked, this, Guarded(this, &TfmBaseEmployee::btnDeleteClick));
    connect(ui->btnClose, &QPushButton::clicked, this, Guarded(this, &TfmBaseEmployee::btnCloseClick));
    connect(ui->btnCheckCode, &QToolButton::clicked, this, Guarded(this, &TfmBaseEmployee::btnCheckCodeClick));
    // The form always opens on the first tab page.
    ui->pgcEmployee->setCurrentIndex(0);
    FormCreate();
}

TfmBaseEmployee::~TfmBaseEmployee() = default;

void TfmBaseEmployee::SetEmployee(TBaseEmployee *employee)
{
    // Setting the same employee again does not reload, so typed input is kept.
    if (employee == m_employee)
        return;
    m_employee = employee;
    InitForm();
}

void TfmBaseEmployee::SetDepartment(int departmentID, bool locked)
{
    m_department->SelectKey(departmentID);
    // A locked department is shown but cannot be changed.
    ui->cmbDep_Dep->setEnabled(!locked);
}

void TfmBaseEmployee::SetListButtonsVisible(bool visible)
{
    ui->btnSaveAndNew->setVisible(visible);
    ui->btnDelete->setVisible(visible);
}

void TfmBaseEmployee::InitForm()
{
    if (!m_employee)
        return;
    TBaseLinkMan *p = m_employee->Person();
    if (!p->Stored()) {
        ProposePersonCode(p, this);
        setWindowTitle(QStringLiteral("未命名") + m_baseCaption);
    } else {
        setWindowTitle(p->Show().trimmed() + m_baseCaption);
        p->LoadEducations();
        p->LoadWorks();
        p->LoadFamilies();
        p->LoadRelations();
        // Department links are loaded only when none are in memory, so links already held are not
        // replaced.
        if (m_employee->DepartmentLinks().empty())
            m_employee->LoadDepartmentLink();
        m_employee->LoadWorkRecords();
    }
    ui->edtCode->setText(p->Code());
    ui->edtOperator->setText(p->OperatorName());
    ui->edtOperateDate->setText(p->OperateDate().toString(QStringLiteral("yyyy-MM-dd")));
    ui->cboType->setCurrentIndex(0);
    ShowPersonControls(*ui, *p);

    m_education->SetPerson(p);
    m_work->SetPerson(p);
    m_family->SetPerson(p);
    m_relation->SetPerson(p);
    m_posts->SetEmployee(m_employee);

    // The link's department by its key: a department renamed or deleted since still shows as
    // nothing chosen instead of blocking the save.
    const auto &links = m_employee->DepartmentLinks();
    if (!links.empty()) {
        m_department->SelectKey(links.front()->DepartmentID());
        ui->cboDep_Duty->setEditText(links.front()->Job());
        ui->edtDEP_Remark->setText(links.front()->Remark());
    } else {
        m_department->SelectKey(-1);
        ui->cboDep_Duty->setEditText(QString());
        ui->edtDEP_Remark->clear();
    }
}

void TfmBaseEmployee::cboShowDropDown()
{
    ProposeDisplayNames(*ui);
}

void TfmBaseEmployee::btnCheckCodeClick()
{
    if (!m_employee)
        return;
    // Fills the code edit only; nothing is stored until a save.
    const QString code = NewConnectedObject<TBaseEmployeeManager>(m_employee->Connection())->NewCode();
    if (code == QStringLiteral("-1")) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("编码已用完"));
        return;
    }
    ui->edtCode->setText(code);
}

bool TfmBaseEmployee::check()
{
    // Checks run in order and the first refusal ends them: code format, display name, code used by
    // another person (this person's own ID excluded), then department.
    if (!TakeBaseCode(windowTitle(), ui->edtCode))
        return false;
    const QString code = ui->edtCode->text();
    if (ui->cboShow->currentText().trimmed().isEmpty())
        return RefuseInput(windowTitle(), ui->cboShow, QStringLiteral("请选择联系人的显示名称。"));
    auto manager = NewConnectedObject<TBaseEmployeeManager>(m_employee->Connection());
    if (manager->IsCodeUsed(code, m_employee->Person()->ID()))
        return RefuseInput(windowTitle(), ui->edtCode, QStringLiteral("编码重复，请重新输入编码。"));
    if (m_department->SelectedKey() <= 0)
        return RefuseInput(windowTitle(), ui->cmbDep_Dep, QStringLiteral("请选择一个部门后再重试。"));
    return true;
}

void TfmBaseEmployee::ReadControls()
{
    ReadPersonControls(*ui, *m_employee->Person(), lmtEmployee);

    // The department tab goes into the first link; a link is made only once a department is
    // chosen.
    auto &links = m_employee->DepartmentLinks();
    const int department = m_department->SelectedKey();
    // A link is created only once a department is chosen. An existing link keeps its department
    // when none is chosen now, but it still takes the duty and remark.
    if (links.empty() && department > 0)
        links.push_back(m_employee->NewDepartmentLink());
    if (!links.empty()) {
        TBaseEmployeeDepartment *link = links.front().get();
        if (department > 0)
            link->SetDepartmentID(department);
        link->SetJob(DictionaryComboText(ui->cboDep_Duty));
        link->SetRemark(ui->edtDEP_Remark->text().trimmed());
    }
}

int TfmBaseEmployee::SaveRecord(QString &message)
{
    // -1 without a save when there is no employee or a check refuses.
    if (!m_employee || !check())
        return -1;
    ReadControls();
    return SaveEmployee(m_employee, this, message);
}

void TfmBaseEmployee::btnSaveAndCloseClick()
{
    QString message;
    if (SaveRecord(message) == 0)
        accept();
}

void TfmBaseEmployee::btnSaveAndNewClick()
{
    QString message;
    if (SaveRecord(message) != 0)
        return;
    // The chosen department is carried over to the next new employee.
    const int department = m_department->SelectedKey();
    m_employee->Clear();
    InitForm();
    m_department->SelectKey(department);
}

void TfmBaseEmployee::btnDeleteClick()
{
    // A delete runs as a save with the delete flag set, so the checks run as well; when the save
    // fails the flag is cleared and editing goes on.
    m_employee->Person()->SetDeleteFlag(true);
    QString message;
    if (SaveRecord(message) == 0)
        accept();
    else
        m_employee->Person()->SetDeleteFlag(false);
}

void TfmBaseEmployee::btnCloseClick()
{
    reject();
}

bool TfmBaseEmployee::FormCloseQuery()
{
    if (!m_employee)
        return true;
    // Reads the controls first so that typed input is counted as a change.
    ReadControls();
    return ConfirmCloseEmployee(m_employee, this);
}

bool TfmBaseEmployee::HasUnsavedInput() const
{
    if (!m_employee)
        return false;
    // The const is cast away because reading the controls writes into the employee.
    const_cast<TfmBaseEmployee *>(this)->ReadControls();
    return m_employee->HasChanges();
}

void TfmBaseEmployee::reject()
{
    // Every reject path, the close button included, asks about unsaved changes first.
    if (FormCloseQuery())
        TBaseForm::reject();
}
