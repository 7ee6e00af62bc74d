/*
 * Turns the PG-SGA form's entries into item scores, a total, a conclusion and advice on a TPG_SGA
 * record. The PG_SGA namespace holds the fixed choice captions and the pure grading functions:
 * weight-loss bands, stress grades, and the conclusion and advice thresholds. TPG_SGAScore keeps
 * the form's current selections, and each setter recomputes one item. That item's score goes into
 * the record under "PGSGA_n", and Recompute then refreshes Value, Text and Advice. Start must run
 * before item 1 is written, because CheckQ1 does nothing until m_started is set.
 */
#include "uTPG_SGAScore.h"

#include <algorithm>
#include <cmath>

namespace PG_SGA {

// Each caption list is built once on first use and returned by reference; the setters take indices
// into these lists, so reordering a list changes which choice an index means.
const QStringList &RecentChangeCaptions()
{
    static const QStringList captions{QStringLiteral("下降 (1)"), QStringLiteral("无改变 (0)"), QStringLiteral("增加 (0)")};
    return captions;
}

const QStringList &IntakeChangeCaptions()
{
    static const QStringList captions{QStringLiteral("无改变 (0)"), QStringLiteral("大于平常 (0)"), QStringLiteral("小于平常 (1)")};
    return captions;
}

const QStringList &IntakeNowCaptions()
{
    static const QStringList captions{QStringLiteral("普食但少于正常饭量 (1)"), QStringLiteral("固体食物很少 (2)"),
                                      QStringLiteral("流食 (3)"),
                                      QStringLiteral("仅为营养添加剂 (4)"),
                                      QStringLiteral("各种食物都很少 (5)"),
                                      QStringLiteral("仅依赖管饲或静脉营养 (6)")};
    return captions;
}

const QStringList &SymptomCaptions()
{
    // m_symptoms is sized from this list, and CheckQ3 scores ticked box i by the caption at
    // position i.
    static const QStringList captions{
        QStringLiteral("没有饮食问题 (0)"),  QStringLiteral("恶心 (1)"),
        QStringLiteral("便秘 (1)"),          QStringLiteral("口腔疼痛 (2)"),
        QStringLiteral("味觉异常或无 (1)"),  QStringLiteral("吞咽障碍 (2)"),
        QStringLiteral("无食欲，不想吃饭 (3)"), QStringLiteral("呕吐 (3)"),
        QStringLiteral("腹泻 (3)"),          QStringLiteral("口腔干燥 (1)"),
        QStringLiteral("食物气味干扰 (1)"),  QStringLiteral("早饱 (1)"),
        QStringLiteral("疼痛 (3)；部位？"),  QStringLiteral("其他：情绪低落，金钱或牙齿问题 (1)"),
    };
    return captions;
}

const QStringList &ActivityCaptions()
{
    static const QStringList captions{QStringLiteral("正常，无限制 (0)"), QStringLiteral("与平常相比稍差，但尚能正常活动 (1)"),
                                      QStringLiteral("多数事情不能胜任，但卧床或坐着的时间不超过12小时 (2)"),
                                      QStringLiteral("活动很少，一天多数时间卧床或坐着 (3)"),
                                      QStringLiteral("卧床不起，很少下床 (3)")};
    return captions;
}

const QStringList &ConditionCaptions()
{
    // m_conditions is sized from this list, and CheckQ5 scores ticked box i by the caption at
    // position i.
    static const QStringList captions{QStringLiteral("癌症 (1)"), QStringLiteral("AIDS (1)"), QStringLiteral("肺性或心脏恶病质 (1)"),
                                      QStringLiteral("褥疮、开放性伤口或瘘 (1)"), QStringLiteral("创伤 (1)")};
    return captions;
}

QString AgeCaption()
{
    return QStringLiteral("年龄≥65岁 (1)");
}

const QStringList &StageCaptions()
{
    // No setter in this file reads the stage list, so the stage adds nothing to any score.
    static const QStringList captions{QStringLiteral("Ⅰ"), QStringLiteral("Ⅱ"), QStringLiteral("Ⅲ"), QStringLiteral("Ⅳ"),
                                      QStringLiteral("其他")};
    return captions;
}

const QStringList &StressCaptions()
{
    // A stress grade of 0 to 3 is used as an index into this list.
    static const QStringList captions{QStringLiteral("无应激 (0)"), QStringLiteral("轻度应激 (1)"), QStringLiteral("中度应激 (2)"),
                                      QStringLiteral("高度应激 (3)")};
    return captions;
}

const QStringList &WastingCaptions()
{
    // Summary takes the largest index among a kind's rows as the worst grade, so this order must
    // run from no wasting to severe wasting.
    static const QStringList captions{QStringLiteral("无消耗(0)"), QStringLiteral("轻度消耗(1)"), QStringLiteral("中度消耗(2)"),
                                      QStringLiteral("重度消耗(3)")};
    return captions;
}

const QStringList &KindCaptions()
{
    static const QStringList captions{QStringLiteral("肌肉"), QStringLiteral("脂肪"), QStringLiteral("水分")};
    return captions;
}

TKind GradingRowKind(int row)
{
    // For example, row 2 is fat, row 3 is muscle, row 8 is muscle and row 9 is fluid.
    return row < 3 ? KindFat : row < 9 ? KindMuscle : KindFluid;
}

int KindTag(TKind kind)
{
    // Follows the enum order: KindFat gives 71 and KindFluid gives 73.
    return 71 + int(kind);
}

int WeightLossScore(int weight, int reference, bool oneMonth)
{
    // A gain makes lost100 negative, so every band fails and the score is 0.
    if (reference <= 0 || weight <= 0)
        return 0;
    // The loss in percent is 100 * lost / reference; the bands are compared in whole kilograms so
    // that a loss of exactly 2, 3, 5, 6, 10 or 20 % falls in the band that starts there.
    const long long lost100 = 100LL * (reference - weight);
    // With reference 50 and weight 45, lost100 is 500. Over one month, atLeast(10) compares 500
    // with 500 and gives 4. Over six months, atLeast(20) fails and atLeast(10) holds, giving 3.
    const auto atLeast = [&](int percent) { return lost100 >= percent * static_cast<long long>(reference); };
    if (oneMonth)
        return atLeast(10) ? 4 : atLeast(5) ? 3 : atLeast(3) ? 2 : atLeast(2) ? 1 : 0;
    return atLeast(20) ? 4 : atLeast(10) ? 3 : atLeast(6) ? 2 : atLeast(2) ? 1 : 0;
}

namespace {
// The stress edits hold four decimals: grade in ten-thousandths, where the bounds are exact.
long long TenThousandths(double value)
{
    // NaN and infinities grade as 0. Other values are scaled to ten-thousandths and rounded in the
    // current rounding mode.
    return std::isfinite(value) ? static_cast<long long>(std::nearbyint(value * 10000.0)) : 0;
}
} // namespace

int TemperatureGrade(double celsius)
{
    const long long v = TenThousandths(celsius);
    if (v <= 0)
        return 0;
    // A reading within 0.001 ℃ of a bound counts as that bound.
    constexpr long long tolerance = 10;
    // For example, 38.799 ℃ becomes 387990, which meets 388000 − 10 and grades 3, while 38.798 ℃
    // grades 2.
    if (v >= 388000 - tolerance)
        return 3;
    if (v >= 383000 - tolerance)
        return 2;
    return v >= 372000 - tolerance ? 1 : 0;
}

int FeverDurationGrade(double hours)
{
    const long long v = TenThousandths(hours);
    if (v <= 0)
        return 0;
    // Exactly 72 hours grades 2. A reading of 71.9999 grades 1, and 72.0001 grades 3.
    return v < 720000 ? 1 : v == 720000 ? 2 : 3;
}

int SteroidGrade(double mgPrednisonePerDay)
{
    const long long v = TenThousandths(mgPrednisonePerDay);
    if (v <= 0)
        return 0;
    // 10 mg a day is 100000 and grades 2; 30 mg grades 3.
    return v < 100000 ? 1 : v < 300000 ? 2 : 3;
}

QString Conclusion(double total)
{
    // The total is a double, so 8.5 still reads B and only 9 or more reads C.
    if (total >= 9)
        return QStringLiteral("PG-SGA C 严重营养不良");
    return total >= 2 ? QStringLiteral("PG-SGA B 中度或可疑营养不良") : QStringLiteral("PG-SGA A 营养良好");
}

QString Advice(double total)
{
    if (total >= 9)
        return QStringLiteral("急需进行症状改善和/或同时进行营养干预");
    if (total >= 4)
        return QStringLiteral("由营养师进行干预，并可根据症状的严重程度，与医生和护师联合进行营养干预");
    if (total >= 2)
        return QStringLiteral("由营养师、护师或医生进行患者或患者家庭教育，并根据患者存在的症状和实验室检查的结果，进行药物干预");
    return QStringLiteral("不需要干预措施，治疗期间保持常规随诊及评价");
}

} // namespace PG_SGA

namespace {
const QString kWeight1m = QStringLiteral("PGSGA_oldWeight_1m");
const QString kWeight6m = QStringLiteral("PGSGA_oldWeight_6m");

// For example, item 3 gives "PGSGA_3".
QString ItemKey(int item)
{
    return QStringLiteral("PGSGA_%1").arg(item);
}

int StoredWeight(const TPG_SGA &record, const QString &key)
{
    const double stored = record.GetAnswer(key);
    // A stored 62.7 gives 62, and 800 gives 500. A stored value of 0 or below gives 0, meaning not
    // given.
    return stored > 0 ? int(std::min(std::trunc(stored), double(PG_SGA::PreviousWeightMax))) : 0;
}

int ClampedIndex(int index, const QStringList &options)
{
    // Any index outside the list becomes -1, which stands for no choice.
    return index >= 0 && index < options.size() ? index : -1;
}
} // namespace

TPG_SGAScore::TPG_SGAScore(TPG_SGA &record)
    : m_record(record), m_symptoms(PG_SGA::SymptomCaptions().size(), false),
      m_conditions(PG_SGA::ConditionCaptions().size(), false)
{
    // -1 marks a stress group or grading row that has not been entered yet.
    m_stress.fill(-1);
    m_grading.fill(-1);
}

void TPG_SGAScore::Start()
{
    m_weight1m = StoredWeight(m_record, kWeight1m);
    m_weight6m = StoredWeight(m_record, kWeight6m);
    // The age box is not stored; it is derived again from Age on every start.
    m_ageTicked = m_record.Age >= 65;
    // A new record starts with the items whose "nothing ticked" or "nothing entered" is itself the
    // answer: item 5 from the age alone, item 6 with no stress. Without this the form could not be
    // completed for a patient under 65 without those diagnoses, or without fever and steroids.
    if (!m_record.IsAnswered(ItemKey(5)))
        CheckQ5();
    if (!m_record.IsAnswered(ItemKey(6))) {
        m_stress.fill(0);
        CheckQ6();
    }
    // Set only after items 5 and 6 are seeded. CheckQ5 and CheckQ6 do not test the flag, but
    // CheckQ1 does.
    m_started = true;
    Recompute();
}

void TPG_SGAScore::SetOneMonthWeight(int kg)
{
    // An entry of 600 is kept as 500, and a negative entry is kept as 0.
    m_weight1m = std::clamp(kg, 0, PG_SGA::PreviousWeightMax);
    CheckQ1();
}

void TPG_SGAScore::SetSixMonthWeight(int kg)
{
    m_weight6m = std::clamp(kg, 0, PG_SGA::PreviousWeightMax);
    CheckQ1();
}

void TPG_SGAScore::SetRecentChange(int index)
{
    m_recentChange = ClampedIndex(index, PG_SGA::RecentChangeCaptions());
    CheckQ1();
}

void TPG_SGAScore::CheckQ1()
{
    // The entries the form holds while it is being built are not answers.
    if (!m_started)
        return;
    // Both weights are kept as entered (0 = not given), so that a cleared entry stays cleared.
    m_record.SetAnswer(kWeight1m, m_weight1m);
    m_record.SetAnswer(kWeight6m, m_weight6m);
    const bool oneMonth = m_weight1m > 0;
    // The one-month weight wins when both are given. For example, a 1-month weight of 60 and a
    // 6-month weight of 70 are scored against 60 with the one-month bands.
    const int reference = oneMonth ? m_weight1m : m_weight6m;
    if (reference <= 0) {
        // Without a previous weight there is no loss to score.
        m_record.SetAnswer(ItemKey(1), -1);
    } else {
        const int score = PG_SGA::WeightLossScore(m_record.Weight, reference, oneMonth);
        // Choice 0 of the recent change adds one point on top of the loss bands.
        m_record.SetAnswer(ItemKey(1), score + (m_recentChange == 0 ? 1 : 0));
    }
    Recompute();
}

void TPG_SGAScore::SetIntakeChange(int index)
{
    m_intakeChange = ClampedIndex(index, PG_SGA::IntakeChangeCaptions());
    CheckQ2();
}

void TPG_SGAScore::SetIntakeNow(int index)
{
    m_intakeNow = ClampedIndex(index, PG_SGA::IntakeNowCaptions());
    CheckQ2();
}

void TPG_SGAScore::CheckQ2()
{
    // Item 2 takes the higher score of its two questions rather than their sum.
    m_record.SetAnswer(ItemKey(2), std::max(OptionScore(PG_SGA::IntakeChangeCaptions(), m_intakeChange),
                                            OptionScore(PG_SGA::IntakeNowCaptions(), m_intakeNow)));
    Recompute();
}

void TPG_SGAScore::SetSymptom(int index, bool ticked)
{
    if (index < 0 || index >= m_symptoms.size())
        return;
    m_symptoms[index] = ticked;
    CheckQ3();
}

bool TPG_SGAScore::IsSymptomTicked(int index) const
{
    return index >= 0 && index < m_symptoms.size() && m_symptoms.at(index);
}

void TPG_SGAScore::CheckQ3()
{
    int sum = 0;
    for (int i = 0; i < m_symptoms.size(); ++i) {
        if (m_symptoms.at(i))
            sum += CaptionScore(PG_SGA::SymptomCaptions().at(i));
    }
    m_record.SetAnswer(ItemKey(3), sum);
    Recompute();
}

void TPG_SGAScore::SetActivity(int index)
{
    m_record.SetAnswer(ItemKey(4), OptionScore(PG_SGA::ActivityCaptions(), index));
    Recompute();
}

void TPG_SGAScore::SetCondition(int index, bool ticked)
{
    if (index < 0 || index >= m_conditions.size())
        return;
    m_conditions[index] = ticked;
    CheckQ5();
}

bool TPG_SGAScore::IsConditionTicked(int index) const
{
    return index >= 0 && index < m_conditions.size() && m_conditions.at(index);
}

void TPG_SGAScore::CheckQ5()
{
    // The age box adds its caption's score before any diagnoses are added.
    int sum = m_ageTicked ? CaptionScore(PG_SGA::AgeCaption()) : 0;
    for (int i = 0; i < m_conditions.size(); ++i) {
        if (m_conditions.at(i))
            sum += CaptionScore(PG_SGA::ConditionCaptions().at(i));
    }
    m_record.SetAnswer(ItemKey(5), sum);
    Recompute();
}

void TPG_SGAScore::SetStress(PG_SGA::TStress stress, double value)
{
    switch (stress) {
    case PG_SGA::StressTemperature:
        // m_stress is indexed by the enum value, so each group keeps its own grade.
        m_stress[stress] = PG_SGA::TemperatureGrade(value);
        break;
    case PG_SGA::StressFeverDuration:
        m_stress[stress] = PG_SGA::FeverDurationGrade(value);
        break;
    case PG_SGA::StressSteroid:
        m_stress[stress] = PG_SGA::SteroidGrade(value);
        break;
    default:
        // StressCount, or any value outside the enum, leaves the grades and item 6 unchanged.
        return;
    }
    CheckQ6();
}

void TPG_SGAScore::CheckQ6()
{
    int sum = 0;
    for (const int grade : m_stress)
        sum += std::max(0, OptionScore(PG_SGA::StressCaptions(), grade));
    m_record.SetAnswer(ItemKey(6), sum);
    Recompute();
}

void TPG_SGAScore::SetGrading(int row, int index)
{
    if (row < 0 || row >= PG_SGA::GradingRowCount)
        return;
    m_grading[row] = ClampedIndex(index, PG_SGA::WastingCaptions());
    // Item 7's score comes from the muscle rows alone; fat and fluid rows only feed their own
    // Summary.
    m_record.SetAnswer(ItemKey(7), OptionScore(PG_SGA::WastingCaptions(), Summary(PG_SGA::KindMuscle)));
    Recompute();
}

int TPG_SGAScore::Grading(int row) const
{
    return row >= 0 && row < PG_SGA::GradingRowCount ? m_grading.at(row) : -1;
}

int TPG_SGAScore::Summary(PG_SGA::TKind kind) const
{
    // For example, muscle rows graded 1, -1 and 2 give 2.
    int worst = -1;
    for (int row = 0; row < PG_SGA::GradingRowCount; ++row) {
        if (PG_SGA::GradingRowKind(row) == kind)
            worst = std::max(worst, m_grading.at(row));
    }
    return worst;
}

int TPG_SGAScore::FirstUnscored() const
{
    // Items are checked in order, so the answer is the lowest item number without a score.
    for (int item = 1; item <= 7; ++item) {
        if (!m_record.IsAnswered(ItemKey(item)))
            return item;
    }
    return 0;
}

void TPG_SGAScore::Recompute()
{
    double total = 0;
    for (int item = 1; item <= 7; ++item) {
        if (m_record.IsAnswered(ItemKey(item)))
            total += m_record.GetAnswer(ItemKey(item));
    }
    // A partial total is still stored, while the conclusion and advice stay empty until every item
    // is scored.
    m_record.Value = total;
    const bool complete = IsComplete();
    m_record.Text = complete ? PG_SGA::Conclusion(total) : QString();
    m_record.Advice = complete ? PG_SGA::Advice(total) : QString();
}
