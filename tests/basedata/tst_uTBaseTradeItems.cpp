// The purchase, sales and stock item lists and the subject catalogue: each family's rules on both
// engines (whether a write needs Modified, the audit wording, the list's own operate date).
#include "OrgFixture.h"
#include "uTBaseItem.h"
#include "uTBaseSubjectCategary.h"
#include "uTBaseTradeItems.h"

#include <QTest>

using namespace OrgFixture;

class tst_uTBaseTradeItems : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { db = std::make_unique<TTestDatabase>(); }
    void cleanup() { db.reset(); }
    void familyRules_data();
    void familyRules();
    void subjectCatalogue();

private:
    std::unique_ptr<TTestDatabase> db;
};

void tst_uTBaseTradeItems::familyRules_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("writesUnmodified");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("deleted");
    QTest::newRow("purchase") << 0 << true << "采购物料清单新增 ID(%1)" << "采购物料清单删除 ID(%1)";
    QTest::newRow("sales") << 1 << false << "销售物料清单新增 ID(%1)" << "销售物料清单删除 ID(%1)";
    QTest::newRow("stock") << 2 << false << "库存物料清单条目（BaseStockItems）增加，ID为%1" << "库存物料清单条目（BaseStockItems）删去，ID为%1";
}

// Would break on a statement one engine refuses, a record written (or audited) against its
// family's rule, the list reading a column the record never writes, or the wrong audit wording.
void tst_uTBaseTradeItems::familyRules()
{
    QFETCH(int, family);
    QFETCH(bool, writesUnmodified);
    QFETCH(QString, inserted);
    QFETCH(QString, deleted);
    auto item = db->engine()->NewObject<TBaseItem>();
    item->Clear();
    item->SetItemCode(QStringLiteral("0001"));
    item->SetShortName(QStringLiteral("鸡胸肉"));
    item->Insert();
    db->exec(QStringLiteral("UPDATE BaseItems SET cOperateDate = '2001-02-03'"));

    std::unique_ptr<TTradeItemRecord> record;
    std::unique_ptr<TTradeItemManager> manager;
    switch (family) {
    case 0:
        record = NewConnectedObject<TBasePurchaseItem>(db->connection());
        manager = NewConnectedObject<TBasePurchaseItemManager>(db->connection());
        break;
    case 1:
        record = NewConnectedObject<TBaseMarketingItem>(db->connection());
        manager = NewConnectedObject<TBaseMarketingItemManager>(db->connection());
        break;
    default:
        record = NewConnectedObject<TBaseStockItem>(db->connection());
        manager = NewConnectedObject<TBaseStockItemManager>(db->connection());
        break;
    }
    const QString table = record->Def().Table();
    // Straight from the maker, nothing changed.
    QVERIFY(record->Insert());
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM %1").arg(table)), writesUnmodified ? 1 : 0);
    if (!writesUnmodified) {
        QCOMPARE(AuditLines(*db, inserted.arg(-1)), 0);
        record->SetModified(true);
        QVERIFY(record->Insert());
    }
    const int id = record->ID();
    QVERIFY(id > 0);
    QCOMPARE(AuditLines(*db, inserted.arg(id)), 1);
    db->exec(QStringLiteral("UPDATE %1 SET cGoodsID = %2").arg(table).arg(item->ID()));

    QCOMPARE(manager->Items()->Open(), 0);
    TClientDataSet *list = manager->Items()->DataSet();
    QCOMPARE(list->RecordCount(), 1);
    QCOMPARE(list->FieldByName(QStringLiteral("cGoodsCode")).AsString(), QStringLiteral("0001"));
    // The row's own operate date, not the item's.
    const QString dateColumn = family == 2 ? QStringLiteral("cOperateDateTime") : QStringLiteral("cOperateDate");
    QCOMPARE(list->FieldByName(dateColumn).AsDateTime().date(), QDate::currentDate());

    QVERIFY(record->Delete());
    QCOMPARE(AuditLines(*db, deleted.arg(id)), 1);
    QCOMPARE(manager->Items()->Open(), 0);
    QCOMPARE(manager->Items()->DataSet()->RecordCount(), 0);
}

// Would break on a statement one engine refuses, an unmodified insert, or a deleted code not
// freed.
void tst_uTBaseTradeItems::subjectCatalogue()
{
    auto subject = db->engine()->NewObject<TBaseSubjectCategary>();
    subject->SetCode(QStringLiteral("1001"));
    subject->SetName(QStringLiteral("库存现金"));
    subject->SetRedAccepted(true);
    QVERIFY(subject->Insert());
    auto loaded = db->engine()->NewObject<TBaseSubjectCategary>();
    loaded->SetID(subject->ID());
    QVERIFY(loaded->Load());
    QVERIFY(loaded->cRedAccepted());
    QCOMPARE(loaded->cParentID(), -1);
    QVERIFY(loaded->Delete());
    QCOMPARE(loaded->cCode(), QStringLiteral("0011001"));
    auto manager = db->engine()->NewObject<TBaseSubjectCategaryManager>();
    QCOMPARE(manager->Subjects()->Open(), 0);
    QCOMPARE(manager->Subjects()->DataSet()->RecordCount(), 0);
}

QTEST_GUILESS_MAIN(tst_uTBaseTradeItems)
#include "tst_uTBaseTradeItems.moc"
