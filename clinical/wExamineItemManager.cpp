/*
 * Shows the evaluation items in a grid and embeds the editor of the chosen item in a panel beside
 * it. Clicking a row, reaching it with the keys, the modify button and showing the form all lead
 * to btnModifieClick. That method reopens the list, positions it on the row's ID and asks the UI
 * service to embed the editor for that row. When the editor saves, it calls ItemSaved, which
 * writes the saved item back into the grid row.
 */
#include "wExamineItemManager.h"
#include "ui_wExamineItemManager.h"

#include "uTExamineItem.h"
#include "uTMessages.h"
#include "uTSession.h"
#include "wItemViewKeys.h"
#include "wUIServicesObject.h"

#include <QStyle>

namespace {
const QString kIsPercentShow = QStringLiteral("cIsPercentShow");
const QString kItemName = QStringLiteral("cItemName");
const QString kItemUnit = QStringLiteral("cItemUnit");
const QString kOperator = QStringLiteral("cOperator");
const QString kOperateDatetime = QStringLiteral("cOperate_Datetime");
const QString kID = QStringLiteral("@cID");
} // namespace

TfmExamineItemManager::TfmExamineItemManager(QWidget *owner)
    : TBaseForm(owner), ui(std::make_unique<Ui::TfmExamineItemManager>())
{
    ui->setupUi(this);
    ui->btnModifie->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    // Only the list side stretches when the window grows. The embedded editor keeps its width.
    ui->splitter->setStretchFactor(0, 1);
    ui->splitter->setStretchFactor(1, 0);
    ui->splitter->setSizes({560, 560});
    // Keeps the embedded editor sized to the panel it is placed in.
    TUIServicesObject::KeepChildFormsFitted(ui->plExamineItem);
    connect(ui->btnNew, &QToolButton::clicked, this, Guarded(this, &TfmExamineItemManager::btnNewClick));
    connect(ui->btnModifie, &QToolButton::clicked, this, Guarded(this, &TfmExamineItemManager::btnModifieClick));
    connect(ui->btnClose, &QToolButton::clicked, this, &QDialog::close);
    // A click on a row opens its item in the same way the modify button does.
    connect(ui->grdItems, &QAbstractItemView::clicked, this, Guarded(this, &TfmExamineItemManager::btnModifieClick));
    // An item reached with the keys opens beside the list, as a click opens it.
    ShowCurrentOnKeys(ui->grdItems, Guarded(this, [this](const QModelIndex &) { btnModifieClick(); }));
    FormCreate();
    InitForm();
}

TfmExamineItemManager::~TfmExamineItemManager() = default;

void TfmExamineItemManager::InitForm()
{
    TBaseForm::InitForm();
    TvxStringGrid *grid = ui->grdItems;
    grid->SetColCount(7);
    grid->SetColumnSpecs({QStringLiteral("%=%1,30").arg(kIsPercentShow), QStringLiteral("评价项目=%1,200").arg(kItemName),
                          QStringLiteral("单位=%1,90").arg(kItemUnit), QStringLiteral("操作人=%1,90").arg(kOperator),
                          QStringLiteral("操作日期=%1,120").arg(kOperateDatetime), QStringLiteral("ID=%1,100").arg(kID)});
    // Setting the columns shows nothing yet: the list is filled once a manager is set.
    ApplyRights();
}

void TfmExamineItemManager::ApplyRights()
{
    ui->btnNew->setEnabled(Rights::Has(smExamineItem, pvAdd));
    // Modify also opens an item just to look at it, so the browse right alone is enough to enable
    // it.
    ui->btnModifie->setEnabled(Rights::Has(smExamineItem, pvBrowse) || Rights::Has(smExamineItem, pvModify));
}

void TfmExamineItemManager::SetManager(TDataObjectRoot *manager)
{
    auto *items = dynamic_cast<TExamineItemManager *>(manager);
    // Giving the same manager again does not reopen the list. A manager that is not a
    // TExamineItemManager becomes a null manager, and Reload then does nothing.
    if (items == m_manager)
        return;
    m_manager = items;
    Reload();
}

bool TfmExamineItemManager::Reload()
{
    if (!m_manager)
        return false;
    TvxStringGrid *grid = ui->grdItems;
    if (m_manager->ExamineItems()->Open() != 0) {
        ShowListFailure(grid, QStringLiteral("查询评价项目"), m_manager->ExamineItems()->OpenError());
        return false;
    }
    // The grid is cleared only after a successful open. An empty list leaves it empty.
    grid->ClearCells();
    TClientDataSet *list = m_manager->ExamineItems()->DataSet();
    if (list->RecordCount() > 0)
        grid->LoadFromDataSet(list, false, false);
    return true;
}

void TfmExamineItemManager::showEvent(QShowEvent *event)
{
    TBaseForm::showEvent(event);
    // Showing the list opens the item on the grid's current row, if there is one.
    RunGuarded(this, [this] { btnModifieClick(); });
}

void TfmExamineItemManager::btnNewClick()
{
    openEditor(-1);
}

void TfmExamineItemManager::btnModifieClick()
{
    TvxStringGrid *grid = ui->grdItems;
    const int row = grid->Row();
    // Row 0 and the grid's last row hold no item. A disabled modify button means the operator
    // lacks the rights, so a click or a key press opens nothing either.
    if (!m_manager || row < 1 || row >= grid->RowCount() - 1 || !ui->btnModifie->isEnabled())
        return;
    const QString id = grid->GetCellByKey(kID, row).trimmed();
    if (id.isEmpty())
        return;
    // The editor reads the item from the list's current row: the list is read again so that it
    // shows what another workstation may have changed, then put on the item.
    if (m_manager->ExamineItems()->Open() != 0) {
        ShowListFailure(grid, QStringLiteral("查询评价项目"), m_manager->ExamineItems()->OpenError());
        return;
    }
    // The item may have been deleted elsewhere since the grid was filled. If its ID is no longer
    // in the list, no editor opens.
    if (!m_manager->ExamineItems()->DataSet()->Locate(QStringLiteral("cID"), id.toInt()))
        return;
    openEditor(row);
}

void TfmExamineItemManager::openEditor(int row)
{
    if (TUIServicesObject *service = LocalUIService()) {
        TEditorCallback saved = [this](TDataObjectRoot *item, int &rowIndex) { ItemSaved(item, rowIndex); };
        // The editor is embedded in the panel beside the list. It reports saves through the
        // callback, with row -1 for a new item.
        service->EmbedExamineItemForm(m_manager, this, saved, row, ui->plExamineItem);
    }
}

void TfmExamineItemManager::ItemSaved(TDataObjectRoot *record, int &rowIndex)
{
    TvxStringGrid *grid = ui->grdItems;
    auto *item = dynamic_cast<TExamineItem *>(record);
    // A null item stands for a deletion. Nothing is written when no row is left to write, because
    // it was removed or not found.
    if (grid->RowForSavedRecord(kID, !item, rowIndex) <= 0)
        return;
    grid->ColumnByKey(kIsPercentShow)[rowIndex] = item->cIsPercent() ? QStringLiteral("√") : QString();
    grid->ColumnByKey(kItemName)[rowIndex] = item->cItemName();
    grid->ColumnByKey(kItemUnit)[rowIndex] = item->cItemUnit();
    grid->ColumnByKey(kOperator)[rowIndex] = item->cOperator();
    grid->ColumnByKey(kOperateDatetime)[rowIndex] = item->cOperate_Datetime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    grid->ColumnByKey(kID)[rowIndex] = QString::number(item->ID());
}
