#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

class QGroupBox;
class QLabel;
class QTabWidget;
class TNutrientAnalysis;
class TvxCurEdit;

//! The nutrient analysis every diet editor shows (recipe, nutrition menu, one-day menus, recall):
//! read-only numeric edits named as the editors name them (edtEncal ... edtFA22_6, edtZc,
//! edtPro_Pzc, edtPro_fzw ...) on the pages 基本营养素, 三餐比例, 蛋白质来源, 氨基酸 and 脂肪酸.
//! An editor keeps its sums in a TNutrientAnalysis and shows them here; it hides the parts it has
//! no data for and may give an edit another caption.
class TNutrientAnalysisPanel : public QWidget
{
    Q_OBJECT

public:
    //! The parts an editor can hide. Meals: the day's energy by meal and the meals' shares;
    //! MealNutrients: protein, fat and carbohydrate by meal; ProteinSource: protein by source.
    enum class TPart { Meals, MealNutrients, ProteinSource, AminoAcids, FattyAcids };

    explicit TNutrientAnalysisPanel(QWidget *parent = nullptr);

    void SetPartVisible(TPart part, bool visible);
    //! The caption of an edit's label ("非优质蛋白(g)" becomes "植物性(g)" for a group menu).
    void SetCaption(const QString &editName, const QString &caption);
    QString Caption(const QString &editName) const;
    //! The edit of that name, or nullptr.
    TvxCurEdit *Edit(const QString &editName) const;
    double Value(const QString &editName) const;

    //! Every edit from the analysis: sums, the energy and meal shares (0 while there is no energy),
    //! the meals' values and the protein sources, and the copies (含硫: edtCys1, edtMet1; 芳香族:
    //! edtPhe1, edtTyr1; 全天: edtAllc, edtProAll, edtFatAll, edtCHO_All).
    void ShowAnalysis(const TNutrientAnalysis &analysis);
    //! Every edit 0.
    void Clear();

    //! The analysis column an edit shows ("edtFA" -> "cFa", "edtPro1" -> "cPro1"), empty for the
    //! edits that show shares, meals, sources or copies.
    static QString ColumnOf(const QString &editName);

private:
    TvxCurEdit *addEdit(QGroupBox *group, int row, int col, const QString &name, const QString &caption);
    QGroupBox *addGroup(QWidget *page, const QString &title, int row, int col, int rowSpan = 1, int colSpan = 1);
    QWidget *addPage(const QString &title);
    void setValue(const QString &editName, double value);
    void showValue(TvxCurEdit *edit, double value);
    //! Writes the value an edit waits for, if any, into it.
    void flush(TvxCurEdit *edit) const;
    //! Writes the values the edits of the page wait for.
    void flushPage(QWidget *page);

    QTabWidget *m_tabs = nullptr;
    QHash<QString, TvxCurEdit *> m_edits;
    QHash<QString, QLabel *> m_labels;
    //! The edits that show a column's sum, with the column.
    QList<std::pair<TvxCurEdit *, QString>> m_columnEdits;
    //! The value each edit shows, or shows once its page is shown.
    QHash<TvxCurEdit *, double> m_shown;
    //! The page of each edit.
    QHash<TvxCurEdit *, QWidget *> m_pageOf;
    //! The values the edits of hidden pages wait for: an editor showing another record changes
    //! a hundred values, and formatting them into the edits is most of the panel's time; a page
    //! gets its values when it is shown (or an edit when it is asked for).
    mutable QHash<TvxCurEdit *, double> m_waiting;
    QGroupBox *m_meals = nullptr;
    QGroupBox *m_mealNutrients = nullptr;
    QWidget *m_mealPage = nullptr;
    QWidget *m_sourcePage = nullptr;
    QWidget *m_aminoPage = nullptr;
    QWidget *m_fatPage = nullptr;
};
