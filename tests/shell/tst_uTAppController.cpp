// The application state machine with the local service: start, login, home, module windows,
// logout, the idle logout on a fake clock, and the local service's files and documents.
#include "TestSupport.h"
#include "uTAppController.h"
#include "uTAppPaths.h"
#include "uTEngine.h"
#include "uTFirstAdministrator.h"
#include "uTLocalService.h"
#include "uTShellWindows.h"
#include "uTSystemLog.h"
#include "uTSystemUtilities.h"
#include "uTUser.h"
#include "uTVersionService.h"
#include "uTqrInifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace {

//! Records what the controller asks of the windows. A module window is modal: while it is "open"
//! the test may run something (an idle tick, a logout); when it closes, by itself or through
//! CloseAllEmbeddedForms, it returns the controller to the home state as the real one does.
class TFakeWindows : public TShellWindows
{
public:
    // Window requests in the order the controller makes them; transitions() clears this after the
    // setup steps, so only the event's requests are compared.
    QStringList calls;
    // One step to run while the next module window is "open"; module() takes it and clears it, so
    // it runs at most once.
    std::function<void()> whileModal;
    // Every path the local service passed on to be opened; openDocumentOnlyPlainFiles() checks
    // that only the plain file reaches here.
    QStringList opened;

    // An empty message is recorded as just "login:", which is what the plain start and logout rows
    // expect.
    void ShowLoginWindow(const QString &message) override { calls << QStringLiteral("login:") + message; }
    void ShowHomeWindow() override { calls << QStringLiteral("home"); }
    void CloseHomeWindow() override { calls << QStringLiteral("closeHome"); }
    // Records the request first, then closes any open module window, which sends the controller to
    // the home state as a real module's close would.
    void CloseAllEmbeddedForms() override
    {
        calls << QStringLiteral("closeAll");
        closeModule();
    }
    int ShowMedicalPatientForm(TDataObjectRoot *) override { return module(QStringLiteral("patient")); }
    int ShowRecipeModule() override { return module(QStringLiteral("recipe")); }
    int ShowBriefnessMenuModule() override { return module(QStringLiteral("briefness")); }
    int ShowBaseInfoModule() override { return module(QStringLiteral("baseinfo")); }
    int ShowSystemModule() override { return module(QStringLiteral("system")); }
    int ShowKnowledgeModule() override { return module(QStringLiteral("knowledge")); }
    int ShowOrganizationModule() override { return module(QStringLiteral("organization")); }
    int ShowReportModule() override { return module(QStringLiteral("report")); }
    void ShowChangePasswordForm(TUser *) override { calls << QStringLiteral("changePassword"); }
    // Always reports success, so any document refused in the tests was refused by the local
    // service before it reached the windows.
    bool OpenDocumentFile(const QString &path) override
    {
        opened << path;
        return true;
    }

private:
    // A module window is shown, held open while the pending step runs, then closed, all before
    // returning 1. The step is moved out and cleared before it is called, so a step that opens
    // another module cannot run it again.
    int module(const QString &name)
    {
        calls << QStringLiteral("module:") + name;
        m_open = true;
        if (whileModal) {
            auto f = std::move(whileModal);
            whileModal = nullptr;
            f();
        }
        closeModule();
        return 1;
    }
    // The open flag makes a second close do nothing: if CloseAllEmbeddedForms already closed the
    // window, the module's own close does not enter the home state again.
    void closeModule()
    {
        if (!m_open)
            return;
        m_open = false;
        AppController->toState(asStateHome);
    }
    bool m_open = false;
};

// Set each time the factory builds the window service, so the tests reach the object the
// controller actually uses; cleared in cleanup because the controller that owned it is gone.
TFakeWindows *fake = nullptr;

} // namespace

class tst_uTAppController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void transitions_data();
    void transitions();
    void quitWritesLogoutLine();
    void aSettingsLoadFailureShowsAndLogsItsError();
    void formatDuration_data();
    void formatDuration();
    void recentAccounts_data();
    void recentAccounts();
    void openDocumentOnlyPlainFiles();
    void repeatedRefusalsSlowTheAccount();

private:
    // Logs in through the local service with the administrator that init() creates; a code of 0 is
    // a successful login.
    void login();
    TLocalService *local() const { return SystemUtilities->GetLocalService(); }
    // Temporary folder used as the program's home for one test; it is reset last in cleanup, after
    // everything that may write into it.
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<TTestCatalog> catalog;
    std::unique_ptr<TAppController> controller;
    std::unique_ptr<TMessageRecorder> messages;
    // Fake time read by the local service through SetClock; tests move it forward by hand to pass
    // the idle timeout or a login wait.
    qint64 clock = 0;
};

void tst_uTAppController::initTestCase()
{
    // As at the program's start: the connection's login lines reach the local log through it.
    InstallLocalLogHandler();
    // The factory hands ownership of the new fake to its caller but keeps a plain pointer to it in
    // fake.
    TSystemUtilities::SetWindowServiceFactory([] {
        auto w = std::make_unique<TFakeWindows>();
        fake = w.get();
        return w;
    });
}

void tst_uTAppController::init()
{
    // The wording of a duration needs no program around it.
    if (QTest::currentTestFunction() == QByteArrayLiteral("formatDuration"))
        return;
    // KVS_HOME is set before the config file path is read, so the config, log and account file of
    // each test sit in a fresh folder.
    home = std::make_unique<QTemporaryDir>();
    qputenv("KVS_HOME", home->path().toLocal8Bit());
    {
        TqrInifile config(TAppPaths::ConfigFile());
        // The program's start-up upgrades the database; a migrated copy spares each test the steps.
        catalog = std::make_unique<TTestCatalog>(config, true);
    }
    // The recorder exists before the controller starts, so any message box from Initialize is
    // captured.
    messages = std::make_unique<TMessageRecorder>();
    controller = std::make_unique<TAppController>();
    controller->Initialize();
    QVERIFY(Engine->Connection()->Connected());
    // The account and password that login() and the refusal test rely on.
    FirstAdministrator::Create(Engine->Connection(), QStringLiteral("admin"), QStringLiteral("pw-1"));
    clock = 0;
    // The lambda reads this->clock on each call, so later changes to clock are seen without
    // calling SetClock again.
    local()->SetClock([this] { return clock; });
    SystemUtilities->GetLocalUIService();
}

// Teardown runs in reverse order of use: the controller goes first, then the log is shut down, and
// the temporary home is removed last.
void tst_uTAppController::cleanup()
{
    controller.reset();
    fake = nullptr;
    ShutdownLocalLog();
    messages.reset();
    catalog.reset();
    home.reset();
}

void tst_uTAppController::login()
{
    QCOMPARE(local()->Login(QStringLiteral("admin"), QStringLiteral("pw-1"))->Code, 0);
}

// Path holds the setup steps and event holds the steps under test, both comma separated. A "+"
// inside a step runs its second half while the first half's module window is open. Only the window
// requests made during the event are compared, together with the state that results.
void tst_uTAppController::transitions_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("toState");
    QTest::addColumn<QStringList>("calls");

    const QString idleText = QStringLiteral("5分钟无操作已自动注销，请重新登录");
    QTest::newRow("start, no update configured") << "" << "start" << 2 << QStringList{"login:"};
    QTest::newRow("good login") << "start" << "login" << 3 << QStringList{"home"};
    QTest::newRow("tile without login refused") << "start" << "tile:5" << 2 << QStringList{};
    QTest::newRow("recipe module and back") << "start,login" << "tile:5" << 3 << QStringList{"module:recipe"};
    QTest::newRow("patient window and back") << "start,login" << "tile:4" << 3 << QStringList{"module:patient"};
    QTest::newRow("report module and back") << "start,login" << "tile:11" << 3 << QStringList{"module:report"};
    // Logout alone does not finish the switch here; the window requests are checked after a
    // following tick.
    QTest::newRow("logout from home") << "start,login" << "logout,tick" << 2 << QStringList{"closeAll", "closeHome", "login:"};
    QTest::newRow("logout from a module window") << "start,login" << "tile:7+logout,tick" << 2
                                                 << QStringList{"module:baseinfo", "closeAll", "closeHome", "login:"};
    QTest::newRow("idle in home") << "start,login" << "idle,tick" << 2 << QStringList{"closeAll", "closeHome", "login:" + idleText};
    QTest::newRow("idle in a module window") << "start,login" << "tile:10+idle,tick" << 2
                                             << QStringList{"module:briefness", "closeAll", "closeHome", "login:" + idleText};
    QTest::newRow("input keeps the operator in") << "start,login" << "input,tick" << 3 << QStringList{};
    // Logged in but never sent home: an idle period at this point asks the windows for nothing and
    // leaves the state unchanged.
    QTest::newRow("idle not counted at the login window") << "start,loginOnly" << "idle" << 2 << QStringList{};
    QTest::newRow("home again after a new login") << "start,login,logout,tick" << "login" << 3 << QStringList{"home"};
    // A state number the controller has no case for is kept as the current state, and no window is
    // asked for.
    QTest::newRow("unknown state does nothing") << "start,login" << "state:12" << 12 << QStringList{};
}

// Would break if a state opened the wrong window, a module's close opened a second home window,
// or a logout (by hand or idle) left the operator anywhere but the login window.
void tst_uTAppController::transitions()
{
    QFETCH(QString, path);
    QFETCH(QString, event);
    QFETCH(int, toState);
    QFETCH(QStringList, calls);

    auto run = [&](const QString &step) {
        if (step == QLatin1String("start")) {
            controller->toState(asStateStart);
        } else if (step == QLatin1String("login")) {
            login();
            controller->toState(asStateHome);
        } else if (step == QLatin1String("loginOnly")) {
            login();
        } else if (step == QLatin1String("logout")) {
            local()->Logout(QString());
        } else if (step == QLatin1String("idle")) {
            clock += local()->IdleTimeout() + 1;
            local()->Tick();
        } else if (step == QLatin1String("input")) {
            clock += local()->IdleTimeout() + 1;
            local()->NoteInput();
            local()->Tick();
        } else if (step == QLatin1String("tick")) {
            local()->Tick();
        } else if (step.startsWith(QLatin1String("tile:")) || step.startsWith(QLatin1String("state:"))) {
            // The number after the colon is used as the target state, so "tile:5" and "state:12"
            // both go straight to toState.
            controller->toState(quint8(step.section(QLatin1Char(':'), 1).toInt()));
        }
    };
    auto runAll = [&](const QString &steps) {
        // SkipEmptyParts makes an empty path, as in the first row, run nothing.
        for (const QString &step : steps.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (step.contains(QLatin1Char('+'))) {
                // "tile:7+logout": the second step runs while the module window is open.
                const QString inside = step.section(QLatin1Char('+'), 1);
                // run is captured by reference; it outlives the module call that uses it.
                fake->whileModal = [&run, inside] { run(inside); };
                run(step.section(QLatin1Char('+'), 0, 0));
            } else {
                run(step);
            }
        }
    };
    runAll(path);
    fake->calls.clear();
    runAll(event);
    QCOMPARE(fake->calls, calls);
    QCOMPARE(int(CurrentState), toState);
    // The title check applies only to a bare start, where the previous state must be the login
    // state.
    if (event == QLatin1String("start")) {
        QCOMPARE(int(PreviousState), int(asStateLogin));
        QCOMPARE(AppTitle(), QStringLiteral("\"禾悦\"柯万软件系统 V4.0.3.3(单机版)"));
    }
    // Reaching the login state through a tick, after a logout or an idle period, must also have
    // logged the user out of the engine.
    if (toState == asStateLogin && event.contains(QLatin1String("tick")))
        QVERIFY(!Engine->CurrentUser()->LoggedIn());
}

void tst_uTAppController::quitWritesLogoutLine()
{
    controller->toState(asStateStart);
    login();
    controller->toState(asStateHome);
    controller->Quit();
    QVERIFY(controller->QuitRequested());
    // The log is written out before the file is read, or the last lines could still be in memory.
    LocalLog().Flush();
    QFile f(LocalLog().FileName());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QVERIFY(text.contains(QStringLiteral("用户登录：登录进系统 ID(")));
    QVERIFY(text.contains(QStringLiteral("用户注销：注销\\离开系统 ID(")));
    QVERIFY(text.contains(QStringLiteral("；账号：admin；人员：系统管理员")));
}

void tst_uTAppController::aSettingsLoadFailureShowsAndLogsItsError()
{
    TClientDataSet ds(Engine->Connection());
    // Renaming the settings table makes the settings load fail with the database's own error.
    ds.SetCommandText(QStringLiteral("ALTER TABLE BaseSystemSetting RENAME TO BaseSystemSetting_gone"));
    ds.Execute();
    // Earlier boxes are cleared so that exactly the one from CheckSettingsAndSetTitle is counted.
    messages->sink().entries.clear();
    controller->CheckSettingsAndSetTitle();
    // The operator and the log read what went wrong, not a fixed sentence.
    // The cause, the database's own words on the missing table, is in the box's details and in
    // the log block beside the text.
    QCOMPARE(messages->sink().entries.size(), 1);
    const auto shown = messages->sink().entries.first();
    QCOMPARE(shown.kind, TMessageSink::Kind::Information);
    QVERIFY2(shown.text.contains(QStringLiteral("读取系统设置")), qPrintable(shown.text));
    QVERIFY2(shown.details.contains(QStringLiteral("BaseSystemSetting"), Qt::CaseInsensitive), qPrintable(shown.details));
    LocalLog().Flush();
    QFile f(LocalLog().FileName());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(f.readAll());
    // The log must hold the shown text and its details as one block, split by a newline.
    QVERIFY(log.contains(shown.text + QLatin1Char('\n') + shown.details));
}

// Each duration is shown in its largest whole unit, with the rest dropped: 59999 ms is 59秒, not
// 1分钟, and 3599999 ms is 59分钟.
void tst_uTAppController::formatDuration_data()
{
    QTest::addColumn<quint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << quint64(0) << "0毫秒";
    QTest::newRow("999") << quint64(999) << "999毫秒";
    QTest::newRow("1000") << quint64(1000) << "1秒";
    QTest::newRow("a minute less 1 ms") << quint64(59999) << "59秒";
    QTest::newRow("a minute") << quint64(60000) << "1分钟";
    QTest::newRow("five minutes") << quint64(300000) << "5分钟";
    QTest::newRow("an hour less 1 ms") << quint64(3599999) << "59分钟";
    QTest::newRow("an hour") << quint64(3600000) << "1小时";
    QTest::newRow("a day") << quint64(86400000) << "1天";
    // 10 × 86400000 × 100 = 86,400,000,000 ms, far above 2^32, must still give 1000 days, so the
    // arithmetic cannot be 32 bits.
    QTest::newRow("beyond 32 bits") << quint64(10) * 86400000 * 100 << "1000天";
}

void tst_uTAppController::formatDuration()
{
    QFETCH(quint64, ms);
    QFETCH(QString, text);
    QCOMPARE(TLocalService::FormatDuration(ms), text);
}

// RememberAccount puts the account first and removes its older entry. It matches without regard to
// letter case but keeps the spelling already stored: "Admin" against a stored "admin" gives admin,
// x.
void tst_uTAppController::recentAccounts_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QStringList>("result");
    QTest::newRow("no file yet") << QStringList{} << "admin" << QStringList{"admin"};
    QTest::newRow("new account goes first") << QStringList{"a", "b"} << "c" << QStringList{"c", "a", "b"};
    QTest::newRow("known account moves up") << QStringList{"a", "b", "c"} << "c" << QStringList{"c", "a", "b"};
    QTest::newRow("other letter case keeps the stored form") << QStringList{"x", "admin"} << "Admin" << QStringList{"admin", "x"};
    QTest::newRow("already first") << QStringList{"a", "b"} << "a" << QStringList{"a", "b"};
    QTest::newRow("Chinese account") << QStringList{"张三"} << "李四" << QStringList{"李四", "张三"};
}

// Would break if the file lost its order, kept duplicates or mangled non-ASCII accounts.
void tst_uTAppController::recentAccounts()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, account);
    QFETCH(QStringList, result);
    if (!stored.isEmpty())
        local()->SaveInfoList(stored);
    // With no file yet the loaded list must be empty, matching the empty stored column.
    QStringList list = local()->LoadInfoList();
    QCOMPARE(list, stored);
    TLocalService::RememberAccount(list, account);
    local()->SaveInfoList(list);
    QCOMPARE(local()->LoadInfoList(), result);
    QFile f(local()->GetInfoFileName());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The saved file ends each line with CRLF, the last line included.
    QVERIFY(f.readAll().endsWith("\r\n"));
}

// Would break if a folder, a desktop entry or an executable were handed to the desktop to "open".
void tst_uTAppController::openDocumentOnlyPlainFiles()
{
    const QString dir = home->path();
    auto write = [&](const QString &name, QFileDevice::Permissions perms) {
        QFile f(dir + QLatin1Char('/') + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        // Permissions are set after closing, so the owner can always write the content first.
        f.setPermissions(perms);
    };
    const auto readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    write(QStringLiteral("说明.pdf"), readable);
    write(QStringLiteral("evil.desktop"), readable);
    write(QStringLiteral("tool.sh"), readable | QFileDevice::ExeOwner);
    // A link named like a PDF but pointing at the executable must be refused in spite of its name.
    QFile::link(dir + QStringLiteral("/tool.sh"), dir + QStringLiteral("/link.pdf"));

    QVERIFY(local()->OpenDocument(dir + QStringLiteral("/说明.pdf")));
    QVERIFY(!local()->OpenDocument(dir + QStringLiteral("/evil.desktop")));
    QVERIFY(!local()->OpenDocument(dir + QStringLiteral("/tool.sh")));
    QVERIFY(!local()->OpenDocument(dir + QStringLiteral("/link.pdf")));
    QVERIFY(!local()->OpenDocument(dir));
    QVERIFY(!local()->OpenDocument(dir + QStringLiteral("/missing.pdf")));
    QCOMPARE(fake->opened, QStringList{dir + QStringLiteral("/说明.pdf")});
    // Each of the five refused paths shows one message; the accepted PDF shows none.
    QCOMPARE(messages->texts().size(), 5);

    messages->sink().entries.clear();
    // No help file exists in the temporary home, so ShowHelp reports that instead of opening
    // anything.
    local()->ShowHelp();
    QCOMPARE(messages->texts(), QStringList{QStringLiteral("没有找到帮助文件 Korvane.chm。")});
}

// Would break if guesses on one account ran at full speed, if the wait did not grow, if it
// locked the account for good, or if one account's guesses slowed another account.
void tst_uTAppController::repeatedRefusalsSlowTheAccount()
{
    // After kFreeLoginAttempts wrong guesses on admin, the next try waits even with the right
    // password. The account is matched without regard to letter case or surrounding spaces, and
    // "nurse" is not slowed. At clock 1000 the 1 s wait has passed and a guess is refused again.
    // That doubles the wait to 2 s, so at 2500 the message still reads 1 second with 500 left. At
    // 3000 the correct password succeeds, so the lock does not last.
    const QString tooMany = QStringLiteral("登录失败次数过多，请 1 秒后再试。");
    auto attempt = [&](const QString &account, const QString &password) { return local()->Login(account, password)->Message; };
    for (int i = 0; i < TLocalService::kFreeLoginAttempts; ++i)
        QCOMPARE(attempt(QStringLiteral("admin"), QStringLiteral("guess")), QStringLiteral("帐号或密码错误，验证失败!"));
    QCOMPARE(attempt(QStringLiteral(" ADMIN "), QStringLiteral("pw-1")), tooMany); // the right password waits too
    QCOMPARE(attempt(QStringLiteral("nurse"), QStringLiteral("guess")), QStringLiteral("帐号或密码错误，验证失败!"));
    clock = 1000;
    QCOMPARE(attempt(QStringLiteral("admin"), QStringLiteral("guess")), QStringLiteral("帐号或密码错误，验证失败!"));
    clock = 2500; // one more refusal doubled the wait to 2 s
    QCOMPARE(attempt(QStringLiteral("admin"), QStringLiteral("pw-1")), tooMany);
    // The wait stops growing at kMaxLoginDelayMs, here for 40 refusals.
    QCOMPARE(TLocalService::LoginDelay(40), TLocalService::kMaxLoginDelayMs);
    clock = 3000;
    QCOMPARE(local()->Login(QStringLiteral("admin"), QStringLiteral("pw-1"))->Code, 0);
}

QTEST_GUILESS_MAIN(tst_uTAppController)
#include "tst_uTAppController.moc"
