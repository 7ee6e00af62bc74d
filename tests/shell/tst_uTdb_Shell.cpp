// The table descriptions of the account, group and privilege records and of the base-data
// records agree with the tables the schema creates, on SQLite and on PostgreSQL: a column added,
// dropped or retyped in a schema step without its record (or the other way round) shows here.
#include "TestSupport.h"
#include "uTBaseAuthorizeGroup.h"
#include "uTBaseInfoTree.h"
#include "uTBaseLinkMan.h"
#include "uTBaseSystemDictionary.h"
#include "uTUser.h"

#include <QTest>

Q_DECLARE_METATYPE(const TTdbTableDef *)

class tst_uTdb_Shell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void descriptionsMatchSchema_data();
    void descriptionsMatchSchema();

private:
    std::unique_ptr<TTestDatabase> db;
};

void tst_uTdb_Shell::initTestCase()
{
    qInfo("database engine: %s", qPrintable(TTestDatabase::engineName()));
    db = std::make_unique<TTestDatabase>();
}

void tst_uTdb_Shell::descriptionsMatchSchema_data()
{
    QTest::addColumn<const TTdbTableDef *>("def");
    for (const TTdbTableDef *def : {&uTUser::Table(), &uTBaseAuthorizeGroup::Table(), &uTBaseOperator_Group::Table(),
                                    &uTSystemOPPrivilege::OperatorTable(), &uTSystemOPPrivilege::GroupTable(),
                                    &uTBaseLinkMan::Table(), &uTBaseSystemDictionary::Table(), &uTBaseInfoTree::Table()})
        QTest::newRow(qPrintable(def->Table())) << def;
}

void tst_uTdb_Shell::descriptionsMatchSchema()
{
    QFETCH(const TTdbTableDef *, def);
    const QStringList differences = def->DifferencesFrom(db->connection());
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QStringLiteral("; "))));
}

QTEST_GUILESS_MAIN(tst_uTdb_Shell)
#include "tst_uTdb_Shell.moc"
