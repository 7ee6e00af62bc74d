#pragma once

#include "uTNutrientAnalysis.h"
#include "wBaseForm.h"
#include "wUIServicesObject.h"

#include <QHash>
#include <memory>

class QDateEdit;
class QLineEdit;
class QTabWidget;
class QToolButton;
class T24hDietaryRecall;
class T24hDietaryRecallItem;
class T24hDietaryRecallManager;
class TNutrientAnalysisPanel;
class TvxStringGrid;

//! "24h膳食回顾": what one patient ate on one day: the date, the food lines (edited one at a time
//! in the line editor) and the nutrient analysis of the day. Saves, deletes and prints the
//! recall; opened modal or embedded in the patient's clinic view.
class Tfm24hDietaryRecall : public TBaseForm, public TUnsavedInput
{
    Q_OBJECT

public:
    //! The clinic view's recall manager (its list positioned on the recall for a row above 0),
    //! its callback, the row (-1: a new recall of the patient, dated yesterday) and the patient.
    Tfm24hDietaryRecall(QWidget *owner, TDataObjectRoot *manager, TEditorCallback callback, int rowIndex,
                        TPatientInfo *patient);
    ~Tfm24hDietaryRecall() override;

    T24hDietaryRecall *Recall() const { return m_recall.get(); }
    const TNutrientAnalysis &Analysis() const { return m_analysis; }
    bool HasUnsavedInput() const override;

    void InitForm() override;
    //! The recall, its lines and the analysis: worked out from the lines, with the stored totals
    //! and shares over the sums.
    void FillControls() override;
    void ReadControls() override;
    //! Refuses a recall without lines (1, only the warning follows); otherwise the analysis is
    //! worked out again from the lines and the recall inserted or updated.
    int SaveRecord(QString &message) override;
    void SaveWithMessage() override;
    //! Saves first (when the operator may) and previews the report "24hDietaryRecall".
    int PrintRecord(QString &message) override;
    //! Save by the add or modify right of the one-day menus, delete and print by theirs.
    void ApplyRights() override;

    //! The line editor's callback: a line fills the row (row -1: the first free one); nothing
    //! removes the row, and its stored line goes at the next save.
    void LineSaved(TDataObjectRoot *line, int &rowIndex);
    //! The analysis from the lines in the grid.
    void RecalcNutrients();

    void btnAddClick();
    void grdODetailDblClick();
    void btnSaveAndCloseClick();
    void btnDeleteClick();
    void btnPrintClick();

    //! On the line grid: Insert adds a line, Enter edits the current one, Delete removes it.
    bool FormKeyDown(QWidget *sender, QKeyEvent *key) override;

private:
    void buildControls();
    T24hDietaryRecallItem *workingLine();
    void newLine();
    void editLine(int row);
    int currentLine() const;
    bool hasLines() const;
    void showAnalysis();
    QString snapshot() const;
    //! The row's cells into the line (its meal, dish, food, weights, losses and prices).
    void rowToLine(int row, T24hDietaryRecallItem *line) const;
    const TNutrientValues &foodValues(const QString &code);

    T24hDietaryRecallManager *m_manager = nullptr;
    std::unique_ptr<T24hDietaryRecall> m_recall;
    //! The line every line edit works on; never written itself, only through the grid.
    std::unique_ptr<T24hDietaryRecallItem> m_line;
    TNutrientAnalysis m_analysis;
    QHash<QString, TNutrientValues> m_foods;
    std::unique_ptr<TFoodValuesReader> m_foodReader;
    QString m_shown;
    //! The lines changed since the analysis was last worked out.
    bool m_linesChanged = false;

    QToolButton *btnSaveAndClose = nullptr;
    QToolButton *btnDelete = nullptr;
    QToolButton *btnPrint = nullptr;
    QToolButton *btnNA = nullptr;
    QToolButton *btnClose = nullptr;
    QToolButton *btnAdd = nullptr;
    QTabWidget *pgcMain = nullptr;
    QWidget *tsAnalysis = nullptr;
    QDateEdit *dtpDate = nullptr;
    TvxStringGrid *grdODetail = nullptr;
    QLineEdit *edtCreator = nullptr;
    QLineEdit *edtOperator = nullptr;
    TNutrientAnalysisPanel *pnlAnalysis = nullptr;
};
