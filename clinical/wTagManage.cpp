/*
 * Edits the tag list through one grid, a name edit and a description edit. Save either adds a new
 * tag or, while editing, writes the edited row's tag under its old name. The manager refuses a
 * name another tag already uses, and on success only the affected grid row is rewritten instead of
 * reloading the list. ToggleEdit switches between adding and editing: it copies the current row
 * into m_tag and the edits, and m_row and m_editing remember which row the next save writes. The
 * name edit shows an add-row prompt while it is empty and unfocused, and the prompt goes away once
 * the edit is entered.
 */
#include "wTagManage.h"
#include "ui_wTagManage.h"

#include "uTMessages.h"
#include "uTTagList.h"
#include "uTvxEngine.h"
#include "wTvxInputs.h"
#include "wFormEntry.h"

#include <QApplication>
#include <QFocusEvent>

namespace {
// Prompt shown in the empty, unfocused name edit.
const QString kPlaceholder = QStringLiteral("单击此处添加新标签");
const QString kEntity = QStringLiteral("标签");
} // namespace

TfmTagManage::TfmTagManage(QWidget *owner) : TBaseForm(owner), ui(std::make_unique<Ui::TfmTagManage>())
{
    ui->setupUi(this);
    MarkEnterStep(ui->btnSave);
    // Without an engine, a directly built manager is used, so m_manager is set on both paths.
    if (TvxEngine *engine = TvxEngine::Current())
        m_manager = engine->NewObject<TTagListManager>();
    else
        m_manager = std::make_unique<TTagListManager>();
    // One working tag object is reused for every add, edit and delete.
    m_tag = m_manager->NewTagList();
    ui->edtValueMemo->setPlaceholderText(QStringLiteral("说明"));
    ui->edtValueMemo->setMinimumWidth(240);
    connect(ui->btnSave, &QToolButton::clicked, this, Guarded(this, &TfmTagManage::btnSaveClick));
    connect(ui->btnEdit, &QToolButton::clicked, this, Guarded(this, &TfmTagManage::ToggleEdit));
    connect(ui->btnDelete, &QToolButton::clicked, this, Guarded(this, &TfmTagManage::btnDeleteClick));
    connect(ui->btnClose, &QToolButton::clicked, this, &QDialog::close);
    // Same as the edit button: a double-click during an edit cancels it.
    connect(ui->grdTagList, &QAbstractItemView::doubleClicked, this, Guarded(this, &TfmTagManage::ToggleEdit));
    FormCreate();
    InitForm();
}

TfmTagManage::~TfmTagManage() = default;

void TfmTagManage::ControlEntered(QWidget *control)
{
    // Entering the name edit hides the prompt before the operator types.
    if (control == ui->edtValueName)
        edtValueNameEnter();
}

bool TfmTagManage::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the name for another control shows the prompt; the edit's own context menu and
    // another window taking the focus for a while do not leave it.
    if (watched == ui->edtValueName && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            RunGuarded(this, [this] { edtValueNameExit(); });
    }
    // The event is passed on, not consumed, so the base filtering and the edit's own focus
    // handling still run.
    return TBaseForm::eventFilter(watched, event);
}

void TfmTagManage::InitForm()
{
    // Columns come first because their widths are taken from the edits, before ClearEdits can give
    // the name edit the prompt's 500 minimum.
    SetupGrid();
    ClearEdits();
    LoadList();
    setWindowTitle(QStringLiteral("标签管理"));
}

void TfmTagManage::SetupGrid()
{
    ui->grdTagList->SetColCount(5);
    // The widths never drop below 153 and 300 pixels; 153 is also the typing width
    // edtValueNameEnter restores.
    ui->grdTagList->SetColumnSpecs({QStringLiteral("名称=cName,%1").arg(qMax(153, ui->edtValueName->width())),
                                    QStringLiteral("说明=cDesc,%1").arg(qMax(300, ui->edtValueMemo->width())),
                                    QStringLiteral("使用数=#cCount,60"), QStringLiteral("Index=@cID,100")});
}

void TfmTagManage::LoadList()
{
    TTagLists *list = m_manager->TagLists();
    list->SetFilter(TSqlCondition());
    // A failed open returns before the grid is cleared.
    if (list->Open() < 0) {
        ShowListFailure(ui->grdTagList, QStringLiteral("查询标签"), list->OpenError());
        return;
    }
    ui->grdTagList->ClearCells();
    // With no records the grid is only cleared, and no dataset is bound.
    if (list->DataSet()->RecordCount() > 0) {
        ui->grdTagList->SetDataSet(list->DataSet());
        ui->grdTagList->Reload(false, false);
    }
}

void TfmTagManage::edtValueNameExit()
{
    QLineEdit *e = ui->edtValueName;
    // The prompt never goes into the edit the operator types in: it would take the keys.
    if (!e->text().trimmed().isEmpty() || e == QApplication::focusWidget())
        return;
    // Widened so the prompt text fits; edtValueNameEnter sets 153 again.
    e->setMinimumWidth(500);
    ShowAddRowPrompt(e, kPlaceholder);
}

void TfmTagManage::edtValueNameEnter()
{
    QLineEdit *e = ui->edtValueName;
    // Does nothing when the prompt is not shown, so entering an edit that already holds typed text
    // keeps it.
    if (!AddRowPromptShown(e))
        return;
    e->setMinimumWidth(153);
    HideAddRowPrompt(e);
}

void TfmTagManage::ClearEdits()
{
    ui->edtValueName->clear();
    ui->edtValueMemo->clear();
    // Shows the prompt again after clearing, unless the name edit holds the focus.
    edtValueNameExit();
}

void TfmTagManage::ReadEdits()
{
    m_tag->SetName(ui->edtValueName->text().trimmed());
    m_tag->SetDesc(ui->edtValueMemo->text().trimmed());
}

void TfmTagManage::btnSaveClick()
{
    const QString name = ui->edtValueName->text().trimmed();
    if (name.isEmpty()) {
        RefuseAt(ui->edtValueName, TMessageSink::Kind::Information, windowTitle(), QStringLiteral("请填写信息。"));
        // Hides the prompt so the operator can type into the edit at once.
        edtValueNameEnter();
        return;
    }
    SaveTag();
}

void TfmTagManage::SaveTag()
{
    // Taken before ReadEdits overwrites m_tag's name. Example: renaming "甲" to "乙" saves m_tag
    // holding "乙" with "甲" as the name to replace; a new tag passes its own name.
    const QString oldName = m_editing ? m_tag->cName() : QString();
    ReadEdits();
    if (!m_editing)
        m_tag->SetID(-1);
    if (m_manager->NameUsedByOther(m_tag->cName(), m_tag->ID())) {
        RefuseAt(ui->edtValueName, TMessageSink::Kind::Information, windowTitle(),
                 QStringLiteral("标签“%1”已存在。").arg(m_tag->cName()));
        // Refused with the edits kept, so the operator can change the name and save again.
        return;
    }
    try {
        m_manager->SaveTag(m_tag.get(), m_editing ? oldName : m_tag->cName());
    } catch (const std::exception &e) {
        ShowFormErrorUnder(windowTitle(), QStringLiteral("保存%1时出现错误，请重试！").arg(kEntity), e, TMessageSink::Kind::Error);
        return;
    }
    ClearEdits();
    // Uses m_tag rather than the edits, so it can follow ClearEdits. It must come before EndEdit,
    // which resets the m_row it writes to.
    UpdateRow();
    if (m_editing)
        EndEdit();
    // The list shows the tag saved; a renamed one too, rather than 保存, where the next Enter would
    // only ask for a name.
    PlaceFocus(ui->grdTagList);
}

void TfmTagManage::UpdateRow()
{
    TvxStringGrid *grid = ui->grdTagList;
    if (m_row < 0)
        m_row = GetFreeGridRow(grid, grid->IndexOfKey(QStringLiteral("cName")));
    if (m_row < 0)
        return;
    grid->ColumnByKey(QStringLiteral("cName"))[m_row] = m_tag->cName();
    grid->ColumnByKey(QStringLiteral("cDesc"))[m_row] = m_tag->cDesc();
    // The ID column gets m_tag's ID as it stands after SaveTag.
    grid->ColumnByKey(QStringLiteral("@cID"))[m_row] = QString::number(m_tag->ID());
    if (!m_editing)
        m_row = -1;
}

void TfmTagManage::EndEdit()
{
    m_row = -1;
    ui->btnEdit->setText(QStringLiteral("修改"));
    m_editing = false;
    // Delete is enabled again; ToggleEdit disables it for the length of an edit.
    ui->btnDelete->setEnabled(true);
}

void TfmTagManage::LoadRowToEdit(int row)
{
    TvxStringGrid *grid = ui->grdTagList;
    m_tag->SetName(grid->GetCellByKey(QStringLiteral("cName"), row));
    m_tag->SetDesc(grid->GetCellByKey(QStringLiteral("cDesc"), row));
    // A non-numeric ID cell converts to 0.
    m_tag->SetID(grid->GetCellByKey(QStringLiteral("@cID"), row).trimmed().toInt());
    m_tag->SetModified(false);
}

void TfmTagManage::ToggleEdit()
{
    // A second press cancels: the edits are cleared and nothing is saved.
    if (m_editing) {
        ClearEdits();
        EndEdit();
        return;
    }
    TvxStringGrid *grid = ui->grdTagList;
    const int row = grid->Row();
    // Row 0 and rows with an empty name cannot be edited.
    if (row < 1 || grid->GetCellByKey(QStringLiteral("cName"), row).trimmed().isEmpty())
        return;
    m_row = row;
    LoadRowToEdit(row);
    // Hides the prompt and restores the 153 width before the row's name is written into the edit.
    edtValueNameEnter();
    ui->edtValueName->setText(m_tag->cName());
    ui->edtValueMemo->setText(m_tag->cDesc());
    ui->btnEdit->setText(QStringLiteral("取消"));
    m_editing = true;
    ui->btnDelete->setEnabled(false);
}

void TfmTagManage::btnDeleteClick()
{
    // Only a confirmed answer deletes.
    if (AskToDelete(windowTitle(), QStringLiteral("确认要删除当前") + kEntity + QStringLiteral("吗？"), true))
        DeleteCurrent();
}

void TfmTagManage::DeleteCurrent()
{
    TvxStringGrid *grid = ui->grdTagList;
    const int row = grid->Row();
    // Row 0 or an empty name means there is no tag to delete.
    const QString name = row > 0 ? grid->GetCellByKey(QStringLiteral("cName"), row).trimmed() : QString();
    if (name.isEmpty())
        return;
    // m_tag takes the deleted row's values; SaveTag resets the ID before the next add, so that ID
    // does not carry over into it.
    LoadRowToEdit(row);
    try {
        // The tag is deleted by its name, not by its ID.
        m_manager->DeleteByName(name);
    } catch (const std::exception &e) {
        ShowErrorUnder(windowTitle(), QStringLiteral("删除") + kEntity + QStringLiteral("时出现错误，请重试！"), e,
                       TMessageSink::Kind::Error);
        return;
    }
    // The row leaves the grid only after the delete succeeded; after an exception the grid keeps
    // it.
    grid->DeleteRowByKey(QStringLiteral("cName"), row, 1);
}
