#include "uTSystemLog.h"

#include "uTAppPaths.h"
#include "uTDataService.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>

Q_LOGGING_CATEGORY(lcDebugLog, "kvs.debug")

int DebugLogLevel = 3;

// ---------------------------------------------------------------- TSystemLog_localFile

TSystemLog_localFile::TSystemLog_localFile(const QString &prefix)
{
    const QString dir = TAppPaths::LogDir();
    if (!QDir(dir).exists())
        throw std::runtime_error(("Cannot create " + dir).toStdString());
    m_fileName = dir + QLatin1Char('/') + prefix + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
        + QStringLiteral(".log");
}

TSystemLog_localFile::~TSystemLog_localFile()
{
    try {
        Flush();
    } catch (...) {
        // Nothing sensible remains to be done with a log line at destruction.
    }
}

void TSystemLog_localFile::Add(const QString &text)
{
    QMutexLocker lock(&m_mutex);
    m_lines << QDateTime::currentDateTime().toString(QStringLiteral("MM-dd HH:mm:ss")) + QLatin1Char(' ') + text;
    if (m_lines.size() > kBufferLimit) {
        const QString all = m_lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
        m_lines.clear();
        WriteToFile(all);
    }
}

void TSystemLog_localFile::AddBlock(const QString &text)
{
    const QString frame = QStringLiteral("================");
    WriteToFile(frame + QLatin1Char('\n')
                + QDateTime::currentDateTime().toString(QStringLiteral("MM-dd HH:mm:ss")) + QLatin1Char('\n')
                + text + QLatin1Char('\n') + frame + QLatin1Char('\n'));
}

void TSystemLog_localFile::Flush()
{
    QMutexLocker lock(&m_mutex);
    if (m_lines.isEmpty())
        return;
    const QString all = m_lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    m_lines.clear();
    WriteToFile(all);
}

void TSystemLog_localFile::WriteToFile(const QString &text)
{
    QFile f(m_fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        throw std::runtime_error(("Cannot write " + m_fileName).toStdString());
    f.write(text.toUtf8());
    f.close();
}

namespace {
std::unique_ptr<TSystemLog_localFile> &localLogInstance()
{
    static std::unique_ptr<TSystemLog_localFile> log;
    return log;
}
} // namespace

TSystemLog_localFile &LocalLog()
{
    auto &log = localLogInstance();
    if (!log)
        log = std::make_unique<TSystemLog_localFile>(QStringLiteral("KVS"));
    return *log;
}

void ShutdownLocalLog()
{
    localLogInstance().reset();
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

TSystemLog_database::TSystemLog_database() = default;

TSystemLog_database::~TSystemLog_database()
{
    if (!m_auxName.isEmpty()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_auxName);
    }
}

void TSystemLog_database::Connect()
{
    TvxDataObject::Connect();
    if (!Connection() || !Connection()->Connected() || !m_auxName.isEmpty())
        return;
    try {
        m_db = Connection()->DataService()->OpenAuxConnection(QStringLiteral("audit"));
        m_auxName = m_db.connectionName();
    } catch (const EDataError &e) {
        LocalLog().Add(QStringLiteral("Error:审计日志连接失败 ") + e.driverText());
    }
}

QString TSystemLog_database::DayTableName(const QDate &date)
{
    return QStringLiteral("SystemOperateLog") + date.toString(QStringLiteral("yyyyMMdd"));
}

QString TSystemLog_database::QualifyLogTableName(const QString &tableName) const
{
    const QString t = tableName.trimmed();
    if (m_logDatabaseName.isEmpty() || !Connection())
        return t;
    return Connection()->Dialect().LogTable(m_logDatabaseName, t);
}

bool TSystemLog_database::insertLine(const QString &table, int operatorKey, const QString &line)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO %1 (cOperateID, cOperateDate, cOperateMean) VALUES (:op, :at, :line)").arg(table));
    q.bindValue(QStringLiteral(":op"), operatorKey);
    q.bindValue(QStringLiteral(":at"), Connection()->Dialect().ToDb(QDateTime::currentDateTime()));
    q.bindValue(QStringLiteral(":line"), line);
    return q.exec();
}

bool TSystemLog_database::Log(int operatorKey, const QString &text)
{
    if (!m_db.isValid() || !m_db.isOpen()) {
        LocalLog().Add(QStringLiteral("Error:审计日志未连接，未写入：") + text.left(40));
        return false;
    }
    const QString line = GetComputerName() + QLatin1Char(':') + text;
    const QString table = QualifyLogTableName(DayTableName(QDate::currentDate()));
    if (insertLine(table, operatorKey, line))
        return true;
    // The first line of a day finds no table: create it and write the same line.
    if (CreateLogTable(table) && insertLine(table, operatorKey, line))
        return true;
    LocalLog().Add(QStringLiteral("Error:审计日志写入失败 ") + m_db.lastError().text());
    return false;
}

bool TSystemLog_database::CreateLogTable(const QString &qualifiedTableName)
{
    const TSqlDialect &d = Connection()->Dialect();
    QSqlQuery q(m_db);
    const bool ok = q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (cID %2, cOperateID INTEGER NOT NULL, "
                                          "cOperateDate %3 NOT NULL, cOperateMean TEXT NOT NULL)")
                               .arg(qualifiedTableName, d.KeyColumnType(), d.DateTimeType()));
    if (!ok)
        LocalLog().Add(QStringLiteral("Error:创建审计表失败 ") + q.lastError().text());
    return ok;
}
