// The clinical tables of the table family: their descriptions agree with the tables the schema
// creates, and tags written through the term, taxonomy and link records read back through the
// view, on SQLite and on PostgreSQL.
#include "TestSupport.h"
#include "uTdb_File.h"
#include "uTdb_Knowledge.h"
#include "uTdb_NutritionalAssessment_Item.h"
#include "uTdb_PatientKnowledge.h"
#include "uTdb_TagList.h"
#include "uTdb_Term.h"
#include "uTdb_Term_relationship.h"
#include "uTdb_Term_taxonomy.h"
#include "uTdb_vTerm_relationship.h"

#include <QTest>

// Registering the pointer type lets the data function carry table descriptions in a QTest column.
Q_DECLARE_METATYPE(const TTdbTableDef *)

class tst_uTdb_Clinical : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void descriptionsMatchSchema_data();
    void descriptionsMatchSchema();
    void tagReadsBackThroughView();

private:
    std::unique_ptr<TTestDatabase> db;
};

void tst_uTdb_Clinical::initTestCase()
{
    qInfo("database engine: %s", qPrintable(TTestDatabase::engineName()));
    // One database serves every test here, so tagReadsBackThroughView sees the same schema that
    // descriptionsMatchSchema checks.
    db = std::make_unique<TTestDatabase>();
}

void tst_uTdb_Clinical::descriptionsMatchSchema_data()
{
    QTest::addColumn<const TTdbTableDef *>("def");
    for (const TTdbTableDef *def : {&uTdb_TagList::Table(), &uTdb_Term::Table(), &uTdb_Term_taxonomy::Table(),
                                    &uTdb_Term_relationship::Table(), &uTdb_vTerm_relationship::Table(),
                                    &uTdb_NutritionalAssessment_Item::Table(), &uTdb_Knowledge::Table(),
                                    &uTdb_File::Table(), &uTdb_PatientKnowledge::Table()})
        QTest::newRow(qPrintable(def->Table())) << def;
}

void tst_uTdb_Clinical::descriptionsMatchSchema()
{
    QFETCH(const TTdbTableDef *, def);
    // DifferencesFrom compares the description with the table on this connection. Any differences
    // are joined into the failure message.
    const QStringList differences = def->DifferencesFrom(db->connection());
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QStringLiteral("; "))));
}

void tst_uTdb_Clinical::tagReadsBackThroughView()
{
    TvxEngine *engine = db->engine();
    auto term = engine->NewObject<Tdb_Term>();
    term->Clear();
    term->SetName(QStringLiteral("O'Neil 综合征"));
    term->SetSlug(term->name());
    term->Insert();
    auto taxonomy = engine->NewObject<Tdb_Term_taxonomy>();
    taxonomy->Clear();
    // The taxonomy row needs the term's id, so the term is inserted first.
    taxonomy->SetTerm_id(term->ID());
    taxonomy->SetTaxonomy(QStringLiteral("tag"));
    taxonomy->Insert();
    QVERIFY(term->ID() > 0);
    QVERIFY(taxonomy->ID() > 0);

    auto link = engine->NewObject<Tdb_Term_relationship>();
    // One link object is reused, and Clear resets its fields before each Insert. The result is two
    // links to the same taxonomy entry, for patients 5 and 6.
    for (int patient : {5, 6}) {
        link->Clear();
        link->SetObject_type(1);
        link->SetObject_id(patient);
        link->SetTerm_taxonomy_id(taxonomy->ID());
        link->Insert();
    }

    auto links = engine->NewObject<Tdb_vTerm_relationshipManager>();
    Tdb_vTerm_relationships *list = links->List();
    // The filter binds :object and :taxonomy from the named values, so the view shows only patient
    // 5's tag rows.
    list->SetFilter(TSqlCondition(QStringLiteral("object_id = :object AND taxonomy = :taxonomy"),
                                  {{QStringLiteral("object"), 5}, {QStringLiteral("taxonomy"), QStringLiteral("tag")}}));
    QCOMPARE(list->Open(), 0);
    QCOMPARE(list->DataSet()->RecordCount(), 1);
    auto row = engine->NewObject<Tdb_vTerm_relationship>();
    row->LoadFromDataSet(list->DataSet());
    QCOMPARE(row->name(), QStringLiteral("O'Neil 综合征"));
    QCOMPARE(row->term_taxonomy_id(), taxonomy->ID());
    QCOMPARE(row->term_id(), term->ID());
    QCOMPARE(row->object_type(), 1);

    // Detaching the tag from one patient leaves the other patient's link and the term.
    link->Clear();
    link->SetObject_type(1);
    link->SetObject_id(5);
    link->SetTerm_taxonomy_id(taxonomy->ID());
    link->Delete();
    // The data set is closed and the filter cleared, so GetRecordCount counts every view row. Only
    // patient 6's link should be left.
    list->DataSet()->Close();
    list->SetFilter(TSqlCondition());
    QCOMPARE(list->GetRecordCount(), 1);
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM TTerms")).toInt(), 1);
}

QTEST_GUILESS_MAIN(tst_uTdb_Clinical)
#include "tst_uTdb_Clinical.moc"
