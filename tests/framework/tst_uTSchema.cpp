// Schema steps: a database an older program left (the first steps only, or the one-row version
// table with steps that were added later skipped) comes up to exactly the schema and seed rows a
// new database gets; a database the program cannot upgrade is refused and left as it was, on
// SQLite and on PostgreSQL.
#include "TestSupport.h"
#include "uTAminoElement.h"
#include "uTBaseAuthorizeGroup.h"
#include "uTBaseCorporation.h"
#include "uTBaseDepartment.h"
#include "uTBaseEmployee.h"
#include "uTBaseDepot.h"
#include "uTBaseInfoTree.h"
#include "uTBaseItem.h"
#include "uTBaseSubjectCategary.h"
#include "uTBaseTradeItems.h"
#include "uTBaseLinkMan.h"
#include "uTBaseLinkRecords.h"
#include "uTBaseSystemDictionary.h"
#include "uTDRIs.h"
#include "uTExamineItem.h"
#include "uTFatElement.h"
#include "uTMedicalRecord.h"
#include "uTNutritionalAssessment.h"
#include "uTPatientInfo.h"
#include "uTRecipe.h"
#include "uTUser.h"
#include "uTvxSystemSettings.h"
#include "uTSchema.h"
#include "uTdb_24hDietaryRecall.h"
#include "uTdb_24hDietaryRecallItem.h"
#include "uTdb_BriefnessMenu.h"
#include "uTdb_BriefnessMenuItem.h"
#include "uTdb_File.h"
#include "uTdb_FoodElement.h"
#include "uTdb_Knowledge.h"
#include "uTdb_Menu_Hierarchy.h"
#include "uTdb_NutritionalAssessment_Item.h"
#include "uTdb_OrganzitionMember.h"
#include "uTdb_PatientKnowledge.h"
#include "uTdb_TagList.h"
#include "uTdb_Term.h"
#include "uTdb_Term_relationship.h"
#include "uTdb_Term_taxonomy.h"
#include "uTdb_vTerm_relationship.h"
#include "uTqrInifile.h"

#include <QTest>

namespace {

// Runs a query and returns one string per result row, with its fields joined by '|' in column
// order, so a row with fields "T" and "a" becomes "T|a". A query with no rows gives an empty list.
QStringList column(TClientConnection *c, const QString &sql)
{
    TClientDataSet ds(c);
    ds.SetCommandText(sql);
    ds.Open();
    QStringList out;
    for (; !ds.Eof(); ds.Next()) {
        QStringList fields;
        for (int i = 0; i < ds.FieldCount(); ++i)
            fields << ds.Field(i).AsString();
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

//! What a database is made of: its tables and views with their columns, its indexes, and the
//! number of rows of each table (so a seed step run twice or not at all shows).
QStringList schemaOf(TClientConnection *c)
{
    // Every query below orders its rows, so two databases with the same schema give equal lists,
    // element by element, whatever order the engine stores things in.
    QStringList out;
    QStringList tables;
    // On PostgreSQL the columns, indexes and view definitions come from the catalog views, limited
    // to current_schema() so that other schemas on the same server do not show. On SQLite the
    // stored CREATE text in sqlite_master covers tables, views and indexes in one query.
    if (c->Dialect().isPostgres()) {
        out << column(c, QStringLiteral("SELECT table_name, column_name, data_type, is_nullable, column_default "
                                        "FROM information_schema.columns WHERE table_schema = current_schema() "
                                        "ORDER BY table_name, ordinal_position"));
        out << column(c, QStringLiteral("SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = current_schema() ORDER BY indexname"));
        out << column(c, QStringLiteral("SELECT table_name, view_definition FROM information_schema.views "
                                        "WHERE table_schema = current_schema() ORDER BY table_name"));
        tables = column(c, QStringLiteral("SELECT table_name FROM information_schema.tables "
                                          "WHERE table_schema = current_schema() AND table_type = 'BASE TABLE' ORDER BY table_name"));
    } else {
        // Names beginning with "sqlite" are SQLite's own tables and indexes, so they are left out
        // on both queries.
        out << column(c, QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite%' ORDER BY type, name"));
        tables = column(c, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name"));
    }
    // One line per table follows the structure lines, such as "BaseInfoTree rows 12", so a seed
    // that is missing or inserted twice changes the list even when the structure matches; value(0)
    // gives an empty string if the count returns no row.
    for (const QString &t : tables)
        out << t + QStringLiteral(" rows ") + column(c, QStringLiteral("SELECT count(*) FROM ") + t).value(0);
    return out;
}

// Runs a statement that returns no rows (DROP, CREATE, INSERT, DELETE, UPDATE); nothing is read
// back from it.
void exec(TClientConnection *c, const QString &sql)
{
    TClientDataSet ds(c);
    ds.SetCommandText(sql);
    ds.Execute();
}

//! Turns a database into one made before the steps were recorded one by one: the tables named
//! are dropped (their steps had not run) and the one-row version table holds the version.
void toVersionTable(TClientConnection *c, int version, const QStringList &droppedTables)
{
    // The named tables go first, then SystemSchemaSteps, so that only the one-row version table
    // tells which steps ran; with an empty list every table stays.
    for (const QString &t : droppedTables)
        exec(c, QStringLiteral("DROP TABLE ") + t);
    exec(c, QStringLiteral("DROP TABLE SystemSchemaSteps"));
    exec(c, QStringLiteral("CREATE TABLE SystemSchemaVersion (cVersion INTEGER NOT NULL)"));
    // With version 701 the table holds the single row cVersion = 701.
    exec(c, QStringLiteral("INSERT INTO SystemSchemaVersion (cVersion) VALUES (%1)").arg(version));
}

// The program's own table definitions, each checked against an upgraded database with
// DifferencesFrom; the function-local static builds the list on the first call and every data row
// reuses it.
const QList<const TTdbTableDef *> &tableDescriptions()
{
    static const QList<const TTdbTableDef *> defs = {
        &uTdb_TagList::Table(), &uTdb_Term::Table(), &uTdb_Term_taxonomy::Table(), &uTdb_Term_relationship::Table(),
        &uTdb_vTerm_relationship::Table(), &uTdb_NutritionalAssessment_Item::Table(), &uTdb_Knowledge::Table(),
        &uTdb_File::Table(), &uTdb_PatientKnowledge::Table(), &uTdb_FoodElement::Table(), &uTRecipe::RecipeTable(),
        &uTRecipe::ItemTable(), &uTdb_BriefnessMenu::Table(), &uTdb_BriefnessMenuItem::Table(),
        &uTdb_Menu_Hierarchy::Table(), &uTdb_24hDietaryRecall::Table(), &uTdb_24hDietaryRecallItem::Table(),
        &uTdb_OrganzitionMember::Table(), &uTvxSystemSettings::Table(), &uTBaseLinkMan::Table(),
        &uTBaseSystemDictionary::Table(), &uTBaseInfoTree::Table(), &uTPatientInfo::Table(), &uTMedicalRecord::Table(),
        &ExamineItem::ItemTable(), &ExamineItem::DetailTable(), &uTNutritionalAssessment::Table(),
        &uTAminoElement::Table(), &uTFatElement::Table(), &uTDRIs::Table(), &uTUser::Table(),
        &uTBaseAuthorizeGroup::Table(), &uTBaseOperator_Group::Table(), &uTSystemOPPrivilege::OperatorTable(),
        &uTSystemOPPrivilege::GroupTable(), &uTBaseDepartment::Table(), &uTBaseEmployee::DepartmentLinkTable(),
        &uTBaseEmployee::WorkTable(), &uTBaseLinkRecords::WorkTable(), &uTBaseLinkRecords::EducationTable(),
        &uTBaseLinkRecords::FamilyTable(), &uTBaseLinkRecords::RelationTable(), &uTBaseCorporation::Table(),
        &uTBaseCorporation::FinanceTable(), &uTBaseCorporation::TaxTable(), &uTBaseCorporation::LinkmanTable(),
        &uTBaseItem::Table(), &uTBaseItem::LifeTable(), &uTBaseItem::PartTable(), &uTBaseItem::AssemblyTable(),
        &uTBaseDepot::Table(), &uTBaseDepot::KeeperTable(), &uTBaseDepot::PartTable(),
        &uTBaseTradeItems::PurchaseTable(), &uTBaseTradeItems::MarketingTable(), &uTBaseTradeItems::StockTable(),
        &uTBaseSubjectCategary::Table()};
    return defs;
}

} // namespace

// Registers Prepare with the meta-type system so a data row can carry a callback as a column and
// QFETCH can read it back.
Q_DECLARE_METATYPE(TTestDatabase::Prepare)

class tst_uTSchema : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void olderDatabaseUpgradesToCurrentSchema_data();
    void olderDatabaseUpgradesToCurrentSchema();
    void unusableDatabaseIsRefusedUntouched_data();
    void unusableDatabaseIsRefusedUntouched();

private:
    // schemaOf of a freshly created database, taken once in initTestCase; every upgrade row must
    // match it line for line.
    QStringList m_newSchema;
};

void tst_uTSchema::initTestCase()
{
    qInfo("database engine: %s", qPrintable(TTestDatabase::engineName()));
    TTestDatabase fresh;
    m_newSchema = schemaOf(fresh.connection());
    // The fresh database must already record every program step; otherwise the reference schema
    // itself would be incomplete.
    QCOMPARE(TSchema::AppliedSteps(fresh.connection()), TSchema::ProgramSteps());
}

void tst_uTSchema::olderDatabaseUpgradesToCurrentSchema_data()
{
    QTest::addColumn<TTestDatabase::Prepare>("prepare");
    // firstSteps(last) yields a Prepare that migrates only up to step number last, which leaves
    // the remaining steps for the upgrade under test.
    auto firstSteps = [](int last) { return [last](TClientConnection *c) { TSchema::MigrateTo(c, last); }; };
    const QList<int> steps = TSchema::ProgramSteps().keys();
    QTest::newRow("first step only") << TTestDatabase::Prepare(firstSteps(steps.first()));
    QTest::newRow("up to the evaluation item seed") << TTestDatabase::Prepare(firstSteps(311));
    // Index size() - 2 takes the second-to-last of the program's step numbers, so this row needs
    // at least two program steps.
    QTest::newRow("one step short") << TTestDatabase::Prepare(firstSteps(steps[steps.size() - 2]));
    // Made at version 0701 before the clinical records, recipes and reports steps existed: they
    // and their seeds (evaluation items, food categories, report templates) must still run.
    QTest::newRow("version table, later steps skipped") << TTestDatabase::Prepare([](TClientConnection *c) {
        TSchema::MigrateTo(c, 701);
        toVersionTable(c, 701, {QStringLiteral("TExamineItem"), QStringLiteral("TExamineItem_Details"),
                                QStringLiteral("TNutritionalAssessment"), QStringLiteral("TPatientInfo"),
                                QStringLiteral("TMedicalRecord"), QStringLiteral("TMenu"), QStringLiteral("TMenuItems"),
                                QStringLiteral("TRecipe"), QStringLiteral("TRecipeItems"), QStringLiteral("TMenuAssessment"),
                                QStringLiteral("TMenuAssessmentResult"), QStringLiteral("SystemReports")});
        // Deleting the cTypeID 8 rows of BaseInfoTree leaves seed rows missing as well as tables,
        // and the skipped steps must put them back before the row counts from schemaOf can match.
        exec(c, QStringLiteral("DELETE FROM BaseInfoTree WHERE cTypeID = 8"));
    });
    // Every table stays and only the record of steps is converted, so the upgrade must carry
    // version 701 over without creating anything or inserting any seed a second time.
    QTest::newRow("version table, every step held") << TTestDatabase::Prepare([](TClientConnection *c) {
        TSchema::MigrateTo(c, 701);
        toVersionTable(c, 701, {});
    });
}

// What breaks: a step skipped because a higher one is recorded, a step or seed run twice, the
// version table carried over wrongly, or a step run out of order.
void tst_uTSchema::olderDatabaseUpgradesToCurrentSchema()
{
    QFETCH(TTestDatabase::Prepare, prepare);
    TTestDatabase db({}, prepare);
    // By the time db is constructed the upgrade must already have run and recorded every program
    // step.
    QCOMPARE(TSchema::AppliedSteps(db.connection()), TSchema::ProgramSteps());
    const QStringList schema = schemaOf(db.connection());
    // The loop runs over the longer list so that the first differing line is the one reported;
    // value(i) gives an empty string past the end, so an extra or missing trailing line also
    // fails.
    for (qsizetype i = 0; i < qMax(schema.size(), m_newSchema.size()); ++i)
        QCOMPARE(schema.value(i), m_newSchema.value(i));
    // Besides the raw schema text, each table definition reports its own differences, joined with
    // "; " in the failure message.
    for (const TTdbTableDef *def : tableDescriptions()) {
        const QStringList differences = def->DifferencesFrom(db.connection());
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QStringLiteral("; "))));
    }
}

void tst_uTSchema::unusableDatabaseIsRefusedUntouched_data()
{
    QTest::addColumn<TTestDatabase::Prepare>("change");
    QTest::addColumn<QString>("reason");
    // sql(statement) wraps one statement as a Prepare that runs it on the freshly created
    // database.
    auto sql = [](const QString &statement) { return TTestDatabase::Prepare([statement](TClientConnection *c) { exec(c, statement); }); };
    // Step numbers appear in the reason padded to four digits, as 9999 here and 1 as "0001" in the
    // next row.
    QTest::newRow("a step of a newer program") << sql(QStringLiteral("INSERT INTO SystemSchemaSteps (cStep, cName) VALUES (9999, 'later')"))
                                               << "不认识的升级步骤 9999（later）";
    QTest::newRow("a known number under another name") << sql(QStringLiteral("UPDATE SystemSchemaSteps SET cName = 'other' WHERE cStep = 1"))
                                                       << "不认识的升级步骤 0001（other）";
    // Nothing is dropped, but the version table records 702, one above the 701 that the upgrade
    // rows use.
    QTest::newRow("a version no program of the version table reached")
        << TTestDatabase::Prepare([](TClientConnection *c) { toVersionTable(c, 702, {}); }) << "数据库的版本（702）比本程序认识的版本新";
    // The version says step 0500 ran, but one of its tables is gone, so the reason must name the
    // step and the missing table.
    QTest::newRow("a step whose tables are half there")
        << TTestDatabase::Prepare([](TClientConnection *c) { toVersionTable(c, 701, {QStringLiteral("TMenuAssessmentResult")}); })
        << "0500（menuassessment）的部分表（缺少 TMenuAssessmentResult）";
}

// What breaks: a database opened (and then written) by a program that does not know its schema,
// or a refusal that leaves half an upgrade behind.
void tst_uTSchema::unusableDatabaseIsRefusedUntouched()
{
    QFETCH(TTestDatabase::Prepare, change);
    QFETCH(QString, reason);
    TTestDatabase db;
    // The change is applied after a normal creation, and the snapshot is taken after it, so the
    // comparison at the end sees only what the refused open did.
    change(db.connection());
    const QStringList before = schemaOf(db.connection());

    TMessageRecorder messages;
    {
        // A second engine opens the same home through its kvs.cfg; it lives in this block so that
        // it is destroyed before the messages and the schema are checked.
        TvxEngine again({}, std::make_unique<TqrInifile>(db.home() + QStringLiteral("/kvs.cfg")));
        QVERIFY(!again.Connection()->Connected());
        // The connect error must start with the fixed prefix and its CRLF and must also contain
        // the row's reason.
        QVERIFY2(again.ConnectError().startsWith(QStringLiteral("数据库连接失败！\r\n")), qPrintable(again.ConnectError()));
        QVERIFY2(again.ConnectError().contains(reason), qPrintable(again.ConnectError()));
    }
    // Exactly one message is expected, and it carries the same reason as the connect error.
    QCOMPARE(messages.texts().size(), 1);
    QVERIFY(messages.texts().first().contains(reason));
    // The comparison is with the snapshot from before the open, not with m_newSchema, so any
    // partial upgrade or other write by the refused engine shows here.
    QCOMPARE(schemaOf(db.connection()), before);
}

// QTEST_GUILESS_MAIN supplies a main that runs every private slot under a QCoreApplication, with
// no GUI.
QTEST_GUILESS_MAIN(tst_uTSchema)
#include "tst_uTSchema.moc"
