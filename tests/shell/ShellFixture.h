#pragma once

// A running shell for window tests: its own fresh database (on the test's engine) and a temporary
// home, the window service, a recording message sink, the first administrator "admin" / "pw-1",
// and operators with chosen module privileges.
#include "Hand.h"
#include "TestModal.h"
#include "TestSeed.h"
#include "TestSupport.h"
#include "dwLogin.h"
#include "uTAppController.h"
#include "uTAppPaths.h"
#include "uTEngine.h"
#include "uTFirstAdministrator.h"
#include "uTLocalService.h"
#include "uTPrivilege.h"
#include "uTSession.h"
#include "uTSystemLog.h"
#include "uTSystemOPPrivilege.h"
#include "uTSystemUtilities.h"
#include "uTUser.h"
#include "uTqrInifile.h"
#include "wBaseAuthorizeManage.h"
#include "wBaseInfoTree.h"
#include "wKnowledgeManage.h"
#include "wLocalUIService.h"
#include "wModuleKvs.h"
#include "wSelectFood.h"
#include "wSubBaseService.h"
#include "wTvxSelectObject.h"
#include "wTvxStringGrid.h"
#include "wqrFuntionPanel.h"
#include "wqrSound.h"

#include <QApplication>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

//! Answers the next food picker with the first food of the whole table whose name holds the
//! text, as an operator who types it and presses OK.
inline void AnswerFoodPicker(const QString &food, const std::source_location &where = std::source_location::current())
{
    WhenModal<TfmSelectFood>(
        [food](TfmSelectFood *picker) {
            picker->resize(1100, 600);
            // The categories fill in the background under a root captioned "正在加载 食物...";
            // the operator takes the root, all foods, once it is filled.
            QTreeWidget *categories = child<QTreeWidget>(picker, "tvCategory");
            QTRY_COMPARE_WITH_TIMEOUT(categories->topLevelItem(0) ? categories->topLevelItem(0)->text(0) : QString(),
                                      QStringLiteral("食物"), TestModal::kLaterMs);
            picker->tvCategoryClick(categories->topLevelItem(0));
            child<QLineEdit>(picker, "edtName")->setText(food);
            auto *foods = child<TvxStringGrid>(picker, "GrdSelectBaseItem");
            QTRY_VERIFY_WITH_TIMEOUT(!foods->GetCellByKey(QStringLiteral("cFoodCode"), 1).isEmpty(), TestModal::kLaterMs);
            foods->SetCurrentCell(1, 1);
            child<QPushButton>(picker, "btnOK")->click();
            // A picker that found nothing to choose must not hold the test until its time runs out.
            if (picker->isVisible()) {
                picker->reject();
                QFAIL(qPrintable(QStringLiteral("the food picker found no food named ") + food));
            }
        },
        where);
}

//! Adds a category under the knowledge base's root as an operator does, from the tree's menu, and
//! gives its node once the tree shows it again (null if it does not).
inline QTreeWidgetItem *addKnowledgeCategory(TfmKnowledgeManage *manage, const QString &name)
{
    QTreeWidget *tree = manage->Tree();
    clickNode(tree, tree->topLevelItem(0));
    WhenModal<QMenu>([](QMenu *menu) { chooseInMenu(menu, QStringLiteral("添加知识库分类")); });
    WhenModal<TfmBaseInfoTree>([name](TfmBaseInfoTree *dialog) {
        typeInto(child<QLineEdit>(dialog, "edtTreeName"), name);
        click(child<QPushButton>(dialog, "btnOK"));
    });
    click(child<QToolButton>(manage, "btnTree"));
    return nodeNamed(tree, name);
}

//! The module window's own 关闭, not the one of the list it shows.
inline QToolButton *moduleClose(TfmModuleKvs *module)
{
    const auto buttons = module->findChildren<QToolButton *>(QStringLiteral("btnClose"));
    for (QToolButton *b : buttons)
        if (!module->RightPanel()->isAncestorOf(b))
            return b;
    qFatal("no close button on the module window");
}

//! The module's function button whose caption, spaces left out, is the name.
inline TqrFuntionSpeedButton *functionButton(TfmModuleKvs *module, const QString &name)
{
    TqrFuntionPanel *panel = module->FunctionPanel();
    for (int i = 0; i < panel->GetButtonCount(); ++i)
        if (panel->GetButton(i)->text().remove(QLatin1Char(' ')) == name)
            return panel->GetButton(i);
    qFatal("no function %s", qPrintable(name));
}

//! The form of the class that the module window shows in its right panel, once it is there.
template <typename TForm>
TForm *moduleForm(TfmModuleKvs *module)
{
    // The forms of the functions used before stay behind it, hidden.
    TForm *form = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            const auto forms = module->RightPanel()->findChildren<TForm *>();
            for (TForm *candidate : forms)
                if (candidate->isVisible())
                    form = candidate;
            return form != nullptr;
        },
        TestModal::kLaterMs);
    return shown ? form : nullptr;
}

class TShellFixture
{
public:
    TShellFixture()
    {
        qputenv("KVS_HOME", home.path().toLocal8Bit());
        TqrInifile config(TAppPaths::ConfigFile());
        // The first administrator is written once per test process and copied with the database:
        // making an account hashes its password at the program's limits, which every test
        // function paid again.
        catalog = SeededTestCatalog(config, TTestSeed{QStringLiteral("first administrator"), [](TClientConnection *c) {
                                        FirstAdministrator::Create(c, QStringLiteral("admin"), QStringLiteral("pw-1"),
                                                                   QStringLiteral("王主任"));
                                    }});
        QApplication::setQuitOnLastWindowClosed(false);
        TSystemUtilities::SetWindowServiceFactory([] { return std::make_unique<TLocalUIService>(); });
        TSystemUtilities::SetBaseServiceFactory([] { return std::make_unique<TSubBaseService>(); });
        // The dictionary lists (nation, birthplace, units) as the program's start-up fills them.
        InstallDictionaryLookup();
        SoundController().SetPlayer([this](const QString &path) { sounds << path.section(QLatin1Char('/'), -1); });
        messages = std::make_unique<TMessageRecorder>();
        controller = std::make_unique<TAppController>();
        controller->Initialize();
        // The system module opens the privilege manager, a modal form, as soon as it shows:
        // close it so that a test moving through the modules goes on.
        managerCloser = WhenEveryModal<TfmBaseAuthorizeManage>([this](TfmBaseAuthorizeManage *modal) {
            closedManagers << modal;
            managerOwners << (modal->parentWidget() ? modal->parentWidget()->windowTitle() : QString());
            modal->close();
        });
    }
    ~TShellFixture()
    {
        VerifyModalsAnswered();
        controller.reset();
        ShutdownLocalLog();
        messages.reset();
        SoundController().SetPlayer({});
        SetDictionaryLookup({});
    }

    TLocalUIService *ui() const { return TLocalUIService::Instance(); }
    TLocalService *local() const { return SystemUtilities->GetLocalService(); }

    //! A dietitian account with the privilege values by module number (and nothing else).
    void addOperator(const QString &account, const QString &password, const QMap<int, int> &privileges, int role = rlDietitian)
    {
        TClientDataSet ds(Engine->Connection());
        ds.SetCommandText(QStringLiteral("INSERT INTO BaseLinkMan (cCode, cShow, cType) VALUES (:c, :s, 1)"));
        ds.SetParam(QStringLiteral("c"), account.left(8));
        ds.SetParam(QStringLiteral("s"), QStringLiteral("李营养"));
        const int person = int(ds.ExecuteInsert(QStringLiteral("cID")));
        auto u = Engine->NewObject<TUser>();
        u->SetAccount(account);
        u->SetPassword(password);
        u->SetLinkmanID(person);
        u->SetEmployeeName(QStringLiteral("李营养"));
        u->SetRoleValue(role);
        u->SetState(1); // enabled
        u->Insert();
        for (auto it = privileges.cbegin(); it != privileges.cend(); ++it) {
            TSystemOPPrivilege *p = u->AddPrivilege();
            p->SetModuleID(it.key());
            p->SetPrivilege(it.value());
        }
        u->SavePrivileges();
    }
    //! Logs in through the local service (no window); false when refused.
    bool logIn(const QString &account, const QString &password)
    {
        return local()->Login(account, password)->Code == 0;
    }
    //! Logs in at the login window, as the operator types it.
    void logInAtWindow(const QString &account, const QString &password)
    {
        TdwLogin *login = ui()->LoginWindow();
        QVERIFY(login);
        login->AccountEdit()->setText(account);
        login->PasswordEdit()->setText(password);
        login->DoLogin();
    }
    //! Logs out and waits for the login window.
    void logOutToWindow()
    {
        local()->Logout(QString());
        QTRY_COMPARE(int(CurrentState), int(asStateLogin));
        QTRY_VERIFY(ui()->LoginWindow());
    }
    //! The first column of the first row the query answers; 0 for none.
    static int scalar(const QString &sql)
    {
        TClientDataSet ds(Engine->Connection());
        ds.SetCommandText(sql);
        ds.Open();
        return ds.Eof() ? 0 : ds.Field(0).AsInteger();
    }
    //! With KVS_SHOT_DIR set, leaves a picture of the window there under the name.
    static void shot(QWidget *w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("KVS_SHOT_DIR");
        if (dir.isEmpty() || !w)
            return;
        // A control changed just before shows in its new size only once its layout has run.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    QTemporaryDir home;
    std::unique_ptr<TTestCatalog> catalog;
    std::unique_ptr<TMessageRecorder> messages;
    std::unique_ptr<TAppController> controller;
    QStringList sounds;
    std::unique_ptr<TestModal::TStanding> managerCloser;
    QList<QWidget *> closedManagers;
    //! The caption of the window each privilege manager opened over.
    QStringList managerOwners;
};
