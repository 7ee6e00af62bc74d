// Persons: shared code space, display-name uniqueness, soft delete freeing the code, names on old
// records.
#include "TestSupport.h"
#include "uTBaseLinkMan.h"
#include "uTBaseSave.h"

#include <QTest>

// Each test gets a fresh TTestDatabase from init and drops it in cleanup, so rows inserted in one
// test never reach another, and every code or name below starts out free.
class tst_uTBaseLinkMan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { db = std::make_unique<TTestDatabase>(); }
    void cleanup() { db.reset(); }
    void normalizeCode_data();
    void normalizeCode();
    void roundTripAndOperatorName();
    void displayNameUniqueAmongLivePersons();
    void codesSharedAndFreedByDelete();
    void newCodeSkipsUsedCodes();
    void findByCodeOnlyContacts();
    void failedSaveUnitRollsBackAndResetsKey();

private:
    // Creates a person through the engine, sets code, display name and type, and inserts it at
    // once, returning the stored object so tests can read its ID, update it or delete it.
    std::unique_ptr<TBaseLinkMan> person(const QString &code, const QString &show, int type);
    std::unique_ptr<TTestDatabase> db;
};

std::unique_ptr<TBaseLinkMan> tst_uTBaseLinkMan::person(const QString &code, const QString &show, int type)
{
    auto p = db->engine()->NewObject<TBaseLinkMan>();
    p->SetCode(code);
    p->SetShow(show);
    p->SetType(type);
    p->Insert();
    return p;
}

void tst_uTBaseLinkMan::normalizeCode_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("code");
    // A plain number is padded with leading zeros to four digits, so 12 becomes 0012.
    QTest::newRow("12") << QStringLiteral("12") << QStringLiteral("0012");
    QTest::newRow("padded already") << QStringLiteral(" 0007 ") << QStringLiteral("0007");
    // These three rows expect an empty string: a negative number, a code with a letter, and 10000,
    // which needs five digits.
    QTest::newRow("full-table proposal") << QStringLiteral("-1") << QString();
    QTest::newRow("not a number") << QStringLiteral("A12") << QString();
    QTest::newRow("too large") << QStringLiteral("10000") << QString();
}

void tst_uTBaseLinkMan::normalizeCode()
{
    QFETCH(QString, typed);
    QFETCH(QString, code);
    // NormalizeBaseCode also trims surrounding blanks, as the " 0007 " row shows, before padding.
    QCOMPARE(NormalizeBaseCode(typed), code);
}

void tst_uTBaseLinkMan::roundTripAndOperatorName()
{
    // This employee is stored as the contact's operator, and the contact reports the employee's
    // name through OperatorName.
    auto op = person(QStringLiteral("0001"), QStringLiteral("王营养"), lmtEmployee);
    auto p = db->engine()->NewObject<TBaseLinkMan>();
    p->SetCode(QStringLiteral("0002"));
    // The apostrophe in the name and the leap-day birthday check that both come back from Load
    // unchanged.
    p->SetShow(QStringLiteral("李'联系"));
    p->SetType(lmtContact);
    p->SetMobilePhone(QStringLiteral("13800000000"));
    p->SetBirthday(QDate(1980, 2, 29));
    p->SetOperatorID(op->ID());
    p->Insert();
    auto loaded = db->engine()->NewObject<TBaseLinkMan>();
    loaded->SetID(p->ID());
    loaded->Load();
    QCOMPARE(loaded->Show(), QStringLiteral("李'联系"));
    QCOMPARE(loaded->MobilePhone(), QStringLiteral("13800000000"));
    QCOMPARE(loaded->Birthday(), QDate(1980, 2, 29));
    // RememberDate was never set, so it loads as an invalid QDate.
    QVERIFY(!loaded->RememberDate().isValid());
    QCOMPARE(loaded->OperatorName(), QStringLiteral("王营养"));
    // A deleted operator's name still shows on the records he saved.
    op->Delete();
    loaded->Load();
    QCOMPARE(loaded->OperatorName(), QStringLiteral("王营养"));
    // A key without a row leaves an emptied record carrying the key.
    loaded->SetID(99999);
    loaded->Load();
    QCOMPARE(loaded->ID(), 99999);
    QVERIFY(loaded->Show().isEmpty());
}

void tst_uTBaseLinkMan::displayNameUniqueAmongLivePersons()
{
    auto emp = person(QStringLiteral("0001"), QStringLiteral("张三"), lmtEmployee);
    auto c = db->engine()->NewObject<TBaseLinkMan>();
    c->SetShow(QStringLiteral("张三"));
    c->SetType(lmtContact);
    try {
        // The contact has no code, so the refusal can only come from the display-name check
        // against the live employee.
        c->Insert();
        QFAIL("a contact took a live employee's name");
    } catch (const EDataError &e) {
        QCOMPARE(e.Message(), QStringLiteral("该人名称已经存在！"));
    }
    // Saving the employee again under its own name must not count as a clash with itself.
    emp->SetRemark(QStringLiteral("own name is fine"));
    emp->Update();
    emp->Delete();
    c->Insert(); // a deleted person's name is free again
    QVERIFY(c->Stored());
}

void tst_uTBaseLinkMan::codesSharedAndFreedByDelete()
{
    // IsCodeUsed takes an ID to ignore: -1 excludes nobody, while passing a's own ID lets a person
    // keep its own code when saved.
    auto m = db->engine()->NewObject<TBaseLinkManManager>();
    auto a = person(QStringLiteral("0012"), QStringLiteral("甲"), lmtEmployee);
    QVERIFY(m->IsCodeUsed(QStringLiteral("0012"), -1));   // an employee's code counts for contacts
    QVERIFY(!m->IsCodeUsed(QStringLiteral("0012"), a->ID()));
    a->Delete();
    // The deleted row keeps its data but its code is rewritten: here the first deleted holder of
    // 0012 becomes 0010012 and the second becomes 0020012, so the rows stay distinct and 0012 is
    // free again.
    QCOMPARE(db->scalar(QStringLiteral("SELECT cCode FROM BaseLinkMan WHERE cID = %1").arg(a->ID())).toString(), QStringLiteral("0010012"));
    auto b = person(QStringLiteral("0012"), QStringLiteral("乙"), lmtContact);
    b->Delete();
    QCOMPARE(db->scalar(QStringLiteral("SELECT cCode FROM BaseLinkMan WHERE cID = %1").arg(b->ID())).toString(), QStringLiteral("0020012"));
    QVERIFY(!m->IsCodeUsed(QStringLiteral("0012"), -1));
    // Both deleted persons are still in the table with cDeleteFlag set.
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM BaseLinkMan WHERE cDeleteFlag = 1")).toInt(), 2);
}

void tst_uTBaseLinkMan::newCodeSkipsUsedCodes()
{
    // Codes 0001 to 0004 and 0006 are taken, the last one by a contact because c[3] is '6'. The
    // expected 0007 shows that the gap at 0005 is not reused and that contacts count as well.
    for (const char *c : {"0001", "0002", "0003", "0004", "0006"})
        person(QString::fromLatin1(c), QStringLiteral("人") + QString::fromLatin1(c), c[3] == '6' ? lmtContact : lmtEmployee);
    auto m = db->engine()->NewObject<TBaseLinkManManager>();
    QCOMPARE(m->GetNewCode(), QStringLiteral("0007"));
}

void tst_uTBaseLinkMan::findByCodeOnlyContacts()
{
    person(QStringLiteral("0001"), QStringLiteral("员工甲"), lmtEmployee);
    auto c = person(QStringLiteral("0002"), QStringLiteral("联系人乙"), lmtContact);
    auto m = db->engine()->NewObject<TBaseLinkManManager>();
    // 0001 belongs to an employee, so a look-up limited to contacts finds nothing.
    QVERIFY(!m->FindByCode(QStringLiteral("0001")));
    // Blanks around the code are ignored.
    auto found = m->FindByCode(QStringLiteral(" 0002 "));
    QVERIFY(found);
    QCOMPARE(found->ID(), c->ID());
    QCOMPARE(found->Show(), QStringLiteral("联系人乙"));
    c->Delete();
    QVERIFY(m->FindByCode(QStringLiteral("0010002"))); // found by its deleted code
    QCOMPARE(m->LinkMans()->GetRecordCount(), 0);
}

// A person saved with a child write that fails: nothing stays, and the object is "new" again so
// that the next save inserts instead of updating a row that does not exist.
void tst_uTBaseLinkMan::failedSaveUnitRollsBackAndResetsKey()
{
    auto p = db->engine()->NewObject<TBaseLinkMan>();
    p->SetShow(QStringLiteral("新员工"));
    p->SetType(lmtEmployee);
    QString message;
    // RunBaseSave runs the lambda as one save unit for p and reports a failure through its result
    // and message rather than by throwing.
    const bool ok = RunBaseSave(db->connection(), *p, [&] {
        p->Insert();
        db->exec(QStringLiteral("INSERT INTO NoSuchTable (x) VALUES (1)")); // the failing child write
    }, message);
    QVERIFY(!ok);
    QVERIFY(!message.isEmpty());
    // After the rollback, p's key is back to -1, the key of an unsaved person.
    QCOMPARE(p->ID(), -1);
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM BaseLinkMan")).toInt(), 0);
    QVERIFY(RunBaseSave(db->connection(), *p, [&] { p->Insert(); }, message));
    QVERIFY(p->Stored());
    // Neither run leaves a transaction open.
    QCOMPARE(db->connection()->TransactionDepth(), 0);
}

QTEST_GUILESS_MAIN(tst_uTBaseLinkMan)
#include "tst_uTBaseLinkMan.moc"
