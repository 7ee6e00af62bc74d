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
TConditionPanelManager *ConditionPanelManager = nullptr;
quint8 CurrentState = asStateNone;
quint8 PreviousState = asStateNone;

namespace {
QString skinFolder;

bool connected()
{
    return Engine && Engine->Connection()->Connected();
}
} // namespace

TAppController::TAppController(std::unique_ptr<TqrInifile> iniFile)
{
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
    Engine->InitServices();
    struct Kind
    {
        int id;
        const char16_t *caption;
        const char *panel;
    };
    static const Kind kinds[] = {
        {1, u"文本", "TConditionPanel_Text"},          {2, u"数字", "TConditionPanel_Text"},
        {3, u"日期", "TConditionPanel_Date"},          {4, u"员工", "TConditionPanel_Employee"},
        {5, u"联系人", "TConditionPanel_LinkMan"},     {6, u"部门", "TConditionPanel_Deptment"},
        {7, u"往来单位", "TConditionPanel_Company"},   {8, u"客户", "TConditionPanel_Client"},
        {9, u"供应商", "TConditionPanel_Provider"},    {10, u"仓库", "TConditionPanel_Storage"},
        {11, u"仓库和库位", "TConditionPanel_StorageOfPlace"},
        {12, u"物料", "TConditionPanel_BaseItem"},     {13, u"委外单位", "TConditionPanel_Depositary"},
        {14, u"物料类别", "TConditionPanel_ItemType"}, {15, u"结帐日", "TConditionPanel_CheckOutDate"},
        {16, u"分值模板", "TConditionPanel_PointTemplate"},
    };
    for (const Kind &k : kinds)
        ConditionPanelManager->RegisterKind(k.id, QString::fromUtf16(k.caption), QString::fromLatin1(k.panel));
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
    if (connected() && !Engine->Settings()->Load()) {
        const QString text = QStringLiteral("系统设置读取失败，请检查数据库中的系统设置表。");
        try {
            LocalLog().AddBlock(text);
        } catch (...) {
        }
        Messages().Show(TMessageSink::Kind::Information, AppTitle(), text);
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
    _saveCurreentState(asStateLogin);
    toState(asStateLogin);
}

void TAppController::Quit()
{
    if (SystemUtilities)
        SystemUtilities->GetLocalService()->LogLogout();
    m_quitRequested = true;
    // exit, not quit: a quit would first ask every open window to close, and a window that
    // asks the operator before closing would hold the program open.
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}
