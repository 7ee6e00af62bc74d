// The data of a report run: the three datasets change together or not at all, and the result
// grid sorts by a title click in the database's order (numbers by value, Chinese in pinyin
// order, dates by date) with the arrow on the sorted title.
#include "ReportFixtures.h"
#include "TestSupport.h"
#include "uTReportData.h"

#include <QTest>

// Runs its test functions against one database built once in initTestCase, so every case sees the
// same three TRdRow rows.
class tst_uTReportData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void failingRunChangesNoDataset_data();
    void failingRunChangesNoDataset();
    void titleClicksSortAndMark_data();
    void titleClicksSortAndMark();
    void withoutGridTitleEveryFieldShows();

private:
    QStringList column(const TReportGridModel &model, int c) const;
    std::unique_ptr<TTestDatabase> db;
};

void tst_uTReportData::initTestCase()
{
    qInfo("database engine: %s", qPrintable(TTestDatabase::engineName()));
    db = std::make_unique<TTestDatabase>();
    const TSqlDialect &d = db->connection()->Dialect();
    // The dialect replaces {KEY} and {DATE} with this engine's types; the inserts leave cID out,
    // so the key type must fill it, and ORDER BY cID later yields insert order.
    db->exec(d.ExpandTypes(QStringLiteral("CREATE TABLE TRdRow (cID {KEY}, cName VARCHAR(40), cAmount INTEGER, cDay {DATE})")));
    // Rows are chosen so every column's sorted order differs from insert order. Amounts 10, 9, 100
    // as strings would sort "10", "100", "9", but by value they sort 9, 10, 100.
    db->exec(QStringLiteral("INSERT INTO TRdRow (cName, cAmount, cDay) VALUES ('晚餐', 10, '2024-03-01')"));
    db->exec(QStringLiteral("INSERT INTO TRdRow (cName, cAmount, cDay) VALUES ('早餐', 9, '2024-12-01')"));
    db->exec(QStringLiteral("INSERT INTO TRdRow (cName, cAmount, cDay) VALUES ('午餐', 100, '2023-06-15')"));
}

// Returns the display strings of column c, one per model row, top to bottom.
QStringList tst_uTReportData::column(const TReportGridModel &model, int c) const
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.data(model.index(r, c)).toString();
    return out;
}

void tst_uTReportData::failingRunChangesNoDataset_data()
{
    // Indexes into the queries array below, which is ordered master, detail, summary.
    QTest::addColumn<int>("failing"); // 0 master, 1 detail, 2 summary
    QTest::addColumn<QString>("sql");
    QTest::newRow("detail: no such table") << 1 << "SELECT cX FROM TNoSuchTable";
    QTest::newRow("summary refused") << 2 << "DELETE FROM TRdRow";
    // Only the first statement is a query; the run must throw rather than execute the trailing
    // DELETE.
    QTest::newRow("master: second statement") << 0 << "SELECT 1; DELETE FROM TRdRow";
}

void tst_uTReportData::failingRunChangesNoDataset()
{
    QFETCH(int, failing);
    QFETCH(QString, sql);
    TReportDataSets data(db->connection());
    std::array<TReportQuery, 3> queries = {TReportQuery("SELECT cName FROM TRdRow"), TReportQuery("SELECT cAmount FROM TRdRow WHERE cAmount > 9"),
                                           TReportQuery("SELECT COUNT(*) AS n FROM TRdRow")};
    data.Open(queries);
    // These pointers are kept so the failed run can be checked to have swapped in no new dataset
    // objects.
    TClientDataSet *const sets[3] = {data.Master(), data.Detail(), data.Gather()};
    queries[size_t(failing)] = TReportQuery(sql);
    QVERIFY_THROWS_EXCEPTION(EAppError, data.Open(queries));
    QCOMPARE(data.Master(), sets[0]);
    QCOMPARE(data.Detail(), sets[1]);
    QCOMPARE(data.Gather(), sets[2]);
    QCOMPARE(data.Master()->RecordCount(), 3);
    QCOMPARE(data.Detail()->RecordCount(), 2);
    QCOMPARE(data.Gather()->RecordCount(), 1);
    // The DELETE in the summary and master cases never ran, so TRdRow still has 3 rows.
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM TRdRow")).toInt(), 3);
}

void tst_uTReportData::titleClicksSortAndMark_data()
{
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QList<QStringList>>("orders"); // the clicked column after each of three clicks
    // The names read wǎn, wǔ, zǎo, so ascending pinyin order is 晚餐, 午餐, 早餐. The third click
    // reverses the second and returns to ascending.
    QTest::newRow("Chinese in pinyin order") << 0 << QList<QStringList>{{"晚餐", "午餐", "早餐"}, {"早餐", "午餐", "晚餐"}, {"晚餐", "午餐", "早餐"}};
    QTest::newRow("numbers by value") << 1 << QList<QStringList>{{"9", "10", "100"}, {"100", "10", "9"}, {"9", "10", "100"}};
    QTest::newRow("dates by date") << 2
                                   << QList<QStringList>{{"2023-06-15", "2024-03-01", "2024-12-01"},
                                                         {"2024-12-01", "2024-03-01", "2023-06-15"},
                                                         {"2023-06-15", "2024-03-01", "2024-12-01"}};
}

void tst_uTReportData::titleClicksSortAndMark()
{
    QFETCH(int, clicked);
    QFETCH(QList<QStringList>, orders);
    TClientDataSet ds(db->connection());
    // ORDER BY cID starts the grid in insert order, so the first click's ascending order is the
    // model's own sort, not the query's.
    OpenReportQuery(ds, TReportQuery("SELECT cName, cAmount, cDay FROM TRdRow ORDER BY cID"));
    TReportGridModel model;
    model.SetColumns({{"cName", "餐次", 80}, {"cAmount", "数量", 60}, {"cDay", "日期", 80}});
    model.SetDataSet(&ds);
    const QString caption = model.headerData(clicked, Qt::Horizontal).toString();
    const QStringList arrows = {QStringLiteral("↑"), QStringLiteral("↓"), QStringLiteral("↑")};
    for (int i = 0; i < 3; ++i) {
        model.TitleClick(clicked);
        QCOMPARE(column(model, clicked), orders[i]);
        QCOMPARE(model.headerData(clicked, Qt::Horizontal).toString(), caption + arrows[i]);
    }
    // Another title takes the arrow and starts ascending.
    const int other = (clicked + 1) % 3;
    model.TitleClick(other);
    QCOMPARE(model.headerData(clicked, Qt::Horizontal).toString(), caption);
    QVERIFY(model.headerData(other, Qt::Horizontal).toString().endsWith(QStringLiteral("↑")));
    QVERIFY(!model.SortDescending());
}

void tst_uTReportData::withoutGridTitleEveryFieldShows()
{
    TClientDataSet ds(db->connection());
    OpenReportQuery(ds, TReportQuery("SELECT cName, cAmount FROM TRdRow WHERE cAmount = 9"));
    TReportGridModel model;
    // Without SetColumns the model shows one column per query field, titled with the field name.
    // The lower-case comparison allows for engines that report field names in a different case.
    model.SetDataSet(&ds);
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString().toLower(), QStringLiteral("camount"));
    QCOMPARE(column(model, 0), QStringList{"早餐"});
    // A grid column whose field the query lacks stays empty instead of failing.
    model.SetColumns({{"cName", "餐次", 80}, {"cMissing", "无", 40}});
    QCOMPARE(column(model, 1), QStringList{QString()});
}

QTEST_GUILESS_MAIN(tst_uTReportData)
#include "tst_uTReportData.moc"
