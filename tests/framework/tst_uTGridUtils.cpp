// Grid helpers on a keyed string grid: column set-up, fill from a dataset with number and money
// columns, free rows and closing gaps, with the hidden spec row kept last.
#include "TestSupport.h"
#include "uTGridUtils.h"

#include <QTest>
#include <QVector>

namespace {

// A plain in-memory grid of cells, row heights and column widths.
class TMemoryGrid : public TGridAccess
{
public:
    // New rows start with empty cells and height 20, and new columns start with width 0 until
    // SetColWidth sets them.
    TMemoryGrid(int cols, int rows) : m_cols(cols) { SetRowCount(rows); m_widths.resize(cols); }
    int RowCount() const override { return int(m_cells.size()); }
    void SetRowCount(int count) override
    {
        // Growing appends rows at the end with m_cols empty cells each, and shrinking drops rows
        // from the end.
        m_cells.resize(count, QVector<QString>(m_cols));
        m_heights.resize(count, 20);
    }
    int ColCount() const override { return m_cols; }
    // Every existing row and the width list are resized as well, so Cell stays in range for the
    // new column count.
    void SetColCount(int count) override
    {
        m_cols = count;
        for (auto &row : m_cells)
            row.resize(count);
        m_widths.resize(count);
    }
    QString Cell(int col, int row) const override { return m_cells.at(row).at(col); }
    void SetCell(int col, int row, const QString &text) override { m_cells[row][col] = text; }
    int RowHeight(int row) const override { return m_heights.at(row); }
    void SetRowHeight(int row, int height) override { m_heights[row] = height; }
    void SetColWidth(int col, int width) override { m_widths[col] = width; }

    // Skips row 0, the header, and the last row, which these tests treat as the hidden spec row,
    // so only data rows are compared.
    QStringList column(int col) const
    {
        QStringList out;
        for (int r = 1; r < RowCount() - 1; ++r)
            out << Cell(col, r);
        return out;
    }

    int m_cols;
    // Indexed [row][col], the reverse of the (col, row) order that Cell and SetCell take.
    std::vector<QVector<QString>> m_cells;
    std::vector<int> m_heights;
    std::vector<int> m_widths;
};

} // namespace

class tst_uTGridUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void setupAndFill();
    void freeRowOfFullGridGrowsIt();
    void removeRowClosesGaps_data();
    void removeRowClosesGaps();
};

void tst_uTGridUtils::initTestCase()
{
    qInfo("database engine: %s", qPrintable(TTestDatabase::engineName()));
}

// Growing keeps the key row last and hidden; "#" and "$" columns blank their zeros on request.
void tst_uTGridUtils::setupAndFill()
{
    TTestDatabase db;
    const TSqlDialect &d = db.connection()->Dialect();
    db.exec(d.ExpandTypes(QStringLiteral("CREATE TABLE TGridRows (cID {KEY}, cName VARCHAR(20), cCount INTEGER, cPrice {FLOAT})")));
    for (int i = 0; i < 4; ++i)
        db.exec(QStringLiteral("INSERT INTO TGridRows (cName, cCount, cPrice) VALUES ('食物%1', %2, %3)").arg(i).arg(i % 2).arg(i == 2 ? 0.0 : 12.5 + i));
    // The four rows are the header (row 0), data rows 1 and 2, and the spec row (row 3).
    TMemoryGrid grid(2, 4); // two data rows
    SetupGridColumns({QStringLiteral("键=@cid"), QStringLiteral("名称=cName,120"), QStringLiteral("数量=#cCount,60"),
                      QStringLiteral("价格=$cPrice,60")},
                     grid);
    // Four specs give five columns, one more than the specs. Row 3 keeps each field's name
    // upper-cased with its "#" or "$" prefix.
    QCOMPARE(grid.ColCount(), 5);
    QCOMPARE(grid.Cell(2, 0), QStringLiteral("名称"));
    QCOMPARE(grid.Cell(3, 3), QStringLiteral("#CCOUNT"));
    // The "@" key column gets width -1, and a spec's number after the comma becomes the column
    // width (120 for cName).
    QCOMPARE(grid.m_widths[1], -1);
    QCOMPARE(grid.m_widths[2], 120);
    // Height -1 on the last row is what hides the spec row.
    QCOMPARE(grid.RowHeight(3), -1);

    TClientDataSet ds(db.connection());
    ds.SetCommandText(QStringLiteral("SELECT cID, cName, cCount, cPrice FROM TGridRows ORDER BY cID"));
    ds.Open();
    FillGridFromDataSet(grid, &ds, true, true);
    // After the fill the grid has nine rows. The spec row is now the last one and still hidden,
    // and the fourth record leaves the row after it empty.
    QCOMPARE(grid.RowCount(), 4 + 5);
    QCOMPARE(grid.Cell(3, grid.RowCount() - 1), QStringLiteral("#CCOUNT"));
    QCOMPARE(grid.RowHeight(grid.RowCount() - 1), -1);
    QCOMPARE(grid.RowHeight(3), 20); // the old spec row became a visible data row
    QCOMPARE(grid.column(2).mid(0, 5), QStringList({"食物0", "食物1", "食物2", "食物3", ""}));
    // With the blank-zero flags set, counts of 0 show as empty. Prices show without trailing zeros
    // (12.5, not 12.50), and the zero price is blank.
    QCOMPARE(grid.column(3).mid(0, 4), QStringList({"", "1", "", "1"}));
    QCOMPARE(grid.column(4).mid(0, 4), QStringList({"12.5", "13.5", "", "15.5"}));
    // Column 0 numbers the rows, including row 7, which holds no record.
    QCOMPARE(grid.Cell(0, 7), QStringLiteral("7"));

    // Filled again with both flags off, the zeros come back as "0" in both the count and price
    // columns.
    FillGridFromDataSet(grid, &ds, false, false);
    QCOMPARE(grid.column(3).mid(0, 3), QStringList({"0", "1", "0"}));
    QCOMPARE(grid.Cell(4, 3), QStringLiteral("0"));
}

void tst_uTGridUtils::freeRowOfFullGridGrowsIt()
{
    // Twelve rows are the header, data rows 1 to 10 and the spec row 11, which is given its hidden
    // height by hand below.
    TMemoryGrid grid(3, 12); // ten data rows
    grid.SetCell(1, 11, QStringLiteral("CNAME"));
    grid.SetRowHeight(11, -1);
    for (int r = 1; r <= 10; ++r)
        grid.SetCell(1, r, QString::number(r));
    grid.SetCell(1, 4, QString());
    // The first data row whose column-1 cell is empty is returned, here row 4.
    QCOMPARE(GetFreeGridRow(grid, 1), 4);
    grid.SetCell(1, 4, QStringLiteral("4"));
    // With no empty key cell, the grid grows from 10 to 15 data rows. The spec row moves from 11
    // to 16 and stays hidden, and row 11, now a visible blank row, is returned.
    QCOMPARE(GetFreeGridRow(grid, 1), 11);
    QCOMPARE(grid.RowCount() - 2, 15);
    QCOMPARE(grid.Cell(1, 11), QString());
    QCOMPARE(grid.Cell(1, 16), QStringLiteral("CNAME"));
    QCOMPARE(grid.RowHeight(16), -1);
    QCOMPARE(grid.RowHeight(11), 20);
}

void tst_uTGridUtils::removeRowClosesGaps_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("after");
    // The row arguments are grid rows, so row 2 holds "b". Later rows move up one place, and a
    // blank fills the end.
    QTest::newRow("middle row") << QStringList{"a", "b", "c", "d", ""} << 2 << QStringList{"a", "c", "d", "", ""};
    QTest::newRow("last filled row") << QStringList{"a", "b", "c", "", ""} << 3 << QStringList{"a", "b", "", "", ""};
    // Row 0 is the header, so no key is removed, but the blanks among the data rows are closed up:
    // "", b, "", d becomes b, d.
    QTest::newRow("row 0 only closes gaps") << QStringList{"", "b", "", "d", ""} << 0 << QStringList{"b", "d", "", "", ""};
}

void tst_uTGridUtils::removeRowClosesGaps()
{
    QFETCH(QStringList, keys);
    QFETCH(int, row);
    QFETCH(QStringList, after);
    // Two rows more than the keys make room for the header row and the spec row.
    TMemoryGrid grid(3, int(keys.size()) + 2);
    grid.SetCell(1, grid.RowCount() - 1, QStringLiteral("CKEY"));
    for (int i = 0; i < keys.size(); ++i) {
        grid.SetCell(1, i + 1, keys.at(i));
        // Column 2 holds each key upper-cased, so the check below can tell whether whole rows
        // moved.
        grid.SetCell(2, i + 1, keys.at(i).toUpper());
    }
    RemoveGridRow(grid, 1, row, 1);
    QCOMPARE(grid.column(1), after);
    QStringList upper;
    for (const QString &k : after)
        upper << k.toUpper();
    QCOMPARE(grid.column(2), upper); // the whole row moves, not only the key
    // The spec row must stay last after the rows close up.
    QCOMPARE(grid.Cell(1, grid.RowCount() - 1), QStringLiteral("CKEY"));
}

QTEST_GUILESS_MAIN(tst_uTGridUtils)
#include "tst_uTGridUtils.moc"
