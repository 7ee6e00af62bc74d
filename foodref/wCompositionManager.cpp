/*
 * Implements the list form shared by the composition tables. The constructor applies the spec to
 * the generated UI and hands the base its list controls. SetupGrid shapes the grid from the spec,
 * and QueryCondition turns the code and name edits into a list condition. The delete and import
 * buttons work through the pure virtual DeleteFood and Import, which each derived form supplies.
 */
#include "wCompositionManager.h"
#include "ui_wCompositionManager.h"

#include "uTMessages.h"

TfmCompositionManager::TfmCompositionManager(QWidget *owner, const TSpec &spec)
    : TListManagerForm(owner), ui(std::make_unique<Ui::TfmCompositionManager>()), m_spec(spec)
{
    // setupUi must run first, since every ui member used below is created here.
    ui->setupUi(this);
    setObjectName(m_spec.className);
    setWindowTitle(m_spec.caption);
    ui->GrdComposition->setObjectName(m_spec.gridName);
    ui->btnImport->setToolTip(m_spec.importHint);
    ui->btnDelete->setToolTip(m_spec.deleteHint);
    // The base list form drives querying, closing and grid sizing through these controls.
    SetListControls({ui->tlbTool, ui->GrdComposition, ui->pnlQuery, ui->btnQueryState, ui->btnQuery,
                     ui->chkOptimalGridCellWidth, ui->btnClose, ui->btnDelete, ui->btnImport});
    connect(ui->btnDelete, &QToolButton::clicked, this, Guarded(this, &TfmCompositionManager::btnDeleteClick));
    connect(ui->btnImport, &QToolButton::clicked, this, Guarded(this, &TfmCompositionManager::btnImportClick));
}

TfmCompositionManager::~TfmCompositionManager() = default;

void TfmCompositionManager::SetupGrid()
{
    TvxStringGrid *grid = Grid();
    grid->SetOptionExs(TGridOptionExs(goTitle3D) | goFixed3D | goDblClickOptimizeColWidth | goIndicator |
                       goDblClickTitleFixed | goClickTitleSort);
    grid->SetNumberFormat(m_spec.numberFormat);
    grid->SetTitleHeight(kTitleHeight);
    // One column more than the spec list: five specs make a six-column grid.
    grid->SetColCount(int(m_spec.columns.size()) + 1);
    grid->SetColumnSpecs(m_spec.columns);
}

void TfmCompositionManager::ClearQuery()
{
    ui->edtFoodCode->clear();
    ui->edtFD_name->clear();
}

// This never answers nullopt. With both edits empty, the default condition comes back. With only a
// name, the name test is joined by AndCondition to that still-default condition.
std::optional<TListCondition> TfmCompositionManager::QueryCondition()
{
    // The code as typed, the name without the blanks around it; each found anywhere in its column.
    TListCondition condition;
    const QString code = ui->edtFoodCode->text();
    if (!code.isEmpty())
        condition = ContainsCondition(QStringLiteral("cFoodCode"), code);
    const QString name = ui->edtFD_name->text().trimmed();
    if (!name.isEmpty())
        condition = AndCondition(condition, ContainsCondition(QStringLiteral("cFD_name"), name));
    return condition;
}

// Nothing is asked when no code is selected or Deletable refuses; the base refuses rows 0 and
// below. A failed delete shows its error, but the grid is reloaded either way.
void TfmCompositionManager::btnDeleteClick()
{
    const int row = Grid()->Row();
    const QString code = SelectedCell(QStringLiteral("cFoodCode"));
    if (code.isEmpty() || !Deletable(row) || !ConfirmDelete(m_spec.entity))
        return;
    try {
        DeleteFood(code, row);
    } catch (const std::exception &e) {
        ShowError(windowTitle(), QStringLiteral("删除") + m_spec.entity, e);
    }
    // Every row of the food goes from the grid too, and a later sort by a title cannot bring
    // it back: the grid shows the table again.
    ReloadKeepingPlace();
}

// An empty file name ends the click with nothing done. The message appears only for a positive
// count, for example importDone followed by "1200" and "行信息。".
void TfmCompositionManager::btnImportClick()
{
    const QString file = AskImportFile(m_spec.entity);
    if (file.isEmpty())
        return;
    const int rows = RunImport(m_spec.entity, [this, &file](const TProgressCallback &progress) { return Import(file, progress); });
    if (rows > 0)
        Messages().Show(TMessageSink::Kind::Information, QStringLiteral("提示"),
                        m_spec.importDone + QString::number(rows) + QStringLiteral("行信息。"));
}
