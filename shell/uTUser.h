#pragma once

#include "uTBaseOperator_Group.h"
#include "uTSystemOPPrivilege.h"
#include "uTvxEngine.h"

#include <memory>
#include <vector>

// Columns in the table's order, then the person's code and name the loads join in. The
// password and the role are written by the insert only: later changes go through
// ChangePassword, ResetPassword and SetRole.
#define KVS_TDB_BASEAUTHORIZATION(X)                        \
    X(cID, Identity, _, ro)                                 \
    X(cLinkmanID, Integer, _, no)                           \
    X(cAccount, Text, _, no)                                \
    X(cPassword, Text, _, no, TTdbColumn::InsertOnly)       \
    X(cRole, Integer, _, no, TTdbColumn::InsertOnly)        \
    X(cState, Integer, _, no)                               \
    X(cRemark, Text, _, no)                                 \
    X(cDeleteFlag, Boolean, _, no)                          \
    X(cEmployeeCode, Text, _, no, TTdbColumn::Joined)       \
    X(cEmployeeName, Text, _, no, TTdbColumn::Joined)

namespace uTUser {
const TTdbTableDef &Table();
} // namespace uTUser

//! An operator account (table BaseAuthorization, joined to its person in BaseLinkMan) and, in
//! the engine's one instance, the logged-in operator: the login check, the operator's groups and
//! module privileges, password, role and account changes.
class TUser : public TTdbRecordOf<TvxUserObject>
{
public:
    enum class Col { KVS_TDB_BASEAUTHORIZATION(KVS_TDB_INDEX) };
    //! Answers of CheckLogin.
    enum LoginResult { LoginAccepted = 1, LoginRefused = 2, LoginDisabled = 3 };

    TUser();
    ~TUser() override;
    void Connect() override;
    int PersonKey() const override { return LinkmanID(); }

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

    KVS_TDB_FIELD(Text, Account, SetAccount, cAccount)
    KVS_TDB_FIELD(Boolean, AccountDeleted, SetAccountDeleted, cDeleteFlag)
    KVS_TDB_FIELD(Text, EmployeeCode, SetEmployeeCode, cEmployeeCode)
    KVS_TDB_FIELD(Integer, LinkmanID, SetLinkmanID, cLinkmanID)
    KVS_TDB_FIELD(Text, EmployeeName, SetEmployeeName, cEmployeeName)
    bool LoggedIn() const { return m_loggedIn; }
    //! After a login or load the stored hash; before Insert the typed password.
    KVS_TDB_FIELD(Text, Password, SetPassword, cPassword)
    KVS_TDB_FIELD(Text, Remark, SetRemark, cRemark)
    KVS_TDB_FIELD(Integer, Role, SetRoleValue, cRole)
    KVS_TDB_FIELD(Integer, State, SetState, cState)

    //! Refuses an account name that cannot log in (empty, or with a character the login check
    //! removes), raising EDataError with the text for the user.
    static void CheckAccountName(const QString &account);
    //! The account with the characters the login check removes taken out ("*", "/", "'", " ~").
    static QString FilterAccount(const QString &account);

private:
    void checkDuplicate(const QString &account, int ownID);
    bool verifyStored(const QString &stored, const QString &password) const;

    std::vector<std::unique_ptr<TBaseOperator_Group>> m_groups;
    std::vector<std::unique_ptr<TSystemOPPrivilege>> m_privileges;
    std::vector<std::unique_ptr<TSystemOPPrivilege>> m_groupPrivileges;
    bool m_loggedIn = false;
};
