// One-day menus and their source links: lines by meal in the day's order on both engines, the
// save and delete units (a failing line or tag write leaves nothing), copies, codes, the lists
// and the print queries.
#include "TestSupport.h"
#include "uTBriefnessMenu.h"
#include "uTMenuAssessment.h"
#include "uTMenu_Hierarchy.h"
#include "uTTagCacheManager.h"

#include <QTest>

// Each slot runs against a fresh TTestDatabase made in init and dropped in cleanup, so rows,
// triggers and indexes a test adds never reach the next test.
class tst_uTBriefnessMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    // The manager is reset before the database, in the reverse of the order init made them.
    void cleanup();
    void hierarchyLinks();
    void emptyMenuSavesAndReloads();
    void linesInTheDaysOrder();
    void secondSaveWritesNothing();
    void failingWriteLeavesNothing_data();
    void failingWriteLeavesNothing();
    void deleteIsAllOrNothing();
    void assessmentRollbackLeavesMenuPending();
    void copyAsNewKeepsLinesAndTags();
    void copyFromRecordsItsSource();
    void newCodes_data();
    void newCodes();
    void duplicateCodeRefused();
    void listsByKindAndFilter_data();
    void listsByKindAndFilter();
    void byPatientReadsOnlyOneDayMenuAssessments();
    void printQueries();

private:
    // The code comes from GetNewMenuCode for the same kind the menu is given, so the first general
    // menu of a test gets 6J00001, as emptyMenuSavesAndReloads checks in its audit line.
    std::unique_ptr<TBriefnessMenu> newMenu(const QString &name, int kind = bmkGeneral);
    // The food string goes in as both code and name, so the print query shows F1 in cFoodName; it
    // must be one of the codes init stores in TFoodElement, or the save refuses the line.
    void addLine(TBriefnessMenu *menu, const QString &meal, const QString &dish, const QString &food, double grams);
    int count(const QString &sql) { return db->scalar(sql).toInt(); }

    std::unique_ptr<TTestDatabase> db;
    std::unique_ptr<TBriefnessMenuManager> manager;
};

void tst_uTBriefnessMenu::initTestCase()
{
    qInfo("database engine: %s", qPrintable(TTestDatabase::engineName()));
}

void tst_uTBriefnessMenu::init()
{
    db = std::make_unique<TTestDatabase>();
    manager = db->engine()->NewObject<TBriefnessMenuManager>();
    // A menu line names a food of the composition table; a save refuses one that names none.
    db->exec(QStringLiteral("INSERT INTO TFoodElement (cFoodCode, cFD_name) VALUES "
                            "('F1', '大米'), ('F2', '青菜'), ('F3', '粳米'), ('F4', '酸奶'), ('F5', '鸡蛋'), ('BAD', '坏')"));
}

void tst_uTBriefnessMenu::cleanup()
{
    manager.reset();
    db.reset();
}

std::unique_ptr<TBriefnessMenu> tst_uTBriefnessMenu::newMenu(const QString &name, int kind)
{
    auto m = manager->NewBriefnessMenu();
    m->SetSpmc(name);
    m->SetEdit_type(kind);
    m->SetBMCode(manager->GetNewMenuCode(kind));
    return m;
}

void tst_uTBriefnessMenu::addLine(TBriefnessMenu *menu, const QString &meal, const QString &dish, const QString &food, double grams)
{
    TBriefnessMenuItem *line = menu->GetItem(menu->AddItem());
    line->SetCb(meal);
    line->SetCpmc(dish);
    line->SetFoodCode(food);
    line->SetFoodName(food);
    line->SetSwzl(grams);
}

void tst_uTBriefnessMenu::hierarchyLinks()
{
    auto links = db->engine()->NewObject<TMenu_HierarchyManager>();
    // A menu with no link still yields an object, with menuID -1 and NoHierarchyRow as its source,
    // so the result is checked for values rather than for null.
    auto none = links->GetByMenuID(7);
    QVERIFY(none);
    QCOMPARE(none->menuID(), -1);
    QCOMPARE(none->sourceMenuID(), TMenu_Hierarchy::NoHierarchyRow);

    // Menus 7 and 8 share source 5, and menu 9 has source 6, so MarkSourceDeleted(5) below must
    // touch two rows and skip one.
    for (auto [menu, source] : {std::pair{7, 5}, std::pair{8, 5}, std::pair{9, 6}}) {
        auto link = links->NewMenuHierarchy();
        link->SetMenuID(menu);
        link->SetSourceMenuID(source);
        link->Insert();
        // The ID stays -1 after a successful Insert, so a link's ID cannot be used to tell whether
        // it was saved.
        QCOMPARE(link->ID(), -1); // the table has no key of its own
    }
    // Both links to 5 now read SourceMenuDeleted, while menu 8's link still reads back with menuID
    // 8. The rows are rewritten in place rather than removed, and menu 9's link to 6 is left
    // alone.
    links->MarkSourceDeleted(5);
    QCOMPARE(links->GetByMenuID(7)->sourceMenuID(), TMenu_Hierarchy::SourceMenuDeleted);
    QCOMPARE(links->GetByMenuID(8)->menuID(), 8);
    QCOMPARE(links->GetByMenuID(8)->sourceMenuID(), TMenu_Hierarchy::SourceMenuDeleted);
    QCOMPARE(links->GetByMenuID(9)->sourceMenuID(), 6);
}

void tst_uTBriefnessMenu::emptyMenuSavesAndReloads()
{
    // A menu with no lines and no tags still inserts, gets a positive key, and reloads with zero
    // items and no hierarchy row.
    auto m = newMenu(QStringLiteral("空食谱"));
    m->Insert();
    QVERIFY(m->ID() > 0);
    auto back = manager->NewBriefnessMenu();
    back->SetID(m->ID());
    back->Load();
    QCOMPARE(back->cSpmc(), QStringLiteral("空食谱"));
    QCOMPARE(back->GetItemCount(), 0);
    QCOMPARE(back->GetSourceMenuID(), TMenu_Hierarchy::NoHierarchyRow);
    // The trailing % is a LIKE wildcard, so the audit text must begin with the key and the code
    // and may carry more after them.
    QCOMPARE(db->auditLines(QStringLiteral("简单食谱新增 ID(%1), BMCode(6J00001)%").arg(m->ID())), 1);
}

// The old collation put the meals in the day's order; the engines' own text order would start
// with 晚餐.
void tst_uTBriefnessMenu::linesInTheDaysOrder()
{
    auto m = newMenu(QStringLiteral("一日"));
    addLine(m.get(), QStringLiteral("加餐"), QStringLiteral("酸奶"), QStringLiteral("F4"), 100);
    addLine(m.get(), QStringLiteral("晚餐"), QStringLiteral("米饭"), QStringLiteral("F3"), 150);
    addLine(m.get(), QStringLiteral("午餐"), QStringLiteral("青菜"), QStringLiteral("F2"), 200);
    addLine(m.get(), QStringLiteral("早餐"), QStringLiteral("稀饭"), QStringLiteral("F1"), 50);
    addLine(m.get(), QStringLiteral("午餐"), QStringLiteral("炒蛋"), QStringLiteral("F5"), 60);
    m->Insert();
    auto back = manager->NewBriefnessMenu();
    back->SetID(m->ID());
    back->Load();
    QStringList got;
    // Load returns the lines by meal and then by dish. The two 午餐 lines come back as 炒蛋 before 青菜
    // even though 青菜 was added first, and the order of adding plays no part.
    for (int i = 0; i < back->GetItemCount(); ++i)
        got << back->GetItem(i)->cCb() + back->GetItem(i)->cCpmc();
    QCOMPARE(got, QStringList({QStringLiteral("早餐稀饭"), QStringLiteral("午餐炒蛋"), QStringLiteral("午餐青菜"),
                               QStringLiteral("晚餐米饭"), QStringLiteral("加餐酸奶")}));
}

void tst_uTBriefnessMenu::secondSaveWritesNothing()
{
    auto m = newMenu(QStringLiteral("一日"));
    addLine(m.get(), QStringLiteral("早餐"), QStringLiteral("稀饭"), QStringLiteral("F1"), 50);
    m->Tags()->AddTag(QStringLiteral("糖尿病"));
    m->Insert();
    const QVariant stamp = db->scalar(QStringLiteral("SELECT cOperatorDatetime FROM TBriefnessMenu"));
    // The wait is longer than one second, so any rewrite of the header would give
    // cOperatorDatetime a value that differs from the stamp, even at one-second resolution.
    QTest::qWait(1100);
    // Nothing changed since Insert. The checks below show the Update writes no header and logs no
    // update line. They also show it leaves exactly one line and one tag link rather than adding
    // copies.
    m->Update();
    QCOMPARE(db->scalar(QStringLiteral("SELECT cOperatorDatetime FROM TBriefnessMenu")), stamp);
    QCOMPARE(db->auditLines(QStringLiteral("简单食谱更新%")), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TBriefnessMenuItems")), 1);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM vTerm_relationships WHERE object_type = 4")), 1);
}

void tst_uTBriefnessMenu::failingWriteLeavesNothing_data()
{
    // In the first row only the line with food code BAD is refused. In the second row every tag
    // link insert is refused (1 = 1), so both lines pass and the tag write fails.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("condition");
    QTest::newRow("line") << QStringLiteral("TBriefnessMenuItems") << QStringLiteral("NEW.cFoodCode = 'BAD'");
    QTest::newRow("tag link") << QStringLiteral("TTerm_relationships") << QStringLiteral("1 = 1");
}

// A refused line or tag link takes the header back with it; the retry writes everything.
void tst_uTBriefnessMenu::failingWriteLeavesNothing()
{
    QFETCH(QString, table);
    QFETCH(QString, condition);
    // refuseInserts leaves a trigger named t_refuse_<table>, which is dropped by that name before
    // the retry.
    db->refuseInserts(table, condition);
    auto m = newMenu(QStringLiteral("一日"));
    addLine(m.get(), QStringLiteral("早餐"), QStringLiteral("稀饭"), QStringLiteral("F1"), 50);
    addLine(m.get(), QStringLiteral("午餐"), QStringLiteral("坏"), QStringLiteral("BAD"), 50);
    m->Tags()->AddTag(QStringLiteral("糖尿病"));
    // Whichever write is refused, the counts below show the header and every line taken back with
    // it.
    QVERIFY_THROWS_EXCEPTION(EDataError, m->Insert());
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TBriefnessMenu")), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TBriefnessMenuItems")), 0);
    // The objects go back to unsaved: the menu key is -1 and the first line's ID is 0. This lets
    // the same objects be passed to Insert again below.
    QCOMPARE(m->ID(), -1);
    QCOMPARE(m->GetItem(0)->ID(), 0);

    // PostgreSQL needs the table named in DROP TRIGGER; SQLite does not.
    db->exec(db->isPostgres() ? QStringLiteral("DROP TRIGGER t_refuse_%1 ON %1").arg(table)
                              : QStringLiteral("DROP TRIGGER t_refuse_%1").arg(table));
    // In the tag-link row, BAD was never refused, since init stores it as a food. The change only
    // matters for the line row.
    m->GetItem(1)->SetFoodCode(QStringLiteral("F2"));
    m->Insert();
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TBriefnessMenuItems WHERE cMenuID = %1").arg(m->ID())), 2);
    // Exactly one tag link exists for the new key, so nothing from the failed attempt remained to
    // double it.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM vTerm_relationships WHERE object_type = 4 AND object_id = %1").arg(m->ID())), 1);
}

void tst_uTBriefnessMenu::deleteIsAllOrNothing()
{
    auto source = newMenu(QStringLiteral("原食谱"));
    addLine(source.get(), QStringLiteral("早餐"), QStringLiteral("稀饭"), QStringLiteral("F1"), 50);
    source->Tags()->AddTag(QStringLiteral("糖尿病"));
    source->Insert();
    auto copy = manager->NewBriefnessMenu();
    // CopyFrom makes the copy record source as its origin. This gives the source a hierarchy row
    // that its Delete has to mark.
    copy->CopyFrom(*source);
    copy->SetBMCode(manager->GetNewMenuCode(bmkGeneral));
    copy->Insert();

    // A delete that fails at its last step (the row) undoes the lines, tags and marks before it.
    db->exec(QStringLiteral("INSERT INTO TMenuAssessment (cPatientID, cMenuType, cMenuID, cDRIsID) VALUES (1, 2, %1, 1)")
                 .arg(source->ID()));
    // The trigger refuses only the header row's delete. The lines, tag links and hierarchy mark
    // that Delete handles must all be rolled back for the counts below to hold.
    db->exec(db->isPostgres()
                 ? QStringLiteral("CREATE FUNCTION keep_menu() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'kept'; END $$ LANGUAGE plpgsql; "
                                  "CREATE TRIGGER keep_menu BEFORE DELETE ON TBriefnessMenu FOR EACH ROW EXECUTE FUNCTION keep_menu()")
                 : QStringLiteral("CREATE TRIGGER keep_menu BEFORE DELETE ON TBriefnessMenu BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    QVERIFY_THROWS_EXCEPTION(EDataError, source->Delete());
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TBriefnessMenuItems WHERE cMenuID = %1").arg(source->ID())), 1);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM vTerm_relationships WHERE object_type = 4 AND object_id = %1").arg(source->ID())), 1);
    // count() is used here to read a value rather than a count. The copy's link still names the
    // source key, so the SourceMenuDeleted mark made by the failed delete was undone.
    QCOMPARE(count(QStringLiteral("SELECT sourceMenuID FROM TMenu_Hierarchy WHERE menuID = %1").arg(copy->ID())), source->ID());

    db->exec(db->isPostgres() ? QStringLiteral("DROP TRIGGER keep_menu ON TBriefnessMenu") : QStringLiteral("DROP TRIGGER keep_menu"));
    source->Delete();
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TBriefnessMenu WHERE cBM_ID = %1").arg(source->ID())), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TBriefnessMenuItems WHERE cMenuID = %1").arg(source->ID())), 0);
    auto reread = manager->NewBriefnessMenu();
    reread->SetID(copy->ID());
    reread->Load();
    // After the successful delete, the copy's source reads SourceMenuDeleted rather than the gone
    // key or NoHierarchyRow.
    QCOMPARE(reread->GetSourceMenuID(), TMenu_Hierarchy::SourceMenuDeleted);
}

// A customised menu saved with its assessment: when the assessment row is refused, the menu's
// lines and tag go back with it, and the retry writes them all again.
void tst_uTBriefnessMenu::assessmentRollbackLeavesMenuPending()
{
    // The factory makes GetBriefnessMenu return a TBriefnessMenu the test can cast to. It is
    // cleared at the end so later tests start without it.
    InstallBriefnessMenuFactory();
    // Only the assessment row with cDRIsID -99 is refused, so the retry with 3 passes the trigger.
    db->refuseInserts(QStringLiteral("TMenuAssessment"), QStringLiteral("NEW.cDRIsID = -99"));
    auto a = db->engine()->NewObject<TMenuAssessment>();
    a->SetPatientID(12);
    a->SetMenuType(amtBriefnessMenu);
    a->SetDRIsID(-99);
    auto *menu = dynamic_cast<TBriefnessMenu *>(a->GetBriefnessMenu());
    QVERIFY(menu);
    menu->SetBMCode(QStringLiteral("PR00001"));
    menu->SetEdit_type(bmkCustomised);
    addLine(menu, QStringLiteral("早餐"), QStringLiteral("稀饭"), QStringLiteral("F1"), 50);
    addLine(menu, QStringLiteral("午餐"), QStringLiteral("青菜"), QStringLiteral("F2"), 200);
    menu->Tags()->AddTag(QStringLiteral("糖尿病"));
    // The menu's lines are written in the same transaction as the assessment. Refusing the
    // assessment therefore leaves no line in the table.
    QVERIFY_THROWS_EXCEPTION(EDataError, a->Insert());
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TBriefnessMenuItems")), 0);

    // The retry reuses the same assessment and menu objects. Both lines and the tag are written
    // for the menu's new key, and the tag is marked tsStored only once the save has gone through.
    a->SetDRIsID(3);
    a->Insert();
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TBriefnessMenuItems WHERE cMenuID = %1").arg(menu->ID())), 2);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM vTerm_relationships WHERE object_type = 4 AND object_id = %1").arg(menu->ID())), 1);
    QCOMPARE(menu->Tags()->FindTag(QStringLiteral("糖尿病"))->State, tsStored);
    TMenuAssessment::SetBriefnessMenuFactory({});
}

void tst_uTBriefnessMenu::copyAsNewKeepsLinesAndTags()
{
    auto m = newMenu(QStringLiteral("一日"));
    addLine(m.get(), QStringLiteral("早餐"), QStringLiteral("稀饭"), QStringLiteral("F1"), 50);
    addLine(m.get(), QStringLiteral("午餐"), QStringLiteral("青菜"), QStringLiteral("F2"), 200);
    m->Tags()->AddTag(QStringLiteral("糖尿病"));
    m->Tags()->AddTag(QStringLiteral("低盐"));
    m->Insert();
    auto loaded = manager->NewBriefnessMenu();
    loaded->SetID(m->ID());
    loaded->Load();
    // The tag is removed before the copy, so the copy's tags follow the object's current state
    // rather than what is stored for the original.
    loaded->Tags()->RemoveTag(QStringLiteral("低盐"));
    // CopyAsNew prefixes the name with "复件 " and turns the object into an unsaved menu while
    // keeping its lines and tags. Unlike CopyFrom, it records no hierarchy row, as the zero count
    // at the end shows.
    loaded->CopyAsNew();
    QCOMPARE(loaded->cSpmc(), QStringLiteral("复件 一日"));
    // 6J00001 is held by the original, so the next general code is 6J00002.
    loaded->SetBMCode(manager->GetNewMenuCode(bmkGeneral));
    loaded->Insert();
    QVERIFY(loaded->ID() > m->ID());
    QCOMPARE(loaded->cBMCode(), QStringLiteral("6J00002"));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TBriefnessMenuItems WHERE cMenuID = %1").arg(loaded->ID())), 2);
    // The original keeps its two lines; the copy's lines are new rows, not moved ones.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TBriefnessMenuItems WHERE cMenuID = %1").arg(m->ID())), 2);
    auto back = manager->NewBriefnessMenu();
    back->SetID(loaded->ID());
    back->Load();
    QCOMPARE(back->Tags()->GetTagsText(), QStringLiteral("糖尿病"));
    QCOMPARE(back->GetSourceMenuID(), TMenu_Hierarchy::NoHierarchyRow);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TMenu_Hierarchy")), 0);
}

void tst_uTBriefnessMenu::copyFromRecordsItsSource()
{
    auto source = newMenu(QStringLiteral("原食谱"));
    source->SetPatientID(12);
    source->SetEncal(1800);
    addLine(source.get(), QStringLiteral("早餐"), QStringLiteral("稀饭"), QStringLiteral("F1"), 50);
    source->Tags()->AddTag(QStringLiteral("糖尿病"));
    source->Insert();

    auto copy = manager->NewBriefnessMenu();
    // CopyFrom takes the energy value, lines and tags. It clears the code and sets the patient to
    // -1, and GetSourceMenuID returns the source key before anything is saved.
    copy->CopyFrom(*source);
    QCOMPARE(copy->cBMCode(), QString());
    QCOMPARE(copy->cPatientID(), -1);
    QCOMPARE(copy->cEncal(), 1800.0);
    QCOMPARE(copy->GetSourceMenuID(), source->ID());
    copy->SetBMCode(manager->GetNewMenuCode(bmkCustomised));
    copy->Insert();
    copy->Update(); // the same source again: still one row
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TMenu_Hierarchy WHERE menuID = %1").arg(copy->ID())), 1);
    // No customised code was stored before, so the first customised code is PR00001.
    QCOMPARE(copy->cBMCode(), QStringLiteral("PR00001"));

    auto back = manager->NewBriefnessMenu();
    back->SetID(copy->ID());
    back->Load();
    QCOMPARE(back->GetItemCount(), 1);
    QCOMPARE(back->GetItem(0)->cCpmc(), QStringLiteral("稀饭"));
    QCOMPARE(back->Tags()->GetTagsText(), QStringLiteral("糖尿病"));
    QCOMPARE(back->GetSourceMenuID(), source->ID());

    source->Delete();
    back->Clear();
    back->SetID(copy->ID());
    back->Load();
    // Deleting the source marks the copy's link, and a fresh Load reports SourceMenuDeleted.
    QCOMPARE(back->GetSourceMenuID(), TMenu_Hierarchy::SourceMenuDeleted);
}

void tst_uTBriefnessMenu::newCodes_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    // The first row shows a general 6J00003 does not count for the customised kind, which starts
    // at PR00001. The next general code follows the highest 6J code (6J00041 to 6J00042) even when
    // a PR code was stored after it. The organisation kind draws from the same 6J series.
    QTest::newRow("first general") << QStringList() << int(bmkGeneral) << QStringLiteral("6J00001");
    QTest::newRow("first customised") << QStringList({QStringLiteral("6J00003")}) << int(bmkCustomised) << QStringLiteral("PR00001");
    QTest::newRow("after the last by key") << QStringList({QStringLiteral("6J00041"), QStringLiteral("PR00007")}) << int(bmkGeneral)
                                           << QStringLiteral("6J00042");
    QTest::newRow("group shares 6J") << QStringList({QStringLiteral("6J00041")}) << int(bmkOrganization) << QStringLiteral("6J00042");
}

void tst_uTBriefnessMenu::newCodes()
{
    QFETCH(QStringList, stored);
    QFETCH(int, kind);
    QFETCH(QString, expected);
    // These menus are inserted with only a code, so the stored codes are exactly the ones listed
    // in the row.
    for (const QString &code : stored) {
        auto m = manager->NewBriefnessMenu();
        m->SetBMCode(code);
        m->Insert();
    }
    QCOMPARE(manager->GetNewMenuCode(kind), expected);
}

void tst_uTBriefnessMenu::duplicateCodeRefused()
{
    auto a = newMenu(QStringLiteral("甲"));
    a->Insert();
    auto b = newMenu(QStringLiteral("乙"));
    // The lower-case 6j00001 is refused against the stored 6J00001, so the code check ignores
    // case.
    b->SetBMCode(QStringLiteral("6j00001"));
    try {
        b->Insert();
        QFAIL("a code another menu holds was saved");
    } catch (const EDataError &e) {
        QCOMPARE(e.Message(), QStringLiteral("简单食谱信息已经存在！"));
    }
    QCOMPARE(b->ID(), -1);
    // The menu's own code does not count against it.
    a->SetSpmc(QStringLiteral("甲二"));
    a->Update();
    QCOMPARE(db->scalar(QStringLiteral("SELECT cSpmc FROM TBriefnessMenu")).toString(), QStringLiteral("甲二"));
}

void tst_uTBriefnessMenu::listsByKindAndFilter_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected");
    // An empty filter lists every menu of the kind. The '%' and quote rows show those characters
    // matched as plain text, not as a wildcard or as the end of a string.
    QTest::newRow("every general") << int(bmkGeneral) << QString()
                                   << QStringList({QStringLiteral("青菜"), QStringLiteral("100%蔬菜"), QStringLiteral("O'Brien")});
    QTest::newRow("group only") << int(bmkOrganization) << QString() << QStringList({QStringLiteral("团体")});
    QTest::newRow("percent literal") << int(bmkGeneral) << QStringLiteral("%") << QStringList({QStringLiteral("100%蔬菜")});
    QTest::newRow("quote literal") << int(bmkGeneral) << QStringLiteral("'") << QStringList({QStringLiteral("O'Brien")});
}

void tst_uTBriefnessMenu::listsByKindAndFilter()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QStringList, expected);
    // Five menus across three kinds. The general list must leave out 团体 and 定制, and the
    // organisation list must leave out the three general ones.
    for (const auto &[n, k] : {std::pair{QStringLiteral("青菜"), bmkGeneral}, std::pair{QStringLiteral("100%蔬菜"), bmkGeneral},
                               std::pair{QStringLiteral("O'Brien"), bmkGeneral}, std::pair{QStringLiteral("团体"), bmkOrganization},
                               std::pair{QStringLiteral("定制"), bmkCustomised}})
        newMenu(n, k)->Insert();
    TBriefnessMenus *list = manager->List();
    // The dialect builds the LIKE clause on cSpmc, and the filter goes in as the bound parameter
    // spmc made by SqlLikeContains. This is why a '%' or quote in the name does not change the
    // SQL.
    const TSqlCondition condition(db->connection()->Dialect().LikeClause(QStringLiteral("cSpmc"), QStringLiteral(":spmc")),
                                  {{QStringLiteral("spmc"), SqlLikeContains(name)}});
    // OpenByEditType returns 0 in every data row here.
    QCOMPARE(list->OpenByEditType(kind, condition), 0);
    QStringList got;
    for (TClientDataSet *ds = list->DataSet(); !ds->Eof(); ds->Next())
        got << ds->FieldByName(QStringLiteral("cSpmc")).AsString();
    QCOMPARE(got, expected);
}

void tst_uTBriefnessMenu::byPatientReadsOnlyOneDayMenuAssessments()
{
    auto mine = newMenu(QStringLiteral("张三的食谱"), bmkCustomised);
    mine->Insert();
    auto other = newMenu(QStringLiteral("同号的营养食谱"), bmkGeneral);
    other->Insert();
    // Two assessments name the one-day menu; a nutrition-menu assessment whose key happens to
    // be the other one-day menu's key must not bring that one in.
    db->exec(QStringLiteral("INSERT INTO TMenuAssessment (cPatientID, cMenuType, cMenuID, cDRIsID) VALUES "
                            "(12, 2, %1, 1), (12, 2, %1, 2), (12, 1, %2, 1), (13, 2, %2, 1)")
                 .arg(mine->ID())
                 .arg(other->ID()));
    TBriefnessMenus *list = manager->List();
    QCOMPARE(list->OpenByPatient(12), 0);
    QCOMPARE(list->DataSet()->RecordCount(), 1);
    QCOMPARE(list->DataSet()->FieldByName(QStringLiteral("cSpmc")).AsString(), QStringLiteral("张三的食谱"));
}

void tst_uTBriefnessMenu::printQueries()
{
    db->exec(QStringLiteral("INSERT INTO BaseLinkMan (cCode, cName, cShow) VALUES ('0001', '李护士', '李护士')"));
    const int person = db->scalar(QStringLiteral("SELECT cID FROM BaseLinkMan WHERE cCode = '0001'")).toInt();
    auto m = newMenu(QStringLiteral("团体午餐"), bmkOrganization);
    // Creator and operator point at the BaseLinkMan row, so the print query can resolve cCreator
    // to 李护士.
    m->SetCreatorID(person);
    m->SetOperatorID(person);
    m->SetQtzfy(12.5);
    addLine(m.get(), QStringLiteral("晚餐"), QStringLiteral("米饭"), QStringLiteral("F3"), 150);
    addLine(m.get(), QStringLiteral("早餐"), QStringLiteral("稀饭"), QStringLiteral("F1"), 50);
    m->GetItem(1)->SetYljgqz(33.33333);
    m->GetItem(1)->SetSwzj(1.25);
    m->Insert();

    QString sql;
    // The first row is 早餐 although that line was added second, so the organisation print query
    // sorts by meal. It also echoes the 30 passed in as cPrint_Jgfs.
    m->GetOrganizationPrintSQL(30, sql);
    TClientDataSet ds(db->connection());
    ds.SetCommandText(sql);
    ds.Open();
    QCOMPARE(ds.RecordCount(), 2);
    QCOMPARE(ds.FieldByName(QStringLiteral("cCb")).AsString(), QStringLiteral("早餐"));
    QCOMPARE(ds.FieldByName(QStringLiteral("cBMCode")).AsString(), QStringLiteral("6J00001"));
    QCOMPARE(ds.FieldByName(QStringLiteral("cQtzfy")).AsFloat(), 12.5);
    QCOMPARE(ds.FieldByName(QStringLiteral("cCpmc")).AsString(), QStringLiteral("稀饭"));
    QCOMPARE(ds.FieldByName(QStringLiteral("cFoodName")).AsString(), QStringLiteral("F1"));
    QCOMPARE(ds.FieldByName(QStringLiteral("cSwzl")).AsFloat(), 50.0);
    QCOMPARE(ds.FieldByName(QStringLiteral("cSwzj")).AsFloat(), 1.25);
    // cYlzl_Print is compared with exactly 1000.0, built from this line's Yljgqz 33.33333 and the
    // 30 passed in.
    QCOMPARE(ds.FieldByName(QStringLiteral("cYlzl_Print")).AsFloat(), 1000.0);
    QCOMPARE(ds.FieldByName(QStringLiteral("cPrint_Jgfs")).AsInteger(), 30);
    QCOMPARE(ds.FieldByName(QStringLiteral("cCreator")).AsString(), QStringLiteral("李护士"));

    // The plain print query uses the same order but has no cYlzl_Print column.
    m->GetPrintSQL(sql);
    ds.Close();
    ds.SetCommandText(sql);
    ds.Open();
    QCOMPARE(ds.RecordCount(), 2);
    QCOMPARE(ds.FieldByName(QStringLiteral("cCpmc")).AsString(), QStringLiteral("稀饭"));
    QVERIFY(!ds.HasField(QStringLiteral("cYlzl_Print")));
}

QTEST_GUILESS_MAIN(tst_uTBriefnessMenu)
#include "tst_uTBriefnessMenu.moc"
