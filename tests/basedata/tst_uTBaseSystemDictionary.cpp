// Data dictionaries: seeded types, item codes, duplicate refusals, the look-ups of the combos.
#include "TestSupport.h"
#include "uTBaseSystemDictionary.h"

#include <QTest>

// Each test starts on a fresh seeded database, so the types and items it reads come only from the
// seeding and from what the test itself adds.
class tst_uTBaseSystemDictionary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { db = std::make_unique<TTestDatabase>(); }
    void cleanup() { db.reset(); }
    void mealsComeInDayOrder();
    void typeCodesIgnoreLetterCase();
    void nextCode_data();
    void nextCode();
    void duplicateCodeInTypeRefused();
    void itemRoundTripAndDelete();
    void systemTypeIsNeverDeleted();

private:
    std::unique_ptr<TTestDatabase> db;
};

void tst_uTBaseSystemDictionary::mealsComeInDayOrder()
{
    auto types = db->engine()->NewObject<TBaseSystemDictionarysManager>();
    // The meal type "Cb" must list its seeded items in this order, with code 001 first.
    const auto meals = types->GetItemsOfType(QStringLiteral("Cb"));
    QStringList names;
    for (const auto &m : meals)
        names << m->Name();
    QCOMPARE(names, QStringList({QStringLiteral("早餐"), QStringLiteral("午餐"), QStringLiteral("晚餐"), QStringLiteral("加餐")}));
    QCOMPARE(meals.front()->Code(), QStringLiteral("001"));
    // Every seeded type is flagged as a system type, and GetTypes returns them in exactly this
    // order.
    const QStringList wanted = {QStringLiteral("Duty"), QStringLiteral("Trade"), QStringLiteral("Unit"), QStringLiteral("Sort"),
                                QStringLiteral("Templet"), QStringLiteral("CookMethod"), QStringLiteral("Equipment"),
                                QStringLiteral("nation"), QStringLiteral("homeplace"), QStringLiteral("Cb")};
    QStringList got;
    for (const auto &t : types->GetTypes()) {
        QVERIFY(t->IsSystem());
        got << t->DictType();
    }
    QCOMPARE(got, wanted);
    // The seeded "nation" type holds 56 items.
    QCOMPARE(types->GetItemsOfType(QStringLiteral("nation")).size(), size_t(56));
}

// The condition panel asks for "SORT" where the item editor stores "Sort".
void tst_uTBaseSystemDictionary::typeCodesIgnoreLetterCase()
{
    auto types = db->engine()->NewObject<TBaseSystemDictionarysManager>();
    // The item is stored under the spelling "Sort", and the look-up just below uses "SORT".
    auto sorts = types->GetDictionaryManager(QStringLiteral("Sort"), QStringLiteral("物料类别"), true);
    const int i = sorts->AddItem();
    sorts->Items()[size_t(i)]->SetCode(QStringLiteral("001"));
    sorts->Items()[size_t(i)]->SetName(QStringLiteral("主食"));
    sorts->Items()[size_t(i)]->Insert();
    QCOMPARE(types->GetItemsOfType(QStringLiteral("SORT")).size(), size_t(1));
    // A blank type lists the items of every type.
    QCOMPARE(int(types->GetItemsOfType(QStringLiteral("  ")).size()), db->scalar(QStringLiteral("SELECT count(*) FROM BaseSystemDictionary")).toInt());
    // A manager opened for "SORT" loads the same item, and its next code follows 001.
    auto upper = types->GetDictionaryManager(QStringLiteral("SORT"), QString(), true);
    QVERIFY(upper->LoadItems());
    QCOMPARE(upper->Items().size(), size_t(1));
    QCOMPARE(upper->GetNextCode(), QStringLiteral("002"));
}

void tst_uTBaseSystemDictionary::nextCode_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("next");
    // Codes have three digits, and the next code is one past the largest: 041 and 007 give 042,
    // not 008. After 999 there is none, so the result is empty.
    QTest::newRow("first") << QStringList() << QStringLiteral("001");
    QTest::newRow("after 009") << QStringList({QStringLiteral("009")}) << QStringLiteral("010");
    QTest::newRow("largest, not last") << QStringList({QStringLiteral("041"), QStringLiteral("007")}) << QStringLiteral("042");
    QTest::newRow("after 999 none") << QStringList({QStringLiteral("999")}) << QString();
}

void tst_uTBaseSystemDictionary::nextCode()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, next);
    auto types = db->engine()->NewObject<TBaseSystemDictionarysManager>();
    types->AddType(QStringLiteral("测试"), QStringLiteral("cs"));
    auto m = types->GetDictionaryManager(QStringLiteral("cs"), QStringLiteral("测试"), false);
    for (const QString &c : codes) {
        const int i = m->AddItem();
        m->Items()[size_t(i)]->SetCode(c);
        m->Items()[size_t(i)]->SetName(QStringLiteral("项") + c);
        m->Items()[size_t(i)]->Insert();
    }
    // Items are inserted in the order of the row, so "largest, not last" checks that GetNextCode
    // uses the maximum code rather than the latest insert.
    QCOMPARE(m->GetNextCode(), next);
}

void tst_uTBaseSystemDictionary::duplicateCodeInTypeRefused()
{
    auto types = db->engine()->NewObject<TBaseSystemDictionarysManager>();
    auto item = types->NewDictionaryItem();
    item->SetDictType(QStringLiteral("Cb"));
    item->SetCode(QStringLiteral("002"));
    item->SetName(QStringLiteral("午点"));
    // The seeded meal type already holds code 002, so this insert must be refused.
    try {
        item->Insert();
        QFAIL("a second item 002 of the meals was stored");
    } catch (const EDataError &e) {
        QCOMPARE(e.Message(), QStringLiteral("编码重复，请重新输入编码。"));
    }
    // The refused item stays unstored and can be changed and inserted again.
    QVERIFY(!item->Stored());
    item->SetDictType(QStringLiteral("Unit")); // the same code in another type is fine
    item->SetCode(QStringLiteral("099"));
    item->Insert();
    QVERIFY(item->Stored());
}

void tst_uTBaseSystemDictionary::itemRoundTripAndDelete()
{
    auto types = db->engine()->NewObject<TBaseSystemDictionarysManager>();
    auto item = types->NewDictionaryItem();
    QCOMPARE(item->ID(), 0); // cleared items are "not stored" with key 0
    item->SetDictType(QStringLiteral("Duty"));
    item->SetCode(QStringLiteral("100"));
    // The apostrophe checks that the name survives the insert and the reload unchanged.
    item->SetName(QStringLiteral("营养科'长"));
    item->SetMemo(QStringLiteral("备注"));
    item->Insert();
    auto loaded = types->NewDictionaryItem();
    loaded->SetID(item->ID());
    loaded->Load();
    QCOMPARE(loaded->Name(), QStringLiteral("营养科'长"));
    QCOMPARE(loaded->Memo(), QStringLiteral("备注"));
    loaded->SetName(QStringLiteral("营养科主任"));
    loaded->Update();
    // Load reads the row again, which picks up the update that was made through the other object.
    item->Load();
    QCOMPARE(item->Name(), QStringLiteral("营养科主任"));
    item->Delete();
    // Unlike persons, a dictionary item's row is removed when it is deleted.
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM BaseSystemDictionary WHERE cID = %1").arg(item->ID())).toInt(), 0);
}

void tst_uTBaseSystemDictionary::systemTypeIsNeverDeleted()
{
    auto types = db->engine()->NewObject<TBaseSystemDictionarysManager>();
    // Deleting the system type "Cb" leaves it in the list, while the type added by the test is
    // removed.
    types->DeleteType(QStringLiteral("Cb"));
    types->AddType(QStringLiteral("民族二"), QStringLiteral("mze"));
    types->DeleteType(QStringLiteral("mze"));
    QStringList codes;
    for (const auto &t : types->GetTypes())
        codes << t->DictType();
    QVERIFY(codes.contains(QStringLiteral("Cb")));
    QVERIFY(!codes.contains(QStringLiteral("mze")));
}

QTEST_GUILESS_MAIN(tst_uTBaseSystemDictionary)
#include "tst_uTBaseSystemDictionary.moc"
