#pragma once

#include "wAdminForms.h"
#include "wBaseForm.h"

#include <memory>

class QListWidget;
class TBaseEmployee;
namespace Ui {
class TfmAuthorizeGroupProperty;
class TfmGroupAddOperator;
class TfmOperatorAddGroup;
class TfmBaseAuthorize;
} // namespace Ui

//! A group's name, description and members. Members are written as they are added or removed.
class TfmAuthorizeGroupProperty : public TBaseForm
{
    Q_OBJECT

public:
    explicit TfmAuthorizeGroupProperty(QWidget *owner = nullptr);
    ~TfmAuthorizeGroupProperty() override;
    void SetGroup(TBaseAuthorizeGroup *group);
    //! Adds the chosen operators that are not members yet.
    void AddOperators(const AdminForms::TMembershipList &chosen);
    void btnAddClick();
    void btnDeleteClick();
    void btnOKClick();

private:
    void listMember(const TBaseOperator_Group &member);
    std::unique_ptr<Ui::TfmAuthorizeGroupProperty> ui;
    TBaseAuthorizeGroup *m_group = nullptr;
};

//! Picks operators from the live accounts.
class TfmGroupAddOperator : public TBaseForm
{
    Q_OBJECT

public:
    explicit TfmGroupAddOperator(QWidget *owner = nullptr);
    ~TfmGroupAddOperator() override;
    void btnAddClick();
    //! Appends one membership per item of the right list.
    void Collect(AdminForms::TMembershipList &chosen) const;

private:
    std::unique_ptr<Ui::TfmGroupAddOperator> ui;
};

//! Picks groups from every group.
class TfmOperatorAddGroup : public TBaseForm
{
    Q_OBJECT

public:
    explicit TfmOperatorAddGroup(QWidget *owner = nullptr);
    ~TfmOperatorAddGroup() override;
    void btnAddClick();
    void Collect(AdminForms::TMembershipList &chosen) const;

private:
    std::unique_ptr<Ui::TfmOperatorAddGroup> ui;
};

//! An operator account: its person, name, state, remark, roles, first password and groups.
class TfmBaseAuthorize : public TBaseForm
{
    Q_OBJECT

public:
    explicit TfmBaseAuthorize(QWidget *owner = nullptr);
    ~TfmBaseAuthorize() override;
    void SetUser(TUser *user);
    //! Looks the typed employee code up among the live employees.
    void FindEmployee();
    void btnFindClick();
    void AddGroups(const AdminForms::TMembershipList &chosen);
    void btnAddGroupClick();
    void btnDeleteGroupClick();
    //! 0 saved; -1 refused or failed (the operator has been told).
    int SaveRecord(QString &message) override;

private:
    void listGroup(const TBaseOperator_Group &membership);
    void showEmployee(TBaseEmployee *employee);
    std::unique_ptr<Ui::TfmBaseAuthorize> ui;
    TUser *m_user = nullptr;
    QString m_baseCaption;
};
