/*
 * Edits one day's menu in one of three kinds (general, group or customised): a header with code,
 * name, cost and tags, a grid of food lines edited through a TInlineRowEditor, and a nutrient
 * analysis shown beside them. FillControls copies m_menu into the grid and seeds m_analysis from
 * the menu's stored totals. After that, each saved, replaced or removed line adds its food to the
 * analysis or takes it out, and moves the cost box by the line's total price. SaveRecord rebuilds
 * the analysis from the grid before the save, and ReadControls then writes the grid rows and the
 * analysis values back into m_menu. The kind decides which columns and inputs exist: only the
 * group menu has the edible share, and the customised menu has no losses, prices or cost. InitForm
 * must run before FillControls, because it creates m_meals and m_lines, which FillControls and the
 * line hooks use.
 */
#include "wBriefnessMenu.h"
#include "ui_wBriefnessMenu.h"

#include "uTBriefnessMenu.h"
#include "uTDRIs.h"
#include "uTDateText.h"
#include "uTFoodElement.h"
#include "uTMessages.h"
#include "uTSafeTextDocument.h"
#include "uTSession.h"
#include "uTTagCacheManager.h"
#include "wExchange.h"
#include "wNutritionalAssessmentWizard.h"
#include "wSelectFood.h"
#include "wTvxSelectObject.h"
#include "wqrCtrls.h"
#include "wFormEntry.h"

#include <QAbstractItemView>
#include <optional>

namespace {

// Entity() picks kPatientEntity for the customised kind and kEntity for the other two; the name is
// used in save, delete and confirmation texts.
const QString kEntity = QStringLiteral("简单食谱");
const QString kPatientEntity = QStringLiteral("定制食谱");
const QString kReportKey = QStringLiteral("BriefnessMenu");
const QString kNoLines = QStringLiteral("无明细数据，不能保存！");

// Grid column keys. Each must match, character for character, the key part of a spec in
// SetupDetailGrid (for example "#cSwzl" in "重量(g)=#cSwzl,60"), or ColumnByKey and GetCellByKey
// will not find the column.
const QString kCb = QStringLiteral("cCb");
const QString kCpmc = QStringLiteral("cCpmc");
const QString kFoodCode = QStringLiteral("cFoodCode");
const QString kFoodName = QStringLiteral("cFoodname");
// The column exists only in the group menu's grid, so it is read or written only when m_kind is
// bmkOrganization.
const QString kEdible = QStringLiteral("#cEdible");
const QString kSwzl = QStringLiteral("#cSwzl");
const QString kJgsh = QStringLiteral("#cJgsh");
const QString kPtsh = QStringLiteral("#cPtsh");
const QString kYljgqz = QStringLiteral("#cYljgqz");
const QString kSwdj = QStringLiteral("$cSwdj");
const QString kSwzj = QStringLiteral("$cSwzj");
// Empty for a line not yet saved: FillControls writes the ID only when it is above 0.
const QString kID = QStringLiteral("@cBMI_ID");
// The line's index among all of m_menu's items, deleted ones included. It is how a grid row is
// mapped back to its menu item when the row is read or removed.
const QString kItemIndex = QStringLiteral("@ItemIndex");

using TGetter = double (TBriefnessMenu::*)() const;
using TSetter = void (TBriefnessMenu::*)(const double &);

//! The day's totals the menu stores, with the analysis column each comes from. The editor opens
//! on them as saved; the next line adds to them.
struct TStoredValue
{
    // Analysis column name, passed to SetTotal, Total and SetStoredShare.
    const char *column;
    // Read by FillControls to seed the analysis.
    TGetter get;
    // Called by ReadControls with the analysis result.
    TSetter set;
};
// FillControls seeds each of these totals from the menu. ReadControls writes each one back from
// m_analysis, which SaveRecord has just rebuilt from the grid.
const TStoredValue kStored[] = {
    {"cCa", &TBriefnessMenu::cCa, &TBriefnessMenu::SetCa},       {"cCh", &TBriefnessMenu::cCh, &TBriefnessMenu::SetCh},
    {"cCHO", &TBriefnessMenu::cCHO, &TBriefnessMenu::SetCHO},    {"cCu", &TBriefnessMenu::cCu, &TBriefnessMenu::SetCu},
    {"cDf", &TBriefnessMenu::cDf, &TBriefnessMenu::SetDf},       {"cEncal", &TBriefnessMenu::cEncal, &TBriefnessMenu::SetEncal},
    {"cEnJ", &TBriefnessMenu::cEnJ, &TBriefnessMenu::SetEnJ},    {"cFa", &TBriefnessMenu::cFA, &TBriefnessMenu::SetFA},
    {"cFat", &TBriefnessMenu::cFat, &TBriefnessMenu::SetFat},    {"cFe", &TBriefnessMenu::cFe, &TBriefnessMenu::SetFe},
    {"cK", &TBriefnessMenu::cK, &TBriefnessMenu::SetK},          {"cMg", &TBriefnessMenu::cMg, &TBriefnessMenu::SetMg},
    {"cMn", &TBriefnessMenu::cMn, &TBriefnessMenu::SetMn},       {"cNa", &TBriefnessMenu::cNa, &TBriefnessMenu::SetNa},
    {"cNn", &TBriefnessMenu::cNn, &TBriefnessMenu::SetNn},       {"cP", &TBriefnessMenu::cP, &TBriefnessMenu::SetP},
    {"cPro", &TBriefnessMenu::cPro, &TBriefnessMenu::SetPro},    {"cSe", &TBriefnessMenu::cSe, &TBriefnessMenu::SetSe},
    {"cVA", &TBriefnessMenu::cVA, &TBriefnessMenu::SetVA},       {"cVB1", &TBriefnessMenu::cVB1, &TBriefnessMenu::SetVB1},
    {"cVB2", &TBriefnessMenu::cVB2, &TBriefnessMenu::SetVB2},    {"cVC", &TBriefnessMenu::cVC, &TBriefnessMenu::SetVC},
    {"cVE", &TBriefnessMenu::cVE, &TBriefnessMenu::SetVE},       {"cZn", &TBriefnessMenu::cZn, &TBriefnessMenu::SetZn}};
//! The stored shares, shown until the next change of the lines.
const TStoredValue kStoredShares[] = {
    {"cPCp", &TBriefnessMenu::cPCp, &TBriefnessMenu::SetPCp},
    {"cPCf", &TBriefnessMenu::cPCf, &TBriefnessMenu::SetPCf},
    {"cPCc", &TBriefnessMenu::cPCc, &TBriefnessMenu::SetPCc},
    {"cZc_encal", &TBriefnessMenu::cZc_encal, &TBriefnessMenu::SetZc_encal},
    {"cWuc_encal", &TBriefnessMenu::cWuc_encal, &TBriefnessMenu::SetWuc_encal},
    {"cWanc_encal", &TBriefnessMenu::cWanc_encal, &TBriefnessMenu::SetWanc_encal},
    {"cJc_encal", &TBriefnessMenu::cJc_encal, &TBriefnessMenu::SetJc_encal}};

//! The per-meal columns the save writes: (meal, analysis column, menu setter for the value,
//! menu setter for the meal's share of the day).
struct TMealColumns
{
    // Passed to MealValue and MealShare to pick one meal's part of the analysis.
    TMeal meal;
    // ReadControls calls these in this field order, each with the matching energy, protein, fat or
    // carbohydrate value of the meal or its share.
    TSetter encal, pro, proShare, fat, fatShare, cho, choShare;
};
// One row per meal, so ReadControls writes the four meals' columns in a single loop.
const TMealColumns kMealColumns[] = {
    {TMeal::Breakfast, &TBriefnessMenu::SetEncal_zc, &TBriefnessMenu::SetPro_zc, &TBriefnessMenu::SetPro_Pzc,
     &TBriefnessMenu::SetFat_zc, &TBriefnessMenu::SetFat_Pzc, &TBriefnessMenu::SetCHO_zc, &TBriefnessMenu::SetCHO_Pzc},
    {TMeal::Lunch, &TBriefnessMenu::SetEncal_wc, &TBriefnessMenu::SetPro_wc, &TBriefnessMenu::SetPro_Pwc,
     &TBriefnessMenu::SetFat_wc, &TBriefnessMenu::SetFat_Pwc, &TBriefnessMenu::SetCHO_wc, &TBriefnessMenu::SetCHO_Pwc},
    {TMeal::Dinner, &TBriefnessMenu::SetEncal_wanc, &TBriefnessMenu::SetPro_wanc, &TBriefnessMenu::SetPro_Pwanc,
     &TBriefnessMenu::SetFat_wanc, &TBriefnessMenu::SetFat_Pwanc, &TBriefnessMenu::SetCHO_wanc, &TBriefnessMenu::SetCHO_Pwanc},
    {TMeal::Snack, &TBriefnessMenu::SetEncal_jc, &TBriefnessMenu::SetPro_jc, &TBriefnessMenu::SetPro_Pjc,
     &TBriefnessMenu::SetFat_jc, &TBriefnessMenu::SetFat_Pjc, &TBriefnessMenu::SetCHO_jc, &TBriefnessMenu::SetCHO_Pjc}};

//! What identifies a line for the analysis: a change that keeps it only moves the cost.
QString lineKey(const QString &meal, const QString &code, double grams)
{
    // The 0x1f separator keeps the parts from running into one another. The weight is printed to
    // 15 significant digits, so 150 and 150.5 give different keys. For example, meal "早餐", code
    // "F01" and 150 g give "早餐␟F01␟150".
    return meal + QChar(0x1f) + code + QChar(0x1f) + QString::number(grams, 'g', 15);
}

} // namespace

// Runs FormCreate and InitForm itself, because the six-argument constructor it delegates to does
// neither.
TfmBriefnessMenu::TfmBriefnessMenu(QWidget *owner, TDataObjectRoot *manager, TEditorCallback callback, int rowIndex)
    : TfmBriefnessMenu(owner, manager, std::move(callback), rowIndex, bmkGeneral, nullptr)
{
    FormCreate();
    InitForm();
}

// m_manager is null when manager is not a TBriefnessMenuManager. In that case a row index of 0 or
// more loads nothing, stepping gets no data set, and a new menu gets no code on insert.
TfmBriefnessMenu::TfmBriefnessMenu(QWidget *owner, TDataObjectRoot *manager, TEditorCallback callback, int rowIndex,
                                   TBriefnessMenuKind kind, TBriefnessMenu *menu)
    : TBaseForm(owner, manager, std::move(callback), rowIndex), ui(std::make_unique<Ui::TfmBriefnessMenu>()),
      m_manager(dynamic_cast<TBriefnessMenuManager *>(manager)), m_kind(kind), m_menu(menu)
{
    ui->setupUi(this);
    MarkEnterStep(ui->btnSaveAndClose);
    // With no menu passed in, the form owns one: the manager's new menu, or a bare TBriefnessMenu
    // when there is no manager.
    if (!m_menu) {
        m_ownMenu = m_manager ? m_manager->NewBriefnessMenu() : std::make_unique<TBriefnessMenu>();
        m_menu = m_ownMenu.get();
    }
    connect(ui->btnSaveAndClose, &QToolButton::clicked, this, Guarded(this, &TfmBriefnessMenu::btnSaveAndCloseClick));
    connect(ui->btnClone, &QToolButton::clicked, this, Guarded(this, &TfmBriefnessMenu::btnCloneClick));
    connect(ui->btnDelete, &QToolButton::clicked, this, Guarded(this, &TfmBriefnessMenu::btnDeleteClick));
    connect(ui->btnPrint, &QToolButton::clicked, this, Guarded(this, &TfmBriefnessMenu::btnPrintClick));
    connect(ui->btnNA, &QToolButton::clicked, this, Guarded(this, &TfmBriefnessMenu::btnNAClick));
    connect(ui->btnPre, &QToolButton::clicked, this, Guarded(this, &TfmBriefnessMenu::btnPreClick));
    connect(ui->btnNext, &QToolButton::clicked, this, Guarded(this, &TfmBriefnessMenu::btnNextClick));
    connect(ui->btnClose, &QToolButton::clicked, this, &QDialog::close);
    connect(ui->btnODProduct, &QToolButton::clicked, this, Guarded(this, &TfmBriefnessMenu::btnODProductClick));
    connect(ui->btnDetailSave, &QPushButton::clicked, this, Guarded(this, &TfmBriefnessMenu::btnDetailSaveClick));
    connect(ui->btnDetailEdit, &QPushButton::clicked, this, Guarded(this, &TfmBriefnessMenu::btnDetailEditClick));
    connect(ui->btnDetailDelete, &QPushButton::clicked, this, Guarded(this, &TfmBriefnessMenu::btnDetailDeleteClick));
    // Any of these four inputs recomputes the raw weight and the total price. edtEdible is only
    // shown in the group menu.
    for (TvxCurEdit *e : {ui->edtSwzl, ui->edtJgsh, ui->edtSwdj, ui->edtEdible})
        connect(e, &TvxCurEdit::OnChange, this, Guarded(this, &TfmBriefnessMenu::edtSwzlChange));
    connect(ui->tagBox1, &TqrCustomTagBox::OnAddButtonClick, this, Guarded(this, &TfmBriefnessMenu::tagBox1AddButtonClick));
    connect(ui->tagBox1, &TqrCustomTagBox::OnTagDeleteButtonClick, this, Guarded(this, &TfmBriefnessMenu::tag_del_click));
    // Only the group menu shows the edible share and names the two protein-source boxes of the
    // analysis panel.
    const bool group = m_kind == bmkOrganization;
    ui->lblEdible->setVisible(group);
    ui->edtEdible->setVisible(group);
    if (group) {
        setWindowTitle(QStringLiteral("团体膳食食谱"));
        ui->pnlAnalysis->SetCaption(QStringLiteral("edtPro_fzw"), QStringLiteral("植物性(g)"));
        ui->pnlAnalysis->SetCaption(QStringLiteral("edtPro_fdw"), QStringLiteral("动物性(g)"));
    }
    if (m_kind == bmkCustomised) {
        // A customised menu has no losses, prices or cost: only what the patient eats. The cost's
        // place stays, so that the stamps keep their width.
        for (QWidget *w : std::initializer_list<QWidget *>{ui->lblQtzfy, ui->edtQtzfy}) {
            // Keeps the space of the hidden cost label and box in the layout.
            QSizePolicy policy = w->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            w->setSizePolicy(policy);
        }
        // The customised menu also hides copy and stepping, so btnCloneClick and stepTo are not
        // reached from these buttons there.
        for (QWidget *w : std::initializer_list<QWidget *>{ui->lblPtsh, ui->edtPtsh, ui->lblJgsh, ui->edtJgsh, ui->lblYljgqz,
                                                           ui->edtYljgqz, ui->lblSwdj, ui->edtSwdj, ui->lblSwzj, ui->edtSwzj,
                                                           ui->lblQtzfy, ui->edtQtzfy, ui->btnClone, ui->btnPre, ui->btnNext})
            w->hide();
    }
}

QString TfmBriefnessMenu::Entity() const
{
    return m_kind == bmkCustomised ? kPatientEntity : kEntity;
}

TfmBriefnessMenu::~TfmBriefnessMenu() = default;

void TfmBriefnessMenu::ControlEntered(QWidget *control)
{
    // The meal is the first thing a line needs, so its list drops down on entry; the group
    // menu's stays closed. A click opens the list itself, and the list may have been left again
    // before this runs: it opens only on a combo that still has the focus and a closed list.
    if (control != ui->cmbCb || m_kind == bmkOrganization)
        return;
    // Queued, so the check runs after the focus change has been handled. Bound to this form as
    // context, the call is dropped if the form is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            QComboBox *meal = ui->cmbCb;
            if (meal->hasFocus() && isActiveWindow() && !meal->view()->isVisible())
                meal->showPopup();
        },
        Qt::QueuedConnection);
}

// Order matters: the meal combo and the line editor with its hooks must exist before
// LoadOrDefaults and FillControls run, and rights are applied last to the filled record.
void TfmBriefnessMenu::InitForm()
{
    TBaseForm::InitForm();
    // Lists the 'Cb' dictionary entries by code and shows cName. Its Text() is what the kCb column
    // of a line holds.
    m_meals = new TvxComboBox_Query(ui->cmbCb,
                                    QStringLiteral("select cID,cCode,cName from BaseSystemDictionary where cType='Cb' order by cCode "),
                                    QStringLiteral("cID"), QStringLiteral("cName"));
    SetupDetailGrid();
    TvxStringGrid *grid = ui->grdODetail;
    // The meal column is not bound. It travels through m_meals in the WriteExtra and ReadExtra
    // hooks instead. The edible box is bound only where its column exists.
    grid->BindControl(ui->edtFoodCode, kFoodCode, false);
    grid->BindControl(ui->edtFoodName, kFoodName, false);
    grid->BindControl(ui->edtSwzl, kSwzl, false);
    if (m_kind == bmkOrganization)
        grid->BindControl(ui->edtEdible, kEdible, false);
    grid->BindControl(ui->edtPtsh, kPtsh, false);
    grid->BindControl(ui->edtJgsh, kJgsh, false);
    grid->BindControl(ui->edtYljgqz, kYljgqz, false);
    grid->BindControl(ui->edtSwdj, kSwdj, false);
    grid->BindControl(ui->edtSwzj, kSwzj, false);
    grid->BindControl(ui->edtCpmc, kCpmc, false);
    // Rows are keyed on the food code column. The editor calls Validate, Replacing, WriteExtra,
    // ReadExtra, Removing and Clear around its save, edit and delete steps.
    m_lines = std::make_unique<TInlineRowEditor>(this, grid, kFoodCode, ui->btnDetailSave, ui->btnDetailEdit, ui->btnDetailDelete);
    m_lines->Validate = [this] { return ValidateLine(); };
    m_lines->Replacing = [this](int row) {
        // The old line goes out of the cost; out of the analysis only when the meal, the food
        // or the weight changes (a price-only change leaves the analysis as it is).
        TvxStringGrid *g = ui->grdODetail;
        // Remembers the old row's key for WriteExtra. For a new line no Replacing runs, so
        // m_replacedKey stays empty and WriteExtra always adds the line.
        m_replacedKey = lineKey(g->GetCellByKey(kCb, row).trimmed(), g->GetCellByKey(kFoodCode, row).trimmed(), DetailCellValue(g, kSwzl, row));
        // Example: if only the price changes, both keys are equal, nothing leaves the analysis,
        // and WriteExtra adds nothing either. If the weight goes from 100 to 120, the 100 g leave
        // here and the 120 g are added in WriteExtra.
        if (m_replacedKey != lineKey(m_meals->Text().trimmed(), ui->edtFoodCode->text().trimmed(), ui->edtSwzl->AsFloat()))
            addLine(g->GetCellByKey(kCb, row).trimmed(), g->GetCellByKey(kFoodCode, row).trimmed(), DetailCellValue(g, kSwzl, row), -1);
        // The old total price leaves the cost box; WriteExtra adds the new one, so the cost
        // follows price-only changes too.
        ui->edtQtzfy->SetAsFloat(ui->edtQtzfy->AsFloat() - DetailCellValue(g, kSwzj, row));
    };
    m_lines->WriteExtra = [this](int row) {
        TvxStringGrid *g = ui->grdODetail;
        const QString meal = m_meals->Text().trimmed();
        // The meal comes from the combo, as the grid does not bind it.
        g->ColumnByKey(kCb)[row] = meal;
        const QString key = lineKey(meal, g->GetCellByKey(kFoodCode, row).trimmed(), DetailCellValue(g, kSwzl, row));
        if (key != m_replacedKey)
            addLine(meal, g->GetCellByKey(kFoodCode, row).trimmed(), DetailCellValue(g, kSwzl, row), 1);
        // Cleared so that the next new line is compared with an empty key and counted.
        m_replacedKey.clear();
        ui->edtQtzfy->SetAsFloat(ui->edtQtzfy->AsFloat() + DetailCellValue(g, kSwzj, row));
        showAnalysis();
    };
    // Sets the combo back to the row's meal when the row is taken into the inputs.
    m_lines->ReadExtra = [this](int row) { m_meals->SetText(ui->grdODetail->GetCellByKey(kCb, row).trimmed()); };
    m_lines->Removing = [this](int row) {
        TvxStringGrid *g = ui->grdODetail;
        // Marks the row's menu item by its item index before its values are read, so the cells
        // read below are still those of the row.
        FlagDetailLine(*m_menu, g, kItemIndex, row);
        // The row's food and weight leave the analysis and its total price leaves the cost, so the
        // analysis and cost box match the remaining lines.
        addLine(g->GetCellByKey(kCb, row).trimmed(), g->GetCellByKey(kFoodCode, row).trimmed(), DetailCellValue(g, kSwzl, row), -1);
        ui->edtQtzfy->SetAsFloat(ui->edtQtzfy->AsFloat() - DetailCellValue(g, kSwzj, row));
        showAnalysis();
    };
    m_lines->Clear = [this] { ClearLineInputs(); };
    TUIServicesObject::SetupTagBox(ui->tagBox1);
    // The tag button reads between the name and the lines; made with the tag box, it would come
    // after the lines' grid.
    QWidget::setTabOrder(ui->edtSpmc, ui->tagBox1->AddButton());
    // Filling follows loading, so the controls show either the new menu's defaults or the loaded
    // record.
    LoadOrDefaults();
    FillControls();
    ApplyRights();
}

// A negative row index means a new menu. Otherwise the manager list's current record is loaded.
// Without a manager, m_menu stays as it was passed in or created.
void TfmBriefnessMenu::LoadOrDefaults()
{
    if (RowIndex() < 0)
        NewMenuDefaults();
    else if (m_manager)
        m_menu->LoadFromDataSet(m_manager->List()->DataSet());
}

void TfmBriefnessMenu::SetupDetailGrid()
{
    // Each spec is "caption=key,width". The keys must match the k… constants above.
    QStringList columns = {QStringLiteral("餐别=cCb,50"),           QStringLiteral("菜品名称=cCpmc,80"),
                           QStringLiteral("编码=cFoodCode,60"),     QStringLiteral("食物=cFoodname,150"),
                           QStringLiteral("重量(g)=#cSwzl,60"),     QStringLiteral("加工损耗(%)=#cJgsh,70"),
                           QStringLiteral("烹调损耗(%)=#cPtsh,70"), QStringLiteral("加工前重(g)=#cYljgqz,100"),
                           QStringLiteral("单价(元)=$cSwdj,60"),    QStringLiteral("总价(元)=$cSwzj,60"),
                           QStringLiteral("ID=@cBMI_ID,100"),       QStringLiteral("ItemIndex=@ItemIndex,100")};
    // Position 4 puts the edible share after the food name, just before the weight.
    if (m_kind == bmkOrganization)
        columns.insert(4, QStringLiteral("可食部(%)=#cEdible,70"));

    // The grid gets one column more than there are specs.
    ui->grdODetail->SetColCount(int(columns.size()) + 1);
    ui->grdODetail->SetColumnSpecs(columns);
    // The customised menu keeps no losses, prices or raw weight: their columns stay empty and hidden.
    if (m_kind == bmkCustomised)
        for (const QString &key : {kJgsh, kPtsh, kYljgqz, kSwdj, kSwzj})
            ui->grdODetail->SetColWidths(ui->grdODetail->IndexOfKey(key), -1);
}

// A new menu starts with an empty code, which the insert in SaveRecord fills from the manager. Its
// creator is also the operator, with the same time stamp.
void TfmBriefnessMenu::NewMenuDefaults()
{
    const TCurrentOperator op = CurrentOperator(m_menu->Connection());
    m_menu->SetBMCode(QString());
    m_menu->SetCreatorID(op.personKey);
    m_menu->SetCreator(op.name);
    m_menu->SetCreatDatetime(QDateTime::currentDateTime());
    m_menu->SetOperatorID(op.personKey);
    m_menu->SetOperator(op.name);
    m_menu->SetOperatorDatetime(m_menu->cCreatDatetime());
}

const TfmBriefnessMenu::TFood &TfmBriefnessMenu::food(const QString &code)
{
    // Each code's values are read once, then served from m_foods. FillControls clears the cache,
    // so a shown record reads fresh values.
    auto it = m_foods.find(code);
    if (it == m_foods.end()) {
        TFood f;
        f.values = TFoodValuesReader::ReadKept(m_foodReader, m_menu->Connection(), code, &f.proteinSource);
        it = m_foods.insert(code, f);
    }
    return *it;
}

// An empty code adds or removes nothing, so blank rows never touch the analysis. A positive sign
// adds the food and any other sign removes it.
void TfmBriefnessMenu::addLine(const QString &meal, const QString &code, double grams, int sign)
{
    if (code.isEmpty())
        return;
    const TFood &f = food(code);
    if (sign > 0)
        m_analysis.AddFood(meal, f.values, grams, f.proteinSource);
    else
        m_analysis.RemoveFood(meal, f.values, grams, f.proteinSource);
}

void TfmBriefnessMenu::showAnalysis()
{
    ui->pnlAnalysis->ShowAnalysis(m_analysis);
}

void TfmBriefnessMenu::FillControls()
{
    TBaseForm::FillControls();
    TvxStringGrid *grid = ui->grdODetail;
    // The grid is told of its cells once, when the record is shown.
    std::optional<TvxStringGridModel::TUpdateGuard> batch(std::in_place, grid->Model());
    // Rows 1 to RowCount()-2 hold lines, so the grid is kept two rows larger than the item count.
    if (grid->RowCount() < m_menu->GetItemCount() + 2)
        grid->ResizeRows(m_menu->GetItemCount() + 2);
    grid->ClearCells();
    m_lines->Reset();
    m_analysis.Reset();
    m_foods.clear();
    // A menu not yet stored (ID below 0) gets a read-only code box with the food name box's
    // palette; a stored one uses the form's palette.
    const bool fresh = m_menu->ID() < 0;
    ui->edtBMCode->setText(m_menu->cBMCode());
    ui->edtBMCode->setReadOnly(fresh);
    ui->edtBMCode->setPalette(fresh ? ui->edtFoodName->palette() : palette());
    ui->edtSpmc->setText(m_menu->cSpmc());
    ui->edtQtzfy->SetAsFloat(m_menu->cQtzfy());
    ui->edtCreator->setText(StampText(m_menu->cCreator(), m_menu->cCreatDatetime()));
    ui->edtOperator->setText(StampText(m_menu->cOperator(), m_menu->cOperatorDatetime()));
    // The lines' foods are read at once.
    QStringList codes;
    // Only the undeleted lines' foods are prefetched, the same lines the loop below shows.
    for (int i = 0; i < m_menu->GetItemCount(); ++i) {
        if (!m_menu->GetItem(i)->DeleteFlag())
            codes << m_menu->GetItem(i)->cFoodCode();
    }
    if (TFoodValuesReader *reader = TFoodValuesReader::Kept(m_foodReader, m_menu->Connection()))
        reader->Prefetch(codes);
    // Row 0 is the header row; lines start at row 1.
    int row = 1;
    TvxGridColumnCells cb = grid->ColumnByKey(kCb), cpmc = grid->ColumnByKey(kCpmc), foodCode = grid->ColumnByKey(kFoodCode),
                       foodName = grid->ColumnByKey(kFoodName), yljgqz = grid->ColumnByKey(kYljgqz),
                       swzl = grid->ColumnByKey(kSwzl), jgsh = grid->ColumnByKey(kJgsh), ptsh = grid->ColumnByKey(kPtsh),
                       swdj = grid->ColumnByKey(kSwdj), swzj = grid->ColumnByKey(kSwzj), id = grid->ColumnByKey(kID),
                       itemIndex = grid->ColumnByKey(kItemIndex);
    for (int i = 0; i < m_menu->GetItemCount(); ++i) {
        const TBriefnessMenuItem *line = m_menu->GetItem(i);
        if (line->DeleteFlag())
            continue;
        // Grows the grid so that one spare row always follows the last line.
        if (row > grid->RowCount() - 2)
            grid->ResizeRows(row + 2);
        cb[row] = line->cCb();
        cpmc[row] = line->cCpmc();
        foodCode[row] = line->cFoodCode();
        foodName[row] = line->cFoodName();
        if (m_kind == bmkOrganization)
            grid->ColumnByKey(kEdible)[row] = FloatToText(line->cEdible());
        yljgqz[row] = FloatToText(line->cYljgqz());
        swzl[row] = FloatToText(line->cSwzl());
        jgsh[row] = FloatToText(line->cJgsh());
        ptsh[row] = FloatToText(line->cPtsh());
        swdj[row] = FloatToText(line->cSwdj());
        swzj[row] = FloatToText(line->cSwzj());
        id[row] = line->ID() > 0 ? QString::number(line->ID()) : QString();
        // i counts deleted items too, so a row still finds its own menu item when earlier items
        // are flagged.
        itemIndex[row] = QString::number(i);
        // Feeds the per-meal analysis. The totals set just below then replace the day's totals
        // from these lines.
        addLine(line->cCb(), line->cFoodCode(), line->cSwzl(), 1);
        ++row;
    }
    // The menu opens on its totals as they were saved (a food gone from the composition table
    // since then still counts in them); the next line adds to them, and the next save works
    // them out again from the lines, once every line's food is in the table again.
    for (const TStoredValue &v : kStored)
        m_analysis.SetTotal(QString::fromLatin1(v.column), (m_menu->*v.get)());
    // The stored shares of protein, fat, carbohydrate and each meal are shown as saved until the
    // lines change.
    for (const TStoredValue &v : kStoredShares)
        m_analysis.SetStoredShare(QString::fromLatin1(v.column), (m_menu->*v.get)());
    showAnalysis();
    ShowTags();
    // Filling the menu must not count as an edit. The snapshot taken next is what HasUnsavedInput
    // compares against.
    m_menu->SetModified(false);
    markShown();
    batch.reset();
    // Only warns here. SaveRecord refuses with the same check (last argument true).
    const QString missing = LinesWithoutFoodText(m_menu->Connection(), grid, kFoodCode, kFoodName, false);
    if (!missing.isEmpty())
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), missing);
}

void TfmBriefnessMenu::ReadControls()
{
    TBaseForm::ReadControls();
    // The code box is read-only for a new menu, so a new menu's code here is the empty default
    // until the insert sets one.
    m_menu->SetBMCode(ui->edtBMCode->text().trimmed());
    m_menu->SetSpmc(ui->edtSpmc->text().trimmed());
    // A customised menu leaves its stored cost as it was.
    if (m_kind != bmkCustomised)
        m_menu->SetQtzfy(ui->edtQtzfy->AsFloat());
    m_menu->SetOperatorID(CurrentOperator(m_menu->Connection()).personKey);
    TvxStringGrid *grid = ui->grdODetail;
    // The first row without a meal ends the lines, as the line editor does not leave gaps.
    for (int row = 1; row <= grid->RowCount() - 2; ++row) {
        if (grid->GetCellByKey(kCb, row).trimmed().isEmpty())
            break;
        TBriefnessMenuItem *line = DetailLineOfRow(*m_menu, grid, kItemIndex, row);
        line->SetCb(grid->GetCellByKey(kCb, row).trimmed());
        line->SetFoodCode(grid->GetCellByKey(kFoodCode, row).trimmed());
        line->SetFoodName(grid->GetCellByKey(kFoodName, row).trimmed());
        // A customised line carries no losses or prices: they are written as 0.
        const bool priced = m_kind != bmkCustomised;
        line->SetYljgqz(priced ? DetailCellValue(grid, kYljgqz, row) : 0.0);
        line->SetSwzl(DetailCellValue(grid, kSwzl, row));
        line->SetJgsh(priced ? DetailCellValue(grid, kJgsh, row) : 0.0);
        line->SetPtsh(priced ? DetailCellValue(grid, kPtsh, row) : 0.0);
        line->SetSwdj(priced ? DetailCellValue(grid, kSwdj, row) : 0.0);
        line->SetSwzj(priced ? DetailCellValue(grid, kSwzj, row) : 0.0);
        if (m_kind == bmkOrganization)
            line->SetEdible(DetailCellValue(grid, kEdible, row));
        // A line takes the operator who saves it as both creator and operator.
        line->SetCreatorID(m_menu->cOperatorID());
        line->SetOperatorID(m_menu->cOperatorID());
        line->SetCpmc(grid->GetCellByKey(kCpmc, row).trimmed());
        // Any changed line marks the whole menu changed, so the save has something to write.
        if (line->Modified())
            m_menu->SetModified(true);
    }
    // SaveRecord runs RecomputeFromGrid before this, so the totals come from the lines alone, not
    // from the stored values.
    for (const TStoredValue &v : kStored)
        (m_menu->*v.set)(m_analysis.Total(QString::fromLatin1(v.column)));
    // A share with no value (value_or) is written as 0.
    m_menu->SetPCp(m_analysis.ProteinEnergyShare().value_or(0));
    m_menu->SetPCf(m_analysis.FatEnergyShare().value_or(0));
    m_menu->SetPCc(m_analysis.CarbohydrateEnergyShare().value_or(0));
    m_menu->SetZc_encal(m_analysis.MealEnergyShare(TMeal::Breakfast).value_or(0));
    m_menu->SetWuc_encal(m_analysis.MealEnergyShare(TMeal::Lunch).value_or(0));
    m_menu->SetWanc_encal(m_analysis.MealEnergyShare(TMeal::Dinner).value_or(0));
    m_menu->SetJc_encal(m_analysis.MealEnergyShare(TMeal::Snack).value_or(0));
    for (const TMealColumns &m : kMealColumns) {
        (m_menu->*m.encal)(m_analysis.MealValue(m.meal, QStringLiteral("cEncal")));
        (m_menu->*m.pro)(m_analysis.MealValue(m.meal, QStringLiteral("cPro")));
        (m_menu->*m.proShare)(m_analysis.MealShare(m.meal, QStringLiteral("cPro")).value_or(0));
        (m_menu->*m.fat)(m_analysis.MealValue(m.meal, QStringLiteral("cFat")));
        (m_menu->*m.fatShare)(m_analysis.MealShare(m.meal, QStringLiteral("cFat")).value_or(0));
        (m_menu->*m.cho)(m_analysis.MealValue(m.meal, QStringLiteral("cCHO")));
        (m_menu->*m.choShare)(m_analysis.MealShare(m.meal, QStringLiteral("cCHO")).value_or(0));
    }
    // Source 0 is written to Pro_fzw and source 1 to Pro_fdw. These are the boxes the group menu
    // captions as plant and animal protein.
    m_menu->SetPro_fzw(m_analysis.ProteinBySource(0));
    m_menu->SetPro_fdw(m_analysis.ProteinBySource(1));
}

QString TfmBriefnessMenu::snapshot() const
{
    // Covers the code, name, tags and grid, but not the cost box or the line inputs.
    return DetailSnapshot({ui->edtBMCode->text(), ui->edtSpmc->text(), m_menu->Tags()->GetTagsText()}, ui->grdODetail);
}

void TfmBriefnessMenu::markShown()
{
    m_shown = snapshot();
}

bool TfmBriefnessMenu::HasUnsavedInput() const
{
    // A food chosen in the line inputs but not yet saved into the grid also counts as unsaved
    // input.
    return snapshot() != m_shown || !ui->edtFoodCode->text().trimmed().isEmpty();
}

// ---------------------------------------------------------------- lines

void TfmBriefnessMenu::ClearLineInputs()
{
    // Index -1 leaves the meal combo empty, which ValidateLine refuses for the next line.
    ui->cmbCb->setCurrentIndex(-1);
    for (QLineEdit *e : {ui->edtFoodCode, ui->edtFoodName, ui->edtCpmc})
        e->clear();
    // Every input goes to 0 at once: the raw weight and price need not follow each of them.
    m_clearing = true;
    for (TvxCurEdit *e : {ui->edtSwzl, ui->edtPtsh, ui->edtJgsh, ui->edtYljgqz, ui->edtSwdj, ui->edtSwzj})
        e->SetAsFloat(0);
    m_clearing = false;
    // Puts the editor back into its add state: edit text reset, delete enabled and the grid usable
    // again.
    ui->btnDetailEdit->setText(QStringLiteral("修改"));
    ui->btnDetailDelete->setEnabled(true);
    ui->grdODetail->setEnabled(true);
}

bool TfmBriefnessMenu::ValidateLine()
{
    // Each rule with the field the operator mends it in: a computed box by the input it comes
    // from, the food by its picker.
    QString problem;
    QWidget *field = nullptr;
    // Records the first failing rule and the control that receives it; the if-chain below stops at
    // the first failure.
    const auto refuse = [&problem, &field](const QString &text, QWidget *in) {
        problem = text;
        field = in;
    };
    if (m_meals->Text().trimmed().isEmpty())
        refuse(QStringLiteral("<餐别不允许是空值！"), ui->cmbCb);
    else if (ui->edtFoodCode->text().trimmed().isEmpty())
        refuse(QStringLiteral("<食物编码>不允许是空值！"), ui->btnODProduct);
    else if (m_kind == bmkCustomised && ui->edtSwzl->AsFloat() <= 0)
        refuse(QStringLiteral("<食物重量>不允许是空值！！"), ui->edtSwzl);
    else if (m_kind == bmkCustomised)
        problem.clear();
    else if (ui->edtPtsh->text().trimmed().isEmpty())
        refuse(QStringLiteral("<烹调损耗>不允许是空值！！"), ui->edtPtsh);
    else if (ui->edtJgsh->text().trimmed().isEmpty())
        refuse(QStringLiteral("<加工损耗>不允许是空值！！"), ui->edtJgsh);
    else if (ui->edtYljgqz->text().trimmed().isEmpty())
        refuse(QStringLiteral("<原料加工前重>不允许是空值！！"), ui->edtSwzl);
    else if (ui->edtSwzl->AsFloat() <= 0)
        refuse(QStringLiteral("<食物重量>不允许是空值！！"), ui->edtSwzl);
    else if (ui->edtSwdj->text().trimmed().isEmpty())
        refuse(QStringLiteral("<食物单价>不允许是空值！！"), ui->edtSwdj);
    else if (ui->edtSwzj->text().trimmed().isEmpty())
        refuse(QStringLiteral("<食物总价>不允许是空值！！"), ui->edtSwdj);
    else
        refuse(ProcessingLossProblem(ui->edtJgsh->AsFloat()), ui->edtJgsh);
    if (problem.isEmpty())
        return true;
    // The line editor reports the problem at the field; its result is returned as the validation
    // result.
    return m_lines->Refuse(problem, field);
}

void TfmBriefnessMenu::edtSwzlChange()
{
    // Skipped while ClearLineInputs zeroes the boxes one by one, and in the customised menu, which
    // has no raw weight or price.
    if (m_clearing || m_kind == bmkCustomised)
        return;
    const double loss = ui->edtJgsh->AsFloat();
    // A group menu buys the whole food for its edible part (0 and 100 mean all of it).
    double raw = ui->edtSwzl->AsFloat();
    const double edible = m_kind == bmkOrganization ? ui->edtEdible->AsFloat() : 100.0;
    // Example for a group line: 200 g eaten at 80 % edible gives a raw weight of 200 / 0.8 = 250
    // g.
    if (edible != 0 && edible != 100)
        raw = raw / (edible / 100);
    // A loss of 100 % leaves nothing to divide by: the raw weight stays as it was.
    if (loss == 0)
        ui->edtYljgqz->SetAsFloat(raw);
    else if (loss != 100)
        ui->edtYljgqz->SetAsFloat(raw / (1 - loss / 100));
    // The price is per kg: 312.5 g at 10 per kg gives 312.5 / 1000 × 10 = 3.125.
    ui->edtSwzj->SetAsFloat(ui->edtYljgqz->AsFloat() / 1000 * ui->edtSwdj->AsFloat());
}

void TfmBriefnessMenu::btnODProductClick()
{
    TUIServicesObject *service = LocalUIService();
    if (!service)
        return;
    TFoodElement f;
    f.Clear();
    // The picker fills f. An empty code afterwards means nothing was chosen, and the inputs keep
    // their values.
    service->ShowSelectFoodForm(&f);
    if (f.cFoodCode().isEmpty())
        return;
    ui->edtFoodCode->setText(f.cFoodCode());
    ui->edtFoodName->setText(f.cFD_name());
    // Only the group menu takes the food's edible share; its OnChange then recomputes the raw
    // weight and price.
    if (m_kind == bmkOrganization)
        ui->edtEdible->SetAsFloat(f.cEdible());
}

void TfmBriefnessMenu::btnDetailSaveClick()
{
    m_lines->Save();
}

void TfmBriefnessMenu::btnDetailEditClick()
{
    m_lines->ToggleEdit();
}

void TfmBriefnessMenu::btnDetailDeleteClick()
{
    m_lines->Delete();
}

void TfmBriefnessMenu::RecomputeFromGrid()
{
    // Drops the stored totals and counts only the grid's lines. The first row without a food code
    // ends them.
    m_analysis.Reset();
    const TvxStringGrid *grid = ui->grdODetail;
    for (int row = 1; row <= grid->RowCount() - 2; ++row) {
        const QString code = grid->GetCellByKey(kFoodCode, row).trimmed();
        if (code.isEmpty())
            break;
        addLine(grid->GetCellByKey(kCb, row).trimmed(), code, DetailCellValue(grid, kSwzl, row), 1);
    }
    showAnalysis();
}

bool TfmBriefnessMenu::hasLines() const
{
    // Row 1 is the first line row, so an empty code there means no lines at all.
    return !ui->grdODetail->GetCellByKey(kFoodCode, 1).trimmed().isEmpty();
}

// ---------------------------------------------------------------- tags

void TfmBriefnessMenu::ShowTags()
{
    TqrTagBox *box = ui->tagBox1;
    // Empties the box from the last tag back, then rebuilds it from the menu's tag cache.
    while (box->TagCount() > 0)
        box->DeleteTag(box->TagCount() - 1);
    TTagCacheManager *tags = m_menu->Tags();
    for (int i = 0; i < tags->GetCount(); ++i) {
        TTagCacheObject *entry = tags->GetItem(i);
        const QString name = tags->KeyAt(i);
        // Tags marked removed and names already in the box are skipped, so each name shows once.
        if (entry->State == tsRemoved || box->IndexOfTag(name) >= 0)
            continue;
        TqrTagLabel *label = box->GetTag(box->AddTag(name, entry->GetRelationship()->term_taxonomy_id()));
        label->setStyleSheet(QStringLiteral("color: fuchsia;"));
        label->Button()->setToolTip(PlainToolTip(QStringLiteral("删除标签：") + name));
    }
}

void TfmBriefnessMenu::tagBox1AddButtonClick()
{
    TUIServicesObject *service = LocalUIService();
    // Without a UI service, or with blank input, no tag is added.
    const QString text = service ? service->ShowTagInputForm() : QString();
    if (text.trimmed().isEmpty())
        return;
    m_menu->Tags()->AddTagsText(text);
    ShowTags();
}

void TfmBriefnessMenu::tag_del_click(TqrCustomTagLabel *sender)
{
    // A label of another type is ignored.
    auto *label = qobject_cast<TqrTagLabel *>(sender);
    if (!label)
        return;
    const QString name = label->TagCaption();
    // Removed from the menu's tags and from the box by name, without rebuilding the box.
    m_menu->Tags()->RemoveTag(name);
    ui->tagBox1->RemoveTag(name);
}

// ---------------------------------------------------------------- save, print, copy, delete, step

int TfmBriefnessMenu::SaveRecord(QString &message)
{
    // Each refusal below sets m_plainRefusal, so ShowSaveResult shows its text as it stands. An
    // error from SaveSteps leaves it empty and gets framed instead.
    m_plainRefusal.clear();
    if (!MaySave(smBriefnessMenu, m_menu)) {
        m_plainRefusal = QStringLiteral("您没有保存一日食谱的权限。");
        message = m_plainRefusal;
        return -1;
    }
    // Checked in this order: save right, at least one line, the group menu's name, then foods
    // missing from the table.
    if (!hasLines())
        return RefuseNoLines(message);
    if (m_kind == bmkOrganization && ui->edtSpmc->text().trimmed().isEmpty()) {
        // A group menu is chosen by its name: refused, with the focus on the name.
        m_plainRefusal = QStringLiteral("请填写食谱名称。");
        message = m_plainRefusal;
        ui->edtSpmc->setFocus();
        return -1;
    }
    m_plainRefusal = LinesWithoutFoodText(m_menu->Connection(), ui->grdODetail, kFoodCode, kFoodName, true);
    if (!m_plainRefusal.isEmpty()) {
        message = m_plainRefusal;
        return -1;
    }
    // The analysis is rebuilt from the grid first, so ReadControls writes totals that no longer
    // include the stored values.
    RecomputeFromGrid();
    const int result = SaveSteps(
        message, Entity(), m_menu,
        [this] {
            if (m_manager)
                m_menu->SetBMCode(m_manager->GetNewMenuCode(m_kind));
            m_menu->SetEdit_type(m_kind);
            m_menu->Insert();
        },
        [this] { m_menu->Update(); });
    // Only a successful save takes a new snapshot and applies the rights again, for the now-stored
    // menu.
    if (result == 0) {
        markShown();
        ApplyRights();
    }
    return result;
}

int TfmBriefnessMenu::RefuseNoLines(QString &message)
{
    m_plainRefusal = kNoLines;
    message = kNoLines;
    // Points the operator to the start of the line inputs.
    LeadRefusalTo(m_lines->LineStart());
    return -1;
}

void TfmBriefnessMenu::SaveWithMessage()
{
    SaveShowingResult();
}

void TfmBriefnessMenu::ShowSaveResult(int result, const QString &message)
{
    // A refusal (no lines, no name, no right) is said as it stands; an error that stopped the
    // save follows the words of the editor's failure message.
    QString text = message;
    // Only an unexpected error is checked again. A refusal already carries its own text.
    if (result != 0 && m_plainRefusal.isEmpty()) {
        // A food import on another workstation may have removed a line's food after the check
        // before the save, and the save then refused the line: that is said as the check says it,
        // naming the grid's rows. Reading the table again only words the refusal; when it fails,
        // the save's own error stands.
        try {
            // The table is read again only to word the message. An exception leaves the save's own
            // error in place.
            m_plainRefusal = LinesWithoutFoodText(m_menu->Connection(), ui->grdODetail, kFoodCode, kFoodName, true);
        } catch (const std::exception &) {
        }
        if (!m_plainRefusal.isEmpty())
            text = m_plainRefusal;
    }
    if (result != 0 && m_plainRefusal.isEmpty()) {
        // An error's text may already name the save ("保存简单食谱失败：…"): the frame says it once.
        const QString named = QStringLiteral("保存") + Entity() + QStringLiteral("失败：");
        // Example: "保存简单食谱失败：X" becomes "X", and then "简单食谱保存失败！请重试。\r\n错误信息：X". The group menu
        // gets "…保存失败！" with no retry line.
        if (text.startsWith(named))
            text.remove(0, named.size());
        text = Entity()
            + (m_kind == bmkOrganization ? QStringLiteral("保存失败！") : QStringLiteral("保存失败！请重试。\r\n错误信息："))
            + text;
    }
    ShowResult(result, text);
    // Cleared, so the next result is not mistaken for a refusal.
    m_plainRefusal.clear();
}

void TfmBriefnessMenu::btnSaveAndCloseClick()
{
    if (ui->btnSaveAndClose->isEnabled())
        SaveWithMessage();
}

bool TfmBriefnessMenu::savedWithMessageFor(const QString &action, const TRecordState *state)
{
    // Passes whether anything is unsaved, which lets the helper decide whether a save must come
    // first.
    return SavedWithMessageFor(Entity(), action, smBriefnessMenu, state, HasUnsavedInput());
}

bool TfmBriefnessMenu::savedFor(const QString &action)
{
    QString message;
    // The record is saved first if needed. Only a result of 0 lets the action go on.
    if (SaveFirst(message, Entity(), action, smBriefnessMenu, m_menu, HasUnsavedInput()) == 0)
        return true;
    // An empty grid (or a group menu without a name) says only that it cannot be saved.
    ShowResult(-1, m_plainRefusal.isEmpty() ? message : m_plainRefusal);
    m_plainRefusal.clear();
    return false;
}

int TfmBriefnessMenu::PrintRecord(QString &message)
{
    // Printing stops silently when the save before it failed; that failure has already been shown.
    if (!savedFor(QStringLiteral("打印")))
        return 0;
    QString sql;
    // The report runs on the SQL the menu gives for its stored record, which is why the save comes
    // first.
    m_menu->GetPrintSQL(sql);
    return ReportPrinting::Print(kReportKey, sql, message);
}

void TfmBriefnessMenu::btnPrintClick()
{
    PrintWithMessage(ui->btnPrint);
}

void TfmBriefnessMenu::btnNAClick()
{
    // The assessment runs on the saved menu with a fresh, cleared set of DRIs.
    if (!ui->btnNA->isEnabled() || !savedWithMessageFor(QStringLiteral("营养评价"), m_menu))
        return;
    auto dris = NewConnectedObject<TDRIs>(m_menu->Connection());
    dris->Clear();
    ShowNutritionalAssessmentWizard(nullptr, m_menu, dris.get());
}

void TfmBriefnessMenu::btnCloneClick()
{
    if (!ui->btnClone->isEnabled() || !savedFor(QStringLiteral("复制")))
        return;
    // After saving, the form switches to a new copy: row index -1, a fresh creator and empty code,
    // then a refill and rights for a new record.
    m_menu->CopyAsNew();
    SetRowIndex(-1);
    NewMenuDefaults();
    FillControls();
    ApplyRights();
}

void TfmBriefnessMenu::btnDeleteClick()
{
    // Runs through the shared delete steps with the menu's own Delete.
    DeleteSteps(Entity(), m_menu, [this] { m_menu->Delete(); }, smBriefnessMenu);
}

void TfmBriefnessMenu::stepTo(bool forward)
{
    // Stepping shows the next menu as stored; what was typed into this one is dropped.
    StepRecord(m_manager ? m_manager->List()->DataSet() : nullptr, forward, ui->btnPre, ui->btnNext,
               [this](TClientDataSet *ds) {
                   m_menu->LoadFromDataSet(ds);
                   FillControls();
               });
}

void TfmBriefnessMenu::btnPreClick()
{
    stepTo(false);
}

void TfmBriefnessMenu::btnNextClick()
{
    stepTo(true);
}

// Saving follows MaySave for this menu; copying, deleting, printing and assessment follow the
// matching module rights.
void TfmBriefnessMenu::ApplyRights()
{
    ui->btnClone->setEnabled(Rights::Has(smBriefnessMenu, pvAdd));
    ui->btnSaveAndClose->setEnabled(MaySave(smBriefnessMenu, m_menu));
    ui->btnDelete->setEnabled(Rights::Has(smBriefnessMenu, pvDelete));
    ui->btnPrint->setEnabled(Rights::Has(smBriefnessMenu, pvPrint));
    ui->btnNA->setEnabled(Rights::Has(smBriefnessMenu, pvSpecial));
}
