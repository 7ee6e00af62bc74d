// Depots: the round trip with keepers and places on both engines, the company's-own flag, names
// and codes unique among live depots, one transaction per save, freed place codes and the lists.
#include "OrgFixture.h"
#include "uTBaseDepot.h"

#include <QTest>

using namespace OrgFixture;

namespace {
std::unique_ptr<TBaseDepot> newDepot(TTestDatabase &db, const QString &code, const QString &shortName)
{
    auto depot = db.engine()->NewObject<TBaseDepot>();
    depot->SetCode(code);
    depot->SetShortName(shortName);
    depot->SetName(shortName);
    return depot;
}

void addKeeper(TBaseDepot &depot, int employee, const QString &duty)
{
    auto k = depot.NewKeeper();
    k->SetEmployeeID(employee);
    k->SetDuty(duty);
    k->SetJobState(QStringLiteral("在职"));
    depot.Keepers().push_back(std::move(k));
}

void addPlace(TBaseDepot &depot, const QString &code, const QString &name)
{
    auto p = depot.NewPart();
    p->SetCode(code);
    p->SetShortName(name);
    p->SetName(name);
    p->SetCapacity(12.5);
    depot.Parts().push_back(std::move(p));
}
} // namespace

class tst_uTBaseDepot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { db = std::make_unique<TTestDatabase>(); }
    void cleanup() { db.reset(); }
    void roundTrip();
    void bareDepotTouchesNoOtherTable();
    void unique_data();
    void unique();
    void failedChildUndoesSave_data();
    void failedChildUndoesSave();
    void deletedPlaceFreesItsCode();

private:
    std::unique_ptr<TTestDatabase> db;
};

// Would break on a statement one engine refuses, keepers that never load, the company's-own
// flag not stored, unstamped keepers, an empty list read as an error, or a missing key found.
void tst_uTBaseDepot::roundTrip()
{
    auto manager = db->engine()->NewObject<TBaseDepotManager>();
    QCOMPARE(manager->Depots()->Open(), 0);
    QCOMPARE(manager->Depots()->DataSet()->RecordCount(), 0);
    QCOMPARE(manager->GetNewCode(), QStringLiteral("0001"));

    const int keeper = AddEmployee(*db, QStringLiteral("0007"), QStringLiteral("李库管"), -1);
    auto depot = newDepot(*db, QStringLiteral("0001"), QStringLiteral("主仓库"));
    depot->SetIsLocal(true);
    depot->SetArea(120.5);
    addKeeper(*depot, keeper, QStringLiteral("库管员"));
    addPlace(*depot, QStringLiteral("01"), QStringLiteral("冷藏区"));
    addPlace(*depot, QStringLiteral("02"), QStringLiteral("干货区"));
    QVERIFY(depot->Insert());

    auto loaded = manager->NewDepot();
    loaded->SetID(depot->ID());
    QVERIFY(loaded->Load());
    QVERIFY(loaded->cIsLocal());
    QCOMPARE(loaded->cArea(), 120.5);
    loaded->LoadKeepers();
    loaded->LoadParts();
    QCOMPARE(loaded->Keepers().size(), size_t(1));
    QCOMPARE(loaded->Keepers()[0]->cKeeperName(), QStringLiteral("李库管"));
    QVERIFY(loaded->Keepers()[0]->cCreateDatetime().isValid());
    QCOMPARE(loaded->Parts().size(), size_t(2));
    QCOMPARE(loaded->Parts()[1]->cCapacity(), 12.5);

    QCOMPARE(manager->Depots()->Open(), 0);
    QCOMPARE(manager->Depots()->DataSet()->FieldByName(QStringLiteral("cIsLocalShow")).AsString(), QStringLiteral("是"));
    QCOMPARE(manager->Places()->Open(), 0);
    QCOMPARE(manager->Places()->DataSet()->RecordCount(), 2);

    loaded->SetIsLocal(false);
    loaded->Keepers()[0]->SetDeleteFlag(true);
    QVERIFY(loaded->Update());
    loaded->LoadKeepers();
    QVERIFY(loaded->Keepers().empty());
    loaded->Load();
    QVERIFY(!loaded->cIsLocal());

    loaded->LoadParts();
    QVERIFY(loaded->Delete());
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM BaseDepotPart WHERE cDeleteFlag = 0")), 0);
    QCOMPARE(manager->Depots()->Open(), 0);
    QCOMPARE(manager->Depots()->DataSet()->RecordCount(), 0);

    auto missing = manager->NewDepot();
    missing->SetID(depot->ID() + 100);
    QVERIFY(!missing->Load());
    QVERIFY(!missing->Stored());
}

// Would break when a depot without keepers or places writes (or reads) their tables.
void tst_uTBaseDepot::bareDepotTouchesNoOtherTable()
{
    Refuse(*db, QStringLiteral("BaseDepotKeeper"), QStringLiteral("INSERT"), QStringLiteral("1 = 1"));
    Refuse(*db, QStringLiteral("BaseDepotPart"), QStringLiteral("INSERT"), QStringLiteral("1 = 1"));
    Refuse(*db, QStringLiteral("BaseDepotKeeper"), QStringLiteral("UPDATE"), QStringLiteral("1 = 1"));
    Refuse(*db, QStringLiteral("BaseDepotPart"), QStringLiteral("UPDATE"), QStringLiteral("1 = 1"));
    auto depot = newDepot(*db, QStringLiteral("0001"), QStringLiteral("空仓"));
    QVERIFY(depot->Insert());
    depot->SetTel(QStringLiteral("123"));
    QVERIFY(depot->Update());
    QVERIFY(depot->Delete());
}

void tst_uTBaseDepot::unique_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shortName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("otherDeleted");
    QTest::addColumn<QString>("refusal");
    // The other depot: code "0001", short name "主仓库", name "一号仓库".
    QTest::newRow("code taken") << "0001" << "副仓" << "二号仓库" << false << "编码重复，请重新输入编码。";
    QTest::newRow("short name as the other's name") << "0002" << "一号仓库 " << "二号仓库" << false << "该仓库名称或者简称已经存在！";
    QTest::newRow("name as the other's short name") << "0002" << "副仓" << "主仓库" << false << "该仓库名称或者简称已经存在！";
    QTest::newRow("empty full names") << "0002" << "副仓" << "" << false << "";
    QTest::newRow("deleted other") << "0001" << "主仓库" << "一号仓库" << true << "";
}

// Would break when a live code or name is taken twice, empty names count as equal, or a deleted
// depot still counts.
void tst_uTBaseDepot::unique()
{
    QFETCH(QString, code);
    QFETCH(QString, shortName);
    QFETCH(QString, name);
    QFETCH(bool, otherDeleted);
    QFETCH(QString, refusal);
    auto other = newDepot(*db, QStringLiteral("0001"), QStringLiteral("主仓库"));
    other->SetName(QStringLiteral("一号仓库"));
    if (refusal.isEmpty() && !otherDeleted)
        other->SetName(QString());
    other->Insert();
    if (otherDeleted)
        other->Delete();
    auto depot = newDepot(*db, code, shortName);
    depot->SetName(name);
    QString error;
    try {
        depot->Insert();
    } catch (const EDataError &e) {
        error = e.Message();
    }
    QCOMPARE(error, refusal);
    QCOMPARE(depot->Stored(), refusal.isEmpty());
}

void tst_uTBaseDepot::failedChildUndoesSave_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("condition");
    QTest::newRow("second keeper") << "BaseDepotKeeper" << "NEW.cDuty = 'second'";
    QTest::newRow("place") << "BaseDepotPart" << "1 = 1";
}

// Would break when a failing keeper or place leaves the depot half saved, or the keys the rolled
// back inserts gave out are kept (a retry then writes nothing and reports success).
void tst_uTBaseDepot::failedChildUndoesSave()
{
    QFETCH(QString, table);
    QFETCH(QString, condition);
    const int employee = AddEmployee(*db, QStringLiteral("0007"), QStringLiteral("李库管"), -1);
    Refuse(*db, table, QStringLiteral("INSERT"), condition);
    auto depot = newDepot(*db, QStringLiteral("0001"), QStringLiteral("主仓库"));
    addKeeper(*depot, employee, QStringLiteral("first"));
    addKeeper(*depot, employee, QStringLiteral("second"));
    addPlace(*depot, QStringLiteral("01"), QStringLiteral("冷藏区"));
    QVERIFY_THROWS_EXCEPTION(EDataError, depot->Insert());
    QVERIFY(!depot->Stored());
    QVERIFY(!depot->Keepers()[0]->Stored());
    for (const QString &t : {QStringLiteral("BaseDepot"), QStringLiteral("BaseDepotKeeper"), QStringLiteral("BaseDepotPart")})
        QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM %1").arg(t)), 0);
    db->exec(db->isPostgres() ? QStringLiteral("DROP TRIGGER refuse_%1_insert ON %2").arg(table.toLower(), table)
                              : QStringLiteral("DROP TRIGGER refuse_%1_insert").arg(table.toLower()));
    QVERIFY(depot->Insert());
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM BaseDepotKeeper")), 2);
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM BaseDepotPart")), 1);
}

// Would break when a removed place keeps its code (the unique index then refuses it again).
void tst_uTBaseDepot::deletedPlaceFreesItsCode()
{
    auto depot = newDepot(*db, QStringLiteral("0001"), QStringLiteral("主仓库"));
    addPlace(*depot, QStringLiteral("01"), QStringLiteral("冷藏区"));
    depot->Insert();
    depot->Parts()[0]->SetDeleteFlag(true);
    addPlace(*depot, QStringLiteral("01"), QStringLiteral("新冷藏区"));
    QVERIFY(depot->Update());
    QCOMPARE(db->scalar(QStringLiteral("SELECT cCode FROM BaseDepotPart WHERE cDeleteFlag = 1")).toString(), QStringLiteral("00101"));
    QCOMPARE(db->scalar(QStringLiteral("SELECT cName FROM BaseDepotPart WHERE cDeleteFlag = 0")).toString(), QStringLiteral("新冷藏区"));
}

QTEST_GUILESS_MAIN(tst_uTBaseDepot)
#include "tst_uTBaseDepot.moc"
