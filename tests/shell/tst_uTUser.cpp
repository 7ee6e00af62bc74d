// Operator accounts: the login check, passwords, privileges and account changes, on both engines.
#include "TestSupport.h"
#include "uTBaseAuthorizeGroup.h"
#include "uTBaseAuthorizeManager.h"
#include "uTFirstAdministrator.h"
#include "uTPasswordHash.h"
#include "uTPrivilege.h"
#include "uTSession.h"
#include "uTSystemLog.h"
#include "uTUser.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTest>

// Every test function, and every data row of a data-driven one, gets a fresh database from init
// that cleanup drops, so accounts stored by one row never reach the next.
class tst_uTUser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void loginAnswers_data();
    void loginAnswers();
    void refusedLoginsAreAudited_data();
    void refusedLoginsAreAudited();
    void blankPasswordsAreRefused_data();
    void blankPasswordsAreRefused();
    void noSecretInAnyLog();
    void changedPasswordWithBlanksWorks_data();
    void changedPasswordWithBlanksWorks();
    void resetTouchesOnlyTheLiveAccount();
    void legacyDigestAcceptedOnceAndRehashed();
    void effectivePrivilegeIsOwnOrGroups();
    void privilegeSaveIsAllOrNothing();
    void accountUpdateKeepsNameAndPerson();
    void roleText_data();
    void roleText();
    void firstAdministratorLogsIn();

private:
    // The static_cast holds only because init's factory makes the engine's user a TUser. This is
    // the engine's own user object, so CheckLogin on it changes the login state that later asserts
    // read.
    TUser *engineUser() const { return static_cast<TUser *>(db->engine()->User()); }
    int person(const QString &name);
    std::unique_ptr<TUser> account(const QString &name, const QString &password, int state = 1, bool deleted = false);
    int storedAccount(const QString &name, const QString &password, int state = 1, bool deleted = false);
    QStringList auditLines();
    // Rebuilt in init and released in cleanup before the recorder.
    std::unique_ptr<TTestDatabase> db;
    std::unique_ptr<TMessageRecorder> messages;
};

void tst_uTUser::init()
{
    messages = std::make_unique<TMessageRecorder>();
    db = std::make_unique<TTestDatabase>([] { return std::make_unique<TUser>(); });
}

void tst_uTUser::cleanup()
{
    // The local log lives in the test's folder, which goes with the database.
    ShutdownLocalLog();
    db.reset();
    messages.reset();
}

// Inserts a person row whose code is the first four characters of the name and returns the key
// reported for cID. For example, "人员Admin" gets the code "人员Ad".
int tst_uTUser::person(const QString &name)
{
    TClientDataSet ds(db->connection());
    ds.SetCommandText(QStringLiteral("INSERT INTO BaseLinkMan (cCode, cShow, cType) VALUES (:c, :s, 1)"));
    ds.SetParam(QStringLiteral("c"), name.left(4));
    ds.SetParam(QStringLiteral("s"), name);
    return int(ds.ExecuteInsert(QStringLiteral("cID")));
}

// Stores an account through TUser::Insert itself, so the program's own checks and hashing run on
// the password. Each call also makes a person named 人员 plus the account name. The object is
// returned so tests can later call Update, ResetPassword or SavePrivileges on it.
std::unique_ptr<TUser> tst_uTUser::account(const QString &name, const QString &password, int state, bool deleted)
{
    auto u = db->engine()->NewObject<TUser>();
    u->SetAccount(name);
    u->SetPassword(password);
    u->SetLinkmanID(person(QStringLiteral("人员") + name));
    u->SetEmployeeName(QStringLiteral("人员") + name);
    u->SetState(state);
    // Every account made here has the dietitian role, which loginAnswers expects back from Role.
    u->SetRoleValue(rlDietitian);
    u->SetAccountDeleted(deleted);
    u->Insert();
    return u;
}

// An account as the insert stores it, for the tests of the login check: the row is written
// directly with a hash the program made once per password in this process, so that only the
// check itself runs the slow hash (the insert has tests of its own).
int tst_uTUser::storedAccount(const QString &name, const QString &password, int state, bool deleted)
{
    // Static, so the cache outlives each test's database and serves every row of every test in the
    // process. It is keyed by the untrimmed password, while the hash itself is made from the
    // normalized text.
    static QHash<QString, QString> hashes;
    if (!hashes.contains(password))
        hashes.insert(password, PasswordHash::Hash(PasswordHash::NormalizePassword(password)));
    // The person is made first because the account row needs its key for cLinkmanID.
    const int linkman = person(QStringLiteral("人员") + name);
    TClientDataSet ds(db->connection());
    // A plain INSERT skips Insert's checks, so nothing here refuses a duplicate name or a blank
    // password.
    ds.SetCommandText(QStringLiteral("INSERT INTO BaseAuthorization (cLinkmanID, cAccount, cPassword, cRole, cState, cDeleteFlag) "
                                     "VALUES (:l, :a, :p, :r, :s, :d)"));
    ds.SetParam(QStringLiteral("l"), linkman);
    ds.SetParam(QStringLiteral("a"), name);
    ds.SetParam(QStringLiteral("p"), hashes.value(password));
    ds.SetParam(QStringLiteral("r"), int(rlDietitian));
    ds.SetParam(QStringLiteral("s"), state);
    ds.SetParam(QStringLiteral("d"), deleted);
    return int(ds.ExecuteInsert(QStringLiteral("cID")));
}

// Reads today's audit table in insert order and returns each cOperateMean. An EDataError from the
// query yields an empty list, so a caller's assertion on the contents fails instead of the
// exception.
QStringList tst_uTUser::auditLines()
{
    TSystemLog_database *audit = db->engine()->AuditLog();
    // The table name comes from the current date, so a run that crosses midnight reads the new
    // day's table.
    const QString table = audit->QualifyLogTableName(TSystemLog_database::DayTableName(QDate::currentDate()));
    QStringList out;
    try {
        TClientDataSet ds(db->connection());
        ds.SetCommandText(QStringLiteral("SELECT cOperateMean FROM %1 ORDER BY cID").arg(table));
        ds.Open();
        for (; !ds.Eof(); ds.Next())
            out << ds.FieldByName(QStringLiteral("cOperateMean")).AsString();
    } catch (const EDataError &) {
    }
    return out;
}

void tst_uTUser::loginAnswers_data()
{
    // answer is CheckLogin's return: 1 accepts, 3 is a disabled account given its right password,
    // and 2 is every other refusal. A disabled account with a wrong password answers 2, so 3 is
    // only seen by someone who typed the right password.
    QTest::addColumn<QString>("typedAccount");
    QTest::addColumn<QString>("typedPassword");
    QTest::addColumn<int>("answer");
    QTest::newRow("accepted") << "Admin" << "s3cret 9" << 1;
    // Blanks around both the account and the password are trimmed before the compare.
    QTest::newRow("blanks around both") << "  Admin " << "  s3cret 9  " << 1;
    QTest::newRow("wrong password") << "Admin" << "s3cret" << 2;
    QTest::newRow("empty password") << "Admin" << "" << 2;
    // Names compare in exact letter case, so "admin" does not find "Admin".
    QTest::newRow("account in other letter case") << "admin" << "s3cret 9" << 2;
    // A quote in the typed account must neither break the lookup nor widen it; both of these rows
    // expect a plain 2.
    QTest::newRow("quote inside the account") << "Adm'in" << "s3cret 9" << 2;
    QTest::newRow("injection attempt") << "x' OR '1'='1" << "s3cret 9" << 2;
    QTest::newRow("unknown account") << "nobody" << "s3cret 9" << 2;
    // A soft-deleted account given its right password answers 2, not 3.
    QTest::newRow("soft-deleted account") << "gone" << "g0ne" << 2;
    QTest::newRow("disabled, right password") << "nurse" << "n1" << 3;
    QTest::newRow("disabled, wrong password") << "nurse" << "n2" << 2;
}

// Would break if the filter, the exact-case compare, the delete or state checks were lost.
void tst_uTUser::loginAnswers()
{
    QFETCH(QString, typedAccount);
    QFETCH(QString, typedPassword);
    QFETCH(int, answer);
    // Three accounts: Admin live and enabled, nurse with state 0, and gone with the delete flag
    // set.
    storedAccount(QStringLiteral("Admin"), QStringLiteral("s3cret 9"));
    storedAccount(QStringLiteral("nurse"), QStringLiteral("n1"), 0);
    storedAccount(QStringLiteral("gone"), QStringLiteral("g0ne"), 1, true);

    TUser *user = engineUser();
    QCOMPARE(user->CheckLogin(typedAccount, typedPassword), answer);
    // Only an answer of 1 leaves the user logged in; a disabled account answering 3 does not.
    QCOMPARE(user->LoggedIn(), answer == 1);
    if (answer == 1) {
        QCOMPARE(user->Account(), QStringLiteral("Admin"));
        QCOMPARE(user->EmployeeName(), QStringLiteral("人员Admin"));
        QCOMPARE(user->Role(), int(rlDietitian));
        QVERIFY(user->PersonKey() > 0);
    } else {
        // Any refusal leaves PersonKey at -1.
        QCOMPARE(user->PersonKey(), -1);
    }
}

void tst_uTUser::refusedLoginsAreAudited_data()
{
    QTest::addColumn<QString>("typedAccount");
    QTest::addColumn<QString>("typedPassword");
    QTest::addColumn<QString>("line"); // %1: the disabled account's key
    QTest::newRow("disabled, right password")
        << "nurse" << "n1" << "尝试登录系统 ID(%1)；账号：nurse；人员：人员nurse; 使用禁用账号尝试登录系统。";
    QTest::newRow("wrong password") << "nurse" << "guess-Pw7" << "登录失败；账号：nurse；帐号或密码错误。";
    // The literal is split after \x01 because a hex escape would otherwise swallow the following
    // b. The expected line shows the typed name trimmed, with the control character gone, as
    // "Nobody".
    QTest::newRow("unknown account, as typed") << " No\x01" "body " << "guess-Pw7" << "登录失败；账号：Nobody；帐号或密码错误。";
}

// Would break if guessing left no trace in the audit log, or if the trace held the password.
void tst_uTUser::refusedLoginsAreAudited()
{
    QFETCH(QString, typedAccount);
    QFETCH(QString, typedPassword);
    QFETCH(QString, line);
    // nurse is stored in every row: the disabled row's line names its key, and the wrong-password
    // row needs a known account.
    const int nurse = storedAccount(QStringLiteral("nurse"), QStringLiteral("n1"), 0);
    QVERIFY(engineUser()->CheckLogin(typedAccount, typedPassword) != 1);
    const QString audit = auditLines().join(QLatin1Char('\n'));
    QVERIFY2(audit.contains(line.arg(nurse)), qPrintable(audit));
    // The typed password must appear nowhere in the audit text.
    QVERIFY(!audit.contains(typedPassword));
}

void tst_uTUser::blankPasswordsAreRefused_data()
{
    QTest::addColumn<QString>("blank");
    // QString() is the null string. It must be refused the same as the blank texts below.
    QTest::newRow("empty") << QString();
    QTest::newRow("spaces") << "   ";
    // A full-width space and a tab must count as blank too, so trimming goes beyond ASCII spaces.
    QTest::newRow("full-width space and tab") << QStringLiteral("\u3000\t");
}

// Would break if an account could be given a password that the login check trims to nothing,
// by whichever of the three ways a password is set.
void tst_uTUser::blankPasswordsAreRefused()
{
    QFETCH(QString, blank);
    auto fresh = db->engine()->NewObject<TUser>();
    fresh->SetAccount(QStringLiteral("fresh"));
    fresh->SetPassword(blank);
    fresh->SetLinkmanID(person(QStringLiteral("人员fresh")));
    // Insert with a blank password throws EDataError, and the count that follows shows no row was
    // written.
    QVERIFY_THROWS_EXCEPTION(EDataError, fresh->Insert());
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM BaseAuthorization WHERE cAccount = 'fresh'")).toInt(), 0);

    auto admin = account(QStringLiteral("Admin"), QStringLiteral("old-Pw1"));
    TUser *user = engineUser();
    QCOMPARE(user->CheckLogin(QStringLiteral("Admin"), QStringLiteral("old-Pw1")), 1);
    QString message;
    // ChangePassword reports a refusal through its return value and the message. ResetPassword
    // below throws instead.
    QVERIFY(!user->ChangePassword(QStringLiteral("old-Pw1"), blank, message));
    QCOMPARE(message, QStringLiteral("密码不能为空，请输入密码。"));
    QVERIFY_THROWS_EXCEPTION(EDataError, admin->ResetPassword(QStringLiteral("Admin"), blank));
    // ClearLogin comes first, so the login after it is checked from a logged-out state.
    user->ClearLogin();
    // The old password still logs in, so neither the refused change nor the refused reset wrote
    // anything.
    QCOMPARE(user->CheckLogin(QStringLiteral("Admin"), QStringLiteral("old-Pw1")), 1);
}

// Would break if a password or its hash reached the audit table or the local log file.
void tst_uTUser::noSecretInAnyLog()
{
    auto admin = account(QStringLiteral("Admin"), QStringLiteral("first-Pw1"));
    TUser *user = engineUser();
    QCOMPARE(user->CheckLogin(QStringLiteral("Admin"), QStringLiteral("first-Pw1")), 1);
    QString message;
    QVERIFY(user->ChangePassword(QStringLiteral("first-Pw1"), QStringLiteral("second-Pw2"), message));
    // The hash stored by the change; a slice of it is searched for below.
    const QString afterChange = user->Password();
    QVERIFY(admin->ResetPassword(QStringLiteral("Admin"), QStringLiteral("third-Pw3")));
    // A wrong password after the reset still goes through the refusal path, which writes its own
    // audit line.
    QCOMPARE(user->CheckLogin(QStringLiteral("Admin"), QStringLiteral("wrong-Pw4")), 2);
    QCOMPARE(user->CheckLogin(QStringLiteral("Admin"), QStringLiteral("third-Pw3")), 1);

    // Flushed so the file holds every line written so far before it is read.
    LocalLog().Flush();
    // The file is there once something wrote to it: a database made by migrating, not copied,
    // always did.
    QFile local(LocalLog().FileName());
    // Passes when the file opens or does not exist. readAll on an unopened file gives nothing, so
    // the search then covers only the audit lines.
    QVERIFY(local.open(QIODevice::ReadOnly) || !local.exists());
    const QString everything = auditLines().join(QLatin1Char('\n')) + QString::fromUtf8(local.readAll());
    // The change and the reset must each leave a line naming the account's key, so the search runs
    // over text that does hold the events.
    QVERIFY(everything.contains(QStringLiteral("更改密码 ID(%1)").arg(admin->ID())));
    QVERIFY(everything.contains(QStringLiteral("管理员设置强制设置帐号密码 ID(%1)").arg(admin->ID())));
    // "$argon2" catches any full hash written in that encoded form.
    for (const QString &secret : {QStringLiteral("first-Pw1"), QStringLiteral("second-Pw2"), QStringLiteral("third-Pw3"),
                                  QStringLiteral("wrong-Pw4"), QStringLiteral("$argon2"), afterChange.mid(30, 20)})
        QVERIFY2(!everything.contains(secret), qPrintable(secret));
}

void tst_uTUser::changedPasswordWithBlanksWorks_data()
{
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("typedAtLogin");
    QTest::newRow("blanks around the new password") << "  new pass  " << "new pass";
    QTest::newRow("blanks typed at login") << "new pass" << " new pass ";
}

// Would break if the change stored the untrimmed text while the login check trims.
void tst_uTUser::changedPasswordWithBlanksWorks()
{
    QFETCH(QString, newPassword);
    QFETCH(QString, typedAtLogin);
    account(QStringLiteral("Admin"), QStringLiteral("old"));
    TUser *user = engineUser();
    QCOMPARE(user->CheckLogin(QStringLiteral("Admin"), QStringLiteral("old")), 1);
    QString message;
    QVERIFY(!user->ChangePassword(QStringLiteral("wrong"), newPassword, message));
    QCOMPARE(message, QStringLiteral("原密码错误！"));
    // The old password typed with blanks around it is accepted, because the change trims it the
    // way the login does.
    QVERIFY(user->ChangePassword(QStringLiteral(" old "), newPassword, message));
    QCOMPARE(message, QStringLiteral("密码已成功更该！"));
    user->ClearLogin();
    QCOMPARE(user->CheckLogin(QStringLiteral("Admin"), typedAtLogin), 1);
    // After the change, the old password answers 2.
    QCOMPARE(user->CheckLogin(QStringLiteral("Admin"), QStringLiteral("old")), 2);
}

// Would break if the reset matched by name only and rewrote a soft-deleted namesake.
void tst_uTUser::resetTouchesOnlyTheLiveAccount()
{
    // Two rows share the name dup. The deleted one is made first, and its hash is taken as a
    // baseline.
    auto deleted = account(QStringLiteral("dup"), QStringLiteral("deleted-pw"), 1, true);
    auto live = account(QStringLiteral("dup"), QStringLiteral("live-pw"));
    const QString deletedHash = db->scalar(QStringLiteral("SELECT cPassword FROM BaseAuthorization WHERE cID = %1").arg(deleted->ID())).toString();
    // ResetPassword trims both arguments: " dup " finds dup, and "  fresh  " then logs in as
    // "fresh".
    QVERIFY(live->ResetPassword(QStringLiteral(" dup "), QStringLiteral("  fresh  ")));
    QCOMPARE(db->scalar(QStringLiteral("SELECT cPassword FROM BaseAuthorization WHERE cID = %1").arg(deleted->ID())).toString(), deletedHash);
    QCOMPARE(engineUser()->CheckLogin(QStringLiteral("dup"), QStringLiteral("fresh")), 1);
    // An unknown name makes ResetPassword return false rather than throw.
    QVERIFY(!live->ResetPassword(QStringLiteral("nobody"), QStringLiteral("x")));
}

// Would break if an account imported with the older program's digest were locked out, or if its
// digest stayed in the table after a good login.
void tst_uTUser::legacyDigestAcceptedOnceAndRehashed()
{
    // The placeholder hash is overwritten next with the old-style digest.
    auto u = account(QStringLiteral("old"), QStringLiteral("placeholder"));
    // The older program's digest is MD5 of the password, written as uppercase hex.
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(QByteArrayLiteral("pass123"), QCryptographicHash::Md5).toHex().toUpper());
    db->exec(QStringLiteral("UPDATE BaseAuthorization SET cPassword = '%1' WHERE cID = %2").arg(digest).arg(u->ID()));
    // A wrong password against the digest is refused, and the next read shows the digest
    // untouched.
    QCOMPARE(engineUser()->CheckLogin(QStringLiteral("old"), QStringLiteral("wrong")), 2);
    QCOMPARE(db->scalar(QStringLiteral("SELECT cPassword FROM BaseAuthorization WHERE cID = %1").arg(u->ID())).toString(), digest);
    QCOMPARE(engineUser()->CheckLogin(QStringLiteral("old"), QStringLiteral("pass123")), 1);
    const QString stored = db->scalar(QStringLiteral("SELECT cPassword FROM BaseAuthorization WHERE cID = %1").arg(u->ID())).toString();
    // A good login replaces the digest with a current hash.
    QVERIFY(PasswordHash::IsHash(stored));
    // The rehashed row still accepts the same password.
    QCOMPARE(engineUser()->CheckLogin(QStringLiteral("old"), QStringLiteral("pass123")), 1);
}

// Would break if the group values were not OR-ed across groups, or own and group not combined.
void tst_uTUser::effectivePrivilegeIsOwnOrGroups()
{
    auto u = account(QStringLiteral("dietitian"), QStringLiteral("pw"));
    // Each group is inserted before its privilege and member rows, since both need its key. The
    // member row names the operator by u->ID().
    auto makeGroup = [&](const QString &name, int value) {
        TBaseAuthorizeGroup g;
        g.SetConnection(db->connection());
        g.Connect();
        g.SetGroupName(name);
        g.Insert();
        TSystemGroupPrivilege *p = g.AddPrivilege();
        p->SetModuleID(smPatient);
        p->SetPrivilege(value);
        g.SavePrivileges();
        TBaseOperator_Group *m = g.AddOperator();
        m->SetOperatorID(u->ID());
        m->Insert();
    };
    makeGroup(QStringLiteral("门诊组"), pvAccess);
    makeGroup(QStringLiteral("录入组"), pvAdd);
    // Own privilege pvBrowse, with pvAccess from one group and pvAdd from the other, gives three
    // distinct bits. Each source is then visible in the results.
    TSystemOPPrivilege *own = u->AddPrivilege();
    own->SetModuleID(smPatient);
    own->SetPrivilege(pvBrowse);
    u->SavePrivileges();

    TUser *user = engineUser();
    QCOMPARE(user->CheckLogin(QStringLiteral("dietitian"), QStringLiteral("pw")), 1);
    QCOMPARE(int(user->Groups().size()), 2);
    int value = -99;
    // The third argument chooses the source: 1 gives own OR groups, 2 own only, 3 groups only. For
    // example, source 1 yields pvAccess|pvBrowse|pvAdd.
    user->GetPrivilege(smPatient, value, 1);
    QCOMPARE(value, pvAccess | pvBrowse | pvAdd);
    user->GetPrivilege(smPatient, value, 2);
    QCOMPARE(value, int(pvBrowse));
    user->GetPrivilege(smPatient, value, 3);
    QCOMPARE(value, pvAccess | pvAdd);
    // A module with no rows anywhere gives 0.
    user->GetPrivilege(smRecipe, value, 1);
    QCOMPARE(value, 0);
    value = 42;
    // An unknown source such as 7 leaves value untouched, so 42 stays.
    user->GetPrivilege(smPatient, value, 7);
    QCOMPARE(value, 42);
    user->ClearLogin();
    // After ClearLogin, Privilege answers 0 even for a module that held bits.
    QCOMPARE(user->Privilege(smPatient), 0);
}

// Would break if a failing save left the operator or group with some rows gone.
void tst_uTUser::privilegeSaveIsAllOrNothing()
{
    auto u = account(QStringLiteral("op"), QStringLiteral("pw"));
    TSystemOPPrivilege *p = u->AddPrivilege();
    p->SetModuleID(smRecipe);
    p->SetPrivilege(pvAccess | pvPrint);
    TSystemOPPrivilege *dropped = u->AddPrivilege();
    dropped->SetModuleID(smMenu);
    // A privilege of -1 is not stored, so two entries save as one row.
    dropped->SetPrivilege(-1);
    u->SavePrivileges();
    auto rows = [&] {
        return db->scalar(QStringLiteral("SELECT count(*) FROM SystemOPPrivilege WHERE cOPOPID = %1").arg(u->ID())).toInt();
    };
    QCOMPARE(rows(), 1);

    // The in-memory list is emptied and the same module is added twice. The save must then throw
    // and leave the earlier row with its old value.
    u->Privileges().clear();
    for (int module : {smKnowledge, smKnowledge}) {
        TSystemOPPrivilege *q = u->AddPrivilege();
        q->SetModuleID(module);
        q->SetPrivilege(pvAccess);
    }
    QVERIFY_THROWS_EXCEPTION(EDataError, u->SavePrivileges());
    QCOMPARE(rows(), 1);
    QCOMPARE(db->scalar(QStringLiteral("SELECT cOPPrivilege FROM SystemOPPrivilege WHERE cOPOPID = %1").arg(u->ID())).toInt(),
             pvAccess | pvPrint);

    TBaseAuthorizeGroup g;
    g.SetConnection(db->connection());
    g.Connect();
    g.SetGroupName(QStringLiteral("组"));
    g.Insert();
    // A group privilege of 0 is still stored as a row, as the final count of one shows.
    g.AddPrivilege()->SetModuleID(smTag);
    g.Privileges().back()->SetPrivilege(0);
    g.SavePrivileges();
    // A second smTag entry makes the save throw.
    g.AddPrivilege()->SetModuleID(smTag);
    g.Privileges().back()->SetPrivilege(pvAccess);
    QVERIFY_THROWS_EXCEPTION(EDataError, g.SavePrivileges());
    int value = -1;
    // The stored 0 comes back, not the -1 it started as, so the failed save removed and changed
    // nothing.
    QCOMPARE(g.GetGroupPrivilege(smTag, g.ID(), value), 0);
    QCOMPARE(value, 0);
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM SystemGroupPrivilege WHERE cOGGroupID = %1").arg(g.ID())).toInt(), 1);
}

// Would break if Update dropped the account name or person while reporting success, or let two
// live accounts share a name.
void tst_uTUser::accountUpdateKeepsNameAndPerson()
{
    auto a = account(QStringLiteral("first"), QStringLiteral("pw"));
    account(QStringLiteral("other"), QStringLiteral("pw"));
    // "FIRST" clashes with "first": uniqueness ignores letter case, even though login compares
    // exactly.
    QVERIFY_THROWS_EXCEPTION(EDataError, account(QStringLiteral("FIRST"), QStringLiteral("pw")));

    const int newPerson = person(QStringLiteral("新人员"));
    a->SetAccount(QStringLiteral("renamed"));
    a->SetLinkmanID(newPerson);
    a->SetRemark(QStringLiteral("备注"));
    // Update writes the new name, person and remark together. The fresh Load below checks that
    // each one was stored.
    a->Update();
    auto loaded = db->engine()->NewObject<TUser>();
    loaded->SetID(a->ID());
    loaded->Load();
    QCOMPARE(loaded->Account(), QStringLiteral("renamed"));
    QCOMPARE(loaded->LinkmanID(), newPerson);
    // EmployeeName follows the new person's cShow.
    QCOMPARE(loaded->EmployeeName(), QStringLiteral("新人员"));
    QCOMPARE(loaded->Remark(), QStringLiteral("备注"));
    QCOMPARE(engineUser()->CheckLogin(QStringLiteral("renamed"), QStringLiteral("pw")), 1);

    // "Other" clashes with the live "other" regardless of case.
    loaded->SetAccount(QStringLiteral("Other"));
    QVERIFY_THROWS_EXCEPTION(EDataError, loaded->Update());
    // Update refuses a name containing a quote.
    loaded->SetAccount(QStringLiteral("bad'name"));
    QVERIFY_THROWS_EXCEPTION(EDataError, loaded->Update());

    TBaseAuthorizeManager manager;
    manager.SetConnection(db->connection());
    manager.Connect();
    // After a is soft-deleted, only "other" is live. Both the open data set and GetRecordCount,
    // called after Close, must count 1.
    a->SetAccountDeleted(true);
    a->Update();
    QVERIFY(manager.Authorizes()->OpenAccounts());
    QCOMPARE(manager.Authorizes()->DataSet()->RecordCount(), 1);
    manager.Authorizes()->DataSet()->Close();
    QCOMPARE(manager.Authorizes()->GetRecordCount(), 1);
}

void tst_uTUser::roleText_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("text");
    // A role of 0 gives empty text. Several roles are joined by commas in a fixed order.
    QTest::newRow("none") << 0 << "";
    QTest::newRow("administrator and dietitian") << 36 << "管理员,营养师";
    QTest::newRow("all") << 63 << "管理员,院长,科长,营养师,实习生,访客";
}

void tst_uTUser::roleText()
{
    QFETCH(int, role);
    QFETCH(QString, text);
    TUser u;
    u.SetRoleValue(role);
    QCOMPARE(u.GetRoleText(), text);
}

void tst_uTUser::firstAdministratorLogsIn()
{
    // A fresh database needs its first administrator.
    QVERIFY(FirstAdministrator::IsNeeded(db->connection()));
    // Validate returns non-empty text for each refused input: passwords that trim to blank, and
    // "a" with "b".
    QVERIFY(!FirstAdministrator::Validate(QStringLiteral("root"), QStringLiteral(" "), QStringLiteral(" ")).isEmpty());
    QVERIFY(!FirstAdministrator::Validate(QStringLiteral("root"), QStringLiteral("a"), QStringLiteral("b")).isEmpty());
    // Create trims the name and the password; the login below with "root" and "Strong-1" shows it.
    FirstAdministrator::Create(db->connection(), QStringLiteral(" root "), QStringLiteral(" Strong-1 "));
    QVERIFY(!FirstAdministrator::IsNeeded(db->connection()));
    TUser *user = engineUser();
    QCOMPARE(user->CheckLogin(QStringLiteral("root"), QStringLiteral("Strong-1")), 1);
    // The first administrator holds every role and every privilege bit in each module from
    // kFirstModule through kLastModule.
    QCOMPARE(user->Role(), int(kAllRoles));
    for (int module = kFirstModule; module <= kLastModule; ++module)
        QCOMPARE(user->Privilege(module), int(kAllPrivileges));
    // Once an administrator exists, a second Create throws.
    QVERIFY_THROWS_EXCEPTION(EDataError, FirstAdministrator::Create(db->connection(), QStringLiteral("second"), QStringLiteral("pw")));
}

QTEST_GUILESS_MAIN(tst_uTUser)
#include "tst_uTUser.moc"
