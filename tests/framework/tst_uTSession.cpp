// What forms ask of the session: module numbers, the operator's rights, printing by report key.
#include "TestSupport.h"
#include "uTSession.h"

#include <QTest>

class tst_uTSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void moduleNumbersAreTheSeededModules();
    void rightsOfTheOperator_data();
    void rightsOfTheOperator();
    void printingWithoutReportLayerRefuses();
};

void tst_uTSession::cleanup()
{
    Rights::SetProvider({});
}

// Breaks when a module is added to the seed but not to the numbers the forms ask about, or the
// other way round, so that a right granted in the privilege manager never reaches its form.
void tst_uTSession::moduleNumbersAreTheSeededModules()
{
    TTestDatabase db;
    TClientDataSet ds(db.connection());
    ds.SetCommandText(QStringLiteral("SELECT cSMID FROM SystemModules WHERE cSMModuleFlag = 1 ORDER BY cSMID"));
    ds.Open();
    QList<int> seeded;
    for (; !ds.Eof(); ds.Next())
        seeded << ds.Field(0).AsInteger();
    QList<int> known;
    for (int module = kFirstModule; module <= kLastModule; ++module)
        known << module;
    QCOMPARE(seeded, known);
}

void tst_uTSession::rightsOfTheOperator_data()
{
    QTest::addColumn<bool>("provided");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("mask");
    QTest::addColumn<bool>("held");
    QTest::newRow("nobody installed a provider") << false << 0 << int(pvAccess) << false;
    QTest::newRow("every bit of the mask") << true << (pvAccess | pvAdd | pvPrint) << (pvAdd | pvPrint) << true;
    QTest::newRow("one bit of two missing") << true << int(pvAdd) << (pvAdd | pvModify) << false;
    QTest::newRow("no privilege row (-1)") << true << -1 << int(pvAccess) << false;
}

// Breaks when rights default to granted without the shell's provider, when one bit of a mask
// is enough, or when the "no row" value -1 reads as every bit.
void tst_uTSession::rightsOfTheOperator()
{
    QFETCH(bool, provided);
    QFETCH(int, value);
    QFETCH(int, mask);
    QFETCH(bool, held);
    if (provided)
        Rights::SetProvider([value](int module) { return module == smPatient ? value : 0; });
    QCOMPARE(Rights::Has(smPatient, mask), held);
    QVERIFY(!Rights::Has(smRecipe, mask));
}

// Breaks when a print without the report layer is reported as done.
void tst_uTSession::printingWithoutReportLayerRefuses()
{
    ReportPrinting::SetPrinter({});
    QString message;
    QVERIFY(ReportPrinting::Print(QStringLiteral("MedicalRecord"), QStringLiteral("SELECT 1"), message) != 0);
    QVERIFY(message.contains(QStringLiteral("MedicalRecord")));
}

QTEST_GUILESS_MAIN(tst_uTSession)
#include "tst_uTSession.moc"
