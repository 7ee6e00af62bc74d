/*
 * Holds the eight SGA items, each with three graded choices, and concludes from how many answered
 * items fall in grades B and C; TSGAScore keeps one grade index per item, -1 meaning unanswered.
 */
#include "uTSGAScore.h"

#include <algorithm>

namespace SGA {

const QList<TQuestion> &Items()
{
    static const QList<TQuestion> items{
        {{}, QStringLiteral("近2周体重改变"), {QStringLiteral("无/升高"), QStringLiteral("减少＜5%"), QStringLiteral("减少＞5%")}},
        {{}, QStringLiteral("饮食改变"), {QStringLiteral("无"), QStringLiteral("减少"), QStringLiteral("不进食/低能量流质")}},
        {{}, QStringLiteral("胃肠道症状(持续2周)"),
         {QStringLiteral("无/食欲不减"), QStringLiteral("轻微恶心、呕吐"), QStringLiteral("严重恶心、呕吐")}},
        // Functional capacity, graded as the published SGA does: full, ambulatory, bedridden.
        {{}, QStringLiteral("活动能力改变"), {QStringLiteral("无/减退"), QStringLiteral("能下床走动"), QStringLiteral("卧床")}},
        {{}, QStringLiteral("应激反应"), {QStringLiteral("无/低度"), QStringLiteral("中度"), QStringLiteral("高度")}},
        {{}, QStringLiteral("肌肉消耗"), {QStringLiteral("无"), QStringLiteral("轻度"), QStringLiteral("重度")}},
        {{}, QStringLiteral("三头肌皮褶厚度（TSF）"), {QStringLiteral("正常"), QStringLiteral("轻度减少"), QStringLiteral("重度减少")}},
        {{}, QStringLiteral("踝部水肿"), {QStringLiteral("无"), QStringLiteral("轻度"), QStringLiteral("重度")}},
    };
    return items;
}

QString Conclusion(int gradeB, int gradeC)
{
    // Grade C is tested first, so five C answers give the first conclusion although B plus C also
    // reaches five; B=3, C=2 gives the second, B=4, C=0 the third.
    if (gradeC >= 5)
        return QStringLiteral("重度营养不良");
    if (gradeB + gradeC >= 5)
        return QStringLiteral("中度营养不良");
    return QStringLiteral("营养状况正常");
}

} // namespace SGA

TSGAScore::TSGAScore()
{
    // Every item starts unanswered, so Answered and every GradeCount are 0 until Select is called.
    m_selected.fill(-1);
}

void TSGAScore::Select(int item, int index)
{
    if (item < 0 || item >= SGA::ItemCount)
        return;
    // An out-of-range grade clears the item instead of being stored, keeping each entry within -1
    // to 2.
    m_selected[item] = index >= 0 && index < 3 ? index : -1;
}

int TSGAScore::Answered() const
{
    return int(std::count_if(m_selected.begin(), m_selected.end(), [](int index) { return index >= 0; }));
}

int TSGAScore::GradeCount(int grade) const
{
    return int(std::count(m_selected.begin(), m_selected.end(), grade));
}
