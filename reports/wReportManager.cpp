/*
 * Lists the reports of a report manager and runs the wizards that import and export them.
 * TfmReportManager fills a grid from the manager's report list, keeping each report's list
 * position in a hidden Index column. Choosing a row by click, key or the view button shows that
 * report in the runner (centre kind) or editor (manager kind) form that the manager keeps, docked
 * in the tab. Saving or deleting there calls back to refill the list. TfmReportWizard drives four
 * pages: a welcome page, two pages whose order the import and export wizards swap, and a process
 * page. leavePage checks and fills a page as it is left, run does the work line by line, and Count
 * gives the successes to the modal entry points.
 */
#include "wReportManager.h"
#include "ui_wReportManager.h"
#include "ui_wReportWizard.h"

#include "uTMessages.h"
#include "uTReportManager.h"
#include "wFormEntry.h"
#include "wItemViewKeys.h"
#include "wReportManageForm.h"
#include "wSelectFolder.h"
#include "wTvxStringGrid.h"
#include "wUIServicesObject.h"

#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QScopedValueRollback>
#include <QSet>

// ---------------------------------------------------------------- TfmReportManager

TfmReportManager::TfmReportManager(int kind, QWidget *owner) : TBaseForm(owner), ui(std::make_unique<Ui::TfmReportManager>()), m_kind(kind)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("fmReportManager"));
    // Embedded in a panel, the form covers what the panel shows behind it.
    setAutoFillBackground(true);
    // Only the title depends on the kind; what the centre hides is left to HideUnusedControls.
    setWindowTitle(kind == kCentre ? QStringLiteral("报表中心") : QStringLiteral("报表管理器"));
    // The panel width matches the splitter's first size, and the stretch factor gives any extra
    // width to the tab side rather than the list.
    ui->Panel1->resize(201, ui->Panel1->height());
    ui->Splitter1->setSizes({201, 800});
    ui->Splitter1->setStretchFactor(1, 1);
    // The column positions are looked up by key right after, so the rest of the file never uses
    // fixed column numbers.
    SetupGridColumns({QStringLiteral("报表名称=cReportName,227"), QStringLiteral("Index=@Index,37")}, ui->grdReports);
    m_colName = ui->grdReports->IndexOfKey(QStringLiteral("cReportName"));
    m_colIndex = ui->grdReports->IndexOfKey(QStringLiteral("@Index"));
    ui->grdReports->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->grdReports->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(ui->btnNew, &QToolButton::clicked, this, Guarded(this, &TfmReportManager::btnNewClick));
    connect(ui->btnView, &QToolButton::clicked, this, Guarded(this, &TfmReportManager::btnViewClick));
    connect(ui->btnImport, &QToolButton::clicked, this, Guarded(this, &TfmReportManager::btnImportClick));
    connect(ui->btnExport, &QToolButton::clicked, this, Guarded(this, &TfmReportManager::btnExportClick));
    connect(ui->btnRefresh, &QToolButton::clicked, this, Guarded(this, &TfmReportManager::btnRefreshClick));
    connect(ui->btnReportPanel, &QToolButton::clicked, this, Guarded(this, &TfmReportManager::btnReportPanelClick));
    connect(ui->btnClose, &QToolButton::clicked, this, Guarded(this, &TfmReportManager::btnCloseClick));
    // Model rows are one below the grid's row numbers, whose data rows run from 1 to RowCount() -
    // 2.
    connect(ui->grdReports, &QTableView::clicked, this,
            Guarded(this, [this](const QModelIndex &index) { ShowReportOfRow(index.row() + 1); }));
    // A row reached with the keys is chosen as a click chooses it; a list being filled chooses
    // nothing.
    ShowCurrentOnKeys(ui->grdReports, Guarded(this, [this](const QModelIndex &current) {
                          if (!m_filling)
                              ShowReportOfRow(current.row() + 1);
                      }));
    // The tab is watched for resizes and the tab bar for double clicks (see eventFilter).
    ui->tabMain->installEventFilter(this);
    ui->PageControl1->tabBar()->installEventFilter(this);
    // Set only once ui exists; eventFilter touches no control before it.
    m_ready = true;
    FormCreate();
}

// Defined here, where Ui::TfmReportManager is complete, so the unique_ptr can destroy it.
TfmReportManager::~TfmReportManager() = default;

void TfmReportManager::HideUnusedControls()
{
    // The centre loses the tool bar and New; both kinds lose Close.
    if (m_kind == kCentre) {
        ui->CoolBar1->hide();
        ui->btnNew->hide();
    }
    ui->btnClose->hide();
}

void TfmReportManager::SetManager(TReportManager *manager)
{
    // The list is filled at once from the new manager.
    m_manager = manager;
    FillList();
}

TfmReportManageForm *TfmReportManager::ReportForm() const
{
    if (!m_manager)
        return nullptr;
    // The manager keeps one centre form and one editor form; a destroyed form gives a null
    // pointer, and qobject_cast of null stays null.
    QObject *form = m_kind == kCentre ? m_manager->CentreForm().data() : m_manager->EditorForm().data();
    return qobject_cast<TfmReportManageForm *>(form);
}

QList<int> TfmReportManager::ListedReports() const
{
    QList<int> out;
    // Stops at the first row without a numeric index. FillList writes rows 1, 2, 3… without gaps
    // and clears the rest, so 3 listed reports in a 10-row grid give three indexes, then row 4
    // ends the loop.
    for (int row = 1; row <= ui->grdReports->RowCount() - 2; ++row) {
        bool ok = false;
        const int index = ui->grdReports->Cells(m_colIndex, row).toInt(&ok);
        if (!ok)
            break;
        out << index;
    }
    return out;
}

void TfmReportManager::FillList()
{
    if (!m_manager)
        return;
    // On a failed load the grid is handed to ShowListFailure and no row is written.
    if (!m_manager->LoadReports()) {
        // The rows of the earlier list are no answer now; a form open on one of its reports keeps it.
        ShowListFailure(ui->grdReports, QStringLiteral("读取报表列表"), m_manager->LoadError());
        return;
    }
    const auto &reports = m_manager->ReportList();
    TvxStringGrid *grid = ui->grdReports;
    // While set, the key handler shows nothing as the current row moves; the rollback clears it on
    // leaving.
    const QScopedValueRollback filling(m_filling, true);
    // The grid only grows: 12 reports in a 10-row grid (8 data rows) make 12 + 5 + 2 = 19 rows. An
    // empty list in a grid with no data rows gets 7.
    if (grid->RowCount() - 2 < int(reports.size()) || grid->RowCount() - 2 <= 0)
        grid->ResizeRows(int(reports.size()) + 5 + 2);
    grid->ClearCells();
    int row = 1;
    for (size_t i = 0; i < reports.size(); ++i) {
        const TReport &r = *reports[i];
        // The centre lists the active reports that share a role with the operator.
        if (m_kind == kCentre && (!r.Actived() || (r.Right() & m_manager->Role()) == 0))
            continue;
        grid->SetCells(m_colName, row, r.ReportName());
        // The position in ReportList, not the row: when the centre skips an inactive report 0, row
        // 1 holds index 1.
        grid->SetCells(m_colIndex, row, QString::number(i));
        ++row;
    }
    // The editor keeps working on the stored report: it takes the new list's object, unless the
    // operator has changes in it that the old object must keep.
    TfmReportManageForm *form = ReportForm();
    // Only stored reports (ID above zero) are looked up again by ID. With no unsaved input,
    // SetReport does not stop to ask.
    if (form && m_kind == kManager && form->Report() && form->Report()->ID() > 0 && !form->HasUnsavedInput()) {
        if (std::shared_ptr<TReport> fresh = m_manager->ReportByID(form->Report()->ID()))
            form->SetReport(fresh);
    }
}

void TfmReportManager::ShowReportOfRow(int row)
{
    // The same data-row range as ListedReports, so the title row and the spare last row do
    // nothing.
    if (!m_manager || row < 1 || row > ui->grdReports->RowCount() - 2)
        return;
    bool ok = false;
    const int index = ui->grdReports->Cells(m_colIndex, row).toInt(&ok);
    // An empty row has no numeric index, and an index the manager no longer has is ignored.
    if (!ok || !m_manager->ReportAt(index))
        return;
    showInTab(index, m_manager->ReportAt(index)->ReportName());
}

void TfmReportManager::showInTab(int listIndex, const QString &caption)
{
    const int mode = m_kind == kCentre ? TfmReportManageForm::Runner : TfmReportManageForm::Editor;
    TfmReportManageForm *form =
        ShowReportInTab(*m_manager, mode, m_manager->ReportAt(listIndex), ui->tabMain, [this] { FillList(); }, ui->tabMain);
    // Null means the shown form kept its unsaved changes, so neither the tab caption nor OnSaved
    // changes.
    if (!form)
        return;
    // Each showing replaces OnSaved. After a save the list is refilled and the tab takes the
    // stored name.
    form->OnSaved = [this, form] {
        FillList();
        ui->PageControl1->setTabText(0, form->Report()->ReportName());
    };
    ui->PageControl1->setTabText(0, caption);
}

void TfmReportManager::btnNewClick()
{
    if (!m_manager)
        return;
    // A negative index means no report could be made.
    const int index = m_manager->NewReport();
    if (index < 0) {
        Messages().Show(TMessageSink::Kind::Warning, CaptionOf(this), QStringLiteral("新建报表失败，请重试。"));
        return;
    }
    // The report just made is marked unmodified before the editor shows it.
    m_manager->ReportAt(index)->SetModified(false);
    TfmReportManageForm *form = ShowReportInTab(*m_manager, TfmReportManageForm::Editor, m_manager->ReportAt(index), ui->tabMain,
                                                [this] { FillList(); }, ui->tabMain);
    if (!form)
        return;
    form->OnSaved = [this, form] {
        FillList();
        ui->PageControl1->setTabText(0, form->Report()->ReportName());
    };
    ui->PageControl1->setTabText(0, QStringLiteral("新建报表"));
    // A new report is typed: the operator starts in its name.
    FocusFirstEntry(form);
}

void TfmReportManager::btnViewClick()
{
    // ShowReportOfRow checks the range, so with no current data row nothing opens.
    ShowReportOfRow(ui->grdReports->Row());
}

void TfmReportManager::btnImportClick()
{
    // The import wizard answers the imported count on finish and 0 on cancel; the list is refilled
    // only when something came in.
    if (ShowReportImportWizard(m_manager, QString()) > 0)
        FillList();
}

void TfmReportManager::btnExportClick()
{
    // The export wizard answers -1 on cancel, so only a finished run with exports refills.
    if (ShowReportExportWizard(m_manager, QString()) > 0)
        FillList();
}

void TfmReportManager::btnRefreshClick()
{
    FillList();
}

void TfmReportManager::btnReportPanelClick()
{
    ui->Panel1->setVisible(!ui->Panel1->isVisible());
    // Keeps the button's checked state in step with the panel, also when the tab-bar double click
    // toggled it.
    ui->btnReportPanel->setChecked(ui->Panel1->isVisible());
}

void TfmReportManager::btnCloseClick()
{
    close();
}

void TfmReportManager::showEvent(QShowEvent *event)
{
    TBaseForm::showEvent(event);
    // On showing, with no report form made yet, the current row's report is opened as if View were
    // pressed.
    if (!ReportForm() && ui->grdReports->Row() >= 1)
        RunGuarded(this, [this] { btnViewClick(); });
}

void TfmReportManager::closeEvent(QCloseEvent *event)
{
    // The report being edited asks about its changes; kept (否), it keeps this window open.
    if (!TUIServicesObject::CloseDockedForms(ui->tabMain)) {
        event->ignore();
        return;
    }
    TBaseForm::closeEvent(event);
}

bool TfmReportManager::eventFilter(QObject *watched, QEvent *event)
{
    // The base form sees the application's events, also while the controls are being made.
    if (!m_ready)
        return TBaseForm::eventFilter(watched, event);
    // Docked forms follow the tab's size.
    if (watched == ui->tabMain && event->type() == QEvent::Resize)
        TUIServicesObject::FitChildForms(ui->tabMain);
    // A click on the tab's title shows or hides the list, as the panel button does.
    if (watched == ui->PageControl1->tabBar() && event->type() == QEvent::MouseButtonDblClick)
        RunGuarded(this, [this] { btnReportPanelClick(); });
    // Every event is still passed on, so the filter only adds behaviour and swallows nothing.
    return TBaseForm::eventFilter(watched, event);
}

// ---------------------------------------------------------------- TfmReportWizard

TfmReportWizard::TfmReportWizard(TReportManager *manager, const QString &folder, QWidget *owner)
    : TWizardForm(owner), ui(std::make_unique<Ui::TfmReportWizard>()), m_manager(manager)
{
    ui->setupUi(this);
    // Back, next and the function button are handed to the wizard base, which ShowWizardButtons
    // then shows or hides.
    SetWizardButtons(ui->btnPre, ui->btnNext, ui->btnFunction);
    setFixedSize(600, 427);
    ui->edtSelectDirectory->setText(folder);
    connect(ui->btnNext, &QPushButton::clicked, this, Guarded(this, &TfmReportWizard::btnNextClick));
    connect(ui->btnPre, &QPushButton::clicked, this, Guarded(this, &TfmReportWizard::btnPreClick));
    connect(ui->btnFunction, &QPushButton::clicked, this, Guarded(this, &TfmReportWizard::btnFunctionClick));
    connect(ui->btnSelectAll, &QPushButton::clicked, this, Guarded(this, &TfmReportWizard::btnSelectAllClick));
    connect(ui->btnSelectNone, &QPushButton::clicked, this, Guarded(this, &TfmReportWizard::btnSelectNoneClick));
    connect(ui->btnSelectDir, &QToolButton::clicked, this, Guarded(this, &TfmReportWizard::btnSelectDirClick));
    FormCreate();
}

TfmReportWizard::~TfmReportWizard() = default;

QStringList TfmReportWizard::ResultLines() const
{
    // Empty lines, such as blank separators, are left out.
    return ui->edtResultInfo->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TfmReportWizard::ShowPage(int page)
{
    m_page = page;
    ui->stkPages->setCurrentWidget(panelOfPage(page));
    // Page 4 is the process page in both wizards.
    const bool last = page == 4;
    // The operator goes on at 下一步, but types the folder first while none is given, and ends at
    // 完成 after the run.
    QWidget *goOn = nullptr;
    if (last)
        goOn = ui->btnFunction;
    else if (panelOfPage(page) == ui->plSelectDirectory && ui->edtSelectDirectory->text().trimmed().isEmpty())
        goOn = ui->edtSelectDirectory;
    // After the run Back would only lead to running it again.
    ShowWizardButtons(page > 1 && !(last && m_ran), !last, last, goOn);
}

void TfmReportWizard::btnNextClick()
{
    // Nothing lies beyond the process page.
    if (m_page >= 4)
        return;
    // When leavePage throws, ShowPage and run are skipped and the wizard stays on its page.
    const int next = leavePage(m_page);
    ShowPage(next);
    // This ShowPage(4) still shows Back, because m_ran is not set yet; run's beginRun sets it and
    // calls ShowPage(4) again, which hides Back.
    if (next == 4)
        run();
}

void TfmReportWizard::btnPreClick()
{
    // The same rule as the Back button in ShowPage.
    if (m_page > 1 && !(m_page == 4 && m_ran))
        ShowPage(m_page - 1);
}

void TfmReportWizard::btnFunctionClick()
{
    // Finish on the process page makes exec answer Accepted; anywhere else the button cancels.
    if (m_page == 4)
        accept();
    else
        reject();
}

void TfmReportWizard::btnSelectAllClick()
{
    for (int i = 0; i < ui->chkReports->count(); ++i)
        ui->chkReports->item(i)->setCheckState(Qt::Checked);
}

void TfmReportWizard::btnSelectNoneClick()
{
    for (int i = 0; i < ui->chkReports->count(); ++i)
        ui->chkReports->item(i)->setCheckState(Qt::Unchecked);
}

void TfmReportWizard::btnSelectDirClick()
{
    QString chosen = ui->edtSelectDirectory->text().trimmed();
    // SelectFolder starts at the typed text and writes the choice back into chosen only when it
    // answers true.
    if (SelectFolder(this, m_folderCaption, QString(), chosen))
        ui->edtSelectDirectory->setText(QDir::toNativeSeparators(chosen));
}

QString TfmReportWizard::folder() const
{
    QString f = ui->edtSelectDirectory->text().trimmed();
    // A trailing slash lets folder() + file form a path, so "C:\rpt" becomes "C:\rpt/"; empty text
    // stays empty.
    if (!f.isEmpty() && !f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

QList<int> TfmReportWizard::checkedItems() const
{
    QList<int> out;
    // These are positions in the check list; the export wizard maps them to report positions
    // through Qt::UserRole.
    for (int i = 0; i < ui->chkReports->count(); ++i)
        if (ui->chkReports->item(i)->checkState() == Qt::Checked)
            out << i;
    return out;
}

void TfmReportWizard::beginRun(const QString &firstLine)
{
    m_ran = true;
    m_count = 0;
    ShowPage(4);
    ui->edtResultInfo->clear();
    addLine(firstLine);
    ui->edtProgressInfo->clear();
    // At least 1, so a run with nothing checked still has a valid range; step adds one per checked
    // item.
    ui->ProgressBar1->setRange(0, qMax(1, int(checkedItems().size())));
    ui->ProgressBar1->setValue(0);
}

void TfmReportWizard::addLine(const QString &line)
{
    ui->edtResultInfo->appendPlainText(line);
}

void TfmReportWizard::step()
{
    ui->ProgressBar1->setValue(ui->ProgressBar1->value() + 1);
}

namespace {
QStringList welcome(const QString &kind, const QString &first, const QString &second)
{
    // Blank lines separate the entries, and first and second are named in that wizard's page
    // order.
    return {QStringLiteral("欢迎使用报表%1向导程序！").arg(kind), QString(), QStringLiteral("报表%1步骤为：").arg(kind), QString(),
            QStringLiteral(" 1.") + first + QStringLiteral("；"), QString(), QStringLiteral(" 2.") + second + QStringLiteral("；"),
            QString(), QStringLiteral(" 3.向导完成你所指定的%1任务并显示%1结果信息。").arg(kind)};
}
} // namespace

// ---------------------------------------------------------------- TfmReportImportWizard

TfmReportImportWizard::TfmReportImportWizard(TReportManager *manager, const QString &folder, QWidget *owner)
    : TfmReportWizard(manager, folder, owner)
{
    setObjectName(QStringLiteral("fmReportImportWizard"));
    setWindowTitle(QStringLiteral("报表导入向导"));
    m_folderCaption = QStringLiteral("请选择报表导入目录");
    ui->imgWizard->setText(QStringLiteral("报表导入向导"));
    ui->btnSelectDir->setToolTip(QStringLiteral("设定导入报表信息所在的目录"));
    // Only the export run reads the overwrite box.
    ui->chkForceOverwrite->hide();
    ui->edtWelcome->setPlainText(welcome(QStringLiteral("导入"), QStringLiteral("设定导入报表信息所在的目录"),
                                         QStringLiteral("选择你要导入的报表"))
                                     .join(QLatin1Char('\n')));
    ui->lblSelectDirectory->setText(QStringLiteral("1.设定导入报表信息所在的目录"));
    ui->lblSelectReport->setText(QStringLiteral("2.选择你要导入的报表"));
    ui->lblProcess->setText(QStringLiteral("向导完成你所指定的导入任务并显示导入结果信息"));
    // Called here and not in the base constructor, where a virtual call would not reach this
    // class's panelOfPage.
    ShowPage(1);
}

QWidget *TfmReportImportWizard::panelOfPage(int page) const
{
    // Import asks for the folder (page 2) before the reports found in it (page 3).
    switch (page) {
    case 2:
        return ui->plSelectDirectory;
    case 3:
        return ui->plSelectReport;
    case 4:
        return ui->plProcess;
    default:
        return ui->plWelcome;
    }
}

int TfmReportImportWizard::leavePage(int page)
{
    // Only leaving the folder page needs a check.
    if (page != 2)
        return page + 1;
    const QString dir = ui->edtSelectDirectory->text().trimmed();
    if (dir.isEmpty() || !QDir(dir).exists()) {
        // The refusal leads to the folder it names.
        PlaceFocus(ui->edtSelectDirectory);
        throw EReportError(QStringLiteral("未提供导入目录或提供的导入目录不存在！"));
    }
    // The list is rebuilt from the folder each time the page is left, every file checked.
    ui->chkReports->clear();
    // Names keep their letter case on this system; the extension is matched without it.
    const QStringList files = QDir(dir).entryList({QStringLiteral("*.Rpi")}, QDir::Files, QDir::Name);
    for (const QString &f : files) {
        auto *item = new QListWidgetItem(f, ui->chkReports);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    // A folder without files skips the selection page and goes straight to the run, which then
    // imports nothing.
    return files.isEmpty() ? 4 : 3;
}

void TfmReportImportWizard::run()
{
    beginRun(QStringLiteral("已取得执行报表导入的任务信息，准备进行报表导入操作..."));
    int failures = 0;
    // The checked items are read once, when the run begins.
    for (int i : checkedItems()) {
        const QString file = ui->chkReports->item(i)->text();
        const QString path = folder() + file;
        ui->edtProgressInfo->setText(QStringLiteral("正在导入：") + path + QStringLiteral("..."));
        addLine(QStringLiteral("正在导入：") + file + QStringLiteral("..."));
        try {
            // Each file goes into its own new report.
            const int index = m_manager ? m_manager->NewReport() : -1;
            if (index < 0)
                throw EReportError(QStringLiteral("不能新建报表。"));
            m_manager->ImportReport(*m_manager->ReportAt(index), path);
            addLine(file + QStringLiteral("成功导入！"));
            // m_count counts only successes; Count answers it after Finish.
            ++m_count;
        } catch (const std::exception &e) {
            // One file that cannot be imported does not stop the others.
            addLine(QStringLiteral("导入失败：") + file + QStringLiteral("：") + DescribeError(QStringLiteral("导入报表"), e).text);
            ++failures;
        }
        step();
    }
    ui->edtProgressInfo->clear();
    addLine(QStringLiteral("报表导入完毕！导入报表数：") + QString::number(m_count));
    if (failures > 0)
        addLine(QStringLiteral("导入失败的报表数：") + QString::number(failures));
}

// ---------------------------------------------------------------- TfmReportExportWizard

TfmReportExportWizard::TfmReportExportWizard(TReportManager *manager, const QString &folder, QWidget *owner)
    : TfmReportWizard(manager, folder, owner)
{
    setObjectName(QStringLiteral("fmReportExportWizard"));
    setWindowTitle(QStringLiteral("报表导出向导"));
    m_folderCaption = QStringLiteral("请选择报表导出目录");
    ui->imgWizard->setText(QStringLiteral("报表导出向导"));
    ui->btnSelectDir->setToolTip(QStringLiteral("设定导出报表信息所在的目录"));
    ui->edtWelcome->setPlainText(welcome(QStringLiteral("导出"), QStringLiteral("选择你要导出的报表"),
                                         QStringLiteral("设定导出报表信息所在的目录"))
                                     .join(QLatin1Char('\n')));
    ui->lblSelectReport->setText(QStringLiteral("1.选择你要导出的报表"));
    ui->lblSelectDirectory->setText(QStringLiteral("2.设定导出报表信息所在的目录"));
    ui->lblProcess->setText(QStringLiteral("向导完成你所指定的导出任务并显示导出结果信息"));
    ShowPage(1);
}

QWidget *TfmReportExportWizard::panelOfPage(int page) const
{
    // Export asks for the reports (page 2) before the folder (page 3).
    switch (page) {
    case 2:
        return ui->plSelectReport;
    case 3:
        return ui->plSelectDirectory;
    case 4:
        return ui->plProcess;
    default:
        return ui->plWelcome;
    }
}

int TfmReportExportWizard::leavePage(int page)
{
    if (page == 1) {
        // Leaving the welcome page reloads the manager's list, and each item keeps the report's
        // position in Qt::UserRole.
        ui->chkReports->clear();
        if (m_manager && !m_manager->LoadReports())
            throw EReportError(QStringLiteral("报表列表读取失败：") + m_manager->LastError());
        const auto &reports = m_manager ? m_manager->ReportList() : std::vector<std::shared_ptr<TReport>>();
        for (size_t i = 0; i < reports.size(); ++i) {
            auto *item = new QListWidgetItem(reports[i]->ReportName(), ui->chkReports);
            item->setData(Qt::UserRole, int(i));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
        // With no reports the selection page is skipped for the folder page.
        return reports.empty() ? 3 : 2;
    }
    // Only empty text is refused here; whether the folder exists is not checked.
    if (page == 3 && ui->edtSelectDirectory->text().trimmed().isEmpty()) {
        PlaceFocus(ui->edtSelectDirectory);
        throw EReportError(QStringLiteral("未提供导入目录！"));
    }
    return page + 1;
}

void TfmReportExportWizard::run()
{
    beginRun(QStringLiteral("已取得执行报表导出的任务信息，准备进行报表导出操作..."));
    const bool overwrite = ui->chkForceOverwrite->isChecked();
    QSet<QString> written; // base names of this run, letter case ignored
    for (int i : checkedItems()) {
        // The position stored in UserRole leads back to the report; positions with no report are
        // skipped.
        const std::shared_ptr<TReport> report = m_manager->ReportAt(ui->chkReports->item(i)->data(Qt::UserRole).toInt());
        if (!report)
            continue;
        const QString name = report->ReportName();
        ui->edtProgressInfo->setText(QStringLiteral("正在导出：") + name + QStringLiteral("..."));
        addLine(QStringLiteral("正在导出：") + name + QStringLiteral("..."));
        // Two reports of one name would write over each other's files.
        QString base = report->FileBaseName();
        // Names are compared in lower case: a second report whose base name is "Sales", with ID
        // 42, is written as "Sales_42".
        if (written.contains(base.toLower()))
            base += QLatin1Char('_') + QString::number(report->ID());
        written.insert(base.toLower());
        try {
            // 0 means written; any other answer is counted as skipped when files may not be
            // overwritten.
            if (report->ExportToFolder(folder(), overwrite, base) == 0) {
                addLine(name + QStringLiteral("成功导出！"));
                ++m_count;
            } else {
                addLine(name + QStringLiteral("已跳过（未覆盖）"));
            }
        } catch (const std::exception &e) {
            // A failed report is reported and the run goes on; export keeps no failure count.
            addLine(QStringLiteral("导出失败：") + name + QStringLiteral("：") + DescribeError(QStringLiteral("导出报表"), e).text);
        }
        step();
    }
    ui->edtProgressInfo->clear();
    addLine(QStringLiteral("报表导出完毕！导出报表数：") + QString::number(m_count));
}

// ---------------------------------------------------------------- entry points

int ShowReportImportWizard(TReportManager *manager, const QString &folder)
{
    TfmReportImportWizard wizard(manager, folder);
    // 0 when cancelled, else the count of imported reports.
    return wizard.exec() == QDialog::Accepted ? wizard.Count() : 0;
}

int ShowReportExportWizard(TReportManager *manager, const QString &folder)
{
    TfmReportExportWizard wizard(manager, folder);
    // -1 when cancelled, so a finished run with no exports (0) can be told apart.
    return wizard.exec() == QDialog::Accepted ? wizard.Count() : -1;
}
