// Evaluation items: grading at range edges and the load order it depends on, reference texts,
// the seeded system items and their mended weight-loss limits, saving ranges with their item and
// the system-item delete guard, on SQLite and on PostgreSQL.
#include "TestSupport.h"
#include "uTExamineItem.h"
#include "uTSchema.h"
#include "uTSqlDialect.h"

#include <QTest>

namespace {

// One stored range. referTo is the condition the range applies to (a gender, a period or empty),
// [min, max) is the graded interval, result is the grade text, and level marks the range that
// GetReferenceText reports.
struct TRange
{
    QString referTo;
    double min;
    double max;
    QString result;
    bool level;
};

} // namespace

class tst_uTExamineItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void grading_data();
    void grading();
    void referenceText_data();
    void referenceText();
    void seededItemsGradeAtEdges_data();
    void seededItemsGradeAtEdges();
    void weightLimitsMendedOnOlderDatabase_data();
    void weightLimitsMendedOnOlderDatabase();
    void everyGradedKeywordHasASeededItem_data();
    void everyGradedKeywordHasASeededItem();
    void unknownOrEmptyKeyword();
    void updateSavesRangesOfUnchangedItem();
    void failedInsertLeavesNothing();
    void systemItemCannotBeDeleted();
    void listShowsPercentMark();

private:
    //! Stores a user item with the ranges (in the order given, which is not the load order).
    int storeItem(const QString &keyword, const QList<TRange> &ranges);
    std::unique_ptr<TExamineItem> loadByKeyword(const QString &keyword);
    // The condition is pasted into the SQL unquoted, so callers pass complete SQL expressions.
    int rows(const QString &table, const QString &condition);

    // Created in initTestCase and shared by every slot; items stored by one test stay for the
    // later ones, so each test uses its own keyword.
    std::unique_ptr<TTestDatabase> db;
};

void tst_uTExamineItem::initTestCase()
{
    // The log shows which engine a run used, since each test passes on SQLite and PostgreSQL.
    qInfo("database engine: %s", qPrintable(TTestDatabase::engineName()));
    db = std::make_unique<TTestDatabase>();
    // Written out of order on purpose: grading must follow (condition, lower bound), not keys.
    storeItem(QStringLiteral("TestBMI"), {
        {QString(), 28, 9999, QStringLiteral("肥胖"), false},
        {QString(), 24, 28, QStringLiteral("超重"), false},
        {QString(), 18.5, 24, QStringLiteral("正常"), true},
    });
    // 10–30 and 20–40 overlap; 25 lies in both and must grade as "先", the lower start, though it
    // is stored second.
    storeItem(QStringLiteral("TestOverlap"), {
        {QString(), 20, 40, QStringLiteral("后"), false},
        {QString(), 10, 30, QStringLiteral("先"), false},
    });
    // Two genders share 10–20, 男 also has 0–10, and one unconditioned range 18–25 overlaps them.
    storeItem(QStringLiteral("TestGender"), {
        {QStringLiteral("女"), 10, 20, QStringLiteral("女正常"), true},
        {QStringLiteral("男"), 10, 20, QStringLiteral("男正常"), true},
        {QStringLiteral("男"), 0, 10, QStringLiteral("男偏低"), false},
        {QString(), 18, 25, QStringLiteral("通用"), false},
    });
    // TestNoLevel has no reference range, and TestEmpty has no ranges at all.
    storeItem(QStringLiteral("TestNoLevel"), {{QString(), 0, 10, QStringLiteral("低"), false}});
    storeItem(QStringLiteral("TestEmpty"), {});
}

int tst_uTExamineItem::storeItem(const QString &keyword, const QList<TRange> &ranges)
{
    auto item = db->engine()->NewObject<TExamineItem>();
    // Clear is called before the name and keyword are set.
    item->Clear();
    item->SetItemName(keyword);
    item->SetKeyword(keyword);
    for (const TRange &r : ranges) {
        // AddDetail returns the new range's index, and GetDetail returns a pointer into the item.
        TExamineItem_Detail *d = item->GetDetail(item->AddDetail());
        d->SetReferTo(r.referTo);
        d->SetMin(r.min);
        d->SetMax(r.max);
        d->SetResult(r.result);
        d->SetIsLevel(r.level);
    }
    item->Insert();
    // Insert writes the item and its ranges; the ID read afterwards is the stored one.
    return item->ID();
}

std::unique_ptr<TExamineItem> tst_uTExamineItem::loadByKeyword(const QString &keyword)
{
    auto item = db->engine()->NewObject<TExamineItem>();
    item->SetKeyword(keyword);
    item->LoadByKeyword();
    return item;
}

int tst_uTExamineItem::rows(const QString &table, const QString &condition)
{
    return db->scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, condition)).toInt();
}

void tst_uTExamineItem::grading_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    const QString none;
    // Ranges are half-open: 24 is outside [18.5, 24) and inside [24, 28).
    QTest::newRow("upper bound belongs to the next range") << "TestBMI" << none << 24.0 << "超重";
    QTest::newRow("just below the upper bound") << "TestBMI" << none << 23.99 << "正常";
    QTest::newRow("lower bound is included") << "TestBMI" << none << 18.5 << "正常";
    QTest::newRow("below the lowest range") << "TestBMI" << none << 18.49 << "";
    QTest::newRow("overlap: lower start wins") << "TestOverlap" << none << 25.0 << "先";
    // The 男 range 0–10 covers 5 but is skipped under the 女 condition, and no 女 range covers 5.
    QTest::newRow("condition ignores other gender") << "TestGender" << "女" << 5.0 << "";
    QTest::newRow("condition picks its own range") << "TestGender" << "女" << 15.0 << "女正常";
    // With a condition given, the unconditioned 18–25 range is not used, so 22 grades as nothing.
    QTest::newRow("unconditioned range needs no condition") << "TestGender" << "女" << 22.0 << "";
    QTest::newRow("no condition: first in pinyin order") << "TestGender" << none << 15.0 << "男正常";
    // With no condition, the empty condition sorts first, so 19 grades as "通用" ahead of the two
    // gender ranges that also cover it.
    QTest::newRow("no condition: unconditioned range first") << "TestGender" << none << 19.0 << "通用";
    QTest::newRow("condition nobody carries") << "TestGender" << "其他" << 15.0 << "";
    QTest::newRow("item without ranges") << "TestEmpty" << none << 15.0 << "";
}

// What breaks: a grade that depends on key order or on the engine's text order, or an interval
// closed at the wrong end.
void tst_uTExamineItem::grading()
{
    QFETCH(QString, keyword);
    QFETCH(QString, condition);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(loadByKeyword(keyword)->Evaluate(condition, value), expected);
}

void tst_uTExamineItem::referenceText_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("expected");
    // The text is the reference range's result followed by [min, max). Whole bounds print without
    // decimals, as in [10, 20).
    QTest::newRow("decimal bound") << "TestBMI" << "" << "正常[18.5, 24)";
    QTest::newRow("whole bounds without decimals") << "TestGender" << "女" << "女正常[10, 20)";
    // With an empty condition, the reference range is taken in the same order grading uses, so the
    // 男 range comes first.
    QTest::newRow("any condition when empty") << "TestGender" << "" << "男正常[10, 20)";
    QTest::newRow("no reference range") << "TestNoLevel" << "" << "";
    QTest::newRow("no ranges") << "TestEmpty" << "" << "";
}

void tst_uTExamineItem::referenceText()
{
    QFETCH(QString, keyword);
    QFETCH(QString, condition);
    QFETCH(QString, expected);
    QCOMPARE(loadByKeyword(keyword)->GetReferenceText(condition), expected);
}

void tst_uTExamineItem::seededItemsGradeAtEdges_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("BMI 18.5") << "BMI" << "" << 18.5 << "体重正常";
    QTest::newRow("BMI 18.4999") << "BMI" << "" << 18.4999 << "体重过低";
    QTest::newRow("BMI 24") << "BMI" << "" << 24.0 << "超重";
    QTest::newRow("BMI 28") << "BMI" << "" << 28.0 << "肥胖";
    QTest::newRow("IBW% 90") << "IBWPercent" << "" << 90.0 << "正常";
    QTest::newRow("IBW% 89.9999") << "IBWPercent" << "" << 89.9999 << "轻度营养不良";
    // A loss of exactly the limit is moderate, only a greater one severe (values have four decimals).
    QTest::newRow("weight loss 2% in a week") << "WeightChangePercent" << "1周" << 2.0 << "中度体重下降";
    QTest::newRow("weight loss 2.0001% in a week") << "WeightChangePercent" << "1周" << 2.0001 << "重度体重下降";
    QTest::newRow("weight loss 5% in a month") << "WeightChangePercent" << "1月" << 5.0 << "中度体重下降";
    QTest::newRow("weight loss 5.0001% in a month") << "WeightChangePercent" << "1月" << 5.0001 << "重度体重下降";
    QTest::newRow("weight loss 7.5% in three months") << "WeightChangePercent" << "3月" << 7.5 << "中度体重下降";
    QTest::newRow("weight loss 7.5001% in three months") << "WeightChangePercent" << "3月" << 7.5001 << "重度体重下降";
    QTest::newRow("weight loss 10% in six months") << "WeightChangePercent" << "6月" << 10.0 << "中度体重下降";
    QTest::newRow("weight loss 10.0001% in six months") << "WeightChangePercent" << "6月" << 10.0001 << "重度体重下降";
    // Five percent in six months is below the ten percent limit and still grades as moderate.
    QTest::newRow("weight loss 5% in six months") << "WeightChangePercent" << "6月" << 5.0 << "中度体重下降";
    // A negative change is a gain and has its own range.
    QTest::newRow("weight gain") << "WeightChangePercent" << "1周" << -5.0 << "体重增加";
    QTest::newRow("TSF 7.47 man") << "TSF" << "男" << 7.47 << "正常";
    // The same TSF grades differently by gender, so the condition selects the ranges.
    QTest::newRow("TSF 7.47 woman") << "TSF" << "女" << 7.47 << "重度亏损";
    QTest::newRow("skinfold sum 40 man") << "SSF" << "男" << 40.0 << "肥胖";
    QTest::newRow("AMC 22.77 man") << "AMC" << "男" << 22.77 << "正常";
    QTest::newRow("ALB 35") << "ALB" << "" << 35.0 << "正常";
    QTest::newRow("ALB 34.9999") << "ALB" << "" << 34.9999 << "轻度营养不良";
    QTest::newRow("PA 0.2") << "PA" << "" << 0.2 << "正常";
    QTest::newRow("NB 0") << "NB" << "" << 0.0 << "氮平衡或正氮平衡";
    QTest::newRow("NB -1.9") << "NB" << "" << -1.9 << "负氮平衡";
    QTest::newRow("PPD none") << "PPD" << "" << 0.0 << "无免疫力";
    QTest::newRow("PNI 50") << "PNI" << "" << 50.0 << "高度手术危险";
    QTest::newRow("PNI 40.5") << "PNI" << "" << 40.5 << "中度手术危险";
    QTest::newRow("NRI 60") << "NRI" << "" << 60.0 << "低度手术危险";
    QTest::newRow("MNA 23.5") << "MNA" << "" << 23.5 << "存在营养不良风险";
}

// The seed is what a fresh database grades with; the grader is what the assessment calls.
void tst_uTExamineItem::seededItemsGradeAtEdges()
{
    QFETCH(QString, keyword);
    QFETCH(QString, condition);
    QFETCH(double, value);
    QFETCH(QString, expected);
    // The grader reads through the test connection directly and not through an item object.
    TExamineItemGrader grader(db->connection());
    QCOMPARE(grader.Grade(keyword, condition, value).result, expected);
}

void tst_uTExamineItem::weightLimitsMendedOnOlderDatabase_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one week, at the limit") << "1周" << 2.0 << "中度体重下降";
    QTest::newRow("one week, above the limit") << "1周" << 2.0001 << "重度体重下降";
    QTest::newRow("six months, at the limit") << "6月" << 10.0 << "中度体重下降";
    // On a fresh database 7.5 in three months is moderate, but here the operator's saved ranges
    // keep their limit and grade it as severe.
    QTest::newRow("three months, the operator's ranges") << "3月" << 7.5 << "重度体重下降";
}

// A database made before the limits were mended gets them, except for the ranges an operator
// saved (here the three-month severe range, which he made the reference range): the operator's
// pair keeps its limit.
void tst_uTExamineItem::weightLimitsMendedOnOlderDatabase()
{
    QFETCH(QString, period);
    QFETCH(double, value);
    QFETCH(QString, expected);
    // The setup brings the schema to step 701. It then marks the three-month severe range as the
    // reference range and writes the item back with Update, as an operator's save in the editor
    // would.
    TTestDatabase older({}, [](TClientConnection *c) {
        TSchema::MigrateTo(c, 701);
        TExamineItem item;
        item.SetConnection(c);
        item.Connect();
        item.SetKeyword(QStringLiteral("WeightChangePercent"));
        item.LoadByKeyword();
        for (int i = 0; i < item.GetDetailCount(); ++i) {
            TExamineItem_Detail *d = item.GetDetail(i);
            if (d->cReferTo() == QStringLiteral("3月") && d->cResult() == QStringLiteral("重度体重下降"))
                d->SetIsLevel(true);
        }
        item.Update();
    });
    TExamineItemGrader grader(older.connection());
    QCOMPARE(grader.Grade(QStringLiteral("WeightChangePercent"), period, value).result, expected);
}

void tst_uTExamineItem::everyGradedKeywordHasASeededItem_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("conditions");
    // A single empty condition checks condition-free items once with "".
    const QStringList none{QString()};
    const QStringList genders{QStringLiteral("男"), QStringLiteral("女")};
    for (const char *k : {"BMI", "IBWPercent", "ALB", "TF", "PA", "RBP", "CHI", "NQA", "NB", "TLC", "PPD", "PNI", "NAI", "NRI", "MNA"})
        QTest::newRow(k) << QString::fromLatin1(k) << none;
    for (const char *k : {"TSF", "SSF", "AC", "AMC"})
        QTest::newRow(k) << QString::fromLatin1(k) << genders;
    // Weight change is graded by period, so each of the four periods must have a reference range.
    QTest::newRow("WeightChangePercent") << "WeightChangePercent"
                                         << QStringList{QStringLiteral("1周"), QStringLiteral("1月"), QStringLiteral("3月"), QStringLiteral("6月")};
}

// A keyword typo in the seed would leave an index ungraded on every fresh database.
void tst_uTExamineItem::everyGradedKeywordHasASeededItem()
{
    QFETCH(QString, keyword);
    QFETCH(QStringList, conditions);
    auto item = loadByKeyword(keyword);
    QVERIFY(item->Stored());
    // Seeded items carry the stored system flag 1.
    QCOMPARE(item->cIsSystem(), 1);
    for (const QString &c : conditions)
        QVERIFY2(!item->GetReferenceText(c).isEmpty(), qPrintable(c));
}

void tst_uTExamineItem::unknownOrEmptyKeyword()
{
    // An unknown keyword raises nothing: the item stays unstored with ID -1 and no ranges.
    auto item = loadByKeyword(QStringLiteral("NoSuchKeyword"));
    QCOMPARE(item->ID(), -1);
    QCOMPARE(item->GetDetailCount(), 0);
    // A keyword of only spaces counts as no keyword and raises EDataError.
    item->SetKeyword(QStringLiteral("  "));
    try {
        item->LoadByKeyword();
        QFAIL("an empty keyword was accepted");
    } catch (const EDataError &e) {
        QCOMPARE(e.Message(), QStringLiteral("没有指定关键字。"));
    }
}

// The editor saves an item whose header it did not touch: its ranges must still be written.
void tst_uTExamineItem::updateSavesRangesOfUnchangedItem()
{
    const int id = storeItem(QStringLiteral("TestUpdate"), {
        {QString(), 0, 10, QStringLiteral("低"), false},
        {QString(), 10, 20, QStringLiteral("中"), true},
    });
    auto item = db->engine()->NewObject<TExamineItem>();
    item->SetID(id);
    item->Load();
    // The header is unchanged after Load, but the range changes below must still be written by
    // Update.
    QVERIFY(!item->Modified());
    // The first range is deleted, the second renamed and a third added; after reload, two ranges
    // remain, 15 grades as "正常", 25 as "高" and 5 as nothing.
    item->GetDetail(0)->SetDeleteFlag(true);
    item->GetDetail(1)->SetResult(QStringLiteral("正常"));
    TExamineItem_Detail *added = item->GetDetail(item->AddDetail());
    added->SetMin(20);
    added->SetMax(30);
    added->SetResult(QStringLiteral("高"));
    item->Update();

    item->Load();
    QCOMPARE(item->GetDetailCount(), 2);
    QCOMPARE(item->Evaluate(QString(), 15), QStringLiteral("正常"));
    QCOMPARE(item->Evaluate(QString(), 25), QStringLiteral("高"));
    QCOMPARE(item->Evaluate(QString(), 5), QString());
}

// A range that cannot be written takes its item with it, and the item can be saved again.
void tst_uTExamineItem::failedInsertLeavesNothing()
{
    // The trigger rejects any range whose result is "拒绝". PostgreSQL needs a trigger function plus
    // a trigger, while SQLite takes a WHEN clause directly.
    if (db->isPostgres()) {
        db->exec(QStringLiteral("CREATE FUNCTION refuse_range() RETURNS trigger AS $$ BEGIN IF NEW.cResult = '拒绝' THEN "
                                "RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"));
        db->exec(QStringLiteral("CREATE TRIGGER t_refuse_range BEFORE INSERT ON TExamineItem_Details FOR EACH ROW "
                                "EXECUTE FUNCTION refuse_range()"));
    } else {
        db->exec(QStringLiteral("CREATE TRIGGER t_refuse_range BEFORE INSERT ON TExamineItem_Details "
                                "WHEN NEW.cResult = '拒绝' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    const int before = rows(QStringLiteral("TExamineItem"), QStringLiteral("1=1"));
    auto item = db->engine()->NewObject<TExamineItem>();
    item->SetKeyword(QStringLiteral("TestRefused"));
    // The first range is accepted and the second refused, so the item and first range must be
    // rolled back together.
    for (const QString &r : {QStringLiteral("好"), QStringLiteral("拒绝")}) {
        TExamineItem_Detail *d = item->GetDetail(item->AddDetail());
        d->SetMax(10);
        d->SetResult(r);
    }
    QVERIFY_THROWS_EXCEPTION(EDataError, item->Insert());
    QCOMPARE(rows(QStringLiteral("TExamineItem"), QStringLiteral("1=1")), before);
    // The item and its ranges go back to ID -1, so the next Insert writes them anew.
    QCOMPARE(item->ID(), -1);
    QCOMPARE(item->GetDetail(0)->ID(), -1);
    // No transaction is left open after the failure.
    QCOMPARE(db->connection()->TransactionDepth(), 0);

    // Without the refused text, the same object inserts with both ranges.
    item->GetDetail(1)->SetResult(QStringLiteral("差"));
    item->Insert();
    QCOMPARE(rows(QStringLiteral("TExamineItem_Details"), QStringLiteral("cItemID = %1").arg(item->ID())), 2);
    // PostgreSQL's DROP TRIGGER needs the table name, and SQLite's takes none.
    db->exec(QStringLiteral("DROP TRIGGER t_refuse_range") + (db->isPostgres() ? QStringLiteral(" ON TExamineItem_Details") : QString()));
}

// The stored flag decides: an editor's copy that says "user item" cannot delete a system item.
void tst_uTExamineItem::systemItemCannotBeDeleted()
{
    auto item = loadByKeyword(QStringLiteral("BMI"));
    const int id = item->ID();
    const int ranges = rows(QStringLiteral("TExamineItem_Details"), QStringLiteral("cItemID = %1").arg(id));
    // Only the in-memory flag is changed; Delete must still refuse, because the stored flag says
    // system.
    item->SetIsSystem(0);
    try {
        item->Delete();
        QFAIL("a system item was deleted");
    } catch (const EDataError &e) {
        // The message may carry more text after this prefix.
        QVERIFY(e.Message().startsWith(QStringLiteral("当前评价项目是标准项目，不能删除！")));
    }
    // Neither the item nor any of its ranges was removed.
    QCOMPARE(rows(QStringLiteral("TExamineItem"), QStringLiteral("cID = %1").arg(id)), 1);
    QCOMPARE(rows(QStringLiteral("TExamineItem_Details"), QStringLiteral("cItemID = %1").arg(id)), ranges);

    const int user = storeItem(QStringLiteral("TestDelete"), {{QString(), 0, 1, QStringLiteral("x"), false}});
    auto own = db->engine()->NewObject<TExamineItem>();
    own->SetID(user);
    // A user item is deleted together with all its ranges.
    own->Delete();
    QCOMPARE(rows(QStringLiteral("TExamineItem"), QStringLiteral("cID = %1").arg(user)), 0);
    QCOMPARE(rows(QStringLiteral("TExamineItem_Details"), QStringLiteral("cItemID = %1").arg(user)), 0);
}

void tst_uTExamineItem::listShowsPercentMark()
{
    auto manager = db->engine()->NewObject<TExamineItemManager>();
    TExamineItems *list = manager->ExamineItems();
    // The keyword is a bound parameter and not pasted into the SQL.
    list->SetFilter(TSqlCondition(QStringLiteral("cKeyword = :keyword"), {{QStringLiteral("keyword"), QStringLiteral("IBWPercent")}}));
    // The count is available before Open.
    QCOMPARE(list->GetRecordCount(), 1);
    QCOMPARE(list->Open(), 0);
    // The percent flag is shown as "√" in the list.
    QCOMPARE(list->DataSet()->FieldByName(QStringLiteral("cIsPercentShow")).AsString(), QStringLiteral("√"));
    auto item = manager->NewExamineItem();
    // Loading from the current row brings the ranges along as well.
    item->LoadFromDataSet(list->DataSet());
    QCOMPARE(item->cKeyword(), QStringLiteral("IBWPercent"));
    QVERIFY(item->GetDetailCount() > 0);
    list->SetFilter(TSqlCondition(QStringLiteral("no_such_column = 1")));
    // The data set is closed so the next Open uses the new filter. A filter on a missing column
    // makes Open return -1 instead of raising.
    list->DataSet()->Close();
    QCOMPARE(list->Open(), -1);
}

QTEST_GUILESS_MAIN(tst_uTExamineItem)
#include "tst_uTExamineItem.moc"
