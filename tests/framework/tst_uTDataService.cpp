// Database path: connection texts, client datasets, transactions, quoting, pinyin order,
// failures by category without the values they echo, text the database cannot store and damaged
// connection settings, on SQLite and on PostgreSQL.
#include "TestSupport.h"
#include "uTDataService.h"
#include "uTSystemLog.h"
#include "uTqrInifile.h"

#include <QDirIterator>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QDeadlineTimer>
#include <QTest>
#include <atomic>
#include <cstring>
#include <functional>
#include <sqlite3.h>

namespace {

QString localLogText()
{
    LocalLog().Flush();
    QFile f(LocalLog().FileName());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

//! SQLite's own file system with a switch: while full is set, every write fails as it does on a
//! full disk. Installed as the default for the connections opened while it lives.
class TFillingDisk
{
public:
    TFillingDisk()
    {
        s_real = sqlite3_vfs_find(nullptr);
        s_vfs = *s_real;
        s_vfs.zName = "filling";
        s_vfs.szOsFile = int(sizeof(File)) + s_real->szOsFile;
        s_vfs.pNext = nullptr;
        s_vfs.xOpen = [](sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *out) {
            File *file = reinterpret_cast<File *>(f);
            file->inner = reinterpret_cast<sqlite3_file *>(file + 1);
            const int rc = s_real->xOpen(s_real, name, file->inner, flags, out);
            file->head.pMethods = rc == SQLITE_OK && file->inner->pMethods ? &s_methods : nullptr;
            return rc;
        };
        s_vfs.xDelete = [](sqlite3_vfs *, const char *name, int sync) { return s_real->xDelete(s_real, name, sync); };
        s_vfs.xAccess = [](sqlite3_vfs *, const char *name, int flags, int *out) { return s_real->xAccess(s_real, name, flags, out); };
        s_vfs.xFullPathname = [](sqlite3_vfs *, const char *name, int n, char *out) { return s_real->xFullPathname(s_real, name, n, out); };
        s_methods = {};
        s_methods.iVersion = 3;
        s_methods.xClose = [](sqlite3_file *f) { return in(f)->pMethods->xClose(in(f)); };
        s_methods.xRead = [](sqlite3_file *f, void *b, int n, sqlite3_int64 at) { return in(f)->pMethods->xRead(in(f), b, n, at); };
        s_methods.xWrite = [](sqlite3_file *f, const void *b, int n, sqlite3_int64 at) {
            return full ? SQLITE_FULL : in(f)->pMethods->xWrite(in(f), b, n, at);
        };
        s_methods.xTruncate = [](sqlite3_file *f, sqlite3_int64 size) { return in(f)->pMethods->xTruncate(in(f), size); };
        s_methods.xSync = [](sqlite3_file *f, int flags) { return in(f)->pMethods->xSync(in(f), flags); };
        s_methods.xFileSize = [](sqlite3_file *f, sqlite3_int64 *size) { return in(f)->pMethods->xFileSize(in(f), size); };
        s_methods.xLock = [](sqlite3_file *f, int lock) { return in(f)->pMethods->xLock(in(f), lock); };
        s_methods.xUnlock = [](sqlite3_file *f, int lock) { return in(f)->pMethods->xUnlock(in(f), lock); };
        s_methods.xCheckReservedLock = [](sqlite3_file *f, int *out) { return in(f)->pMethods->xCheckReservedLock(in(f), out); };
        s_methods.xFileControl = [](sqlite3_file *f, int op, void *arg) { return in(f)->pMethods->xFileControl(in(f), op, arg); };
        s_methods.xSectorSize = [](sqlite3_file *f) { return in(f)->pMethods->xSectorSize(in(f)); };
        s_methods.xDeviceCharacteristics = [](sqlite3_file *f) { return in(f)->pMethods->xDeviceCharacteristics(in(f)); };
        s_methods.xShmMap = [](sqlite3_file *f, int page, int size, int extend, void volatile **out) {
            return in(f)->pMethods->xShmMap(in(f), page, size, extend, out);
        };
        s_methods.xShmLock = [](sqlite3_file *f, int offset, int n, int flags) { return in(f)->pMethods->xShmLock(in(f), offset, n, flags); };
        s_methods.xShmBarrier = [](sqlite3_file *f) { in(f)->pMethods->xShmBarrier(in(f)); };
        s_methods.xShmUnmap = [](sqlite3_file *f, int del) { return in(f)->pMethods->xShmUnmap(in(f), del); };
        s_methods.xFetch = [](sqlite3_file *f, sqlite3_int64 at, int n, void **out) { return in(f)->pMethods->xFetch(in(f), at, n, out); };
        s_methods.xUnfetch = [](sqlite3_file *f, sqlite3_int64 at, void *p) { return in(f)->pMethods->xUnfetch(in(f), at, p); };
        full = false;
        sqlite3_vfs_register(&s_vfs, 1);
    }
    ~TFillingDisk()
    {
        full = false;
        sqlite3_vfs_unregister(&s_vfs);
        sqlite3_vfs_register(s_real, 1);
    }

    static inline std::atomic<bool> full{false};

private:
    struct File
    {
        sqlite3_file head;
        sqlite3_file *inner; // the real file, in the bytes that follow
    };
    static sqlite3_file *in(sqlite3_file *f) { return reinterpret_cast<File *>(f)->inner; }
    static inline sqlite3_vfs *s_real = nullptr;
    static inline sqlite3_vfs s_vfs{};
    static inline sqlite3_io_methods s_methods{};
};

} // namespace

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
    void rowsReadBackAsTheDriverGaveThem();
    void orderedRowsChangedInPlace();
    void orderMadeReadyInParts();
    void roomGivenBackInSteps();
    void listOfTextsFindsEachTextAsBound();
    void batchStoresWhatSingleStatementsStore();
    void bulkInsertStoresWhatSingleStatementsStore();
    void logDatabaseName();
    void auditLineOfNewDayIsKept();
    void failuresAreCategorisedWithoutValues_data();
    void failuresAreCategorisedWithoutValues();
    void driverTextLosesEchoedValues_data();
    void driverTextLosesEchoedValues();
    void textTheDatabaseCannotStoreIsRefused_data();
    void textTheDatabaseCannotStoreIsRefused();
    void damagedSettingsAreReportedNotRaised_data();
    void damagedSettingsAreReportedNotRaised();
    void writerWaitsForOtherWriter();
    void heldDatabaseIsBusy();
    void backslashKeptWhateverServerDefault();
    void lostConnectionIsReported();
    void fullDiskAtCommitIsWordedAndLogged();

private:
    std::unique_ptr<TTestDatabase> db;
};

void tst_uTDataService::initTestCase()
{
    qInfo("database engine: %s", qPrintable(TTestDatabase::engineName()));
    // As at the program's start: the data layer logs through its category into the local log.
    InstallLocalLogHandler();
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
    // Keys and amounts as each driver hands them over count as numbers (reports compare and
    // export them as such); dates and a text of digits do not.
    QVERIFY(IsNumberValue(ds.FieldByName(QStringLiteral("cID")).Value()));
    QVERIFY(IsNumberValue(ds.FieldByName(QStringLiteral("cAmount")).Value()));
    QVERIFY(!IsNumberValue(ds.FieldByName(QStringLiteral("cDay")).Value()));
    QVERIFY(!IsNumberValue(QVariant(QStringLiteral("12"))));
}

namespace {

//! Compares every value of the dataset with what the driver gives for the same query, a double
//! to the bit.
//! The same value: type, null or not, a null text or not, a double to its last bit.
void compareValue(const QVariant &got, const QVariant &want, const QByteArray &where)
{
    QVERIFY2(got.metaType() == want.metaType(), where);
    QVERIFY2(got.isNull() == want.isNull(), where);
    QVERIFY2(got == want, where);
    if (want.metaType().id() == QMetaType::QString)
        QVERIFY2(got.toString().isNull() == want.toString().isNull(), where);
    if (want.metaType().id() == QMetaType::Double && !want.isNull()) {
        const double a = got.toDouble(), b = want.toDouble();
        QVERIFY2(std::memcmp(&a, &b, sizeof a) == 0, where + " " + QByteArray::number(b, 'g', 17));
    }
}

void compareWithDriver(TTestDatabase &db, const TClientDataSet &ds, const QString &select, int skipRow = -1)
{
    QSqlQuery plain(db.connection()->Database());
    QVERIFY(plain.exec(select));
    int r = 0;
    for (; plain.next(); ++r) {
        if (r == skipRow)
            continue;
        for (int c = 0; c < ds.FieldCount(); ++c) {
            compareValue(ds.Value(r, c), plain.value(c), QByteArray::number(r) + "/" + ds.FieldNames()[c].toUtf8());
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(ds.Row(r).size(), ds.FieldCount());
    }
    QCOMPARE(ds.RecordCount(), r);
}

void compareRows(const TClientDataSet &ds, const QList<QVariantList> &rows)
{
    QCOMPARE(ds.RecordCount(), rows.size());
    for (int r = 0; r < ds.RecordCount(); ++r) {
        for (int c = 0; c < ds.FieldCount(); ++c) {
            compareValue(ds.Value(r, c), rows[r][c], QByteArray::number(r) + "/" + ds.FieldNames()[c].toUtf8());
            if (QTest::currentTestFailed())
                return;
        }
    }
}

} // namespace

// The opened rows are kept a column at a time, not as the driver's variants: after the first
// rows, short texts in one buffer, and a column's values in four bytes while all of them fit.
// Would break if a value came back with another type, a null as a value (or a value as null), a
// number rounded (a decimal of too many digits, -0, a whole number past what four bytes hold), a
// number of one row of a column written over by another row's kind or width, a text or blob
// cut, a row removed among the first rows leaving the row that moves among them unreadable, or
// a statement read for its first row only keeping more rows or giving stale ones when it runs
// again.
void tst_uTDataService::rowsReadBackAsTheDriverGaveThem()
{
    TTestDatabase db;
    const TSqlDialect &d = db.connection()->Dialect();
    db.exec(d.ExpandTypes(QStringLiteral("CREATE TABLE T8 (cID {KEY}, cName VARCHAR(4000), cAmount {FLOAT}, cLow {FLOAT}, "
                                         "cCount INTEGER, cDay {DATE}, cData {BLOB})")));
    const QString name64(64, QChar(0x7a3b)), name65 = name64 + QLatin1Char('x');
    const QList<QVariantList> rows = {
        {QStringLiteral("稻米"), 12.5, 0.25, 3, QDate(2026, 1, 31), QByteArray("\x00\x01zip", 5)},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {QStringLiteral(""), 0.0, 1234.56, -7, QDate(1999, 12, 31), QByteArray()},
        {QStringLiteral(" 小麦粉 "), -1e-9, 0.1, 2147483647, QVariant(), QByteArray(300, 'x')},
        {name64, 134217727.0, -99999.999, -2147483647, QDate(2000, 2, 29), QVariant()},
        {name65, 0.1 + 0.2, 12.34, 0, QDate(2000, 3, 1), QByteArray("a")},
        {QStringLiteral("a"), 134217728.0, 5e-5, 1, QVariant(), QVariant()},
        {QString(2000, QLatin1Char('m')), -0.0, 1.0 / 3.0, 2, QVariant(), QVariant()},
        {QStringLiteral("末"), 1e300, 3.0, 3, QVariant(), QVariant()},
    };
    TClientDataSet insert(db.connection());
    insert.SetCommandText(QStringLiteral("INSERT INTO T8 (cName, cAmount, cLow, cCount, cDay, cData) "
                                         "VALUES (:n, :a, :l, :c, :d, :b)"));
    // Twice, so that every value also comes after the first rows, which are kept as they came.
    insert.ExecuteRows(rows + rows);
    const QString select = QStringLiteral("SELECT * FROM T8 ORDER BY cID");
    TClientDataSet ds(db.connection());
    ds.SetCommandText(select);
    ds.Open();
    compareWithDriver(db, ds, select);
    QCOMPARE(ds.RecordCount(), 18);

    // A row written over with values that take a column past four bytes a value, or a null
    // into a column of one kind, leaves every other row as it was; so does a row removed.
    QList<QVariantList> expected;
    for (int r = 0; r < ds.RecordCount(); ++r)
        expected << ds.Row(r);
    for (const int r : {10, 0}) {
        const QVariantList written = {ds.Value(r, 0), QString(70, QLatin1Char('w')), 2.0 / 3.0, QVariant(QMetaType::fromType<double>()),
                                      qlonglong(1) << 40, ds.Value(0, 5), QByteArray("b")};
        ds.SetRow(r, written);
        expected[r] = written;
        QVERIFY(ds.Value(r, 3).isNull());
        compareRows(ds, expected);
    }
    ds.RemoveRow(0);
    expected.removeFirst();
    compareRows(ds, expected);
    QCOMPARE(ds.Value(7, 1).toString(), QStringLiteral("末"));
    ds.RemoveRow(12);
    expected.removeAt(12);
    compareRows(ds, expected);
    ds.RemoveRow(7);
    expected.removeAt(7);
    compareRows(ds, expected);

    // One row at a time through the same statement, as a record loaded by key reads: what a
    // small result keeps of the row before (its room, the types its columns met) must not show
    // through, whether the next row is null, wider or a longer text.
    TClientDataSet byKey(db.connection());
    for (int r = 0; r < ds.RecordCount(); ++r) {
        const QString key = ds.Value(r, 0).toString();
        byKey.SetCommandText(QStringLiteral("SELECT * FROM T8 WHERE cID = :id"));
        byKey.SetParam(QStringLiteral("id"), key.toInt());
        byKey.Open();
        QCOMPARE(byKey.RecordCount(), 1);
        compareWithDriver(db, byKey, QStringLiteral("SELECT * FROM T8 WHERE cID = ") + key);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("row of key ") + key));
    }

    // The first row only, as a record reads the first row matching: the rows after it are not
    // kept, and the statement left part read gives the right rows when it runs again, for its
    // first row with another value or whole.
    const QString from = QStringLiteral("SELECT * FROM T8 WHERE cID >= ");
    const int firstKey = db.scalar(QStringLiteral("SELECT min(cID) FROM T8")).toInt();
    const int lastKey = db.scalar(QStringLiteral("SELECT max(cID) FROM T8")).toInt();
    byKey.SetCommandText(QStringLiteral("SELECT * FROM T8 WHERE cID >= :id ORDER BY cID"));
    for (const int key : {lastKey, firstKey + 3, firstKey}) {
        byKey.SetParam(QStringLiteral("id"), key);
        byKey.OpenFirst();
        compareWithDriver(db, byKey, from + QString::number(key) + QStringLiteral(" ORDER BY cID LIMIT 1"));
        QCOMPARE(byKey.RecordCount(), 1);
    }
    byKey.Open();
    compareWithDriver(db, byKey, from + QString::number(firstKey) + QStringLiteral(" ORDER BY cID"));
    QCOMPARE(byKey.RecordCount(), 18);

    // The first row read straight into values, as a record loaded by key reads it: the same
    // values, nulls and types as the rows kept, whatever the row before held; none kept; and no
    // row for a key nobody has, the values then as they were.
    QVariantList straight;
    byKey.SetCommandText(QStringLiteral("SELECT * FROM T8 WHERE cID = :id"));
    for (int key = lastKey; key >= firstKey; --key) {
        byKey.SetParam(QStringLiteral("id"), key);
        QVERIFY(byKey.ReadFirstRow(straight));
        QVERIFY(!byKey.Active());
        QCOMPARE(byKey.RecordCount(), 0);
        QSqlQuery plain(db.connection()->Database());
        QVERIFY(plain.exec(QStringLiteral("SELECT * FROM T8 WHERE cID = ") + QString::number(key)) && plain.next());
        QCOMPARE(straight.size(), plain.record().count());
        for (int c = 0; c < straight.size(); ++c)
            compareValue(straight[c], plain.value(c), QByteArray::number(key) + "/" + plain.record().fieldName(c).toUtf8());
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("row read straight, key ") + QString::number(key)));
    }
    const QVariantList before = straight;
    byKey.SetParam(QStringLiteral("id"), lastKey + 1);
    QVERIFY(!byKey.ReadFirstRow(straight));
    QCOMPARE(straight, before);
    QCOMPARE(byKey.FieldIndex(QStringLiteral("cDay")), 5);
}

// Would break if a row written over, appended or dropped while an index orders the rows lost its
// place in that order, took another row's values, or moved the cursor off its record.
void tst_uTDataService::orderedRowsChangedInPlace()
{
    TTestDatabase db;
    db.exec(db.connection()->Dialect().ExpandTypes(QStringLiteral("CREATE TABLE T9 (cID {KEY}, cName VARCHAR(20), cLow {FLOAT})")));
    TClientDataSet insert(db.connection());
    insert.SetCommandText(QStringLiteral("INSERT INTO T9 (cName, cLow) VALUES (:n, :l)"));
    insert.ExecuteRows({{QStringLiteral("c"), 3.0}, {QStringLiteral("a"), 1.0}, {QStringLiteral("d"), 4.0}, {QStringLiteral("b"), 2.0}});
    TClientDataSet ds(db.connection());
    ds.SetCommandText(QStringLiteral("SELECT cID, cName, cLow FROM T9 ORDER BY cID"));
    ds.Open();
    const auto names = [&] {
        QString out;
        for (int r = 0; r < ds.RecordCount(); ++r)
            out += ds.Value(r, 1).toString();
        return out;
    };
    ds.SetIndexFieldNames(QStringLiteral("cLow"));
    QCOMPARE(names(), QStringLiteral("abcd"));
    ds.SetRecNo(2); // c
    ds.SetRow(0, {ds.Value(0, 0), QStringLiteral("e"), 5.0}); // a becomes e, sorted last
    QCOMPARE(names(), QStringLiteral("bcde"));
    QCOMPARE(ds.FieldByName(QStringLiteral("cName")).AsString(), QStringLiteral("c"));
    ds.SetRow(ds.RecordCount(), {99, QStringLiteral("a"), 0.5});
    QCOMPARE(names(), QStringLiteral("abcde"));
    QCOMPARE(ds.FieldByName(QStringLiteral("cName")).AsString(), QStringLiteral("c"));
    ds.RemoveRow(1); // b
    QCOMPARE(names(), QStringLiteral("acde"));
    QCOMPARE(ds.FieldByName(QStringLiteral("cName")).AsString(), QStringLiteral("c"));
    QVERIFY(ds.Locate(QStringLiteral("cName"), QStringLiteral("D")));
    QCOMPARE(ds.RecNo(), 2);
    ds.SetIndexFieldNames(QString()); // the query's order, the appended row last
    QCOMPARE(names(), QStringLiteral("ceda"));
    QCOMPARE(ds.FieldByName(QStringLiteral("cName")).AsString(), QStringLiteral("d"));
}

// Would break if an order made ready over several steps differed from one made at once: a step
// that skipped or repeated rows, keys kept for a row written over meanwhile, or keys of other
// fields used.
void tst_uTDataService::orderMadeReadyInParts()
{
    TTestDatabase db;
    db.exec(db.connection()->Dialect().ExpandTypes(QStringLiteral("CREATE TABLE T10 (cID {KEY}, cName VARCHAR(20), cLow {FLOAT})")));
    const QString syllables = QStringLiteral("白菜加餐早午晚米面豆鱼肉蛋奶");
    QList<QVariantList> rows;
    for (int i = 0; i < 1500; ++i)
        rows.append({QString(syllables.at((i * 7) % syllables.size())) + syllables.at((i * 11) % syllables.size()) + QString::number(i % 13),
                     double((i * 37) % 101)});
    TClientDataSet insert(db.connection());
    insert.SetCommandText(QStringLiteral("INSERT INTO T10 (cName, cLow) VALUES (:n, :l)"));
    insert.ExecuteRows(rows);
    TClientDataSet ds(db.connection());
    ds.SetCommandText(QStringLiteral("SELECT cID, cName, cLow FROM T10 ORDER BY cID"));
    ds.Open();
    const auto order = [&] {
        QStringList out;
        for (int r = 0; r < ds.RecordCount(); ++r)
            out << ds.Value(r, 0).toString();
        return out;
    };
    QVERIFY(ds.PrepareIndex(QStringLiteral("cLow"), QDeadlineTimer(QDeadlineTimer::Forever))); // another field's keys
    int steps = 0;
    while (!ds.PrepareIndex(QStringLiteral("cName"), QDeadlineTimer(0))) {
        if (++steps == 2) // a row already made is written over
            ds.SetRow(0, {ds.Value(0, 0), QStringLiteral("啊最前"), 1.0});
    }
    QVERIFY(steps > 2);
    ds.SetIndexFieldNames(QStringLiteral("cName"));
    const QStringList inParts = order();
    QCOMPARE(ds.Value(0, 1).toString(), QStringLiteral("啊最前"));
    ds.SetIndexFieldNames(QString());
    ds.SetIndexFieldNames(QStringLiteral("cName"));
    QCOMPARE(inParts, order());
}

// A list read in parts gives back the room its columns reserved a column at a time, each step
// after the deadline going on where the last stopped. Would break if a step gave back every
// column at once (as long again as the part that completed the list), if it never finished, or
// if a value moved or changed on the way.
void tst_uTDataService::roomGivenBackInSteps()
{
    TTestDatabase db;
    db.exec(db.connection()->Dialect().ExpandTypes(
        QStringLiteral("CREATE TABLE T11 (cID {KEY}, cName VARCHAR(20), cNote VARCHAR(400), cLow {FLOAT}, cCount INTEGER)")));
    QList<QVariantList> rows;
    for (int i = 0; i < 1000; ++i)
        rows.append({QStringLiteral("米%1").arg(i), QString(i % 7 ? 3 : 300, QChar(0x9762)), i / 8.0, i});
    TClientDataSet insert(db.connection());
    insert.SetCommandText(QStringLiteral("INSERT INTO T11 (cName, cNote, cLow, cCount) VALUES (:n, :t, :l, :c)"));
    insert.ExecuteRows(rows);
    TClientDataSet ds(db.connection());
    ds.SetCommandText(QStringLiteral("SELECT cID, cName, cNote, cLow, cCount FROM T11 WHERE cID > :after ORDER BY cID LIMIT :rows"));
    ds.SetParam(QStringLiteral("after"), 0);
    ds.SetParam(QStringLiteral("rows"), 100);
    ds.Open();
    for (int part = 0; part < 3; ++part) {
        ds.SetParam(QStringLiteral("after"), ds.Value(ds.RecordCount() - 1, 0));
        ds.SetParam(QStringLiteral("rows"), 300);
        ds.OpenMore();
    }
    QCOMPARE(ds.RecordCount(), 1000);
    QList<QVariantList> held;
    for (int r = 0; r < ds.RecordCount(); ++r)
        held << ds.Row(r);
    int steps = 1;
    while (!ds.Squeeze(QDeadlineTimer(0)) && steps < 100)
        ++steps;
    QVERIFY2(steps > 1, "every column given back in one step");
    QVERIFY(steps < 100);
    QVERIFY(ds.Squeeze(QDeadlineTimer(0))); // nothing left to give back
    compareRows(ds, held);
}

// Would break if a list element were split at a comma or a quote, read as a number (losing its
// leading zero), as NULL, trimmed, or matched without regard to case; or if the statement
// served only the length it was first run with, or let through a text the database cannot store.
void tst_uTDataService::listOfTextsFindsEachTextAsBound()
{
    TTestDatabase db;
    const TSqlDialect &d = db.connection()->Dialect();
    db.exec(QStringLiteral("CREATE TABLE TL (cID %1, cCode VARCHAR(40))").arg(d.KeyColumnType()));
    const QStringList stored = {QStringLiteral("0100"), QStringLiteral("a,b"), QStringLiteral("O'Brien \"q\""),
                                QStringLiteral("back\\slash"), QStringLiteral("{x}"), QStringLiteral("NULL"),
                                QStringLiteral(" 早餐 "), QStringLiteral("ABC"), QString()};
    TClientDataSet insert(db.connection());
    insert.SetCommandText(QStringLiteral("INSERT INTO TL (cCode) VALUES (:c)"));
    for (const QString &code : stored) {
        insert.SetParam(QStringLiteral("c"), code);
        insert.Execute();
    }
    TClientDataSet filtered(db.connection());
    filtered.SetCommandText(QStringLiteral("SELECT cCode FROM TL WHERE ") + d.InTextList(QStringLiteral("cCode"), QStringLiteral(":codes")));
    const QList<QStringList> lists = {stored, {QStringLiteral("100"), QStringLiteral("abc"), QStringLiteral("早餐"), QStringLiteral("a")},
                                      {QStringLiteral("a,b"), QStringLiteral("0100")}};
    for (const QStringList &codes : lists) {
        filtered.SetParam(QStringLiteral("codes"), codes);
        filtered.Open();
        QStringList matched, expected;
        for (int r = 0; r < filtered.RecordCount(); ++r)
            matched << filtered.Value(r, 0).toString();
        for (const QString &code : codes)
            if (stored.contains(code))
                expected << code;
        matched.sort();
        expected.sort();
        QCOMPARE(matched, expected);
    }
    filtered.SetParam(QStringLiteral("codes"), QStringList{QStringLiteral("a") + QChar(u'\0')});
    QVERIFY_THROWS_EXCEPTION(EDataError, filtered.Open());
}

//! Both tables hold the same rows, value for value, in the order of their keys.
static void compareTables(TClientConnection *connection, const QString &columns, const QString &one, const QString &other, int rows)
{
    TClientDataSet a(connection), b(connection);
    a.SetCommandText(QStringLiteral("SELECT %1 FROM %2 ORDER BY cID").arg(columns, one));
    b.SetCommandText(QStringLiteral("SELECT %1 FROM %2 ORDER BY cID").arg(columns, other));
    a.Open();
    b.Open();
    QCOMPARE(a.RecordCount(), rows);
    QCOMPARE(b.RecordCount(), rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < a.FieldCount(); ++c)
            QVERIFY2(a.Value(r, c) == b.Value(r, c) && a.Value(r, c).isNull() == b.Value(r, c).isNull(),
                     qPrintable(QStringLiteral("row %1, %2: %3 (%4) / %5 (%6)")
                                    .arg(r)
                                    .arg(a.FieldNames()[c], a.Value(r, c).toString(), QLatin1String(a.Value(r, c).typeName()),
                                         b.Value(r, c).toString(), QLatin1String(b.Value(r, c).typeName()))));
}

void tst_uTDataService::batchStoresWhatSingleStatementsStore()
{
    // The batch binds by position (on SQLite through the engine's own API): every kind of value
    // must be stored exactly as a single statement with named values stores it.
    TTestDatabase db;
    const TSqlDialect &d = db.connection()->Dialect();
    for (const char *table : {"T8", "T9"})
        db.exec(d.ExpandTypes(QStringLiteral("CREATE TABLE %1 (cID {KEY}, cName VARCHAR(20) NOT NULL, cAt {DATETIME}, "
                                             "cOk {BOOL}, cAmount {FLOAT}, cCount INTEGER, cData {BLOB})")
                                  .arg(QLatin1String(table))));
    db.exec(QStringLiteral("CREATE UNIQUE INDEX UX_T8_Name ON T8 (cName)"));
    const QString insert = QStringLiteral("INSERT INTO %1 (cName, cAt, cOk, cAmount, cCount, cData) VALUES (:n, :at, :ok, :amt, :cnt, :data)");
    const QStringList names{QStringLiteral("n"), QStringLiteral("at"), QStringLiteral("ok"), QStringLiteral("amt"), QStringLiteral("cnt"), QStringLiteral("data")};
    const QList<QVariantList> rows{
        {QString(), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)), true, 12.5, 7, QByteArray("\x00\x01 z", 4)},
        {QStringLiteral("米饭"), QVariant(QMetaType::fromType<QDateTime>()), false, QVariant(QMetaType::fromType<double>()),
         QVariant(QMetaType::fromType<int>()), QByteArray()},
        {QStringLiteral("it's"), QDate(2026, 1, 31), 0, -1e-300, qint64(2147483647), QVariant()},
    };
    TClientDataSet batch(db.connection());
    batch.SetCommandText(insert.arg(QLatin1String("T8")));
    QList<int> progress;
    QCOMPARE(batch.ExecuteRows(rows, [&](int done) { progress << done; }), 3);
    QCOMPARE(progress, QList<int>({1, 2, 3}));
    TClientDataSet single(db.connection());
    const auto insertOne = [&](const QString &table, const QVariantList &row) {
        single.SetCommandText(insert.arg(table));
        for (int i = 0; i < names.size(); ++i)
            single.SetParam(names[i], row[i]);
        single.Execute();
    };
    for (const QVariantList &row : rows)
        insertOne(QStringLiteral("T9"), row);

    compareTables(db.connection(), QStringLiteral("cName, cAt, cOk, cAmount, cCount, cData"), QStringLiteral("T8"), QStringLiteral("T9"), 3);

    // A failing row raises what the single statement raises, the rows before it written.
    EDataError::Category expected = EDataError::Category::Other;
    try {
        insertOne(QStringLiteral("T8"), rows[1]);
        QFAIL("the unique index let a duplicate in");
    } catch (const EDataError &e) {
        expected = e.category();
    }
    QVariantList fresh = rows[0];
    fresh[0] = QStringLiteral("新");
    try {
        batch.ExecuteRows({fresh, rows[1], fresh});
        QFAIL("the batch let a duplicate in");
    } catch (const EDataError &e) {
        QCOMPARE(e.category(), expected);
    }
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM T8 WHERE cName = '新'")).toInt(), 1);
}

void tst_uTDataService::bulkInsertStoresWhatSingleStatementsStore()
{
    // InsertRows writes through COPY on PostgreSQL: texts with the characters its format escapes,
    // numbers to the last digit, and empty values must be stored exactly as single statements
    // store them, and a failing row must raise as a single statement raises.
    TTestDatabase db;
    const TSqlDialect &d = db.connection()->Dialect();
    for (const char *table : {"T10", "T11"})
        db.exec(d.ExpandTypes(QStringLiteral("CREATE TABLE %1 (cID {KEY}, cName VARCHAR(40) NOT NULL, cAt {DATETIME}, "
                                             "cOk {BOOL}, cAmount {FLOAT}, cCount INTEGER)")
                                  .arg(QLatin1String(table))));
    db.exec(QStringLiteral("CREATE UNIQUE INDEX UX_T10_Name ON T10 (cName)"));
    const QStringList columns{QStringLiteral("cName"), QStringLiteral("cAt"), QStringLiteral("cOk"), QStringLiteral("cAmount"), QStringLiteral("cCount")};
    const QList<QVariantList> rows{
        {QString(), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)), true, 0.1 + 0.2, 7},
        {QStringLiteral("米饭\t甲\\N\n乙\r\\"), QVariant(QMetaType::fromType<QDateTime>()), false, QVariant(QMetaType::fromType<double>()),
         QVariant(QMetaType::fromType<int>())},
        {QStringLiteral("it's"), QDate(2026, 1, 31), 0, -1e-300, qint64(2147483647)},
        {QStringLiteral("\\."), QVariant(), 1, 1.7976931348623157e308, -1},
        // Numbers whose shortest text is written with an exponent.
        {QStringLiteral("small"), QVariant(), 0, 1e-5, 0},
        {QStringLiteral("large"), QVariant(), 0, -1.25e22, 0},
        {QStringLiteral("smallest"), QVariant(), 0, 5e-324, 0},
    };
    const int count = int(rows.size());
    TClientDataSet bulk(db.connection());
    QList<int> progress;
    QCOMPARE(bulk.InsertRows(QStringLiteral("T10"), columns, rows, [&](int done) { progress << done; }), count);
    QCOMPARE(progress.last(), count);
    TClientDataSet single(db.connection());
    const auto insertOne = [&](const QString &table, const QVariantList &row) {
        single.SetCommandText(QStringLiteral("INSERT INTO %1 (%2) VALUES (:p0, :p1, :p2, :p3, :p4)").arg(table, columns.join(QLatin1Char(','))));
        for (int i = 0; i < columns.size(); ++i)
            single.SetParam(QStringLiteral("p%1").arg(i), row[i]);
        single.Execute();
    };
    for (const QVariantList &row : rows)
        insertOne(QStringLiteral("T11"), row);
    compareTables(db.connection(), columns.join(QStringLiteral(", ")), QStringLiteral("T10"), QStringLiteral("T11"), count);

    EDataError::Category expected = EDataError::Category::Other;
    try {
        insertOne(QStringLiteral("T10"), rows[1]);
        QFAIL("the unique index let a duplicate in");
    } catch (const EDataError &e) {
        expected = e.category();
    }
    try {
        TTransactionGuard guard(db.connection());
        bulk.InsertRows(QStringLiteral("T10"), columns, {rows[1]});
        QFAIL("the bulk insert let a duplicate in");
    } catch (const EDataError &e) {
        QCOMPARE(e.category(), expected);
    }
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM T10")).toInt(), count);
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

void tst_uTDataService::failuresAreCategorisedWithoutValues_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("failing"); // :v is bound to the value that must not be echoed
    QTest::addColumn<int>("category");
    const QString value = QStringLiteral("k-7d1f-secret");
    QTest::newRow("duplicate")
        << QStringList{QStringLiteral("CREATE TABLE TE (cID {KEY}, cName VARCHAR(40))"),
                       QStringLiteral("CREATE UNIQUE INDEX TE_name ON TE (cName)"),
                       QStringLiteral("INSERT INTO TE (cName) VALUES ('%1')").arg(value)}
        << QStringLiteral("INSERT INTO TE (cName) VALUES (:v)") << int(EDataError::Category::Duplicate);
    QTest::newRow("still referenced")
        << QStringList{QStringLiteral("CREATE TABLE TP (cID INTEGER PRIMARY KEY, cName VARCHAR(40))"),
                       QStringLiteral("CREATE TABLE TC (cID {KEY}, cParent INTEGER REFERENCES TP (cID))"),
                       QStringLiteral("INSERT INTO TP (cID, cName) VALUES (1, '%1')").arg(value),
                       QStringLiteral("INSERT INTO TC (cParent) VALUES (1)")}
        << QStringLiteral("DELETE FROM TP WHERE cName = :v") << int(EDataError::Category::InUse);
    QTest::newRow("row refused by a check")
        << QStringList{QStringLiteral("CREATE TABLE TK (cID {KEY}, cName VARCHAR(40), CHECK (cName <> '%1'))").arg(value)}
        << QStringLiteral("INSERT INTO TK (cName) VALUES (:v)") << int(EDataError::Category::Other);
}

// Would break if a failure were shown under the wrong category, without the action, or if the
// driver's echo of the row (PostgreSQL's DETAIL, "Failing row contains") reached the message,
// the details or the local log.
void tst_uTDataService::failuresAreCategorisedWithoutValues()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, failing);
    QFETCH(int, category);
    const QString value = QStringLiteral("k-7d1f-secret");
    TTestDatabase db;
    for (const QString &sql : setup)
        db.exec(QString(sql).replace(QLatin1String("{KEY}"), db.connection()->Dialect().KeyColumnType()));
    TClientDataSet ds(db.connection());
    ds.SetCommandText(failing);
    ds.SetParam(QStringLiteral("v"), value);
    try {
        ds.Execute();
        QFAIL("the statement did not fail");
    } catch (const EDataError &e) {
        QCOMPARE(int(e.category()), category);
        QCOMPARE(e.TextFor(QStringLiteral("保存测试记录")),
                 QStringLiteral("保存测试记录失败：") + EDataError::CategoryText(EDataError::Category(category)));
        QVERIFY2(e.Details().contains(failing), qPrintable(e.Details()));
        QVERIFY2(!e.Details().contains(value) && !e.Message().contains(value), qPrintable(e.Details()));
    }
    QVERIFY(localLogText().contains(failing));
    QVERIFY(!localLogText().contains(value));
}

void tst_uTDataService::driverTextLosesEchoedValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("scrubbed");
    QTest::newRow("duplicate key")
        << "ERROR:  duplicate key value violates unique constraint \"te_name\"\nDETAIL:  Key (cname)=(k-7d1f) already exists.\n"
        << "ERROR:  duplicate key value violates unique constraint \"te_name\"";
    QTest::newRow("failing row")
        << "ERROR:  new row for relation \"baseauthorization\" violates check constraint \"c\"\nDETAIL:  Failing row contains (3, admin, $argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA)."
        << "ERROR:  new row for relation \"baseauthorization\" violates check constraint \"c\"";
    QTest::newRow("input echoed with the statement")
        << "ERROR:  invalid input syntax for type integer: \"k-7d1f\"\nLINE 1: EXECUTE qpsqlpstmt_3 ('k-7d1f')\n                              ^\n"
        << "ERROR:  invalid input syntax for type integer: \"…\"";
    QTest::newRow("bound parameter in the context")
        << "ERROR:  value too long for type character varying(4)\nCONTEXT:  unnamed portal parameter $1 = '...k-7d1f'"
        << "ERROR:  value too long for type character varying(4)";
    QTest::newRow("bytes of the value") << "ERROR:  invalid byte sequence for encoding \"UTF8\": 0xe4 0xb8"
                                        << "ERROR:  invalid byte sequence for encoding \"UTF8\": 0x…";
    QTest::newRow("key values on the first line") << "Key (cid)=(1) is still referenced" << "Key (cid)=(…) is still referenced";
    QTest::newRow("quoted literal") << "near 'k-7d1f': syntax error" << "near '…': syntax error";
    QTest::newRow("SQLite names only") << "UNIQUE constraint failed: TE.cName" << "UNIQUE constraint failed: TE.cName";
}

// Would break if a PostgreSQL echo of a bound or stored value survived into the details.
void tst_uTDataService::driverTextLosesEchoedValues()
{
    QFETCH(QString, text);
    QFETCH(QString, scrubbed);
    QCOMPARE(ScrubDriverText(text), scrubbed);
    QCOMPARE(ScrubStatement(QStringLiteral("SELECT cID FROM T WHERE cName = 'it''s' AND cCode = :c")),
             QStringLiteral("SELECT cID FROM T WHERE cName = '…' AND cCode = :c"));
}

void tst_uTDataService::textTheDatabaseCannotStoreIsRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stored");
    QTest::newRow("NUL") << (QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")) << false;
    QTest::newRow("lone high surrogate") << (QString(QChar(0xD83D)) + QStringLiteral("x")) << false;
    QTest::newRow("lone low surrogate") << (QStringLiteral("x") + QChar(0xDE00)) << false;
    QTest::newRow("surrogate pair") << QStringLiteral("笑😀") << true;
}

// Would break if PostgreSQL met a NUL (it cannot store one) or a lone surrogate were stored as
// garbage, or if valid text outside the basic plane were refused.
void tst_uTDataService::textTheDatabaseCannotStoreIsRefused()
{
    QFETCH(QString, text);
    QFETCH(bool, stored);
    TTestDatabase db;
    db.exec(QStringLiteral("CREATE TABLE TN (cID %1, cName VARCHAR(40))").arg(db.connection()->Dialect().KeyColumnType()));
    const QString insert = QStringLiteral("INSERT INTO TN (cName) VALUES (:n)");
    TClientDataSet ds(db.connection());
    ds.SetCommandText(insert);
    ds.SetParam(QStringLiteral("n"), text);
    // A batch checks every row's texts before it writes its first row.
    TClientDataSet batch(db.connection());
    batch.SetCommandText(insert);
    const QList<std::function<void()>> saves{
        [&] { ds.Execute(); },
        [&] { batch.ExecuteRows({QVariantList{QStringLiteral("ok")}, QVariantList{text}}); },
    };
    for (qsizetype i = 0; i < saves.size(); ++i) {
        if (stored) {
            saves[i]();
            continue;
        }
        try {
            saves[i]();
            QFAIL("the text was passed to the database");
        } catch (const EDataError &e) {
            QVERIFY(e.TextFor(QStringLiteral("保存病员信息")).startsWith(QStringLiteral("保存病员信息失败：要保存的文本中含有")));
            // The single statement names its placeholder, the batch the value's position.
            QVERIFY2(e.Details().contains(i == 0 ? QStringLiteral(":n") : QStringLiteral("参数 1")), qPrintable(e.Details()));
        }
    }
    if (stored) {
        QCOMPARE(db.scalar(QStringLiteral("SELECT cName FROM TN ORDER BY cID")).toString(), text);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM TN WHERE cName <> 'ok'")).toInt(), 2);
        return;
    }
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM TN")).toInt(), 0);
}

void tst_uTDataService::damagedSettingsAreReportedNotRaised_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("password not hexadecimal") << "userpw" << "zz-not-hex";
    QTest::newRow("port not a number") << "port" << "54x2";
    QTest::newRow("port out of range") << "port" << "70000";
    QTest::newRow("driver misspelt") << "driver" << "postgres";
    QTest::newRow("driver written out") << "driver" << "PostgreSQL";
    QTest::newRow("driver of old Qt") << "driver" << "QPSQL7";
}

// Would break if a damaged kvs.cfg ended the program before its first window, if an unreadable
// port silently became the default one, or if the problem went unreported or unlogged.
void tst_uTDataService::damagedSettingsAreReportedNotRaised()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QTemporaryDir dir;
    qputenv("KVS_HOME", dir.path().toLocal8Bit());
    TMessageRecorder messages;
    auto ini = std::make_unique<TqrInifile>(dir.filePath(QStringLiteral("kvs.cfg")));
    ini->WriteString(QStringLiteral("db"), QStringLiteral("databasename"), QStringLiteral("kvstest"));
    ini->WriteString(QStringLiteral("db"), key, value);
    {
        TvxEngine engine({}, std::move(ini));
        QVERIFY(!engine.Connection()->Connected());
        QVERIFY2(engine.ConnectError().contains(key), qPrintable(engine.ConnectError()));
        QCOMPARE(messages.texts(), QStringList{engine.ConnectError()});
        QVERIFY(localLogText().contains(QStringLiteral("[db] ") + key));
        if (key == QLatin1String("driver")) {
            // Names the value and the accepted ones, and makes no embedded database instead.
            for (const QString &part : {value, QStringLiteral("QSQLITE"), QStringLiteral("QPSQL")})
                QVERIFY2(engine.ConnectError().contains(part), qPrintable(engine.ConnectError()));
            QDirIterator files(dir.path(), {QStringLiteral("*.db")}, QDir::Files, QDirIterator::Subdirectories);
            QVERIFY2(!files.hasNext(), qPrintable(files.hasNext() ? files.next() : QString()));
        }
    }
    ShutdownLocalLog();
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
        QCOMPARE(e.Message(), EDataError::CategoryText(EDataError::Category::Busy));
    }
    QCOMPARE(c->TransactionDepth(), 0);
    other.Release();
}

// Would break if a server whose default escape mode is off stored a bound "a\\b" as "a\\\\b" or
// made the program's LIKE searches fail: the mode must be set as the connection starts, since
// Qt's driver reads it only then.
void tst_uTDataService::backslashKeptWhateverServerDefault()
{
    TTestDatabase db({}, [](TClientConnection *c) {
        if (!c->Dialect().isPostgres())
            return;
        TClientDataSet ds(c);
        ds.SetCommandText(QStringLiteral("DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET standard_conforming_strings = off', "
                                         "current_database()); END $$"));
        ds.Execute();
    });
    if (db.isPostgres())
        QCOMPARE(db.scalar(QStringLiteral("SELECT setting FROM pg_settings WHERE name = 'standard_conforming_strings'")).toString(),
                 QStringLiteral("on"));
    const TSqlDialect &d = db.connection()->Dialect();
    db.exec(QStringLiteral("CREATE TABLE T9 (cID %1, cName VARCHAR(100))").arg(d.KeyColumnType()));
    const QString value = QStringLiteral("C:\\temp\\a\\b");
    TClientDataSet ins(db.connection());
    ins.SetCommandText(QStringLiteral("INSERT INTO T9 (cName) VALUES (:v)"));
    ins.SetParam(QStringLiteral("v"), value);
    ins.Execute();
    QCOMPARE(db.scalar(QStringLiteral("SELECT cName FROM T9")).toString(), value);
    QCOMPARE(db.scalar(QStringLiteral("SELECT length(cName) FROM T9")).toInt(), value.size());
    TClientDataSet find(db.connection());
    find.SetCommandText(QStringLiteral("SELECT cName FROM T9 WHERE ") + d.LikeClause(QStringLiteral("cName"), QStringLiteral(":p")));
    find.SetParam(QStringLiteral("p"), SqlLikeContains(QStringLiteral("temp\\A")));
    find.Open();
    QCOMPARE(find.RecordCount(), 1);
}

// Would break if a session the server ended were reported as a general database error (or not
// at all), if the message did not name the server and ask for a restart, if anything ran on
// after it, or if a read said that a change was not saved (only a write or a transaction does).
void tst_uTDataService::lostConnectionIsReported()
{
    TTestDatabase db;
    if (!db.isPostgres())
        QSKIP("the embedded database has no server to lose");
    TClientConnection *c = db.connection();
    db.exec(QStringLiteral("CREATE TABLE T10 (cID %1, cName VARCHAR(20))").arg(c->Dialect().KeyColumnType()));
    db.exec(QStringLiteral("INSERT INTO T10 (cName) VALUES ('a')"));
    db.EndSessions();

    const TDbSettings &s = c->DataService()->Settings();
    const QString server = QStringLiteral("%1:%2/%3").arg(s.host).arg(s.port).arg(s.catalog);
    const auto expectLost = [&](bool saving, const std::function<void()> &step) {
        try {
            step();
            QFAIL("ran on a lost connection");
        } catch (const EDataError &e) {
            QCOMPARE(e.category(), EDataError::Category::Connection);
            QVERIFY2(e.Message().contains(QStringLiteral("连接已断开")) && e.Message().contains(QStringLiteral("重新启动程序")),
                     qPrintable(e.Message()));
            QVERIFY2(e.Message().contains(QStringLiteral("未保存")) == saving, qPrintable(e.Message()));
            QVERIFY2(e.Message().endsWith(QStringLiteral("名称: ") + server), qPrintable(e.Message()));
        }
    };
    expectLost(false, [&] { db.scalar(QStringLiteral("SELECT count(*) FROM T10")); });
    QVERIFY(!c->Connected());
    expectLost(false, [&] { db.scalar(QStringLiteral("SELECT count(*) FROM T10")); });
    expectLost(true, [&] { db.exec(QStringLiteral("INSERT INTO T10 (cName) VALUES ('b')")); });
    expectLost(true, [&] {
        TTransactionGuard guard(c);
        db.exec(QStringLiteral("INSERT INTO T10 (cName) VALUES ('b')"));
        guard.Commit();
    });
    QCOMPARE(c->ServerDisplayName(), server);

    // A session ended while an import's COPY sends its rows says the same as a save.
    TTestDatabase other;
    TClientConnection *oc = other.connection();
    other.exec(QStringLiteral("CREATE TABLE T10 (cID %1, cName VARCHAR(20))").arg(oc->Dialect().KeyColumnType()));
    QString copyMessage;
    try {
        TTransactionGuard guard(oc);
        TClientDataSet ds(oc);
        const std::unique_ptr<TCopyIn> copy = ds.BeginCopy(QStringLiteral("T10"), {QStringLiteral("cName")});
        QVERIFY(copy);
        QVERIFY(copy->Add({QStringLiteral("a")}));
        other.EndSessions();
        // Rows go on until the COPY learns of the ended session, at the latest at its end.
        for (int i = 0; i < 200000; ++i)
            copy->Add({QStringLiteral("b%1").arg(i)});
        copy->Finish();
        guard.Commit();
        QFAIL("the COPY ran on a lost connection");
    } catch (const EDataError &e) {
        QCOMPARE(e.category(), EDataError::Category::Connection);
        copyMessage = e.Message();
    }
    QVERIFY2(copyMessage.contains(QStringLiteral("连接已断开")) && copyMessage.contains(QStringLiteral("未保存"))
                 && copyMessage.contains(QStringLiteral("重新启动程序")) && copyMessage.endsWith(QStringLiteral("名称: ") + oc->ServerDisplayName()),
             qPrintable(copyMessage));
}

// Would break if a commit that met a full disk said only "数据库操作出现错误。" (Qt's driver drops
// the engine's code of a failed COMMIT), gave no details, or left no line in the local log.
void tst_uTDataService::fullDiskAtCommitIsWordedAndLogged()
{
    if (TTestDatabase::engineName() == QLatin1String("PostgreSQL"))
        QSKIP("a full disk is simulated through the embedded engine's file system");
    const TFillingDisk disk;
    TTestDatabase db;
    TClientConnection *c = db.connection();
    db.exec(QStringLiteral("CREATE TABLE T11 (cID %1, cName VARCHAR(20))").arg(c->Dialect().KeyColumnType()));
    QString message, details;
    {
        TTransactionGuard guard(c);
        db.exec(QStringLiteral("INSERT INTO T11 (cName) VALUES ('a')"));
        // The row sits in the transaction's pages: the disk fills before the commit writes them.
        TFillingDisk::full = true;
        try {
            guard.Commit();
            QFAIL("committed on a full disk");
        } catch (const EDataError &e) {
            message = e.Message();
            details = e.Details();
        }
        TFillingDisk::full = false;
    }
    QVERIFY2(message.startsWith(QStringLiteral("磁盘空间已满")), qPrintable(message));
    QVERIFY2(details.contains(QStringLiteral("COMMIT")) && details.contains(QStringLiteral("full")) && details.contains(QStringLiteral("13")),
             qPrintable(details));
    const QString log = localLogText();
    QVERIFY2(log.contains(QStringLiteral("COMMIT")) && log.contains(QStringLiteral("database or disk is full")), qPrintable(log.right(2000)));
    // Nothing was stored, and the connection goes on.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM T11")).toInt(), 0);
    db.exec(QStringLiteral("INSERT INTO T11 (cName) VALUES ('b')"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM T11")).toInt(), 1);
}

QTEST_GUILESS_MAIN(tst_uTDataService)
#include "tst_uTDataService.moc"
