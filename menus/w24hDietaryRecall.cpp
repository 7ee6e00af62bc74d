/*
 * Edits one 24-hour dietary recall: its date, a grid of food lines and the day's nutrient
 * analysis. The grid is the working copy of the lines. Each line is edited in a separate line
 * editor on one reused item, and that editor's callback, LineSaved, writes it back into a grid
 * row. RecalcNutrients rebuilds the analysis from the grid rows and reads each food's values only
 * once into a per-code cache. ReadControls copies the rows and the analysis results into the
 * recall before SaveRecord inserts or updates it.
 */
#include "w24hDietaryRecall.h"

#include "uT24hDietaryRecall.h"
#include "uTDateText.h"
#include "uTMessages.h"
#include "uTPatientInfo.h"
#include "uTSession.h"
#include "uTvxEngine.h"
#include "wExchange.h"
#include "wFormEntry.h"
#include "wNutrientAnalysisPanel.h"
#include "wSelectFood.h"
#include "wTvxStringGrid.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Window title, and the start of the save messages.
const QString kEntity = QStringLiteral("24h膳食回顾");
// Key of the report that PrintRecord prints.
const QString kReportKey = QStringLiteral("24hDietaryRecall");

// Grid column keys, as named in the column specs of InitForm; each prefixed key matches its spec
// exactly, so ColumnByKey and GetCellByKey find the column.
const QString kCb = QStringLiteral("cCb");
const QString kCpmc = QStringLiteral("cCpmc");
const QString kFoodCode = QStringLiteral("cFoodCode");
const QString kFoodName = QStringLiteral("cFoodname");
const QString kSwzl = QStringLiteral("#cSwzl");
const QString kJgsh = QStringLiteral("@cJgsh");
const QString kPtsh = QStringLiteral("@cPtsh");
const QString kYljgqz = QStringLiteral("@cYljgqz");
const QString kSwdj = QStringLiteral("@cSwdj");
const QString kSwzj = QStringLiteral("@cSwzj");
const QString kID = QStringLiteral("@cBMI_ID");
const QString kItemIndex = QStringLiteral("@ItemIndex");

using TGetter = double (T24hDietaryRecall::*)() const;
using TSetter = void (T24hDietaryRecall::*)(const double &);

//! The day's totals a recall stores, with the analysis column each comes from.
struct TStoredValue
{
    // Analysis column whose total is read from or written to the recall.
    const char *column;
    TGetter get;
    TSetter set;
};
// Pairs each stored day total with its analysis column, so FillControls (recall to analysis) and
// ReadControls (analysis to recall) each need only one loop; adding a stored nutrient means one
// entry here.
const TStoredValue kStored[] = {
    {"cEncal", &T24hDietaryRecall::cEncal, &T24hDietaryRecall::SetEncal},
    {"cEnJ", &T24hDietaryRecall::cEnJ, &T24hDietaryRecall::SetEnJ},
    {"cPro", &T24hDietaryRecall::cPro, &T24hDietaryRecall::SetPro},
    {"cFat", &T24hDietaryRecall::cFat, &T24hDietaryRecall::SetFat},
    {"cCHO", &T24hDietaryRecall::cCHO, &T24hDietaryRecall::SetCHO},
    {"cDf", &T24hDietaryRecall::cDf, &T24hDietaryRecall::SetDf},
    {"cCh", &T24hDietaryRecall::cCh, &T24hDietaryRecall::SetCh},
    {"cVA", &T24hDietaryRecall::cVA, &T24hDietaryRecall::SetVA},
    {"cVB1", &T24hDietaryRecall::cVB1, &T24hDietaryRecall::SetVB1},
    {"cVB2", &T24hDietaryRecall::cVB2, &T24hDietaryRecall::SetVB2},
    {"cNn", &T24hDietaryRecall::cNn, &T24hDietaryRecall::SetNn},
    {"cVC", &T24hDietaryRecall::cVC, &T24hDietaryRecall::SetVC},
    {"cVE", &T24hDietaryRecall::cVE, &T24hDietaryRecall::SetVE},
    {"cFa", &T24hDietaryRecall::cFA, &T24hDietaryRecall::SetFA},
    {"cCa", &T24hDietaryRecall::cCa, &T24hDietaryRecall::SetCa},
    {"cP", &T24hDietaryRecall::cP, &T24hDietaryRecall::SetP},
    {"cK", &T24hDietaryRecall::cK, &T24hDietaryRecall::SetK},
    {"cNa", &T24hDietaryRecall::cNa, &T24hDietaryRecall::SetNa},
    {"cMg", &T24hDietaryRecall::cMg, &T24hDietaryRecall::SetMg},
    {"cFe", &T24hDietaryRecall::cFe, &T24hDietaryRecall::SetFe},
    {"cZn", &T24hDietaryRecall::cZn, &T24hDietaryRecall::SetZn},
    {"cSe", &T24hDietaryRecall::cSe, &T24hDietaryRecall::SetSe},
    {"cCu", &T24hDietaryRecall::cCu, &T24hDietaryRecall::SetCu},
    {"cMn", &T24hDietaryRecall::cMn, &T24hDietaryRecall::SetMn}};
//! The stored energy shares of protein, fat and carbohydrate.
const TStoredValue kShares[] = {{"cPCp", &T24hDietaryRecall::cPCp, &T24hDietaryRecall::SetPCp},
                                {"cPCf", &T24hDietaryRecall::cPCf, &T24hDietaryRecall::SetPCf},
                                {"cPCc", &T24hDietaryRecall::cPCc, &T24hDietaryRecall::SetPCc}};
//! The stored meal shares of the day's energy.
struct TMealShare
{
    // The meal whose share of the day's energy is stored through the getter and setter below.
    TMeal meal;
    TGetter get;
    TSetter set;
};
// Each entry links a meal to its stored energy share; FillControls reads these and ReadControls
// writes them.
const TMealShare kMealShares[] = {{TMeal::Breakfast, &T24hDietaryRecall::cZc_encal, &T24hDietaryRecall::SetZc_encal},
                                  {TMeal::Lunch, &T24hDietaryRecall::cWuc_encal, &T24hDietaryRecall::SetWuc_encal},
                                  {TMeal::Snack, &T24hDietaryRecall::cJc_encal, &T24hDietaryRecall::SetJc_encal},
                                  {TMeal::Dinner, &T24hDietaryRecall::cWanc_encal, &T24hDietaryRecall::SetWanc_encal}};

// Builds a text-only, auto-raised tool button; the object name is set from the given name.
QToolButton *toolButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    return b;
}

} // namespace

// When the manager is not a recall manager, m_manager is null and the form works on a fresh recall
// of its own, so loading from a list and refreshing are skipped.
Tfm24hDietaryRecall::Tfm24hDietaryRecall(QWidget *owner, TDataObjectRoot *manager, TEditorCallback callback, int rowIndex,
                                         TPatientInfo *patient)
    : TBaseForm(owner, manager, std::move(callback), rowIndex, patient),
      m_manager(dynamic_cast<T24hDietaryRecallManager *>(manager))
{
    // The recall must exist before buildControls and InitForm, which read its connection and fill
    // it.
    m_recall = m_manager ? m_manager->NewDietaryRecall() : std::make_unique<T24hDietaryRecall>();
    // The controls are built before the connects below, which would otherwise connect null
    // pointers.
    buildControls();
    connect(btnSaveAndClose, &QToolButton::clicked, this, Guarded(this, &Tfm24hDietaryRecall::btnSaveAndCloseClick));
    connect(btnDelete, &QToolButton::clicked, this, Guarded(this, &Tfm24hDietaryRecall::btnDeleteClick));
    connect(btnPrint, &QToolButton::clicked, this, Guarded(this, &Tfm24hDietaryRecall::btnPrintClick));
    connect(btnClose, &QToolButton::clicked, this, &QDialog::close);
    connect(btnAdd, &QToolButton::clicked, this, Guarded(this, &Tfm24hDietaryRecall::btnAddClick));
    connect(grdODetail, &QAbstractItemView::doubleClicked, this, Guarded(this, &Tfm24hDietaryRecall::grdODetailDblClick));
    // The analysis follows the lines whenever its page is looked at.
    connect(pgcMain, &QTabWidget::currentChanged, this, Guarded(this, [this](int index) {
                // Recalculates only when the analysis page is shown and the lines have changed
                // since the last calculation; otherwise the analysis on the page is already
                // current.
                if (pgcMain->widget(index) == tsAnalysis && m_linesChanged)
                    RecalcNutrients();
            }));
    // FormCreate runs before InitForm, which fills the controls and applies the rights.
    FormCreate();
    InitForm();
}

Tfm24hDietaryRecall::~Tfm24hDietaryRecall() = default;

void Tfm24hDietaryRecall::buildControls()
{
    setObjectName(QStringLiteral("Tfm24hDietaryRecall"));
    setWindowTitle(kEntity);
    resize(1000, 680);
    // A button bar on top, then the tab pages taking all the remaining height (stretch 1).
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *bar = new QHBoxLayout;
    btnSaveAndClose = toolButton(this, "btnSaveAndClose", QStringLiteral("保存(&S)"));
    // The save button is marked as a step of the form's Enter walk.
    MarkEnterStep(btnSaveAndClose);
    btnDelete = toolButton(this, "btnDelete", QStringLiteral("删除(&D)"));
    btnPrint = toolButton(this, "btnPrint", QStringLiteral("打印(&P)"));
    btnNA = toolButton(this, "btnNA", QStringLiteral("营养评价"));
    btnClose = toolButton(this, "btnClose", QStringLiteral("关闭(&X)"));
    // A recall is not evaluated against a standard: the assessment takes menus only.
    btnNA->hide();
    // The hidden evaluate button still gets a place in the bar, and ApplyRights still sets whether
    // it is enabled.
    for (QToolButton *b : {btnSaveAndClose, btnDelete, btnPrint, btnNA, btnClose})
        bar->addWidget(b);
    bar->addStretch();
    layout->addLayout(bar);

    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    layout->addWidget(pgcMain, 1);

    auto *info = new QWidget(pgcMain);
    info->setObjectName(QStringLiteral("tsInfo"));
    auto *infoLayout = new QVBoxLayout(info);
    auto *dateRow = new QHBoxLayout;
    dtpDate = new QDateEdit(info);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpDate->setCalendarPopup(true);
    auto *dateLabel = new QLabel(QStringLiteral("日期"), info);
    dateLabel->setBuddy(dtpDate);
    dateRow->addWidget(dateLabel);
    dateRow->addWidget(dtpDate);
    dateRow->addStretch();
    infoLayout->addLayout(dateRow);

    auto *lines = new QGroupBox(QStringLiteral("膳食明细"), info);
    lines->setObjectName(QStringLiteral("gbDetail"));
    auto *linesLayout = new QVBoxLayout(lines);
    auto *linesBar = new QHBoxLayout;
    btnAdd = toolButton(lines, "btnAdd", QStringLiteral("添加(&A)"));
    btnAdd->setToolTip(QStringLiteral("添加一行膳食明细（Insert）；双击或回车修改，Delete删除"));
    // It opens the line's window: an Enter walk passes over it.
    MarkOpensWindow(btnAdd);
    linesBar->addWidget(btnAdd);
    linesBar->addStretch();
    linesLayout->addLayout(linesBar);
    grdODetail = new TvxStringGrid(lines);
    grdODetail->setObjectName(QStringLiteral("grdODetail"));
    linesLayout->addWidget(grdODetail, 1);
    infoLayout->addWidget(lines, 1);

    auto *stamps = new QHBoxLayout;
    edtCreator = new QLineEdit(info);
    edtCreator->setObjectName(QStringLiteral("edtCreator"));
    edtOperator = new QLineEdit(info);
    edtOperator->setObjectName(QStringLiteral("edtOperator"));
    // The creator and operator stamps are shown read-only; they are set only in code.
    for (auto [edit, caption] : {std::pair{edtCreator, QStringLiteral("创建")}, std::pair{edtOperator, QStringLiteral("操作")}}) {
        edit->setReadOnly(true);
        stamps->addWidget(new QLabel(caption, info));
        stamps->addWidget(edit, 1);
    }
    infoLayout->addLayout(stamps);
    pgcMain->addTab(info, QStringLiteral("24h膳食信息"));

    tsAnalysis = new QWidget(pgcMain);
    tsAnalysis->setObjectName(QStringLiteral("tsAnalysis"));
    auto *analysisLayout = new QVBoxLayout(tsAnalysis);
    pnlAnalysis = new TNutrientAnalysisPanel(tsAnalysis);
    // A recall has the meals' energies, not their nutrients nor the protein's source.
    pnlAnalysis->SetPartVisible(TNutrientAnalysisPanel::TPart::MealNutrients, false);
    pnlAnalysis->SetPartVisible(TNutrientAnalysisPanel::TPart::ProteinSource, false);
    analysisLayout->addWidget(pnlAnalysis);
    pgcMain->addTab(tsAnalysis, QStringLiteral("营养分析"));
}

void Tfm24hDietaryRecall::InitForm()
{
    TBaseForm::InitForm();
    // Each spec reads "caption=key,width"; the prefix of a key is part of its name, and the key
    // constants above must match it exactly.
    const QStringList columns = {QStringLiteral("餐别=cCb,50"),          QStringLiteral("菜品名称=cCpmc,80"),
                                 QStringLiteral("编码=cFoodCode,60"),    QStringLiteral("食物=cFoodname,150"),
                                 QStringLiteral("重量(g)=#cSwzl,60"),    QStringLiteral("加工损耗(%)=@cJgsh,70"),
                                 QStringLiteral("烹调损耗(%)=@cPtsh,70"), QStringLiteral("加工前重(g)=@cYljgqz,100"),
                                 QStringLiteral("单价(元)=@cSwdj,60"),   QStringLiteral("总价(元)=@cSwzj,60"),
                                 QStringLiteral("ID=@cBMI_ID,100"),      QStringLiteral("ItemIndex=@ItemIndex,100")};
    // The grid gets one column more than there are specs.
    grdODetail->SetColCount(int(columns.size()) + 1);
    grdODetail->SetColumnSpecs(columns);
    // A negative row means a new recall. It is dated yesterday at midnight, and both the creator
    // and operator stamps are set to the current operator with the same time.
    if (RowIndex() < 0) {
        const TCurrentOperator op = CurrentOperator(m_recall->Connection());
        const QDateTime now = NowToSecond();
        m_recall->SetDate(QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)));
        m_recall->SetCreatorID(op.personKey);
        m_recall->SetCreator(op.name);
        m_recall->SetCreatDatetime(now);
        m_recall->SetOperatorID(op.personKey);
        m_recall->SetOperator(op.name);
        m_recall->SetOperatorDatetime(now);
        if (Patient())
            m_recall->SetPatientID(Patient()->ID());
    } else if (m_manager) {
        // For an existing recall the manager's list must already be positioned on it;
        // LoadFromDataSet reads whatever record is current.
        m_recall->LoadFromDataSet(m_manager->List()->DataSet());
    }
    FillControls();
    ApplyRights();
}

const TNutrientValues &Tfm24hDietaryRecall::foodValues(const QString &code)
{
    // Each food code is read at most once per fill; FillControls clears the cache, so a refill
    // reads the foods again.
    auto it = m_foods.find(code);
    if (it == m_foods.end())
        it = m_foods.insert(code, TFoodValuesReader::ReadKept(m_foodReader, m_recall->Connection(), code));
    return *it;
}

void Tfm24hDietaryRecall::FillControls()
{
    TBaseForm::FillControls();
    TvxStringGrid *grid = grdODetail;
    // The grid keeps two rows beyond the lines, starting at row 1; for example, 5 items need 7
    // rows.
    if (grid->RowCount() < m_recall->GetItemCount() + 2)
        grid->ResizeRows(m_recall->GetItemCount() + 2);
    grid->ClearCells();
    dtpDate->setDate(m_recall->cDate().date());
    edtCreator->setText(StampText(m_recall->Creator(), m_recall->cCreatDatetime()));
    edtOperator->setText(StampText(m_recall->Operator(), m_recall->cOperatorDatetime()));
    // Lines marked deleted are skipped, so grid rows and item indexes can differ; the ItemIndex
    // column keeps the item index of each row so that ReadControls can find the item again.
    int row = 1;
    for (int i = 0; i < m_recall->GetItemCount(); ++i) {
        const T24hDietaryRecallItem *line = m_recall->GetItem(i);
        if (line->DeleteFlag())
            continue;
        // Grows the grid so that two rows stay free beyond the row being filled.
        if (row > grid->RowCount() - 2)
            grid->ResizeRows(row + 2);
        grid->ColumnByKey(kCb)[row] = line->cCb();
        grid->ColumnByKey(kCpmc)[row] = line->cCpmc();
        grid->ColumnByKey(kFoodCode)[row] = line->cFoodCode();
        grid->ColumnByKey(kFoodName)[row] = line->cFoodName();
        grid->ColumnByKey(kSwzl)[row] = FloatToText(line->cSwzl());
        grid->ColumnByKey(kJgsh)[row] = FloatToText(line->cJgsh());
        grid->ColumnByKey(kPtsh)[row] = FloatToText(line->cPtsh());
        grid->ColumnByKey(kYljgqz)[row] = FloatToText(line->cYljgqz());
        grid->ColumnByKey(kSwdj)[row] = FloatToText(line->cSwdj());
        grid->ColumnByKey(kSwzj)[row] = FloatToText(line->cSwzj());
        grid->ColumnByKey(kID)[row] = QString::number(line->ID());
        grid->ColumnByKey(kItemIndex)[row] = QString::number(i);
        ++row;
    }
    // The cache is cleared, so foods whose values changed since the last fill are read fresh.
    m_foods.clear();
    // The totals are first worked out from the lines; for a stored recall, the loops below then
    // set the stored values over them.
    RecalcNutrients();
    // The day as it was saved; amino acids, fatty acids, the meals' energies and the values a
    // recall does not store come from the lines.
    if (m_recall->Stored()) {
        for (const TStoredValue &v : kStored)
            m_analysis.SetTotal(QString::fromLatin1(v.column), (m_recall.get()->*v.get)());
        for (const TStoredValue &v : kShares)
            m_analysis.SetStoredShare(QString::fromLatin1(v.column), (m_recall.get()->*v.get)());
        for (const TMealShare &m : kMealShares)
            m_analysis.SetStoredShare(TNutrientAnalysis::MealShareColumn(m.meal), (m_recall.get()->*m.get)());
        showAnalysis();
    }
    // The fill itself is not an edit: the modified flag and the snapshot both describe the recall
    // just shown, and HasUnsavedInput compares against that snapshot.
    m_recall->SetModified(false);
    m_shown = snapshot();
    // A line whose food is no longer in the nutrient table adds nothing to the totals.
    const QString missing = LinesWithoutFoodText(m_recall->Connection(), grid, kFoodCode, kFoodName, false);
    if (!missing.isEmpty())
        Messages().Show(TMessageSink::Kind::Warning, windowTitle(), missing);
}

void Tfm24hDietaryRecall::ReadControls()
{
    TBaseForm::ReadControls();
    // Only the date part is kept; the time is set to midnight.
    m_recall->SetDate(QDateTime(dtpDate->date(), QTime(0, 0)));
    if (Patient())
        m_recall->SetPatientID(Patient()->ID());
    // Only the operator stamp is renewed on each read; the creator stays as it was set.
    const TCurrentOperator op = CurrentOperator(m_recall->Connection());
    m_recall->SetOperatorID(op.personKey);
    m_recall->SetOperator(op.name);
    TvxStringGrid *grid = grdODetail;
    // Rows are read from 1 up to the first row without a food code; any row below a blank one is
    // ignored, the same rule that RecalcNutrients follows.
    for (int row = 1; row <= grid->RowCount() - 2; ++row) {
        if (grid->GetCellByKey(kFoodCode, row).trimmed().isEmpty())
            break;
        // DetailLineOfRow finds, through the row's ItemIndex cell, the recall's line for that row.
        T24hDietaryRecallItem *line = DetailLineOfRow(*m_recall, grid, kItemIndex, row);
        rowToLine(row, line);
        line->SetCreatorID(m_recall->cOperatorID());
        line->SetOperatorID(m_recall->cOperatorID());
        // A changed line marks the whole recall as modified, so its update includes the lines.
        if (line->Modified())
            m_recall->SetModified(true);
    }
    // The totals come from m_analysis, so RecalcNutrients must run before this; SaveRecord calls
    // it first.
    for (const TStoredValue &v : kStored)
        (m_recall.get()->*v.set)(m_analysis.Total(QString::fromLatin1(v.column)));
    // A share the analysis cannot give is stored as 0.
    m_recall->SetPCp(m_analysis.ProteinEnergyShare().value_or(0));
    m_recall->SetPCf(m_analysis.FatEnergyShare().value_or(0));
    m_recall->SetPCc(m_analysis.CarbohydrateEnergyShare().value_or(0));
    for (const TMealShare &m : kMealShares)
        (m_recall.get()->*m.set)(m_analysis.MealEnergyShare(m.meal).value_or(0));
}

// Text cells are trimmed; number cells go through DetailCellValue.
void Tfm24hDietaryRecall::rowToLine(int row, T24hDietaryRecallItem *line) const
{
    const TvxStringGrid *grid = grdODetail;
    line->SetCb(grid->GetCellByKey(kCb, row).trimmed());
    line->SetCpmc(grid->GetCellByKey(kCpmc, row).trimmed());
    line->SetFoodCode(grid->GetCellByKey(kFoodCode, row).trimmed());
    line->SetFoodName(grid->GetCellByKey(kFoodName, row).trimmed());
    line->SetSwzl(DetailCellValue(grid, kSwzl, row));
    line->SetJgsh(DetailCellValue(grid, kJgsh, row));
    line->SetPtsh(DetailCellValue(grid, kPtsh, row));
    line->SetYljgqz(DetailCellValue(grid, kYljgqz, row));
    line->SetSwdj(DetailCellValue(grid, kSwdj, row));
    line->SetSwzj(DetailCellValue(grid, kSwzj, row));
}

QString Tfm24hDietaryRecall::snapshot() const
{
    // Covers the date and the grid; HasUnsavedInput compares this against the snapshot taken at
    // the last fill or save.
    return DetailSnapshot({dtpDate->date().toString(Qt::ISODate)}, grdODetail);
}

bool Tfm24hDietaryRecall::HasUnsavedInput() const
{
    return snapshot() != m_shown;
}

// ---------------------------------------------------------------- lines and analysis

bool Tfm24hDietaryRecall::hasLines() const
{
    // Lines fill the rows from row 1 on.
    const TvxStringGrid *grid = grdODetail;
    // Only rows 1 to at most 8 are checked; since lines start at row 1, any line means row 1
    // already has a food code.
    for (int row = 1; row <= qMin(8, grid->RowCount() - 2); ++row)
        if (!grid->GetCellByKey(kFoodCode, row).trimmed().isEmpty())
            return true;
    return false;
}

void Tfm24hDietaryRecall::RecalcNutrients()
{
    // Rebuilt from scratch each time; nothing from the previous analysis is kept.
    m_analysis.Reset();
    const TvxStringGrid *grid = grdODetail;
    QList<int> rows;
    QStringList unread;
    // First pass: collects the line rows up to the first blank food code, and the codes not yet
    // cached.
    for (int row = 1; row <= grid->RowCount() - 2; ++row) {
        const QString code = grid->GetCellByKey(kFoodCode, row).trimmed();
        if (code.isEmpty())
            break;
        rows << row;
        if (!m_foods.contains(code))
            unread << code;
    }
    // The foods not read yet are read at once.
    if (TFoodValuesReader *reader = TFoodValuesReader::Kept(m_foodReader, m_recall->Connection()))
        reader->Prefetch(unread);
    // Each food is added with its meal, its values and its weight, so the analysis can give meal
    // energies as well as day totals.
    for (const int row : rows)
        m_analysis.AddFood(grid->GetCellByKey(kCb, row), foodValues(grid->GetCellByKey(kFoodCode, row).trimmed()),
                           DetailCellValue(grid, kSwzl, row));
    // Clears the flag that the tab-change handler checks, so showing the analysis page again does
    // not recalculate.
    m_linesChanged = false;
    showAnalysis();
}

void Tfm24hDietaryRecall::showAnalysis()
{
    pnlAnalysis->ShowAnalysis(m_analysis);
}

int Tfm24hDietaryRecall::currentLine() const
{
    // Returns 0 for the header, a free row, or a row without a food; callers treat 0 as "no line".
    const int row = grdODetail->Row();
    if (row < 1 || row > grdODetail->RowCount() - 2 || grdODetail->GetCellByKey(kFoodCode, row).trimmed().isEmpty())
        return 0;
    return row;
}

T24hDietaryRecallItem *Tfm24hDietaryRecall::workingLine()
{
    // Created once and reused by every add and edit; it is made through the current engine when
    // that engine shares the recall's connection, and otherwise as an object on the recall's
    // connection.
    if (!m_line) {
        TvxEngine *engine = TvxEngine::Current();
        m_line = engine && engine->Connection() == m_recall->Connection()
                     ? engine->NewObject<T24hDietaryRecallItem>()
                     : NewConnectedObject<T24hDietaryRecallItem>(m_recall->Connection());
        m_line->Clear();
    }
    return m_line.get();
}

void Tfm24hDietaryRecall::newLine()
{
    // workingLine is called for its side effect: it makes sure m_line exists before its meal and
    // dish are read.
    workingLine();
    // Meal and dish carry over to the next line: a dish is usually several foods.
    const QString meal = m_line->cCb();
    const QString dish = m_line->cCpmc();
    m_line->Clear();
    m_line->SetCb(meal);
    m_line->SetCpmc(dish);
    // Row -1 tells LineSaved to put the line into the first free row.
    if (TUIServicesObject *service = LocalUIService())
        service->Show24hDietaryRecallItemForm(m_line.get(), -1,
                                              [this](TDataObjectRoot *line, int &row) { LineSaved(line, row); });
}

void Tfm24hDietaryRecall::editLine(int row)
{
    // Rows 0 and below are not lines; currentLine returns 0 when there is none.
    if (row <= 0)
        return;
    workingLine();
    const TvxStringGrid *grid = grdODetail;
    m_line->Clear();
    const QString key = grid->GetCellByKey(kID, row).trimmed();
    // A row that was never saved has an empty ID cell, and the line gets ID -1.
    m_line->SetID(key.isEmpty() ? -1 : key.toInt());
    // The line is rebuilt from the grid row, not from the recall's item, so edits not yet saved
    // are what the editor shows.
    rowToLine(row, m_line.get());
    if (TUIServicesObject *service = LocalUIService())
        service->Show24hDietaryRecallItemForm(m_line.get(), row,
                                              [this](TDataObjectRoot *line, int &r) { LineSaved(line, r); });
}

void Tfm24hDietaryRecall::LineSaved(TDataObjectRoot *record, int &rowIndex)
{
    TvxStringGrid *grid = grdODetail;
    auto *line = dynamic_cast<T24hDietaryRecallItem *>(record);
    // A null record means the row is to be removed: the editor's delete and the Delete key both
    // pass nullptr.
    if (!line) {
        if (rowIndex <= 0)
            return;
        // The stored line goes at the next save; the rows below move up.
        FlagDetailLine(*m_recall, grid, kItemIndex, rowIndex);
        grid->DeleteRowByKey(kFoodCode, rowIndex, 1);
        m_linesChanged = true;
        return;
    }
    // A new line goes to the first row whose ID cell is blank; if there is none, the line is
    // dropped without a message.
    if (rowIndex < 0)
        rowIndex = grid->FindBlankRow(kID);
    if (rowIndex <= 0)
        return;
    grid->ColumnByKey(kCb)[rowIndex] = line->cCb();
    grid->ColumnByKey(kCpmc)[rowIndex] = line->cCpmc();
    grid->ColumnByKey(kFoodCode)[rowIndex] = line->cFoodCode();
    grid->ColumnByKey(kFoodName)[rowIndex] = line->cFoodName();
    grid->ColumnByKey(kSwzl)[rowIndex] = FloatToText(line->cSwzl());
    grid->ColumnByKey(kJgsh)[rowIndex] = FloatToText(line->cJgsh());
    grid->ColumnByKey(kPtsh)[rowIndex] = FloatToText(line->cPtsh());
    grid->ColumnByKey(kYljgqz)[rowIndex] = FloatToText(line->cYljgqz());
    grid->ColumnByKey(kSwdj)[rowIndex] = FloatToText(line->cSwdj());
    grid->ColumnByKey(kSwzj)[rowIndex] = FloatToText(line->cSwzj());
    // The ItemIndex cell is not written here; only the columns above are.
    grid->ColumnByKey(kID)[rowIndex] = QString::number(line->ID());
    m_linesChanged = true;
}

void Tfm24hDietaryRecall::btnAddClick()
{
    newLine();
}

void Tfm24hDietaryRecall::grdODetailDblClick()
{
    // Double-clicking a line edits it; double-clicking anywhere else adds a new line.
    if (const int row = currentLine())
        editLine(row);
    else
        newLine();
}

bool Tfm24hDietaryRecall::FormKeyDown(QWidget *sender, QKeyEvent *key)
{
    // DetailGridKey gets the current line and the add, edit and remove actions; deleting goes
    // through LineSaved with nullptr. If it does not handle the key, the base form does.
    if (sender == grdODetail && DetailGridKey(key, currentLine(), [this] { newLine(); }, [this](int row) { editLine(row); },
                                              [this](int row) { LineSaved(nullptr, row); }))
        return true;
    return TBaseForm::FormKeyDown(sender, key);
}

// ---------------------------------------------------------------- save, print, delete

int Tfm24hDietaryRecall::SaveRecord(QString &message)
{
    // Return codes: -1 for no right, missing foods or a failed write; 1 for no lines
    // (SaveWithMessage then points at the add button); 0 for saved.
    if (!MaySave(smBriefnessMenu, m_recall.get())) {
        message = QStringLiteral("您没有保存24h膳食回顾的权限。");
        return -1;
    }
    if (!hasLines()) {
        message = QStringLiteral("无明细数据，不能保存！");
        return 1;
    }
    // A line whose food is gone from the nutrient table stops the save, and this text becomes the
    // message.
    message = LinesWithoutFoodText(m_recall->Connection(), grdODetail, kFoodCode, kFoodName, true);
    if (!message.isEmpty())
        return -1;
    // The analysis is recalculated from the grid, so ReadControls stores totals that match the
    // lines being saved.
    RecalcNutrients();
    try {
        ReadControls();
        if (!m_recall->Stored()) {
            // After the first insert, a recall with an ID is filled again, and FillControls then
            // takes the totals from the stored values.
            m_recall->Insert();
            if (m_recall->ID() > 0)
                FillControls();
        } else {
            m_recall->Update();
        }
    } catch (const std::exception &e) {
        // The exception's description becomes the message; the snapshot and the callback are
        // skipped, so the input still counts as unsaved.
        message = DescribeFailure(QString(), e);
        return -1;
    }
    edtOperator->setText(StampText(m_recall->Operator(), m_recall->cOperatorDatetime()));
    // The saved state becomes the new baseline for HasUnsavedInput.
    m_shown = snapshot();
    NotifyCallback(m_recall.get());
    ApplyRights();
    message = kEntity + QStringLiteral("保存成功！");
    return 0;
}

void Tfm24hDietaryRecall::SaveWithMessage()
{
    QString message;
    const int result = SaveRecord(message);
    // A refusal for no lines points at the add button; other failures get the failure prefix.
    if (result == 1)
        RefuseAt(btnAdd, TMessageSink::Kind::Warning, windowTitle(), message);
    else if (result != 0)
        ShowResult(result, kEntity + QStringLiteral("保存失败！") + message);
    else
        ShowResult(0, message);
}

void Tfm24hDietaryRecall::btnSaveAndCloseClick()
{
    // The enabled check also covers calls made without a click, such as a shortcut, when the save
    // right is missing.
    if (btnSaveAndClose->isEnabled())
        SaveWithMessage();
}

int Tfm24hDietaryRecall::PrintRecord(QString &message)
{
    if (!hasLines()) {
        message = QStringLiteral("无明细数据，不能保存！");
        return 1;
    }
    // SaveFirst's result decides: any non-zero result stops printing with -1; otherwise the report
    // is printed from the recall's print SQL.
    if (SaveFirst(message, kEntity, QStringLiteral("打印"), smBriefnessMenu, m_recall.get(), HasUnsavedInput()) != 0)
        return -1;
    QString sql;
    m_recall->GetPrintSQL(sql);
    return ReportPrinting::Print(kReportKey, sql, message);
}

void Tfm24hDietaryRecall::btnPrintClick()
{
    // A recall without lines leads to where a line is added, as the save's refusal does.
    if (btnPrint->isEnabled() && !hasLines()) {
        // Only when the print right is present; without it PrintWithMessage handles the click.
        RefuseAt(btnAdd, TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("无明细数据，不能保存！"));
        return;
    }
    PrintWithMessage(btnPrint);
}

void Tfm24hDietaryRecall::btnDeleteClick()
{
    // DeleteSteps runs the delete through the lambda; the right checked is the same one used by
    // ApplyRights.
    if (btnDelete->isEnabled())
        DeleteSteps(kEntity, m_recall.get(), [this] { m_recall->Delete(); }, smBriefnessMenu);
}

void Tfm24hDietaryRecall::ApplyRights()
{
    // Save depends on MaySave for this recall; the other buttons depend only on the rights of the
    // menu.
    btnSaveAndClose->setEnabled(MaySave(smBriefnessMenu, m_recall.get()));
    btnDelete->setEnabled(Rights::Has(smBriefnessMenu, pvDelete));
    btnPrint->setEnabled(Rights::Has(smBriefnessMenu, pvPrint));
    btnNA->setEnabled(Rights::Has(smBriefnessMenu, pvSpecial));
}
