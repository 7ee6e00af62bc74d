/*
 * Keeps the operator accounts of BaseAuthorization and the logged-in operator's session.
 * CheckLogin finds the live account by its exact trimmed name and checks the password against its
 * Argon2id hash or MD5 digest. It then refuses a disabled account, upgrades a weak stored hash,
 * and loads the operator's groups, own privileges and merged group privileges; ClearLogin drops
 * them all again. Insert, Update and Delete write the account row inside a transaction, and a
 * unique-index refusal there becomes the same duplicate error the name check raises.
 */
#include "uTUser.h"

#include "uTPasswordHash.h"
#include "uTPrivilege.h"
#include "uTSystemLog.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAccounts, "kvs.shell.accounts")

namespace {

// Each caller appends its own WHERE clause after the trailing blank. The employee code and name
// come from the linked contact row and have no value when that row is missing.
const QString kSelectAccount = QStringLiteral(
    "SELECT BA.cID, BA.cLinkmanID, BA.cAccount, BA.cPassword, BA.cRole, BA.cState, BA.cRemark, BA.cDeleteFlag, "
    "LM.cCode AS cEmployeeCode, LM.cShow AS cEmployeeName "
    "FROM BaseAuthorization BA LEFT JOIN BaseLinkMan LM ON LM.cID = BA.cLinkmanID ");

//! Moves the dataset to the live row whose trimmed account equals the account exactly; false when
//! there is none (a row that differs only in letter case does not count).
bool locateExact(TClientDataSet *ds, const QString &account)
{
    // The database match ignores letter case, so several rows may come back; this loop picks the
    // one whose trimmed name equals the typed name exactly. For example, with rows "li" and "Li "
    // and the typed name "Li", it stops on "Li ".
    for (ds->First(); !ds->Eof(); ds->Next()) {
        if (ds->FieldByName(QStringLiteral("cAccount")).AsString().trimmed() == account)
            return true;
    }
    return false;
}

//! A hash of nothing anyone types, checked when the account does not exist, so that an unknown
//! account takes as long to refuse as a wrong password.
const QString &dummyHash()
{
    // Built once, on first use, with the same cost limits as real hashes, so checking against it
    // costs as much as checking a real account.
    static const QString hash = PasswordHash::Hash(QStringLiteral("\x01no-such-account\x01"));
    return hash;
}


const QString kBlankPassword = QStringLiteral("密码不能为空，请输入密码。");

//! An empty password (or one of blanks only, which the login check trims to nothing) would let
//! anyone who knows the account in.
void refuseBlankPassword(const QString &typed)
{
    // Only the trimmed text is tested, so a password made only of blanks is refused like an empty
    // one.
    if (PasswordHash::NormalizePassword(typed).isEmpty())
        throw EDataError(EDataError::Category::Other, kBlankPassword);
}

//! The account as typed at a failed login, for the audit line: control characters dropped and
//! the length bounded, since anything may be typed there.
QString typedAccountForAudit(const QString &typed)
{
    QString s;
    // Only the first 64 characters of the trimmed text are looked at, so the result never exceeds
    // 64 characters. Non-characters and control characters among them are dropped.
    for (const QChar c : typed.trimmed().left(64)) {
        if (!c.isNonCharacter() && c.category() != QChar::Other_Control)
            s += c;
    }
    return s;
}

//! The refusal of an account name that a live account holds (letter case ignored).
EDataError accountTaken(const QString &account, const QString &driverText = QString(), const QString &driverCode = QString(),
                        const QString &statement = QString())
{
    // The message shows the trimmed name; the driver text, code and statement are passed through
    // for diagnosis.
    return EDataError(EDataError::Category::Duplicate, QStringLiteral("帐号“%1”已经存在，请使用其他帐号。").arg(account.trimmed()),
                      driverText, driverCode, statement);
}

//! Runs a write of the account row. Another workstation can save the name after the check: the
//! unique index refuses it then, and the refusal reads as the check's.
template <typename F>
void writeAccount(const QString &account, F &&write)
{
    try {
        write();
    } catch (const EDataError &e) {
        // Only duplicate refusals are reworded; every other error is rethrown unchanged.
        if (e.category() == EDataError::Category::Duplicate)
            throw accountTaken(account, e.driverText(), e.driverCode(), e.statement());
        throw;
    }
}

} // namespace

const TTdbTableDef &uTUser::Table()
{
    static const TTdbTableDef def(QStringLiteral("BaseAuthorization"), {KVS_TDB_BASEAUTHORIZATION(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cID")});
    return def;
}

TUser::TUser() : TTdbRecordOf<TvxUserObject>(uTUser::Table())
{
    SetTypeCode(1421);
}

TUser::~TUser() = default;

void TUser::Connect()
{
    TTdbRecordOf<TvxUserObject>::Connect();
    SetTableName(QualifyTableName(QStringLiteral("BaseAuthorization")));
}

QString TUser::FilterAccount(const QString &account)
{
    QString s = account;
    // Each '*', '/' and quote is removed, and so is each blank directly followed by '~', as a
    // pair; for example "a ~b" becomes "ab".
    s.remove(QLatin1Char('*'));
    s.remove(QLatin1Char('/'));
    s.remove(QLatin1Char('\''));
    s.remove(QStringLiteral(" ~"));
    return s;
}

void TUser::CheckAccountName(const QString &account)
{
    const QString a = account.trimmed();
    if (a.isEmpty())
        throw EDataError(EDataError::Category::Other, QStringLiteral("帐号不能为空，请填写帐号。"));
    // A name is accepted only when filtering would change nothing, so "a*b" is refused rather than
    // silently stored as "ab".
    if (FilterAccount(a) != a)
        throw EDataError(EDataError::Category::Other,
                         QStringLiteral("帐号中不能含有字符 * / ' 以及空格后接 ~，请修改帐号。"));
}

void TUser::checkDuplicate(const QString &account, int ownID)
{
    // The comparison ignores letter case through the dialect, skips soft-deleted rows, and
    // excludes the row whose id is ownID, so an account can keep its own name.
    OpenSql(QStringLiteral("SELECT cID FROM BaseAuthorization WHERE cDeleteFlag = 0 AND %1 AND cID <> :id")
                .arg(Connection()->Dialect().CiEquals(QStringLiteral("cAccount"), QStringLiteral(":a"))),
            {{QStringLiteral("a"), account.trimmed()}, {QStringLiteral("id"), ownID}});
    // Only whether a row exists matters, so the dataset is closed before any refusal is thrown.
    const bool taken = !DataSet()->Eof();
    DataSet()->Close();
    if (taken)
        throw accountTaken(account);
}

bool TUser::verifyStored(const QString &stored, const QString &password) const
{
    // A value that is not an Argon2id string goes to the digest check, which refuses anything
    // other than 32 hex digits, such as an empty cell.
    if (PasswordHash::IsHash(stored))
        return PasswordHash::Verify(stored, password);
    return PasswordHash::VerifyLegacy(stored, password);
}

int TUser::CheckLogin(const QString &accountIn, const QString &passwordIn)
{
    // Cleared first, so an earlier success never counts for this attempt.
    m_loggedIn = false;
    const QString account = accountIn.trimmed();
    const QString password = PasswordHash::NormalizePassword(passwordIn);
    try {
        const QString filtered = FilterAccount(account);
        // The query uses the filtered name with a case-blind match; locateExact then requires the
        // trimmed typed name exactly.
        OpenSql(kSelectAccount + QStringLiteral("WHERE BA.cDeleteFlag = 0 AND %1")
                                     .arg(Connection()->Dialect().CiEquals(QStringLiteral("BA.cAccount"), QStringLiteral(":a"))),
                {{QStringLiteral("a"), filtered}});
        TClientDataSet *ds = DataSet();
        // A refused login is audited with the account as typed, never the password, so that
        // guessing shows in the audit log.
        const QString refusedLine = QStringLiteral("登录失败；账号：%1；帐号或密码错误。").arg(typedAccountForAudit(accountIn));
        if (!locateExact(ds, account)) {
            ds->Close();
            // The result is ignored; the call only spends the time a real check would take.
            PasswordHash::Verify(dummyHash(), password);
            WriteLog(refusedLine);
            return LoginRefused;
        }
        // The stored value is trimmed before checking, so blanks padding the cell do not spoil the
        // match.
        const QString stored = ds->FieldByName(QStringLiteral("cPassword")).AsString().trimmed();
        if (!verifyStored(stored, password)) {
            ds->Close();
            WriteLog(refusedLine);
            return LoginRefused;
        }
        const int rowID = ds->FieldByName(QStringLiteral("cID")).AsInteger();
        // A state of 0 refuses the account. This test comes after the password check, so
        // LoginDisabled is only returned for a correct password.
        if (ds->FieldByName(QStringLiteral("cState")).AsInteger() == 0) {
            const QString line = QStringLiteral("尝试登录系统 ID(%1)；账号：%2；人员：%3; 使用禁用账号尝试登录系统。")
                                     .arg(rowID)
                                     .arg(ds->FieldByName(QStringLiteral("cAccount")).AsString().trimmed(),
                                          ds->FieldByName(QStringLiteral("cEmployeeName")).AsString().trimmed());
            ds->Close();
            WriteLog(line);
            return LoginDisabled;
        }
        // Copies the located row into the record; the rehash and the login log line below read
        // these values.
        ReadRow(ds);
        ds->Close();
        // An account imported with the older program's unsalted digest, or hashed with weaker
        // settings, gets the current hash now that the typed password is known to be right.
        if (PasswordHash::NeedsRehash(Password())) {
            // A failed rehash is only logged as a warning, and the login still succeeds with the
            // old stored value.
            try {
                const QString rehashed = PasswordHash::Hash(password);
                WriteColumns({{int(Col::cPassword), rehashed}});
                // Keeps the record in step with the row just written, so a later ChangePassword
                // checks against the new hash.
                StoreValue(int(Col::cPassword), rehashed);
                LocalLog().Add(QStringLiteral("帐号 ID(%1) 的密码已改为加盐散列保存。").arg(ID()));
            } catch (const std::exception &e) {
                qCWarning(lcAccounts) << "password rehash failed for account" << ID() << e.what();
            }
        }
        // Groups and privileges are loaded only after the password is accepted. m_loggedIn is set
        // only when all three loads succeed; an exception from any of them lands in the catch
        // below.
        LoadGroups();
        LoadOperatorPrivileges();
        LoadGroupPrivileges();
        m_loggedIn = true;
        WriteLog(QStringLiteral("登录进系统 ID(%1)；账号：%2；人员：%3").arg(ID()).arg(Account(), EmployeeName()));
        return LoginAccepted;
    } catch (const std::exception &e) {
        // Any exception, whether from the database or from hashing, clears the record, groups and
        // privileges and returns the same refusal as a wrong password.
        DataSet()->Close();
        qCWarning(lcAccounts) << "login check failed:" << e.what();
        Clear();
        m_groups.clear();
        m_privileges.clear();
        m_groupPrivileges.clear();
        m_loggedIn = false;
        return LoginRefused;
    }
}

// Source 1 gives the own bits ORed with the group bits, 2 the own bits only, and 3 the group bits
// only; any other source leaves value as it was. A negative stored value, such as -1 for "none
// given", counts as 0. For example, own 5 and group 3 give 7 for source 1. The return value is
// always 0.
int TUser::GetPrivilege(int module, int &value, int source) const
{
    const TSystemOPPrivilege *own = FindPrivilege(m_privileges, module);
    const TSystemOPPrivilege *group = FindPrivilege(m_groupPrivileges, module);
    const int ownValue = own ? std::max(own->Privilege(), 0) : 0;
    const int groupValue = group ? std::max(group->Privilege(), 0) : 0;
    switch (source) {
    case 1:
        value = ownValue | groupValue;
        break;
    case 2:
        value = ownValue;
        break;
    case 3:
        value = groupValue;
        break;
    default:
        break;
    }
    return 0;
}

int TUser::Privilege(int module) const
{
    int value = 0;
    GetPrivilege(module, value, 1);
    return value;
}

// The first entry for the module wins, and nullptr means the module has no entry.
TSystemOPPrivilege *TUser::FindPrivilege(const std::vector<std::unique_ptr<TSystemOPPrivilege>> &list, int module)
{
    for (const auto &p : list) {
        if (p->ModuleID() == module)
            return p.get();
    }
    return nullptr;
}

QString TUser::GetRoleText() const
{
    return RoleText(Role());
}

int TUser::SetRole(int role)
{
    // The column is written before StoreValue, so the log line records the old role followed by
    // the new one. The method always returns 1.
    WriteColumns({{int(Col::cRole), role}});
    WriteLog(QStringLiteral("权限设置 ID(%1)；账号：%2; 权限：从 %3 改为 %4").arg(ID()).arg(Account()).arg(Role()).arg(role));
    StoreValue(int(Col::cRole), role);
    return 1;
}

bool TUser::ChangePassword(const QString &oldPassword, const QString &newPassword, QString &message)
{
    // The old password is checked against the value held in the record, not one read again from
    // the database.
    if (!verifyStored(Password(), PasswordHash::NormalizePassword(oldPassword))) {
        message = QStringLiteral("原密码错误！");
        return false;
    }
    if (PasswordHash::NormalizePassword(newPassword).isEmpty()) {
        message = kBlankPassword;
        return false;
    }
    try {
        const QString hash = PasswordHash::Hash(PasswordHash::NormalizePassword(newPassword));
        // A count other than 1 means the row is gone; the throw lands in the catch, which reports
        // the general failure message.
        if (WriteColumns({{int(Col::cPassword), hash}}) != 1)
            throw EDataError(EDataError::Category::Other, QStringLiteral("帐号不存在"));
        StoreValue(int(Col::cPassword), hash);
        message = QStringLiteral("密码已成功更该！");
        WriteLog(QStringLiteral("更改密码 ID(%1)；账号：%2").arg(ID()).arg(Account()));
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcAccounts) << "password change failed for account" << ID() << e.what();
        message = QStringLiteral("密码更改时出现错误！");
        return false;
    }
}

bool TUser::ResetPassword(const QString &accountIn, const QString &newPassword)
{
    // A blank new password throws before any query. False means no live account has exactly that
    // name.
    refuseBlankPassword(newPassword);
    const QString account = FilterAccount(accountIn.trimmed());
    OpenSql(kSelectAccount + QStringLiteral("WHERE BA.cDeleteFlag = 0 AND %1")
                                 .arg(Connection()->Dialect().CiEquals(QStringLiteral("BA.cAccount"), QStringLiteral(":a"))),
            {{QStringLiteral("a"), account}});
    TClientDataSet *ds = DataSet();
    // Unlike CheckLogin, both the query and the exact match use the filtered name.
    if (!locateExact(ds, account)) {
        ds->Close();
        return false;
    }
    const int rowID = ds->FieldByName(QStringLiteral("cID")).AsInteger();
    const QString employee = ds->FieldByName(QStringLiteral("cEmployeeName")).AsString().trimmed();
    ds->Close();
    const QString hash = PasswordHash::Hash(PasswordHash::NormalizePassword(newPassword));
    // Only the live account: a soft-deleted account of the same name keeps its old password.
    ExecSql(QStringLiteral("UPDATE BaseAuthorization SET cPassword = :p WHERE cID = :id"),
            {{QStringLiteral("p"), hash}, {QStringLiteral("id"), rowID}});
    // When the reset account is the one this record holds, its in-memory hash is updated too, so
    // later checks match.
    if (rowID == ID())
        StoreValue(int(Col::cPassword), hash);
    WriteLog(QStringLiteral("管理员设置强制设置帐号密码 ID(%1)；账号：%2；人员：%3").arg(rowID).arg(account, employee));
    return true;
}

void TUser::Load()
{
    if (!LoadFirst(kSelectAccount + QStringLiteral("WHERE BA.cID = :id"), {{QStringLiteral("id"), ID()}}))
        Clear();
}

void TUser::Insert()
{
    // The name and password are checked before the hash is made or the transaction is started.
    CheckAccountName(Account());
    refuseBlankPassword(Password());
    // The slow hash is made before the transaction, which would hold the database meanwhile.
    const QString hash = PasswordHash::Hash(PasswordHash::NormalizePassword(Password()));
    // If anything in the transaction fails, the record gets back the values it had before,
    // including the typed password in place of the hash.
    const TState before = SaveState();
    try {
        TTransactionGuard guard(Connection());
        // A new row has no id of its own to exclude yet, so -1 is passed.
        checkDuplicate(Account(), -1);
        // The record holds the hash, never the typed password, once it is stored.
        StoreValue(int(Col::cPassword), hash);
        // The name is stored trimmed, which is the form locateExact and the duplicate check
        // compare against.
        StoreValue(int(Col::cAccount), Account().trimmed());
        writeAccount(Account(), [&] { InsertRow(); });
        guard.Commit();
    } catch (...) {
        RestoreState(before);
        throw;
    }
    WriteLog(QStringLiteral("帐号新增 ID(%1)；账号：%2；人员：%3").arg(ID()).arg(Account(), EmployeeName()));
}

void TUser::Update()
{
    CheckAccountName(Account());
    TTransactionGuard guard(Connection());
    // When AccountDeleted() is true, the duplicate check is skipped, so that row may keep a name a
    // live account also uses.
    if (!AccountDeleted())
        checkDuplicate(Account(), ID());
    StoreValue(int(Col::cAccount), Account().trimmed());
    int n = 0;
    writeAccount(Account(), [&] { n = WriteRow(); });
    // A count other than 1 means no row matched; the throw comes before Commit, so the guard is
    // left uncommitted.
    if (n != 1)
        throw EDataError(EDataError::Category::Other, QStringLiteral("帐号不存在，可能已被删除。"));
    guard.Commit();
    WriteLog(QStringLiteral("帐号修改 ID(%1)；账号：%2；人员：%3").arg(ID()).arg(Account(), EmployeeName()));
}

void TUser::Delete()
{
    TTransactionGuard guard(Connection());
    // The account row, its own privileges and its group memberships are removed in one
    // transaction; the groups' privilege rows stay.
    DeleteRow();
    DeletePrivileges();
    DeleteGroups();
    guard.Commit();
    WriteLog(QStringLiteral("帐号删除 ID(%1)；账号：%2").arg(ID()).arg(Account()));
}

void TUser::ClearLogin()
{
    // Only a logged-in record is cleared; otherwise its fields and lists stay as they are.
    if (!m_loggedIn)
        return;
    Clear();
    m_loggedIn = false;
    // The privileges of the operator who left must not answer for nobody.
    m_privileges.clear();
    m_groupPrivileges.clear();
    m_groups.clear();
}

void TUser::LoadGroups()
{
    m_groups.clear();
    // The memberships are read with the group and operator names joined in, in group-id order.
    OpenSql(TBaseOperator_Group::SelectWithNames() + QStringLiteral("WHERE OG.cOGOPID = :id ORDER BY OG.cOGGroupID"),
            {{QStringLiteral("id"), ID()}});
    TClientDataSet *ds = DataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        TBaseOperator_Group *g = AddGroup();
        g->SetGroupID(ds->FieldByName(QStringLiteral("cOGGroupID")).AsInteger());
        g->SetGroupName(ds->FieldByName(QStringLiteral("cOGGroupName")).AsString().trimmed());
        g->SetOperatorID(ds->FieldByName(QStringLiteral("cOGOPID")).AsInteger());
        g->SetOperatorAccount(ds->FieldByName(QStringLiteral("cOGOPAccount")).AsString().trimmed());
        g->SetOperatorName(ds->FieldByName(QStringLiteral("cOGOPName")).AsString().trimmed());
        // Each entry matches its stored row, so it starts unchanged.
        g->SetModified(false);
    }
    ds->Close();
}

void TUser::LoadOperatorPrivileges()
{
    m_privileges.clear();
    OpenSql(QStringLiteral("SELECT OPP.cOPOPID, OPP.cOPModID, OPP.cOPPrivilege, SM.cSMName, SM.cSMOperateTag "
                           "FROM SystemOPPrivilege OPP LEFT JOIN SystemModules SM ON SM.cSMID = OPP.cOPModID "
                           "WHERE OPP.cOPOPID = :id ORDER BY OPP.cOPModID"),
            {{QStringLiteral("id"), ID()}});
    TClientDataSet *ds = DataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        TSystemOPPrivilege *p = AddPrivilege();
        p->SetModuleID(ds->FieldByName(QStringLiteral("cOPModID")).AsInteger());
        p->SetOperatorID(ds->FieldByName(QStringLiteral("cOPOPID")).AsInteger());
        p->SetPrivilege(ds->FieldByName(QStringLiteral("cOPPrivilege")).AsInteger());
        p->SetModified(false);
    }
    ds->Close();
}

void TUser::LoadGroupPrivileges()
{
    m_groupPrivileges.clear();
    OpenSql(QStringLiteral("SELECT GP.cOPModID, GP.cOGGroupID, GP.cOPPrivilege "
                           "FROM BaseOP_Group OG INNER JOIN SystemGroupPrivilege GP ON OG.cOGGroupID = GP.cOGGroupID "
                           "WHERE OG.cOGOPID = :id ORDER BY GP.cOPModID, GP.cOGGroupID"),
            {{QStringLiteral("id"), ID()}});
    TClientDataSet *ds = DataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const int module = ds->FieldByName(QStringLiteral("cOPModID")).AsInteger();
        const int value = ds->FieldByName(QStringLiteral("cOPPrivilege")).AsInteger();
        // Several groups may grant the same module, so their bits are ORed into one entry per
        // module. For example, one group granting 1 and another granting 4 on module 7 give 5.
        if (TSystemOPPrivilege *p = FindPrivilege(m_groupPrivileges, module)) {
            p->SetPrivilege(p->Privilege() | value);
        } else {
            p = AddGroupPrivilege();
            p->SetModuleID(module);
            // The merged entry carries this account's id, not a group id.
            p->SetOperatorID(ID());
            p->SetPrivilege(value);
        }
    }
    // All merged entries are marked unchanged once every row is read.
    for (auto &p : m_groupPrivileges)
        p->SetModified(false);
    ds->Close();
}

void TUser::SavePrivileges()
{
    // Replaces the operator's rows as a whole: all stored rows are deleted, then each entry with a
    // non-negative value is inserted, so an entry of -1 leaves no row.
    TTransactionGuard guard(Connection());
    DeletePrivileges();
    for (const auto &p : m_privileges) {
        if (p->Privilege() < 0)
            continue;
        // The id is set again just before inserting, so entries added before the account had its
        // id still land on it.
        p->SetOperatorID(ID());
        p->Insert();
    }
    guard.Commit();
}

void TUser::DeletePrivileges()
{
    ExecSql(QStringLiteral("DELETE FROM SystemOPPrivilege WHERE cOPOPID = :id"), {{QStringLiteral("id"), ID()}});
}

void TUser::DeleteGroups()
{
    ExecSql(QStringLiteral("DELETE FROM BaseOP_Group WHERE cOGOPID = :id"), {{QStringLiteral("id"), ID()}});
}

TBaseOperator_Group *TUser::AddGroup()
{
    // The new entry shares this record's connection and starts unchanged; the caller fills in the
    // group.
    auto g = NewConnectedObject<TBaseOperator_Group>(Connection());
    g->SetOperatorID(ID());
    g->SetModified(false);
    m_groups.push_back(std::move(g));
    return m_groups.back().get();
}

TSystemOPPrivilege *TUser::AddPrivilege()
{
    auto p = NewConnectedObject<TSystemOPPrivilege>(Connection());
    p->SetOperatorID(ID());
    p->SetModified(false);
    m_privileges.push_back(std::move(p));
    return m_privileges.back().get();
}

TSystemOPPrivilege *TUser::AddGroupPrivilege()
{
    auto p = NewConnectedObject<TSystemOPPrivilege>(Connection());
    p->SetOperatorID(ID());
    p->SetModified(false);
    m_groupPrivileges.push_back(std::move(p));
    return m_groupPrivileges.back().get();
}

int TUser::IndexOfGroup(int groupID) const
{
    // Linear search that returns the first matching index, or -1 when the account is in no such
    // group.
    for (size_t i = 0; i < m_groups.size(); ++i) {
        if (m_groups[i]->GroupID() == groupID)
            return int(i);
    }
    return -1;
}
