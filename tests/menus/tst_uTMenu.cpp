// Nutrition menus: codes, saves and deletes of a menu with its lines in one transaction, the
// assignment that blocks a delete, copies, meal order and the print query.
#include "TestSupport.h"
#include "uTMenu.h"
#include "uTSystemLog.h"

#include <QTest>

// Each slot runs on a fresh TTestDatabase holding one recipe stored by init. All menu lines in
// these tests point at that recipe.
class tst_uTMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup()
    {
        manager.reset();
        db.reset();
    }
    void codeMustBeFree_data();
    void codeMustBeFree();
    void nextCode_data();
    void nextCode();
    void deleteRefusedWhileAssigned();
    void flaggedLineGoesAtNextSave();
    void unmodifiedUpdateStillWritesLines();
    void cloneNeedsNewCode();
    void failedLineLeavesNothing();
    void linesInMealOrder();
    void missingRecipeAndMissingMenu();

private:
    //! A stored menu with lines (meal, recipe key, portions).
    std::unique_ptr<TMenu> menu(const QString &code, const QList<std::tuple<QString, int, double>> &lines);
    int count(const QString &sql) { return db->scalar(sql).toInt(); }
    QStringList auditTexts(const QString &like);

    std::unique_ptr<TTestDatabase> db;
    std::unique_ptr<TMenuManager> manager;
    // The key of the recipe init stores, read back after its insert; missingRecipeAndMissingMenu
    // deletes that recipe.
    int rice = -1;
};

void tst_uTMenu::initTestCase()
{
    qInfo("database engine: %s", qPrintable(TTestDatabase::engineName()));
}

void tst_uTMenu::init()
{
    db = std::make_unique<TTestDatabase>();
    manager = db->engine()->NewObject<TMenuManager>();
    // The recipe's cMfzl is 150. menu() sets each line's Mfzl to portions times 150, so 2 portions
    // give 300.
    db->exec(QStringLiteral("INSERT INTO TRecipe (cRCode, cSpmc, cJgfs, cMfzl) VALUES ('4Z00001', '米饭', 1, 150)"));
    rice = db->scalar(QStringLiteral("SELECT cRID FROM TRecipe WHERE cRCode = '4Z00001'")).toInt();
}

std::unique_ptr<TMenu> tst_uTMenu::menu(const QString &code, const QList<std::tuple<QString, int, double>> &lines)
{
    auto m = manager->NewMenu();
    m->SetMenuCode(code);
    m->SetSpmc(QStringLiteral("食谱") + code);
    m->SetEncal(1200);
    for (const auto &[meal, recipe, portions] : lines) {
        TMenuItems *line = m->GetItem(m->AddItem());
        line->SetCb(meal);
        line->SetRecipeID(recipe);
        line->SetMffs(portions);
        line->SetMfzl(portions * 150);
    }
    // menu() inserts before returning, so every menu it gives is already stored with a key.
    m->Insert();
    return m;
}

QStringList tst_uTMenu::auditTexts(const QString &like)
{
    TSystemLog_database *audit = db->engine()->AuditLog();
    // The log keeps one table per day. The name comes from today's date and is qualified by the
    // log object.
    const QString table = audit->QualifyLogTableName(TSystemLog_database::DayTableName(QDate::currentDate()));
    TClientDataSet ds(db->connection());
    ds.SetCommandText(QStringLiteral("SELECT cOperateMean FROM %1 WHERE cOperateMean LIKE :p ORDER BY cID").arg(table));
    // The text is matched anywhere in cOperateMean. ORDER BY cID returns the lines in the order
    // they were written, which deleteRefusedWhileAssigned relies on.
    ds.SetParam(QStringLiteral("p"), QStringLiteral("%") + like + QStringLiteral("%"));
    ds.Open();
    QStringList texts;
    for (; !ds.Eof(); ds.Next())
        texts << ds.FieldByName(QStringLiteral("cOperateMean")).AsString();
    return texts;
}

void tst_uTMenu::codeMustBeFree_data()
{
    QTest::addColumn<bool>("update");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("refused");
    // The two menus stored in the slot hold 2A00001 and 2A00002. Only a code held by another menu
    // is refused, whether on insert or update.
    QTest::newRow("new menu, code taken") << false << "2A00001" << true;
    QTest::newRow("new menu, code free") << false << "2A00003" << false;
    QTest::newRow("stored menu keeps its own code") << true << "2A00002" << false;
    QTest::newRow("stored menu takes another's code") << true << "2A00001" << true;
}

void tst_uTMenu::codeMustBeFree()
{
    // Breaks when the check compares a menu with itself or lets a taken code through.
    QFETCH(bool, update);
    QFETCH(QString, code);
    QFETCH(bool, refused);
    menu(QStringLiteral("2A00001"), {{QStringLiteral("早餐"), rice, 1}});
    auto second = menu(QStringLiteral("2A00002"), {{QStringLiteral("午餐"), rice, 1}});
    // When the save is refused, the line count must not change, so the new menu's 晚餐 line was not
    // written either.
    const int linesBefore = count(QStringLiteral("SELECT count(*) FROM TMenuItems"));
    std::unique_ptr<TMenu> m;
    if (update) {
        m = std::move(second);
        m->SetSpmc(QStringLiteral("改名"));
    } else {
        m = manager->NewMenu();
        TMenuItems *line = m->GetItem(m->AddItem());
        line->SetCb(QStringLiteral("晚餐"));
        line->SetRecipeID(rice);
        line->SetMffs(1);
    }
    m->SetMenuCode(code);
    try {
        update ? m->Update() : m->Insert();
        QVERIFY(!refused);
    } catch (const EDataError &e) {
        QVERIFY(refused);
        QCOMPARE(e.Message(), QStringLiteral("营养食谱信息已经存在！"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TMenu")), 2);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TMenuItems")), linesBefore);
        // In the update rows, the rename made before the refused Update must not reach the table.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TMenu WHERE cSpmc = '改名'")), 0);
    }
}

void tst_uTMenu::nextCode_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("next");
    QTest::newRow("none") << QStringList{} << "2A00001";
    // The codes are stored out of order, and the next code is one above the highest: 2A00012 gives
    // 2A00013.
    QTest::newRow("highest in text order") << QStringList{QStringLiteral("2A00012"), QStringLiteral("2A00007")} << "2A00013";
}

void tst_uTMenu::nextCode()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, next);
    for (const QString &code : stored)
        db->exec(QStringLiteral("INSERT INTO TMenu (cMenuCode, cSpmc) VALUES ('%1', 'x')").arg(code));
    QCOMPARE(manager->GetNewMenuCode(), next);
}

void tst_uTMenu::deleteRefusedWhileAssigned()
{
    // Breaks when an assigned menu is deleted, or when the delete leaves lines behind or logs in
    // the wrong order.
    auto m = menu(QStringLiteral("2A00001"), {{QStringLiteral("早餐"), rice, 2}, {QStringLiteral("午餐"), rice, 1}});
    db->exec(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName) VALUES ('0000000001', '张三')"));
    const int patient = db->scalar(QStringLiteral("SELECT cID FROM TPatientInfo")).toInt();
    // A cMenuType 1 assessment names the menu. The refusal message carries the patient's name read
    // from TPatientInfo.
    db->exec(QStringLiteral("INSERT INTO TMenuAssessment (cPatientID, cMenuType, cMenuID, cDRIsID) VALUES (%1, 1, %2, 1)")
                 .arg(patient)
                 .arg(m->ID()));
    try {
        m->Delete();
        QFAIL("an assigned menu was deleted");
    } catch (const EDataError &e) {
        QCOMPARE(e.Message(), QStringLiteral("营养食谱已经分配给病员“张三”使用，不能删除！"));
    }
    // The refused delete leaves both lines in place.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TMenuItems WHERE cMenuID = %1").arg(m->ID())), 2);

    db->exec(QStringLiteral("DELETE FROM TMenuAssessment"));
    m->Delete();
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TMenu")), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TMenuItems")), 0);
    const QStringList audit = auditTexts(QStringLiteral("营养食谱删除"));
    QCOMPARE(audit.size(), 2);
    QVERIFY(audit[0].contains(QStringLiteral("营养食谱删除明细。食谱 ID(%1)").arg(m->ID())));
    QVERIFY(audit[1].contains(QStringLiteral("营养食谱删除 ID(%1)").arg(m->ID())));
}

void tst_uTMenu::flaggedLineGoesAtNextSave()
{
    auto m = menu(QStringLiteral("2A00001"), {{QStringLiteral("早餐"), rice, 2}, {QStringLiteral("午餐"), rice, 1}});
    // The flagged line is deleted by the next Update, but it stays in the object's list, which
    // still counts 2.
    m->GetItem(0)->SetDeleteFlag(true);
    m->Update();
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TMenuItems WHERE cMenuID = %1").arg(m->ID())), 1);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TMenuItems WHERE cCb = '早餐'")), 0);
    QCOMPARE(m->GetItemCount(), 2);
}

void tst_uTMenu::unmodifiedUpdateStillWritesLines()
{
    // The menu row is unchanged, a line is not: the line is written and the update is logged.
    auto m = menu(QStringLiteral("2A00001"), {{QStringLiteral("早餐"), rice, 2}});
    // Insert leaves the header unmodified, so the Update below is driven only by the changed line.
    QVERIFY(!m->Modified());
    m->GetItem(0)->SetMffs(3);
    m->Update();
    QCOMPARE(db->scalar(QStringLiteral("SELECT cMffs FROM TMenuItems")).toDouble(), 3.0);
    QCOMPARE(db->auditLines(QStringLiteral("营养食谱修改 ID(%1)%").arg(m->ID())), 1);
}

void tst_uTMenu::cloneNeedsNewCode()
{
    auto m = menu(QStringLiteral("2A00001"), {{QStringLiteral("早餐"), rice, 2}, {QStringLiteral("午餐"), rice, 1}});
    const int source = m->ID();
    // Clone keeps the code and renames the menu, so Insert is refused by the code check and the
    // key stays -1.
    m->Clone();
    QCOMPARE(m->cSpmc(), QStringLiteral("复件 食谱2A00001"));
    QVERIFY_THROWS_EXCEPTION(EDataError, m->Insert());
    QCOMPARE(m->ID(), -1);
    m->SetMenuCode(manager->GetNewMenuCode());
    m->Insert();
    QVERIFY(m->ID() > source);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TMenuItems WHERE cMenuID = %1").arg(m->ID())), 2);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TMenuItems WHERE cMenuID = %1").arg(source)), 2);
}

void tst_uTMenu::failedLineLeavesNothing()
{
    // Breaks when the menu or its first line stays after the second line failed, or when a
    // retry does not write everything again.
    db->refuseInserts(QStringLiteral("TMenuItems"), QStringLiteral("NEW.cMffs = 13"));
    auto m = manager->NewMenu();
    m->SetMenuCode(QStringLiteral("2A00001"));
    for (double portions : {1.0, 13.0}) {
        TMenuItems *line = m->GetItem(m->AddItem());
        line->SetCb(QStringLiteral("早餐"));
        line->SetRecipeID(rice);
        line->SetMffs(portions);
    }
    QVERIFY_THROWS_EXCEPTION(EDataError, m->Insert());
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TMenu")), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TMenuItems")), 0);
    QCOMPARE(m->ID(), -1);
    // The mended line lets the same object be inserted again with both lines.
    m->GetItem(1)->SetMffs(2);
    m->Insert();
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TMenuItems WHERE cMenuID = %1").arg(m->ID())), 2);
}

void tst_uTMenu::linesInMealOrder()
{
    // UTF-8 order would give 晚餐 first; the day's order is the pinyin order, descending.
    auto m = menu(QStringLiteral("2A00001"), {{QStringLiteral("加餐"), rice, 1},
                                               {QStringLiteral("晚餐"), rice, 1},
                                               {QStringLiteral("早餐"), rice, 1},
                                               {QStringLiteral("午餐"), rice, 1}});
    const QStringList expected = {QStringLiteral("早餐"), QStringLiteral("午餐"), QStringLiteral("晚餐"), QStringLiteral("加餐")};
    // LoadItems reads the lines back from the table, so the order checked is the query's order,
    // not the order they were added in.
    m->LoadItems();
    QStringList loaded;
    for (int i = 0; i < m->GetItemCount(); ++i)
        loaded << m->GetItem(i)->cCb();
    QCOMPARE(loaded, expected);

    QString sql;
    // The print query keeps the same meal order and joins the recipe for cRecipeName.
    m->GetPrintSQL(sql);
    TClientDataSet ds(db->connection());
    ds.SetCommandText(sql);
    ds.Open();
    QStringList printed;
    for (; !ds.Eof(); ds.Next()) {
        QCOMPARE(ds.FieldByName(QStringLiteral("cMenuCode")).AsString(), QStringLiteral("2A00001"));
        QCOMPARE(ds.FieldByName(QStringLiteral("cRecipeName")).AsString(), QStringLiteral("米饭"));
        printed << ds.FieldByName(QStringLiteral("cCb")).AsString();
    }
    QCOMPARE(printed, expected);
}

void tst_uTMenu::missingRecipeAndMissingMenu()
{
    auto m = menu(QStringLiteral("2A00001"), {{QStringLiteral("早餐"), rice, 1}});
    // With its recipe gone, the line still loads, with an empty recipe code and name but the
    // recipe key kept.
    db->exec(QStringLiteral("DELETE FROM TRecipe"));
    auto list = manager->List();
    QCOMPARE(list->Open(), 0);
    auto loaded = manager->NewMenu();
    // LoadFromDataSet reads the menu from the list's current row, which here is the only stored
    // menu.
    loaded->LoadFromDataSet(list->DataSet());
    QCOMPARE(loaded->GetItemCount(), 1);
    QCOMPARE(loaded->GetItem(0)->cRecipeCode(), QString());
    QCOMPARE(loaded->GetItem(0)->cRecipeName(), QString());
    QCOMPARE(loaded->GetItem(0)->cRecipeID(), rice);

    // A key that matches no menu: only the code goes.
    loaded->SetID(m->ID() + 100);
    loaded->Load();
    // Unlike the dietary recall's Load, which resets the key to -1, this Load keeps the key that
    // was set.
    QCOMPARE(loaded->ID(), m->ID() + 100);
    QCOMPARE(loaded->cMenuCode(), QString());
    QCOMPARE(loaded->cSpmc(), QStringLiteral("食谱2A00001"));
}

QTEST_GUILESS_MAIN(tst_uTMenu)
#include "tst_uTMenu.moc"
