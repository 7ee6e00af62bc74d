#pragma once

#include "uTSGAScore.h"
#include "wBaseForm.h"

class QButtonGroup;
class QFrame;
class QLabel;
class QPushButton;

//! The subjective global assessment: eight items graded A, B or C; the conclusion follows the
//! number of B and C grades. It keeps no record: the caller reads the conclusion after OK.
class TfmSGA : public TBaseForm
{
    Q_OBJECT

public:
    explicit TfmSGA(QWidget *owner = nullptr);

    //! Runs the form modally; the trimmed conclusion after OK, an empty text after Cancel.
    static QString Execute(QWidget *owner);

    void FormCreate() override;
    void InitForm() override;
    QString Conclusion() const;

public Q_SLOTS:
    void CheckSelectItem();
    void btnOKClick();
    void btnStandardClick();
    void btnplStandardCloseClick();

private:
    TSGAScore m_score;
    QList<QButtonGroup *> m_groups; // RadioGroup1 to RadioGroup8
    QLabel *lbInfo = nullptr;
    QLabel *lbResult = nullptr;
    QFrame *plStandard = nullptr;
};
