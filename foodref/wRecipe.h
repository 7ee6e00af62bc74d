#pragma once

#include "uTNutrientAnalysis.h"
#include "wBaseForm.h"
#include "wUIServicesObject.h"

#include <QHash>
#include <memory>

namespace Ui {
class TfmRecipe;
}
class TInlineRowEditor;
class TRecipe;
class TRecipeManager;
class TvxComboBox_SystemDictionary;

//! "标准食谱": the editor of one standard recipe: its header and cooking data, the ingredient
//! lines chosen in the food picker with their weights, losses and prices, the running totals of
//! the recipe and the nutrient analysis of one serving. It saves, copies, deletes, steps through
//! the list it was opened from and prints the recipe for any number of servings.
class TfmRecipe : public TBaseForm, public TUnsavedInput
{
    Q_OBJECT

public:
    //! The editor convention: the recipe manager whose list the list form shows (positioned on
    //! the row), the list's callback and the row (-1: a new recipe).
    TfmRecipe(QWidget *owner, TDataObjectRoot *manager, TEditorCallback callback, int rowIndex);
    ~TfmRecipe() override;

    TRecipe *Recipe() const { return m_recipe.get(); }
    const TNutrientAnalysis &Analysis() const { return m_analysis; }
    //! The controls differ from the recipe as last shown or saved.
    bool HasUnsavedInput() const override;

    void InitForm() override;
    void FillControls() override;
    void ReadControls() override;
    //! Refuses a recipe without lines or without servings; a new recipe gets the next code.
    int SaveRecord(QString &message) override;
    void SaveWithMessage() override;
    //! Saves first (when the operator may), asks for the servings to print and previews the
    //! report "Recipe" with the weights scaled to them; nothing when the operator cancels.
    int PrintRecord(QString &message) override;
    //! Copy by the add right, save by the right the record needs, delete and print by theirs.
    void ApplyRights() override;

    void btnSaveAndCloseClick();
    void btnCloneClick();
    void btnprintClick();
    void btnDeleteClick();
    void btnPreClick();
    void btnNextClick();
    void btnODProductClick();
    void btnDetailSaveClick();
    void btnDetailEditClick();
    void btnDetailDeleteClick();
    //! Weight before processing and line price from the entry's weight, loss and unit price.
    void edtYlzlChange();
    //! Weight and cost per serving, then the analysis from the lines; nothing without servings.
    void edtJgfsChange();

    void RecalcNutrients();
    void ClearNutrients();
    bool ValidateEntry();
    bool HasDetailRows() const;

private:
    void InitNewRecipe();
    void SetupDetailGrid();
    void ClearEntry();
    void AddTotals(double price, double cooked, double weight1, double weight2);
    void SubtractTotals(double price, double cooked, double weight1, double weight2);
    void AddRowTotals(int row, int sign);
    void showAnalysis();
    //! The weight and cost per serving; false (and nothing shown) without servings.
    bool showPerServing();
    //! The analysis worked out from the lines, not shown yet.
    void sumLines();
    double servings() const;
    QString snapshot() const;
    void markShown();
    const TNutrientValues &foodValues(const QString &code);
    void stepTo(bool forward);

    std::unique_ptr<Ui::TfmRecipe> ui;
    TRecipeManager *m_manager = nullptr;
    std::unique_ptr<TRecipe> m_recipe;
    TNutrientAnalysis m_analysis;
    std::unique_ptr<TInlineRowEditor> m_lines;
    TvxComboBox_SystemDictionary *m_ptff = nullptr; // a child of its combo
    TvxComboBox_SystemDictionary *m_sbmc = nullptr;
    //! Each food's values, looked up once while the editor is open.
    QHash<QString, TNutrientValues> m_foods;
    std::unique_ptr<TFoodValuesReader> m_foodReader;
    QString m_shown;
    bool m_filling = false;
};
