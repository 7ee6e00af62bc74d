/*
 * Sets up the first operator of an empty database and reads the installer's answers from a
 * terminal or a pipe. Create validates the input, then inside one transaction re-checks IsNeeded,
 * picks a free person code and name, and finds or makes a default department. Within that
 * transaction it also inserts an employee with its organisation tree node, the account with every
 * role, an all-privilege group and the membership joining them, committing only at the end.
 * ReadAnswer is the console side that collects the answers.
 */
#include "uTFirstAdministrator.h"

#include "uTBaseAuthorizeGroup.h"
#include "uTBaseDepartment.h"
#include "uTBaseEmployee.h"
#include "uTBaseInfoTree.h"
#include "uTBaseOperator_Group.h"
#include "uTPasswordHash.h"
#include "uTPinyin.h"
#include "uTPrivilege.h"
#include "uTSession.h"
#include "uTTreeRows.h"
#include "uTUser.h"

#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace FirstAdministrator {

bool IsNeeded(TClientConnection *connection)
{
    TClientDataSet ds(connection);
    // Only rows not flagged deleted count, so a database whose accounts were all deleted needs a
    // first administrator again.
    ds.SetCommandText(QStringLiteral("SELECT count(cID) AS n FROM BaseAuthorization WHERE cDeleteFlag = 0"));
    ds.Open();
    return ds.FieldByName(QStringLiteral("n")).AsInteger() == 0;
}

QString Validate(const QString &account, const QString &password, const QString &confirmation, TField *refused)
{
    TField field = TField::None;
    QString problem;
    // CheckAccountName reports a bad account by throwing EDataError, which the catch maps to the
    // Account field; the password checks run only when the account passes.
    try {
        TUser::CheckAccountName(account);
        // Both checks compare normalized passwords, so one that normalizes to empty is refused,
        // and two typings differing only in what normalization removes count as equal.
        if (PasswordHash::NormalizePassword(password).isEmpty()) {
            field = TField::Password;
            problem = QStringLiteral("密码不能为空，请输入密码。");
        } else if (PasswordHash::NormalizePassword(password) != PasswordHash::NormalizePassword(confirmation)) {
            field = TField::Confirmation;
            problem = QStringLiteral("两次输入的密码不一致，请重新输入。");
        }
    } catch (const EDataError &e) {
        field = TField::Account;
        problem = e.Message();
    }
    if (refused)
        *refused = field;
    return problem;
}

namespace {

//! A person code and a display name no live person holds yet.
void freePerson(TClientConnection *connection, QString &code, QString &show)
{
    TClientDataSet ds(connection);
    ds.SetCommandText(QStringLiteral("SELECT count(cID) AS n FROM BaseLinkMan WHERE cDeleteFlag = 0"));
    ds.Open();
    // Codes start after the count of live persons, zero-padded to four digits: with 12 persons the
    // first try is "0013", then "0014" and on while each is taken.
    int n = ds.FieldByName(QStringLiteral("n")).AsInteger();
    ds.SetCommandText(QStringLiteral("SELECT cID FROM BaseLinkMan WHERE cDeleteFlag = 0 AND cCode = :c"));
    do {
        code = QStringLiteral("%1").arg(++n, 4, 10, QLatin1Char('0'));
        ds.SetParam(QStringLiteral("c"), code);
        ds.Open();
    } while (!ds.Eof());
    const QString base = show;
    ds.SetCommandText(QStringLiteral("SELECT cID FROM BaseLinkMan WHERE cDeleteFlag = 0 AND cShow = :s"));
    // A taken name X is tried as X2, X3 and so on until no live person holds it.
    for (int i = 2;; ++i) {
        ds.SetParam(QStringLiteral("s"), show);
        ds.Open();
        if (ds.Eof())
            break;
        show = QStringLiteral("%1%2").arg(base).arg(i);
    }
}

//! The live department "默认部门", made when there is none (renamed later as the operators like).
std::unique_ptr<TBaseDepartment> defaultDepartment(TClientConnection *connection)
{
    const QString name = QStringLiteral("默认部门");
    auto department = NewConnectedObject<TBaseDepartment>(connection);
    TClientDataSet ds(connection);
    ds.SetCommandText(QStringLiteral("SELECT cID FROM BaseDepartment WHERE cDeleteFlag = 0 AND cSurname = :n"));
    ds.SetParam(QStringLiteral("n"), name);
    ds.Open();
    // A live department of that name is loaded and reused rather than duplicated.
    if (!ds.Eof()) {
        department->SetID(ds.Field(0).AsInteger());
        department->Load();
        return department;
    }
    department->SetCode(NewConnectedObject<TBaseDepartmentManager>(connection)->NewCode());
    department->SetShortName(name);
    department->SetSurname(name);
    department->SetMnemonicCode(GetPinyinInitials(name));
    department->Insert();
    return department;
}

//! The department's node in the organisation tree, added under the root when it has none.
int departmentNode(TClientConnection *connection, const TBaseDepartment &department)
{
    TClientDataSet ds(connection);
    ds.SetCommandText(QStringLiteral("SELECT cID FROM BaseInfoTree WHERE cTypeID = :t AND cCombinedTypeID = :k AND cInfoID = :i"));
    ds.SetParam(QStringLiteral("t"), int(ittOrganization));
    ds.SetParam(QStringLiteral("k"), int(onkDepartment));
    ds.SetParam(QStringLiteral("i"), department.ID());
    ds.Open();
    // A department already in the organisation tree keeps its node; otherwise InsertRow with
    // parent 0 adds one and answers the new node's key.
    if (!ds.Eof())
        return ds.Field(0).AsInteger();
    TBaseInfoTreeRows rows(connection, ittOrganization);
    return rows.InsertRow(0, DepartmentNodeCaption(department), department.ID(), onkDepartment);
}

} // namespace

int Create(TClientConnection *connection, const QString &account, const QString &password, const QString &personName)
{
    // The password serves as its own confirmation, so only the account or an empty password can be
    // refused here.
    const QString problem = Validate(account, password, password);
    if (!problem.isEmpty())
        throw EDataError(EDataError::Category::Other, problem);
    TTransactionGuard guard(connection);
    // The check is repeated after the guard is made, so the count and all inserts below happen
    // inside the same transaction.
    if (!IsNeeded(connection))
        throw EDataError(EDataError::Category::Duplicate, QStringLiteral("数据库中已有操作员帐号，未创建管理员。"));

    QString code;
    // A blank person name falls back to a fixed default; freePerson may still append a number to
    // either.
    QString show = personName.trimmed().isEmpty() ? QStringLiteral("系统管理员") : personName.trimmed();
    freePerson(connection, code, show);
    // The administrator's person is an employee filed in a department, with its nodes in the
    // organisation tree, so that it can be edited, chosen and moved like any other.
    std::unique_ptr<TBaseDepartment> department = defaultDepartment(connection);
    auto employee = NewConnectedObject<TBaseEmployee>(connection);
    TBaseLinkMan *person = employee->Person();
    person->SetCode(code);
    person->SetMnemonicCode(QStringLiteral("XTGLY"));
    person->SetShow(show);
    person->SetType(lmtEmployee);
    auto link = employee->NewDepartmentLink();
    link->SetDepartmentID(department->ID());
    employee->DepartmentLinks().push_back(std::move(link));
    QString message;
    // A nonzero answer from Insert is a failure, reported with the text Insert put into message.
    if (employee->Insert(message) != 0)
        throw EDataError(EDataError::Category::Other, message);
    // The person's key exists only after the insert; it ties the tree node and the account to this
    // person.
    const int personKey = person->ID();
    TBaseInfoTreeRows rows(connection, ittOrganization);
    // The employee's node hangs under the department's node, which departmentNode finds or creates
    // first.
    rows.InsertRow(departmentNode(connection, *department), EmployeeNodeCaption(*person), personKey, onkEmployee);

    TUser user;
    user.SetConnection(connection);
    user.Connect();
    user.SetAccount(account.trimmed());
    user.SetPassword(password);
    user.SetLinkmanID(personKey);
    user.SetEmployeeCode(code);
    user.SetEmployeeName(show);
    user.SetRoleValue(kAllRoles);
    user.SetState(1);
    user.SetRemark(QStringLiteral("安装时创建的系统管理员"));
    user.Insert();

    TBaseAuthorizeGroup group;
    group.SetConnection(connection);
    group.Connect();
    group.SetGroupName(QStringLiteral("系统管理员组"));
    group.SetGroupDesc(QStringLiteral("拥有全部模块的全部权限"));
    group.Insert();
    // One privilege row per module number from kFirstModule through kLastModule inclusive, each
    // holding every privilege bit.
    for (int module = kFirstModule; module <= kLastModule; ++module) {
        TSystemGroupPrivilege *p = group.AddPrivilege();
        p->SetModuleID(module);
        p->SetPrivilege(kAllPrivileges);
    }
    group.SavePrivileges();

    TBaseOperator_Group membership;
    membership.SetConnection(connection);
    membership.Connect();
    membership.SetOperatorID(user.ID());
    membership.SetGroupID(group.ID());
    membership.Insert();

    guard.Commit();
    return user.ID();
}

bool ReadAnswer(const char *prompt, bool secret, QString &answer)
{
    std::cerr << prompt << std::flush;
    // Echo is turned off only for a secret answer read from a terminal; with a pipe the terminal
    // settings are never touched.
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal && secret) {
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    // ok is false at end of input; answer is still set from whatever getline left in line.
    const bool ok = bool(std::getline(std::cin, line));
    // Echo is restored right after the read, so even a failed read does not leave the terminal
    // silent.
    if (terminal && secret)
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    // Nothing echoed the answer and its line break: the prompt's line ends here.
    if (secret || !terminal)
        std::cerr << std::endl;
    answer = QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
    return ok;
}

} // namespace FirstAdministrator
