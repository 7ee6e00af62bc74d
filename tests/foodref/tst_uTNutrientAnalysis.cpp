// The shared nutrient analysis: two-decimal rounding after every step, meals, energy shares.
#include "uTNutrientAnalysis.h"

#include <QTest>

class tst_uTNutrientAnalysis : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTo2_data();
    void roundTo2();
    void dayOfFoods();
    void removeUndoesAdd();
    void emptyDayHasNoShares();
    void portionsOfRecipes();
    void startsFromStoredTotals();
};

void tst_uTNutrientAnalysis::roundTo2_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("expected");
    QTest::newRow("half cent up") << 1.005 << 1.01;
    QTest::newRow("half cent up 2") << 2.675 << 2.68;
    QTest::newRow("below half") << 1.0049 << 1.00;
    QTest::newRow("whole") << 7.0 << 7.0;
    QTest::newRow("MJ of 2000 kcal") << 2000 * 0.004183 << 8.37;
    QTest::newRow("zero") << 0.0 << 0.0;
}

void tst_uTNutrientAnalysis::roundTo2()
{
    QFETCH(double, x);
    QFETCH(double, expected);
    QCOMPARE(RoundTo2(x), expected);
}

// Rice 150 g at breakfast and pork 80 g at lunch, by hand:
// rice per 100 g: 116 kcal, 2.6 g protein, 0.3 g fat, 25.9 g CHO -> 174, 3.9, 0.45, 38.85
// pork per 100 g: 395 kcal, 13.2 g protein, 37.0 g fat, 2.4 g CHO -> 316, 10.56, 29.6, 1.92
// day: 490 kcal, 14.46 g protein, 30.05 g fat, 40.77 g CHO
// shares: protein 14.46*4/490 = 11.80 %, fat 30.05*9/490 = 55.19 %, CHO 40.77*4/490 = 33.28 %
// breakfast 174/490 = 35.51 %, lunch 316/490 = 64.49 %; MJ 490*0.004183 = 2.05
void tst_uTNutrientAnalysis::dayOfFoods()
{
    TNutrientAnalysis a;
    const QHash<QString, double> rice = {{QStringLiteral("cEncal"), 116}, {QStringLiteral("cPro"), 2.6},
                                         {QStringLiteral("cFat"), 0.3}, {QStringLiteral("cCHO"), 25.9}};
    const QHash<QString, double> pork = {{QStringLiteral("cEncal"), 395}, {QStringLiteral("cPro"), 13.2},
                                         {QStringLiteral("cFat"), 37.0}, {QStringLiteral("cCHO"), 2.4}};
    a.AddFood(QStringLiteral("早餐"), rice, 150, 0);
    a.AddFood(QStringLiteral("午餐"), pork, 80, 1);
    a.AddFood(QStringLiteral("夜宵"), rice, 0, 0); // another meal name counts in the day only
    QCOMPARE(a.Total(QStringLiteral("cEncal")), 490.0);
    QCOMPARE(a.Total(QStringLiteral("cPro")), 14.46);
    QCOMPARE(a.Total(QStringLiteral("cFat")), 30.05);
    QCOMPARE(a.Total(QStringLiteral("cCHO")), 40.77);
    QCOMPARE(*a.ProteinEnergyShare(), 11.80);
    QCOMPARE(*a.FatEnergyShare(), 55.19);
    QCOMPARE(*a.CarbohydrateEnergyShare(), 33.28);
    QCOMPARE(*a.MealEnergyShare(TMeal::Breakfast), 35.51);
    QCOMPARE(*a.MealEnergyShare(TMeal::Lunch), 64.49);
    QCOMPARE(*a.MealEnergyShare(TMeal::Dinner), 0.0);
    QCOMPARE(a.EnergyMJ(), 2.05);
    QCOMPARE(a.ProteinBySource(1), 10.56);
    QCOMPARE(*a.ProteinSourceShare(0), 26.97); // 3.9 / 14.46
    QCOMPARE(TNutrientAnalysis::MealShareColumn(TMeal::Snack), QStringLiteral("cJc_encal"));
}

void tst_uTNutrientAnalysis::removeUndoesAdd()
{
    TNutrientAnalysis a;
    const QHash<QString, double> egg = {{QStringLiteral("cEncal"), 144}, {QStringLiteral("cPro"), 13.3}};
    a.AddFood(QStringLiteral("早餐"), egg, 60);
    a.AddFood(QStringLiteral("晚餐"), egg, 33.3);
    a.RemoveFood(QStringLiteral("早餐"), egg, 60);
    QCOMPARE(a.Total(QStringLiteral("cEncal")), 47.95); // 144 * 0.333 = 47.952
    QCOMPARE(a.MealValue(TMeal::Breakfast, QStringLiteral("cEncal")), 0.0);
    QCOMPARE(a.MealValue(TMeal::Dinner, QStringLiteral("cPro")), 4.43);
}

void tst_uTNutrientAnalysis::emptyDayHasNoShares()
{
    TNutrientAnalysis a;
    QVERIFY(!a.ProteinEnergyShare());
    QVERIFY(!a.MealEnergyShare(TMeal::Lunch));
    QVERIFY(!a.MealShare(TMeal::Lunch, QStringLiteral("cFat")));
    a.AddFood(QStringLiteral("午餐"), {{QStringLiteral("cPro"), 5}}, 100);
    QVERIFY(!a.FatEnergyShare()); // protein but no energy: still no share, no division by zero
    QCOMPARE(*a.MealShare(TMeal::Lunch, QStringLiteral("cPro")), 100.0);
}

void tst_uTNutrientAnalysis::portionsOfRecipes()
{
    TNutrientAnalysis a;
    a.AddPortions(QStringLiteral("晚餐"), {{QStringLiteral("cEncal"), 250.5}, {QStringLiteral("cVC"), 12.333}}, 2);
    QCOMPARE(a.Total(QStringLiteral("cEncal")), 501.0);
    QCOMPARE(a.Total(QStringLiteral("cVC")), 24.67);
    QCOMPARE(a.MealValue(TMeal::Dinner, QStringLiteral("cEncal")), 501.0);
}

// An editor opens on the stored totals and shares; the next line adds to the stored sums and
// the shares follow the new sums from then on.
void tst_uTNutrientAnalysis::startsFromStoredTotals()
{
    TNutrientAnalysis a;
    a.SetTotal(QStringLiteral("cEncal"), 400);
    a.SetTotal(QStringLiteral("cPro"), 20);
    a.SetStoredShare(QStringLiteral("cPCp"), 33.33);
    a.SetStoredShare(TNutrientAnalysis::MealShareColumn(TMeal::Lunch), 60);
    QCOMPARE(*a.ProteinEnergyShare(), 33.33);
    QCOMPARE(*a.MealEnergyShare(TMeal::Lunch), 60.0);
    a.AddFood(QStringLiteral("午餐"), {{QStringLiteral("cEncal"), 100}, {QStringLiteral("cPro"), 5.555}}, 100);
    QCOMPARE(a.Total(QStringLiteral("cEncal")), 500.0);
    QCOMPARE(a.Total(QStringLiteral("cPro")), 25.56);
    QCOMPARE(*a.ProteinEnergyShare(), 20.45); // 25.56 x 4 / 500
    QCOMPARE(*a.MealEnergyShare(TMeal::Lunch), 20.0);
}

QTEST_GUILESS_MAIN(tst_uTNutrientAnalysis)
#include "tst_uTNutrientAnalysis.moc"
