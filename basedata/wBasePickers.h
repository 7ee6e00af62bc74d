#pragma once

#include "wTvxSelectObject.h"

#include <functional>
#include <memory>

class TBaseDataDialogs;
class TBaseEmployee;

class TClientDataSet;
class TvxContainerObject;
class TvxEngine;

//! A combo of the live records of one kind, each item "code short name" in the list's order and
//! holding the record's key. Style 1 adds "-添加新项-" last, even while the list is empty (a new
//! database gets its first record there): it makes a record in the kind's editor and selects
//! it. Style 2 puts an "all" item first and selects it. A list that cannot be read leaves the
//! combo empty, special items too, and says why.
class TvxComboBox_BaseRecords : public TvxComboBox
{
    Q_OBJECT

public:
    //! allText: the first item of style 2.
    TvxComboBox_BaseRecords(QComboBox *combo, int style, const QString &allText = QString());
    void FillList() override;
    void ComboSelect() override;

protected:
    //! Adds the items of the kind's live records (AddRows).
    virtual void AddRecords(TvxEngine &engine) = 0;
    //! Opens the list and adds an item per row, its text made by text (by default the cCode and
    //! cShortName fields) and its key the cID field. A list that cannot be opened raises why;
    //! FillList then leaves the combo without items and says so (ShowListFailure).
    void AddRows(TvxContainerObject *list, const std::function<QString(TClientDataSet &)> &text = {});
    //! Makes a record in the kind's editor; false when none was saved (a failure has been
    //! shown). Gives the saved record's key, code and short name.
    virtual bool AddRecord(TvxEngine &engine, int &key, QString &code, QString &shortName);
    //! What the combo shows when no record was added: the first item, or none on an empty list.
    void ChooseFallback();

private:
    void addRecord();
    QString m_allText;
};

//! The live departments (in code order) of a combo box, with "-添加新项-" last: it opens the
//! department editor and files a saved department in the organisation tree in the same
//! transaction. Typed text that names no department is refused when the combo is left.
class TvxComboBox_Department : public TvxComboBox_BaseRecords
{
    Q_OBJECT

public:
    explicit TvxComboBox_Department(QComboBox *combo);
    //! The chosen department, loaded; nullptr for none, the add item or a department that no
    //! longer exists.
    std::unique_ptr<TDataObjectRoot> GetObject() override;
    //! Chooses the department with that key; false (nothing chosen) when the list lacks it.
    bool SelectKey(int departmentID);
    //! Typed text that names no department: "所输入的<部门信息>不存在！" and the focus back.
    void ComboExit() override;

protected:
    void AddRecords(TvxEngine &engine) override;
    bool AddRecord(TvxEngine &engine, int &key, QString &code, QString &shortName) override;
};

//! A picker of base-data records: a code is looked up through the engine, the chooser is the
//! kind's select view among the installed base-data dialogs, and a key is loaded. Without an
//! engine nothing is found or loaded, without the dialogs nothing is chosen.
class TvxGroup_BaseRecord : public TvxGroup
{
    Q_OBJECT

public:
    using TvxGroup::TvxGroup;
    std::unique_ptr<TDataObjectRoot> FindByCode(const QString &code) override;
    //! The chosen record, loaded; nullptr when none is chosen or it is gone.
    std::unique_ptr<TDataObjectRoot> GetObject() override;
    //! Shows the live record with that key, or clears the choice.
    void ShowKey(int key);

protected:
    std::unique_ptr<TDataObjectRoot> Choose() override;
    //! The record of a code; nullptr when none.
    virtual std::unique_ptr<TDataObjectRoot> FindIn(TvxEngine &engine, const QString &code) = 0;
    //! The live record of a key, loaded; nullptr when none.
    virtual std::unique_ptr<TDataObjectRoot> LoadIn(TvxEngine &engine, int key) = 0;
    //! The kind's select view; nullptr when cancelled.
    virtual std::unique_ptr<TDataObjectRoot> ChooseIn(TBaseDataDialogs &dialogs) = 0;
};

//! An employee chosen by code (a live employee's code; contact persons are not found) or in the
//! employee select view; a chosen employee is a TBaseEmployee with its person loaded. The Tag
//! holds the person key.
class TvxGroup_Employee : public TvxGroup_BaseRecord
{
    Q_OBJECT

public:
    using TvxGroup_BaseRecord::TvxGroup_BaseRecord;
    //! Shows the live employee with that person key, or clears the choice.
    void ShowPerson(int personID) { ShowKey(personID); }

protected:
    std::unique_ptr<TDataObjectRoot> FindIn(TvxEngine &engine, const QString &code) override;
    std::unique_ptr<TDataObjectRoot> LoadIn(TvxEngine &engine, int key) override;
    std::unique_ptr<TDataObjectRoot> ChooseIn(TBaseDataDialogs &dialogs) override;
    bool Describe(TDataObjectRoot *record, int &key, QString &code, QString &name) const override;
};

//! A company chosen by its code or in the select view of its kind (TCompanyKind): any company,
//! a customer, a provider or an outsourcing unit. Only live companies of the kind are found
//! and shown; a chosen company is a TBaseCorporation, loaded. The Tag holds the company key. Without a kind (0) it only shows a company given
//! to it and finds none by code.
class TvxGroup_BaseCorporation : public TvxGroup_BaseRecord
{
    Q_OBJECT

public:
    TvxGroup_BaseCorporation(QLineEdit *codeEdit, QLineEdit *nameEdit, QAbstractButton *chooseButton, int kind = 0);
    int CompanyKind() const { return m_kind; }
    //! Shows the live company with that key, or clears the choice.
    void ShowCompany(int companyID) { ShowKey(companyID); }

protected:
    std::unique_ptr<TDataObjectRoot> FindIn(TvxEngine &engine, const QString &code) override;
    std::unique_ptr<TDataObjectRoot> LoadIn(TvxEngine &engine, int key) override;
    std::unique_ptr<TDataObjectRoot> ChooseIn(TBaseDataDialogs &dialogs) override;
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
//! in the contact select view; a chosen person is a TBaseLinkMan, loaded. The Tag holds the
//! person key.
class TvxGroup_LinkMan : public TvxGroup_BaseRecord
{
    Q_OBJECT

public:
    using TvxGroup_BaseRecord::TvxGroup_BaseRecord;

protected:
    std::unique_ptr<TDataObjectRoot> FindIn(TvxEngine &engine, const QString &code) override;
    std::unique_ptr<TDataObjectRoot> LoadIn(TvxEngine &engine, int key) override;
    std::unique_ptr<TDataObjectRoot> ChooseIn(TBaseDataDialogs &dialogs) override;
    bool Describe(TDataObjectRoot *record, int &key, QString &code, QString &name) const override;
};

//! The live depots (in code order) of a combo box. Style 1 adds "-添加新项-" last: it opens the
//! depot editor and selects the saved depot. Style 2 puts "全部仓库" first and selects it. Typed
//! text that names no depot is refused when the combo is left.
class TvxComboBox_BaseDepot : public TvxComboBox_BaseRecords
{
    Q_OBJECT

public:
    TvxComboBox_BaseDepot(QComboBox *combo, int style);
    void ComboExit() override;
    //! The chosen depot, loaded; nullptr for none, a special item or a depot that is gone.
    std::unique_ptr<TDataObjectRoot> GetObject() override;

protected:
    void AddRecords(TvxEngine &engine) override;
    bool AddRecord(TvxEngine &engine, int &key, QString &code, QString &shortName) override;
};

//! The live places of the live depots ("depot code short name / place code short name"); the
//! key is the place's.
class TvxComboBox_DepotPlace : public TvxComboBox_BaseRecords
{
    Q_OBJECT

public:
    explicit TvxComboBox_DepotPlace(QComboBox *combo);

protected:
    void AddRecords(TvxEngine &engine) override;
};

//! An item chosen by its code or in the item select view; shows the item's code and goods name.
class TvxGroup_BaseItemTree : public TvxGroup_BaseRecord
{
    Q_OBJECT

public:
    using TvxGroup_BaseRecord::TvxGroup_BaseRecord;

protected:
    std::unique_ptr<TDataObjectRoot> FindIn(TvxEngine &engine, const QString &code) override;
    std::unique_ptr<TDataObjectRoot> LoadIn(TvxEngine &engine, int key) override;
    std::unique_ptr<TDataObjectRoot> ChooseIn(TBaseDataDialogs &dialogs) override;
    bool Describe(TDataObjectRoot *record, int &key, QString &code, QString &name) const override;
};
