// Report definitions: the stored formats of their texts, the row's life (insert, load, update,
// soft delete, look-up by key) and the ".Rpt"/".Rpi" file pair, on SQLite and PostgreSQL.
#include "ReportFixtures.h"
#include "TestSupport.h"
#include "uTReport.h"
#include "uTReportManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QXmlStreamReader>
#include <limits>

namespace {

// Returns empty bytes when the file cannot be opened, so a missing file fails the byte comparisons
// that follow instead of throwing.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Registers the page setup with the meta-type system so it can be a QTest data column.
Q_DECLARE_METATYPE(TReportPageSetup)

class tst_uTReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void sqlTextsSplitAtTheirMarkers_data();
    void sqlTextsSplitAtTheirMarkers();
    void conditionsAndGridColumns();
    void storedTextsKeepEveryQuote();
    void rowLifecycle();
    void keyLookUpUsesTheFirstLiveReport();
    void filePairRoundTrip();
    void exportAsksBeforeReplacingFiles();
    void importRefusals();
    void badPageSetupsAreRefused_data();
    void badPageSetupsAreRefused();

private:
    // Counts every row, soft-deleted ones included, so the count rises only when a row is
    // inserted.
    int reportCount() { return db->scalar(QStringLiteral("SELECT COUNT(*) FROM SystemReports")).toInt(); }
    // One database serves every test function and rows are left behind between them, which is why
    // each test uses its own report key.
    std::unique_ptr<TTestDatabase> db;
};

void tst_uTReport::initTestCase()
{
    qInfo("database engine: %s", qPrintable(TTestDatabase::engineName()));
    db = std::make_unique<TTestDatabase>();
    // Loading reports joins the persons table, so it must exist before any report is read.
    EnsureLinkManTable(*db);
}

void tst_uTReport::sqlTextsSplitAtTheirMarkers_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("master");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("summary");
    // Each text ends at its own closing marker: "</m>" closes the master, "</d>" the detail and
    // "</s>" the summary.
    QTest::newRow("all three") << "SELECT m</m>SELECT d</d>SELECT s</s>" << "SELECT m" << "SELECT d" << "SELECT s";
    QTest::newRow("master only") << "SELECT m</m></d></s>" << "SELECT m" << "" << "";
    // With no "</m>" the master stays empty and "</d>" is still searched from the start of the
    // text.
    QTest::newRow("no master marker: the text is searched on") << "SELECT d</d>SELECT s</s>" << "" << "SELECT d" << "SELECT s";
    // "</M>" is not a marker, so it stays inside the master text up to the real "</m>".
    QTest::newRow("markers are case-sensitive") << "SELECT m</M>x</m></d></s>" << "SELECT m</M>x" << "" << "";
    // An empty stored text gives three empty texts.
    QTest::newRow("empty") << "" << "" << "" << "";
}

void tst_uTReport::sqlTextsSplitAtTheirMarkers()
{
    QFETCH(QString, stored);
    QFETCH(QString, master);
    QFETCH(QString, detail);
    QFETCH(QString, summary);
    const TReportSqlTexts t = TReportSqlTexts::Parse(stored);
    QCOMPARE(t.master, master);
    QCOMPARE(t.detail, detail);
    QCOMPARE(t.summary, summary);
    // Composing writes every marker, so what is composed reads back the same.
    QCOMPARE(TReportSqlTexts::Parse(t.Compose()), t);
}

void tst_uTReport::conditionsAndGridColumns()
{
    // Fields in order: required, caption, variable, master template, two more texts, kind.
    const QList<TReportConditionDef> conditions = {
        {true, QStringLiteral("开始日期"), QStringLiteral("@Begin"), QStringLiteral("cDate >= '@Begin'"), QString(), QString(), 3},
        {false, QStringLiteral("病人"), QStringLiteral("@Name"), QStringLiteral("cName LIKE '%@Name%'"), QStringLiteral("x"), QString(), 1}};
    const QString stored = ComposeReportConditions(conditions);
    // Records are joined by "<condition>", so two records give exactly one separator.
    QCOMPARE(stored.count(QStringLiteral("<condition>")), 1);
    // Worked number: each record has seven fields and therefore six "<value>" separators, 2 × 6 =
    // 12.
    QCOMPARE(stored.count(QStringLiteral("<value>")), 12);
    QCOMPARE(ParseReportConditions(stored), conditions);
    // Pieces are trimmed, missing fields are empty, fields after the seventh are ignored, and
    // a record whose last field is empty still has seven.
    const auto parsed = ParseReportConditions(QStringLiteral(" 是 <value> 体重 <value>@W<value>cWeight > @W<value><value><value> 2 <value>extra<condition>否<value>a<value>b<value><value><value><value>"));
    // The first record has eight pieces ("extra" is the eighth); the second ends in an empty field
    // but still counts seven fields.
    QCOMPARE(parsed.size(), 2);
    QCOMPARE(parsed[0], (TReportConditionDef{true, QStringLiteral("体重"), QStringLiteral("@W"), QStringLiteral("cWeight > @W"), QString(), QString(), 2}));
    // The empty seventh field gives kind 0.
    QCOMPARE(parsed[1], (TReportConditionDef{false, QStringLiteral("a"), QStringLiteral("b"), QString(), QString(), QString(), 0}));
    QVERIFY(ParseReportConditions(QString()).isEmpty());

    const QList<TReportGridColumn> columns = {{QStringLiteral("cName"), QStringLiteral("姓名"), 80}, {QStringLiteral("cWeight"), QStringLiteral("体重(kg)"), 60}};
    // Columns are joined by "<GRIDTITLE>" and a column's three fields by "<GRIDSETTING>".
    QCOMPARE(ComposeReportGridTitle(columns), QStringLiteral("cName<GRIDSETTING>姓名<GRIDSETTING>80<GRIDTITLE>cWeight<GRIDSETTING>体重(kg)<GRIDSETTING>60"));
    // Spaces around the pieces are trimmed, so the padded text reads back as the same two columns.
    QCOMPARE(ParseReportGridTitle(QStringLiteral(" cName <GRIDSETTING> 姓名 <GRIDSETTING> 80 <GRIDTITLE>cWeight<GRIDSETTING>体重(kg)<GRIDSETTING>60")), columns);
    QVERIFY(ParseReportGridTitle(QString()).isEmpty());
}

void tst_uTReport::storedTextsKeepEveryQuote()
{
    // A filter with a quoted value and a quoted identifier: swapping quotes on the way in
    // would turn the value into an identifier and break the query.
    const QString sql = QStringLiteral("SELECT \"cName\" FROM TPatientInfo WHERE cGender = '女' AND cAdd LIKE '%路''口%'</m></d></s>");
    const QString condition = QStringLiteral("是<value>姓名<value>@N<value>cName = '@N'<value><value><value>1");
    const QString grid = QStringLiteral("cName<GRIDSETTING>\"姓名\"<GRIDSETTING>80");
    TReport r(db->connection());
    r.SetKey(QStringLiteral("Quotes"));
    r.SetReportName(QStringLiteral("引号 'A' \"B\""));
    r.SetSqlStatement(sql);
    r.SetCondition(condition);
    r.SetGridTitle(grid);
    QVERIFY(r.Save());
    QVERIFY(r.ID() > 0);
    // Reads the raw column, so it proves the stored text equals what was set, not merely that it
    // loads back equal.
    QCOMPARE(db->scalar(QStringLiteral("SELECT cSqlStatement FROM SystemReports WHERE cID = %1").arg(r.ID())).toString(), sql);

    TReport byId(db->connection());
    byId.SetID(r.ID());
    byId.Load();
    TReport byKey(db->connection());
    byKey.SetKey(QStringLiteral("Quotes"));
    QCOMPARE(byKey.LoadByKey(), 1);
    TReportManager manager;
    manager.SetConnection(db->connection());
    manager.Connect();
    QVERIFY(manager.LoadReports());
    // Other tests' rows share the table, so the report is picked out of the manager's list by its
    // ID.
    const TReport *listed = nullptr;
    for (const auto &x : manager.ReportList())
        if (x->ID() == r.ID())
            listed = x.get();
    QVERIFY(listed);
    // Loading by ID, by key and through the manager must all give the same four texts.
    for (const TReport *x : std::initializer_list<const TReport *>{&byId, &byKey, listed}) {
        QCOMPARE(x->SqlStatement(), sql);
        QCOMPARE(x->Condition(), condition);
        QCOMPARE(x->GridTitle(), grid);
        QCOMPARE(x->ReportName(), QStringLiteral("引号 'A' \"B\""));
    }
    // Soft-deletes the row so that the key "Quotes" is no longer live.
    r.Delete();
}

void tst_uTReport::rowLifecycle()
{
    TReport r(db->connection());
    QCOMPARE(r.ID(), 0);
    r.SetKey(QStringLiteral("  Life  "));
    r.SetReportName(QStringLiteral("生命周期"));
    r.SetReportType(2);
    // Rights are bit flags OR'ed together and read back as one int.
    r.SetRight(rrStock | rrAdmin);
    r.SetActived(false);
    r.SetOperatorID(7);
    // An insert keeps this given date; only a later changing update stamps today.
    r.SetOperateDate(QDateTime(QDate(2023, 5, 6), QTime(10, 0)));
    r.Save();
    // A successful save clears the modified flag.
    QVERIFY(!r.Modified());

    TReport back(db->connection());
    back.SetID(r.ID());
    back.Load();
    QCOMPARE(back.Key(), QStringLiteral("Life")); // trimmed when read
    QCOMPARE(back.ReportType(), 2);
    QCOMPARE(back.Right(), int(rrStock | rrAdmin));
    QCOMPARE(back.Actived(), false);
    QCOMPARE(back.OperatorID(), 7);
    QCOMPARE(back.OperateDate().date(), QDate(2023, 5, 6));
    QVERIFY(!back.Modified());

    // An unchanged report is not written; a changed one is stamped with today's date.
    back.SetReportName(QStringLiteral("生命周期"));
    QVERIFY(!back.Modified());
    back.Update();
    // A newly constructed report starts with today's date.
    QCOMPARE(TReport(db->connection()).OperateDate().date(), QDate::currentDate());
    back.Load();
    // The reload still shows the old date, so the Update before it wrote nothing.
    QCOMPARE(back.OperateDate().date(), QDate(2023, 5, 6));
    back.SetActived(true);
    back.Save();
    back.Load();
    QVERIFY(back.Actived());
    // The changed save stamped today's date over the stored one.
    QCOMPARE(back.OperateDate().date(), QDate::currentDate());

    // A delete only flags the row: loading by ID still finds it, the key no longer does.
    back.Delete();
    QVERIFY(back.DeleteFlag());
    TReport gone(db->connection());
    gone.SetID(r.ID());
    gone.Load();
    QVERIFY(gone.DeleteFlag());
    gone.SetKey(QStringLiteral("Life"));
    // LoadByKey returns how many live rows carry the key; soft-deleted rows are not counted.
    QCOMPARE(gone.LoadByKey(), 0);
    // When the key finds nothing the ID becomes -1.
    QCOMPARE(gone.ID(), -1);
    TReport missing(db->connection());
    missing.SetID(999999);
    missing.Load();
    // An ID with no row also leaves the ID at -1.
    QCOMPARE(missing.ID(), -1);
}

void tst_uTReport::keyLookUpUsesTheFirstLiveReport()
{
    // Captures the messages the report raises instead of showing them.
    TMessageRecorder messages;
    const auto add = [this](const QString &name) {
        TReport r(db->connection());
        r.SetKey(QStringLiteral("Twice"));
        r.SetReportName(name);
        r.Save();
        return r.ID();
    };
    const int first = add(QStringLiteral("第一"));
    TReport r(db->connection());
    r.SetKey(QStringLiteral("Twice"));
    QCOMPARE(r.LoadByKey(), 1);
    // A single match raises no message.
    QVERIFY(messages.texts().isEmpty());
    add(QStringLiteral("第二"));
    // With two live rows sharing the key the count is 2 and the first inserted row is loaded.
    QCOMPARE(r.LoadByKey(), 2);
    QCOMPARE(r.ID(), first);
    QCOMPARE(r.ReportName(), QStringLiteral("第一"));
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("指定关键字的报表存在多于一个，将使用查询到符合的第一个报表")});
    // The duplicate-key notice is an information message, not an error.
    QCOMPARE(messages.sink().entries.first().kind, TMessageSink::Kind::Information);
}

void tst_uTReport::filePairRoundTrip()
{
    QTemporaryDir dir;
    // A nested folder that does not exist yet; the export must create it.
    const QString folder = dir.filePath(QStringLiteral("导出/报表"));
    // A name with a character GB2312 lacks and one no file name may hold.
    const QString name = QStringLiteral("𠮷营养/评价");
    TReport r(db->connection());
    r.SetKey(QStringLiteral("RoundTrip"));
    r.SetReportName(name);
    r.SetReportDesc(QStringLiteral("说明 <tag> & 'quote' \"double\""));
    r.SetSqlStatement(QStringLiteral("SELECT * FROM T WHERE c = 'a'</m>SELECT 2</m>\n</d></s>"));
    r.SetCondition(QStringLiteral("是<value>体重<value>@W<value>cWeight > @W<value><value><value>2"));
    r.SetGridTitle(QStringLiteral("cName<GRIDSETTING>姓名<GRIDSETTING>80"));
    r.SetReportType(3);
    r.SetRight(rrFinance);
    r.SetActived(false);
    r.Save();
    const QByteArray tmpl = SampleTemplate(QStringLiteral("往返"));
    r.SaveTemplate(tmpl);

    // Returns 0 when both files were written.
    QCOMPARE(r.ExportToFolder(folder, false), 0);
    // "/" in the report name becomes "_" in the file names.
    const QString base = QStringLiteral("𠮷营养_评价");
    // Entries are sorted by name, so ".Rpi" comes before ".Rpt".
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), (QStringList{base + QStringLiteral(".Rpi"), base + QStringLiteral(".Rpt")}));
    // The template file holds exactly the stored template bytes.
    QCOMPARE(readFile(QDir(folder).filePath(base + QStringLiteral(".Rpt"))), tmpl);
    const QByteArray rpi = readFile(QDir(folder).filePath(base + QStringLiteral(".Rpi")));
    QVERIFY(rpi.startsWith("<?xml version=\"1.0\" encoding=\"GB2312\"?>"));
    // Chinese text is GB2312 bytes; the one character that code page lacks is a reference.
    QVERIFY(rpi.contains(QTextCodec::codecForName("GB2312")->fromUnicode(QStringLiteral("营养_评价"))));
    // The character GB2312 lacks is written as a numeric character reference.
    QVERIFY(rpi.contains("&#x20bb7;"));
    // The bytes are decoded with GB2312 first because the reader is given a QString.
    QXmlStreamReader xml(QTextCodec::codecForName("GB2312")->toUnicode(rpi));
    QVERIFY(xml.readNextStartElement());
    QCOMPARE(xml.name(), QLatin1String("Report"));
    QCOMPARE(xml.attributes().value(QLatin1String("ReportTypeID")), QLatin1String("3"));
    // Booleans are written as "True"/"False" attributes.
    QCOMPARE(xml.attributes().value(QLatin1String("Actived")), QLatin1String("False"));
    QStringList elements;
    QString templateFile;
    while (xml.readNextStartElement()) {
        elements << xml.name().toString();
        const QString value = xml.readElementText();
        if (elements.last() == QLatin1String("TemplateFile"))
            templateFile = value;
    }
    // The child elements come in this fixed order.
    QCOMPARE(elements, (QStringList{QStringLiteral("ReportKey"), QStringLiteral("ReportName"), QStringLiteral("ReportDesc"), QStringLiteral("SqlStatement"),
                                    QStringLiteral("Condition"), QStringLiteral("TemplateFile"), QStringLiteral("GridTitle")}));
    // TemplateFile holds only the file name, relative to the description's folder.
    QCOMPARE(templateFile, base + QStringLiteral(".Rpt"));

    const int before = reportCount();
    TReport imported(db->connection());
    // Returns 0 on success; a report with no loaded row inserts a new one.
    QCOMPARE(imported.ImportFromFile(QDir(folder).filePath(base + QStringLiteral(".Rpi"))), 0);
    QCOMPARE(reportCount(), before + 1);
    TReport back(db->connection());
    back.SetID(imported.ID());
    back.Load();
    QCOMPARE(back.Key(), r.Key());
    QCOMPARE(back.ReportName(), name);
    QCOMPARE(back.ReportDesc(), r.ReportDesc());
    QCOMPARE(back.SqlStatement(), r.SqlStatement());
    QCOMPARE(back.Condition(), r.Condition());
    QCOMPARE(back.GridTitle(), r.GridTitle());
    QCOMPARE(back.ReportType(), 3);
    QCOMPARE(back.Right(), int(rrFinance));
    QCOMPARE(back.Actived(), false);
    QCOMPARE(back.ReadTemplate(), tmpl);

    // Importing into a loaded report replaces its definition instead of adding a row; a
    // template file whose name differs from the description's only in letter case is found.
    QVERIFY(QDir(folder).rename(base + QStringLiteral(".Rpt"), base + QStringLiteral(".RPT")));
    back.SaveTemplate(SampleTemplate(QStringLiteral("旧")));
    back.ImportFromFile(QDir(folder).filePath(base + QStringLiteral(".Rpi")));
    // The count is unchanged, so no row was added.
    QCOMPARE(reportCount(), before + 1);
    QCOMPARE(back.ReadTemplate(), tmpl);
}

void tst_uTReport::exportAsksBeforeReplacingFiles()
{
    QTemporaryDir dir;
    TReport r(db->connection());
    r.SetKey(QStringLiteral("Overwrite"));
    r.SetReportName(QStringLiteral("覆盖"));
    r.Save();
    r.SaveTemplate(SampleTemplate(QStringLiteral("一")));
    // The first export writes the "一" template; the next line changes the stored one to "二".
    r.ExportToFolder(dir.path(), false);
    r.SaveTemplate(SampleTemplate(QStringLiteral("二")));

    TMessageRecorder messages;
    // One answer for each question: the template file first, then the description file.
    messages.sink().answers = {TMessageSink::No, TMessageSink::No};
    QCOMPARE(r.ExportToFolder(dir.path(), false), 1); // the operator kept the files
    QCOMPARE(messages.texts(), (QStringList{QStringLiteral("在当前目录存在与导出报表模板文件同名的文件，确认覆盖原有文件吗？"),
                                            QStringLiteral("在当前目录存在与导出报表信息文件同名的文件，确认覆盖原有文件吗？")}));
    QCOMPARE(messages.sink().entries.first().caption, QStringLiteral("覆盖原有文件确认"));
    // The first export's template is still on disk because both answers were No.
    QCOMPARE(readFile(dir.filePath(QStringLiteral("覆盖.Rpt"))), SampleTemplate(QStringLiteral("一")));
    // Overwrite set: replaced without a question.
    QCOMPARE(r.ExportToFolder(dir.path(), true), 0);
    // With overwrite set no further question is asked.
    QCOMPARE(messages.texts().size(), 2);
    QCOMPARE(readFile(dir.filePath(QStringLiteral("覆盖.Rpt"))), SampleTemplate(QStringLiteral("二")));
}

void tst_uTReport::importRefusals()
{
    QTemporaryDir dir;
    const auto write = [&](const QString &name, const QByteArray &data) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
    };
    const int before = reportCount();

    // A missing description file is named in the message.
    TReport r(db->connection());
    try {
        r.ImportFromFile(dir.filePath(QStringLiteral("无.Rpi")));
        QFAIL("a missing description was imported");
    } catch (const EReportError &e) {
        // The message carries the missing path after a CRLF.
        QCOMPARE(e.Message(), QStringLiteral("指定的报表信息文件不存在！\r\n") + dir.filePath(QStringLiteral("无.Rpi")));
    }

    // A template file that is no template of ours stores nothing at all.
    write(QStringLiteral("old.Rpt"), QByteArray("\x17TfrReport binary", 17));
    write(QStringLiteral("old.Rpi"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Report ReportTypeID=\"0\" Right=\"1\" Actived=\"True\">"
                                      "<ReportKey>Old</ReportKey><ReportName>旧</ReportName><TemplateFile>old.Rpt</TemplateFile></Report>");
    QVERIFY_THROWS_EXCEPTION(EReportError, r.ImportFromFile(dir.filePath(QStringLiteral("old.Rpi"))));
    // The count is unchanged, so the description was not stored either.
    QCOMPARE(reportCount(), before);

    // The template file name cannot reach outside the description's folder; without a
    // template beside it the definition is stored alone; no GridTitle element means none.
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    write(QStringLiteral("outside.Rpt"), SampleTemplate(QStringLiteral("外")));
    // The elements are in a different order than an export writes, so the import reads them by
    // name, not by position.
    write(QStringLiteral("sub/desc.Rpi"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Report ReportTypeID=\"1\" Right=\"4\" Actived=\"True\">"
                                           "<TemplateFile>../outside.Rpt</TemplateFile><ReportName>外</ReportName>"
                                           "<SqlStatement>SELECT 1</SqlStatement><ReportKey>Outside</ReportKey></Report>");
    TReport outside(db->connection());
    // Import still succeeds, but the template one folder up is not read.
    QCOMPARE(outside.ImportFromFile(dir.filePath(QStringLiteral("sub/desc.Rpi"))), 0);
    QCOMPARE(reportCount(), before + 1);
    QCOMPARE(outside.GridTitle(), QString());
    QCOMPARE(outside.Key(), QStringLiteral("Outside"));
    // No template was stored.
    QVERIFY(outside.ReadTemplate().isEmpty());
}

void tst_uTReport::badPageSetupsAreRefused_data()
{
    QTest::addColumn<TReportPageSetup>("page");
    QTest::addColumn<QString>("message"); // empty: the page is accepted
    // NaN and infinity check that non-finite sizes and margins are refused, not just negative
    // ones.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const QString paper = QStringLiteral("纸张大小无效");
    const QString margin = QStringLiteral("页边距无效");
    // Zero margins are allowed: margin-less label paper is accepted.
    QTest::newRow("label paper without margins") << TReportPageSetup{90, 64, 0, 0, 0, 0, {}} << QString();
    QTest::newRow("zero width") << TReportPageSetup{0, 297, 15, 12, 15, 12, {}} << paper;
    QTest::newRow("negative height") << TReportPageSetup{210, -297, 15, 12, 15, 12, {}} << paper;
    QTest::newRow("width not a number") << TReportPageSetup{nan, 297, 15, 12, 15, 12, {}} << paper;
    QTest::newRow("endless height") << TReportPageSetup{210, inf, 15, 12, 15, 12, {}} << paper;
    QTest::newRow("negative margin") << TReportPageSetup{210, 297, -1, 12, 15, 12, {}} << margin;
    QTest::newRow("margin not a number") << TReportPageSetup{210, 297, 15, nan, 15, 12, {}} << margin;
    QTest::newRow("endless margin") << TReportPageSetup{210, 297, 15, 12, inf, 12, {}} << margin;
    // Worked number: 105 + 105 = 210 leaves no printable width.
    QTest::newRow("side margins fill the width") << TReportPageSetup{210, 297, 105, 12, 105, 12, {}} << margin;
    // Worked number: 200 + 97 = 297 leaves no printable height.
    QTest::newRow("top and bottom fill the height") << TReportPageSetup{210, 297, 15, 200, 15, 97, {}} << margin;
    const QString labelSize = QStringLiteral("标签大小无效");
    const QString labelLayout = QStringLiteral("标签排列无效");
    // Label fields in the order the messages name them: width, height, count across, count down,
    // gap across, gap down, flag. Worked number: 3 × 70 = 210 and 7 × 42.4 = 296.8 both fit A4
    // with no margins.
    QTest::newRow("3 x 7 labels on A4") << TReportPageSetup{210, 297, 0, 0, 0, 0, {70, 42.4, 3, 7, 0, 0, false}} << QString();
    // Counts of zero are worked out from the label size and are accepted.
    QTest::newRow("labels counted from their size") << TReportPageSetup{210, 297, 10, 10, 10, 10, {60, 30, 0, 0, 2, 2, false}} << QString();
    QTest::newRow("label of no width") << TReportPageSetup{210, 297, 10, 10, 10, 10, {0, 30, 3, 7, 0, 0, false}}
                                       << QStringLiteral("标签大小无效（宽 0 毫米，高 30 毫米）");
    QTest::newRow("label of negative height") << TReportPageSetup{210, 297, 10, 10, 10, 10, {60, -30, 3, 7, 0, 0, false}} << labelSize;
    QTest::newRow("label height not a number") << TReportPageSetup{210, 297, 10, 10, 10, 10, {60, nan, 3, 7, 0, 0, false}} << labelSize;
    QTest::newRow("negative gap") << TReportPageSetup{210, 297, 10, 10, 10, 10, {60, 30, 3, 7, -1, 0, false}} << labelLayout;
    QTest::newRow("negative count") << TReportPageSetup{210, 297, 10, 10, 10, 10, {60, 30, -3, 7, 0, 0, false}} << labelLayout;
    // Worked number: 3 × 70 + 2 × 0 = 210 mm needed, but 210 − 10 − 10 leaves 190 mm between the
    // margins.
    QTest::newRow("three labels wider than the sheet")
        << TReportPageSetup{210, 297, 10, 10, 10, 10, {70, 37, 3, 7, 0, 0, false}}
        << QStringLiteral("横向 3 个 70 毫米的标签（间距 0 毫米）需要 210 毫米，纸张边距之间只有 190 毫米");
    // Worked number: 7 × 37 + 6 × 4 = 283 mm needed, but only 297 − 20 = 277 mm is available.
    QTest::newRow("seven rows taller than the sheet")
        << TReportPageSetup{210, 297, 10, 10, 10, 10, {60, 37, 3, 7, 0, 4, false}} << QStringLiteral("纵向 7 个 37 毫米的标签（间距 4 毫米）需要 283 毫米");
    // With counts of zero and a 100 mm label on 90 mm paper, not even one label fits, and the
    // message names one label.
    QTest::newRow("one label wider than the sheet") << TReportPageSetup{90, 64, 0, 0, 0, 0, {100, 30, 0, 0, 0, 0, false}}
                                                    << QStringLiteral("横向 1 个 100 毫米的标签");
}

// A page that is no page is refused with a message that names it, both where a template comes
// in from a file and where one is stored, and nothing is written; a sound page goes through.
void tst_uTReport::badPageSetupsAreRefused()
{
    QFETCH(TReportPageSetup, page);
    QFETCH(QString, message);
    TReportTemplate t;
    t.name = QStringLiteral("纸张");
    t.page = page;
    t.bands << Band(TBandType::Title, 10, {TextObject(0, 0, 10, 10, QStringLiteral("标题"))});
    const QByteArray bytes = t.ToXml();
    // A good template is stored first so that a refused save can be shown to leave it in place.
    const QByteArray stored = SampleTemplate(QStringLiteral("原有"));

    TReport r(db->connection());
    r.SetKey(QStringLiteral("Paper"));
    r.SetReportName(QStringLiteral("纸张"));
    r.Save();
    r.SaveTemplate(stored);
    // Returns the refusal's message, or an empty string when the action went through.
    const auto refused = [&](const std::function<void()> &action) {
        try {
            action();
        } catch (const EReportError &e) {
            return e.Message();
        }
        return QString();
    };
    const QString saveMessage = refused([&] { r.SaveTemplate(bytes); });
    // The expected text only has to appear somewhere in the message, which may say more.
    QVERIFY2(message.isEmpty() ? saveMessage.isEmpty() : saveMessage.contains(message), qPrintable(saveMessage));
    // A refused save keeps the old template; an accepted one stores the new bytes.
    QCOMPARE(r.ReadTemplate(), message.isEmpty() ? bytes : stored);

    QTemporaryDir dir;
    QFile rpt(dir.filePath(QStringLiteral("p.Rpt")));
    QVERIFY(rpt.open(QIODevice::WriteOnly));
    rpt.write(bytes);
    rpt.close();
    QFile rpi(dir.filePath(QStringLiteral("p.Rpi")));
    QVERIFY(rpi.open(QIODevice::WriteOnly));
    rpi.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Report ReportTypeID=\"0\" Right=\"1\" Actived=\"True\">"
              "<ReportKey>PaperImport</ReportKey><ReportName>纸张</ReportName><TemplateFile>p.Rpt</TemplateFile></Report>");
    rpi.close();
    const int before = reportCount();
    TReport imported(db->connection());
    const QString importMessage = refused([&] { imported.ImportFromFile(rpi.fileName()); });
    QVERIFY2(message.isEmpty() ? importMessage.isEmpty() : importMessage.contains(message), qPrintable(importMessage));
    // A row is added only when the page is accepted.
    QCOMPARE(reportCount(), before + (message.isEmpty() ? 1 : 0));
}

QTEST_MAIN(tst_uTReport)
#include "tst_uTReport.moc"
