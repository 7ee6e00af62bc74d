#pragma once

#include "wBaseForm.h"

class QTabBar;
class QTreeWidget;

//! The expected 24-hour creatinine excretion of adults by height, one table per sex, for the
//! creatinine-height index.
class TfmSelectCreatinineStandard : public TBaseForm
{
    Q_OBJECT

public:
    //! Opens on the table of the patient's sex.
    TfmSelectCreatinineStandard(QWidget *owner, bool male);

    //! Runs the picker modally; the chosen row's excretion (mg/24h), -1 after Cancel.
    static double Execute(QWidget *owner, bool male);

    void FormCreate() override;
    void InitForm() override;
    bool IsMale() const { return m_male; }
    //! The excretion of the selected row, -1 without one.
    double SelectedExcretion() const;

public Q_SLOTS:
    void btnOKClick();
    void pgGenderChange(int tab);

private:
    bool m_male;
    QTreeWidget *lvData = nullptr;
    QTabBar *pgGender = nullptr;
};
