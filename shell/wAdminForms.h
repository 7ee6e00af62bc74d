#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TBaseAuthorizeGroup;
class TBaseAuthorizeManager;
class TBaseOperator_Group;
class TUser;

//! The open functions of the account and system administration forms. Each form is modal and
//! freed when it closes; the window service calls these.
namespace AdminForms {

using TMembershipList = std::vector<std::unique_ptr<TBaseOperator_Group>>;

//! The privilege manager ("权限管理") over the account manager's list.
int ShowAuthorizeManageForm(TBaseAuthorizeManager *manager, QWidget *owner = nullptr);
//! The group property form for the group (a cleared group is a new one).
int ShowGroupPropertyForm(TBaseAuthorizeGroup *group, QWidget *owner = nullptr);
//! The account form for the account (key -1 is a new one).
int ShowAuthorizeForm(TUser *user, QWidget *owner = nullptr);
//! The operator picker: appends one membership (OperatorID, OperatorName) per chosen operator.
int ShowGroupAddOperatorForm(TMembershipList &chosen, QWidget *owner = nullptr);
//! The group picker: appends one membership (GroupID, GroupName) per chosen group.
int ShowOperatorAddGroupForm(TMembershipList &chosen, QWidget *owner = nullptr);
//! The logged-in operator changes his own password.
void ChangePassword(TUser *user, QWidget *owner = nullptr);
//! An administrator sets the password of the account.
int ShowUpdatePasswordForm(TUser *user, QWidget *owner = nullptr);
//! The about box; company is the value of the system setting "COMPANY".
void ShowAboutForm(const QString &company, QWidget *owner = nullptr);
//! The settings of the update check and of the local import database.
int ShowSystemSettingForm(const QString &configFileName, QWidget *owner = nullptr);

} // namespace AdminForms
