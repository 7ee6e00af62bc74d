// The operator's own password change through its dialog, and the administrator's password
// setting: the dialog's refusals and the new password working at the next login.
#include "AdminFixture.h"
#include "Hand.h"
#include "RealMessageBoxes.h"
#include "TestSupport.h"
#include "uTSystemLog.h"
#include "wUserPasswordChange.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class tst_wUserPasswordChange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void okRules_data();
    void okRules();
    void changeThroughTheForm_data();
    void changeThroughTheForm();
    void administratorSetsPassword_data();
    void administratorSetsPassword();
    void refusedPasswordLeadsBackToIt_data();
    void refusedPasswordLeadsBackToIt();

private:
    // Builds a fresh TUser for each check and tries the "dietitian" account, so the answer
    // reflects whatever password is stored at that moment rather than any state held by the test's
    // own user objects.
    bool canLogIn(const QString &password);
    std::unique_ptr<TTestDatabase> db;
    std::unique_ptr<TMessageRecorder> messages;
};

void tst_wUserPasswordChange::init()
{
    messages = std::make_unique<TMessageRecorder>();
    db = std::make_unique<TTestDatabase>([] { return std::make_unique<TUser>(); });
    // Every test starts from this one account with the password "old pw"; the loginWith columns
    // and the "old pw" checks below refer to it.
    AddAccount(*db, QStringLiteral("dietitian"), QStringLiteral("old pw"), QStringLiteral("0001"));
}

void tst_wUserPasswordChange::cleanup()
{
    ShutdownLocalLog();
    db.reset();
    messages.reset();
}

bool tst_wUserPasswordChange::canLogIn(const QString &password)
{
    auto user = db->engine()->NewObject<TUser>();
    return user->CheckLogin(QStringLiteral("dietitian"), password) == TUser::LoginAccepted;
}

void tst_wUserPasswordChange::okRules_data()
{
    QTest::addColumn<bool>("allowEmpty");
    QTest::addColumn<QString>("new1");
    QTest::addColumn<QString>("new2");
    QTest::addColumn<QString>("message");
    // Blanks alone count as empty, yet the "trailing space" row shows the two new texts are
    // compared as typed, so "abc1" and "abc1 " differ.
    QTest::newRow("only spaces") << false << "   " << "   " << "新密码不能为空，请重新输入！";
    QTest::newRow("empty") << false << "" << "" << "新密码不能为空，请重新输入！";
    // With allowEmpty true, two empty fields are accepted and no message is shown.
    QTest::newRow("empty allowed") << true << "" << "" << "";
    QTest::newRow("differ by a trailing space") << false << "abc1" << "abc1 " << "新密码输入不一致，请重新输入！";
    QTest::newRow("alike") << false << "abc1" << "abc1" << "";
}

void tst_wUserPasswordChange::okRules()
{
    QFETCH(bool, allowEmpty);
    QFETCH(QString, new1);
    QFETCH(QString, new2);
    QFETCH(QString, message);
    TfmUserPasswordChange dialog(nullptr, allowEmpty);
    dialog.show();
    Child<QLineEdit>(&dialog, "edNewPassword1")->setText(new1);
    Child<QLineEdit>(&dialog, "edNewPassword2")->setText(new2);
    // A refused OK leaves the dialog open with exactly one message, whose caption is the dialog's
    // own title.
    Child<QPushButton>(&dialog, "btnOK")->click();
    if (message.isEmpty()) {
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(messages->texts().isEmpty());
    } else {
        QVERIFY(dialog.isVisible());
        QCOMPARE(messages->texts(), QStringList{message});
        QCOMPARE(messages->sink().entries.last().caption, dialog.windowTitle());
    }
}

void tst_wUserPasswordChange::changeThroughTheForm_data()
{
    QTest::addColumn<QString>("oldTyped");
    QTest::addColumn<QString>("newTyped");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("loginWith");
    QTest::addColumn<bool>("byEnter");
    QTest::newRow("right old password") << "old pw" << "new pw 2" << true << "new pw 2" << false;
    // Blanks are dropped as at the login: the old password "  old pw " is accepted and the new one
    // is stored as "new pw 2", which then logs in.
    QTest::newRow("blanks around, as at the login") << "  old pw " << " new pw 2  " << true << "new pw 2" << false;
    // The dialog itself still closes as accepted; the wrong old password is caught only by
    // ApplyChange, which returns false with a warning, and "old pw" keeps working.
    QTest::newRow("wrong old password") << "old" << "new pw 2" << false << "old pw" << false;
    QTest::newRow("moved on and confirmed by Enter") << "old pw" << "new pw 2" << true << "new pw 2" << true;
}

void tst_wUserPasswordChange::changeThroughTheForm()
{
    QFETCH(QString, oldTyped);
    QFETCH(QString, newTyped);
    QFETCH(bool, changed);
    QFETCH(QString, loginWith);
    QFETCH(bool, byEnter);
    auto user = db->engine()->NewObject<TUser>();
    // The user object is logged in first because ApplyChange works on it and checks the typed old
    // password against that account.
    QCOMPARE(user->CheckLogin(QStringLiteral("dietitian"), QStringLiteral("old pw")), int(TUser::LoginAccepted));

    // Typed as a hand does: a click into the old password, Tab (or Enter) to each new one, a
    // click on OK (or Enter from the last password to OK, and Enter on it). Enter in a password
    // moves on without submitting the half-filled dialog.
    TfmUserPasswordChange dialog(nullptr, false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto *old = Child<QLineEdit>(&dialog, "edOldPassword");
    QTest::mouseClick(old, Qt::LeftButton);
    QVERIFY(old->hasFocus());
    QTest::keyClicks(old, oldTyped);
    // Each step must land on the next field without raising any message, so neither Tab nor Enter
    // submits the dialog early.
    for (const char *next : {"edNewPassword1", "edNewPassword2"}) {
        QTest::keyClick(QApplication::focusWidget(), byEnter ? Qt::Key_Return : Qt::Key_Tab);
        auto *edit = Child<QLineEdit>(&dialog, next);
        QVERIFY2(edit->hasFocus(), next);
        QVERIFY(messages->texts().isEmpty());
        QTest::keyClicks(edit, newTyped);
    }
    auto *ok = Child<QPushButton>(&dialog, "btnOK");
    if (byEnter) {
        // From the last password, the first Enter only moves to OK with the dialog still open; a
        // second Enter on OK accepts it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), ok);
        QVERIFY(dialog.isVisible());
        QTest::keyClick(ok, Qt::Key_Return);
    } else {
        QTest::mouseClick(ok, Qt::LeftButton);
    }
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The outcome is read from both the return value and the kind of the last message: Information
    // when changed, Warning when refused.
    QCOMPARE(TUserService::ApplyChange(user.get(), dialog), changed);
    QCOMPARE(messages->sink().entries.last().kind, changed ? TMessageSink::Kind::Information : TMessageSink::Kind::Warning);
    QVERIFY(canLogIn(loginWith));
    if (changed)
        QVERIFY(!canLogIn(QStringLiteral("old pw")));
}

void tst_wUserPasswordChange::administratorSetsPassword_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("accountGone");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("loginWith");
    // The kinds are stored as ints because the data column is declared as int.
    const int warning = int(TMessageSink::Kind::Warning), information = int(TMessageSink::Kind::Information);
    QTest::newRow("set") << "reset 1" << "reset 1" << false << "密码设置成功！" << information << "reset 1";
    QTest::newRow("blanks around one of them") << " reset 1" << "reset 1  " << false << "密码设置成功！" << information << "reset 1";
    QTest::newRow("two different texts") << "reset 1" << "reset 2" << false << "密码不一致，请确认后再重试！" << warning << "old pw";
    QTest::newRow("empty") << "  " << "" << false << "新密码不能为空，请重新输入！" << information << "old pw";
    // The account is flagged deleted after the login, so the save fails; loginWith is empty, so no
    // login is tried for this row.
    QTest::newRow("account deleted meanwhile") << "reset 1" << "reset 1" << true << "密码设置失败！" << warning << "";
}

// Would break if the dialog compared untrimmed texts, closed on a failure, or kept the typed
// passwords after the account refused them.
void tst_wUserPasswordChange::administratorSetsPassword()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, accountGone);
    QFETCH(QString, message);
    QFETCH(int, kind);
    QFETCH(QString, loginWith);
    auto user = db->engine()->NewObject<TUser>();
    QCOMPARE(user->CheckLogin(QStringLiteral("dietitian"), QStringLiteral("old pw")), int(TUser::LoginAccepted));
    if (accountGone)
        db->exec(QStringLiteral("UPDATE BaseAuthorization SET cDeleteFlag = 1 WHERE cAccount = 'dietitian'"));
    TfmBaseUpdatePassword dialog;
    dialog.SetUser(user.get());
    dialog.show();
    QVERIFY(activate(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("修改密码"));
    QCOMPARE(Child<QLabel>(&dialog, "lblHeading")->text(), QStringLiteral("更改密码"));
    QCOMPARE(Child<QLabel>(&dialog, "lblNew1")->text(), QStringLiteral("密码"));
    QCOMPARE(Child<QLabel>(&dialog, "lblNew2")->text(), QStringLiteral("确认密码"));
    auto *edit1 = Child<QLineEdit>(&dialog, "edtPasswordFirst");
    auto *edit2 = Child<QLineEdit>(&dialog, "edtPasswordSecond");
    QTest::mouseClick(edit1, Qt::LeftButton);
    QTest::keyClicks(edit1, first);
    // Enter in 密码 moves on to 确认密码, as in every form; it does not submit the first half.
    QTest::keyClick(edit1, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), edit2);
    QCOMPARE(messages->texts(), QStringList());
    QTest::keyClicks(edit2, second);
    QTest::mouseClick(Child<QPushButton>(&dialog, "btnSave"), Qt::LeftButton);

    QCOMPARE(messages->texts(), QStringList{message});
    QCOMPARE(int(messages->sink().entries.last().kind), kind);
    QCOMPARE(messages->sink().entries.last().caption, QStringLiteral("修改密码"));
    // For example, "set" gives Information with "reset 1", so set is true and the dialog must be
    // hidden. "empty" gives Information but "  " trims to nothing, so set is false and the dialog
    // stays open.
    const bool set = kind == int(TMessageSink::Kind::Information) && !first.trimmed().isEmpty();
    QCOMPARE(dialog.isVisible(), !set);
    // A refusal of the account leaves nothing typed behind; a mistyped pair stays for correction.
    QCOMPARE(edit1->text().isEmpty(), accountGone);
    QCOMPARE(edit2->text().isEmpty(), accountGone || second.isEmpty());
    if (!loginWith.isEmpty())
        QVERIFY(canLogIn(loginWith));
}

void tst_wUserPasswordChange::refusedPasswordLeadsBackToIt_data()
{
    QTest::addColumn<bool>("reset"); // the administrator's dialog, else the operator's own
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("typedAgain");
    QTest::addColumn<QString>("message");
    const QString empty = QStringLiteral("新密码不能为空，请重新输入！");
    QTest::newRow("own, blanks") << false << "   " << "   " << empty;
    QTest::newRow("own, nothing") << false << "" << "" << empty;
    QTest::newRow("administrator's, blanks") << true << "  " << "  " << empty;
    QTest::newRow("own, two different texts") << false << "new 1" << "new 2" << QStringLiteral("新密码输入不一致，请重新输入！");
    QTest::newRow("administrator's, two different texts") << true << "reset 1" << "reset 2"
                                                          << QStringLiteral("密码不一致，请确认后再重试！");
}

// The refusal leads to the new password, its text chosen to be typed over: left on the button,
// the next Enter only refused again.
void tst_wUserPasswordChange::refusedPasswordLeadsBackToIt()
{
    QFETCH(bool, reset);
    QFETCH(QString, typed);
    QFETCH(QString, typedAgain);
    QFETCH(QString, message);
    auto user = db->engine()->NewObject<TUser>();
    QCOMPARE(user->CheckLogin(QStringLiteral("dietitian"), QStringLiteral("old pw")), int(TUser::LoginAccepted));
    // Either dialog is held through TBaseForm, so the same clicks, checks and focus tests drive
    // the administrator's form and the operator's own.
    std::unique_ptr<TBaseForm> dialog;
    if (reset) {
        auto form = std::make_unique<TfmBaseUpdatePassword>();
        form->SetUser(user.get());
        dialog = std::move(form);
    } else {
        dialog = std::make_unique<TfmUserPasswordChange>(nullptr, false);
    }
    // While this object lives, the refusal appears as a real message box. enterAnsweringBox
    // presses Enter on the given button, answers that box, and returns the box's text for
    // comparison.
    TRealMessageBoxes boxes;
    dialog->show();
    QVERIFY(activate(dialog.get()));
    auto *first = Child<QLineEdit>(dialog.get(), reset ? "edtPasswordFirst" : "edNewPassword1");
    auto *second = Child<QLineEdit>(dialog.get(), reset ? "edtPasswordSecond" : "edNewPassword2");
    QTest::mouseClick(first, Qt::LeftButton);
    QTest::keyClicks(first, typed);
    // The second field is reached by a click here, not by Tab or Enter, so focus on the first
    // field afterwards can only come from the refusal.
    QTest::mouseClick(second, Qt::LeftButton);
    QTest::keyClicks(second, typedAgain);

    QCOMPARE(enterAnsweringBox(Child<QPushButton>(dialog.get(), reset ? "btnSave" : "btnOK")), message);
    QVERIFY(dialog->isVisible());
    // A result of 0 means the dialog was not accepted; 0 is QDialog::Rejected, the result a dialog
    // has before anything accepts it.
    QCOMPARE(dialog->result(), 0);
    QCOMPARE(QApplication::focusWidget(), first);
    // The whole text is selected, so the next keystrokes replace the refused password instead of
    // adding to it.
    QCOMPARE(first->selectedText(), first->text());
    // The refused attempt changed nothing stored, so the original password still logs in.
    QVERIFY(canLogIn(QStringLiteral("old pw")));
}

QTEST_MAIN(tst_wUserPasswordChange)
#include "tst_wUserPasswordChange.moc"
