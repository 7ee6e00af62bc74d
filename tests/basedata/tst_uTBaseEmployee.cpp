// Employees: the person with its department link and posts saved as one, found by code in the
// code space shared with contact persons, a missing person reported as such, a failing post
// undoing the whole save, and the move to another department.
#include "OrgFixture.h"

#include <QTest>

using namespace OrgFixture;

class tst_uTBaseEmployee : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { db = std::make_unique<TTestDatabase>(); }
    void cleanup() { db.reset(); }
    void roundTrip();
    void findByCode_data();
    void findByCode();
    void missingPersonIsNotFound();
    void failedPostUndoesTheSave();
    void newLinkOfADeletedPersonIsNotWritten();
    void moveToDepartment();

private:
    std::unique_ptr<TBaseEmployee> load(int person);
    std::unique_ptr<TTestDatabase> db;
};

std::unique_ptr<TBaseEmployee> tst_uTBaseEmployee::load(int person)
{
    auto e = db->engine()->NewObject<TBaseEmployee>();
    e->Person()->SetID(person);
    QString message;
    if (e->Load(message) != 0)
        return nullptr;
    e->LoadDepartmentLink();
    e->LoadWorkRecords();
    return e;
}

// The portability case of the link and the post: insert, load, update, delete, list, on both
// engines. Would break on a statement one engine refuses, a link loaded from another employee or
// a deleted one, or a list that shows deleted posts.
void tst_uTBaseEmployee::roundTrip()
{
    const int first = AddDepartment(*db, QStringLiteral("0001"), QStringLiteral("营养科"));
    const int second = AddDepartment(*db, QStringLiteral("0002"), QStringLiteral("膳食科"));
    AddEmployee(*db, QStringLiteral("0010"), QStringLiteral("别的员工"), second);
    auto e = db->engine()->NewObject<TBaseEmployee>();
    e->Person()->SetCode(QStringLiteral("0011"));
    e->Person()->SetShow(QStringLiteral("王伟"));
    e->DepartmentLinks().push_back(e->NewDepartmentLink());
    e->DepartmentLinks().front()->SetDepartmentID(first);
    e->DepartmentLinks().front()->SetJob(QStringLiteral("营养师"));
    for (const char *duty : {"营养师", "主治医师"}) {
        e->WorkRecords().push_back(e->NewWorkRecord());
        e->WorkRecords().back()->SetDepartmentID(first);
        e->WorkRecords().back()->SetDuty(QString::fromUtf8(duty));
    }
    QString message;
    QCOMPARE(e->Insert(message), 0);
    QCOMPARE(e->Person()->Type(), int(lmtEmployee));

    auto loaded = load(e->Person()->ID());
    QVERIFY(loaded);
    QCOMPARE(loaded->DepartmentID(), first);
    QCOMPARE(loaded->DepartmentLinks().front()->DepartmentName(), QStringLiteral("营养科"));
    QCOMPARE(loaded->DepartmentLinks().front()->Job(), QStringLiteral("营养师"));
    QCOMPARE(loaded->WorkRecords().size(), size_t(2));
    QVERIFY(!loaded->HasChanges());

    loaded->DepartmentLinks().front()->SetDepartmentID(second);
    loaded->WorkRecords().front()->SetDeleteFlag(true);
    QVERIFY(loaded->HasChanges());
    QCOMPARE(loaded->Update(message), 0);
    auto again = load(e->Person()->ID());
    QCOMPARE(again->DepartmentID(), second);
    QCOMPARE(again->WorkRecords().size(), size_t(1));
    QCOMPARE(again->WorkRecords().front()->Duty(), QStringLiteral("主治医师"));

    auto manager = db->engine()->NewObject<TBaseEmployeeManager>();
    QCOMPARE(manager->Employees()->Open(), 0);
    QCOMPARE(manager->Employees()->DataSet()->RecordCount(), 2);
    QCOMPARE(again->Delete(message), 0);
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM BaseEmployeeDepartment WHERE cDeleteFlag = 0 AND cEmployeeID = %1")
                            .arg(e->Person()->ID())),
             0);
    QCOMPARE(manager->Employees()->Open(), 0);
    QCOMPARE(manager->Employees()->DataSet()->RecordCount(), 1);
}

void tst_uTBaseEmployee::findByCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("found"); // the display name, empty for nothing
    QTest::newRow("an employee's code") << QStringLiteral("0001") << QStringLiteral("王伟");
    QTest::newRow("blanks around it") << QStringLiteral(" 0001 ") << QStringLiteral("王伟");
    QTest::newRow("a contact person's code") << QStringLiteral("0002") << QString();
    QTest::newRow("a deleted employee's code") << QStringLiteral("0010003") << QString();
}

// Would break if the look-up answered contact persons or deleted employees (they cannot be
// chosen), or missed a code typed with blanks.
void tst_uTBaseEmployee::findByCode()
{
    QFETCH(QString, code);
    QFETCH(QString, found);
    AddEmployee(*db, QStringLiteral("0001"), QStringLiteral("王伟"), -1);
    db->exec(QStringLiteral("INSERT INTO BaseLinkMan (cCode, cShow, cType) VALUES ('0002', '供应商联系人', 2)"));
    const int gone = AddEmployee(*db, QStringLiteral("0003"), QStringLiteral("离职员工"), -1);
    auto goneEmployee = db->engine()->NewObject<TBaseEmployee>();
    goneEmployee->Person()->SetID(gone);
    QString message;
    QCOMPARE(goneEmployee->Load(message), 0);
    QCOMPARE(goneEmployee->Delete(message), 0);

    auto manager = db->engine()->NewObject<TBaseEmployeeManager>();
    std::unique_ptr<TBaseEmployee> e = manager->FindByCode(code);
    QCOMPARE(e ? e->Person()->Show() : QString(), found);
    // Codes are one space for both kinds of person, deleted ones too.
    QVERIFY(manager->IsCodeUsed(QStringLiteral("0002"), -1));
    QVERIFY(manager->IsCodeUsed(QStringLiteral("0010003"), -1));
}

// Would break if the load of a key without a person answered success (an empty employee shown
// as found, a delete of nothing reported as done).
void tst_uTBaseEmployee::missingPersonIsNotFound()
{
    auto e = db->engine()->NewObject<TBaseEmployee>();
    e->Person()->SetID(4711);
    QString message;
    QCOMPARE(e->Load(message), -1);
    QCOMPARE(message, QStringLiteral("该员工不存在"));
    auto manager = db->engine()->NewObject<TBaseEmployeeManager>();
    QVERIFY(!manager->FindByID(4711));
}

// The database refuses the second post: nothing of the employee stays, the answer is -1 with the
// reason, and a corrected save inserts everything. Would break if a failed post were reported as
// success, or if the retry took the update path for rows that were rolled back.
void tst_uTBaseEmployee::failedPostUndoesTheSave()
{
    const int department = AddDepartment(*db, QStringLiteral("0001"), QStringLiteral("营养科"));
    Refuse(*db, QStringLiteral("BaseEmployeeWork"), QStringLiteral("INSERT"), QStringLiteral("NEW.cDuty = '坏职务'"));
    auto e = db->engine()->NewObject<TBaseEmployee>();
    e->Person()->SetCode(QStringLiteral("0002"));
    e->Person()->SetShow(QStringLiteral("王伟"));
    e->DepartmentLinks().push_back(e->NewDepartmentLink());
    e->DepartmentLinks().front()->SetDepartmentID(department);
    for (const char *duty : {"营养师", "坏职务"}) {
        e->WorkRecords().push_back(e->NewWorkRecord());
        e->WorkRecords().back()->SetDepartmentID(department);
        e->WorkRecords().back()->SetDuty(QString::fromUtf8(duty));
    }
    QString message;
    QCOMPARE(e->Insert(message), -1);
    QVERIFY(!message.isEmpty());
    QCOMPARE(db->connection()->TransactionDepth(), 0);
    for (const char *table : {"BaseLinkMan", "BaseEmployeeDepartment", "BaseEmployeeWork"})
        QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(table))), 0);
    QCOMPARE(e->Person()->ID(), -1);
    QCOMPARE(e->DepartmentLinks().front()->ID(), -1);
    QCOMPARE(e->WorkRecords().front()->ID(), -1);

    e->WorkRecords().back()->SetDuty(QStringLiteral("主治医师"));
    QCOMPARE(e->Insert(message), 0);
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM BaseEmployeeWork WHERE cEmployeeID = %1").arg(e->Person()->ID())), 2);
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM BaseEmployeeDepartment WHERE cEmployeeID = %1").arg(e->Person()->ID())), 1);
}

// Would break if a person saved as deleted got a new link filing it in a department.
void tst_uTBaseEmployee::newLinkOfADeletedPersonIsNotWritten()
{
    const int department = AddDepartment(*db, QStringLiteral("0001"), QStringLiteral("营养科"));
    const int person = AddEmployee(*db, QStringLiteral("0002"), QStringLiteral("王伟"), -1);
    auto e = load(person);
    e->DepartmentLinks().push_back(e->NewDepartmentLink());
    e->DepartmentLinks().front()->SetDepartmentID(department);
    e->Person()->SetDeleteFlag(true);
    QString message;
    QCOMPARE(e->Delete(message), 0);
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM BaseEmployeeDepartment")), 0);
    QCOMPARE(Count(*db, QStringLiteral("SELECT cDeleteFlag FROM BaseLinkMan WHERE cID = %1").arg(person)), 1);
}

// Would break if a move wrote another employee's link, a deleted link, or answered success for
// an employee filed nowhere.
void tst_uTBaseEmployee::moveToDepartment()
{
    const int from = AddDepartment(*db, QStringLiteral("0001"), QStringLiteral("营养科"));
    const int to = AddDepartment(*db, QStringLiteral("0002"), QStringLiteral("膳食科"));
    const int moved = AddEmployee(*db, QStringLiteral("0003"), QStringLiteral("王伟"), from);
    const int stays = AddEmployee(*db, QStringLiteral("0004"), QStringLiteral("李娜"), from);
    const int nowhere = AddEmployee(*db, QStringLiteral("0005"), QStringLiteral("赵敏"), -1);
    auto manager = db->engine()->NewObject<TBaseEmployeeManager>();
    QVERIFY(manager->MoveToDepartment(moved, to));
    QVERIFY(!manager->MoveToDepartment(nowhere, to));
    QCOMPARE(load(moved)->DepartmentID(), to);
    QCOMPARE(load(stays)->DepartmentID(), from);
    QCOMPARE(load(nowhere)->DepartmentID(), -1);
}

QTEST_GUILESS_MAIN(tst_uTBaseEmployee)
#include "tst_uTBaseEmployee.moc"
