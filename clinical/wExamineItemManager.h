#pragma once

#include "wBaseForm.h"

#include <memory>

namespace Ui {
class TfmExamineItemManager;
}
class TExamineItemManager;

//! The list of evaluation items that the module window embeds: the items on the left, the
//! editor of the chosen item embedded on the right.
class TfmExamineItemManager : public TBaseForm
{
    Q_OBJECT

public:
    explicit TfmExamineItemManager(QWidget *owner = nullptr);
    ~TfmExamineItemManager() override;

    //! Shows the manager's whole list; nothing when that manager is shown already.
    void SetManager(TDataObjectRoot *manager);
    TExamineItemManager *Manager() const { return m_manager; }
    //! Opens the list again and shows it; a list that fails to open leaves the grid as it was.
    bool Reload();

    void InitForm() override;
    //! New follows the add right, the modify button the browse or the modify right.
    void ApplyRights() override;
    //! The editor's callback: adds or refreshes the row of a saved item (writing a new row's
    //! index back) or removes the row of a deleted one.
    void ItemSaved(TDataObjectRoot *record, int &rowIndex);

    void btnNewClick();
    //! Opens the grid's current item in the editor (the modify button and a click on a row).
    void btnModifieClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void openEditor(int row);

    std::unique_ptr<Ui::TfmExamineItemManager> ui;
    TExamineItemManager *m_manager = nullptr;
};
