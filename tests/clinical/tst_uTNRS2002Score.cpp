// NRS 2002 scoring: disease, nutritional status and age sections, total and conclusion.
#include "uTNRS2002Score.h"

#include <QTest>
#include <cmath>

namespace {
// The answer keys that GetAnswer reads back: section one (disease), the BMI and weight-loss
// subscores, the nutrition section as a whole, and age.
const QString kDisease = QStringLiteral("NRS2002_1");
const QString kBMI = QStringLiteral("NRS2002_2_1");
const QString kWeightLoss = QStringLiteral("NRS2002_2_2");
const QString kNutrition = QStringLiteral("NRS2002_2");
const QString kAge = QStringLiteral("NRS2002_3");

// Looks up a diagnosis by its exact caption in NRS2002::Diagnoses() and returns its position, or
// -1 if no caption matches. diseaseScore turns each step's caption into the index that
// SetDiagnosis takes, so a misspelt caption in the data fails at the QVERIFY2 with the step named,
// instead of ticking another row.
int DiagnosisIndex(const QString &caption)
{
    const auto &diagnoses = NRS2002::Diagnoses();
    for (int i = 0; i < diagnoses.size(); ++i) {
        if (diagnoses.at(i).caption == caption)
            return i;
    }
    return -1;
}
} // namespace

class tst_uTNRS2002Score : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void measurementsOnStart_data();
    void measurementsOnStart();
    void diseaseScore_data();
    void diseaseScore();
    void weightLoss_data();
    void weightLoss();
    void totalAndConclusion_data();
    void totalAndConclusion();
    void completeNeedsPeriodAndIntake();
};

// Section answers right after Start, taken from BMI and age alone. The cut is strictly below 18.5:
// 18.4 scores 3 and 18.5 scores 0. The next two rows show that the comparison uses the value
// rounded to four decimals. 18.499999999999996 rounds to 18.5 and scores 0, while 18.49994 rounds
// to 18.4999 and scores 3. Age 70 scores 1 and 69 scores 0. A BMI of 0 leaves the subscore at -1
// and counts as not low.
void tst_uTNRS2002Score::measurementsOnStart_data()
{
    QTest::addColumn<double>("bmi");
    QTest::addColumn<int>("age");
    QTest::addColumn<double>("bmiScore");
    QTest::addColumn<double>("ageScore");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Total 3 (BMI) + 1 (age) = 4, at risk. In the last row only age counts, so the total is 1 and
    // there is no risk.
    QTest::newRow("BMI 18.4, age 70") << 18.4 << 70 << 3.0 << 1.0 << 4.0 << QStringLiteral("有营养风险");
    QTest::newRow("BMI 18.5, age 69") << 18.5 << 69 << 0.0 << 0.0 << 0.0 << QStringLiteral("无营养风险");
    QTest::newRow("BMI computed a hair below 18.5") << 18.499999999999996 << 40 << 0.0 << 0.0 << 0.0 << QStringLiteral("无营养风险");
    QTest::newRow("BMI 18.49994 shows as 18.4999") << 18.49994 << 40 << 3.0 << 0.0 << 3.0 << QStringLiteral("有营养风险");
    QTest::newRow("BMI not known is not low") << 0.0 << 70 << -1.0 << 1.0 << 1.0 << QStringLiteral("无营养风险");
}

// Start reads BMI, Age and Weight from the record given to the constructor and writes the section
// answers, Value and Text back into that same record, which is why the asserts read `record`
// rather than `score`.
void tst_uTNRS2002Score::measurementsOnStart()
{
    QFETCH(double, bmi);
    QFETCH(int, age);
    QFETCH(double, bmiScore);
    QFETCH(double, ageScore);
    QFETCH(double, value);
    QFETCH(QString, text);
    TNRS2002 record;
    record.BMI = bmi;
    record.Age = age;
    // A non-zero current weight, so that Start has a weight to copy into the previous weight.
    record.Weight = 60;
    TNRS2002Score score(record);
    score.Start();
    QCOMPARE(record.GetAnswer(kBMI), bmiScore);
    QCOMPARE(record.GetAnswer(kAge), ageScore);
    // The previous weight starts at the current one: no loss.
    QCOMPARE(score.PreviousWeight(), 60);
    QCOMPARE(record.GetAnswer(kWeightLoss), 0.0);
    QCOMPARE(record.Value, value);
    QCOMPARE(record.Text, text);
}

// Each row replays tick and untick steps, then checks section one, the chosen severity and the
// normal flag.
void tst_uTNRS2002Score::diseaseScore_data()
{
    // Steps: "+caption" ticks, "-caption" unticks, "normal" chooses the normal option.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<double>("disease");
    QTest::addColumn<int>("severity");
    QTest::addColumn<bool>("normal");
    // Section one takes the highest severity, not the sum. One caption has severity 2 and the
    // other 3, so the answer is 3, and unticking the 3 brings it back to 2.
    QTest::newRow("two diagnoses: the highest severity") << QStringList{QStringLiteral("+腹部大手术"), QStringLiteral("+颅脑损伤")}
                                                         << 3.0 << 3 << false;
    QTest::newRow("unticking the highest") << QStringList{QStringLiteral("+腹部大手术"), QStringLiteral("+颅脑损伤"),
                                                          QStringLiteral("-颅脑损伤")}
                                           << 2.0 << 2 << false;
    // Two severity-1 diagnoses still give 1, which confirms the maximum rule.
    QTest::newRow("severities 1 and 1 do not add") << QStringList{QStringLiteral("+髋骨骨折"), QStringLiteral("+血液透析")}
                                                   << 1.0 << 1 << false;
    // Choosing normal clears every tick and leaves section one at 0.
    QTest::newRow("normal unticks every diagnosis")
        << QStringList{QStringLiteral("+重症肺炎"), QStringLiteral("+APACHE评分＞10分的ICU患者"), QStringLiteral("normal")} << 0.0
        << 0 << true;
    // Ticking a diagnosis after normal clears the normal choice again.
    QTest::newRow("a diagnosis after normal") << QStringList{QStringLiteral("normal"), QStringLiteral("+脑卒中")} << 2.0 << 2
                                              << false;
    // With no tick left and normal never chosen, section one falls to 0 and neither flag is set.
    QTest::newRow("all unticked again") << QStringList{QStringLiteral("+骨髓移植"), QStringLiteral("-骨髓移植")} << 0.0 << 0
                                        << false;
}

void tst_uTNRS2002Score::diseaseScore()
{
    QFETCH(QStringList, steps);
    QFETCH(double, disease);
    QFETCH(int, severity);
    QFETCH(bool, normal);
    TNRS2002 record;
    record.Weight = 60;
    record.BMI = 22;
    TNRS2002Score score(record);
    score.Start();
    for (const QString &step : steps) {
        if (step == QStringLiteral("normal")) {
            score.ChooseNormal();
            continue;
        }
        // mid(1) strips the leading '+' or '-' so that only the caption is looked up.
        const int index = DiagnosisIndex(step.mid(1));
        QVERIFY2(index >= 0, qPrintable(step));
        // A '+' step ticks the diagnosis and a '-' step unticks it.
        score.SetDiagnosis(index, step.startsWith(u'+'));
    }
    QCOMPARE(record.GetAnswer(kDisease), disease);
    QCOMPARE(score.SelectedSeverity(), severity);
    QCOMPARE(score.IsNormalChosen(), normal);
    // The answer for the chosen severity level is stored under its own key and holds that level:
    // severity 3 means NRS2002_1_3 = 3.
    if (score.SelectedSeverity() > 0)
        QCOMPARE(record.GetAnswer(QStringLiteral("NRS2002_1_%1").arg(score.SelectedSeverity())), double(score.SelectedSeverity()));
    if (score.IsNormalChosen()) {
        QCOMPARE(record.GetAnswer(QStringLiteral("NRS2002_1_0")), 0.0);
        for (int i = 0; i < NRS2002::Diagnoses().size(); ++i)
            QVERIFY(!score.IsDiagnosisTicked(i));
    }
    // BMI 22 scores 0, no weight is lost and no age is given, so the total the test expects equals
    // section one by itself.
    QCOMPARE(record.Value, record.GetAnswer(kDisease));
}

// Period codes, as the rows bear out: 0 scores a loss above 5 % as 1, 1 scores it as 2, and 2
// scores it as 3. The change percent is (weight − previous) × 100 / previous, and the loss in kg
// is previous − weight.
void tst_uTNRS2002Score::weightLoss_data()
{
    QTest::addColumn<int>("weight");
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("period");
    QTest::addColumn<double>("lossScore");
    QTest::addColumn<double>("changePercent"); // NaN: none shown
    const double none = std::nan("");
    // (60 − 64) × 100 / 64 = −6.25 %, a loss above 5 % with period 1, so it scores 2.
    QTest::newRow("6.25 % in 2 months") << 60 << 64 << 1 << 2.0 << -6.25;
    // A loss of 3 / 63 is 4.76 %, under 5 %, so it scores 0 even with the shortest period.
    QTest::newRow("4.76 % whatever the period") << 60 << 63 << 2 << 0.0 << (60 - 63) * 100.0 / 63;
    // (95 − 100) × 100 / 100 = −5 % exactly. The rule is "more than 5 %", so this scores 0.
    QTest::newRow("exactly 5 % is not more than 5 %") << 95 << 100 << 2 << 0.0 << -5.0;
    QTest::newRow("6 % in 3 months") << 94 << 100 << 0 << 1.0 << -6.0;
    QTest::newRow("6 % in 1 month") << 94 << 100 << 2 << 3.0 << -6.0;
    // A previous weight over 100 kg: (110 − 120) × 100 / 120 = −8.33 %, which scores 3 with period
    // 2.
    QTest::newRow("previous weight above 100 kg") << 110 << 120 << 2 << 3.0 << (110 - 120) * 100.0 / 120;
    // A gain gives a positive percent and scores 0.
    QTest::newRow("a gain") << 60 << 55 << 2 << 0.0 << (60 - 55) * 100.0 / 55;
    // Period -1 means no period is chosen, so a 14 % loss leaves the score at the 0 it had from
    // Start.
    QTest::newRow("loss without a period keeps the starting score") << 60 << 70 << -1 << 0.0 << (60 - 70) * 100.0 / 70;
    // When either weight is 0 no change can be computed: the subscore is -1 and both optional
    // results are empty.
    QTest::newRow("previous weight 0: no loss") << 60 << 0 << 2 << -1.0 << none;
    QTest::newRow("current weight not known: no loss") << 0 << 64 << 2 << -1.0 << none;
}

// The order is Start first, then SetPeriod, then SetPreviousWeight. The loss is scored once both
// the period and the previous weight are known.
void tst_uTNRS2002Score::weightLoss()
{
    QFETCH(int, weight);
    QFETCH(int, previous);
    QFETCH(int, period);
    QFETCH(double, changePercent);
    QFETCH(double, lossScore);
    TNRS2002 record;
    record.Weight = weight;
    record.BMI = 22;
    TNRS2002Score score(record);
    score.Start();
    score.SetPeriod(period);
    score.SetPreviousWeight(previous);
    QCOMPARE(record.GetAnswer(kWeightLoss), lossScore);
    // NaN in the data marks rows where both WeightChangePercent and WeightLossKg must be empty.
    if (std::isnan(changePercent)) {
        QVERIFY(!score.WeightChangePercent());
        QVERIFY(!score.WeightLossKg());
    } else {
        // value_or(-999) makes an unexpectedly empty optional fail the comparison instead of being
        // dereferenced.
        QCOMPARE(score.WeightChangePercent().value_or(-999), changePercent);
        QCOMPARE(score.WeightLossKg().value_or(-999), double(previous - weight));
    }
    // The section takes the highest of BMI (0), weight loss and food intake (not answered).
    QCOMPARE(record.GetAnswer(kNutrition), std::max(0.0, record.GetAnswer(kWeightLoss)));
}

// Each row sets BMI and age, may tick one diagnosis, answers food intake, and checks the nutrition
// section, the total and the conclusion. The cut-off is a total of 3.
void tst_uTNRS2002Score::totalAndConclusion_data()
{
    QTest::addColumn<double>("bmi");
    QTest::addColumn<int>("age");
    QTest::addColumn<QString>("diagnosis"); // empty: section one untouched
    QTest::addColumn<int>("intake");
    QTest::addColumn<double>("nutrition");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // 1 (diagnosis) + 1 (intake 1) + 1 (age 70) = 3, at risk. The next row has age 69, giving 2
    // and no risk.
    QTest::newRow("1 + 1 + 1 = 3") << 22.0 << 70 << QStringLiteral("髋骨骨折") << 1 << 1.0 << 3.0 << QStringLiteral("有营养风险");
    QTest::newRow("1 + 1 + 0 = 2") << 22.0 << 69 << QStringLiteral("髋骨骨折") << 1 << 1.0 << 2.0 << QStringLiteral("无营养风险");
    // BMI 18.4 scores 3 and intake 2 scores less, so the nutrition section keeps 3 rather than
    // adding the two.
    QTest::newRow("intake 51～75% with BMI score 3: maximum, not sum")
        << 18.4 << 40 << QString() << 2 << 3.0 << 3.0 << QStringLiteral("有营养风险");
    QTest::newRow("76～100％ scores 3") << 22.0 << 40 << QString() << 3 << 3.0 << 3.0 << QStringLiteral("有营养风险");
    // Disease 3 plus age 1 reaches 4 with the nutrition section at 0.
    QTest::newRow("disease 3 and age 1 without nutrition") << 22.0 << 80 << QStringLiteral("颅脑损伤") << 0 << 0.0 << 4.0
                                                           << QStringLiteral("有营养风险");
}

void tst_uTNRS2002Score::totalAndConclusion()
{
    QFETCH(QString, diagnosis);
    QFETCH(double, bmi);
    QFETCH(int, age);
    QFETCH(int, intake);
    QFETCH(double, nutrition);
    QFETCH(double, value);
    QFETCH(QString, text);
    TNRS2002 record;
    record.BMI = bmi;
    record.Age = age;
    record.Weight = 60;
    TNRS2002Score score(record);
    score.Start();
    // An empty diagnosis leaves section one untouched.
    if (!diagnosis.isEmpty())
        score.SetDiagnosis(DiagnosisIndex(diagnosis), true);
    // The period is set before the intake so that the sheet is complete;
    // completeNeedsPeriodAndIntake shows that both are needed.
    score.SetPeriod(0);
    score.SetFoodIntake(intake);
    QCOMPARE(record.GetAnswer(kNutrition), nutrition);
    QCOMPARE(record.Value, value);
    QCOMPARE(record.Text, text);
}

// Completeness needs both a period and a food-intake answer: the period alone is not enough, and
// intake 0 counts as an answer.
void tst_uTNRS2002Score::completeNeedsPeriodAndIntake()
{
    TNRS2002 record;
    record.Weight = 60;
    TNRS2002Score score(record);
    score.Start();
    score.SetPeriod(1);
    QVERIFY(!score.IsComplete());
    score.SetFoodIntake(0);
    QVERIFY(score.IsComplete());
}

QTEST_GUILESS_MAIN(tst_uTNRS2002Score)
#include "tst_uTNRS2002Score.moc"
