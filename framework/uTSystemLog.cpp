#include "uTSystemLog.h"

#include "uTCommitSteps.h"

#include "uTAppPaths.h"
#include "uTDataService.h"
#include "uTvxEngine.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>

Q_LOGGING_CATEGORY(lcDebugLog, "kvs.debug")

int DebugLogLevel = 3;

// ---------------------------------------------------------------- TSystemLog_localFile

namespace {

QString logTimeStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("MM-dd HH:mm:ss"));
}

const QString kBlockFrame = QStringLiteral("================");

} // namespace

TSystemLog_localFile::TSystemLog_localFile(const QString &prefix)
{
    const QString dir = TAppPaths::LogDir();
    if (!QDir(dir).exists() && !QDir().mkpath(dir))
        throw std::runtime_error(("Cannot create " + dir).toStdString());
    m_fileName = dir + QLatin1Char('/') + prefix + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
        + QStringLiteral(".log");
}

TSystemLog_localFile::~TSystemLog_localFile()
{
    try {
        Flush();
    } catch (const std::exception &e) {
        // A destructor cannot pass the error on; the lines go to the debug channel instead.
        qCCritical(lcDebugLog).noquote() << "local log not written:" << e.what();
    }
}

int TSystemLog_localFile::BufferedCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_lines.size());
}

void TSystemLog_localFile::Add(const QString &text)
{
    QString all;
    {
        QMutexLocker lock(&m_mutex);
        m_lines << logTimeStamp() + QLatin1Char(' ') + text;
        if (m_lines.size() <= kBufferLimit)
            return;
        all = m_lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
        m_lines.clear();
    }
    WriteToFile(all);
}

void TSystemLog_localFile::AddBlock(const QString &text)
{
    WriteToFile(kBlockFrame + QLatin1Char('\n') + logTimeStamp() + QLatin1Char('\n') + text + QLatin1Char('\n')
                + kBlockFrame + QLatin1Char('\n'));
}

void TSystemLog_localFile::Flush()
{
    QString all;
    {
        QMutexLocker lock(&m_mutex);
        if (m_lines.isEmpty())
            return;
        all = m_lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
        m_lines.clear();
    }
    WriteToFile(all);
}

void TSystemLog_localFile::WriteToFile(const QString &text)
{
    QMutexLocker lock(&m_fileMutex);
    QFile f(m_fileName);
    // A new log file is readable by its owner only: the lines name operators and record keys.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw std::runtime_error(("Cannot write " + m_fileName + ": " + f.errorString()).toStdString());
    const QByteArray bytes = text.toUtf8();
    if (f.write(bytes) != bytes.size() || !f.flush())
        throw std::runtime_error(("Cannot write " + m_fileName + ": " + f.errorString()).toStdString());
    f.close();
}

namespace {

// Messages arrive from worker threads too (the tree fill); a failed write that logs itself
// comes back on the same thread.
QRecursiveMutex &localLogMutex()
{
    static QRecursiveMutex m;
    return m;
}

// Trivially destructible, so still readable while static objects are torn down at exit.
bool localLogGone = false;

struct TLocalLogHolder
{
    std::unique_ptr<TSystemLog_localFile> log;
    ~TLocalLogHolder()
    {
        localLogGone = true;
        log.reset();
    }
};

std::unique_ptr<TSystemLog_localFile> &localLogInstance()
{
    static TLocalLogHolder holder;
    return holder.log;
}

QtMessageHandler previousHandler = nullptr;

void writeToLocalLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // A failure to write the log must not log itself again.
    thread_local bool inside = false;
    if (inside || type == QtDebugMsg || localLogGone)
        return;
    const bool ours = context.category && qstrncmp(context.category, "kvs.", 4) == 0;
    if (type == QtInfoMsg && !ours)
        return;
    inside = true;
    try {
        const char *level = type == QtInfoMsg ? "Info" : (type == QtWarningMsg ? "Warning" : "Error");
        TSystemLog_localFile &log = LocalLog();
        log.Add(QStringLiteral("%1[%2]:%3").arg(QLatin1String(level), QLatin1String(context.category ? context.category : "default"), message));
        if (type != QtInfoMsg)
            log.Flush();
    } catch (...) {
    }
    inside = false;
}

void localLogHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The file first: the handler before may end the program on a fatal message.
    writeToLocalLog(type, context, message);
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

TSystemLog_localFile &LocalLog()
{
    const QMutexLocker lock(&localLogMutex());
    auto &log = localLogInstance();
    if (!log)
        log = std::make_unique<TSystemLog_localFile>(QStringLiteral("KVS"));
    return *log;
}

void ShutdownLocalLog()
{
    const QMutexLocker lock(&localLogMutex());
    localLogInstance().reset();
}

void InstallLocalLogHandler()
{
    QtMessageHandler previous = qInstallMessageHandler(localLogHandler);
    if (previous != localLogHandler)
        previousHandler = previous;
}

// ---------------------------------------------------------------- debug log

void LogMessage(int level, const QString &prefix, const QString &text)
{
    if (level < DebugLogLevel)
        return;
    const QString line = prefix + QLatin1Char(':') + text;
    if (level >= 3)
        qCCritical(lcDebugLog).noquote() << line;
    else if (level >= 2)
        qCWarning(lcDebugLog).noquote() << line;
    else
        qCDebug(lcDebugLog).noquote() << line;
}

void LogDebug(const QString &text)
{
    LogMessage(0, QStringLiteral("[Debug]"), text);
}

void LogWarning(const QString &text)
{
    LogMessage(2, QStringLiteral("[Warning]"), text);
}

void LogError(const QString &text)
{
    LogMessage(3, QStringLiteral("[Error]"), text);
}

// ---------------------------------------------------------------- TSystemLog_database

namespace {

// The audit log must never raise to its caller, and the local log can raise on a full disk.
void noteAuditFailure(const QString &text)
{
    qCWarning(lcDebugLog).noquote() << text;
    try {
        LocalLog().Add(text);
    } catch (...) {
    }
}

} // namespace

TSystemLog_database::TSystemLog_database() = default;

TSystemLog_database::~TSystemLog_database()
{
    closeConnection();
}

void TSystemLog_database::closeConnection()
{
    m_insert.reset();
    m_insertTable.clear();
    if (m_auxName.isEmpty())
        return;
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_auxName);
    m_auxName.clear();
}

void TSystemLog_database::Connect()
{
    TvxDataObject::Connect();
    m_computerName = GetComputerName();
    // Connecting again tries again a connection that could not be opened.
    m_auxTried = false;
}

bool TSystemLog_database::auditConnection()
{
    if (!m_auxTried && m_auxName.isEmpty() && Connection() && Connection()->Connected()) {
        m_auxTried = true;
        try {
            m_db = Connection()->DataService()->OpenAuxConnection(QStringLiteral("audit"));
            m_auxName = m_db.connectionName();
        } catch (const EDataError &e) {
            noteAuditFailure(QStringLiteral("Error:审计日志连接失败 ") + e.driverText());
        }
    }
    return Connection() && m_db.isValid() && m_db.isOpen();
}

void TSystemLog_database::SetLogDatabaseName(const QString &name)
{
    m_logDatabaseName = name.trimmed();
    m_insert.reset();
    m_insertTable.clear();
}

QString TSystemLog_database::DayTableName(const QDate &date)
{
    return QStringLiteral("SystemOperateLog") + date.toString(QStringLiteral("yyyyMMdd"));
}

QString TSystemLog_database::QualifyLogTableName(const QString &tableName) const
{
    const QString t = tableName.trimmed();
    if (m_logDatabaseName.isEmpty())
        return t;
    if (Connection())
        return Connection()->Dialect().LogTable(m_logDatabaseName, t);
    return m_logDatabaseName + QLatin1Char('.') + t;
}

bool TSystemLog_database::insertLine(const QString &table, int operatorKey, const QString &line, QString &error)
{
    if (!m_insert || m_insertTable != table) {
        m_insert = std::make_unique<QSqlQuery>(m_db);
        m_insertTable.clear();
        // Table names come from the day and the configured catalog (checked as an identifier).
        if (!m_insert->prepare(QStringLiteral("INSERT INTO %1 (cOperateID, cOperateDate, cOperateMean) VALUES (?, ?, ?)").arg(table))) {
            error = m_insert->lastError().text();
            m_insert.reset();
            return false;
        }
        m_insertTable = table;
    }
    m_insert->bindValue(0, operatorKey);
    m_insert->bindValue(1, Connection()->Dialect().ToDb(QDateTime::currentDateTime()));
    m_insert->bindValue(2, line);
    if (m_insert->exec())
        return true;
    error = m_insert->lastError().text();
    // A statement prepared before its table existed cannot be reused on every driver.
    m_insert.reset();
    m_insertTable.clear();
    return false;
}

namespace {

//! An audit line records a change that was stored: inside a transaction of the main connection
//! the lines wait for its outermost commit and are dropped when it rolls back. False when no
//! transaction is open (the lines are written now).
bool heldForCommit(TSystemLog_database *audit, int operatorKey, const QStringList &texts)
{
    TClientConnection *connection = audit->Connection();
    if (!connection || connection->TransactionDepth() == 0)
        return false;
    AfterCommit(connection, [audit, operatorKey, texts] { audit->LogLines(operatorKey, texts); });
    return true;
}

} // namespace

bool TSystemLog_database::Log(int operatorKey, const QString &text)
{
    if (heldForCommit(this, operatorKey, {text}))
        return true;
    try {
        if (!auditConnection()) {
            noteAuditFailure(QStringLiteral("Error:审计日志未连接，审计记录未写入。"));
            return false;
        }
        if (m_computerName.isEmpty())
            m_computerName = GetComputerName();
        const QString line = m_computerName + QLatin1Char(':') + text;
        const QString table = QualifyLogTableName(DayTableName(QDate::currentDate()));
        QString error;
        if (insertLine(table, operatorKey, line, error))
            return true;
        // The first line of a day finds no table: create it and write the same line. The insert
        // is tried again even when the create failed, since another workstation may just have
        // created the table.
        CreateLogTable(table);
        if (insertLine(table, operatorKey, line, error))
            return true;
        noteAuditFailure(QStringLiteral("Error:审计日志写入失败（%1）：%2").arg(table, error));
    } catch (const std::exception &e) {
        noteAuditFailure(QStringLiteral("Error:审计日志写入失败：") + QString::fromUtf8(e.what()));
    } catch (...) {
        noteAuditFailure(QStringLiteral("Error:审计日志写入失败。"));
    }
    return false;
}

bool TSystemLog_database::LogLines(int operatorKey, const QStringList &texts)
{
    if (texts.isEmpty() || heldForCommit(this, operatorKey, texts))
        return true;
    // The first line creates the day's table when it is missing, outside the transaction (a
    // failed insert would abort a PostgreSQL transaction).
    bool ok = Log(operatorKey, texts.first());
    if (texts.size() == 1)
        return ok;
    const bool inTransaction = auditConnection() && m_db.transaction();
    for (qsizetype i = 1; i < texts.size(); ++i)
        ok = Log(operatorKey, texts[i]) && ok;
    if (inTransaction && !m_db.commit()) {
        noteAuditFailure(QStringLiteral("Error:审计日志写入失败：") + m_db.lastError().text());
        m_db.rollback();
        return false;
    }
    return ok;
}

bool TSystemLog_database::CreateLogTable(const QString &qualifiedTableName)
{
    if (!auditConnection())
        return false;
    const TSqlDialect &d = Connection()->Dialect();
    QSqlQuery q(m_db);
    const bool ok = q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (cID %2, cOperateID INTEGER NOT NULL, "
                                          "cOperateDate %3 NOT NULL, cOperateMean TEXT NOT NULL)")
                               .arg(qualifiedTableName.trimmed(), d.KeyColumnType(), d.DateTimeType()));
    if (!ok)
        noteAuditFailure(QStringLiteral("Error:创建审计表 %1 失败：%2").arg(qualifiedTableName, q.lastError().text()));
    return ok;
}

bool WriteAuditLines(const QStringList &texts)
{
    try {
        TvxEngine *engine = TvxEngine::Current();
        if (!engine || !engine->AuditLog())
            return false;
        const int personKey = engine->User() ? engine->User()->PersonKey() : -1;
        return engine->AuditLog()->LogLines(personKey, texts);
    } catch (...) {
        return false;
    }
}
