/*
 * A food picker: a category tree beside a grid of foods, filtered by a code prefix and a name
 * text, that hands the chosen food back through m_food. LoadFoods reads the food list once into
 * m_rows, keeping each food's upper-cased code and a match text of its name plus pinyin initials.
 * RefreshFilter narrows those rows on each keystroke and reuses a stack of earlier results while
 * each new text extends the last. m_reading counts loads so that results from an earlier load are
 * dropped, and showing the form reloads when FoodTableSerial has changed. Clicking a category puts
 * its code into the code filter.
 */
#include "wSelectFood.h"
#include "ui_wSelectFood.h"

#include "uTFoodElement.h"
#include "uTMessages.h"
#include "uTPinyin.h"
#include "uTvxEngine.h"
#include "wItemViewKeys.h"
#include "wTreeUtils.h"
#include "wTvxStringGrid.h"
#include "wFormEntry.h"

namespace {

// The food categories are tree 8 of the classification trees; their list class is made by the
// engine (the base-data layer registers it).
constexpr int kCategoryTree = 8;
constexpr int kTreeItemsType = 2429;
// Compared with the clicked caption in tvCategoryClick to tell the root from a category.
const QString kRootCaption = QStringLiteral("食物");
// The filters typed before that the picker keeps (each a list of the foods it lets through).
constexpr int kFiltersKept = 32;

// btnOKClick reads columns 1 to 5 by position, so the first five specs must keep this order.
QStringList foodColumns()
{
    // The table holds energy in MJ (see uTFoodElement.h), so the second energy column says so.
    return {QStringLiteral("食物编码=cFoodCode,80"),   QStringLiteral("食物名称=cFD_name,150"),
            QStringLiteral("可食部(%)=#cEdible,60"),   QStringLiteral("水(克)=#cWater,50"),
            QStringLiteral("能量(kcal)=#cEncal,70"),   QStringLiteral("能量(MJ)=#cEnJ,60"),
            QStringLiteral("蛋白质(克)=#cPro,68"),     QStringLiteral("脂肪(克)=#cFat,52"),
            QStringLiteral("碳水化合物(克)=#cCHO,88"), QStringLiteral("膳食纤维(克)=#cDf,75"),
            QStringLiteral("胆固醇(mg)=#cCh,65"),      QStringLiteral("灰分(g)=#cAsh,50"),
            QStringLiteral("维生素A(μgRE)=#cVA,90"),   QStringLiteral("胡萝卜素(μg)=#cTca,85"),
            QStringLiteral("视黄醇(μg)=#cRe,73"),      QStringLiteral("维生素B1(mg)=#cVB1,80"),
            QStringLiteral("维生素B2(mg)=#cVB2,80"),   QStringLiteral("烟酸(mg)=#cNn,50"),
            QStringLiteral("维生素C(mg)=#cVC,75"),     QStringLiteral("维生素E(mgα-TE)=#cVE,98"),
            QStringLiteral("α-生育酚(mg)=#cAVE,80"),   QStringLiteral("叶酸(μg)=#cFA,55"),
            QStringLiteral("钙(mg)=#cCa,50"),          QStringLiteral("磷(mg)=#cP,50"),
            QStringLiteral("钾(mg)=#cK,50"),           QStringLiteral("钠(mg)=#cNa,50"),
            QStringLiteral("镁(mg)=#cMg,50"),          QStringLiteral("铁(mg)=#cFe,50"),
            QStringLiteral("锌(mg)=#cZn,50"),          QStringLiteral("硒(μg)=#cSe,50"),
            QStringLiteral("铜(mg)=#cCu,50"),          QStringLiteral("锰(mg)=#cMn,50"),
            QStringLiteral("碘(μg)=#cI,50"),           QStringLiteral("备注=cRemark,80")};
}

// A blank cell is 0, and commas are removed before parsing, so "1,234.5" reads as 1234.5.
double cellNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    return TextToFloat(QString(t).remove(QLatin1Char(',')));
}

} // namespace

TfmSelectFood::TfmSelectFood(QWidget *owner) : TBaseForm(owner), ui(std::make_unique<Ui::TfmSelectFood>())
{
    ui->setupUi(this);
    MarkEnterStep(ui->btnOK);
    ui->splitter->setStretchFactor(1, 1);
    ui->splitter->setSizes({200, 800});
    ui->tvCategory->setAutoExpandDelay(0);
    ui->GrdSelectBaseItem->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(ui->edtCode, &QLineEdit::textChanged, this, Guarded(this, &TfmSelectFood::edtCodeChange));
    connect(ui->edtName, &QLineEdit::textChanged, this, Guarded(this, &TfmSelectFood::edtCodeChange));
    connect(ui->btnOK, &QPushButton::clicked, this, Guarded(this, &TfmSelectFood::btnOKClick));
    connect(ui->btnCancel, &QPushButton::clicked, this, Guarded(this, &TfmSelectFood::btnCancelClick));
    // A double-click picks the food just as OK does.
    connect(ui->GrdSelectBaseItem, &QAbstractItemView::doubleClicked, this, Guarded(this, &TfmSelectFood::btnOKClick));
    connect(ui->tvCategory, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *node) { RunGuarded(this, [&] { tvCategoryClick(node); }); });
    // Moving through the tree with the keys applies the current category, as a click does.
    ShowCurrentOnKeys(ui->tvCategory, Guarded(this, [this](const QModelIndex &) { tvCategoryClick(ui->tvCategory->currentItem()); }));
    FormCreate();
    InitForm();
}

TfmSelectFood::~TfmSelectFood() = default;

void TfmSelectFood::InitForm()
{
    TBaseForm::InitForm();
    SetupGrid();
    LoadCategoryTree();
    LoadFoods();
}

void TfmSelectFood::SetupGrid()
{
    const QStringList columns = foodColumns();
    ui->GrdSelectBaseItem->SetColCount(int(columns.size()) + 1);
    ui->GrdSelectBaseItem->SetColumnSpecs(columns);
}

// Returns false without an engine, when the object made is not a container, when opening fails or
// when an exception is thrown; in each case the picker runs without categories.
bool TfmSelectFood::LoadCategoryTree()
{
    TvxEngine *engine = TvxEngine::Current();
    if (!engine)
        return false;
    try {
        std::unique_ptr<TDataObjectRoot> object = engine->CreateObject(kTreeItemsType);
        auto *rows = dynamic_cast<TvxContainerObject *>(object.get());
        if (!rows)
            return false;
        // Ownership moves to m_treeRows only after the cast succeeds; if it fails, object still
        // owns it and deletes it on return.
        object.release();
        m_treeRows.reset(rows);
        m_treeRows->SetFilter(TSqlCondition(QStringLiteral("cTypeID = :tree"), {{QStringLiteral("tree"), kCategoryTree}}));
        if (m_treeRows->Open() < 0)
            return false;
        m_tree = std::make_unique<TTreeUtils>(ui->tvCategory, m_treeRows->Connection(), kCategoryTree, kRootCaption,
                                              QStringLiteral("cID"), QStringLiteral("cParentID"), QStringLiteral("cInfoName"),
                                              QStringLiteral("cInfoID"), QStringLiteral("cCombinedTypeID"));
        // Filled in the background: the food list can be used meanwhile.
        m_tree->FillTree(m_treeRows->DataSet());
        return true;
    } catch (const std::exception &) {
        // Without categories the list still works.
        return false;
    }
}

// The initials are appended to the name, so a search text found in either one matches.
QString TfmSelectFood::MatchText(const QString &foodName)
{
    const QString name = foodName.trimmed().toUpper();
    return name + GetPinyinInitials(name);
}

// An empty code or name lets every row through; the code must be a prefix, while the name may
// appear anywhere in the match text.
bool TfmSelectFood::FilterFood(const QString &code, const QString &name, const QString &rowCode, const QString &rowMatch)
{
    return (code.isEmpty() || rowCode.startsWith(code)) && (name.isEmpty() || rowMatch.contains(name));
}

void TfmSelectFood::LoadFoods()
{
    m_rows.clear();
    // A new reading number makes RefreshFilter drop the filter stack and redraw the grid even if
    // the row list is the same.
    ++m_reading;
    m_loaded = false;
    // The serial is taken before reading, so a change made during the read still counts as a
    // change at the next show.
    m_serial = FoodTableSerial();
    try {
        TvxEngine *engine = TvxEngine::Current();
        if (!engine)
            return;
        if (!m_manager)
            m_manager = engine->NewObject<TFoodElementManager>();
        TFoodElements *list = m_manager->FoodElements();
        list->SetFilter(TSqlCondition());
        if (list->Open() < 0) {
            ShowListFailure(ui->GrdSelectBaseItem, QStringLiteral("查询食物"), list->OpenError());
            return;
        }
        TClientDataSet *ds = list->DataSet();
        const int codeField = ds->FieldIndex(QStringLiteral("cFoodCode"));
        const int nameField = ds->FieldIndex(QStringLiteral("cFD_name"));
        m_rows.reserve(ds->RecordCount());
        // The filter texts once per food, not once per food per keystroke.
        for (int r = 0; r < ds->RecordCount(); ++r)
            m_rows.append({ds->Value(r, codeField).toString().trimmed().toUpper(), MatchText(ds->Value(r, nameField).toString())});
        // Only a complete read sets m_loaded; an exception empties the rows and shows the failure
        // in the grid.
        m_loaded = true;
    } catch (const std::exception &) {
        m_rows.clear();
        ShowListFailure(ui->GrdSelectBaseItem, QStringLiteral("查询食物"), std::current_exception());
        return;
    }
    RefreshFilter();
}

void TfmSelectFood::ReloadIfChanged()
{
    if (m_serial != FoodTableSerial())
        LoadFoods();
}

void TfmSelectFood::showEvent(QShowEvent *event)
{
    RunGuarded(this, [this] { ReloadIfChanged(); });
    TBaseForm::showEvent(event);
}

void TfmSelectFood::RefreshFilter()
{
    // Before a complete load the grid is emptied, and nothing is cached for later reuse.
    if (!m_loaded) {
        m_shown.clear();
        m_shownReading = -1;
        ui->GrdSelectBaseItem->ClearCells();
        return;
    }
    const QString code = ui->edtCode->text().trimmed().toUpper();
    const QString name = ui->edtName->text().trimmed().toUpper();
    // The foods let through by the texts typed before, each text narrower than the one before
    // it: a text that keeps the last one (a letter typed after it) needs to try only the foods
    // that one let through, and a text typed before (after Backspace) has its foods already.
    if (m_filtersReading != m_reading) {
        m_filters.clear();
        m_filtersReading = m_reading;
    }
    // For example, with filters for "A" then "AB", typing "ABC" keeps both and searches only the
    // rows of "AB". Going back to "A" pops "AB", because "A" does not contain it, and then reuses
    // the stored rows of "A" unchanged.
    while (!m_filters.isEmpty() && !(code.startsWith(m_filters.last().code) && name.contains(m_filters.last().name)))
        m_filters.removeLast();
    QList<int> rows;
    if (!m_filters.isEmpty() && m_filters.last().code == code && m_filters.last().name == name) {
        rows = m_filters.last().rows;
    } else {
        if (m_filters.isEmpty()) {
            rows.reserve(m_rows.size());
            for (int r = 0; r < m_rows.size(); ++r)
                if (FilterFood(code, name, m_rows[r].code, m_rows[r].match))
                    rows.append(r);
        } else {
            for (const int r : std::as_const(m_filters.last().rows))
                if (FilterFood(code, name, m_rows[r].code, m_rows[r].match))
                    rows.append(r);
        }
        // The oldest filter, the widest one, is dropped when the stack is full.
        if (m_filters.size() >= kFiltersKept)
            m_filters.removeFirst();
        m_filters.append({code, name, rows});
    }
    // A keystroke that keeps the same foods (the next letter of a name all of them share)
    // leaves the grid, its position and selection as they are.
    if (rows == m_shown && m_shownReading == m_reading)
        return;
    // The grid writes out the texts of the foods it shows as they come into view.
    ui->GrdSelectBaseItem->ShowDataSetRows(m_manager->FoodElements()->DataSet(), rows, true);
    m_shown = rows;
    m_shownReading = m_reading;
}

void TfmSelectFood::edtCodeChange()
{
    RefreshFilter();
}

void TfmSelectFood::tvCategoryClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    const QString caption = node->text(0).trimmed();
    // The root clears the code filter, which through textChanged shows every food again.
    if (caption == kRootCaption) {
        ui->edtCode->clear();
        return;
    }
    // A category's caption is its code, a blank and its name.
    const int blank = caption.indexOf(QLatin1Char(' '));
    // For example, the caption "0101 X" sets the code filter to "0101"; a caption without a blank
    // is used whole.
    ui->edtCode->setText(blank < 0 ? caption : caption.left(blank));
}

void TfmSelectFood::btnOKClick()
{
    TvxStringGrid *grid = ui->GrdSelectBaseItem;
    const int row = grid->Row();
    // The food is cleared first, so a refused pick leaves the caller an empty code.
    if (m_food)
        m_food->Clear();
    // Row 0 holds no food, and column 1 is the code column.
    const QString code = row > 0 ? grid->Cells(1, row).trimmed() : QString();
    if (code.isEmpty()) {
        RefuseAt(grid, TMessageSink::Kind::Warning, windowTitle(), QStringLiteral("请选择物料信息。"));
        return;
    }
    // Only the code, name, edible part, water and energy in kcal are copied into the food.
    if (m_food) {
        m_food->SetFoodCode(code);
        m_food->SetFD_name(grid->Cells(2, row).trimmed());
        m_food->SetEdible(cellNumber(grid->Cells(3, row)));
        m_food->SetWater(cellNumber(grid->Cells(4, row)));
        m_food->SetEncal(cellNumber(grid->Cells(5, row)));
    }
    accept();
}

void TfmSelectFood::btnCancelClick()
{
    // An empty code is how callers such as TfmRecipe::btnODProductClick detect a cancel.
    if (m_food && !m_food->cFoodCode().isEmpty())
        m_food->SetFoodCode(QString());
    reject();
}

// Collects every row from 1 to RowCount() - 2 with a code, skipping blank rows instead of stopping
// at them. It passes each row's number, code and name on, and forwards saving to the formatter.
QString LinesWithoutFoodText(TClientConnection *connection, const TvxStringGrid *grid, const QString &codeKey,
                             const QString &nameKey, bool saving)
{
    QList<TFoodLine> lines;
    for (int row = 1; row <= grid->RowCount() - 2; ++row) {
        const QString code = grid->GetCellByKey(codeKey, row).trimmed();
        if (!code.isEmpty())
            lines << TFoodLine{row, code, grid->GetCellByKey(nameKey, row).trimmed()};
    }
    return LinesWithoutFoodText(LinesWithoutFood(connection, lines), saving);
}
