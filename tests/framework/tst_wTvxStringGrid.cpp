// The keyed grid as a widget: title-click sorting with numbers sorted as numbers, the sort
// mark, multi-level titles, drawing order, column sizing, the bound controls, and Tab that leaves
// the grid.
#include "Hand.h"
#include "TestSupport.h"
#include "uTControls.h"
#include "uTDataService.h"
#include "wTvxCurEdit.h"
#include "wTvxStringGrid.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>

class tst_wTvxStringGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void titleClickSorts();
    void reloadDropsSortMark();
    void multiLevelTitlesSpan();
    void titleWiderThanItsColumnWraps();
    void drawCellOrder();
    void autoSizeShowsUnskippedHiddenColumns();
    void fitIsExactWhateverTheCharacters_data();
    void fitIsExactWhateverTheCharacters();
    void boundControlsRoundTrip();
    void freeRowHelperGrowsByFive();
    void doubleClickOnATitleFixesAndReleasesIt();
    void indicatorMarksTheLastFixedColumn();
    void tabLeavesTheGrid();
    void rowsAddedBelowRepaintOnlyWhereTheyShow_data();
    void rowsAddedBelowRepaintOnlyWhereTheyShow();

private:
    std::unique_ptr<TTestDatabase> m_db;
    std::unique_ptr<TClientDataSet> m_ds;
    void fill(TvxStringGrid &grid);
};

void tst_wTvxStringGrid::initTestCase()
{
    qInfo("database engine: %s", qPrintable(TTestDatabase::engineName()));
    m_db = std::make_unique<TTestDatabase>();
    const TSqlDialect &d = m_db->connection()->Dialect();
    m_db->exec(d.ExpandTypes(QStringLiteral("CREATE TABLE SortT (cID {KEY}, cName VARCHAR(20), cWeight {FLOAT}, cPrice {FLOAT})")));
    const QStringList rows = {"'张三', 10, 1234.5", "'李四', 9, 0", "'王五', 100, 2.25", "'赵六', 2.5, 12"};
    for (const QString &r : rows)
        m_db->exec(QStringLiteral("INSERT INTO SortT (cName, cWeight, cPrice) VALUES (%1)").arg(r));
    m_ds = std::make_unique<TClientDataSet>(m_db->connection());
    m_ds->SetCommandText(QStringLiteral("SELECT cID, cName, cWeight, cPrice FROM SortT ORDER BY cID"));
}

void tst_wTvxStringGrid::fill(TvxStringGrid &grid)
{
    m_ds->SetIndexFieldNames(QString());
    m_ds->Open();
    SetupGridColumns({QStringLiteral("姓名=cName,80"), QStringLiteral("体重=#cWeight,60"), QStringLiteral("价格=$cPrice,80"),
                      QStringLiteral("ID=@cID,40")},
                     &grid);
    grid.SetDataSet(m_ds.get());
    grid.Reload(true, false);
}

void tst_wTvxStringGrid::titleClickSorts()
{
    TvxStringGrid grid;
    grid.SetOptionExs(grid.OptionExs() | goClickTitleSort);
    fill(grid);
    auto column = [&](int c) {
        QStringList out;
        for (int r = 1; r <= grid.RowCount() - 2; ++r)
            out << grid.Cells(c, r);
        return out;
    };
    grid.TitleClick(2);
    QCOMPARE(column(2), QStringList({"2.5", "9", "10", "100"})); // as numbers, not as text
    QCOMPARE(grid.Cells(2, 0), QStringLiteral("体重↑"));
    grid.TitleClick(2);
    QCOMPARE(column(2), QStringList({"100", "10", "9", "2.5"}));
    QCOMPARE(grid.Cells(2, 0), QStringLiteral("体重↓"));
    grid.TitleClick(2);
    QCOMPARE(grid.Cells(2, 0), QStringLiteral("体重↑"));
    grid.TitleClick(1); // another column: the first loses its mark
    QCOMPARE(grid.Cells(2, 0), QStringLiteral("体重"));
    QCOMPARE(grid.Cells(1, 0), QStringLiteral("姓名↑"));
    QCOMPARE(column(1), QStringList({"李四", "王五", "张三", "赵六"})); // pinyin order
    QCOMPARE(grid.Cells(3, 1), QStringLiteral("0")); // a refresh shows zero money as "0"
    QCOMPARE(grid.SortedColumn(), 1);

    TvxStringGrid plain; // without the option a click sorts nothing
    fill(plain);
    plain.TitleClick(2);
    QCOMPARE(plain.Cells(2, 0), QStringLiteral("体重"));
}

void tst_wTvxStringGrid::reloadDropsSortMark()
{
    TvxStringGrid grid;
    grid.SetOptionExs(grid.OptionExs() | goClickTitleSort);
    fill(grid);
    grid.TitleClick(3);
    QCOMPARE(grid.Cells(3, 0), QStringLiteral("价格↑"));
    grid.Reload(true, true);
    QCOMPARE(grid.Cells(3, 0), QStringLiteral("价格"));
    QCOMPARE(grid.SortedColumn(), 0);
    QCOMPARE(grid.Cells(2, 1), QStringLiteral("9")); // the dataset keeps its order
    QVERIFY(grid.Cells(3, 1).isEmpty());              // zero money blank as asked
}

void tst_wTvxStringGrid::multiLevelTitlesSpan()
{
    TvxStringGrid grid;
    grid.SetUseMultiTitle(true);
    SetupGridColumns({QStringLiteral("名称=cName,80"), QStringLiteral("能量|千卡=#cKcal,60"), QStringLiteral("能量|千焦=#cKj,60"),
                      QStringLiteral("蛋白质=#cProtein,60")},
                     &grid);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const TvxGridHeader *h = grid.Header();
    QCOMPARE(h->LevelSpan(2, 0), qMakePair(2, 3));
    QCOMPARE(h->LevelSpan(3, 0), qMakePair(2, 3));
    QCOMPARE(h->LevelSpan(2, 1), qMakePair(2, 2));
    QCOMPARE(h->LevelSpan(4, 0), qMakePair(4, 4));
    QCOMPARE(h->LevelHeights(2).size(), 2);
    // Two levels make the title row taller than one.
    QVERIFY(h->height() >= 2 * grid.DefaultRowHeight());
    grid.SetUseMultiTitle(false);
    QCOMPARE(h->LevelSpan(2, 0), qMakePair(2, 2));
}

// Would break if a title wider than its column were drawn on the one line of the title row, so
// that "年龄范围min(岁)" and "年龄范围max(岁)" both read "年龄范围".
void tst_wTvxStringGrid::titleWiderThanItsColumnWraps()
{
    TvxStringGrid grid;
    SetupGridColumns({QStringLiteral("类别=cType,50"), QStringLiteral("年龄范围min(岁)=cAge_Min,93"),
                      QStringLiteral("年龄范围max(岁)=cAge_Max,93")},
                     &grid);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const QFontMetrics fm(grid.Columns()[2].Title().Font());
    QVERIFY(fm.horizontalAdvance(grid.Cells(2, 0)) > grid.ColWidths(2) - 4); // it cannot stand on one line
    QVERIFY(grid.Header()->height() >= 2 * fm.height());
    QCOMPARE(grid.ColWidths(2), 93); // the column keeps its width
}

void tst_wTvxStringGrid::drawCellOrder()
{
    TvxStringGrid grid;
    SetupGridColumns({QStringLiteral("名称=cName,80"), QStringLiteral("金额=$cMoney,80")}, &grid);
    grid.ResizeRows(4);
    grid.SetCells(1, 1, QStringLiteral("甲"));
    grid.SetCells(2, 1, QStringLiteral("1234.5"));
    grid.SetCells(1, 2, QStringLiteral("乙"));
    QList<QPair<int, int>> drawn;
    grid.OnDrawCell = [&](QPainter *, int c, int r, const QRect &, bool) { drawn.append({c, r}); };
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QTRY_VERIFY(drawn.contains(qMakePair(2, 1)));
    QVERIFY(drawn.contains(qMakePair(1, 0)));    // titles reach the form's drawing
    QVERIFY(!drawn.contains(qMakePair(2, 2)));   // an empty money cell does not
    QCOMPARE(grid.model()->data(grid.model()->index(0, 1)).toString(), QStringLiteral("1,234.50"));
}

void tst_wTvxStringGrid::autoSizeShowsUnskippedHiddenColumns()
{
    TvxStringGrid grid;
    SetupGridColumns({QStringLiteral("名称=cName,20"), QStringLiteral("ID=@cID,40"), QStringLiteral("键=@cKey,40")}, &grid);
    grid.SetCells(1, 1, QStringLiteral("一个很长的食物名称"));
    grid.SetCells(2, 1, QStringLiteral("12"));
    QCOMPARE(grid.ColWidths(2), -1);
    grid.AutoSizeColumns(QStringLiteral("@cKey"), 10);
    QCOMPARE(grid.ColWidths(1), grid.fontMetrics().horizontalAdvance(QStringLiteral("一个很长的食物名称")) + 14);
    QVERIFY(grid.ColWidths(2) > 0); // not listed: shown with its content width
    QCOMPARE(grid.ColWidths(3), -1);
}

void tst_wTvxStringGrid::fitIsExactWhateverTheCharacters_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("fewer characters, wider") << QStringLiteral("cName")
                                             << QStringList{"(raw, dried)", "黄豆芽炒肉丝", "iiiiiiiiiiiiiiii", "WWWW", "黄豆"};
    QTest::newRow("kerned and joined Latin")
        << QStringLiteral("cName") << QStringList{"AVAVAVAVAV", "To Ta Te Yo", "LT'LT'", "V.A.W.", "ffi fl ffl", "AAAAAAAAAA"};
    QTest::newRow("joined and stacked scripts")
        << QStringLiteral("cName")
        << QStringList{"ئابدۇرەھمان مەمتىمىن", "ᠮᠣᠩᠭᠣᠯ ᠬᠡᠯᠡ", "محمد", "ب", "བོད་ཡིག", "अब्दुल"};
    QTest::newRow("marks, joiners, beyond the basic plane")
        << QStringLiteral("cName")
        << QStringList{"e\u0301e\u0301e\u0301e\u0301", "a\u200Db\u200Dc", "👨‍👩‍👧 家", "𠀀𠀁𠀂", "eeee", "a\tb"};
    QTest::newRow("digits and wide punctuation")
        << QStringLiteral("cName") << QStringList{"1234567890", "１２３４５", "…—…—", "（干，可食部）", "88888888888"};
    QTest::newRow("money shown formatted") << QStringLiteral("$cPrice")
                                           << QStringList{"1234567.5", "99999999", "0.5", "-1111111.25", "7"};
}

// Fitting measures only the texts that could be wider than the widest so far, by an upper bound
// from each character's own width. Would break if that bound fell short of a text's shaped
// width (letters that join or stack, marks, joiners, characters beyond the basic plane), if the
// widest were taken by characters rather than by width, or if a money column were measured
// unformatted; the widest text is met first, last and among many narrower ones.
void tst_wTvxStringGrid::fitIsExactWhateverTheCharacters()
{
    QFETCH(QString, key);
    QFETCH(QStringList, texts);
    for (const bool reversed : {false, true}) {
        TvxStringGrid grid;
        SetupGridColumns({QStringLiteral("名=%1,20").arg(key)}, &grid);
        QStringList rows;
        for (int i = 0; i < 300; ++i)
            rows << (i % 3 == 0 ? texts.at(i / 3 % texts.size()) : QString::number(i % 7));
        rows << texts;
        if (reversed)
            std::reverse(rows.begin(), rows.end());
        grid.ResizeRows(int(rows.size()) + 2);
        for (int r = 0; r < rows.size(); ++r)
            grid.SetCells(1, r + 1, rows.at(r));
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        int widest = 0;
        for (int r = 0; r <= rows.size(); ++r)
            widest = qMax(widest, grid.fontMetrics().horizontalAdvance(grid.Model()->DisplayText(1, r)));
        QHeaderView *header = grid.horizontalHeader();
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {},
                           QPoint(header->sectionViewportPosition(0) + header->sectionSize(0) - 1, header->height() / 2));
        QCOMPARE(grid.ColWidths(1), widest + 14);
    }
}

void tst_wTvxStringGrid::boundControlsRoundTrip()
{
    TvxStringGrid grid;
    SetupGridColumns({QStringLiteral("编码=cRecipeCode,80"), QStringLiteral("ID=@cRecipeID,40"), QStringLiteral("重量=#cWeight,60"),
                      QStringLiteral("日期=cDate,80")},
                     &grid);
    QLineEdit code;
    TvxCurEdit weight;
    QDateEdit date;
    grid.BindControl(&code, QStringLiteral("cRecipeCode"), false);
    grid.BindControl(&code, QStringLiteral("@cRecipeID"), true);
    grid.BindControl(&weight, QStringLiteral("#cWeight"), false);
    grid.BindControl(&date, QStringLiteral("cDate"), false);
    code.setText(QStringLiteral("R001"));
    SetControlTag(&code, 57);
    weight.SetValue(TCurrency::Parse(QStringLiteral("123.4567")));
    date.setDate(QDate(2024, 2, 10));
    grid.ControlsToRow(1);
    QCOMPARE(grid.Cells(1, 1), QStringLiteral("R001"));
    QCOMPARE(grid.Cells(2, 1), QStringLiteral("57"));
    QCOMPARE(grid.Cells(3, 1), QStringLiteral("123.4567"));
    QCOMPARE(grid.Cells(4, 1), QStringLiteral("2024-02-10"));

    code.clear();
    SetControlTag(&code, 0);
    weight.SetValue(TCurrency());
    date.setDate(QDate(2000, 1, 1));
    grid.RowToControls(1);
    QCOMPARE(code.text(), QStringLiteral("R001"));
    QCOMPARE(ControlTag(&code), 57);
    QCOMPARE(weight.Value().ToString(), QStringLiteral("123.4567"));
    QCOMPARE(date.date(), QDate(2024, 2, 10));
}

void tst_wTvxStringGrid::freeRowHelperGrowsByFive()
{
    TvxStringGrid grid;
    SetupGridColumns({QStringLiteral("名称=cName,80")}, &grid);
    grid.ResizeRows(4);
    grid.SetCells(1, 1, QStringLiteral("a"));
    grid.SetCells(1, 2, QStringLiteral("b"));
    QCOMPARE(GetFreeGridRow(&grid, 1), 3);
    QCOMPARE(grid.RowCount(), 9);
    QCOMPARE(grid.Cells(1, 8), QStringLiteral("CNAME"));
    QCOMPARE(grid.RowHeights(8), -1);
    QVERIFY(grid.RowHeights(3) > 0);
    QCOMPARE(GetFreeGridRow(&grid, 9), -1);
}


namespace {

void doubleClickTitle(TvxStringGrid &grid, QHeaderView *header, int column)
{
    const int logical = column - 1;
    const QPoint at(header->sectionViewportPosition(logical) + 5, header->height() / 2);
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, at);
    Q_UNUSED(grid);
}

} // namespace

// Would break if a double click on a title did not keep that column in view while the grid
// scrolls sideways, did not give it back, or changed what the columns hold.
void tst_wTvxStringGrid::doubleClickOnATitleFixesAndReleasesIt()
{
    TvxStringGrid grid;
    grid.SetOptionExs(grid.OptionExs() | goDblClickTitleFixed);
    fill(grid);
    for (int c = 1; c <= 3; ++c)
        grid.SetColWidths(c, 300); // wider than the grid: it scrolls sideways
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(grid.FixedCols(), 1);
    QVERIFY(!grid.FixedView());

    // The price (column 3) becomes the first fixed column and stays at the left edge.
    doubleClickTitle(grid, grid.horizontalHeader(), 3);
    QCOMPARE(grid.FixedCols(), 2);
    QCOMPARE(grid.horizontalHeader()->visualIndex(2), 0);
    QTableView *fixed = grid.FixedView();
    QVERIFY(fixed);
    QVERIFY(!fixed->isColumnHidden(2) && fixed->isColumnHidden(0) && fixed->isColumnHidden(1));
    QCOMPARE(fixed->width(), 300);
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    QVERIFY(grid.horizontalScrollBar()->value() > 0);
    QCOMPARE(fixed->columnViewportPosition(2), 0);
    QCOMPARE(fixed->x(), grid.verticalHeader()->width() + grid.frameWidth());
    // The columns keep their numbers and keys.
    QCOMPARE(grid.Cells(3, 0), QStringLiteral("价格"));
    QCOMPARE(grid.IndexOfKey(QStringLiteral("$CPRICE")), 3);

    // A second column is fixed after it; a double click on the first fixed one releases it.
    grid.horizontalScrollBar()->setValue(0);
    doubleClickTitle(grid, grid.horizontalHeader(), 1);
    QCOMPARE(grid.FixedCols(), 3);
    QCOMPARE(grid.horizontalHeader()->visualIndex(0), 1);
    doubleClickTitle(grid, fixed->horizontalHeader(), 3);
    QCOMPARE(grid.FixedCols(), 2);
    QCOMPARE(grid.horizontalHeader()->visualIndex(2), 1); // the first column that scrolls
    QCOMPARE(grid.horizontalHeader()->visualIndex(0), 0);
    doubleClickTitle(grid, fixed->horizontalHeader(), 1);
    QCOMPARE(grid.FixedCols(), 1);
    QVERIFY(!grid.FixedView());

    // Without the option a double click fixes nothing.
    TvxStringGrid plain;
    fill(plain);
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    doubleClickTitle(plain, plain.horizontalHeader(), 2);
    QCOMPARE(plain.FixedCols(), 1);
}

// Would break if goIndicator drew no marker, or drew it anywhere but at the last fixed column.
void tst_wTvxStringGrid::indicatorMarksTheLastFixedColumn()
{
    TvxStringGrid grid;
    fill(grid);
    grid.SetIndicatorColor(Qt::red);
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(grid.IndicatorX(), -1);
    const QImage without = grid.grab().toImage();
    grid.SetOptionExs(grid.OptionExs() | goIndicator | goDblClickTitleFixed);
    const int x = grid.IndicatorX();
    QCOMPARE(x, grid.frameWidth() + grid.verticalHeader()->width());
    QTRY_COMPARE(grid.grab().toImage().pixelColor(x - 4, grid.frameWidth() + 3), QColor(Qt::white));
    const QImage with = grid.grab().toImage();
    QCOMPARE(with.pixelColor(x - 5, grid.frameWidth() + 4), QColor(Qt::red));
    QVERIFY(without.pixelColor(x - 4, grid.frameWidth() + 3) != QColor(Qt::white));
    // Fixing a column moves the marker to its right edge.
    grid.TitleDblClick(1);
    QCOMPARE(grid.IndicatorX(), x + grid.ColWidths(1));
    QTRY_COMPARE(grid.grab().toImage().pixelColor(grid.IndicatorX() - 4, grid.frameWidth() + 3), QColor(Qt::white));
}

// Would break if Tab or Backtab moved between cells instead of on to the next control: an
// operator who tabs through an editor stays caught in its grid.
void tst_wTvxStringGrid::tabLeavesTheGrid()
{
    QWidget window;
    auto *before = new QLineEdit(&window);
    auto *grid = new TvxStringGrid(&window);
    auto *after = new QLineEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    for (QWidget *w : std::initializer_list<QWidget *>{before, grid, after})
        layout->addWidget(w);
    fill(*grid);
    window.show();
    QVERIFY(activate(&window));
    clickRow(grid, 1);
    QCOMPARE(QApplication::focusWidget(), grid);
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), after);
    QTest::keyClick(after, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), grid);
    QTest::keyClick(grid, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), before);
}

namespace {

//! The regions the watched widget was asked to paint.
class TPaintRecorder : public QObject
{
public:
    explicit TPaintRecorder(QWidget *watched) { watched->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

} // namespace

void tst_wTvxStringGrid::rowsAddedBelowRepaintOnlyWhereTheyShow_data()
{
    QTest::addColumn<int>("rowsBefore");
    QTest::addColumn<int>("rowsAdded");
    QTest::newRow("added below the rows on screen") << 300 << 100;
    QTest::newRow("added where the grid has room") << 3 << 5;
}

// A list read in parts adds rows after the ones shown at every part, and reads the next part once
// the grid has painted them. Would break if each part repainted the rows already on screen (a
// pass of the event loop the operator waits on, at every part of a long list), if rows added
// where the grid has room were not painted, if the rows added were laid out only at a later pass
// (the part's paint, and so the next part, a pass later), or if a paint of only the scroll bar
// (rows added below the screen) went unreported, so that the next part waited for a paint that
// never came.
void tst_wTvxStringGrid::rowsAddedBelowRepaintOnlyWhereTheyShow()
{
    QFETCH(int, rowsBefore);
    QFETCH(int, rowsAdded);
    TvxStringGrid grid;
    SetupGridColumns({QStringLiteral("姓名=cName,80"), QStringLiteral("编号=cCode,60")}, &grid);
    const auto rows = [](int from, int count) {
        QList<QVector<QString>> made;
        for (int i = from; i < from + count; ++i)
            made.append({QString(), QStringLiteral("病员%1").arg(i), QString::number(i)});
        return made;
    };
    grid.Model()->LoadRows(rows(0, rowsBefore), nullptr);
    grid.resize(300, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCoreApplication::processEvents();
    TPaintRecorder recorder(grid.viewport());
    int paintsReported = 0;
    grid.OnCellsPainted = [&] { ++paintsReported; };
    const int rangeBefore = grid.verticalScrollBar()->maximum();
    grid.Model()->InsertRows(grid.RowCount() - 1, rows(rowsBefore, rowsAdded), nullptr);
    QCOMPARE(grid.RowCount() - 2, rowsBefore + rowsAdded);
    QCOMPARE(grid.Cells(1, rowsBefore + rowsAdded), QStringLiteral("病员%1").arg(rowsBefore + rowsAdded - 1));
    const int added = grid.rowViewportPosition(rowsBefore);
    const bool below = added >= grid.viewport()->height();
    if (below)
        QVERIFY(grid.verticalScrollBar()->maximum() > rangeBefore); // the new rows can be scrolled to at once
    QTRY_VERIFY(paintsReported > 0);
    if (!below)
        QTRY_VERIFY(recorder.painted.intersects(QRect(0, added, grid.viewport()->width(), grid.rowHeight(rowsBefore))));
    QCoreApplication::processEvents();
    QVERIFY(!recorder.painted.intersects(QRect(0, grid.rowViewportPosition(0), grid.viewport()->width(), grid.rowHeight(0))));
}

QTEST_MAIN(tst_wTvxStringGrid)
#include "tst_wTvxStringGrid.moc"
