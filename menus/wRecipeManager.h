#pragma once

#include "wListManagerForm.h"

#include <memory>

namespace Ui {
class TfmRecipeManager;
}
class TRecipeManager;

//! "标准食谱管理": the list of standard recipes with its query panel (code and name anywhere);
//! opens the recipe editor for a new recipe or for the chosen row, and writes the row of a
//! recipe the editor saved.
class TfmRecipeManager : public TListManagerForm
{
    Q_OBJECT

public:
    explicit TfmRecipeManager(QWidget *owner = nullptr);
    ~TfmRecipeManager() override;

    TRecipeManager *RecipeManager() const;

    void SetupGrid() override;
    void ClearQuery() override;
    //! New by the add bit, modify by the modify bit only (the editor's save needs it).
    void ApplyRights() override;
    void btnNewClick();
    //! The list is read again and put on the row's recipe, which the editor then shows.
    void btnModifieClick();
    //! The editor's callback: a saved recipe's row (a new one takes the first free row) gets
    //! its cells; a deleted recipe's row goes and the rows below move up.
    void UpdateRow(TDataObjectRoot *record, int &rowIndex);

protected:
    TvxContainerObject *List() const override;
    int RightsModule() const override;
    std::optional<TListCondition> QueryCondition() override;
    QString KeyColumn() const override { return QStringLiteral("@cRID"); }

private:
    void openEditor(int row);

    std::unique_ptr<Ui::TfmRecipeManager> ui;
};
