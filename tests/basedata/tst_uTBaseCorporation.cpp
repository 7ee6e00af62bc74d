// Trading companies: the company with its finance, tax and contact records on both engines, one
// unit per save (rolled back as a whole on a failing child, and retried), names unique among
// live companies, deleted codes, finding by code and role, and the filing count of a person.
#include "CompanyFixture.h"

#include <QTest>

using namespace OrgFixture;
using namespace CompanyFixture;

class tst_uTBaseCorporation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { db = std::make_unique<TTestDatabase>(); }
    void cleanup() { db.reset(); }
    void roundTrip();
    void failingChildRollsBackTheWhole();
    void namesUniqueAmongLive_data();
    void namesUniqueAmongLive();
    void unchangedCompanySavesItsRecords();
    void contactEntries();
    void findByCodeAndRole_data();
    void findByCodeAndRole();
    void ascriptionCount_data();
    void ascriptionCount();

private:
    std::unique_ptr<TBaseCorporation> newCompany(const QString &code, const QString &name);
    std::unique_ptr<TTestDatabase> db;
};

std::unique_ptr<TBaseCorporation> tst_uTBaseCorporation::newCompany(const QString &code, const QString &name)
{
    auto c = db->engine()->NewObject<TBaseCorporation>();
    c->SetCode(code);
    c->SetShortName(name);
    c->SetName(name + QStringLiteral("有限公司"));
    c->SetIsClient(true);
    return c;
}

// Would break on a statement one engine refuses ("DELETE t WHERE", a filter with its own ORDER
// BY), a duplicated name column in the tax load, an entry whose person is gone never loaded, a
// list with deleted rows, a missing key loaded as a found company, or a deleted code not freed.
void tst_uTBaseCorporation::roundTrip()
{
    const int li = AddContact(*db, QStringLiteral("0101"), QStringLiteral("李经理"));
    const int zhao = AddContact(*db, QStringLiteral("0102"), QStringLiteral("赵会计"));
    auto c = newCompany(QStringLiteral("0002"), QStringLiteral("康源"));
    c->Finance()->SetBank(QStringLiteral("工商银行"));
    c->Finance()->SetBankAccount(QStringLiteral("6222 0001"));
    c->Tax()->SetCompanyName(QStringLiteral("康源食品有限公司(税)"));
    c->Tax()->SetTax(QStringLiteral("91310000X"));
    for (int person : {li, zhao}) {
        auto e = c->NewLinkman();
        e->SetLinkManID(person);
        e->SetDuty(QStringLiteral("采购"));
        c->Linkmen().push_back(std::move(e));
    }
    c->Insert();
    QVERIFY(c->Stored());
    AddCompany(*db, QStringLiteral("0001"), QStringLiteral("绿源"), false, true);

    auto loaded = db->engine()->NewObject<TBaseCorporation>();
    loaded->SetID(c->ID());
    QVERIFY(loaded->LoadCompany());
    QVERIFY(loaded->LoadFinance() && loaded->LoadTax() && loaded->LoadLinkmen());
    QCOMPARE(loaded->Name(), QStringLiteral("康源有限公司"));
    QVERIFY(loaded->IsClient() && !loaded->IsProvider());
    QCOMPARE(loaded->Finance()->Bank(), QStringLiteral("工商银行"));
    QCOMPARE(loaded->Tax()->CompanyName(), QStringLiteral("康源食品有限公司(税)"));
    QCOMPARE(loaded->Tax()->Tax(), QStringLiteral("91310000X"));
    QCOMPARE(loaded->Linkmen().size(), size_t(2));
    QCOMPARE(loaded->Linkmen()[0]->LinkManName(), QStringLiteral("李经理"));
    QCOMPARE(loaded->Linkmen()[1]->LinkManCode(), QStringLiteral("0102"));
    QVERIFY(!loaded->Modified() && !loaded->HasPendingRecords());

    // A person row that is gone: its entry is still listed, and goes with the company.
    db->exec(QStringLiteral("DELETE FROM BaseLinkMan WHERE cID = %1").arg(zhao));
    QVERIFY(loaded->LoadLinkmen());
    QCOMPARE(loaded->Linkmen()[1]->LinkManName(), TBaseCompanyLinkman::MissingPersonText());

    loaded->SetTel(QStringLiteral("021-5555"));
    loaded->Update();
    QCOMPARE(db->scalar(QStringLiteral("SELECT cTel FROM BaseCorporation WHERE cID = %1").arg(c->ID())).toString(),
             QStringLiteral("021-5555"));

    auto manager = db->engine()->NewObject<TBaseCorporationManager>();
    QCOMPARE(manager->Corporations()->Open(), 0);
    TClientDataSet *list = manager->Corporations()->DataSet();
    QCOMPARE(list->RecordCount(), 2);
    QCOMPARE(list->FieldByName(QStringLiteral("cCode")).AsString(), QStringLiteral("0001"));

    loaded->Delete();
    QCOMPARE(db->scalar(QStringLiteral("SELECT cCode FROM BaseCorporation WHERE cID = %1").arg(c->ID())).toString(),
             QStringLiteral("0010002"));
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM BaseCompanyLinkman")), 0);
    for (const char *table : {"BaseCompanyFinance", "BaseCompanyTax"})
        QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM %1 WHERE cDeleteFlag = 0 AND cCompanyID = %2")
                                .arg(QLatin1String(table))
                                .arg(c->ID())),
                 0);
    QCOMPARE(manager->Corporations()->Open(), 0);
    QCOMPARE(manager->Corporations()->DataSet()->RecordCount(), 1);
    QCOMPARE(manager->Corporations()->GetRecordCount(), 1);

    // The code is free again; its next deletion takes the next prefix.
    auto again = newCompany(QStringLiteral("0002"), QStringLiteral("康源"));
    again->Insert();
    again->Delete();
    QCOMPARE(again->Code(), QStringLiteral("0020002"));
    QCOMPARE(manager->GetNewCode(), QStringLiteral("0002"));

    auto missing = db->engine()->NewObject<TBaseCorporation>();
    missing->SetID(c->ID() + 100);
    QVERIFY(!missing->LoadCompany());
    QCOMPARE(missing->ID(), 0);
    QVERIFY(!missing->Stored());
}

// Would break if the company, its finance or tax row stayed behind when a contact insert
// failed, or if the keys the rolled-back inserts gave out survived (the retry would then update
// rows that do not exist, write nothing and report success).
void tst_uTBaseCorporation::failingChildRollsBackTheWhole()
{
    const int li = AddContact(*db, QStringLiteral("0101"), QStringLiteral("李经理"));
    const int zhao = AddContact(*db, QStringLiteral("0102"), QStringLiteral("赵会计"));
    Refuse(*db, QStringLiteral("BaseCompanyLinkman"), QStringLiteral("INSERT"), QStringLiteral("NEW.cOffice = 'bad'"));
    auto c = newCompany(QStringLiteral("0001"), QStringLiteral("康源"));
    c->Finance()->SetBank(QStringLiteral("工商银行"));
    c->Tax()->SetTax(QStringLiteral("91310000X"));
    for (int person : {li, zhao}) {
        auto e = c->NewLinkman();
        e->SetLinkManID(person);
        e->SetOffice(person == zhao ? QStringLiteral("bad") : QStringLiteral("301"));
        c->Linkmen().push_back(std::move(e));
    }
    QVERIFY_THROWS_EXCEPTION(std::exception, c->Insert());
    for (const char *table : {"BaseCorporation", "BaseCompanyFinance", "BaseCompanyTax", "BaseCompanyLinkman"})
        QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))), 0);
    QVERIFY(!c->Stored());
    QVERIFY(!c->Finance()->Stored() && !c->Tax()->Stored());
    QVERIFY(!c->Linkmen()[0]->Stored());

    c->Linkmen()[1]->SetOffice(QStringLiteral("302"));
    c->Insert();
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM BaseCorporation")), 1);
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM BaseCompanyFinance WHERE cCompanyID = %1").arg(c->ID())), 1);
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM BaseCompanyTax WHERE cCompanyID = %1").arg(c->ID())), 1);
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM BaseCompanyLinkman WHERE cCompanyID = %1").arg(c->ID())), 2);
}

void tst_uTBaseCorporation::namesUniqueAmongLive_data()
{
    QTest::addColumn<bool>("otherDeleted");
    QTest::addColumn<QString>("shortName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    // The other company: short name "Kang", name "Kang Foods".
    QTest::newRow("same short name") << false << "Kang" << "Other Ltd" << true;
    QTest::newRow("same name, other case and blanks") << false << "Other" << " kang foods " << true;
    QTest::newRow("different") << false << "Other" << "Other Ltd" << false;
    QTest::newRow("same names as a deleted one") << true << "Kang" << "Kang Foods" << false;
}

// Would break if the check compared case or trailing blanks, or a deleted company blocked a name.
void tst_uTBaseCorporation::namesUniqueAmongLive()
{
    QFETCH(bool, otherDeleted);
    QFETCH(QString, shortName);
    QFETCH(QString, name);
    QFETCH(bool, refused);
    auto other = newCompany(QStringLiteral("0001"), QStringLiteral("Kang"));
    other->SetName(QStringLiteral("Kang Foods"));
    other->Insert();
    if (otherDeleted)
        other->Delete();
    auto c = newCompany(QStringLiteral("0002"), shortName);
    c->SetName(name);
    try {
        c->Insert();
        QVERIFY(!refused);
    } catch (const EDataError &e) {
        QVERIFY(refused);
        QCOMPARE(e.Message(), QStringLiteral("该公司名称或者简称已经存在！"));
        QVERIFY(!c->Stored());
    }
}

// Would break if an update of an unchanged company wrote its row anyway, left its changed tax
// record unwritten or wrote no audit line.
void tst_uTBaseCorporation::unchangedCompanySavesItsRecords()
{
    const int id = AddCompany(*db, QStringLiteral("0001"), QStringLiteral("康源"), true, false);
    Refuse(*db, QStringLiteral("BaseCorporation"), QStringLiteral("UPDATE"), QStringLiteral("1 = 1"));
    auto c = db->engine()->NewObject<TBaseCorporation>();
    c->SetID(id);
    QVERIFY(c->LoadCompany() && c->LoadTax() && c->LoadFinance());
    QVERIFY(c->Tax()->Stored());
    c->Tax()->SetTax(QStringLiteral("91310000X"));
    const int before = AuditLines(*db, QStringLiteral("往来单位修改 ID(%1)").arg(id));
    c->Update();
    QCOMPARE(db->scalar(QStringLiteral("SELECT cTax FROM BaseCompanyTax WHERE cCompanyID = %1").arg(id)).toString(),
             QStringLiteral("91310000X"));
    QCOMPARE(AuditLines(*db, QStringLiteral("往来单位修改 ID(%1)").arg(id)), before + 1);
    QVERIFY(!c->Tax()->Modified());
}

// Would break if a removed stored entry kept its row, an entry added and removed again before the
// save were written, or a company without a finance row never got one.
void tst_uTBaseCorporation::contactEntries()
{
    const int li = AddContact(*db, QStringLiteral("0101"), QStringLiteral("李经理"));
    const int zhao = AddContact(*db, QStringLiteral("0102"), QStringLiteral("赵会计"));
    const int id = AddCompany(*db, QStringLiteral("0001"), QStringLiteral("康源"), true, false);
    db->exec(QStringLiteral("DELETE FROM BaseCompanyFinance"));
    auto c = db->engine()->NewObject<TBaseCorporation>();
    c->SetID(id);
    QVERIFY(c->LoadCompany() && c->LoadFinance() && c->LoadTax() && c->LoadLinkmen());
    QVERIFY(!c->Finance()->Stored());
    auto e = c->NewLinkman();
    e->SetLinkManID(li);
    c->Linkmen().push_back(std::move(e));
    c->Update();
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM BaseCompanyFinance WHERE cCompanyID = %1").arg(id)), 1);
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM BaseCompanyLinkman")), 1);

    QVERIFY(c->LoadLinkmen());
    c->Linkmen()[0]->SetDeleteFlag(true);
    auto fresh = c->NewLinkman();
    fresh->SetLinkManID(zhao);
    fresh->SetDeleteFlag(true);
    c->Linkmen().push_back(std::move(fresh));
    QVERIFY(c->HasPendingRecords());
    c->Update();
    QCOMPARE(Count(*db, QStringLiteral("SELECT count(*) FROM BaseCompanyLinkman")), 0);
}

void tst_uTBaseCorporation::findByCodeAndRole_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("found"); // short name, empty for none
    // 0001 customer and provider, 0002 provider only, 0003 outsourcing unit, 0004 deleted customer.
    QTest::newRow("any, blanks around") << " 0002 " << int(ckCompany) << "绿源";
    QTest::newRow("customer of a provider-only code") << "0002" << int(ckCustomer) << "";
    QTest::newRow("provider of a code of both") << "0001" << int(ckProvider) << "康源";
    QTest::newRow("customer of a code of both") << "0001" << int(ckCustomer) << "康源";
    QTest::newRow("outsourcing unit") << "0003" << int(ckDepositary) << "外协";
    QTest::newRow("outsourcing unit of a customer") << "0001" << int(ckDepositary) << "";
    QTest::newRow("deleted company") << "0004" << int(ckCompany) << "";
    QTest::newRow("no such code") << "0099" << int(ckCompany) << "";
}

// Would break if a role filter were dropped or deleted companies could be chosen by code.
void tst_uTBaseCorporation::findByCodeAndRole()
{
    QFETCH(QString, code);
    QFETCH(int, kind);
    QFETCH(QString, found);
    AddCompany(*db, QStringLiteral("0001"), QStringLiteral("康源"), true, true);
    AddCompany(*db, QStringLiteral("0002"), QStringLiteral("绿源"), false, true);
    AddCompany(*db, QStringLiteral("0003"), QStringLiteral("外协"), false, false, true);
    auto deleted = newCompany(QStringLiteral("0004"), QStringLiteral("旧户"));
    deleted->Insert();
    deleted->Delete();
    db->exec(QStringLiteral("UPDATE BaseCorporation SET cCode = '0004' WHERE cID = %1").arg(deleted->ID()));
    auto result = db->engine()->NewObject<TBaseCorporationManager>()->FindByCode(code, kind);
    QCOMPARE(result ? result->ShortName() : QString(), found);
    if (result)
        QVERIFY(!result->Modified());
}

void tst_uTBaseCorporation::ascriptionCount_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("expected");
    QTest::newRow("filed once more") << 0 << 1 << 1;
    QTest::newRow("taken away") << 2 << 2 << 1;
    QTest::newRow("taken away at 0 stays 0") << 0 << 2 << 0;
    QTest::newRow("other kind resets") << 3 << 7 << 0;
}

// Would break if the count went below 0 or the person were not written.
void tst_uTBaseCorporation::ascriptionCount()
{
    QFETCH(int, start);
    QFETCH(int, kind);
    QFETCH(int, expected);
    const int person = AddContact(*db, QStringLiteral("0101"), QStringLiteral("李经理"));
    db->exec(QStringLiteral("UPDATE BaseLinkMan SET cAscriptionCount = %1 WHERE cID = %2").arg(start).arg(person));
    auto c = db->engine()->NewObject<TBaseCorporation>();
    QVERIFY(c->UpdateLinkManAscription(person, kind));
    QCOMPARE(db->scalar(QStringLiteral("SELECT cAscriptionCount FROM BaseLinkMan WHERE cID = %1").arg(person)).toInt(), expected);
    QVERIFY(!c->UpdateLinkManAscription(person + 100, 1));
}

QTEST_GUILESS_MAIN(tst_uTBaseCorporation)
#include "tst_uTBaseCorporation.moc"
