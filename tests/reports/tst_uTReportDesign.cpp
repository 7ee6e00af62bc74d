// Designing a stored report: the designer's save asks where the template goes (the database, a
// file, nowhere), a template whose expressions cannot be read is refused with where it is wrong,
// and a template stored in the database is what the next print by key shows.
#include "ReportFixtures.h"
#include "TestSupport.h"
#include "uTReportData.h"
#include "uTReportDesign.h"
#include "uTReportManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

//! Stands in for the designer window: changes the title text, saves once, and answers the file
//! dialog with a preset name.
class TScriptedDesigner : public TReportDesigner
{
public:
    void Design(TReportEngine &report, const QString &, const SaveHandler &save, const QString &) override
    {
        TReportTemplate t = report.Template();
        if (edit)
            edit(t);
        report.SetTemplate(t);
        try {
            result = save(report);
        } catch (const EReportExprError &e) {
            refused = true;
            position = e.Position();
            band = e.Band();
            object = e.Object();
            message = e.Message();
        } catch (const EReportError &e) {
            refused = true;
            message = e.Message();
        }
        designed = true;
    }
    QString ChooseTemplateFile(const QString &, const QString &suggestedName) override
    {
        suggested = suggestedName;
        return chosenFile;
    }

    std::function<void(TReportTemplate &)> edit;
    QString chosenFile;
    QString suggested;
    bool designed = false;
    bool refused = false;
    TDesignSaveResult result = TDesignSaveResult::Cancelled;
    int position = -1;
    int band = -1;
    int object = -1;
    QString message;
};

TReportTemplate titleTemplate(const QString &title)
{
    TReportTemplate t;
    t.name = title;
    t.bands << Band(TBandType::Title, 10, {TextObject(0, 0, 100, 10, title)})
            << Band(TBandType::MasterData, 8, {TextObject(0, 0, 60, 8, QStringLiteral("[cName]"))});
    return t;
}

} // namespace

class tst_uTReportDesign : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void savedWhereTheOperatorAnswers_data();
    void savedWhereTheOperatorAnswers();
    void unreadableExpressionIsRefusedWithItsPlace_data();
    void unreadableExpressionIsRefusedWithItsPlace();
    void undesignedReportOpensOnItsPlainTemplate();

private:
    std::unique_ptr<TReportManager> manager(int role);
    QByteArray storedTemplate() const;

    std::unique_ptr<TTestDatabase> db;
    TRecordingOutput *output = nullptr;
    std::unique_ptr<TReportOutput> previousOutput;
    TScriptedDesigner *designer = nullptr;
    std::unique_ptr<TReportDesigner> previousDesigner;
    std::shared_ptr<TReport> report;
};

void tst_uTReportDesign::initTestCase()
{
    qInfo("database engine: %s", qPrintable(TTestDatabase::engineName()));
    db = std::make_unique<TTestDatabase>();
    EnsureLinkManTable(*db);
    const TSqlDialect &d = db->connection()->Dialect();
    db->exec(d.ExpandTypes(QStringLiteral("CREATE TABLE TRptPatient (cID {KEY}, cName VARCHAR(40))")));
    db->exec(QStringLiteral("INSERT INTO TRptPatient (cName) VALUES ('张三')"));
    auto out = std::make_unique<TRecordingOutput>();
    output = out.get();
    previousOutput = InstallReportOutput(std::move(out));
}

void tst_uTReportDesign::cleanupTestCase()
{
    InstallReportOutput(std::move(previousOutput));
}

void tst_uTReportDesign::init()
{
    auto scripted = std::make_unique<TScriptedDesigner>();
    designer = scripted.get();
    previousDesigner = InstallReportDesigner(std::move(scripted));
    output->previews.clear();
    report = std::make_shared<TReport>(db->connection());
    report->SetKey(QStringLiteral("Patients%1").arg(QTest::currentDataTag()).remove(QLatin1Char(' ')));
    report->SetReportName(QStringLiteral("病员名单"));
    report->SetSqlStatement(QStringLiteral("SELECT cName FROM TRptPatient</m></d></s>"));
    report->Save();
    report->SaveTemplate(titleTemplate(QStringLiteral("旧标题")).ToXml());
}

void tst_uTReportDesign::cleanup()
{
    InstallReportDesigner(std::move(previousDesigner));
    designer = nullptr;
}

std::unique_ptr<TReportManager> tst_uTReportDesign::manager(int role)
{
    auto m = TReportManager::CreateWithCompanyName(QStringLiteral("市第一人民医院"));
    m->SetConnection(db->connection());
    m->Connect();
    m->SetRole(role);
    return m;
}

QByteArray tst_uTReportDesign::storedTemplate() const
{
    return report->ReadTemplate();
}

void tst_uTReportDesign::savedWhereTheOperatorAnswers_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("fileChosen");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("inDatabase");
    QTest::addColumn<bool>("inFile");
    QTest::newRow("yes: back in the database") << int(rrAdmin) << int(TMessageSink::Yes) << false << int(TDesignSaveResult::Database) << true << false;
    QTest::newRow("no: as a file") << int(rrAdmin) << int(TMessageSink::No) << true << int(TDesignSaveResult::File) << false << true;
    QTest::newRow("no, file dialog cancelled") << int(rrAdmin) << int(TMessageSink::No) << false << int(TDesignSaveResult::Cancelled) << false << false;
    QTest::newRow("cancel") << int(rrAdmin) << int(TMessageSink::Cancel) << true << int(TDesignSaveResult::Cancelled) << false << false;
    QTest::newRow("yes without the administrator role") << int(rrManager) << int(TMessageSink::Yes) << false << -1 << false << false;
}

// Would break if a Yes left the stored template (or the next print) as it was, a No wrote to the
// database or a file other than "<chosen>.frf", a Cancel kept the design anywhere, or an operator
// without the administrator role could store a template.
void tst_uTReportDesign::savedWhereTheOperatorAnswers()
{
    QFETCH(int, role);
    QFETCH(int, answer);
    QFETCH(bool, fileChosen);
    QFETCH(int, result);
    QFETCH(bool, inDatabase);
    QFETCH(bool, inFile);

    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("病员名单.txt"));
    const QString written = dir.filePath(QStringLiteral("病员名单.frf"));
    designer->chosenFile = fileChosen ? chosen : QString();
    designer->edit = [](TReportTemplate &t) { t.bands[0].objects[0].text = QStringLiteral("新标题"); };
    const QByteArray before = storedTemplate();

    TMessageRecorder messages;
    messages.sink().answers << answer;
    // The rows of the report's own query, as the editor opens them for the designer: the check
    // before the save finds the template's fields in them.
    TClientDataSet master(db->connection());
    master.SetCommandText(QStringLiteral("SELECT cName FROM TRptPatient"));
    master.Open();
    TReportEngine engine;
    engine.SetDataSet(ReportNames::Master, &master);
    auto m = manager(role);
    QVERIFY(m->DesignReport(*report, engine));
    QVERIFY(designer->designed);
    const auto &entries = messages.sink().entries;
    QVERIFY(!entries.isEmpty());
    QCOMPARE(entries.first().kind, TMessageSink::Kind::Question);
    QCOMPARE(entries.first().text, QStringLiteral("要将报表保存回数据库吗？\r\n是：保存回数据库；\r\n否：另存为文件。"));
    if (result < 0) {
        QVERIFY(designer->refused);
        QVERIFY2(designer->message.contains(QStringLiteral("管理员")), qPrintable(designer->message));
    } else {
        QVERIFY2(!designer->refused, qPrintable(designer->message));
        QCOMPARE(int(designer->result), result);
    }

    const QByteArray designed = engine.SaveToBytes();
    QCOMPARE(storedTemplate(), inDatabase ? designed : before);
    QCOMPARE(QFile::exists(written), inFile);
    QVERIFY(!QFile::exists(chosen));
    if (inFile) {
        QFile f(written);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), designed);
        QCOMPARE(designer->suggested, QStringLiteral("病员名单.frf"));
        QCOMPARE(entries.last().text, QStringLiteral("报表已成功保存为指定文件！"));
    }

    // The next print by key shows what the database holds.
    m->PrintByKey(report->Key(), TReportQuery());
    QCOMPARE(output->previews.size(), size_t(1));
    QCOMPARE(bool(FindText(output->previews.front(), 0, QStringLiteral("新标题"))), inDatabase);
    QCOMPARE(bool(FindText(output->previews.front(), 0, QStringLiteral("旧标题"))), !inDatabase);
}

void tst_uTReportDesign::unreadableExpressionIsRefusedWithItsPlace_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position"); // counted from 1, as the operator reads it
    QTest::addColumn<QString>("reason");
    QTest::newRow("mistyped field") << 1 << "[cNmae]" << 2 << "cNmae";
    QTest::newRow("mistyped field after text") << 1 << "姓名：[cName] [cNmae]" << 13 << "cNmae";
    QTest::newRow("syntax") << 1 << "[cName +* 2]" << 9 << "语法错误";
    QTest::newRow("unclosed bracket") << 0 << "标题 [cName" << 4 << "没有对应的 ]";
    QTest::newRow("unknown function in a call") << 1 << "[IF(1, SQRT(2), 3)]" << 8 << "SQRT";
}

// Would break if a template that cannot print were stored or the operator asked about it, or if
// the refusal did not say which band, object and character to look at.
void tst_uTReportDesign::unreadableExpressionIsRefusedWithItsPlace()
{
    QFETCH(int, band);
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QString, reason);

    TClientDataSet master(db->connection());
    master.SetCommandText(QStringLiteral("SELECT cID, cName FROM TRptPatient"));
    master.Open();
    TReportEngine engine;
    engine.SetDataSet(ReportNames::Master, &master);
    designer->edit = [band, text](TReportTemplate &t) {
        t.bands[band].objects << TextObject(70, 0, 40, 8, text);
        t.bands[band].objects.last().name = QStringLiteral("Memo9");
    };
    const QByteArray before = storedTemplate();

    TMessageRecorder messages;
    QVERIFY(manager(rrAdmin)->DesignReport(*report, engine));
    QVERIFY(designer->refused);
    QCOMPARE(designer->band, band);
    QCOMPARE(designer->object, 1);
    QCOMPARE(designer->position + 1, position);
    QVERIFY2(designer->message.contains(reason), qPrintable(designer->message));
    QVERIFY2(designer->message.contains(QStringLiteral("对象“Memo9”第 %1 个字符处").arg(position)), qPrintable(designer->message));
    QVERIFY(messages.sink().entries.isEmpty());
    QCOMPARE(storedTemplate(), before);
}

// Would break if a report not designed yet opened the designer on nothing, or a deleted report
// opened it at all.
void tst_uTReportDesign::undesignedReportOpensOnItsPlainTemplate()
{
    db->exec(QStringLiteral("UPDATE SystemReports SET cTemplate = NULL WHERE cID = %1").arg(report->ID()));
    const TReportTemplate plain = GridReportTemplate(QStringLiteral("病员名单"), {{QStringLiteral("cName"), QStringLiteral("姓名"), 80}});
    TMessageRecorder messages;
    messages.sink().answers << TMessageSink::Cancel;
    TReportEngine engine;
    QVERIFY(report->Design(engine, &plain));
    QCOMPARE(engine.Template(), plain);

    report->Delete();
    TReport gone(db->connection());
    gone.SetID(report->ID() + 1000);
    designer->designed = false;
    QVERIFY(!gone.Design(engine, &plain));
    QVERIFY(!designer->designed);
}

QTEST_GUILESS_MAIN(tst_uTReportDesign)
#include "tst_uTReportDesign.moc"
