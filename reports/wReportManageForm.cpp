/*
 * Edits or runs one stored report definition, in one of two modes chosen at construction. In the
 * editor mode the operator changes the report's basic fields, its three SQL texts, its query
 * conditions and the columns of its result grid, and saves, designs, deletes, imports or exports
 * it. In the runner mode it only queries, previews and prints. FillControls copies a TReport into
 * the controls and keeps a TDefinition snapshot of them; comparing that snapshot with
 * definitionFromControls tells whether anything is unsaved, and ReadControls writes the same
 * values back before a save. Running composes the three SQL texts with the statements of the
 * current condition form, opens them into m_data, shows the master rows through m_model and binds
 * an engine to the same data. ShowReportInTab keeps one form per mode in the manager and reuses
 * it.
 */
#include "wReportManageForm.h"
#include "ui_wReportManageForm.h"

#include "uTConditionPanelManager.h"
#include "uTMessages.h"
#include "uTPrivilege.h"
#include "uTReportCondition.h"
#include "uTReportEngine.h"
#include "uTReportManager.h"
#include "wConditionPanel.h"
#include "wConditionProcess.h"
#include "wExchange.h"
#include "wFileDialog.h"
#include "wReportQueryCondition.h"
#include "wSelectFolder.h"
#include "wTvxStringGrid.h"
#include "wFormEntry.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QMouseEvent>

namespace {

// The columns of the condition grid: the kind's caption, required, caption, variable, the three
// templates and the kind's ID (hidden).
enum ConditionColumn { ccKindCaption = 1, ccRequired, ccCaption, ccVariable, ccMaster, ccDetail, ccSummary, ccKind };

// The texts of the required column. conditionTextFromGrid counts a condition as required only when
// its cell equals kYes exactly, so any other text reads as not required.
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");
// The column width, in pixels, used when a column's width is 0 or less, and when the width editor
// holds no positive whole number.
constexpr int kDefaultTitleWidth = 100;
// The condition kind that cbConditionTypeChange warns about when it is chosen.
constexpr int kCheckOutDateKind = 15;

QString placeholder()
{
    // The text the condition tag button inserts into an SQL memo, built from UTF-16 data.
    return QString::fromUtf16(kConditionPlaceholder);
}

} // namespace

//! A definition as the controls hold it, to tell whether the operator changed anything.
struct TfmReportManageForm::TDefinition
{
    // Each field holds the value as definitionFromControls reads it from the controls, so two
    // snapshots of unchanged controls compare equal.
    bool actived = true;
    QString key;
    QString desc;
    QString name;
    int type = 0;
    int right = 0;
    // The three SQL texts joined by TReportSqlTexts::Compose into the single stored statement.
    QString sql;
    QString condition;
    // The result grid's columns as ComposeReportGridTitle writes them.
    QString grid;

    // Any one field that differs makes HasUnsavedInput true.
    bool operator==(const TDefinition &o) const = default;
};

// Without a manager m_data gets no connection, and InitForm leaves save, delete and import
// disabled.
TfmReportManageForm::TfmReportManageForm(TReportManager *manager, int mode, std::function<void()> onDeleted, QWidget *owner)
    : TBaseForm(owner), ui(std::make_unique<Ui::TfmReportManageForm>()), m_manager(manager), m_mode(mode),
      m_onDeleted(std::move(onDeleted)), m_data(manager ? manager->Connection() : nullptr), m_model(new TReportGridModel(this))
{
    ui->setupUi(this);
    MarkEnterStep(ui->btnSave);
    MarkEnterStep(ui->btnGridTitleOK);
    MarkEnterStep(ui->btnConditionOK);
    // 查询 opens the conditions of a report that has any: accepted, the focus moves on to the
    // result, where the next Enter does not ask for the conditions again.
    MarkOpensWindow(ui->btnQuery);
    setObjectName(QStringLiteral("fmReportManageForm"));
    // Embedded in a panel, the form covers what the panel shows behind it.
    setAutoFillBackground(true);
    connect(ui->btnSave, &QToolButton::clicked, this, Guarded(this, &TfmReportManageForm::btnSaveClick));
    connect(ui->btnDesign, &QToolButton::clicked, this, Guarded(this, &TfmReportManageForm::btnDesignClick));
    connect(ui->btnDelete, &QToolButton::clicked, this, Guarded(this, &TfmReportManageForm::btnDeleteClick));
    connect(ui->btnImport, &QToolButton::clicked, this, Guarded(this, &TfmReportManageForm::btnImportClick));
    connect(ui->btnExport, &QToolButton::clicked, this, Guarded(this, &TfmReportManageForm::btnExportClick));
    connect(ui->btnQuery, &QToolButton::clicked, this, Guarded(this, &TfmReportManageForm::btnQueryClick));
    connect(ui->btnPreview, &QToolButton::clicked, this, Guarded(this, &TfmReportManageForm::btnPreviewClick));
    connect(ui->btnPrint, &QToolButton::clicked, this, Guarded(this, &TfmReportManageForm::btnPrintClick));
    connect(ui->btnClose, &QToolButton::clicked, this, Guarded(this, &TfmReportManageForm::btnCloseClick));
    connect(ui->btnConditionTagInsert, &QPushButton::clicked, this, Guarded(this, &TfmReportManageForm::btnConditionTagInsertClick));
    connect(ui->grdQuery->horizontalHeader(), &QHeaderView::sectionClicked, this,
            Guarded(this, &TfmReportManageForm::grdQueryTitleClick));
    connect(ui->grdTitlePreview->horizontalHeader(), &QHeaderView::sectionClicked, this,
            Guarded(this, &TfmReportManageForm::grdTitlePreviewTitleClick));
    connect(ui->btnGridTitleOK, &QPushButton::clicked, this, Guarded(this, &TfmReportManageForm::btnGridTitleOKClick));
    connect(ui->btnGridTitleCancel, &QPushButton::clicked, this, Guarded(this, &TfmReportManageForm::btnGridTitleCancelClick));
    connect(ui->btnGridTitleDelete, &QPushButton::clicked, this, Guarded(this, &TfmReportManageForm::btnGridTitleDeleteClick));
    connect(ui->btnClear, &QPushButton::clicked, this, Guarded(this, &TfmReportManageForm::btnClearClick));
    // Converts the view's row into the grid's numbering, whose first condition row is 1: a double
    // click on view row 0 edits condition row 1.
    connect(ui->grdConditions, &QTableView::doubleClicked, this,
            Guarded(this, [this](const QModelIndex &index) { grdConditionsDblClick(index.row() + 1); }));
    connect(ui->btnConditionOK, &QPushButton::clicked, this, Guarded(this, &TfmReportManageForm::btnConditionOKClick));
    connect(ui->btnConditionCancel, &QPushButton::clicked, this, Guarded(this, &TfmReportManageForm::btnConditionCancelClick));
    connect(ui->btnConditionDelete, &QPushButton::clicked, this, Guarded(this, &TfmReportManageForm::btnConditionDeleteClick));
    connect(ui->cbConditionType, &QComboBox::activated, this, Guarded(this, [this](int) { cbConditionTypeChange(); }));
    // The condition preview exists only while its tab is current: it is built from the grid when
    // the tab is shown and destroyed when another tab is chosen, so it always reflects the
    // conditions as they were when the tab opened.
    connect(ui->plReportManager, &QTabWidget::currentChanged, this, Guarded(this, [this](int index) {
                if (ui->plReportManager->widget(index) == ui->tbConditionPreview)
                    tbConditionPreviewShow();
                else
                    tbConditionPreviewHide();
            }));
    // The SQL memos are watched so that the condition tag goes into the last one that had the
    // focus.
    for (QWidget *memo : {static_cast<QWidget *>(ui->edtSQL_Main), static_cast<QWidget *>(ui->edtSQL_Detail),
                          static_cast<QWidget *>(ui->edtSQL_Sum)})
        memo->installEventFilter(this);
    // Watches the title preview header for a drag that ends outside the grid, which removes that
    // column.
    ui->grdTitlePreview->horizontalHeader()->viewport()->installEventFilter(this);
    ui->edtTitle_Width->SetRange(1, 5000);
    ui->edtTitle_Width->SetCaption(ui->lblTitle_Width->text());
    // eventFilter hands everything to the base form until this is set, because it reads ui members
    // that only exist from here on.
    m_ready = true;
    FormCreate();
    InitForm();
}

TfmReportManageForm::~TfmReportManageForm() = default;

QTableView *TfmReportManageForm::resultGrid() const
{
    // Both grids show the same model; which one depends only on the mode fixed at construction.
    return m_mode == Runner ? ui->grdQuery : static_cast<QTableView *>(ui->grdTitlePreview);
}

TfmConditionProcess *TfmReportManageForm::ConditionForm() const
{
    // Answers null when there are no condition panels yet or they belong to another condition
    // text, so RunQueries and bindEngine then use no condition values at all.
    if (m_mode == Runner) {
        // The dialog's panels belong to the conditions they were made for: another report's
        // values must not filter this one.
        if (!m_queryDialog || m_queryDialog->property("kvsConditionText").toString() != conditionTextFromGrid())
            return nullptr;
        return m_queryDialog->ConditionForm();
    }
    // In the editor this is the preview tab's form, null unless that tab is being shown.
    return m_previewForm;
}

// ---------------------------------------------------------------- the editor hooks

void TfmReportManageForm::InitForm()
{
    TBaseForm::InitForm();
    const bool runner = m_mode == Runner;
    ui->plReportCenter->setVisible(runner);
    ui->plReportManager->setVisible(!runner);
    // The runner only queries, previews and prints; the editor is embedded for good.
    for (QWidget *w : {static_cast<QWidget *>(ui->btnSave), static_cast<QWidget *>(ui->btnDesign),
                       static_cast<QWidget *>(ui->btnDelete), static_cast<QWidget *>(ui->btnImport),
                       static_cast<QWidget *>(ui->btnExport), static_cast<QWidget *>(ui->tbLine),
                       static_cast<QWidget *>(ui->tbLine2)})
        w->setVisible(!runner);
    ui->btnQuery->setVisible(runner);
    ui->btnClose->setVisible(false);
    // Only the runner has a query dialog; in the editor m_queryDialog stays null, so btnQueryClick
    // does nothing there.
    if (runner)
        m_queryDialog = new TfmReportQueryCondition(this);
    resultGrid()->setModel(m_model);

    ui->clbRight->clear();
    // Each role becomes a checkable item carrying its bit as data, e.g. role 2 carries 4;
    // FillControls checks it when the report's right has that bit, and definitionFromControls adds
    // up the checked bits.
    for (int bit = 0; bit < kRoleCount; ++bit) {
        auto *item = new QListWidgetItem(RoleName(bit), ui->clbRight);
        item->setData(Qt::UserRole, 1 << bit);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    ui->cboReportType->clear();
    const QStringList types = {QStringLiteral("全部"), QStringLiteral("商务"), QStringLiteral("库管"), QStringLiteral("财务")};
    // The item data is the report type number, so FillControls finds the item by the stored type.
    for (int i = 0; i < types.size(); ++i)
        ui->cboReportType->addItem(types[i], i);
    ui->cboReportType->setCurrentIndex(0);
    if (ConditionPanelManager)
        FillKindCombo(*ConditionPanelManager, ui->cbConditionType);
    clearConditionEditors();
    clearTitleEditors();
    SetupGridColumns({QStringLiteral("类型=cKindCaption,37"), QStringLiteral("必要=cRequired,37"), QStringLiteral("显示名称=cCaption,77"),
                      QStringLiteral("变量名=cVariable,72"), QStringLiteral("主SQL条件表达式=cMaster,137"),
                      QStringLiteral("从SQL条件表达式=cDetail,138"), QStringLiteral("汇总条件表达式=cSummary,159"),
                      QStringLiteral("类型ID=@cKind,25")},
                     ui->grdConditions);
    // Only save, delete and import depend on the manager's permission; design and export are not
    // gated here.
    const bool mayChange = m_manager && m_manager->MayChangeReports();
    ui->btnSave->setEnabled(mayChange);
    ui->btnDelete->setEnabled(mayChange);
    ui->btnImport->setEnabled(mayChange);
}

bool TfmReportManageForm::SetReport(std::shared_ptr<TReport> report)
{
    // The same non-null report asks nothing and keeps the controls as they are, including unsaved
    // input.
    if (report == m_report && report)
        return true;
    // When the operator keeps the unsaved input, the current report stays shown and the caller
    // gets false.
    if (!mayLeave())
        return false;
    // The preview's panels were built from the old report's conditions.
    tbConditionPreviewHide();
    m_report = std::move(report);
    FillControls();
    return true;
}

void TfmReportManageForm::FillControls()
{
    // A null report leaves every control as it was.
    if (!m_report)
        return;
    TReport &r = *m_report;
    setWindowTitle(r.ReportName().isEmpty() ? QStringLiteral("报表") : r.ReportName());
    ui->chkActived->setChecked(r.Actived());
    ui->edtReportKey->setText(r.Key());
    ui->edtReportDesc->setPlainText(r.ReportDesc());
    ui->edtReportName->setText(r.ReportName());
    // findData answers -1 for a type not in the list, and qMax turns that into the first item.
    ui->cboReportType->setCurrentIndex(qMax(0, ui->cboReportType->findData(r.ReportType())));
    for (int i = 0; i < ui->clbRight->count(); ++i) {
        QListWidgetItem *item = ui->clbRight->item(i);
        item->setCheckState((r.Right() & item->data(Qt::UserRole).toInt()) ? Qt::Checked : Qt::Unchecked);
    }
    // Parse splits the stored statement into master, detail and summary texts; the warning below
    // covers a stored text without the "</m>" marker.
    const TReportSqlTexts sql = TReportSqlTexts::Parse(r.SqlStatement());
    ui->edtSQL_Main->setPlainText(sql.master);
    ui->edtSQL_Detail->setPlainText(sql.detail);
    ui->edtSQL_Sum->setPlainText(sql.summary);
    fillConditionGrid(r.Condition());
    ui->edtOperateDate->setText(r.OperateDate().date().toString(QStringLiteral("yyyy-MM-dd")));
    ui->edtOperator->setText(r.Operator());
    ui->edtDebugInfo->clear();

    // Building the grid's columns closes the master rows; the sort starts over.
    m_data.Close();
    // Bound to the closed master, the grid shows no rows left from the report shown before.
    m_model->SetDataSet(m_data.Master());
    setGridColumns(ParseReportGridTitle(r.GridTitle()));
    // Taken after every control is filled, so a report just shown has no unsaved input.
    m_shown = std::make_unique<TDefinition>(definitionFromControls());

    // A runner report without conditions is queried at once; one with conditions waits for the
    // query button and its dialog.
    if (m_mode == Runner) {
        if (r.Condition().trimmed().isEmpty())
            RunQueries();
    } else {
        ui->plReportManager->setCurrentIndex(0);
        // Only a non-empty stored statement without the marker triggers the warning; an empty one
        // is read as empty without a word.
        if (!r.SqlStatement().trimmed().isEmpty() && !r.SqlStatement().contains(QStringLiteral("</m>")))
            Messages().Show(TMessageSink::Kind::Warning, CaptionOf(this),
                            QStringLiteral("报表的SQL语句中没有分隔标记“</m>”，按空语句读出。保存时将按当前显示的内容写入。"));
    }
}

TfmReportManageForm::TDefinition TfmReportManageForm::definitionFromControls() const
{
    TDefinition d;
    d.actived = ui->chkActived->isChecked();
    // Key, description and name are trimmed, the SQL texts are not, so spaces added around SQL
    // count as a change.
    d.key = ui->edtReportKey->text().trimmed();
    d.desc = ui->edtReportDesc->toPlainText().trimmed();
    d.name = ui->edtReportName->text().trimmed();
    d.type = ui->cboReportType->currentData().toInt();
    // Adds up the bits of the checked roles, e.g. roles with bits 1 and 4 checked give a right of
    // 5.
    for (int i = 0; i < ui->clbRight->count(); ++i)
        if (ui->clbRight->item(i)->checkState() == Qt::Checked)
            d.right += ui->clbRight->item(i)->data(Qt::UserRole).toInt();
    d.sql = TReportSqlTexts{ui->edtSQL_Main->toPlainText(), ui->edtSQL_Detail->toPlainText(), ui->edtSQL_Sum->toPlainText()}.Compose();
    d.condition = conditionTextFromGrid();
    d.grid = ComposeReportGridTitle(gridColumns());
    return d;
}

void TfmReportManageForm::ReadControls()
{
    if (!m_report)
        return;
    // The same values the snapshot compares, so after a save the snapshot taken again matches the
    // report.
    const TDefinition d = definitionFromControls();
    TReport &r = *m_report;
    r.SetActived(d.actived);
    r.SetKey(d.key);
    r.SetReportDesc(d.desc);
    r.SetReportName(d.name);
    r.SetReportType(d.type);
    r.SetRight(d.right);
    r.SetSqlStatement(d.sql);
    r.SetCondition(d.condition);
    r.SetGridTitle(d.grid);
}

bool TfmReportManageForm::HasUnsavedInput() const
{
    // Only the editor can hold unsaved input; the runner never asks before leaving.
    return m_mode == Editor && m_report && m_shown && definitionFromControls() != *m_shown;
}

bool TfmReportManageForm::mayLeave()
{
    if (!HasUnsavedInput())
        return true;
    return AskToCloseUnsaved(CaptionOf(this));
}

// ---------------------------------------------------------------- grid columns

QList<TReportGridColumn> TfmReportManageForm::gridColumns() const
{
    return m_model->Columns();
}

void TfmReportManageForm::setGridColumns(const QList<TReportGridColumn> &columns)
{
    m_model->SetColumns(columns);
    QTableView *grid = resultGrid();
    // A column stored with width 0 shows 100 pixels wide, while gridColumns still answers width 0
    // for it.
    for (int i = 0; i < columns.size(); ++i)
        grid->setColumnWidth(i, columns[i].width > 0 ? columns[i].width : kDefaultTitleWidth);
}

void TfmReportManageForm::clearTitleEditors()
{
    ui->edtTitle_FieldName->clear();
    ui->edtTitle_Caption->clear();
    ui->edtTitle_Width->setText(QString::number(kDefaultTitleWidth));
    // With no column marked, the OK button appends a new column instead of replacing one.
    m_titleColumn = -1;
    ui->btnGridTitleDelete->setEnabled(false);
}

void TfmReportManageForm::grdTitlePreviewTitleClick(int column)
{
    const QList<TReportGridColumn> columns = gridColumns();
    // A click outside the known columns leaves the editors unchanged.
    if (column < 0 || column >= columns.size())
        return;
    ui->edtTitle_FieldName->setText(columns[column].field);
    ui->edtTitle_Caption->setText(columns[column].caption);
    ui->edtTitle_Width->setText(QString::number(columns[column].width));
    m_titleColumn = column;
    ui->btnGridTitleDelete->setEnabled(true);
}

void TfmReportManageForm::btnGridTitleOKClick()
{
    const QString field = ui->edtTitle_FieldName->text().trimmed();
    if (field.isEmpty()) {
        Messages().Show(TMessageSink::Kind::Information, CaptionOf(this), QStringLiteral("请填写信息。"));
        ui->edtTitle_FieldName->setFocus();
        return;
    }
    bool ok = false;
    // A width such as "abc" or "-5" becomes 100.
    int width = ui->edtTitle_Width->text().trimmed().toInt(&ok);
    if (!ok || width <= 0)
        width = kDefaultTitleWidth;
    const TReportGridColumn column{field, ui->edtTitle_Caption->text().trimmed(), width};
    QList<TReportGridColumn> columns = gridColumns();
    // The column chosen by a header click is replaced in place; otherwise the new column goes at
    // the end.
    if (m_titleColumn >= 0 && m_titleColumn < columns.size())
        columns[m_titleColumn] = column;
    else
        columns << column;
    setGridColumns(columns);
    clearTitleEditors();
    FocusLineStart(ui->btnGridTitleOK);
}

void TfmReportManageForm::btnGridTitleCancelClick()
{
    clearTitleEditors();
}

void TfmReportManageForm::btnGridTitleDeleteClick()
{
    QList<TReportGridColumn> columns = gridColumns();
    // Deleting needs a column chosen by a header click first.
    if (m_titleColumn < 0 || m_titleColumn >= columns.size())
        return;
    if (!AskToDelete(CaptionOf(this), QStringLiteral("确认要删除当前标题定义吗？"), true))
        return;
    columns.removeAt(m_titleColumn);
    setGridColumns(columns);
    clearTitleEditors();
}

void TfmReportManageForm::btnClearClick()
{
    if (!AskToDelete(CaptionOf(this), QStringLiteral("确认要删除所有标题定义吗？"), true))
        return;
    setGridColumns({});
    clearTitleEditors();
}

void TfmReportManageForm::RemoveDraggedTitle(int column)
{
    // Called from eventFilter when a header drag ends outside the grid; no confirmation is asked.
    QList<TReportGridColumn> columns = gridColumns();
    if (column < 0 || column >= columns.size())
        return;
    columns.removeAt(column);
    setGridColumns(columns);
    clearTitleEditors();
}

// ---------------------------------------------------------------- conditions

void TfmReportManageForm::fillConditionGrid(const QString &conditionText)
{
    clearConditionEditors();
    TvxStringGrid *grid = ui->grdConditions;
    const QList<TReportConditionDef> conditions = ParseReportConditions(conditionText);
    // Data rows run from 1 to RowCount() - 2. Too few rows, or none, grow the grid to the
    // conditions plus 5 free rows plus the 2 others: 3 conditions give 10 rows, data rows 1 to 8.
    if (grid->RowCount() - 2 < conditions.size() || grid->RowCount() - 2 <= 0)
        grid->ResizeRows(int(conditions.size()) + 5 + 2);
    // Clears the rows of conditions shown before, since a larger grid is never shrunk.
    grid->ClearCells();
    for (int i = 0; i < conditions.size(); ++i) {
        const TReportConditionDef &c = conditions[i];
        const int row = i + 1;
        // Without a condition panel manager, or for a kind it does not know, the kind caption
        // stays empty while the ID is still written.
        const TConditionTypeInfo *kind = ConditionPanelManager ? ConditionPanelManager->FindKind(c.kind) : nullptr;
        grid->SetCells(ccKindCaption, row, kind ? kind->Caption : QString());
        grid->SetCells(ccRequired, row, c.required ? kYes : kNo);
        grid->SetCells(ccCaption, row, c.caption);
        grid->SetCells(ccVariable, row, c.variable);
        grid->SetCells(ccMaster, row, c.masterExpr);
        grid->SetCells(ccDetail, row, c.detailExpr);
        grid->SetCells(ccSummary, row, c.summaryExpr);
        grid->SetCells(ccKind, row, QString::number(c.kind));
    }
}

QString TfmReportManageForm::conditionTextFromGrid() const
{
    const TvxStringGrid *grid = ui->grdConditions;
    QList<TReportConditionDef> conditions;
    // The rows up to the first without a kind: a gap ends the list.
    for (int row = 1; row <= grid->RowCount() - 2; ++row) {
        if (grid->Cells(ccKind, row).trimmed().isEmpty())
            break;
        conditions << TReportConditionDef{grid->Cells(ccRequired, row) == kYes, grid->Cells(ccCaption, row),
                                          grid->Cells(ccVariable, row), grid->Cells(ccMaster, row),
                                          grid->Cells(ccDetail, row), grid->Cells(ccSummary, row),
                                          grid->Cells(ccKind, row).trimmed().toInt()};
    }
    return ComposeReportConditions(conditions);
}

void TfmReportManageForm::clearConditionEditors()
{
    ui->chkNeeded->setChecked(false);
    // The first kind is chosen when there is one; an empty combo has no selection.
    ui->cbConditionType->setCurrentIndex(ui->cbConditionType->count() > 0 ? 0 : -1);
    for (QLineEdit *e : {ui->edtConditionCaption, ui->edtConditionVarName, ui->edtConditionSQLMain, ui->edtConditionSQLDetail,
                         ui->edtConditionSQLSum})
        e->clear();
    m_editingCondition = false;
    m_editingRow = -1;
    // Re-enables the grid that a double click disabled for the edit.
    ui->grdConditions->setEnabled(true);
}

void TfmReportManageForm::grdConditionsDblClick(int row)
{
    TvxStringGrid *grid = ui->grdConditions;
    // Rows beyond the data rows and rows without a kind are not editable.
    if (row < 1 || row > grid->RowCount() - 2 || grid->Cells(ccKind, row).trimmed().isEmpty())
        return;
    // A kind missing from the combo leaves it with no selection, and OK then stores its current
    // data.
    ui->cbConditionType->setCurrentIndex(ui->cbConditionType->findData(grid->Cells(ccKind, row).trimmed().toInt()));
    ui->chkNeeded->setChecked(grid->Cells(ccRequired, row) == kYes);
    ui->edtConditionCaption->setText(grid->Cells(ccCaption, row));
    ui->edtConditionVarName->setText(grid->Cells(ccVariable, row));
    ui->edtConditionSQLMain->setText(grid->Cells(ccMaster, row));
    ui->edtConditionSQLDetail->setText(grid->Cells(ccDetail, row));
    ui->edtConditionSQLSum->setText(grid->Cells(ccSummary, row));
    m_editingCondition = true;
    m_editingRow = row;
    // The grid stays disabled until OK succeeds or Cancel is pressed, so the row being edited
    // cannot change under the editors.
    grid->setEnabled(false);
}

void TfmReportManageForm::btnConditionOKClick()
{
    if (ui->edtConditionCaption->text().trimmed().isEmpty()) {
        Messages().Show(TMessageSink::Kind::Information, CaptionOf(this), QStringLiteral("请填写信息。"));
        ui->edtConditionCaption->setFocus();
        return;
    }
    const TConditionInfo info{ui->chkNeeded->isChecked(), ui->edtConditionCaption->text().trimmed(),
                              ui->edtConditionVarName->text().trimmed(), ui->edtConditionSQLMain->text().trimmed(),
                              ui->edtConditionSQLDetail->text().trimmed(), ui->edtConditionSQLSum->text().trimmed(),
                              ui->cbConditionType->currentData().toInt()};
    // Further checks of the definition; a problem is shown and the editors keep their values for
    // correction.
    const QString problem = ConditionDefinitionProblem(info);
    if (!problem.isEmpty()) {
        Messages().Show(TMessageSink::Kind::Warning, CaptionOf(this), problem);
        return;
    }
    TvxStringGrid *grid = ui->grdConditions;
    // Editing writes back to the same row; otherwise the first row without a kind is taken.
    const int row = m_editingCondition ? m_editingRow : GetFreeGridRow(grid, ccKind);
    // No free row leaves the editors filled and nothing written.
    if (row < 1)
        return;
    grid->SetCells(ccKindCaption, row, ui->cbConditionType->currentText());
    grid->SetCells(ccKind, row, QString::number(info.kind));
    grid->SetCells(ccRequired, row, info.required ? kYes : kNo);
    grid->SetCells(ccCaption, row, info.caption);
    grid->SetCells(ccVariable, row, info.variable);
    grid->SetCells(ccMaster, row, info.masterExpr);
    grid->SetCells(ccDetail, row, info.detailExpr);
    grid->SetCells(ccSummary, row, info.summaryExpr);
    clearConditionEditors();
    FocusLineStart(ui->btnConditionOK);
}

void TfmReportManageForm::btnConditionCancelClick()
{
    clearConditionEditors();
}

void TfmReportManageForm::btnConditionDeleteClick()
{
    TvxStringGrid *grid = ui->grdConditions;
    // Works on the grid's current row, not on the row loaded into the editors.
    const int row = grid->Row();
    if (row < 1 || row > grid->RowCount() - 2 || grid->Cells(ccKind, row).trimmed().isEmpty())
        return;
    if (!AskToDelete(CaptionOf(this), QStringLiteral("确认要删除当前条件定义吗？"), true))
        return;
    RemoveGridRow(grid, ccKind, row, 1);
}

void TfmReportManageForm::cbConditionTypeChange()
{
    // No table of this system holds check-out dates: such a condition never has a value.
    if (ui->cbConditionType->currentData().toInt() == kCheckOutDateKind)
        Messages().Show(TMessageSink::Kind::Warning, CaptionOf(this),
                        QStringLiteral("“结帐日”条件没有可选的结帐日：本系统没有结帐数据，这个条件在查询时不会有值。"));
}

void TfmReportManageForm::tbConditionPreviewShow()
{
    // Only the editor has a preview, and one already built is kept.
    if (m_mode != Editor || m_previewForm)
        return;
    auto *form = new TfmConditionProcess(ui->tbConditionPreview, conditionTextFromGrid());
    ui->tbConditionPreview->layout()->addWidget(form);
    form->show();
    m_previewForm = form;
}

void TfmReportManageForm::tbConditionPreviewHide()
{
    // Deleting through data() does nothing when the form is already gone.
    delete m_previewForm.data();
    m_previewForm = nullptr;
    // The preview tab holds nothing else; what the layout keeps beside the form goes too.
    QLayout *layout = ui->tbConditionPreview->layout();
    while (QLayoutItem *item = layout->takeAt(0))
        delete item;
}

// ---------------------------------------------------------------- running

bool TfmReportManageForm::RunQueries()
{
    // Index 0 is the master, 1 the detail and 2 the summary text; each takes the condition
    // statement of its own type, 1 to 3 in that order.
    const QString texts[3] = {ui->edtSQL_Main->toPlainText(), ui->edtSQL_Detail->toPlainText(), ui->edtSQL_Sum->toPlainText()};
    const TfmConditionProcess *conditions = ConditionForm();
    std::array<TReportQuery, 3> queries;
    for (int type = 1; type <= 3; ++type)
        queries[size_t(type - 1)] = ComposeReportQuery(texts[type - 1], conditions ? conditions->GetStatement(type) : TSqlFragment());
    const QString labels[3] = {QStringLiteral("主查询："), QStringLiteral("从查询："), QStringLiteral("汇总查询：")};
    // Each run appends its SQL and parameters to the debug text, which FillControls clears only
    // when a report is loaded.
    for (int i = 0; i < 3; ++i) {
        ui->edtDebugInfo->appendPlainText(labels[i] + queries[size_t(i)].sql);
        for (auto it = queries[size_t(i)].params.constBegin(); it != queries[size_t(i)].params.constEnd(); ++it)
            ui->edtDebugInfo->appendPlainText(QStringLiteral("    :%1 = %2").arg(it.key(), TReportGridModel::DisplayText(it.value())));
    }
    ui->edtDebugInfo->appendPlainText(QStringLiteral("-----------------------"));
    ui->edtDebugInfo->appendPlainText(QString());
    try {
        m_data.Open(queries);
    } catch (const std::exception &) {
        // The rows of an earlier query are no answer to this one.
        m_data.Close();
        m_model->SetDataSet(m_data.Master());
        ShowListFailure(nullptr, QStringLiteral("查询报表数据"), std::current_exception());
        // The callers stop on false, so no preview, print or designer runs over rows that did not
        // open.
        return false;
    }
    // Queried again, the rows keep the order the operator chose, and so does the preview.
    m_model->SetDataSet(m_data.Master(), true);
    return true;
}

void TfmReportManageForm::btnQueryClick()
{
    // Without a query dialog, as in the editor, nothing happens.
    if (!m_report || !m_queryDialog)
        return;
    const QString conditions = conditionTextFromGrid();
    // A report without conditions is queried without the dialog.
    if (conditions.isEmpty()) {
        RunQueries();
        return;
    }
    // The dialog keeps what was entered for the same conditions, so that a second query only
    // needs the value that changes.
    if (!m_queryDialog->ConditionForm() || m_queryDialog->property("kvsConditionText").toString() != conditions) {
        m_queryDialog->BuildConditionForm(conditions);
        m_queryDialog->setProperty("kvsConditionText", conditions);
    }
    // Cancelled, the dialog runs nothing and the rows shown stay as they were.
    if (m_queryDialog->exec() == QDialog::Accepted)
        RunQueries();
}

void TfmReportManageForm::runReport(TReportPrintMode mode)
{
    if (!m_report)
        return;
    // Each preview or print queries again, so it prints the rows of the current SQL and condition
    // values.
    if (!RunQueries())
        return;
    TReportEngine engine;
    bindEngine(engine);
    const TReportTemplate plain = plainTemplate();
    // The plain template is passed with the engine so the report has a grid layout to print.
    m_report->Run(engine, mode, &plain);
}

void TfmReportManageForm::bindEngine(TReportEngine &engine) const
{
    // Without a manager the company name is empty.
    engine.SetCompanyName(m_manager ? m_manager->CompanyName() : QString());
    // The values of this run's conditions only: nothing of an earlier report is left over.
    if (const TfmConditionProcess *conditions = ConditionForm()) {
        const QHash<QString, QString> variables = conditions->ReportVariables();
        for (auto it = variables.constBegin(); it != variables.constEnd(); ++it)
            engine.SetVariable(it.key(), it.value());
    }
    // Binds the datasets RunQueries opened, so this must follow a successful RunQueries.
    m_data.BindTo(engine);
}

TReportTemplate TfmReportManageForm::plainTemplate() const
{
    // A report not designed yet prints its result grid as a plain table.
    QList<TReportGridColumn> columns;
    // Only columns whose field the master query returns are printed: a column for a field the SQL
    // no longer selects is left out.
    for (int i = 0; i < m_model->columnCount(); ++i) {
        const TReportGridColumn c = m_model->ColumnAt(i);
        if (m_data.Master()->HasField(c.field))
            columns << c;
    }
    return GridReportTemplate(m_report->ReportName(), columns);
}

void TfmReportManageForm::btnPreviewClick()
{
    runReport(TReportPrintMode::Preview);
}

void TfmReportManageForm::btnPrintClick()
{
    runReport(TReportPrintMode::Print);
}

void TfmReportManageForm::grdQueryTitleClick(int column)
{
    m_model->TitleClick(column);
}

// ---------------------------------------------------------------- the tool bar

bool TfmReportManageForm::requireStored(const QString &refusal)
{
    // An ID of 1 or more means the report is stored in the database; a new report's ID is below 1.
    if (m_report && m_report->ID() >= 1)
        return true;
    Messages().Show(TMessageSink::Kind::Information, CaptionOf(this), refusal);
    return false;
}

void TfmReportManageForm::btnSaveClick()
{
    if (!m_report || !m_manager)
        return;
    // A missing name switches to the basic tab and focuses the name.
    if (ui->edtReportName->text().trimmed().isEmpty()) {
        Messages().Show(TMessageSink::Kind::Information, CaptionOf(this), QStringLiteral("请填写报表名称。"));
        ui->plReportManager->setCurrentWidget(ui->tbBasic);
        ui->edtReportName->setFocus();
        return;
    }
    ReadControls();
    m_manager->SaveReport(*m_report);
    // Operator and date are shown as the report holds them after SaveReport.
    ui->edtOperator->setText(m_report->Operator());
    ui->edtOperateDate->setText(m_report->OperateDate().date().toString(QStringLiteral("yyyy-MM-dd")));
    setWindowTitle(m_report->ReportName());
    // A new snapshot makes the saved state the unchanged one.
    m_shown = std::make_unique<TDefinition>(definitionFromControls());
    Messages().Show(TMessageSink::Kind::Information, CaptionOf(this), QStringLiteral("报表已保存！"));
    if (OnSaved)
        OnSaved();
}

void TfmReportManageForm::btnDesignClick()
{
    // Only a stored report can be designed.
    if (!requireStored(QStringLiteral("当前报表并未保存，不能进行设计操作！")))
        return;
    if (!m_manager)
        return;
    // The designer shows the rows of the SQL shown here, with the conditions of the preview tab.
    if (!RunQueries())
        return;
    TReportEngine engine;
    bindEngine(engine);
    const TReportTemplate plain = plainTemplate();
    // The rows were only for the designer: they go when it closes, also when it failed.
    struct TCloseAfter
    {
        TfmReportManageForm *form;
        ~TCloseAfter() { form->FormClose(); }
    } closeAfter{this};
    m_manager->DesignReport(*m_report, engine, &plain);
}

void TfmReportManageForm::btnDeleteClick()
{
    if (!requireStored(QStringLiteral("当前报表并未保存，不能执行删除操作！")))
        return;
    if (!AskToDelete(CaptionOf(this), QStringLiteral("确定删除报表：") + m_report->ReportName() + QStringLiteral("吗？")))
        return;
    try {
        m_manager->DeleteReport(*m_report);
    } catch (const std::exception &e) {
        ShowErrorUnder(CaptionOf(this), QStringLiteral("报表删除失败！"), e, TMessageSink::Kind::Error);
        return;
    }
    // Nothing is left to save of a deleted report.
    m_shown = std::make_unique<TDefinition>(definitionFromControls());
    // The caller's callback runs before the form closes.
    if (m_onDeleted)
        m_onDeleted();
    Messages().Show(TMessageSink::Kind::Information, CaptionOf(this), QStringLiteral("报表已删除！"));
    close();
}

void TfmReportManageForm::btnImportClick()
{
    if (!m_report || !m_manager)
        return;
    TFileDialog dialog(this, QStringLiteral("导入报表"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("报表信息文件 (*.RpI *.rpi *.Rpi *.RPI)"), QStringLiteral("所有文件 (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Only a stored report asks before being overwritten; a new one is overwritten at once.
    if (m_report->ID() >= 1
        && !AskToDelete(CaptionOf(this), QStringLiteral("导入将覆盖当前报表定义，继续吗？")))
        return;
    m_manager->ImportReport(*m_report, dialog.selectedFiles().first());
    // Reloading the controls also takes a fresh snapshot, so the imported definition counts as
    // unchanged.
    FillControls();
    Messages().Show(TMessageSink::Kind::Information, CaptionOf(this), QStringLiteral("报表导入完毕！"));
    // OnSaved is called as after a save.
    if (OnSaved)
        OnSaved();
}

void TfmReportManageForm::btnExportClick()
{
    if (!requireStored(QStringLiteral("当前报表并未保存，不能执行导出操作！")))
        return;
    QString folder;
    if (!SelectFolder(this, QStringLiteral("请选择报表导出目录"), QString(), folder))
        return;
    m_report->ExportToFolder(folder, false);
    Messages().Show(TMessageSink::Kind::Information, CaptionOf(this), QStringLiteral("报表导出完毕！"));
}

void TfmReportManageForm::btnCloseClick()
{
    close();
}

void TfmReportManageForm::btnConditionTagInsertClick()
{
    // The last SQL memo that had the focus, or the master memo when none has had it yet.
    auto *memo = qobject_cast<QPlainTextEdit *>(m_lastSqlMemo.data());
    if (!memo)
        memo = ui->edtSQL_Main;
    memo->insertPlainText(placeholder());
    memo->setFocus();
}

// ---------------------------------------------------------------- events

bool TfmReportManageForm::eventFilter(QObject *watched, QEvent *event)
{
    // The base form sees the application's events, also while the controls are being made.
    if (!m_ready)
        return TBaseForm::eventFilter(watched, event);
    // Remembers which SQL memo had the focus last, for the condition tag button.
    if (event->type() == QEvent::FocusIn
        && (watched == ui->edtSQL_Main || watched == ui->edtSQL_Detail || watched == ui->edtSQL_Sum))
        m_lastSqlMemo = static_cast<QWidget *>(watched);
    QHeaderView *header = ui->grdTitlePreview->horizontalHeader();
    if (watched == header->viewport()) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Maps the pointer into the grid's coordinates: only a point left of or above the grid
        // counts as outside, so a drag past its right or bottom edge removes nothing.
        const auto outside = [this, mouse, header] {
            const QPoint p = ui->grdTitlePreview->mapFromGlobal(header->viewport()->mapToGlobal(mouse->position().toPoint()));
            return p.x() < 0 || p.y() < 0;
        };
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() == Qt::LeftButton)
                m_dragColumn = header->logicalIndexAt(mouse->position().toPoint());
            break;
        case QEvent::MouseMove:
            if (m_dragColumn >= 0 && (mouse->buttons() & Qt::LeftButton))
                header->viewport()->setCursor(outside() ? Qt::DragMoveCursor : Qt::ArrowCursor);
            break;
        case QEvent::MouseButtonRelease:
            if (m_dragColumn >= 0 && mouse->button() == Qt::LeftButton) {
                const int column = m_dragColumn;
                m_dragColumn = -1;
                header->viewport()->unsetCursor();
                // A release inside the grid ends the drag without any change.
                if (outside()) {
                    RunGuarded(this, [this, column] { RemoveDraggedTitle(column); });
                    // The release is consumed, so the header does not also take it as a click on
                    // the column.
                    return true;
                }
            }
            break;
        default:
            break;
        }
    }
    return TBaseForm::eventFilter(watched, event);
}

void TfmReportManageForm::closeEvent(QCloseEvent *event)
{
    // When the operator keeps unsaved input the close is refused and the rows stay open.
    if (!mayLeave()) {
        event->ignore();
        return;
    }
    FormClose();
    TBaseForm::closeEvent(event);
}

void TfmReportManageForm::FormClose()
{
    // Closing the data and rebinding the model leaves the grid without rows of a closed query.
    m_data.Close();
    m_model->SetDataSet(m_data.Master());
}

// ---------------------------------------------------------------- showing in a tab

TfmReportManageForm *ShowReportInTab(TReportManager &manager, int mode, std::shared_ptr<TReport> report, QWidget *tabSheet,
                                     std::function<void()> onDeleted, QWidget *owner)
{
    // One form per mode is kept in the manager; a form already alive is reused, and only a new
    // form takes onDeleted, so a reused form keeps its first callback.
    QPointer<QObject> &kept = mode == TfmReportManageForm::Editor ? manager.EditorForm() : manager.CentreForm();
    auto *form = qobject_cast<TfmReportManageForm *>(kept.data());
    if (!form) {
        form = new TfmReportManageForm(&manager, mode, std::move(onDeleted), owner);
        kept = form;
        TUIServicesObject::EmbedEditor(form, owner, tabSheet);
    }
    // When the operator keeps unsaved input, the form stays on its current report and the caller
    // gets null.
    if (!form->SetReport(std::move(report)))
        return nullptr;
    form->raise();
    form->show();
    return form;
}
