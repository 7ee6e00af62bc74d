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
