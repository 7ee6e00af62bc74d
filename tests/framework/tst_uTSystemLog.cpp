// Logs: the audit log's independence from the caller's work, the local log file's buffering and
// blocks, the logging categories it receives, and the debug log's threshold and formatting.
#include "TestSupport.h"
#include "uTSystemLog.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QStringList fileLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList captured;
void captureMessages(QtMsgType, const QMessageLogContext &context, const QString &text)
{
    if (qstrcmp(context.category, "kvs.debug") == 0)
        captured << text;
}

// A record object of the program, to write audit lines the way every data object does.
class TAuditedRecord : public TvxDataObject
{
};

} // namespace

class tst_uTSystemLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void auditFailureLeavesCallerWorkIntact();
    void auditLineWaitsForTheCommit_data();
    void auditLineWaitsForTheCommit();
    void auditWithoutLogDatabaseUsesMainDatabase();
    void auditTableGoneUnderPreparedInsert();
    void localLogWritesAt3001AndAtDestruction();
    void localLogBlockStandsBeforeBufferedLines();
    void categoriesReachTheLocalLog();
    void debugThreshold_data();
    void debugThreshold();
    void formatFillsPlaceholdersOnce_data();
    void formatFillsPlaceholdersOnce();
};

void tst_uTSystemLog::initTestCase()
{
    qInfo("database engine: %s", qPrintable(TTestDatabase::engineName()));
}

// On PostgreSQL a failed statement on the caller's own connection would abort its transaction;
// the audit log's own connection must keep the caller's commit intact.
void tst_uTSystemLog::auditFailureLeavesCallerWorkIntact()
{
    TTestDatabase db;
    db.exec(QStringLiteral("CREATE TABLE TAuditCaller (cID %1, cName VARCHAR(20))").arg(db.connection()->Dialect().KeyColumnType()));
    TSystemLog_database *audit = db.engine()->AuditLog();
    audit->SetLogDatabaseName(QStringLiteral("no_such_log_db"));
    TAuditedRecord record;
    record.SetConnection(db.connection());
    record.Connect();

    TTransactionGuard guard(db.connection());
    db.exec(QStringLiteral("INSERT INTO TAuditCaller (cName) VALUES ('before')"));
    // The line waits for the commit; its failure comes after the caller's work is stored.
    QVERIFY(record.WriteLog(QStringLiteral("修改 ID(1)")));
    db.exec(QStringLiteral("INSERT INTO TAuditCaller (cName) VALUES ('after')"));
    QVERIFY(guard.Commit());
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM TAuditCaller")).toInt(), 2);

    LocalLog().Flush();
    const QStringList lines = fileLines(LocalLog().FileName());
    const auto failure = std::find_if(lines.cbegin(), lines.cend(), [](const QString &l) {
        return l.contains(QStringLiteral("审计日志写入失败")) && l.contains(QStringLiteral("no_such_log_db"));
    });
    QVERIFY2(failure != lines.cend(), qPrintable(lines.join(QLatin1Char('\n'))));
    // The audit text itself stays out of the plain-text local log.
    QVERIFY(!failure->contains(QStringLiteral("修改 ID(1)")));
}

void tst_uTSystemLog::auditLineWaitsForTheCommit_data()
{
    QTest::addColumn<bool>("innerFails");
    QTest::addColumn<bool>("commit");
    QTest::addColumn<int>("lines");
    QTest::newRow("committed") << false << true << 1;
    QTest::newRow("rolled back") << false << false << 0;
    QTest::newRow("an inner level failed") << true << true << 0;
}

// Would break if an audit line were written before its change was committed: a save that was
// rolled back (or whose inner level failed) would leave a line for a change that never happened.
void tst_uTSystemLog::auditLineWaitsForTheCommit()
{
    QFETCH(bool, innerFails);
    QFETCH(bool, commit);
    QFETCH(int, lines);
    TTestDatabase db;
    db.exec(QStringLiteral("CREATE TABLE TAuditCaller (cID %1, cName VARCHAR(20))").arg(db.connection()->Dialect().KeyColumnType()));
    TSystemLog_database *audit = db.engine()->AuditLog();
    // The day's table exists before the transaction: reading a missing one inside it would end a
    // PostgreSQL transaction.
    QVERIFY(audit->Log(3, QStringLiteral("登录")));
    {
        TTransactionGuard guard(db.connection());
        db.exec(QStringLiteral("INSERT INTO TAuditCaller (cName) VALUES ('saved')"));
        QVERIFY(audit->Log(3, QStringLiteral("新增 ID(1)")));
        {
            TTransactionGuard inner(db.connection());
            QVERIFY(audit->LogLines(3, {QStringLiteral("修改 ID(1)")}));
            if (!innerFails)
                QVERIFY(inner.Commit());
        }
        // Nothing is written while the change is open.
        QCOMPARE(db.auditLines(QStringLiteral("%ID(1)")), 0);
        if (commit)
            QCOMPARE(guard.Commit(), !innerFails);
    }
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM TAuditCaller")).toInt(), lines);
    QCOMPARE(db.auditLines(QStringLiteral("新增 ID(1)")), lines);
    QCOMPARE(db.auditLines(QStringLiteral("修改 ID(1)")), lines);
    // A line outside a transaction is written at once.
    QVERIFY(audit->Log(3, QStringLiteral("删除 ID(2)")));
    QCOMPARE(db.auditLines(QStringLiteral("删除 ID(2)")), 1);
}

void tst_uTSystemLog::auditWithoutLogDatabaseUsesMainDatabase()
{
    TTestDatabase db;
    TSystemLog_database *audit = db.engine()->AuditLog();
    audit->SetLogDatabaseName(QString());
    const QString table = TSystemLog_database::DayTableName(QDate::currentDate());
    QCOMPARE(audit->QualifyLogTableName(QStringLiteral(" ") + table + QStringLiteral(" ")), table);
    QVERIFY(audit->Log(-1, QStringLiteral("main")));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), 1);
}

// At midnight the insert prepared for the old day meets a table that does not exist yet; here
// the day table is dropped under the prepared insert, which must not cost the next line.
void tst_uTSystemLog::auditTableGoneUnderPreparedInsert()
{
    TTestDatabase db;
    TSystemLog_database *audit = db.engine()->AuditLog();
    const QString table = audit->QualifyLogTableName(TSystemLog_database::DayTableName(QDate::currentDate()));
    QVERIFY(audit->Log(-1, QStringLiteral("one")));
    db.exec(QStringLiteral("DROP TABLE %1").arg(table));
    QVERIFY(audit->Log(-1, QStringLiteral("two")));
    QCOMPARE(db.scalar(QStringLiteral("SELECT cOperateMean FROM %1").arg(table)).toString(),
             TRecordState::GetComputerName() + QStringLiteral(":two"));
}

// One write per 3001 lines: 3000 stay in memory, the 3001st writes them all, the destructor
// writes what is left.
void tst_uTSystemLog::localLogWritesAt3001AndAtDestruction()
{
    QTemporaryDir dir;
    qputenv("KVS_HOME", dir.path().toLocal8Bit());
    QString fileName;
    {
        TSystemLog_localFile log(QStringLiteral("T"));
        fileName = log.FileName();
        QCOMPARE(fileName, dir.path() + QStringLiteral("/log/T") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log"));
        for (int i = 1; i <= 3000; ++i)
            log.AddFmt(QStringLiteral("line %1"), i);
        QVERIFY(!QFile::exists(fileName));
        log.Add(QStringLiteral("line 3001"));
        QCOMPARE(log.BufferedCount(), 0);
        QCOMPARE(fileLines(fileName).size(), 3001);
        log.Add(QStringLiteral("last"));
        QCOMPARE(fileLines(fileName).size(), 3001);
    }
    const QStringList lines = fileLines(fileName);
    QCOMPARE(lines.size(), 3002);
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d line 1$")).match(lines.first()).hasMatch());
    QVERIFY(lines.last().endsWith(QStringLiteral(" last")));
}

void tst_uTSystemLog::localLogBlockStandsBeforeBufferedLines()
{
    QTemporaryDir dir;
    qputenv("KVS_HOME", dir.path().toLocal8Bit());
    QString fileName;
    {
        TSystemLog_localFile log(QStringLiteral("T"));
        fileName = log.FileName();
        log.Add(QStringLiteral("buffered"));
        log.AddBlock(QStringLiteral("TClientDataSetError:断开"));
        const QStringList block = fileLines(fileName);
        QCOMPARE(block.size(), 4);
        QCOMPARE(block.at(0), QStringLiteral("================"));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")).match(block.at(1)).hasMatch());
        QCOMPARE(block.at(2), QStringLiteral("TClientDataSetError:断开"));
        QCOMPARE(block.at(3), QStringLiteral("================"));
    }
    const QStringList lines = fileLines(fileName);
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines.at(4).endsWith(QStringLiteral(" buffered")));
}

void tst_uTSystemLog::debugThreshold_data()
{
    QTest::addColumn<int>("threshold");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("passes");
    QTest::newRow("debug at 2 dropped") << 2 << 0 << false;
    QTest::newRow("warning at 2 passes") << 2 << 2 << true;
    QTest::newRow("error at 2 passes") << 2 << 3 << true;
    QTest::newRow("warning at load-time 3 dropped") << 3 << 2 << false;
    QTest::newRow("debug at 0 passes") << 0 << 0 << true;
}

void tst_uTSystemLog::debugThreshold()
{
    QFETCH(int, threshold);
    QFETCH(int, level);
    QFETCH(bool, passes);
    const int saved = DebugLogLevel;
    DebugLogLevel = threshold;
    captured.clear();
    QtMessageHandler previous = qInstallMessageHandler(captureMessages);
    QLoggingCategory::setFilterRules(QStringLiteral("kvs.debug.debug=true"));
    LogMessageFmt(level, QStringLiteral("[Warning]"), QStringLiteral("key %1"), 42);
    qInstallMessageHandler(previous);
    DebugLogLevel = saved;
    QCOMPARE(captured, passes ? QStringList{QStringLiteral("[Warning]:key 42")} : QStringList{});
}

void tst_uTSystemLog::formatFillsPlaceholdersOnce_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("argument holding a placeholder") << QStringLiteral("50%2 off") << QStringLiteral("[50%2 off] 7 1.5");
    QTest::newRow("plain") << QStringLiteral("早餐") << QStringLiteral("[早餐] 7 1.5");
}

void tst_uTSystemLog::formatFillsPlaceholdersOnce()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(FormatText(QStringLiteral("[%1] %2 %3"), text, 7, 1.5), expected);
}

// Would break if the units that log through a category (the data layer) lost their lines, if
// debug chatter or other libraries' information filled the file, or if a warning waited in the
// buffer (a crash would lose it).
void tst_uTSystemLog::categoriesReachTheLocalLog()
{
    QTemporaryDir dir;
    qputenv("KVS_HOME", dir.path().toLocal8Bit());
    ShutdownLocalLog();
    InstallLocalLogHandler();
    const QLoggingCategory ours("kvs.test");
    const QLoggingCategory foreign("qt.test");
    qCDebug(ours) << "debug-line";
    qCInfo(foreign) << "foreign-info";
    qCInfo(ours) << "info-line";
    const QString file = LocalLog().FileName();
    QVERIFY(!fileLines(file).join(QLatin1Char('\n')).contains(QStringLiteral("info-line"))); // buffered
    qCWarning(foreign) << "foreign-warning";
    const QString written = fileLines(file).join(QLatin1Char('\n'));
    QVERIFY(written.contains(QStringLiteral("Info[kvs.test]:info-line")));
    QVERIFY(written.contains(QStringLiteral("Warning[qt.test]:foreign-warning")));
    QVERIFY(!written.contains(QStringLiteral("debug-line")));
    QVERIFY(!written.contains(QStringLiteral("foreign-info")));
    ShutdownLocalLog();
}

QTEST_GUILESS_MAIN(tst_uTSystemLog)
#include "tst_uTSystemLog.moc"
