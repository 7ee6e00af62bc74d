// Items: the round trip with every child record on both engines, duplicate articles and codes,
// deleted codes, code proposals, look-up by code, one transaction per save, 25 assembly lines,
// and the filing counts of the classification tree.
#include "OrgFixture.h"
#include "uTBaseItem.h"

#include <QTest>

using namespace OrgFixture;

namespace {
std::unique_ptr<TBaseItem> newItem(TTestDatabase &db, const QString &code, const QString &shortName,
                                   const QString &spec = QString())
{
    auto item = db.engine()->NewObject<TBaseItem>();
    item->Clear();
    item->SetItemCode(code);
    item->SetShortName(shortName);
    item->SetGoodsName(shortName);
    item->SetSpec(spec);
    return item;
}

int addItem(TTestDatabase &db, const QString &code, const QString &shortName, const QString &spec = QString())
{
    auto item = newItem(db, code, shortName, spec);
    item->Insert();
    return item->ID();
}
} // namespace

class tst_uTBaseItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { db = std::make_unique<TTestDatabase>(); }
    void cleanup() { db.reset(); }
    void roundTrip();
    void duplicates_data();
    void duplicates();
    void newCode_data();
    void newCode();
    void findByCode();
    void failedChildUndoesSave_data();
    void failedChildUndoesSave();
    void manyAssemblyLines();
    void deleteWritesNoPendingLine();
    void treeCountsFollowNodes();

private:
    std::unique_ptr<TTestDatabase> db;
};

// Would break on a statement one engine refuses, a child record not written or read back, an
// empty life row written for an item without one, or a missing key loaded as a found item.
void tst_uTBaseItem::roundTrip()
{
    const int part = addItem(*db, QStringLiteral("0001"), QStringLiteral("托盘"));
    const int component = addItem(*db, QStringLiteral("0002"), QStringLiteral("螺丝"));
    auto plain = newItem(*db, QStringLiteral("0003"), QStringLiteral("盐"));
    plain->Insert();
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM BaseProductLife")), 0);

    auto item = newItem(*db, QStringLiteral("0004"), QStringLiteral("鸡胸肉"), QStringLiteral("500g"));
    item->SetUnit(QStringLiteral("千克"));
    item->SetPackWeight(0.5);
    item->SetAssemblyAndDisassembly(true);
    item->Life()->SetUserfulMonth(QStringLiteral("6"));
    item->Life()->SetStartDay(QDate(2026, 1, 2));
    item->Parts()[item->AddPart()]->SetPartID(part);
    auto &line = item->AssemblyLines()[item->AddAssemblyLine()];
    line->SetAADPartID(component);
    line->SetAADQry(4);
    QVERIFY(item->Insert());

    auto loaded = db->engine()->NewObject<TBaseItem>();
    loaded->SetID(item->ID());
    QVERIFY(loaded->Load());
    QCOMPARE(loaded->cUnit(), QStringLiteral("千克"));
    QCOMPARE(loaded->cPackWeight(), 0.5);
    QVERIFY(loaded->cAssemblyAndDisassembly());
    QCOMPARE(db->scalar(QStringLiteral("SELECT cAssemblyAndDisassembly FROM BaseItems WHERE cID = %1").arg(item->ID())).toInt(), 1);
    QCOMPARE(loaded->Life()->cUserfulMonth(), QStringLiteral("6"));
    QCOMPARE(loaded->Life()->cStartDay(), QDate(2026, 1, 2));
    QVERIFY(!loaded->Life()->cEndDay().isValid());
    loaded->LoadParts();
    QCOMPARE(loaded->Parts().size(), size_t(1));
    QCOMPARE(loaded->Parts()[0]->cPartCode(), QStringLiteral("0001"));
    loaded->LoadAssemblyLines();
    QCOMPARE(loaded->AssemblyLines().size(), size_t(1));
    QCOMPARE(loaded->AssemblyLines()[0]->cAADPartCode(), QStringLiteral("0002"));
    QCOMPARE(loaded->AssemblyLines()[0]->cAADQry(), 4);

    // A part line's update writes today's date.
    db->exec(QStringLiteral("UPDATE BaseProductPart SET cOperateDate = '2001-01-01'"));
    loaded->Parts()[0]->SetMemo(QStringLiteral("备用"));
    loaded->SetRemark(QStringLiteral("冷藏"));
    QVERIFY(loaded->Update());
    QCOMPARE(db->scalar(QStringLiteral("SELECT cOperateDate FROM BaseProductPart")).toDate(), QDate::currentDate());

    auto manager = db->engine()->NewObject<TBaseItemManager>();
    QCOMPARE(manager->Items()->Open(), 0);
    QCOMPARE(manager->Items()->DataSet()->RecordCount(), 4);

    QVERIFY(loaded->Delete());
    QCOMPARE(loaded->cItemCode(), QStringLiteral("0010004"));
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM BaseProductPart WHERE cDeleteFlag = 0")), 0);
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM BaseProductLife WHERE cDeleteFlag = 0")), 0);
    QCOMPARE(manager->Items()->Open(), 0);
    QCOMPARE(manager->Items()->DataSet()->RecordCount(), 3);
    // The code is free again.
    QCOMPARE(addItem(*db, QStringLiteral("0004"), QStringLiteral("鸡腿肉")) > 0, true);

    auto missing = db->engine()->NewObject<TBaseItem>();
    missing->SetID(item->ID() + 100);
    QVERIFY(!missing->Load());
    QVERIFY(!missing->Stored());
}

void tst_uTBaseItem::duplicates_data()
{
    QTest::addColumn<QString>("goods");
    QTest::addColumn<QString>("shortName");
    QTest::addColumn<QString>("spec");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("twinDeleted");
    QTest::addColumn<QString>("refusal");
    // The twin: goods name "鸡胸肉", short name "鸡胸", model "", spec "500g", code "0001".
    QTest::newRow("same goods name") << "鸡胸肉" << "别名" << "500g" << "0002" << false << "商品已经存在！";
    QTest::newRow("same short name, other case and blanks") << "别的" << " 鸡胸 " << "500G" << "0002" << false << "商品已经存在！";
    QTest::newRow("another spec") << "鸡胸肉" << "鸡胸" << "1kg" << "0002" << false << "";
    QTest::newRow("deleted twin") << "鸡胸肉" << "鸡胸" << "500g" << "0002" << true << "";
    QTest::newRow("code taken") << "牛肉" << "牛肉" << "" << "0001" << false << "编码重复，请重新输入编码。";
}

// Would break when an article or a code is entered twice, or a deleted item still counts.
void tst_uTBaseItem::duplicates()
{
    QFETCH(QString, goods);
    QFETCH(QString, shortName);
    QFETCH(QString, spec);
    QFETCH(QString, code);
    QFETCH(bool, twinDeleted);
    QFETCH(QString, refusal);
    auto twin = newItem(*db, QStringLiteral("0001"), QStringLiteral("鸡胸"), QStringLiteral("500g"));
    twin->SetGoodsName(QStringLiteral("鸡胸肉"));
    twin->Insert();
    if (twinDeleted)
        twin->Delete();
    auto item = newItem(*db, code, shortName, spec);
    item->SetGoodsName(goods);
    QString error;
    try {
        item->Insert();
    } catch (const EDataError &e) {
        error = e.Message();
    }
    QCOMPARE(error, refusal);
    QCOMPARE(item->Stored(), refusal.isEmpty());
}

void tst_uTBaseItem::newCode_data()
{
    QTest::addColumn<int>("live");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QString>("expected");
    QTest::newRow("41 live") << 41 << "" << "0042";
    QTest::newRow("41 live, 0042 taken") << 41 << "0042" << "0043";
}

void tst_uTBaseItem::newCode()
{
    QFETCH(int, live);
    QFETCH(QString, taken);
    QFETCH(QString, expected);
    for (int i = 1; i <= live; ++i)
        db->exec(QStringLiteral("INSERT INTO BaseItems (cItemCode, cShortName) VALUES ('%1', 'x%1')")
                     .arg(i == live && !taken.isEmpty() ? taken : QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'))));
    QCOMPARE(db->engine()->NewObject<TBaseItemManager>()->GetNewCode(), expected);
}

// Would break when an empty code finds an item, or a deleted item's code finds nothing.
void tst_uTBaseItem::findByCode()
{
    auto manager = db->engine()->NewObject<TBaseItemManager>();
    const int gone = addItem(*db, QStringLiteral("0001"), QStringLiteral("旧"));
    auto item = manager->FindByID(gone);
    item->Delete();
    const int live = addItem(*db, QStringLiteral("0001"), QStringLiteral("新"));
    QVERIFY(!manager->FindByCode(QString()));
    QVERIFY(!manager->FindByCode(QStringLiteral("  ")));
    QCOMPARE(manager->FindByCode(QStringLiteral(" 0001 "))->ID(), live);
    QCOMPARE(manager->FindByCode(QStringLiteral("0010001"))->ID(), gone);
    QVERIFY(!manager->FindByCode(QStringLiteral("9999")));
    QVERIFY(manager->IsCodeUsed(QStringLiteral("0001"), -1));
    QVERIFY(!manager->IsCodeUsed(QStringLiteral("0001"), live));
}

void tst_uTBaseItem::failedChildUndoesSave_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("part line") << "BaseProductPart";
    QTest::newRow("life") << "BaseProductLife";
    QTest::newRow("assembly line") << "AssemblyAndDisassembly";
}

// Would break when a child's failure is swallowed (the save reports success), leaves the item
// row behind, or keeps the keys the rolled back inserts gave out (a retry then writes nothing).
void tst_uTBaseItem::failedChildUndoesSave()
{
    QFETCH(QString, table);
    const int other = addItem(*db, QStringLiteral("0001"), QStringLiteral("配件"));
    Refuse(*db, table, QStringLiteral("INSERT"), QStringLiteral("1 = 1"));
    auto item = newItem(*db, QStringLiteral("0002"), QStringLiteral("主件"));
    item->Life()->SetMemo(QStringLiteral("保修一年"));
    item->Parts()[item->AddPart()]->SetPartID(other);
    item->AssemblyLines()[item->AddAssemblyLine()]->SetAADPartID(other);
    QVERIFY_THROWS_EXCEPTION(EDataError, item->Insert());
    QVERIFY(!item->Stored());
    QVERIFY(!item->Parts()[0]->Stored());
    QVERIFY(!item->Life()->Stored());
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM BaseItems")), 1);
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM BaseProductPart")), 0);
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM BaseProductLife")), 0);

    db->exec(db->isPostgres() ? QStringLiteral("DROP TRIGGER refuse_%1_insert ON %2").arg(table.toLower(), table)
                              : QStringLiteral("DROP TRIGGER refuse_%1_insert").arg(table.toLower()));
    QVERIFY(item->Insert());
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM BaseProductPart")), 1);
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM AssemblyAndDisassembly")), 1);
}

// Would break when lines past the first screenful are lost, or edits land on the wrong line.
void tst_uTBaseItem::manyAssemblyLines()
{
    const int component = addItem(*db, QStringLiteral("0001"), QStringLiteral("部件"));
    auto item = newItem(*db, QStringLiteral("0002"), QStringLiteral("组件"));
    for (int i = 1; i <= 25; ++i) {
        auto &line = item->AssemblyLines()[item->AddAssemblyLine()];
        line->SetAADPartID(component);
        line->SetAADQry(i);
    }
    item->Insert();
    auto loaded = db->engine()->NewObject<TBaseItemManager>()->FindByID(item->ID());
    loaded->LoadAssemblyLines();
    QCOMPARE(loaded->AssemblyLines().size(), size_t(25));
    loaded->AssemblyLines()[19]->SetAADQry(200);
    loaded->AssemblyLines()[24]->SetDeleteFlag(true);
    loaded->Update();
    QCOMPARE(loaded->AssemblyLines().size(), size_t(24));
    loaded->LoadAssemblyLines();
    QCOMPARE(loaded->AssemblyLines().size(), size_t(24));
    for (int i = 0; i < 24; ++i)
        QCOMPARE(loaded->AssemblyLines()[i]->cAADQry(), i == 19 ? 200 : i + 1);
}

// Would break when deleting an item writes the lines still pending in its editor.
void tst_uTBaseItem::deleteWritesNoPendingLine()
{
    const int component = addItem(*db, QStringLiteral("0001"), QStringLiteral("部件"));
    auto item = newItem(*db, QStringLiteral("0002"), QStringLiteral("组件"));
    item->Insert();
    item->AssemblyLines()[item->AddAssemblyLine()]->SetAADPartID(component);
    item->Delete();
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM AssemblyAndDisassembly")), 0);
}

// Would break when a count drifts from the item nodes: after filing, a move, deleting one node
// and a whole category, a delete of key 0, and a failed filing.
void tst_uTBaseItem::treeCountsFollowNodes()
{
    const int a = addItem(*db, QStringLiteral("0001"), QStringLiteral("甲"));
    const int b = addItem(*db, QStringLiteral("0002"), QStringLiteral("乙"));
    const int c = addItem(*db, QStringLiteral("0003"), QStringLiteral("丙"));
    TItemTreeRows rows(db->connection());
    const int meat = rows.InsertRow(0, QStringLiteral("肉类"), -1, inkCategory);
    const int poultry = rows.InsertRow(meat, QStringLiteral("禽类"), -1, inkCategory);
    const int other = rows.InsertRow(0, QStringLiteral("其他"), -1, inkCategory);
    rows.InsertRow(meat, QStringLiteral("甲"), a, inkItem);
    rows.InsertRow(meat, QStringLiteral("乙"), b, inkItem);
    rows.InsertRow(poultry, QStringLiteral("丙"), c, inkItem);
    const int aAgain = rows.InsertRow(other, QStringLiteral("甲"), a, inkItem);
    const auto count = [&](int id) {
        return Count(*db, QStringLiteral("SELECT cAscriptionCount FROM BaseItems WHERE cID = %1").arg(id));
    };
    QCOMPARE(count(a), 2);
    // The other tree's rows stay out of it.
    TBaseInfoTreeRows(db->connection(), ittOrganization).InsertRow(0, QStringLiteral("部门"), a, inkItem);
    QVERIFY(rows.SetRowParent(poultry, other));
    QVERIFY(rows.DeleteWithChildren(aAgain));
    QCOMPARE(count(a), 1);
    QVERIFY(rows.SetRowParent(poultry, meat));
    QVERIFY(rows.DeleteWithChildren(meat));
    QCOMPARE(count(a), 0);
    QCOMPARE(count(b), 0);
    QCOMPARE(count(c), 0);
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM BaseInfoTree WHERE cTypeID = 1")), 1);
    QVERIFY(!rows.DeleteWithChildren(0));
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM BaseInfoTree WHERE cTypeID = 1")), 1);
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM BaseInfoTree WHERE cTypeID = 5")), 1);
    // A count at 0 is not lowered below it.
    const int stray = rows.InsertRow(other, QStringLiteral("乙"), b, inkItem);
    db->exec(QStringLiteral("UPDATE BaseItems SET cAscriptionCount = 0"));
    QVERIFY(rows.DeleteWithChildren(stray));
    QCOMPARE(count(b), 0);
    // Filing an item that is gone leaves no node.
    QVERIFY_THROWS_EXCEPTION(EDataError, rows.InsertRow(other, QStringLiteral("无"), c + 100, inkItem));
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM BaseInfoTree WHERE cTypeID = 1")), 1);
    // A failing node insert leaves the count as it was.
    Refuse(*db, QStringLiteral("BaseInfoTree"), QStringLiteral("INSERT"), QStringLiteral("1 = 1"));
    QVERIFY_THROWS_EXCEPTION(EDataError, rows.InsertRow(other, QStringLiteral("甲"), a, inkItem));
    QCOMPARE(count(a), 0);
}

QTEST_GUILESS_MAIN(tst_uTBaseItem)
#include "tst_uTBaseItem.moc"
