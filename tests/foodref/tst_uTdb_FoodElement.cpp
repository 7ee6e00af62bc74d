// The food nutrient record of the table family: its description agrees with the schema, and a
// food is found by its code, on SQLite and on PostgreSQL.
#include "TestSupport.h"
#include "uTdb_FoodElement.h"

#include <QTest>

class tst_uTdb_FoodElement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void descriptionMatchesSchema();
    void loadByFoodCode();

private:
    std::unique_ptr<TTestDatabase> db;
};

void tst_uTdb_FoodElement::initTestCase()
{
    qInfo("database engine: %s", qPrintable(TTestDatabase::engineName()));
    db = std::make_unique<TTestDatabase>();
}

void tst_uTdb_FoodElement::descriptionMatchesSchema()
{
    const QStringList differences = uTdb_FoodElement::Table().DifferencesFrom(db->connection());
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QStringLiteral("; "))));
}

void tst_uTdb_FoodElement::loadByFoodCode()
{
    db->exec(QStringLiteral("INSERT INTO TFoodElement (cFoodCode, cFD_name, cEdible, cEncal, cPro, cI, cRemark, cProSource) "
                            "VALUES ('011101', '小麦''s 粉 ', 100, 349, 11.2, 0.5, NULL, 1)"));
    auto food = db->engine()->NewObject<Tdb_FoodElement>();
    food->Clear();
    food->SetFoodCode(QStringLiteral("011101"));
    food->LoadByFoodCode();
    QVERIFY(food->ID() > 0);
    QCOMPARE(food->cFD_name(), QStringLiteral("小麦's 粉"));
    QCOMPARE(food->cEncal(), 349.0);
    QCOMPARE(food->cPro(), 11.2);
    QCOMPARE(food->cI(), 0.5);
    QCOMPARE(food->cRemark(), QString()); // NULL reads as an empty text
    QCOMPARE(food->cProSource(), 1);

    food->SetFoodCode(QStringLiteral("999999"));
    food->LoadByFoodCode();
    QCOMPARE(food->ID(), -1);
    QCOMPARE(food->cFD_name(), QStringLiteral("小麦's 粉")); // other fields keep their values
}

QTEST_GUILESS_MAIN(tst_uTdb_FoodElement)
#include "tst_uTdb_FoodElement.moc"
