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
    //! A saved recipe's row gets its cells; a deleted recipe's row goes and the rows below move up.
    void UpdateRow(TDataObjectRoot *record, int &rowIndex) override;

protected:
    TvxContainerObject *List() const override;
    int RightsModule() const override;
    std::optional<TListCondition> QueryCondition() override;
    QString KeyColumn() const override { return QStringLiteral("@cRID"); }
    void ShowEditor(int row, TEditorCallback callback) override;
    QString NotChosenText() const override;

private:
    std::unique_ptr<Ui::TfmRecipeManager> ui;
};
