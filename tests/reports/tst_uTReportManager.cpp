// Printing by key: the stored definition and template are found by key, the caller's queries
// fill the datasets (read-only, one statement each), and the page model reaches the installed
// preview or printer. Also the report list, the factory entry and the seeded defaults.
#include "ReportFixtures.h"
#include "TestSupport.h"
#include "uT24hDietaryRecall.h"
#include "uTBriefnessMenu.h"
#include "uTKnowledge.h"
#include "uTMedicalRecord.h"
#include "uTMenu.h"
#include "uTMenuAssessment.h"
#include "uTMenuAssessmentRun.h"
#include "uTNutritionalAssessment.h"
#include "uTPatientKnowledge.h"
#include "uTRecipe.h"
#include "uTReportCondition.h"
#include "uTReportData.h"
#include "uTReportManager.h"
#include "uTReportPages.h"
#include "uTSchema.h"
#include "uTvxSystemSettings.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <tuple>

namespace {

// The keys the program prints by. Each must have a seeded, active default template, and for each
// the stored master query is compared with the print query of the window that prints it.
const QStringList kKeys = {QStringLiteral("MedicalRecord"), QStringLiteral("NutritionalAssessment"), QStringLiteral("Knowledge"),
                           QStringLiteral("PatientKnowledge"), QStringLiteral("Recipe"), QStringLiteral("Menu"),
                           QStringLiteral("BriefnessMenu"), QStringLiteral("BriefnessMenuLabel"), QStringLiteral("OrganizationMenu"),
                           QStringLiteral("MenuNA"), QStringLiteral("BriefnessMenuNA"), QStringLiteral("OrganizationMenuNA"),
                           QStringLiteral("24hDietaryRecall")};

} // namespace

class tst_uTReportManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void printByKeyShowsTheStoredReport();
    void printByKeyRefusals_data();
    void printByKeyRefusals();
    void reportQueriesCannotWrite();
    void reportListIsLiveAndByName();
    void changesNeedTheAdministratorRole_data();
    void changesNeedTheAdministratorRole();
    void shownReportsOutliveAReload();
    void factoryGivesTheCompanyName();
    void everyPrintedKeyHasADefaultTemplate();
    void storedQueriesGiveTheColumnsTheirWindowsPrint_data();
    void storedQueriesGiveTheColumnsTheirWindowsPrint();
    void patientAndPeriodConditionsFindTheirRows_data();
    void patientAndPeriodConditionsFindTheirRows();
    void mealsListInTheDaysOrder_data();
    void mealsListInTheDaysOrder();
    void groupMenusPrintTheirHeadCount_data();
    void groupMenusPrintTheirHeadCount();
    void recipeGridTitlesItsWeightInKilograms();
    void assessmentResultsStayOnTheirSideOfTheBounds();
    void medicalRecordDefaultPrintsAPatient();
    void knowledgeDefaultsPrintBodyAndPicture_data();
    void knowledgeDefaultsPrintBodyAndPicture();
    void knowledgeBodiesReplaceOnlyUnchangedTemplates();

private:
    std::unique_ptr<TReportManager> manager();
    int addReport(const QString &key, const QString &name, const QByteArray &templ);

    // One database serves every test and keeps what earlier tests added. That is why some tests
    // seed only when a COUNT finds nothing, and why others mark their reports deleted at the end.
    std::unique_ptr<TTestDatabase> db;
    // Points into the TRecordingOutput that InstallReportOutput now owns; it stays valid until
    // cleanupTestCase installs the previous output again.
    TRecordingOutput *output = nullptr;
    // The output that was installed before this test case; cleanupTestCase puts it back.
    std::unique_ptr<TReportOutput> previous;
};

void tst_uTReportManager::initTestCase()
{
    qInfo("database engine: %s", qPrintable(TTestDatabase::engineName()));
    db = std::make_unique<TTestDatabase>();
    EnsureLinkManTable(*db);
    const TSqlDialect &d = db->connection()->Dialect();
    // Three items in two groups: group 1 holds 150 and 100.5, group 2 holds 250. The report tests
    // expect their total, 500.5.
    db->exec(d.ExpandTypes(QStringLiteral("CREATE TABLE TRptItem (cID {KEY}, cGroupID INTEGER, cName VARCHAR(40), cAmount {FLOAT})")));
    db->exec(QStringLiteral("INSERT INTO TRptItem (cGroupID, cName, cAmount) VALUES (1, '米饭', 150)"));
    db->exec(QStringLiteral("INSERT INTO TRptItem (cGroupID, cName, cAmount) VALUES (1, '青菜', 100.5)"));
    db->exec(QStringLiteral("INSERT INTO TRptItem (cGroupID, cName, cAmount) VALUES (2, '牛奶', 250)"));
    // Reports the refusal cases look up: one without a template and one deleted.
    TReportTemplate t;
    t.bands << Band(TBandType::Title, 10, {TextObject(0, 0, 100, 10, QStringLiteral("静态"))});
    addReport(QStringLiteral("Static"), QStringLiteral("静态"), t.ToXml());
    // No template is stored, because addReport skips SaveTemplate for empty bytes; the "no
    // template yet" case needs exactly this.
    addReport(QStringLiteral("Bare"), QStringLiteral("未设计"), QByteArray());
    TReport deleted(db->connection());
    // The report is first saved with a template and then deleted, so a lookup by key fails because
    // of the delete and not because the template is missing.
    deleted.SetID(addReport(QStringLiteral("Deleted"), QStringLiteral("已删除"), t.ToXml()));
    deleted.Delete();
    auto out = std::make_unique<TRecordingOutput>();
    output = out.get();
    // From here on, previews and prints are recorded in output instead of being shown or sent to a
    // printer.
    previous = InstallReportOutput(std::move(out));
}

void tst_uTReportManager::cleanupTestCase()
{
    InstallReportOutput(std::move(previous));
}

// Clearing both lists before each test lets the size checks count only the current test's reports.
void tst_uTReportManager::init()
{
    output->previews.clear();
    output->prints.clear();
}

std::unique_ptr<TReportManager> tst_uTReportManager::manager()
{
    // Every manager gets the same company name, which the templates print through
    // @REPORT_COMPANYNAME; Connect is called only after SetConnection.
    auto m = TReportManager::CreateWithCompanyName(QStringLiteral("市第一人民医院"));
    m->SetConnection(db->connection());
    m->Connect();
    return m;
}

// Saves a report under the key and name and returns its new ID; an empty template leaves the
// report without one.
int tst_uTReportManager::addReport(const QString &key, const QString &name, const QByteArray &templ)
{
    TReport r(db->connection());
    r.SetKey(key);
    r.SetReportName(name);
    r.Save();
    if (!templ.isEmpty())
        r.SaveTemplate(templ);
    return r.ID();
}

void tst_uTReportManager::printByKeyShowsTheStoredReport()
{
    TReportTemplate t;
    TReportBand detail = Band(TBandType::DetailData, 6, {TextObject(10, 0, 50, 6, QStringLiteral("[cName] [cAmount]"), QStringLiteral("0.0"))});
    // The master and detail fields link each detail row to the master row with the same cGroupID,
    // so the items print under their own group.
    detail.masterField = QStringLiteral("cGroupID");
    detail.detailField = QStringLiteral("cGroupID");
    t.bands << Band(TBandType::Title, 10, {TextObject(0, 0, 100, 10, QStringLiteral("[@REPORT_COMPANYNAME]"))})
            << Band(TBandType::MasterData, 8, {TextObject(0, 0, 100, 8, QStringLiteral("组 [cGroupID]"))}) << detail
            << Band(TBandType::Summary, 8, {TextObject(0, 0, 100, 8, QStringLiteral("共 [SUM(frDBDataSetDetail.cAmount)]"), QStringLiteral("0.0"))});
    addReport(QStringLiteral("Groups"), QStringLiteral("分组清单"), t.ToXml());

    auto m = manager();
    // The master query takes the named parameter :last, bound to 2 here. The detail query comes
    // fourth, after the print mode.
    m->PrintByKey(QStringLiteral("Groups"), TReportQuery(QStringLiteral("SELECT DISTINCT cGroupID FROM TRptItem WHERE cGroupID <= :last ORDER BY cGroupID"),
                                                         {{QStringLiteral("last"), 2}}),
                  TReportPrintMode::Preview, QStringLiteral("SELECT cGroupID, cName, cAmount FROM TRptItem ORDER BY cID"));
    QCOMPARE(output->previews.size(), size_t(1));
    QVERIFY(output->prints.empty());
    const TPreparedReport &r = output->previews.front();
    QCOMPARE(r.title, QStringLiteral("分组清单"));
    // One group header followed by its items, then the next group, then the summary: 150 + 100.5 +
    // 250 = 500.5, printed with "0.0".
    QCOMPARE(PageTexts(r, 0), (QStringList{QStringLiteral("市第一人民医院"), QStringLiteral("组 1"), QStringLiteral("米饭 150.0"),
                                           QStringLiteral("青菜 100.5"), QStringLiteral("组 2"), QStringLiteral("牛奶 250.0"),
                                           QStringLiteral("共 500.5")}));

    // Print mode goes to the printer; an empty master query prints the static parts.
    m->PrintByKey(QStringLiteral("Groups"), QString(), TReportPrintMode::Print);
    QCOMPARE(output->prints.size(), size_t(1));
    // With no master rows the master and detail bands print nothing, and the sum over no detail
    // rows prints as 0.0.
    QCOMPARE(PageTexts(output->prints.front(), 0), (QStringList{QStringLiteral("市第一人民医院"), QStringLiteral("共 0.0")}));
}

void tst_uTReportManager::printByKeyRefusals_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("master");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown key") << "NoSuchKey" << "SELECT 1 AS n" << "指定关键字的报表不存在";
    QTest::newRow("deleted report") << "Deleted" << "SELECT 1 AS n" << "指定关键字的报表不存在";
    QTest::newRow("no template yet") << "Bare" << "SELECT 1 AS n" << "报表“未设计”还没有设计模板，无法打印。";
    // The query is read-only and one statement only: a DELETE after a semicolon is refused before
    // anything runs.
    QTest::newRow("second statement") << "Static" << "SELECT cName FROM TRptItem; DELETE FROM TRptItem" << "不能包含第二条语句";
    QTest::newRow("write statement") << "Static" << "DELETE FROM TRptItem" << "只能是 SELECT 语句";
}

void tst_uTReportManager::printByKeyRefusals()
{
    QFETCH(QString, key);
    QFETCH(QString, master);
    QFETCH(QString, message);
    auto m = manager();
    try {
        m->PrintByKey(key, master);
        QFAIL("the report was printed");
    } catch (const EReportError &e) {
        QVERIFY2(e.Message().contains(message), qPrintable(e.Message()));
    }
    // A refusal must come before any output or write: nothing is previewed and all three rows are
    // still there.
    QVERIFY(output->previews.empty());
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM TRptItem")).toInt(), 3);
}

void tst_uTReportManager::reportQueriesCannotWrite()
{
    TClientDataSet ds(db->connection());
    // OpenReportQuery runs inside a read-only transaction and must end it before returning.
    OpenReportQuery(ds, QStringLiteral("SELECT cName FROM TRptItem ORDER BY cID"));
    QCOMPARE(ds.RecordCount(), 3);
    // The connection is writable again afterwards and no transaction is left open.
    QCOMPARE(db->connection()->TransactionDepth(), 0);
    // Succeeds only if the connection is writable again after the report query.
    db->exec(QStringLiteral("UPDATE TRptItem SET cAmount = cAmount WHERE cID = 1"));
    // Only on PostgreSQL: a SQL function whose body deletes rows can be called from a plain
    // SELECT, so the statement passes the text check.
    if (db->isPostgres()) {
        // A function with a side effect passes the text check; the read-only transaction stops it.
        db->exec(QStringLiteral("CREATE FUNCTION rpt_sneak() RETURNS integer AS 'DELETE FROM TRptItem RETURNING 1' LANGUAGE sql"));
        // The DELETE inside the function fails inside the read-only transaction, raising
        // EDataError, and no transaction is left open.
        QVERIFY_THROWS_EXCEPTION(EDataError, OpenReportQuery(ds, QStringLiteral("SELECT rpt_sneak()")));
        QCOMPARE(db->connection()->TransactionDepth(), 0);
    }
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM TRptItem")).toInt(), 3);
}

void tst_uTReportManager::reportListIsLiveAndByName()
{
    // Marks every report deleted so the list starts empty. The last line of this test restores all
    // of them except "Deleted".
    db->exec(QStringLiteral("UPDATE SystemReports SET cDeleteFlag = 1"));
    auto m = manager();
    QVERIFY(m->LoadReports());
    QVERIFY(m->ReportList().empty());
    for (const QString &name : {QStringLiteral("晚餐"), QStringLiteral("早餐"), QStringLiteral("午餐")})
        addReport(QStringLiteral("List"), name, QByteArray());
    // The list is read again on each LoadReports, so the three reports added after the first load
    // now appear.
    QVERIFY(m->LoadReports());
    QStringList names;
    for (const auto &r : m->ReportList())
        names << r->ReportName();
    // Chinese names in pinyin order (wan, wu, zao).
    QCOMPARE(names, (QStringList{QStringLiteral("晚餐"), QStringLiteral("午餐"), QStringLiteral("早餐")}));
    db->exec(QStringLiteral("UPDATE SystemReports SET cDeleteFlag = 0 WHERE cKey <> 'Deleted'"));
}

void tst_uTReportManager::changesNeedTheAdministratorRole_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("refusal"); // empty: done
    // Role 4 stands for the dietitian; OR-ing rrAdmin into it gives the administrator row.
    const int dietitian = 4; // 营养师
    // Each action gets one refused row and one allowed row.
    for (const char *action : {"save", "delete", "import", "template"}) {
        QTest::addRow("dietitian: %s", action) << dietitian << action << QStringLiteral("只有管理员可以");
        QTest::addRow("administrator: %s", action) << (dietitian | int(rrAdmin)) << action << QString();
    }
}

void tst_uTReportManager::changesNeedTheAdministratorRole()
{
    QFETCH(int, role);
    QFETCH(QString, action);
    QFETCH(QString, refusal);
    // Every row adds its own "Rights" report. The end of the test marks all of them deleted, so
    // the count in state() sees only this row's report.
    const int id = addReport(QStringLiteral("Rights"), QStringLiteral("权限"), QByteArray());
    QTemporaryDir dir;
    TReport source(db->connection());
    source.SetID(id);
    source.Load();
    // Writes the file that the import action reads, named after the report name.
    source.ExportToFolder(dir.path(), true);

    auto m = manager();
    m->SetRole(role);
    // Saved and deleted rows must later carry this operator ID.
    m->SetOperatorID(41);
    QVERIFY(m->LoadReports());
    std::shared_ptr<TReport> r = m->ReportByID(id);
    QVERIFY(r);
    const auto run = [&] {
        if (action == QLatin1String("save")) {
            r->SetReportDesc(QStringLiteral("改过"));
            m->SaveReport(*r);
        } else if (action == QLatin1String("delete")) {
            m->DeleteReport(*r);
        } else if (action == QLatin1String("import")) {
            // Imports into a new, empty report that the manager makes; NewReport's result is
            // passed to ReportAt.
            m->ImportReport(*m->ReportAt(m->NewReport()), dir.filePath(QStringLiteral("权限.Rpi")));
        } else {
            TReportTemplate t;
            t.bands << Band(TBandType::Title, 10, {TextObject(0, 0, 100, 10, QStringLiteral("新"))});
            m->SaveReportTemplate(*r, t.ToXml());
        }
    };
    // The live "Rights" count, the description and the template's byte size together: every
    // allowed action must change at least one of them, and a refused one none.
    const auto state = [&] {
        return db->scalar(QStringLiteral("SELECT COUNT(*) FROM SystemReports WHERE cKey = 'Rights' AND cDeleteFlag = 0")).toString() + QLatin1Char('|')
               + db->scalar(QStringLiteral("SELECT cReportDesc FROM SystemReports WHERE cID = %1").arg(id)).toString() + QLatin1Char('|')
               + QString::number(db->scalar(QStringLiteral("SELECT cTemplate FROM SystemReports WHERE cID = %1").arg(id)).toByteArray().size());
    };
    const QString before = state();
    if (refusal.isEmpty()) {
        run();
        QVERIFY(state() != before);
        // Saved and deleted rows carry the operator who did it, not the report's first author.
        if (action == QLatin1String("save") || action == QLatin1String("delete"))
            QCOMPARE(db->scalar(QStringLiteral("SELECT cOperatorID FROM SystemReports WHERE cID = %1").arg(id)).toInt(), 41);
    } else {
        try {
            run();
            QFAIL("done without the administrator role");
        } catch (const EReportError &e) {
            QVERIFY2(e.Message().contains(refusal), qPrintable(e.Message()));
        }
        // A refused action must leave all three values as they were.
        QCOMPARE(state(), before);
    }
    db->exec(QStringLiteral("UPDATE SystemReports SET cDeleteFlag = 1 WHERE cKey = 'Rights'"));
}

void tst_uTReportManager::shownReportsOutliveAReload()
{
    const int id = addReport(QStringLiteral("Reload"), QStringLiteral("重新读取"), QByteArray());
    auto m = manager();
    m->SetRole(rrAdmin);
    QVERIFY(m->LoadReports());
    // A form holds the report while the list is read again: the object stays usable.
    std::shared_ptr<TReport> shown = m->ReportByID(id);
    QVERIFY(m->LoadReports());
    // A reload builds new report objects. The old object stays alive through the shared_ptr the
    // caller holds and can still be saved.
    QVERIFY(m->ReportByID(id) != shown);
    shown->SetReportDesc(QStringLiteral("重读之后保存"));
    m->SaveReport(*shown);
    QCOMPARE(db->scalar(QStringLiteral("SELECT cReportDesc FROM SystemReports WHERE cID = %1").arg(id)).toString(),
             QStringLiteral("重读之后保存"));

    // A failing reload keeps the list it had and says why.
    const std::vector<std::shared_ptr<TReport>> listed = m->ReportList();
    // Renaming the table makes the reload fail. The table is renamed back before the checks, so a
    // failing check cannot leave it missing for later tests.
    db->exec(QStringLiteral("ALTER TABLE SystemReports RENAME TO SystemReportsAway"));
    const bool loaded = m->LoadReports();
    db->exec(QStringLiteral("ALTER TABLE SystemReportsAway RENAME TO SystemReports"));
    QVERIFY(!loaded);
    QVERIFY(!m->LastError().isEmpty());
    // The vector compares shared_ptrs, so this asserts that the very same objects are still
    // listed, not just equal ones.
    QVERIFY(m->ReportList() == listed);
    db->exec(QStringLiteral("UPDATE SystemReports SET cDeleteFlag = 1 WHERE cKey = 'Reload'"));
}

void tst_uTReportManager::factoryGivesTheCompanyName()
{
    TvxEngine *engine = db->engine();
    engine->Settings()->Load();
    // CompanyName must come from this COMPANY setting, since the factory is given no name.
    QVERIFY(engine->Settings()->SetValue(QStringLiteral("COMPANY"), QStringLiteral("临床营养科")));
    engine->RegisterClass(TReportManager::ClassTypeCode, MakeReportManager);
    // TypeCode checks that 2501 is the code registered as TReportManager::ClassTypeCode; the
    // factory must also pass on the engine's connection.
    std::unique_ptr<TDataObjectRoot> obj = engine->CreateObject(2501);
    auto *m = dynamic_cast<TReportManager *>(obj.get());
    QVERIFY(m);
    QCOMPARE(m->TypeCode(), 2501);
    QCOMPARE(m->CompanyName(), QStringLiteral("临床营养科"));
    QCOMPARE(m->Connection(), db->connection());
}

void tst_uTReportManager::everyPrintedKeyHasADefaultTemplate()
{
    for (const QString &key : kKeys) {
        TReport r(db->connection());
        r.SetKey(key);
        // The key must find at least one report, and that report must be active.
        QVERIFY2(r.LoadByKey() >= 1, qPrintable(key));
        QVERIFY(r.Actived());
        const TReportTemplate t = TReportTemplate::FromXml(r.ReadTemplate());
        QVERIFY2(!t.bands.isEmpty(), qPrintable(key));
        // Over closed datasets every default lays out (its expressions all compile).
        TReportEngine engine;
        engine.SetTemplate(t);
        engine.SetCompanyName(QStringLiteral("医院"));
        QVERIFY2(engine.PrepareReport().PageCount() >= 1, qPrintable(key));
    }
}

void tst_uTReportManager::storedQueriesGiveTheColumnsTheirWindowsPrint_data()
{
    QTest::addColumn<QString>("key");
    for (const QString &key : kKeys)
        QTest::newRow(qPrintable(key)) << key;
}

// The designer checks a template against the columns of the stored master query, the windows
// print it with their own: would break (a template that passed the check failing every print
// from its window) if the two gave different columns.
void tst_uTReportManager::storedQueriesGiveTheColumnsTheirWindowsPrint()
{
    QFETCH(QString, key);
    TvxEngine *engine = db->engine();
    // Gets the assessment print query for record 1 and the given patient, and checks it is stored
    // under the test's key. The checks run in immediately called void lambdas because QVERIFY and
    // QCOMPARE return from the enclosing function, and this lambda returns a QString.
    const auto assessed = [&](TDataObjectRoot *menu, int patient) {
        QString reportKey, sql, message;
        const auto adapter = uTMenuAssessmentRun::AssessedMenuOf(menu);
        [&] { QVERIFY2(adapter && adapter->PrintQuery(1, patient, reportKey, sql, message), qPrintable(message)); }();
        [&] { QCOMPARE(reportKey, key); }();
        return sql;
    };
    // Each window's print query, for a record that need not exist (the columns are what counts);
    // an evaluation also with a patient, whose print has every column of the patient.
    QStringList printed;
    auto menu = engine->NewObject<TMenu>();
    auto briefness = engine->NewObject<TBriefnessMenu>();
    QString sql;
    if (key == QLatin1String("MedicalRecord")) {
        printed << engine->NewObject<TMedicalRecord>()->GetPrintSQL();
    } else if (key == QLatin1String("NutritionalAssessment")) {
        printed << engine->NewObject<TNutritionalAssessment>()->GetPrintSQL();
    } else if (key == QLatin1String("Knowledge")) {
        printed << engine->NewObject<TKnowledge>()->LoadSQL();
    } else if (key == QLatin1String("PatientKnowledge")) {
        printed << engine->NewObject<TPatientKnowledge>()->LoadSQL();
    } else if (key == QLatin1String("Recipe")) {
        printed << engine->NewObject<TRecipe>()->GetPrintSQL(3);
    } else if (key == QLatin1String("Menu")) {
        menu->GetPrintSQL(sql);
        printed << sql;
    } else if (key == QLatin1String("BriefnessMenu")) {
        briefness->GetPrintSQL(sql);
        printed << sql;
    } else if (key == QLatin1String("OrganizationMenu")) {
        briefness->GetOrganizationPrintSQL(30, sql);
        printed << sql;
    } else if (key == QLatin1String("BriefnessMenuLabel")) {
        engine->NewObject<TMenuAssessment>()->GetPrintSQL(sql);
        printed << sql;
    } else if (key == QLatin1String("MenuNA")) {
        // Patient -1 means no patient and comes first; patient 1 adds that patient's columns.
        printed << assessed(menu.get(), -1) << assessed(menu.get(), 1);
    } else if (key == QLatin1String("BriefnessMenuNA")) {
        // Edit type 0 selects the one-day menu and 2 the group menu; each changes which assessment
        // query the adapter gives.
        briefness->SetEdit_type(0);
        printed << assessed(briefness.get(), -1) << assessed(briefness.get(), 1);
    } else if (key == QLatin1String("OrganizationMenuNA")) {
        briefness->SetEdit_type(2);
        printed << assessed(briefness.get(), -1);
    } else if (key == QLatin1String("24hDietaryRecall")) {
        engine->NewObject<T24hDietaryRecall>()->GetPrintSQL(sql);
        printed << sql;
    }
    QVERIFY2(!printed.isEmpty() && !printed.first().isEmpty(), "no print query for the key");
    // Names are lower-cased, deduplicated and sorted, so the case the engine returns and the
    // column order do not matter.
    const auto columns = [this](const TReportQuery &query) {
        TClientDataSet ds(db->connection());
        OpenReportQuery(ds, query);
        QStringList names;
        for (const QString &n : ds.FieldNames())
            names << n.toLower();
        names.removeDuplicates();
        names.sort();
        return names;
    };
    TReport report(db->connection());
    report.SetKey(key);
    QCOMPARE(report.LoadByKey(), 1);
    const QString stored = TReportSqlTexts::Parse(report.SqlStatement()).master;
    // An empty fragment composes the stored query with no condition.
    const QStringList storedColumns = columns(ComposeReportQuery(stored, TSqlFragment()));
    // The first print query is the one without a patient: exactly its columns; one with a
    // patient has more.
    QCOMPARE(storedColumns, columns(TReportQuery(printed.first())));
    for (const QString &more : printed.mid(1)) {
        const QStringList withPatient = columns(TReportQuery(more));
        for (const QString &c : storedColumns)
            QVERIFY2(withPatient.contains(c), qPrintable(c));
    }
    // Every stored condition runs on both engines, each with a value.
    const QList<TReportConditionDef> conditions = ParseReportConditions(report.Condition());
    QList<TSqlFragment> fragments;
    int n = 0;
    for (const TReportConditionDef &c : conditions) {
        TConditionValue value;
        value.type = ConditionValueTypeOfKind(c.kind);
        // Date conditions get 2024-01-01 and every other kind the text "张", so each condition
        // really adds SQL.
        value.value = value.type == TConditionValueType::Date ? QVariant(QDate(2024, 1, 1)) : QVariant(QStringLiteral("张"));
        // Each condition gets its own parameter name, c1, c2 and so on, so the joined fragments
        // don't collide.
        fragments << ConditionStatement(c, 1, value, QStringLiteral("c%1").arg(++n));
    }
    // Adding every condition must leave the columns unchanged.
    QCOMPARE(columns(ComposeReportQuery(stored, JoinConditionFragments(fragments))), storedColumns);
}

void tst_uTReportManager::patientAndPeriodConditionsFindTheirRows_data()
{
    QTest::addColumn<QString>("patient");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("titles");
    // With no condition, all three come newest first: 随访 (03-08), 复诊 (03-05), 初诊 (03-01).
    QTest::newRow("no condition") << QString() << QDate() << QDate() << QStringList{"随访", "复诊", "初诊"};
    QTest::newRow("by name") << "张" << QDate() << QDate() << QStringList{"复诊", "初诊"};
    QTest::newRow("by case number") << "Z0002" << QDate() << QDate() << QStringList{"随访"};
    // The end date 03-05 must include 复诊 at 23:30 that day, so the bound has to cover the whole
    // day.
    QTest::newRow("the period's last day counts whole") << QString() << QDate(2024, 3, 1) << QDate(2024, 3, 5)
                                                        << QStringList{"复诊", "初诊"};
    // The start date 03-05 includes 复诊 although it is later that day, and excludes 初诊 on 03-01.
    QTest::newRow("the first day counts whole") << QString() << QDate(2024, 3, 5) << QDate() << QStringList{"随访", "复诊"};
    // Both of 张三's records fall before 03-06, so name and period together find none.
    QTest::newRow("name and period") << "张" << QDate(2024, 3, 6) << QDate(2024, 4, 1) << QStringList{};
}

// The shipped visit report as the report centre runs it: would break if a condition found other
// rows on one engine than on the other (a date compared with a date-time, a day's end cut off).
void tst_uTReportManager::patientAndPeriodConditionsFindTheirRows()
{
    QFETCH(QString, patient);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, titles);
    // Seeds only once, since every data row shares the database.
    if (db->scalar(QStringLiteral("SELECT COUNT(*) FROM TPatientInfo WHERE cCaseNo = 'Z0001'")).toInt() == 0) {
        db->exec(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName, cCaseNo) VALUES ('P1', '张三', 'Z0001')"));
        db->exec(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName, cCaseNo) VALUES ('P2', '李四', 'Z0002')"));
        const int zhang = db->scalar(QStringLiteral("SELECT cID FROM TPatientInfo WHERE cCaseNo = 'Z0001'")).toInt();
        const int li = db->scalar(QStringLiteral("SELECT cID FROM TPatientInfo WHERE cCaseNo = 'Z0002'")).toInt();
        for (const auto &[who, title, when] : {std::tuple{zhang, "初诊", "2024-03-01 08:00:00"}, std::tuple{zhang, "复诊", "2024-03-05 23:30:00"},
                                               std::tuple{li, "随访", "2024-03-08 09:00:00"}})
            db->exec(QStringLiteral("INSERT INTO TMedicalRecord (cPatientID, cTitle, cContent, cCreatDatetime) VALUES (%1, '%2', '', '%3')")
                         .arg(who)
                         .arg(QString::fromUtf8(title), QString::fromUtf8(when)));
    }
    TReport report(db->connection());
    report.SetKey(QStringLiteral("MedicalRecord"));
    QCOMPARE(report.LoadByKey(), 1);
    const QList<TReportConditionDef> conditions = ParseReportConditions(report.Condition());
    QCOMPARE(conditions.size(), 3);
    QList<TSqlFragment> fragments;
    // Patient, start date and end date in the order of the stored conditions; an empty or invalid
    // input becomes null, which the "no condition" row shows adds no filter.
    const QVariant values[3] = {patient.isEmpty() ? QVariant() : QVariant(patient), from.isValid() ? QVariant(from) : QVariant(),
                                to.isValid() ? QVariant(to) : QVariant()};
    for (int i = 0; i < 3; ++i) {
        TConditionValue value{ConditionValueTypeOfKind(conditions[i].kind), values[i]};
        fragments << ConditionStatement(conditions[i], 1, value, QStringLiteral("c%1").arg(i));
    }
    TClientDataSet ds(db->connection());
    OpenReportQuery(ds, ComposeReportQuery(TReportSqlTexts::Parse(report.SqlStatement()).master, JoinConditionFragments(fragments)));
    QStringList shown;
    for (ds.First(); !ds.Eof(); ds.Next())
        shown << ds.FieldByName(QStringLiteral("cTitle")).AsString();
    QCOMPARE(shown, titles);
}

void tst_uTReportManager::mealsListInTheDaysOrder_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("one-day menu") << "BriefnessMenu";
    QTest::newRow("24-hour recall") << "24hDietaryRecall";
}

// Would break if a shipped report sorted its meals by code point (晚餐, 早餐, 午餐) and not in the
// day's order the program's editors show.
void tst_uTReportManager::mealsListInTheDaysOrder()
{
    QFETCH(QString, key);
    // Meals are inserted 晚餐, 早餐, 午餐, both out of the day's order and in code-point order, so
    // neither insertion order nor a plain sort can pass.
    if (db->scalar(QStringLiteral("SELECT COUNT(*) FROM TBriefnessMenu WHERE cBMCode = 'MEALS'")).toInt() == 0) {
        db->exec(QStringLiteral("INSERT INTO TBriefnessMenu (cBMCode, cSpmc, cEdit_type) VALUES ('MEALS', '三餐', 0)"));
        db->exec(QStringLiteral("INSERT INTO T24hDietaryRecall (cDate) VALUES ('2024-03-01')"));
        const QString menu = db->scalar(QStringLiteral("SELECT cBM_ID FROM TBriefnessMenu WHERE cBMCode = 'MEALS'")).toString();
        const QString recall = db->scalar(QStringLiteral("SELECT MAX(cDR_ID) FROM T24hDietaryRecall")).toString();
        for (const char *meal : {"晚餐", "早餐", "午餐"}) {
            db->exec(QStringLiteral("INSERT INTO TBriefnessMenuItems (cMenuID, cCb, cCpmc) VALUES (%1, '%2', '汤')").arg(menu, QString::fromUtf8(meal)));
            db->exec(QStringLiteral("INSERT INTO T24hDietaryRecallItems (cDR_ID, cCb, cCpmc) VALUES (%1, '%2', '汤')").arg(recall, QString::fromUtf8(meal)));
        }
    }
    TReport report(db->connection());
    report.SetKey(key);
    QCOMPARE(report.LoadByKey(), 1);
    TClientDataSet ds(db->connection());
    OpenReportQuery(ds, ComposeReportQuery(TReportSqlTexts::Parse(report.SqlStatement()).master, {}));
    QStringList meals;
    for (ds.First(); !ds.Eof(); ds.Next())
        meals << ds.FieldByName(QStringLiteral("cCb")).AsString();
    QCOMPARE(meals, (QStringList{QStringLiteral("早餐"), QStringLiteral("午餐"), QStringLiteral("晚餐")}));
}

void tst_uTReportManager::groupMenusPrintTheirHeadCount_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("expected");
    // The head count is 100: 150.25 × 100 = 15025 and 3.3333 × 100 = 333.33; the assessment prints
    // the weights but not the count.
    QTest::newRow("group menu") << "OrganizationMenu" << QStringList{"100 人", "15025", "333.33"};
    QTest::newRow("group menu assessment") << "OrganizationMenuNA" << QStringList{"15025", "333.33"};
}

// The report centre's group menu prints as the group menu editor's print does: would break if
// it printed one person ("1 人") and the per-person raw weights, as its shipped query once did,
// instead of the head count the member list keeps and the weights times it.
void tst_uTReportManager::groupMenusPrintTheirHeadCount()
{
    QFETCH(QString, key);
    QFETCH(QStringList, expected);
    if (db->scalar(QStringLiteral("SELECT COUNT(*) FROM TBriefnessMenu WHERE cBMCode = 'GROUP'")).toInt() == 0) {
        db->exec(QStringLiteral("INSERT INTO TBriefnessMenu (cBMCode, cSpmc, cEdit_type) VALUES ('GROUP', '职工食堂', 2)"));
        const QString menu = db->scalar(QStringLiteral("SELECT cBM_ID FROM TBriefnessMenu WHERE cBMCode = 'GROUP'")).toString();
        db->exec(QStringLiteral("INSERT INTO TBriefnessMenuItems (cMenuID, cCb, cCpmc, cFoodName, cYljgqz) VALUES (%1, '早餐', '粥', '稻米', 150.25)").arg(menu));
        db->exec(QStringLiteral("INSERT INTO TBriefnessMenuItems (cMenuID, cCb, cCpmc, cFoodName, cYljgqz) VALUES (%1, '午餐', '汤', '紫菜', 3.3333)").arg(menu));
        db->exec(QStringLiteral("INSERT INTO TDRIs (cType) VALUES (4)"));
        const QString dris = db->scalar(QStringLiteral("SELECT MAX(cID) FROM TDRIs")).toString();
        db->exec(QStringLiteral("INSERT INTO TMenuAssessment (cMenuType, cMenuID, cDRIsID) VALUES (2, %1, %2)").arg(menu, dris));
    }
    // The head count comes from the ORGANIZATION_MEMBER setting.
    QVERIFY(db->engine()->Settings()->SetValue(QStringLiteral("ORGANIZATION_MEMBER"), QStringLiteral("100")));
    TReport report(db->connection());
    report.SetKey(key);
    QCOMPARE(report.LoadByKey(), 1);
    auto m = manager();
    m->PrintByKey(key, ComposeReportQuery(TReportSqlTexts::Parse(report.SqlStatement()).master, {}));
    QCOMPARE(output->previews.size(), size_t(1));
    QStringList texts;
    for (int page = 0; page < output->previews.front().PageCount(); ++page)
        texts << PageTexts(output->previews.front(), page);
    for (const QString &text : expected)
        QVERIFY2(texts.contains(text), qPrintable(text + QStringLiteral(" not in ") + texts.join(QLatin1Char('|'))));
    // Neither the one-person count nor the per-person weight 150.25 may be printed.
    QVERIFY2(!texts.contains(QStringLiteral("1 人")) && !texts.contains(QStringLiteral("150.25")), qPrintable(texts.join(QLatin1Char('|'))));
}

// The report centre's standard recipe list shows a line's raw weight as stored, in kilograms:
// would break if its title said grams over 0.15 for 150 g of egg.
void tst_uTReportManager::recipeGridTitlesItsWeightInKilograms()
{
    // Not guarded by a COUNT check; it runs once per run, so one KG01 row exists.
    db->exec(QStringLiteral("INSERT INTO TRecipe (cRCode, cSpmc, cJgfs) VALUES ('KG01', '番茄炒蛋', 1)"));
    const QString recipe = db->scalar(QStringLiteral("SELECT cRID FROM TRecipe WHERE cRCode = 'KG01'")).toString();
    // 0.15 is the egg's raw weight in kilograms, as the line stores it.
    db->exec(QStringLiteral("INSERT INTO TRecipeItems (cRecipeID, cYldm, cYlmc, cYlzl) VALUES (%1, '0001', '鸡蛋', 0.15)").arg(recipe));
    TReport report(db->connection());
    report.SetKey(QStringLiteral("Recipe"));
    QCOMPARE(report.LoadByKey(), 1);
    TClientDataSet ds(db->connection());
    OpenReportQuery(ds, ComposeReportQuery(TReportSqlTexts::Parse(report.SqlStatement()).master, {}));
    TReportGridModel grid;
    grid.SetColumns(ParseReportGridTitle(report.GridTitle()));
    grid.SetDataSet(&ds);
    int weight = -1;
    // The weight column is found by field name, whatever its case; if two columns matched, the
    // last would be taken.
    for (int c = 0; c < grid.columnCount(); ++c)
        if (grid.ColumnAt(c).field.compare(QLatin1String("cYlzl"), Qt::CaseInsensitive) == 0)
            weight = c;
    QVERIFY(weight >= 0);
    int row = -1;
    QStringList shown;
    // Every cell is collected for the failure message; the row is the one with a cell showing
    // KG01.
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.columnCount(); ++c) {
            shown << grid.data(grid.index(r, c)).toString();
            if (shown.last() == QLatin1String("KG01"))
                row = r;
        }
    QVERIFY2(row >= 0, qPrintable(shown.join(QLatin1Char('|'))));
    QCOMPARE(grid.headerData(weight, Qt::Horizontal).toString(), QStringLiteral("原料重量(kg)"));
    QCOMPARE(grid.data(grid.index(row, weight)).toString(), QStringLiteral("0.15"));
}

// The assessment sheet as a database from before holds it, upgraded: would break if a result
// printed rounded onto or across a bound of the range printed beside it (RBP 0.025 as "0.03"
// beside 低于正常 and 正常[0.03, 0.06)), or with more decimals than it needs.
void tst_uTReportManager::assessmentResultsStayOnTheirSideOfTheBounds()
{
    QFile step(QStringLiteral(":/schema/0921_assessment_result_decimals.sql"));
    QVERIFY(step.open(QIODevice::ReadOnly));
    // The statement holds the new template, then the one it replaces.
    static const QRegularExpression literal(QStringLiteral("CAST\\('((?:[^']|'')*)' AS \\{BLOB\\}\\)"));
    auto it = literal.globalMatch(QString::fromUtf8(step.readAll()));
    QVERIFY(it.hasNext());
    it.next();
    QVERIFY(it.hasNext());
    // The second literal is the template the step replaces; undoubling its quotes gives the bytes
    // as first shipped.
    const QByteArray firstShipped = it.next().captured(1).replace(QStringLiteral("''"), QStringLiteral("'")).toUtf8();
    {
        TReport r(db->connection());
        r.SetKey(QStringLiteral("NutritionalAssessment"));
        QVERIFY(r.LoadByKey() >= 1);
        r.SaveTemplate(firstShipped);
    }
    // Removing the step's record makes Migrate run step 921 again over the first-shipped template.
    db->exec(QStringLiteral("DELETE FROM SystemSchemaSteps WHERE cStep = 921"));
    TSchema::Migrate(db->connection());

    // result, reference range, printed
    const QList<std::tuple<const char *, const char *, const char *>> rows = {
        {"0.025", "正常[0.03, 0.06)", "0.025"},  {"0.0299", "正常[0.03, 0.06)", "0.0299"}, {"0.06", "正常[0.03, 0.06)", "0.06"},
        {"22.8571", "正常[18.5, 24)", "22.86"}, {"23.996", "正常[18.5, 24)", "23.996"},  {"-5.004", "正常[-5, 5)", "-5.004"},
        {"35", "", "35"}};
    QStringList selects;
    for (const auto &[result, range, printed] : rows)
        selects << QStringLiteral("SELECT '%1' AS cItem, CAST(%2 AS %3) AS cResult, '' AS cUnit, '' AS cPjjg, '%4' AS cCkz, "
                                  "'' AS cNACode, '' AS cName, '' AS cGender, '' AS cAge, '' AS cDept, '' AS cBed_No, '' AS cCase_No, "
                                  "'' AS cCreatDatetime, '' AS cYy_doc, '' AS cYypjjg, '' AS cOperatorDatetime")
                       .arg(QString::fromUtf8(printed), QString::fromUtf8(result), db->connection()->Dialect().FloatType(),
                            QString::fromUtf8(range));
    auto m = manager();
    m->PrintByKey(QStringLiteral("NutritionalAssessment"), selects.join(QStringLiteral(" UNION ALL ")));
    QCOMPARE(output->previews.size(), size_t(1));
    const QStringList texts = PageTexts(output->previews.front(), 0);
    for (const auto &[result, range, printed] : rows) {
        // The item's name is the expected text, printed in the cell before the result.
        const qsizetype at = texts.indexOf(QString::fromUtf8(printed));
        QVERIFY2(at >= 0 && at + 1 < texts.size() && texts[at + 1] == QString::fromUtf8(printed),
                 qPrintable(QString::fromUtf8(result) + QStringLiteral(": ") + texts.join(QLatin1Char('|'))));
    }
}

void tst_uTReportManager::medicalRecordDefaultPrintsAPatient()
{
    // The columns the visit record editor's query hands over, from a fixture table.
    const TSqlDialect &d = db->connection()->Dialect();
    // Only the columns the visit record editor hands over, with types expanded for the running
    // engine.
    db->exec(d.ExpandTypes(QStringLiteral("CREATE TABLE TRptVisit (cID {KEY}, cName VARCHAR(40), cGender VARCHAR(4), cBirth {DATE}, "
                                          "cPatientCode VARCHAR(20), cCaseNo VARCHAR(20), cHeight {FLOAT}, cWeight {FLOAT}, cTel VARCHAR(20), "
                                          "cAdd VARCHAR(100), cTitle VARCHAR(100), cContent TEXT, cCreatDatetime {DATETIME}, cCreator VARCHAR(40))")));
    TClientDataSet ins(db->connection());
    ins.SetCommandText(QStringLiteral("INSERT INTO TRptVisit (cName, cGender, cBirth, cPatientCode, cCaseNo, cHeight, cWeight, cTel, cAdd, cTitle, "
                                      "cContent, cCreatDatetime, cCreator) VALUES (:n, :g, :b, :p, :c, :h, :w, :t, :a, :ti, :co, :cd, :cr)"));
    ins.SetParam(QStringLiteral("n"), QStringLiteral("张三丰"));
    ins.SetParam(QStringLiteral("g"), QStringLiteral("男"));
    ins.SetParam(QStringLiteral("b"), QDate(1950, 8, 20));
    ins.SetParam(QStringLiteral("p"), QStringLiteral("0000000012"));
    ins.SetParam(QStringLiteral("c"), QStringLiteral("ZY2024-0356"));
    ins.SetParam(QStringLiteral("h"), 172.5);
    ins.SetParam(QStringLiteral("w"), 58.0);
    ins.SetParam(QStringLiteral("t"), QStringLiteral("13800000000"));
    ins.SetParam(QStringLiteral("a"), QStringLiteral("北京市海淀区学院路 38 号"));
    ins.SetParam(QStringLiteral("ti"), QStringLiteral("20240614-001 营养门诊复诊"));
    ins.SetParam(QStringLiteral("co"), QStringLiteral("主诉：近一月食欲下降，体重减轻约 3 kg。\n建议：少量多餐，每日增加优质蛋白（鸡蛋、牛奶、鱼肉）摄入。"));
    ins.SetParam(QStringLiteral("cd"), QDateTime(QDate(2024, 6, 14), QTime(9, 30)));
    ins.SetParam(QStringLiteral("cr"), QStringLiteral("李营养师"));
    ins.Execute();

    auto m = manager();
    m->PrintByKey(QStringLiteral("MedicalRecord"), QStringLiteral("SELECT * FROM TRptVisit"));
    QCOMPARE(output->previews.size(), size_t(1));
    const TPreparedReport &r = output->previews.front();
    QCOMPARE(r.PageCount(), 1);
    const QStringList texts = PageTexts(r, 0);
    // 73 is the age on the visit date 2024-06-14, two months before the birthday; the weight 58.0
    // is expected as "58 kg".
    for (const QString &expected : {QStringLiteral("市第一人民医院"), QStringLiteral("就诊记录"), QStringLiteral("张三丰"), QStringLiteral("73 岁"),
                                    QStringLiteral("2024-06-14"), QStringLiteral("172.5 cm"), QStringLiteral("58 kg"),
                                    QStringLiteral("20240614-001 营养门诊复诊"), QStringLiteral("第 1 页 / 共 1 页")})
        QVERIFY2(texts.contains(expected), qPrintable(expected + QStringLiteral(" missing from ") + texts.join(QLatin1Char('|'))));
    // These texts sit inside longer printed texts, so FindText is used instead of an exact match.
    QVERIFY(FindText(r, 0, QStringLiteral("营养师：李营养师")));
    QVERIFY(FindText(r, 0, QStringLiteral("主诉：近一月")));
}

void tst_uTReportManager::knowledgeDefaultsPrintBodyAndPicture_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("article") << QStringLiteral("Knowledge");
    QTest::newRow("hand-out") << QStringLiteral("PatientKnowledge");
}

// Breaks when a default template prints no article body, when the body's picture is lost on the
// way to the page, or when a picture wider than the page runs off its right margin.
void tst_uTReportManager::knowledgeDefaultsPrintBodyAndPicture()
{
    QFETCH(QString, key);
    const TSqlDialect &d = db->connection()->Dialect();
    // Dropping the table gives each data row an empty table with one article.
    db->exec(QStringLiteral("DROP TABLE IF EXISTS TRptKnowledge"));
    db->exec(d.ExpandTypes(QStringLiteral("CREATE TABLE TRptKnowledge (cID {KEY}, cName VARCHAR(40), cGender VARCHAR(4), "
                                          "cCaseNo VARCHAR(20), cTitle VARCHAR(100), cContent TEXT, cCreatDatetime {DATETIME}, "
                                          "cCreator VARCHAR(40))")));
    // A picture 1600 px wide and filled with one green, so it can be found again in the rendered
    // page.
    QImage picture(1600, 800, QImage::Format_RGB32);
    picture.fill(QColor(0, 170, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const QString body = QStringLiteral("<p><b>控制总热量</b></p><ul><li>定时定量</li><li>少食多餐</li></ul>"
                                        "<p><img src=\"data:image/png;base64,%1\" /></p>")
                             .arg(QString::fromLatin1(png.toBase64()));
    TClientDataSet ins(db->connection());
    ins.SetCommandText(QStringLiteral("INSERT INTO TRptKnowledge (cName, cGender, cCaseNo, cTitle, cContent, cCreatDatetime, cCreator) "
                                      "VALUES ('张三', '男', 'ZY001', '糖尿病饮食原则', :body, :at, '王营养师')"));
    ins.SetParam(QStringLiteral("body"), body);
    ins.SetParam(QStringLiteral("at"), QDateTime(QDate(2024, 6, 14), QTime(9, 30)));
    ins.Execute();

    manager()->PrintByKey(key, QStringLiteral("SELECT * FROM TRptKnowledge"));
    QCOMPARE(output->previews.size(), size_t(1));
    const TPreparedReport &r = output->previews.front();
    const QStringList texts = PageTexts(r, 0);
    QVERIFY(texts.contains(QStringLiteral("糖尿病饮食原则")));
    // The HTML body, picture included, must reach the page unchanged as one text.
    QVERIFY(texts.contains(body));
    if (key == QLatin1String("PatientKnowledge"))
        QVERIFY(texts.contains(QStringLiteral("张三")));

    constexpr double pxPerMm = 4;
    // Renders page 0 at 4 pixels per millimetre of the page size.
    QImage page(qRound(r.pages[0].width * pxPerMm), qRound(r.pages[0].height * pxPerMm), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        PaintReportPage(painter, r, 0, QPointF(0, 0), pxPerMm);
    }
    int green = 0;
    int right = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb c = page.pixel(x, y);
            // Counts pixels close to the fill colour, leaving room for blending at the picture's
            // edges.
            if (qGreen(c) > 140 && qRed(c) < 60 && qBlue(c) < 60) {
                ++green;
                right = std::max(right, x);
            }
        }
    // At least 100 × 40 × 16 = 64000 green pixels, the area of a 100 mm by 40 mm picture at this
    // scale.
    QVERIFY2(green > 100 * 40 * pxPerMm * pxPerMm, qPrintable(QString::number(green)));
    // The rightmost green pixel may reach (15 + 180) × 4 = 780 px plus 2 px of slack: the picture
    // is scaled to fit instead of running past that edge.
    QVERIFY2(right <= (15 + 180) * pxPerMm + 2, qPrintable(QString::number(right)));
}

// Breaks when the step that gives the article templates their body misses a database that holds
// them as first shipped, or overwrites a template someone changed.
void tst_uTReportManager::knowledgeBodiesReplaceOnlyUnchangedTemplates()
{
    QFile step(QStringLiteral(":/schema/0730_knowledge_report_bodies.sql"));
    QVERIFY(step.open(QIODevice::ReadOnly));
    // Each statement holds the new template, then the one it replaces.
    static const QRegularExpression literal(QStringLiteral("CAST\\('((?:[^']|'')*)' AS \\{BLOB\\}\\)"));
    QHash<QString, QByteArray> shipped;
    for (const QString &line : QString::fromUtf8(step.readAll()).split(QLatin1Char('\n'))) {
        // The key is the text between "cKey = '" and the next quote; lines with no key or no
        // literal are skipped.
        const QString key = line.section(QStringLiteral("cKey = '"), 1).section(QLatin1Char('\''), 0, 0);
        auto it = literal.globalMatch(line);
        if (key.isEmpty() || !it.hasNext())
            continue;
        it.next();
        // The second literal on a line is the template the step replaces, as first shipped.
        shipped.insert(key, it.next().captured(1).replace(QStringLiteral("''"), QStringLiteral("'")).toUtf8());
    }
    QCOMPARE(shipped.size(), 2);

    auto store = [this](const QString &key, const QByteArray &bytes) {
        TReport r(db->connection());
        r.SetKey(key);
        QVERIFY(r.LoadByKey() >= 1);
        r.SaveTemplate(bytes);
    };
    auto stored = [this](const QString &key) {
        TReport r(db->connection());
        r.SetKey(key);
        r.LoadByKey();
        return r.ReadTemplate();
    };
    QByteArray changed = shipped.value(QStringLiteral("PatientKnowledge"));
    // After this change the hand-out no longer matches what was first shipped, so the step must
    // leave it alone.
    changed.replace("营养师：", "责任营养师：");
    store(QStringLiteral("Knowledge"), shipped.value(QStringLiteral("Knowledge")));
    store(QStringLiteral("PatientKnowledge"), changed);
    // Removing the step's record makes Migrate run step 730 again.
    db->exec(QStringLiteral("DELETE FROM SystemSchemaSteps WHERE cStep = 730"));
    TSchema::Migrate(db->connection());

    const TReportTemplate upgraded = TReportTemplate::FromXml(stored(QStringLiteral("Knowledge")));
    bool body = false;
    for (const TReportBand &b : upgraded.bands)
        for (const TReportObject &o : b.objects)
            body = body || (o.kind == TObjectKind::RichText && o.text == QLatin1String("[cContent]"));
    QVERIFY(body);
    // The changed template must come back byte for byte.
    QCOMPARE(stored(QStringLiteral("PatientKnowledge")), changed);
}

QTEST_MAIN(tst_uTReportManager)
#include "tst_uTReportManager.moc"
