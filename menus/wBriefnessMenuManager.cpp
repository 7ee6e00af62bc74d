/*
 * Lists one-day menus of one kind inside the shared list-manager frame. The constructor passes the
 * toolbar, grid, query panel and buttons to SetListControls and calls FormCreate; from then on the
 * frame calls SetupGrid, BaseCondition, QueryCondition and ShowEditor. The base condition fixes
 * cEdit_type to Kind(), and the query narrows the list by code and name. Editors open through the
 * local window service with the list's manager and row. When an editor saves, UpdateRow rewrites
 * the code, name and total cost of the row that WriteSavedRow reports. The group-menu subclass
 * changes only the kind, the title and the editor it opens.
 */
#include "wBriefnessMenuManager.h"
#include "ui_wBriefnessMenuManager.h"

#include "uTBriefnessMenu.h"
#include "uTMessages.h"
#include "uTSession.h"
#include "wTvxStringGrid.h"
#include "wUIServicesObject.h"

TfmBriefnessMenuManager::TfmBriefnessMenuManager(QWidget *owner)
    : TListManagerForm(owner), ui(std::make_unique<Ui::TfmBriefnessMenuManager>())
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("%1管理").arg(QStringLiteral("一日食谱")));
    // The list is positional: the two nullptr entries leave those slots of the frame empty, and
    // the rest must keep this order.
    SetListControls({ui->tlbTool, ui->GrdBriefnessManager, ui->pnlQuery, ui->btnQueryState, ui->btnQuery,
                     ui->chkOptimalGridCellWidth, ui->btnClose, nullptr, nullptr, ui->btnNew, ui->btnModifie, ui->btnPrint});
    connect(ui->btnClearCode, &QToolButton::clicked, ui->edtBMCode, &QLineEdit::clear);
    connect(ui->btnClearSpmc, &QToolButton::clicked, ui->edtSpmc, &QLineEdit::clear);
    // FormCreate runs last, so the frame starts with the controls that setupUi and SetListControls
    // have already put in place.
    FormCreate();
}

TfmBriefnessMenuManager::~TfmBriefnessMenuManager() = default;

TBriefnessMenuManager *TfmBriefnessMenuManager::MenuManager() const
{
    // Null when the frame's list manager is not a one-day menu manager; List() then returns null
    // as well.
    return dynamic_cast<TBriefnessMenuManager *>(ListManager());
}

TvxContainerObject *TfmBriefnessMenuManager::List() const
{
    TBriefnessMenuManager *manager = MenuManager();
    return manager ? manager->List() : nullptr;
}

int TfmBriefnessMenuManager::RightsModule() const
{
    return smBriefnessMenu;
}

int TfmBriefnessMenuManager::Kind() const
{
    return bmkGeneral;
}

TListCondition TfmBriefnessMenuManager::BaseCondition() const
{
    // Kind() is virtual, so the group subclass gets its own cEdit_type through this same
    // condition.
    return EqualsCondition(QStringLiteral("cEdit_type"), Kind());
}

void TfmBriefnessMenuManager::SetupGrid()
{
    const QStringList columns = {QStringLiteral("编号=cBMCode,90"),      QStringLiteral("食谱名称=cSpmc,200"),
                                 QStringLiteral("全天总费用=$cQtzfy,100"), QStringLiteral("操作人=cOperator,100"),
                                 QStringLiteral("操作时间=cOperatorDatetime,120"), QStringLiteral("ID=@cBM_ID,100")};
    Grid()->SetColCount(int(columns.size()) + 1);
    // Each spec is caption=key,width; @cBM_ID is the column the header names as KeyColumn and
    // skips when fitting widths.
    Grid()->SetColumnSpecs(columns);
}

void TfmBriefnessMenuManager::ClearQuery()
{
    ui->edtBMCode->clear();
    ui->edtSpmc->clear();
}

std::optional<TListCondition> TfmBriefnessMenuManager::QueryCondition()
{
    // Both parts always: empty boxes list every menu of the kind.
    return AndCondition(ContainsCondition(QStringLiteral("cBMCode"), ui->edtBMCode->text().trimmed()),
                        ContainsCondition(QStringLiteral("cSpmc"), ui->edtSpmc->text().trimmed()));
}

QString TfmBriefnessMenuManager::NotChosenText() const
{
    return QStringLiteral("未选择食谱。请选择单据后重试！");
}

void TfmBriefnessMenuManager::ShowEditor(int row, TEditorCallback callback)
{
    if (TUIServicesObject *service = LocalUIService())
        service->ShowBriefnessMenuForm(MenuManager(), row, std::move(callback));
}

void TfmBriefnessMenuManager::UpdateRow(TDataObjectRoot *record, int &rowIndex)
{
    auto *menu = dynamic_cast<TBriefnessMenu *>(record);
    const int row = WriteSavedRow(menu, rowIndex);
    // A row of zero or below means there is nothing left to write, so the cells are not touched.
    if (row <= 0)
        return;
    TvxStringGrid *grid = Grid();
    // Only code, name and total cost are rewritten; the operator columns keep the text the row
    // already had.
    grid->ColumnByKey(QStringLiteral("cBMCode"))[row] = menu->cBMCode();
    grid->ColumnByKey(QStringLiteral("cSpmc"))[row] = menu->cSpmc();
    grid->ColumnByKey(QStringLiteral("$cQtzfy"))[row] = FloatToText(menu->cQtzfy());
}

// ---------------------------------------------------------------- TfmOrganizationMenuManager

TfmOrganizationMenuManager::TfmOrganizationMenuManager(QWidget *owner) : TfmBriefnessMenuManager(owner)
{
    // The base constructor has already run FormCreate; here only the title changes.
    setWindowTitle(QStringLiteral("团体膳食食谱管理"));
}

int TfmOrganizationMenuManager::Kind() const
{
    return bmkOrganization;
}

void TfmOrganizationMenuManager::ShowEditor(int row, TEditorCallback callback)
{
    if (TUIServicesObject *service = LocalUIService())
        service->ShowOrganizationMenuForm(MenuManager(), row, std::move(callback));
}
