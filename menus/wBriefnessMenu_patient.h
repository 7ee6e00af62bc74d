#pragma once

#include "wBriefnessMenu.h"

#include <memory>

class QAction;
class QMenu;
class QToolButton;
class TMenuAssessment;

//! "定制食谱": a one-day menu customised for one patient, worked through its menu assessment (the
//! patient, the menu and a DRIs row): saving saves the assessment with its menu in one
//! transaction. It can start as a copy of a one-day menu, show the menu it was copied from, print
//! a label and lead to the nutritional assessment of the patient. Its lines carry no losses,
//! prices or cost.
class TfmBriefnessMenu_patient : public TfmBriefnessMenu
{
    Q_OBJECT

public:
    //! The assessment of that key (negative: a new one for the patient).
    TfmBriefnessMenu_patient(QWidget *owner, int rowIndex, TEditorCallback callback, int patientKey, int assessmentKey);
    ~TfmBriefnessMenu_patient() override;

    TMenuAssessment *Assessment() const { return m_assessment.get(); }
    QAction *SelectSourceAction() const { return m_actSelectSource; }
    QAction *ViewOriginalAction() const { return m_actViewOriginal; }

    //! A new menu gets the next PR code and is stored with its assessment (type 2) in one go.
    int SaveRecord(QString &message) override;
    //! Saves, then opens the assessment wizard on the patient, the menu and the DRIs row.
    int PrintRecord(QString &message) override;
    void btnNAClick() override;
    void btnDeleteClick() override;
    //! Saves (by the save right), then prints the label "BriefnessMenuLabel" (by the print right).
    void btnPrintLabelClick();
    void btnTreeClick();
    //! Copies a picked one-day menu in, named "<menu> - <patient>"; only while there is no menu.
    void actSelectSourceExecute();
    void actSelectSourceUpdate();
    void actViewOriginalExecute();
    void actViewOriginalUpdate();
    void ApplyRights() override;

protected:
    void LoadOrDefaults() override;

private:
    void NewAssessmentDefaults();
    void showWizard();

    std::unique_ptr<TBriefnessMenuManager> m_ownManager;
    std::unique_ptr<TMenuAssessment> m_assessment;
    QToolButton *m_btnPrintLabel = nullptr;
    QToolButton *m_btnTree = nullptr;
    QMenu *m_pmMenu = nullptr;
    QAction *m_actViewOriginal = nullptr;
    QAction *m_actSelectSource = nullptr;
};
