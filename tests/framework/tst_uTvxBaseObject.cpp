// The record and list protocol of the data objects, on a small fixture table, and the engine's
// factory.
#include "TestSupport.h"
#include "uTSystemLog.h"
#include "uTvxBaseObject.h"
#include "uTvxEngine.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

//! A fixture record: soft-deleted, audited, with the usual setters.
class TTestItem : public TvxDataObject
{
public:
    // The type code matches the one registered with the factory in factoryByCodeAndClass.
    TTestItem() { SetTypeCode(9901); }
    void Connect() override
    {
        TvxDataObject::Connect();
        // The table name is set after the base Connect. The list class uses the bare name, and
        // both reach the same TestItem table here.
        SetTableName(QualifyTableName(QStringLiteral("TestItem")));
    }
    void Clear() override
    {
        // The base Clear resets the ID to -1 and the modified flag, as freshAndClearedState
        // checks. This override resets only the fields below.
        TvxDataObject::Clear();
        code.clear();
        name.clear();
        amount = 0;
    }
    // Assign sets the modified flag only when the value changes. Setting an equal value leaves
    // Modified false, as unchangedSetterWritesNothing shows.
    void SetCode(const QString &v) { Assign(code, v); }
    void SetName(const QString &v) { Assign(name, v); }
    void SetAmount(double v) { Assign(amount, v); }

    void Insert() override
    {
        // Named values are bound, not pasted, so a name with a quote is stored as typed.
        // cDeleteFlag starts at 0, so the row is live.
        SetID(InsertReturningKey(QStringLiteral("INSERT INTO %1 (cCode, cName, cAmount, cDeleteFlag) VALUES (:c, :n, :a, 0)").arg(TableName()),
                                 {{QStringLiteral("c"), code}, {QStringLiteral("n"), name}, {QStringLiteral("a"), amount}}));
        // After the insert the object matches its row. Clearing the flag keeps a following Update
        // from writing again.
        SetModified(false);
        // The audit line carries the new key. auditLines counts it by this text.
        WriteLog(QStringLiteral("测试项新增 ID(%1)").arg(ID()));
    }
    void Load() override
    {
        OpenSql(QStringLiteral("SELECT * FROM %1 WHERE cID = :id").arg(TableName()), {{QStringLiteral("id"), ID()}});
        // No matching row is signalled by ID -1, not by an exception.
        if (DataSet()->Eof())
            SetID(-1);
        else
            LoadFromDataSet(DataSet());
        DataSet()->Close();
    }
    void LoadFromDataSet(TClientDataSet *ds) override
    {
        // On an empty dataset the ID becomes -1 and the fields keep their old values.
        if (ds->Eof()) {
            SetID(-1);
            return;
        }
        SetID(ds->FieldByName(QStringLiteral("cID")).AsInteger());
        code = ds->FieldByName(QStringLiteral("cCode")).AsString();
        name = ds->FieldByName(QStringLiteral("cName")).AsString();
        amount = ds->FieldByName(QStringLiteral("cAmount")).AsFloat();
        // The delete flag is read back, so a soft-deleted row still loads, with DeleteFlag true.
        SetDeleteFlag(ds->FieldByName(QStringLiteral("cDeleteFlag")).AsBoolean());
        SetModified(false);
    }
    void Update() override
    {
        // An unchanged object writes nothing and logs nothing, so a change made by another writer
        // survives.
        if (!Modified())
            return;
        ExecSql(QStringLiteral("UPDATE %1 SET cCode = :c, cName = :n, cAmount = :a WHERE cID = :id").arg(TableName()),
                {{QStringLiteral("c"), code}, {QStringLiteral("n"), name}, {QStringLiteral("a"), amount}, {QStringLiteral("id"), ID()}});
        SetModified(false);
        WriteLog(QStringLiteral("测试项修改 ID(%1)").arg(ID()));
    }
    void Delete() override
    {
        // Deleting only sets the flag. The row stays and loads by ID, but the list's Open
        // statement filters it out.
        ExecSql(QStringLiteral("UPDATE %1 SET cDeleteFlag = 1 WHERE cID = :id").arg(TableName()), {{QStringLiteral("id"), ID()}});
        SetDeleteFlag(true);
        WriteLog(QStringLiteral("测试项删除 ID(%1)").arg(ID()));
    }

    QString code, name;
    double amount = 0;
};

class TTestItems : public TvxContainerObject
{
public:
    void Connect() override
    {
        TvxContainerObject::Connect();
        SetTableName(QStringLiteral("TestItem"));
    }
    // As the tests show, the count leaves out soft-deleted rows and follows the filter. While the
    // dataset is open it answers that dataset's row count, and on a bad filter it answers -1.
    int GetRecordCount() override { return CountLive(); }
    // The set filter and order are added to this base statement. The result is 0 on success and -1
    // on failure.
    int Open() override { return OpenWithFilter(QStringLiteral("SELECT * FROM TestItem WHERE cDeleteFlag = 0")); }
};

//! An older-generation fixture: connected through the older root.
class TOldItem : public TDataObject
{
public:
    // The older root's Load answers whether a row was found instead of setting the ID to -1.
    bool Load() override
    {
        OpenSql(QStringLiteral("SELECT cName FROM TestItem WHERE cID = :id"), {{QStringLiteral("id"), ID()}});
        return !DataSet()->Eof();
    }
};

} // namespace

class tst_uTvxBaseObject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void freshAndClearedState();
    void insertLoadRoundTrip();
    void unchangedSetterWritesNothing();
    void softDeleteHidesFromListOnly();
    void countOfOpenListNeedsNoQuery();
    void invalidFilterAnswersMinusOne();
    void typedTextIsBoundAndEscaped_data();
    void typedTextIsBoundAndEscaped();
    void filterRefusesOrderBy_data();
    void filterRefusesOrderBy();
    void orderIsGivenApart();
    void conditionsCombine();
    void writeLogWithoutUserUsesMinusOne();
    void factoryByCodeAndClass();
    void unconnectedEngineWarnsAndGoesOn();

private:
    int auditLines(const QString &like);
    // init builds a fresh database before every test and cleanup drops it, so no rows carry over
    // between tests.
    std::unique_ptr<TTestDatabase> db;
};

void tst_uTvxBaseObject::init()
{
    db = std::make_unique<TTestDatabase>();
    // ExpandTypes replaces the {KEY}, {FLOAT} and {BOOL} placeholders with the types of the
    // connection's dialect.
    db->exec(db->connection()->Dialect().ExpandTypes(
        QStringLiteral("CREATE TABLE TestItem (cID {KEY}, cCode VARCHAR(20), cName VARCHAR(50), cAmount {FLOAT}, cDeleteFlag {BOOL} NOT NULL DEFAULT 0)")));
}

void tst_uTvxBaseObject::cleanup()
{
    db.reset();
}

int tst_uTvxBaseObject::auditLines(const QString &like)
{
    TSystemLog_database *audit = db->engine()->AuditLog();
    // Audit lines go to one table per day, named from the current date.
    const QString table = audit->QualifyLogTableName(TSystemLog_database::DayTableName(QDate::currentDate()));
    try {
        // The text is wrapped in % and quoted with SqlQuote, so it matches anywhere in the line.
        return db->scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE cOperateMean LIKE %2").arg(table, SqlQuote(QLatin1Char('%') + like + QLatin1Char('%')))).toInt();
    } catch (const EDataError &) {
        return 0; // no line today yet
    }
}

void tst_uTvxBaseObject::freshAndClearedState()
{
    auto item = db->engine()->NewObject<TTestItem>();
    // A new object has ID -1 and is unmodified.
    QCOMPARE(item->ID(), -1);
    QVERIFY(!item->Modified());
    item->SetName(QStringLiteral("x"));
    item->SetID(5);
    QVERIFY(item->Modified());
    item->Clear();
    QCOMPARE(item->ID(), -1);
    QVERIFY(!item->Modified());
    QVERIFY(item->name.isEmpty());
}

void tst_uTvxBaseObject::insertLoadRoundTrip()
{
    auto a = db->engine()->NewObject<TTestItem>();
    a->SetCode(QStringLiteral("0001"));
    // The apostrophe must survive the bound insert and the load.
    a->SetName(QStringLiteral("米饭 'white'"));
    a->SetAmount(116.25);
    a->Insert();
    auto b = db->engine()->NewObject<TTestItem>();
    b->SetCode(QStringLiteral("0002"));
    b->Insert();
    QVERIFY(a->ID() > 0);
    // Keys grow in insert order.
    QVERIFY(b->ID() > a->ID());
    QVERIFY(!a->Modified());
    QCOMPARE(auditLines(QStringLiteral("测试项新增 ID(%1)").arg(a->ID())), 1);

    auto loaded = db->engine()->NewObject<TTestItem>();
    loaded->SetID(a->ID());
    loaded->Load();
    QCOMPARE(loaded->ID(), a->ID());
    QCOMPARE(loaded->code, QStringLiteral("0001"));
    QCOMPARE(loaded->name, QStringLiteral("米饭 'white'"));
    QCOMPARE(loaded->amount, 116.25);

    // No row has this key, so Load sets the ID to -1.
    loaded->SetID(99999);
    loaded->Load();
    QCOMPARE(loaded->ID(), -1);
}

void tst_uTvxBaseObject::unchangedSetterWritesNothing()
{
    auto a = db->engine()->NewObject<TTestItem>();
    a->SetName(QStringLiteral("鸡蛋"));
    a->SetAmount(1.5);
    a->Insert();
    // Another writer changes the row; an update without a real change must not overwrite it.
    db->exec(QStringLiteral("UPDATE TestItem SET cName = 'changed elsewhere' WHERE cID = %1").arg(a->ID()));
    // Setting the same values again leaves the object unmodified, so the Update below is skipped.
    a->SetName(QStringLiteral("鸡蛋"));
    a->SetAmount(1.5);
    QVERIFY(!a->Modified());
    a->Update();
    QCOMPARE(db->scalar(QStringLiteral("SELECT cName FROM TestItem WHERE cID = %1").arg(a->ID())).toString(), QStringLiteral("changed elsewhere"));
    QCOMPARE(auditLines(QStringLiteral("测试项修改")), 0);
    // A real change makes Update write every column, including the name, which overwrites the
    // other writer's text and adds one audit line.
    a->SetAmount(2.0);
    a->Update();
    QCOMPARE(db->scalar(QStringLiteral("SELECT cName FROM TestItem WHERE cID = %1").arg(a->ID())).toString(), QStringLiteral("鸡蛋"));
    QCOMPARE(auditLines(QStringLiteral("测试项修改")), 1);
}

void tst_uTvxBaseObject::softDeleteHidesFromListOnly()
{
    auto a = db->engine()->NewObject<TTestItem>();
    a->Insert();
    auto b = db->engine()->NewObject<TTestItem>();
    b->Insert();
    b->Delete();
    auto list = db->engine()->NewObject<TTestItems>();
    // Two rows exist, and the soft-deleted one is not counted.
    QCOMPARE(list->GetRecordCount(), 1);
    QCOMPARE(list->Open(), 0);
    QCOMPARE(list->DataSet()->RecordCount(), 1);
    QCOMPARE(list->DataSet()->FieldByName(QStringLiteral("cID")).AsInteger(), a->ID());
    auto again = db->engine()->NewObject<TTestItem>();
    again->SetID(b->ID());
    // Load by ID has no delete filter, so the deleted row comes back flagged.
    again->Load();
    QCOMPARE(again->ID(), b->ID());
    QVERIFY(again->DeleteFlag());
}

void tst_uTvxBaseObject::countOfOpenListNeedsNoQuery()
{
    // The table is fresh, so these three rows get keys 1, 2 and 3, and the filter keeps two of
    // them.
    for (int i = 0; i < 3; ++i)
        db->engine()->NewObject<TTestItem>()->Insert();
    auto list = db->engine()->NewObject<TTestItems>();
    list->SetFilter(TSqlCondition(QStringLiteral("cID > 1")));
    QCOMPARE(list->Open(), 0);
    // This row is not in the already open dataset. After the dataset is closed, a fresh count sees
    // keys 2 to 4, which is 3.
    db->engine()->NewObject<TTestItem>()->Insert();
    QCOMPARE(list->GetRecordCount(), 2); // the open dataset's rows, not a fresh count
    list->DataSet()->Close();
    QCOMPARE(list->GetRecordCount(), 3);
}

void tst_uTvxBaseObject::invalidFilterAnswersMinusOne()
{
    auto list = db->engine()->NewObject<TTestItems>();
    list->SetFilter(TSqlCondition(QStringLiteral("no_such_column = 1")));
    // A bad filter answers -1 from both calls instead of raising, and the dataset is left closed.
    QCOMPARE(list->GetRecordCount(), -1);
    QCOMPARE(list->Open(), -1);
    QVERIFY(!list->DataSet()->Active());
}

void tst_uTvxBaseObject::typedTextIsBoundAndEscaped_data()
{
    // Each row gives the typed search text and the names it must find, in insert order.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("quote") << QStringLiteral("o'k") << QStringList{QStringLiteral("o'k")};
    QTest::newRow("percent is a character") << QStringLiteral("%") << QStringList{QStringLiteral("100%")};
    QTest::newRow("underscore is a character") << QStringLiteral("_") << QStringList{QStringLiteral("a_b")};
    QTest::newRow("escape character") << QStringLiteral("\\") << QStringList{QStringLiteral("c\\d")};
    QTest::newRow("injection finds nothing") << QStringLiteral("' OR '1'='1") << QStringList{};
    // The search ignores letter case, so "AB" finds both "ab" and "abc".
    QTest::newRow("letter case ignored") << QStringLiteral("AB") << QStringList{QStringLiteral("ab"), QStringLiteral("abc")};
}

// A list's search text goes in as a bound LIKE pattern: pasted, each of these would fail, find
// every row, or change the statement.
void tst_uTvxBaseObject::typedTextIsBoundAndEscaped()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    // Every data row starts from the same six names, since init rebuilds the table.
    for (const char *name : {"o'k", "100%", "a_b", "ab", "c\\d", "abc"}) {
        auto item = db->engine()->NewObject<TTestItem>();
        item->SetName(QString::fromUtf8(name));
        item->Insert();
    }
    auto list = db->engine()->NewObject<TTestItems>();
    // LikeClause builds the dialect's LIKE test on a placeholder. SqlLikeContains makes a contains
    // pattern in which %, _ and the backslash match only themselves, as the rows show.
    list->SetFilter(TSqlCondition(db->connection()->Dialect().LikeClause(QStringLiteral("cName"), QStringLiteral(":name")),
                                  {{QStringLiteral("name"), SqlLikeContains(typed)}}));
    // The count uses the same filter as Open.
    QCOMPARE(list->GetRecordCount(), int(found.size()));
    // Ordering by key gives insert order, so the names can be compared with the expected list.
    list->SetOrder(QStringLiteral("cID"));
    QCOMPARE(list->Open(), 0);
    QStringList names;
    for (TClientDataSet *ds = list->DataSet(); !ds->Eof(); ds->Next())
        names << ds->FieldByName(QStringLiteral("cName")).AsString();
    QCOMPARE(names, found);
}

void tst_uTvxBaseObject::filterRefusesOrderBy_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");
    // Rows marked true must be refused. The check ignores letter case and blank or line-break
    // spacing, looks outside quoted text, and does not fire on a column name that merely contains
    // the words.
    QTest::newRow("trailing order") << QStringLiteral("cID > 1 ORDER BY cID") << true;
    QTest::newRow("lower case, two blanks") << QStringLiteral("cID > 1 order  by cName") << true;
    QTest::newRow("line break") << QStringLiteral("cID > 1\nORDER\nBY cName") << true;
    QTest::newRow("inside quoted text") << QStringLiteral("cName = 'sort order by name'") << false;
    QTest::newRow("after a doubled quote") << QStringLiteral("cName = 'it''s' ORDER BY cID") << true;
    QTest::newRow("a column named like it") << QStringLiteral("cOrderBy = 1") << false;
}

// A filter ending in ORDER BY made two ORDER BY clauses and an empty list without a word.
void tst_uTvxBaseObject::filterRefusesOrderBy()
{
    QFETCH(QString, text);
    QFETCH(bool, refused);
    bool raised = false;
    try {
        // The check runs in the constructor, and its message names ORDER BY.
        TSqlCondition condition(text);
    } catch (const EDataError &e) {
        raised = true;
        QVERIFY(e.Message().contains(QLatin1String("ORDER BY")));
    }
    QCOMPARE(raised, refused);
}

void tst_uTvxBaseObject::orderIsGivenApart()
{
    for (const char *name : {"b", "c", "a"}) {
        auto item = db->engine()->NewObject<TTestItem>();
        item->SetName(QString::fromLatin1(name));
        item->Insert();
    }
    auto list = db->engine()->NewObject<TTestItems>();
    // The filter skips "c", and the order is given apart from it, so the expected result is b then
    // a.
    list->SetFilter(TSqlCondition(QStringLiteral("cName <> :skip"), {{QStringLiteral("skip"), QStringLiteral("c")}}));
    list->SetOrder(QStringLiteral("cName DESC"));
    QCOMPARE(list->Open(), 0);
    QStringList names;
    for (TClientDataSet *ds = list->DataSet(); !ds->Eof(); ds->Next())
        names << ds->FieldByName(QStringLiteral("cName")).AsString();
    QCOMPARE(names, (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
}

void tst_uTvxBaseObject::conditionsCombine()
{
    // Amounts 1 to 4 are stored, with "odd" names on amounts 1 and 3.
    for (int i = 1; i <= 4; ++i) {
        auto item = db->engine()->NewObject<TTestItem>();
        item->SetAmount(i);
        item->SetName(i % 2 ? QStringLiteral("odd") : QStringLiteral("even"));
        item->Insert();
    }
    // Each part keeps its own precedence: without the brackets the OR would take the AND apart.
    TSqlCondition condition(QStringLiteral("cAmount = :a OR cAmount = :b"), {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}});
    // This parameter name carries a leading colon, yet the count still comes out as 1, so both
    // spellings bind the same placeholder.
    condition.And(TSqlCondition(QStringLiteral("cName = :name"), {{QStringLiteral(":name"), QStringLiteral("odd")}}));
    condition.And(TSqlCondition(QStringLiteral("cAmount <> :b"), {{QStringLiteral("b"), 2}})); // same name, same value
    auto list = db->engine()->NewObject<TTestItems>();
    list->SetFilter(condition);
    // Tracing: (amount 1 or 2) keeps rows 1 and 2, "odd" keeps row 1, and amount <> 2 keeps it,
    // giving 1.
    QCOMPARE(list->GetRecordCount(), 1);

    const TSqlCondition before = condition;
    // Reusing ":a" with another value (9 against 1) raises, and the condition is left exactly as
    // before.
    QVERIFY_THROWS_EXCEPTION(EDataError, condition.And(TSqlCondition(QStringLiteral("cAmount < :a"), {{QStringLiteral("a"), 9}})));
    QVERIFY(condition == before);
}

void tst_uTvxBaseObject::writeLogWithoutUserUsesMinusOne()
{
    auto a = db->engine()->NewObject<TTestItem>();
    QVERIFY(a->WriteLog(QStringLiteral("无人登录")));
    TSystemLog_database *audit = db->engine()->AuditLog();
    const QString table = audit->QualifyLogTableName(TSystemLog_database::DayTableName(QDate::currentDate()));
    // With no user logged in, the audit line records operator -1.
    QCOMPARE(db->scalar(QStringLiteral("SELECT cOperateID FROM %1").arg(table)).toInt(), -1);
}

void tst_uTvxBaseObject::factoryByCodeAndClass()
{
    TvxEngine *engine = db->engine();
    // An unregistered code answers null.
    QVERIFY(!engine->CreateObject(1407));
    // The factory receives the engine and returns a new object. The created object is connected,
    // so its insert runs.
    engine->RegisterClass(9901, [](TvxEngine &) { return std::make_unique<TTestItem>(); });
    auto obj = engine->CreateObject(9901);
    QVERIFY(obj);
    QCOMPARE(obj->TypeCode(), 9901);
    auto *item = dynamic_cast<TTestItem *>(obj.get());
    QVERIFY(item);
    item->Insert(); // connected: the statement runs
    QVERIFY(item->ID() > 0);

    auto old = engine->NewObject<TOldItem>();
    // The older-generation object's dataset uses the engine's own connection.
    QCOMPARE(old->DataSet()->Connection(), engine->Connection());
    old->SetID(item->ID());
    QVERIFY(old->Load());

    auto ds = engine->NewDataSet();
    ds->SetCommandText(QStringLiteral("SELECT count(*) AS n FROM TestItem"));
    ds->Open();
    // Only one row was inserted in this test, so the count is 1.
    QCOMPARE(ds->FieldByName(QStringLiteral("n")).AsInteger(), 1);
}

void tst_uTvxBaseObject::unconnectedEngineWarnsAndGoesOn()
{
    QTemporaryDir dir;
    auto ini = std::make_unique<TqrInifile>(dir.filePath(QStringLiteral("kvs.cfg")));
    // This database name makes the engine's connection fail.
    ini->WriteString(QStringLiteral("db"), QStringLiteral("databasename"), QStringLiteral("bad name"));
    // The recorder captures messages shown while it lives, so the engine's warning can be checked.
    TMessageRecorder rec;
    // Construction with a failing connection shows one warning and does not raise.
    TvxEngine engine({}, std::move(ini));
    QCOMPARE(rec.sink().entries.size(), 1);
    QCOMPARE(rec.sink().entries[0].kind, TMessageSink::Kind::Warning);
    QCOMPARE(rec.sink().entries[0].text, QStringLiteral("数据库连接失败！\r\n连接服务器名称: 本地服务器"));
    QVERIFY(!engine.Connection()->Connected());
    // The audit log is left without a connection, and writing a log line answers false.
    engine.InitServices(); // leaves the services unconnected instead of failing
    QVERIFY(!engine.AuditLog()->Connection());
    QVERIFY(!engine.User()->WriteLog(QStringLiteral("x")));
}

QTEST_GUILESS_MAIN(tst_uTvxBaseObject)
#include "tst_uTvxBaseObject.moc"
