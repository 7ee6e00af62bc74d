#pragma once

#include "uTvxEngine.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

class TDRIsManager;
class TMenu_HierarchyManager;
class TPatientInfoManager;
class TShellWindows;
class TSystemLog_localFile;
class TTagManger;
class TUser;

//! The result of a login: Code 0 success, -1 failure, with the message for the login window.
class TReturnValue
{
public:
    TReturnValue(int code = -1, const QString &message = QString()) : Code(code), Message(message) {}
    int Code;
    QString Message;
};

//! The message the login window shows after an automatic logout (empty otherwise).
extern QString LogoutMessage;

//! The shell's per-process service: logs the operator in and out, logs an idle operator out,
//! keeps the recently used accounts, names the configuration files, opens the help file and
//! documents, keeps the managers several windows share, and launches the windows of the
//! application states 4 to 11 for the controller.
class TLocalService : public QObject
{
    Q_OBJECT

public:
    enum class TimerMode { Stopped, Idle, ReturnToLogin };
    using Clock = std::function<qint64()>;

    explicit TLocalService(QObject *parent = nullptr);
    ~TLocalService() override;

    //! Checks the account; on success logs the login and starts the idle check. Failures have
    //! been shown in a message box when this returns. After kFreeLoginAttempts refusals on one
    //! account, further attempts on it wait LoginDelay (growing with each refusal, never a lock):
    //! an attempt made sooner is refused unchecked.
    std::unique_ptr<TReturnValue> Login(const QString &account, const QString &password);
    //! How long an account waits after the given number of refusals in a row (milliseconds).
    static qint64 LoginDelay(int refusals);
    void LogLogin();
    //! Writes the logout line, only when an operator is logged in.
    void LogLogout();
    //! Logs the operator out, closes every kept form and returns to the login window at the next
    //! timer tick at which the home window is current.
    void Logout(const QString &message);
    void ChangePassword();

    void StartIdleTimer();
    void StopIdleTimer();
    void OnIdleTimer();
    void StartReturnToLoginTimer();
    void OnReturnToLoginTimer();
    TimerMode timerMode() const { return m_mode; }
    //! One tick of the timer: the idle check or the return to the login window.
    void Tick();

    static QString FormatDuration(quint64 ms);
    static QString ColorText(const QString &text, const QString &color);
    static QString RedText(const QString &text);

    //! The recently used accounts, most recent first (empty when there is no file).
    QStringList LoadInfoList() const;
    void SaveInfoList(const QStringList &list) const;
    //! Puts the account at the top of the list: an entry that differs only in letter case moves
    //! up and keeps the form first stored.
    static void RememberAccount(QStringList &list, const QString &account);
    QString GetInfoFileName() const;
    QString GetConfigFileName() const;
    QString GetConfigFileShortName() const;

    //! Opens a regular file with the desktop's viewer; refuses folders, desktop entries and
    //! executables. False (after a message) when it did not open.
    bool OpenDocument(const QString &path);
    //! The same through the given window service.
    static bool OpenDocument(const QString &path, TShellWindows *windows);
    //! Opens the help file "Korvane.chm" of the program's folder, or says that there is none.
    void ShowHelp();
    //! The help file, looked for beside the program and in the installed help folder; empty
    //! when there is none.
    static QString HelpFilePath();

    TSystemLog_localFile *GetLocalLog();
    //! A manager several windows share, made through the engine on first use and kept (callers
    //! do not free it) until the service ends.
    template <typename T>
    T *GetShared(const QString &className)
    {
        auto it = m_objectCache.find(className);
        if (it == m_objectCache.end()) {
            TvxEngine *engine = TvxEngine::Current();
            if (!engine)
                return nullptr;
            it = m_objectCache.emplace(className, engine->NewObject<T>()).first;
        }
        return static_cast<T *>(it->second.get());
    }
    //! The tag service every tag box and tagged record shares, made on first use.
    TTagManger *GetTagManager();
    //! The patient manager of the patient window, made through the engine on first use.
    TPatientInfoManager *GetPatientInfoManager();
    //! The DRIs manager the DRIs list, the group DRIs view and the assessments share.
    TDRIsManager *GetDRIsManager();
    //! The source links of the one-day menus, made through the engine on first use.
    TMenu_HierarchyManager *GetMenuHierarchyManager();
    //! Frees the shared managers (before the connection they run on goes away).
    void ReleaseSharedObjects();

    // Launchers of the application states 4 to 11.
    void ShowPatientManagement();
    void ShowRecipeModule();
    void ShowKnowledgeModule();
    void ShowBaseInfoModule();
    void ShowSystemModule();
    void ShowOrganizationModule();
    void ShowBriefnessMenuModule();
    void ShowReportModule();

    // Seams: the idle clock (milliseconds, monotonic), the idle limit and the tick interval.
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    void SetIdleTimeout(qint64 ms) { m_idleTimeout = ms; }
    qint64 IdleTimeout() const { return m_idleTimeout; }
    void SetTickInterval(int ms);
    //! Records operator input now (the event filter calls it for every key, mouse or touch event).
    void NoteInput();

    static constexpr qint64 kIdleTimeoutMs = 300000;
    static constexpr int kFreeLoginAttempts = 3;
    static constexpr qint64 kMaxLoginDelayMs = 30000;
    static constexpr int kTickMs = 1000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    qint64 now() const;
    TUser *user() const;

    QTimer m_timer;
    TimerMode m_mode = TimerMode::Stopped;
    QElapsedTimer m_elapsed;
    Clock m_clock;
    qint64 m_lastInput = 0;
    qint64 m_idleTimeout = kIdleTimeoutMs;
    std::map<QString, std::unique_ptr<TDataObjectRoot>> m_objectCache;
    std::unique_ptr<TTagManger> m_tagManager;
    std::unique_ptr<TPatientInfoManager> m_patientInfoManager;
    //! Refusals in a row per account (trimmed, letter case ignored) and when the last one was.
    struct TLoginRefusals
    {
        int count = 0;
        qint64 lastMs = 0;
    };
    std::map<QString, TLoginRefusals> m_loginRefusals;
};
