// Database path: connection texts, client datasets, transactions, quoting, pinyin order and the
// schema version check, on SQLite and on PostgreSQL.
#include "TestSupport.h"
#include "uTDataService.h"
#include "uTSchema.h"
#include "uTSystemLog.h"
#include "uTqrInifile.h"

#include <QTemporaryDir>
#include <QTest>

class tst_uTDataService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void failedConnectGivesExactText();
    void roundTripOfAwkwardText();
    void likeFindsPatternCharactersLiterally();
    void insertReturnsNewKeyNeverReused();
    void rollbackLeavesNothing();
    void innerRollbackUndoesOuterCommit();
    void pinyinOrderMatchesOldCollation();
    void typesRoundTrip();
    void newerDatabaseIsRefused();
    void logDatabaseName();
    void auditLineOfNewDayIsKept();
    void auditSurvivesRollback();
    void errorCategories_data();
    void errorCategories();
    void writerWaitsForOtherWriter();
    void heldDatabaseIsBusy();

private:
    std::unique_ptr<TTestDatabase> db;
};

void tst_uTDataService::initTestCase()
{
    qInfo("database engine: %s", qPrintable(TTestDatabase::engineName()));
}

void tst_uTDataService::failedConnectGivesExactText()
{
    QTemporaryDir dir;
    TqrInifile ini(dir.filePath(QStringLiteral("kvs.cfg")));
    ini.WriteString(QStringLiteral("db"), QStringLiteral("databasename"), QStringLiteral("no such;db"));
    TClientConnection c(&ini);
    try {
        c.Connect();
        QFAIL("connected to an invalid catalog");
    } catch (const EDataError &e) {
        QCOMPARE(e.Message(), QStringLiteral("数据库连接失败！\r\n连接服务器名称: 本地服务器"));
    }
    QVERIFY(!c.Connected());
    try {
        c.BeginTrans();
        QFAIL("a transaction began without a connection");
    } catch (const EDataError &e) {
        QCOMPARE(e.Message(), QStringLiteral("当前连接未成功建立，请正确配置连接参数后重新启动程序。\r\n连接服务器名称: 本地服务器"));
    }
}

void tst_uTDataService::roundTripOfAwkwardText()
{
    TTestDatabase db;
    db.exec(QStringLiteral("CREATE TABLE T1 (cID {KEY}, cName VARCHAR(100))").replace(QLatin1String("{KEY}"), db.connection()->Dialect().KeyColumnType()));
    const QStringList values = {QStringLiteral("O'Brien \"quoted\""), QStringLiteral("50%_off\\"), QStringLiteral("早餐'); DROP TABLE T1; --"), QString()};
    TClientDataSet ds(db.connection());
    for (const QString &v : values) {
        ds.SetCommandText(QStringLiteral("INSERT INTO T1 (cName) VALUES (:n)"));
        ds.SetParam(QStringLiteral("n"), v);
        ds.Execute();
    }
    ds.SetCommandText(QStringLiteral("SELECT cName FROM T1 ORDER BY cID"));
    ds.Open();
    QCOMPARE(ds.RecordCount(), values.size());
    for (const QString &v : values) {
        QCOMPARE(ds.FieldByName(QStringLiteral("CNAME")).AsString(), v);
        ds.Next();
    }
    QVERIFY(ds.Eof());
    // The empty text went in as '', not NULL.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM T1 WHERE cName IS NULL")).toInt(), 0);
}

void tst_uTDataService::likeFindsPatternCharactersLiterally()
{
    TTestDatabase db;
    const TSqlDialect &d = db.connection()->Dialect();
    db.exec(QStringLiteral("CREATE TABLE T2 (cID %1, cName VARCHAR(100))").arg(d.KeyColumnType()));
    for (const char *v : {"50%_off", "50 and off", "5000_off", "Rice 米饭"})
        db.exec(QStringLiteral("INSERT INTO T2 (cName) VALUES (%1)").arg(SqlQuote(QString::fromUtf8(v))));
    auto count = [&](const QString &needle) {
        TClientDataSet ds(db.connection());
        ds.SetCommandText(QStringLiteral("SELECT cName FROM T2 WHERE ") + d.LikeClause(QStringLiteral("cName"), QStringLiteral(":p")));
        ds.SetParam(QStringLiteral("p"), SqlLikeContains(needle));
        ds.Open();
        return ds.RecordCount();
    };
    QCOMPARE(count(QStringLiteral("%_")), 1);
    QCOMPARE(count(QStringLiteral("0_o")), 1);
    QCOMPARE(count(QStringLiteral("RICE")), 1); // letter case ignored, as the old collation did
    QCOMPARE(count(QStringLiteral("米")), 1);
    QCOMPARE(SqlQuote(QStringLiteral("it's")), QStringLiteral("'it''s'"));
}

void tst_uTDataService::insertReturnsNewKeyNeverReused()
{
    TTestDatabase db;
    db.exec(QStringLiteral("CREATE TABLE T3 (cID %1, cName VARCHAR(10))").arg(db.connection()->Dialect().KeyColumnType()));
    TClientDataSet ds(db.connection());
    ds.SetCommandText(QStringLiteral("INSERT INTO T3 (cName) VALUES (:n)"));
    ds.SetParam(QStringLiteral("n"), QStringLiteral("a"));
    const qint64 k1 = ds.ExecuteInsert(QStringLiteral("cID"));
    ds.SetParam(QStringLiteral("n"), QStringLiteral("b"));
    const qint64 k2 = ds.ExecuteInsert(QStringLiteral("cID"));
    QVERIFY(k2 > k1);
    db.exec(QStringLiteral("DELETE FROM T3 WHERE cID = %1").arg(k2));
    ds.SetParam(QStringLiteral("n"), QStringLiteral("c"));
    const qint64 k3 = ds.ExecuteInsert(QStringLiteral("cID"));
    QVERIFY(k3 > k2);
    QCOMPARE(db.scalar(QStringLiteral("SELECT cName FROM T3 WHERE cID = %1").arg(k3)).toString(), QStringLiteral("c"));
}

void tst_uTDataService::rollbackLeavesNothing()
{
    TTestDatabase db;
    db.exec(QStringLiteral("CREATE TABLE T4 (cID %1, cName VARCHAR(10) NOT NULL)").arg(db.connection()->Dialect().KeyColumnType()));
    TClientConnection *c = db.connection();
    {
        TTransactionGuard guard(c);
        db.exec(QStringLiteral("INSERT INTO T4 (cName) VALUES ('head')"));
        try {
            db.exec(QStringLiteral("INSERT INTO T4 (cName) VALUES (NULL)")); // the failing line
            QFAIL("a NULL name was accepted");
        } catch (const EDataError &) {
        }
        // guard goes out of scope without Commit
    }
    QCOMPARE(c->TransactionDepth(), 0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM T4")).toInt(), 0);
}

void tst_uTDataService::innerRollbackUndoesOuterCommit()
{
    TTestDatabase db;
    db.exec(QStringLiteral("CREATE TABLE T5 (cID %1, cName VARCHAR(10))").arg(db.connection()->Dialect().KeyColumnType()));
    TClientConnection *c = db.connection();
    c->BeginTrans();
    db.exec(QStringLiteral("INSERT INTO T5 (cName) VALUES ('outer')"));
    c->BeginTrans();
    db.exec(QStringLiteral("INSERT INTO T5 (cName) VALUES ('inner')"));
    c->RollbackTrans();
    QVERIFY(!c->CommitTrans());
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM T5")).toInt(), 0);
    // A plain nested commit keeps both.
    c->BeginTrans();
    c->BeginTrans();
    db.exec(QStringLiteral("INSERT INTO T5 (cName) VALUES ('x')"));
    QVERIFY(c->CommitTrans());
    QVERIFY(c->CommitTrans());
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM T5")).toInt(), 1);
}

void tst_uTDataService::pinyinOrderMatchesOldCollation()
{
    TTestDatabase db;
    const TSqlDialect &d = db.connection()->Dialect();
    db.exec(QStringLiteral("CREATE TABLE T6 (cID %1, cName VARCHAR(20))").arg(d.KeyColumnType()));
    for (const char *v : {"加餐", "晚餐", "早餐", "午餐", "白菜", "Apple"})
        db.exec(QStringLiteral("INSERT INTO T6 (cName) VALUES (%1)").arg(SqlQuote(QString::fromUtf8(v))));
    TClientDataSet ds(db.connection());
    ds.SetCommandText(QStringLiteral("SELECT cName FROM T6 WHERE cName LIKE '%餐' ORDER BY ") + d.PinyinOrder(QStringLiteral("cName")) + QStringLiteral(" DESC"));
    ds.Open();
    QStringList got;
    for (; !ds.Eof(); ds.Next())
        got << ds.FieldByName(QStringLiteral("cName")).AsString();
    QCOMPARE(got, QStringList({QStringLiteral("早餐"), QStringLiteral("午餐"), QStringLiteral("晚餐"), QStringLiteral("加餐")}));
    // bai before jia: pinyin, not code-point order (加 U+52A0 comes before 白 U+767D).
    ds.SetCommandText(QStringLiteral("SELECT cName FROM T6 WHERE cName IN ('白菜', '加餐') ORDER BY ") + d.PinyinOrder(QStringLiteral("cName")));
    ds.Open();
    QCOMPARE(ds.FieldByName(QStringLiteral("cName")).AsString(), QStringLiteral("白菜"));
}

void tst_uTDataService::typesRoundTrip()
{
    TTestDatabase db;
    const TSqlDialect &d = db.connection()->Dialect();
    db.exec(d.ExpandTypes(QStringLiteral("CREATE TABLE T7 (cID {KEY}, cAt {DATETIME}, cDay {DATE}, cOk {BOOL}, cAmount {FLOAT}, cData {BLOB})")));
    const QDateTime at(QDate(2026, 3, 4), QTime(5, 6, 7));
    const QByteArray blob("\x00\x01\xff zip", 8);
    TClientDataSet ds(db.connection());
    ds.SetCommandText(QStringLiteral("INSERT INTO T7 (cAt, cDay, cOk, cAmount, cData) VALUES (:at, :day, :ok, :amt, :data)"));
    ds.SetParam(QStringLiteral("at"), at);
    ds.SetParam(QStringLiteral("day"), QDate(2026, 1, 31));
    ds.SetParam(QStringLiteral("ok"), true);
    ds.SetParam(QStringLiteral("amt"), 12.3456);
    ds.SetParam(QStringLiteral("data"), blob);
    ds.Execute();
    // A true written as the old -1 is stored as 1.
    QCOMPARE(d.ToDb(QVariant(true)).toInt(), 1);
    ds.SetCommandText(QStringLiteral("SELECT * FROM T7 WHERE cOk = 1 AND cAt > :from"));
    ds.SetParam(QStringLiteral("from"), at.addSecs(-1));
    ds.Open();
    QCOMPARE(ds.RecordCount(), 1);
    QCOMPARE(ds.FieldByName(QStringLiteral("cAt")).AsDateTime(), at);
    QCOMPARE(ds.FieldByName(QStringLiteral("cDay")).AsDate(), QDate(2026, 1, 31));
    QVERIFY(ds.FieldByName(QStringLiteral("cOk")).AsBoolean());
    QCOMPARE(ds.FieldByName(QStringLiteral("cAmount")).AsFloat(), 12.3456);
    QCOMPARE(ds.FieldByName(QStringLiteral("cData")).AsBytes(), blob);
    QVERIFY_THROWS_EXCEPTION(EDataError, ds.FieldByName(QStringLiteral("nope")));
}

void tst_uTDataService::newerDatabaseIsRefused()
{
    TTestDatabase db;
    QCOMPARE(TSchema::DatabaseVersion(db.connection()), TSchema::ProgramVersion());
    db.exec(QStringLiteral("UPDATE SystemSchemaVersion SET cVersion = 99999"));
    TClientConnection again(db.engine()->IniFile());
    try {
        again.Connect();
        QFAIL("a newer database was opened");
    } catch (const EDataError &e) {
        QVERIFY2(e.Message().startsWith(QStringLiteral("数据库连接失败！")), qPrintable(e.Message()));
        QVERIFY2(e.Message().contains(QStringLiteral("99999")), qPrintable(e.Message()));
    }
    QVERIFY(!again.Connected());
}

void tst_uTDataService::logDatabaseName()
{
    TTestDatabase db;
    const QString name = db.connection()->GetLogDatabaseName();
    QVERIFY(name.endsWith(QStringLiteral("_log")));
    QCOMPARE(db.connection()->GetLogDatabaseName(), name);
}

void tst_uTDataService::auditLineOfNewDayIsKept()
{
    TTestDatabase db;
    TSystemLog_database *audit = db.engine()->AuditLog();
    const QString table = audit->QualifyLogTableName(TSystemLog_database::DayTableName(QDate::currentDate()));
    QVERIFY(audit->Log(-1, QStringLiteral("第一行")));
    QVERIFY(audit->Log(7, QStringLiteral("second")));
    TClientDataSet ds(db.connection());
    ds.SetCommandText(QStringLiteral("SELECT cOperateID, cOperateMean FROM %1 ORDER BY cID").arg(table));
    ds.Open();
    QCOMPARE(ds.RecordCount(), 2);
    QCOMPARE(ds.FieldByName(QStringLiteral("cOperateID")).AsInteger(), -1);
    QCOMPARE(ds.FieldByName(QStringLiteral("cOperateMean")).AsString(), TRecordState::GetComputerName() + QStringLiteral(":第一行"));
}

void tst_uTDataService::auditSurvivesRollback()
{
    TTestDatabase db;
    TSystemLog_database *audit = db.engine()->AuditLog();
    audit->Log(-1, QStringLiteral("creates the day table"));
    const QString table = audit->QualifyLogTableName(TSystemLog_database::DayTableName(QDate::currentDate()));
    db.connection()->BeginTrans();
    QVERIFY(audit->Log(-1, QStringLiteral("written inside")));
    db.connection()->RollbackTrans();
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), 2);
}

void tst_uTDataService::errorCategories_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("category");
    QTest::newRow("unique index") << QStringLiteral("INSERT INTO T9 (cCode, cName) VALUES ('a', 'x')") << int(EDataError::Category::Duplicate);
    QTest::newRow("not null") << QStringLiteral("INSERT INTO T9 (cCode, cName) VALUES ('b', NULL)") << int(EDataError::Category::Other);
    QTest::newRow("no such table") << QStringLiteral("INSERT INTO T9_none (cCode) VALUES ('c')") << int(EDataError::Category::Other);
}

// What the driver calls every failed SQLite step (a connection error) must not decide the
// category: a duplicate is a duplicate, and only a lost connection is one.
void tst_uTDataService::errorCategories()
{
    QFETCH(QString, statement);
    QFETCH(int, category);
    TTestDatabase db;
    db.exec(QStringLiteral("CREATE TABLE T9 (cID %1, cCode VARCHAR(10) NOT NULL, cName VARCHAR(10) NOT NULL)")
                .arg(db.connection()->Dialect().KeyColumnType()));
    db.exec(QStringLiteral("CREATE UNIQUE INDEX UX_T9 ON T9 (cCode)"));
    db.exec(QStringLiteral("INSERT INTO T9 (cCode, cName) VALUES ('a', 'x')"));
    try {
        db.exec(statement);
        QFAIL("the statement went through");
    } catch (const EDataError &e) {
        QCOMPARE(int(e.category()), category);
    }
}

// A save that reads before it writes waits for another workstation's write. A deferred SQLite
// transaction failed at once with "database is locked" instead.
void tst_uTDataService::writerWaitsForOtherWriter()
{
    TTestDatabase db;
    db.exec(QStringLiteral("CREATE TABLE T7 (cID %1, cCount INTEGER)").arg(db.connection()->Dialect().KeyColumnType()));
    db.exec(QStringLiteral("INSERT INTO T7 (cCount) VALUES (0)"));
    TClientConnection *c = db.connection();
    TOtherWorkstation other(db, QStringLiteral("UPDATE T7 SET cCount = cCount + 1"));
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    other.ReleaseAfter(300);
    {
        TTransactionGuard guard(c);
        db.scalar(QStringLiteral("SELECT cCount FROM T7"));
        db.exec(QStringLiteral("UPDATE T7 SET cCount = cCount + 1"));
        QVERIFY(guard.Commit());
    }
    QCOMPARE(db.scalar(QStringLiteral("SELECT cCount FROM T7")).toInt(), 2);
}

// A database another workstation holds past the wait is reported as busy, not as a lost
// connection, and leaves no transaction open.
void tst_uTDataService::heldDatabaseIsBusy()
{
    TTestDatabase db;
    db.exec(QStringLiteral("CREATE TABLE T8 (cID %1, cCount INTEGER)").arg(db.connection()->Dialect().KeyColumnType()));
    db.exec(QStringLiteral("INSERT INTO T8 (cCount) VALUES (0)"));
    TClientConnection *c = db.connection();
    // A short wait keeps the test quick; the program waits five seconds.
    db.exec(db.isPostgres() ? QStringLiteral("SET lock_timeout = 200") : QStringLiteral("PRAGMA busy_timeout = 200"));
    TOtherWorkstation other(db, QStringLiteral("UPDATE T8 SET cCount = cCount + 1"));
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    try {
        TTransactionGuard guard(c);
        db.exec(QStringLiteral("UPDATE T8 SET cCount = 5"));
        guard.Commit();
        QFAIL("the held rows were written");
    } catch (const EDataError &e) {
        QCOMPARE(e.category(), EDataError::Category::Busy);
        QVERIFY(e.Message().contains(QStringLiteral("请稍后重试")));
    }
    QCOMPARE(c->TransactionDepth(), 0);
    other.Release();
}

QTEST_GUILESS_MAIN(tst_uTDataService)
#include "tst_uTDataService.moc"
