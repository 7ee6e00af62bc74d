/*
 * Edits a nutrition menu made of standard recipes by meal and number of portions. It keeps a
 * nutrient analysis that follows the lines as they are written, replaced or removed. The
 * constructor takes the menu from the manager (or makes a standalone one) and a working recipe,
 * wires the buttons, and runs FormCreate and InitForm. InitForm binds the entry controls to grid
 * columns and gives the line work to a TInlineRowEditor, whose hooks add to and subtract from the
 * analysis. Each recipe's nutrient totals are read once per key and cached in m_recipes until
 * FillControls clears them. Saving recomputes the analysis from the grid, and ReadControls writes
 * its totals and shares into the menu.
 */
#include "wMenu.h"
#include "ui_wMenu.h"

#include "uTDRIs.h"
#include "uTDateText.h"
#include "uTMenu.h"
#include "uTMessages.h"
#include "uTRecipe.h"
#include "uTSession.h"
#include "wExchange.h"
#include "wNutritionalAssessmentWizard.h"
#include "wTvxSelectObject.h"
#include "wFormEntry.h"

namespace {

const QString kEntity = QStringLiteral("营养食谱");
const QString kReportKey = QStringLiteral("Menu");
const QString kMealSql = QStringLiteral("select cID,cCode,cName from BaseSystemDictionary where cType='Cb' order by cCode ");

const QString kCb = QStringLiteral("cCb");
const QString kRecipeCode = QStringLiteral("cRecipeCode");
const QString kRecipeName = QStringLiteral("cRecipeName");
const QString kMffs = QStringLiteral("#cMffs");
const QString kMfzl = QStringLiteral("#cMfzl");
// The recipe key of the line; cellKey reads an empty cell as -1.
const QString kRecipeID = QStringLiteral("@cRecipeID");
const QString kID = QStringLiteral("@cMI_ID");
// The line's index in the menu's item list, which ties a grid row back to its TMenuItems.
const QString kItemIndex = QStringLiteral("@ItemIndex");

//! The stored shares among the menu's totals: the editor shows them as stored until a line
//! changes the sums.
bool isShare(const QString &column)
{
    return column == QLatin1String("cPCp") || column == QLatin1String("cPCf") || column == QLatin1String("cPCc")
           || column.endsWith(QLatin1String("_encal"));
}

// Maps a share column to the matching energy share: protein, fat, carbohydrate, or the meal whose
// share column it is. Any other column gives nullopt, which ReadControls stores as 0.
std::optional<double> shareOf(const TNutrientAnalysis &a, const QString &column)
{
    if (column == QLatin1String("cPCp"))
        return a.ProteinEnergyShare();
    if (column == QLatin1String("cPCf"))
        return a.FatEnergyShare();
    if (column == QLatin1String("cPCc"))
        return a.CarbohydrateEnergyShare();
    for (TMeal meal : {TMeal::Breakfast, TMeal::Lunch, TMeal::Dinner, TMeal::Snack})
        if (TNutrientAnalysis::MealShareColumn(meal) == column)
            return a.MealEnergyShare(meal);
    return std::nullopt;
}

// Empty or non-numeric text gives -1; callers treat that as "no line", and the row loops stop at
// the first such row.
int cellKey(const TvxStringGrid *grid, const QString &key, int row)
{
    bool ok = false;
    const int value = grid->GetCellByKey(key, row).trimmed().toInt(&ok);
    return ok ? value : -1;
}

} // namespace

TfmMenu::TfmMenu(QWidget *owner, TDataObjectRoot *manager, TEditorCallback callback, int rowIndex)
    : TBaseForm(owner, manager, std::move(callback), rowIndex), ui(std::make_unique<Ui::TfmMenu>()),
      m_manager(dynamic_cast<TMenuManager *>(manager))
{
    ui->setupUi(this);
    MarkEnterStep(ui->btnSaveAndClose);
    ui->pnlAnalysis->SetPartVisible(TNutrientAnalysisPanel::TPart::ProteinSource, false);
    // Without a menu manager a standalone TMenu is used, and a new menu then gets no code at
    // insert.
    m_menu = m_manager ? m_manager->NewMenu() : std::make_unique<TMenu>();
    // The working recipe shares the menu's connection and holds the recipe shown in the entry; its
    // cMfzl gives the weight of one portion.
    m_recipe = NewConnectedObject<TRecipe>(m_menu->Connection());
    m_recipe->Clear();
    connect(ui->btnSaveAndClose, &QToolButton::clicked, this, Guarded(this, &TfmMenu::btnSaveAndCloseClick));
    connect(ui->btnClone, &QToolButton::clicked, this, Guarded(this, &TfmMenu::btnCloneClick));
    connect(ui->btnPrint, &QToolButton::clicked, this, Guarded(this, &TfmMenu::btnPrintClick));
    connect(ui->btnDelete, &QToolButton::clicked, this, Guarded(this, &TfmMenu::btnDeleteClick));
    connect(ui->btnNA, &QToolButton::clicked, this, Guarded(this, &TfmMenu::btnNAClick));
    connect(ui->btnPre, &QToolButton::clicked, this, Guarded(this, &TfmMenu::btnPreClick));
    connect(ui->btnNext, &QToolButton::clicked, this, Guarded(this, &TfmMenu::btnNextClick));
    connect(ui->btnClose, &QToolButton::clicked, this, &QDialog::close);
    connect(ui->btnODProduct, &QToolButton::clicked, this, Guarded(this, &TfmMenu::btnODProductClick));
    connect(ui->btnDetailSave, &QPushButton::clicked, this, Guarded(this, &TfmMenu::btnDetailSaveClick));
    connect(ui->btnDetailEdit, &QPushButton::clicked, this, Guarded(this, &TfmMenu::btnDetailEditClick));
    connect(ui->btnDetailDelete, &QPushButton::clicked, this, Guarded(this, &TfmMenu::btnDetailDeleteClick));
    connect(ui->edtMffs, &TvxCurEdit::OnChange, this, Guarded(this, &TfmMenu::edtMffsChange));
    FormCreate();
    InitForm();
}

TfmMenu::~TfmMenu() = default;

void TfmMenu::InitForm()
{
    TBaseForm::InitForm();
    // The meal combo keys on cID and shows cName from the dictionary rows of type Cb, in code
    // order.
    m_meal = new TvxComboBox_Query(ui->cmbCb, kMealSql, QStringLiteral("cID"), QStringLiteral("cName"));
    m_meal->FillList();
    setupDetailGrid();
    TvxStringGrid *grid = ui->grdODetail;
    grid->BindControl(ui->edtRecipeCode, kRecipeCode, false);
    grid->BindControl(ui->edtRecipeName, kRecipeName, false);
    // The code box is bound a second time, with the flag set, to the key column @cRecipeID.
    grid->BindControl(ui->edtRecipeCode, kRecipeID, true);
    grid->BindControl(ui->edtMffs, kMffs, false);
    grid->BindControl(ui->edtMfzl, kMfzl, false);
    // The line editor keys its rows on @cRecipeID and drives the three detail buttons.
    m_lines = std::make_unique<TInlineRowEditor>(this, grid, kRecipeID, ui->btnDetailSave, ui->btnDetailEdit, ui->btnDetailDelete);
    m_lines->Validate = [this] { return validateEntry(); };
    m_lines->Replacing = [this](int row) {
        const TvxStringGrid *g = ui->grdODetail;
        // A line written back unchanged leaves the analysis as it is; otherwise the old line
        // goes out before the new one comes in.
        m_sameLine = g->GetCellByKey(kCb, row).trimmed() == m_meal->Text()
                     && cellKey(g, kRecipeID, row) == ControlTag(ui->edtRecipeCode)
                     && DetailCellValue(g, kMffs, row) == ui->edtMffs->AsFloat();
        if (!m_sameLine)
            SubtractRecipe(cellKey(g, kRecipeID, row), g->GetCellByKey(kCb, row).trimmed(), DetailCellValue(g, kMffs, row));
    };
    m_lines->WriteExtra = [this](int row) {
        // The meal is written from the combo helper's text, as the combo is not a bound control.
        ui->grdODetail->ColumnByKey(kCb)[row] = m_meal->Text();
        if (!m_sameLine)
            AddRecipe(ControlTag(ui->edtRecipeCode), m_meal->Text(), ui->edtMffs->AsFloat());
        // Reset so that a write with no Replacing before it (a new line) always adds its recipe.
        m_sameLine = false;
    };
    m_lines->ReadExtra = [this](int row) {
        m_meal->SetText(ui->grdODetail->GetCellByKey(kCb, row).trimmed());
        // Loading the line's recipe lets a change of portions recompute the weight with that
        // recipe's portion weight.
        loadWorkingRecipe(cellKey(ui->grdODetail, kRecipeID, row));
    };
    m_lines->Removing = [this](int row) {
        const TvxStringGrid *g = ui->grdODetail;
        // Flagged through its index in the menu's lines: a line saved while the editor is open
        // must still go at the next save.
        FlagDetailLine(*m_menu, g, kItemIndex, row);
        SubtractRecipe(cellKey(g, kRecipeID, row), g->GetCellByKey(kCb, row).trimmed(), DetailCellValue(g, kMffs, row));
    };
    m_lines->Clear = [this] { clearEntry(); };
    // A new menu gets defaults; otherwise the manager's current list row is loaded, and without a
    // manager nothing is loaded.
    if (RowIndex() < 0)
        setNewMenuDefaults();
    else if (m_manager)
        m_menu->LoadFromDataSet(m_manager->List()->DataSet());
    FillControls();
    ApplyRights();
}

void TfmMenu::setupDetailGrid()
{
    const QStringList columns = {QStringLiteral("餐别=cCb,80"),        QStringLiteral("编码=cRecipeCode,60"),
                                 QStringLiteral("食品=cRecipeName,150"), QStringLiteral("份数(份)=#cMffs,100"),
                                 QStringLiteral("份量(g)=#cMfzl,100"),   QStringLiteral("标准食谱ID=@cRecipeID,90"),
                                 QStringLiteral("ID=@cMI_ID,100"),      QStringLiteral("ItemIndex=@ItemIndex,100")};
    ui->grdODetail->SetColCount(int(columns.size()) + 1);
    ui->grdODetail->SetColumnSpecs(columns);
}

void TfmMenu::setNewMenuDefaults()
{
    const TCurrentOperator op = CurrentOperator(m_menu->Connection());
    const QDateTime now = NowToSecond();
    m_menu->SetMenuCode(QString());
    m_menu->SetCreatorID(op.personKey);
    m_menu->SetOperatorID(op.personKey);
    m_menu->SetCreatorName(op.name);
    m_menu->SetOperatorName(op.name);
    m_menu->SetCreatDatetime(now);
    m_menu->SetOperatorDatetime(now);
}

const TNutrientValues &TfmMenu::recipeValues(int key)
{
    // On a cache hit the stored values come back without a query.
    auto it = m_recipes.find(key);
    if (it != m_recipes.end())
        return *it;
    TNutrientValues values;
    TRecipe recipe;
    recipe.SetConnection(m_menu->Connection());
    recipe.Connect();
    recipe.SetID(key);
    std::unique_ptr<TClientDataSet> ds = recipe.OpenNutrientTotals();
    // A failed open throws, and nothing is cached for that key.
    if (!ds)
        throw EDataError(EDataError::Category::Other, QStringLiteral("取得标准食谱的营养分析数据出错"));
    // A recipe without lines (no sums) or one that is gone (no row) adds nothing.
    if (!ds->Eof()) {
        // Only the value columns the totals query returns are set; the others keep
        // TNutrientValues' defaults.
        for (int i = 0; i < TNutrientValues::kCount; ++i)
            if (const int field = ds->FieldIndex(TNutrientValues::Columns()[i]); field >= 0)
                values.Set(i, ds->Field(field).AsFloat());
    }
    return *m_recipes.insert(key, values);
}

void TfmMenu::AddRecipe(int recipeKey, const QString &meal, double portions)
{
    // A key of zero or below names no recipe, so the analysis is left as it is.
    if (recipeKey <= 0)
        return;
    m_analysis.AddPortions(meal, recipeValues(recipeKey), portions);
    showAnalysis();
}

void TfmMenu::showAnalysis()
{
    ui->pnlAnalysis->ShowAnalysis(m_analysis);
}

void TfmMenu::FillControls()
{
    TBaseForm::FillControls();
    TvxStringGrid *grid = ui->grdODetail;
    // Data rows run from 1 to RowCount()-2, so the grid needs the line count plus two; for
    // example, 5 lines need 7 rows.
    if (grid->RowCount() < m_menu->GetItemCount() + 2)
        grid->ResizeRows(m_menu->GetItemCount() + 2);
    grid->ClearCells();
    // The line editor, the recipe cache and the analysis are reset, so the lines are counted
    // afresh from the recipes as they are now.
    m_lines->Reset();
    m_recipes.clear();
    m_analysis.Reset();
    const bool fresh = m_menu->ID() < 0;
    ui->edtMenuCode->setText(m_menu->cMenuCode());
    // A new menu's code box is read-only and takes the creator box's palette; the code is given at
    // insert.
    ui->edtMenuCode->setReadOnly(fresh);
    ui->edtMenuCode->setPalette(fresh ? ui->edtCreator->palette() : palette());
    ui->edtSpmc->setText(m_menu->cSpmc());
    ui->edtCreator->setText(StampText(m_menu->Creator(), m_menu->cCreatDatetime()));
    ui->edtOperator->setText(StampText(m_menu->Operator(), m_menu->cOperatorDatetime()));
    int row = 1;
    for (int i = 0; i < m_menu->GetItemCount(); ++i) {
        const TMenuItems *line = m_menu->GetItem(i);
        // Lines flagged for deletion are skipped; @ItemIndex still records i, so packed rows find
        // their own item.
        if (line->DeleteFlag())
            continue;
        if (row > grid->RowCount() - 2)
            grid->ResizeRows(row + 2);
        grid->ColumnByKey(kCb)[row] = line->cCb();
        grid->ColumnByKey(kRecipeID)[row] = QString::number(line->cRecipeID());
        grid->ColumnByKey(kRecipeCode)[row] = line->cRecipeCode();
        grid->ColumnByKey(kRecipeName)[row] = line->cRecipeName();
        grid->ColumnByKey(kMffs)[row] = FloatToText(line->cMffs());
        grid->ColumnByKey(kMfzl)[row] = FloatToText(line->cMfzl());
        // The line key is shown only when it is positive.
        grid->ColumnByKey(kID)[row] = line->ID() > 0 ? QString::number(line->ID()) : QString();
        grid->ColumnByKey(kItemIndex)[row] = QString::number(i);
        m_analysis.AddPortions(line->cCb(), recipeValues(line->cRecipeID()), line->cMffs());
        ++row;
    }
    // A stored menu opens on the totals as saved (amino and fatty acids and the meals as the
    // recipes give them now); the next line adds to them.
    if (!fresh || m_menu->GetItemCount() > 0) {
        for (const uTMenu::TStoredTotal &t : uTMenu::StoredTotals()) {
            const QString column = QString::fromLatin1(t.analysisColumn);
            if (isShare(column))
                m_analysis.SetStoredShare(column, m_menu->Total(t.menuColumn));
            else
                m_analysis.SetTotal(column, m_menu->Total(t.menuColumn));
        }
    }
    showAnalysis();
    // Right after filling, the menu counts as unmodified; markShown records what is shown, for
    // HasUnsavedInput.
    m_menu->SetModified(false);
    markShown();
}

void TfmMenu::ReadControls()
{
    TBaseForm::ReadControls();
    m_menu->SetMenuCode(ui->edtMenuCode->text().trimmed());
    m_menu->SetSpmc(ui->edtSpmc->text().trimmed());
    m_menu->SetOperatorID(CurrentOperator(m_menu->Connection()).personKey);
    TvxStringGrid *grid = ui->grdODetail;
    // Rows are packed from row 1; the loop stops at the first row without a recipe key.
    for (int row = 1; row <= grid->RowCount() - 2; ++row) {
        const int recipe = cellKey(grid, kRecipeID, row);
        if (recipe <= 0)
            break;
        // The menu line is found through the row's @ItemIndex cell.
        TMenuItems *line = DetailLineOfRow(*m_menu, grid, kItemIndex, row);
        line->SetCb(grid->GetCellByKey(kCb, row).trimmed());
        line->SetRecipeID(recipe);
        line->SetRecipeCode(grid->GetCellByKey(kRecipeCode, row).trimmed());
        line->SetRecipeName(grid->GetCellByKey(kRecipeName, row).trimmed());
        line->SetMffs(DetailCellValue(grid, kMffs, row));
        line->SetMfzl(DetailCellValue(grid, kMfzl, row));
        line->SetCreatorID(m_menu->cOperatorID());
        line->SetOperatorID(m_menu->cOperatorID());
        // Any changed line marks the menu modified, so a change in the lines alone still counts.
        if (line->Modified())
            m_menu->SetModified(true);
    }
    for (const uTMenu::TStoredTotal &t : uTMenu::StoredTotals()) {
        const QString column = QString::fromLatin1(t.analysisColumn);
        // Shares are stored rounded to two places, and a missing share as 0; for example, a
        // protein share of 15.678 is stored as 15.68. Other totals are stored as the analysis sums
        // them.
        m_menu->SetTotal(t.menuColumn, isShare(column) ? RoundTo2(shareOf(m_analysis, column).value_or(0))
                                                       : m_analysis.Total(column));
    }
}

QString TfmMenu::snapshot() const
{
    return DetailSnapshot({ui->edtMenuCode->text(), ui->edtSpmc->text()}, ui->grdODetail);
}

void TfmMenu::markShown()
{
    m_shown = snapshot();
}

bool TfmMenu::HasUnsavedInput() const
{
    // A recipe chosen in the entry but not yet written as a line also counts as unsaved input.
    return snapshot() != m_shown || !ui->edtRecipeName->text().trimmed().isEmpty();
}

// ---------------------------------------------------------------- lines

void TfmMenu::clearEntry()
{
    m_meal->SetText(QString());
    ui->cmbCb->setCurrentIndex(-1);
    ui->edtRecipeCode->clear();
    ui->edtRecipeName->clear();
    // The tag goes back to -1, so validateEntry refuses the entry until a recipe is chosen.
    SetControlTag(ui->edtRecipeCode, -1);
    ui->edtMffs->SetAsFloat(0);
    ui->edtMfzl->SetAsFloat(0);
    // The edit button, the delete button and the grid return to their normal states.
    ui->btnDetailEdit->setText(QStringLiteral("修改"));
    ui->btnDetailDelete->setEnabled(true);
    ui->grdODetail->setEnabled(true);
}

bool TfmMenu::validateEntry()
{
    if (m_meal->Text().isEmpty())
        return m_lines->Refuse(QStringLiteral("<餐别>不允许是空值！"), ui->cmbCb);
    if (ControlTag(ui->edtRecipeCode) <= 0)
        return m_lines->Refuse(QStringLiteral("<标准食谱>不允许是空值！！"), ui->btnODProduct);
    return true;
}

bool TfmMenu::hasDetailRows() const
{
    const TvxStringGrid *grid = ui->grdODetail;
    // Only rows 1 to 4 are checked (fewer on a smaller grid); the menu counts as having lines if
    // any of them shows a recipe code.
    for (int row = 1; row <= qMin(4, grid->RowCount() - 2); ++row)
        if (!grid->GetCellByKey(kRecipeCode, row).trimmed().isEmpty())
            return true;
    return false;
}

void TfmMenu::recalcFromGrid()
{
    // The analysis is summed again from nothing, including the meal shares, using the cached
    // recipe values.
    m_analysis.Reset();
    const TvxStringGrid *grid = ui->grdODetail;
    for (int row = 1; row <= grid->RowCount() - 2; ++row) {
        const int recipe = cellKey(grid, kRecipeID, row);
        if (recipe <= 0)
            break;
        m_analysis.AddPortions(grid->GetCellByKey(kCb, row).trimmed(), recipeValues(recipe), DetailCellValue(grid, kMffs, row));
    }
    showAnalysis();
}

void TfmMenu::loadWorkingRecipe(int key)
{
    m_recipe->SetID(key);
    m_recipe->Load();
}

void TfmMenu::btnODProductClick()
{
    TUIServicesObject *service = LocalUIService();
    if (!service)
        return;
    TRecipe chosen;
    chosen.SetID(-1);
    // The select form fills chosen; a key of zero or below afterwards means it was cancelled.
    service->ShowSelectRecipeForm(&chosen);
    if (chosen.ID() <= 0)
        return; // cancelled: the entry keeps the recipe it showed
    loadWorkingRecipe(chosen.ID());
    ui->edtRecipeCode->setText(m_recipe->cRCode());
    SetControlTag(ui->edtRecipeCode, chosen.ID());
    ui->edtRecipeName->setText(m_recipe->cSpmc());
    // The weight is worked out again for the new recipe at the current portions.
    edtMffsChange();
}

void TfmMenu::edtMffsChange()
{
    if (!ui->edtRecipeCode->text().isEmpty())
        ui->edtMfzl->SetAsFloat(ui->edtMffs->AsFloat() * m_recipe->cMfzl());
}

void TfmMenu::btnDetailSaveClick()
{
    m_lines->Save();
}

void TfmMenu::btnDetailEditClick()
{
    m_lines->ToggleEdit();
}

void TfmMenu::btnDetailDeleteClick()
{
    m_lines->Delete();
}

// ---------------------------------------------------------------- save, print, copy, delete, step

int TfmMenu::SaveRecord(QString &message)
{
    if (!MaySave(smMenu, m_menu.get())) {
        message = QStringLiteral("您没有保存营养食谱的权限。");
        return -1;
    }
    if (!hasDetailRows()) {
        message = QStringLiteral("无明细数据，不能保存！");
        // The refusal leads the operator to where the first line is begun.
        LeadRefusalTo(m_lines->LineStart());
        return -1;
    }
    // The totals follow the recipes as they are now.
    recalcFromGrid();
    const bool fresh = m_menu->ID() < 0;
    const int result = SaveSteps(
        message, kEntity, m_menu.get(),
        [this] {
            // A new menu's code is taken only at insert, inside the save steps.
            if (m_manager)
                m_menu->SetMenuCode(m_manager->GetNewMenuCode());
            m_menu->Insert();
        },
        [this] { m_menu->Update(); });
    if (result == 0) {
        if (fresh && m_menu->ID() > 0)
            FillControls(); // the grid takes the lines' keys
        // The saved state becomes the shown state, so HasUnsavedInput is false until the next
        // change.
        markShown();
        ApplyRights();
    }
    return result;
}

void TfmMenu::SaveWithMessage()
{
    SaveShowingResult();
}

void TfmMenu::btnSaveAndCloseClick()
{
    SaveWithMessage();
}

int TfmMenu::PrintRecord(QString &message)
{
    // SaveFirst saves or refuses according to the unsaved flag; any non-zero result stops
    // printing.
    if (SaveFirst(message, kEntity, QStringLiteral("打印"), smMenu, m_menu.get(), HasUnsavedInput()) != 0)
        return -1;
    QString sql;
    m_menu->GetPrintSQL(sql);
    return ReportPrinting::Print(kReportKey, sql, message);
}

void TfmMenu::btnPrintClick()
{
    PrintWithMessage(ui->btnPrint);
}

void TfmMenu::btnCloneClick()
{
    if (!ui->btnClone->isEnabled())
        return;
    QString message;
    if (SaveFirst(message, kEntity, QStringLiteral("复制"), smMenu, m_menu.get(), HasUnsavedInput()) != 0) {
        ShowResult(-1, message);
        return;
    }
    // After Clone the row index goes to -1 and fresh stamps are set, so the next save inserts a
    // new menu.
    m_menu->Clone();
    SetRowIndex(-1);
    setNewMenuDefaults();
    FillControls();
    ApplyRights();
}

void TfmMenu::btnDeleteClick()
{
    DeleteSteps(kEntity, m_menu.get(), [this] { m_menu->Delete(); }, smMenu);
}

void TfmMenu::btnNAClick()
{
    if (!ui->btnNA->isEnabled())
        return;
    if (!SavedWithMessageFor(kEntity, QStringLiteral("营养评价"), smMenu, m_menu.get(), HasUnsavedInput()))
        return;
    // A cleared DRIs row and no patient: a general menu is assessed without a patient.
    auto dris = NewConnectedObject<TDRIs>(m_menu->Connection());
    dris->Clear();
    ShowNutritionalAssessmentWizard(nullptr, m_menu.get(), dris.get());
}

void TfmMenu::stepTo(bool forward)
{
    // Stepping shows the next menu as stored; what was typed into this one is dropped.
    StepRecord(m_manager ? m_manager->List()->DataSet() : nullptr, forward, ui->btnPre, ui->btnNext,
               [this](TClientDataSet *ds) {
                   m_menu->LoadFromDataSet(ds);
                   FillControls();
               });
}

void TfmMenu::btnPreClick()
{
    stepTo(false);
}

void TfmMenu::btnNextClick()
{
    stepTo(true);
}

void TfmMenu::ApplyRights()
{
    // Copy follows the add right, save follows MaySave on the menu, and 营养评价 follows the special
    // right.
    ui->btnClone->setEnabled(Rights::Has(smMenu, pvAdd));
    ui->btnSaveAndClose->setEnabled(MaySave(smMenu, m_menu.get()));
    ui->btnDelete->setEnabled(Rights::Has(smMenu, pvDelete));
    ui->btnPrint->setEnabled(Rights::Has(smMenu, pvPrint));
    ui->btnNA->setEnabled(Rights::Has(smMenu, pvSpecial));
}
