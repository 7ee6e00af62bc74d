#pragma once

#include "wBaseForm.h"
#include "wUIServicesObject.h"

#include <memory>

namespace Ui {
class TfmMedicalRecord;
}
class TMedicalRecord;
class TMedicalRecordManager;

//! The editor of one visit record of a patient; it steps through the records of the clinic
//! view's list and prints the record with the report "MedicalRecord".
class TfmMedicalRecord : public TBaseForm, public TUnsavedInput
{
    Q_OBJECT

public:
    //! The editor convention: manager (a TMedicalRecordManager, whose list the clinic view shows),
    //! the view's callback, the row of the record in the view (-1 = new) and the patient.
    TfmMedicalRecord(QWidget *owner, TDataObjectRoot *manager, TEditorCallback callback, int rowIndex,
                     TPatientInfo *patient);
    ~TfmMedicalRecord() override;

    TMedicalRecord *Record() const { return m_record.get(); }
    int CurrentRow() const { return RowIndex(); }
    //! The text or the title differs from the record as last shown.
    bool HasUnsavedInput() const override;

    void InitForm() override;
    void FillControls() override;
    void ReadControls() override;
    int SaveRecord(QString &message) override;
    void SaveWithMessage() override;
    //! Saves first (when the operator may), then previews the report "MedicalRecord".
    int PrintRecord(QString &message) override;
    //! Save follows the add right for a new record and the modify right for a stored one; Delete
    //! and Print their rights (nutrition clinic module).
    void ApplyRights() override;

    void DeleteRecord();
    void NextRecord();
    void PriorRecord();
    //! Puts the time stamp into the text at the caret through the clipboard, whose earlier
    //! text is given back afterwards.
    void btnCurrentDatetimeClick();
    //! The current date and time in the workstation's long formats and the operator's name.
    static QString TimeStamp(const QString &operatorName);

private:
    void btnPrintClick();
    void stepTo(bool forward);

    std::unique_ptr<Ui::TfmMedicalRecord> ui;
    TMedicalRecordManager *m_manager = nullptr;
    std::unique_ptr<TMedicalRecord> m_record;
};
