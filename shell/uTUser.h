#pragma once

#include "uTBaseOperator_Group.h"
#include "uTSystemOPPrivilege.h"
#include "uTvxEngine.h"

#include <memory>
#include <vector>

//! An operator account (table BaseAuthorization, joined to its person in BaseLinkMan) and, in
//! the engine's one instance, the logged-in operator: the login check, the operator's groups and
//! module privileges, password, role and account changes.
class TUser : public TvxUserObject
{
public:
    //! Answers of CheckLogin.
    enum LoginResult { LoginAccepted = 1, LoginRefused = 2, LoginDisabled = 3 };

    TUser();
    ~TUser() override;
    void Connect() override;
    int PersonKey() const override { return m_linkmanID; }

    //! Checks account and password (both trimmed): 1 accepted (the object is filled, groups and
    //! privileges loaded), 2 unknown account, wrong letter case, wrong password or any error,
    //! 3 a disabled account with the right password. An audit line records every refusal but
    //! an error, with the account as typed.
    int CheckLogin(const QString &account, const QString &password);
    //! Source 1: own OR group value; 2: own value; 3: group value (0 when there is none); any other
    //! source leaves the value unchanged. Answers 0.
    int GetPrivilege(int module, int &value, int source = 1) const;
    //! The effective value (own OR group) on a module.
    int Privilege(int module) const;
    static TSystemOPPrivilege *FindPrivilege(const std::vector<std::unique_ptr<TSystemOPPrivilege>> &list, int module);
    QString GetRoleText() const;
    //! Writes the role bits; database errors raise.
    int SetRole(int role);
    //! The operator changes his own password; the message tells the outcome. A blank new
    //! password is refused.
    bool ChangePassword(const QString &oldPassword, const QString &newPassword, QString &message);
    //! An administrator sets the password of the live account of that name; false when there is
    //! none. A blank password and database errors raise.
    bool ResetPassword(const QString &account, const QString &newPassword);

    //! Loads the account of ID; no row clears the object.
    void Load() override;
    //! Stores a new account; Password holds the typed password, which is stored as a hash. A live
    //! account of the same name (letter case ignored) and a blank password are refused.
    void Insert() override;
    //! Writes account name, person, state, remark and delete flag.
    void Update() override;
    //! Removes the account with its privileges and memberships, in one transaction.
    void Delete() override;
    void Clear() override;
    void ClearLogin();

    void LoadGroups();
    void LoadOperatorPrivileges();
    void LoadGroupPrivileges();
    //! Replaces the operator's own privilege rows with Privileges (entries below 0 are left out),
    //! all or nothing.
    void SavePrivileges();
    void DeletePrivileges();
    void DeleteGroups();
    TBaseOperator_Group *AddGroup();
    TSystemOPPrivilege *AddPrivilege();
    TSystemOPPrivilege *AddGroupPrivilege();
    int IndexOfGroup(int groupID) const;

    std::vector<std::unique_ptr<TBaseOperator_Group>> &Groups() { return m_groups; }
    std::vector<std::unique_ptr<TSystemOPPrivilege>> &Privileges() { return m_privileges; }
    std::vector<std::unique_ptr<TSystemOPPrivilege>> &GroupPrivileges() { return m_groupPrivileges; }

    QString Account() const { return m_account; }
    bool AccountDeleted() const { return m_accountDeleted; }
    QString EmployeeCode() const { return m_employeeCode; }
    int LinkmanID() const { return m_linkmanID; }
    QString EmployeeName() const { return m_employeeName; }
    bool LoggedIn() const { return m_loggedIn; }
    //! After a login or load the stored hash; before Insert the typed password.
    QString Password() const { return m_password; }
    QString Remark() const { return m_remark; }
    int Role() const { return m_role; }
    int State() const { return m_state; }

    void SetAccount(const QString &v) { Assign(m_account, v); }
    void SetAccountDeleted(bool v) { Assign(m_accountDeleted, v); }
    void SetEmployeeCode(const QString &v) { Assign(m_employeeCode, v); }
    void SetLinkmanID(int v) { Assign(m_linkmanID, v); }
    void SetEmployeeName(const QString &v) { Assign(m_employeeName, v); }
    void SetPassword(const QString &v) { Assign(m_password, v); }
    void SetRemark(const QString &v) { Assign(m_remark, v); }
    void SetRoleValue(int v) { Assign(m_role, v); }
    void SetState(int v) { Assign(m_state, v); }

    //! Refuses an account name that cannot log in (empty, or with a character the login check
    //! removes), raising EDataError with the text for the user.
    static void CheckAccountName(const QString &account);
    //! The account with the characters the login check removes taken out ("*", "/", "'", " ~").
    static QString FilterAccount(const QString &account);

private:
    void fillFromRow(TClientDataSet *ds);
    void checkDuplicate(const QString &account, int ownID);
    bool verifyStored(const QString &stored, const QString &password) const;

    std::vector<std::unique_ptr<TBaseOperator_Group>> m_groups;
    std::vector<std::unique_ptr<TSystemOPPrivilege>> m_privileges;
    std::vector<std::unique_ptr<TSystemOPPrivilege>> m_groupPrivileges;
    QString m_account;
    bool m_accountDeleted = false;
    QString m_employeeCode;
    int m_linkmanID = -1;
    QString m_employeeName;
    bool m_loggedIn = false;
    QString m_password;
    QString m_remark;
    int m_role = 0;
    int m_state = 0;
};
