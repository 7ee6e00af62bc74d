/*
 * Holds the program's global objects and its state machine. The constructor publishes the
 * controller and creates the utilities, engine and condition panel manager as globals, and the
 * destructor deletes them in the order their dependencies need. Initialize must run before
 * toState: it starts the engine's services, sets the skin folder and the title, and puts the
 * machine in the start state. toState records the previous and current states and opens the window
 * or module for the new one. The start state runs an update check whose callback moves on to
 * login.
 */
#include "uTAppController.h"

#include "uTAppPaths.h"
#include "uTCheckUpDate.h"
#include "uTConditionPanelManager.h"
#include "uTEngine.h"
#include "uTLocalService.h"
#include "uTMessages.h"
#include "uTShellWindows.h"
#include "uTSystemLog.h"
#include "uTSystemUtilities.h"
#include "uTUser.h"
#include "uTVersionService.h"
#include "uTvxSystemSettings.h"
#include "uTqrInifile.h"

#include <QCoreApplication>

TAppController *AppController = nullptr;
TSystemUtilities *SystemUtilities = nullptr;
TEngine *Engine = nullptr;
// Both states start at asStateNone and are reset to it by the destructor.
quint8 CurrentState = asStateNone;
quint8 PreviousState = asStateNone;

namespace {
// Empty until Initialize sets it.
QString skinFolder;

bool connected()
{
    // False before an engine exists or while its connection is down.
    return Engine && Engine->Connection()->Connected();
}
} // namespace

TAppController::TAppController(std::unique_ptr<TqrInifile> iniFile)
{
    // A second controller would overwrite AppController; the destructor clears it only if it still
    // points here.
    AppController = this;
    SystemUtilities = new TSystemUtilities();
    Engine = new TEngine(std::move(iniFile));
    ConditionPanelManager = new TConditionPanelManager();
}

TAppController::~TAppController()
{
    delete ConditionPanelManager;
    ConditionPanelManager = nullptr;
    // The services (and the forms and managers they keep) go before the engine: their datasets
    // run on the engine's connection.
    delete SystemUtilities;
    SystemUtilities = nullptr;
    delete Engine;
    Engine = nullptr;
    if (AppController == this)
        AppController = nullptr;
    CurrentState = PreviousState = asStateNone;
}

QString TAppController::UpdaterName()
{
    return QStringLiteral("AutoUpdate");
}

QString TAppController::SkinFolder()
{
    return skinFolder;
}

void TAppController::Initialize()
{
    // Services start before anything below uses the engine.
    Engine->InitServices();
    RegisterStandardConditionKinds(*ConditionPanelManager);
    skinFolder = TAppPaths::ResourceDir(QStringLiteral("skin/kvs2016"));
    // Made now rather than on first use: the base-data service installs itself as the dialogs
    // through which the base-data forms and pickers open one another.
    if (SystemUtilities)
        SystemUtilities->subBaseServiceObject();
    CheckSettingsAndSetTitle();
    CurrentState = asStateStart;
    PreviousState = asStateNone;
}

void TAppController::CheckSettingsAndSetTitle()
{
    // The title first, so that a settings failure is shown under it.
    SetAppTitle(TVersionService::GetFullTitle());
    QString text;
    QString details;
    // Settings are loaded only when connected. A failure is logged with its details and then
    // shown, and an exception while logging is swallowed so that the message still appears.
    if (connected() && !Engine->Settings()->Load(text, &details)) {
        try {
            LocalLog().AddBlock(details.isEmpty() ? text : text + QLatin1Char('\n') + details);
        } catch (...) {
        }
        Messages().ShowDetailed(TMessageSink::Kind::Information, AppTitle(), text, details);
    }
}

quint8 TAppController::SavePreviousState()
{
    PreviousState = CurrentState;
    return PreviousState;
}

void TAppController::_saveCurreentState(quint8 state)
{
    CurrentState = state;
    LogDebug(QStringLiteral("_saveCurreentState:CurrentState:%1").arg(state));
}

void TAppController::toState(quint8 state, const QString &message)
{
    LogDebug(QStringLiteral("toState: ---> %1").arg(state));
    // A refused module state returns before the states are saved, so CurrentState and
    // PreviousState stay as they were.
    if (state >= asStatePatient && state <= asStateReport) {
        // The module windows are for a logged-in operator only.
        TUser *user = Engine ? Engine->CurrentUser() : nullptr;
        if (!user || !user->LoggedIn()) {
            LogWarning(QStringLiteral("toState %1 refused: nobody is logged in").arg(state));
            return;
        }
    }
    SavePreviousState();
    _saveCurreentState(state);
    TLocalService *local = SystemUtilities->GetLocalService();
    TShellWindows *windows = SystemUtilities->GetLocalUIService();
    switch (CurrentState) {
    // The start state returns early, skipping the final log. When connected, the update check gets
    // AfterUpdateCheck as its callback; otherwise AfterUpdateCheck runs at once.
    case asStateStart:
        if (connected()) {
            TvxSystemSettings *settings = Engine->Settings();
            CheckUpDate(settings->GetText(QStringLiteral("url")), settings->GetText(QStringLiteral("info_file")), UpdaterName(),
                        [this] { AfterUpdateCheck(); }, m_updateConfigure);
        } else {
            AfterUpdateCheck();
        }
        return;
    case asStateLogin:
        if (windows)
            windows->ShowLoginWindow(message);
        break;
    case asStateHome:
        LogDebug(QStringLiteral("asStateLogin:%1,PreState:%2").arg(int(asStateLogin)).arg(PreviousState));
        // The home window opens only when coming from login; coming back from a module state opens
        // nothing new.
        if (PreviousState == asStateLogin && windows)
            windows->ShowHomeWindow();
        break;
    case asStatePatient:
        local->ShowPatientManagement();
        break;
    case asStateRecipe:
        local->ShowRecipeModule();
        break;
    case asStateKnowledge:
        local->ShowKnowledgeModule();
        break;
    case asStateBaseInfo:
        local->ShowBaseInfoModule();
        break;
    case asStateSystem:
        local->ShowSystemModule();
        break;
    case asStateOrganization:
        local->ShowOrganizationModule();
        break;
    case asStateBriefnessMenu:
        local->ShowBriefnessMenuModule();
        break;
    case asStateReport:
        local->ShowReportModule();
        break;
    default:
        break;
    }
    LogDebug(QStringLiteral("toState over!!: <-------- %1").arg(state));
}

void TAppController::AfterUpdateCheck()
{
    if (connected()) {
        // A nonzero answer means this client is too old. The required ID is logged as -answer, so
        // an answer of -12 logs 12.
        const int answer = Engine->Connection()->CheckClientVersion(TVersionService::GetVersionID());
        if (answer != 0) {
            LocalLog().Add(QStringLiteral("客户端版本太旧，无法连接服务器，请更新客户端程序。当前客户端版本ID=%1,要求版本ID=%2")
                               .arg(TVersionService::GetVersionID())
                               .arg(-answer));
            Messages().Show(TMessageSink::Kind::Information, AppTitle(), QStringLiteral("客户端版本太旧，无法连接服务器，请更新客户端程序。"));
            Quit();
            return;
        }
    }
    // Setting the current state first makes toState save login as the previous state too. The
    // later toState(asStateHome) then finds PreviousState equal to asStateLogin.
    _saveCurreentState(asStateLogin);
    toState(asStateLogin);
}

void TAppController::Quit()
{
    if (SystemUtilities)
        SystemUtilities->GetLocalService()->LogLogout();
    // The exit is queued, so it runs only after the current event handler has returned.
    m_quitRequested = true;
    // exit, not quit: a quit would first ask every open window to close, and a window that
    // asks the operator before closing would hold the program open.
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}
