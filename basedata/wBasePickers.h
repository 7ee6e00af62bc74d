#pragma once

#include "wTvxSelectObject.h"

#include <memory>

class TBaseEmployee;

//! The live departments ("code short name", in code order) of a combo box, with "-添加新项-"
//! last even while there is none: it opens the department editor and files a saved department
//! in the organisation tree in the same transaction. Typed text that names no department is
//! refused when the combo is left.
class TvxComboBox_Department : public TvxComboBox
{
    Q_OBJECT

public:
    explicit TvxComboBox_Department(QComboBox *combo);
    void FillList() override;
    void ComboSelect() override;
    //! The chosen department, loaded; nullptr for none, the add item or a department that no
    //! longer exists.
    std::unique_ptr<TDataObjectRoot> GetObject() override;
    //! Chooses the department with that key; false (nothing chosen) when the list lacks it.
    bool SelectKey(int departmentID);
    //! Typed text that names no department: "所输入的<部门信息>不存在！" and the focus back.
    void ComboExit() override;

private:
    void addDepartment();
};

//! An employee chosen by code (a live employee's code; contact persons are not found) or in the
//! employee select view. The Tag holds the person key.
class TvxGroup_Employee : public TvxGroup
{
    Q_OBJECT

public:
    using TvxGroup::TvxGroup;
    std::unique_ptr<TDataObjectRoot> FindByCode(const QString &code) override;
    //! The chosen employee (a TBaseEmployee with its person loaded); nullptr when none is chosen
    //! or the person is gone.
    std::unique_ptr<TDataObjectRoot> GetObject() override;
    //! Shows the live employee with that person key, or clears the choice.
    void ShowPerson(int personID);

protected:
    std::unique_ptr<TDataObjectRoot> Choose() override;
    bool Describe(TDataObjectRoot *record, int &key, QString &code, QString &name) const override;
};

//! A company chosen by its code or in the select view of its kind (TCompanyKind): any company,
//! a customer, a provider or an outsourcing unit. Only live companies of the kind are found
//! and shown; the Tag holds the company key. Without a kind (0) it only shows a company given
//! to it and finds none by code.
class TvxGroup_BaseCorporation : public TvxGroup
{
    Q_OBJECT

public:
    TvxGroup_BaseCorporation(QLineEdit *codeEdit, QLineEdit *nameEdit, QAbstractButton *chooseButton, int kind = 0);
    int CompanyKind() const { return m_kind; }
    std::unique_ptr<TDataObjectRoot> FindByCode(const QString &code) override;
    //! The chosen company (a TBaseCorporation, loaded); nullptr when none is chosen or it is gone.
    std::unique_ptr<TDataObjectRoot> GetObject() override;
    //! Shows the live company with that key, or clears the choice.
    void ShowCompany(int companyID);

protected:
    std::unique_ptr<TDataObjectRoot> Choose() override;
    bool Describe(TDataObjectRoot *record, int &key, QString &code, QString &name) const override;

private:
    int m_kind;
};

//! Any company ("选择往来单位").
class TvxGroup_Corporation : public TvxGroup_BaseCorporation
{
    Q_OBJECT

public:
    TvxGroup_Corporation(QLineEdit *codeEdit, QLineEdit *nameEdit, QAbstractButton *chooseButton);
};

//! A customer ("选择客户").
class TvxGroup_Customer : public TvxGroup_BaseCorporation
{
    Q_OBJECT

public:
    TvxGroup_Customer(QLineEdit *codeEdit, QLineEdit *nameEdit, QAbstractButton *chooseButton);
};

//! A provider ("选择供应商").
class TvxGroup_Provider : public TvxGroup_BaseCorporation
{
    Q_OBJECT

public:
    TvxGroup_Provider(QLineEdit *codeEdit, QLineEdit *nameEdit, QAbstractButton *chooseButton);
};

//! An outsourcing unit ("选择委外单位").
class TvxGroup_Depositary : public TvxGroup_BaseCorporation
{
    Q_OBJECT

public:
    TvxGroup_Depositary(QLineEdit *codeEdit, QLineEdit *nameEdit, QAbstractButton *chooseButton);
};

//! Hands the item editor its guarantee company: a live company by code, the company select view
//! of the installed base-data dialogs, and the live company of a key. Called at start-up.
void InstallGuaranteeCompanyLookup();

//! A contact person chosen by code (a live contact person's code; employees are not found) or
//! in the contact select view. The Tag holds the person key.
class TvxGroup_LinkMan : public TvxGroup
{
    Q_OBJECT

public:
    using TvxGroup::TvxGroup;
    std::unique_ptr<TDataObjectRoot> FindByCode(const QString &code) override;
    //! The chosen person (a TBaseLinkMan, loaded); nullptr when none is chosen or it is gone.
    std::unique_ptr<TDataObjectRoot> GetObject() override;

protected:
    std::unique_ptr<TDataObjectRoot> Choose() override;
    bool Describe(TDataObjectRoot *record, int &key, QString &code, QString &name) const override;
};

//! The live depots ("code short name", in code order) of a combo box. Style 1 adds
//! "-添加新项-" last, even while there is no depot: it opens the depot editor and selects the
//! saved depot. Style 2 puts "全部仓库" first and selects it. Typed text that names no depot is
//! refused when the combo is left.
class TvxComboBox_BaseDepot : public TvxComboBox
{
    Q_OBJECT

public:
    TvxComboBox_BaseDepot(QComboBox *combo, int style);
    void FillList() override;
    void ComboSelect() override;
    void ComboExit() override;
    //! The chosen depot, loaded; nullptr for none, a special item or a depot that is gone.
    std::unique_ptr<TDataObjectRoot> GetObject() override;

private:
    void addDepot();
};

//! The live places of the live depots ("depot code short name / place code short name"); the
//! key is the place's.
class TvxComboBox_DepotPlace : public TvxComboBox
{
    Q_OBJECT

public:
    explicit TvxComboBox_DepotPlace(QComboBox *combo);
    void FillList() override;
};

//! An item chosen by its code or in the item select view; shows the item's code and goods name.
class TvxGroup_BaseItemTree : public TvxGroup
{
    Q_OBJECT

public:
    using TvxGroup::TvxGroup;
    std::unique_ptr<TDataObjectRoot> FindByCode(const QString &code) override;
    //! The chosen item, loaded; nullptr when none is chosen or it is gone.
    std::unique_ptr<TDataObjectRoot> GetObject() override;

protected:
    std::unique_ptr<TDataObjectRoot> Choose() override;
    bool Describe(TDataObjectRoot *record, int &key, QString &code, QString &name) const override;
};
