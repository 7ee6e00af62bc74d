// The diet tables of the table family: their descriptions agree with the tables the schema
// creates, the one-day menu is addressed by its code, and the menu hierarchy has no identity, on
// SQLite and on PostgreSQL.
#include "TestSupport.h"
#include "uTdb_24hDietaryRecall.h"
#include "uTdb_24hDietaryRecallItem.h"
#include "uTdb_BriefnessMenu.h"
#include "uTdb_BriefnessMenuItem.h"
#include "uTdb_Menu_Hierarchy.h"
#include "uTdb_OrganzitionMember.h"

#include <QTest>

// Registers the table description pointer type so it can be a QTest data column.
Q_DECLARE_METATYPE(const TTdbTableDef *)

class tst_uTdb_Menus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void descriptionsMatchSchema_data();
    void descriptionsMatchSchema();
    void menuAddressedByCode();
    void hierarchyRowWithoutIdentity();

private:
    std::unique_ptr<TTestDatabase> db;
};

void tst_uTdb_Menus::initTestCase()
{
    qInfo("database engine: %s", qPrintable(TTestDatabase::engineName()));
    // One database serves every test in this class, so each test sees the rows earlier tests left.
    db = std::make_unique<TTestDatabase>();
}

void tst_uTdb_Menus::descriptionsMatchSchema_data()
{
    QTest::addColumn<const TTdbTableDef *>("def");
    // One data row per table description, named after its table.
    for (const TTdbTableDef *def : {&uTdb_BriefnessMenu::Table(), &uTdb_BriefnessMenuItem::Table(), &uTdb_Menu_Hierarchy::Table(),
                                    &uTdb_24hDietaryRecall::Table(), &uTdb_24hDietaryRecallItem::Table(),
                                    &uTdb_OrganzitionMember::Table()})
        QTest::newRow(qPrintable(def->Table())) << def;
}

void tst_uTdb_Menus::descriptionsMatchSchema()
{
    QFETCH(const TTdbTableDef *, def);
    // DifferencesFrom lists each mismatch between the description and the live table; the failure
    // message joins them.
    const QStringList differences = def->DifferencesFrom(db->connection());
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QStringLiteral("; "))));
}

void tst_uTdb_Menus::menuAddressedByCode()
{
    TvxEngine *engine = db->engine();
    auto menu = engine->NewObject<Tdb_BriefnessMenu>();
    menu->Clear();
    menu->SetBMCode(QStringLiteral("6J00001"));
    // The single quotes in the name check that quoting survives insert and load.
    menu->SetSpmc(QStringLiteral("糖尿病'低盐'食谱"));
    menu->SetEncal(1800.5);
    menu->SetCHO_Pjc(12.25);
    menu->SetEdit_type(2);
    menu->Insert();
    QVERIFY(menu->ID() > 0);

    auto loaded = engine->NewObject<Tdb_BriefnessMenu>();
    loaded->Clear();
    // Only the code is set, so Load finds the row by code with no key.
    loaded->SetBMCode(QStringLiteral("6J00001"));
    loaded->Load();
    QCOMPARE(loaded->ID(), menu->ID());
    QCOMPARE(loaded->cSpmc(), QStringLiteral("糖尿病'低盐'食谱"));
    QCOMPARE(loaded->cEncal(), 1800.5);
    QCOMPARE(loaded->cCHO_Pjc(), 12.25);
    QCOMPARE(loaded->cEdit_type(), 2);
    // An unset patient reads back as -1.
    QCOMPARE(loaded->cPatientID(), -1);

    // The code typed over a stored menu's code is written to that menu's row.
    loaded->SetBMCode(QStringLiteral("6J00002"));
    // The update is written by key, so loading by the new code then finds the same row.
    loaded->Update();
    menu->SetBMCode(QStringLiteral("6J00002"));
    menu->Load();
    QCOMPARE(menu->ID(), loaded->ID());

    auto line = engine->NewObject<Tdb_BriefnessMenuItem>();
    line->Clear();
    line->SetMenuID(menu->ID());
    line->SetCb(QStringLiteral("早餐"));
    line->SetSwzl(50);
    line->Insert();
    QVERIFY(line->ID() > 0);

    menu->Delete();
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM TBriefnessMenu")).toInt(), 0);
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM TBriefnessMenuItems")).toInt(), 1); // lines are the owner's job
}

void tst_uTdb_Menus::hierarchyRowWithoutIdentity()
{
    auto link = db->engine()->NewObject<Tdb_Menu_Hierarchy>();
    link->Clear();
    // Clear leaves both link columns at -1.
    QCOMPARE(link->menuID(), -1);
    QCOMPARE(link->sourceMenuID(), -1);
    link->SetMenuID(12);
    link->SetSourceMenuID(5);
    link->Insert();
    // The table has no identity column, so Insert leaves the key at -1.
    QCOMPARE(link->ID(), -1);

    auto found = db->engine()->NewObject<Tdb_Menu_Hierarchy>();
    found->Clear();
    found->SetMenuID(12);
    // The link is found by menuID alone.
    found->Load();
    QCOMPARE(found->sourceMenuID(), 5);
    found->SetSourceMenuID(-100);
    found->Update();
    // Update found the row by menuID, since there is no key to address it by.
    QCOMPARE(db->scalar(QStringLiteral("SELECT sourceMenuID FROM TMenu_Hierarchy WHERE menuID = 12")).toInt(), -100);
}

QTEST_GUILESS_MAIN(tst_uTdb_Menus)
#include "tst_uTdb_Menus.moc"
