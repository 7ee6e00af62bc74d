#pragma once

#include "uTNutrientAnalysis.h"
#include "wBaseForm.h"
#include "wUIServicesObject.h"

#include <QHash>
#include <memory>

namespace Ui {
class TfmMenu;
}
class TInlineRowEditor;
class TMenu;
class TMenuManager;
class TRecipe;
class TvxComboBox_Query;

//! "营养食谱": the editor of one nutrition menu. Its lines are a meal, a standard recipe chosen in
//! the recipe picker and a number of portions; the analysis follows every line (portions x the
//! recipe's per-portion values), by day and by meal, with the meals' shares of the day's energy.
//! It saves the totals with the menu, copies, deletes, prints, evaluates the menu in the
//! assessment wizard and steps through the list it was opened from.
class TfmMenu : public TBaseForm, public TUnsavedInput
{
    Q_OBJECT

public:
    //! The editor convention: the menu manager whose list the list form shows (positioned on
    //! the row), the list's callback and the row (-1: a new menu).
    TfmMenu(QWidget *owner, TDataObjectRoot *manager, TEditorCallback callback, int rowIndex);
    ~TfmMenu() override;

    TMenu *Menu() const { return m_menu.get(); }
    const TNutrientAnalysis &Analysis() const { return m_analysis; }
    bool HasUnsavedInput() const override;

    void InitForm() override;
    void FillControls() override;
    void ReadControls() override;
    //! Refuses a menu without lines ("无明细数据，不能保存！"); the totals are worked out again
    //! from the recipes; a new menu gets the next code.
    int SaveRecord(QString &message) override;
    void SaveWithMessage() override;
    //! Saves first (when the operator may) and previews the report "Menu".
    int PrintRecord(QString &message) override;
    void ApplyRights() override;

    //! Portions of a recipe at a meal into the analysis (a negative count takes them out).
    void AddRecipe(int recipeKey, const QString &meal, double portions);
    void SubtractRecipe(int recipeKey, const QString &meal, double portions) { AddRecipe(recipeKey, meal, -portions); }

    void btnSaveAndCloseClick();
    void btnCloneClick();
    void btnPrintClick();
    void btnDeleteClick();
    //! Saves first (when the operator may), then evaluates the stored menu in the wizard.
    void btnNAClick();
    void btnPreClick();
    void btnNextClick();
    //! The recipe picker fills the entry; cancelling keeps the recipe shown before.
    void btnODProductClick();
    void btnDetailSaveClick();
    void btnDetailEditClick();
    void btnDetailDeleteClick();
    //! The weight of the entry: portions x the recipe's weight per portion.
    void edtMffsChange();

private:
    void setNewMenuDefaults();
    void setupDetailGrid();
    void clearEntry();
    bool validateEntry();
    bool hasDetailRows() const;
    void recalcFromGrid();
    void showAnalysis();
    void loadWorkingRecipe(int key);
    const TNutrientValues &recipeValues(int key);
    QString snapshot() const;
    void markShown();
    void stepTo(bool forward);

    std::unique_ptr<Ui::TfmMenu> ui;
    TMenuManager *m_manager = nullptr;
    std::unique_ptr<TMenu> m_menu;
    //! The recipe of the entry.
    std::unique_ptr<TRecipe> m_recipe;
    TNutrientAnalysis m_analysis;
    std::unique_ptr<TInlineRowEditor> m_lines;
    TvxComboBox_Query *m_meal = nullptr; // a child of its combo
    //! Each recipe's per-portion values, read once while the editor is open.
    QHash<int, TNutrientValues> m_recipes;
    QString m_shown;
    //! The line being edited was written back unchanged: its analysis stays.
    bool m_sameLine = false;
};
