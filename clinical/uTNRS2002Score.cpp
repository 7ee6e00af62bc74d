/*
 * Scores the NRS 2002 sheet into a TNRS2002 record. Section 一 comes from the ticked diagnoses,
 * section 二 from BMI, weight loss and food intake, plus an age point. TNRS2002Score holds the
 * form's ticks and choices. Each setter refreshes its section through CheckSection1 or
 * CheckSection2, which write that section's answers and call Recompute for Value and Text. Start
 * runs first so the BMI answer exists before section 二 takes its maximum.
 */
#include "uTNRS2002Score.h"

#include <algorithm>

namespace NRS2002 {

const QList<TDiagnosis> &Diagnoses()
{
    // Order matters: index i is check box i, m_ticked is sized from this list, and the severities
    // here drive every section 一 answer.
    static const QList<TDiagnosis> diagnoses{
        {QStringLiteral("髋骨骨折"), 1},
        {QStringLiteral("COPD急性发作或有并发症者"), 1},
        {QStringLiteral("肝硬化急性发作或有并发症者"), 1},
        {QStringLiteral("其它慢性疾病急性发作或有并发症者"), 1},
        {QStringLiteral("血液透析"), 1},
        {QStringLiteral("非血液系统恶性肿瘤"), 1},
        {QStringLiteral("腹部大手术"), 2},
        {QStringLiteral("脑卒中"), 2},
        {QStringLiteral("重症肺炎"), 2},
        {QStringLiteral("血液系统恶性肿瘤"), 2},
        {QStringLiteral("颅脑损伤"), 3},
        {QStringLiteral("骨髓移植"), 3},
        {QStringLiteral("APACHE评分＞10分的ICU患者"), 3},
    };
    return diagnoses;
}

const QStringList &SeverityCaptions()
{
    static const QStringList captions{QStringLiteral("0 - 正常营养状况。正常营养需求。"), QStringLiteral("1 - 营养需要量轻度增加："),
                                      QStringLiteral("2 - 营养需要量中度增加："), QStringLiteral("3 - 营养需要量重度增加：")};
    return captions;
}

const QStringList &PeriodCaptions()
{
    static const QStringList captions{QStringLiteral("3个月内（1分）"), QStringLiteral("2个月内（2分）"),
                                      QStringLiteral("1个月内（3分）")};
    return captions;
}

const QStringList &FoodIntakeCaptions()
{
    static const QStringList captions{QStringLiteral("＜25％"), QStringLiteral("25～50%"), QStringLiteral("51～75%"),
                                      QStringLiteral("76～100％")};
    return captions;
}

int BMIScore(double bmi)
{
    const double value = EditValue(bmi);
    if (!(value > 0))
        return -1;
    // There is a single cut: 18.4 scores 3, while 18.5 and above score 0.
    return value < 18.5 ? 3 : 0;
}

int AgeScore(int age)
{
    return age >= 70 ? 1 : 0;
}

// With 60 kg before, 57 kg gives 300 > 300, which is false; 56 kg gives 400 > 300, which is true.
// A weight gain makes the left side negative, so it is never a loss.
bool LostMoreThanFivePercent(int weight, int previousWeight)
{
    // Whole kilograms: compared without division, so that exactly 5 % is never taken for more.
    return 100LL * (previousWeight - weight) > 5LL * previousWeight;
}

QString Conclusion(double total)
{
    return total >= 3 ? QStringLiteral("有营养风险") : QStringLiteral("无营养风险");
}

} // namespace NRS2002

namespace {
const QString kDisease = QStringLiteral("NRS2002_1");
const QString kNormal = QStringLiteral("NRS2002_1_0");
const QString kBMI = QStringLiteral("NRS2002_2_1");
const QString kOldWeight = QStringLiteral("NRS2002_oldWeight");
const QString kWeightLoss = QStringLiteral("NRS2002_2_2");
const QString kFoodIntake = QStringLiteral("NRS2002_2_3");
const QString kNutrition = QStringLiteral("NRS2002_2");
const QString kAge = QStringLiteral("NRS2002_3");

QString SeverityKey(int severity)
{
    return QStringLiteral("NRS2002_1_%1").arg(severity);
}
} // namespace

// m_ticked starts with one false per diagnosis, so the indices SetDiagnosis takes match
// Diagnoses().
TNRS2002Score::TNRS2002Score(TNRS2002 &record) : m_record(record), m_ticked(NRS2002::Diagnoses().size(), false) {}

int TNRS2002Score::InitialPreviousWeight() const
{
    return std::clamp(m_record.Weight, 0, NRS2002::PreviousWeightMax);
}

void TNRS2002Score::Start()
{
    // The BMI is answered before CheckSection2, which reads it for the section 二 maximum. The age
    // answer is set last and is picked up by the final Recompute.
    m_record.SetAnswer(kBMI, NRS2002::BMIScore(m_record.BMI));
    m_previousWeight = InitialPreviousWeight();
    CheckSection2();
    m_record.SetAnswer(kAge, NRS2002::AgeScore(m_record.Age));
    Recompute();
}

void TNRS2002Score::SetDiagnosis(int index, bool ticked)
{
    // An index outside the diagnosis list is ignored and leaves the record untouched.
    if (index < 0 || index >= m_ticked.size())
        return;
    m_ticked[index] = ticked;
    CheckSection1();
}

void TNRS2002Score::ChooseNormal()
{
    m_ticked.fill(false);
    m_normal = true;
    CheckSection1();
}

bool TNRS2002Score::IsDiagnosisTicked(int index) const
{
    return index >= 0 && index < m_ticked.size() && m_ticked.at(index);
}

int TNRS2002Score::SelectedSeverity() const
{
    int severity = 0;
    for (int i = 0; i < m_ticked.size(); ++i) {
        if (m_ticked.at(i))
            severity = std::max(severity, NRS2002::Diagnoses().at(i).severity);
    }
    return severity;
}

void TNRS2002Score::CheckSection1()
{
    const int highest = SelectedSeverity();
    // The four options form one group: a ticked diagnosis selects its severity instead of "normal".
    if (highest > 0)
        m_normal = false;
    m_record.SetAnswer(kDisease, highest);
    if (m_normal)
        m_record.SetAnswer(kNormal, 0);
    for (int severity = 1; severity <= 3; ++severity) {
        bool present = false;
        for (int i = 0; i < m_ticked.size(); ++i)
            present = present || (m_ticked.at(i) && NRS2002::Diagnoses().at(i).severity == severity);
        // Each severity key holds its own number when any ticked diagnosis has that severity, else
        // 0. Ticks at severities 1 and 3 write 1, 0 and 3.
        m_record.SetAnswer(SeverityKey(severity), present ? severity : 0);
    }
    Recompute();
}

void TNRS2002Score::SetPreviousWeight(int kg)
{
    m_previousWeight = std::clamp(kg, 0, NRS2002::PreviousWeightMax);
    CheckSection2();
}

void TNRS2002Score::SetPeriod(int index)
{
    // An index outside the periods unsets the choice (-1), which also makes IsComplete false.
    m_period = index >= 0 && index < NRS2002::PeriodCaptions().size() ? index : -1;
    CheckSection2();
}

void TNRS2002Score::SetFoodIntake(int index)
{
    m_foodIntake = index >= 0 && index < NRS2002::FoodIntakeCaptions().size() ? index : -1;
    CheckSection2();
}

std::optional<double> TNRS2002Score::WeightLossKg() const
{
    if (m_previousWeight <= 0 || m_record.Weight <= 0)
        return std::nullopt;
    // 60 kg before and 57 kg now gives 3; a gain gives a negative number.
    return double(m_previousWeight - m_record.Weight);
}

std::optional<double> TNRS2002Score::WeightChangePercent() const
{
    if (m_previousWeight <= 0 || m_record.Weight <= 0)
        return std::nullopt;
    // 60 kg before and 57 kg now gives -5.
    return (m_record.Weight - m_previousWeight) * 100.0 / m_previousWeight;
}

void TNRS2002Score::CheckSection2()
{
    // A previous weight of 0 writes nothing here, so any value stored earlier stays.
    if (m_previousWeight > 0)
        m_record.SetAnswer(kOldWeight, m_previousWeight);
    if (m_previousWeight > 0 && m_record.Weight > 0) {
        if (!NRS2002::LostMoreThanFivePercent(m_record.Weight, m_previousWeight))
            m_record.SetAnswer(kWeightLoss, 0);
        else if (m_period >= 0)
            m_record.SetAnswer(kWeightLoss, m_period + 1);
        // A loss above 5 % without a period keeps the score it had until the period is chosen.
    } else {
        // Without both weights there is no loss to score (and no division by a zero weight).
        m_record.SetAnswer(kWeightLoss, -1);
    }
    m_record.SetAnswer(kFoodIntake, m_foodIntake);
    // The section takes the highest of its three answers: BMI 3, loss 0 and intake 1 give 3. An
    // unanswered -1 never beats a scored answer.
    m_record.SetAnswer(kNutrition, std::max({m_record.GetAnswer(kBMI), m_record.GetAnswer(kWeightLoss),
                                             m_record.GetAnswer(kFoodIntake)}));
    Recompute();
}

void TNRS2002Score::Recompute()
{
    // A section not scored yet (-1) counts 0.
    m_record.Value = std::max(0.0, m_record.GetAnswer(kDisease)) + std::max(0.0, m_record.GetAnswer(kNutrition))
                     + std::max(0.0, m_record.GetAnswer(kAge));
    // Text is rewritten on every recompute, complete or not. For example, disease 2, nutrition 3
    // and age 1 make 6, which gives "有营养风险".
    m_record.Text = NRS2002::Conclusion(m_record.Value);
}
