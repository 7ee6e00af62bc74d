#pragma once

#include <QJsonObject>
#include <QString>
#include <functional>

//! Asks the update server whether newer program files are published: fetches the JSON manifest
//! (with a time-out, so a silent server cannot hold up the start), compares it with the local copy
//! and, when something differs and the operator agrees, writes the updater's settings file and
//! starts the updater from the program's folder by its absolute path.
class TCheckUpDate
{
public:
    //! Starts a program detached; answers whether it started.
    using Launcher = std::function<bool(const QString &program, const QString &workingDir)>;

    TCheckUpDate(const QString &url, const QString &infoFile, const QString &updaterName);
    ~TCheckUpDate();

    void InitHttp();
    //! Fetches Url + InfoFile into RemoteInfo; false (with a debug-log warning) on any failure,
    //! also for a manifest over 1 MiB, which is cut off as it arrives.
    bool getUpdateInfo();
    QString GetLocalInfoPath() const;
    //! True when a listed file is missing or its version differs from the local manifest's
    //! (letter case ignored), or when there is no usable local manifest. Entries whose path
    //! leaves the program's folder are ignored.
    bool HasUpdate();
    //! Asks the operator when there is an update; runs the updater on Yes, otherwise continues.
    void doCheck(const std::function<void()> &continuation);
    //! Writes the updater's ini file beside it; false (reported) when it cannot be written.
    bool WriteUpdaterIni();
    //! Writes the ini file, starts the updater and asks the application to end; false, with a
    //! message, when the updater is missing or does not start (the program then goes on).
    bool RunUpdater();

    //! The manifest's "info" text as the question box shows it: at most 800 characters and 20
    //! lines, with "…" where it was cut.
    static QString InfoForQuestion(const QString &info);
    //! The absolute path of a manifest entry inside the program's folder, or empty when the entry
    //! names a place outside it.
    static QString ResolveInside(const QString &folder, const QString &entry);

    // Seams for tests and for the controller.
    void SetExeFolder(const QString &folder) { m_exeFolder = folder; }
    void SetTimeout(int ms) { m_timeoutMs = ms; }
    void SetLauncher(Launcher launcher) { m_launcher = std::move(launcher); }
    void SetTerminate(std::function<void()> terminate) { m_terminate = std::move(terminate); }

    QString ExeFolder() const { return m_exeFolder; }
    QString Url() const { return m_url; }
    QString InfoFile() const { return m_infoFile; }
    QString UpdaterName() const { return m_updaterName; }
    const QJsonObject &RemoteInfo() const { return m_remoteInfo; }
    const QJsonObject &LocalInfo() const { return m_localInfo; }

    static constexpr int kDefaultTimeoutMs = 5000;

private:
    QString m_userAgent;
    QJsonObject m_remoteInfo;
    QJsonObject m_localInfo;
    bool m_hasLocalInfo = false;
    QString m_exeFolder;
    QString m_url;
    QString m_infoFile;
    QString m_updaterName;
    int m_timeoutMs = kDefaultTimeoutMs;
    Launcher m_launcher;
    std::function<void()> m_terminate;
};

//! Runs one update check: a missing address or manifest name skips it (logged); otherwise the
//! check runs and either starts the updater (the application ends) or calls the continuation.
//! The configure callback, when given, adjusts the checker before it runs (tests).
void CheckUpDate(const QString &url, const QString &infoFile, const QString &updaterName,
                 const std::function<void()> &continuation,
                 const std::function<void(TCheckUpDate &)> &configure = {});
