// Group catering members: the group DRIs row as the head-count-weighted mean of the matching
// standard rows (half-to-even rounding of age and energy), the head count setting, the groups
// left out, the refusal when none matches, and members that stay bound to their rows across saves.
#include "TestSupport.h"
#include "uTDRIs.h"
#include "uTOrganzitionMember.h"
#include "uTvxSystemSettings.h"

#include <QTest>

class tst_uTOrganzitionMember : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void groupRowIsWeightedMean_data();
    void groupRowIsWeightedMean();
    void unmatchedGroupsNotedAndLeftOut();
    void noMatchRefusedBeforeWriting();
    void membersStayBoundAcrossSaves();

private:
    //! A standard row of a kind (1 men, 2 women) for the ages from ageMin.
    void standard(int type, int ageMin, double encal, const QString &pal = QString(), double vc = 100);
    int member(int sex, int age, int num, const QString &pal = QString());
    std::unique_ptr<TDRIs> groupRow();
    int count(const QString &sql) { return db->scalar(sql).toInt(); }

    std::unique_ptr<TTestDatabase> db;
    std::unique_ptr<TOrganzitionMemberManager> manager;
};

void tst_uTOrganzitionMember::initTestCase()
{
    qInfo("database engine: %s", qPrintable(TTestDatabase::engineName()));
}

void tst_uTOrganzitionMember::init()
{
    db = std::make_unique<TTestDatabase>();
    db->exec(QStringLiteral("DELETE FROM TDRIs"));
    manager = db->engine()->NewObject<TOrganzitionMemberManager>();
}

void tst_uTOrganzitionMember::cleanup()
{
    manager.reset();
    db.reset();
}

void tst_uTOrganzitionMember::standard(int type, int ageMin, double encal, const QString &pal, double vc)
{
    db->exec(QStringLiteral("INSERT INTO TDRIs (cType, cAge_min, cAge_max, cPL, cPAL, cEncal, cVC, cRVp, cRVf) "
                            "VALUES (%1, %2, 0, '', '%3', %4, %5, '', '')")
                 .arg(type)
                 .arg(ageMin)
                 .arg(pal)
                 .arg(encal)
                 .arg(vc));
}

int tst_uTOrganzitionMember::member(int sex, int age, int num, const QString &pal)
{
    const int i = manager->AddMember();
    TOrganzitionMember *m = manager->Members()->GetItem(i);
    m->SetSex(sex);
    m->SetAge(age);
    m->SetNum(num);
    m->SetPAL(pal);
    return i;
}

std::unique_ptr<TDRIs> tst_uTOrganzitionMember::groupRow()
{
    return db->engine()->NewObject<TDRIsManager>()->GetByType(dtGroup);
}

void tst_uTOrganzitionMember::groupRowIsWeightedMean_data()
{
    QTest::addColumn<int>("men");
    QTest::addColumn<int>("menBand");
    QTest::addColumn<double>("menEncal");
    QTest::addColumn<int>("women");
    QTest::addColumn<int>("womenBand");
    QTest::addColumn<double>("womenEncal");
    QTest::addColumn<int>("ageMin");
    QTest::addColumn<double>("encal");
    QTest::newRow("10 men at 2400, 30 women at 2100") << 10 << 18 << 2400.0 << 30 << 18 << 2100.0 << 18 << 2175.0;
    QTest::newRow("age 22.5 and energy 2000.5 go down to even") << 1 << 20 << 2000.0 << 1 << 25 << 2001.0 << 22 << 2000.0;
    QTest::newRow("age 23.5 and energy 2001.5 go up to even") << 1 << 22 << 2001.0 << 1 << 25 << 2002.0 << 24 << 2002.0;
}

void tst_uTOrganzitionMember::groupRowIsWeightedMean()
{
    QFETCH(int, men);
    QFETCH(int, menBand);
    QFETCH(double, menEncal);
    QFETCH(int, women);
    QFETCH(int, womenBand);
    QFETCH(double, womenEncal);
    QFETCH(int, ageMin);
    QFETCH(double, encal);
    standard(1, menBand, menEncal, QString(), 100);
    standard(2, womenBand, womenEncal, QString(), 101);
    member(1, 30, men);
    member(2, 30, women);
    QString message;
    manager->SaveMembers(message);
    QCOMPARE(message, QString());

    auto row = groupRow();
    QVERIFY(row->ID() > 0);
    const int total = men + women;
    QCOMPARE(row->cPL(), QStringLiteral("%1人").arg(total));
    QCOMPARE(row->cAge_min(), ageMin);
    QCOMPARE(row->cEncal(), encal);
    // The other values are means, not rounded.
    QCOMPARE(row->cVC(), (100.0 * men + 101.0 * women) / total);
    QCOMPARE(db->scalar(QStringLiteral("SELECT cValue FROM BaseSystemSetting WHERE cName = 'ORGANIZATION_MEMBER'")).toString(),
             QString::number(total));
    QCOMPARE(db->engine()->Settings()->GetInteger(QStringLiteral("ORGANIZATION_MEMBER")), total);

    // A second save rebuilds the one group row.
    manager->RecomputeGroupDRIs(message);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TDRIs WHERE cType = 4")), 1);
}

// A group below every band, or with an activity level its band lacks, is named and left out; an
// empty level matches any row of the band.
void tst_uTOrganzitionMember::unmatchedGroupsNotedAndLeftOut()
{
    standard(1, 18, 2400, QStringLiteral("轻"));
    standard(1, 18, 3000, QStringLiteral("重"));
    member(1, 30, 10);
    member(1, 10, 5);
    member(1, 30, 7, QStringLiteral("中"));
    QString message;
    manager->SaveMembers(message);
    QCOMPARE(message, QStringLiteral("10岁男的DRIs资料没有找到，没有参与计算。\r\n30岁男的DRIs资料没有找到，没有参与计算。"));
    auto row = groupRow();
    QCOMPARE(row->cPL(), QStringLiteral("10人"));
    QVERIFY(row->cEncal() == 2400 || row->cEncal() == 3000);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TOrganzitionMember")), 3);
}

// With no group matched the means cannot be formed: nothing is written, and the groups stay
// pending for the next save.
void tst_uTOrganzitionMember::noMatchRefusedBeforeWriting()
{
    standard(2, 18, 2100);
    member(2, 30, 4);
    QString message;
    manager->SaveMembers(message);
    const int groupId = groupRow()->ID();
    db->exec(QStringLiteral("DELETE FROM TDRIs WHERE cType = 2"));

    manager->Members()->GetItem(0)->SetDeleteFlag(true);
    member(1, 40, 6);
    try {
        manager->SaveMembers(message);
        QFAIL("a group row without any matched member was saved");
    } catch (const EDataError &e) {
        QVERIFY2(e.Message().contains(QStringLiteral("40岁男的DRIs资料没有找到，没有参与计算。")), qPrintable(e.Message()));
    }
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TOrganzitionMember")), 1);
    QCOMPARE(manager->Members()->GetItemCount(), 2);
    QCOMPARE(manager->Members()->GetItem(1)->ID(), -1);
    auto row = groupRow();
    QCOMPARE(row->ID(), groupId);
    QCOMPARE(row->cPL(), QStringLiteral("4人"));
    QCOMPARE(db->engine()->Settings()->GetInteger(QStringLiteral("ORGANIZATION_MEMBER")), 4);
}

// Save three groups, remove the first and change the second, save again: the stored rows and the
// list in memory agree, each member with its own key.
void tst_uTOrganzitionMember::membersStayBoundAcrossSaves()
{
    standard(1, 18, 2400);
    standard(2, 18, 2100);
    member(1, 30, 10);
    member(2, 30, 20);
    member(2, 50, 30);
    QString message;
    manager->SaveMembers(message);
    const int second = manager->Members()->GetItem(1)->ID();
    const int third = manager->Members()->GetItem(2)->ID();

    manager->Members()->GetItem(0)->SetDeleteFlag(true);
    manager->Members()->GetItem(1)->SetNum(25);
    manager->SaveMembers(message);
    QCOMPARE(manager->Members()->GetItemCount(), 2);
    QCOMPARE(manager->Members()->GetItem(0)->ID(), second);
    QCOMPARE(manager->Members()->GetItem(1)->ID(), third);
    QCOMPARE(count(QStringLiteral("SELECT cNum FROM TOrganzitionMember WHERE cID = %1").arg(second)), 25);
    QCOMPARE(count(QStringLiteral("SELECT cNum FROM TOrganzitionMember WHERE cID = %1").arg(third)), 30);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM TOrganzitionMember")), 2);
    QCOMPARE(groupRow()->cPL(), QStringLiteral("55人"));

    auto fresh = db->engine()->NewObject<TOrganzitionMemberManager>();
    fresh->LoadMembers();
    QCOMPARE(fresh->Members()->GetItemCount(), 2);
    QCOMPARE(fresh->Members()->GetItem(0)->GetSexText(), QStringLiteral("女"));
}

QTEST_GUILESS_MAIN(tst_uTOrganzitionMember)
#include "tst_uTOrganzitionMember.moc"
