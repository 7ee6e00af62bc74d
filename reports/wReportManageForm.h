#pragma once

#include "uTReportData.h"
#include "wBaseForm.h"
#include "wUIServicesObject.h"

#include <QPointer>
#include <functional>
#include <memory>

namespace Ui {
class TfmReportManageForm;
}
class QTableView;
class TReportEngine;
class TReportManager;
class TfmConditionProcess;
class TfmReportQueryCondition;

//! One report definition in two modes. The runner (mode 1) asks for the report's query
//! conditions, runs its three queries into the master, detail and summary datasets, shows the
//! master rows in a sortable grid and previews or prints the report. The editor (mode 2) edits
//! every part of the definition on six tabs (base data and rights, the SQL texts, the grid
//! columns, the conditions, a preview of the condition panels, the SQL as run) and saves,
//! deletes, imports and exports it through the report manager, which checks the rights.
class TfmReportManageForm : public TBaseForm, public TUnsavedInput
{
    Q_OBJECT

public:
    enum Mode { Runner = 1, Editor = 2 };

    //! The manager gives the connection, the company name, the operator and the rights; the
    //! callback runs after the editor deleted the report.
    TfmReportManageForm(TReportManager *manager, int mode, std::function<void()> onDeleted, QWidget *owner = nullptr);
    ~TfmReportManageForm() override;

    int FormMode() const { return m_mode; }
    TReportManager *ReportManager() const { return m_manager; }
    //! Makes the report current and shows it; the runner queries at once when the report has no
    //! conditions. Unsaved changes of the editor are asked about first; false when the operator
    //! keeps them (the report shown stays).
    bool SetReport(std::shared_ptr<TReport> report);
    std::shared_ptr<TReport> Report() const { return m_report; }

    void InitForm() override;
    void FillControls() override;
    void ReadControls() override;
    bool HasUnsavedInput() const override;

    //! Builds the three SQL texts with the conditions put in (the condition form's statements,
    //! or nothing when there is none), writes them to the debug memo and opens the datasets, all
    //! three or none. When one cannot be opened (a refused statement, a lost connection) the
    //! grid shows no rows, the reason is said (ShowListFailure) and the answer is false.
    bool RunQueries();
    const TReportDataSets &Data() const { return m_data; }
    TReportGridModel *GridModel() const { return m_model; }
    TfmReportQueryCondition *QueryDialog() const { return m_queryDialog; }
    //! The condition form the queries use: the query dialog's (runner) or the preview tab's
    //! (editor, while the tab is shown).
    TfmConditionProcess *ConditionForm() const;

    //! Runs after a save, so that the report list shows the stored name.
    std::function<void()> OnSaved;

    void btnSaveClick();
    void btnDesignClick();
    void btnDeleteClick();
    void btnImportClick();
    void btnExportClick();
    void btnQueryClick();
    void btnPreviewClick();
    void btnPrintClick();
    void btnCloseClick();
    //! Puts "<%CONDITION%>" at the caret of the SQL memo that last had the focus.
    void btnConditionTagInsertClick();
    void grdQueryTitleClick(int column);
    void grdTitlePreviewTitleClick(int column);
    void btnGridTitleOKClick();
    void btnGridTitleCancelClick();
    void btnGridTitleDeleteClick();
    void btnClearClick();
    //! Removes a title dragged out of the grid beyond its left or top edge.
    void RemoveDraggedTitle(int column);
    void grdConditionsDblClick(int row);
    void btnConditionOKClick();
    void btnConditionCancelClick();
    void btnConditionDeleteClick();
    void cbConditionTypeChange();
    void tbConditionPreviewShow();
    void tbConditionPreviewHide();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct TDefinition;
    TDefinition definitionFromControls() const;
    QString conditionTextFromGrid() const;
    QList<TReportGridColumn> gridColumns() const;
    void setGridColumns(const QList<TReportGridColumn> &columns);
    void fillConditionGrid(const QString &conditionText);
    void writeConditionRow(int row);
    void clearConditionEditors();
    void clearTitleEditors();
    void runReport(TReportPrintMode mode);
    //! The company name, the conditions' values and the three datasets, as a report reads them.
    void bindEngine(TReportEngine &engine) const;
    //! What a report not designed yet prints: its result grid as a table.
    TReportTemplate plainTemplate() const;
    bool mayLeave();
    void FormClose();
    bool requireStored(const QString &refusal);
    QTableView *resultGrid() const;

    // First: the base form filters the application's events while the members below are made.
    bool m_ready = false;
    std::unique_ptr<Ui::TfmReportManageForm> ui;
    TReportManager *m_manager;
    int m_mode;
    std::function<void()> m_onDeleted;
    std::shared_ptr<TReport> m_report;
    std::unique_ptr<TDefinition> m_shown; // the definition as last filled or saved
    TReportDataSets m_data;
    TReportGridModel *m_model;
    TfmReportQueryCondition *m_queryDialog = nullptr;
    QPointer<TfmConditionProcess> m_previewForm;
    bool m_editingCondition = false;
    int m_editingRow = -1;
    int m_titleColumn = -1;
    int m_dragColumn = -1;
    QPointer<QWidget> m_lastSqlMemo;
};

//! Shows a report in the editor or runner the manager keeps (made on first use, inside the tab
//! and at its size) and answers that form; the runner hides the editing buttons, the editor
//! Query and Close. Answers nullptr when the shown form keeps its unsaved changes.
TfmReportManageForm *ShowReportInTab(TReportManager &manager, int mode, std::shared_ptr<TReport> report, QWidget *tabSheet,
                                     std::function<void()> onDeleted, QWidget *owner);
