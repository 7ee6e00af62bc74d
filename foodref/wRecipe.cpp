/*
 * Edits one recipe: header texts and numbers in edits, ingredient lines in a grid edited through
 * an inline row editor, and a nutrient analysis panel. FillControls copies the TRecipe into the
 * controls and grid, and ReadControls copies them back, matching grid rows to recipe lines through
 * the @ItemIndex column. Writing or removing a line adjusts running totals in the header edits. A
 * change of those totals or of the servings recomputes per-serving weight and cost, then the
 * analysis from food values cached per code. m_filling holds back that recalculation while
 * controls are being filled, and SaveRecord recomputes the analysis before the save steps run.
 */
#include "wRecipe.h"
#include "ui_wRecipe.h"

#include "uTDateText.h"
#include "uTFoodElement.h"
#include "uTMessages.h"
#include "uTRecipe.h"
#include "uTSession.h"
#include "wExchange.h"
#include "wSelectFood.h"
#include "wTvxSelectObject.h"
#include "wFormEntry.h"

#include <QPalette>
#include <optional>

namespace {

// kEntity names the record in save, copy and delete prompts; kReportKey selects the printed
// report.
const QString kEntity = QStringLiteral("标准食谱");
const QString kReportKey = QStringLiteral("Recipe");

// Grid column keys; each must equal the text after '=' in a SetupDetailGrid column spec, because
// every cell lookup in this file goes by key.
const QString kYlbz = QStringLiteral("cYlbz");
const QString kYldm = QStringLiteral("cYldm");
const QString kYlmc = QStringLiteral("cYlmc");
const QString kYlzl = QStringLiteral("#cYlzl");
const QString kPtsh = QStringLiteral("#cPtsh");
const QString kJgsh = QStringLiteral("#cJgsh");
const QString kYljgqz = QStringLiteral("#cYljgqz");
const QString kYldj = QStringLiteral("$cYldj");
const QString kYlzj = QStringLiteral("$cYlzj");
// Holds the stored line ID, written by FillControls.
const QString kID = QStringLiteral("@cRI_ID");
// Holds the index of the row's line in the recipe's item list; this is how a grid row finds its
// line again in ReadControls and when a row is removed.
const QString kItemIndex = QStringLiteral("@ItemIndex");

using TGetter = double (TRecipe::*)() const;
using TSetter = void (TRecipe::*)(const double &);

//! The numbers of the header and cooking data with the edit each is shown in.
struct TNumberField
{
    // A pointer to a member of the generated Ui class, so one table drives FillControls,
    // ReadControls and snapshot alike.
    TvxCurEdit *Ui::TfmRecipe::*edit;
    TGetter get;
    TSetter set;
};
// Adding an entry here is enough for a number to be shown, read back on save and counted in the
// unsaved-input snapshot.
const TNumberField kNumbers[] = {
    {&Ui::TfmRecipe::edtPtwd, &TRecipe::cPtwd, &TRecipe::SetPtwd},       {&Ui::TfmRecipe::edtPtqzz, &TRecipe::cPtqzz, &TRecipe::SetPtqzz},
    {&Ui::TfmRecipe::edtZfy, &TRecipe::cZfy, &TRecipe::SetZfy},          {&Ui::TfmRecipe::edtPtnbwd, &TRecipe::cPtnbwd, &TRecipe::SetPtnbwd},
    {&Ui::TfmRecipe::edtPthzS, &TRecipe::cPthzS, &TRecipe::SetPthzS},    {&Ui::TfmRecipe::edtMfhf, &TRecipe::cMfhf, &TRecipe::SetMfhf},
    {&Ui::TfmRecipe::edtSlsj, &TRecipe::cSlsj, &TRecipe::SetSlsj},       {&Ui::TfmRecipe::edtPthzL, &TRecipe::cPthzL, &TRecipe::SetPthzL},
    {&Ui::TfmRecipe::edtXsjg, &TRecipe::cXsjg, &TRecipe::SetXsjg},       {&Ui::TfmRecipe::edtPtsj, &TRecipe::cPtsj, &TRecipe::SetPtsj},
    {&Ui::TfmRecipe::edtMfzl, &TRecipe::cMfzl, &TRecipe::SetMfzl},       {&Ui::TfmRecipe::edtJgfs, &TRecipe::cJgfs, &TRecipe::SetJgfs}};

//! The per-serving values the recipe stores, with the analysis column each comes from.
struct TStoredValue
{
    // The key passed to the analysis' Total and SetTotal; it must match the analysis' own column
    // names.
    const char *column;
    TGetter get;
    TSetter set;
};
// Written into the analysis by FillControls and read back from it by ReadControls, so the saved
// values are whatever the analysis holds at save time.
const TStoredValue kStored[] = {
    {"cCa", &TRecipe::cCa, &TRecipe::SetCa},       {"cCh", &TRecipe::cCh, &TRecipe::SetCh},
    {"cCHO", &TRecipe::cCHO, &TRecipe::SetCHO},    {"cCu", &TRecipe::cCu, &TRecipe::SetCu},
    {"cDf", &TRecipe::cDf, &TRecipe::SetDf},       {"cEncal", &TRecipe::cEncal, &TRecipe::SetEncal},
    {"cEnJ", &TRecipe::cEnJ, &TRecipe::SetEnJ},    {"cFa", &TRecipe::cFA, &TRecipe::SetFA},
    {"cFat", &TRecipe::cFat, &TRecipe::SetFat},    {"cFe", &TRecipe::cFe, &TRecipe::SetFe},
    {"cK", &TRecipe::cK, &TRecipe::SetK},          {"cMg", &TRecipe::cMg, &TRecipe::SetMg},
    {"cMn", &TRecipe::cMn, &TRecipe::SetMn},       {"cNa", &TRecipe::cNa, &TRecipe::SetNa},
    {"cNn", &TRecipe::cNn, &TRecipe::SetNn},       {"cP", &TRecipe::cP, &TRecipe::SetP},
    {"cPro", &TRecipe::cPro, &TRecipe::SetPro},    {"cSe", &TRecipe::cSe, &TRecipe::SetSe},
    {"cVA", &TRecipe::cVA, &TRecipe::SetVA},       {"cVB1", &TRecipe::cVB1, &TRecipe::SetVB1},
    {"cVB2", &TRecipe::cVB2, &TRecipe::SetVB2},    {"cVC", &TRecipe::cVC, &TRecipe::SetVC},
    {"cVE", &TRecipe::cVE, &TRecipe::SetVE},       {"cZn", &TRecipe::cZn, &TRecipe::SetZn}};
//! The stored energy shares.
const TStoredValue kStoredShares[] = {{"cPCp", &TRecipe::cPCp, &TRecipe::SetPCp},
                                      {"cPCf", &TRecipe::cPCf, &TRecipe::SetPCf},
                                      {"cPCc", &TRecipe::cPCc, &TRecipe::SetPCc}};

} // namespace

TfmRecipe::TfmRecipe(QWidget *owner, TDataObjectRoot *manager, TEditorCallback callback, int rowIndex)
    : TBaseForm(owner, manager, std::move(callback), rowIndex), ui(std::make_unique<Ui::TfmRecipe>()),
      m_manager(dynamic_cast<TRecipeManager *>(manager))
{
    // setupUi must come first: every later line reaches the widgets through ui.
    ui->setupUi(this);
    MarkEnterStep(ui->btnSaveAndClose);
    ui->splitter->setStretchFactor(0, 3);
    ui->splitter->setStretchFactor(1, 2);
    ui->pnlAnalysis->SetPartVisible(TNutrientAnalysisPanel::TPart::Meals, false);
    ui->pnlAnalysis->SetPartVisible(TNutrientAnalysisPanel::TPart::MealNutrients, false);
    ui->pnlAnalysis->SetPartVisible(TNutrientAnalysisPanel::TPart::ProteinSource, false);
    m_recipe = m_manager ? m_manager->NewRecipe() : std::make_unique<TRecipe>();
    connect(ui->btnSaveAndClose, &QToolButton::clicked, this, Guarded(this, &TfmRecipe::btnSaveAndCloseClick));
    connect(ui->btnClone, &QToolButton::clicked, this, Guarded(this, &TfmRecipe::btnCloneClick));
    connect(ui->btnprint, &QToolButton::clicked, this, Guarded(this, &TfmRecipe::btnprintClick));
    connect(ui->btnDelete, &QToolButton::clicked, this, Guarded(this, &TfmRecipe::btnDeleteClick));
    connect(ui->btnPre, &QToolButton::clicked, this, Guarded(this, &TfmRecipe::btnPreClick));
    connect(ui->btnNext, &QToolButton::clicked, this, Guarded(this, &TfmRecipe::btnNextClick));
    connect(ui->btnClose, &QToolButton::clicked, this, &QDialog::close);
    connect(ui->btnODProduct, &QToolButton::clicked, this, Guarded(this, &TfmRecipe::btnODProductClick));
    connect(ui->btnDetailSave, &QPushButton::clicked, this, Guarded(this, &TfmRecipe::btnDetailSaveClick));
    connect(ui->btnDetailEdit, &QPushButton::clicked, this, Guarded(this, &TfmRecipe::btnDetailEditClick));
    connect(ui->btnDetailDelete, &QPushButton::clicked, this, Guarded(this, &TfmRecipe::btnDetailDeleteClick));
    // A change of any of these three recomputes the entry row's edtYljgqz and edtYlzj.
    for (TvxCurEdit *e : {ui->edtYlzl, ui->edtJgsh, ui->edtYldj})
        connect(e, &TvxCurEdit::OnChange, this, Guarded(this, &TfmRecipe::edtYlzlChange));
    // The header totals and the servings drive the per-serving values and the analysis.
    for (TvxCurEdit *e : {ui->edtPthzS, ui->edtZfy, ui->edtJgfs})
        connect(e, &TvxCurEdit::OnChange, this, Guarded(this, &TfmRecipe::edtJgfsChange));
    // InitForm fills the controls, so it runs only after all handlers are connected.
    FormCreate();
    InitForm();
}

TfmRecipe::~TfmRecipe() = default;

void TfmRecipe::InitForm()
{
    TBaseForm::InitForm();
    // The dictionary combos are made before FillControls sets their texts.
    m_ptff = new TvxComboBox_SystemDictionary(ui->cboPtff, QStringLiteral("CookMethod"), 1);
    m_sbmc = new TvxComboBox_SystemDictionary(ui->cboSbmc, QStringLiteral("Equipment"), 1);
    SetupDetailGrid();
    TvxStringGrid *grid = ui->grdODetail;
    grid->BindControl(ui->edtYldm, kYldm, false);
    grid->BindControl(ui->edtYlmc, kYlmc, false);
    grid->BindControl(ui->edtYlzl, kYlzl, false);
    grid->BindControl(ui->edtYlbz, kYlbz, false);
    grid->BindControl(ui->edtPtsh, kPtsh, false);
    grid->BindControl(ui->edtJgsh, kJgsh, false);
    grid->BindControl(ui->edtYldj, kYldj, false);
    grid->BindControl(ui->edtYljgqz, kYljgqz, false);
    grid->BindControl(ui->edtYlzj, kYlzj, false);
    // The row editor must exist before FillControls, which resets it.
    m_lines = std::make_unique<TInlineRowEditor>(this, grid, kYldm, ui->btnDetailSave, ui->btnDetailEdit, ui->btnDetailDelete);
    m_lines->Validate = [this] { return ValidateEntry(); };
    // The recipe's totals follow every line: the old line goes out before its row is
    // overwritten, the new one comes in once written.
    m_lines->Replacing = [this](int row) { AddRowTotals(row, -1); };
    // After the row is written its new values are added, then the per-serving values and analysis
    // follow the new totals.
    m_lines->WriteExtra = [this](int row) {
        AddRowTotals(row, 1);
        edtJgfsChange();
    };
    m_lines->Removing = [this](int row) {
        // Flagged through its index in the recipe's lines: a line saved while the editor is
        // open has no stored key in its row yet, and must still go at the next save.
        FlagDetailLine(*m_recipe, ui->grdODetail, kItemIndex, row);
        AddRowTotals(row, -1);
    };
    m_lines->Clear = [this] { ClearEntry(); };
    // A negative row means a new recipe; otherwise the recipe is read from the manager's list data
    // set. Without a manager, an existing row is shown empty.
    if (RowIndex() < 0)
        InitNewRecipe();
    else if (m_manager)
        m_recipe->LoadFromDataSet(m_manager->List()->DataSet());
    FillControls();
    ApplyRights();
}

// Loops in this file treat rows 1 to RowCount() - 2 as line rows, and the grid is given one column
// more than there are specs.
void TfmRecipe::SetupDetailGrid()
{
    const QStringList columns = {QStringLiteral("步骤=cYlbz,60"),        QStringLiteral("代码=cYldm,60"),
                                 QStringLiteral("名称=cYlmc,150"),       QStringLiteral("重量(Kg)=#cYlzl,60"),
                                 QStringLiteral("烹调损耗(%)=#cPtsh,70"), QStringLiteral("加工损耗(%)=#cJgsh,70"),
                                 QStringLiteral("加工前重(Kg)=#cYljgqz,100"), QStringLiteral("单价(元)=$cYldj,60"),
                                 QStringLiteral("总价(元)=$cYlzj,100"),  QStringLiteral("ID=@cRI_ID,100"),
                                 QStringLiteral("ItemIndex=@ItemIndex,100")};
    ui->grdODetail->SetColCount(int(columns.size()) + 1);
    ui->grdODetail->SetColumnSpecs(columns);
}

// The code stays empty until the first save, when SaveRecord asks the manager for one. Creator,
// operator and name all start as the current operator.
void TfmRecipe::InitNewRecipe()
{
    const TCurrentOperator op = CurrentOperator(m_recipe->Connection());
    m_recipe->SetRCode(QString());
    m_recipe->SetCreatorID(op.personKey);
    m_recipe->SetOperatorID(op.personKey);
    m_recipe->SetCreatorName(op.name);
    m_recipe->SetOperatorName(op.name);
    m_recipe->SetName(op.name);
}

// Zero or negative turns off everything per serving: showPerServing returns false and sumLines
// leaves the analysis empty.
double TfmRecipe::servings() const
{
    return ui->edtJgfs->AsFloat();
}

// Each code is read at most once per shown record: the first request reads it through the kept
// reader and caches it, and later requests return the cache. FillControls empties the cache.
const TNutrientValues &TfmRecipe::foodValues(const QString &code)
{
    auto it = m_foods.find(code);
    if (it == m_foods.end())
        it = m_foods.insert(code, TFoodValuesReader::ReadKept(m_foodReader, m_recipe->Connection(), code));
    return *it;
}

void TfmRecipe::FillControls()
{
    TBaseForm::FillControls();
    // Setting the edits fires their change handlers; with m_filling set, edtJgfsChange returns at
    // once instead of recalculating on every value.
    m_filling = true;
    TvxStringGrid *grid = ui->grdODetail;
    // The grid is told of its cells once, when the record is shown.
    std::optional<TvxStringGridModel::TUpdateGuard> batch(std::in_place, grid->Model());
    // Row 0 is left out and one spare row is kept after the lines, hence the count plus two.
    if (grid->RowCount() < m_recipe->GetItemCount() + 2)
        grid->ResizeRows(m_recipe->GetItemCount() + 2);
    grid->ClearCells();
    m_lines->Reset();
    // An ID below zero means the recipe is not stored yet; its code is then read-only, because the
    // save assigns it.
    const bool fresh = m_recipe->ID() < 0;
    ui->edtRCode->setText(m_recipe->cRCode());
    ui->edtRCode->setReadOnly(fresh);
    ui->edtRCode->setPalette(fresh ? ui->edtYlmc->palette() : palette());
    ui->edtSpmc->setText(m_recipe->cSpmc());
    ui->edtName->setText(m_recipe->cName());
    m_ptff->SetText(m_recipe->cPtff());
    m_sbmc->SetText(m_recipe->cSbmc());
    ui->mmoScbz->setPlainText(m_recipe->cScbz());
    for (const TNumberField &f : kNumbers)
        (ui.get()->*f.edit)->SetAsFloat((m_recipe.get()->*f.get)());
    ui->edtCreator->setText(StampText(m_recipe->Creator(), m_recipe->cCreatDatetime()));
    ui->edtOperator->setText(StampText(m_recipe->Operator(), m_recipe->cOperatorDatetime()));
    int row = 1;
    TvxGridColumnCells yldm = grid->ColumnByKey(kYldm), ylmc = grid->ColumnByKey(kYlmc), ylbz = grid->ColumnByKey(kYlbz),
                       yldj = grid->ColumnByKey(kYldj), ylzl = grid->ColumnByKey(kYlzl), yljgqz = grid->ColumnByKey(kYljgqz),
                       ptsh = grid->ColumnByKey(kPtsh), ylzj = grid->ColumnByKey(kYlzj), jgsh = grid->ColumnByKey(kJgsh),
                       id = grid->ColumnByKey(kID), itemIndex = grid->ColumnByKey(kItemIndex);
    for (int i = 0; i < m_recipe->GetItemCount(); ++i) {
        const TRecipeItems *line = m_recipe->GetItem(i);
        // Deleted lines are skipped, so a row number need not equal an item index; e.g. items 0,
        // 1, 2 with item 1 deleted fill rows 1 and 2 with item indexes 0 and 2.
        if (line->DeleteFlag())
            continue;
        // Keeps at least one spare row below the line being written.
        if (row > grid->RowCount() - 2)
            grid->ResizeRows(row + 2);
        yldm[row] = line->cYldm();
        ylmc[row] = line->cYlmc();
        ylbz[row] = line->cYlbz();
        yldj[row] = FloatToText(line->cYldj());
        ylzl[row] = FloatToText(line->cYlzl());
        yljgqz[row] = FloatToText(line->cYljgqz());
        ptsh[row] = FloatToText(line->cPtsh());
        ylzj[row] = FloatToText(line->cYlzj());
        jgsh[row] = FloatToText(line->cJgsh());
        id[row] = QString::number(line->ID());
        itemIndex[row] = QString::number(i);
        ++row;
    }
    m_filling = false;
    m_foods.clear();
    // The panel is filled once, with the lines' sums under the stored values.
    m_analysis.Reset();
    if (showPerServing())
        sumLines();
    // The editor opens on the per-serving values as they were saved; the next change of the
    // lines or servings works them out again from the food tables.
    for (const TStoredValue &v : kStored)
        m_analysis.SetTotal(QString::fromLatin1(v.column), (m_recipe.get()->*v.get)());
    for (const TStoredValue &v : kStoredShares)
        m_analysis.SetStoredShare(QString::fromLatin1(v.column), (m_recipe.get()->*v.get)());
    showAnalysis();
    // Clearing the modified flag and taking the snapshot last means filling itself never counts as
    // unsaved input.
    m_recipe->SetModified(false);
    markShown();
    batch.reset();
    // A line whose food is no longer in the nutrient table adds nothing to the totals.
    const QString missing = LinesWithoutFoodText(m_recipe->Connection(), grid, kYldm, kYlmc, false);
    if (!missing.isEmpty())
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), missing);
}

void TfmRecipe::ReadControls()
{
    TBaseForm::ReadControls();
    m_recipe->SetRCode(ui->edtRCode->text().trimmed());
    m_recipe->SetSpmc(ui->edtSpmc->text().trimmed());
    m_recipe->SetPtff(m_ptff->Text());
    m_recipe->SetSbmc(m_sbmc->Text());
    m_recipe->SetName(ui->edtName->text().trimmed());
    m_recipe->SetScbz(ui->mmoScbz->toPlainText());
    for (const TNumberField &f : kNumbers)
        (m_recipe.get()->*f.set)((ui.get()->*f.edit)->AsFloat());
    // Each save records the current operator as the last to change the recipe.
    m_recipe->SetOperatorID(CurrentOperator(m_recipe->Connection()).personKey);
    TvxStringGrid *grid = ui->grdODetail;
    // Reading stops at the first row with a blank name, so no row below a blank one is saved.
    for (int row = 1; row <= grid->RowCount() - 2; ++row) {
        if (grid->GetCellByKey(kYlmc, row).trimmed().isEmpty())
            break;
        // The row's @ItemIndex cell picks which recipe line it updates.
        TRecipeItems *line = DetailLineOfRow(*m_recipe, grid, kItemIndex, row);
        line->SetYldm(grid->GetCellByKey(kYldm, row).trimmed());
        line->SetYlmc(grid->GetCellByKey(kYlmc, row).trimmed());
        line->SetYlbz(grid->GetCellByKey(kYlbz, row).trimmed());
        line->SetYldj(DetailCellValue(grid, kYldj, row));
        line->SetYlzl(DetailCellValue(grid, kYlzl, row));
        line->SetYljgqz(DetailCellValue(grid, kYljgqz, row));
        line->SetPtsh(DetailCellValue(grid, kPtsh, row));
        line->SetYlzj(DetailCellValue(grid, kYlzj, row));
        line->SetJgsh(DetailCellValue(grid, kJgsh, row));
        line->SetCreatorID(m_recipe->cOperatorID());
        line->SetOperatorID(m_recipe->cOperatorID());
        // A change only in the lines still marks the recipe as modified.
        if (line->Modified())
            m_recipe->SetModified(true);
    }
    // These values come from the analysis as it stands, which SaveRecord has just recalculated
    // from the lines.
    for (const TStoredValue &v : kStored)
        (m_recipe.get()->*v.set)(m_analysis.Total(QString::fromLatin1(v.column)));
    // An energy share the analysis cannot give is stored as 0.
    m_recipe->SetPCp(m_analysis.ProteinEnergyShare().value_or(0));
    m_recipe->SetPCf(m_analysis.FatEnergyShare().value_or(0));
    m_recipe->SetPCc(m_analysis.CarbohydrateEnergyShare().value_or(0));
}

// Compares the displayed texts, not the values, so any change in how a number is written counts as
// a difference. DetailSnapshot adds the grid cells to these texts.
QString TfmRecipe::snapshot() const
{
    QStringList parts = {ui->edtRCode->text(), ui->edtSpmc->text(), ui->edtName->text(), ui->cboPtff->currentText(),
                         ui->cboSbmc->currentText(), ui->mmoScbz->toPlainText()};
    for (const TNumberField &f : kNumbers)
        parts << (ui.get()->*f.edit)->text();
    return DetailSnapshot(parts, ui->grdODetail);
}

void TfmRecipe::markShown()
{
    m_shown = snapshot();
}

bool TfmRecipe::HasUnsavedInput() const
{
    // A line taken out of the grid is input too, as is a line typed into the entry row.
    return snapshot() != m_shown || !ui->edtYlmc->text().trimmed().isEmpty();
}

// ---------------------------------------------------------------- lines and totals

void TfmRecipe::ClearEntry()
{
    // Empties the entry row for the next line.
    for (QLineEdit *e : {ui->edtYldm, ui->edtYlmc, ui->edtYlbz})
        e->clear();
    for (TvxCurEdit *e : {ui->edtYlzl, ui->edtPtsh, ui->edtJgsh, ui->edtYldj, ui->edtYljgqz, ui->edtYlzj})
        e->SetAsFloat(0);
    // Restores the edit button's caption and re-enables delete and the grid after the editor has
    // used them.
    ui->btnDetailEdit->setText(QStringLiteral("修改"));
    ui->btnDetailDelete->setEnabled(true);
    ui->grdODetail->setEnabled(true);
}

// Each refusal hands focus to the control that fixes it and returns Refuse's result.
bool TfmRecipe::ValidateEntry()
{
    // Each rule with the field the operator mends it in: the food by its chooser.
    if (ui->edtYlmc->text().trimmed().isEmpty())
        return m_lines->Refuse(QStringLiteral("<食谱编号>不允许是空值！"), ui->btnODProduct);
    // A weight of zero counts as missing.
    if (ui->edtYlzl->AsFloat() <= 0)
        return m_lines->Refuse(QStringLiteral("<重量>不允许是空值！"), ui->edtYlzl);
    // Every line's grams per serving divide by the servings.
    if (servings() <= 0)
        return m_lines->Refuse(QStringLiteral("<加工份数>必须大于0！"), ui->edtJgfs);
    // An empty text from ProcessingLossProblem means the loss is acceptable.
    if (const QString problem = ProcessingLossProblem(ui->edtJgsh->AsFloat()); !problem.isEmpty())
        return m_lines->Refuse(problem, ui->edtJgsh);
    return true;
}

bool TfmRecipe::HasDetailRows() const
{
    const TvxStringGrid *grid = ui->grdODetail;
    // Only up to the first three line rows are checked; e.g. a grid of 4 rows checks rows 1 and 2.
    // A code in any one of them is enough.
    for (int row = 1; row <= qMin(3, grid->RowCount() - 2); ++row)
        if (!grid->GetCellByKey(kYldm, row).trimmed().isEmpty())
            return true;
    return false;
}

// price goes to edtZfy, cooked to edtPthzL, weight1 to edtPtqzz and weight2 to edtPthzS.
void TfmRecipe::AddTotals(double price, double cooked, double weight1, double weight2)
{
    // The change handlers of these edits run once, after all four moved.
    const bool filling = m_filling;
    m_filling = true;
    ui->edtPtqzz->SetAsFloat(ui->edtPtqzz->AsFloat() + weight1);
    ui->edtPthzS->SetAsFloat(ui->edtPthzS->AsFloat() + weight2);
    ui->edtPthzL->SetAsFloat(ui->edtPthzL->AsFloat() + cooked);
    ui->edtZfy->SetAsFloat(ui->edtZfy->AsFloat() + price);
    m_filling = filling;
}

void TfmRecipe::SubtractTotals(double price, double cooked, double weight1, double weight2)
{
    AddTotals(-price, -cooked, -weight1, -weight2);
}

// A row's values are read from the grid, so Replacing subtracts them before the row is
// overwritten. For example, #cYlzl 2 with #cPtsh 10 gives cooked 2 × 0.9 = 1.8; a sign of -1 takes
// the same amounts away.
void TfmRecipe::AddRowTotals(int row, int sign)
{
    const TvxStringGrid *grid = ui->grdODetail;
    const double weight = DetailCellValue(grid, kYlzl, row);
    const double price = DetailCellValue(grid, kYlzj, row);
    // The cooking loss enters only the theoretical weight after cooking.
    const double cooked = weight * (1 - DetailCellValue(grid, kPtsh, row) / 100);
    if (sign > 0)
        AddTotals(price, cooked, weight, weight);
    else
        SubtractTotals(price, cooked, weight, weight);
}

// For example, edtYlzl 9 with edtJgsh 10 gives edtYljgqz 9 / 0.9 = 10, and with edtYldj 3, edtYlzj
// 30. The line price uses the weight before processing.
void TfmRecipe::edtYlzlChange()
{
    const double loss = ui->edtJgsh->AsFloat();
    // A loss of 100 % leaves nothing to divide by: the weight before processing stays.
    if (loss != 100)
        ui->edtYljgqz->SetAsFloat(ui->edtYlzl->AsFloat() / (1 - loss / 100));
    ui->edtYlzj->SetAsFloat(ui->edtYljgqz->AsFloat() * ui->edtYldj->AsFloat());
}

void TfmRecipe::edtJgfsChange()
{
    // Returns at once during FillControls and AddTotals; callers run it again once the values are
    // settled.
    if (m_filling)
        return;
    if (showPerServing())
        RecalcNutrients();
}

// For example, edtPthzS 2.4 over 4 servings gives edtMfzl 2.4 / 4 × 1000 = 600, and edtZfy 20
// gives edtMfhf 5.
bool TfmRecipe::showPerServing()
{
    const double n = servings();
    if (n <= 0)
        return false;
    ui->edtMfzl->SetAsFloat(ui->edtPthzS->AsFloat() / n * 1000);
    ui->edtMfhf->SetAsFloat(ui->edtZfy->AsFloat() / n);
    return true;
}

// Empties the analysis and shows it empty.
void TfmRecipe::ClearNutrients()
{
    m_analysis.Reset();
    showAnalysis();
}

void TfmRecipe::RecalcNutrients()
{
    sumLines();
    showAnalysis();
}

// The analysis is reset first, so with no servings it stays empty. Line rows are collected up to
// the first blank code; rows below a blank are not counted.
void TfmRecipe::sumLines()
{
    m_analysis.Reset();
    const double n = servings();
    const TvxStringGrid *grid = ui->grdODetail;
    if (n > 0) {
        QList<int> rows;
        QStringList unread;
        for (int row = 1; row <= grid->RowCount() - 2; ++row) {
            const QString code = grid->GetCellByKey(kYldm, row).trimmed();
            if (code.isEmpty())
                break;
            rows << row;
            if (!m_foods.contains(code))
                unread << code;
        }
        // The foods not read yet are read at once.
        if (TFoodValuesReader *reader = TFoodValuesReader::Kept(m_foodReader, m_recipe->Connection()))
            reader->Prefetch(unread);
        // The grams of the food in one serving; the edible part is not applied.
        for (const int row : rows)
            m_analysis.AddFood(QString(), foodValues(grid->GetCellByKey(kYldm, row).trimmed()),
                               DetailCellValue(grid, kYlzl, row) * 1000 / n);
    }
}

void TfmRecipe::showAnalysis()
{
    ui->pnlAnalysis->ShowAnalysis(m_analysis);
}

void TfmRecipe::btnODProductClick()
{
    // Without the UI service the picker cannot open, and the entry row is left as it is.
    TUIServicesObject *service = LocalUIService();
    if (!service)
        return;
    TFoodElement food;
    // The food is cleared first, and the picker empties the code on cancel, so an empty code after
    // the call means nothing was chosen.
    food.Clear();
    service->ShowSelectFoodForm(&food);
    if (food.cFoodCode().isEmpty())
        return;
    ui->edtYldm->setText(food.cFoodCode());
    ui->edtYlmc->setText(food.cFD_name());
}

void TfmRecipe::btnDetailSaveClick()
{
    m_lines->Save();
}

void TfmRecipe::btnDetailEditClick()
{
    m_lines->ToggleEdit();
}

void TfmRecipe::btnDetailDeleteClick()
{
    m_lines->Delete();
    // The rows below moved up: the analysis is worked out from the lines left.
    edtJgfsChange();
}

// ---------------------------------------------------------------- save, print, copy, delete, step

int TfmRecipe::SaveRecord(QString &message)
{
    // Checks run in order, and the first failure returns -1 with its message: rights, lines,
    // servings, then foods missing from the nutrient table.
    if (!MaySave(smRecipe, m_recipe.get())) {
        message = QStringLiteral("您没有保存标准食谱的权限。");
        return -1;
    }
    if (!HasDetailRows()) {
        message = QStringLiteral("无明细数据，不能保存！");
        // Puts the operator at the start of the line entry.
        LeadRefusalTo(m_lines->LineStart());
        return -1;
    }
    if (servings() <= 0) {
        message = QStringLiteral("<加工份数>必须大于0！");
        return -1;
    }
    message = LinesWithoutFoodText(m_recipe->Connection(), ui->grdODetail, kYldm, kYlmc, true);
    if (!message.isEmpty())
        return -1;
    // Brings the analysis from the stored values shown by FillControls up to the current lines, so
    // ReadControls stores matching values.
    RecalcNutrients();
    const int result = SaveSteps(
        message, kEntity, m_recipe.get(),
        [this] {
            // A code is taken from the manager only when inserting; updates keep the recipe's
            // code.
            if (m_manager)
                m_recipe->SetRCode(m_manager->GetNewRecipeCode());
            m_recipe->Insert();
        },
        [this] { m_recipe->Update(); });
    // 0 means saved: the snapshot baseline moves to the saved state and the rights are applied
    // again, because MaySave depends on the record.
    if (result == 0) {
        markShown();
        ApplyRights();
    }
    return result;
}

void TfmRecipe::SaveWithMessage()
{
    QString message;
    ShowResult(SaveRecord(message), message);
}

void TfmRecipe::btnSaveAndCloseClick()
{
    SaveWithMessage();
}

int TfmRecipe::PrintRecord(QString &message)
{
    // A refused or failed save stops printing with -1.
    if (SaveFirst(message, kEntity, QStringLiteral("打印"), smRecipe, m_recipe.get(), HasUnsavedInput()) != 0)
        return -1;
    TUIServicesObject *service = LocalUIService();
    // -1, from the dialog or from a missing UI service, means no print; that case returns 0 and is
    // not treated as an error.
    const double portions = service ? service->ShowRecipePrintSetupForm(m_recipe->cJgfs()) : -1;
    if (portions == -1)
        return 0;
    return ReportPrinting::Print(kReportKey, m_recipe->GetPrintSQL(portions), message);
}

void TfmRecipe::btnprintClick()
{
    PrintWithMessage(ui->btnprint);
}

void TfmRecipe::btnCloneClick()
{
    // Returns without acting when ApplyRights has disabled copying.
    if (!ui->btnClone->isEnabled())
        return;
    QString message;
    if (SaveFirst(message, kEntity, QStringLiteral("复制"), smRecipe, m_recipe.get(), HasUnsavedInput()) != 0) {
        ShowResult(-1, message);
        return;
    }
    // The copy is made from the recipe as saved. A row index of -1 marks it as new, and
    // InitNewRecipe must run before FillControls so the new creator is shown and the code field is
    // read-only.
    m_recipe->PrepareCopy();
    SetRowIndex(-1);
    InitNewRecipe();
    FillControls();
    ApplyRights();
}

void TfmRecipe::btnDeleteClick()
{
    DeleteSteps(kEntity, m_recipe.get(), [this] { m_recipe->Delete(); }, smRecipe);
}

void TfmRecipe::stepTo(bool forward)
{
    // Stepping shows the next recipe as stored; what was typed into this one is dropped.
    StepRecord(m_manager ? m_manager->List()->DataSet() : nullptr, forward, ui->btnPre, ui->btnNext,
               [this](TClientDataSet *ds) {
                   // Loads the recipe from the data set StepRecord positions and shows it from
                   // scratch.
                   m_recipe->LoadFromDataSet(ds);
                   FillControls();
               });
}

void TfmRecipe::btnPreClick()
{
    stepTo(false);
}

void TfmRecipe::btnNextClick()
{
    stepTo(true);
}

void TfmRecipe::ApplyRights()
{
    // Save depends on the record itself, while copy, delete and print go by the module rights
    // alone.
    ui->btnClone->setEnabled(Rights::Has(smRecipe, pvAdd));
    ui->btnSaveAndClose->setEnabled(MaySave(smRecipe, m_recipe.get()));
    ui->btnDelete->setEnabled(Rights::Has(smRecipe, pvDelete));
    ui->btnprint->setEnabled(Rights::Has(smRecipe, pvPrint));
}
