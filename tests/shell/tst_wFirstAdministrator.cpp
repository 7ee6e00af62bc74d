// The first administrator's window as the installer uses it on an empty database: the account and
// both passwords typed and moved through by Tab, a refusal shown in the window that keeps what was
// typed, Enter for OK, and an account that then logs in.
#include "Hand.h"
#include "TestModal.h"
#include "TestSupport.h"
#include "uTAppPaths.h"
#include "uTUser.h"
#include "uTqrInifile.h"
#include "wDataServerSetup.h"
#include "wFirstAdministrator.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

class tst_wFirstAdministrator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void typedIn_data();
    void typedIn();
    void refusalLeadsToItsField_data();
    void refusalLeadsToItsField();
    void serverChosenInstead();

private:
    std::unique_ptr<TTestDatabase> db;
    std::unique_ptr<TMessageRecorder> messages;
};

void tst_wFirstAdministrator::init()
{
    messages = std::make_unique<TMessageRecorder>();
    db = std::make_unique<TTestDatabase>([] { return std::make_unique<TUser>(); });
}

void tst_wFirstAdministrator::cleanup()
{
    VerifyModalsAnswered();
    db.reset();
    messages.reset();
}

void tst_wFirstAdministrator::typedIn_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("refusal"); // empty: the account is made at once
    QTest::newRow("made") << QStringLiteral("admin") << QStringLiteral("pw 1") << QString();
    QTest::newRow("passwords differ") << QStringLiteral("admin") << QStringLiteral("pw 2") << QStringLiteral("两次输入的密码不一致，请重新输入。");
    QTest::newRow("no account") << QString() << QStringLiteral("pw 1") << QString();
}

// Would break if a field could not be reached by Tab from the one before, Enter did not press OK,
// a refusal closed the window or dropped what was typed or still showed once the account was
// made, or the account made could not log in.
void tst_wFirstAdministrator::typedIn()
{
    QFETCH(QString, account);
    QFETCH(QString, confirmation);
    QFETCH(QString, refusal);
    TfmFirstAdministrator form(db->connection());
    form.show();
    QVERIFY(activate(&form));
    auto *accountEdit = child<QLineEdit>(&form, "edtAccount");
    auto *status = child<QLabel>(&form, "lblStatus");
    QCOMPARE(QApplication::focusWidget(), accountEdit);
    QTest::keyClicks(accountEdit, account);
    QTest::keyClick(accountEdit, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&form, "edtPassword"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("pw 1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&form, "edtPassword2"));
    QTest::keyClicks(QApplication::focusWidget(), confirmation);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    if (account.isEmpty() || !refusal.isEmpty()) {
        QVERIFY(form.isVisible());
        QVERIFY(!status->text().isEmpty());
        if (!refusal.isEmpty())
            QCOMPARE(status->text(), refusal);
        // The refusal is read in full in the window.
        QVERIFY(status->wordWrap() || status->fontMetrics().horizontalAdvance(status->text()) <= status->width());
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM BaseAuthorization")).toInt(), 0);
        QCOMPARE(child<QLineEdit>(&form, "edtPassword")->text(), QStringLiteral("pw 1"));
        // Mended by hand: the account clicked into, the confirmation retyped, OK clicked.
        if (account.isEmpty())
            typeInto(accountEdit, QStringLiteral("admin"));
        auto *again = child<QLineEdit>(&form, "edtPassword2");
        click(again);
        QTest::keyClick(again, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(again, QStringLiteral("pw 1"));
        click(child<QPushButton>(&form, "btnOk"));
    }
    QVERIFY(!form.isVisible());
    // The refusal of the first try does not stand beside the account made.
    QCOMPARE(status->text(), QString());
    QCOMPARE(form.CreatedAccount(), QStringLiteral("admin"));
    QCOMPARE(messages->texts(), QStringList{QStringLiteral("系统管理员“admin”已创建，请用它登录。")});
    auto user = db->engine()->NewObject<TUser>();
    QCOMPARE(int(user->CheckLogin(QStringLiteral("admin"), QStringLiteral("pw 1"))), int(TUser::LoginAccepted));
}

void tst_wFirstAdministrator::refusalLeadsToItsField_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password"); // empty: Enter in the account
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("field");
    QTest::newRow("Enter in the account") << QStringLiteral("admin") << QString() << QString() << QStringLiteral("edtPassword");
    QTest::newRow("no account") << QString() << QStringLiteral("pw 1") << QStringLiteral("pw 1") << QStringLiteral("edtAccount");
    QTest::newRow("passwords differ") << QStringLiteral("admin") << QStringLiteral("pw 1") << QStringLiteral("pw 2")
                                      << QStringLiteral("edtPassword2");
}

// Would break if a refusal left the focus where Enter was pressed: after Enter in the account,
// "密码不能为空" came and the password typed next went into the account field in clear text.
void tst_wFirstAdministrator::refusalLeadsToItsField()
{
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QString, field);
    TfmFirstAdministrator form(db->connection());
    form.show();
    QVERIFY(activate(&form));
    auto *accountEdit = child<QLineEdit>(&form, "edtAccount");
    QTest::keyClicks(accountEdit, account);
    if (!password.isEmpty()) {
        QVERIFY(tabAndType(child<QLineEdit>(&form, "edtPassword"), password));
        QVERIFY(tabAndType(child<QLineEdit>(&form, "edtPassword2"), confirmation));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(form.isVisible());
    QVERIFY(!child<QLabel>(&form, "lblStatus")->text().isEmpty());
    QCOMPARE(QApplication::focusWidget()->objectName(), field);
    // What is typed next replaces what the field held.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("pw 3"));
    QCOMPARE(child<QLineEdit>(&form, qPrintable(field))->text(), QStringLiteral("pw 3"));
    QCOMPARE(accountEdit->text(), field == QLatin1String("edtAccount") ? QStringLiteral("pw 3") : account);
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM BaseAuthorization")).toInt(), 0);
}

// Would break if the window a new workstation opens on (the embedded database has no account yet,
// and no kvs.cfg names a server) offered no way to the connection settings: the route to a server
// through 数据库连接设置 could not be taken, and the account would be made in the wrong database.
void tst_wFirstAdministrator::serverChosenInstead()
{
    TfmFirstAdministrator form(db->connection());
    form.show();
    QVERIFY(activate(&form));
    WhenModal<TfmDataServerSetup>([](TfmDataServerSetup *setup) {
        QVERIFY(activate(setup));
        click(child<QRadioButton>(setup, "rbPostgres"));
        typeOver(child<QLineEdit>(setup, "edtServerName"), QStringLiteral("192.168.1.10"));
        typeOver(child<QLineEdit>(setup, "edtDatabaseName"), QStringLiteral("kvs"));
        typeOver(child<QLineEdit>(setup, "edtUserName"), QStringLiteral("kvs"));
        click(child<QPushButton>(setup, "btnOK"));
        if (setup->isVisible()) {
            setup->reject();
            QFAIL("the settings were not taken");
        }
    });
    // Reached by Tab after the window's own buttons.
    QVERIFY(tabTo(child<QPushButton>(&form, "btnSetup")));
    press(Qt::Key_Space);
    QVERIFY(VerifyModalsAnswered());
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QVERIFY2(messages->texts().value(0).contains(QStringLiteral("重启")), qPrintable(messages->texts().join(u'|')));
    const TqrInifile config(TAppPaths::ConfigFile());
    QCOMPARE(config.ReadString(QStringLiteral("db"), QStringLiteral("driver")), QStringLiteral("QPSQL"));
    QCOMPARE(config.ReadString(QStringLiteral("db"), QStringLiteral("host")), QStringLiteral("192.168.1.10"));
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM BaseAuthorization")).toInt(), 0);
}

QTEST_MAIN(tst_wFirstAdministrator)
#include "tst_wFirstAdministrator.moc"
