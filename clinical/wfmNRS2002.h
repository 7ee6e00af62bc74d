#pragma once

#include "uTNRS2002Score.h"
#include "wQuestionnaireForm.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QRadioButton;
class QSpinBox;

//! The nutritional risk screening 2002: disease, nutritional status and age, each scored, and the
//! total with its conclusion. The answers, Value and Text go into the record it is given; the
//! caller stores the record after OK.
class TfmNRS2002 : public TQuestionnaireForm
{
    Q_OBJECT

public:
    TfmNRS2002(QWidget *owner, TNRS2002 &record);

    //! Runs the form modally on the record; true when the operator confirmed it with OK.
    static bool Execute(QWidget *owner, TNRS2002 &record);

    void FormCreate() override;
    void InitForm() override;
    void FillControls() override;

public Q_SLOTS:
    void rb1_0Click();
    void _check_checkbox();
    void check_section2();

protected:
    bool IsComplete() const override { return m_score.IsComplete(); }
    QWidget *FirstUnanswered() const override;

private:
    void ShowSection1();
    void ShowSection2();
    void ShowTotal();

    TNRS2002 &m_record;
    TNRS2002Score m_score;
    QList<QRadioButton *> m_severity;   // rb1_0 to rb1_3
    QList<QLabel *> m_severityScore;    // lblResult1_0 to lblResult1_3
    QList<QCheckBox *> m_diagnoses;     // chk1 to chk13
    QButtonGroup *m_severityGroup = nullptr;
    QLabel *lblResult1 = nullptr;
    QLabel *lbl2_1 = nullptr;
    QLabel *lblResult2_1 = nullptr;
    QSpinBox *udAge = nullptr;
    QLabel *lbl2_2 = nullptr;
    TChoiceBlock rg2_2;
    TChoiceBlock rg2_3;
    QLabel *lblResult2 = nullptr;
    QLabel *lblAge = nullptr;
    QLabel *lblResult3 = nullptr;
    QLabel *lblResultAll1 = nullptr;
    QLabel *lblResultAll2 = nullptr;
    QLabel *lblResultAll3 = nullptr;
    QLabel *lblResultAll = nullptr;
};
