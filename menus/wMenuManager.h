#pragma once

#include "wListManagerForm.h"

#include <memory>

namespace Ui {
class TfmMenuManager;
}
class TMenuManager;

//! "营养食谱管理": the list of nutrition menus with its query panel (code and name anywhere);
//! opens the menu editor for a new menu or for the chosen row, and writes the row of a menu the
//! editor saved.
class TfmMenuManager : public TListManagerForm
{
    Q_OBJECT

public:
    explicit TfmMenuManager(QWidget *owner = nullptr);
    ~TfmMenuManager() override;

    TMenuManager *MenuManager() const;

    void SetupGrid() override;
    void ClearQuery() override;
    //! New by the add bit, modify by the browse or the modify bit.
    void ApplyRights() override;
    void btnNewClick();
    //! The list is read again and put on the row's menu, which the editor then shows.
    void btnModifieClick();
    //! The editor's callback: a saved menu's row (a new one takes the first free row) gets
    //! its cells; a deleted menu's row goes and the rows below move up.
    void UpdateRow(TDataObjectRoot *record, int &rowIndex);

protected:
    TvxContainerObject *List() const override;
    int RightsModule() const override;
    std::optional<TListCondition> QueryCondition() override;
    QString KeyColumn() const override { return QStringLiteral("@cID"); }

private:
    void openEditor(int row);

    std::unique_ptr<Ui::TfmMenuManager> ui;
};
