// Report queries may only read: one SELECT (or WITH ... SELECT) statement. The check reads
// quotes and comments the way each engine does, so that nothing hides behind a quote.
#include "uTReportSql.h"
#include "uTSqlDialect.h"

#include <QTest>

// Runs each query through the read-only check under the engine its row names.
class tst_uTReportSql : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyOneReadingStatementRuns_data();
    void onlyOneReadingStatementRuns();
};

// Builds each shared row twice, once for SQLite and once for PostgreSQL, and then adds rows whose
// quoting only one engine reads that way.
void tst_uTReportSql::onlyOneReadingStatementRuns_data()
{
    QTest::addColumn<bool>("postgres");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("refusal"); // empty: runs
    // Expected refusal for any query with a statement after the first; the engine-specific rows
    // below reuse it.
    const QString second = QStringLiteral("不能包含第二条语句");
    for (bool pg : {false, true}) {
        const char *engine = pg ? "pg" : "sqlite";
        // Prefixes each name with its engine so the two passes give distinct names, and returns a
        // pointer so that `*row(...) <<` feeds the new row.
        const auto row = [&](const char *name) { return &QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(engine), QLatin1String(name)))); };
        *row("select") << pg << "SELECT cName FROM TPatientInfo WHERE cID = 3" << "";
        *row("trailing semicolon") << pg << "  select 1 ;  \n" << "";
        *row("semicolon in a text") << pg << "SELECT ';' || 'it''s; DELETE' AS x" << "";
        *row("semicolon in comments") << pg << "SELECT 1 -- ; DELETE FROM t\n /* ; DROP TABLE t */" << "";
        *row("with") << pg << "WITH a AS (SELECT 1 AS n) SELECT n FROM a" << "";
        *row("parenthesised union") << pg << "(SELECT 1) UNION (SELECT 2)" << "";
        *row("quoted identifier named like a command") << pg << "SELECT \"delete\", cUpdateTime FROM t" << "";
        *row("second statement") << pg << "SELECT 1; DELETE FROM TPatientInfo" << second;
        *row("second statement after a text") << pg << "SELECT 'a'';'; DROP TABLE t" << second;
        *row("delete") << pg << "DELETE FROM TPatientInfo" << "只能是 SELECT 语句";
        *row("update") << pg << "update t set a = 1" << "只能是 SELECT 语句";
        *row("write inside with") << pg << "WITH d AS (DELETE FROM t RETURNING *) SELECT * FROM d" << "不能包含 DELETE";
        *row("select into makes a table") << pg << "SELECT * INTO copy FROM t" << "不能包含 INTO";
        *row("row locks") << pg << "SELECT * FROM t FOR UPDATE" << "不能包含 UPDATE";
        *row("unterminated text") << pg << "SELECT 'abc" << "没有结束";
        *row("unterminated comment") << pg << "SELECT 1 /* x" << "没有结束";
        *row("empty") << pg << "  -- nothing\n" << "是空的";
    }
    // Each engine's own quoting: what it reads as one text must be one text here too.
    QTest::newRow("pg: escape string hides no quote") << true << "SELECT E'\\''; DELETE FROM t; --'" << second;
    // A semicolon and a quote inside dollar quotes, plain or tagged ($t$), belong to the text, so
    // the query runs.
    QTest::newRow("pg: dollar quoted text") << true << "SELECT $$a;b'c$$, $t$;$t$" << "";
    QTest::newRow("pg: quote inside dollar quotes") << true << "SELECT $a$ ' $a$; DELETE FROM t; -- '" << second;
    // PostgreSQL block comments nest, so the semicolon and DELETE are still inside the outer
    // comment.
    QTest::newRow("pg: nested comments") << true << "SELECT 1 /* a /* b */ ; DELETE */" << "";
    // SQLite reads brackets and back quotes as quoted identifiers, so the quote inside opens no
    // text and the DELETE after the semicolon is a second statement.
    QTest::newRow("sqlite: quote inside brackets") << false << "SELECT [a'b]; DELETE FROM t; -- '" << second;
    QTest::newRow("sqlite: quote inside back quotes") << false << "SELECT `a'b`; DELETE FROM t; -- '" << second;
}

void tst_uTReportSql::onlyOneReadingStatementRuns()
{
    QFETCH(bool, postgres);
    QFETCH(QString, sql);
    QFETCH(QString, refusal);
    const TSqlDialect dialect(postgres ? TSqlDialect::Engine::PostgreSQL : TSqlDialect::Engine::SQLite);
    // An empty result means the query may run; otherwise it holds the refusal.
    const QString got = ReportQueryRefusal(sql, dialect);
    // The expected phrase need only appear in the message. A query that wrongly runs fails with
    // "(runs)".
    if (refusal.isEmpty())
        QVERIFY2(got.isEmpty(), qPrintable(got));
    else
        QVERIFY2(got.contains(refusal), qPrintable(got.isEmpty() ? QStringLiteral("(runs)") : got));
}

// The check only reads text, so no GUI application is created.
QTEST_GUILESS_MAIN(tst_uTReportSql)
#include "tst_uTReportSql.moc"
