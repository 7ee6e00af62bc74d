// MNA short form and the two-stage MNA: item scores, bands and the stage change.
#include "uTMNAScore.h"

#include <QTest>

using IndexList = QList<int>;

// TMNA_SFScore writes its value, text and answers into the TMNA_SF record it is given, while
// TMNAScore is built from a BMI and an arm circumference and is read back through its own getters.
class tst_uTMNAScore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shortFormTotal_data();
    void shortFormTotal();
    void shortFormBMIBand_data();
    void shortFormBMIBand();
    void screeningOnly_data();
    void screeningOnly();
    void assessment_data();
    void assessment();
    void stageFollowsScreening();
    void preselection_data();
    void preselection();
};

void tst_uTMNAScore::shortFormTotal_data()
{
    // A to E as choice indexes, the BMI, the F2 choice (-1 unanswered).
    QTest::addColumn<IndexList>("answers");
    QTest::addColumn<double>("bmi");
    QTest::addColumn<int>("f2");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QString>("text");
    QTest::newRow("2,3,2,2,2 and BMI 24: 14") << IndexList{2, 2, 2, 1, 2} << 24.0 << -1 << 14.0 << true
                                              << QStringLiteral("营养状况正常");
    // BMI 18 puts F1 at 0, so only the five items count: A1 1, B1 2, C1 1, D0 0, E1 1 make 5,
    // which is 营养不良.
    QTest::newRow("1,2,1,0,1 and BMI 18: 5") << IndexList{1, 1, 1, 0, 1} << 18.0 << -1 << 5.0 << true << QStringLiteral("营养不良");
    // Here B index 3 scores 1, and BMI 20.5 gives F1 1: 1+1+1+2+1+1 = 7, the top of the 营养不良 band.
    QTest::newRow("7 (不清楚 scores 1)") << IndexList{1, 3, 1, 1, 1} << 20.5 << -1 << 7.0 << true << QStringLiteral("营养不良");
    // The same answers at BMI 22 (F1 2) make 8 and cross into the risk band. The rows 11 and 12
    // below mark the other edge, where 12 and above is normal.
    QTest::newRow("8") << IndexList{1, 3, 1, 1, 1} << 22.0 << -1 << 8.0 << true << QStringLiteral("有营养不良风险");
    QTest::newRow("11") << IndexList{2, 1, 2, 1, 1} << 22.0 << -1 << 11.0 << true << QStringLiteral("有营养不良风险");
    QTest::newRow("12") << IndexList{2, 1, 2, 1, 2} << 22.0 << -1 << 12.0 << true << QStringLiteral("营养状况正常");
    // Without a BMI the body item moves to F2. The five answers alone give 10, which is still
    // written to Value, but the record stays incomplete and has no text. F2 index 1 adds 3, giving
    // 13.
    QTest::newRow("no BMI: F2 unanswered") << IndexList{2, 1, 2, 1, 2} << -1.0 << -1 << 10.0 << false << QString();
    QTest::newRow("no BMI: F2 answered") << IndexList{2, 1, 2, 1, 2} << -1.0 << 1 << 13.0 << true << QStringLiteral("营养状况正常");
    // BMI 0 counts as unknown, just like -1. F2 index 0 scores 0, so the all-zero answers give a
    // complete 0, which is 营养不良.
    QTest::newRow("BMI 0 takes the no-BMI path") << IndexList{0, 0, 0, 0, 0} << 0.0 << 0 << 0.0 << true << QStringLiteral("营养不良");
    // The -1 for E is passed straight to Select and must count as unanswered: A to D give 8, and
    // F1 from BMI 24 adds 3, so Value is 11 with no conclusion.
    QTest::newRow("E not answered") << IndexList{2, 1, 2, 1, -1} << 24.0 << -1 << 11.0 << false << QString();
}

// The BMI must be on the record before Start, because Start derives F1 from it. The answers are
// then read by each item's own enum value, so the five list entries line up with ItemA to ItemE.
void tst_uTMNAScore::shortFormTotal()
{
    QFETCH(IndexList, answers);
    QFETCH(int, f2);
    QFETCH(double, bmi);
    QFETCH(double, value);
    QFETCH(bool, complete);
    QFETCH(QString, text);
    TMNA_SF record;
    record.BMI = bmi;
    TMNA_SFScore score(record);
    score.Start();
    for (int item = MNA_SF::ItemA; item <= MNA_SF::ItemE; ++item)
        score.Select(MNA_SF::TItem(item), answers.at(item));
    // F2 is selected only when the row gives a choice, so a -1 tests the path where F2 is never
    // selected rather than a Select with -1.
    if (f2 >= 0)
        score.Select(MNA_SF::ItemF2, f2);
    QCOMPARE(record.Value, value);
    QCOMPARE(score.IsComplete(), complete);
    QCOMPARE(record.Text, text);
}

void tst_uTMNAScore::shortFormBMIBand_data()
{
    QTest::addColumn<double>("bmi");
    QTest::addColumn<int>("f1");
    QTest::newRow("18.9999") << 18.9999 << 0;
    // 18.9999 stays in the lowest band, yet 18.999999999999996, a few ulps below 19, already
    // scores 1. The band edge absorbs floating-point noise in a computed BMI but not a real
    // shortfall.
    QTest::newRow("a hair below 19") << 18.999999999999996 << 1;
    QTest::newRow("19") << 19.0 << 1;
    QTest::newRow("20.5") << 20.5 << 1;
    QTest::newRow("21") << 21.0 << 2;
    QTest::newRow("22.9999") << 22.9999 << 2;
    QTest::newRow("23") << 23.0 << 3;
    QTest::newRow("not known") << -1.0 << -1;
}

void tst_uTMNAScore::shortFormBMIBand()
{
    QFETCH(double, bmi);
    QFETCH(int, f1);
    TMNA_SF record;
    record.BMI = bmi;
    TMNA_SFScore score(record);
    score.Start();
    // Start alone preselects F1 from the BMI. An unknown BMI leaves F1 at -1, makes F2 the body
    // item, and is also what the stored answer reads.
    QCOMPARE(score.Selected(MNA_SF::ItemF1), f1);
    QCOMPARE(score.BodyItem(), f1 >= 0 ? MNA_SF::ItemF1 : MNA_SF::ItemF2);
    // F1 scores the points of its choice (index and points coincide).
    QCOMPARE(record.GetAnswer(QStringLiteral("MNA_SF_F1")), double(f1));
}

// In the full form, B index 3 scores 3: A2 B3 C2 D2 E2 and F 3 from BMI 24 make 14.
void tst_uTMNAScore::screeningOnly_data()
{
    // A to E as choice indexes; F follows the BMI; the arm circumference preselects Q.
    QTest::addColumn<IndexList>("screening");
    QTest::addColumn<double>("bmi");
    QTest::addColumn<double>("total");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<bool>("assessmentShown");
    QTest::addColumn<QString>("conclusion");
    // At 12 or more only the screening is reported, so the point that arm 25 preselects for Q is
    // not added to 14.
    QTest::newRow("14 stays 14 although Q is preselected") << IndexList{2, 3, 2, 1, 2} << 24.0 << 14.0 << true << false
                                                           << QStringLiteral("营养状况正常");
    QTest::newRow("12: no assessment needed") << IndexList{2, 3, 2, 1, 2} << 20.0 << 12.0 << true << false
                                              << QStringLiteral("营养状况正常");
    // BMI 18 gives F 0 and a screening of 11, which opens the assessment. Q, preselected at 1.0
    // from arm 25, lifts the total to 12, but the record is still incomplete.
    QTest::newRow("11: assessment follows, preselected Q counts") << IndexList{2, 3, 2, 1, 2} << 18.0 << 12.0 << false << true << QString();
    // With E unanswered, A to D and F give 2+3+2+2+3 = 12. The assessment stays hidden and no
    // conclusion is given.
    QTest::newRow("E missing: not complete") << IndexList{2, 3, 2, 1, -1} << 24.0 << 12.0 << false << false << QString();
}

void tst_uTMNAScore::screeningOnly()
{
    QFETCH(IndexList, screening);
    QFETCH(double, bmi);
    QFETCH(double, total);
    QFETCH(bool, complete);
    QFETCH(bool, assessmentShown);
    QFETCH(QString, conclusion);
    TMNAScore score(bmi, 25);
    for (int item = MNA::ItemA; item <= MNA::ItemE; ++item)
        score.Select(MNA::TItem(item), screening.at(item));
    QCOMPARE(score.Total(), total);
    QCOMPARE(score.IsComplete(), complete);
    QCOMPARE(score.AssessmentShown(), assessmentShown);
    QCOMPARE(score.Conclusion(), conclusion);
}

void tst_uTMNAScore::assessment_data()
{
    // Screening A2 B3 C2 D2 E1 F0 = 10; then G, H, I, J, L, M, N, O, P, Q, R as choice indexes
    // (-1 unanswered) and the number of protein sources ticked for K.
    QTest::addColumn<IndexList>("answers");
    QTest::addColumn<int>("protein");
    QTest::addColumn<double>("assessmentTotal");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QString>("conclusion");
    // Traced points per index: M, P and Q index 1 score 0.5, L index 1 scores 1, and N and O index
    // 2 score 2. K scores 0 for one protein source, so this row is 1+0.5+2+2+0.5+0.5 = 6.5, and
    // 16.5 in all.
    QTest::newRow("16.5 (M, P and Q at 0.5)") << IndexList{0, 0, 0, 0, 1, 1, 2, 2, 1, 1, 0} << 1 << 6.5 << true
                                              << QStringLiteral("营养不良");
    QTest::newRow("17 (two protein sources: 0.5)") << IndexList{0, 0, 0, 0, 1, 2, 2, 2, 1, 0, 0} << 2 << 7.0 << true
                                                   << QStringLiteral("有营养不良危险");
    QTest::newRow("16 (one protein source: 0)") << IndexList{0, 0, 0, 0, 1, 2, 2, 2, 0, 0, 0} << 1 << 6.0 << true
                                                << QStringLiteral("营养不良");
    // The full total bands are: below 17 营养不良, 17 to 23.5 at risk, 24 and above normal. Here P
    // index 3 scores 2.0, and rows 23.5 and 24 differ only by the third protein source lifting K
    // from 0.5 to 1.0.
    QTest::newRow("23.5 is at risk") << IndexList{1, 1, 1, 2, 1, 2, 2, 2, 3, 0, 0} << 2 << 13.5 << true
                                     << QStringLiteral("有营养不良危险");
    QTest::newRow("24 (three protein sources: 1)") << IndexList{1, 1, 1, 2, 1, 2, 2, 2, 3, 0, 0} << 3 << 14.0 << true
                                                   << QStringLiteral("营养状况正常");
    // R index 0 scored nothing anyway, so leaving R at -1 keeps the total at 14 but makes the
    // record incomplete.
    QTest::newRow("R unanswered") << IndexList{1, 1, 1, 2, 1, 2, 2, 2, 3, 0, -1} << 3 << 14.0 << false << QString();
}

void tst_uTMNAScore::assessment()
{
    QFETCH(IndexList, answers);
    QFETCH(int, protein);
    QFETCH(double, assessmentTotal);
    QFETCH(bool, complete);
    QFETCH(QString, conclusion);
    // BMI 18 fixes F at 0, and arm 0 leaves Q unselected, so every assessment point comes from the
    // rows.
    TMNAScore score(18, 0);
    const IndexList screening{2, 3, 2, 1, 1};
    for (int item = MNA::ItemA; item <= MNA::ItemE; ++item)
        score.Select(MNA::TItem(item), screening.at(item));
    QCOMPARE(score.ScreeningTotal(), 10.0);
    QVERIFY(score.AssessmentShown());
    QVERIFY(!score.IsComplete());

    const QList<MNA::TItem> items{MNA::ItemG, MNA::ItemH, MNA::ItemI, MNA::ItemJ, MNA::ItemL, MNA::ItemM,
                                  MNA::ItemN, MNA::ItemO, MNA::ItemP, MNA::ItemQ, MNA::ItemR};
    for (int i = 0; i < items.size(); ++i)
        score.Select(items.at(i), answers.at(i));
    // The boxes are ticked from the first one on; K depends only on how many are ticked.
    for (int box = 0; box < protein; ++box)
        score.SetProtein(box, true);
    QCOMPARE(score.AssessmentTotal(), assessmentTotal);
    QCOMPARE(score.Total(), 10 + assessmentTotal);
    QCOMPARE(score.IsComplete(), complete);
    QCOMPARE(score.Conclusion(), conclusion);
}

void tst_uTMNAScore::stageFollowsScreening()
{
    // Arm 25 preselects Q, so Q counts although it is never selected here.
    TMNAScore score(18, 25);
    const IndexList screening{2, 3, 2, 1, 1};
    for (int item = MNA::ItemA; item <= MNA::ItemE; ++item)
        score.Select(MNA::TItem(item), screening.at(item));
    QVERIFY(score.AssessmentNeeded());
    score.Select(MNA::ItemG, 1);
    score.Select(MNA::ItemR, 1);
    QCOMPARE(score.AssessmentTotal(), 3.0); // G 1, Q 1.0 (preselected), R 1
    // K counts as answered even with no protein box ticked, which makes ten items: A to F plus
    // four.
    QCOMPARE(score.Count(), 6 + 4);         // G, K, Q and R

    // Raising the screening to 12 ends the assessment stage: its answers no longer score.
    score.Select(MNA::ItemF, 2);
    QVERIFY(!score.AssessmentNeeded());
    QVERIFY(!score.AssessmentShown());
    QCOMPARE(score.Total(), 12.0);
    QVERIFY(score.IsComplete());
    QCOMPARE(score.Conclusion(), QStringLiteral("营养状况正常"));

    // And lowering it again brings them back.
    score.Select(MNA::ItemF, 0);
    // Setting F back to 0 reopens the stage with G, Q and R still held: 10 + 3 = 13, incomplete
    // again.
    QCOMPARE(score.Total(), 13.0);
    QVERIFY(!score.IsComplete());
}

void tst_uTMNAScore::preselection_data()
{
    QTest::addColumn<double>("bmi");
    QTest::addColumn<double>("arm");
    QTest::addColumn<int>("f");
    QTest::addColumn<int>("q");
    // Q follows the arm alone and F the BMI alone: arm 21.5 gives Q index 1 while BMI 30 takes the
    // top F band.
    QTest::newRow("arm 21.5 whatever the BMI") << 30.0 << 21.5 << 3 << 1;
    // As in the short form, values a few ulps below 19 and 22 fall into the upper band.
    QTest::newRow("bands a hair below 19 and 22") << 18.999999999999996 << 21.999999999999996 << 1 << 2;
    // 20.9999 is a real shortfall below 21, so Q stays at index 0.
    QTest::newRow("just below 21") << 19.0 << 20.9999 << 1 << 0;
    QTest::newRow("22.5 and 22") << 22.5 << 22.0 << 2 << 2;
    // Zero means not known for both measures, so nothing is preselected.
    QTest::newRow("not known: nothing chosen") << 0.0 << 0.0 << -1 << -1;
}

void tst_uTMNAScore::preselection()
{
    QFETCH(double, bmi);
    QFETCH(double, arm);
    QFETCH(int, f);
    QFETCH(int, q);
    TMNAScore score(bmi, arm);
    QCOMPARE(score.Selected(MNA::ItemF), f);
    QCOMPARE(score.Selected(MNA::ItemQ), q);
}

QTEST_GUILESS_MAIN(tst_uTMNAScore)
#include "tst_uTMNAScore.moc"
