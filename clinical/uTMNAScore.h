#pragma once

#include "uTDiagnosisData.h"
#include "uTQuestionnaire.h"

#include <array>

namespace MNA_SF {

enum TItem { ItemA, ItemB, ItemC, ItemD, ItemE, ItemF1, ItemF2, ItemCount };

//! Items A to E, F1 (BMI) and F2 (calf circumference) with their keys "MNA_SF_*" and choices; a
//! choice scores the number in its parentheses.
const QList<TQuestion> &Questions();

//! True for a BMI that is known (above 0); without one, F2 takes the place of F1.
bool HasBMI(double bmi);
//! The F1 choice of a known BMI: below 19, 19 to below 21, 21 to below 23, 23 and above; -1 without one.
int F1Index(double bmi);
//! "营养不良" for 0 to 7, "有营养不良风险" for 8 to 11, "营养状况正常" for 12 to 14; empty otherwise.
QString Conclusion(double total);

} // namespace MNA_SF

//! The MNA short-form scoring that the form drives: it keeps the form's choices and writes the
//! answers "MNA_SF_*", the total (Value) and, once complete, the conclusion (Text) into the record.
class TMNA_SFScore
{
public:
    explicit TMNA_SFScore(TMNA_SF &record);

    //! Chooses F1 from the record's BMI when there is one.
    void Start();
    bool HasBMI() const { return MNA_SF::HasBMI(m_record.BMI); }
    //! The item that scores the body build: F1 with a BMI, F2 without.
    MNA_SF::TItem BodyItem() const { return HasBMI() ? MNA_SF::ItemF1 : MNA_SF::ItemF2; }

    //! Chooses option index of an item the operator answers (A to E, F2); F1 follows the BMI only.
    void Select(MNA_SF::TItem item, int index);
    int Selected(MNA_SF::TItem item) const { return m_selected.at(item); }
    //! A to E and the body-build item are answered.
    bool IsComplete() const;

private:
    void Recompute();

    TMNA_SF &m_record;
    std::array<int, MNA_SF::ItemCount> m_selected;
};

namespace MNA {

enum TItem {
    ItemA, ItemB, ItemC, ItemD, ItemE, ItemF,                                 // screening
    ItemG, ItemH, ItemI, ItemJ, ItemK, ItemL, ItemM, ItemN, ItemO, ItemP, ItemQ, ItemR, // assessment
    ItemCount
};

//! One item of the full assessment with the points of each choice (the choice text states them, but
//! not always as a parenthesised number). Item K has no choices: its options are the captions of
//! its three protein check boxes.
struct TMNAItem
{
    QString caption;
    QStringList options;
    QList<double> scores;
};

const QList<TMNAItem> &Items();

//! The F choice of a known BMI (above 0): below 19, 19 to below 21, 21 to below 23, 23 and above;
//! -1 when the BMI is not known.
int FIndex(double bmi);
//! The Q choice of a known mid-arm circumference (cm): below 21, 21 to below 22, 22 and above;
//! -1 when it is not known.
int QIndex(double armCircumference);
//! Item K from the number of protein sources ticked: 0 or 1 give 0, 2 give 0.5, 3 give 1.
double ProteinScore(int ticked);

} // namespace MNA

//! The two-stage MNA: six screening items, and twelve assessment items that count only when the
//! screening total is below 12.
class TMNAScore
{
public:
    //! Preselects F from the BMI and Q from the mid-arm circumference when they are known.
    TMNAScore(double bmi, double armCircumference);

    void Select(MNA::TItem item, int index);
    int Selected(MNA::TItem item) const { return m_selected.at(item); }
    //! Ticks or unticks protein source box (0 to 2) of item K.
    void SetProtein(int box, bool ticked);
    bool IsProteinTicked(int box) const { return box >= 0 && box < 3 && m_protein.at(box); }

    //! Items answered so far (K counts while the assessment is needed).
    int Count() const { return m_count; }
    double ScreeningTotal() const { return m_screening; }
    //! The assessment points; 0 while the screening does not call for the assessment.
    double AssessmentTotal() const { return m_assessment; }
    double Total() const { return m_screening + m_assessment; }
    double ProteinScore() const;
    //! The last complete screening scored below 12.
    bool AssessmentNeeded() const { return m_needed; }
    //! The assessment items are to be shown: the screening is complete and calls for them.
    bool AssessmentShown() const { return m_needed && m_screeningCount >= 6; }
    bool IsComplete() const;
    //! "营养状况正常", "有营养不良危险" or "营养不良" once complete; empty before.
    QString Conclusion() const;

private:
    void Check();

    std::array<int, MNA::ItemCount> m_selected;
    std::array<bool, 3> m_protein{};
    int m_count = 0;
    int m_screeningCount = 0;
    double m_screening = 0;
    double m_assessment = 0;
    bool m_needed = false;
};
