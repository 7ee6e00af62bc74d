#pragma once

// A running shell for window tests: its own fresh database (on the test's engine) and a temporary
// home, the window service, a recording message sink, the first administrator "admin" / "pw-1",
// and operators with chosen module privileges.
#include "TestSupport.h"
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
#include "wLocalUIService.h"
#include "wSubBaseService.h"
#include "wqrSound.h"

#include <QApplication>
#include <QMap>
#include <QTemporaryDir>
#include <QTimer>

class TShellFixture
{
public:
    TShellFixture()
    {
        qputenv("KVS_HOME", home.path().toLocal8Bit());
        TqrInifile config(TAppPaths::ConfigFile());
        catalog = std::make_unique<TTestCatalog>(config);
        QApplication::setQuitOnLastWindowClosed(false);
        TSystemUtilities::SetWindowServiceFactory([] { return std::make_unique<TLocalUIService>(); });
        TSystemUtilities::SetBaseServiceFactory([] { return std::make_unique<TSubBaseService>(); });
        SoundController().SetPlayer([this](const QString &path) { sounds << path.section(QLatin1Char('/'), -1); });
        messages = std::make_unique<TMessageRecorder>();
        controller = std::make_unique<TAppController>();
        controller->Initialize();
        FirstAdministrator::Create(Engine->Connection(), QStringLiteral("admin"), QStringLiteral("pw-1"), QStringLiteral("王主任"));
        // The system module opens the privilege manager, a modal form, as soon as it shows:
        // close it so that a test moving through the modules goes on.
        modalCloser.setInterval(20);
        QObject::connect(&modalCloser, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && modal->inherits("TfmBaseAuthorizeManage") && modal->isVisible()) {
                closedManagers << modal;
                managerOwners << (modal->parentWidget() ? modal->parentWidget()->windowTitle() : QString());
                modal->close();
            }
        });
        modalCloser.start();
    }
    ~TShellFixture()
    {
        controller.reset();
        ShutdownLocalLog();
        messages.reset();
        SoundController().SetPlayer({});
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

    QTemporaryDir home;
    std::unique_ptr<TTestCatalog> catalog;
    std::unique_ptr<TMessageRecorder> messages;
    std::unique_ptr<TAppController> controller;
    QStringList sounds;
    QTimer modalCloser;
    QList<QWidget *> closedManagers;
    //! The caption of the window each privilege manager opened over.
    QStringList managerOwners;
};
