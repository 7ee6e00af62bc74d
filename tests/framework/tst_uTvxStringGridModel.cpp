// The keyed grid's cells without a window: column specifications, keys, filling from a dataset,
// blank rows, deleting and compacting, number and money display, and dataset ordering.
#include "TestSupport.h"
#include "uTDataService.h"
#include "uTvxStringGridModel.h"

#include <QTest>
#include <functional>
#include <numeric>

// Every slot builds its own grid model, while the database and dataset from initTestCase are
// shared. datasetOrder and unwrittenRowsFollowChanges open their own dataset, so the orders and
// removals they make never reach m_ds.
class tst_uTvxStringGridModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void columnSpecs();
    void keyLookup_data();
    void keyLookup();
    void loadFromDataSet_data();
    void loadFromDataSet();
    void rowNumbersFollowTheRows();
    void rowsWrittenOutWhenRead();
    void unwrittenRowsFollowChanges_data();
    void unwrittenRowsFollowChanges();
    void unknownFieldLeavesGridAlone();
    void findBlankRowGrowsAndKeepsKeyRow();
    void deleteRowCompacts();
    void resizeRowsKeepsKeyRow();
    void displayFormats_data();
    void displayFormats();
    void datasetOrder();

private:
    // Created once in initTestCase and kept for every slot, so GridT and its five rows are shared;
    // m_ds is opened once on them, ordered by cID.
    std::unique_ptr<TTestDatabase> m_db;
    std::unique_ptr<TClientDataSet> m_ds;
};

namespace {

// Gives the grid five columns: column 0 carries the row numbers and the four specifications fill
// columns 1 to 4. A spec reads title=marker and field,width, where "@" hides the column, "#" marks
// a number and "$" money. The titles go to row 0, and the upper-cased marker and field go to the
// last row, the key row, e.g. "@CID" in column 1.
void setUp(TvxStringGridModel &m)
{
    m.SetColCount(5);
    m.SetColumnSpecs({QStringLiteral("ID=@cID,100"), QStringLiteral("姓名=cName,80"), QStringLiteral("下限=#cLow,90"),
                      QStringLiteral("金额=$cAmount,70")});
}

} // namespace

void tst_uTvxStringGridModel::initTestCase()
{
    qInfo("database engine: %s", qPrintable(TTestDatabase::engineName()));
    m_db = std::make_unique<TTestDatabase>();
    const TSqlDialect &d = m_db->connection()->Dialect();
    // The inserts leave cID out, so ORDER BY cID lists the records in insertion order, which the
    // tests count on: record 0 张三, 1 李四, 2 王五, 3 赵六, 4 阿七.
    m_db->exec(d.ExpandTypes(QStringLiteral("CREATE TABLE GridT (cID {KEY}, cName VARCHAR(20), cLow {FLOAT}, cAmount {FLOAT})")));
    // 张三's cLow and 李四's cAmount are 0, so those two cells show whether zeros are blanked; 李四's
    // name is padded with blanks to test trimming and sorting.
    m_db->exec(QStringLiteral("INSERT INTO GridT (cName, cLow, cAmount) VALUES ('张三', 0, 12.5)"));
    m_db->exec(QStringLiteral("INSERT INTO GridT (cName, cLow, cAmount) VALUES (' 李四 ', 2.5, 0)"));
    m_db->exec(QStringLiteral("INSERT INTO GridT (cName, cLow, cAmount) VALUES ('王五', 10, 1234.5)"));
    m_db->exec(QStringLiteral("INSERT INTO GridT (cName, cLow, cAmount) VALUES ('赵六', 9, 3)"));
    m_db->exec(QStringLiteral("INSERT INTO GridT (cName, cLow, cAmount) VALUES ('阿七', -1, 7)"));
    m_ds = std::make_unique<TClientDataSet>(m_db->connection());
    m_ds->SetCommandText(QStringLiteral("SELECT cID, cName, cLow, cAmount FROM GridT ORDER BY cID"));
    m_ds->Open();
}

void tst_uTvxStringGridModel::columnSpecs()
{
    TvxStringGridModel m;
    setUp(m);
    // SetColumnSpecs also returns the parsed specifications; a throwaway grid is used so m keeps
    // its own four.
    const QList<TvxColumnSpec> specs = TvxStringGridModel().SetColumnSpecs({QStringLiteral("ID=@cID,100"), QStringLiteral("下限=#cLow,90")});
    QCOMPARE(specs[0].width, -1); // hidden whatever width is given
    QCOMPARE(specs[1].width, 90);
    QCOMPARE(specs[1].kind, TvxColumnKind::Number);
    const int keyRow = m.RowCount() - 1;
    // Cell takes the column first, then the row.
    QCOMPARE(m.Cell(1, keyRow), QStringLiteral("@CID"));
    QCOMPARE(m.Cell(3, keyRow), QStringLiteral("#CLOW"));
    QCOMPARE(m.Cell(2, 0), QStringLiteral("姓名"));
    // The key comes back without its marker, upper-cased.
    QCOMPARE(m.GetColumnKey(4), QStringLiteral("CAMOUNT"));
    TvxGridHeadConfigs configs;
    configs.AddColumn(QStringLiteral("评价结果"), QStringLiteral("cResult"), 200);
    // AddColumn writes a specification in the same title=field,width form that SetColumnSpecs
    // reads.
    QCOMPARE(configs.first(), QStringLiteral("评价结果=cResult,200"));
}

void tst_uTvxStringGridModel::keyLookup_data()
{
    // Keys match whatever their letter case, but only with their marker; column -1 marks a key
    // that must throw.
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("column");
    QTest::newRow("as specified") << "#cLow" << 3;
    QTest::newRow("capitals") << "#CLOW" << 3;
    QTest::newRow("lower case") << "#clow" << 3;
    QTest::newRow("hidden") << "@cid" << 1;
    QTest::newRow("marker missing") << "cLow" << -1;
    QTest::newRow("unknown") << "cNothing" << -1;
}

void tst_uTvxStringGridModel::keyLookup()
{
    QFETCH(QString, key);
    QFETCH(int, column);
    TvxStringGridModel m;
    // A grid with no specifications throws on any look-up, whatever the key.
    try {
        m.IndexOfKey(key);
        QFAIL("a grid without specifications found a column");
    } catch (const EControlError &e) {
        QCOMPARE(e.Message(), QStringLiteral("错误：列还没有初始化。"));
    }
    setUp(m);
    if (column > 0) {
        QCOMPARE(m.IndexOfKey(key), column);
        // ColumnByKey hands back the column's cells by row, and writing through it changes the
        // grid, as GetCellByKey reads back at row 1.
        m.ColumnByKey(key)[1] = QStringLiteral("x");
        QCOMPARE(m.GetCellByKey(key, 1), QStringLiteral("x"));
    } else {
        try {
            m.IndexOfKey(key);
            QFAIL("an unknown key found a column");
        } catch (const EControlError &e) {
            QCOMPARE(e.Message(), QStringLiteral("not Found column: ") + key);
        }
    }
}

void tst_uTvxStringGridModel::loadFromDataSet_data()
{
    // rows counts the title row, five records, the spare blank rows and the key row: 1 + 5 + 2 + 1
    // = 9, or 7 without spares; zeroNumber is what a 0 value shows as.
    QTest::addColumn<int>("keepBlank");
    QTest::addColumn<bool>("blankZero");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("zeroNumber");
    QTest::addColumn<bool>("whenRead");
    QTest::newRow("blank zeros, two spare rows") << 2 << true << 9 << "" << false;
    QTest::newRow("zeros shown") << 0 << false << 7 << "0" << false;
    QTest::newRow("written out when read, two spare rows") << 2 << true << 9 << "" << true;
    QTest::newRow("written out when read, zeros shown") << 0 << false << 7 << "0" << true;
}

void tst_uTvxStringGridModel::loadFromDataSet()
{
    QFETCH(int, keepBlank);
    QFETCH(bool, blankZero);
    QFETCH(int, rows);
    QFETCH(QString, zeroNumber);
    QFETCH(bool, whenRead);
    TvxStringGridModel m;
    setUp(m);
    m.SetKeepBlankRow(keepBlank);
    // There are two ways to fill the same grid. LoadFromDataSet writes every text at once, while
    // ShowDataSetRows gets record indices 0 to n-1 from std::iota and reads the texts when asked.
    // Both must give the same cells.
    const auto load = [&](TClientDataSet *ds) {
        if (!whenRead)
            return m.LoadFromDataSet(ds, blankZero, blankZero);
        QList<int> all(ds->RecordCount());
        std::iota(all.begin(), all.end(), 0);
        m.ShowDataSetRows(ds, all, blankZero, blankZero);
    };
    load(m_ds.get());
    QCOMPARE(m.RowCount(), rows);
    QCOMPARE(m.Cell(3, m.RowCount() - 1), QStringLiteral("#CLOW")); // key row still last
    QCOMPARE(m.Cell(2, 2), QStringLiteral("李四"));                   // trimmed
    // Cell(3, 1) is 张三's cLow and Cell(4, 2) is 李四's cAmount, both 0 in the table.
    QCOMPARE(m.Cell(3, 1), zeroNumber);
    QCOMPARE(m.Cell(4, 2), zeroNumber);
    QCOMPARE(m.Cell(4, 1), QStringLiteral("12.5")); // money stays plain text until drawn
    QCOMPARE(m.Cell(3, 2), QStringLiteral("2.5"));
    // Column 0 numbers the data rows from 1, so grid row 5 reads "5".
    QCOMPARE(m.Cell(0, 5), QStringLiteral("5"));
    // The row above the key row is a spare blank row when keepBlank > 0; otherwise it holds the
    // last record, 阿七.
    QVERIFY(m.Cell(2, rows - 2).isEmpty() == (keepBlank > 0));
    // The Qt model's rowCount leaves out the title and key rows: 9 - 2 = 7 with spares.
    QCOMPARE(m.rowCount(), rows - 2);

    TClientDataSet empty(m_db->connection());
    empty.SetCommandText(QStringLiteral("SELECT cID, cName, cLow, cAmount FROM GridT WHERE cID < 0"));
    empty.Open();
    m.SetKeepBlankRow(0);
    // With no records and no spares, the grid still keeps one empty body row between the title and
    // the key row: 3 rows.
    load(&empty);
    QCOMPARE(m.RowCount(), 3);
    QVERIFY(m.Cell(2, 1).isEmpty());
}

// The row numbers follow the rows as they are loaded, inserted and moved; a text written into
// the number column stays until the rows are numbered again.
void tst_uTvxStringGridModel::rowNumbersFollowTheRows()
{
    TvxStringGridModel m;
    setUp(m);
    // RowsFromDataSet turns each record into the texts of one grid row; LoadRows with nullptr
    // takes them all in order.
    const QList<QVector<QString>> rows = m.RowsFromDataSet(m_ds.get(), true, true);
    m.LoadRows(rows, nullptr);
    QCOMPARE(m.Cell(0, 3), QStringLiteral("3"));
    // Vertical header section 2 is grid row 3, because model rows start below the title row.
    QCOMPARE(m.headerData(2, Qt::Vertical).toString(), QStringLiteral("3"));
    QCOMPARE(m.Cell(0, m.RowCount() - 1), QStringLiteral("6")); // the key row's: the rows and the title
    m.SetCell(0, 3, QStringLiteral("注"));
    m.SetCell(0, 1, QStringLiteral("甲"));
    QCOMPARE(m.Cell(0, 3), QStringLiteral("注"));
    QCOMPARE(m.Cell(0, 4), QStringLiteral("4"));
    const QList<int> first = {0};
    // Only record 0 (张三) goes in, at row 2. Row 1 keeps "甲", while the rows from 2 down are pushed
    // one lower and renumbered. "注", now on row 4, is replaced by "4", and the key row reads "7".
    m.InsertRows(2, rows, &first); // numbered anew from the inserted row on
    QCOMPARE(m.Cell(0, 1), QStringLiteral("甲"));
    QCOMPARE(m.Cell(0, 3), QStringLiteral("3"));
    QCOMPARE(m.Cell(0, 4), QStringLiteral("4"));
    QCOMPARE(m.Cell(2, 3), QStringLiteral("李四"));
    QCOMPARE(m.Cell(0, m.RowCount() - 1), QStringLiteral("7"));
    // A deletion from the number column on moves the numbers with the rows, as it moves cells.
    m.DeleteRow(2, 2, 0);
    // Rows 3 to 6 moved up to rows 2 to 5 with their numbers, leaving row 6 empty in every column
    // above the key row at 7.
    QCOMPARE(m.Cell(2, 2), QStringLiteral("李四"));
    QCOMPARE(m.Cell(0, 2), QStringLiteral("3"));
    QVERIFY(m.Cell(0, 6).isEmpty());
    QVERIFY(m.Cell(2, 6).isEmpty());
    m.SetShowRowNumber(false);
    // Hiding the numbers empties column 0 everywhere, the key row included; showing them again
    // numbers every row above the key row, blank ones too.
    QVERIFY(m.Cell(0, 1).isEmpty());
    QVERIFY(m.Cell(0, m.RowCount() - 1).isEmpty());
    m.SetShowRowNumber(true);
    QCOMPARE(m.Cell(0, 6), QStringLiteral("6"));
    const int keyRow = m.RowCount() - 1;
    // With no empty cell in column 0, a row is added: the old key row's index becomes the new
    // blank row and the key row moves below it.
    QCOMPARE(m.FindBlankRowInColumn(0), keyRow); // every number is filled: one row more
    m.LoadRows(rows, nullptr);
    // Loading again renumbers row 1, dropping "甲".
    QCOMPARE(m.Cell(0, 1), QStringLiteral("1"));
}

// Rows shown from a dataset are written out as they are read; every change of the grid reads
// the rows as they stand, and the dataset's cursor stays where it was.
void tst_uTvxStringGridModel::rowsWrittenOutWhenRead()
{
    TvxStringGridModel m;
    setUp(m);
    // The cursor is put on record 1 to check below that showing rows leaves it there.
    m_ds->SetRecNo(1);
    // Records 4, 0 and 2 go to grid rows 1 to 3 in the order listed, not in dataset order.
    m.ShowDataSetRows(m_ds.get(), {4, 0, 2}, true, false);
    QCOMPARE(m.rowCount(), 3);
    // Model index (0, 1) is grid row 1, column 2, because model columns start one right of column
    // 0.
    QCOMPARE(m.data(m.index(0, 1)).toString(), QStringLiteral("阿七"));
    QCOMPARE(m.Cell(3, 3), QStringLiteral("10"));
    QCOMPARE(m.Cell(4, 2), QStringLiteral("12.5"));
    QCOMPARE(m_ds->RecNo(), 1);
    m.DeleteRowByKey(QStringLiteral("cName"), 1, 1);
    QCOMPARE(m.Cell(2, 1), QStringLiteral("张三"));
    QCOMPARE(m.Cell(2, 2), QStringLiteral("王五"));
    QVERIFY(m.Cell(2, 3).isEmpty());

    m.ShowDataSetRows(m_ds.get(), {3, 1}, true, false);
    // Rows shown lazily survive a resize: 赵六 and 李四 still read from the dataset on rows 1 and 2.
    m.ResizeRows(6);
    QCOMPARE(m.Cell(2, 1), QStringLiteral("赵六"));
    QCOMPARE(m.Cell(2, 2), QStringLiteral("李四"));
    QCOMPARE(m.Cell(3, 1), QStringLiteral("9"));
    m.ShowDataSetRows(m_ds.get(), {3, 1}, true, false);
    // ClearCells empties the texts but keeps the row numbers.
    m.ClearCells();
    QVERIFY(m.Cell(2, 1).isEmpty());
    QCOMPARE(m.Cell(0, 2), QStringLiteral("2"));

    // A dataset opened on another statement since: its rows are not the grid's, which shows blanks.
    TClientDataSet ds(m_db->connection());
    ds.SetCommandText(QStringLiteral("SELECT cID, cName, cLow, cAmount FROM GridT ORDER BY cID"));
    ds.Open();
    m.ShowDataSetRows(&ds, {0, 1}, true, false);
    ds.SetCommandText(QStringLiteral("SELECT cID, cName, cLow, cAmount FROM GridT WHERE cID > 0 ORDER BY cID DESC"));
    ds.Open();
    QVERIFY(m.Cell(2, 1).isEmpty());
}

// Rows shown from a dataset read as the same rows written out at once through every change that
// moves whole rows, and stay unwritten meanwhile: a row the dataset changes later shows its new
// texts. A row the dataset removes is followed by the rows after it.
void tst_uTvxStringGridModel::unwrittenRowsFollowChanges_data()
{
    QTest::addColumn<QString>("change");
    for (const char *change : {"dataset rows inserted", "texts inserted", "row deleted", "row deleted with its number",
                               "gap closed", "rows added", "rows dropped", "dataset row removed"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

void tst_uTvxStringGridModel::unwrittenRowsFollowChanges()
{
    QFETCH(QString, change);
    TClientDataSet ds(m_db->connection());
    ds.SetCommandText(QStringLiteral("SELECT cID, cName, cLow, cAmount FROM GridT ORDER BY cID"));
    ds.Open();
    // Grid rows 1 to 4 show records 3, 4, 0 and 2 (赵六, 阿七, 张三, 王五); KeepBlankRow(1) adds one spare
    // row before the key row.
    const QList<int> shown{3, 4, 0, 2};
    TvxStringGridModel lazy, written;
    setUp(lazy);
    setUp(written);
    lazy.SetKeepBlankRow(1);
    written.SetKeepBlankRow(1);
    lazy.ShowDataSetRows(&ds, shown, true, false);
    // The pointer to shown picks and orders the records that LoadRows writes, so the written grid
    // matches the lazy one row for row.
    written.LoadRows(written.RowsFromDataSet(&ds, true, false), &shown);
    QCOMPARE(written.RowCount(), lazy.RowCount());
    // Before the change, the lazy grid has one row only read and one cell written by hand; the
    // written grid gets the same hand edit below.
    lazy.Cell(2, 2); // read, not written
    lazy.SetCell(3, 3, QStringLiteral("7")); // written by hand

    const auto both = [&](const std::function<void(TvxStringGridModel &)> &apply) {
        apply(lazy);
        apply(written);
    };
    written.SetCell(3, 3, QStringLiteral("7"));
    if (change == QLatin1String("dataset rows inserted")) {
        // InsertDataSetRows adds records 1 and 4 lazily at row 3, while the written grid inserts
        // those records' texts through InsertRows.
        lazy.InsertDataSetRows(3, &ds, {1, 4});
        const QList<int> inserted{1, 4};
        written.InsertRows(3, written.RowsFromDataSet(&ds, true, false), &inserted);
    } else if (change == QLatin1String("texts inserted")) {
        const QList<QVector<QString>> texts{QVector<QString>{QString(), QStringLiteral("99"), QStringLiteral("新"), QString(), QString()}};
        both([&](TvxStringGridModel &m) { m.InsertRows(2, texts, nullptr); });
    } else if (change == QLatin1String("row deleted")) {
        // DeleteRow takes the column checked for empty rows, the row, and the first column moved.
        // A third argument of 1 leaves the row numbers in place; 0 moves them with the row.
        both([](TvxStringGridModel &m) { m.DeleteRow(2, 2, 1); });
    } else if (change == QLatin1String("row deleted with its number")) {
        both([](TvxStringGridModel &m) { m.DeleteRow(2, 3, 0); });
    } else if (change == QLatin1String("gap closed")) {
        both([](TvxStringGridModel &m) {
            m.SetCell(2, 2, QString());
            m.DeleteRow(2, 0, 1);
        });
    } else if (change == QLatin1String("rows added")) {
        both([](TvxStringGridModel &m) { m.ResizeRows(m.RowCount() + 3); });
    } else if (change == QLatin1String("rows dropped")) {
        both([](TvxStringGridModel &m) { m.ResizeRows(m.RowCount() - 2); });
    } else if (change == QLatin1String("dataset row removed")) {
        // Record 0 (grid row 3) goes: the rows showing records 2, 3 and 4 follow them up.
        ds.RemoveRow(0);
        // The lazy grid is told its dataset lost record 0, so the records behind it shift down one
        // index; both grids then drop grid row 3, which showed it.
        lazy.DataSetRowRemoved(&ds, 0);
        both([](TvxStringGridModel &m) { m.DeleteRow(1, 3, 1); });
    }
    QCOMPARE(lazy.RowCount(), written.RowCount());
    // Every cell, title and key rows included, must read the same in both grids.
    for (int r = 0; r < lazy.RowCount(); ++r)
        for (int c = 0; c < lazy.ColCount(); ++c)
            QVERIFY2(lazy.Cell(c, r) == written.Cell(c, r),
                     qPrintable(QStringLiteral("(%1, %2): %3 against %4").arg(c).arg(r).arg(lazy.Cell(c, r), written.Cell(c, r))));

    // The first row (record 3, untouched by every change) still reads from the dataset.
    const int record = change == QLatin1String("dataset row removed") ? 2 : 3;
    // Only the lazy grid reads the new name, since the written grid keeps its old text.
    QVariantList values = ds.Row(record);
    values[1] = QStringLiteral("改");
    ds.SetRow(record, values);
    QCOMPARE(lazy.Cell(2, 1), QStringLiteral("改"));
}

void tst_uTvxStringGridModel::unknownFieldLeavesGridAlone()
{
    TvxStringGridModel m;
    m.SetColCount(3);
    m.SetColumnSpecs({QStringLiteral("姓名=cName,80"), QStringLiteral("备注=cNote,80")});
    m.SetCell(1, 1, QStringLiteral("kept"));
    // The field check throws EDataError before any cell is touched, so the hand-written text
    // remains.
    QVERIFY_THROWS_EXCEPTION(EDataError, m.LoadFromDataSet(m_ds.get(), true, true));
    QCOMPARE(m.Cell(1, 1), QStringLiteral("kept"));
}

void tst_uTvxStringGridModel::findBlankRowGrowsAndKeepsKeyRow()
{
    TvxStringGridModel m;
    setUp(m);
    m.LoadFromDataSet(m_ds.get(), true, true);
    QCOMPARE(m.RowCount(), 7);
    // No body row has an empty name, so a row is added at 6 and numbered, and the key row moves to
    // 7.
    const int row = m.FindBlankRow(QStringLiteral("cName"));
    QCOMPARE(row, 6);
    QCOMPARE(m.RowCount(), 8);
    QCOMPARE(m.Cell(2, 7), QStringLiteral("CNAME"));
    QVERIFY(m.Cell(2, 6).isEmpty());
    QCOMPARE(m.Cell(0, 6), QStringLiteral("6"));
    m.SetCell(2, 6, QStringLiteral("新"));
    m.SetCell(2, 3, QString());
    QCOMPARE(m.FindBlankRow(QStringLiteral("cName")), 3); // the first empty one, no growth
    QCOMPARE(m.RowCount(), 8);
    // A column beyond the grid answers -1 instead of growing the grid.
    QCOMPARE(m.FindBlankRowInColumn(99), -1);
}

void tst_uTvxStringGridModel::deleteRowCompacts()
{
    TvxStringGridModel m;
    m.SetColCount(3);
    m.SetColumnSpecs({QStringLiteral("名称=cName,80"), QStringLiteral("数量=#cQty,80")});
    // Six rows leave rows 1 to 4 for data between the title and key rows; column 0 has no
    // specification.
    m.ResizeRows(6);
    for (int r = 1; r <= 4; ++r) {
        m.SetCell(1, r, QStringLiteral("n%1").arg(r));
        m.SetCell(2, r, QString::number(r));
    }
    // Row 2 goes: n3 and n4, with their quantities, move up to rows 2 and 3, row 4 is emptied, and
    // the row count stays 6.
    m.DeleteRowByKey(QStringLiteral("cName"), 2, 1);
    QCOMPARE(m.Cell(1, 2), QStringLiteral("n3"));
    QCOMPARE(m.Cell(2, 3), QStringLiteral("4"));
    QVERIFY(m.Cell(1, 4).isEmpty());
    QVERIFY(m.Cell(2, 4).isEmpty());
    QCOMPARE(m.RowCount(), 6);
    QCOMPARE(m.Cell(1, 5), QStringLiteral("CNAME"));
    // A gap left by hand closes on a compaction from row 0.
    m.SetCell(1, 1, QString());
    m.DeleteRow(1, 0, 1);
    QCOMPARE(m.Cell(1, 1), QStringLiteral("n3"));
    QCOMPARE(m.Cell(2, 1), QStringLiteral("3")); // moved whole, not only the test column
}

void tst_uTvxStringGridModel::resizeRowsKeepsKeyRow()
{
    TvxStringGridModel m;
    setUp(m);
    // The count includes the title and key rows, and the key row moves to the new last row.
    m.ResizeRows(10);
    QCOMPARE(m.RowCount(), 10);
    QCOMPARE(m.Cell(1, 9), QStringLiteral("@CID"));
    // Zero is raised to the two fixed rows, leaving the Qt model with no rows while keys still
    // resolve.
    m.ResizeRows(0);
    QCOMPARE(m.RowCount(), 2);
    QCOMPARE(m.Cell(1, 1), QStringLiteral("@CID"));
    QCOMPARE(m.rowCount(), 0);
    QCOMPARE(m.IndexOfKey(QStringLiteral("$cAmount")), 4);
}

void tst_uTvxStringGridModel::displayFormats_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("hideZero");
    QTest::addColumn<QString>("shown");
    QTest::newRow("money grouped") << 4 << "1234.5" << false << "1,234.50";
    // The digits stay as given, grouped by three, beyond what a double holds; shorter money values
    // are padded to two decimals, as 1234.5 becomes 1,234.50.
    QTest::newRow("money exact beyond double") << 4 << "123456789012345.6789" << false << "123,456,789,012,345.6789";
    QTest::newRow("number") << 3 << "2.5" << false << "2.5";
    QTest::newRow("number zero shown") << 3 << "0" << false << "0";
    QTest::newRow("number zero hidden") << 3 << "0" << true << "";
    QTest::newRow("money zero hidden") << 4 << "0.00" << true << "";
    QTest::newRow("empty money") << 4 << "" << false << "";
    QTest::newRow("not a number") << 3 << "abc" << false << "abc";
    QTest::newRow("text untouched") << 2 << "1234.5" << false << "1234.5";
}

void tst_uTvxStringGridModel::displayFormats()
{
    QFETCH(int, column);
    QFETCH(QString, cell);
    QFETCH(bool, hideZero);
    QFETCH(QString, shown);
    TvxStringGridModel m;
    setUp(m);
    m.SetHideZero(hideZero);
    m.SetCell(column, 1, cell);
    QCOMPARE(m.DisplayText(column, 1), shown);
    // The model's data for grid row 1 (model row 0) shows the same text as DisplayText.
    QCOMPARE(m.data(m.index(0, column - 1)).toString(), shown);
}

void tst_uTvxStringGridModel::datasetOrder()
{
    TClientDataSet ds(m_db->connection());
    ds.SetCommandText(QStringLiteral("SELECT cID, cName, cLow FROM GridT ORDER BY cID"));
    ds.Open();
    // Record 2 is made current to check that reordering keeps the cursor on the same record, not
    // the same position.
    ds.SetRecNo(2); // 王五
    auto column = [&](const QString &field) {
        QStringList out;
        for (int r = 0; r < ds.RecordCount(); ++r)
            out << ds.Value(r, ds.FieldIndex(field)).toString().trimmed();
        return out;
    };
    ds.SetIndexFieldNames(QStringLiteral("cLow"));
    QCOMPARE(column(QStringLiteral("cLow")), QStringList({"-1", "0", "2.5", "9", "10"})); // not "10" before "2.5"
    QCOMPARE(ds.FieldByName(QStringLiteral("cName")).AsString(), QStringLiteral("王五")); // cursor kept its record
    // The second argument sorts descending.
    ds.SetIndexFieldNames(QStringLiteral("cLow"), true);
    QCOMPARE(column(QStringLiteral("cLow")).first(), QStringLiteral("10"));
    ds.SetIndexFieldNames(QStringLiteral("cName"));
    // Pinyin order; " 李四 " is stored with a leading blank, which sorts first.
    QCOMPARE(column(QStringLiteral("cName")), QStringList({"李四", "阿七", "王五", "张三", "赵六"}));
    ds.Open(); // the order holds for a reopen
    QCOMPARE(column(QStringLiteral("cName")).at(1), QStringLiteral("阿七"));
    // An unknown field throws EDataError and keeps the order set before.
    QVERIFY_THROWS_EXCEPTION(EDataError, ds.SetIndexFieldNames(QStringLiteral("cNothing")));
    QCOMPARE(ds.IndexFieldNames(), QStringLiteral("cName"));
    // An empty name drops the order, giving back the statement's cID order.
    ds.SetIndexFieldNames(QString());
    QCOMPARE(column(QStringLiteral("cName")).first(), QStringLiteral("张三"));
}

QTEST_GUILESS_MAIN(tst_uTvxStringGridModel)
#include "tst_uTvxStringGridModel.moc"
