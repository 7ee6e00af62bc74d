/*
 * Scores the MUST screening into a TMUST record. The free functions in MUST turn the BMI, the two
 * weights and the acute-disease choice into item points. TMUSTScore writes those points under
 * their answer keys and keeps Value and Text in step. Start runs first, since it scores the BMI
 * and seeds the previous weight. Every setter then rewrites its own answer and calls Recompute,
 * which sums whatever has been answered.
 */
#include "uTMUSTScore.h"

#include <algorithm>
#include <cmath>

namespace MUST {

const QStringList &AcuteDiseaseCaptions()
{
    static const QStringList captions{QStringLiteral("是 (2)"), QStringLiteral("否 (0)")};
    return captions;
}

int BMIScore(double bmi)
{
    const double value = EditValue(bmi);
    if (!(value > 0))
        return -1;
    // Worked bounds: 18.4 scores 2, 18.5 and 20 score 1, and 20.1 scores 0.
    return value < 18.5 ? 2 : value <= 20 ? 1 : 0;
}

std::optional<double> WeightLossPercent(int previousWeight, int weight)
{
    if (previousWeight <= 0 || weight <= 0)
        return std::nullopt;
    // A gain gives a negative percent: 60 kg before and 63 kg now gives -5.
    return (previousWeight - weight) * 100.0 / previousWeight;
}

int WeightLossScore(int previousWeight, int weight)
{
    if (previousWeight <= 0 || weight <= 0)
        return -1;
    // Whole kilograms: compared without division, so that exactly 5 % and 10 % fall in the middle band.
    const long long loss = 100LL * (previousWeight - weight);
    // With 60 kg before: 57 kg gives a loss of 300 against 300, so 1; 54 kg gives 600 against 600,
    // still 1; 53 kg gives 700, so 2. A gain makes the loss negative and scores 0.
    if (loss < 5LL * previousWeight)
        return 0;
    return loss <= 10LL * previousWeight ? 1 : 2;
}

QString Conclusion(double total)
{
    if (total >= 2)
        return QStringLiteral("高风险");
    return total >= 1 ? QStringLiteral("中度风险") : QStringLiteral("低风险");
}

QString Hint(double total)
{
    if (total >= 2)
        return QStringLiteral("高风险，治疗--由营养师或营养支持团队实现，增加总的营养摄入量，住院患者每周（家庭和社区为每月）监测并总结营养治疗计划");
    if (total >= 1)
        return QStringLiteral("中度风险，观察--a.住院或家庭患者观察3天的膳食摄入情况；b.若有改善，临床上可减少关注度，若改善不明显，需要实施营养治疗方案；c.重新筛查：住院为1周后，家里至少1个月后，社区至少2-3个月后");
    return QStringLiteral("低风险，常规医疗处理--重新筛查：住院为1周后，家里为1个月后，社区尤其是75岁以上的老年人每年筛查");
}

} // namespace MUST

namespace {
const QString kBMI = QStringLiteral("MUST_1");
const QString kOldWeight = QStringLiteral("MUST_oldWeight");
const QString kWeightLoss = QStringLiteral("MUST_2");
const QString kAcuteDisease = QStringLiteral("MUST_3");
} // namespace

TMUSTScore::TMUSTScore(TMUST &record) : m_record(record) {}

void TMUSTScore::Start()
{
    m_record.SetAnswer(kBMI, MUST::BMIScore(m_record.BMI));
    Recompute();
    const double stored = m_record.GetAnswer(kOldWeight);
    // A stored value of 62.7 becomes 62, and anything above 500 becomes 500; a negative stored
    // value falls back to the record's current weight.
    const int previous = stored >= 0 ? int(std::min(std::trunc(stored), double(MUST::PreviousWeightMax))) : m_record.Weight;
    SetPreviousWeight(previous);
}

void TMUSTScore::SetPreviousWeight(int kg)
{
    m_previousWeight = std::clamp(kg, 0, MUST::PreviousWeightMax);
    m_record.SetAnswer(kOldWeight, m_previousWeight);
    m_record.SetAnswer(kWeightLoss, MUST::WeightLossScore(m_previousWeight, m_record.Weight));
    Recompute();
}

std::optional<double> TMUSTScore::WeightLossPercent() const
{
    return MUST::WeightLossPercent(m_previousWeight, m_record.Weight);
}

void TMUSTScore::SetAcuteDisease(int index)
{
    m_acuteDisease = index >= 0 && index < MUST::AcuteDiseaseCaptions().size() ? index : -1;
    m_record.SetAnswer(kAcuteDisease, OptionScore(MUST::AcuteDiseaseCaptions(), m_acuteDisease));
    Recompute();
}

QString TMUSTScore::Hint() const
{
    return IsComplete() ? MUST::Hint(m_record.Value) : QString();
}

void TMUSTScore::Recompute()
{
    double total = 0;
    for (const QString &key : {kBMI, kWeightLoss, kAcuteDisease}) {
        if (m_record.IsAnswered(key))
            total += m_record.GetAnswer(key);
    }
    m_record.Value = total;
    // Value follows partial answers too, but Text stays empty until the acute-disease item has
    // been chosen.
    m_record.Text = IsComplete() ? MUST::Conclusion(total) : QString();
}
