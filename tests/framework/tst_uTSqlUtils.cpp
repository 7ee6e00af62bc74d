// Duplicate checks and code generators on both engines: the numbering rules, their edges (past
// 999 a day, taken numbers, codes typed by hand, codes shorter than the deleted-code prefix) and
// pattern characters in prefixes.
#include "TestSupport.h"
#include "uTSqlUtils.h"

#include <QTest>

// One row to insert before a case; a case list of these is a column of the data tables, so a case
// can mix groups and deleted rows.
struct TCodeRow
{
    QString code;
    int group = 1;
    bool deleted = false;
};
// Needed so that QTest::addColumn and QFETCH can carry a list of rows as one column.
Q_DECLARE_METATYPE(QList<TCodeRow>)

namespace {

// Builds rows that share one group and one deleted flag; cases with mixed rows join two calls with
// +, as in the group-condition rows.
QList<TCodeRow> rows(std::initializer_list<const char *> codes, int group = 1, bool deleted = false)
{
    QList<TCodeRow> out;
    for (const char *c : codes)
        out.append({QString::fromUtf8(c), group, deleted});
    return out;
}

} // namespace

class tst_uTSqlUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void newSerialCode_data();
    void newSerialCode();
    void newDatedCode_data();
    void newDatedCode();
    void newFreeCode_data();
    void newFreeCode();
    void makeDeletedCode_data();
    void makeDeletedCode();
    void valueExists_data();
    void valueExists();
    void stripSqlUnsafeChars_data();
    void stripSqlUnsafeChars();
    void namesMustBeIdentifiers();

private:
    // Inserts the rows in list order, so a later row gets a later cID; the "newest" cases of the
    // generators rely on that order.
    void insertRows(const QList<TCodeRow> &list);
    // Rows whose codes are the numbers from..to as text, in one statement.
    void insertSeries(int from, int to);
    // Created once in initTestCase and shared by every case; init empties the table, but its keys
    // keep counting up across cases.
    std::unique_ptr<TTestDatabase> m_db;
};

void tst_uTSqlUtils::initTestCase()
{
    qInfo("database engine: %s", qPrintable(TTestDatabase::engineName()));
    m_db = std::make_unique<TTestDatabase>();
    // {KEY} and {BOOL} are expanded by the connection's dialect, so the same statement creates the
    // table on either engine.
    m_db->exec(m_db->connection()->Dialect().ExpandTypes(QStringLiteral(
        "CREATE TABLE TCodes (cID {KEY}, cCode VARCHAR(30), cGroup INTEGER NOT NULL, cDeleteFlag {BOOL} NOT NULL DEFAULT 0)")));
}

void tst_uTSqlUtils::init()
{
    // Runs before every data row, so each case starts from an empty table.
    m_db->exec(QStringLiteral("DELETE FROM TCodes"));
}

void tst_uTSqlUtils::cleanupTestCase()
{
    m_db.reset();
}

void tst_uTSqlUtils::insertRows(const QList<TCodeRow> &list)
{
    TClientDataSet ds(m_db->connection());
    // One prepared statement is reused; each row sets all three parameters again before it is
    // executed.
    ds.SetCommandText(QStringLiteral("INSERT INTO TCodes (cCode, cGroup, cDeleteFlag) VALUES (:c, :g, :d)"));
    for (const TCodeRow &r : list) {
        ds.SetParam(QStringLiteral("c"), r.code);
        ds.SetParam(QStringLiteral("g"), r.group);
        ds.SetParam(QStringLiteral("d"), r.deleted);
        ds.Execute();
    }
}

void tst_uTSqlUtils::insertSeries(int from, int to)
{
    // A recursive CTE yields from..to in a single insert instead of one Execute per row. The codes
    // are the plain numbers with no zero padding, for example 5001 or 1.
    m_db->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                              "INSERT INTO TCodes (cCode, cGroup, cDeleteFlag) SELECT CAST(i AS VARCHAR(10)), 1, 0 FROM n")
                   .arg(from).arg(to));
}

void tst_uTSqlUtils::newSerialCode_data()
{
    QTest::addColumn<QList<TCodeRow>>("existing");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("expected");
    QTest::newRow("follows the newest") << rows({"4Z00040", "4Z00041"}) << "4Z" << 7 << -1 << "4Z00042";
    QTest::newRow("first code") << QList<TCodeRow>() << "4Z" << 7 << -1 << "4Z00001";
    // 4Z00007 is inserted after 4Z00050, so it is the newest row; the expected 4Z00008 shows that
    // the last code plus one is used, not the maximum.
    QTest::newRow("newest, not highest") << rows({"4Z00050", "4Z00007"}) << "4Z" << 7 << -1 << "4Z00008";
    // The newest is 4Z00007, and 4Z00008 is already taken, so the generator falls back to the
    // highest number, 50, plus one, giving 4Z00051.
    QTest::newRow("next one taken: highest + 1") << rows({"4Z00008", "4Z00050", "4Z00007"}) << "4Z" << 7 << -1 << "4Z00051";
    // The newest code has no number after the prefix, so the generator goes on from 4Z00041.
    QTest::newRow("code typed by hand skipped") << rows({"4Z00041", "4Z新菜"}) << "4Z" << 7 << -1 << "4Z00042";
    QTest::newRow("prefix letter case ignored") << rows({"4z00041"}) << "4Z" << 7 << -1 << "4Z00042";
    // Width counts the whole code, including the prefix: 4Z00042 is 7 characters, and here 10
    // digits without a prefix.
    QTest::newRow("no prefix, width 10") << rows({"0000000009"}) << "" << 10 << -1 << "0000000010";
    QTest::newRow("no width") << rows({"4Z0009"}) << "4Z" << -1 << -1 << "4Z10";
    // With width 4 only two digits follow 4Z; 99 + 1 still becomes 100, so the code grows past the
    // width.
    QTest::newRow("number wider than width") << rows({"4Z99"}) << "4Z" << 4 << -1 << "4Z100";
    // If the underscore acted as a LIKE wildcard, AB007 would match A_ and the next code would be
    // A_008; the expected A_002 shows only the literal prefix counts.
    QTest::newRow("pattern characters in prefix") << rows({"A_001", "AB007"}) << "A_" << 5 << -1 << "A_002";
    QList<TCodeRow> grouped = rows({"4Z00005"}, 1) + rows({"4Z00009"}, 2);
    // With group 1 only 4Z00005 is seen; 4Z00009 in group 2 would otherwise give 4Z00010.
    QTest::newRow("group condition") << grouped << "4Z" << 7 << 1 << "4Z00006";
}

void tst_uTSqlUtils::newSerialCode()
{
    QFETCH(QList<TCodeRow>, existing);
    QFETCH(QString, prefix);
    QFETCH(int, width);
    QFETCH(int, group);
    QFETCH(QString, expected);
    insertRows(existing);
    QCOMPARE(NewSerialCode(m_db->connection(), QStringLiteral("TCodes"), QStringLiteral("cCode"), prefix,
                           QStringLiteral("cGroup"), group, QStringLiteral("cID"), width),
             expected);
}

void tst_uTSqlUtils::newDatedCode_data()
{
    QTest::addColumn<QList<TCodeRow>>("existing");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("expected");
    QTest::newRow("next of the day") << rows({"20160818006", "20160818007"}) << "" << -1 << "20160818008";
    QTest::newRow("first of the day") << QList<TCodeRow>() << "" << -1 << "20160818001";
    QTest::newRow("other days do not count") << rows({"20160817999"}) << "" << -1 << "20160818001";
    // The serial after yyyyMMdd takes three digits up to 999 and then grows to four: 999 + 1 gives
    // 201608181000.
    QTest::newRow("past 999") << rows({"20160818999"}) << "" << -1 << "201608181000";
    QTest::newRow("after 1000, no return to 001") << rows({"20160818999", "201608181000"}) << "" << -1 << "201608181001";
    // The newest is 002, and 003 is taken, so the highest number, 003, plus one gives 004.
    QTest::newRow("next one taken: highest + 1") << rows({"20160818003", "20160818002"}) << "" << -1 << "20160818004";
    // The letter is dropped and the number 007 before it is read, giving 008.
    QTest::newRow("letter behind the serial") << rows({"20160818007A"}) << "" << -1 << "20160818008";
    // With prefix MR only codes that start with MR count; 20160818009 is ignored, so MR…002
    // becomes MR…003.
    QTest::newRow("prefix") << rows({"MR20160818002", "20160818009"}) << "MR" << -1 << "MR20160818003";
    QList<TCodeRow> grouped = rows({"20160818005"}, 1) + rows({"20160818011"}, 2);
    QTest::newRow("group condition") << grouped << "" << 1 << "20160818006";
}

void tst_uTSqlUtils::newDatedCode()
{
    QFETCH(QList<TCodeRow>, existing);
    QFETCH(QString, prefix);
    QFETCH(int, group);
    QFETCH(QString, expected);
    insertRows(existing);
    QCOMPARE(NewDatedCode(m_db->connection(), QStringLiteral("TCodes"), QStringLiteral("cCode"), prefix,
                          QStringLiteral("cGroup"), group, QStringLiteral("cID"), QDate(2016, 8, 18)),
             expected);
}

void tst_uTSqlUtils::newFreeCode_data()
{
    QTest::addColumn<QList<TCodeRow>>("existing");
    QTest::addColumn<int>("seriesFrom");
    QTest::addColumn<int>("seriesTo");
    QTest::addColumn<QString>("expected");
    QList<TCodeRow> upTo37;
    for (int i = 1; i <= 37; ++i)
        upTo37.append({QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'))});
    QTest::newRow("count + 1") << upTo37 << 0 << -1 << "0038";
    // Codes 0001..0036 and 0038: the count is still 37, but 0038 is taken, so the next free code
    // is 0039.
    QList<TCodeRow> taken38 = upTo37;
    taken38.last().code = QStringLiteral("0038");
    QTest::newRow("count + 1 taken") << taken38 << 0 << -1 << "0039";
    // Two live rows give a count of 2, so the code is 0003; the deleted row holding 0003 does not
    // block it.
    QTest::newRow("deleted rows free their code") << rows({"0001", "0002"}) + rows({"0003"}, 1, true) << 0 << -1 << "0003";
    QTest::newRow("empty table") << QList<TCodeRow>() << 0 << -1 << "0001";
    // 5000 live rows, codes 5001 to 9999 and one other: the search wraps round to 0001.
    QTest::newRow("wraps round past 9999") << rows({"X"}) << 5001 << 9999 << "0001";
    // Codes 1..10000 as inserted by insertSeries; the case expects the text "-1".
    QTest::newRow("10000 live rows") << QList<TCodeRow>() << 1 << 10000 << "-1";
}

void tst_uTSqlUtils::newFreeCode()
{
    QFETCH(QList<TCodeRow>, existing);
    QFETCH(int, seriesFrom);
    QFETCH(int, seriesTo);
    QFETCH(QString, expected);
    insertRows(existing);
    // Cases that pass 0 and -1 insert no series.
    if (seriesTo >= seriesFrom)
        insertSeries(seriesFrom, seriesTo);
    QCOMPARE(NewFreeCode(m_db->connection(), QStringLiteral("TCodes"), QStringLiteral("cCode")), expected);
}

void tst_uTSqlUtils::makeDeletedCode_data()
{
    QTest::addColumn<QList<TCodeRow>>("existing");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected"); // empty: raises
    // The deleted code is a three-digit count of earlier deletions followed by the code: 001 +
    // 0012.
    QTest::newRow("first deletion") << QList<TCodeRow>() << "0012" << "0010012";
    QTest::newRow("second deletion") << rows({"0010012"}, 1, true) << "0012" << "0020012";
    // Only deleted rows are counted: the deleted 001 and 002 give 003, even though a live row
    // already holds 0030012.
    QTest::newRow("live rows do not count") << rows({"0010012", "0020012"}, 1, true) + rows({"0030012"}) << "0012"
                                            << "0030012";
    // 0050013 ends in another code, so only 0010012 counts, and the result is 002.
    QTest::newRow("other codes do not count") << rows({"0050013", "0010012"}, 1, true) << "0012" << "0020012";
    // ABC is not a number, so that row is not counted and the count starts at 001.
    QTest::newRow("deleted code typed by hand") << rows({"ABC0012"}, 1, true) << "0012" << "0010012";
    // For code 12 only codes of length 3 + 2 count; 5 and AB are shorter than the prefix, and 0012
    // has the wrong length, so the result is 00112.
    QTest::newRow("codes shorter than the prefix") << rows({"5", "AB", "0012"}, 1, true) << "12" << "00112";
    QTest::newRow("blanks around the code") << rows({"0010012"}, 1, true) << " 0012 " << "0020012";
    // No three-digit count is left after 999, so the call must throw.
    QTest::newRow("deleted 999 times") << rows({"9990012"}, 1, true) << "0012" << "";
}

void tst_uTSqlUtils::makeDeletedCode()
{
    QFETCH(QList<TCodeRow>, existing);
    QFETCH(QString, code);
    QFETCH(QString, expected);
    insertRows(existing);
    // An empty expected value marks a case that must throw; there is no code to compare.
    if (expected.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 MakeDeletedCode(m_db->connection(), QStringLiteral("cCode"), QStringLiteral("TCodes"), code));
        return;
    }
    QCOMPARE(MakeDeletedCode(m_db->connection(), QStringLiteral("cCode"), QStringLiteral("TCodes"), code), expected);
}

void tst_uTSqlUtils::valueExists_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("ownRow"); // 1 to 3, 0 for a record not stored yet
    QTest::addColumn<bool>("exists");
    // Rows (in key order 1, 2, 3): "ABC" in group 1, "米饭" in group 2, "OLD" deleted in group 1.
    QTest::newRow("another row has it") << "ABC" << 1 << 2 << true;
    QTest::newRow("only the row itself has it") << "ABC" << 1 << 1 << false;
    // Group -1 means any group; key -1 means no own row is left out.
    QTest::newRow("letter case ignored") << "abc" << -1 << 0 << true;
    QTest::newRow("trailing blanks ignored") << "ABC  " << -1 << 0 << true;
    QTest::newRow("other group") << "米饭" << 1 << 0 << false;
    QTest::newRow("any group") << "米饭" << -1 << 0 << true;
    QTest::newRow("deleted rows count") << "OLD" << 1 << 0 << true;
    // The quote must be taken as part of the value, and no row holds A'BC, so the result is false.
    QTest::newRow("quote in the value") << "A'BC" << -1 << 0 << false;
}

void tst_uTSqlUtils::valueExists()
{
    QFETCH(QString, value);
    QFETCH(int, group);
    QFETCH(int, ownRow);
    QFETCH(bool, exists);
    insertRows(rows({"ABC"}, 1) + rows({"米饭"}, 2) + rows({"OLD"}, 1, true));
    // Keys of a fresh table start at 1 on both engines, but the rows of earlier cases took some.
    const int first = m_db->scalar(QStringLiteral("SELECT min(cID) FROM TCodes")).toInt();
    // For example, if earlier cases left the smallest cID at 7, ownRow 2 gives key 8, the 米饭 row;
    // ownRow 0 gives -1, so no row is left out.
    const int key = ownRow == 0 ? -1 : first + ownRow - 1;
    QCOMPARE(ValueExists(m_db->connection(), QStringLiteral("TCodes"), QStringLiteral("cCode"), value, group, key,
                         QStringLiteral("cGroup"), QStringLiteral("cID")),
             exists);
}

void tst_uTSqlUtils::stripSqlUnsafeChars_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("star, slash, quote") << "ad*m/i'n" << "admin";
    QTest::newRow("blank and tilde") << "admin ~" << "admin";
    QTest::newRow("lone tilde stays") << "ad~min" << "ad~min";
    // The slash goes first, which brings the blank and the tilde together; the pair " ~" is then
    // removed, although a lone tilde stays.
    QTest::newRow("order: slash before blank-tilde") << "a /~b" << "ab";
}

void tst_uTSqlUtils::stripSqlUnsafeChars()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(StripSqlUnsafeChars(text), expected);
}

void tst_uTSqlUtils::namesMustBeIdentifiers()
{
    // A table name that is not a plain identifier must throw std::invalid_argument before any
    // statement runs.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             NewFreeCode(m_db->connection(), QStringLiteral("TCodes; DROP TABLE TCodes"), QStringLiteral("cCode")));
    // The count still works and gives 0, so TCodes was neither dropped nor changed.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM TCodes")).toInt(), 0);
}

QTEST_GUILESS_MAIN(tst_uTSqlUtils)
#include "tst_uTSqlUtils.moc"
