#pragma once

#include "uTMNAScore.h"
#include "wQuestionnaireForm.h"

#include <array>

class QCheckBox;
class QLabel;

//! The short-form mini nutritional assessment: items A to E and the body build (F1 from the BMI,
//! or the calf circumference F2 when no BMI is known). Answers, Value and Text go into the record.
class TfmMNA_SF : public TQuestionnaireForm
{
    Q_OBJECT

public:
    TfmMNA_SF(QWidget *owner, TMNA_SF &record);

    //! Runs the form modally on the record; true when the operator confirmed it with OK.
    static bool Execute(QWidget *owner, TMNA_SF &record);

    void FormCreate() override;
    void InitForm() override;
    void FillControls() override;

protected:
    bool IsComplete() const override { return m_score.IsComplete(); }
    QWidget *FirstUnanswered() const override;

private:
    void ItemClick(MNA_SF::TItem item, int index);
    void ShowScores();

    TMNA_SF &m_record;
    TMNA_SFScore m_score;
    std::array<TChoiceBlock, MNA_SF::ItemCount> m_blocks;
    QLabel *lblResult = nullptr;
};

//! The full two-stage mini nutritional assessment: the screening, and the assessment that opens
//! when the screening scores below 12. It keeps no record: the caller reads Total() and the
//! conclusion after OK.
class TfmMNA : public TQuestionnaireForm
{
    Q_OBJECT

public:
    //! Preselects F from the BMI and Q from the mid-arm circumference (cm) when they are known.
    TfmMNA(QWidget *owner, double bmi, double armCircumference);

    //! Runs the form modally; on OK gives the total score and the conclusion and returns true.
    static bool Execute(QWidget *owner, double bmi, double armCircumference, double &total, QString &conclusion);

    void FormCreate() override;
    void InitForm() override;

    double Total() const { return m_score.Total(); }
    //! The trimmed conclusion the form shows.
    QString Conclusion() const;

public Q_SLOTS:
    void CheckSelectItem();

protected:
    bool IsComplete() const override { return m_score.IsComplete(); }
    QWidget *FirstUnanswered() const override;

private:
    TMNAScore m_score;
    std::array<TChoiceBlock, MNA::ItemCount> m_blocks;
    QList<QCheckBox *> m_protein; // chkItemH1 to chkItemH3
    QWidget *m_assessment = nullptr;
    QLabel *lbItemKResult = nullptr;
    QLabel *lbMNA1 = nullptr;
    QLabel *lbMNA2 = nullptr;
    QLabel *lbMNA = nullptr;
    QLabel *lbInfo = nullptr;
};
