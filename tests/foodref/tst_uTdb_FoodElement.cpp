// The food reference records: their descriptions agree with the schema, and a food is found by
// its code, on SQLite and on PostgreSQL.
#include "TestSupport.h"
#include "uTAminoElement.h"
#include "uTDRIs.h"
#include "uTFatElement.h"
#include "uTRecipe.h"
#include "uTdb_FoodElement.h"

#include <QTest>

Q_DECLARE_METATYPE(const TTdbTableDef *)

class tst_uTdb_FoodElement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void descriptionsMatchSchema_data();
    void descriptionsMatchSchema();
    void loadByFoodCode();

private:
    std::unique_ptr<TTestDatabase> db;
};

void tst_uTdb_FoodElement::initTestCase()
{
    qInfo("database engine: %s", qPrintable(TTestDatabase::engineName()));
    db = std::make_unique<TTestDatabase>();
}

void tst_uTdb_FoodElement::descriptionsMatchSchema_data()
{
    QTest::addColumn<const TTdbTableDef *>("def");
    for (const TTdbTableDef *def : {&uTdb_FoodElement::Table(), &uTAminoElement::Table(), &uTFatElement::Table(),
                                    &uTDRIs::Table(), &uTRecipe::RecipeTable(), &uTRecipe::ItemTable()})
        QTest::newRow(qPrintable(def->Table())) << def;
}

void tst_uTdb_FoodElement::descriptionsMatchSchema()
{
    QFETCH(const TTdbTableDef *, def);
    const QStringList differences = def->DifferencesFrom(db->connection());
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
