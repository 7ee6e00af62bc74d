/*
 * Scores two nutrition screening forms from the options an operator picks. The short form's option
 * labels carry their points, and TMNA_SFScore writes each pick's score into the record it wraps,
 * then recomputes the record's total and conclusion after every change; Start fills in F1 from the
 * record's BMI instead of a pick. The full form's items carry parallel score lists. TMNAScore
 * keeps the picks and three protein boxes and recounts after each change, and a screening sum
 * below 12 opens the assessment items G to R. Both use -1 for an unanswered item.
 */
#include "uTMNAScore.h"

namespace MNA_SF {

const QList<TQuestion> &Questions()
{
    // A static local list, built once on first call; its order must match the MNA_SF::TItem
    // values, which are used as indexes into it.
    static const QList<TQuestion> questions{
        {QStringLiteral("MNA_SF_A"), QStringLiteral("A 过去三个月内有没有因为食欲不振、消化问题、咀嚼或吞咽困难而减少食量！"),
         {QStringLiteral("食量严重减少(0)"), QStringLiteral("食量中度减少(1) "), QStringLiteral("食量没有改变(2)")}},
        {QStringLiteral("MNA_SF_B"), QStringLiteral("B 过去3个月内体重下降情况"),
         {QStringLiteral("体重下降＞3kg (0)"), QStringLiteral("体重下降1-3kg (2)"), QStringLiteral("体重没有下降 (3)"),
          QStringLiteral("不清楚 (1)")}},
        {QStringLiteral("MNA_SF_C"), QStringLiteral("C 活动能力"),
         {QStringLiteral("需长期卧床或坐轮椅(0)"), QStringLiteral("可以下床或离开轮椅，但不能外出(1)"),
          QStringLiteral("可以外出(2)")}},
        {QStringLiteral("MNA_SF_D"), QStringLiteral("D 过去3个月内有没有收到心理创伤或患上急性疾病？"),
         {QStringLiteral("有(0)"), QStringLiteral("没有(2)")}},
        {QStringLiteral("MNA_SF_E"), QStringLiteral("E 精神心理问题"),
         {QStringLiteral("严重痴呆和抑郁(0)"), QStringLiteral("轻度痴呆(1)"), QStringLiteral("没有精神心理问题(2)")}},
        {QStringLiteral("MNA_SF_F1"), QStringLiteral("F1 体质指数（BMI）（kg/m2）"),
         {QStringLiteral("BMI＜19 (0)"), QStringLiteral("19≤BMI＜21 (1)"), QStringLiteral("21≤BMI＜23 (2)"),
          QStringLiteral("BMI≥23 (3)")}},
        {QStringLiteral("MNA_SF_F2"), QStringLiteral("F2 小腿围（CC）（单位cm）"),
         {QStringLiteral("CC＜31 (0)"), QStringLiteral("CC≥31 (3)")}},
    };
    return questions;
}

bool HasBMI(double bmi)
{
    // A BMI that EditValue turns into zero or less counts as missing.
    return EditValue(bmi) > 0;
}

int F1Index(double bmi)
{
    return MNA::FIndex(bmi);
}

QString Conclusion(double total)
{
    // Bands by whole points: 7 gives 营养不良 and 8 gives 有营养不良风险; a total such as 7.5, a negative one
    // or one above 14 answers an empty string.
    if (total >= 0 && total <= 7)
        return QStringLiteral("营养不良");
    if (total >= 8 && total <= 11)
        return QStringLiteral("有营养不良风险");
    if (total >= 12 && total <= 14)
        return QStringLiteral("营养状况正常");
    return {};
}

} // namespace MNA_SF

TMNA_SFScore::TMNA_SFScore(TMNA_SF &record) : m_record(record)
{
    // Every item starts unanswered until Start or Select sets it.
    m_selected.fill(-1);
}

void TMNA_SFScore::Start()
{
    // F1 is never picked through Select. It is derived here from the BMI, and its score goes into
    // the record so that Recompute counts it. Without a BMI, F1 stays -1.
    if (HasBMI()) {
        m_selected[MNA_SF::ItemF1] = MNA_SF::F1Index(m_record.BMI);
        m_record.SetAnswer(MNA_SF::Questions().at(MNA_SF::ItemF1).key,
                           OptionScore(MNA_SF::Questions().at(MNA_SF::ItemF1).options, m_selected[MNA_SF::ItemF1]));
    }
    Recompute();
}

void TMNA_SFScore::Select(MNA_SF::TItem item, int index)
{
    // F1 is refused because only Start sets it from the BMI; items outside A to F2 are ignored.
    if (item < MNA_SF::ItemA || item >= MNA_SF::ItemCount || item == MNA_SF::ItemF1)
        return;
    const TQuestion &question = MNA_SF::Questions().at(item);
    // An index beyond the options clears the pick to -1, and the record's answer is then written
    // from OptionScore with that -1.
    m_selected[item] = index >= 0 && index < question.options.size() ? index : -1;
    m_record.SetAnswer(question.key, OptionScore(question.options, m_selected[item]));
    Recompute();
}

bool TMNA_SFScore::IsComplete() const
{
    for (int item = MNA_SF::ItemA; item <= MNA_SF::ItemE; ++item) {
        if (m_selected.at(item) < 0)
            return false;
    }
    // Completeness looks at the picks, not the record, so an answer the record already held is
    // summed by Recompute but does not make the form complete.
    return m_selected.at(BodyItem()) >= 0;
}

void TMNA_SFScore::Recompute()
{
    double total = 0;
    for (const MNA_SF::TItem item : {MNA_SF::ItemA, MNA_SF::ItemB, MNA_SF::ItemC, MNA_SF::ItemD, MNA_SF::ItemE, BodyItem()}) {
        // Answers are read back from the record, and -1 means unanswered and is left out. For
        // example, A=2, B=3 and the rest unanswered give a partial total of 5.
        const double score = m_record.GetAnswer(MNA_SF::Questions().at(item).key);
        if (score != -1)
            total += score;
    }
    m_record.Value = total;
    // Until every item is answered the partial total has no conclusion.
    m_record.Text = IsComplete() ? MNA_SF::Conclusion(total) : QString();
}

namespace MNA {

const QList<TMNAItem> &Items()
{
    // Each item's score list runs parallel to its option labels, so an option index selects its
    // points. K has no scores because its points come from the three protein boxes.
    static const QList<TMNAItem> items{
        {QStringLiteral("A  既往3个月内是否由于食欲下降、消化问题、咀嚼或吞咽困难而摄食减少？"),
         {QStringLiteral("0＝严重的食欲下降"), QStringLiteral("1＝轻度的食欲下降"), QStringLiteral("2＝无食欲下降")},
         {0, 1, 2}},
        {QStringLiteral("B 既往3个月内体重下降情况？"),
         {QStringLiteral("0＝体重丢失超过3kg"), QStringLiteral("1＝丢失重量不清楚"), QStringLiteral("2＝丢失在1～3 kg之间"),
          QStringLiteral("3＝无体重下降")},
         {0, 1, 2, 3}},
        {QStringLiteral("C 活动能力"),
         {QStringLiteral("0＝需卧床或长期坐着"), QStringLiteral("1＝不依赖床或椅子，但不能外出"), QStringLiteral("2＝能独立外出")},
         {0, 1, 2}},
        {QStringLiteral("D 在过去的3个月内，是否遭受精神创伤或急性疾病？"), {QStringLiteral("0＝是"), QStringLiteral("2＝否")}, {0, 2}},
        {QStringLiteral("E 神经精神问题"),
         {QStringLiteral("0＝严重智力减退或抑郁"), QStringLiteral("1＝轻度智力减退"), QStringLiteral("2＝无精神问题")},
         {0, 1, 2}},
        {QStringLiteral("F 体质指数(BMI)〔体重(kg) 〕/〔身高(m)〕2"),
         {QStringLiteral("0＝BMI小于19"), QStringLiteral("1＝BMI在19～21之间"), QStringLiteral("2＝BMI在21～23之间"),
          QStringLiteral("3＝BMI大于或等于23")},
         {0, 1, 2, 3}},
        {QStringLiteral("G 生活自理（无护理或不住院）"), {QStringLiteral("0＝否"), QStringLiteral("1＝是")}, {0, 1}},
        {QStringLiteral("H 每天服用三种以上的处方药"), {QStringLiteral("0＝是"), QStringLiteral("1＝否")}, {0, 1}},
        {QStringLiteral("I 褥疮或皮肤溃疡"), {QStringLiteral("0＝是"), QStringLiteral("1＝否")}, {0, 1}},
        {QStringLiteral("J 每日几次完成全部饭莱？"), {QStringLiteral("0＝1餐"), QStringLiteral("1＝2餐"), QStringLiteral("2＝3餐")},
         {0, 1, 2}},
        {QStringLiteral("K 蛋白质摄入情况"),
         {QStringLiteral("□ 每天至少一份（250ml）奶制品"), QStringLiteral("□ 每周两份或更多的豆类或鸡蛋？"),
          QStringLiteral("□ 每天进食肉、鱼或禽？")},
         {}},
        {QStringLiteral("L 每天进食两份或更多的水果或蔬菜？"), {QStringLiteral("0＝否"), QStringLiteral("1＝是")}, {0, 1}},
        {QStringLiteral("M 每天饮水量（包括水、果汁、咖啡、茶牛奶等）？"),
         {QStringLiteral("0.0＝3杯以下（250ml/杯）"), QStringLiteral("0.5＝3～5杯"), QStringLiteral("1.0＝5杯以上")},
         {0, 0.5, 1.0}},
        {QStringLiteral("N 喂养方式？"),
         {QStringLiteral("0＝无法独立进食"), QStringLiteral("1＝独立进食稍有困难"), QStringLiteral("2＝完全独立进食")},
         {0, 1, 2}},
        {QStringLiteral("O 自我评定营养状况"),
         {QStringLiteral("0＝营养不良"), QStringLiteral("1＝不能确定"), QStringLiteral("2＝营养良好")},
         {0, 1, 2}},
        {QStringLiteral("P 与其他相同年龄的人群相比，对自健康状况的认识如何？"),
         {QStringLiteral("0.0＝不太好"), QStringLiteral("0.5＝不清楚"), QStringLiteral("1.0＝好"), QStringLiteral("2.0＝较好")},
         {0, 0.5, 1.0, 2.0}},
        {QStringLiteral("Q 上臂围（Mid-arm circumference，MAC，cm）"),
         {QStringLiteral("0.0＝MAC小于21"), QStringLiteral("0.5＝MAC在21～22之间"), QStringLiteral("1.0＝MAC大于或等于22")},
         {0, 0.5, 1.0}},
        {QStringLiteral("R 腓肠肌围（Calf circumference，CC，cm）"),
         {QStringLiteral("0＝CC小于31"), QStringLiteral("1＝CC大于或等于31")},
         {0, 1}},
    };
    return items;
}

int FIndex(double bmi)
{
    // Zero, negative or NaN values fail the > 0 test and answer -1. Boundaries go to the upper
    // band: 18.9 gives 0, 19 gives 1, 21 gives 2 and 23 gives 3.
    const double value = EditValue(bmi);
    if (!(value > 0))
        return -1;
    return value < 19 ? 0 : value < 21 ? 1 : value < 23 ? 2 : 3;
}

int QIndex(double armCircumference)
{
    // Same scheme as FIndex, with three bands: 20.9 gives 0, 21 gives 1 and 22 gives 2.
    const double value = EditValue(armCircumference);
    if (!(value > 0))
        return -1;
    return value < 21 ? 0 : value < 22 ? 1 : 2;
}

double ProteinScore(int ticked)
{
    // Three ticks give 1.0, two give 0.5, and one or none give 0.
    return ticked >= 3 ? 1.0 : ticked == 2 ? 0.5 : 0.0;
}

} // namespace MNA

TMNAScore::TMNAScore(double bmi, double armCircumference)
{
    m_selected.fill(-1);
    // F and Q start preselected from the measurements; either one stays -1 when its value is
    // missing.
    m_selected[MNA::ItemF] = MNA::FIndex(bmi);
    m_selected[MNA::ItemQ] = MNA::QIndex(armCircumference);
    Check();
}

void TMNAScore::Select(MNA::TItem item, int index)
{
    // K is answered only through SetProtein, so a pick for it is refused.
    if (item < 0 || item >= MNA::ItemCount || item == MNA::ItemK)
        return;
    m_selected[item] = index >= 0 && index < MNA::Items().at(item).scores.size() ? index : -1;
    Check();
}

void TMNAScore::SetProtein(int box, bool ticked)
{
    if (box < 0 || box >= 3)
        return;
    m_protein[box] = ticked;
    Check();
}

double TMNAScore::ProteinScore() const
{
    return MNA::ProteinScore(int(m_protein[0]) + int(m_protein[1]) + int(m_protein[2]));
}

void TMNAScore::Check()
{
    const auto answered = [this](int item) { return m_selected.at(item) >= 0; };
    const auto score = [this](int item) { return MNA::Items().at(item).scores.at(m_selected.at(item)); };

    // m_count first counts the answered screening items A to F, then keeps counting through the
    // assessment items below.
    m_count = 0;
    m_screening = 0;
    for (int item = MNA::ItemA; item <= MNA::ItemF; ++item) {
        if (answered(item)) {
            ++m_count;
            m_screening += score(item);
        }
    }
    // m_needed changes only when all six screening items are answered. With fewer, it keeps its
    // last value, so clearing one screening pick does not close an open assessment. A sum of 11
    // opens the assessment; 12 closes it.
    m_screeningCount = m_count;
    // The stage follows the last complete screening.
    if (m_count >= 6)
        m_needed = m_screening < 12;

    double assessment = 0;
    for (int item = MNA::ItemG; item <= MNA::ItemR; ++item) {
        // Once the assessment is needed, K always counts as answered, since no ticks is still a
        // valid score of 0.
        if (item == MNA::ItemK) {
            if (m_needed)
                ++m_count;
            assessment += ProteinScore();
        } else if (answered(item)) {
            // Q is preselected from the arm circumference, so it counts as an answer only in the
            // assessment stage.
            if (item != MNA::ItemQ || m_needed)
                ++m_count;
            assessment += score(item);
        }
    }
    // Answers given to the assessment items do not score while the screening does not call for the
    // assessment: a screening of at most 14 points stays at most 14.
    m_assessment = m_needed ? assessment : 0;
}

// With the assessment, all 18 items A to R must count, including K and Q.
bool TMNAScore::IsComplete() const
{
    // Without the assessment stage only the six screening items count towards completeness.
    return m_needed ? m_count >= 18 : m_screeningCount >= 6;
}

QString TMNAScore::Conclusion() const
{
    if (!IsComplete())
        return {};
    // A screening of 12 to 14 means normal without looking at the assessment. Otherwise Total
    // decides: 16.5 gives 营养不良, 17 gives 有营养不良危险, and 24 gives normal.
    if (m_screening > 11)
        return QStringLiteral("营养状况正常");
    const double total = Total();
    if (total < 17)
        return QStringLiteral("营养不良");
    // 17 to 23.5 points, both included, is the at-risk band the form's note gives.
    if (total <= 23.5)
        return QStringLiteral("有营养不良危险");
    return QStringLiteral("营养状况正常");
}
