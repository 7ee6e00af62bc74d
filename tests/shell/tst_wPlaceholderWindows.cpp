// The program end to end on the stand-in windows: login refused and accepted, a module window
// and back, the idle logout that closes an open module window, the logout button, and the base-data
// service's dictionary combo, quick add and node-name dialog.
#include "TestModal.h"
#include "TestSupport.h"
#include "uTAppController.h"
#include "uTEngine.h"
#include "uTFirstAdministrator.h"
#include "uTLocalService.h"
#include "uTSystemLog.h"
#include "uTSystemUtilities.h"
#include "uTUser.h"
#include "uTBaseSystemDictionary.h"
#include "wBaseInfoTree.h"
#include "wBaseSystemDictionary.h"
#include "wPlaceholderWindows.h"
#include "wSubBaseService.h"
#include "wTvxSelectObject.h"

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
    void baseDataService();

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

// Would break if the combo missed the type's items, a quick-added item were not added and chosen,
// a cancelled quick add left the caption line chosen, the node-name dialog lost its default or
// answered a name after Cancel, the dictionary picker missed the items or the chosen one,
// or an operation without its window stayed silent.
void tst_wPlaceholderWindows::baseDataService()
{
    auto *service = SystemUtilities->GetSubBaseService();
    QVERIFY(service);
    QComboBox combo;
    service->FillDictionaryCombo(&combo, QStringLiteral("Cb"), QStringLiteral("餐次"));
    QCOMPARE(combo.count(), 5);
    QCOMPARE(combo.itemText(0), QStringLiteral("-餐次-"));
    QCOMPARE(combo.currentText(), QStringLiteral("早餐"));

    QString proposed;
    WhenModal<TfmBaseSystemDictionary>([&](TfmBaseSystemDictionary *dialog) {
        proposed = dialog->findChild<QLineEdit *>(QStringLiteral("edtCode"))->text();
        dialog->findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(QStringLiteral("夜宵"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    combo.setCurrentIndex(0);
    service->DictionaryComboSelect(&combo, QStringLiteral("Cb"));
    QCOMPARE(proposed, QStringLiteral("005"));
    QCOMPARE(combo.count(), 6);
    QCOMPARE(combo.currentText(), QStringLiteral("夜宵"));
    QVERIFY(combo.currentData().toInt() > 0);

    WhenModal<TfmBaseSystemDictionary>([](TfmBaseSystemDictionary *dialog) { dialog->reject(); });
    combo.setCurrentIndex(0);
    service->DictionaryComboSelect(&combo, QStringLiteral("Cb"));
    QCOMPARE(combo.currentIndex(), 1);
    QCOMPARE(combo.count(), 6);

    QString shownDefault;
    WhenModal<TfmBaseInfoTree>([&](TfmBaseInfoTree *dialog) {
        shownDefault = dialog->findChild<QLineEdit *>(QStringLiteral("edtTreeName"))->text();
        dialog->reject();
    });
    QString name = QStringLiteral("x");
    service->InputTreeNodeName(QStringLiteral("新节点"), name);
    QCOMPARE(shownDefault, QStringLiteral("新节点"));
    QVERIFY(name.isEmpty());

    // The framework's dictionary picker reads the same items through the installed look-up.
    InstallDictionaryLookup();
    QComboBox meals;
    TvxComboBox_SystemDictionary picker(&meals, QStringLiteral("Cb"), 0);
    QCOMPARE(meals.count(), 5);
    QCOMPARE(meals.itemText(4), QStringLiteral("夜宵"));
    auto chosen = picker.GetObject();
    auto *meal = dynamic_cast<TBaseSystemDictionary *>(chosen.get());
    QVERIFY(meal);
    QCOMPARE(meal->Name(), QStringLiteral("早餐"));

    QVERIFY(!service->SelectEmployee(nullptr));
    QCOMPARE(messages->texts().size(), 1);
}

QTEST_MAIN(tst_wPlaceholderWindows)
#include "tst_wPlaceholderWindows.moc"
