#pragma once

#include "uTDiagnosisData.h"
#include "uTQuestionnaire.h"

#include <optional>

namespace NRS2002 {

//! A diagnosis of section 一 with the severity of increased nutritional need it stands for.
struct TDiagnosis
{
    QString caption;
    int severity;
};

//! The thirteen diagnoses (check boxes chk1 to chk13).
const QList<TDiagnosis> &Diagnoses();
//! The normal option and the three severities (rb1_0 to rb1_3).
const QStringList &SeverityCaptions();
//! The periods of the weight loss (rg2_2); period i scores i + 1.
const QStringList &PeriodCaptions();
//! The food intake of the last week (rg2_3); choice i scores i.
const QStringList &FoodIntakeCaptions();

//! Upper limit of the previous-weight entry, the same as the sheet's weight spinner.
inline constexpr int PreviousWeightMax = 500;

//! 3 for a BMI below 18.5, 0 otherwise; -1 (not answered) for a BMI that is not known (0 or less).
int BMIScore(double bmi);
//! 1 from the age of 70, 0 below it.
int AgeScore(int age);
//! True when the change from the previous to the current weight is a loss of more than 5 %. Both
//! weights must be known (above 0).
bool LostMoreThanFivePercent(int weight, int previousWeight);
//! "有营养风险" from a total of 3, "无营养风险" below it.
QString Conclusion(double total);

} // namespace NRS2002

//! The NRS 2002 scoring that the form drives: it keeps the form's choices, writes the answers
//! "NRS2002_*", the total (Value) and the conclusion (Text) into the record it is given.
class TNRS2002Score
{
public:
    explicit TNRS2002Score(TNRS2002 &record);

    //! Scores the measurements (BMI and age) and the previous weight the form starts with.
    void Start();
    //! The previous weight the form starts with: the current weight within the entry's range.
    int InitialPreviousWeight() const;

    //! Ticks or unticks diagnosis index (0 to 12).
    void SetDiagnosis(int index, bool ticked);
    //! The normal option: unticks every diagnosis.
    void ChooseNormal();
    bool IsDiagnosisTicked(int index) const;
    bool IsNormalChosen() const { return m_normal; }
    //! The severity option to show selected: the highest ticked severity, 0 when none is ticked.
    int SelectedSeverity() const;

    void SetPreviousWeight(int kg);
    void SetPeriod(int index);
    void SetFoodIntake(int index);
    int PreviousWeight() const { return m_previousWeight; }
    int Period() const { return m_period; }
    int FoodIntake() const { return m_foodIntake; }
    //! The previous weight minus the current one (kg), when both are known.
    std::optional<double> WeightLossKg() const;
    //! The weight change in percent of the previous weight (negative for a loss), when both are known.
    std::optional<double> WeightChangePercent() const;

    //! Both the period and the food intake have been answered.
    bool IsComplete() const { return m_period >= 0 && m_foodIntake >= 0; }

private:
    void CheckSection1();
    void CheckSection2();
    void Recompute();

    TNRS2002 &m_record;
    QList<bool> m_ticked;
    bool m_normal = false;
    int m_previousWeight = 0;
    int m_period = -1;
    int m_foodIntake = -1;
};
