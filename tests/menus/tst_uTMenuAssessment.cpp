// Menu assessments: the one-day menu saved with its assessment in one transaction, nutrition menus
// that are not saved again, the list of both menu kinds, the customised menu that goes with its
// last assessment, and the compared nutrients of a run.
#include "TestSupport.h"
#include "uTMenuAssessment.h"
#include "uTdb_BriefnessMenu.h"

#include <QTest>

// Each test slot runs against a fresh TTestDatabase made in init and dropped in cleanup, so no
// test sees the rows another one wrote; initTestCase only logs the engine.
class tst_uTMenuAssessment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup() { db.reset(); }
    void newOneDayMenuStoredFirst();
    void failedInsertLeavesNoMenu();
    void nutritionMenuNotSavedAgain_data();
    void nutritionMenuNotSavedAgain();
    void updateSavesMenuAndStampsTime();
    void patientListShowsBothKinds();
    void deleteTakesOnlyAnUnsharedCustomisedMenu_data();
    void deleteTakesOnlyAnUnsharedCustomisedMenu();
    void resultsOfOneRun_data();
    void resultsOfOneRun();

private:
    // Builds an unsaved assessment with DRIs id 1 preset; passing -1 as menu leaves the assessment
    // to store its own one-day menu on Insert, as newOneDayMenuStoredFirst expects.
    std::unique_ptr<TMenuAssessment> newAssessment(int patient, int type, int menu);
    // Inserts a one-day menu directly and returns its key; the name is the fixed prefix followed
    // by the code, so "PR00001" gives "食谱PR00001", the name patientListShowsBothKinds compares
    // after trimming.
    int oneDayMenu(const QString &code, int editType);
    // Also reads a single integer column, such as a key or cNum, not only counts.
    int count(const QString &sql) { return db->scalar(sql).toInt(); }

    std::unique_ptr<TTestDatabase> db;
};

void tst_uTMenuAssessment::initTestCase()
{
    // Logs which database engine the run uses, so a failure can be tied to SQLite or PostgreSQL
    // behaviour.
    qInfo("database engine: %s", qPrintable(TTestDatabase::engineName()));
}

void tst_uTMenuAssessment::init()
{
    db = std::make_unique<TTestDatabase>();
}

std::unique_ptr<TMenuAssessment> tst_uTMenuAssessment::newAssessment(int patient, int type, int menu)
{
    auto a = db->engine()->NewObject<TMenuAssessment>();
    a->SetPatientID(patient);
    a->SetMenuType(type);
    a->SetMenuID(menu);
    // A normal DRIs id is preset so that only failedInsertLeavesNoMenu, by setting -99, trips the
    // refusal on that column.
    a->SetDRIsID(1);
    return a;
}

int tst_uTMenuAssessment::oneDayMenu(const QString &code, int editType)
{
    auto m = db->engine()->NewObject<Tdb_BriefnessMenu>();
    m->Clear();
    m->SetBMCode(code);
    m->SetSpmc(QStringLiteral("食谱") + code);
    m->SetEdit_type(editType);
    m->Insert();
    return m->ID();
}

void tst_uTMenuAssessment::newOneDayMenuStoredFirst()
{
    // With no menu key, Insert must first write the menu held by GetBriefnessMenu and then take
    // its new key into cMenuID.
    auto a = newAssessment(12, amtBriefnessMenu, -1);
    Tdb_BriefnessMenu *menu = a->GetBriefnessMenu();
    menu->SetBMCode(QStringLiteral("PR00001"));
    menu->SetSpmc(QStringLiteral("减脂餐 - 张三"));
    menu->SetEdit_type(1);
    a->Insert();
    QVERIFY(menu->ID() > 0);
    QCOMPARE(a->cMenuID(), menu->ID());
    // The key reached the stored row, not just the object in memory.
    QCOMPARE(count(QStringLiteral("SELECT cMenuID FROM TMenuAssessment WHERE cID = %1").arg(a->ID())), menu->ID());
    // Exactly one insert audit line, named by the assessment key.
    QCOMPARE(db->auditLines(QStringLiteral("食谱营养评价信息新增 ID(%1)").arg(a->ID())), 1);

    auto back = db->engine()->NewObject<TMenuAssessment>();
    back->SetID(a->ID());
    // A fresh object loaded by key alone gets the menu's name and code back from the menu row.
    back->Load();
    QCOMPARE(back->cMenuName(), QStringLiteral("减脂餐 - 张三"));
    QCOMPARE(back->GetBriefnessMenu()->cBMCode(), QStringLiteral("PR00001"));

    // The label prints the menu's columns first, then the patient's.
    db->exec(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName) VALUES ('0000000001', '张三')"));
    // TPatientInfo holds only the row just inserted, so this reads its key.
    back->SetPatientID(db->scalar(QStringLiteral("SELECT cID FROM TPatientInfo")).toInt());
    QString sql;
    // GetPrintSQL fills sql by reference; the label must come back as one row joining menu and
    // patient columns.
    back->GetPrintSQL(sql);
    TClientDataSet label(db->connection());
    label.SetCommandText(sql);
    label.Open();
    QCOMPARE(label.RecordCount(), 1);
    QCOMPARE(label.FieldByName(QStringLiteral("cSpmc")).AsString(), QStringLiteral("减脂餐 - 张三"));
    QCOMPARE(label.FieldByName(QStringLiteral("cName")).AsString(), QStringLiteral("张三"));
    QCOMPARE(label.FieldByName(QStringLiteral("cBMCode")).AsString(), QStringLiteral("PR00001"));
}

// A refused assessment row takes the menu saved before it back with it, and the objects keep what
// they held, so that the next save writes both.
void tst_uTMenuAssessment::failedInsertLeavesNoMenu()
{
    // The database refuses the assessment row only when cDRIsID is -99, after the menu row has
    // already been written in the same transaction.
    db->refuseInserts(QStringLiteral("TMenuAssessment"), QStringLiteral("NEW.cDRIsID = -99"));
    auto a = newAssessment(12, amtBriefnessMenu, -1);
    a->SetDRIsID(-99);
    a->GetBriefnessMenu()->SetBMCode(QStringLiteral("PR00001"));
    QVERIFY_THROWS_EXCEPTION(EDataError, a->Insert());
    // The rollback removed the menu row, and the keys in memory went back to -1.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TBriefnessMenu")), 0);
    QCOMPARE(a->ID(), -1);
    QCOMPARE(a->cMenuID(), -1);
    QCOMPARE(a->GetBriefnessMenu()->ID(), -1);

    // With a normal DRIs id the retry succeeds and leaves exactly one menu row, so the refused
    // attempt left no extra row behind.
    a->SetDRIsID(3);
    a->Insert();
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TBriefnessMenu")), 1);
    QCOMPARE(a->cMenuID(), a->GetBriefnessMenu()->ID());
}

void tst_uTMenuAssessment::nutritionMenuNotSavedAgain_data()
{
    // One row uses a stored nutrition menu; the other keeps key -1.
    QTest::addColumn<bool>("stored");
    QTest::newRow("stored menu") << true;
    QTest::newRow("unsaved menu") << false;
}

// A nutrition menu is saved by its own editor before it is evaluated; one without a key cannot be
// named by an assessment.
void tst_uTMenuAssessment::nutritionMenuNotSavedAgain()
{
    QFETCH(bool, stored);
    int menu = -1;
    if (stored) {
        db->exec(QStringLiteral("INSERT INTO TMenu (cMenuCode, cSpmc) VALUES ('2A00001', '普食')"));
        // TMenu holds only this row, so count returns its cID.
        menu = count(QStringLiteral("SELECT cID FROM TMenu"));
    }
    auto a = newAssessment(12, amtMenu, menu);
    if (stored) {
        a->Insert();
        QVERIFY(a->ID() > 0);
        // TMenu still holds one row, so inserting an amtMenu assessment does not write the
        // nutrition menu again.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TMenu")), 1);
    } else {
        try {
            a->Insert();
            QFAIL("an assessment of an unsaved nutrition menu was stored");
        } catch (const EDataError &e) {
            // The exact message is checked, so changing its text breaks this test.
            QCOMPARE(e.Message(), QStringLiteral("营养食谱还没有保存，请先保存营养食谱！"));
        }
        QCOMPARE(a->ID(), -1);
    }
    // One assessment row when the menu was stored, none when Insert was refused.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TMenuAssessment")), stored ? 1 : 0);
}

void tst_uTMenuAssessment::updateSavesMenuAndStampsTime()
{
    auto a = newAssessment(12, amtBriefnessMenu, -1);
    a->GetBriefnessMenu()->SetBMCode(QStringLiteral("PR00001"));
    a->Insert();

    // Not modified: the menu is saved, the assessment row and its audit line are not written.
    auto stored = db->engine()->NewObject<TMenuAssessment>();
    stored->SetID(a->ID());
    stored->Load();
    // A freshly loaded object starts unmodified, so this Update only has the menu change to write.
    QVERIFY(!stored->Modified());
    stored->GetBriefnessMenu()->SetSpmc(QStringLiteral("低盐餐"));
    stored->Update();
    QCOMPARE(db->scalar(QStringLiteral("SELECT cSpmc FROM TBriefnessMenu")).toString(), QStringLiteral("低盐餐"));
    // The trailing % matches any modify line, so no assessment modify line at all was written.
    QCOMPARE(db->auditLines(QStringLiteral("食谱营养评价信息修改%")), 0);

    // Modified: the change time is stored with its time of day, as the record holds it.
    db->exec(QStringLiteral("UPDATE TMenuAssessment SET cOperatorDatetime = '2020-01-02 00:00:00'"));
    a->SetDRIsID(7);
    a->Update();
    auto back = db->engine()->NewObject<TMenuAssessment>();
    back->SetID(a->ID());
    back->Load();
    QCOMPARE(back->cDRIsID(), 7);
    // The stored stamp equals the one in memory down to the time of day, and the next line puts it
    // within two minutes of now.
    QCOMPARE(back->cOperatorDatetime(), a->cOperatorDatetime());
    QVERIFY(qAbs(back->cOperatorDatetime().secsTo(QDateTime::currentDateTime())) < 120);
    QCOMPARE(db->auditLines(QStringLiteral("食谱营养评价信息修改 ID(%1)").arg(a->ID())), 1);
}

void tst_uTMenuAssessment::patientListShowsBothKinds()
{
    db->exec(QStringLiteral("INSERT INTO TMenu (cMenuCode, cSpmc) VALUES ('2A00001', '普食')"));
    const int menu = count(QStringLiteral("SELECT cID FROM TMenu"));
    const int oneDay = oneDayMenu(QStringLiteral("PR00001"), 1);
    newAssessment(12, amtMenu, menu)->Insert();
    newAssessment(12, amtBriefnessMenu, oneDay)->Insert();
    // Patient 13 assesses the same one-day menu; that row must not appear in patient 12's list.
    newAssessment(13, amtBriefnessMenu, oneDay)->Insert();

    auto list = db->engine()->NewObject<TMenuAssessmentManager>();
    // OpenForPatient returns 0 here on success.
    QCOMPARE(list->List()->OpenForPatient(12), 0);
    TClientDataSet *ds = list->List()->DataSet();
    QStringList rows;
    for (; !ds->Eof(); ds->Next())
        rows << ds->FieldByName(QStringLiteral("cMenuTypeName")).AsString() + QLatin1Char('/')
                    + ds->FieldByName(QStringLiteral("cMenuName")).AsString().trimmed();
    // Expected order: the nutrition menu row first, then the one-day menu row.
    QCOMPARE(rows, QStringList({QStringLiteral("营养食谱/普食"), QStringLiteral("定制食谱/食谱PR00001")}));

    auto a = newAssessment(12, amtMenu, menu);
    QString text = QStringLiteral("?");
    a->GetMenuTypeText(text);
    QCOMPARE(text, QStringLiteral("营养食谱"));
    text = QStringLiteral("?");
    // 5 is not one of the known menu types, so GetMenuTypeText leaves text alone and the "?"
    // sentinel shows it.
    a->SetMenuType(5);
    a->GetMenuTypeText(text);
    QCOMPARE(text, QStringLiteral("?"));
}

void tst_uTMenuAssessment::deleteTakesOnlyAnUnsharedCustomisedMenu_data()
{
    QTest::addColumn<int>("editType");
    QTest::addColumn<bool>("shared");
    QTest::addColumn<bool>("menuDeleted");
    // edit type 1 is the customised kind; only an unshared customised menu is removed along with
    // its assessment.
    QTest::newRow("customised, its only assessment") << 1 << false << true;
    QTest::newRow("customised, named by another") << 1 << true << false;
    QTest::newRow("general menu") << 0 << false << false;
    QTest::newRow("group menu") << 2 << false << false;
}

void tst_uTMenuAssessment::deleteTakesOnlyAnUnsharedCustomisedMenu()
{
    QFETCH(int, editType);
    QFETCH(bool, shared);
    QFETCH(bool, menuDeleted);
    const int menu = oneDayMenu(QStringLiteral("PR00001"), editType);
    // A second customised menu whose hierarchy row names the first as its source, so the
    // deletion's effect on that link can be checked.
    const int copy = oneDayMenu(QStringLiteral("PR00002"), 1);
    // One item line, so that deleting the menu's items can be counted.
    db->exec(QStringLiteral("INSERT INTO TBriefnessMenuItems (cMenuID, cCb, cFoodName) VALUES (%1, '早餐', '米饭')").arg(menu));
    db->exec(QStringLiteral("INSERT INTO TMenu_Hierarchy (menuID, sourceMenuID) VALUES (%1, %2)").arg(copy).arg(menu));
    auto a = newAssessment(12, amtBriefnessMenu, menu);
    a->Insert();
    if (shared)
        newAssessment(13, amtBriefnessMenu, menu)->Insert();

    a->Delete();
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TMenuAssessment WHERE cID = %1").arg(a->ID())), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TBriefnessMenu WHERE cBM_ID = %1").arg(menu)), menuDeleted ? 0 : 1);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TBriefnessMenuItems WHERE cMenuID = %1").arg(menu)), menuDeleted ? 0 : 1);
    // This reads the link's sourceMenuID: after the menu is deleted it is -100, otherwise it still
    // names the menu.
    QCOMPARE(count(QStringLiteral("SELECT sourceMenuID FROM TMenu_Hierarchy WHERE menuID = %1").arg(copy)), menuDeleted ? -100 : menu);
    // The trailing % lets the menu delete line carry text after the key.
    QCOMPARE(db->auditLines(QStringLiteral("简单食谱删除 ID(%1)%").arg(menu)), menuDeleted ? 1 : 0);
    // Deleting the assessment writes one audit line in every data row.
    QCOMPARE(db->auditLines(QStringLiteral("食谱营养评价信息删除 ID(%1)").arg(a->ID())), 1);
}

void tst_uTMenuAssessment::resultsOfOneRun_data()
{
    QTest::addColumn<double>("standard");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("percent");
    QTest::addColumn<double>("adjust");
    // 1500 / 2000 × 100 gives 75 percent and 1500 − 2000 gives −500; with standard 0 the percent
    // is 0 rather than a division by zero, and the adjustment is 12.5 − 0.
    QTest::newRow("below the standard") << 2000.0 << 1500.0 << 75.0 << -500.0;
    QTest::newRow("no standard") << 0.0 << 12.5 << 0.0 << 12.5;
}

// One object is filled and inserted for every nutrient of a run; the run reads back in that order.
void tst_uTMenuAssessment::resultsOfOneRun()
{
    QFETCH(double, standard);
    QFETCH(double, value);
    QFETCH(double, percent);
    QFETCH(double, adjust);
    const QString run = QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
    auto r = db->engine()->NewObject<TMenuAssessmentResult>();
    // Cleared once; the same object is inserted again for each nutrient with only its name
    // changed.
    r->Clear();
    r->SetGUID(run);
    for (const QString &item : {QStringLiteral("能量(Encal)"), QStringLiteral("钙")}) {
        r->SetItemName(item);
        r->SetCompared(standard, value);
        r->Insert();
    }
    // A third row under another run key, still named 钙; the filter must leave it out.
    r->SetGUID(QStringLiteral("{other}"));
    r->Insert();

    auto results = db->engine()->NewObject<TMenuAssessmentResultManager>();
    // The run key is bound as a named parameter, not spliced into the SQL.
    results->List()->SetFilter(TSqlCondition(QStringLiteral("cGUID = :run"), {{QStringLiteral("run"), run}}));
    QCOMPARE(results->List()->Open(), 0);
    TClientDataSet *ds = results->List()->DataSet();
    QStringList items;
    for (; !ds->Eof(); ds->Next()) {
        items << ds->FieldByName(QStringLiteral("cItemName")).AsString();
        QCOMPARE(ds->FieldByName(QStringLiteral("cPercent")).AsFloat(), percent);
        QCOMPARE(ds->FieldByName(QStringLiteral("cAdjustValue")).AsFloat(), adjust);
    }
    // Rows read back in the order they were inserted.
    QCOMPARE(items, QStringList({QStringLiteral("能量(Encal)"), QStringLiteral("钙")}));
}

// Runs the tests with a console application, no GUI.
QTEST_GUILESS_MAIN(tst_uTMenuAssessment)
#include "tst_uTMenuAssessment.moc"
