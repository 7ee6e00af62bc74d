// Nutritional assessment sheets: a sheet and its items are saved and deleted together, codes
// stay unique and a changed code is kept, the print query and the list, on SQLite and on
// PostgreSQL.
#include "TestSupport.h"
#include "uTNutritionalAssessment.h"
#include "uTSqlDialect.h"
#include "uTSystemLog.h"
#include "uTNutritionalAssessmentCalc.h"

#include <QTest>

namespace K = AssessmentKey;

class tst_uTNutritionalAssessment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void insertAndLoad();
    void duplicateCode();
    void changedCodeIsStored();
    void failingItemWriteSavesNothing_data();
    void failingItemWriteSavesNothing();
    void deleteRemovesItems();
    void updateWritesChangedItems();
    void printQuery();
    void newCodes();
    void listByPatient();

private:
    // Builds an unsaved sheet with the given code, patient (7 by default), fixed name, gender and
    // age, and the 35 system items for 160 cm and 50 kg.
    std::unique_ptr<TNutritionalAssessment> newSheet(const QString &code, int patient = 7);
    // Loads into a fresh object by ID. An ID that is not stored leaves ID -1 and an empty code
    // (see insertAndLoad).
    std::unique_ptr<TNutritionalAssessment> load(int id);
    // The table and condition are pasted into the SQL as text, so callers pass literal SQL
    // fragments.
    int rows(const QString &table, const QString &condition);
    // The audit log has one table per day: this counts the lines in today's table whose operation
    // text contains `like`.
    int auditLines(const QString &like);
    //! Makes the database refuse an insert or update of the sheet item with the keyword.
    void refuseItem(const QString &event, const QString &keyword);

    // init recreates both for every test, so each test starts with empty tables.
    std::unique_ptr<TTestDatabase> db;
    std::unique_ptr<TNutritionalAssessmentManager> manager;
};

void tst_uTNutritionalAssessment::init()
{
    db = std::make_unique<TTestDatabase>();
    manager = db->engine()->NewObject<TNutritionalAssessmentManager>();
}

void tst_uTNutritionalAssessment::cleanup()
{
    // The manager is released before the database whose engine made it.
    manager.reset();
    db.reset();
}

std::unique_ptr<TNutritionalAssessment> tst_uTNutritionalAssessment::newSheet(const QString &code, int patient)
{
    auto sheet = manager->NewNutritionalAssessment();
    sheet->SetNACode(code);
    sheet->SetPatientID(patient);
    sheet->SetName(QStringLiteral("王芳"));
    sheet->SetGender(QStringLiteral("女"));
    sheet->SetAge(56);
    TNutritionalAssessmentCalc::AddSystemItems(*sheet, 160, 50);
    return sheet;
}

std::unique_ptr<TNutritionalAssessment> tst_uTNutritionalAssessment::load(int id)
{
    auto sheet = manager->NewNutritionalAssessment();
    sheet->SetID(id);
    sheet->Load();
    return sheet;
}

int tst_uTNutritionalAssessment::rows(const QString &table, const QString &condition)
{
    return db->scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, condition)).toInt();
}

int tst_uTNutritionalAssessment::auditLines(const QString &like)
{
    TSystemLog_database *audit = db->engine()->AuditLog();
    const QString table = audit->QualifyLogTableName(TSystemLog_database::DayTableName(QDate::currentDate()));
    try {
        // The phrase is wrapped in % on both sides and quoted with SqlQuote, so it matches
        // anywhere in cOperateMean.
        return rows(table, QStringLiteral("cOperateMean LIKE ") + SqlQuote(QLatin1Char('%') + like + QLatin1Char('%')));
    } catch (const EDataError &) {
        return 0; // no line today yet
    }
}

void tst_uTNutritionalAssessment::refuseItem(const QString &event, const QString &keyword)
{
    // PostgreSQL needs a plpgsql trigger function, while SQLite takes a WHEN clause inline. Both
    // make the row whose ckeyword equals the keyword fail with 'refused', which reaches the code
    // under test as EDataError.
    if (db->isPostgres()) {
        db->exec(QStringLiteral("CREATE FUNCTION refuse_item() RETURNS trigger AS $$ BEGIN IF NEW.ckeyword = '%1' THEN "
                                "RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql").arg(keyword));
        // `event` is INSERT or UPDATE, so only that kind of write is refused.
        db->exec(QStringLiteral("CREATE TRIGGER t_refuse_item BEFORE %1 ON TNutritionalAssessment_Items FOR EACH ROW "
                                "EXECUTE FUNCTION refuse_item()").arg(event));
    } else {
        db->exec(QStringLiteral("CREATE TRIGGER t_refuse_item BEFORE %1 ON TNutritionalAssessment_Items "
                                "WHEN NEW.ckeyword = '%2' BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(event, keyword));
    }
}

// The 35 system items plus one free item make 36. The free item is last, at index 35, and height
// is first. Creator and operator names come back from BaseLinkMan through the stored IDs.
void tst_uTNutritionalAssessment::insertAndLoad()
{
    db->exec(QStringLiteral("INSERT INTO BaseLinkMan (cCode, cShow) VALUES ('0001', '张营养')"));
    const int person = db->scalar(QStringLiteral("SELECT cID FROM BaseLinkMan WHERE cCode = '0001'")).toInt();
    auto sheet = newSheet(QStringLiteral("20240301001"));
    sheet->SetCreatorID(person);
    sheet->SetOperatorID(person);
    sheet->SetYypjjg(QStringLiteral("轻度营养不良"));
    TNutritionalAssessment_Item *free = sheet->GetItem(sheet->AddItem());
    free->SetItem(QStringLiteral("血红蛋白"));
    free->SetResult(118);
    sheet->Insert();
    QVERIFY(sheet->ID() > 0);
    // A successful Insert clears Modified.
    QVERIFY(!sheet->Modified());

    auto stored = load(sheet->ID());
    QCOMPARE(stored->cNACode(), QStringLiteral("20240301001"));
    QCOMPARE(stored->cPatientID(), 7);
    QCOMPARE(stored->cAge(), 56);
    QCOMPARE(stored->cYypjjg(), QStringLiteral("轻度营养不良"));
    QCOMPARE(stored->cCreator(), QStringLiteral("张营养"));
    QCOMPARE(stored->cOperator(), QStringLiteral("张营养"));
    QCOMPARE(stored->GetItemCount(), 36);
    QCOMPARE(stored->GetItem(0)->ckeyword(), K::Height);
    QCOMPARE(stored->GetItem(35)->cItem(), QStringLiteral("血红蛋白"));
    QCOMPARE(stored->FindItemByKeyword(K::Weight)->cResult(), 50.0);
    // Insert gives each item its own key.
    QVERIFY(stored->FindItemByKeyword(K::Weight)->ID() > 0);

    // ID + 100 is not stored, so Load leaves the object empty with ID -1.
    auto missing = load(sheet->ID() + 100);
    QCOMPARE(missing->ID(), -1);
    QCOMPARE(missing->cNACode(), QString());
}

// Insert and Update reject a code that is already taken, each with its own message. A rejected
// insert writes neither the header nor its 35 items and leaves the ID at -1.
void tst_uTNutritionalAssessment::duplicateCode()
{
    auto first = newSheet(QStringLiteral("20240301001"));
    first->Insert();
    auto second = newSheet(QStringLiteral("20240301001"));
    try {
        second->Insert();
        QFAIL("a duplicate code was inserted");
    } catch (const EDataError &e) {
        QCOMPARE(e.Message(), QStringLiteral("营养评价单已经存在！"));
    }
    QCOMPARE(second->ID(), -1);
    QCOMPARE(rows(QStringLiteral("TNutritionalAssessment"), QStringLiteral("1=1")), 1);
    QCOMPARE(rows(QStringLiteral("TNutritionalAssessment_Items"), QStringLiteral("1=1")), 35);

    // The second sheet is saved under a free code, then refused when it takes the first sheet's
    // code. The stored code stays 20240301002.
    second->SetNACode(QStringLiteral("20240301002"));
    second->Insert();
    second->SetNACode(QStringLiteral("20240301001"));
    try {
        second->Update();
        QFAIL("a duplicate code was stored");
    } catch (const EDataError &e) {
        QCOMPARE(e.Message(), QStringLiteral("营养评价信息已经存在！"));
    }
    QCOMPARE(load(second->ID())->cNACode(), QStringLiteral("20240301002"));
}

// A code typed over a stored sheet's code is saved, not only checked.
void tst_uTNutritionalAssessment::changedCodeIsStored()
{
    auto sheet = newSheet(QStringLiteral("20240301001"));
    sheet->Insert();
    sheet->SetNACode(QStringLiteral("20240301009"));
    sheet->Update();
    QCOMPARE(load(sheet->ID())->cNACode(), QStringLiteral("20240301009"));
}

void tst_uTNutritionalAssessment::failingItemWriteSavesNothing_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("new sheet") << false;
    QTest::newRow("stored sheet") << true;
}

// What breaks: a sheet header written without its items (or with half of them) when one item
// cannot be written, or items that a rolled back save left marked as stored.
void tst_uTNutritionalAssessment::failingItemWriteSavesNothing()
{
    // When stored, the header and two items change and the NB update is refused: the name stays 王芳
    // and BMI stays 0. When new, the NB insert is refused: no header or item row exists, and items
    // keep ID -1, so a retry inserts them rather than updating.
    QFETCH(bool, stored);
    auto sheet = newSheet(QStringLiteral("20240301001"));
    if (stored) {
        sheet->Insert();
        refuseItem(QStringLiteral("UPDATE"), K::NB);
        sheet->SetName(QStringLiteral("王芳芳"));
        sheet->FindItemByKeyword(K::BMI)->SetResult(19.5);
        sheet->FindItemByKeyword(K::NB)->SetResult(-1.9);
        QVERIFY_THROWS_EXCEPTION(EDataError, sheet->Update());
        auto kept = load(sheet->ID());
        QCOMPARE(kept->cName(), QStringLiteral("王芳"));
        QCOMPARE(kept->FindItemByKeyword(K::BMI)->cResult(), 0.0);
    } else {
        refuseItem(QStringLiteral("INSERT"), K::NB);
        QVERIFY_THROWS_EXCEPTION(EDataError, sheet->Insert());
        QCOMPARE(sheet->ID(), -1);
        QCOMPARE(rows(QStringLiteral("TNutritionalAssessment"), QStringLiteral("1=1")), 0);
        QCOMPARE(rows(QStringLiteral("TNutritionalAssessment_Items"), QStringLiteral("1=1")), 0);
        QCOMPARE(sheet->FindItemByKeyword(K::Height)->ID(), -1);
    }
    // The failed save leaves no transaction open.
    QCOMPARE(db->connection()->TransactionDepth(), 0);
    const QString audited = stored ? QStringLiteral("营养评价信息修改") : QStringLiteral("营养评价信息新增");
    // A failed save writes no audit line.
    QCOMPARE(auditLines(audited), 0);

    // PostgreSQL's DROP TRIGGER needs the table name, while SQLite's does not.
    db->exec(QStringLiteral("DROP TRIGGER t_refuse_item") + (db->isPostgres() ? QStringLiteral(" ON TNutritionalAssessment_Items") : QString()));
    // Saving the same object again, with the trigger gone, must now succeed.
    if (stored)
        sheet->Update();
    else
        sheet->Insert();
    // The audit line names the sheet's ID and code.
    QCOMPARE(auditLines(audited + QStringLiteral(" ID(%1), NACode(20240301001)").arg(sheet->ID())), 1);
    auto saved = load(sheet->ID());
    // Still 35 items: the failed attempt left no extra rows.
    QCOMPARE(saved->GetItemCount(), 35);
    QCOMPARE(saved->FindItemByKeyword(K::Height)->cResult(), 160.0);
    if (stored) {
        QCOMPARE(saved->cName(), QStringLiteral("王芳芳"));
        QCOMPARE(saved->FindItemByKeyword(K::BMI)->cResult(), 19.5);
        QCOMPARE(saved->FindItemByKeyword(K::NB)->cResult(), -1.9);
    }
}

// Deleting a sheet removes its items by cNutritionalAssessment_ID. The other sheet keeps all 35 of
// its items.
void tst_uTNutritionalAssessment::deleteRemovesItems()
{
    auto kept = newSheet(QStringLiteral("20240301001"));
    kept->Insert();
    auto sheet = newSheet(QStringLiteral("20240301002"));
    sheet->Insert();
    sheet->Delete();
    QCOMPARE(rows(QStringLiteral("TNutritionalAssessment"), QStringLiteral("cNA_ID = %1").arg(sheet->ID())), 0);
    QCOMPARE(rows(QStringLiteral("TNutritionalAssessment_Items"), QStringLiteral("cNutritionalAssessment_ID = %1").arg(sheet->ID())), 0);
    QCOMPARE(rows(QStringLiteral("TNutritionalAssessment_Items"), QStringLiteral("cNutritionalAssessment_ID = %1").arg(kept->ID())), 35);
}

// An unchanged header is not rewritten, but changed, added and deleted items are saved.
void tst_uTNutritionalAssessment::updateWritesChangedItems()
{
    // The stored cOperatorDatetime is overwritten directly. If Update rewrote the unchanged
    // header, the stamp would move.
    auto sheet = newSheet(QStringLiteral("20240301001"));
    sheet->Insert();
    const QDateTime stamp = QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5));
    db->exec(QStringLiteral("UPDATE TNutritionalAssessment SET cOperatorDatetime = '2020-01-02 03:04:05'"));
    auto stored = load(sheet->ID());
    stored->FindItemByKeyword(K::Weight)->SetResult(52);
    stored->FindItemByKeyword(K::SGA)->SetDeleteFlag(true);
    TNutritionalAssessment_Item *free = stored->GetItem(stored->AddItem());
    free->SetItem(QStringLiteral("血红蛋白"));
    stored->Update();

    auto again = load(sheet->ID());
    QCOMPARE(again->cOperatorDatetime(), stamp);
    // 35 − 1 deleted (SGA) + 1 added = 35, with the free item at index 34.
    QCOMPARE(again->GetItemCount(), 35);
    QCOMPARE(again->FindItemByKeyword(K::Weight)->cResult(), 52.0);
    QVERIFY(!again->FindItemByKeyword(K::SGA));
    QCOMPARE(again->GetItem(34)->cItem(), QStringLiteral("血红蛋白"));
}

// The print query returns one row per item flagged for the report, for this sheet only. That is
// the first three system items, which are shown by default, plus ALB and TLC, in show order.
void tst_uTNutritionalAssessment::printQuery()
{
    auto sheet = newSheet(QStringLiteral("20240301001"));
    sheet->FindItemByKeyword(K::ALB)->SetShowInReport(1);
    sheet->FindItemByKeyword(K::ALB)->SetResult(35);
    // The lymphocyte count keeps its unit as stored and prints it with the power raised.
    sheet->FindItemByKeyword(K::TLC)->SetShowInReport(1);
    sheet->FindItemByKeyword(K::TLC)->SetUnit(QStringLiteral("×109/L"));
    sheet->Insert();
    auto other = newSheet(QStringLiteral("20240301002"));
    other->Insert();

    TClientDataSet ds(db->connection());
    ds.SetCommandText(sheet->GetPrintSQL());
    ds.Open();
    QStringList printed;
    QString tlcUnit;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        QCOMPARE(ds.FieldByName(QStringLiteral("cNACode")).AsString(), QStringLiteral("20240301001"));
        printed << ds.FieldByName(QStringLiteral("ckeyword")).AsString();
        if (printed.last() == K::TLC)
            tlcUnit = ds.FieldByName(QStringLiteral("cUnit")).AsString();
    }
    QCOMPARE(printed, (QStringList{K::Height, K::Weight, K::AbdominalPerimeter, K::ALB, K::TLC}));
    QCOMPARE(tlcUnit, QStringLiteral("×10⁹/L"));
    // The stored unit is unchanged; only the printed text differs.
    QCOMPARE(db->scalar(QStringLiteral("SELECT cUnit FROM TNutritionalAssessment_Items WHERE ckeyword = 'TLC' AND cNutritionalAssessment_ID = %1")
                            .arg(sheet->ID()))
                 .toString(),
             QStringLiteral("×109/L"));

    // With every item hidden, the query returns no rows at all, not even a header row.
    for (int i = 0; i < sheet->GetItemCount(); ++i)
        sheet->GetItem(i)->SetShowInReport(0);
    sheet->Update();
    ds.Close();
    ds.Open();
    QCOMPARE(ds.RecordCount(), 0);
}

// An empty table gives today + 001, and today's 009 leads to 010. A code from another day is
// ignored even though its serial, 123, is higher.
void tst_uTNutritionalAssessment::newCodes()
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    QCOMPARE(manager->GetNewNACode(), today + QStringLiteral("001"));
    newSheet(today + QStringLiteral("009"))->Insert();
    newSheet(QStringLiteral("20000101123"))->Insert();
    QCOMPARE(manager->GetNewNACode(), today + QStringLiteral("010"));
}

// A sheet belongs to its patient by key: two patients with the same name keep their own sheets.
void tst_uTNutritionalAssessment::listByPatient()
{
    // All three sheets carry the same name, so only the patient key tells them apart.
    newSheet(QStringLiteral("20240301001"), 7)->Insert();
    newSheet(QStringLiteral("20240301002"), 8)->Insert();
    newSheet(QStringLiteral("20240301003"), 7)->Insert();
    TNutritionalAssessments *list = manager->Assessments();
    QCOMPARE(list->OpenForPatient(7), 0);
    list->DataSet()->Close();
    // After OpenForPatient(7) and Close, the count is still 2.
    QCOMPARE(list->GetRecordCount(), 2);
    // Open() without arguments keeps the patient-7 filter: 2 rows.
    QCOMPARE(list->Open(), 0);
    QCOMPARE(list->DataSet()->RecordCount(), 2);
    list->DataSet()->Last();
    auto sheet = manager->NewNutritionalAssessment();
    // Loading from the list's last row brings the sheet's items with it.
    sheet->LoadFromDataSet(list->DataSet());
    QCOMPARE(sheet->cNACode(), QStringLiteral("20240301003"));
    QCOMPARE(sheet->GetItemCount(), 35);
}

QTEST_GUILESS_MAIN(tst_uTNutritionalAssessment)
#include "tst_uTNutritionalAssessment.moc"
