// PG-SGA scoring: weight item, symptoms, age, stress grades, examination, bands and a reopened record.
#include "uTPG_SGAScore.h"

#include <QTest>

namespace {
// Builds the answer key an item score is stored under, so item 1 reads "PGSGA_1"; every check
// below reads scores from the record through this key.
QString ItemKey(int item)
{
    return QStringLiteral("PGSGA_%1").arg(item);
}

// Returns the caption's position in the list, or -1 if the caption is absent. Tests pick choices
// by caption so they keep working when the list order changes; a renamed caption passes -1 to the
// setter.
int Index(const QStringList &captions, const QString &caption)
{
    return int(captions.indexOf(caption));
}
} // namespace

class tst_uTPG_SGAScore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void weightItem_data();
    void weightItem();
    void symptomsSumAndUntickToZero();
    void ageAndConditions_data();
    void ageAndConditions();
    void stressGrades_data();
    void stressGrades();
    void examinationTakesMuscle();
    void bands_data();
    void bands();
    void completeRunGivesConclusionAndAdvice();
    void reopenedRecord();
};

// The loss is (previous − current) / previous: 93 against 100 is 7 %, which scores 3 over one
// month and 2 over six months. The one-month steps are 2, 3, 5 and 10 %, and the six-month steps
// are 2, 6, 10 and 20 %. Each exact boundary already takes the higher score. A "recent" choice of
// 0 (falling) adds 1, so 7 % becomes 4.
void tst_uTPG_SGAScore::weightItem_data()
{
    QTest::addColumn<int>("weight");
    QTest::addColumn<int>("oneMonth");
    QTest::addColumn<int>("sixMonths");
    QTest::addColumn<int>("recent"); // choice of "下降 (1)", "无改变 (0)", "增加 (0)"
    QTest::addColumn<double>("expected");
    QTest::newRow("7 % in one month") << 93 << 100 << 0 << 1 << 3.0;
    QTest::newRow("7 % in one month, falling") << 93 << 100 << 0 << 0 << 4.0;
    QTest::newRow("7 % in six months") << 93 << 0 << 100 << 1 << 2.0;
    QTest::newRow("both given: one month counts") << 93 << 100 << 50 << 1 << 3.0;
    QTest::newRow("1 m: exactly 2 %") << 98 << 100 << 0 << 1 << 1.0;
    QTest::newRow("1 m: exactly 3 %") << 97 << 100 << 0 << 1 << 2.0;
    QTest::newRow("1 m: 4 %") << 96 << 100 << 0 << 1 << 2.0;
    QTest::newRow("1 m: exactly 5 %") << 95 << 100 << 0 << 1 << 3.0;
    QTest::newRow("1 m: exactly 10 %") << 90 << 100 << 0 << 1 << 4.0;
    QTest::newRow("1 m: 1 %") << 99 << 100 << 0 << 1 << 0.0;
    QTest::newRow("6 m: exactly 2 %") << 98 << 0 << 100 << 1 << 1.0;
    QTest::newRow("6 m: exactly 6 %") << 94 << 0 << 100 << 1 << 2.0;
    QTest::newRow("6 m: exactly 10 %") << 90 << 0 << 100 << 1 << 3.0;
    QTest::newRow("6 m: 19 %") << 81 << 0 << 100 << 1 << 3.0;
    QTest::newRow("6 m: exactly 20 %") << 80 << 0 << 100 << 1 << 4.0;
    QTest::newRow("a gain") << 105 << 100 << 0 << 2 << 0.0;
    // A current weight of 0 scores the item as 0; it does not leave the item unanswered.
    QTest::newRow("current weight not known") << 0 << 100 << 0 << 1 << 0.0;
    // -1 is what GetAnswer returns here for an item that stayed unanswered, because there is no
    // previous weight to compare against.
    QTest::newRow("no previous weight: not scored") << 93 << 0 << 0 << 0 << -1.0;
}

// Weight must be on the record before the score object is built and Start runs. The three setters
// then follow in a fixed order, and the expected score is the one left after all three.
void tst_uTPG_SGAScore::weightItem()
{
    QFETCH(int, weight);
    QFETCH(int, recent);
    QFETCH(int, oneMonth);
    QFETCH(int, sixMonths);
    QFETCH(double, expected);
    TPG_SGA record;
    record.Weight = weight;
    TPG_SGAScore score(record);
    score.Start();
    score.SetRecentChange(recent);
    score.SetOneMonthWeight(oneMonth);
    score.SetSixMonthWeight(sixMonths);
    QCOMPARE(record.GetAnswer(ItemKey(1)), expected);
}

// Item 3 stays unanswered after Start until a symptom is touched. The ticked symptoms add up:
// nausea 1 plus vomiting 3 gives 4. Unticking all of them leaves the item answered with 0 rather
// than unanswered.
void tst_uTPG_SGAScore::symptomsSumAndUntickToZero()
{
    TPG_SGA record;
    TPG_SGAScore score(record);
    score.Start();
    QVERIFY(!record.IsAnswered(ItemKey(3)));
    const int nausea = Index(PG_SGA::SymptomCaptions(), QStringLiteral("恶心 (1)"));
    const int vomiting = Index(PG_SGA::SymptomCaptions(), QStringLiteral("呕吐 (3)"));
    score.SetSymptom(nausea, true);
    score.SetSymptom(vomiting, true);
    QCOMPARE(record.GetAnswer(ItemKey(3)), 4.0);
    score.SetSymptom(nausea, false);
    score.SetSymptom(vomiting, false);
    QCOMPARE(record.GetAnswer(ItemKey(3)), 0.0);
}

// An age of 65 or more ticks the age box by itself and counts 1, and each ticked condition counts
// 1 more. At 64 with nothing ticked, item 5 is still answered with 0.
void tst_uTPG_SGAScore::ageAndConditions_data()
{
    QTest::addColumn<int>("age");
    QTest::addColumn<QStringList>("conditions");
    QTest::addColumn<bool>("ageTicked");
    QTest::addColumn<double>("expected");
    QTest::newRow("64: nothing ticked is an answer of 0") << 64 << QStringList() << false << 0.0;
    QTest::newRow("65") << 65 << QStringList() << true << 1.0;
    QTest::newRow("65 with cancer") << 65 << QStringList{QStringLiteral("癌症 (1)")} << true << 2.0;
    QTest::newRow("40 with two conditions")
        << 40 << QStringList{QStringLiteral("AIDS (1)"), QStringLiteral("创伤 (1)")} << false << 2.0;
}

void tst_uTPG_SGAScore::ageAndConditions()
{
    QFETCH(QStringList, conditions);
    QFETCH(int, age);
    QFETCH(bool, ageTicked);
    QFETCH(double, expected);
    TPG_SGA record;
    record.Age = age;
    TPG_SGAScore score(record);
    score.Start();
    for (const QString &condition : conditions)
        score.SetCondition(Index(PG_SGA::ConditionCaptions(), condition), true);
    QCOMPARE(score.IsAgeTicked(), ageTicked);
    QCOMPARE(record.GetAnswer(ItemKey(5)), expected);
}

// Each stress group is graded 0 to 3, and a value of 0 gives grade 0. Temperature steps are 37.2,
// 38.3 and 38.8 ℃, with a tolerance of 0.001 below each: 37.199 reaches 37.2, while 37.1989 does
// not. Fever under 72 h is grade 1, exactly 72 h is grade 2, and longer is grade 3. Steroid under
// 10 mg is grade 1, 10 mg up to under 30 mg is grade 2, and 30 mg or more is grade 3.
void tst_uTPG_SGAScore::stressGrades_data()
{
    QTest::addColumn<int>("stress");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("grade");
    const int t = PG_SGA::StressTemperature, f = PG_SGA::StressFeverDuration, s = PG_SGA::StressSteroid;
    QTest::newRow("37.1 ℃") << t << 37.1 << 0;
    QTest::newRow("37.1989 ℃: more than 0.001 below") << t << 37.1989 << 0;
    QTest::newRow("37.1995 ℃ counts as 37.2") << t << 37.1995 << 1;
    QTest::newRow("37.199 ℃: 0.001 below counts as 37.2") << t << 37.199 << 1;
    QTest::newRow("37.2 ℃") << t << 37.2 << 1;
    QTest::newRow("38.2995 ℃ counts as 38.3") << t << 38.2995 << 2;
    QTest::newRow("38.7989 ℃") << t << 38.7989 << 2;
    QTest::newRow("38.8 ℃") << t << 38.8 << 3;
    QTest::newRow("no temperature") << t << 0.0 << 0;
    QTest::newRow("fever 71.9999 h") << f << 71.9999 << 1;
    QTest::newRow("fever exactly 72 h") << f << 72.0 << 2;
    QTest::newRow("fever 72.0001 h") << f << 72.0001 << 3;
    QTest::newRow("no fever") << f << 0.0 << 0;
    QTest::newRow("steroid 9.9 mg") << s << 9.9 << 1;
    QTest::newRow("steroid 10 mg") << s << 10.0 << 2;
    QTest::newRow("steroid 29.99 mg") << s << 29.99 << 2;
    QTest::newRow("steroid 30 mg") << s << 30.0 << 3;
}

void tst_uTPG_SGAScore::stressGrades()
{
    QFETCH(int, stress);
    QFETCH(int, grade);
    QFETCH(double, value);
    TPG_SGA record;
    TPG_SGAScore score(record);
    score.Start();
    // Unlike the symptoms item, item 6 is answered with 0 as soon as Start runs.
    QCOMPARE(record.GetAnswer(ItemKey(6)), 0.0); // no stress entered yet
    score.SetStress(PG_SGA::TStress(stress), value);
    QCOMPARE(score.StressGrade(PG_SGA::TStress(stress)), grade);
    QCOMPARE(record.GetAnswer(ItemKey(6)), double(grade));
    // The item is the sum of the three groups: add a moderate grade in the next one.
    const auto next = PG_SGA::TStress((stress + 1) % PG_SGA::StressCount);
    // Each value here (38.3 ℃, 72 h, 10 mg) is grade 2 in its group. The modulo wraps the last
    // group back to temperature, so every row adds to a different group than the one it set.
    score.SetStress(next, next == PG_SGA::StressTemperature ? 38.3 : next == PG_SGA::StressFeverDuration ? 72 : 10);
    QCOMPARE(record.GetAnswer(ItemKey(6)), double(grade + 2));
}

// Fat rows at grade 3 give a fat summary of 3 but leave item 7 unanswered, as does the fluid row.
// Item 7 follows the muscle rows only, and it takes their highest grade, not their sum: rows at 1
// and 2 give 2. Clearing row 5 drops the item back to 1.
void tst_uTPG_SGAScore::examinationTakesMuscle()
{
    TPG_SGA record;
    TPG_SGAScore score(record);
    score.Start();
    for (int row = 0; row < PG_SGA::GradingRowCount; ++row) {
        if (PG_SGA::GradingRowKind(row) == PG_SGA::KindFat)
            score.SetGrading(row, 3);
    }
    QCOMPARE(score.Summary(PG_SGA::KindFat), 3);
    QVERIFY(!record.IsAnswered(ItemKey(7)));

    score.SetGrading(PG_SGA::GradingRowCount - 1, 2); // fluid
    score.SetGrading(4, 1);                           // a muscle row
    QCOMPARE(record.GetAnswer(ItemKey(7)), 1.0);
    score.SetGrading(5, 2);
    QCOMPARE(score.Summary(PG_SGA::KindMuscle), 2);
    QCOMPARE(record.GetAnswer(ItemKey(7)), 2.0);
    score.SetGrading(5, 0);
    QCOMPARE(record.GetAnswer(ItemKey(7)), 1.0);
}

// The bands by total are 0–1 for A, 2–3 for B with education, 4–8 for B with a dietitian, and 9 or
// more for C with urgent action. Conclusion and Advice are tested directly, without a record.
void tst_uTPG_SGAScore::bands_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("advice");
    const QString a = QStringLiteral("PG-SGA A 营养良好"), b = QStringLiteral("PG-SGA B 中度或可疑营养不良"),
                  c = QStringLiteral("PG-SGA C 严重营养不良");
    const QString none = QStringLiteral("不需要干预措施，治疗期间保持常规随诊及评价");
    const QString education = QStringLiteral("由营养师、护师或医生进行患者或患者家庭教育，并根据患者存在的症状和实验室检查的结果，进行药物干预");
    const QString dietitian = QStringLiteral("由营养师进行干预，并可根据症状的严重程度，与医生和护师联合进行营养干预");
    const QString urgent = QStringLiteral("急需进行症状改善和/或同时进行营养干预");
    QTest::newRow("0") << 0.0 << a << none;
    QTest::newRow("1") << 1.0 << a << none;
    QTest::newRow("2") << 2.0 << b << education;
    QTest::newRow("3") << 3.0 << b << education;
    QTest::newRow("4") << 4.0 << b << dietitian;
    QTest::newRow("8") << 8.0 << b << dietitian;
    QTest::newRow("9") << 9.0 << c << urgent;
}

void tst_uTPG_SGAScore::bands()
{
    QFETCH(double, total);
    QFETCH(QString, text);
    QFETCH(QString, advice);
    QCOMPARE(PG_SGA::Conclusion(total), text);
    QCOMPARE(PG_SGA::Advice(total), advice);
}

// Traced total: weight item 3 (7 % in one month), intake 3, symptoms 0, activity 3, age 70 gives
// item 5 a score of 1, Start gives item 6 a score of 0. The record stays incomplete, with empty
// Text and Advice, until an examination row is graded. Grading row 3 at 0 gives item 7 a score of
// 0, so the total is 10.
void tst_uTPG_SGAScore::completeRunGivesConclusionAndAdvice()
{
    TPG_SGA record;
    record.Weight = 93;
    record.Age = 70;
    TPG_SGAScore score(record);
    score.Start();
    score.SetOneMonthWeight(100);                                                               // 1: 3
    score.SetIntakeNow(Index(PG_SGA::IntakeNowCaptions(), QStringLiteral("流食 (3)")));          // 2: 3
    score.SetSymptom(Index(PG_SGA::SymptomCaptions(), QStringLiteral("没有饮食问题 (0)")), true); // 3: 0
    score.SetActivity(Index(PG_SGA::ActivityCaptions(), QStringLiteral("卧床不起，很少下床 (3)")));
    QVERIFY(!score.IsComplete());
    QVERIFY(record.Text.isEmpty());
    QVERIFY(record.Advice.isEmpty());
    score.SetGrading(3, 0); // 7: 0; 5: 1 (age), 6: 0
    QVERIFY(score.IsComplete());
    QCOMPARE(record.Value, 10.0);
    QCOMPARE(record.Text, PG_SGA::Conclusion(10));
    QCOMPARE(record.Advice, PG_SGA::Advice(10));
}

// Previous weights are stored as answers under the "oldWeight" keys, and Start reads them back
// into the setters' state. The stored scores for items 5 and 6 survive Start even though the
// record's age would score item 5 on its own.
void tst_uTPG_SGAScore::reopenedRecord()
{
    TPG_SGA first;
    first.Weight = 60;
    first.Age = 70;
    first.SetAnswer(QStringLiteral("PGSGA_oldWeight_1m"), 64);
    first.SetAnswer(QStringLiteral("PGSGA_oldWeight_6m"), 66);
    first.SetAnswer(ItemKey(5), 3);
    first.SetAnswer(ItemKey(6), 2);
    QString json;
    first.SaveToJSON(json);

    TPG_SGA reopened;
    reopened.LoadFromJSON(json);
    TPG_SGAScore score(reopened);
    score.Start();
    QCOMPARE(score.OneMonthWeight(), 64);
    QCOMPARE(score.SixMonthWeight(), 66);
    // Stored item scores stay until the operator changes that item.
    QCOMPARE(reopened.GetAnswer(ItemKey(5)), 3.0);
    QCOMPARE(reopened.GetAnswer(ItemKey(6)), 2.0);

    // Clearing the one-month weight falls back to the six-month one and stays cleared when saved.
    score.SetOneMonthWeight(0);
    // With the one-month weight cleared, 60 against 66 kg is a 9.1 % loss over six months. That
    // falls between the 6 % and 10 % steps, so it scores 2.
    QCOMPARE(reopened.GetAnswer(ItemKey(1)), 2.0); // 6 kg of 66 kg: 9.1 % in six months
    reopened.SaveToJSON(json);
    TPG_SGA again;
    again.LoadFromJSON(json);
    // Clearing is saved as 0 under the one-month key, so a third load does not bring back 64.
    QCOMPARE(again.GetAnswer(QStringLiteral("PGSGA_oldWeight_1m")), 0.0);
    QCOMPARE(again.GetAnswer(QStringLiteral("PGSGA_oldWeight_6m")), 66.0);
}

// The test runs without a GUI application. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_uTPG_SGAScore)
#include "tst_uTPG_SGAScore.moc"
