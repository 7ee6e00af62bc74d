/*
 * Manages a group's member lines (sex, age, activity level, head count) in a string grid.
 * FillControls writes the manager's member list into rows from 1 down, skipping deleted members
 * and storing each member's list index in the @ItemIndex column. Adding, editing and removing go
 * through one shared member object and the member editor's MemberSaved callback, and these change
 * only the grid. ReadControls copies the rows back into the list just before SaveMembers, and
 * after a save the grid is refilled. A snapshot taken at each fill tells whether the grid holds
 * unsaved input.
 */
#include "wOrganizationMember.h"

#include "uTMessages.h"
#include "uTOrganzitionMember.h"
#include "uTSession.h"
#include "uTvxEngine.h"
#include "wExchange.h"
#include "wTvxStringGrid.h"
#include "wFormEntry.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These grid column keys must match the key part of the column specs in InitForm.
const QString kEntity = QStringLiteral("团体成员");
const QString kSex = QStringLiteral("@cSex");
const QString kSexName = QStringLiteral("cSexName");
const QString kAge = QStringLiteral("#cAge");
const QString kPAL = QStringLiteral("cPAL");
const QString kNum = QStringLiteral("#cNum");
const QString kID = QStringLiteral("@cID");
const QString kItemIndex = QStringLiteral("@ItemIndex");

// Reads a cell as a whole number after trimming it and removing commas: "1,200" gives 1200. An
// empty or non-numeric cell gives 0.
int cellInt(const TvxStringGrid *grid, const QString &key, int row)
{
    return grid->GetCellByKey(key, row).trimmed().remove(QLatin1Char(',')).toInt();
}

QToolButton *toolButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    return b;
}

} // namespace

TfmOrganizationMember::TfmOrganizationMember(QWidget *owner) : TBaseForm(owner)
{
    setObjectName(QStringLiteral("TfmOrganizationMember"));
    setWindowTitle(QStringLiteral("团体成员管理"));
    resize(800, 600);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *bar = new QHBoxLayout;
    btnAdd = toolButton(this, "btnAdd", QStringLiteral("添加(&A)"));
    btnAdd->setToolTip(QStringLiteral("添加一组团体成员（Insert）；双击或回车修改，Delete删除"));
    MarkOpensWindow(btnAdd);
    btnSaveAndClose = toolButton(this, "btnSaveAndClose", QStringLiteral("保存(&S)"));
    MarkEnterStep(btnSaveAndClose);
    btnClose = toolButton(this, "btnClose", QStringLiteral("关闭(&X)"));
    for (QToolButton *b : {btnAdd, btnSaveAndClose, btnClose})
        bar->addWidget(b);
    bar->addStretch();
    lblTotal = new QLabel(this);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    lblTotal->setStyleSheet(QStringLiteral("font-weight: bold;"));
    bar->addWidget(lblTotal);
    layout->addLayout(bar);
    grdODetail = new TvxStringGrid(this);
    grdODetail->setObjectName(QStringLiteral("grdODetail"));
    layout->addWidget(grdODetail, 1);

    // Without a current engine the manager and the shared member stay null; the handlers below
    // check for that.
    if (TvxEngine *engine = TvxEngine::Current()) {
        m_manager = engine->NewObject<TOrganzitionMemberManager>();
        m_member = m_manager->NewOrganzitionMember();
    }
    connect(btnAdd, &QToolButton::clicked, this, Guarded(this, &TfmOrganizationMember::btnAddClick));
    connect(btnSaveAndClose, &QToolButton::clicked, this, Guarded(this, &TfmOrganizationMember::btnSaveAndCloseClick));
    connect(btnClose, &QToolButton::clicked, this, &QDialog::close);
    connect(grdODetail, &QAbstractItemView::doubleClicked, this, Guarded(this, &TfmOrganizationMember::grdODetailDblClick));
    FormCreate();
    InitForm();
}

TfmOrganizationMember::~TfmOrganizationMember() = default;

void TfmOrganizationMember::InitForm()
{
    TBaseForm::InitForm();
    const QStringList columns = {QStringLiteral("sex=@cSex,50"),      QStringLiteral("性别=cSexName,50"),
                                 QStringLiteral("年龄=#cAge,60"),     QStringLiteral("体力活动=cPAL,100"),
                                 QStringLiteral("人数=#cNum,60"),     QStringLiteral("ID=@cID,100"),
                                 QStringLiteral("itemindex=@ItemIndex,50")};
    // The grid gets one column more than the seven specs.
    grdODetail->SetColCount(int(columns.size()) + 1);
    grdODetail->SetColumnSpecs(columns);
    if (m_manager)
        m_manager->LoadMembers();
    FillControls();
    ApplyRights();
}

void TfmOrganizationMember::FillControls()
{
    TBaseForm::FillControls();
    TvxStringGrid *grid = grdODetail;
    TOrganzitionMembers *members = m_manager ? m_manager->Members() : nullptr;
    const int count = members ? members->GetItemCount() : 0;
    // Two rows are added beyond the member count: data starts at row 1 and every row loop stops at
    // RowCount() - 2, so one spare row stays at the end.
    if (grid->RowCount() < count + 2)
        grid->ResizeRows(count + 2);
    grid->ClearCells();
    int row = 1;
    for (int i = 0; i < count; ++i) {
        const TOrganzitionMember *m = members->GetItem(i);
        // Deleted members get no row, so a row number can differ from the list index, and the
        // @ItemIndex column keeps the index for ReadControls and MemberSaved. With member 1
        // deleted, rows 1 and 2 hold indexes 0 and 2.
        if (m->DeleteFlag())
            continue;
        if (row > grid->RowCount() - 2)
            grid->ResizeRows(row + 2);
        grid->ColumnByKey(kSexName)[row] = m->GetSexText();
        grid->ColumnByKey(kSex)[row] = QString::number(m->cSex());
        grid->ColumnByKey(kAge)[row] = QString::number(m->cAge());
        grid->ColumnByKey(kPAL)[row] = m->cPAL().trimmed();
        grid->ColumnByKey(kNum)[row] = QString::number(m->cNum());
        grid->ColumnByKey(kID)[row] = QString::number(m->ID());
        grid->ColumnByKey(kItemIndex)[row] = QString::number(i);
        ++row;
    }
    updateTotal();
    // m_shown is the baseline HasUnsavedInput compares against, so it must be taken after the
    // cells are written.
    m_shown = snapshot();
}

void TfmOrganizationMember::updateTotal()
{
    const TvxStringGrid *grid = grdODetail;
    int total = 0;
    // Rows end at the first blank head count. Counts of 10 and 25 followed by a blank row give a
    // total of 35.
    for (int row = 1; row <= grid->RowCount() - 2; ++row) {
        if (grid->GetCellByKey(kNum, row).trimmed().isEmpty())
            break;
        total += cellInt(grid, kNum, row);
    }
    lblTotal->setText(QStringLiteral("团体人员：%1人").arg(total));
}

void TfmOrganizationMember::ReadControls()
{
    TBaseForm::ReadControls();
    if (!m_manager)
        return;
    TvxStringGrid *grid = grdODetail;
    for (int row = 1; row <= grid->RowCount() - 2; ++row) {
        if (grid->GetCellByKey(kNum, row).trimmed().isEmpty())
            break;
        // A row whose @ItemIndex names no member was added since the last fill. A member is
        // appended to the list and its index written back into the row, so a second ReadControls
        // updates that member instead of appending another.
        TOrganzitionMember *m = DetailLineAt(*m_manager->Members(), grid, kItemIndex, row);
        if (!m) {
            const int added = m_manager->AddMember();
            m = m_manager->Members()->GetItem(added);
            grid->ColumnByKey(kItemIndex)[row] = QString::number(added);
        }
        m->SetSex(cellInt(grid, kSex, row));
        m->SetAge(cellInt(grid, kAge, row));
        m->SetPAL(grid->GetCellByKey(kPAL, row).trimmed());
        m->SetNum(cellInt(grid, kNum, row));
        const QString key = grid->GetCellByKey(kID, row).trimmed();
        // A blank ID cell becomes -1.
        m->SetID(key.isEmpty() ? -1 : key.toInt());
    }
}

QString TfmOrganizationMember::snapshot() const
{
    return DetailSnapshot({}, grdODetail);
}

bool TfmOrganizationMember::HasUnsavedInput() const
{
    return snapshot() != m_shown;
}

void TfmOrganizationMember::showEvent(QShowEvent *event)
{
    TBaseForm::showEvent(event);
    // Shown again from the module's buttons: the members as they are, but never at the cost of
    // rows the operator has not saved yet.
    if (!HasUnsavedInput())
        FillControls();
}

// ---------------------------------------------------------------- rows

int TfmOrganizationMember::currentMember() const
{
    const int row = grdODetail->Row();
    // Returns 0 for the header row, for rows past the data area and for blank rows, so callers can
    // treat 0 as "no member here".
    if (row < 1 || row > grdODetail->RowCount() - 2 || grdODetail->GetCellByKey(kNum, row).trimmed().isEmpty())
        return 0;
    return row;
}

void TfmOrganizationMember::newMember()
{
    TUIServicesObject *service = LocalUIService();
    if (!m_member || !service)
        return;
    // The shared member is reset to defaults. Row -1 tells MemberSaved to put the result in the
    // first blank row.
    m_member->Clear();
    m_member->SetSex(1);
    m_member->SetAge(0);
    m_member->SetPAL(QString());
    m_member->SetNum(0);
    service->ShowOrgannizationMemberItemForm(m_member.get(), -1, [this](TDataObjectRoot *m, int &row) { MemberSaved(m, row); });
}

void TfmOrganizationMember::editMember(int row)
{
    TUIServicesObject *service = LocalUIService();
    if (!m_member || !service || row <= 0)
        return;
    const TvxStringGrid *grid = grdODetail;
    // The member is loaded from the grid cells, not from the list, so the editor shows unsaved
    // changes already made to that row.
    m_member->Clear();
    m_member->SetSex(cellInt(grid, kSex, row));
    m_member->SetAge(cellInt(grid, kAge, row));
    m_member->SetPAL(grid->GetCellByKey(kPAL, row).trimmed());
    m_member->SetNum(cellInt(grid, kNum, row));
    const QString key = grid->GetCellByKey(kID, row).trimmed();
    m_member->SetID(key.isEmpty() ? -1 : key.toInt());
    service->ShowOrgannizationMemberItemForm(m_member.get(), row, [this](TDataObjectRoot *m, int &r) { MemberSaved(m, r); });
}

void TfmOrganizationMember::removeMember(int row)
{
    int r = row;
    // A null record is the removal case of MemberSaved.
    MemberSaved(nullptr, r);
}

void TfmOrganizationMember::MemberSaved(TDataObjectRoot *record, int &rowIndex)
{
    TvxStringGrid *grid = grdODetail;
    auto *member = dynamic_cast<TOrganzitionMember *>(record);
    if (!member) {
        // Removal needs a real row. The stored member is only flagged here, and the flag takes
        // effect at the next save.
        if (rowIndex <= 0)
            return;
        // The stored group goes at the next save; the rows below move up.
        if (TOrganzitionMember *m = m_manager ? DetailLineAt(*m_manager->Members(), grid, kItemIndex, rowIndex) : nullptr)
            m->SetDeleteFlag(true);
        grid->DeleteRowByKey(kNum, rowIndex, 1);
        updateTotal();
        return;
    }
    // A new member goes into the first row with a blank ID; if there is none, the result is 0 or
    // less and the member is dropped.
    if (rowIndex < 0)
        rowIndex = grid->FindBlankRow(kID);
    if (rowIndex <= 0)
        return;
    // Only the visible values are written. For a new row @ItemIndex stays blank, which makes
    // ReadControls append a member for it.
    grid->ColumnByKey(kSex)[rowIndex] = QString::number(member->cSex());
    grid->ColumnByKey(kSexName)[rowIndex] = member->GetSexText();
    grid->ColumnByKey(kAge)[rowIndex] = QString::number(member->cAge());
    grid->ColumnByKey(kPAL)[rowIndex] = member->cPAL().trimmed();
    grid->ColumnByKey(kNum)[rowIndex] = QString::number(member->cNum());
    grid->ColumnByKey(kID)[rowIndex] = QString::number(member->ID());
    updateTotal();
}

void TfmOrganizationMember::btnAddClick()
{
    newMember();
}

void TfmOrganizationMember::grdODetailDblClick()
{
    // A double-click on a member row edits it; anywhere else it starts a new member.
    if (const int row = currentMember())
        editMember(row);
    else
        newMember();
}

bool TfmOrganizationMember::FormKeyDown(QWidget *sender, QKeyEvent *key)
{
    // Insert, Enter and Delete on the grid are handled with the current member row (0 when there
    // is none); any other key goes to the base form.
    if (sender == grdODetail && DetailGridKey(key, currentMember(), [this] { newMember(); },
                                              [this](int row) { editMember(row); }, [this](int row) { removeMember(row); }))
        return true;
    return TBaseForm::FormKeyDown(sender, key);
}

// ---------------------------------------------------------------- save

int TfmOrganizationMember::SaveRecord(QString &message)
{
    message.clear();
    if (!m_manager)
        return -1;
    // This is the same right that ApplyRights uses to enable the save button.
    if (!Rights::Has(smBriefnessMenu, pvAdd)) {
        message = QStringLiteral("您没有保存团体成员的权限。");
        return -1;
    }
    bool any = false;
    // Every row loop stops at the first blank head count, so if none of these rows has a count,
    // nothing would be read or saved.
    for (int row = 1; row <= qMin(8, grdODetail->RowCount() - 2) && !any; ++row)
        any = !grdODetail->GetCellByKey(kNum, row).trimmed().isEmpty();
    if (!any) {
        message = QStringLiteral("无明细数据，不能保存！");
        // The return codes are 1 for the empty-grid refusal, -1 for failures and 0 for success;
        // SaveWithMessage relies on these three.
        return 1;
    }
    try {
        // ReadControls must run before SaveMembers, because it is the only step that carries grid
        // rows into the member list.
        ReadControls();
        m_manager->SaveMembers(message);
    } catch (const std::exception &e) {
        // A thrown failure becomes the message, and the grid keeps its unsaved rows because
        // FillControls is not reached.
        message = DescribeFailure(QString(), e);
        return -1;
    }
    // The rows are written again from the list: removed groups are gone from it and new ones
    // have their keys, so every row names its member again.
    FillControls();
    return 0;
}

void TfmOrganizationMember::SaveWithMessage()
{
    QString message;
    const int result = SaveRecord(message);
    // Without lines the refusal leads to where a group is added.
    if (result == 1)
        RefuseAt(btnAdd, TMessageSink::Kind::Warning, windowTitle(), message);
    else if (result != 0)
        ShowResult(result, kEntity + QStringLiteral("保存失败！") + message);
    else
        ShowResult(0, QStringLiteral("%1保存成功！").arg(kEntity) + (message.isEmpty() ? QString() : QStringLiteral("\r\n") + message));
}

void TfmOrganizationMember::btnSaveAndCloseClick()
{
    // Skips the save when ApplyRights has left the button disabled, even if this slot is reached
    // some other way.
    if (btnSaveAndClose->isEnabled())
        SaveWithMessage();
}

void TfmOrganizationMember::ApplyRights()
{
    // Needs both a manager and the add right of smBriefnessMenu, the same checks that SaveRecord
    // makes.
    btnSaveAndClose->setEnabled(m_manager && Rights::Has(smBriefnessMenu, pvAdd));
}
