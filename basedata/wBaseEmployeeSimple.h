#pragma once

#include "wBaseForm.h"
#include "wUIServicesObject.h"

#include <memory>

class TBaseEmployee;
namespace Ui {
class TfmBaseEmployeeSimple;
}

//! "-员工资料" in short: an employee's surname and given name; the display name is the two
//! together and the code is proposed. Opened by the employee select view for a new employee,
//! whose department link the opener has set.
class TfmBaseEmployeeSimple : public TBaseForm, public TUnsavedInput
{
    Q_OBJECT

public:
    explicit TfmBaseEmployeeSimple(QWidget *owner = nullptr);
    ~TfmBaseEmployeeSimple() override;

    void SetEmployee(TBaseEmployee *employee);
    void InitForm() override;
    void ReadControls() override;
    //! 0 saved (or nothing to save), -1 refused or failed (the operator has been told).
    int SaveRecord(QString &message) override;

    void btnSaveAndCloseClick();
    void btnCloseClick();
    void edtSurnameChange();
    //! Asks before unsaved input is dropped; true when the form may close.
    bool FormCloseQuery();
    //! Changes not saved yet (a logout names the editor it closes with them).
    bool HasUnsavedInput() const override;
    void reject() override;

private:
    std::unique_ptr<Ui::TfmBaseEmployeeSimple> ui;
    TBaseEmployee *m_employee = nullptr;
    QString m_baseCaption;
};
