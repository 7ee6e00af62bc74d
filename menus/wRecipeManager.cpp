/*
 * Lists standard recipes in a grid run by TListManagerForm. The constructor hands the base class
 * its controls, and the overrides supply the column specs, the query condition, the rights module
 * and the key column. The editor opens through the local UI service. When the editor saves,
 * UpdateRow writes the recipe's shown fields into the row that WriteSavedRow picked.
 */
#include "wRecipeManager.h"
#include "ui_wRecipeManager.h"

#include "uTMessages.h"
#include "uTRecipe.h"
#include "uTSession.h"
#include "wTvxStringGrid.h"
#include "wUIServicesObject.h"

TfmRecipeManager::TfmRecipeManager(QWidget *owner) : TListManagerForm(owner), ui(std::make_unique<Ui::TfmRecipeManager>())
{
    ui->setupUi(this);
    // The two nullptr entries leave two of the base class's places without a control on this form.
    SetListControls({ui->tlbTool, ui->GrdRecipeManager, ui->pnlQuery, ui->btnQueryState, ui->btnQuery,
                     ui->chkOptimalGridCellWidth, ui->btnClose, nullptr, nullptr, ui->btnNew, ui->btnModifie, ui->btnPrint});
    connect(ui->btnClearCode, &QToolButton::clicked, ui->edtRCode, &QLineEdit::clear);
    connect(ui->btnClearSpmc, &QToolButton::clicked, ui->edtSpmc, &QLineEdit::clear);
    FormCreate();
}

TfmRecipeManager::~TfmRecipeManager() = default;

TRecipeManager *TfmRecipeManager::RecipeManager() const
{
    // Null when the base class's manager is not a TRecipeManager; List then returns null too.
    return dynamic_cast<TRecipeManager *>(ListManager());
}

TvxContainerObject *TfmRecipeManager::List() const
{
    TRecipeManager *manager = RecipeManager();
    return manager ? manager->List() : nullptr;
}

int TfmRecipeManager::RightsModule() const
{
    return smRecipe;
}

void TfmRecipeManager::SetupGrid()
{
    const QStringList columns = {QStringLiteral("编号=cRCode,90"),    QStringLiteral("名称=cSpmc,200"),
                                 QStringLiteral("加工份数=#cJgfs,60"), QStringLiteral("总费用=$cZfy,100"),
                                 QStringLiteral("编制人=cName,100"),  QStringLiteral("操作人=cOperator,100"),
                                 QStringLiteral("操作时间=cOperatorDatetime,120"), QStringLiteral("ID=@cRID,100")};
    // Eight specs give nine columns, one more than the specs name.
    Grid()->SetColCount(int(columns.size()) + 1);
    Grid()->SetColumnSpecs(columns);
}

void TfmRecipeManager::ClearQuery()
{
    ui->edtRCode->clear();
    ui->edtSpmc->clear();
}

std::optional<TListCondition> TfmRecipeManager::QueryCondition()
{
    // Both parts always: empty boxes list every recipe.
    return AndCondition(ContainsCondition(QStringLiteral("cRCode"), ui->edtRCode->text().trimmed()),
                        ContainsCondition(QStringLiteral("cSpmc"), ui->edtSpmc->text().trimmed()));
}

QString TfmRecipeManager::NotChosenText() const
{
    return QStringLiteral("未选择食谱。请选择单据后重试！");
}

void TfmRecipeManager::ShowEditor(int row, TEditorCallback callback)
{
    // Without a local UI service nothing opens and the callback is never called.
    if (TUIServicesObject *service = LocalUIService())
        service->ShowRecipeForm(RecipeManager(), row, std::move(callback));
}

void TfmRecipeManager::UpdateRow(TDataObjectRoot *record, int &rowIndex)
{
    auto *recipe = dynamic_cast<TRecipe *>(record);
    // A result of 0 or less means there is no row to fill, so no cell is touched.
    const int row = WriteSavedRow(recipe, rowIndex);
    if (row <= 0)
        return;
    TvxStringGrid *grid = Grid();
    // Cells are found by the keys of SetupGrid's specs, prefix included, such as "#cJgfs"; the
    // operator, time and ID cells are not written here.
    grid->ColumnByKey(QStringLiteral("cRCode"))[row] = recipe->cRCode();
    grid->ColumnByKey(QStringLiteral("cSpmc"))[row] = recipe->cSpmc();
    grid->ColumnByKey(QStringLiteral("#cJgfs"))[row] = FloatToText(recipe->cJgfs());
    grid->ColumnByKey(QStringLiteral("$cZfy"))[row] = FloatToText(recipe->cZfy());
    grid->ColumnByKey(QStringLiteral("cName"))[row] = recipe->cName();
}
