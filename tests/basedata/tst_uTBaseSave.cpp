// The base-data save unit inside a window's transaction: a failed save is undone alone and the
// transaction around it goes on and commits what it did before and after.
#include "TestDatabase.h"
#include "TestSupport.h"
#include "uTBaseSave.h"

#include <QTest>

class tst_uTBaseSave : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { db = std::make_unique<TTestDatabase>(); }
    void cleanup() { db.reset(); }
    void failedInnerSaveLeavesOuterUsable_data();
    void failedInnerSaveLeavesOuterUsable();

private:
    int persons(const QString &show)
    {
        return db->scalar(QStringLiteral("SELECT count(*) FROM BaseLinkMan WHERE cShow = '%1'").arg(show)).toInt();
    }
    std::unique_ptr<TTestDatabase> db;
};

void tst_uTBaseSave::failedInnerSaveLeavesOuterUsable_data()
{
    QTest::addColumn<bool>("databaseRefuses");
    QTest::newRow("a check refuses before the database is asked") << false;
    QTest::newRow("the database refuses a statement") << true;
}

// Would break if a failed editor save inside a window's transaction marked the whole transaction
// to be rolled back (the window's later writes and the corrected save would be lost at its
// commit, or on PostgreSQL refused as an aborted transaction), or if the failed writes stayed.
void tst_uTBaseSave::failedInnerSaveLeavesOuterUsable()
{
    QFETCH(bool, databaseRefuses);
    TClientConnection *c = db->connection();
    TTransactionGuard window(c);
    db->exec(QStringLiteral("INSERT INTO BaseLinkMan (cCode, cShow) VALUES ('0001', '窗口之前')"));
    QString message;
    TRecordState record;
    const bool saved = RunBaseSave(c, record, [&] {
        db->exec(QStringLiteral("INSERT INTO BaseLinkMan (cCode, cShow) VALUES ('0002', '失败的保存')"));
        if (databaseRefuses)
            db->exec(QStringLiteral("INSERT INTO NoSuchTable (x) VALUES (1)"));
        else
            throw EDataError(EDataError::Category::Duplicate, QStringLiteral("该人名称已经存在！"));
    }, message);
    QVERIFY(!saved);
    QVERIFY(!message.isEmpty());
    QVERIFY(RunBaseSave(c, record, [&] { db->exec(QStringLiteral("INSERT INTO BaseLinkMan (cCode, cShow) VALUES ('0003', '改正后的保存')")); },
                        message));
    db->exec(QStringLiteral("INSERT INTO BaseLinkMan (cCode, cShow) VALUES ('0004', '窗口之后')"));
    QVERIFY(window.Commit());
    QCOMPARE(c->TransactionDepth(), 0);
    QCOMPARE(persons(QStringLiteral("窗口之前")), 1);
    QCOMPARE(persons(QStringLiteral("失败的保存")), 0);
    QCOMPARE(persons(QStringLiteral("改正后的保存")), 1);
    QCOMPARE(persons(QStringLiteral("窗口之后")), 1);
}

QTEST_GUILESS_MAIN(tst_uTBaseSave)
#include "tst_uTBaseSave.moc"
