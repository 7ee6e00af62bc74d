#pragma once

#include "uTPG_SGAScore.h"
#include "wQuestionnaireForm.h"

#include <array>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class TvxCurEdit;

//! The patient-generated subjective global assessment: weight, intake, symptoms, activity, disease
//! and age, metabolic demand and the physical examination. Item scores, previous weights, Value,
//! Text and Advice go into the record.
class TfmPG_SGA : public TQuestionnaireForm
{
    Q_OBJECT

public:
    TfmPG_SGA(QWidget *owner, TPG_SGA &record);

    //! Runs the form modally on the record; true when the operator confirmed it with OK.
    static bool Execute(QWidget *owner, TPG_SGA &record);

    void FormCreate() override;
    void InitForm() override;
    void FillControls() override;

public Q_SLOTS:
    void check_q1();
    void check_q2();
    void check_q3();
    void check_q4();
    void check_q5();
    void check_q6(TvxCurEdit *sender);
    void check_q7();

protected:
    bool IsComplete() const override { return m_score.IsComplete(); }
    QWidget *FirstUnanswered() const override;

private:
    void ShowScores();

    TPG_SGA &m_record;
    TPG_SGAScore m_score;
    QLabel *lblQ1 = nullptr;
    QSpinBox *udWeight_1m = nullptr;
    QSpinBox *udWeight_6m = nullptr;
    TChoiceBlock rgQ1, rgQ2_1, rgQ2_2, rgQ4, rgQ5_fq;
    QList<QCheckBox *> m_symptoms;   // Tag 3
    QList<QCheckBox *> m_conditions; // Tag 5, without the age box
    QCheckBox *chkQ5_age65 = nullptr;
    QLabel *lblQ5_age = nullptr;
    QLineEdit *edtTtbw = nullptr;
    std::array<TvxCurEdit *, PG_SGA::StressCount> m_stressEdits{};
    std::array<TChoiceBlock, PG_SGA::StressCount> m_stressGroups;
    std::array<QButtonGroup *, PG_SGA::GradingRowCount> m_grading{};
    std::array<QButtonGroup *, PG_SGA::KindCount> m_summaries{};
    std::array<QLabel *, 8> m_itemScores{}; // lblResult1 to lblResult7 at 1 to 7
    QLabel *lblResult = nullptr;
    QLabel *lblResultAdvice = nullptr;
};
