#pragma once

#include "wListManagerForm.h"

#include <memory>

namespace Ui {
class TfmDRIsManager;
}
class TDRIsManager;
class TvxComboBox_Query;

//! "DRIs标准": the DRIs standard rows of one kind at a time (tabs 男性, 女性, 自定义), narrowed by
//! age band, pregnancy or lactation stage and activity level; the standard rows of both sexes are
//! imported from one workbook, and only custom rows can be deleted. The manager is the shared one
//! of the program; the form does not own it.
class TfmDRIsManager : public TListManagerForm
{
    Q_OBJECT

public:
    explicit TfmDRIsManager(QWidget *owner = nullptr);
    ~TfmDRIsManager() override;

    TDRIsManager *DRIsManager() const;
    //! The age combo's picker: the ages that start a band.
    TvxComboBox_Query *AgePicker() const { return m_agePicker; }

    void FormCreate() override;
    void SetupGrid() override;
    void ClearQuery() override;
    //! Import by the special-action bit, delete by the delete bit, the (hidden) modify button by
    //! the browse or the modify bit.
    void ApplyRights() override;
    //! The tab changed: its kind's whole list, any query dropped.
    void pgDRISChange();
    void btnDeleteClick();
    void btnImportClick();

protected:
    TvxContainerObject *List() const override;
    int RightsModule() const override;
    //! The kind of the active tab.
    TListCondition BaseCondition() const override;
    std::optional<TListCondition> QueryCondition() override;
    //! The stage column shows on the 女性 tab only.
    void PrepareGrid() override;
    //! The manager is shared: another window may open its list with another condition.
    bool BindGrid() const override { return false; }

private:
    std::unique_ptr<Ui::TfmDRIsManager> ui;
    TvxComboBox_Query *m_agePicker = nullptr; // a child of the age combo
};
