#pragma once

#include "uTDiagnosisData.h"
#include "uTQuestionnaire.h"

#include <array>
#include <optional>

namespace PG_SGA {

//! Item 1: the weight change of the last two weeks (rgQ1).
const QStringList &RecentChangeCaptions();
//! Item 2: last month's intake against the usual one (rgQ2_1) and what the patient eats now (rgQ2_2).
const QStringList &IntakeChangeCaptions();
const QStringList &IntakeNowCaptions();
//! Item 3: the symptoms (check boxes of Tag 3).
const QStringList &SymptomCaptions();
//! Item 4: activity and function (rgQ4).
const QStringList &ActivityCaptions();
//! Item 5: the diagnoses (check boxes of Tag 5), the age box and the disease stage (not scored).
const QStringList &ConditionCaptions();
QString AgeCaption();
const QStringList &StageCaptions();
//! Item 6: the choices of each of the three stress groups.
const QStringList &StressCaptions();
//! Item 7: the choices of each grading row and summary group, and the display group of kinds.
const QStringList &WastingCaptions();
const QStringList &KindCaptions();

//! Upper limit of the previous-weight entries (kg).
inline constexpr int PreviousWeightMax = 500;

enum TStress { StressTemperature, StressFeverDuration, StressSteroid, StressCount };
//! The kinds of the examination rows: fat (Tag 71), muscle (72) and fluid (73).
enum TKind { KindFat, KindMuscle, KindFluid, KindCount };
inline constexpr int GradingRowCount = 12;
//! Rows 0 to 2 grade fat, 3 to 8 muscle, 9 to 11 fluid.
TKind GradingRowKind(int row);
//! The Tag the form gives a row or summary group of a kind (71, 72, 73).
int KindTag(TKind kind);

//! The points of a weight loss from reference to weight over one or six months, 0 to 4; 0 unless
//! the current weight is known.
int WeightLossScore(int weight, int reference, bool oneMonth);
//! Stress grades 0 to 3 of an entered value; 0 for a value not above 0.
int TemperatureGrade(double celsius);
int FeverDurationGrade(double hours);
int SteroidGrade(double mgPrednisonePerDay);
//! "PG-SGA A 营养良好" for 0 to 1, "PG-SGA B 中度或可疑营养不良" for 2 to 8, "PG-SGA C 严重营养不良" from 9.
QString Conclusion(double total);
//! The intervention for 0 to 1, 2 to 3, 4 to 8, and 9 and more points.
QString Advice(double total);

} // namespace PG_SGA

//! The PG-SGA scoring that the form drives: it keeps the form's entries, writes the previous
//! weights and the item scores "PGSGA_1" to "PGSGA_7", the total (Value) and, once every item is
//! scored, the conclusion (Text) and advice (Advice) into the record. A reopened record keeps its
//! stored item scores until the operator changes that item.
class TPG_SGAScore
{
public:
    explicit TPG_SGAScore(TPG_SGA &record);

    //! Restores the previous weights of an earlier run, ticks the age box from Age, and scores items
    //! 5 (age alone) and 6 (no stress) for a record that has no score for them yet.
    void Start();

    void SetOneMonthWeight(int kg);
    void SetSixMonthWeight(int kg);
    void SetRecentChange(int index);
    int OneMonthWeight() const { return m_weight1m; }
    int SixMonthWeight() const { return m_weight6m; }
    int RecentChange() const { return m_recentChange; }

    void SetIntakeChange(int index);
    void SetIntakeNow(int index);

    void SetSymptom(int index, bool ticked);
    bool IsSymptomTicked(int index) const;

    void SetActivity(int index);

    void SetCondition(int index, bool ticked);
    bool IsConditionTicked(int index) const;
    bool IsAgeTicked() const { return m_ageTicked; }

    //! Enters a stress value (temperature in ℃, fever in hours, steroid in mg prednisone a day).
    void SetStress(PG_SGA::TStress stress, double value);
    //! The grade a stress group shows; -1 before its value is entered.
    int StressGrade(PG_SGA::TStress stress) const { return m_stress.at(stress); }

    void SetGrading(int row, int index);
    int Grading(int row) const;
    //! The worst grade among the rows of a kind; -1 while none of them is graded.
    int Summary(PG_SGA::TKind kind) const;

    //! Every item has a score.
    bool IsComplete() const { return FirstUnscored() == 0; }
    //! The first item, 1 to 7, without a score; 0 when every item has one.
    int FirstUnscored() const;

private:
    void CheckQ1();
    void CheckQ2();
    void CheckQ3();
    void CheckQ5();
    void CheckQ6();
    void Recompute();

    TPG_SGA &m_record;
    bool m_started = false;
    int m_weight1m = 0;
    int m_weight6m = 0;
    int m_recentChange = -1;
    int m_intakeChange = -1;
    int m_intakeNow = -1;
    QList<bool> m_symptoms;
    QList<bool> m_conditions;
    bool m_ageTicked = false;
    std::array<int, PG_SGA::StressCount> m_stress;
    std::array<int, PG_SGA::GradingRowCount> m_grading;
};
