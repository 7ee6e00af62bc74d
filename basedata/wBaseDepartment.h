#pragma once

#include "wBaseForm.h"

#include <memory>

class TBaseDepartment;
class TvxGroup_Employee;
namespace Ui {
class TfmBaseDepartment;
}

//! "-部门信息": one department's code, names, head, founding date, summary and remark. Opened
//! modally by the base-data service; the department stays with the opener, which reads its key
//! once the editor closed with a save.
class TfmBaseDepartment : public TBaseForm
{
    Q_OBJECT

public:
    explicit TfmBaseDepartment(QWidget *owner = nullptr);
    ~TfmBaseDepartment() override;

    //! Shows another department (new when its key is -1).
    void SetDepartment(TBaseDepartment *department);
    TBaseDepartment *Department() const { return m_department; }

    void InitForm() override;
    void ReadControls() override;
    //! Checks, reads and writes the department; 0 saved, -1 refused or failed (the operator has
    //! been told once).
    int SaveRecord(QString &message) override;

    void btnSaveAndCloseClick();
    void btnDeleteClick();
    void btnCloseClick();
    void SpeedButton1Click();
    void edtShortNameExit();

private:
    bool check();
    std::unique_ptr<Ui::TfmBaseDepartment> ui;
    TBaseDepartment *m_department = nullptr;
    TvxGroup_Employee *m_leader;
    QString m_baseCaption;
};
