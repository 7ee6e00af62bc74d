// MUST scoring: BMI and weight-loss bands, total, conclusion, and a reopened record.
#include "uTMUSTScore.h"

#include <QTest>
#include <cmath>

namespace {
// These are the answer keys the record stores: the BMI score, the weight-loss score, and the
// previous weight that the loss is measured from.
const QString kBMI = QStringLiteral("MUST_1");
const QString kWeightLoss = QStringLiteral("MUST_2");
const QString kOldWeight = QStringLiteral("MUST_oldWeight");
} // namespace

class tst_uTMUSTScore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bmiScore_data();
    void bmiScore();
    void weightLoss_data();
    void weightLoss();
    void totalAndConclusion_data();
    void totalAndConclusion();
    void reopenedRecordKeepsPreviousWeight_data();
    void reopenedRecordKeepsPreviousWeight();
};

void tst_uTMUSTScore::bmiScore_data()
{
    QTest::addColumn<double>("bmi");
    QTest::addColumn<double>("expected");
    QTest::newRow("18.4") << 18.4 << 2.0;
    // Both BMI edges absorb ulp noise: 18.499999999999996 scores like 18.5, and 20.000000000000004
    // still scores 1 while 20.0001 drops to 0. A BMI of 0 is unknown and stored as -1.
    QTest::newRow("a hair below 18.5") << 18.499999999999996 << 1.0;
    QTest::newRow("18.5") << 18.5 << 1.0;
    QTest::newRow("20") << 20.0 << 1.0;
    QTest::newRow("a hair above 20") << 20.000000000000004 << 1.0;
    QTest::newRow("20.0001") << 20.0001 << 0.0;
    QTest::newRow("20.1") << 20.1 << 0.0;
    QTest::newRow("not known") << 0.0 << -1.0;
}

void tst_uTMUSTScore::bmiScore()
{
    QFETCH(double, bmi);
    QFETCH(double, expected);
    TMUST record;
    record.BMI = bmi;
    record.Weight = 60;
    TMUSTScore score(record);
    score.Start();
    QCOMPARE(record.GetAnswer(kBMI), expected);
    // An unknown BMI adds nothing to the total.
    QCOMPARE(record.Value, std::max(0.0, record.GetAnswer(kBMI)));
}

void tst_uTMUSTScore::weightLoss_data()
{
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("weight");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("lossPercent"); // NaN: none
    // NaN marks the rows in which WeightLossPercent must give no value at all.
    const double none = std::nan("");
    // The percentage is (previous − current) / previous × 100: 60 to 58 is 200/60 ≈ 3.3 %, below
    // 5, so it scores 0.
    QTest::newRow("3.3 %") << 60 << 58 << 0.0 << 200.0 / 60;
    QTest::newRow("6.7 %") << 60 << 56 << 1.0 << 400.0 / 60;
    QTest::newRow("11.7 %") << 60 << 53 << 2.0 << 700.0 / 60;
    // Exactly 5 % and exactly 10 % both score 1, so the bands are below 5, 5 to 10 inclusive, and
    // above 10. A gain counts as a negative loss and scores 0.
    QTest::newRow("exactly 5 %") << 60 << 57 << 1.0 << 5.0;
    QTest::newRow("exactly 10 %") << 70 << 63 << 1.0 << 10.0;
    QTest::newRow("just above 10 %") << 100 << 89 << 2.0 << 11.0;
    QTest::newRow("just below 5 %") << 101 << 96 << 0.0 << 500.0 / 101;
    QTest::newRow("a gain") << 60 << 62 << 0.0 << -200.0 / 60;
    // Heavy weights are not capped: 130 to 110 is 15.4 % and scores 2.
    QTest::newRow("previous weight above 100 kg") << 130 << 110 << 2.0 << 2000.0 / 130;
    // A previous or current weight of 0 gives the score -1 and no percentage.
    QTest::newRow("previous weight 0") << 0 << 60 << -1.0 << none;
    QTest::newRow("current weight not known") << 60 << 0 << -1.0 << none;
}

void tst_uTMUSTScore::weightLoss()
{
    QFETCH(int, previous);
    QFETCH(double, lossPercent);
    QFETCH(int, weight);
    QFETCH(double, expected);
    TMUST record;
    record.BMI = 22;
    record.Weight = weight;
    TMUSTScore score(record);
    score.Start();
    // SetPreviousWeight rescores at once, and the weight is stored as given, 0 included.
    score.SetPreviousWeight(previous);
    QCOMPARE(record.GetAnswer(kOldWeight), double(previous));
    QCOMPARE(record.GetAnswer(kWeightLoss), expected);
    if (std::isnan(lossPercent))
        QVERIFY(!score.WeightLossPercent());
    else
        QCOMPARE(score.WeightLossPercent().value_or(-999), lossPercent);
}

void tst_uTMUSTScore::totalAndConclusion_data()
{
    QTest::addColumn<double>("bmi");
    QTest::addColumn<int>("acute"); // choice of "是 (2)", "否 (0)"; -1 unanswered
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Acute index 0 adds 2 and index 1 adds nothing. BMI 19 scores 1, so a yes gives 3.
    QTest::newRow("BMI 19, yes: 3") << 19.0 << 0 << 3.0 << QStringLiteral("高风险");
    QTest::newRow("BMI 22, no: 0") << 22.0 << 1 << 0.0 << QStringLiteral("低风险");
    QTest::newRow("BMI 19, no: 1") << 19.0 << 1 << 1.0 << QStringLiteral("中度风险");
    QTest::newRow("BMI 18, no: 2") << 18.0 << 1 << 2.0 << QStringLiteral("高风险");
    // Without the acute answer the BMI score still reaches Value, but no conclusion is written.
    QTest::newRow("not answered: no conclusion") << 19.0 << -1 << 1.0 << QString();
}

void tst_uTMUSTScore::totalAndConclusion()
{
    QFETCH(int, acute);
    QFETCH(QString, text);
    QFETCH(double, bmi);
    QFETCH(double, value);
    TMUST record;
    record.BMI = bmi;
    record.Weight = 60;
    TMUSTScore score(record);
    score.Start();
    score.SetAcuteDisease(acute);
    QCOMPARE(record.Value, value);
    QCOMPARE(score.IsComplete(), acute >= 0);
    QCOMPARE(record.Text, text);
    // The advice shown with the conclusion begins with the conclusion itself.
    QCOMPARE(score.Hint().isEmpty(), text.isEmpty());
    // For an empty conclusion startsWith("") always holds, so on that row only the isEmpty check
    // has any force.
    QVERIFY(score.Hint().startsWith(text));
}

void tst_uTMUSTScore::reopenedRecordKeepsPreviousWeight_data()
{
    QTest::addColumn<double>("stored"); // -1: the document of a run without answers
    QTest::addColumn<int>("previous");
    QTest::addColumn<double>("lossScore");
    QTest::newRow("stored 65 kg") << 65.0 << 65 << 1.0;
    // The stored weight is cut to its whole part, not rounded: 65.8 reads as 65, a loss of 5/65 ≈
    // 7.7 %, which scores 1.
    QTest::newRow("stored 65.8 kg: whole part") << 65.8 << 65 << 1.0;
    // With -1 stored, the previous weight falls back to the current 60 kg, a 0 % loss that scores
    // 0.
    QTest::newRow("stored -1: the current weight") << -1.0 << 60 << 0.0;
}

void tst_uTMUSTScore::reopenedRecordKeepsPreviousWeight()
{
    QFETCH(double, stored);
    QFETCH(int, previous);
    QFETCH(double, lossScore);
    TMUST first;
    first.BMI = 22;
    first.Weight = 60;
    first.SetAnswer(kOldWeight, stored);
    QString json;
    // The reopened record is built from this text alone, so the previous weight must survive the
    // JSON round trip.
    first.SaveToJSON(json);

    TMUST reopened;
    reopened.LoadFromJSON(json);
    TMUSTScore score(reopened);
    score.Start();
    QCOMPARE(score.PreviousWeight(), previous);
    QCOMPARE(reopened.GetAnswer(kWeightLoss), lossScore);
}

QTEST_GUILESS_MAIN(tst_uTMUSTScore)
#include "tst_uTMUSTScore.moc"
