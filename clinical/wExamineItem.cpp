/*
 * Edits one evaluation item: its header fields and the list of judgement ranges shown in a grid.
 * Ranges are edited through an inline row editor, and the grid is only copied into the item's
 * details when the item is saved. Each grid row keeps its detail's position in the item in a
 * hidden index column, so a save that fails and is repeated updates the same detail instead of
 * adding it again. The shown header and grid are kept as one text after every fill, and unsaved
 * input is found by comparing against that text.
 */
#include "wExamineItem.h"
#include "ui_wExamineItem.h"

#include "uTExamineItem.h"
#include "uTMessages.h"
#include "uTSession.h"
#include "wExchange.h"
#include "wTvxSelectObject.h"
#include "wFormEntry.h"

#include <QApplication>
#include <QStyle>

namespace {

const QString kEntity = QStringLiteral("营养评价信息");
const QString kReferTo = QStringLiteral("cReferTo");
const QString kIsLevel = QStringLiteral("cIsLevel");
// Grid column keys. The prefixes on some keys are part of the key strings that the grid's column
// specs and lookups use.
const QString kMin = QStringLiteral("#cMin");
const QString kMax = QStringLiteral("#cMax");
const QString kResult = QStringLiteral("cResult");
const QString kID = QStringLiteral("@cID");
const QString kItemIndex = QStringLiteral("@ItemIndex");
const QString kTick = QStringLiteral("√");
//! The light grey of a read-only keyword.
const QColor kReadOnlyColour(0xEB, 0xEB, 0xEB);

// Joins a name and a time as "name yyyy-MM-dd HH:mm:ss". This is the creator and operator stamp
// shown in the read-only header fields.
QString stampText(const QString &name, const QDateTime &time)
{
    return name + QLatin1Char(' ') + time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

//! A grid number cell as a value; an unreadable cell reads as 0.
double cellValue(const QString &text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    return t.toDouble();
}

} // namespace

TfmExamineItem::TfmExamineItem(QWidget *owner, TDataObjectRoot *manager, TEditorCallback callback, int rowIndex)
    : TBaseForm(owner, manager, std::move(callback), rowIndex), ui(std::make_unique<Ui::TfmExamineItem>()),
      m_manager(dynamic_cast<TExamineItemManager *>(manager))
{
    // The controls must exist before the item is made and before the signals that refer to them
    // are connected.
    ui->setupUi(this);
    MarkEnterStep(ui->btnSaveAndClose);
    // Without a manager the form still has an item to edit, but it has no list to load from or
    // step through.
    m_item = m_manager ? m_manager->NewExamineItem() : std::make_unique<TExamineItem>();
    connect(ui->btnSaveAndClose, &QToolButton::clicked, this, Guarded(this, &TfmExamineItem::SaveWithMessage));
    connect(ui->btnDelete, &QToolButton::clicked, this, Guarded(this, &TfmExamineItem::btnDeleteClick));
    connect(ui->btnPre, &QToolButton::clicked, this, Guarded(this, &TfmExamineItem::btnPreClick));
    connect(ui->btnNext, &QToolButton::clicked, this, Guarded(this, &TfmExamineItem::btnNextClick));
    connect(ui->btnClose, &QToolButton::clicked, this, &QDialog::close);
    connect(ui->btnDetailSave, &QToolButton::clicked, this, Guarded(this, &TfmExamineItem::btnDetailSaveClick));
    connect(ui->btnDetailEdit, &QToolButton::clicked, this, Guarded(this, &TfmExamineItem::btnDetailEditClick));
    connect(ui->btnDetailDelete, &QToolButton::clicked, this, Guarded(this, &TfmExamineItem::btnDetailDeleteClick));
    // Only the operator's click fills in the unit: showing a stored item must not.
    connect(ui->cbIsPercent, &QCheckBox::clicked, this, Guarded(this, &TfmExamineItem::cbIsPercentClick));
    // The system-item marker picture. FillControls shows it only for an item whose system flag is
    // 1.
    ui->imgSystem->setPixmap(style()->standardIcon(QStyle::SP_FileDialogInfoView).pixmap(20, 20));
    FormCreate();
    InitForm();
}

TfmExamineItem::~TfmExamineItem() = default;

void TfmExamineItem::InitForm()
{
    TBaseForm::InitForm();
    // The unit is picked from the system dictionary's "Unit" entries.
    m_unitPicker = new TvxComboBox_SystemDictionary(ui->cmbUnit, QStringLiteral("Unit"), 1);
    TvxStringGrid *grid = ui->grdDetails;
    // Binding ties each range field to its grid column, so the inline editor can copy between the
    // fields and the current row.
    grid->BindControl(ui->edtMin, kMin, false);
    grid->BindControl(ui->edtMax, kMax, false);
    grid->BindControl(ui->edtResult, kResult, false);
    grid->BindControl(ui->edtReferTo, kReferTo, false);
    // The lower-bound column marks whether a row is used: FindBlankRow and detailRowCount both
    // look for an empty lower bound.
    m_rangeEditor = std::make_unique<TInlineRowEditor>(this, grid, kMin, ui->btnDetailSave, ui->btnDetailEdit, ui->btnDetailDelete);
    m_rangeEditor->Validate = [this] { return rangeIsValid(); };
    // The level flag is a check box rather than a bound field, so the editor copies it to and from
    // the grid through these two hooks.
    m_rangeEditor->WriteExtra = [this](int row) {
        ui->grdDetails->ColumnByKey(kIsLevel)[row] = ui->cbIsLevel->isChecked() ? kTick : QString();
    };
    m_rangeEditor->ReadExtra = [this](int row) {
        ui->cbIsLevel->setChecked(ui->grdDetails->GetCellByKey(kIsLevel, row).trimmed() == kTick);
    };
    m_rangeEditor->Removing = [this](int row) {
        // A range the item holds (stored, or read by a save that failed) is deleted at the next save.
        const QString index = ui->grdDetails->GetCellByKey(kItemIndex, row).trimmed();
        // A row without an index was added in the grid and never read into the item, so removing
        // it from the grid is enough.
        if (TExamineItem_Detail *d = index.isEmpty() ? nullptr : m_item->GetDetail(index.toInt())) {
            d->SetDeleteFlag(true);
            m_item->SetModified(true);
        }
    };
    m_rangeEditor->Clear = [this] {
        ui->edtReferTo->clear();
        ui->edtMin->clear();
        ui->edtMax->clear();
        ui->edtResult->clear();
        ui->cbIsLevel->setChecked(false);
    };
    // Eight columns, with seven specs given after them.
    grid->SetColCount(8);
    grid->SetColumnSpecs({QStringLiteral("参考=%1,90").arg(kReferTo), QStringLiteral("是参考值=%1,60").arg(kIsLevel),
                          QStringLiteral("下限=%1,90").arg(kMin), QStringLiteral("上限=%1,90").arg(kMax),
                          QStringLiteral("评价结果=%1,200").arg(kResult), QStringLiteral("ID=%1,100").arg(kID),
                          QStringLiteral("ItemIndex=%1,100").arg(kItemIndex)});
    // A negative row index means a new item. It is stamped as created and operated by the current
    // operator now. A stored item is read from the list's current record instead.
    if (RowIndex() < 0) {
        const TCurrentOperator op = CurrentOperator(m_manager ? m_manager->Connection() : nullptr);
        const QDateTime now = QDateTime::currentDateTime();
        m_item->SetCreator_ID(op.personKey);
        m_item->SetCreator(op.name);
        m_item->SetCreate_Datetime(now);
        m_item->SetOperator_ID(op.personKey);
        m_item->SetOperator(op.name);
        m_item->SetOperate_Datetime(now);
    } else if (m_manager) {
        m_item->LoadFromDataSet(m_manager->ExamineItems()->DataSet());
    }
    FillControls();
    // Runs after FillControls, so the Delete button follows the rights and not the system flag
    // that FillControls applied.
    ApplyRights();
}

void TfmExamineItem::FillControls()
{
    TBaseForm::FillControls();
    TvxStringGrid *grid = ui->grdDetails;
    // The grid and the inline editor are emptied first, so a refill after a save or a step shows
    // only this item's ranges.
    grid->ClearCells();
    m_rangeEditor->Reset();
    ui->cbIsPercent->setChecked(m_item->cIsPercent());
    ui->edtItemName->setText(m_item->cItemName());
    ui->mmoNote->setPlainText(m_item->cItemNote());
    m_unitPicker->SetText(m_item->cItemUnit());
    ui->edtCreator->setText(stampText(m_item->cCreator(), m_item->cCreate_Datetime()));
    ui->edtOperator->setText(stampText(m_item->cOperator(), m_item->cOperate_Datetime()));
    ui->edtKeyword->setText(m_item->cKeyword());
    // A system item (flag 1) has a fixed keyword: it is shown read-only on grey, and the palette
    // colour returns to the application default otherwise.
    const bool system = m_item->cIsSystem() == 1;
    ui->imgSystem->setVisible(system);
    ui->btnDelete->setEnabled(!system);
    ui->edtKeyword->setReadOnly(system);
    QPalette palette = ui->edtKeyword->palette();
    palette.setColor(QPalette::Base, system ? kReadOnlyColour : QApplication::palette(ui->edtKeyword).color(QPalette::Base));
    ui->edtKeyword->setPalette(palette);
    for (int i = 0; i < m_item->GetDetailCount(); ++i) {
        const TExamineItem_Detail *d = m_item->GetDetail(i);
        // Each detail takes the next row whose lower bound is empty. Its ID and its position i in
        // the item go into hidden columns that ReadControls and the Removing hook read back.
        const int row = grid->FindBlankRow(kMin);
        grid->ColumnByKey(kMin)[row] = ExamineItem::DecimalText(d->cMin());
        grid->ColumnByKey(kMax)[row] = ExamineItem::DecimalText(d->cMax());
        grid->ColumnByKey(kResult)[row] = d->cResult();
        grid->ColumnByKey(kReferTo)[row] = d->cReferTo();
        grid->ColumnByKey(kIsLevel)[row] = d->cIsLevel() ? kTick : QString();
        grid->ColumnByKey(kID)[row] = QString::number(d->ID());
        grid->ColumnByKey(kItemIndex)[row] = QString::number(i);
    }
    // Filling the controls is not a change: the modified flag and the shown-state baseline both
    // start here.
    m_item->SetModified(false);
    m_shown = shownState();
}

QString TfmExamineItem::shownState() const
{
    // The header fields and the percent tick, then every cell of the data rows. Row 0 and the
    // grid's last row are left out, and so is column 0.
    QStringList parts{ui->edtItemName->text(), m_unitPicker->Text(), ui->edtKeyword->text(), ui->mmoNote->toPlainText(),
                      ui->cbIsPercent->isChecked() ? kTick : QString()};
    for (int r = 1; r < ui->grdDetails->RowCount() - 1; ++r)
        for (int c = 1; c < ui->grdDetails->ColCount(); ++c)
            parts << ui->grdDetails->Cells(c, r);
    // Fields are joined by the ASCII unit separator, so that text moved from one field to its
    // neighbour still gives a different string.
    return parts.join(QChar(0x1f));
}

bool TfmExamineItem::HasUnsavedInput() const
{
    return shownState() != m_shown;
}

int TfmExamineItem::detailRowCount() const
{
    TvxStringGrid *grid = ui->grdDetails;
    int row = 1;
    // Stops at the first row with an empty lower bound or at the grid's last row. For example, if
    // rows 1 and 2 have lower bounds and row 3 does not, the count is 2.
    while (row < grid->RowCount() - 1 && !grid->GetCellByKey(kMin, row).trimmed().isEmpty())
        ++row;
    return row - 1;
}

void TfmExamineItem::ReadControls()
{
    TBaseForm::ReadControls();
    m_item->SetIsPercent(ui->cbIsPercent->isChecked());
    m_item->SetItemName(ui->edtItemName->text().trimmed());
    m_item->SetItemNote(ui->mmoNote->toPlainText());
    m_item->SetItemUnit(m_unitPicker->Text());
    m_item->SetKeyword(ui->edtKeyword->text().trimmed());
    const TCurrentOperator op = CurrentOperator(m_manager ? m_manager->Connection() : nullptr);
    bool rangesChanged = false;
    TvxStringGrid *grid = ui->grdDetails;
    const int rows = detailRowCount();
    for (int row = 1; row <= rows; ++row) {
        // A row read once already (a save that failed) has its range: it is updated, not added again.
        const QString index = grid->GetCellByKey(kItemIndex, row).trimmed();
        TExamineItem_Detail *d = index.isEmpty() ? nullptr : m_item->GetDetail(index.toInt());
        if (!d) {
            // The new detail's position is written into the row at once, so a repeated save after
            // a failure finds this detail again.
            const int at = m_item->AddDetail();
            d = m_item->GetDetail(at);
            d->SetCreator_ID(op.personKey);
            d->SetCreator(op.name);
            grid->ColumnByKey(kItemIndex)[row] = QString::number(at);
        }
        d->SetMin(cellValue(grid->GetCellByKey(kMin, row)));
        d->SetMax(cellValue(grid->GetCellByKey(kMax, row)));
        d->SetResult(grid->GetCellByKey(kResult, row).trimmed());
        d->SetIsLevel(grid->GetCellByKey(kIsLevel, row).trimmed() == kTick);
        d->SetReferTo(grid->GetCellByKey(kReferTo, row).trimmed());
        // Only a detail whose setters changed it gets the operator stamp and counts as a range
        // change.
        if (d->Modified()) {
            d->SetOperator_ID(op.personKey);
            d->SetOperator(op.name);
            rangesChanged = true;
        }
    }
    // A range deleted in the grid leaves no row behind, so deletions are found by their flag on
    // the details.
    for (int i = 0; i < m_item->GetDetailCount(); ++i)
        rangesChanged = rangesChanged || m_item->GetDetail(i)->DeleteFlag();
    // The operator is stamped only on a real change, so saving an unchanged item writes nothing.
    if (m_item->Modified() || rangesChanged) {
        m_item->SetOperator_ID(op.personKey);
        m_item->SetOperator(op.name);
        m_item->SetModified(true);
    }
}

int TfmExamineItem::SaveRecord(QString &message)
{
    TvxStringGrid *grid = ui->grdDetails;
    bool any = false;
    // Only data rows 1 to 4 are looked at. If none of them has a lower bound, the save is refused
    // with a warning.
    for (int row = 1; row <= 4 && row < grid->RowCount() - 1; ++row)
        any = any || !grid->GetCellByKey(kMin, row).trimmed().isEmpty();
    if (!any) {
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("无明细数据，不能保存！"));
        // The warning has already been shown, so the message is left empty and SaveWithMessage
        // shows nothing more.
        message.clear();
        return -1;
    }
    if (!MaySave(smExamineItem, m_item.get())) {
        message = QStringLiteral("您没有保存评价项目的权限。");
        return -1;
    }
    // SaveSteps is given both writers. It inserts a new item or updates a stored one.
    const int result = SaveSteps(
        message, kEntity, m_item.get(), [this] { m_item->Insert(); }, [this] { m_item->Update(); });
    if (result == 0) {
        // After a successful save the controls are refilled from the item. This drops the rows of
        // deleted ranges and renumbers the index column.
        FillControls();
        ApplyRights();
    }
    return result;
}

void TfmExamineItem::SaveWithMessage()
{
    QString message;
    const int result = SaveRecord(message);
    // A failure with an empty message has been reported already, as with the warning about an item
    // that has no ranges.
    if (result == 0 || !message.isEmpty())
        ShowResult(result, message);
}

void TfmExamineItem::btnDeleteClick()
{
    // DeleteSteps is given the delete right of the evaluation items module.
    DeleteSteps(kEntity, m_item.get(), [this] { m_item->Delete(); }, smExamineItem);
}

void TfmExamineItem::btnPreClick()
{
    stepTo(false);
}

void TfmExamineItem::btnNextClick()
{
    stepTo(true);
}

void TfmExamineItem::stepTo(bool forward)
{
    // StepRecord moves the list's record and then calls the lambda, which reloads the item from
    // the new record and shows it.
    StepRecord(m_manager ? m_manager->ExamineItems()->DataSet() : nullptr, forward, ui->btnPre, ui->btnNext,
               [this](TClientDataSet *ds) {
                   m_item->LoadFromDataSet(ds);
                   FillControls();
               });
}

bool TfmExamineItem::rangeIsValid()
{
    // Each check names the field at fault through Refuse, which gives false. The checks run in
    // order: lower bound, upper bound, their order, then the result.
    if (ui->edtMin->text().trimmed().isEmpty())
        return m_rangeEditor->Refuse(QStringLiteral("<测试值下限>不允许是空值！"), ui->edtMin);
    if (ui->edtMax->text().trimmed().isEmpty())
        return m_rangeEditor->Refuse(QStringLiteral("<测试值上限>不允许是空值！"), ui->edtMax);
    // Equal bounds are accepted: such a range simply never holds a value.
    if (ui->edtMax->AsFloat() < ui->edtMin->AsFloat())
        return m_rangeEditor->Refuse(QStringLiteral("<测试值下限>大于<测试值上限>，请检查输入是否正确！"), ui->edtMin);
    if (ui->edtResult->text().trimmed().isEmpty())
        return m_rangeEditor->Refuse(QStringLiteral("<评价结果>不允许是空值！！"), ui->edtResult);
    return true;
}

void TfmExamineItem::btnDetailSaveClick()
{
    m_rangeEditor->Save();
}

void TfmExamineItem::btnDetailEditClick()
{
    m_rangeEditor->ToggleEdit();
}

void TfmExamineItem::btnDetailDeleteClick()
{
    m_rangeEditor->Delete();
}

void TfmExamineItem::cbIsPercentClick()
{
    // A unit the operator has already chosen is kept: ticking percent only fills in "%" when the
    // unit is empty.
    if (m_unitPicker->Text().isEmpty())
        m_unitPicker->SetText(QStringLiteral("%"));
}

void TfmExamineItem::ApplyRights()
{
    ui->btnSaveAndClose->setEnabled(MaySave(smExamineItem, m_item.get()));
    // A system item keeps Delete enabled for an operator with the right: the item itself refuses.
    ui->btnDelete->setEnabled(Rights::Has(smExamineItem, pvDelete));
}
