/*
 * Runs the shell's local services: login with growing waits after refusals, idle logout, the
 * return to the login screen, lazily made shared managers, the remembered-accounts file, and
 * opening documents and module windows. One QTimer serves two modes. Idle, started by an accepted
 * login, compares now() with the last input seen by an application-wide event filter.
 * ReturnToLogin, started by Logout, waits for the home state and then switches to the login state.
 * Window work goes through windows(); every caller does nothing when it answers null.
 */
#include "uTLocalService.h"

#include "uTAppController.h"
#include "uTAppPaths.h"
#include "uTBriefnessMenu.h"
#include "uTDRIs.h"
#include "uTMenu_Hierarchy.h"
#include "uTMessages.h"
#include "uTPatientInfoManager.h"
#include "uTSession.h"
#include "uTShellWindows.h"
#include "uTSystemLog.h"
#include "uTSystemUtilities.h"
#include "uTTagManger.h"
#include "uTUser.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextCodec>

QString LogoutMessage;

namespace {

TShellWindows *windows()
{
    // A missing SystemUtilities and a missing window service both answer null and log a warning.
    TShellWindows *w = SystemUtilities ? SystemUtilities->GetLocalUIService() : nullptr;
    if (!w)
        LogWarning(QStringLiteral("no window service"));
    return w;
}

} // namespace

TLocalService::TLocalService(QObject *parent) : QObject(parent)
{
    m_elapsed.start();
    m_timer.setInterval(kTickMs);
    // The timer is only configured here; StartIdleTimer or StartReturnToLoginTimer start it.
    connect(&m_timer, &QTimer::timeout, this, Guarded(this, &TLocalService::Tick));
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    // The menus sit below the shell: their records reach the shared source-link manager through
    // this provider, and the menu assessments hold full one-day menus.
    TMenu_HierarchyManager::SetProvider([this] { return GetMenuHierarchyManager(); });
    InstallBriefnessMenuFactory();
}

TLocalService::~TLocalService()
{
    m_timer.stop();
    // The provider lambda captures this, so it is cleared before the service is destroyed.
    TMenu_HierarchyManager::SetProvider({});
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    ReleaseSharedObjects();
}

void TLocalService::ReleaseSharedObjects()
{
    m_tagManager.reset();
    m_patientInfoManager.reset();
    m_objectCache.clear();
}

TDRIsManager *TLocalService::GetDRIsManager()
{
    return GetShared<TDRIsManager>(QStringLiteral("TDRIsManager"));
}

TMenu_HierarchyManager *TLocalService::GetMenuHierarchyManager()
{
    return GetShared<TMenu_HierarchyManager>(QStringLiteral("TMenu_HierarchyManager"));
}

TTagManger *TLocalService::GetTagManager()
{
    // Made on first use and only when an engine exists; without one the answer is null and a later
    // call tries again.
    if (!m_tagManager && TvxEngine::Current())
        m_tagManager = std::make_unique<TTagManger>(TvxEngine::Current()->Connection());
    return m_tagManager.get();
}

TPatientInfoManager *TLocalService::GetPatientInfoManager()
{
    if (!m_patientInfoManager && TvxEngine::Current())
        m_patientInfoManager = TvxEngine::Current()->NewObject<TPatientInfoManager>();
    return m_patientInfoManager.get();
}

qint64 TLocalService::now() const
{
    // m_clock, when set, replaces the elapsed timer as the time source; idle and refusal times are
    // all in its milliseconds.
    return m_clock ? m_clock() : m_elapsed.elapsed();
}

TUser *TLocalService::user() const
{
    TvxEngine *engine = TvxEngine::Current();
    return engine ? dynamic_cast<TUser *>(engine->User()) : nullptr;
}

void TLocalService::NoteInput()
{
    m_lastInput = now();
}

void TLocalService::SetTickInterval(int ms)
{
    m_timer.setInterval(ms);
}

bool TLocalService::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::InputMethod:
        NoteInput();
        break;
    default:
        break;
    }
    // Input is only noted: the base implementation answers false, so every event still reaches its
    // target.
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------- login and logout

qint64 TLocalService::LoginDelay(int refusals)
{
    // Below kFreeLoginAttempts refusals there is no wait. After that the wait starts at one second
    // and doubles per refusal, capped at kMaxLoginDelayMs: kFreeLoginAttempts refusals wait 1000
    // ms, two more wait 4000 ms. The shift stops at 15, so it cannot overflow.
    if (refusals < kFreeLoginAttempts)
        return 0;
    const int doublings = qMin(refusals - kFreeLoginAttempts, 15);
    return qMin(qint64(1000) << doublings, kMaxLoginDelayMs);
}

std::unique_ptr<TReturnValue> TLocalService::Login(const QString &account, const QString &password)
{
    auto result = std::make_unique<TReturnValue>(-1, QString());
    // Refusals are counted per trimmed, lower-cased account, so "Admin " and "admin" share one
    // count.
    const QString key = account.trimmed().toLower();
    const qint64 at = now();
    if (const auto it = m_loginRefusals.find(key); it != m_loginRefusals.end()) {
        // The wait still due is the delay for the count so far minus the time since the last
        // refusal: a 4000 ms delay with the last refusal 1500 ms ago leaves 2500 ms, shown rounded
        // up as 3 seconds.
        const qint64 wait = LoginDelay(it->second.count) - (at - it->second.lastMs);
        if (wait > 0) {
            result->Message = QStringLiteral("登录失败次数过多，请 %1 秒后再试。").arg((wait + 999) / 1000);
            Messages().Show(TMessageSink::Kind::Warning, AppTitle(), result->Message);
            return result;
        }
    }
    TUser *u = user();
    // Without a user object the attempt counts as refused; account and password are both trimmed
    // before the check.
    const int answer = u ? u->CheckLogin(account.trimmed(), password.trimmed()) : TUser::LoginRefused;
    // Only a refusal adds to the count; a disabled account or an acceptance clears it.
    if (answer == TUser::LoginRefused) {
        // Accounts typed once and never again are forgotten once their wait is over.
        if (m_loginRefusals.size() > 1000)
            std::erase_if(m_loginRefusals, [&](const auto &e) { return at - e.second.lastMs > kMaxLoginDelayMs; });
        TLoginRefusals &refusals = m_loginRefusals[key];
        ++refusals.count;
        refusals.lastMs = at;
    } else {
        m_loginRefusals.erase(key);
    }
    if (answer == TUser::LoginAccepted) {
        LogLogin();
        StartIdleTimer();
        result->Code = 0;
    } else if (answer == TUser::LoginDisabled) {
        result->Message = QStringLiteral("帐号已被禁用!");
        Messages().Show(TMessageSink::Kind::Warning, AppTitle(), result->Message);
    } else {
        result->Message = QStringLiteral("帐号或密码错误，验证失败!");
        Messages().Show(TMessageSink::Kind::Error, AppTitle(), result->Message);
    }
    return result;
}

void TLocalService::LogLogin()
{
    TUser *u = user();
    TvxEngine *engine = TvxEngine::Current();
    if (!u || !engine)
        return;
    try {
        // A failed login log entry goes to the local warning log and does not stop the login.
        engine->Connection()->Login(u->ID(), QStringLiteral("登录进系统 ID(%1)；账号：%2；人员：%3").arg(u->ID()).arg(u->Account(), u->EmployeeName()));
    } catch (const std::exception &e) {
        LogWarning(QString::fromUtf8(e.what()));
    }
}

void TLocalService::LogLogout()
{
    TUser *u = user();
    TvxEngine *engine = TvxEngine::Current();
    // Nothing is logged when no one is logged in, so a second logout or one from the login screen
    // leaves no entry.
    if (!u || !engine || !u->LoggedIn())
        return;
    try {
        engine->Connection()->Logout(u->ID(), QStringLiteral("注销\\离开系统 ID(%1)；账号：%2；人员：%3").arg(u->ID()).arg(u->Account(), u->EmployeeName()));
    } catch (const std::exception &e) {
        LogWarning(QString::fromUtf8(e.what()));
    }
}

void TLocalService::Logout(const QString &message)
{
    // The idle timer must stop first: StartReturnToLoginTimer below does nothing while the timer
    // runs, so this order is what switches the mode.
    StopIdleTimer();
    LogLogout();
    if (TUser *u = user())
        u->ClearLogin();
    LogDebug(QStringLiteral("destoryExistFormAll"));
    if (TShellWindows *w = windows())
        w->CloseAllEmbeddedForms();
    LogDebug(QStringLiteral("CurrentState: %1 ").arg(CurrentState));
    // The message waits here until a later tick closes the home window and hands it to the login
    // state.
    LogoutMessage = message;
    StartReturnToLoginTimer();
}

void TLocalService::ChangePassword()
{
    TUser *u = user();
    if (!u || !u->LoggedIn()) {
        Messages().Show(TMessageSink::Kind::Information, AppTitle(), QStringLiteral("你还没有登录系统，登录后才能更改密码。"));
        return;
    }
    if (TShellWindows *w = windows())
        w->ShowChangePasswordForm(u);
}

// ---------------------------------------------------------------- timer

void TLocalService::StartIdleTimer()
{
    // A running timer is left as it is, whatever its mode, so a return to login under way is not
    // turned back into idle watching.
    if (m_timer.isActive())
        return;
    m_mode = TimerMode::Idle;
    // The input that logged the operator in is the last input so far.
    NoteInput();
    m_timer.start();
    LogDebug(QStringLiteral("start tick timer"));
}

void TLocalService::StopIdleTimer()
{
    m_timer.stop();
    m_mode = TimerMode::Stopped;
    LogDebug(QStringLiteral("stop tick timer"));
}

void TLocalService::StartReturnToLoginTimer()
{
    if (m_timer.isActive())
        return;
    m_mode = TimerMode::ReturnToLogin;
    m_timer.start();
}

void TLocalService::Tick()
{
    if (m_mode == TimerMode::Idle)
        OnIdleTimer();
    else if (m_mode == TimerMode::ReturnToLogin)
        OnReturnToLoginTimer();
}

void TLocalService::OnIdleTimer()
{
    // An operator waiting for the program is not idle: the logout would close the window
    // mid-way (a save whose text is being checked). It comes at the first tick after.
    if (CurrentState == asStateLogin || TBusy::Active())
        return;
    const qint64 idle = now() - m_lastInput;
    // Strictly greater: with an m_idleTimeout of 600000 an idle time of exactly 600000 ms waits
    // one more tick, and the message reads 10 minutes through FormatDuration.
    if (idle > m_idleTimeout) {
        Logout(QStringLiteral("%1无操作已自动注销，请重新登录").arg(FormatDuration(quint64(m_idleTimeout))));
        LogDebug(QStringLiteral("auto logout"));
    }
}

void TLocalService::OnReturnToLoginTimer()
{
    // Until the home state is current each tick returns at once and the timer keeps running; the
    // first tick in that state stops it and moves to the login state.
    if (CurrentState != asStateHome)
        return;
    m_timer.stop();
    m_mode = TimerMode::Stopped;
    LogDebug(QStringLiteral("close_dwHome"));
    if (TShellWindows *w = windows())
        w->CloseHomeWindow();
    LogDebug(QStringLiteral("toState - asStateLogin"));
    if (AppController)
        AppController->toState(asStateLogin, LogoutMessage);
}

QString TLocalService::FormatDuration(quint64 ms)
{
    // Each unit is the whole duration truncated, not a remainder: 90000 ms gives s = 90 and m = 1,
    // so it reads 1 minute; 59999 ms reads 59 seconds; below one second the milliseconds are
    // shown.
    const quint64 s = ms / 1000;
    const quint64 m = ms / 60000;
    const quint64 h = ms / 3600000;
    const quint64 d = ms / 86400000;
    if (s == 0)
        return QString::number(ms) + QStringLiteral("毫秒");
    if (s < 60)
        return QString::number(s) + QStringLiteral("秒");
    if (m < 60)
        return QString::number(m) + QStringLiteral("分钟");
    if (h < 24)
        return QString::number(h) + QStringLiteral("小时");
    return QString::number(d) + QStringLiteral("天");
}

QString TLocalService::ColorText(const QString &text, const QString &color)
{
    // Rich text of the status lines: the text itself is always shown as written.
    return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(color, text.toHtmlEscaped());
}

QString TLocalService::RedText(const QString &text)
{
    return ColorText(text, QStringLiteral("#FF0000"));
}

// ---------------------------------------------------------------- files

QString TLocalService::GetInfoFileName() const
{
    return TAppPaths::ConfigFileNamed(TAppPaths::ProgramName() + QStringLiteral(".info"));
}

QString TLocalService::GetConfigFileName() const
{
    return TAppPaths::ConfigFile();
}

QString TLocalService::GetConfigFileShortName() const
{
    return QFileInfo(GetConfigFileName()).fileName();
}

QStringList TLocalService::LoadInfoList() const
{
    QFile f(GetInfoFileName());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    // Written as UTF-8; a file left by the older program is GBK.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // A decoding error anywhere sends the whole file through GBK, or through the local encoding
    // when no GBK codec is available.
    QString text = utf8(bytes);
    if (utf8.hasError()) {
        QTextCodec *gbk = QTextCodec::codecForName("GBK");
        text = gbk ? gbk->toUnicode(bytes) : QString::fromLocal8Bit(bytes);
    }
    QStringList out;
    // Lines may end in CR LF or LF; blank or whitespace-only lines are dropped, the others are
    // kept untrimmed.
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            out << line;
    }
    return out;
}

void TLocalService::SaveInfoList(const QStringList &list) const
{
    // The accounts that logged in here are nobody else's to read; the save keeps the mode.
    if (!QFileInfo::exists(GetInfoFileName()))
        TAppPaths::MakePrivateFile(GetInfoFileName());
    QSaveFile f(GetInfoFileName());
    if (!f.open(QIODevice::WriteOnly)) {
        LogWarning(QStringLiteral("cannot write ") + f.fileName());
        return;
    }
    QString text;
    for (const QString &line : list)
        text += line + QStringLiteral("\r\n");
    f.write(text.toUtf8());
    if (!f.commit())
        LogWarning(QStringLiteral("cannot write ") + f.fileName());
}

void TLocalService::RememberAccount(QStringList &list, const QString &account)
{
    // The first case-insensitive match moves to the front with its stored spelling; a new account
    // is prepended. Either way the list stays most-recent-first and gains no second entry for that
    // account.
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].compare(account, Qt::CaseInsensitive) == 0) {
            list.move(i, 0);
            return;
        }
    }
    list.prepend(account);
}

QString TLocalService::HelpFilePath()
{
    const QString name = QStringLiteral("Korvane.chm");
    // The program's own directory is tried before the help resource directory; the first existing
    // regular file wins, and none gives an empty path.
    const QStringList candidates = {QCoreApplication::applicationDirPath() + QLatin1Char('/') + name,
                                    TAppPaths::ResourceDir(QStringLiteral("help")) + QLatin1Char('/') + name};
    for (const QString &c : candidates) {
        if (QFileInfo(c).isFile())
            return c;
    }
    return QString();
}

bool TLocalService::OpenDocument(const QString &path)
{
    return OpenDocument(path, windows());
}

bool TLocalService::OpenDocument(const QString &path, TShellWindows *w)
{
    const QFileInfo fi(path);
    // canonicalFilePath resolves symbolic links and is empty for a missing path, so the checks
    // below apply to the real target.
    const QString real = fi.canonicalFilePath();
    const QFileInfo target(real);
    // Only plain documents: a desktop entry or an executable would run a program, not show a file.
    if (real.isEmpty() || !target.isFile() || target.isExecutable()
        || target.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0) {
        Messages().Show(TMessageSink::Kind::Warning, AppTitle(), QStringLiteral("无法打开文件：%1").arg(fi.fileName()));
        return false;
    }
    if (!w || !w->OpenDocumentFile(real)) {
        Messages().Show(TMessageSink::Kind::Warning, AppTitle(), QStringLiteral("无法打开文件：%1").arg(fi.fileName()));
        return false;
    }
    return true;
}

void TLocalService::ShowHelp()
{
    const QString help = HelpFilePath();
    if (help.isEmpty()) {
        Messages().Show(TMessageSink::Kind::Information, AppTitle(), QStringLiteral("没有找到帮助文件 Korvane.chm。"));
        return;
    }
    OpenDocument(help);
}

TSystemLog_localFile *TLocalService::GetLocalLog()
{
    return &LocalLog();
}

// ---------------------------------------------------------------- launchers

void TLocalService::ShowPatientManagement()
{
    if (TShellWindows *w = windows())
        w->ShowMedicalPatientForm(GetPatientInfoManager());
}

void TLocalService::ShowRecipeModule()
{
    if (TShellWindows *w = windows())
        w->ShowRecipeModule();
}

void TLocalService::ShowKnowledgeModule()
{
    if (TShellWindows *w = windows())
        w->ShowKnowledgeModule();
}

void TLocalService::ShowBaseInfoModule()
{
    if (TShellWindows *w = windows())
        w->ShowBaseInfoModule();
}

void TLocalService::ShowSystemModule()
{
    if (TShellWindows *w = windows())
        w->ShowSystemModule();
}

void TLocalService::ShowOrganizationModule()
{
    if (TShellWindows *w = windows())
        w->ShowOrganizationModule();
}

void TLocalService::ShowBriefnessMenuModule()
{
    if (TShellWindows *w = windows())
        w->ShowBriefnessMenuModule();
}

void TLocalService::ShowReportModule()
{
    if (TShellWindows *w = windows())
        w->ShowReportModule();
}
