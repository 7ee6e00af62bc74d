#pragma once

#include "wBaseForm.h"

#include <functional>
#include <memory>

namespace Ui {
class TfmNutritionalAssessmentManager;
}
class TMedicalRecordManager;
class TNutritionalAssessmentManager;
class TvxStringGrid;

//! The nutrition clinic of one patient, over the patient window: the patient's assessment sheets
//! and visit records, each list with its editor, and the tabs of the 24-hour recalls, the
//! customised menus and the dietary guidance. Sheets and visit records are the patient's by key.
class TfmNutritionalAssessmentManager : public TBaseForm
{
    Q_OBJECT

public:
    //! The width of the screen the clinic is shown on; a screen at most 800 pixels wide opens
    //! the sheet editor modal on a double click instead of embedded on a click.
    static std::function<int()> ScreenWidthHook;
    static constexpr int kNarrowScreen = 800;

    //! The window service passes a spare callback value, which the view keeps unused.
    explicit TfmNutritionalAssessmentManager(QWidget *owner = nullptr, TEditorCallback spare = {});
    ~TfmNutritionalAssessmentManager() override;

    //! The sheets' manager (the caller keeps it); a new one reloads the sheet list.
    void SetManager(TDataObjectRoot *manager);
    //! Closes the embedded editors and shows the patient's lists; no patient empties them and
    //! disables the add buttons.
    void SetPatientInfo(TPatientInfo *patient);
    TPatientInfo *PatientInfo() const { return m_patient; }

    void InitForm() override;
    //! New sheets and visit records follow the add right of the nutrition clinic.
    void ApplyRights() override;

    //! The sheet editor's callback: adds or refreshes the row of a saved sheet (writing a new
    //! row's index back) or removes the row of a deleted one.
    void AssessmentSaved(TDataObjectRoot *record, int &rowIndex);
    //! The same for the visit-record editor.
    void MedicalRecordSaved(TDataObjectRoot *record, int &rowIndex);

    void btnCloseClick();
    void btnNewClick();
    void grdNAClick();
    void grdNADblClick();
    void btnNewMedicalRecordClick();
    void grdMedicalRecordClick();

    //! The page of the dietary guidance: its list and editor take the place of the notice it holds.
    QWidget *KnowledgePage() const;

private:
    static bool narrowScreen();
    void loadSheets();
    void loadMedicalRecords();
    //! Opens the sheet of the grid row: modal or embedded as asked.
    void openSheet(int row, bool modal);
    void openMedicalRecord(int row);
    void showNotice(QWidget *container, const QString &function);

    std::unique_ptr<Ui::TfmNutritionalAssessmentManager> ui;
    TEditorCallback m_spare;
    TPatientInfo *m_patient = nullptr;
    TNutritionalAssessmentManager *m_manager = nullptr;
    std::unique_ptr<TMedicalRecordManager> m_medicalRecordManager;
};
