// The program end to end on the stand-in windows: login refused and accepted, a module window
// and back, the idle logout that closes an open module window, and the logout button.
#include "TestSupport.h"
#include "uTAppController.h"
#include "uTEngine.h"
#include "uTFirstAdministrator.h"
#include "uTLocalService.h"
#include "uTSystemLog.h"
#include "uTSystemUtilities.h"
#include "uTUser.h"
#include "wPlaceholderWindows.h"
#include "wSubBaseService.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class tst_wPlaceholderWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void loginModuleAndLogout();
    void idleLogoutClosesTheModuleWindow();
    void baseDataServiceAnswersNotAvailable();

private:
    QWidget *window(const QString &name) const;
    void logIn(const QString &password);
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<TMessageRecorder> messages;
    std::unique_ptr<TAppController> controller;
};

QWidget *tst_wPlaceholderWindows::window(const QString &name) const
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible())
            return w;
    }
    return nullptr;
}

void tst_wPlaceholderWindows::init()
{
    home = std::make_unique<QTemporaryDir>();
    qputenv("KVS_HOME", home->path().toLocal8Bit());
    QApplication::setQuitOnLastWindowClosed(false);
    TSystemUtilities::SetWindowServiceFactory([] { return std::make_unique<TPlaceholderWindows>(); });
    TSystemUtilities::SetBaseServiceFactory([] { return std::make_unique<TSubBaseService>(); });
    messages = std::make_unique<TMessageRecorder>();
    controller = std::make_unique<TAppController>();
    controller->Initialize();
    FirstAdministrator::Create(Engine->Connection(), QStringLiteral("admin"), QStringLiteral("pw-1"));
    controller->toState(asStateStart);
}

void tst_wPlaceholderWindows::cleanup()
{
    controller.reset();
    ShutdownLocalLog();
    messages.reset();
    home.reset();
}

void tst_wPlaceholderWindows::logIn(const QString &password)
{
    QWidget *login = window(QStringLiteral("PlaceholderLogin"));
    QVERIFY(login);
    login->findChild<QComboBox *>(QStringLiteral("edtAccount"))->setEditText(QStringLiteral("admin"));
    login->findChild<QLineEdit *>(QStringLiteral("edtPassword"))->setText(password);
    QTest::mouseClick(login->findChild<QPushButton *>(QStringLiteral("btnLogin")), Qt::LeftButton);
}

// Would break if a refused login moved on, a good one did not reach the home window, a module
// window's close opened a second home window, or the logout left the home window up.
void tst_wPlaceholderWindows::loginModuleAndLogout()
{
    QCOMPARE(int(CurrentState), int(asStateLogin));
    logIn(QStringLiteral("wrong"));
    QCOMPARE(int(CurrentState), int(asStateLogin));
    QCOMPARE(window(QStringLiteral("PlaceholderLogin"))->findChild<QLabel *>(QStringLiteral("lblStatus"))->text(),
             QStringLiteral("帐号或密码错误，验证失败!"));

    logIn(QStringLiteral(" pw-1 "));
    QCOMPARE(int(CurrentState), int(asStateHome));
    QWidget *homeWindow = window(QStringLiteral("PlaceholderHome"));
    QVERIFY(homeWindow);
    QTRY_VERIFY(!window(QStringLiteral("PlaceholderLogin")));
    QCOMPARE(SystemUtilities->GetLocalService()->LoadInfoList(), QStringList{QStringLiteral("admin")});

    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("PlaceholderModule"))
                QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("btnClose")), Qt::LeftButton);
        }
    });
    QTest::mouseClick(homeWindow->findChild<QPushButton *>(QStringLiteral("btnTile_%1").arg(int(asStateRecipe))), Qt::LeftButton);
    QCOMPARE(int(CurrentState), int(asStateHome));
    QCOMPARE(window(QStringLiteral("PlaceholderHome")), homeWindow);

    SystemUtilities->GetLocalService()->SetTickInterval(10);
    QTest::mouseClick(homeWindow->findChild<QPushButton *>(QStringLiteral("btnLogout")), Qt::LeftButton);
    QTRY_COMPARE(int(CurrentState), int(asStateLogin));
    QTRY_VERIFY(!window(QStringLiteral("PlaceholderHome")));
    QVERIFY(window(QStringLiteral("PlaceholderLogin")));
    QVERIFY(!Engine->CurrentUser()->LoggedIn());
}

// Would break if an idle logout left a module window open and usable without a new login.
void tst_wPlaceholderWindows::idleLogoutClosesTheModuleWindow()
{
    logIn(QStringLiteral("pw-1"));
    TLocalService *local = SystemUtilities->GetLocalService();
    local->SetIdleTimeout(150);
    local->SetTickInterval(20);
    QWidget *homeWindow = window(QStringLiteral("PlaceholderHome"));
    QTest::mouseClick(homeWindow->findChild<QPushButton *>(QStringLiteral("btnTile_%1").arg(int(asStateSystem))), Qt::LeftButton);
    // The click returns once the module window has been closed by the idle logout.
    QTRY_COMPARE(int(CurrentState), int(asStateLogin));
    QVERIFY(!window(QStringLiteral("PlaceholderModule")));
    QVERIFY(!window(QStringLiteral("PlaceholderHome")));
    QWidget *login = window(QStringLiteral("PlaceholderLogin"));
    QVERIFY(login);
    QCOMPARE(login->findChild<QLabel *>(QStringLiteral("lblStatus"))->text(), QStringLiteral("150毫秒无操作已自动注销，请重新登录"));

    logIn(QStringLiteral("pw-1"));
    QCOMPARE(int(CurrentState), int(asStateHome));
    QVERIFY(window(QStringLiteral("PlaceholderHome")));
}

void tst_wPlaceholderWindows::baseDataServiceAnswersNotAvailable()
{
    auto *service = SystemUtilities->GetSubBaseService();
    QVERIFY(service);
    QComboBox combo;
    service->FillDictionaryCombo(&combo, QStringLiteral("CookMethod"), QStringLiteral("烹调方法"));
    QCOMPARE(combo.count(), 1);
    QCOMPARE(combo.itemText(0), QStringLiteral("-烹调方法-"));
    combo.setCurrentIndex(0);
    service->DictionaryComboSelect(&combo, QStringLiteral("CookMethod"));
    QVERIFY(!service->SelectEmployee(nullptr));
    QString name = QStringLiteral("x");
    service->InputTreeNodeName(QStringLiteral("新节点"), name);
    QVERIFY(name.isEmpty());
    QCOMPARE(messages->texts().size(), 3);
}

QTEST_MAIN(tst_wPlaceholderWindows)
#include "tst_wPlaceholderWindows.moc"
