#include "wBriefnessMenuManager.h"
#include "ui_wBriefnessMenuManager.h"

#include "uTBriefnessMenu.h"
#include "uTMessages.h"
#include "uTSession.h"
#include "wTvxStringGrid.h"
#include "wUIServicesObject.h"

namespace {
const QString kKey = QStringLiteral("@cBM_ID");
} // namespace

TfmBriefnessMenuManager::TfmBriefnessMenuManager(QWidget *owner)
    : TListManagerForm(owner), ui(std::make_unique<Ui::TfmBriefnessMenuManager>())
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("%1管理").arg(QStringLiteral("一日食谱")));
    SetListControls({ui->tlbTool, ui->GrdBriefnessManager, ui->pnlQuery, ui->btnQueryState, ui->btnQuery,
                     ui->chkOptimalGridCellWidth, ui->btnClose, nullptr, nullptr});
    connect(ui->btnNew, &QToolButton::clicked, this, Guarded(this, &TfmBriefnessMenuManager::btnNewClick));
    connect(ui->btnModifie, &QToolButton::clicked, this, Guarded(this, &TfmBriefnessMenuManager::btnModifieClick));
    connect(ui->GrdBriefnessManager, &QAbstractItemView::doubleClicked, this, Guarded(this, &TfmBriefnessMenuManager::btnModifieClick));
    connect(ui->btnClearCode, &QToolButton::clicked, ui->edtBMCode, &QLineEdit::clear);
    connect(ui->btnClearSpmc, &QToolButton::clicked, ui->edtSpmc, &QLineEdit::clear);
    FormCreate();
}

TfmBriefnessMenuManager::~TfmBriefnessMenuManager() = default;

TBriefnessMenuManager *TfmBriefnessMenuManager::MenuManager() const
{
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
    return EqualsCondition(QStringLiteral("cEdit_type"), Kind());
}

void TfmBriefnessMenuManager::SetupGrid()
{
    const QStringList columns = {QStringLiteral("编号=cBMCode,90"),      QStringLiteral("食谱名称=cSpmc,200"),
                                 QStringLiteral("全天总费用=$cQtzfy,100"), QStringLiteral("操作人=cOperator,100"),
                                 QStringLiteral("操作时间=cOperatorDatetime,120"), QStringLiteral("ID=@cBM_ID,100")};
    Grid()->SetColCount(int(columns.size()) + 1);
    Grid()->SetColumnSpecs(columns);
}

void TfmBriefnessMenuManager::ClearQuery()
{
    ui->edtBMCode->clear();
    ui->edtSpmc->clear();
}

void TfmBriefnessMenuManager::ApplyRights()
{
    TListManagerForm::ApplyRights();
    ui->btnNew->setEnabled(Rights::Has(smBriefnessMenu, pvAdd));
    ui->btnModifie->setEnabled(Rights::Has(smBriefnessMenu, pvBrowse) || Rights::Has(smBriefnessMenu, pvModify));
    ui->btnPrint->setEnabled(Rights::Has(smBriefnessMenu, pvPrint));
}

std::optional<TListCondition> TfmBriefnessMenuManager::QueryCondition()
{
    // Both parts always: empty boxes list every menu of the kind.
    return AndCondition(ContainsCondition(QStringLiteral("cBMCode"), ui->edtBMCode->text().trimmed()),
                        ContainsCondition(QStringLiteral("cSpmc"), ui->edtSpmc->text().trimmed()));
}

void TfmBriefnessMenuManager::btnNewClick()
{
    if (ui->btnNew->isEnabled())
        openEditor(-1);
}

void TfmBriefnessMenuManager::btnModifieClick()
{
    TBriefnessMenuManager *manager = MenuManager();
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
    if (!ds->Locate(QStringLiteral("cBM_ID"), key.toInt()))
        return;
    openEditor(row);
}

void TfmBriefnessMenuManager::openEditor(int row)
{
    if (!MenuManager())
        return;
    QPointer<TfmBriefnessMenuManager> self(this);
    ShowEditor(row, [self](TDataObjectRoot *record, int &rowIndex) {
        if (self)
            self->UpdateRow(record, rowIndex);
    });
}

void TfmBriefnessMenuManager::ShowEditor(int row, TEditorCallback callback)
{
    if (TUIServicesObject *service = LocalUIService())
        service->ShowBriefnessMenuForm(MenuManager(), row, std::move(callback));
}

void TfmBriefnessMenuManager::UpdateRow(TDataObjectRoot *record, int &rowIndex)
{
    auto *menu = dynamic_cast<TBriefnessMenu *>(record);
    TvxStringGrid *grid = Grid();
    const int row = grid->RowForSavedRecord(kKey, !menu, rowIndex);
    if (row <= 0 || !menu)
        return;
    grid->ColumnByKey(QStringLiteral("cBMCode"))[row] = menu->cBMCode();
    grid->ColumnByKey(QStringLiteral("cSpmc"))[row] = menu->cSpmc();
    grid->ColumnByKey(QStringLiteral("$cQtzfy"))[row] = FloatToText(menu->cQtzfy());
    grid->ColumnByKey(QStringLiteral("cOperator"))[row] = CurrentOperator(menu->Connection()).name;
    grid->ColumnByKey(QStringLiteral("cOperatorDatetime"))[row] =
        menu->cOperatorDatetime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    grid->ColumnByKey(kKey)[row] = QString::number(menu->ID());
}

// ---------------------------------------------------------------- TfmOrganizationMenuManager

TfmOrganizationMenuManager::TfmOrganizationMenuManager(QWidget *owner) : TfmBriefnessMenuManager(owner)
{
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
