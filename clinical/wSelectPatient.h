#pragma once

#include "wBaseForm.h"

#include <memory>

namespace Ui {
class TfmSelectPatient;
}
class TClientDataSet;
class TPatientInfo;
class TPatientInfoManager;

//! The modal dialog in which the operator chooses one patient. On OK the caller's patient gets
//! the key, number and name of the chosen row; everything else of it is cleared.
class TfmSelectPatient : public TBaseForm
{
    Q_OBJECT

public:
    explicit TfmSelectPatient(QWidget *owner = nullptr);
    ~TfmSelectPatient() override;

    void InitForm() override;
    //! The caller's patient (not owned) that OK fills.
    void SetPatient(TPatientInfo *patient) { m_patient = patient; }
    //! Copies every patient once; a failure is shown and leaves the grid empty.
    void LoadPatients();
    //! The rule of the two edits, matched as typed: the number starts with code, the name
    //! contains name; an empty edit does not restrict.
    static bool Accepts(const QString &code, const QString &name, const QString &rowCode, const QString &rowName);
    void RefreshFilter();
    void btnOKClick();

private:
    void SetupGrid();

    std::unique_ptr<Ui::TfmSelectPatient> ui;
    //! Holds the copy of the patient rows the dialog filters (read once, when loaded).
    std::unique_ptr<TPatientInfoManager> m_manager;
    TClientDataSet *m_rows = nullptr;
    TPatientInfo *m_patient = nullptr;
};
