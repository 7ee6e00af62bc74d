#pragma once

#include "wBaseForm.h"
#include "wWizardForm.h"

#include <QStringList>
#include <memory>

namespace Ui {
class TfmReportManager;
class TfmReportWizard;
}
class TReportManager;
class TfmReportManageForm;

//! The window of the statistical reports: the list of reports on the left and the chosen
//! report's runner (kind 1, "报表中心": the active reports the operator's roles may see) or
//! editor (kind 2, "报表管理器": every report) in the tab on the right, with the import and
//! export wizards on its tool bar.
class TfmReportManager : public TBaseForm
{
    Q_OBJECT

public:
    enum Kind : int { kCentre = 1, kManager = 2 };

    explicit TfmReportManager(int kind, QWidget *owner = nullptr);
    ~TfmReportManager() override;

    int ManagerKind() const { return m_kind; }
    //! Keeps the manager (not owned) and fills the list.
    void SetManager(TReportManager *manager);
    TReportManager *Manager() const { return m_manager; }
    //! The list indexes of the listed reports, in list order.
    QList<int> ListedReports() const;
    //! The runner or editor shown in the tab; nullptr before the first report is chosen.
    TfmReportManageForm *ReportForm() const;
    //! Hides the controls the module window does not use: the tool bar, New and Close for kind
    //! 1, Close for kind 2.
    void HideUnusedControls();

    //! Reads the list again and gives the open editor its report object of the new list. When
    //! the list cannot be read, the grid lists nothing and says why (ShowListFailure); the open
    //! editor keeps its report.
    void FillList();
    //! Shows the report of a list row (1-based) in the tab.
    void ShowReportOfRow(int row);

    void btnNewClick();
    void btnViewClick();
    void btnImportClick();
    void btnExportClick();
    void btnRefreshClick();
    void btnReportPanelClick();
    void btnCloseClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showInTab(int listIndex, const QString &caption);

    // First: the base form filters the application's events while the members below are made.
    bool m_ready = false;
    bool m_filling = false;
    std::unique_ptr<Ui::TfmReportManager> ui;
    int m_kind;
    TReportManager *m_manager = nullptr;
    int m_colName = 1;
    int m_colIndex = 2;
};

//! The base of the two template wizards: four pages (welcome, folder, reports, run) with Back,
//! Next and a button that cancels or, after the run, finishes.
class TfmReportWizard : public TWizardForm
{
    Q_OBJECT

public:
    TfmReportWizard(TReportManager *manager, const QString &folder, QWidget *owner = nullptr);
    ~TfmReportWizard() override;

    int Page() const { return m_page; }
    //! Reports processed by the run.
    int Count() const { return m_count; }
    QStringList ResultLines() const;

    void ShowPage(int page);
    void btnNextClick();
    void btnPreClick();
    void btnFunctionClick();
    void btnSelectAllClick();
    void btnSelectNoneClick();
    void btnSelectDirClick();

protected:
    //! The page's panel at a step (1 to 4).
    virtual QWidget *panelOfPage(int page) const = 0;
    //! Leaving a page forward; answers the page to go to (the next one unless a step is
    //! skipped). Raises EReportError to stay.
    virtual int leavePage(int page) = 0;
    //! The run of page 4.
    virtual void run() = 0;
    //! The folder with a trailing separator.
    QString folder() const;
    //! The checked items of the report list, in list order.
    QList<int> checkedItems() const;
    void beginRun(const QString &firstLine);
    void addLine(const QString &line);
    void step();

    std::unique_ptr<Ui::TfmReportWizard> ui;
    TReportManager *m_manager;
    int m_page = 1;
    int m_count = 0;
    bool m_ran = false;
    QString m_folderCaption;
};

//! "报表导入向导": imports the chosen ".Rpi" files of a folder, each with its status line.
class TfmReportImportWizard : public TfmReportWizard
{
    Q_OBJECT

public:
    TfmReportImportWizard(TReportManager *manager, const QString &folder, QWidget *owner = nullptr);

protected:
    QWidget *panelOfPage(int page) const override;
    int leavePage(int page) override;
    void run() override;
};

//! "报表导出向导": exports the chosen reports as file pairs into a folder.
class TfmReportExportWizard : public TfmReportWizard
{
    Q_OBJECT

public:
    TfmReportExportWizard(TReportManager *manager, const QString &folder, QWidget *owner = nullptr);

protected:
    QWidget *panelOfPage(int page) const override;
    int leavePage(int page) override;
    void run() override;
};

//! Shows the import wizard with the folder preset; answers the number of imported reports when
//! it closes with OK, else 0.
int ShowReportImportWizard(TReportManager *manager, const QString &folder);
//! Shows the export wizard; answers the number of exported reports when it closes with OK,
//! else -1.
int ShowReportExportWizard(TReportManager *manager, const QString &folder);
