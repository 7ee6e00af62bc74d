// The patient record, its list and manager with their tags, on SQLite and PostgreSQL.
#include "TestSupport.h"
#include "uTPatientInfoManager.h"
#include "uTSystemLog.h"
#include "uTTagCacheManager.h"

#include <QTest>

class tst_uTPatientInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void roundTripWithTags();
    void nextCode_data();
    void nextCode();
    void numberTakenMeanwhileGivesNext();
    void textOverColumnLengthRefused();
    void deleteRefused_data();
    void deleteRefused();
    void namesakesKeepTheirOwnSheets();
    void tagOnlyChangeWritesTagsAndOneLine();
    void failingTagWriteLeavesNoHalfSavedPatient();
    void lookUpLeavesTheShownListAlone();
    void quickFilter_data();
    void quickFilter();
    void listReadInPages();
    void tallyFollowsStatementsOfManyPatients();

private:
    std::unique_ptr<TPatientInfo> newPatient(const QString &name, const QStringList &tags = {});
    //! Audit lines of today whose text (after "computer:") matches a LIKE pattern.
    int auditLines(const QString &text);
    int linkCount(int patientId);
    int scalarInt(const QString &sql) { return db->scalar(sql).toInt(); }

    std::unique_ptr<TTestDatabase> db;
    std::unique_ptr<TPatientInfoManager> manager;
};

void tst_uTPatientInfo::initTestCase()
{
    qInfo("database engine: %s", qPrintable(TTestDatabase::engineName()));
}

void tst_uTPatientInfo::init()
{
    db = std::make_unique<TTestDatabase>();
    // The assessment sheets come with the assessment records; until their table is in the
    // schema, the columns the delete check reads stand in for it.
    db->exec(db->connection()->Dialect().ExpandTypes(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS TNutritionalAssessment (cNA_ID {KEY}, cNACode VARCHAR(30) DEFAULT '', "
        "cName VARCHAR(50) DEFAULT '', cPatientID INTEGER DEFAULT -1)")));
    manager = db->engine()->NewObject<TPatientInfoManager>();
}

void tst_uTPatientInfo::cleanup()
{
    manager.reset();
    db.reset();
}

std::unique_ptr<TPatientInfo> tst_uTPatientInfo::newPatient(const QString &name, const QStringList &tags)
{
    auto p = manager->NewPatientInfo();
    p->SetPatientCode(manager->GetNewPatientCode());
    p->SetName(name);
    p->SetGender(QStringLiteral("女"));
    for (const QString &tag : tags)
        p->Tags()->AddTag(tag);
    p->Insert();
    return p;
}

int tst_uTPatientInfo::auditLines(const QString &text)
{
    TSystemLog_database *audit = db->engine()->AuditLog();
    const QString table = audit->QualifyLogTableName(TSystemLog_database::DayTableName(QDate::currentDate()));
    try {
        return db->scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE cOperateMean LIKE %2")
                              .arg(table, SqlQuote(QStringLiteral("%:") + text)))
            .toInt();
    } catch (const EDataError &) {
        return 0; // no line today yet
    }
}

int tst_uTPatientInfo::linkCount(int patientId)
{
    return scalarInt(QStringLiteral("SELECT count(*) FROM TTerm_relationships WHERE object_type = 1 AND object_id = %1").arg(patientId));
}

void tst_uTPatientInfo::roundTripWithTags()
{
    TClientDataSet persons(db->connection());
    persons.SetCommandText(QStringLiteral("INSERT INTO BaseLinkMan (cCode, cShow) VALUES ('0001', '王营养师')"));
    const int dietitian = int(persons.ExecuteInsert(QStringLiteral("cID")));

    auto p = manager->NewPatientInfo();
    p->SetPatientCode(manager->GetNewPatientCode());
    p->SetName(QStringLiteral("欧阳 O'Brien"));
    p->SetGender(QStringLiteral("男"));
    p->SetBirth(QDate(1956, 2, 29));
    p->SetIDCard(QStringLiteral("11010519560229001X"));
    p->SetCaseNo(QStringLiteral("ZY-2024-0012"));
    p->SetNation(QStringLiteral("汉族"));
    p->SetHomeplace(QStringLiteral("北京"));
    p->SetAdd(QStringLiteral("朝阳区 1 号"));
    p->SetTel(QStringLiteral("010-12345678"));
    p->SetHeight(172.5);
    p->SetWeight(63.25);
    p->SetDisease(QStringLiteral("旧记录"));
    p->SetInUse(1);
    p->SetCreatorID(dietitian);
    p->SetOperatorID(dietitian);
    p->Tags()->AddTagsText(QStringLiteral("2型 糖尿病,高血压"));
    p->Insert();
    QVERIFY(p->ID() > 0);
    QVERIFY(!p->Modified());
    QCOMPARE(p->Tags()->FindTag(QStringLiteral("高血压"))->State, tsStored);
    QCOMPARE(auditLines(QStringLiteral("病员信息新增 ID(%1)").arg(p->ID())), 1);

    auto back = manager->GetByID(p->ID());
    QCOMPARE(back->ID(), p->ID());
    QCOMPARE(back->pPatientCode(), QStringLiteral("0000000001"));
    for (const char *property : {"pName", "pGender", "pBirth", "pIDCard", "pCaseNo", "pNation", "pHomeplace", "pAdd",
                                 "pTel", "pHeight", "pWeight", "pInUse", "pCreatorID", "pOperatorID"}) {
        const int i = TPatientInfo::staticMetaObject.indexOfProperty(property);
        QCOMPARE(TPatientInfo::staticMetaObject.property(i).readOnGadget(back.get()),
                 TPatientInfo::staticMetaObject.property(i).readOnGadget(p.get()));
    }
    QCOMPARE(back->Disease(), QStringLiteral("旧记录"));
    QCOMPARE(back->pCreator(), QStringLiteral("王营养师"));
    QCOMPARE(back->pOperator(), QStringLiteral("王营养师"));
    QCOMPARE(back->pCreatDatetime(), p->pCreatDatetime());
    QCOMPARE(back->Tags()->GetCount(), 2);
    QVERIFY(back->Tags()->FindTag(QStringLiteral("2型 糖尿病")));
    QVERIFY(!back->Modified());

    // Load reads the row by key but leaves the tags alone; a patient without a birth date
    // reads back without one.
    auto loaded = manager->NewPatientInfo();
    loaded->SetID(p->ID());
    loaded->Load();
    QCOMPARE(loaded->pName(), p->pName());
    QCOMPARE(loaded->Tags()->GetCount(), 0);
    auto noBirth = newPatient(QStringLiteral("李四"));
    QVERIFY(!manager->GetByID(noBirth->ID())->pBirth().isValid());
}

void tst_uTPatientInfo::nextCode_data()
{
    // Inserted in this order; "-" deletes the newest patient; an empty code is a row another
    // program wrote without one (a save always gives a number).
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("next");
    QTest::newRow("first patient") << QStringList{} << QStringLiteral("0000000001");
    QTest::newRow("in order") << QStringList{QStringLiteral("0000000001"), QStringLiteral("0000000002")} << QStringLiteral("0000000003");
    QTest::newRow("follows the newest, not the largest")
        << QStringList{QStringLiteral("0000000007"), QStringLiteral("0000000003")} << QStringLiteral("0000000004");
    QTest::newRow("taken number gives highest + 1")
        << QStringList{QStringLiteral("0000000005"), QStringLiteral("0000000003"), QStringLiteral("0000000004")}
        << QStringLiteral("0000000006");
    QTest::newRow("newest without code passed over")
        << QStringList{QStringLiteral("0000000041"), QString()} << QStringLiteral("0000000042");
    QTest::newRow("deleted newest number is given again")
        << QStringList{QStringLiteral("0000000001"), QStringLiteral("0000000002"), QStringLiteral("-")} << QStringLiteral("0000000002");
    QTest::newRow("eleven digits are not cut") << QStringList{QStringLiteral("99999999999")} << QStringLiteral("100000000000");
}

void tst_uTPatientInfo::nextCode()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, next);
    auto p = manager->NewPatientInfo();
    for (const QString &code : codes) {
        if (code == QLatin1String("-")) {
            p->Delete();
            continue;
        }
        if (code.isEmpty()) {
            db->exec(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName) VALUES ('', 'x')"));
            continue;
        }
        p->Clear();
        p->SetPatientCode(code);
        p->Insert();
    }
    QCOMPARE(manager->GetNewPatientCode(), next);
}

// Breaks when a save does not wait for another workstation's save of a new patient before it
// picks the number (it would meet the number the other took and be refused), or when it keeps
// the number it was shown although the other took it.
void tst_uTPatientInfo::numberTakenMeanwhileGivesNext()
{
    const QString insert = QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName) VALUES ('0000000001', 'other')");
    // Another workstation halfway through the same save: it holds the numbers' lock.
    TOtherWorkstation other(*db, db->isPostgres()
                                     ? QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('kvs.code.TPatientInfo.cPatientCode')); ") + insert
                                     : insert);
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    other.ReleaseAfter(300);
    auto p = manager->NewPatientInfo();
    p->SetPatientCode(QStringLiteral("0000000001")); // the number this workstation showed
    p->SetName(QStringLiteral("mine"));
    p->Insert();
    QCOMPARE(p->pPatientCode(), QStringLiteral("0000000002"));
    QCOMPARE(scalarInt(QStringLiteral("SELECT count(*) FROM TPatientInfo")), 2);
}

// Breaks when a text longer than its column is stored on one engine and refused with a general
// error on the other, or when the message does not say which field is too long.
void tst_uTPatientInfo::textOverColumnLengthRefused()
{
    auto p = manager->NewPatientInfo();
    p->SetName(QString(51, QChar(0x5F20)));
    try {
        p->Insert();
        QFAIL("a name over 50 characters was stored");
    } catch (const EDataError &e) {
        QVERIFY2(e.Message().contains(QStringLiteral("cName")) && e.Message().contains(QStringLiteral("50")), qPrintable(e.Message()));
    }
    QCOMPARE(scalarInt(QStringLiteral("SELECT count(*) FROM TPatientInfo")), 0);
    p->SetName(QString(50, QChar(0x5F20)));
    p->SetAdd(QString(201, QLatin1Char('a')));
    QVERIFY_THROWS_EXCEPTION(EDataError, p->Insert());
    p->SetAdd(QString(200, QLatin1Char('a')));
    p->Insert();
    QCOMPARE(db->scalar(QStringLiteral("SELECT cName FROM TPatientInfo")).toString(), QString(50, QChar(0x5F20)));
}

void tst_uTPatientInfo::deleteRefused_data()
{
    QTest::addColumn<QString>("dependent"); // %1 is the patient's key
    QTest::addColumn<QString>("message");
    const QString advice = QStringLiteral("\n\r如当前病员已不需要使用，建议将当前病员资料冻结。参见系统帮助文档。");
    QTest::newRow("assessment sheet")
        << QStringLiteral("INSERT INTO TNutritionalAssessment (cNACode, cName, cPatientID) VALUES ('20240105001 ', '张三', %1)")
        << QStringLiteral("当前病员存在相关的营养评价资料。营养评价编号：“20240105001”，不能删除！") + advice;
    QTest::newRow("visit record") << QStringLiteral("INSERT INTO TMedicalRecord (cPatientID, cTitle) VALUES (%1, '复诊')")
                                  << QStringLiteral("当前病员存在相关的就诊资料，不能删除！") + advice;
    QTest::newRow("menu assessment")
        << QStringLiteral("INSERT INTO TMenuAssessment (cPatientID, cMenuType, cMenuID) VALUES (%1, 2, 5)")
        << QStringLiteral("当前病员存在相关的营养食谱资料，不能删除！") + advice;
    QTest::newRow("dietary recall") << QStringLiteral("INSERT INTO T24hDietaryRecall (cPatientID) VALUES (%1)")
                                    << QStringLiteral("当前病员存在相关的24h膳食回顾资料，不能删除！") + advice;
    QTest::newRow("knowledge hand-out") << QStringLiteral("INSERT INTO TPatientKnowledge (cPatientID, cKnowledgeID) VALUES (%1, 3)")
                                        << QStringLiteral("当前病员存在相关的营养膳食指导资料，不能删除！") + advice;
}

void tst_uTPatientInfo::deleteRefused()
{
    QFETCH(QString, dependent);
    QFETCH(QString, message);
    auto p = newPatient(QStringLiteral("张三"), {QStringLiteral("贫血")});
    db->exec(dependent.arg(p->ID()));
    try {
        p->Delete();
        QFAIL("a patient with dependent data was deleted");
    } catch (const EDataError &e) {
        QCOMPARE(e.Message(), message);
    }
    QCOMPARE(manager->GetByID(p->ID())->pName(), QStringLiteral("张三"));
    QCOMPARE(linkCount(p->ID()), 1);
    QCOMPARE(auditLines(QStringLiteral("病员信息删除 ID(%1)").arg(p->ID())), 0);
}

void tst_uTPatientInfo::namesakesKeepTheirOwnSheets()
{
    auto first = newPatient(QStringLiteral("张三"), {QStringLiteral("贫血")});
    auto second = newPatient(QStringLiteral("张三"), {QStringLiteral("贫血"), QStringLiteral("痛风")});
    db->exec(QStringLiteral("INSERT INTO TNutritionalAssessment (cNACode, cName, cPatientID) VALUES ('A1', '张三', %1)").arg(first->ID()));

    // A rename keeps the sheet with its patient.
    first->SetName(QStringLiteral("张叁"));
    first->Update();
    QVERIFY_THROWS_EXCEPTION(EDataError, first->Delete());

    // The namesake's sheet does not hold the second patient back; its links go, the terms stay.
    second->Delete();
    QCOMPARE(manager->GetByID(second->ID())->ID(), -1);
    QCOMPARE(linkCount(second->ID()), 0);
    QCOMPARE(linkCount(first->ID()), 1);
    QCOMPARE(scalarInt(QStringLiteral("SELECT count(*) FROM TTerms")), 2);
    QCOMPARE(second->pName(), QStringLiteral("张三"));
    QCOMPARE(auditLines(QStringLiteral("病员信息删除 ID(%1)").arg(second->ID())), 1);
}

void tst_uTPatientInfo::tagOnlyChangeWritesTagsAndOneLine()
{
    TClientDataSet persons(db->connection());
    persons.SetCommandText(QStringLiteral("INSERT INTO BaseLinkMan (cCode, cShow) VALUES ('0002', '赵医生')"));
    const int creator = int(persons.ExecuteInsert(QStringLiteral("cID")));
    auto p = manager->NewPatientInfo();
    p->SetName(QStringLiteral("王五"));
    p->SetCreatorID(creator);
    p->SetCreatDatetime(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
    p->Tags()->AddTag(QStringLiteral("贫血"));
    p->Insert();
    db->exec(QStringLiteral("UPDATE TPatientInfo SET cCreatDatetime = '2020-01-02 03:04:05', "
                            "cOperatorDatetime = '2020-01-02 03:04:05' WHERE cID = %1").arg(p->ID()));

    auto edited = manager->GetByID(p->ID());
    edited->Update(); // nothing changed: nothing written
    QCOMPARE(auditLines(QStringLiteral("病员信息修改 ID(%1)").arg(p->ID())), 0);

    edited->Tags()->RemoveTag(QStringLiteral("贫血"));
    edited->Tags()->AddTag(QStringLiteral("低蛋白血症"));
    edited->SetModified(true); // the patient form marks a tag change this way
    edited->Update();
    QCOMPARE(auditLines(QStringLiteral("病员信息修改 ID(%1)").arg(p->ID())), 1);

    auto back = manager->GetByID(p->ID());
    QCOMPARE(back->Tags()->GetTagsText(), QStringLiteral("低蛋白血症"));
    QCOMPARE(back->pCreatorID(), creator);
    QCOMPARE(back->pCreatDatetime(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
    QVERIFY(back->pOperatorDatetime() > QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
}

void tst_uTPatientInfo::failingTagWriteLeavesNoHalfSavedPatient()
{
    auto stored = newPatient(QStringLiteral("赵六"), {QStringLiteral("贫血")});
    // Without the link table every tag write fails after the patient's own row was written.
    db->exec(QStringLiteral("DROP VIEW vTerm_relationships"));
    db->exec(QStringLiteral("DROP TABLE TTerm_relationships"));

    auto p = manager->NewPatientInfo();
    p->SetPatientCode(manager->GetNewPatientCode());
    p->SetName(QStringLiteral("孙七"));
    p->Tags()->AddTag(QStringLiteral("肾病"));
    QVERIFY_THROWS_EXCEPTION(EDataError, p->Insert());
    QCOMPARE(p->ID(), -1);
    QCOMPARE(p->Tags()->FindTag(QStringLiteral("肾病"))->State, tsAdded); // still to be written on retry
    QCOMPARE(scalarInt(QStringLiteral("SELECT count(*) FROM TPatientInfo")), 1);
    QCOMPARE(scalarInt(QStringLiteral("SELECT count(*) FROM TTerms")), 1);
    QCOMPARE(auditLines(QStringLiteral("病员信息新增%")), 1);

    stored->SetName(QStringLiteral("赵陆"));
    stored->Tags()->AddTag(QStringLiteral("肾病"));
    QVERIFY_THROWS_EXCEPTION(EDataError, stored->Update());
    QVERIFY(stored->Modified());
    QCOMPARE(db->scalar(QStringLiteral("SELECT cName FROM TPatientInfo WHERE cID = %1").arg(stored->ID())).toString(),
             QStringLiteral("赵六"));
    QCOMPARE(auditLines(QStringLiteral("病员信息修改%")), 0);
}

void tst_uTPatientInfo::lookUpLeavesTheShownListAlone()
{
    auto a = newPatient(QStringLiteral("甲"));
    auto b = newPatient(QStringLiteral("乙"));
    TPatientInfos *shown = manager->PatientInfos();
    const TSqlCondition filter(QStringLiteral("TPatientInfo.cInUse = :inUse"), {{QStringLiteral("inUse"), 0}});
    shown->SetFilter(filter);
    QCOMPARE(shown->Open(), 0);
    QCOMPARE(shown->GetRecordCount(), 2);
    QVERIFY(shown->DataSet()->Locate(QStringLiteral("cID"), b->ID()));

    QCOMPARE(manager->GetPatientName(a->ID()), QStringLiteral("甲"));
    QCOMPARE(manager->GetByID(-5)->ID(), -1);
    QVERIFY(manager->GetPatientName(99999).isEmpty());

    QCOMPARE(shown->Filter(), filter);
    QVERIFY(shown->DataSet()->Active());
    QCOMPARE(shown->DataSet()->FieldByName(QStringLiteral("cID")).AsInteger(), b->ID());

    // Reading past the end of the list clears the patient and its tags.
    auto p = manager->GetByID(a->ID());
    p->Tags()->AddTag(QStringLiteral("x"));
    shown->DataSet()->Last();
    shown->DataSet()->Next();
    p->LoadFromDataSet(shown->DataSet());
    QCOMPARE(p->ID(), -1);
    QVERIFY(p->pName().isEmpty());
    QCOMPARE(p->Tags()->GetCount(), 0);
}

void tst_uTPatientInfo::quickFilter_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("showFrozen");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("no key hides frozen") << QString() << false << QStringList{QStringLiteral("张三"), QStringLiteral("王五")};
    QTest::newRow("no key, frozen shown") << QString() << true
                                          << QStringList{QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")};
    QTest::newRow("initials") << QStringLiteral("ZS") << false << QStringList{QStringLiteral("张三")};
    QTest::newRow("initials in lower case") << QStringLiteral(" zs ") << false << QStringList{QStringLiteral("张三")};
    QTest::newRow("part of the name") << QStringLiteral("五") << false << QStringList{QStringLiteral("王五")};
    QTest::newRow("start of the number") << QStringLiteral("000000000") << true << QStringList{QStringLiteral("张三")};
    QTest::newRow("start of a frozen number") << QStringLiteral("000000001") << true << QStringList{QStringLiteral("李四")};
    QTest::newRow("frozen match hidden") << QStringLiteral("LS") << false << QStringList{};
    QTest::newRow("number inside the code") << QStringLiteral("23") << true << QStringList{};
}

void tst_uTPatientInfo::quickFilter()
{
    QFETCH(QString, key);
    QFETCH(bool, showFrozen);
    QFETCH(QStringList, names);
    auto p = manager->NewPatientInfo();
    for (const auto &[code, name, inUse] : {std::tuple{"0000000001", "张三", 0}, std::tuple{"0000000012", "李四", 1},
                                            std::tuple{"0000000123", "王五", 0}}) {
        p->Clear();
        p->SetPatientCode(QString::fromUtf8(code));
        p->SetName(QString::fromUtf8(name));
        p->SetInUse(inUse);
        p->Insert();
    }
    TPatientInfos *list = manager->PatientInfos();
    QCOMPARE(list->Open(), 0);
    TPatientListFilter filter;
    filter.Load(list->DataSet());
    QStringList found;
    for (int row : filter.Match(key, showFrozen))
        found << list->DataSet()->Value(row, list->DataSet()->FieldIndex(QStringLiteral("cName"))).toString();
    found.sort();
    names.sort();
    QCOMPARE(found, names);
}

// Breaks when the pages of a list opened in part skip, repeat or reorder patients, ignore the
// list's filter, or when a refresh for a patient not read yet does not find it.
void tst_uTPatientInfo::listReadInPages()
{
    QList<int> keys;
    for (const QString &name : {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("丁"),
                                QStringLiteral("戊"), QStringLiteral("己")})
        keys << newPatient(name)->ID();
    db->exec(QStringLiteral("UPDATE TPatientInfo SET cInUse = 1 WHERE cID = %1").arg(keys[2]));
    TPatientInfos *list = manager->PatientInfos();
    list->SetFilter(TSqlCondition(QStringLiteral("TPatientInfo.cInUse = :inUse"), {{QStringLiteral("inUse"), 0}}));
    QCOMPARE(list->OpenFirst(2), 0);
    QVERIFY(!list->Complete());
    QCOMPARE(list->DataSet()->RecordCount(), 2);
    const TPatientListChanges page = list->ReadMore(2);
    QCOMPARE(page.added, (QList<int>{2, 3}));
    QCOMPARE(list->RowOfKey(keys[3]), 2); // the frozen patient is not in the list
    QVERIFY(!list->Complete());

    // A refresh for the last patient, not read yet, reads the rest first.
    const TPatientListChanges refreshed = list->Refresh(keys[5]);
    QVERIFY(refreshed.reloaded);
    QVERIFY(list->Complete());
    QCOMPARE(list->RowOfKey(keys[5]), 4);
    QList<int> held;
    for (int r = 0; r < list->DataSet()->RecordCount(); ++r)
        held << list->DataSet()->Value(r, list->DataSet()->FieldIndex(QStringLiteral("cID"))).toInt();
    QCOMPARE(held, (QList<int>{keys[0], keys[1], keys[3], keys[4], keys[5]}));
    QVERIFY(list->ReadMore(2).IsEmpty());
}

// The tally of patients follows statements that write or delete many patients at once, and on a
// server updates its row once a statement. Breaks when a statement's patients are miscounted, or
// when the tally's row is updated once a patient: every update of a row leaves a version that
// the next update of that transaction walks past, so that an import of n patients took time
// growing with n squared.
void tst_uTPatientInfo::tallyFollowsStatementsOfManyPatients()
{
    newPatient(QStringLiteral("甲"));
    const QString tallyUpdates = QStringLiteral(
        "SELECT COALESCE(SUM(n_tup_upd), 0) FROM pg_stat_xact_user_tables WHERE relname = 'tpatientinfotally'");
    TTransactionGuard transaction(db->connection());
    // The transaction's own count so far: the updates of this test's start may count in it.
    const int before = db->isPostgres() ? scalarInt(tallyUpdates) : 0;
    db->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                            "INSERT INTO TPatientInfo (cPatientCode, cName) SELECT 'T' || i, '乙' || i FROM n"));
    QCOMPARE(scalarInt(QStringLiteral("SELECT cCount FROM TPatientInfoTally WHERE cID = 1")), 301);
    if (db->isPostgres())
        QCOMPARE(scalarInt(tallyUpdates), before + 1);
    db->exec(QStringLiteral("DELETE FROM TPatientInfo WHERE cPatientCode LIKE 'T%'"));
    QCOMPARE(scalarInt(QStringLiteral("SELECT cCount FROM TPatientInfoTally WHERE cID = 1")), 1);
    if (db->isPostgres())
        QCOMPARE(scalarInt(tallyUpdates), before + 2);
    QVERIFY(transaction.Commit());
    QCOMPARE(scalarInt(QStringLiteral("SELECT cCount FROM TPatientInfoTally WHERE cID = 1")),
             scalarInt(QStringLiteral("SELECT COUNT(*) FROM TPatientInfo")));
}

QTEST_GUILESS_MAIN(tst_uTPatientInfo)
#include "tst_uTPatientInfo.moc"
