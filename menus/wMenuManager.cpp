/*
 * Implements the nutrition-menu list form on top of TListManagerForm. The constructor hands the
 * shared list controls to the base form and ends with FormCreate. The overrides then give the base
 * what it asks for: the menu list behind the manager, the rights module, the grid columns, the
 * query condition, the editor to open and how a saved menu's row is filled. The editor is opened
 * through the local UI service with this form's menu manager and the row, and the callback it gets
 * leads back into UpdateRow.
 */
#include "wMenuManager.h"
#include "ui_wMenuManager.h"

#include "uTMessages.h"
#include "uTMenu.h"
#include "uTSession.h"
#include "wTvxStringGrid.h"
#include "wUIServicesObject.h"

TfmMenuManager::TfmMenuManager(QWidget *owner) : TListManagerForm(owner), ui(std::make_unique<Ui::TfmMenuManager>())
{
    ui->setupUi(this);
    // The base form takes the controls by position; the two nullptr entries leave those places
    // without a control.
    SetListControls({ui->tlbTool, ui->GrdMenuManager, ui->pnlQuery, ui->btnQueryState, ui->btnQuery,
                     ui->chkOptimalGridCellWidth, ui->btnClose, nullptr, nullptr, ui->btnNew, ui->btnModifie, ui->btnPrint});
    connect(ui->btnClearCode, &QToolButton::clicked, ui->edtMenuCode, &QLineEdit::clear);
    connect(ui->btnClearSpmc, &QToolButton::clicked, ui->edtSpmc, &QLineEdit::clear);
    FormCreate();
}

TfmMenuManager::~TfmMenuManager() = default;

TMenuManager *TfmMenuManager::MenuManager() const
{
    // Null when the base form's manager is not a TMenuManager, and List() then returns null as
    // well.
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
    // The grid gets one column more than there are specs, six for these five.
    Grid()->SetColCount(int(columns.size()) + 1);
    Grid()->SetColumnSpecs(columns);
}

void TfmMenuManager::ClearQuery()
{
    ui->edtMenuCode->clear();
    ui->edtSpmc->clear();
}

std::optional<TListCondition> TfmMenuManager::QueryCondition()
{
    // Both parts always: empty boxes list every menu.
    return AndCondition(ContainsCondition(QStringLiteral("cMenuCode"), ui->edtMenuCode->text().trimmed()),
                        ContainsCondition(QStringLiteral("cSpmc"), ui->edtSpmc->text().trimmed()));
}

QString TfmMenuManager::NotChosenText() const
{
    return QStringLiteral("未选择食谱。请选择单据后重试！");
}

void TfmMenuManager::ShowEditor(int row, TEditorCallback callback)
{
    if (TUIServicesObject *service = LocalUIService())
        service->ShowMenuForm(MenuManager(), row, std::move(callback));
}

void TfmMenuManager::UpdateRow(TDataObjectRoot *record, int &rowIndex)
{
    auto *menu = dynamic_cast<TMenu *>(record);
    // WriteSavedRow picks the row. Only a positive row gets the code and name cells, so menu is
    // read only past this check.
    const int row = WriteSavedRow(menu, rowIndex);
    if (row <= 0)
        return;
    TvxStringGrid *grid = Grid();
    grid->ColumnByKey(QStringLiteral("cMenuCode"))[row] = menu->cMenuCode();
    grid->ColumnByKey(QStringLiteral("cSpmc"))[row] = menu->cSpmc();
}
