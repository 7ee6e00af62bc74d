// A person's work, education, family and relation records, saved and deleted with the person:
// each kind round trip on both engines, what a save does with a record by its key and mark, and
// a failing record undoing the whole person.
#include "OrgFixture.h"
#include "uTBaseLinkMan.h"

#include <QTest>

using namespace OrgFixture;

class tst_uTBaseLinkRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { db = std::make_unique<TTestDatabase>(); }
    void cleanup() { db.reset(); }
    void eachKindRoundTrip_data();
    void eachKindRoundTrip();
    void saveByKeyAndMark_data();
    void saveByKeyAndMark();
    void failedRecordUndoesThePerson();
    void relationKeepsItsPerson();

private:
    std::unique_ptr<TBaseLinkMan> newPerson(const QString &code, const QString &show);
    std::unique_ptr<TBaseLinkMan> reload(int key);
    std::unique_ptr<TTestDatabase> db;
};

namespace {

//! What the round trip does with one kind of record: add one with a text, read the text, change
//! it, and the list and table the kind lives in.
struct TKind
{
    QString table;
    std::function<TBaseLinkRecord *(TBaseLinkMan &, const QString &)> add;
    std::function<bool(TBaseLinkMan &)> load;
    std::function<std::vector<TBaseLinkRecord *>(TBaseLinkMan &)> list;
    std::function<QString(TBaseLinkRecord &)> text;
    std::function<void(TBaseLinkRecord &, const QString &)> setText;
};

template <typename T>
std::vector<TBaseLinkRecord *> records(TLinkRecordList<T> &list)
{
    std::vector<TBaseLinkRecord *> out;
    for (auto &r : list)
        out.push_back(r.get());
    return out;
}

TKind kind(const QString &name, int relatedPerson)
{
    if (name == QStringLiteral("work"))
        return {QStringLiteral("BaseLinkWork"),
                [](TBaseLinkMan &p, const QString &t) {
                    p.Works().push_back(p.NewWork());
                    p.Works().back()->SetCompanyName(t);
                    p.Works().back()->SetStartTime(QDate(2001, 9, 1));
                    return p.Works().back().get();
                },
                [](TBaseLinkMan &p) { return p.LoadWorks(); }, [](TBaseLinkMan &p) { return records(p.Works()); },
                [](TBaseLinkRecord &r) { return static_cast<TBaseLinkWork &>(r).CompanyName(); },
                [](TBaseLinkRecord &r, const QString &t) { static_cast<TBaseLinkWork &>(r).SetCompanyName(t); }};
    if (name == QStringLiteral("education"))
        return {QStringLiteral("BaseLinkEducation"),
                [](TBaseLinkMan &p, const QString &t) {
                    p.Educations().push_back(p.NewEducation());
                    p.Educations().back()->SetSchool(t);
                    return p.Educations().back().get();
                },
                [](TBaseLinkMan &p) { return p.LoadEducations(); }, [](TBaseLinkMan &p) { return records(p.Educations()); },
                [](TBaseLinkRecord &r) { return static_cast<TBaseLinkEducation &>(r).School(); },
                [](TBaseLinkRecord &r, const QString &t) { static_cast<TBaseLinkEducation &>(r).SetSchool(t); }};
    if (name == QStringLiteral("family"))
        return {QStringLiteral("BaseLinkFamily"),
                [](TBaseLinkMan &p, const QString &t) {
                    p.Families().push_back(p.NewFamily());
                    p.Families().back()->SetAddress1(t);
                    return p.Families().back().get();
                },
                [](TBaseLinkMan &p) { return p.LoadFamilies(); }, [](TBaseLinkMan &p) { return records(p.Families()); },
                [](TBaseLinkRecord &r) { return static_cast<TBaseLinkFamily &>(r).Address1(); },
                [](TBaseLinkRecord &r, const QString &t) { static_cast<TBaseLinkFamily &>(r).SetAddress1(t); }};
    return {QStringLiteral("BaseLinkRelation"),
            [relatedPerson](TBaseLinkMan &p, const QString &t) {
                p.Relations().push_back(p.NewRelation());
                p.Relations().back()->SetLinkmanid(relatedPerson);
                p.Relations().back()->SetLinkRelation(t);
                return p.Relations().back().get();
            },
            [](TBaseLinkMan &p) { return p.LoadRelations(); }, [](TBaseLinkMan &p) { return records(p.Relations()); },
            [](TBaseLinkRecord &r) { return static_cast<TBaseLinkRelation &>(r).LinkRelation(); },
            [](TBaseLinkRecord &r, const QString &t) { static_cast<TBaseLinkRelation &>(r).SetLinkRelation(t); }};
}

} // namespace

std::unique_ptr<TBaseLinkMan> tst_uTBaseLinkRecords::newPerson(const QString &code, const QString &show)
{
    auto p = db->engine()->NewObject<TBaseLinkMan>();
    p->SetCode(code);
    p->SetShow(show);
    p->SetType(lmtEmployee);
    return p;
}

std::unique_ptr<TBaseLinkMan> tst_uTBaseLinkRecords::reload(int key)
{
    auto p = db->engine()->NewObject<TBaseLinkMan>();
    p->SetID(key);
    p->Load();
    return p;
}

void tst_uTBaseLinkRecords::eachKindRoundTrip_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *k : {"work", "education", "family", "relation"})
        QTest::newRow(k) << QString::fromLatin1(k);
}

// The portability case of each kind: insert with the person, list, update, soft delete, on both
// engines. Would break on a statement one engine refuses, a list that reads records of another
// person or deleted ones, or loaded records that count as changed (and are rewritten by every save).
void tst_uTBaseLinkRecords::eachKindRoundTrip()
{
    QFETCH(QString, kind);
    auto related = newPerson(QStringLiteral("0009"), QStringLiteral("李娜"));
    related->Insert();
    const TKind k = ::kind(kind, related->ID());
    auto other = newPerson(QStringLiteral("0002"), QStringLiteral("赵敏"));
    k.add(*other, QStringLiteral("别人的"));
    other->Insert();

    auto p = newPerson(QStringLiteral("0001"), QStringLiteral("王伟"));
    k.add(*p, QStringLiteral("第一条"));
    k.add(*p, QStringLiteral("第二条"));
    p->Insert();

    auto loaded = reload(p->ID());
    QVERIFY(k.load(*loaded));
    QCOMPARE(k.list(*loaded).size(), size_t(2));
    QCOMPARE(k.text(*k.list(*loaded)[0]), QStringLiteral("第一条"));
    QVERIFY(!k.list(*loaded)[0]->Modified());
    QVERIFY(!loaded->HasPendingRecords());

    k.setText(*k.list(*loaded)[0], QStringLiteral("改过的"));
    k.list(*loaded)[1]->SetDeleteFlag(true);
    loaded->Update();

    auto again = reload(p->ID());
    QVERIFY(k.load(*again));
    QCOMPARE(k.list(*again).size(), size_t(1));
    QCOMPARE(k.text(*k.list(*again)[0]), QStringLiteral("改过的"));
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM %1 WHERE cDeleteFlag = 1").arg(k.table)), 1);
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM %1").arg(k.table)), 3);
}

void tst_uTBaseLinkRecords::saveByKeyAndMark_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<int>("rows");       // rows of the table afterwards
    QTest::addColumn<int>("liveRows");   // of them not deleted
    QTest::addColumn<QString>("address"); // what the row holds afterwards
    QTest::newRow("stored, changed: updated") << true << false << 1 << 1 << QStringLiteral("新地址");
    QTest::newRow("stored, marked: soft deleted") << true << true << 1 << 0 << QStringLiteral("旧地址");
    QTest::newRow("new: inserted") << false << false << 1 << 1 << QStringLiteral("新地址");
    QTest::newRow("new, marked: never written") << false << true << 0 << 0 << QString();
}

// Would break if a marked stored record were updated instead of deleted, a record added and
// removed before the save were written, or a change of a stored record inserted a second row.
void tst_uTBaseLinkRecords::saveByKeyAndMark()
{
    QFETCH(bool, stored);
    QFETCH(bool, marked);
    QFETCH(int, rows);
    QFETCH(int, liveRows);
    QFETCH(QString, address);
    auto p = newPerson(QStringLiteral("0001"), QStringLiteral("王伟"));
    if (stored) {
        p->Families().push_back(p->NewFamily());
        p->Families().back()->SetAddress1(QStringLiteral("旧地址"));
    }
    p->Insert();
    if (stored)
        p->Families().back()->SetAddress1(QStringLiteral("新地址"));
    else {
        p->Families().push_back(p->NewFamily());
        p->Families().back()->SetAddress1(QStringLiteral("新地址"));
    }
    p->Families().back()->SetDeleteFlag(marked);
    p->Update();
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM BaseLinkFamily")), rows);
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM BaseLinkFamily WHERE cDeleteFlag = 0")), liveRows);
    if (rows > 0)
        QCOMPARE(db->scalar(QStringLiteral("SELECT cAddress1 FROM BaseLinkFamily")).toString(), address);
}

// The database refuses the second family record: no row of the person or of any record stays,
// and the objects are as before, so that the next save inserts everything again. Would break
// if a failing record were reported as success (data lost) or left a person without its records.
void tst_uTBaseLinkRecords::failedRecordUndoesThePerson()
{
    Refuse(*db, QStringLiteral("BaseLinkFamily"), QStringLiteral("INSERT"), QStringLiteral("NEW.cAddress1 = '坏地址'"));
    auto p = newPerson(QStringLiteral("0001"), QStringLiteral("王伟"));
    p->Educations().push_back(p->NewEducation());
    p->Educations().back()->SetSchool(QStringLiteral("医科大学"));
    for (const char *address : {"好地址", "坏地址"}) {
        p->Families().push_back(p->NewFamily());
        p->Families().back()->SetAddress1(QString::fromUtf8(address));
    }
    QVERIFY_THROWS_EXCEPTION(EDataError, p->Insert());
    QCOMPARE(db->connection()->TransactionDepth(), 0);
    for (const char *table : {"BaseLinkMan", "BaseLinkEducation", "BaseLinkFamily"})
        QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(table))), 0);
    QCOMPARE(p->ID(), -1);
    QCOMPARE(p->Educations().back()->ID(), -1);
    QCOMPARE(p->Families().front()->ID(), -1);

    p->Families().back()->SetAddress1(QStringLiteral("改正的地址"));
    p->Insert();
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM BaseLinkFamily WHERE cLinkmanID = %1").arg(p->ID())), 2);
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM BaseLinkEducation WHERE cLinkmanID = %1").arg(p->ID())), 1);
}

// A loaded relation knows its person's code and name, and a change of its other fields keeps
// the person. Would break if the list did not read the code (an editor then shows an empty code
// and loses the person on the next save).
void tst_uTBaseLinkRecords::relationKeepsItsPerson()
{
    auto related = newPerson(QStringLiteral("0009"), QStringLiteral("李娜"));
    related->Insert();
    auto p = newPerson(QStringLiteral("0001"), QStringLiteral("王伟"));
    p->Relations().push_back(p->NewRelation());
    p->Relations().back()->SetLinkmanid(related->ID());
    p->Relations().back()->SetLinkRelation(QStringLiteral("同事"));
    p->Insert();
    QVERIFY(db->scalar(QStringLiteral("SELECT cCreateDatetime FROM BaseLinkRelation")).isValid());

    auto loaded = reload(p->ID());
    QVERIFY(loaded->LoadRelations());
    TBaseLinkRelation *r = loaded->Relations().front().get();
    QCOMPARE(r->LinkmanCode(), QStringLiteral("0009"));
    QCOMPARE(r->LinkmanName(), QStringLiteral("李娜"));
    r->SetRemark(QStringLiteral("同一科室"));
    loaded->Update();
    auto again = reload(p->ID());
    QVERIFY(again->LoadRelations());
    QCOMPARE(again->Relations().size(), size_t(1));
    QCOMPARE(again->Relations().front()->Linkmanid(), related->ID());
    QCOMPARE(again->Relations().front()->Remark(), QStringLiteral("同一科室"));
}

QTEST_GUILESS_MAIN(tst_uTBaseLinkRecords)
#include "tst_uTBaseLinkRecords.moc"
