// Departments: the round trip on both engines, names unique among live departments across both
// name columns, deleted codes, the list in code order, and the live-employee check of a delete.
#include "OrgFixture.h"

#include <QTest>

using namespace OrgFixture;

class tst_uTBaseDepartment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { db = std::make_unique<TTestDatabase>(); }
    void cleanup() { db.reset(); }
    void roundTrip();
    void namesUniqueAmongLive_data();
    void namesUniqueAmongLive();
    void deletedCodesStepOn();
    void updateWithoutChangeWritesNothing();
    void liveEmployeesCount_data();
    void liveEmployeesCount();

private:
    std::unique_ptr<TTestDatabase> db;
};

// Would break on a statement one engine refuses, a list out of code order or with deleted rows,
// joined names missing, or a missing key loaded as a found (empty) department.
void tst_uTBaseDepartment::roundTrip()
{
    const int leader = AddEmployee(*db, QStringLiteral("0007"), QStringLiteral("王主任"), -1);
    auto d = db->engine()->NewObject<TBaseDepartment>();
    d->SetCode(QStringLiteral("0002"));
    d->SetShortName(QStringLiteral("营养科"));
    d->SetSurname(QStringLiteral("临床营养科"));
    d->SetLeaderID(leader);
    d->SetStartTime(QDate(2010, 3, 1));
    d->Insert();
    AddDepartment(*db, QStringLiteral("0001"), QStringLiteral("膳食科"));

    auto loaded = db->engine()->NewObject<TBaseDepartment>();
    loaded->SetID(d->ID());
    loaded->Load();
    QVERIFY(loaded->Stored());
    QVERIFY(!loaded->Modified());
    QCOMPARE(loaded->Surname(), QStringLiteral("临床营养科"));
    QCOMPARE(loaded->LeaderCode(), QStringLiteral("0007"));
    QCOMPARE(loaded->LeaderName(), QStringLiteral("王主任"));
    QCOMPARE(loaded->StartTime(), QDate(2010, 3, 1));
    QCOMPARE(DepartmentNodeCaption(*loaded), QStringLiteral("0002 临床营养科"));

    loaded->SetRemark(QStringLiteral("三楼"));
    loaded->Update();
    QCOMPARE(db->scalar(QStringLiteral("SELECT cRemark FROM BaseDepartment WHERE cID = %1").arg(d->ID())).toString(),
             QStringLiteral("三楼"));

    auto manager = db->engine()->NewObject<TBaseDepartmentManager>();
    QCOMPARE(manager->Departments()->Open(), 0);
    TClientDataSet *list = manager->Departments()->DataSet();
    QCOMPARE(list->RecordCount(), 2);
    QCOMPARE(list->FieldByName(QStringLiteral("cCode")).AsString(), QStringLiteral("0001"));

    loaded->Delete();
    QCOMPARE(manager->Departments()->Open(), 0);
    QCOMPARE(manager->Departments()->DataSet()->RecordCount(), 1);

    auto missing = db->engine()->NewObject<TBaseDepartment>();
    missing->SetID(d->ID() + 100);
    missing->Load();
    QVERIFY(!missing->Stored());
}

void tst_uTBaseDepartment::namesUniqueAmongLive_data()
{
    QTest::addColumn<bool>("otherDeleted");
    QTest::addColumn<QString>("shortName");
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<bool>("refused");
    // The other department: short name "营养科", full name "Clinical Nutrition".
    QTest::newRow("short name = a live full name") << false << QStringLiteral("Clinical Nutrition") << QStringLiteral("甲") << true;
    QTest::newRow("full name = a live short name") << false << QStringLiteral("乙") << QStringLiteral("营养科") << true;
    QTest::newRow("letter case and blanks") << false << QStringLiteral(" clinical nutrition ") << QStringLiteral("丙") << true;
    QTest::newRow("a deleted department's names are free") << true << QStringLiteral("营养科") << QStringLiteral("Clinical Nutrition")
                                                           << false;
    QTest::newRow("other names") << false << QStringLiteral("膳食科") << QStringLiteral("膳食科") << false;
}

// Would break if a name were compared only with its own column, with letter case or blanks, or
// with deleted departments.
void tst_uTBaseDepartment::namesUniqueAmongLive()
{
    QFETCH(bool, otherDeleted);
    QFETCH(QString, shortName);
    QFETCH(QString, fullName);
    QFETCH(bool, refused);
    auto other = db->engine()->NewObject<TBaseDepartment>();
    other->SetCode(QStringLiteral("0001"));
    other->SetShortName(QStringLiteral("营养科"));
    other->SetSurname(QStringLiteral("Clinical Nutrition"));
    other->Insert();
    if (otherDeleted)
        other->Delete();
    auto d = db->engine()->NewObject<TBaseDepartment>();
    d->SetCode(QStringLiteral("0002"));
    d->SetShortName(shortName);
    d->SetSurname(fullName);
    if (refused) {
        try {
            d->Insert();
            QFAIL("the name was taken");
        } catch (const EDataError &e) {
            QCOMPARE(e.Message(), QStringLiteral("该部门名称已经存在！"));
        }
        QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM BaseDepartment")), 1);
    } else {
        d->Insert();
        QVERIFY(d->Stored());
    }
    // Its own names never count against a department.
    other->SetRemark(QStringLiteral("改备注"));
    if (!otherDeleted)
        other->Update();
}

// Would break if the second deletion of a code reused the first prefix (two rows "0010005"), or
// if the plain code stayed taken after its department was deleted.
void tst_uTBaseDepartment::deletedCodesStepOn()
{
    for (int i = 0; i < 2; ++i) {
        auto d = db->engine()->NewObject<TBaseDepartment>();
        d->SetCode(QStringLiteral("0005"));
        d->SetShortName(QStringLiteral("科%1").arg(i));
        d->SetSurname(QStringLiteral("科%1").arg(i));
        d->Insert();
        d->Delete();
    }
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM BaseDepartment WHERE cCode = '0010005'")), 1);
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM BaseDepartment WHERE cCode = '0020005'")), 1);
    auto manager = db->engine()->NewObject<TBaseDepartmentManager>();
    QVERIFY(!manager->IsCodeUsed(QStringLiteral("0005"), -1));
    QVERIFY(manager->IsCodeUsed(QStringLiteral("0020005"), -1));
    AddDepartment(*db, QStringLiteral("0005"), QStringLiteral("新科"));
}

// Would break if an unchanged department were written (or audited) on every save.
void tst_uTBaseDepartment::updateWithoutChangeWritesNothing()
{
    const int key = AddDepartment(*db, QStringLiteral("0001"), QStringLiteral("营养科"));
    Refuse(*db, QStringLiteral("BaseDepartment"), QStringLiteral("UPDATE"), QStringLiteral("1 = 1"));
    const int lines = AuditLines(*db, QStringLiteral("部门修改 ID(%1)").arg(key));
    auto d = db->engine()->NewObject<TBaseDepartment>();
    d->SetID(key);
    d->Load();
    d->SetShortName(QStringLiteral("营养科"));
    d->Update();
    QCOMPARE(AuditLines(*db, QStringLiteral("部门修改 ID(%1)").arg(key)), lines);
}

void tst_uTBaseDepartment::liveEmployeesCount_data()
{
    QTest::addColumn<bool>("linkDeleted");
    QTest::addColumn<bool>("personDeleted");
    QTest::addColumn<bool>("has");
    QTest::newRow("a live person by a live link") << false << false << true;
    QTest::newRow("the link deleted") << true << false << false;
    QTest::newRow("the person deleted") << false << true << false;
}

// Would break if a department could be deleted while live employees are filed in it without a
// node, or if a deleted person or link kept it.
void tst_uTBaseDepartment::liveEmployeesCount()
{
    QFETCH(bool, linkDeleted);
    QFETCH(bool, personDeleted);
    QFETCH(bool, has);
    const int department = AddDepartment(*db, QStringLiteral("0001"), QStringLiteral("营养科"));
    const int person = AddEmployee(*db, QStringLiteral("0002"), QStringLiteral("王伟"), department);
    if (linkDeleted)
        db->exec(QStringLiteral("UPDATE BaseEmployeeDepartment SET cDeleteFlag = 1"));
    if (personDeleted)
        db->exec(QStringLiteral("UPDATE BaseLinkMan SET cDeleteFlag = 1 WHERE cID = %1").arg(person));
    auto manager = db->engine()->NewObject<TBaseDepartmentManager>();
    QCOMPARE(manager->HasLiveEmployees(department), has);
}

QTEST_GUILESS_MAIN(tst_uTBaseDepartment)
#include "tst_uTBaseDepartment.moc"
