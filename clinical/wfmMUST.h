#pragma once

#include "uTMUSTScore.h"
#include "wQuestionnaireForm.h"

class QLabel;
class QSpinBox;

//! The malnutrition universal screening tool: BMI, weight loss over 3 to 6 months and acute
//! disease. Answers, Value and Text go into the record; a reopened record shows its stored previous
//! weight and acute-disease answer.
class TfmMUST : public TQuestionnaireForm
{
    Q_OBJECT

public:
    TfmMUST(QWidget *owner, TMUST &record);

    //! Runs the form modally on the record; true when the operator confirmed it with OK.
    static bool Execute(QWidget *owner, TMUST &record);

    void FormCreate() override;
    void InitForm() override;
    void FillControls() override;

public Q_SLOTS:
    void rg3Click(int index);
    void edtWeightChange(int kg);

protected:
    bool IsComplete() const override { return m_score.IsComplete(); }
    //! Only the acute disease item is left to the operator; the others follow from the weights.
    QWidget *FirstUnanswered() const override { return FirstChoice(rg3.group); }

private:
    void ShowScores();

    TMUST &m_record;
    TMUSTScore m_score;
    QLabel *lblQ1 = nullptr;
    QLabel *lblResult1 = nullptr;
    QLabel *lblMust2 = nullptr;
    QSpinBox *udWeight = nullptr;
    QLabel *lblMUST_tzdsbfl = nullptr;
    QLabel *lblResult2 = nullptr;
    TChoiceBlock rg3;
    QLabel *lblResult = nullptr;
};
