/*
 * A modal editor for one contact person: the constructor builds the education, work, family and
 * relation tabs into their pages and connects the buttons. SetLinkMan hands over the person, and
 * InitForm fills the controls and tabs from it, loading the child records of a stored person
 * first. SaveRecord checks the code and display name, copies the controls into the person, and
 * then inserts, updates or deletes it through SaveBaseRecord. Save-and-new clears the same person
 * object for reuse. The Close button and reject() both ask before unsaved input is dropped.
 */
#include "wBaseLinkMan.h"

#include "ui_wBaseLinkMan.h"
#include "uTBaseLinkMan.h"
#include "uTMessages.h"
#include "uTPinyin.h"
#include "uTSession.h"
#include "wBaseEditorSupport.h"
#include "wBaseEmployee.h"
#include "wBasePersonControls.h"
#include "wBasePickers.h"
#include "wLinkRecordTabs.h"
#include "wTvxInputs.h"
#include "wFormEntry.h"


TfmBaseLinkMan::TfmBaseLinkMan(QWidget *owner) : TBaseForm(owner), ui(std::make_unique<Ui::TfmBaseLinkMan>())
{
    ui->setupUi(this);
    MarkEnterStep(ui->btnSaveAndClose);
    // The designer's title is kept as the suffix that InitForm builds every caption on, so
    // repeated InitForm calls do not stack prefixes.
    m_baseCaption = windowTitle();
    m_education = new TLinkEducationTab(ui->TabSheet4);
    m_work = new TLinkWorkTab(ui->TabSheet2);
    m_family = new TLinkFamilyTab(ui->TabSheet3);
    // The related person of a contact is a contact person; a contact's relations ask no check of
    // their own, so an empty line is no line here.
    m_relation = new TLinkRelationTab(
        [](QLineEdit *code, QLineEdit *name, QAbstractButton *choose) { return new TvxGroup_LinkMan(code, name, choose); }, false,
        ui->TabSheet5);
    ui->TabSheet4->layout()->addWidget(m_education);
    ui->TabSheet2->layout()->addWidget(m_work);
    ui->TabSheet3->layout()->addWidget(m_family);
    ui->TabSheet5->layout()->addWidget(m_relation);
    // The display-name proposals are built only when the combo drops down, from whatever the
    // controls hold at that moment.
    ui->cboShow->OnDropDown = [this] { cboShowDropDown(); };
    connect(ui->btnSaveAndClose, &QPushButton::clicked, this, Guarded(this, &TfmBaseLinkMan::btnSaveAndCloseClick));
    connect(ui->btnSaveAndNew, &QPushButton::clicked, this, Guarded(this, &TfmBaseLinkMan::btnSaveAndNewClick));
    connect(ui->btnDelete, &QPushButton::clicked, this, Guarded(this, &TfmBaseLinkMan::btnDeleteClick));
    connect(ui->btnClose, &QPushButton::clicked, this, Guarded(this, &TfmBaseLinkMan::btnCloseClick));
    connect(ui->btnCheckCode, &QToolButton::clicked, this, Guarded(this, &TfmBaseLinkMan::btnCheckCodeClick));
    // The form always opens on the first page, whatever page the designer left current.
    ui->pgcLinkMan->setCurrentIndex(0);
    FormCreate();
}

TfmBaseLinkMan::~TfmBaseLinkMan() = default;

void TfmBaseLinkMan::SetLinkMan(TBaseLinkMan *person)
{
    // Handing over the same person again keeps the controls as they are, unsaved edits included; a
    // null person leaves them untouched, because InitForm returns early.
    if (person == m_person)
        return;
    m_person = person;
    InitForm();
}

void TfmBaseLinkMan::SetListButtonsVisible(bool saveAndNew)
{
    ui->btnSaveAndNew->setVisible(saveAndNew);
    const bool stored = m_person && m_person->Stored();
    // Delete shows only for a stored person with an AscriptionCount() of 1, the same condition
    // btnDeleteClick enforces; its enabled state depends only on whether the person is stored.
    ui->btnDelete->setVisible(stored && m_person->AscriptionCount() == 1);
    ui->btnDelete->setEnabled(stored);
}

void TfmBaseLinkMan::ControlEntered(QWidget *control)
{
    if (control == ui->edtMnemonicCode)
        edtMnemonicCodeEnter();
}

void TfmBaseLinkMan::InitForm()
{
    if (!m_person)
        return;
    TBaseLinkMan *p = m_person;
    // A new person gets a proposed code and an "未命名" caption; a stored one is captioned by its
    // display text, and its four child lists are loaded before the tabs receive the person.
    if (!p->Stored()) {
        ProposePersonCode(p, this);
        setWindowTitle(QStringLiteral("未命名") + m_baseCaption);
    } else {
        setWindowTitle(p->Show().trimmed() + m_baseCaption);
        p->LoadEducations();
        p->LoadWorks();
        p->LoadFamilies();
        p->LoadRelations();
    }
    ui->edtCode->setText(p->Code());
    // A stored person shows who last saved it and when; a new one shows the current operator and
    // today's date in yyyy-MM-dd form.
    ui->edtOperator->setText(p->Stored() ? p->OperatorName() : CurrentOperator(p->Connection()).name);
    ui->edtOperateDate->setText((p->Stored() ? p->OperateDate() : QDate::currentDate()).toString(QStringLiteral("yyyy-MM-dd")));
    // The combo index is zero-based while the kind is one-based, so lmtContact - 1 selects the
    // contact entry.
    ui->cboType->setCurrentIndex(lmtContact - 1);
    ShowPersonControls(*ui, *p);
    m_education->SetPerson(p);
    m_work->SetPerson(p);
    m_family->SetPerson(p);
    m_relation->SetPerson(p);
}

void TfmBaseLinkMan::cboShowDropDown()
{
    ProposeDisplayNames(*ui);
}

void TfmBaseLinkMan::edtMnemonicCodeEnter()
{
    // Only a blank mnemonic code is filled, from the pinyin initials of the trimmed display name;
    // a typed code is kept.
    if (ui->edtMnemonicCode->text().trimmed().isEmpty())
        ui->edtMnemonicCode->setText(GetPinyinInitials(ui->cboShow->currentText().trimmed()));
}

void TfmBaseLinkMan::btnCheckCodeClick()
{
    if (!m_person)
        return;
    auto manager = NewConnectedObject<TBaseLinkManManager>(m_person->Connection());
    // The person's own key is excluded, so an unchanged code of a stored person does not count as
    // used.
    if (!manager->IsCodeUsed(ui->edtCode->text().trimmed(), m_person->ID())) {
        Messages().Show(TMessageSink::Kind::Information, windowTitle(), QStringLiteral("编号未重复！"));
        return;
    }
    Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("编号重复！"));
    const QString code = manager->GetNewCode();
    // The string "-1" means no code is left, and the edit then keeps the duplicate; otherwise the
    // duplicate is replaced by the proposed code.
    if (code == QStringLiteral("-1"))
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("编码已用完"));
    else
        ui->edtCode->setText(code);
}

bool TfmBaseLinkMan::check()
{
    const QString code = NormalizeBaseCode(ui->edtCode->text());
    if (code.isEmpty()) {
        // Five digits and more stay as typed; anything that is no whole number is refused.
        bool ok = false;
        // A code such as "12a" fails to parse and "-3" fails the sign test, so both are refused.
        const qlonglong n = ui->edtCode->text().trimmed().toLongLong(&ok);
        if (!ok || n < 0)
            return RefuseInput(windowTitle(), ui->edtCode, QStringLiteral("编码不符号规则，请重试。"));
        // The edit is rewritten trimmed, so that the duplicate test and the save both see the same
        // text.
        ui->edtCode->setText(ui->edtCode->text().trimmed());
    } else {
        ui->edtCode->setText(code);
    }
    if (NewConnectedObject<TBaseLinkManManager>(m_person->Connection())->IsCodeUsed(ui->edtCode->text(), m_person->ID()))
        return RefuseInput(windowTitle(), ui->edtCode, QStringLiteral("编码重复，请重新输入编码。"));
    if (ui->cboShow->currentText().trimmed().isEmpty())
        return RefuseInput(windowTitle(), ui->cboShow, QStringLiteral("没有输入表示名称。"));
    return true;
}

void TfmBaseLinkMan::ReadControls()
{
    // Copies the shared person fields into the person and marks it as a contact.
    ReadPersonControls(*ui, *m_person, lmtContact);
}

bool TfmBaseLinkMan::HasChanges() const
{
    // HasPendingRecords makes edits on the tabs count even when the person's own fields are
    // unchanged.
    return m_person && (m_person->Modified() || m_person->HasPendingRecords());
}

int TfmBaseLinkMan::SaveRecord(QString &message)
{
    // Checking comes before ReadControls, so a refused code or name leaves the person as it was.
    if (!m_person || !check())
        return -1;
    ReadControls();
    // When nothing changed, 0 is returned without touching the store, so Save and close simply
    // closes.
    if (!HasChanges())
        return 0;
    // A change of any of its records is a change of the person: it is stamped with who saved.
    m_person->SetModified(true);
    TBaseLinkMan *p = m_person;
    return SaveBaseRecord(
        *this, p->Connection(),
        [p] {
            // The write follows the person's state: new and unflagged is inserted, stored and
            // flagged is deleted, and stored otherwise is updated. A new person flagged for delete
            // writes nothing.
            if (!p->Stored() && !p->DeleteFlag())
                p->Insert();
            else if (p->Stored() && p->DeleteFlag())
                p->Delete();
            else if (p->Stored())
                p->Update();
        },
        [] {}, // the person gives back its own keys when its save fails
        message);
}

void TfmBaseLinkMan::btnSaveAndCloseClick()
{
    QString message;
    if (SaveRecord(message) == 0)
        accept();
}

void TfmBaseLinkMan::btnSaveAndNewClick()
{
    QString message;
    if (SaveRecord(message) != 0)
        return;
    // The cleared person becomes a new contact stamped with the current operator, and Modified is
    // reset so the blank form is not taken for a change.
    const TCurrentOperator op = CurrentOperator(m_person->Connection());
    m_person->Clear();
    m_person->SetType(lmtContact);
    m_person->SetOperatorID(op.personKey);
    m_person->SetOperatorName(op.name);
    m_person->SetModified(false);
    InitForm();
}

void TfmBaseLinkMan::btnDeleteClick()
{
    if (!m_person || !m_person->Stored())
        return;
    if (m_person->AscriptionCount() != 1) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("不能够删除该联系人，该联系人加入其他单位中！"));
        return;
    }
    // Delete runs through the ordinary save with the flag set; when that save is refused or fails,
    // the flag is cleared so the person remains a stored record to edit.
    m_person->SetDeleteFlag(true);
    QString message;
    if (SaveRecord(message) == 0)
        accept();
    else
        m_person->SetDeleteFlag(false);
}

void TfmBaseLinkMan::btnCloseClick()
{
    reject();
}

bool TfmBaseLinkMan::unsavedChanges()
{
    if (!m_person)
        return false;
    ReadControls();
    return HasChanges();
}

bool TfmBaseLinkMan::HasUnsavedInput() const
{
    // unsavedChanges copies the controls into the person, which is why this const query casts
    // constness away.
    return const_cast<TfmBaseLinkMan *>(this)->unsavedChanges();
}

bool TfmBaseLinkMan::FormCloseQuery()
{
    if (!unsavedChanges())
        return true;
    return AskToCloseUnsaved(windowTitle(), true);
}

void TfmBaseLinkMan::reject()
{
    // The Close button also ends here, so it asks the same question before the dialog is rejected.
    if (FormCloseQuery())
        TBaseForm::reject();
}
