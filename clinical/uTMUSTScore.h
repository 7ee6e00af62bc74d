#pragma once

#include "uTDiagnosisData.h"
#include "uTQuestionnaire.h"

#include <optional>

namespace MUST {

//! The acute disease item (rg3): "是 (2)", "否 (0)".
const QStringList &AcuteDiseaseCaptions();

//! Upper limit of the previous-weight entry (kg).
inline constexpr int PreviousWeightMax = 500;

//! 2 below 18.5, 1 from 18.5 to 20, 0 above 20; -1 (not answered) for a BMI that is not known.
int BMIScore(double bmi);
//! The loss from the weight 3 to 6 months ago in percent of that weight; none unless both weights
//! are known (above 0).
std::optional<double> WeightLossPercent(int previousWeight, int weight);
//! 0 for a loss below 5 %, 1 from 5 % to 10 %, 2 above 10 %; -1 when the loss is not known.
int WeightLossScore(int previousWeight, int weight);
//! "低风险" for 0, "中度风险" for 1, "高风险" from 2.
QString Conclusion(double total);
//! The advice shown with the conclusion of a total.
QString Hint(double total);

} // namespace MUST

//! The MUST scoring that the form drives: it writes "MUST_1" (BMI), "MUST_oldWeight" and "MUST_2"
//! (weight loss), "MUST_3" (acute disease), the total (Value) and, once complete, the conclusion
//! (Text) into the record.
class TMUSTScore
{
public:
    explicit TMUSTScore(TMUST &record);

    //! Scores the BMI and the previous weight the form starts with: the stored one of an earlier
    //! run, otherwise the current weight.
    void Start();
    int PreviousWeight() const { return m_previousWeight; }
    void SetPreviousWeight(int kg);
    std::optional<double> WeightLossPercent() const;

    void SetAcuteDisease(int index);
    int AcuteDisease() const { return m_acuteDisease; }
    //! The acute disease item has been answered in this run.
    bool IsComplete() const { return m_acuteDisease >= 0; }
    //! The advice for the total once complete; empty before.
    QString Hint() const;

private:
    void Recompute();

    TMUST &m_record;
    int m_previousWeight = 0;
    int m_acuteDisease = -1;
};
