#include "wRecipeManager.h"
#include "ui_wRecipeManager.h"

#include "uTMessages.h"
#include "uTRecipe.h"
#include "uTSession.h"
#include "wTvxStringGrid.h"
#include "wUIServicesObject.h"

namespace {
const QString kKey = QStringLiteral("@cRID");
} // namespace

TfmRecipeManager::TfmRecipeManager(QWidget *owner) : TListManagerForm(owner), ui(std::make_unique<Ui::TfmRecipeManager>())
{
    ui->setupUi(this);
    SetListControls({ui->tlbTool, ui->GrdRecipeManager, ui->pnlQuery, ui->btnQueryState, ui->btnQuery,
                     ui->chkOptimalGridCellWidth, ui->btnClose, nullptr, nullptr});
    connect(ui->btnNew, &QToolButton::clicked, this, Guarded(this, &TfmRecipeManager::btnNewClick));
    connect(ui->btnModifie, &QToolButton::clicked, this, Guarded(this, &TfmRecipeManager::btnModifieClick));
    connect(ui->GrdRecipeManager, &QAbstractItemView::doubleClicked, this, Guarded(this, &TfmRecipeManager::btnModifieClick));
    connect(ui->btnClearCode, &QToolButton::clicked, ui->edtRCode, &QLineEdit::clear);
    connect(ui->btnClearSpmc, &QToolButton::clicked, ui->edtSpmc, &QLineEdit::clear);
    FormCreate();
}

TfmRecipeManager::~TfmRecipeManager() = default;

TRecipeManager *TfmRecipeManager::RecipeManager() const
{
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
    Grid()->SetColCount(int(columns.size()) + 1);
    Grid()->SetColumnSpecs(columns);
}

void TfmRecipeManager::ClearQuery()
{
    ui->edtRCode->clear();
    ui->edtSpmc->clear();
}

void TfmRecipeManager::ApplyRights()
{
    TListManagerForm::ApplyRights();
    ui->btnNew->setEnabled(Rights::Has(smRecipe, pvAdd));
    ui->btnModifie->setEnabled(Rights::Has(smRecipe, pvModify));
    ui->btnPrint->setEnabled(Rights::Has(smRecipe, pvPrint));
}

std::optional<TListCondition> TfmRecipeManager::QueryCondition()
{
    // Both parts always: empty boxes list every recipe.
    return AndCondition(ContainsCondition(QStringLiteral("cRCode"), ui->edtRCode->text().trimmed()),
                        ContainsCondition(QStringLiteral("cSpmc"), ui->edtSpmc->text().trimmed()));
}

void TfmRecipeManager::btnNewClick()
{
    if (ui->btnNew->isEnabled())
        openEditor(-1);
}

void TfmRecipeManager::btnModifieClick()
{
    TRecipeManager *manager = RecipeManager();
    if (!manager || !ui->btnModifie->isEnabled())
        return;
    const int row = Grid()->Row();
    const QString key = row > 0 && row < Grid()->RowCount() - 1 ? Grid()->GetCellByKey(kKey, row).trimmed() : QString();
    if (key.isEmpty()) {
        Messages().Show(TMessageSink::Kind::Warning, AppTitle(), QStringLiteral("未选择食谱。请选择单据后重试！"));
        return;
    }
    // The editor reads the recipe from the list's current row: the list is read again (another
    // workstation may have changed it) and put on the row's recipe, whatever the grid's order.
    TClientDataSet *ds = manager->List()->DataSet();
    if (manager->List()->Open() != 0)
        return;
    if (!ds->Locate(QStringLiteral("cRID"), key.toInt()))
        return;
    openEditor(row);
}

void TfmRecipeManager::openEditor(int row)
{
    TUIServicesObject *service = LocalUIService();
    if (!service || !RecipeManager())
        return;
    QPointer<TfmRecipeManager> self(this);
    service->ShowRecipeForm(RecipeManager(), row, [self](TDataObjectRoot *record, int &rowIndex) {
        if (self)
            self->UpdateRow(record, rowIndex);
    });
}

void TfmRecipeManager::UpdateRow(TDataObjectRoot *record, int &rowIndex)
{
    auto *recipe = dynamic_cast<TRecipe *>(record);
    TvxStringGrid *grid = Grid();
    const int row = grid->RowForSavedRecord(kKey, !recipe, rowIndex);
    if (row <= 0 || !recipe)
        return;
    grid->ColumnByKey(QStringLiteral("cRCode"))[row] = recipe->cRCode();
    grid->ColumnByKey(QStringLiteral("cSpmc"))[row] = recipe->cSpmc();
    grid->ColumnByKey(QStringLiteral("#cJgfs"))[row] = FloatToText(recipe->cJgfs());
    grid->ColumnByKey(QStringLiteral("$cZfy"))[row] = FloatToText(recipe->cZfy());
    grid->ColumnByKey(QStringLiteral("cName"))[row] = recipe->cName();
    grid->ColumnByKey(QStringLiteral("cOperator"))[row] = CurrentOperator(recipe->Connection()).name;
    grid->ColumnByKey(QStringLiteral("cOperatorDatetime"))[row] =
        recipe->cOperatorDatetime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    grid->ColumnByKey(kKey)[row] = QString::number(recipe->ID());
}
