#pragma once

#include "uTDiagnosisData.h"
#include "uTExamineItem.h"
#include "uTNutritionalAssessmentCalc.h"
#include "wBaseForm.h"
#include "wUIServicesObject.h"

#include <QList>
#include <memory>

namespace Ui {
class TfmNutritionalAssessment;
}
class QLineEdit;
class TInlineRowEditor;
class TNutritionalAssessment;
class TNutritionalAssessmentManager;
class TvxComboBox_Query;

//! The editor of one nutritional assessment sheet of a patient: the header, the indices on three
//! pages (measured values typed in, the others computed and graded as they change), the
//! screening questionnaires, and save, print, delete and stepping through the clinic view's list.
//! A fourth page, kept hidden, carries the sheet's free items.
class TfmNutritionalAssessment : public TBaseForm, public TUnsavedInput
{
    Q_OBJECT

public:
    //! The editor convention: manager (a TNutritionalAssessmentManager whose list the clinic view
    //! shows), the view's callback, the row of the sheet in the view (-1 = new) and the patient.
    TfmNutritionalAssessment(QWidget *owner, TDataObjectRoot *manager, TEditorCallback callback, int rowIndex,
                             TPatientInfo *patient);
    ~TfmNutritionalAssessment() override;

    TNutritionalAssessment *Sheet() const { return m_sheet.get(); }
    const TNutritionalAssessmentCalc &Calc() const { return m_calc; }

    void InitForm() override;
    void FillControls() override;
    void ReadControls() override;
    int SaveRecord(QString &message) override;
    void SaveWithMessage() override;
    //! Saves first (when the operator may), then previews the report "NutritionalAssessment".
    int PrintRecord(QString &message) override;
    //! Save follows the add right for a new sheet and the modify right for a stored one; Delete
    //! and Print their rights (nutrition clinic module).
    void ApplyRights() override;
    //! The operator changed a control since the sheet was last shown.
    bool HasUnsavedInput() const override { return m_dirty; }

    void btnDeleteClick();
    void btnPrintClick();
    void btnPreClick();
    void btnNextClick();
    //! The active page carries the icon; the others none.
    void PageControl1Change(int index);
    //! MNA: the full questionnaire with the BMI and the arm circumference.
    void SpeedButton1Click();
    //! SGA: the conclusion only.
    void SpeedButton3Click();
    void btnNRS2002Click();
    void btnMNA_SFClick();
    void btnMustClick();
    void btnPG_SGAClick();
    //! The standard creatinine excretion of a healthy person of the patient's height and sex.
    void btnSelectJgpclClick();
    void chkPPDClick(bool reaction);
    void btnDetailSaveClick();
    void btnDetailEditClick();
    void btnDetailDeleteClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    //! A control that shows one index: its value edit (or spinner) and its grade edit.
    struct TIndexControls
    {
        QString keyword;
        QWidget *value;
        QLineEdit *grade;
    };

    void makePickers();
    void newSheet();
    //! Writes the calculations' values and grades into the controls; the measured values too
    //! when inputsToo (filling, or a value the calculations changed, such as the PPD count).
    void showValues(bool inputsToo);
    //! A measured value was changed by the operator: recompute and grade what depends on it.
    void inputChanged(const QString &keyword, double value);
    void afterChange();
    void stepTo(bool forward);
    //! Runs NRS 2002, MNA-SF, MUST or PG-SGA on their answer record: a stored document reopens
    //! with its measurements, otherwise the record starts from the sheet's controls.
    template <typename TRecord>
    void runQuestionnaire(const QString &keyword, void (TfmNutritionalAssessment::*fromControls)(TRecord &) const,
                          bool (TUIServicesObject::*show)(TRecord *));
    void startNRS2002(TNRS2002 &record) const;
    void startMNA_SF(TMNA_SF &record) const;
    void startMUST(TMUST &record) const;
    void startPG_SGA(TPG_SGA &record) const;
    double bmiForQuestionnaires() const;
    //! The free-item editor: the chosen user item's note, ranges, unit and reference.
    void freeItemChosen();
    void gradeFreeItem();
    bool freeItemIsValid();

    std::unique_ptr<Ui::TfmNutritionalAssessment> ui;
    TNutritionalAssessmentManager *m_manager = nullptr;
    std::unique_ptr<TNutritionalAssessment> m_sheet;
    std::unique_ptr<TExamineItemGrader> m_grader;
    TNutritionalAssessmentCalc m_calc;
    QList<TIndexControls> m_indices;
    TvxComboBox_Query *m_deptPicker = nullptr;
    TvxComboBox_Query *m_itemPicker = nullptr;
    std::unique_ptr<TExamineItem> m_freeItem;
    std::unique_ptr<TInlineRowEditor> m_freeItemEditor;
    //! Set while controls are filled from the sheet or a questionnaire's result is written:
    //! the change handlers then compute nothing.
    int m_filling = 0;
    bool m_dirty = false;
};
