#include "wListManagerForm.h"

#include "uTBesideReader.h"
#include "uTDateText.h"
#include "uTMessages.h"
#include "uTPartReader.h"
#include "uTSession.h"
#include "uTSqlDialect.h"
#include "uTvxBaseObject.h"
#include "uTvxEngine.h"
#include "wFileDialog.h"
#include "wFormEntry.h"
#include "wTvxStringGrid.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHideEvent>
#include <QShowEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTimer>

#include <limits>
#include <utility>

namespace {

//! The rows of a first screen, read before the list shows.
constexpr int kFirstRows = 100;

//! How often an import lets the event loop run while it reports (20 times a second).
constexpr qint64 kImportEventsEveryMs = 50;

//! The rows of a part read beside the window: joined in one pass of the window's thread, which
//! copies their values into the list and marks them for the grid, well within a frame.
constexpr int kBesideRows = 5000;

//! How long a part read beside the window is waited for before the list's own connection reads
//! the rest in parts (ms): a database that does not answer the reading connection in time leaves
//! the list as it would be without it.
constexpr int kBesideWaitMs = 5000;

} // namespace

TListManagerForm::TListManagerForm(QWidget *owner) : TBaseForm(owner)
{
    // Embedded forms lie on top of each other in a module window's panel: the one in front must
    // hide the others.
    setAutoFillBackground(true);
    m_parts = new TPartReader(
        this,
        [this](int rows) {
            bool more = false;
            RunGuarded(this, [&] { more = readRows(rows, true) && !ListComplete(); });
            return more;
        },
        [this] { return ListComplete(); });
    m_besideWait = new QTimer(this);
    m_besideWait->setSingleShot(true);
    connect(m_besideWait, &QTimer::timeout, this, [this] {
        qCWarning(lcData).noquote() << metaObject()->className() << "reads the rest of its list on its own connection: no answer beside in"
                                     << kBesideWaitMs << "ms";
        dropBeside();
        if (List() && !ListComplete() && !m_parts->Reading())
            m_parts->Start();
    });
}

// The grid may still read the owned manager's list while the form's widgets go: unbind first.
TListManagerForm::~TListManagerForm()
{
    if (Grid())
        Grid()->SetDataSet(nullptr);
}

void TListManagerForm::SetListControls(const TListFormControls &controls)
{
    m_controls = controls;
    if (m_controls.grid)
        m_controls.grid->ReadInParts(m_parts);
    // The query toggle reads white on the bar and black while pressed. A hover lightens a button
    // and draws no frame: a frame is the focus ring's.
    if (m_controls.toolBar)
        m_controls.toolBar->setStyleSheet(QStringLiteral(
            "#%1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1f6fb2, stop:1 #3b93cf); }"
            "#%1 QToolButton { color: white; border: 1px solid transparent; padding: 3px 8px; }"
            "#%1 QToolButton:hover { background: rgba(255, 255, 255, 40); }"
            "#%1 QToolButton:checked { color: black; background: #dfe9f5; border-color: #a9d0ef; }"
            "#%1 QToolButton:disabled { color: #9fbcd8; }")
                                                  .arg(m_controls.toolBar->objectName()));
    if (m_controls.pnlQuery)
        m_controls.pnlQuery->hide();
    if (m_controls.btnQueryState) {
        m_controls.btnQueryState->setCheckable(true);
        m_controls.btnQueryState->setChecked(false);
        connect(m_controls.btnQueryState, &QAbstractButton::clicked, this, Guarded(this, &TListManagerForm::btnQueryStateClick));
    }
    if (m_controls.btnQuery) {
        connect(m_controls.btnQuery, &QAbstractButton::clicked, this, Guarded(this, &TListManagerForm::btnQueryClick));
        // The query's conditions lead to it.
        MarkEnterStep(m_controls.btnQuery);
    }
    if (m_controls.chkOptimalGridCellWidth)
        connect(m_controls.chkOptimalGridCellWidth, &QCheckBox::clicked, this,
                Guarded(this, &TListManagerForm::chkOptimalGridCellWidthClick));
    if (m_controls.btnClose)
        connect(m_controls.btnClose, &QAbstractButton::clicked, this, Guarded(this, &TListManagerForm::btnCloseClick));
    if (m_controls.btnNew)
        connect(m_controls.btnNew, &QAbstractButton::clicked, this, Guarded(this, &TListManagerForm::btnNewClick));
    if (m_controls.btnModifie) {
        connect(m_controls.btnModifie, &QAbstractButton::clicked, this, Guarded(this, &TListManagerForm::btnModifieClick));
        if (m_controls.grid)
            connect(m_controls.grid, &QAbstractItemView::doubleClicked, this, Guarded(this, &TListManagerForm::btnModifieClick));
    }
}

void TListManagerForm::FormCreate()
{
    TBaseForm::FormCreate();
    SetupGrid();
    ClearQuery();
    ApplyRights();
}

void TListManagerForm::ApplyRights()
{
    const int module = RightsModule();
    if (m_controls.btnDelete)
        m_controls.btnDelete->setEnabled(Rights::Has(module, pvDelete));
    if (m_controls.btnImport)
        m_controls.btnImport->setEnabled(Rights::Has(module, pvSpecial));
    if (m_controls.btnNew)
        m_controls.btnNew->setEnabled(Rights::Has(module, pvAdd));
    if (m_controls.btnModifie)
        m_controls.btnModifie->setEnabled((BrowseOpensEditor() && Rights::Has(module, pvBrowse)) ||
                                          Rights::Has(module, pvModify));
    if (m_controls.btnPrint)
        m_controls.btnPrint->setEnabled(Rights::Has(module, pvPrint));
}

// ---------------------------------------------------------------- the manager

void TListManagerForm::SetManager(TDataObjectRoot *manager)
{
    if (manager == m_manager)
        return;
    std::unique_ptr<TDataObjectRoot> previous = std::move(m_ownedManager);
    m_manager = manager;
    managerChanged(previous.get());
}

void TListManagerForm::TakeManager(std::unique_ptr<TDataObjectRoot> manager)
{
    if (manager && manager.get() == m_manager) {
        if (m_ownedManager)
            (void)manager.release(); // held and owned already
        else
            m_ownedManager = std::move(manager);
        return;
    }
    std::unique_ptr<TDataObjectRoot> previous = std::move(m_ownedManager);
    m_ownedManager = std::move(manager);
    m_manager = m_ownedManager.get();
    managerChanged(previous.get());
}

void TListManagerForm::managerChanged(TDataObjectRoot *previous)
{
    Q_UNUSED(previous); // freed by the caller once this returns
    // The grid must not read the previous manager's list once that goes, even when the new list
    // fails to open and the grid keeps the rows it shows.
    if (Grid())
        Grid()->SetDataSet(nullptr);
    if (m_manager)
        LoadList();
}

// ---------------------------------------------------------------- the list

TListCondition TListManagerForm::AndCondition(const TListCondition &a, const TListCondition &b)
{
    TListCondition both = a;
    both.And(b);
    return both;
}

TListCondition TListManagerForm::ContainsCondition(const QString &column, const QString &text) const
{
    TvxContainerObject *list = List();
    TClientConnection *connection = list && list->Connection() ? list->Connection()
                                    : TvxEngine::Current()        ? TvxEngine::Current()->Connection()
                                                                  : nullptr;
    const TSqlDialect dialect = connection ? connection->Dialect() : TSqlDialect();
    const QString name = QStringLiteral("like_") + column;
    return TListCondition(dialect.LikeClause(column, QLatin1Char(':') + name), {{name, SqlLikeContains(text)}});
}

TListCondition TListManagerForm::EqualsCondition(const QString &column, int value)
{
    const QString name = QStringLiteral("eq_") + column;
    return TListCondition(column + QStringLiteral(" = :") + name, {{name, value}});
}

bool TListManagerForm::LoadList(const TListCondition &extra)
{
    TvxContainerObject *list = List();
    if (!list || !Grid())
        return false;
    PrepareGrid();
    const TListCondition condition = AndCondition(BaseCondition(), extra);
    list->SetFilter(condition);
    stopParts();
    // What was asked over the rows of the list shown before is not done over the new one.
    m_parts->DropWholeListWork();
    // A list others share may be reopened under a copy of its rows: it is read whole.
    if ((BindGrid() ? list->OpenFirstRows(kFirstRows) : list->Open()) != 0) {
        showOpenFailure();
        return false;
    }
    m_condition = condition;
    m_extra = extra;
    m_released = false;
    // The rest is read beside the window while the first screen is shown and painted (asked
    // first, so that the thread starts on it at once); the list's own connection reads it in
    // parts when it cannot be.
    const bool rest = !list->AllRowsRead();
    const bool beside = rest && askBeside();
    showList();
    if (rest) {
        Grid()->KeepRowNumberRoom();
        if (!beside)
            m_parts->Start();
    } else {
        Grid()->FitRowNumberRoom();
    }
    return true;
}

bool TListManagerForm::ListComplete() const
{
    TvxContainerObject *list = List();
    return !list || list->AllRowsRead();
}

bool TListManagerForm::WholeListWorkPending() const
{
    return m_parts->WholeListWorkPending();
}

bool TListManagerForm::readRows(int rows, bool byPart)
{
    TvxContainerObject *list = List();
    TvxStringGrid *grid = Grid();
    if (!list || !grid)
        return true;
    if (list->AllRowsRead()) {
        // Asked for the whole list now: the rows that waited for the last part are in it.
        if (!byPart)
            joinUnshown();
        return true;
    }
    TClientDataSet *ds = list->DataSet();
    const int from = m_unshownFrom >= 0 ? m_unshownFrom : ds->RecordCount();
    std::exception_ptr failure;
    try {
        list->ReadMoreRows(rows, byPart);
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    // The room the rows reserved is given back after the work that waits for the whole list, a
    // few columns a pass: given back at once, it copies every column of the list in the pass of
    // the part that completed it.
    if (!failure && byPart && list->AllRowsRead())
        m_parts->WhenWhole([this](const QDeadlineTimer &deadline) {
            TvxContainerObject *whole = List();
            return !whole || whole->DataSet()->Squeeze(deadline);
        });
    // While the operator waits for the whole list (a title sort, a fitted column, Ctrl+End), the
    // rows the parts read join the grid with the last part's: the parts meanwhile insert and
    // paint nothing.
    // The part that completes the list only reads: the rows that waited for it join the grid in
    // the next pass, ahead of the work that waited for them, since inserting every one of them
    // in the grid in the same pass as the reading would make one long pass.
    const auto joinLater = [this] {
        m_parts->RowsWait([this](const QDeadlineTimer &) {
            joinUnshown();
            return true;
        });
        m_parts->NothingShown();
    };
    if (!failure && grid->DataSet() == ds && m_parts->RowsMayWait()) {
        m_unshownFrom = from;
        joinLater();
        return true;
    }
    if (!failure && byPart && m_unshownFrom >= 0 && grid->DataSet() == ds && m_parts->WholeListWorkPending()) {
        joinLater();
        m_parts->RestRead();
        return true;
    }
    m_unshownFrom = -1;
    if (grid->DataSet() == ds)
        grid->AppendDataSetRows(from);
    if (failure) {
        // What was read stays shown; the operator reads why the rest did not come, and what
        // waited for the whole list is not done.
        m_parts->Stop();
        m_parts->DropWholeListWork();
        ShowListFailure(grid, QStringLiteral("查询") + windowTitle(), failure);
        return false;
    }
    if (list->AllRowsRead())
        grid->FitRowNumberRoom();
    m_parts->RestRead();
    return true;
}

void TListManagerForm::joinUnshown()
{
    const int from = std::exchange(m_unshownFrom, -1);
    TvxContainerObject *list = List();
    TvxStringGrid *grid = Grid();
    if (from >= 0 && list && grid && grid->DataSet() == list->DataSet())
        grid->AppendDataSetRows(from);
}

bool TListManagerForm::askBeside()
{
    TvxContainerObject *list = List();
    TClientConnection *connection = list ? list->Connection() : nullptr;
    // Another connection does not see the rows a transaction of the list's own holds.
    if (!connection || !connection->DataService() || connection->TransactionDepth() > 0 || !list->DataSet()->Active())
        return false;
    TBesideAsk ask;
    QVariant after;
    if (!list->NextRowsQuery(kBesideRows, ask.sql, ask.params, after))
        return false;
    if (!m_beside)
        m_beside = new TBesideReader(
            [this](TBesideAnswer &answer) { RunGuarded(this, [&] { besideAnswered(answer); }); }, this);
    ask.ticket = ++m_besideTicket;
    if (!m_beside->Ask(connection->DataService()->Settings(), ask))
        return false;
    m_besideAsked = true;
    m_besideSql = ask.sql;
    m_besideAfter = after;
    m_besideRows = kBesideRows;
    // A part read on the list's own connection meanwhile (asked by work over the whole list)
    // would read the same rows, and take the processor from the thread.
    m_parts->Hold();
    m_besideWait->start(kBesideWaitMs);
    return true;
}

void TListManagerForm::besideAnswered(TBesideAnswer &answer)
{
    if (!m_besideAsked || answer.ticket != m_besideTicket)
        return;
    m_besideAsked = false;
    m_besideWait->stop();
    TvxContainerObject *list = List();
    TvxStringGrid *grid = Grid();
    bool joined = false;
    int from = 0;
    if (list && grid && answer.error.isEmpty()) {
        TClientDataSet *ds = list->DataSet();
        from = m_unshownFrom >= 0 ? m_unshownFrom : ds->RecordCount();
        try {
            joined = list->JoinRows(m_besideSql, m_besideAfter, m_besideRows, answer.fields, answer.rows);
        } catch (const std::exception &e) {
            answer.error = QString::fromUtf8(e.what());
        }
        if (joined) {
            m_unshownFrom = -1;
            if (grid->DataSet() == ds)
                grid->AppendDataSetRows(from);
        }
    }
    if (!answer.error.isEmpty())
        // The list's own connection reads the rest, and says why when it fails too.
        qCWarning(lcData).noquote() << metaObject()->className() << "reads the rest of its list on its own connection:" << answer.error;
    if (joined && list && !list->AllRowsRead() && askBeside())
        return;
    m_parts->Resume();
    if (!list)
        return;
    if (list->AllRowsRead()) {
        if (grid)
            grid->FitRowNumberRoom();
        if (joined) {
            // The room the rows reserved is given back in passes of their own, after the paint.
            m_parts->WhenWhole(
                [this](const QDeadlineTimer &deadline) {
                    TvxContainerObject *whole = List();
                    return !whole || whole->DataSet()->Squeeze(deadline);
                },
                true);
        }
        m_parts->RestRead();
    } else if (!m_parts->Reading()) {
        m_parts->Start();
    }
}

void TListManagerForm::dropBeside()
{
    if (!std::exchange(m_besideAsked, false))
        return;
    ++m_besideTicket;
    m_besideWait->stop();
    if (m_beside)
        m_beside->Drop();
    m_parts->Resume();
}

void TListManagerForm::stopParts()
{
    dropBeside();
    m_parts->Stop();
}

bool TListManagerForm::ReadRestOfList()
{
    stopParts();
    return readRows(std::numeric_limits<int>::max());
}

void TListManagerForm::hideEvent(QHideEvent *event)
{
    TBaseForm::hideEvent(event);
    TvxStringGrid *grid = Grid();
    if (event->spontaneous() || !grid || !List() || m_released)
        return;
    stopParts();
    m_parts->DropWholeListWork();
    m_unshownFrom = -1;
    grid->SetDataSet(nullptr);
    grid->LoadRows({}, {});
    // A list others share stays open for them; the grid no longer holds its rows either way.
    if (m_ownedManager)
        List()->DataSet()->Close();
    m_released = true;
}

void TListManagerForm::showEvent(QShowEvent *event)
{
    TBaseForm::showEvent(event);
    if (m_released && !event->spontaneous() && List())
        LoadList(m_extra);
}

void TListManagerForm::showOpenFailure()
{
    ShowListFailure(Grid(), QStringLiteral("查询") + windowTitle(), List()->OpenError());
}

void TListManagerForm::showList()
{
    m_unshownFrom = -1;
    TvxStringGrid *grid = Grid();
    TClientDataSet *rows = List()->DataSet();
    if (BindGrid()) {
        // A new list shows in the list's own order, as the title's dropped sort mark says.
        rows->SetIndexFieldNames(QString());
        grid->SetDataSet(rows);
        grid->Reload(true, false);
    } else {
        grid->SetDataSet(nullptr);
        TvxStringGrid::LoadGridFromDataSet(grid, rows, true, false);
    }
}

void TListManagerForm::ReloadKeepingPlace()
{
    TvxContainerObject *list = List();
    TvxStringGrid *grid = Grid();
    if (!list || !grid)
        return;
    const int row = grid->Row();
    const int column = grid->Col();
    stopParts();
    m_unshownFrom = -1; // the list read again is shown whole
    list->SetFilter(m_condition);
    if (list->Open() != 0) {
        showOpenFailure();
        return;
    }
    if (BindGrid() && grid->DataSet() == list->DataSet())
        grid->Refresh(); // the order the operator chose by a title stays
    else
        showList();
    const int lastRow = grid->RowCount() - 2;
    if (lastRow >= 1 && row >= 1)
        grid->SetCurrentCell(column, qMin(row, lastRow));
    // The list is whole now: what waited for it is done.
    m_parts->RestRead();
}

int TListManagerForm::rowOfKey(int key) const
{
    TvxStringGrid *grid = Grid();
    for (int r = 1; r < grid->RowCount() - 1; ++r) {
        bool ok = false;
        if (grid->GetCellByKey(KeyColumn(), r).trimmed().toInt(&ok) == key && ok)
            return r;
    }
    return -1;
}

TEditorCallback TListManagerForm::ListCallback()
{
    QPointer<TListManagerForm> form(this);
    return [form](TDataObjectRoot *record, int &rowIndex) {
        if (form)
            form->UpdateRow(record, rowIndex);
    };
}

void TListManagerForm::UpdateRow(TDataObjectRoot *record, int &rowIndex)
{
    ReloadKeepingPlace();
    auto *state = dynamic_cast<TRecordState *>(record);
    if (!state)
        return;
    const int row = rowOfKey(state->ID());
    if (row > 0) {
        Grid()->SetCurrentCell(qMax(1, Grid()->Col()), row);
        rowIndex = row;
    }
}

int TListManagerForm::WriteSavedRow(const TTdbRecord *record, int &rowIndex)
{
    // A new record takes the first free row after the list: the list's every row first.
    ReadRestOfList();
    TvxStringGrid *grid = Grid();
    const int row = grid->RowForSavedRecord(KeyColumn(), !record, rowIndex);
    if (row <= 0 || !record)
        return 0;
    grid->ColumnByKey(QStringLiteral("cOperator"))[row] = CurrentOperator(record->Connection()).name;
    const int operated = record->Def().IndexOf(QStringLiteral("cOperatorDatetime"));
    if (operated >= 0)
        grid->ColumnByKey(QStringLiteral("cOperatorDatetime"))[row] = DateTimeText(record->AsDateTime(operated));
    grid->ColumnByKey(KeyColumn())[row] = QString::number(record->ID());
    return row;
}

QString TListManagerForm::KeyField() const
{
    const QString key = KeyColumn();
    return key.startsWith(QLatin1Char('@')) ? key.mid(1) : key;
}

// ---------------------------------------------------------------- the editor

void TListManagerForm::ShowEditor(int row, TEditorCallback callback)
{
    Q_UNUSED(row);
    Q_UNUSED(callback);
}

void TListManagerForm::btnNewClick()
{
    if (m_controls.btnNew && m_controls.btnNew->isEnabled() && List())
        ShowEditor(-1, ListCallback());
}

void TListManagerForm::btnModifieClick()
{
    TvxContainerObject *list = List();
    TvxStringGrid *grid = Grid();
    if (!list || !grid || !m_controls.btnModifie || !m_controls.btnModifie->isEnabled())
        return;
    const int row = grid->Row();
    const QString key = row > 0 && row < grid->RowCount() - 1 ? grid->GetCellByKey(KeyColumn(), row).trimmed() : QString();
    if (key.isEmpty()) {
        Messages().Show(TMessageSink::Kind::Warning, AppTitle(), NotChosenText());
        return;
    }
    // The editor reads the record from the list's current row: the list is read again (another
    // workstation may have changed it) and put on the row's record, whatever the grid's order.
    // A grid bound to the list shows it as read again, as a reload does: the rows it had not
    // written out yet would read nothing from the rows that went, and a list still coming in
    // parts is whole now. The editor gets the row the record has in the list as shown.
    TClientDataSet *ds = list->DataSet();
    stopParts();
    m_unshownFrom = -1; // the list read again is shown whole
    if (list->Open() != 0)
        return;
    int shownRow = row;
    if (grid->DataSet() == ds) {
        const int column = grid->Col();
        grid->Refresh(); // the order the operator chose by a title stays
        shownRow = rowOfKey(key.toInt());
        if (shownRow > 0)
            grid->SetCurrentCell(qMax(1, column), shownRow);
    }
    if (shownRow <= 0 || !ds->Locate(KeyField(), key.toInt()))
        return;
    ShowEditor(shownRow, ListCallback());
}

// ---------------------------------------------------------------- the query panel

void TListManagerForm::btnQueryStateClick()
{
    if (!m_controls.pnlQuery)
        return;
    const bool show = !m_controls.pnlQuery->isVisibleTo(this);
    m_controls.pnlQuery->setVisible(show);
    if (m_controls.btnQueryState)
        m_controls.btnQueryState->setChecked(show);
}

void TListManagerForm::btnQueryClick()
{
    TvxStringGrid *grid = Grid();
    if (grid && isVisible() && grid->isEnabled() && grid->focusPolicy() != Qt::NoFocus)
        grid->setFocus(Qt::OtherFocusReason);
    const std::optional<TListCondition> extra = QueryCondition();
    if (!extra)
        return;
    LoadList(*extra);
    if (m_controls.chkOptimalGridCellWidth && m_controls.chkOptimalGridCellWidth->isChecked())
        FitColumns();
}

bool TListManagerForm::FormKeyDown(QWidget *sender, QKeyEvent *key)
{
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool typed = qobject_cast<QLineEdit *>(sender) || qobject_cast<QComboBox *>(sender) ||
                       (sender && qobject_cast<QComboBox *>(sender->parentWidget()));
    if (enter && typed && m_controls.pnlQuery && m_controls.pnlQuery->isAncestorOf(sender)) {
        RunGuarded(this, [this] { btnQueryClick(); });
        return true;
    }
    return TBaseForm::FormKeyDown(sender, key);
}

void TListManagerForm::chkOptimalGridCellWidthClick()
{
    if (m_controls.chkOptimalGridCellWidth && m_controls.chkOptimalGridCellWidth->isChecked())
        FitColumns();
}

void TListManagerForm::FitColumns()
{
    // The hidden key column stays hidden: fitting is for what the operator reads.
    const QString skip = FitSkipKeys().isEmpty() ? KeyColumn() : FitSkipKeys() + QLatin1Char(',') + KeyColumn();
    if (Grid())
        Grid()->AutoSizeColumns(skip, 10);
}

void TListManagerForm::btnCloseClick()
{
    close();
}

// ---------------------------------------------------------------- delete and import steps

QString TListManagerForm::SelectedCell(const QString &key)
{
    TvxStringGrid *grid = Grid();
    const int row = grid ? grid->Row() : 0;
    QString cell;
    if (grid && row >= 1 && row < grid->RowCount() - 1)
        cell = grid->GetCellByKey(key, row).trimmed();
    if (cell.isEmpty())
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("未选择信息。请选择信息后重试！"));
    return cell;
}

QFileDialog *TListManagerForm::OpenDialog1()
{
    if (!m_openDialog) {
        auto *dialog = new TFileDialog(this, QStringLiteral("打开"));
        dialog->setObjectName(QStringLiteral("OpenDialog1"));
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setNameFilter(QStringLiteral("Excel数据文件(*.xls *.xlsx)"));
        // The file system is case-sensitive, workbooks named "FOOD.XLS" are common, and the reader
        // tells the format by content: list the workbooks whatever the letter case of their names.
        if (auto *model = dialog->findChild<QFileSystemModel *>())
            model->setNameFilters({QStringLiteral("*.[xX][lL][sS]"), QStringLiteral("*.[xX][lL][sS][xX]")});
        m_openDialog = dialog;
    }
    return m_openDialog;
}

QString TListManagerForm::AskImportFile(const QString &entity)
{
    const QString question = QStringLiteral("导入数据前会删除掉系统当前的所有") + entity + QStringLiteral("！\r\n确定要导入") +
                             entity + QStringLiteral("吗？");
    if (!AskToDelete(windowTitle(), question, true))
        return QString();
    QFileDialog *dialog = OpenDialog1();
    if (dialog->exec() != QDialog::Accepted)
        return QString();
    const QString file = dialog->selectedFiles().value(0);
    if (file.isEmpty())
        return QString();
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix != QLatin1String("xls") && suffix != QLatin1String("xlsx")) {
        Messages().Show(TMessageSink::Kind::Information, QStringLiteral("提示"),
                        QStringLiteral("当前版本的快速导入功能只支持Excel文件(*.xls, *.xlsx)."));
        return QString();
    }
    return file;
}

int TListManagerForm::RunImport(const QString &what, const std::function<int(const TProgressCallback &)> &import)
{
    if (!m_progress) {
        m_progress = new QProgressDialog(this);
        m_progress->setObjectName(QStringLiteral("dlgImportProgress"));
        m_progress->setCancelButton(nullptr); // an import is all or nothing and cannot stop half-way
        m_progress->setWindowModality(Qt::WindowModal);
        m_progress->setMinimumDuration(0);
        m_progress->setAutoClose(false);
        m_progress->setAutoReset(false);
    }
    // The list is shown again once the import is done: the rows of the table as it was are not
    // read on meanwhile (the progress dialog lets the event loop run).
    stopParts();
    QProgressDialog *progress = m_progress;
    progress->setWindowTitle(windowTitle());
    progress->setLabelText(QStringLiteral("正在导入%1，请稍候……").arg(what));
    progress->setRange(0, 0);
    progress->setValue(0);
    progress->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The event loop runs a few dozen times a second while the import reports, enough for the
    // busy bar to move and the window system to be answered. Run at every report (a batch of
    // rows), it painted the dialog at each step of the bar's animation, which at 50,000 rows
    // took a tenth of the import's time.
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    const TProgressCallback report = [progress, &sinceEvents](int done, int total) {
        if (total <= 0) {
            progress->setRange(0, 0);
        } else {
            progress->setRange(0, total);
            progress->setValue(done);
        }
        if (sinceEvents.elapsed() >= kImportEventsEveryMs) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sinceEvents.restart();
        }
    };
    int rows = -1;
    try {
        rows = import(report);
    } catch (const std::exception &e) {
        progress->hide();
        ShowError(windowTitle(), QStringLiteral("导入") + what, e);
        rows = -1;
    }
    progress->hide();
    // The table may have changed or not: the grid shows what it holds now either way.
    LoadList();
    return rows;
}
