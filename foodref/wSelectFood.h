#pragma once

#include "wBaseForm.h"

#include <QList>
#include <QVector>
#include <QString>
#include <memory>

namespace Ui {
class TfmSelectFood;
}
class QTreeWidgetItem;
class TClientConnection;
class TFoodElement;
class TFoodElementManager;
class TTreeUtils;
class TvxContainerObject;

class TvxStringGrid;

//! The warning over an editor's detail lines (rows from 1, those with a code) whose food is no
//! longer in the nutrient table: shown when the editor opens (saving false) or as its refusal
//! to save (saving true); empty when every line's food is there.
QString LinesWithoutFoodText(TClientConnection *connection, const TvxStringGrid *grid, const QString &codeKey,
                             const QString &nameKey, bool saving);

//! "选择食物": the modal picker of one food of the nutrient table for the diet line editors. A
//! category tree narrows the list by code prefix, the code edit by prefix and the name edit by
//! the name or its pinyin initials. The picker is kept for the whole run: it reads the food list
//! again when it is shown after the food table changed.
class TfmSelectFood : public TBaseForm
{
    Q_OBJECT

public:
    explicit TfmSelectFood(QWidget *owner = nullptr);
    ~TfmSelectFood() override;

    void InitForm() override;
    //! The caller's record that OK fills (not owned).
    void SetFoodElement(TFoodElement *food) { m_food = food; }

    //! The rule of the two edits, both sides upper-cased: the code begins with code; name occurs
    //! in the food's name followed by its pinyin initials; an empty edit does not restrict.
    static bool FilterFood(const QString &code, const QString &name, const QString &rowCode, const QString &rowMatch);
    //! What the name edit is matched against: the upper-cased name and its pinyin initials.
    static QString MatchText(const QString &foodName);

    bool LoadCategoryTree();
    //! Reads every food once and shows those the edits let through.
    void LoadFoods();
    //! Reads the foods again when the food table changed since they were read.
    void ReloadIfChanged();
    void RefreshFilter();
    void edtCodeChange();
    void tvCategoryClick(QTreeWidgetItem *node);
    void btnOKClick();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SetupGrid();

    struct TRow
    {
        QString code;
        QString match;
    };
    //! The edits' texts, upper-cased, and the foods they let through.
    struct TFilter
    {
        QString code;
        QString name;
        QList<int> rows;
    };

    std::unique_ptr<Ui::TfmSelectFood> ui;
    std::unique_ptr<TFoodElementManager> m_manager;
    std::unique_ptr<TvxContainerObject> m_treeRows;
    std::unique_ptr<TTreeUtils> m_tree;
    TFoodElement *m_food = nullptr;
    QList<TRow> m_rows; // the foods' filter texts, worked out once per reading
    QList<int> m_shown;              // the foods the grid shows now
    int m_reading = 0;       // the food table read so many times
    int m_shownReading = -1; // of which reading the grid shows foods
    QList<TFilter> m_filters; // each narrower than the one before it
    int m_filtersReading = -1; // of which reading the filters are
    quint64 m_serial = 0;
    bool m_loaded = false;
};
