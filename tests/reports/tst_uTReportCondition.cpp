// Query conditions: a typed value goes into a report's SQL as a bound value, never as text, so
// that quotes are data and a typed "%" keeps the wildcard meaning the template gives it; the
// composed statements run on SQLite and PostgreSQL; definitions that can never run (a second
// statement, a bare text variable, a variable inside a longer name) are refused when stored.
#include "ReportFixtures.h"
#include "TestSupport.h"
#include "uTReportCondition.h"
#include "uTReportData.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>

namespace {

// Builds a condition with only its master template; the other two templates stay empty, and it is
// optional text with the caption "姓名" unless told otherwise.
TConditionInfo condition(const QString &variable, const QString &master, int kind = 1, bool required = false,
                         const QString &caption = QStringLiteral("姓名"))
{
    return TConditionInfo{required, caption, variable, master, QString(), QString(), kind};
}

// Pairs the typed value with the value type that the kind maps to.
TConditionValue value(int kind, const QVariant &v)
{
    return TConditionValue{ConditionValueTypeOfKind(kind), v};
}

} // namespace

// Registers the condition so it can be a QTest data column.
Q_DECLARE_METATYPE(TConditionInfo)

class tst_uTReportCondition : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void valueBecomesABoundValue_data();
    void valueBecomesABoundValue();
    void numbersAreRead_data();
    void numbersAreRead();
    void definitionProblems_data();
    void definitionProblems();
    void composedQueriesRun_data();
    void composedQueriesRun();
    void likeMatchesOnBothEngines_data();
    void likeMatchesOnBothEngines();
    void unrunnableDefinitionsAreNotStored_data();
    void unrunnableDefinitionsAreNotStored();

private:
    std::unique_ptr<TTestDatabase> db;
};

void tst_uTReportCondition::initTestCase()
{
    qInfo("database engine: %s", qPrintable(TTestDatabase::engineName()));
    db = std::make_unique<TTestDatabase>();
    EnsureLinkManTable(*db);
    const TSqlDialect &d = db->connection()->Dialect();
    // The types are expanded by the dialect so the same table definition works on both engines.
    db->exec(d.ExpandTypes(QStringLiteral("CREATE TABLE TRcPerson (cID {KEY}, cName VARCHAR(40), cAge INTEGER, cBirth {DATE}, cCreatorID INTEGER)")));
    // The four rows feed composedQueriesRun: ages 40, 9, 10 and 70, and creators 1, 2, 1 and 2.
    db->exec(QStringLiteral("INSERT INTO TRcPerson (cName, cAge, cBirth, cCreatorID) VALUES ('O''Brien', 40, '1984-03-01', 1)"));
    db->exec(QStringLiteral("INSERT INTO TRcPerson (cName, cAge, cBirth, cCreatorID) VALUES ('张三', 9, '2015-06-01', 2)"));
    db->exec(QStringLiteral("INSERT INTO TRcPerson (cName, cAge, cBirth, cCreatorID) VALUES ('张三丰', 10, '2014-06-01', 1)"));
    db->exec(QStringLiteral("INSERT INTO TRcPerson (cName, cAge, cBirth, cCreatorID) VALUES ('李张', 70, '1954-01-01', 2)"));
}

void tst_uTReportCondition::valueBecomesABoundValue_data()
{
    QTest::addColumn<TConditionInfo>("info");
    // Selects which of the condition's templates is used; the rows show 2 picking an empty one.
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("typed"); // invalid: nothing entered
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QString>("error");

    const QString n = QStringLiteral("NAME");
    // The whole quoted literal becomes the parameter, so the typed quote is bound data and is not
    // escaped.
    QTest::newRow("quoted name, quote typed") << condition(n, "and cName='NAME'") << 1 << QVariant("O'Brien")
                                              << "and cName=:c_1" << QVariantMap{{"c_1", "O'Brien"}} << "";
    QTest::newRow("like, typed % stays a wildcard") << condition(n, "and cName like '%NAME%'") << 1 << QVariant("张%")
                                                    << "and cName like :c_1" << QVariantMap{{"c_1", "%张%%"}} << "";
    QTest::newRow("name twice, other letter case kept")
        << condition(n, "and (cName='NAME' or cShow like 'NAME%') and cMemo<>'name'") << 1 << QVariant("王")
        << "and (cName=:c_1 or cShow like :c_2) and cMemo<>'name'" << QVariantMap{{"c_1", "王"}, {"c_2", "王%"}} << "";
    QTest::newRow("number bare") << condition(QStringLiteral("AGE"), "and cAge>AGE", 2) << 1 << QVariant(30LL)
                                 << "and cAge>:c_1" << QVariantMap{{"c_1", 30LL}} << "";
    QTest::newRow("key inside a longer name is not the variable")
        << condition(QStringLiteral("ID"), "and cPatientID=ID", 4) << 1 << QVariant(7) << "and cPatientID=:c_1"
        << QVariantMap{{"c_1", 7}} << "";
    QTest::newRow("date bare") << condition(QStringLiteral("D"), "and cBirth>=D", 3) << 1 << QVariant(QDate(2024, 1, 2))
                               << "and cBirth>=:c_1" << QVariantMap{{"c_1", QDate(2024, 1, 2)}} << "";
    QTest::newRow("date alone in quotes binds the date")
        << condition(QStringLiteral("D"), "and cBirth>='D'", 3) << 1 << QVariant(QDate(2024, 1, 2)) << "and cBirth>=:c_1"
        << QVariantMap{{"c_1", QDate(2024, 1, 2)}} << "";
    QTest::newRow("date inside a text") << condition(QStringLiteral("D"), "and cNote like 'D%'", 3) << 1
                                        << QVariant(QDate(2024, 1, 2)) << "and cNote like :c_1"
                                        << QVariantMap{{"c_1", "2024-01-02%"}} << "";
    QTest::newRow("detail template empty") << condition(n, "and cName='NAME'") << 2 << QVariant("王") << "" << QVariantMap() << "";
    // An optional condition with nothing entered adds no SQL and no parameters.
    QTest::newRow("optional left empty") << condition(n, "and cName='NAME'") << 1 << QVariant() << "" << QVariantMap() << "";
    QTest::newRow("check-out date optional and empty") << condition(n, "and cDate='NAME'", 15) << 1 << QVariant() << ""
                                                       << QVariantMap() << "";
    QTest::newRow("required employee left empty")
        << condition(QStringLiteral("EMP"), "and cCreatorID=EMP", 4, true, QStringLiteral("员工")) << 1 << QVariant() << ""
        << QVariantMap() << "“员工”信息必须设定。请提供相应的信息。";
    QTest::newRow("required also for an empty template")
        << condition(QStringLiteral("EMP"), "and cCreatorID=EMP", 4, true, QStringLiteral("员工")) << 3 << QVariant() << ""
        << QVariantMap() << "“员工”信息必须设定。请提供相应的信息。";
    // A bare text variable is refused, so the typed "or 1=1" never reaches the SQL.
    QTest::newRow("bare text is refused") << condition(n, "and cName=NAME") << 1 << QVariant("x or 1=1") << ""
                                          << QVariantMap() << "只能写在单引号中";
}

void tst_uTReportCondition::valueBecomesABoundValue()
{
    QFETCH(TConditionInfo, info);
    QFETCH(int, type);
    QFETCH(QVariant, typed);
    QFETCH(QString, sql);
    QFETCH(QVariantMap, params);
    QFETCH(QString, error);
    try {
        // The prefix "c" is what names the parameters c_1, c_2 and so on.
        const TSqlFragment f = ConditionStatement(info, type, value(info.kind, typed), QStringLiteral("c"));
        // Reaching this line when a row expects an error fails the test.
        QVERIFY2(error.isEmpty(), "no error raised");
        QCOMPARE(f.sql, sql);
        QCOMPARE(f.params, params);
    } catch (const EReportError &e) {
        QVERIFY2(!error.isEmpty() && e.Message().contains(error), qPrintable(e.Message()));
    }
}

void tst_uTReportCondition::numbersAreRead_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("number"); // invalid: refused
    // Surrounding spaces are trimmed, and a whole number comes back as qlonglong.
    QTest::newRow("whole") << " 30 " << QVariant(30LL);
    QTest::newRow("negative decimal") << "-2.5" << QVariant(-2.5);
    QTest::newRow("statement") << "1 or 1=1" << QVariant();
    QTest::newRow("letters") << "三十" << QVariant();
    // Exponent notation is refused, not read as a number.
    QTest::newRow("exponent") << "1e5" << QVariant();
    QTest::newRow("empty") << "" << QVariant();
}

void tst_uTReportCondition::numbersAreRead()
{
    QFETCH(QString, typed);
    QFETCH(QVariant, number);
    QCOMPARE(ParseConditionNumber(typed), number);
}

void tst_uTReportCondition::definitionProblems_data()
{
    QTest::addColumn<TConditionInfo>("info");
    QTest::addColumn<QString>("problem"); // empty: fine
    QTest::newRow("text in quotes") << condition("NAME", "and cName like '%NAME%'") << "";
    QTest::newRow("number bare") << condition("AGE", "and cAge>AGE", 2) << "";
    QTest::newRow("no variable") << condition("", "and cDeleteFlag=0") << "";
    QTest::newRow("text bare") << condition("NAME", "and cName=NAME") << "只能写在单引号中";
    // The message names the longer column name that holds the variable.
    QTest::newRow("variable inside a longer name") << condition("ID", "and cPatientID=ID", 4) << "cPatientID";
    TConditionInfo summary = condition("ID", "and cKey=ID", 4);
    summary.summaryExpr = QStringLiteral("and IDX=ID");
    // The summary template is checked too, not only the master template.
    QTest::newRow("in the summary template") << summary << "IDX";
}

void tst_uTReportCondition::definitionProblems()
{
    QFETCH(TConditionInfo, info);
    QFETCH(QString, problem);
    // Returns an empty string for a usable definition, otherwise the problem text.
    const QString got = ConditionDefinitionProblem(info);
    if (problem.isEmpty())
        QVERIFY2(got.isEmpty(), qPrintable(got));
    else
        QVERIFY2(got.contains(problem), qPrintable(got));
}

void tst_uTReportCondition::composedQueriesRun_data()
{
    QTest::addColumn<QList<TConditionInfo>>("conditions");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QStringList>("names");

    const auto text = condition("NAME", "and cName='NAME'");
    const auto like = condition("NAME", "and cName like 'NAME'");
    const auto minAge = condition("MINAGE", "and cAge>=MINAGE", 2);
    const auto maxAge = condition("MAXAGE", "and cAge<=MAXAGE", 2);
    const auto creator = condition("EMP", "and cCreatorID=EMP", 4);
    const auto born = condition("D", "and cBirth<'D'", 3);
    QTest::newRow("apostrophe") << QList<TConditionInfo>{text} << QVariantList{"O'Brien"} << QStringList{"O'Brien"};
    QTest::newRow("typed wildcard") << QList<TConditionInfo>{like} << QVariantList{"张%"} << QStringList{"张三", "张三丰"};
    QTest::newRow("quote cannot end the literal") << QList<TConditionInfo>{text} << QVariantList{"x' OR '1'='1"}
                                                  << QStringList{};
    QTest::newRow("two numbers, one blank between") << QList<TConditionInfo>{minAge, maxAge} << QVariantList{10LL, 40LL}
                                                    << QStringList{"O'Brien", "张三丰"};
    QTest::newRow("wildcard and employee") << QList<TConditionInfo>{like, creator} << QVariantList{"张%", 1}
                                           << QStringList{"张三丰"};
    QTest::newRow("date") << QList<TConditionInfo>{born} << QVariantList{QDate(1990, 1, 1)} << QStringList{"O'Brien", "李张"};
    // With nothing entered neither condition filters, so all four rows come back.
    QTest::newRow("nothing entered") << QList<TConditionInfo>{text, minAge} << QVariantList{QVariant(), QVariant()}
                                     << QStringList{"O'Brien", "张三", "张三丰", "李张"};
}

void tst_uTReportCondition::composedQueriesRun()
{
    QFETCH(QList<TConditionInfo>, conditions);
    QFETCH(QVariantList, values);
    QFETCH(QStringList, names);
    QList<TSqlFragment> fragments;
    for (int i = 0; i < conditions.size(); ++i)
        fragments << ConditionStatement(conditions[i], 1, value(conditions[i].kind, values[i]), QStringLiteral("c%1").arg(i));
    // The joined fragments replace the <%CONDITION%> placeholder.
    const TReportQuery q = ComposeReportQuery(
        QStringLiteral("SELECT cName FROM TRcPerson WHERE 1=1 <%CONDITION%> ORDER BY cID"), JoinConditionFragments(fragments));
    // The typed name is only in the bound values, never in the statement text.
    QVERIFY(!q.sql.contains(QStringLiteral("O'Brien")));
    TReportDataSets data(db->connection());
    // Only the master query is given; the detail and summary queries are empty.
    data.Open({q, TReportQuery(), TReportQuery()});
    QStringList got;
    for (TClientDataSet *m = data.Master(); !m->Eof(); m->Next())
        got << m->FieldByName(QStringLiteral("cName")).AsString();
    QCOMPARE(got, names);
    // The table still holds four rows, so no typed text ran as SQL.
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM TRcPerson")).toInt(), 4);
}

void tst_uTReportCondition::likeMatchesOnBothEngines_data()
{
    QTest::addColumn<QString>("tpl");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    const QString contains = QStringLiteral("and cPath like '%P%'");
    QTest::newRow("backslash is a character") << contains << "C:\\temp" << QStringList{"C:\\temp\\a.txt"};
    QTest::newRow("letter case ignored") << contains << "abc" << QStringList{"ABC", "xabcx"};
    // "_" matches exactly one character, so ABC matches and the five-letter xabcx does not.
    QTest::newRow("typed wildcards") << QStringLiteral("and cPath like 'P'") << "_BC" << QStringList{"ABC"};
    // Only the path that holds a backslash matches '%\%', so NOT LIKE returns the other three.
    QTest::newRow("not like") << QStringLiteral("and cPath NOT LIKE '%P%'") << "\\" << QStringList{"ABC", "xabcx", "100%"};
    // Worked example: the escape '!' makes the pattern %0!%, which matches text ending in "0%":
    // 100%.
    QTest::newRow("template's own escape") << QStringLiteral("and cPath like '%P' escape '!'") << "0!%" << QStringList{"100%"};
}

// Would break if a report condition's LIKE found other rows on PostgreSQL than on SQLite: there a
// backslash is LIKE's escape and letter case counts.
void tst_uTReportCondition::likeMatchesOnBothEngines()
{
    QFETCH(QString, tpl);
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    // Runs once for each data row on the same database, so the table is created only if missing
    // and then emptied.
    db->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS TRcPath (cPath VARCHAR(40))"));
    db->exec(QStringLiteral("DELETE FROM TRcPath"));
    for (const char *path : {"C:\\temp\\a.txt", "ABC", "xabcx", "100%"})
        db->exec(QStringLiteral("INSERT INTO TRcPath (cPath) VALUES (%1)").arg(SqlQuote(QString::fromUtf8(path))));
    const TSqlFragment f = ConditionStatement(condition("P", tpl), 1, value(1, typed), QStringLiteral("c"),
                                              &db->connection()->Dialect());
    const TReportQuery q = ComposeReportQuery(QStringLiteral("SELECT cPath FROM TRcPath WHERE 1=1 <%CONDITION%> ORDER BY cPath"), f);
    TReportDataSets data(db->connection());
    data.Open({q, TReportQuery(), TReportQuery()});
    QStringList got;
    for (TClientDataSet *m = data.Master(); !m->Eof(); m->Next())
        got << m->FieldByName(QStringLiteral("cPath")).AsString();
    // Both lists are sorted so the comparison does not depend on how each engine orders the rows.
    std::sort(got.begin(), got.end());
    std::sort(found.begin(), found.end());
    QCOMPARE(got, found);
}

void tst_uTReportCondition::unrunnableDefinitionsAreNotStored_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("conditions");
    QTest::addColumn<QString>("reason");
    const QString select = QStringLiteral("SELECT cName FROM TRcPerson WHERE 1=1 <%CONDITION%></m></d></s>");
    QTest::newRow("second statement") << "SELECT cName FROM TRcPerson; DELETE FROM TRcPerson</m></d></s>" << ""
                                      << "不能包含第二条语句";
    // The DELETE sits in the detail text, and the message names that query.
    QTest::newRow("delete") << "</m>DELETE FROM TRcPerson</d></s>" << "" << "从查询";
    QTest::newRow("write inside with") << "</m></d>WITH x AS (DELETE FROM TRcPerson RETURNING *) SELECT * FROM x</s>" << ""
                                       << "不能包含 DELETE";
    QTest::newRow("second statement in a condition")
        << select << "否<value>姓名<value>NAME<value>and cName='NAME'; DELETE FROM TRcPerson<value><value><value>1"
        << "不能包含第二条语句";
    QTest::newRow("bare text variable") << select << "否<value>姓名<value>NAME<value>and cName=NAME<value><value><value>1"
                                        << "只能写在单引号中";
}

void tst_uTReportCondition::unrunnableDefinitionsAreNotStored()
{
    QFETCH(QString, sql);
    QFETCH(QString, conditions);
    QFETCH(QString, reason);
    // Only live rows are counted, because the "Good" report below is soft-deleted again.
    const int before = db->scalar(QStringLiteral("SELECT COUNT(*) FROM SystemReports WHERE cDeleteFlag = 0")).toInt();

    // At save.
    TReport r(db->connection());
    r.SetKey(QStringLiteral("Refused"));
    r.SetReportName(QStringLiteral("拒绝"));
    r.SetSqlStatement(sql);
    r.SetCondition(conditions);
    try {
        // Reaching the line after Save means the definition was stored, which fails the test.
        r.Save();
        QFAIL("stored");
    } catch (const EReportError &e) {
        QVERIFY2(e.Message().contains(reason), qPrintable(e.Message()));
    }

    // At import: a good pair whose description is then edited by hand.
    TReport good(db->connection());
    good.SetKey(QStringLiteral("Good"));
    good.SetReportName(QStringLiteral("导入"));
    good.SetSqlStatement(QStringLiteral("SELECT 1 AS n</m></d></s>"));
    good.Save();
    QTemporaryDir dir;
    // Exports with overwrite set so no question is asked.
    good.ExportToFolder(dir.path(), true);
    // The soft delete frees the key and takes the row off the live count.
    good.Delete();
    QFile f(dir.filePath(QStringLiteral("导入.Rpi")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The description is written in GB2312, so it is decoded and re-encoded with that codec.
    QTextCodec *gb = QTextCodec::codecForName("GB2312");
    QString xml = gb->toUnicode(f.readAll());
    f.close();
    // Matching across line breaks keeps the replacement whole even if the statement spans lines.
    xml.replace(QRegularExpression(QStringLiteral("<SqlStatement>.*</SqlStatement>"), QRegularExpression::DotMatchesEverythingOption),
                QStringLiteral("<SqlStatement>%1</SqlStatement>").arg(sql.toHtmlEscaped()));
    // An empty condition may be written as a self-closing element, so both forms are replaced.
    xml.replace(QRegularExpression(QStringLiteral("<Condition\\s*/>|<Condition>.*</Condition>")),
                QStringLiteral("<Condition>%1</Condition>").arg(conditions.toHtmlEscaped()));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(gb->fromUnicode(xml));
    f.close();
    TReport imported(db->connection());
    try {
        imported.ImportFromFile(f.fileName());
        QFAIL("imported");
    } catch (const EReportError &e) {
        QVERIFY2(e.Message().contains(reason), qPrintable(e.Message()));
    }
    // The refused import leaves the report untouched: still no ID and no statement.
    QCOMPARE(imported.ID(), 0);
    QCOMPARE(imported.SqlStatement(), QString());
    // The live count is back where it began, so neither path stored a row.
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM SystemReports WHERE cDeleteFlag = 0")).toInt(), before);
}

QTEST_GUILESS_MAIN(tst_uTReportCondition)
#include "tst_uTReportCondition.moc"
