#pragma once

#include "uTvxBaseObject.h"

#include <QByteArray>
#include <QMutex>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <type_traits>
#include <memory>

class QSqlQuery;

//! Text of one argument of FormatText: numbers in their shortest decimal form, texts unchanged.
template <typename T>
QString FormatArgText(const T &value)
{
    if constexpr (std::is_same_v<T, QString>)
        return value;
    else if constexpr (std::is_same_v<T, bool>)
        return value ? QStringLiteral("1") : QStringLiteral("0");
    else if constexpr (std::is_same_v<T, QChar>)
        return QString(value);
    else if constexpr (std::is_same_v<T, char>)
        return QString(QLatin1Char(value));
    else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
        return QString::number(static_cast<qlonglong>(value));
    else if constexpr (std::is_floating_point_v<T>)
        return QString::number(value, 'g', 15);
    else if constexpr (std::is_same_v<T, QByteArray>)
        return QString::fromUtf8(value);
    else if constexpr (std::is_convertible_v<T, const char *>)
        return QString::fromUtf8(static_cast<const char *>(value));
    else
        return QString(value);
}

//! Fills the "%1", "%2", ... placeholders of a format in one pass, so that a "%n" inside an
//! argument is never taken for a placeholder.
template <typename... Args>
QString FormatText(const QString &format, const Args &...args)
{
    if constexpr (sizeof...(Args) == 0)
        return format;
    else
        return format.arg(FormatArgText(args)...);
}

//! The local log file: "log/<prefix><yyyymmdd>.log", lines "MM-dd hh:mm:ss text" buffered and
//! written once more than 3000 wait and on destruction; error blocks are written at once so that
//! they survive a crash. The file name keeps the date of the object's creation. UTF-8 text with
//! line feeds.
class TSystemLog_localFile
{
public:
    //! Makes the "log" folder when missing; raises "Cannot create <folder>" when it cannot.
    explicit TSystemLog_localFile(const QString &prefix);
    //! Writes the lines still buffered.
    ~TSystemLog_localFile();
    TSystemLog_localFile(const TSystemLog_localFile &) = delete;
    TSystemLog_localFile &operator=(const TSystemLog_localFile &) = delete;

    QString FileName() const { return m_fileName; }
    //! Buffers one line; the line that makes the buffer exceed 3000 writes them all.
    void Add(const QString &text);
    template <typename... Args>
    void AddFmt(const QString &format, const Args &...args)
    {
        Add(FormatText(format, args...));
    }
    //! Writes at once, past the buffer: the text framed by "================" lines.
    void AddBlock(const QString &text);
    //! Appends the text to the file (creating it); raises on an I/O error.
    void WriteToFile(const QString &text);
    //! Writes the buffered lines now.
    void Flush();
    int BufferedCount() const;

    static constexpr int kBufferLimit = 3000;

private:
    QString m_fileName;
    QStringList m_lines;
    mutable QMutex m_mutex;
    QMutex m_fileMutex;
};

//! The process-wide local log ("KVS" prefix), made on first use and written out at exit.
TSystemLog_localFile &LocalLog();
//! Writes the buffered lines of the process-wide local log and frees it (called at shutdown).
void ShutdownLocalLog();
//! Makes the local log the receiver of the program's logging categories ("kvs.*": information
//! and above) and of every warning: the data layer and the other low units log through their
//! category and reach the file without knowing it. Warnings and errors are written at once, so
//! that they survive a crash. The handler found before goes on receiving every message.
void InstallLocalLogHandler();

//! The audit log: one row per change in the day's table "SystemOperateLog<yyyymmdd>" of the log
//! database, written on a connection of its own so that an audit failure never aborts business
//! work and a rolled-back save keeps the audit line of what did happen.
class TSystemLog_database : public TvxDataObject
{
public:
    TSystemLog_database();
    ~TSystemLog_database() override;

    //! Binds the dataset; the audit log's own connection is opened (when the main one stands)
    //! by the first line written, so that a process that writes none never pays for it.
    void Connect() override;
    void SetLogDatabaseName(const QString &name);
    QString LogDatabaseName() const { return m_logDatabaseName; }

    //! Writes one line "<computer>:<text>" under the operator's person key. A missing day table
    //! is created and the same line written again. Raises nothing: failures go to the local log
    //! file and answer false.
    bool Log(int operatorKey, const QString &text);
    //! The lines in order, in one transaction of the audit connection (one disk write for a
    //! run of lines); false when any line could not be written.
    bool LogLines(int operatorKey, const QStringList &texts);
    //! Creates the day table when it does not exist; false (and logged) on any error.
    bool CreateLogTable(const QString &qualifiedTableName);
    //! The trimmed name, qualified with the log database when one is set.
    QString QualifyLogTableName(const QString &tableName) const;
    //! The day table's name for a date ("SystemOperateLog" + yyyymmdd).
    static QString DayTableName(const QDate &date);

private:
    bool insertLine(const QString &table, int operatorKey, const QString &line, QString &error);
    void closeConnection();
    //! Opens the own connection the first time it is needed; whether it stands.
    bool auditConnection();

    QString m_logDatabaseName;
    QString m_auxName;
    QString m_computerName;
    QSqlDatabase m_db;
    bool m_auxTried = false;
    // The insert of the current day table stays prepared between lines.
    std::unique_ptr<QSqlQuery> m_insert;
    QString m_insertTable;
};

//! Debug log levels: 0 debug, 2 warning, 3 error; lines below the threshold are dropped. 3 when
//! the program loads; the main program sets 2.
extern int DebugLogLevel;
//! Emits "<prefix>:<text>" on the debug channel when the level reaches the threshold.
void LogMessage(int level, const QString &prefix, const QString &text);
void LogDebug(const QString &text);
void LogWarning(const QString &text);
void LogError(const QString &text);

//! The formatted forms; the text is only formatted when the line passes the threshold.
template <typename... Args>
void LogMessageFmt(int level, const QString &prefix, const QString &format, const Args &...args)
{
    if (level < DebugLogLevel)
        return;
    LogMessage(level, prefix, FormatText(format, args...));
}
template <typename... Args>
void LogDebugFmt(const QString &format, const Args &...args)
{
    LogMessageFmt(0, QStringLiteral("[Debug]"), format, args...);
}
template <typename... Args>
void LogWarningFmt(const QString &format, const Args &...args)
{
    LogMessageFmt(2, QStringLiteral("[Warning]"), format, args...);
}
template <typename... Args>
void LogErrorFmt(const QString &format, const Args &...args)
{
    LogMessageFmt(3, QStringLiteral("[Error]"), format, args...);
}

//! Writes several audit lines under the logged-in operator's person key in one transaction of the
//! audit log (a record's lines held back until its owner's save committed); never raises.
bool WriteAuditLines(const QStringList &texts);
