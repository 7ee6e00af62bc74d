#pragma once

#include "uTvxBaseObject.h"

#include <QMutex>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

//! The local log file: "log/<prefix><yyyymmdd>.log", lines "MM-dd hh:mm:ss text" buffered and
//! written once more than 3000 wait and on destruction; error blocks are written at once.
class TSystemLog_localFile
{
public:
    explicit TSystemLog_localFile(const QString &prefix);
    ~TSystemLog_localFile();

    QString FileName() const { return m_fileName; }
    void Add(const QString &text);
    void AddBlock(const QString &text);
    void WriteToFile(const QString &text);
    void Flush();
    int BufferedCount() const { return int(m_lines.size()); }

    static constexpr int kBufferLimit = 3000;

private:
    QString m_fileName;
    QStringList m_lines;
    QMutex m_mutex;
};

//! The process-wide local log ("KVS" prefix), made on first use and written out at exit.
TSystemLog_localFile &LocalLog();
//! Writes the buffered lines of the process-wide local log (called at shutdown).
void ShutdownLocalLog();

//! The audit log: one row per change in the day's table "SystemOperateLog<yyyymmdd>" of the log
//! database, written on a connection of its own so that an audit failure never aborts business
//! work and a rolled-back save keeps the audit line of what did happen.
class TSystemLog_database : public TvxDataObject
{
public:
    TSystemLog_database();
    ~TSystemLog_database() override;

    void Connect() override;
    void SetLogDatabaseName(const QString &name) { m_logDatabaseName = name; }
    QString LogDatabaseName() const { return m_logDatabaseName; }

    //! Writes one line; a missing day table is created and the same line written again.
    //! Raises nothing: failures go to the local log file.
    bool Log(int operatorKey, const QString &text);
    bool CreateLogTable(const QString &qualifiedTableName);
    QString QualifyLogTableName(const QString &tableName) const;
    //! The day table's name for a date ("SystemOperateLog" + yyyymmdd).
    static QString DayTableName(const QDate &date);

private:
    bool insertLine(const QString &table, int operatorKey, const QString &line);
    QString m_logDatabaseName;
    QString m_auxName;
    QSqlDatabase m_db;
};

//! Debug log levels: 0 debug, 2 warning, 3 error; lines below the threshold are dropped.
extern int DebugLogLevel;
void LogMessage(int level, const QString &prefix, const QString &text);
void LogDebug(const QString &text);
void LogWarning(const QString &text);
void LogError(const QString &text);
