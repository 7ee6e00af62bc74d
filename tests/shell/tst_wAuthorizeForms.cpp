// The group property form, the two pickers and the account form: memberships written at
// once and never twice, the last member kept, the checks before an account is saved, and a
// failed save that reports without the password's digest.
#include "AdminFixture.h"
#include "Hand.h"
#include "TestSupport.h"
#include "uTSystemLog.h"
#include "wAuthorizeForms.h"

#include <QFile>
#include <QListWidget>
#include <QTabWidget>
#include <QScopeGuard>
#include <QTest>

class tst_wAuthorizeForms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void groupMembers();
    void pickerListsLiveAccounts();
    void newAccountChecks_data();
    void newAccountChecks();
    void refusalLeadsToItsField_data();
    void refusalLeadsToItsField();
    void existingAccount();
    void enterFromTheGroupsKeepsTheMembership();
    void failedSaveLeavesNoDigestBehind();

private:
    std::unique_ptr<TTestDatabase> db;
    std::unique_ptr<TMessageRecorder> messages;
    int admin = -1, nurse = -1;
};

void tst_wAuthorizeForms::init()
{
    messages = std::make_unique<TMessageRecorder>();
    db = std::make_unique<TTestDatabase>([] { return std::make_unique<TUser>(); });
    admin = AddAccount(*db, QStringLiteral("admin"), QStringLiteral("pw1"), QStringLiteral("0001"));
    nurse = AddAccount(*db, QStringLiteral("nurse"), QStringLiteral("pw2"), QStringLiteral("0002"));
}

void tst_wAuthorizeForms::cleanup()
{
    ShutdownLocalLog();
    db.reset();
    messages.reset();
}

// Walks one group through its whole life: refused without a name, stored with a trimmed name, then
// members added twice and deletions tried, all on one group object shared by two forms.
void tst_wAuthorizeForms::groupMembers()
{
    auto group = db->engine()->NewObject<TBaseAuthorizeGroup>();
    // An ID of -1 marks the group as not yet stored, and the form keeps both member buttons
    // disabled until a save gives it a real key.
    group->SetID(-1);
    TfmAuthorizeGroupProperty form;
    form.SetGroup(group.get());
    // A new group gets members only once it is stored.
    QVERIFY(!Child<QPushButton>(&form, "btnAdd")->isEnabled());
    QVERIFY(!Child<QPushButton>(&form, "btnDelete")->isEnabled());
    // With the name field empty, OK only reports; the next message check expects the request for a
    // group name.
    Child<QPushButton>(&form, "btnOK")->click();
    QCOMPARE(messages->texts().last(), QStringLiteral("权限组名称没填写，请填写权限组名称"));
    // The blanks around the name are typed on purpose: the stored name compared below has none, so
    // the form trims before saving.
    Child<QLineEdit>(&form, "edtAGName")->setText(QStringLiteral(" 营养师组 "));
    Child<QPushButton>(&form, "btnOK")->click();
    QCOMPARE(messages->texts().last(), QStringLiteral("权限组保存成功！"));
    // The save writes the new key back into the same object, which is why the second form below,
    // given the same pointer, sees a stored group.
    QVERIFY(group->ID() > 0);
    QCOMPARE(db->scalar(QStringLiteral("SELECT cAGName FROM BaseAuthorizeGroup WHERE cAGID = %1").arg(group->ID())).toString(),
             QStringLiteral("营养师组"));

    // A fresh form on the now-stored group enables adding members, unlike the first form before
    // its save.
    TfmAuthorizeGroupProperty again;
    again.SetGroup(group.get());
    QVERIFY(Child<QPushButton>(&again, "btnAdd")->isEnabled());
    // The same operator picked twice, and one who already is a member, are added once.
    AdminForms::TMembershipList picked;
    // The list holds nurse twice, and it is added twice below: four requests for one operator must
    // end in a single row in both the list and the table.
    for (int id : {nurse, nurse}) {
        picked.push_back(std::make_unique<TBaseOperator_Group>());
        picked.back()->SetOperatorID(id);
    }
    again.AddOperators(picked);
    again.AddOperators(picked);
    QCOMPARE(Child<QListWidget>(&again, "lvOperator")->count(), 1);
    QCOMPARE(Child<QListWidget>(&again, "lvOperator")->item(0)->text(), QStringLiteral("员工nurse(nurse)"));
    // The membership count is read straight from the table without pressing OK, so AddOperators
    // writes each new row at once.
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM BaseOP_Group WHERE cOGGroupID = %1").arg(group->ID())).toInt(), 1);

    // The last member stays.
    Child<QListWidget>(&again, "lvOperator")->setCurrentRow(0);
    again.btnDeleteClick();
    QCOMPARE(messages->texts().last(), QStringLiteral("为了系统管理需要，管理员组必须保留一位操作员。"));
    QCOMPARE(Child<QListWidget>(&again, "lvOperator")->count(), 1);

    // Only the first entry becomes admin; the second is still nurse, who is already a member. So
    // one row is added, giving two members, and deleting row 0 then leaves one.
    picked.front()->SetOperatorID(admin);
    again.AddOperators(picked);
    Child<QListWidget>(&again, "lvOperator")->setCurrentRow(0);
    again.btnDeleteClick();
    QCOMPARE(Child<QListWidget>(&again, "lvOperator")->count(), 1);
    // The stored member left is admin, so row 0 held nurse, and the deletion was written to the
    // table at once as well.
    QCOMPARE(db->scalar(QStringLiteral("SELECT cOGOPID FROM BaseOP_Group WHERE cOGGroupID = %1").arg(group->ID())).toInt(), admin);
}

// Sets nurse's delete flag directly in the table, so the picker must list admin alone.
void tst_wAuthorizeForms::pickerListsLiveAccounts()
{
    db->exec(QStringLiteral("UPDATE BaseAuthorization SET cDeleteFlag = 1 WHERE cID = %1").arg(nurse));
    TfmGroupAddOperator picker;
    QCOMPARE(Child<QListWidget>(&picker, "lvOperator")->count(), 1);
    Child<QListWidget>(&picker, "lvOperator")->setCurrentRow(0);
    // Adding the same row twice yields two entries in Collect: the picker keeps duplicates, and it
    // is AddOperators in the group form that drops them.
    picker.btnAddClick();
    picker.btnAddClick();
    AdminForms::TMembershipList chosen;
    picker.Collect(chosen);
    QCOMPARE(int(chosen.size()), 2);
    QCOMPARE(chosen.front()->OperatorID(), admin);
    // The collected entry carries the account name as well as the ID.
    QCOMPARE(chosen.front()->OperatorName(), QStringLiteral("admin"));
}

// Each row names the last message expected; a row counts as saved exactly when that message is the
// success text. The passwords-differ row uses a real employee, and the no-employee row uses
// matching passwords, so each check is met on its own.
void tst_wAuthorizeForms::newAccountChecks_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("password1");
    QTest::addColumn<QString>("password2");
    QTest::addColumn<QString>("message");
    QTest::newRow("passwords differ") << "0009" << "abc" << "abd" << "密码不一致，请确认密码！";
    QTest::newRow("no employee") << "9999" << "abc" << "abc" << "没有选择一位员工，请选择一位员工后重试！";
    // " abc " against "abc" is accepted because blanks are trimmed before the comparison. The
    // later login with "abc" succeeds for the same reason.
    QTest::newRow("saved, blanks trimmed as at the login") << "0009" << " abc " << "abc" << "操作员保存成功！";
    // Three blanks trim to an empty password, which is refused even though both fields match.
    QTest::newRow("blank password") << "0009" << "   " << "   " << "密码不能为空，请输入密码。";
}

void tst_wAuthorizeForms::newAccountChecks()
{
    QFETCH(QString, code);
    QFETCH(QString, password1);
    QFETCH(QString, password2);
    QFETCH(QString, message);
    // Only code 0009 exists as a person, so the 9999 row finds no employee when FindEmployee looks
    // the code up.
    AddPerson(*db, QStringLiteral("0009"), QStringLiteral("王营养"));
    auto user = db->engine()->NewObject<TUser>();
    // A new account (ID -1) gets the untitled window title and a visible password group;
    // existingAccount checks the opposite for a stored one.
    user->SetID(-1);
    TfmBaseAuthorize form;
    form.SetUser(user.get());
    QCOMPARE(form.windowTitle(), QStringLiteral("未命名-员工权限"));
    QVERIFY(!Child<QGroupBox>(&form, "grpPassword")->isHidden());
    Child<QLineEdit>(&form, "edtEmployeeCode")->setText(code);
    form.FindEmployee();
    // The account is typed with blanks, and the login below uses "wang", so the account name is
    // trimmed on save.
    Child<QLineEdit>(&form, "edtAccount")->setText(QStringLiteral(" wang "));
    Child<QLineEdit>(&form, "edtPasswordFirst")->setText(password1);
    Child<QLineEdit>(&form, "edtPasswordSecond")->setText(password2);
    // Checking the third entry of chLstInfor is what the saved account's role is compared against
    // below (rlDietitian).
    Child<QListWidget>(&form, "chLstInfor")->item(2)->setCheckState(Qt::Checked);
    QString text;
    const bool saved = form.SaveRecord(text) == 0;
    QCOMPARE(messages->texts().last(), message);
    QCOMPARE(saved, message == QStringLiteral("操作员保存成功！"));
    auto login = db->engine()->NewObject<TUser>();
    // This login check also covers the refused rows: a refusal must leave no account that accepts
    // wang with abc.
    QCOMPARE(login->CheckLogin(QStringLiteral("wang"), QStringLiteral("abc")) == TUser::LoginAccepted, saved);
    if (saved) {
        QCOMPARE(login->Role(), int(rlDietitian));
        QCOMPARE(login->EmployeeName(), QStringLiteral("王营养"));
    }
}

void tst_wAuthorizeForms::refusalLeadsToItsField_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("password2");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");
    QTest::newRow("passwords differ") << "0009" << "abd" << "密码不一致，请确认密码！" << "edtPasswordFirst";
    QTest::newRow("no employee") << "9999" << "abc" << "没有选择一位员工，请选择一位员工后重试！" << "edtEmployeeCode";
}

// Would break if a refusal of the account form left the focus on 保存, where the next Enter only
// refused again, instead of in the field it names; what is typed there next replaces its text.
void tst_wAuthorizeForms::refusalLeadsToItsField()
{
    QFETCH(QString, code);
    QFETCH(QString, password2);
    QFETCH(QString, message);
    QFETCH(QString, field);
    AddPerson(*db, QStringLiteral("0009"), QStringLiteral("王营养"));
    auto user = db->engine()->NewObject<TUser>();
    user->SetID(-1);
    // The scope guard is declared after form, so it is destroyed first and reject runs while the
    // form still exists.
    TfmBaseAuthorize form;
    // Closed before it goes, as its window closes in use: the code field's leaving reads it.
    const auto closeFirst = qScopeGuard([&form] { form.reject(); });
    form.SetUser(user.get());
    // The form is shown and activated because the focus checks below read
    // QApplication::focusWidget, which follows only the active window.
    form.show();
    QVERIFY(activate(&form));
    auto *employee = child<QLineEdit>(&form, "edtEmployeeCode");
    typeInto(employee, code);
    QVERIFY(tabTo(child<QLineEdit>(&form, "edtAccount")));
    typeKeys(QApplication::focusWidget(), QStringLiteral("wang"));
    QVERIFY(tabTo(child<QLineEdit>(&form, "edtPasswordFirst")));
    typeKeys(QApplication::focusWidget(), QStringLiteral("abc"));
    QVERIFY(tabTo(child<QLineEdit>(&form, "edtPasswordSecond")));
    typeKeys(QApplication::focusWidget(), password2);
    QVERIFY(tabTo(child<QPushButton>(&form, "btnSave")));
    // Return on the focused save button starts the save, as a user at the keyboard would.
    press(Qt::Key_Return);
    // The whole message list is compared: exactly one refusal, and no success or second message.
    QCOMPARE(messages->texts(), QStringList{message});
    QVERIFY(form.isVisible());
    // The focus lands on the field the refusal names: the first password when the passwords
    // differ, the employee code when no employee was found.
    QCOMPARE(QApplication::focusWidget()->objectName(), field);
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM BaseAuthorization WHERE cAccount = 'wang'")).toInt(), 0);
    // Typed over: the code of the employee, or the first password again.
    typeKeys(QApplication::focusWidget(), field == QLatin1String("edtEmployeeCode") ? QStringLiteral("0009") : password2);
    // If the old text had stayed, the code field would read "99990009" here instead of "0009".
    QCOMPARE(qobject_cast<QLineEdit *>(QApplication::focusWidget())->text(),
             field == QLatin1String("edtEmployeeCode") ? QStringLiteral("0009") : password2);
}

void tst_wAuthorizeForms::existingAccount()
{
    // The group is added after the accounts and joined through the form, so nurse starts with no
    // membership.
    const int group = AddGroup(*db, QStringLiteral("护士组"));
    auto user = db->engine()->NewObject<TUser>();
    user->SetID(nurse);
    user->Load();
    TfmBaseAuthorize form;
    form.SetUser(user.get());
    QCOMPARE(form.windowTitle(), QStringLiteral("员工nurse-员工权限"));
    // For a stored account the password group is hidden, and the group button is enabled at once.
    QVERIFY(Child<QGroupBox>(&form, "grpPassword")->isHidden());
    QVERIFY(Child<QPushButton>(&form, "btnAddGroup")->isEnabled());
    AdminForms::TMembershipList picked;
    picked.push_back(std::make_unique<TBaseOperator_Group>());
    picked.back()->SetGroupID(group);
    // Added twice from the same list, the group still gives one list row and one stored
    // membership.
    form.AddGroups(picked);
    form.AddGroups(picked);
    QCOMPARE(Child<QListWidget>(&form, "lvGroup")->count(), 1);
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM BaseOP_Group WHERE cOGOPID = %1").arg(nurse)).toInt(), 1);
    Child<QListWidget>(&form, "lvGroup")->setCurrentRow(0);
    // Unlike the group form's only member, the account's only group can be removed, and the stored
    // count drops to 0 right away.
    form.btnDeleteGroupClick();
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM BaseOP_Group WHERE cOGOPID = %1").arg(nurse)).toInt(), 0);

    // Saving an existing account keeps its password.
    Child<QLineEdit>(&form, "edtRemark")->setText(QStringLiteral("夜班"));
    QString text;
    // SaveRecord returns 0 on success; the login with the old password afterwards shows that
    // saving without the password group leaves the password as it was.
    QCOMPARE(form.SaveRecord(text), 0);
    auto login = db->engine()->NewObject<TUser>();
    QCOMPARE(login->CheckLogin(QStringLiteral("nurse"), QStringLiteral("pw2")), int(TUser::LoginAccepted));
    QCOMPARE(login->Remark(), QStringLiteral("夜班"));
}

// Would break if Enter's move-on from the account's group list stopped on 删除 beside it, where
// the next Enter took the operator out of the group at once.
void tst_wAuthorizeForms::enterFromTheGroupsKeepsTheMembership()
{
    const int group = AddGroup(*db, QStringLiteral("护士组"));
    // The membership is stored before the form opens, so the list shows it when the 隶属 tab is
    // brought forward.
    Join(*db, nurse, group);
    auto user = db->engine()->NewObject<TUser>();
    user->SetID(nurse);
    user->Load();
    TfmBaseAuthorize form;
    const auto closeFirst = qScopeGuard([&form] { form.reject(); });
    form.SetUser(user.get());
    form.show();
    QVERIFY(activate(&form));
    auto *groups = child<QListWidget>(&form, "lvGroup");
    QVERIFY(clickTab(child<QTabWidget>(&form, "pcAccount"), QStringLiteral("隶属")));
    QCOMPARE(groups->count(), 1);
    // Clicking the item puts the focus on the list itself, which is where the Enter presses start.
    QTest::mouseClick(groups->viewport(), Qt::LeftButton, {}, groups->visualItemRect(groups->item(0)).center());
    QCOMPARE(QApplication::focusWidget(), groups);
    // At most three presses, stopping early if the form closes, since a press that reaches a
    // default button may end the dialog.
    for (int i = 0; i < 3 && form.isVisible(); ++i)
        press(Qt::Key_Return);
    QVERIFY(!messages->texts().contains(QStringLiteral("为了系统管理需要，管理员组必须保留一位操作员。")));
    // The stored membership must survive every press, and the keep-one-operator refusal must not
    // appear either.
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM BaseOP_Group WHERE cOGOPID = %1").arg(nurse)).toInt(), 1);
}

// Would break if the database's echo of the refused row (PostgreSQL's "Failing row contains",
// with the password digest) reached the message, its details or the local log.
void tst_wAuthorizeForms::failedSaveLeavesNoDigestBehind()
{
    // The local log handler is installed first, so the failure below is written to the file read
    // afterwards; cleanup shuts it down.
    InstallLocalLogHandler();
    // Both backends refuse only the row whose remark is refuse-me: PostgreSQL through a CHECK
    // constraint, the other backend through a trigger that aborts the insert.
    if (db->isPostgres())
        db->exec(QStringLiteral("ALTER TABLE BaseAuthorization ADD CONSTRAINT refuse_remark CHECK (cRemark <> 'refuse-me')"));
    else
        db->exec(QStringLiteral("CREATE TRIGGER refuse_remark BEFORE INSERT ON BaseAuthorization WHEN NEW.cRemark = 'refuse-me' "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    AddPerson(*db, QStringLiteral("0009"), QStringLiteral("王营养"));
    auto user = db->engine()->NewObject<TUser>();
    user->SetID(-1);
    TfmBaseAuthorize form;
    form.SetUser(user.get());
    Child<QLineEdit>(&form, "edtEmployeeCode")->setText(QStringLiteral("0009"));
    form.FindEmployee();
    Child<QLineEdit>(&form, "edtAccount")->setText(QStringLiteral("wang"));
    Child<QLineEdit>(&form, "edtPasswordFirst")->setText(QStringLiteral("Secret-Pw-77"));
    Child<QLineEdit>(&form, "edtPasswordSecond")->setText(QStringLiteral("Secret-Pw-77"));
    Child<QLineEdit>(&form, "edtRemark")->setText(QStringLiteral("refuse-me"));
    QString text;
    // A refused insert makes SaveRecord return -1 rather than 0.
    QCOMPARE(form.SaveRecord(text), -1);
    const auto &shown = messages->sink().entries.last();
    // The text shown is the fixed prefix plus the generic category text, so nothing from the
    // database's own message is in it.
    QCOMPARE(shown.text, QStringLiteral("保存操作员失败：") + EDataError::CategoryText(EDataError::Category::Other));
    // The details still name the statement, so the check below is not passed merely by details
    // that are empty.
    QVERIFY(shown.details.contains(QStringLiteral("INSERT INTO BaseAuthorization")));
    // Flushing first puts any buffered entries on disk before the file is read.
    LocalLog().Flush();
    QFile log(LocalLog().FileName());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    // The log must hold the failure, so the secret search below scans a log that did record this
    // save.
    QVERIFY(logged.contains(QStringLiteral("保存操作员失败")));
    const QString everything = shown.text + shown.details + logged;
    // The password itself, strings that would appear in an encoded Argon2 digest, and the refused
    // remark must all be absent from the text, the details and the log together.
    for (const QString &secret : {QStringLiteral("argon2"), QStringLiteral("m=65536"), QStringLiteral("Secret-Pw-77"),
                                  QStringLiteral("refuse-me")})
        QVERIFY2(!everything.contains(secret), qPrintable(secret + QLatin1Char('\n') + everything));
}

QTEST_MAIN(tst_wAuthorizeForms)
#include "tst_wAuthorizeForms.moc"
