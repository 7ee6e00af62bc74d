// Visit records: stored and read back with their stamps, listed per patient, titled per day.
#include "TestSupport.h"
#include "uTMedicalRecord.h"

#include <QTest>

class tst_uTMedicalRecord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void roundTrip();
    void newTitle_data();
    void newTitle();

private:
    std::unique_ptr<TTestDatabase> db;
    std::unique_ptr<TMedicalRecordManager> manager;
};

void tst_uTMedicalRecord::init()
{
    db = std::make_unique<TTestDatabase>();
    manager = db->engine()->NewObject<TMedicalRecordManager>();
}

void tst_uTMedicalRecord::cleanup()
{
    manager.reset();
    db.reset();
}

// Breaks when a column is written or read under the wrong name, a quote in the text reaches the
// SQL, the creator stamp is overwritten by an update, the list mixes patients, or the print
// query gives the report the patient's key, date or person where the visit's belong.
void tst_uTMedicalRecord::roundTrip()
{
    db->exec(QStringLiteral("INSERT INTO BaseLinkMan (cCode, cShow) VALUES ('0001', '王营养师')"));
    const int person = db->scalar(QStringLiteral("SELECT cID FROM BaseLinkMan WHERE cCode = '0001'")).toInt();
    db->exec(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName, cCreatorID) VALUES ('0000000001', '张三', -1)"));
    db->exec(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName) VALUES ('0000000002', '李四')"));
    const int patient = db->scalar(QStringLiteral("SELECT cID FROM TPatientInfo WHERE cName = '张三'")).toInt();

    auto record = manager->NewMedicalRecord();
    record->SetPatientID(patient);
    record->SetTitle(QStringLiteral("20160315001"));
    record->SetContent(QStringLiteral("食欲差，O'Brien 法评估\n建议少量多餐"));
    record->SetCreatorID(person);
    record->SetOperatorID(person);
    record->Insert();
    QVERIFY(record->ID() > 0);
    const QDateTime created = record->CreatDatetime();

    auto other = manager->NewMedicalRecord();
    other->SetPatientID(patient + 100);
    other->Insert();

    auto read = manager->NewMedicalRecord();
    read->SetID(record->ID());
    read->Load();
    QCOMPARE(read->Content(), record->Content());
    QCOMPARE(read->PatientName(), QStringLiteral("张三"));
    QCOMPARE(read->Creator(), QStringLiteral("王营养师"));
    QCOMPARE(read->CreatDatetime(), created);
    QVERIFY(!read->Modified());

    read->SetTitle(QStringLiteral("复诊"));
    read->SetOperatorID(-1);
    read->Update();
    read->Load();
    QCOMPARE(read->Title(), QStringLiteral("复诊"));
    QCOMPARE(read->Creator(), QStringLiteral("王营养师"));
    QCOMPARE(read->CreatDatetime(), created);

    TMedicalRecords *list = manager->MedicalRecords();
    QCOMPARE(list->OpenForPatient(patient), 0);
    QCOMPARE(list->DataSet()->RecordCount(), 1);

    TClientDataSet print(db->connection());
    print.SetCommandText(read->GetPrintSQL());
    print.Open();
    QCOMPARE(print.RecordCount(), 1);
    QCOMPARE(print.FieldByName(QStringLiteral("cID")).AsInteger(), record->ID());
    QCOMPARE(print.FieldByName(QStringLiteral("cCreator")).AsString(), QStringLiteral("王营养师"));
    QCOMPARE(print.FieldByName(QStringLiteral("cCreatDatetime")).AsDateTime(), created);
    QCOMPARE(print.FieldByName(QStringLiteral("cTitle")).AsString(), QStringLiteral("复诊"));
    QCOMPARE(print.FieldByName(QStringLiteral("cName")).AsString(), QStringLiteral("张三"));

    read->Delete();
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM TMedicalRecord")).toInt(), 1);
}

void tst_uTMedicalRecord::newTitle_data()
{
    QTest::addColumn<QStringList>("suffixes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first of the day") << QStringList{} << QStringLiteral("001");
    QTest::newRow("after 002") << QStringList{QStringLiteral("001"), QStringLiteral("002")} << QStringLiteral("003");
}

// Breaks when the serial restarts within a day or counts another day's records.
void tst_uTMedicalRecord::newTitle()
{
    QFETCH(QStringList, suffixes);
    QFETCH(QString, expected);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    // Yesterday's records do not count for today.
    auto old = manager->NewMedicalRecord();
    old->SetTitle(QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("007"));
    old->Insert();
    for (const QString &s : suffixes) {
        auto r = manager->NewMedicalRecord();
        r->SetTitle(today + s);
        r->Insert();
    }
    QCOMPARE(manager->GetNewTitle(), today + expected);
}

QTEST_GUILESS_MAIN(tst_uTMedicalRecord)
#include "tst_uTMedicalRecord.moc"
