#pragma once

#include "uTBriefnessMenu.h"
#include "uTNutrientAnalysis.h"
#include "wBaseForm.h"
#include "wUIServicesObject.h"

#include <QHash>
#include <memory>

namespace Ui {
class TfmBriefnessMenu;
}
class TInlineRowEditor;
class TqrCustomTagLabel;
class TvxComboBox_Query;

//! "一日食谱": the editor of one general one-day menu: code, name and tags, the food lines of the
//! day by meal with weights, losses and prices, the day's total cost, and the nutrient analysis
//! worked out line by line while the lines change. It saves, copies, deletes, prints, steps
//! through the list it was opened from and leads to the nutritional assessment.
class TfmBriefnessMenu : public TBaseForm, public TUnsavedInput
{
    Q_OBJECT

public:
    //! The editor convention: the manager whose list the list form shows (positioned on the
    //! row), the list's callback and the row (-1: a new menu).
    TfmBriefnessMenu(QWidget *owner, TDataObjectRoot *manager, TEditorCallback callback, int rowIndex);
    ~TfmBriefnessMenu() override;

    TBriefnessMenu *Menu() const { return m_menu; }
    const TNutrientAnalysis &Analysis() const { return m_analysis; }
    bool HasUnsavedInput() const override;

    void InitForm() override;
    void FillControls() override;
    void ReadControls() override;
    //! Refuses a menu without lines ("无明细数据，不能保存！"); a new menu gets the next 6J code.
    int SaveRecord(QString &message) override;
    void SaveWithMessage() override;
    //! Saves first (when the operator may) and previews the report "BriefnessMenu".
    int PrintRecord(QString &message) override;
    void ApplyRights() override;

    void btnSaveAndCloseClick();
    void btnCloneClick();
    virtual void btnDeleteClick();
    void btnPrintClick();
    virtual void btnNAClick();
    void btnPreClick();
    void btnNextClick();
    void btnODProductClick();
    void btnDetailSaveClick();
    void btnDetailEditClick();
    void btnDetailDeleteClick();
    //! Raw weight and line price from the weight, the processing loss and the unit price.
    void edtSwzlChange();
    void tagBox1AddButtonClick();
    void tag_del_click(TqrCustomTagLabel *sender);
    //! The analysis worked out again from the grid's lines (the cost is left alone).
    void RecomputeFromGrid();
    bool ValidateLine();

protected:
    //! The variants of the customised and group menus: they make their own menu (menu, owned
    //! elsewhere) and call FormCreate and InitForm themselves once their own state is in place.
    TfmBriefnessMenu(QWidget *owner, TDataObjectRoot *manager, TEditorCallback callback, int rowIndex,
                     TBriefnessMenuKind kind, TBriefnessMenu *menu);
    //! The meal list drops down as the operator enters it (cmbCbEnter).
    void ControlEntered(QWidget *control) override;
    //! A new menu's defaults, or the list's current row.
    virtual void LoadOrDefaults();
    //! How the messages name the menu.
    QString Entity() const;
    TBriefnessMenuKind Kind() const { return m_kind; }
    Ui::TfmBriefnessMenu *Ui() const { return ui.get(); }
    TBriefnessMenuManager *Manager() const { return m_manager; }
    void NewMenuDefaults();
    void ShowTags();
    bool hasLines() const;
    void markShown();
    bool savedFor(const QString &action);
    //! 营养评价's save: with the save button's message when the operator may save (state is
    //! what saving writes), else the rule of savedFor.
    bool savedWithMessageFor(const QString &action, const TRecordState *state);
    void ShowSaveResult(int result, const QString &message) override;
    //! Points the editor at another menu object (the customised editor's assessment owns it).
    void SetMenu(TBriefnessMenu *menu) { m_menu = menu; }
    //! The refusal of a menu without lines: said as it stands, leading to where the first line
    //! is begun. -1 for SaveRecord.
    int RefuseNoLines(QString &message);
    //! A refusal said as it stands, without the "保存失败" frame (no lines, no name).
    QString m_plainRefusal;

private:
    struct TFood
    {
        TNutrientValues values;
        int proteinSource = -1;
    };
    void SetupDetailGrid();
    void ClearLineInputs();
    void showAnalysis();
    void addLine(const QString &meal, const QString &code, double grams, int sign);
    const TFood &food(const QString &code);
    QString snapshot() const;
    void stepTo(bool forward);

    std::unique_ptr<Ui::TfmBriefnessMenu> ui;
    TBriefnessMenuManager *m_manager = nullptr;
    TBriefnessMenuKind m_kind = bmkGeneral;
    std::unique_ptr<TBriefnessMenu> m_ownMenu;
    TBriefnessMenu *m_menu = nullptr;
    TNutrientAnalysis m_analysis;
    std::unique_ptr<TInlineRowEditor> m_lines;
    TvxComboBox_Query *m_meals = nullptr; // a child of its combo
    QHash<QString, TFood> m_foods;
    std::unique_ptr<TFoodValuesReader> m_foodReader;
    //! The line a change replaces, to leave the analysis alone when only its price changed.
    QString m_replacedKey;
    QString m_shown;
    bool m_clearing = false;
};
