/*
 * Lets the operator add, change and delete the items of one dictionary type in a grid, with three
 * edits under the grid for code, name and memo. SetManager hands over the type's manager and calls
 * InitForm, which loads the items and writes each live one into a grid row. The hidden @Index
 * column keeps each row's position in the manager's Items(), and itemOfRow reads it back for edit
 * and delete. Save inserts a new item, or updates the row chosen by Edit while m_editing is set. A
 * wide hint lies over the empty code edit, shown and hidden by followCodePrompt whenever the focus
 * moves.
 */
#include "wBaseDictionaryManage.h"

#include "ui_wBaseDictionaryManage.h"
#include "uTBaseSystemDictionary.h"
#include "uTMessages.h"
#include "wTvxInputs.h"
#include "wFormEntry.h"

#include <QApplication>
#include <QHeaderView>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcBaseData)

namespace {
// Width of the code column and of the narrow code edit; alignEdits also takes it as the code
// column's width when it lays out the other edits.
const int kCodeWidth = 95;
// Width the code edit takes while its hint shows, so that it covers the name and memo edits beside
// it.
const int kPromptWidth = 500;
const char16_t kCodePrompt[] = u"单击此处添加新字典项";
} // namespace

TfmBaseDictionaryManage::TfmBaseDictionaryManage(QWidget *owner)
    : TBaseForm(owner), ui(std::make_unique<Ui::TfmBaseDictionaryManage>())
{
    // The fixed size is taken after setupUi so that it is the size of the laid-out form.
    ui->setupUi(this);
    MarkEnterStep(ui->btnSave);
    setFixedSize(size());
    connect(ui->btnSave, &QToolButton::clicked, this, Guarded(this, &TfmBaseDictionaryManage::btnSaveClick));
    connect(ui->btnEdit, &QToolButton::clicked, this, Guarded(this, &TfmBaseDictionaryManage::btnEditClick));
    connect(ui->btnDelete, &QToolButton::clicked, this, Guarded(this, &TfmBaseDictionaryManage::btnDeleteClick));
    connect(ui->btnClose, &QToolButton::clicked, this, Guarded(this, &TfmBaseDictionaryManage::btnCloseClick));
    connect(ui->grdDicValues, &QTableView::doubleClicked, this, Guarded(this, &TfmBaseDictionaryManage::grdDicValuesDblClick));
    // Wherever the focus comes from (Tab, a click, a refusal, the window's activation).
    connect(qApp, &QApplication::focusChanged, this, Guarded(this, &TfmBaseDictionaryManage::followCodePrompt));
    FormCreate();
}

TfmBaseDictionaryManage::~TfmBaseDictionaryManage() = default;

void TfmBaseDictionaryManage::SetManager(TBaseSystemDictionaryManager *manager)
{
    m_manager = manager;
    InitForm();
}

// Any edit under way is ended and the edits are cleared before the reload, so no edit refers to a
// row of the old list.
void TfmBaseDictionaryManage::InitForm()
{
    TBaseForm::InitForm();
    // Without a manager the form stays empty, which is the case until SetManager.
    if (!m_manager)
        return;
    setWindowTitle(m_manager->TypeName() + QStringLiteral(" - ") + QStringLiteral("数据字典"));
    endEditing();
    clearEdits();
    const bool loaded = m_manager->LoadItems();

    TvxStringGrid *grid = ui->grdDicValues;
    // The columns are set up before the load result is checked, so that ShowListFailure has a
    // laid-out grid to report into. The memo width is only a start, because alignEdits resizes it
    // once the form is shown.
    SetupGridColumns({QStringLiteral("编码=cCode,%1").arg(kCodeWidth),
                      QStringLiteral("名称=cName,%1").arg(ui->edtValueName->width()),
                      QStringLiteral("说明=cMemo,%1").arg(ui->edtValueMemo->width()), QStringLiteral("Index=@Index,100")},
                     grid);
    // Column positions are looked up by key rather than trusted from the member defaults.
    m_colCode = grid->IndexOfKey(QStringLiteral("cCode"));
    m_colName = grid->IndexOfKey(QStringLiteral("cName"));
    m_colMemo = grid->IndexOfKey(QStringLiteral("cMemo"));
    m_colIndex = grid->IndexOfKey(QStringLiteral("@Index"));
    if (!loaded) {
        ShowListFailure(grid, QStringLiteral("查询字典项"), m_manager->LoadError());
        return;
    }

    const auto &items = m_manager->Items();
    const int count = int(items.size());
    // Row 0 and the last row are not data rows, which is why 2 is taken off. With 3 items and 4
    // rows there are 2 data rows, so the grid grows to 3 + 5 + 2 = 10 rows and has 5 spare rows
    // for additions.
    const int dataRows = grid->RowCount() - 2;
    if (dataRows < count || dataRows == 0)
        grid->ResizeRows(count + 5 + 2);
    grid->ClearCells();
    // Deleted items are skipped, so grid rows and item indices drift apart; this is why writeRow
    // stores the index in its own column.
    int row = 1;
    for (int i = 0; i < count; ++i) {
        if (!items[size_t(i)]->DeleteFlag())
            writeRow(row++, i);
    }
}

// Fills one grid row from Items()[index]; the caller must pass a valid index.
void TfmBaseDictionaryManage::writeRow(int row, int index)
{
    const TBaseSystemDictionary *item = m_manager->Items()[size_t(index)].get();
    TvxStringGrid *grid = ui->grdDicValues;
    grid->SetCells(m_colCode, row, item->Code());
    grid->SetCells(m_colName, row, item->Name());
    grid->SetCells(m_colMemo, row, item->Memo());
    grid->SetCells(m_colIndex, row, QString::number(index));
}

// Rejects row 0, the trailing row, a blank row (its index cell fails toInt), an index outside
// Items() and a deleted item. In each of these cases it returns nullptr.
TBaseSystemDictionary *TfmBaseDictionaryManage::itemOfRow(int row) const
{
    if (!m_manager || row < 1 || row > ui->grdDicValues->RowCount() - 2)
        return nullptr;
    bool ok = false;
    const int index = ui->grdDicValues->Cells(m_colIndex, row).toInt(&ok);
    if (!ok || index < 0 || index >= int(m_manager->Items().size()))
        return nullptr;
    TBaseSystemDictionary *item = m_manager->Items()[size_t(index)].get();
    return item->DeleteFlag() ? nullptr : item;
}

void TfmBaseDictionaryManage::clearEdits()
{
    ui->edtValueName->clear();
    ui->edtValueMemo->clear();
    ui->edtValueCode->clear();
    // Clearing the edits can make the hint due again, so it is rechecked here.
    followCodePrompt();
}

void TfmBaseDictionaryManage::endEditing()
{
    m_editing = false;
    m_editRow = -1;
    ui->btnEdit->setText(QStringLiteral("修改(&M)"));
    ui->btnDelete->setEnabled(true);
}

// Does nothing when the hint already shows, or when the code edit holds text that the hint would
// hide.
void TfmBaseDictionaryManage::edtValueCodeExit()
{
    QLineEdit *edit = ui->edtValueCode;
    if (m_codePrompt || !edit->text().trimmed().isEmpty())
        return;
    m_codePrompt = true;
    edit->resize(kPromptWidth, edit->height());
    ShowAddRowPrompt(edit, QString::fromUtf16(kCodePrompt));
    // Raised so that the widened edit is drawn above the name and memo edits it now covers.
    edit->raise();
}

void TfmBaseDictionaryManage::edtValueCodeEnter()
{
    if (!m_codePrompt)
        return;
    m_codePrompt = false;
    QLineEdit *edit = ui->edtValueCode;
    // Narrowed back to the code column so the name and memo edits can be seen again.
    edit->resize(kCodeWidth, edit->height());
    HideAddRowPrompt(edit);
}

void TfmBaseDictionaryManage::alignEdits()
{
    TvxStringGrid *grid = ui->grdDicValues;
    // The index column is the last one set up, so fewer columns means InitForm has not laid out
    // the grid yet.
    if (grid->ColCount() <= m_colIndex)
        return;
    // Starts past the frame and the row header, at the left edge of the first data column.
    const int left = grid->x() + grid->frameWidth() + grid->verticalHeader()->width();
    const int nameWidth = grid->ColWidths(m_colName);
    // The memo column takes whatever width is left, with at least 100. Example: a 700-pixel
    // viewport with a 200-pixel name column gives 700 − 95 − 200 = 405.
    const int memoWidth = qMax(100, grid->viewport()->width() - kCodeWidth - nameWidth);
    grid->SetColWidths(m_colMemo, memoWidth);
    const int y = ui->edtValueCode->y(), h = ui->edtValueCode->height();
    // While the hint shows, the edit is only moved, so it keeps its hint width.
    if (!m_codePrompt)
        ui->edtValueCode->setGeometry(left, y, kCodeWidth, h);
    else
        ui->edtValueCode->move(left, y);
    ui->edtValueName->setGeometry(left + kCodeWidth, y, nameWidth, h);
    ui->edtValueMemo->setGeometry(left + kCodeWidth + nameWidth, y, memoWidth, h);
}

void TfmBaseDictionaryManage::showEvent(QShowEvent *event)
{
    TBaseForm::showEvent(event);
    // Widths of the grid and its header are final only once the form is shown.
    alignEdits();
}

void TfmBaseDictionaryManage::followCodePrompt()
{
    // The window's own focus, which it keeps while a menu, a message or another window is in
    // front: the prompt does not come and go meanwhile.
    const QWidget *focused = focusWidget();
    // A filled name or memo also keeps the hint away, because the hint would cover that text.
    const bool inRow = focused == ui->edtValueCode || focused == ui->edtValueName || focused == ui->edtValueMemo;
    if (inRow || !ui->edtValueName->text().isEmpty() || !ui->edtValueMemo->text().isEmpty())
        edtValueCodeEnter();
    else
        edtValueCodeExit();
}

void TfmBaseDictionaryManage::btnEditClick()
{
    // A second click cancels the edit: it drops the typed values and gives back the Delete button.
    if (m_editing) {
        clearEdits();
        endEditing();
        return;
    }
    const int row = ui->grdDicValues->Row();
    const TBaseSystemDictionary *item = itemOfRow(row);
    // A blank or header row starts no edit.
    if (!item)
        return;
    m_editRow = row;
    // The hint is taken off before the code is set, so the item's code shows in a narrow, visible
    // edit.
    edtValueCodeEnter();
    ui->edtValueCode->setText(item->Code());
    ui->edtValueName->setText(item->Name());
    ui->edtValueMemo->setText(item->Memo());
    ui->btnEdit->setText(QStringLiteral("取消"));
    // Delete stays disabled while editing, so the row being edited cannot be removed under it.
    ui->btnDelete->setEnabled(false);
    m_editing = true;
}

void TfmBaseDictionaryManage::grdDicValuesDblClick()
{
    btnEditClick();
}

void TfmBaseDictionaryManage::showSaveError(const std::exception &e)
{
    const auto *data = dynamic_cast<const EDataError *>(&e);
    // A duplicate is a refusal the operator can correct, so it is a warning that sends the focus
    // to the code. Every other failure goes to the general error report.
    if (data && data->category() == EDataError::Category::Duplicate) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), data->Message());
        ui->edtValueCode->setFocus();
        return;
    }
    ShowFormErrorUnder(windowTitle(), QStringLiteral("保存字典项时出现错误，请重试！"), e, TMessageSink::Kind::Error);
}

void TfmBaseDictionaryManage::btnSaveClick()
{
    if (!m_manager)
        return;
    const QString name = ui->edtValueName->text().trimmed();
    // A name is the only value required; the code and memo may be empty.
    if (name.isEmpty()) {
        Messages().Show(TMessageSink::Kind::Information, windowTitle(), QStringLiteral("请填写信息。"));
        ui->edtValueName->setFocus();
        return;
    }
    // The prompt is only a hint on the empty code edit, never a code.
    const QString code = m_codePrompt ? QString() : ui->edtValueCode->text().trimmed();
    const QString memo = ui->edtValueMemo->text().trimmed();

    if (m_editing) {
        TBaseSystemDictionary *item = itemOfRow(m_editRow);
        // When the edited row no longer shows a live item, the edit is dropped without a message.
        if (!item) {
            clearEdits();
            endEditing();
            return;
        }
        const QString oldCode = item->Code(), oldName = item->Name(), oldMemo = item->Memo();
        try {
            item->SetCode(code);
            item->SetName(name);
            item->SetMemo(memo);
            item->Update();
        } catch (const std::exception &e) {
            // The list keeps what is stored, so that a later save does not write the refused values.
            item->SetCode(oldCode);
            item->SetName(oldName);
            item->SetMemo(oldMemo);
            showSaveError(e);
            return;
        }
        // The row's index cell is read again to rewrite the row from the updated item.
        const int index = ui->grdDicValues->Cells(m_colIndex, m_editRow).toInt();
        writeRow(m_editRow, index);
        clearEdits();
        endEditing();
        return;
    }

    // A negative index is turned into an exception below, so it follows the same failure path as a
    // refused insert.
    const int index = m_manager->AddItem();
    try {
        if (index < 0)
            throw EDataError(EDataError::Category::Other, QString());
        TBaseSystemDictionary *item = m_manager->Items()[size_t(index)].get();
        item->SetCode(code);
        item->SetName(name);
        item->SetMemo(memo);
        item->Insert();
    } catch (const std::exception &e) {
        // An item that was never stored leaves the list again.
        if (index >= 0)
            m_manager->Items().erase(m_manager->Items().begin() + index);
        showSaveError(e);
        return;
    }
    // A row is written only when the grid gives a free one. The item is stored in either case, and
    // the next InitForm lists it.
    const int row = GetFreeGridRow(ui->grdDicValues, m_colIndex);
    if (row > 0)
        writeRow(row, index);
    clearEdits();
}

void TfmBaseDictionaryManage::btnDeleteClick()
{
    const int row = ui->grdDicValues->Row();
    TBaseSystemDictionary *item = itemOfRow(row);
    if (!item)
        return;
    if (!AskToDelete(windowTitle(), QStringLiteral("确认要删除当前字典项吗？"), true))
        return;
    try {
        // The delete flag is set only after the stored delete succeeds; after a failure the item
        // stays listed and can still be chosen.
        item->Delete();
    } catch (const std::exception &e) {
        ShowErrorUnder(windowTitle(), QStringLiteral("删除字典项时出现错误，请重试！"), e, TMessageSink::Kind::Error);
        return;
    }
    item->SetDeleteFlag(true);
    RemoveGridRow(ui->grdDicValues, m_colIndex, row, 1);
}

void TfmBaseDictionaryManage::btnCloseClick()
{
    close();
}

void TfmBaseDictionaryManage::ShowDictionaryManageForm(TBaseSystemDictionaryManager *manager, QWidget *owner)
{
    if (!manager)
        return;
    // The form lives on the stack and exec blocks until it closes; a null manager opens nothing.
    TfmBaseDictionaryManage form(owner);
    form.SetManager(manager);
    form.exec();
}
