// The analysis panel the diet editors share: each edit shows its own value of the analysis, and
// an editor can hide the parts it lacks and rename a caption.
#include "TestSupport.h"
#include "uTNutrientAnalysis.h"
#include "wNutrientAnalysisPanel.h"
#include "wTvxCurEdit.h"

#include <QTabBar>
#include <QTabWidget>
#include <QTest>

class tst_wNutrientAnalysisPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void editsShowTheirValues_data();
    void editsShowTheirValues();
    void partsHideAndCaptionsChange();
    void pageOpenedShowsTheLatestValues();
};

void tst_wNutrientAnalysisPanel::editsShowTheirValues_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<double>("value");
    // 100 g of a food: 400 kcal, protein 20 g (plant), fat 10 g, CHO 50 g, folate 30, proline
    // 900 mg, cysteine 150 mg, oleic acid 40 %; eaten at lunch.
    QTest::newRow("energy") << "edtEncal" << 400.0;
    QTest::newRow("protein is not proline") << "edtPro" << 20.0;
    QTest::newRow("proline is not protein") << "edtPro1" << 900.0;
    QTest::newRow("folate from cFa") << "edtFA" << 30.0;
    QTest::newRow("protein share") << "edtPCp" << 20.0;
    QTest::newRow("fat share") << "edtPCf" << 22.5;
    QTest::newRow("CHO share") << "edtPCc" << 50.0;
    QTest::newRow("copy of cysteine") << "edtCys1" << 150.0;
    QTest::newRow("lunch energy") << "edtWuc" << 400.0;
    QTest::newRow("lunch share") << "edtWuc_encal" << 100.0;
    QTest::newRow("breakfast share") << "edtZc_encal" << 0.0;
    QTest::newRow("lunch fat") << "edtFat_wc" << 10.0;
    QTest::newRow("lunch protein share") << "edtPro_Pwc" << 100.0;
    QTest::newRow("plant protein") << "edtPro_fzw" << 20.0;
    QTest::newRow("fatty acid") << "edtFA18_1" << 40.0;
    QTest::newRow("whole day") << "edtAllc" << 400.0;
}

void tst_wNutrientAnalysisPanel::editsShowTheirValues()
{
    QFETCH(QString, edit);
    QFETCH(double, value);
    TNutrientAnalysis a;
    a.AddFood(QStringLiteral("午餐"),
              {{QStringLiteral("cEncal"), 400}, {QStringLiteral("cPro"), 20}, {QStringLiteral("cFat"), 10},
               {QStringLiteral("cCHO"), 50}, {QStringLiteral("cFa"), 30}, {QStringLiteral("cPro1"), 900},
               {QStringLiteral("cCys"), 150}, {QStringLiteral("cFA18_1"), 40}},
              100, 0);
    TNutrientAnalysisPanel panel;
    panel.ShowAnalysis(a);
    QVERIFY2(panel.Edit(edit), qPrintable(edit));
    QCOMPARE(panel.Value(edit), value);
    panel.Clear();
    QCOMPARE(panel.Value(edit), 0.0);
}

void tst_wNutrientAnalysisPanel::partsHideAndCaptionsChange()
{
    TNutrientAnalysisPanel panel;
    auto *tabs = panel.findChild<QTabWidget *>(QStringLiteral("pgNutrientAnalysis"));
    QVERIFY(tabs);
    auto tabShown = [tabs](const QString &title) {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == title)
                return tabs->isTabVisible(i);
        return false;
    };
    panel.SetPartVisible(TNutrientAnalysisPanel::TPart::MealNutrients, false);
    QVERIFY(tabShown(QStringLiteral("三餐比例"))); // meal energies still there
    panel.SetPartVisible(TNutrientAnalysisPanel::TPart::Meals, false);
    QVERIFY(!tabShown(QStringLiteral("三餐比例")));
    panel.SetPartVisible(TNutrientAnalysisPanel::TPart::ProteinSource, false);
    QVERIFY(!tabShown(QStringLiteral("蛋白质来源")));
    QVERIFY(tabShown(QStringLiteral("氨基酸")));
    panel.SetCaption(QStringLiteral("edtPro_fzw"), QStringLiteral("植物性(g)"));
    QCOMPARE(panel.Caption(QStringLiteral("edtPro_fzw")), QStringLiteral("植物性(g)"));
}

// The edits of the pages not shown get their values when their page is opened. Would break if a
// page opened by its tab kept the values of an earlier record, or the page open stopped
// following the next record.
void tst_wNutrientAnalysisPanel::pageOpenedShowsTheLatestValues()
{
    TNutrientAnalysisPanel panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    auto *tabs = panel.findChild<QTabWidget *>(QStringLiteral("pgNutrientAnalysis"));
    auto *lys = panel.findChild<TvxCurEdit *>(QStringLiteral("edtLys"));
    QVERIFY(tabs && lys);
    TNutrientAnalysis a;
    for (const double value : {242.0, 17.5}) {
        a.Reset();
        a.AddFood(QStringLiteral("午餐"), {{QStringLiteral("cEncal"), 100}, {QStringLiteral("cLys"), value}}, 100);
        panel.ShowAnalysis(a);
    }
    int amino = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == QStringLiteral("氨基酸"))
            amino = i;
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(amino).center());
    QCOMPARE(tabs->currentIndex(), amino);
    QCOMPARE(lys->AsFloat(), 17.5);
    a.AddFood(QStringLiteral("晚餐"), {{QStringLiteral("cLys"), 2.5}}, 100);
    panel.ShowAnalysis(a);
    QCOMPARE(lys->AsFloat(), 20.0);
}

QTEST_MAIN(tst_wNutrientAnalysisPanel)
#include "tst_wNutrientAnalysisPanel.moc"
