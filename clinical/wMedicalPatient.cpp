#include "wMedicalPatient.h"
#include "ui_wMedicalPatient.h"

#include "uTMessages.h"
#include "uTNutritionalAssessment.h"
#include "uTPatientInfoManager.h"
#include "uTPartReader.h"
#include "uTPatientInfos.h"
#include "uTPatientSearch.h"
#include "uTSession.h"
#include "uTvxEngine.h"
#include "wItemViewKeys.h"
#include "wFormEntry.h"
#include "wMedicalPatientInfo.h"
#include "wUIServicesObject.h"

#include <QHideEvent>
#include <QPainter>
#include <QShowEvent>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <utility>

namespace {

const QString kPatientCode = QStringLiteral("cPatientCode");
const QString kName = QStringLiteral("cName");
const QString kIDCard = QStringLiteral("cIDCard");
const QString kCaseNo = QStringLiteral("cCaseNo");
const QString kGender = QStringLiteral("cGender");
const QString kNation = QStringLiteral("cNation");
const QString kOperator = QStringLiteral("cOperator");
const QString kOperatorDatetime = QStringLiteral("cOperatorDatetime");
const QString kID = QStringLiteral("@cID");
const QString kInUse = QStringLiteral("@cInUse");
constexpr int kInUseColumn = 10;
//! The patients read before the window is first shown: more than a tall screen shows.
constexpr int kFirstRows = 150;
//! The time one page of the register may take (ms): half a list's usual part, so that a page
//! stretched by a busy machine still keeps a key or a click well within a keystroke's time.
constexpr int kPageBudgetMs = 5;
//! The rows that waited for the whole register join the grid in steps of this many: a step
//! takes a millisecond or two, so that the pass of the event loop ends near its deadline.
constexpr int kJoinRows = 4096;
//! How long the pages wait for the database's answer to a search at most (ms): they would take
//! the processor from it, and once it is late they go on.
constexpr int kAnswerWaitMs = 300;

TfmMedicalPatientInfo *embedInPanel(TPatientInfoManager *manager, QWidget *host, TEditorCallback callback, int row,
                                    QWidget *panel)
{
    auto *form = new TfmMedicalPatientInfo(host, manager, std::move(callback), row);
    TUIServicesObject::EmbedForm(form, host, panel);
    form->show();
    return form;
}

} // namespace

TfmMedicalPatient::TfmMedicalPatient(QWidget *owner, TEditorCallback spare)
    : TBaseForm(owner), ui(std::make_unique<Ui::TfmMedicalPatient>()), m_spare(std::move(spare)),
      m_clinicPatient(std::make_unique<TPatientInfo>()), m_filter(std::make_unique<TPatientListFilter>())
{
    ui->setupUi(this);
    // The list needs room for its columns; the patient form reads well at about 480 pixels.
    ui->splitter->setStretchFactor(0, 1);
    ui->splitter->setStretchFactor(1, 0);
    ui->splitter->setSizes({800, 480});
    EmbedInfoFormHook = embedInPanel;
    connect(ui->btnAdd, &QToolButton::clicked, this, Guarded(this, &TfmMedicalPatient::NewPatient));
    connect(ui->btnClose, &QToolButton::clicked, this, &QDialog::close);
    connect(ui->btnClearCode, &QToolButton::clicked, ui->edtQueryKey, &QLineEdit::clear);
    connect(ui->btnModifie, &QToolButton::clicked, this, Guarded(this, &TfmMedicalPatient::ToggleEdit));
    connect(ui->btnNA, &QToolButton::clicked, this, Guarded(this, &TfmMedicalPatient::btnNAClick));
    connect(ui->edtQueryKey, &QLineEdit::textChanged, this, Guarded(this, &TfmMedicalPatient::SearchChanged));
    connect(ui->cbInUse, &QCheckBox::toggled, this, Guarded(this, &TfmMedicalPatient::SearchChanged));
    connect(ui->GrdPatientManager, &QAbstractItemView::clicked, this, Guarded(this, &TfmMedicalPatient::btnViewClick));
    connect(ui->GrdPatientManager, &QAbstractItemView::doubleClicked, this, Guarded(this, &TfmMedicalPatient::btnViewClick));
    // A patient reached with the keys shows beside the list, as a click shows it.
    ShowCurrentOnKeys(ui->GrdPatientManager, Guarded(this, [this](const QModelIndex &) { ShowReachedRow(); }));
    ui->GrdPatientManager->OnDrawCell = [this](QPainter *p, int c, int r, const QRect &rect, bool selected) {
        DrawFrozenCell(p, c, r, rect, selected);
    };
    // The pages after the first screen: a few milliseconds of reading each, so that a key or a
    // click waits at most that long.
    m_pager = new TPartReader(
        this,
        [this](int rows) {
            bool more = false;
            RunGuarded(this, [&] { more = ReadPage(rows); });
            return more;
        },
        [this] { return ListComplete(); });
    m_pager->SetBudget(kPageBudgetMs);
    // While the database answers a search, the pages wait for the answer, up to a bound.
    m_answerWait = new QTimer(this);
    m_answerWait->setSingleShot(true);
    connect(m_answerWait, &QTimer::timeout, m_pager, [this] { m_pager->Resume(); });
    // A page read before the first screen would hold that screen back by its whole reading time;
    // fitting a column waits for the whole register.
    ui->GrdPatientManager->ReadInParts(m_pager);
    FormCreate();
}

TfmMedicalPatient::~TfmMedicalPatient() = default;

void TfmMedicalPatient::FormCreate()
{
    TBaseForm::FormCreate();
    SetupGrid();
    ui->edtQueryKey->clear();
    ApplyRights();
}

void TfmMedicalPatient::SetupGrid()
{
    TvxStringGrid *grid = ui->GrdPatientManager;
    grid->SetColCount(11);
    grid->SetColumnSpecs({QStringLiteral("编号=%1,80").arg(kPatientCode), QStringLiteral("姓名=%1,90").arg(kName),
                          QStringLiteral("证件号(身份证)=%1,150").arg(kIDCard), QStringLiteral("住院号=%1,90").arg(kCaseNo),
                          QStringLiteral("性别=%1,50").arg(kGender), QStringLiteral("民族=%1,90").arg(kNation),
                          QStringLiteral("操作人=%1,80").arg(kOperator),
                          QStringLiteral("操作时间=%1,120").arg(kOperatorDatetime), QStringLiteral("ID=%1,100").arg(kID),
                          QStringLiteral("使用状态=%1,100").arg(kInUse)});
}

void TfmMedicalPatient::ApplyRights()
{
    if (!ui)
        return;
    ui->btnAdd->setEnabled(Rights::Has(smPatient, pvAdd));
    ui->btnModifie->setEnabled(Rights::Has(smPatient, pvBrowse) || Rights::Has(smPatient, pvModify));
    ui->btnNA->setEnabled(Rights::Has(smPatient, pvSpecial));
}

void TfmMedicalPatient::SetManager(TPatientInfoManager *manager)
{
    if (manager == m_manager)
        return;
    m_manager = manager;
    if (m_manager && OpenList())
        ApplyFilter();
}

bool TfmMedicalPatient::OpenList()
{
    if (!m_manager)
        return false;
    TPatientInfos *list = m_manager->PatientInfos();
    list->SetFilter(TSqlCondition());
    m_pager->Stop();
    m_pager->DropWholeListWork();
    DropUnreadSearch();
    if (list->OpenFirst(kFirstRows) < 0) {
        ListFailed(list->OpenError());
        return false;
    }
    m_filter->Load(list->DataSet());
    m_reserved = 0;
    m_shown.clear();
    if (!list->Complete()) {
        m_pager->Start();
        // Any key may now be asked of the patients not read: the connection is opened ahead.
        if (TPatientSearch *search = UnreadSearch())
            search->Connect();
    }
    ShowListState();
    return true;
}

bool TfmMedicalPatient::ListComplete() const
{
    return m_manager && m_manager->PatientInfos()->Complete();
}

bool TfmMedicalPatient::WholeListWorkPending() const
{
    return m_pager->WholeListWorkPending();
}

bool TfmMedicalPatient::ReadPage(int rows)
{
    if (!m_manager || !m_manager->PatientInfos()->DataSet()->Active())
        return false;
    TPatientInfos *list = m_manager->PatientInfos();
    try {
        const TPatientListChanges changes = list->ReadMore(rows);
        // Room for the whole register once its size is known, as the list makes for its rows.
        if (const int expected = list->ExpectedRows(); expected > m_reserved) {
            m_reserved = expected;
            m_filter->Reserve(expected);
        }
        FollowChanges(changes, true, true);
    } catch (const std::exception &) {
        ListFailed(std::current_exception());
        return false;
    }
    // The whole register is in without it: the current row stays, its patient shown.
    if (list->Complete() && m_joiningLater.isEmpty())
        m_restoreKey = 0;
    if (list->Complete()) {
        // Read whole, the list holds every match itself.
        if (m_asking)
            DropUnreadSearch();
        ShowListState();
    }
    if (list->Complete() && m_showWhenRead) {
        // After the rows that waited have joined and a whole-list action has moved the current
        // row (Ctrl+End's own move shows its row, and then nothing is left to show), in a pass
        // of its own after the action's.
        m_pager->WhenWhole([this](const QDeadlineTimer &) {
            if (std::exchange(m_showWhenRead, false))
                QTimer::singleShot(0, this, Guarded(this, [this] { ShowReachedRow(); }));
            return true;
        });
    }
    return !list->Complete();
}

bool TfmMedicalPatient::ReadRest(bool showRows)
{
    TPatientInfos *list = m_manager->PatientInfos();
    if (list->Complete())
        return true;
    m_pager->Stop();
    try {
        FollowChanges(list->ReadRest(), showRows);
    } catch (const std::exception &) {
        ListFailed(std::current_exception());
        return false;
    }
    m_pager->RestRead();
    if (m_asking)
        DropUnreadSearch();
    ShowListState();
    return true;
}

bool TfmMedicalPatient::RefreshList(int key, bool saved)
{
    if (!m_manager)
        return false;
    TPatientInfos *list = m_manager->PatientInfos();
    if (!list->DataSet()->Active())
        return OpenList();
    if (!ReadRest(true))
        return false;
    // The rows still waiting to join hold list rows from before the refresh, which may remove
    // rows above them: they join first.
    JoinWaitingRows(QDeadlineTimer(QDeadlineTimer::Forever));
    TPatientListChanges changes;
    try {
        changes = saved ? list->RefreshAfterSave(key) : list->Refresh(key);
    } catch (const std::exception &) {
        ListFailed(std::current_exception());
        return false;
    }
    FollowChanges(changes, true);
    return true;
}

void TfmMedicalPatient::ListFailed(std::exception_ptr error)
{
    // What was read before is no answer now: the list closes, so that the next search or click
    // reads it anew, the grid empties, and what waited for the whole list is not done.
    m_pager->Stop();
    m_pager->DropWholeListWork();
    DropUnreadSearch();
    TPatientInfos *list = m_manager->PatientInfos();
    list->DataSet()->Close();
    m_shown.clear();
    m_joiningLater.clear();
    m_filter->Load(list->DataSet());
    ShowListState();
    ShowListFailure(ui->GrdPatientManager, QStringLiteral("查询病员"), std::move(error));
}

void TfmMedicalPatient::FollowChanges(const TPatientListChanges &changes, bool showRows, bool byPage)
{
    if (changes.IsEmpty())
        return;
    TPatientInfos *list = m_manager->PatientInfos();
    const TClientDataSet *ds = list->DataSet();
    const int before = m_filter->RowCount();
    m_filter->Apply(ds, changes);
    if (changes.reloaded) {
        ApplyFilter();
        return;
    }
    // The grid's rows not written out yet follow the list's rows as they move up.
    for (const int r : changes.removed)
        ui->GrdPatientManager->Model()->DataSetRowRemoved(ds, r);
    if (before - changes.removed.size() + changes.added.size() != ds->RecordCount()) { // out of step: shown anew
        m_filter->Load(ds);
        ApplyFilter();
        return;
    }
    if (showRows)
        ShowChanges(changes, byPage);
}

bool TfmMedicalPatient::WriteGridRow(int gridRow, int listRow)
{
    TvxStringGrid *grid = ui->GrdPatientManager;
    const QList<int> row{listRow};
    const QVector<QString> texts = grid->Model()->RowsFromDataSet(m_manager->PatientInfos()->DataSet(), true, false, &row).value(0);
    bool changed = false;
    for (int c = 1; c < grid->ColCount() && c < texts.size(); ++c) {
        if (grid->Cells(c, gridRow) != texts[c]) {
            grid->SetCells(c, gridRow, texts[c]);
            changed = true;
        }
    }
    return changed;
}

void TfmMedicalPatient::ShowChanges(const TPatientListChanges &changes, bool byPage)
{
    TvxStringGrid *grid = ui->GrdPatientManager;
    TPatientInfos *list = m_manager->PatientInfos();
    const int idColumn = grid->IndexOfKey(kID);
    const QString key = ui->edtQueryKey->text();
    const bool frozenToo = ui->cbInUse->isChecked();
    // Rows the patient form wrote, or the database's answer showed, before the list held their
    // patients.
    QSet<int> written;
    QList<int> taken; // the rows of such an answer whose patients the list holds now
    for (int p = 0; p < m_shown.size(); ++p) {
        if (m_shown[p] < 0) {
            const int id = grid->Cells(idColumn, p + 1).trimmed().toInt();
            m_shown[p] = list->RowOfKey(id);
            written.insert(m_shown[p]);
            if (m_shown[p] >= 0 && m_foundKeys.remove(id))
                taken.append(p);
        }
    }
    bool rowsDeleted = false;
    bool rowsWritten = false;
    // A patient the answer showed is shown as the list reads him, and no longer when he has
    // changed so that the search does not show him.
    for (auto it = taken.crbegin(); it != taken.crend(); ++it) {
        if (m_filter->RowMatches(m_shown[*it], key, frozenToo)) {
            rowsWritten = WriteGridRow(*it + 1, m_shown[*it]) || rowsWritten;
        } else {
            grid->DeleteRow(idColumn, *it + 1, 1);
            m_shown.removeAt(*it);
            rowsDeleted = true;
        }
    }
    // The whole register is in without a patient the answer showed: deleted meanwhile.
    if (list->Complete() && !m_foundKeys.isEmpty()) {
        for (qsizetype p = m_shown.size() - 1; p >= 0; --p) {
            if (m_shown[p] < 0 && m_foundKeys.contains(grid->Cells(idColumn, int(p) + 1).trimmed().toInt())) {
                grid->DeleteRow(idColumn, int(p) + 1, 1);
                m_shown.removeAt(p);
                rowsDeleted = true;
            }
        }
        m_foundKeys.clear();
    }
    for (const int r : changes.removed) {
        const qsizetype p = m_shown.indexOf(r);
        if (p >= 0) {
            grid->DeleteRow(idColumn, int(p) + 1, 1);
            m_shown.removeAt(p);
            rowsDeleted = true;
        }
        for (int &shown : m_shown) {
            if (shown > r)
                --shown;
        }
    }
    for (const int r : changes.changed) {
        const qsizetype p = m_shown.indexOf(r);
        if (p >= 0)
            rowsWritten = WriteGridRow(int(p) + 1, r) || rowsWritten;
    }
    // A patient added elsewhere, or read by a later page, joins the rows on screen when the
    // search shows it: after the rows shown, as rows inserted, so that the grid keeps its place.
    QList<int> joining = std::exchange(m_joiningLater, {});
    for (const int r : changes.added) {
        if (!written.contains(r) && m_filter->RowMatches(r, key, frozenToo))
            joining.append(r);
    }
    // While the operator waits for the whole register (a column fitted, Ctrl+End), the rows the
    // parts read wait for the last part: the parts meanwhile insert and paint nothing. The part
    // that completes the register only reads, and the rows join in steps from the next pass on,
    // ahead of the action (the reader sees to that, whichever part completes the register):
    // inserting them all in the pass that read the last part made it long.
    const bool rowsWait = m_pager->RowsMayWait() || (byPage && m_pager->WholeListWorkPending());
    if (rowsWait && changes.removed.isEmpty() && changes.changed.isEmpty()) {
        m_joiningLater = std::move(joining);
        m_pager->RowsWait([this](const QDeadlineTimer &deadline) { return JoinWaitingRows(deadline); });
        m_pager->NothingShown();
        return;
    }
    const bool joined = JoinRows(joining);
    if (joined || rowsDeleted || !taken.isEmpty())
        ShowCurrentPatient();
    // A page that changes no row of the grid is followed by the next at once: no paint comes
    // for it to wait for.
    if (byPage && !joined && !rowsDeleted && !rowsWritten)
        m_pager->NothingShown();
}

bool TfmMedicalPatient::JoinWaitingRows(const QDeadlineTimer &deadline)
{
    if (!m_manager || !m_manager->PatientInfos()->DataSet()->Active())
        m_joiningLater.clear();
    bool moved = false;
    while (!m_joiningLater.isEmpty()) {
        const qsizetype n = qMin<qsizetype>(kJoinRows, m_joiningLater.size());
        const QList<int> part = m_joiningLater.first(n);
        m_joiningLater.remove(0, n);
        moved = JoinRows(part) || moved;
        if (deadline.hasExpired())
            break;
    }
    if (moved)
        ShowCurrentPatient();
    return m_joiningLater.isEmpty();
}

bool TfmMedicalPatient::JoinRows(const QList<int> &joining)
{
    TvxStringGrid *grid = ui->GrdPatientManager;
    TPatientInfos *list = m_manager->PatientInfos();
    bool moved = false;
    if (!joining.isEmpty() && m_shown.isEmpty()) {
        // The first matches of a search that showed none take the place of its blank rows, the
        // first of them current (inserted, they would push the blank current row down).
        m_shown = joining;
        grid->ShowDataSetRows(list->DataSet(), m_shown, true);
        RestoreChosenRow();
        moved = true;
    } else if (!joining.isEmpty() && m_shown.size() < grid->RowCount() - 1) {
        // In key order, each among the rows the list holds, which are in its order, and before
        // the patients it does not hold yet (added by this window, or shown from the database's
        // answer), whose rows follow them.
        qsizetype held = m_shown.size();
        while (held > 0 && m_shown[held - 1] < 0)
            --held;
        QList<std::pair<qsizetype, QList<int>>> runs; // rows joining before the same shown row
        for (const int r : joining) {
            const qsizetype at = std::upper_bound(m_shown.cbegin(), m_shown.cbegin() + held, r) - m_shown.cbegin();
            if (runs.isEmpty() || runs.last().first != at)
                runs.append(std::make_pair(at, QList<int>()));
            runs.last().second.append(r);
        }
        // From the last, so that the places of the runs before stay.
        for (auto run = runs.crbegin(); run != runs.crend(); ++run) {
            grid->Model()->InsertDataSetRows(int(run->first) + 1, list->DataSet(), run->second);
            m_shown.insert(run->first, run->second.size(), 0);
            std::copy(run->second.cbegin(), run->second.cend(), m_shown.begin() + run->first);
        }
        RestoreChosenRow();
        moved = true;
    }
    return moved;
}

void TfmMedicalPatient::SearchChanged()
{
    m_restoreKey = 0;
    ApplyFilter();
    // The operator waits for the matches the pages still bring, unless the database answers
    // for them: the pages then keep their short parts, which the answer and the next key wait
    // behind.
    if (!ui->edtQueryKey->text().trimmed().isEmpty() && !ListComplete() && !m_asking)
        m_pager->Hurry();
}

void TfmMedicalPatient::ApplyFilter()
{
    if (!m_manager || !m_manager->PatientInfos()->DataSet()->Active())
        return;
    // A key typed before the pages have read the whole register is answered from the rows read
    // so far, at once: the pages bring in the other matches as they read them (ShowChanges), in
    // key order after these, so that no keystroke waits on the database.
    m_joiningLater.clear();
    m_shown = m_filter->Match(ui->edtQueryKey->text(), ui->cbInUse->isChecked());
    ui->GrdPatientManager->ShowDataSetRows(m_manager->PatientInfos()->DataSet(), m_shown, true);
    AskUnread();
    RestoreChosenRow();
    ShowCurrentPatient();
}

void TfmMedicalPatient::DropUnreadSearch()
{
    ++m_askTicket;
    m_asking = false;
    m_foundKeys.clear();
    if (m_search)
        m_search->Drop();
    m_answerWait->stop();
    m_pager->Resume();
}

void TfmMedicalPatient::AskUnread()
{
    DropUnreadSearch();
    TPatientInfos *list = m_manager->PatientInfos();
    const QString key = ui->edtQueryKey->text();
    if (!key.trimmed().isEmpty() && list->DataSet()->Active() && !list->Complete()) {
        // The pages bring the patients not read yet in key order, the newest last: the database
        // answers for them at once, asked on a connection of its own so that the window's
        // thread never waits on it.
        if (TPatientSearch *search = UnreadSearch()) {
            search->Ask({m_askTicket, key, ui->cbInUse->isChecked(), list->ReadTo(),
                         ui->GrdPatientManager->Model()->RowTexts(list->DataSet())});
            m_asking = true;
            m_pager->Hold();
            m_answerWait->start(kAnswerWaitMs);
        }
    }
    ShowListState();
}

TPatientSearch *TfmMedicalPatient::UnreadSearch()
{
    if (!m_search && m_manager && m_manager->Connection() && m_manager->Connection()->DataService()) {
        m_search = std::make_unique<TPatientSearch>(m_manager->Connection()->DataService()->Settings(),
                                                    [this](const TPatientSearchAnswer &answer) {
                                                        RunGuarded(this, [&] { UnreadAnswered(answer); });
                                                    });
    }
    return m_search.get();
}

void TfmMedicalPatient::UnreadAnswered(const TPatientSearchAnswer &answer)
{
    if (answer.ticket != m_askTicket || !m_manager)
        return;
    m_asking = false;
    m_answerWait->stop();
    m_pager->Resume();
    TPatientInfos *list = m_manager->PatientInfos();
    const TClientDataSet *ds = list->DataSet();
    // Read whole meanwhile, the list showed every match itself.
    if (!ds->Active() || list->Complete()) {
        ShowListState();
        return;
    }
    if (!answer.error.isEmpty()) {
        // The pages still bring the matches, and the grid says that more may come.
        qCWarning(lcData).noquote() << "TfmMedicalPatient: the search of the patients not read failed:" << answer.error;
        ShowListState();
        return;
    }
    TvxStringGrid *grid = ui->GrdPatientManager;
    const int idColumn = grid->IndexOfKey(kID);
    QSet<int> written;
    for (qsizetype p = 0; p < m_shown.size(); ++p) {
        if (m_shown[p] < 0)
            written.insert(grid->Cells(idColumn, int(p) + 1).trimmed().toInt());
    }
    // The search applied the register's rule and made the rows' texts beside the window; a
    // patient a page has read meanwhile was shown by that page when he matches.
    QList<int> placed;
    for (qsizetype r = 0; r < answer.keys.size(); ++r) {
        const int id = answer.keys.at(r);
        if (list->RowOfKey(id) < 0 && !written.contains(id))
            placed.append(int(r));
    }
    if (!placed.isEmpty()) {
        // After every row shown: those the list holds come before any patient not read yet.
        const bool noneShown = m_shown.isEmpty();
        grid->Model()->InsertRows(int(m_shown.size()) + 1, answer.texts, &placed);
        m_shown.append(QList<int>(placed.size(), -1));
        for (const int r : std::as_const(placed))
            m_foundKeys.insert(answer.keys.at(r));
        // The matches of a search that showed none take the place of its blank row, the first
        // of them current.
        if (noneShown) {
            grid->ResizeRows(int(placed.size()) + qMax(0, grid->KeepBlankRow()) + 2);
            grid->SetCurrentCell(qMax(1, grid->Col()), 1);
        }
        ShowCurrentPatient();
    }
    ShowListState();
}

void TfmMedicalPatient::ShowListState()
{
    TPatientInfos *list = m_manager ? m_manager->PatientInfos() : nullptr;
    const bool partial = list && list->DataSet()->Active() && !list->Complete();
    ui->lblListState->setText(!partial  ? QString()
                              : m_asking ? QStringLiteral("正在查找尚未读入的病员…")
                                         : QStringLiteral("病员尚未全部读入，稍后可能还有更多病员。"));
    ui->lblListState->setVisible(partial);
}

bool TfmMedicalPatient::RestoreChosenRow()
{
    if (m_restoreKey <= 0 || !m_manager)
        return false;
    TPatientInfos *list = m_manager->PatientInfos();
    const int listRow = list->RowOfKey(m_restoreKey);
    const qsizetype p = listRow >= 0 ? m_shown.indexOf(listRow) : -1;
    if (p < 0) {
        if (list->Complete() && m_joiningLater.isEmpty())
            m_restoreKey = 0;
        return false;
    }
    m_restoreKey = 0;
    TvxStringGrid *grid = ui->GrdPatientManager;
    grid->SetCurrentCell(qMax(1, grid->Col()), int(p) + 1);
    return true;
}

void TfmMedicalPatient::ShowCurrentPatient()
{
    // What is typed into a patient being edited or added is not thrown away by a search; a form
    // that closed itself (saved, or its patient deleted) stays closed until a row is chosen.
    if (!m_infoForm || m_infoForm->EditMode() || !m_manager || (m_infoForm->isHidden() && !m_formAwaitsPatient))
        return;
    TvxStringGrid *grid = ui->GrdPatientManager;
    const int row = grid->Row();
    const bool dataRow = row >= 1 && row < grid->RowCount() - 1;
    const QString id = dataRow ? grid->GetCellByKey(kID, row).trimmed() : QString();
    const int listRow = id.isEmpty() ? -1 : m_manager->PatientInfos()->RowOfKey(id.toInt());
    if (listRow < 0) {
        m_infoForm->hide();
        m_formAwaitsPatient = true;
        return;
    }
    m_formAwaitsPatient = false;
    if (!m_infoForm->isHidden() && m_infoForm->PatientInfo() && m_infoForm->PatientInfo()->ID() == id.toInt())
        return;
    ShowListRow(row, listRow);
}

void TfmMedicalPatient::ShowListRow(int row, int listRow)
{
    m_manager->PatientInfos()->DataSet()->SetRecNo(listRow);
    ShowRow(row);
    ui->btnModifie->setChecked(false);
    UpdateEditCaption();
}

void TfmMedicalPatient::DrawFrozenCell(QPainter *painter, int column, int row, const QRect &rect, bool selected)
{
    Q_UNUSED(selected);
    TvxStringGrid *grid = ui->GrdPatientManager;
    if (column < 1 || row < 1 || row >= grid->RowCount() - 1)
        return;
    if (grid->Cells(kInUseColumn, row).trimmed() != QLatin1String("1"))
        return;
    const QPalette tips = QToolTip::palette();
    painter->save();
    painter->fillRect(rect, tips.color(QPalette::ToolTipBase));
    painter->setPen(tips.color(QPalette::ToolTipText));
    painter->drawText(rect.adjusted(2, 2, -2, 0), Qt::AlignLeft | Qt::AlignTop, grid->Cells(column, row));
    painter->restore();
}

bool TfmMedicalPatient::LocateRow(int &row)
{
    TvxStringGrid *grid = ui->GrdPatientManager;
    if (!m_manager || row < 1 || row >= grid->RowCount() - 1)
        return false;
    const QString id = grid->GetCellByKey(kID, row).trimmed();
    if (id.isEmpty() || !RefreshList(id.toInt()))
        return false;
    TPatientInfos *list = m_manager->PatientInfos();
    const int listRow = list->RowOfKey(id.toInt());
    if (listRow < 0)
        return false;
    list->DataSet()->SetRecNo(listRow);
    if (const qsizetype p = m_shown.indexOf(listRow); p >= 0)
        row = int(p) + 1;
    return true;
}

void TfmMedicalPatient::btnViewClick()
{
    m_showWhenRead = false;
    m_restoreKey = 0;
    int row = ui->GrdPatientManager->Row();
    if (!LocateRow(row))
        return;
    ShowRow(row);
    ui->btnModifie->setChecked(false);
    UpdateEditCaption();
}

void TfmMedicalPatient::ShowReachedRow()
{
    if (!m_manager || m_manager->PatientInfos()->Complete()) {
        btnViewClick();
        return;
    }
    m_restoreKey = 0;
    TvxStringGrid *grid = ui->GrdPatientManager;
    const int row = grid->Row();
    if (row < 1 || row >= grid->RowCount() - 1)
        return;
    const QString id = grid->GetCellByKey(kID, row).trimmed();
    const int listRow = id.isEmpty() ? -1 : m_manager->PatientInfos()->RowOfKey(id.toInt());
    if (listRow < 0) {
        // A patient the database's answer showed, not read yet: shown as a click shows him.
        if (!id.isEmpty() && m_foundKeys.contains(id.toInt()))
            btnViewClick();
        return;
    }
    ShowListRow(row, listRow);
    m_showWhenRead = true;
}

void TfmMedicalPatient::EnsureInfoForm(int row)
{
    m_formAwaitsPatient = false;
    if (!m_infoForm && EmbedInfoFormHook) {
        TEditorCallback saved = [this](TDataObjectRoot *patient, int &rowIndex) { PatientSaved(patient, rowIndex); };
        m_infoForm = EmbedInfoFormHook(m_manager, this, saved, row, ui->pnlRight_client);
        // The panel's layout keeps the form at the panel's size as the window is resized.
        if (m_infoForm && m_infoForm->parentWidget() == ui->pnlRight_client && ui->pnlRight_client->layout()
            && ui->pnlRight_client->layout()->indexOf(m_infoForm) < 0)
            ui->pnlRight_client->layout()->addWidget(m_infoForm);
        return;
    }
    if (m_infoForm && !m_infoForm->isVisible())
        m_infoForm->show();
}

void TfmMedicalPatient::ShowRow(int row)
{
    const bool existed = m_infoForm;
    EnsureInfoForm(row);
    if (existed && m_infoForm) {
        m_infoForm->SetEditMode(false);
        m_infoForm->SetManager(m_manager, row);
    }
}

void TfmMedicalPatient::NewPatient()
{
    m_restoreKey = 0;
    const bool existed = m_infoForm;
    EnsureInfoForm(-1);
    if (existed && m_infoForm) {
        m_infoForm->SetEditMode(true);
        m_infoForm->SetManager(m_manager, -1);
    }
    SyncEditButton();
    // The new patient is typed next, from its name on.
    if (m_infoForm)
        FocusFirstEntry(m_infoForm);
}

void TfmMedicalPatient::ToggleEdit()
{
    m_restoreKey = 0;
    TvxStringGrid *grid = ui->GrdPatientManager;
    int row = grid->Row();
    // Only a row the list holds can be edited: the dataset was positioned on it by the click.
    if (row < 1 || row >= grid->RowCount() - 1 || grid->GetCellByKey(kID, row).trimmed().isEmpty()
        || !LocateRow(row)) {
        ui->btnModifie->setChecked(false);
        UpdateEditCaption();
        return;
    }
    EnsureInfoForm(row);
    UpdateEditCaption();
    if (m_infoForm) {
        m_infoForm->SetEditMode(ui->btnModifie->isChecked());
        m_infoForm->SetManager(m_manager, row);
        // The patient opened for editing is typed into next, from its first field on, as a new one.
        if (ui->btnModifie->isChecked())
            FocusFirstEntry(m_infoForm);
    }
}

QAbstractButton *TfmMedicalPatient::CancelOnEscape(QWidget *focus) const
{
    if (!m_infoForm || !m_infoForm->EditMode() || !m_infoForm->isAncestorOf(focus) || !ui->btnModifie->isChecked())
        return nullptr;
    return ui->btnModifie;
}

void TfmMedicalPatient::UpdateEditCaption()
{
    ui->btnModifie->setText(ui->btnModifie->isChecked() ? QStringLiteral("取消") : QStringLiteral("编辑"));
}

void TfmMedicalPatient::SyncEditButton()
{
    if (!m_infoForm)
        return;
    ui->btnModifie->setChecked(m_infoForm->EditMode());
    UpdateEditCaption();
}

void TfmMedicalPatient::PatientSaved(TDataObjectRoot *record, int &rowIndex)
{
    TvxStringGrid *grid = ui->GrdPatientManager;
    auto *patient = dynamic_cast<TPatientInfo *>(record);
    int key = -1;
    if (patient) {
        key = patient->ID();
        const bool added = rowIndex < 0;
        if (added) {
            rowIndex = GetFreeGridRow(grid, grid->IndexOfKey(kID));
        } else if (rowIndex >= grid->RowCount() - 1 || grid->GetCellByKey(kID, rowIndex).trimmed().toInt() != key) {
            // The rows shown changed while the patient was edited (a search typed meanwhile):
            // its row is looked up, and another patient's row is never written over.
            const int listRow = m_manager->PatientInfos()->RowOfKey(key);
            const qsizetype p = listRow >= 0 ? m_shown.indexOf(listRow) : -1;
            if (p >= 0)
                rowIndex = int(p) + 1;
        }
        if (rowIndex > 0 && (added || grid->GetCellByKey(kID, rowIndex).trimmed().toInt() == key)) {
            const QList<std::pair<QString, QString>> cells = {
                {kPatientCode, patient->pPatientCode()},
                {kName, patient->pName()},
                {kIDCard, patient->pIDCard()},
                {kCaseNo, patient->pCaseNo()},
                {kGender, patient->pGender()},
                {kNation, patient->pNation()},
                {kOperator, patient->pOperator()},
                {kOperatorDatetime, patient->pOperatorDatetime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
                {kID, QString::number(patient->ID())},
                {kInUse, QString::number(patient->pInUse())}};
            for (const auto &[column, text] : cells)
                grid->ColumnByKey(column)[rowIndex] = text;
            if (added) {
                // The list learns of the patient at the refresh below.
                if (rowIndex - 1 <= m_shown.size())
                    m_shown.insert(rowIndex - 1, -1);
                grid->SetCurrentCell(1, rowIndex);
            }
        }
    } else if (rowIndex > 0) {
        key = grid->GetCellByKey(kID, rowIndex).trimmed().toInt();
        grid->DeleteRowByKey(kID, rowIndex, 1);
        if (rowIndex - 1 < m_shown.size())
            m_shown.removeAt(rowIndex - 1);
    }
    SyncEditButton();
    if (RefreshList(key, true) && patient) {
        TPatientInfos *list = m_manager->PatientInfos();
        if (const int listRow = list->RowOfKey(key); listRow >= 0)
            list->DataSet()->SetRecNo(listRow);
    }
    // Saved, the form shows the patient read only, where no key does anything: the register goes
    // on in its list, on the patient's row.
    if (QWidget *focus = window()->focusWidget(); patient && m_infoForm && (!focus || m_infoForm->isAncestorOf(focus)))
        PlaceFocus(grid);
}

void TfmMedicalPatient::btnNAClick()
{
    m_restoreKey = 0;
    int row = ui->GrdPatientManager->Row();
    const QString id = row > 0 ? ui->GrdPatientManager->Cells(9, row).trimmed() : QString();
    if (id.isEmpty() || !LocateRow(row)) {
        if (!id.isEmpty() && !m_manager->PatientInfos()->DataSet()->Active())
            return; // the list could not be read, and the operator was told why
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("未选择病员。请选择单据后重试！"));
        return;
    }
    if (!m_clinicPatient->Connection())
        m_clinicPatient = m_manager->NewPatientInfo();
    m_clinicPatient->LoadFromDataSet(m_manager->PatientInfos()->DataSet());
    // The clinic lists the patient's sheets through this window's manager, made once.
    if (TvxEngine *engine = TvxEngine::Current(); engine && !m_clinicManager)
        m_clinicManager = engine->NewObject<TNutritionalAssessmentManager>();
    if (ShowClinicHook) {
        ShowClinicHook(m_clinicManager.get(), m_clinicPatient.get());
        coverWithClinic();
    } else
        Messages().Show(TMessageSink::Kind::Information, windowTitle(), QStringLiteral("营养门诊视图尚未安装。"));
}

void TfmMedicalPatient::coverWithClinic()
{
    const auto views = findChildren<TBaseForm *>(Qt::FindDirectChildrenOnly);
    for (TBaseForm *view : views) {
        if (view->isHidden())
            continue;
        m_coveringView = view;
        ui->splitter->hide();
        // A view deleted while it covers the window gives the register back, as its closing does.
        connect(view, &QObject::destroyed, ui->splitter, &QWidget::show, Qt::UniqueConnection);
        return;
    }
}

bool TfmMedicalPatient::eventFilter(QObject *watched, QEvent *event)
{
    // The covering view closed (返回): the register shows again. A view hidden with the window
    // itself stays the covering one.
    if (event->type() == QEvent::Hide && watched == m_coveringView && m_coveringView->isHidden()) {
        m_coveringView = nullptr;
        ui->splitter->show();
        ui->GrdPatientManager->setFocus(Qt::OtherFocusReason);
    }
    return TBaseForm::eventFilter(watched, event);
}

void TfmMedicalPatient::hideEvent(QHideEvent *event)
{
    TBaseForm::hideEvent(event);
    if (event->spontaneous() || m_released || !m_manager)
        return;
    TvxStringGrid *grid = ui->GrdPatientManager;
    const int row = grid->Row();
    // Closed again before the patient to restore was read, it is still the one chosen.
    m_releasedKey = m_restoreKey > 0 ? m_restoreKey
                    : row >= 1 && row < grid->RowCount() - 1 ? grid->GetCellByKey(kID, row).trimmed().toInt()
                                                             : 0;
    m_restoreKey = 0;
    m_pager->Stop();
    m_pager->DropWholeListWork();
    DropUnreadSearch();
    TPatientInfos *list = m_manager->PatientInfos();
    list->DataSet()->Close();
    m_shown = {};
    m_joiningLater = {};
    m_filter->Load(list->DataSet());
    grid->LoadRows({}, {});
    m_released = true;
    ShowListState();
}

void TfmMedicalPatient::showEvent(QShowEvent *event)
{
    if (m_released && !event->spontaneous() && m_manager) {
        m_released = false;
        // The patient that was current is made current again when the part holding it is read;
        // meanwhile, as when it cannot be, the form shows the patient of the current row.
        m_restoreKey = m_releasedKey;
        if (OpenList())
            ApplyFilter();
    }
    TBaseForm::showEvent(event);
    // A window that shows paints its first screen, however busy the machine: its pages wait for
    // that paint, not for the time after which a window never shown reads them.
    m_pager->WaitForPaint();
}

void TfmMedicalPatient::resizeEvent(QResizeEvent *event)
{
    TBaseForm::resizeEvent(event);
    // A view embedded over the whole window (the clinic view) follows the window's size.
    TUIServicesObject::FitChildForms(this);
}
