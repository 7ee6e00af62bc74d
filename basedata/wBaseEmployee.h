#pragma once

#include "wBaseForm.h"
#include "wUIServicesObject.h"

#include <QStringList>
#include <memory>

class TBaseEmployee;
class TBaseLinkMan;
class TEmployeeWorkTab;
class TLinkEducationTab;
class TLinkFamilyTab;
class TLinkRelationTab;
class TLinkWorkTab;
class TvxComboBox_Department;
namespace Ui {
class TfmBaseEmployee;
}

//! "-员工资料": an employee on seven tabs (the person, education, outside work, family, related
//! persons, department, posts), edited in memory and written by one save that writes
//! everything or nothing. Opened modally by the base-data service, which presets a new
//! employee's department; the employee stays with the opener.
class TfmBaseEmployee : public TBaseForm, public TUnsavedInput
{
    Q_OBJECT

public:
    explicit TfmBaseEmployee(QWidget *owner = nullptr);
    ~TfmBaseEmployee() override;

    void SetEmployee(TBaseEmployee *employee);
    TBaseEmployee *Employee() const { return m_employee; }
    //! Chooses the department on the department tab; locked, the operator cannot change it.
    void SetDepartment(int departmentID, bool locked);
    //! Shows or hides "保存并新建" and "删除" (hidden when the opener keeps no list).
    void SetListButtonsVisible(bool visible);

    void InitForm() override;
    void ReadControls() override;
    //! Checks, reads and writes the employee; 0 saved or nothing to save, -1 refused or failed
    //! (the operator has been told).
    int SaveRecord(QString &message) override;

    void btnSaveAndCloseClick();
    void btnSaveAndNewClick();
    void btnDeleteClick();
    void btnCloseClick();
    void btnCheckCodeClick();
    void cboShowDropDown();
    //! Asks before unsaved input is dropped; true when the form may close.
    bool FormCloseQuery();
    //! Changes not saved yet (a logout names the editor it closes with them).
    bool HasUnsavedInput() const override;
    void reject() override;

    TLinkEducationTab *EducationTab() const { return m_education; }
    TLinkWorkTab *WorkTab() const { return m_work; }
    TLinkFamilyTab *FamilyTab() const { return m_family; }
    TLinkRelationTab *RelationTab() const { return m_relation; }
    TEmployeeWorkTab *PostTab() const { return m_posts; }

private:
    bool check();
    std::unique_ptr<Ui::TfmBaseEmployee> ui;
    TBaseEmployee *m_employee = nullptr;
    TLinkEducationTab *m_education;
    TLinkWorkTab *m_work;
    TLinkFamilyTab *m_family;
    TLinkRelationTab *m_relation;
    TEmployeeWorkTab *m_posts;
    TvxComboBox_Department *m_department;
    QString m_baseCaption;
};

// What both employee editors share.

//! Gives a new person the next free code and leaves it unchanged otherwise; false (and the
//! operator told "编码已用完") when no code is left.
bool ProposePersonCode(TBaseLinkMan *person, QWidget *form);
//! Writes an employee whose controls were read: nothing when nothing changed; otherwise insert,
//! update or delete as one unit. 0 saved, -1 failed with "保存数据出现错误，请重试。" and the
//! reason shown. "数据已成功保存。" is shown here only when the save ended the transaction.
int SaveEmployee(TBaseEmployee *employee, TBaseForm *form, QString &message);
//! The display names a person's "表示为" list proposes: the occupation and the name with it, the
//! name, the name with the Chinese form of address, and the Western orders when an English one
//! is given.
QStringList DisplayNameProposals(const QString &surname, const QString &name, const QString &work, const QString &chinaTitle,
                                 const QString &englishTitle);
//! True when the employee holds nothing unsaved or the operator agrees to drop it.
bool ConfirmCloseEmployee(TBaseEmployee *employee, QWidget *form);
