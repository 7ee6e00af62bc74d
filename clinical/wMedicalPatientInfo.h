#pragma once

#include "wBaseForm.h"

#include <QDate>
#include <functional>
#include <memory>

namespace Ui {
class TfmMedicalPatientInfo;
}
class TPatientInfo;
class TPatientInfoManager;
class TqrLayoutBoard;
class TqrCustomTagLabel;
class TvxComboBox_SystemDictionary;

//! One patient in the right-hand panel of the patient window: an edit face with the input
//! controls and a read-only summary face. Saving a new patient assigns the next patient number;
//! the patient's tags are written with the patient.
class TfmMedicalPatientInfo : public TBaseForm
{
    Q_OBJECT

public:
    //! The editor convention: manager (a TPatientInfoManager), the patient window's callback and
    //! the row of the patient in its grid (-1 = a new patient, shown on the edit face).
    TfmMedicalPatientInfo(QWidget *owner, TDataObjectRoot *manager, TEditorCallback callback, int rowIndex);
    ~TfmMedicalPatientInfo() override;

    //! Shows the row of the manager's list (the patient window has positioned its current
    //! record) or, with -1, a new patient with the next number. Unsaved input is dropped.
    void SetManager(TPatientInfoManager *manager, int rowIndex);
    //! Switches between the edit face (true) and the summary face.
    void SetEditMode(bool edit);
    bool EditMode() const { return m_editMode; }
    TPatientInfo *PatientInfo() const { return m_patient.get(); }

    //! Asks for the names to add to the patient's tags; the tag input dialog unless the window
    //! service sets its own.
    std::function<QString()> TagInputHook;

    void FillControls() override;
    void ReadControls() override;
    void InitForm() override;
    void SaveWithMessage() override;
    int SaveRecord(QString &message) override;
    //! Save follows the operator's patient rights (add for a new patient, modify for a stored
    //! one), Delete the delete right on a stored patient.
    void ApplyRights() override;

    //! First failing rule: name, gender, age of at least one year, then what cannot be a
    //! person's measurement: age above 150, weight outside 0-500 kg, height outside 0-272 cm.
    bool CheckInput(QString &message);
    //! The "完成" action: checks the rights and the input, then saves.
    void SaveChecked();
    //! The "删除" action.
    void DeletePatient();
    //! Whole years from the ticked birth date to today; 0 without a birth date.
    int AgeFromBirth() const;
    //! The highest age a patient can have, in years.
    static constexpr int kMaxAge = 150;
    //! Whole years of life on a day: one more on each birthday (29 February counts on
    //! 28 February in other years); 0 for a birth date after the day or none.
    static int AgeOn(const QDate &birth, const QDate &day);
    //! The birth date that gives the age on today's month and day (28 February for a 29 February
    //! that the target year lacks).
    static QDate BirthFromAge(int age, const QDate &today);
    void DtpBirthExit();
    void edtAgeExit();
    void tagBoxDiseaseAddButtonClick();
    void tagBoxDiseaseTagDeleteButtonClick(TqrCustomTagLabel *sender);

protected:
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void PreparePatient();
    void ShowPatient();
    void FillView();
    void BuildBoard();
    void ShowTags();
    void AddTagLabel(const QString &name, int termTaxonomyId);
    bool SaveAllowed() const;
    void btnClose1Click();
    //! Scrolls the form while the mouse drags a face; true when the event was the drag's.
    bool dragScroll(QWidget *panel, QEvent *event);

    std::unique_ptr<Ui::TfmMedicalPatientInfo> ui;
    TPatientInfoManager *m_manager = nullptr;
    std::unique_ptr<TPatientInfo> m_patient;
    int m_rowIndex = -1;
    bool m_editMode = false;
    std::unique_ptr<TqrLayoutBoard> m_board;
    bool m_boardBuilt = false;
    bool m_dragging = false;
    int m_dragY = 0;
    // Owned by their combo boxes.
    TvxComboBox_SystemDictionary *m_nationPicker = nullptr;
    TvxComboBox_SystemDictionary *m_homeplacePicker = nullptr;
};
