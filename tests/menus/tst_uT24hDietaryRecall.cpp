// 24-hour dietary recalls: one recall per patient and day (checked on insert and on a date change,
// with the unique index behind the check), header and lines in one transaction, the audit lines,
// and the lines by meal and dish in pinyin order on both engines.
#include "TestSupport.h"
#include "uT24hDietaryRecall.h"

#include <QTest>

class tst_uT24hDietaryRecall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup() { db.reset(); }
    void onePerPatientAndDay();
    void indexCatchesWhatTheCheckMissed();
    void failedLineLeavesNoRecall();
    void linesByMealThenDish();
    void updateAndDeleteAudited();
    void stepStoresDaysAndIndexesThem();

private:
    std::unique_ptr<T24hDietaryRecall> recall(int patient, const QDateTime &day, const QStringList &lines = {});
    int count(const QString &sql) { return db->scalar(sql).toInt(); }

    std::unique_ptr<TTestDatabase> db;
    std::unique_ptr<T24hDietaryRecallManager> manager;
};

void tst_uT24hDietaryRecall::initTestCase()
{
    qInfo("database engine: %s", qPrintable(TTestDatabase::engineName()));
}

void tst_uT24hDietaryRecall::init()
{
    db = std::make_unique<TTestDatabase>();
    manager = db->engine()->NewObject<T24hDietaryRecallManager>();
}

// Lines as "meal/dish/food".
std::unique_ptr<T24hDietaryRecall> tst_uT24hDietaryRecall::recall(int patient, const QDateTime &day, const QStringList &lines)
{
    auto r = manager->NewDietaryRecall();
    r->SetPatientID(patient);
    r->SetDate(day);
    r->SetEncal(1800);
    for (const QString &l : lines) {
        const QStringList parts = l.split(QLatin1Char('/'));
        T24hDietaryRecallItem *item = r->GetItem(r->AddItem());
        item->SetCb(parts[0]);
        item->SetCpmc(parts[1]);
        item->SetFoodName(parts[2]);
        item->SetSwzl(100);
    }
    return r;
}

void tst_uT24hDietaryRecall::onePerPatientAndDay()
{
    const QDate day(2026, 3, 14);
    auto first = recall(1, QDateTime(day, QTime(8, 30)), {QStringLiteral("早餐/粥/稻米")});
    QCOMPARE(first->cDate(), QDateTime(day, QTime(0, 0)));
    first->Insert();

    // The same day at another time of day is the same day.
    auto second = recall(1, QDateTime(day, QTime(19, 5)), {QStringLiteral("晚餐/米饭/稻米")});
    try {
        second->Insert();
        QFAIL("a second recall of the day was stored");
    } catch (const EDataError &e) {
        QCOMPARE(e.Message(), QStringLiteral("24h膳食回顾信息已经存在！"));
    }
    QCOMPARE(second->ID(), -1);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM T24hDietaryRecallItems")), 1);

    auto other = recall(2, QDateTime(day, QTime(0, 0)));
    other->Insert();
    auto nextDay = recall(1, QDateTime(day.addDays(1), QTime(0, 0)));
    nextDay->Insert();
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM T24hDietaryRecall")), 3);

    // Moving a recall onto an occupied day is refused too; the stored day stays.
    nextDay->SetDate(QDateTime(day, QTime(12, 0)));
    QVERIFY_THROWS_EXCEPTION(EDataError, nextDay->Update());
    auto back = manager->NewDietaryRecall();
    back->SetID(nextDay->ID());
    back->Load();
    QCOMPARE(back->cDate().date(), day.addDays(1));
    QCOMPARE(back->cQtzfy(), 0.0);

    // An unknown key loads nothing and leaves the lines alone.
    back->SetID(99999);
    back->Load();
    QCOMPARE(back->ID(), -1);
    QCOMPARE(back->GetItemCount(), 0);
}

// The other workstation's recall is not committed when this one checks, so only the unique index
// can refuse it (on PostgreSQL; SQLite makes this save wait and the check sees the row).
void tst_uT24hDietaryRecall::indexCatchesWhatTheCheckMissed()
{
    auto mine = recall(1, QDateTime(QDate(2026, 3, 14), QTime(0, 0)), {QStringLiteral("早餐/粥/稻米")});
    TOtherWorkstation workstation(*db, QStringLiteral("INSERT INTO T24hDietaryRecall (cPatientID, cDate) VALUES (1, '2026-03-14 00:00:00')"));
    QVERIFY2(workstation.error().isEmpty(), qPrintable(workstation.error()));
    workstation.ReleaseAfter(800);
    try {
        mine->Insert();
        QFAIL("a second recall of the day was stored");
    } catch (const EDataError &e) {
        QCOMPARE(e.Message(), QStringLiteral("24h膳食回顾信息已经存在！"));
    }
    workstation.Release();
    QCOMPARE(mine->ID(), -1);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM T24hDietaryRecall")), 1);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM T24hDietaryRecallItems")), 0);
}

void tst_uT24hDietaryRecall::failedLineLeavesNoRecall()
{
    db->refuseInserts(QStringLiteral("T24hDietaryRecallItems"), QStringLiteral("NEW.cFoodName = 'bad'"));
    auto r = recall(1, QDateTime(QDate(2026, 3, 14), QTime(0, 0)), {QStringLiteral("早餐/粥/稻米"), QStringLiteral("午餐/汤/bad")});
    QVERIFY_THROWS_EXCEPTION(EDataError, r->Insert());
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM T24hDietaryRecall")), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM T24hDietaryRecallItems")), 0);
    QCOMPARE(r->ID(), -1);

    // Mended, the same objects are written again, every line with them.
    r->GetItem(1)->SetFoodName(QStringLiteral("番茄"));
    r->Insert();
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM T24hDietaryRecallItems WHERE cDR_ID = %1").arg(r->ID())), 2);
}

void tst_uT24hDietaryRecall::linesByMealThenDish()
{
    auto r = recall(1, QDateTime(QDate(2026, 3, 14), QTime(0, 0)),
                    {QStringLiteral("加餐/水果/苹果"), QStringLiteral("晚餐/米饭/稻米"), QStringLiteral("早餐/粥/稻米"),
                     QStringLiteral("午餐/汤/番茄"), QStringLiteral("晚餐/炒青菜/青菜")});
    r->Insert();
    const QStringList expected = {QStringLiteral("早餐/粥"), QStringLiteral("午餐/汤"), QStringLiteral("晚餐/炒青菜"),
                                  QStringLiteral("晚餐/米饭"), QStringLiteral("加餐/水果")};

    auto back = manager->NewDietaryRecall();
    back->SetID(r->ID());
    back->Load();
    QStringList loaded;
    for (int i = 0; i < back->GetItemCount(); ++i)
        loaded << back->GetItem(i)->cCb() + QLatin1Char('/') + back->GetItem(i)->cCpmc();
    QCOMPARE(loaded, expected);

    db->exec(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName) VALUES ('0000000001', '张三')"));
    db->exec(QStringLiteral("UPDATE T24hDietaryRecall SET cPatientID = (SELECT cID FROM TPatientInfo)"));
    QString sql;
    back->GetPrintSQL(sql);
    TClientDataSet print(db->connection());
    print.SetCommandText(sql);
    print.Open();
    QStringList printed;
    for (; !print.Eof(); print.Next()) {
        QCOMPARE(print.FieldByName(QStringLiteral("cName")).AsString(), QStringLiteral("张三"));
        printed << print.FieldByName(QStringLiteral("cCb")).AsString() + QLatin1Char('/') + print.FieldByName(QStringLiteral("cCpmc")).AsString();
    }
    QCOMPARE(printed, expected);
}

void tst_uT24hDietaryRecall::updateAndDeleteAudited()
{
    auto r = recall(1, QDateTime(QDate(2026, 3, 14), QTime(0, 0)), {QStringLiteral("早餐/粥/稻米"), QStringLiteral("午餐/汤/番茄")});
    r->Insert();
    const int id = r->ID();
    QCOMPARE(db->auditLines(QStringLiteral("24h膳食回顾新增 ID(%1)%").arg(id)), 1);

    // A line removed in the editor is deleted by the save and stays in the list with its flag.
    r->GetItem(0)->SetDeleteFlag(true);
    r->Update();
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM T24hDietaryRecallItems WHERE cDR_ID = %1").arg(id)), 1);
    QCOMPARE(r->GetItemCount(), 2);
    QCOMPARE(db->auditLines(QStringLiteral("24h膳食回顾修改 ID(%1)%").arg(id)), 1);

    r->Delete();
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM T24hDietaryRecall")), 0);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM T24hDietaryRecallItems")), 0);
    QCOMPARE(db->auditLines(QStringLiteral("24h膳食回顾删除明细。记录 ID(%1)").arg(id)), 1);
    QCOMPARE(db->auditLines(QStringLiteral("24h膳食回顾删除 ID(%1)").arg(id)), 1);
}

// Recalls written with a time of day are moved to their day, and the index then refuses a second
// recall of that day.
void tst_uT24hDietaryRecall::stepStoresDaysAndIndexesThem()
{
    db->exec(QStringLiteral("DROP INDEX UX_T24hDietaryRecall_Day"));
    db->exec(QStringLiteral("DROP INDEX IX_TMenuAssessment_Menu"));
    db->exec(QStringLiteral("CREATE INDEX IX_T24hDietaryRecall_Patient ON T24hDietaryRecall (cPatientID, cDate)"));
    db->exec(QStringLiteral("INSERT INTO T24hDietaryRecall (cPatientID, cDate) VALUES (1, '2026-03-14 08:30:00')"));

    db->runStep(QStringLiteral("0790_menus_recall_day_assessment_menu.sql"));
    auto stored = manager->NewDietaryRecall();
    stored->SetID(count(QStringLiteral("SELECT cDR_ID FROM T24hDietaryRecall")));
    stored->Load();
    QCOMPARE(stored->cDate(), QDateTime(QDate(2026, 3, 14), QTime(0, 0)));
    try {
        db->exec(QStringLiteral("INSERT INTO T24hDietaryRecall (cPatientID, cDate) VALUES (1, '2026-03-14 00:00:00')"));
        QFAIL("the index let a second recall of the day in");
    } catch (const EDataError &e) {
        QCOMPARE(e.category(), EDataError::Category::Duplicate);
    }
}

QTEST_GUILESS_MAIN(tst_uT24hDietaryRecall)
#include "tst_uT24hDietaryRecall.moc"
