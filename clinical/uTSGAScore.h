#pragma once

#include "uTQuestionnaire.h"

#include <array>

namespace SGA {

inline constexpr int ItemCount = 8;
//! The eight items (RadioGroup1 to RadioGroup8) with their grades A, B and C in that order.
const QList<TQuestion> &Items();
//! "重度营养不良" with five or more items in C, "中度营养不良" with five or more in B and C together,
//! "营养状况正常" otherwise.
QString Conclusion(int gradeB, int gradeC);

} // namespace SGA

//! The subjective global assessment: counts the grades of the answered items and concludes from
//! them on every answer.
class TSGAScore
{
public:
    TSGAScore();

    //! Chooses grade index (0 = A, 1 = B, 2 = C) for item (0 to 7); -1 clears it.
    void Select(int item, int index);
    int Selected(int item) const { return item >= 0 && item < SGA::ItemCount ? m_selected.at(item) : -1; }
    int Answered() const;
    //! The number of answered items of grade index (0 = A, 1 = B, 2 = C).
    int GradeCount(int grade) const;
    bool IsComplete() const { return Answered() == SGA::ItemCount; }
    //! The conclusion of the items answered so far.
    QString Conclusion() const { return SGA::Conclusion(GradeCount(1), GradeCount(2)); }

private:
    std::array<int, SGA::ItemCount> m_selected;
};
