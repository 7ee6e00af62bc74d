// The assessment calculations: each formula against values worked out by hand, what a change
// recomputes and grades (and with which condition and value), and the exchange with the sheet's
// items. The grader is a recording stand-in; grading against stored ranges is tested with the
// evaluation items.
#include "uTNutritionalAssessment.h"
#include "uTNutritionalAssessmentCalc.h"

#include <QTest>

namespace K = AssessmentKey;

using TSteps = QList<QPair<QString, QVariant>>;
// Registers the step list so that QFETCH can carry it as a data column.
Q_DECLARE_METATYPE(TSteps)

namespace {

// Records each grading call as "keyword|condition|value" and answers with a grade of "等级" +
// condition and a reference of "参考" + keyword. A saved item's grade therefore shows which
// condition it was graded with, e.g. "等级1月".
class TRecordingGrader : public TExamineGrader
{
public:
    TExamineGrade Grade(const QString &keyword, const QString &condition, double value) override
    {
        // DecimalText drops trailing zeros: 10.0 is written as "10".
        calls << QStringLiteral("%1|%2|%3").arg(keyword, condition, ExamineItem::DecimalText(value));
        return {QStringLiteral("等级") + condition, QStringLiteral("参考") + keyword};
    }
    QStringList calls;
};

// Wraps a braced list so that the data rows can be written inline.
TSteps steps(std::initializer_list<QPair<QString, QVariant>> list)
{
    return TSteps(list);
}

//! Applies the steps the way the form passes control changes: settings by name, measured values
//! by keyword.
void applySteps(TNutritionalAssessmentCalc &calc, const TSteps &list)
{
    // Steps apply in order, and a later step overrides an earlier one; several rows depend on
    // this, e.g. a formula changed after the weight.
    for (const auto &[key, value] : list) {
        if (key == QLatin1String("formula"))
            calc.SetIBWFormula(value.toString());
        else if (key == QLatin1String("period"))
            calc.SetWeightPeriod(value.toString());
        else if (key == QLatin1String("gender"))
            calc.SetGender(value.toString());
        else if (key == QLatin1String("age"))
            calc.SetAge(value.toInt());
        else if (key == QLatin1String("standard"))
            calc.SetStandardCreatinine(value.toDouble());
        else if (key == QLatin1String("reaction"))
            calc.SetPPDReaction(value.toBool());
        else
            calc.SetInput(key, value.toDouble());
    }
}

//! A new sheet as the form makes it: the system items, no height or weight.
std::unique_ptr<TNutritionalAssessment> newSheet()
{
    // Height and weight are 0, as the form leaves them before anything is measured.
    auto sheet = std::make_unique<TNutritionalAssessment>();
    TNutritionalAssessmentCalc::AddSystemItems(*sheet, 0, 0);
    return sheet;
}

// Hirata at 170 cm: (170 − 100) × 0.9 = 63. Broca gives 170 − 100 = 70, and modified Broca gives
// 65.
const QString hirata = QStringLiteral("平田公式");
const QString broca = QStringLiteral("Broca公式");
const QString brocaModified = QStringLiteral("Broca改良公式");

} // namespace

class tst_uTNutritionalAssessmentCalc : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formulas_data();
    void formulas();
    void gradingCalls_data();
    void gradingCalls();
    void newSheetItems();
    void savedItems_data();
    void savedItems();
    void sheetRoundTripGradesNothing();
};

// Each row applies steps and checks one computed value, rounded to four decimals. An invalid
// QVariant means no value may exist.
void tst_uTNutritionalAssessmentCalc::formulas_data()
{
    QTest::addColumn<TSteps>("input");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QVariant>("expected"); // invalid: no value
    const QVariant none;
    const QString h = K::Height, w = K::Weight;

    // 65 / 1.7² = 22.4913.
    QTest::newRow("BMI 170 cm 65 kg") << steps({{h, 170}, {w, 65}}) << K::BMI << QVariant(22.4913);
    QTest::newRow("BMI 150 cm 50 kg") << steps({{h, 150}, {w, 50}}) << K::BMI << QVariant(22.2222);
    // 47.36 / 1.6² lands a hair below 18.5 in floating point; rounded to four decimals it is 18.5,
    // so it is no longer underweight.
    QTest::newRow("BMI just under 18.5 rounds onto the edge") << steps({{h, 160}, {w, 47.36}}) << K::BMI << QVariant(18.5);
    QTest::newRow("BMI on 24") << steps({{h, 170}, {w, 69.36}}) << K::BMI << QVariant(24.0);
    QTest::newRow("BMI without height") << steps({{w, 65}}) << K::BMI << none;
    QTest::newRow("BMI without weight") << steps({{h, 170}}) << K::BMI << none;

    QTest::newRow("IBW Broca") << steps({{QStringLiteral("formula"), broca}, {h, 170}}) << K::IBW << QVariant(70.0);
    QTest::newRow("IBW modified Broca") << steps({{QStringLiteral("formula"), brocaModified}, {h, 170}}) << K::IBW << QVariant(65.0);
    QTest::newRow("IBW Hirata") << steps({{QStringLiteral("formula"), hirata}, {h, 170}}) << K::IBW << QVariant(63.0);
    QTest::newRow("IBW without formula") << steps({{h, 170}}) << K::IBW << none;
    QTest::newRow("IBW at 100 cm gives no weight") << steps({{QStringLiteral("formula"), broca}, {h, 100}}) << K::IBW << none;
    // 65 / 70 × 100 = 92.8571 with Broca; Hirata gives 65 / 63 × 100 = 103.1746.
    QTest::newRow("IBW% Broca") << steps({{QStringLiteral("formula"), broca}, {h, 170}, {w, 65}}) << K::IBWPercent << QVariant(92.8571);
    QTest::newRow("IBW% Hirata") << steps({{QStringLiteral("formula"), hirata}, {h, 170}, {w, 65}}) << K::IBWPercent << QVariant(103.1746);
    QTest::newRow("IBW% modified Broca") << steps({{QStringLiteral("formula"), brocaModified}, {h, 170}, {w, 65}}) << K::IBWPercent << QVariant(100.0);
    // IBW% is recomputed when the formula changes after the weight is in.
    QTest::newRow("IBW% follows a formula change") << steps({{QStringLiteral("formula"), broca}, {h, 170}, {w, 65}, {QStringLiteral("formula"), hirata}})
                                                   << K::IBWPercent << QVariant(103.1746);
    QTest::newRow("IBW% follows the weight") << steps({{QStringLiteral("formula"), broca}, {h, 170}, {w, 65}, {w, 70}}) << K::IBWPercent << QVariant(100.0);
    QTest::newRow("IBW% without IBW") << steps({{QStringLiteral("formula"), broca}, {h, 100}, {w, 65}}) << K::IBWPercent << none;

    // The change is (usual − current) / usual × 100, so a loss is positive: (70 − 63) / 70 = 10 %,
    // and a gain to 63 from 60 is −5 %.
    QTest::newRow("weight loss") << steps({{K::NormalWeight, 70}, {w, 63}}) << K::WeightChangePercent << QVariant(10.0);
    QTest::newRow("weight gain") << steps({{K::NormalWeight, 60}, {w, 63}}) << K::WeightChangePercent << QVariant(-5.0);
    QTest::newRow("weight change without usual weight") << steps({{w, 63}}) << K::WeightChangePercent << none;
    QTest::newRow("weight change without weight") << steps({{K::NormalWeight, 70}}) << K::WeightChangePercent << none;

    // AMC = AC − 0.314 × TSF: 25 − 3.14 = 21.86.
    QTest::newRow("AMC") << steps({{K::AC, 25}, {K::TSF, 10}}) << K::AMC << QVariant(21.86);
    QTest::newRow("AMC without TSF") << steps({{K::AC, 25}}) << K::AMC << none;
    QTest::newRow("AMC without AC") << steps({{K::TSF, 10}}) << K::AMC << none;

    // 1234 / 1300 × 100 = 94.9231. The order of the standard and the measurement does not matter.
    QTest::newRow("CHI") << steps({{QStringLiteral("standard"), 1300}, {K::Creatinine24h, 1234}}) << K::CHI << QVariant(94.9231);
    QTest::newRow("CHI on 90") << steps({{K::Creatinine24h, 900}, {QStringLiteral("standard"), 1000}}) << K::CHI << QVariant(90.0);
    QTest::newRow("CHI without standard") << steps({{K::Creatinine24h, 900}}) << K::CHI << none;

    // Both rows fit weight × 20 / 600: 60 → 2 and 90 → 3.
    QTest::newRow("NQA") << steps({{w, 60}, {K::Nqpas, 20}, {K::Njg, 600}}) << K::NQA << QVariant(2.0);
    QTest::newRow("NQA follows the weight") << steps({{w, 60}, {K::Nqpas, 20}, {K::Njg, 600}, {w, 90}}) << K::NQA << QVariant(3.0);
    QTest::newRow("NQA without urinary creatinine") << steps({{w, 60}, {K::Nqpas, 20}}) << K::NQA << none;
    QTest::newRow("NQA without weight") << steps({{K::Nqpas, 20}, {K::Njg, 600}}) << K::NQA << none;

    // Both rows fit intake / 6.25 − (urinary nitrogen + 3.5): 9.6 − 11.5 = −1.9, and with no
    // intake 0 − 11.5 = −11.5.
    QTest::newRow("NB") << steps({{K::Srdbz, 60}, {K::Nitrogen24h, 8}}) << K::NB << QVariant(-1.9);
    QTest::newRow("NB fasting") << steps({{K::Nitrogen24h, 8}}) << K::NB << QVariant(-11.5);
    QTest::newRow("NB without urinary nitrogen") << steps({{K::Srdbz, 60}}) << K::NB << none;

    const TSteps pni = steps({{K::ALB, 35}, {K::TSF, 10}, {K::TF, 2}});
    QTest::newRow("PNI no reaction") << pni << K::PNI << QVariant(52.1);
    // Each reaction level subtracts 5.8: 52.1, then 46.3 with the reaction ticked, then 40.5 with
    // a PPD count of 2. Unticking restores 52.1.
    QTest::newRow("PNI two reactions") << pni + steps({{QStringLiteral("reaction"), true}, {K::PPD, 2}}) << K::PNI << QVariant(40.5);
    QTest::newRow("PNI reaction under 5 mm") << pni + steps({{QStringLiteral("reaction"), true}}) << K::PNI << QVariant(46.3);
    QTest::newRow("PNI reaction unticked again")
        << pni + steps({{QStringLiteral("reaction"), true}, {K::PPD, 2}, {QStringLiteral("reaction"), false}}) << K::PNI << QVariant(52.1);
    QTest::newRow("PNI without TF") << steps({{K::ALB, 35}, {K::TSF, 10}}) << K::PNI << none;

    const TSteps nai = steps({{K::AC, 25}, {K::TSF, 10}, {K::PA, 0.3}, {K::RBP, 0.05}});
    QTest::newRow("NAI") << nai << K::NAI << QVariant(40.7104);
    QTest::newRow("NAI two reactions") << nai + steps({{QStringLiteral("reaction"), true}, {K::PPD, 2}}) << K::NAI << QVariant(40.7444);
    // NAI reads AMC, so changing AC recomputes AMC and then NAI.
    QTest::newRow("NAI follows AMC") << nai + steps({{K::AC, 26}}) << K::NAI << QVariant(43.3504);
    QTest::newRow("NAI without AMC") << steps({{K::PA, 0.3}, {K::RBP, 0.05}}) << K::NAI << none;

    QTest::newRow("NRI") << steps({{QStringLiteral("age"), 60}, {K::ALB, 35}, {K::TLC, 1.5}, {K::Xqx, 800}}) << K::NRI << QVariant(49.46);
    // A change of age alone recomputes NRI: 50 gives 49.9 against 60's 49.46.
    QTest::newRow("NRI follows the age") << steps({{K::ALB, 35}, {K::TLC, 1.5}, {K::Xqx, 800}, {QStringLiteral("age"), 50}}) << K::NRI << QVariant(49.9);
    QTest::newRow("NRI without zinc") << steps({{K::ALB, 35}, {K::TLC, 1.5}}) << K::NRI << none;
}

// What breaks: a formula constant, the rounding to four decimals that later formulas read, a
// dependent value left stale, or a value computed from a missing measurement.
void tst_uTNutritionalAssessmentCalc::formulas()
{
    // The grader only receives calls here. The value is checked directly, and a missing value must
    // also have no grade.
    QFETCH(TSteps, input);
    QFETCH(QString, keyword);
    QFETCH(QVariant, expected);
    TRecordingGrader grader;
    TNutritionalAssessmentCalc calc(&grader);
    applySteps(calc, input);
    const std::optional<double> value = calc.Value(keyword);
    if (!expected.isValid()) {
        QVERIFY2(!value, qPrintable(QString::number(value.value_or(0))));
        QCOMPARE(calc.Grade(keyword), QString());
    } else {
        QVERIFY(value);
        QCOMPARE(*value, expected.toDouble());
    }
}

// Starting from a new sheet and some earlier steps, each row lists the grading calls one change
// makes, in order.
void tst_uTNutritionalAssessmentCalc::gradingCalls_data()
{
    QTest::addColumn<TSteps>("before");
    QTest::addColumn<TSteps>("change");
    QTest::addColumn<QStringList>("calls");
    const QString h = K::Height, w = K::Weight;

    // With height or weight alone nothing can be computed, so nothing is graded.
    QTest::newRow("new sheet: weight without height") << TSteps() << steps({{w, 65}}) << QStringList();
    QTest::newRow("new sheet: height without weight") << TSteps() << steps({{h, 170}}) << QStringList();
    // IBW itself is not graded, but BMI and IBW% are.
    QTest::newRow("height then weight") << steps({{h, 170}}) << steps({{w, 65}})
                                        << QStringList{"BMI||22.4913", "IBWPercent||92.8571"};
    // A weight change regrades everything that reads the weight: 60 / 1.7² = 20.7612, 60 / 70 =
    // 85.7143 %, and NQA 60 × 20 / 600 = 2.
    QTest::newRow("weight change regrades IBW% and NQA") << steps({{h, 170}, {w, 65}, {K::Nqpas, 20}, {K::Njg, 600}}) << steps({{w, 60}})
                                                        << QStringList{"BMI||20.7612", "IBWPercent||85.7143", "NQA||2"};
    // Entering the same value again grades nothing.
    QTest::newRow("same weight again") << steps({{h, 170}, {w, 65}}) << steps({{w, 65}}) << QStringList();
    QTest::newRow("BMI graded with the value shown") << steps({{h, 160}}) << steps({{w, 47.36}})
                                                     << QStringList{"BMI||18.5", "IBWPercent||78.9333"};
    // The weight change is graded with the period as its condition, "1周" being the new sheet's
    // default.
    QTest::newRow("usual weight, period condition") << steps({{w, 63}}) << steps({{K::NormalWeight, 70}})
                                                    << QStringList{"WeightChangePercent|1周|10"};
    QTest::newRow("period change regrades") << steps({{w, 63}, {K::NormalWeight, 70}}) << steps({{QStringLiteral("period"), QStringLiteral("1月")}})
                                            << QStringList{"WeightChangePercent|1月|10"};
    // SSF is graded by the sum of TSF and SSF, 12 + 15 = 27, with the gender as its condition.
    QTest::newRow("skinfolds graded by their sum") << steps({{QStringLiteral("gender"), QStringLiteral("男")}, {K::TSF, 12}}) << steps({{K::SSF, 15}})
                                                   << QStringList{"SSF|男|27"};
    QTest::newRow("TSF change regrades the sum") << steps({{QStringLiteral("gender"), QStringLiteral("男")}, {K::SSF, 15}}) << steps({{K::TSF, 12}})
                                                 << QStringList{"TSF|男|12", "SSF|男|27"};
    // A gender change regrades every gender-conditioned index, and the gender is trimmed: " 女 "
    // becomes 女. AMC is 25 − 0.314 × 12 = 21.232.
    QTest::newRow("gender change regrades") << steps({{QStringLiteral("gender"), QStringLiteral("男")}, {K::TSF, 12}, {K::SSF, 15}, {K::AC, 25}})
                                            << steps({{QStringLiteral("gender"), QStringLiteral(" 女 ")}})
                                            << QStringList{"TSF|女|12", "SSF|女|27", "AC|女|25", "AMC|女|21.232"};
    QTest::newRow("AC grades AC and AMC") << steps({{K::TSF, 10}}) << steps({{K::AC, 25}}) << QStringList{"AC||25", "AMC||21.86"};
    // A measurement cleared to 0 gives no call.
    QTest::newRow("measurement cleared is not graded") << steps({{K::ALB, 35}}) << steps({{K::ALB, 0}}) << QStringList();
    QTest::newRow("PPD count with reaction") << steps({{K::ALB, 35}, {K::TSF, 10}, {K::TF, 2}, {QStringLiteral("reaction"), true}})
                                             << steps({{K::PPD, 2}}) << QStringList{"PPD||2", "PNI||40.5"};
    QTest::newRow("unticking reaction") << steps({{K::ALB, 35}, {K::TSF, 10}, {K::TF, 2}, {QStringLiteral("reaction"), true}, {K::PPD, 2}})
                                        << steps({{QStringLiteral("reaction"), false}}) << QStringList{"PNI||52.1"};
    QTest::newRow("typed MNA") << TSteps() << steps({{K::MNA, 23.5}}) << QStringList{"MNA||23.5"};
    // These inputs are never graded themselves. 24-hour creatinine without a standard gives no CHI
    // either.
    QTest::newRow("ungraded inputs") << TSteps() << steps({{K::Xqx, 800}, {K::Creatinine24h, 900}, {K::AbdominalPerimeter, 80}})
                                     << QStringList();
}

// Starting from a new sheet (Broca, one week): which indices are graded, with which condition and
// value, after one change.
void tst_uTNutritionalAssessmentCalc::gradingCalls()
{
    QFETCH(TSteps, before);
    QFETCH(TSteps, change);
    QFETCH(QStringList, calls);
    TRecordingGrader grader;
    TNutritionalAssessmentCalc calc(&grader);
    // LoadFromSheet on a new sheet sets Broca and one week. The calls from the earlier steps are
    // then cleared, so only the change counts.
    calc.LoadFromSheet(*newSheet());
    applySteps(calc, before);
    grader.calls.clear();
    applySteps(calc, change);
    QCOMPARE(grader.calls, calls);
}

// A new sheet gets the catalogue's items 1 to 35; the combos' defaults are stored so that the
// sheet computes the ideal weight without the operator choosing a formula first.
void tst_uTNutritionalAssessmentCalc::newSheetItems()
{
    // AddSystemItems creates the items in catalogue order, with show order i + 1, marked as
    // system, and only the first three printed. Every item is Modified, so the first save writes
    // them all.
    TNutritionalAssessment sheet;
    TNutritionalAssessmentCalc::AddSystemItems(sheet, 170, 65);
    QCOMPARE(sheet.GetItemCount(), 35);
    const auto &catalogue = AssessmentFormula::SystemItems();
    for (int i = 0; i < sheet.GetItemCount(); ++i) {
        const TNutritionalAssessment_Item *item = sheet.GetItem(i);
        QCOMPARE(item->ckeyword(), catalogue.at(i).keyword);
        QCOMPARE(item->cItem(), catalogue.at(i).caption);
        QCOMPARE(item->cShowOrder(), i + 1);
        QCOMPARE(item->cIsSystem(), 1);
        QCOMPARE(item->cShowInReport(), i < 3 ? 1 : 0);
        QVERIFY(item->Modified());
    }
    QCOMPARE(sheet.FindItemByKeyword(K::Height)->cResult(), 170.0);
    QCOMPARE(sheet.FindItemByKeyword(K::TLC)->cUnit(), QStringLiteral("×109/L"));
    QCOMPARE(sheet.FindItemByKeyword(K::PPD)->cReferTo(), QStringLiteral("0"));
    // PG-SGA is not among the 35 items.
    QVERIFY(!sheet.FindItemByKeyword(K::PG_SGA));

    TRecordingGrader grader;
    TNutritionalAssessmentCalc calc(&grader);
    // Loading reads what is stored and computes nothing. Even with 170 cm and 65 kg the BMI result
    // stored is 0, so there is no value and no grading call.
    calc.LoadFromSheet(sheet);
    QCOMPARE(calc.IBWFormula(), broca);
    QCOMPARE(calc.WeightPeriod(), QStringLiteral("1周"));
    QVERIFY(!calc.Value(K::BMI));
    QVERIFY(grader.calls.isEmpty());

    // EnsureSystemItem appends a missing catalogue item with show order 36. A second call returns
    // the same item and adds nothing.
    TNutritionalAssessment_Item *pgsga = TNutritionalAssessmentCalc::EnsureSystemItem(sheet, K::PG_SGA);
    QCOMPARE(pgsga->cShowOrder(), 36);
    QCOMPARE(TNutritionalAssessmentCalc::EnsureSystemItem(sheet, K::PG_SGA), pgsga);
    QCOMPARE(sheet.GetItemCount(), 36);
}

// Each row applies steps, saves, and checks one item's result, grade, reference text, print flag
// and, if given, caption.
void tst_uTNutritionalAssessmentCalc::savedItems_data()
{
    QTest::addColumn<TSteps>("input");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<double>("result");
    QTest::addColumn<QString>("grade");
    QTest::addColumn<QString>("referTo");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("caption");
    const QString w = K::Weight;

    // The weight-change caption gets " - " and the period appended. A loss of 10 % is printed,
    // while a gain of −5 % is not.
    QTest::newRow("weight loss printed with its period")
        << steps({{QStringLiteral("period"), QStringLiteral("1月")}, {K::NormalWeight, 70}, {w, 63}})
        << K::WeightChangePercent << 10.0 << "等级1月" << "" << 1 << "体重改变% - 1月";
    QTest::newRow("weight gain not printed") << steps({{K::NormalWeight, 60}, {w, 63}})
                                             << K::WeightChangePercent << -5.0 << "等级1周" << "" << 0 << "体重改变% - 1周";
    // The usual-weight item keeps the period in its reference text.
    QTest::newRow("usual weight keeps its period") << steps({{K::NormalWeight, 60}}) << K::NormalWeight << 60.0 << "" << "1周" << 0 << "";
    QTest::newRow("BMI not computed") << steps({{w, 65}}) << K::BMI << 0.0 << "" << "" << 0 << "";
    // The IBW item keeps the formula name as its reference text.
    QTest::newRow("IBW with its formula") << steps({{QStringLiteral("formula"), hirata}, {K::Height, 170}}) << K::IBW << 63.0 << "" << hirata << 1 << "";
    // NB is printed only when an intake is entered.
    QTest::newRow("NB printed") << steps({{K::Srdbz, 60}, {K::Nitrogen24h, 8}}) << K::NB << -1.9 << "等级" << "" << 1 << "";
    QTest::newRow("NB without intake not printed") << steps({{K::Nitrogen24h, 8}}) << K::NB << -11.5 << "等级" << "" << 0 << "";
    QTest::newRow("PNI printed with its three measurements") << steps({{K::ALB, 35}, {K::TSF, 10}, {K::TF, 2}}) << K::PNI << 52.1 << "等级" << "" << 1 << "";
    // The 24-hour creatinine item keeps the standard excretion as its reference text.
    QTest::newRow("standard creatinine kept with 24h creatinine")
        << steps({{QStringLiteral("standard"), 1234.5}, {K::Creatinine24h, 1000}}) << K::Creatinine24h << 1000.0 << "" << "1234.5" << 1 << "";
    // Without a reaction, PPD stores 0, a fixed grade text and "0" as its reference, without
    // calling the grader. With a reaction the reference becomes "-1" and the grader grades it.
    QTest::newRow("no skin reaction") << TSteps() << K::PPD << 0.0 << "无免疫力" << "0" << 1 << "";
    QTest::newRow("skin reactions") << steps({{QStringLiteral("reaction"), true}, {K::PPD, 2}}) << K::PPD << 2.0 << "等级" << "-1" << 1 << "";
}

// The read-back a save runs: value, grade, auxiliary value and whether the report prints it.
void tst_uTNutritionalAssessmentCalc::savedItems()
{
    QFETCH(TSteps, input);
    QFETCH(QString, keyword);
    QFETCH(double, result);
    QFETCH(QString, grade);
    QFETCH(QString, referTo);
    QFETCH(int, shown);
    QFETCH(QString, caption);
    TRecordingGrader grader;
    TNutritionalAssessmentCalc calc(&grader);
    auto sheet = newSheet();
    calc.LoadFromSheet(*sheet);
    applySteps(calc, input);
    calc.SaveToSheet(*sheet);
    const TNutritionalAssessment_Item *item = sheet->FindItemByKeyword(keyword);
    QCOMPARE(item->cResult(), result);
    QCOMPARE(item->cPjjg(), grade);
    // The reference is compared only when given, except for the weight change, where an empty text
    // is itself expected.
    if (!referTo.isEmpty() || keyword == K::WeightChangePercent)
        QCOMPARE(item->cReferTo(), referTo);
    QCOMPARE(item->cShowInReport(), shown);
    if (!caption.isEmpty())
        QCOMPARE(item->cItem(), caption);
}

// Opening a stored sheet shows what was stored and grades nothing; saving it again stores the
// same values, grades and reference texts.
void tst_uTNutritionalAssessmentCalc::sheetRoundTripGradesNothing()
{
    // Saves a fully filled sheet and reopens it with a fresh grader. Nothing may be graded, and
    // the settings, values, grades and references must come back.
    TRecordingGrader grader;
    TNutritionalAssessmentCalc calc(&grader);
    auto sheet = newSheet();
    sheet->SetGender(QStringLiteral("女"));
    calc.LoadFromSheet(*sheet);
    applySteps(calc, steps({{QStringLiteral("formula"), hirata}, {QStringLiteral("period"), QStringLiteral("3月")}, {K::Height, 160},
                       {K::Weight, 50}, {K::NormalWeight, 55}, {K::TSF, 12}, {K::SSF, 15}, {K::AC, 24}, {K::ALB, 35}, {K::TF, 2},
                       {K::PA, 0.25}, {K::RBP, 0.04}, {QStringLiteral("reaction"), true}, {K::PPD, 1},
                       {QStringLiteral("standard"), 1100}, {K::Creatinine24h, 990}}));
    // A questionnaire result can carry a grade text without a value.
    calc.SetQuestionnaireResult(K::SGA, std::nullopt, QStringLiteral("B 中度营养不良"));
    // A hand-typed grade overrides the computed one and must survive the save.
    calc.SetGradeText(K::RBP, QStringLiteral("手填"));
    calc.SaveToSheet(*sheet);

    TRecordingGrader quiet;
    TNutritionalAssessmentCalc reopened(&quiet);
    reopened.LoadFromSheet(*sheet);
    QVERIFY(quiet.calls.isEmpty());
    QCOMPARE(reopened.Gender(), QStringLiteral("女"));
    QCOMPARE(reopened.IBWFormula(), hirata);
    QCOMPARE(reopened.WeightPeriod(), QStringLiteral("3月"));
    QCOMPARE(reopened.StandardCreatinine(), 1100.0);
    QVERIFY(reopened.PPDReaction());
    for (const auto &e : AssessmentFormula::SystemItems()) {
        // Items past order 35 are added only by EnsureSystemItem and are not part of this sheet.
        if (e.order > 35)
            continue;
        QCOMPARE(reopened.Value(e.keyword).value_or(0), calc.Value(e.keyword).value_or(0));
        QCOMPARE(reopened.Grade(e.keyword), calc.Grade(e.keyword));
        // The 24-hour creatinine item keeps the standard excretion as its reference text.
        if (e.keyword != K::Creatinine24h)
            QCOMPARE(reopened.Reference(e.keyword), calc.Reference(e.keyword));
    }
    // Hirata at 160 cm: (160 − 100) × 0.9 = 54.
    QCOMPARE(reopened.Value(K::IBW), std::optional<double>(54));
    QCOMPARE(reopened.Grade(K::SGA), QStringLiteral("B 中度营养不良"));
    QCOMPARE(reopened.Grade(K::RBP), QStringLiteral("手填"));
}

QTEST_GUILESS_MAIN(tst_uTNutritionalAssessmentCalc)
#include "tst_uTNutritionalAssessmentCalc.moc"
