#include "wMenuManager.h"
#include "ui_wMenuManager.h"

#include "uTMessages.h"
#include "uTMenu.h"
#include "uTSession.h"
#include "wTvxStringGrid.h"
#include "wUIServicesObject.h"

namespace {
const QString kKey = QStringLiteral("@cID");
} // namespace

TfmMenuManager::TfmMenuManager(QWidget *owner) : TListManagerForm(owner), ui(std::make_unique<Ui::TfmMenuManager>())
{
    ui->setupUi(this);
    SetListControls({ui->tlbTool, ui->GrdMenuManager, ui->pnlQuery, ui->btnQueryState, ui->btnQuery,
                     ui->chkOptimalGridCellWidth, ui->btnClose, nullptr, nullptr});
    connect(ui->btnNew, &QToolButton::clicked, this, Guarded(this, &TfmMenuManager::btnNewClick));
    connect(ui->btnModifie, &QToolButton::clicked, this, Guarded(this, &TfmMenuManager::btnModifieClick));
    connect(ui->GrdMenuManager, &QAbstractItemView::doubleClicked, this, Guarded(this, &TfmMenuManager::btnModifieClick));
    connect(ui->btnClearCode, &QToolButton::clicked, ui->edtMenuCode, &QLineEdit::clear);
    connect(ui->btnClearSpmc, &QToolButton::clicked, ui->edtSpmc, &QLineEdit::clear);
    FormCreate();
}

TfmMenuManager::~TfmMenuManager() = default;

TMenuManager *TfmMenuManager::MenuManager() const
{
    return dynamic_cast<TMenuManager *>(ListManager());
}

TvxContainerObject *TfmMenuManager::List() const
{
    TMenuManager *manager = MenuManager();
    return manager ? manager->List() : nullptr;
}

int TfmMenuManager::RightsModule() const
{
    return smMenu;
}

void TfmMenuManager::SetupGrid()
{
    const QStringList columns = {QStringLiteral("食谱编号=cMenuCode,90"), QStringLiteral("食谱名称=cSpmc,200"),
                                 QStringLiteral("操作人=cOperator,100"), QStringLiteral("操作时间=cOperatorDatetime,120"),
                                 QStringLiteral("ID=@cID,100")};
    Grid()->SetColCount(int(columns.size()) + 1);
    Grid()->SetColumnSpecs(columns);
}

void TfmMenuManager::ClearQuery()
{
    ui->edtMenuCode->clear();
    ui->edtSpmc->clear();
}

void TfmMenuManager::ApplyRights()
{
    TListManagerForm::ApplyRights();
    ui->btnNew->setEnabled(Rights::Has(smMenu, pvAdd));
    // Browsing is enough to open the editor, which then governs saving.
    ui->btnModifie->setEnabled(Rights::Has(smMenu, pvBrowse) || Rights::Has(smMenu, pvModify));
    ui->btnPrint->setEnabled(Rights::Has(smMenu, pvPrint));
}

std::optional<TListCondition> TfmMenuManager::QueryCondition()
{
    // Both parts always: empty boxes list every menu.
    return AndCondition(ContainsCondition(QStringLiteral("cMenuCode"), ui->edtMenuCode->text().trimmed()),
                        ContainsCondition(QStringLiteral("cSpmc"), ui->edtSpmc->text().trimmed()));
}

void TfmMenuManager::btnNewClick()
{
    if (ui->btnNew->isEnabled())
        openEditor(-1);
}

void TfmMenuManager::btnModifieClick()
{
    TMenuManager *manager = MenuManager();
    if (!manager || !ui->btnModifie->isEnabled())
        return;
    const int row = Grid()->Row();
    const QString key = row > 0 && row < Grid()->RowCount() - 1 ? Grid()->GetCellByKey(kKey, row).trimmed() : QString();
    if (key.isEmpty()) {
        Messages().Show(TMessageSink::Kind::Warning, AppTitle(), QStringLiteral("未选择食谱。请选择单据后重试！"));
        return;
    }
    // The editor reads the menu from the list's current row: the list is read again (another
    // workstation may have changed it) and put on the row's menu, whatever the grid's order.
    TClientDataSet *ds = manager->List()->DataSet();
    if (manager->List()->Open() != 0)
        return;
    if (!ds->Locate(QStringLiteral("cID"), key.toInt()))
        return;
    openEditor(row);
}

void TfmMenuManager::openEditor(int row)
{
    TUIServicesObject *service = LocalUIService();
    if (!service || !MenuManager())
        return;
    QPointer<TfmMenuManager> self(this);
    service->ShowMenuForm(MenuManager(), row, [self](TDataObjectRoot *record, int &rowIndex) {
        if (self)
            self->UpdateRow(record, rowIndex);
    });
}

void TfmMenuManager::UpdateRow(TDataObjectRoot *record, int &rowIndex)
{
    auto *menu = dynamic_cast<TMenu *>(record);
    TvxStringGrid *grid = Grid();
    const int row = grid->RowForSavedRecord(kKey, !menu, rowIndex);
    if (row <= 0 || !menu)
        return;
    grid->ColumnByKey(QStringLiteral("cMenuCode"))[row] = menu->cMenuCode();
    grid->ColumnByKey(QStringLiteral("cSpmc"))[row] = menu->cSpmc();
    grid->ColumnByKey(QStringLiteral("cOperator"))[row] = CurrentOperator(menu->Connection()).name;
    grid->ColumnByKey(QStringLiteral("cOperatorDatetime"))[row] =
        menu->cOperatorDatetime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    grid->ColumnByKey(kKey)[row] = QString::number(menu->ID());
}
