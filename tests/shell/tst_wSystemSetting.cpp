// The system settings dialog: the update address gets its trailing "/" and a database without
// the update settings stores nothing; the about box shows the build's version.
#include "Hand.h"
#include "TestSupport.h"
#include "AdminFixture.h"
#include "TestModal.h"
#include "uTqrInifile.h"
#include "wDataServerSetup.h"
#include "uTSystemLog.h"
#include "uTUser.h"
#include "uTvxSystemSettings.h"
#include "wAbout.h"
#include "wSystemSetting.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

class tst_wSystemSetting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void updateSettings_data();
    void updateSettings();
    void missingSettingsStoreNothing();
    void aRefusedSaveKeepsTheDialogAndTheStoredValues();
    void anAltLetterNoControlCarriesStoresNothing_data();
    void anAltLetterNoControlCarriesStoresNothing();
    void aboutShowsTheBuildVersion();
    void localDatabaseLogin_data();
    void localDatabaseLogin();

private:
    QString storedSetting(const QString &name);
    std::unique_ptr<TTestDatabase> db;
    std::unique_ptr<TMessageRecorder> messages;
    const QString config = QStringLiteral("kvs.ini");
};

void tst_wSystemSetting::init()
{
    messages = std::make_unique<TMessageRecorder>();
    db = std::make_unique<TTestDatabase>([] { return std::make_unique<TUser>(); });
}

void tst_wSystemSetting::cleanup()
{
    ShutdownLocalLog();
    db.reset();
    messages.reset();
}

QString tst_wSystemSetting::storedSetting(const QString &name)
{
    return db->scalar(QStringLiteral("SELECT cValue FROM BaseSystemSetting WHERE cName = '%1'").arg(name)).toString();
}

void tst_wSystemSetting::updateSettings_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("infoFile");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("storedUrl");
    QTest::addColumn<QString>("storedFile");
    QTest::newRow("without slash") << "http://update.example/kvs" << "kvs.xml" << "" << "http://update.example/kvs/" << "kvs.xml";
    QTest::newRow("with slash") << "http://update.example/kvs/" << "kvs.xml" << "" << "http://update.example/kvs/" << "kvs.xml";
    QTest::newRow("no address") << "  " << "kvs.xml" << "更新地址没有输入。" << "" << "";
    QTest::newRow("no file") << "http://update.example/kvs" << "" << "信息文件没有输入。" << "" << "";
    // Both are kept in a column of 500 characters: typing stops there, and an address that its
    // "/" would take past it is refused with a word.
    const QString longUrl = QStringLiteral("http://update.example/") + QString(600, QLatin1Char('a'));
    const QString longFile = QString(600, QLatin1Char('f'));
    QTest::newRow("too long") << longUrl.left(499) + QLatin1Char('/') + QStringLiteral("more") << longFile << ""
                              << longUrl.left(499) + QLatin1Char('/') << longFile.left(500);
    QTest::newRow("no room for the slash") << longUrl << "kvs.xml" << "“更新地址”有501个字符，超过了可以保存的500个字符，请缩短后再保存。" << ""
                                           << "";
}

// Would break if a typed address did not get its "/", an empty entry were stored, or a value
// longer than its column were let in and then refused by the database under the column's name.
void tst_wSystemSetting::updateSettings()
{
    QFETCH(QString, url);
    QFETCH(QString, infoFile);
    QFETCH(QString, message);
    QFETCH(QString, storedUrl);
    QFETCH(QString, storedFile);
    TfmSystemSetting form(config);
    form.show();
    QVERIFY(activate(&form));
    QVERIFY(Child<QLineEdit>(&form, "edtURL")->text().isEmpty());
    typeInto(Child<QLineEdit>(&form, "edtURL"), url);
    typeInto(Child<QLineEdit>(&form, "edtInfofile"), infoFile);
    click(Child<QPushButton>(&form, "btnSave"));
    QCOMPARE(form.isVisible(), !message.isEmpty());
    if (!message.isEmpty())
        QCOMPARE(messages->texts().last(), message);
    else
        QVERIFY2(messages->texts().isEmpty(), qPrintable(messages->texts().join(QLatin1Char('\n'))));
    QCOMPARE(storedSetting(QStringLiteral("url")), storedUrl);
    QCOMPARE(storedSetting(QStringLiteral("info_file")), storedFile);
    if (message.isEmpty()) {
        TfmSystemSetting reopened(config);
        QCOMPARE(Child<QLineEdit>(&reopened, "edtURL")->text(), storedUrl);
        QCOMPARE(Child<QLineEdit>(&reopened, "edtInfofile")->text(), storedFile);
    }
}

void tst_wSystemSetting::missingSettingsStoreNothing()
{
    db->exec(QStringLiteral("DELETE FROM BaseSystemSetting WHERE cName IN ('url', 'info_file')"));
    db->engine()->Settings()->Load();
    TfmSystemSetting form(config);
    form.show();
    QVERIFY(activate(&form));
    QVERIFY(Child<QLineEdit>(&form, "edtURL")->text().isEmpty());
    typeInto(Child<QLineEdit>(&form, "edtURL"), QStringLiteral("http://update.example"));
    typeInto(Child<QLineEdit>(&form, "edtInfofile"), QStringLiteral("kvs.xml"));
    click(Child<QPushButton>(&form, "btnSave"));
    QVERIFY(!form.isVisible());
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM BaseSystemSetting WHERE cName IN ('url', 'info_file')")).toInt(), 0);
}

// Would break if the stored values changed, the dialog closed, or an audit line recorded the
// address change the refusal rolled back.
void tst_wSystemSetting::aRefusedSaveKeepsTheDialogAndTheStoredValues()
{
    // The update address is written first and the file name is refused: neither is kept.
    db->exec(QStringLiteral("UPDATE BaseSystemSetting SET cValue = 'http://old.example/' WHERE cName = 'url'"));
    db->exec(QStringLiteral("UPDATE BaseSystemSetting SET cValue = 'old.xml' WHERE cName = 'info_file'"));
    db->engine()->Settings()->Load();
    db->refuseUpdates(QStringLiteral("BaseSystemSetting"), QStringLiteral("NEW.cName = 'info_file'"));
    TfmSystemSetting form(config);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *url = Child<QLineEdit>(&form, "edtURL");
    auto *file = Child<QLineEdit>(&form, "edtInfofile");
    QTest::mouseClick(url, Qt::LeftButton);
    QTest::keyClick(url, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(url, QStringLiteral("http://new.example/kvs"));
    QTest::mouseClick(file, Qt::LeftButton);
    QTest::keyClick(file, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(file, QStringLiteral("new.xml"));
    QTest::mouseClick(Child<QPushButton>(&form, "btnSave"), Qt::LeftButton);

    QVERIFY2(form.isVisible(), "a save the database refused closed the dialog");
    QCOMPARE(messages->sink().entries.size(), 1);
    QCOMPARE(messages->sink().entries.last().kind, TMessageSink::Kind::Warning);
    QCOMPARE(url->text(), QStringLiteral("http://new.example/kvs"));
    QCOMPARE(storedSetting(QStringLiteral("url")), QStringLiteral("http://old.example/"));
    QCOMPARE(storedSetting(QStringLiteral("info_file")), QStringLiteral("old.xml"));
    // No audit line tells of the address change that was rolled back.
    QCOMPARE(db->auditLines(QStringLiteral("系统设置修改 Code(%)")), 0);
    // What the program holds is what the table holds: the next opening shows the stored values.
    QCOMPARE(db->engine()->Settings()->GetText(QStringLiteral("url")), QStringLiteral("http://old.example/"));
    TfmSystemSetting reopened(config);
    QCOMPARE(Child<QLineEdit>(&reopened, "edtURL")->text(), QStringLiteral("http://old.example/"));
    QCOMPARE(Child<QLineEdit>(&reopened, "edtInfofile")->text(), QStringLiteral("old.xml"));
}

void tst_wSystemSetting::anAltLetterNoControlCarriesStoresNothing_data()
{
    QTest::addColumn<int>("key");
    // 返回's and 关闭's letter elsewhere, which this dialog has not; and a letter none carries.
    QTest::newRow("Alt+X") << int(Qt::Key_X);
    QTest::newRow("Alt+U") << int(Qt::Key_U);
}

// Would break if an Alt letter that no control takes typed itself over the selected address, and
// Enter's walk to 保存 then stored it (the address "u/", with its audit line).
void tst_wSystemSetting::anAltLetterNoControlCarriesStoresNothing()
{
    QFETCH(int, key);
    db->exec(QStringLiteral("UPDATE BaseSystemSetting SET cValue = 'http://old.example/' WHERE cName = 'url'"));
    db->exec(QStringLiteral("UPDATE BaseSystemSetting SET cValue = 'old.xml' WHERE cName = 'info_file'"));
    db->engine()->Settings()->Load();
    TfmSystemSetting form(config);
    form.show();
    QVERIFY(activate(&form));
    auto *url = Child<QLineEdit>(&form, "edtURL");
    QTest::mouseClick(url, Qt::LeftButton);
    QTest::keyClick(url, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(url->selectedText(), QStringLiteral("http://old.example/"));
    QTest::keyClick(url, Qt::Key(key), Qt::AltModifier);
    QCOMPARE(url->text(), QStringLiteral("http://old.example/"));
    QCOMPARE(Child<QLineEdit>(&form, "edtInfofile")->text(), QStringLiteral("old.xml"));
    // Enter walks on to 保存 and takes it.
    for (int i = 0; i < 6 && form.isVisible(); ++i)
        press(Qt::Key_Return);
    QVERIFY2(!form.isVisible(), "Enter did not take 保存");
    QCOMPARE(storedSetting(QStringLiteral("url")), QStringLiteral("http://old.example/"));
    QCOMPARE(storedSetting(QStringLiteral("info_file")), QStringLiteral("old.xml"));
    QCOMPARE(db->auditLines(QStringLiteral("系统设置修改 Code(%)")), 0);
}

void tst_wSystemSetting::aboutShowsTheBuildVersion()
{
    TfmAbout about(nullptr, QStringLiteral("市第一人民医院"));
    QCOMPARE(TfmAbout::VersionText(), QStringLiteral("版本:4.0.3.3 RC(20160818)  内部版本号:4.0.3.3"));
    QVERIFY(about.TextPanel()->text().contains(QStringLiteral("市第一人民医院")));
    // The text scrolls up one step per tick and starts again below the frame once it has left.
    const int top = about.TextPanel()->y();
    about.Timer1Timer();
    QCOMPARE(about.TextPanel()->y(), top - 1);
    about.TextPanel()->move(about.TextPanel()->x(), -about.TextPanel()->height());
    about.Timer1Timer();
    QVERIFY(about.TextPanel()->y() > 0);
}

void tst_wSystemSetting::localDatabaseLogin_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<bool>("hasLogin");
    QTest::newRow("a PostgreSQL server") << QStringLiteral("QPSQL") << true;
    // A database file has no login: the fields stay disabled and the stored ones stay.
    QTest::newRow("the embedded database") << QString() << false;
}

// Would break if the local database's login could not be edited where it names a server (the
// user name and password disabled, Tab passing over them), or could be where it names a file.
void tst_wSystemSetting::localDatabaseLogin()
{
    QFETCH(QString, driver);
    QFETCH(bool, hasLogin);
    {
        TLocalDBConnection local(config);
        local.IniFile()->WriteString(QStringLiteral("local_db"), QStringLiteral("driver"), driver);
        local.WriteSettings(QStringLiteral("imports"), QStringLiteral("kvs"), QStringLiteral("old-secret"));
    }
    TfmSystemSetting form(config);
    form.show();
    QVERIFY(activate(&form));
    bool closed = false;
    WhenModal<TfmDataServerSetup>([&](TfmDataServerSetup *d) {
        QVERIFY(activate(d));
        auto *user = child<QLineEdit>(d, "edtUserName");
        auto *password = child<QLineEdit>(d, "edtUserPW");
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(d, "edtDatabaseName"));
        // The server is this computer, shown read only (not as a setting switched off).
        auto *server = child<QLineEdit>(d, "edtServerName");
        QCOMPARE(server->text(), QStringLiteral("本机"));
        QVERIFY(server->isEnabled() && server->isReadOnly());
        QCOMPARE(user->isEnabled(), hasLogin);
        QCOMPARE(password->isEnabled(), hasLogin);
        if (hasLogin) {
            QCOMPARE(press(Qt::Key_Tab), user);
            QCOMPARE(user->text(), QStringLiteral("kvs"));
            QTest::keyClick(user, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(user, QStringLiteral("importer"));
            QCOMPARE(press(Qt::Key_Tab), password);
            QTest::keyClicks(password, QStringLiteral("new-secret"));
        }
        // Enter goes on to 确定 and takes it.
        for (int i = 0; i < 4 && d->isVisible(); ++i)
            press(Qt::Key_Return);
        closed = !d->isVisible();
    });
    // 本地数据库连接设置(&D)...
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
    QVERIFY(WaitForModals());
    QVERIFY2(closed, "Enter did not take 确定");
    const TLocalDBConnection reread(config);
    QCOMPARE(reread.Catalog, QStringLiteral("imports"));
    QCOMPARE(reread.UserName, hasLogin ? QStringLiteral("importer") : QStringLiteral("kvs"));
    QCOMPARE(reread.Password, hasLogin ? QStringLiteral("new-secret") : QStringLiteral("old-secret"));
}

QTEST_MAIN(tst_wSystemSetting)
#include "tst_wSystemSetting.moc"
