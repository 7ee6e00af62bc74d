/*
 * Checks for program updates and starts the updater. CheckUpDate builds a checker and calls
 * doCheck, which calls HasUpdate. HasUpdate fetches the remote JSON manifest through
 * getUpdateInfo, reads the local copy beside the program and compares the version of each entry
 * under "list". When there is an update and the operator answers Yes, RunUpdater writes the
 * updater's ini, starts the updater through the launcher and calls the terminate hook; otherwise
 * the continuation runs. The launcher and terminate hook default to a detached QProcess start and
 * a posted quit, and the configure callback can replace them before the check.
 */
#include "uTCheckUpDate.h"

#include "uTMessages.h"
#include "uTSystemLog.h"
#include "uTAppPaths.h"
#include "uTqrInifile.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTimer>
#include <QUrl>

namespace {

// A manifest is a few kilobytes; anything far larger is not one.
constexpr qint64 kMaxManifestBytes = 1024 * 1024;
// What the question box shows of the manifest's "info" text.
constexpr int kMaxInfoChars = 800;
constexpr int kMaxInfoLines = 20;

// No arguments are passed; what the updater is given goes into the ini that WriteUpdaterIni
// writes.
bool startDetached(const QString &program, const QString &workingDir)
{
    return QProcess::startDetached(program, {}, workingDir);
}

void postQuit()
{
    // Posted, so that it also ends a message loop that has not started yet.
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

QString versionText(const QJsonValue &v)
{
    // Versions may be stored as numbers or as strings; a number 2 becomes "2", so it compares
    // equal to the string "2".
    return v.isString() ? v.toString() : v.toVariant().toString();
}

} // namespace

TCheckUpDate::TCheckUpDate(const QString &url, const QString &infoFile, const QString &updaterName)
    : m_url(url.trimmed()), m_infoFile(infoFile.trimmed()), m_updaterName(updaterName)
{
    InitHttp();
}

TCheckUpDate::~TCheckUpDate() = default;

void TCheckUpDate::InitHttp()
{
    m_userAgent = QStringLiteral("Mozilla/5.0 (Windows NT 6.3; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
                                 "Chrome/51.0.2704.103 Safari/537.36");
    // Without an application object (tests), this uses the folder of the running executable
    // through /proc/self/exe.
    m_exeFolder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                               : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    m_launcher = startDetached;
    m_terminate = postQuit;
}

bool TCheckUpDate::getUpdateInfo()
{
    const QString address = m_url + m_infoFile;
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    // Only http and https are accepted, so a file address or any other scheme in the settings is
    // refused before a request is made.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        LogWarning(QStringLiteral("getUpdateInfo(%1) error:%2").arg(address, QStringLiteral("not an http or https address")));
        return false;
    }
    QNetworkAccessManager http;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, m_userAgent);
    // The transfer timeout aborts a stalled transfer, and the deadline timer below also bounds the
    // whole wait.
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply *reply = http.get(request);
    // The body is taken as it arrives and the cap enforced on what came so far: a server that
    // sends without end (or announces too much) is cut off, never buffered whole.
    reply->setReadBufferSize(64 * 1024);
    QByteArray body;
    bool tooLarge = false;
    auto take = [&] {
        // Reads at most one byte past the cap, so going over it is detectable without keeping
        // more; for example, with 1048570 bytes held, at most 7 more are read.
        body += reply->read(kMaxManifestBytes + 1 - body.size());
        if (body.size() > kMaxManifestBytes && !tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    };
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    // Aborting makes the reply finish with an error, and that ends the loop below.
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        // A declared Content-Length above the cap stops the download before any body arrives; a
        // missing header reads as 0 and passes.
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kMaxManifestBytes && !tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    });
    deadline.start(m_timeoutMs);
    // A reply that has already finished (for example, after an immediate error) will not emit
    // finished again, so the loop is skipped.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();
    // Picks up any bytes still buffered after the last readyRead.
    if (!tooLarge && reply->error() == QNetworkReply::NoError)
        take();
    // The error text and error state are captured before the reply is deleted.
    const QString errorText = reply->errorString();
    const bool failed = tooLarge || reply->error() != QNetworkReply::NoError;
    delete reply;
    if (tooLarge) {
        LogWarning(QStringLiteral("getUpdateInfo(%1) error:%2").arg(address, QStringLiteral("the manifest is larger than %1 bytes").arg(kMaxManifestBytes)));
        return false;
    }
    if (failed) {
        LogWarning(QStringLiteral("getUpdateInfo(%1) error:%2").arg(address, errorText));
        return false;
    }
    if (body.trimmed().isEmpty()) {
        LogWarning(QStringLiteral("getUpdateInfo(%1) null info:%2").arg(address, QString::fromUtf8(body)));
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    // Valid JSON that is not an object, such as an array, is rejected as well.
    if (!doc.isObject()) {
        LogWarning(QStringLiteral("getUpdateInfo(%1) error:%2").arg(address, parseError.errorString()));
        return false;
    }
    m_remoteInfo = doc.object();
    return true;
}

QString TCheckUpDate::InfoForQuestion(const QString &info)
{
    // Characters are cut first, then lines. For example, 30 short lines within 800 characters keep
    // 20 lines and get the ellipsis, because the joined text is then shorter than the input.
    QString text = info.left(kMaxInfoChars);
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() > kMaxInfoLines) {
        lines = lines.mid(0, kMaxInfoLines);
        text = lines.join(QLatin1Char('\n'));
    }
    return text.size() < info.size() ? text + QStringLiteral("…") : text;
}

QString TCheckUpDate::GetLocalInfoPath() const
{
    // The manifest's name comes from the settings: only its file name counts.
    return m_exeFolder + QLatin1Char('/') + TAppPaths::SafeBaseName(m_infoFile);
}

QString TCheckUpDate::ResolveInside(const QString &folder, const QString &entry)
{
    QString rel = entry.trimmed();
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Backslashes were turned into slashes first, so Windows-style entries are checked the same
    // way. Absolute paths and any colon, as in a drive letter or a scheme, are refused.
    if (rel.isEmpty() || rel.startsWith(QLatin1Char('/')) || rel.contains(QLatin1Char(':')))
        return QString();
    const QStringList parts = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &p : parts) {
        // Any ".." part is refused outright, before the path is cleaned.
        if (p == QLatin1String(".."))
            return QString();
    }
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    const QString full = QDir::cleanPath(base + QLatin1Char('/') + parts.join(QLatin1Char('/')));
    // The prefix test with a trailing slash also refuses an entry that resolves to the folder
    // itself; "." gives parts ["."], so full equals base and fails the test.
    if (!full.startsWith(base + QLatin1Char('/')))
        return QString();
    return full;
}

bool TCheckUpDate::HasUpdate()
{
    if (!getUpdateInfo())
        return false;
    const QJsonValue remoteList = m_remoteInfo.value(QStringLiteral("list"));
    if (!remoteList.isObject()) {
        LogWarning(QStringLiteral("getUpdateInfo(%1) error:%2").arg(m_url + m_infoFile, QStringLiteral("no \"list\" in the manifest")));
        return false;
    }
    // Reset so that a repeated call does not reuse an older local manifest.
    m_hasLocalInfo = false;
    QFile local(GetLocalInfoPath());
    if (local.exists() && local.open(QIODevice::ReadOnly)) {
        // Reads at most the same cap as the remote manifest. An unreadable or malformed local copy
        // counts as none, which reports an update.
        const QJsonDocument doc = QJsonDocument::fromJson(local.read(kMaxManifestBytes));
        if (doc.isObject() && doc.object().value(QStringLiteral("list")).isObject()) {
            m_localInfo = doc.object();
            m_hasLocalInfo = true;
        }
    }
    if (!m_hasLocalInfo)
        return true;
    const QJsonObject remote = remoteList.toObject();
    const QJsonObject localList = m_localInfo.value(QStringLiteral("list")).toObject();
    for (auto it = remote.begin(); it != remote.end(); ++it) {
        const QString path = ResolveInside(m_exeFolder, it.key());
        if (path.isEmpty()) {
            LogWarning(QStringLiteral("update manifest entry ignored, outside the program folder: %1").arg(it.key()));
            continue;
        }
        // The first missing file or differing version decides, and later entries are not checked.
        // A key absent from the local list gives an empty version, which differs from any
        // non-empty remote one.
        if (!QFileInfo::exists(path))
            return true;
        if (versionText(it.value()).compare(versionText(localList.value(it.key())), Qt::CaseInsensitive) != 0)
            return true;
    }
    // Also reached when every entry was ignored as lying outside the folder.
    return false;
}

void TCheckUpDate::doCheck(const std::function<void()> &continuation)
{
    if (HasUpdate()) {
        LogDebug(QStringLiteral("TCheckUpDate.doCheck:Have Update. Update?"));
        // Long or many-lined info text is shortened, so the question box stays readable.
        const QString info = InfoForQuestion(versionText(m_remoteInfo.value(QStringLiteral("info"))));
        const int answer = Messages().Ask(AppTitle(), info + QStringLiteral("\r\n") + QStringLiteral("系统需要更新，要开始更新吗？"), false);
        if (answer == TMessageSink::Yes) {
            LogDebug(QStringLiteral("TCheckUpDate.doCheck:go update."));
            // When the updater started, the continuation is skipped because the application is
            // ending; when it failed, start-up continues below.
            if (RunUpdater())
                return;
        } else {
            LogDebug(QStringLiteral("TCheckUpDate.doCheck:cancel Update."));
        }
    } else {
        LogDebug(QStringLiteral("TCheckUpDate.doCheck:No Update. go on..."));
    }
    if (continuation)
        continuation();
}

bool TCheckUpDate::WriteUpdaterIni()
{
    // Named after the updater's base name; for example, an updater named Update.exe gets
    // Update.ini in the program folder.
    const QString iniPath = m_exeFolder + QLatin1Char('/') + QFileInfo(m_updaterName).completeBaseName() + QStringLiteral(".ini");
    try {
        TIniFile ini(iniPath);
        ini.WriteString(QStringLiteral("update"), QStringLiteral("url"), m_url);
        ini.WriteString(QStringLiteral("update"), QStringLiteral("info_file"), m_infoFile);
        // Without an application object, a path built from the program folder is written instead.
        const QString exe = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : m_exeFolder + QStringLiteral("/kvs");
        ini.WriteString(QStringLiteral("application"), QStringLiteral("ExeName"), exe);
        return true;
    } catch (const EConfigError &e) {
        Messages().Show(TMessageSink::Kind::Warning, AppTitle(), QStringLiteral("无法写入更新程序的设置文件，本次不更新。\r\n") + e.Message());
        return false;
    }
}

bool TCheckUpDate::RunUpdater()
{
    // Only the updater that lives beside the program, by its absolute path: never one found
    // through the working directory or PATH.
    const QString updater = ResolveInside(m_exeFolder, TAppPaths::SafeBaseName(m_updaterName));
    const QFileInfo fi(updater);
    if (updater.isEmpty() || !fi.isFile() || !fi.isExecutable()) {
        Messages().Show(TMessageSink::Kind::Warning, AppTitle(),
                        QStringLiteral("找不到更新程序 %1，本次不更新。").arg(m_updaterName));
        return false;
    }
    if (!WriteUpdaterIni())
        return false;
    // An empty launcher counts as a failed start.
    if (!m_launcher || !m_launcher(fi.absoluteFilePath(), m_exeFolder)) {
        Messages().Show(TMessageSink::Kind::Warning, AppTitle(),
                        QStringLiteral("更新程序 %1 无法启动，本次不更新。").arg(m_updaterName));
        return false;
    }
    // The quit is requested only after a successful start; with no terminate hook the program
    // keeps running, and this still returns true.
    if (m_terminate)
        m_terminate();
    return true;
}

void CheckUpDate(const QString &url, const QString &infoFile, const QString &updaterName,
                 const std::function<void()> &continuation, const std::function<void(TCheckUpDate &)> &configure)
{
    // Both settings are needed to form the manifest address. The continuation still runs, so
    // start-up is not blocked.
    if (url.trimmed().isEmpty() || infoFile.trimmed().isEmpty()) {
        LogWarning(QStringLiteral("update check skipped: the settings \"url\" and \"info_file\" are not both set"));
        if (continuation)
            continuation();
        return;
    }
    TCheckUpDate check(url, infoFile, updaterName);
    // Runs after construction, so it can override the folder, timeout, launcher and terminate hook
    // that InitHttp set.
    if (configure)
        configure(check);
    check.doCheck(continuation);
}
