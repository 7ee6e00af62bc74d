// The table family on fixture tables: statements made from a table description, rows addressed by
// identity, by code and by link columns, the audit columns, the setters' change test, the lists,
// and the check of a description against the database, on SQLite and on PostgreSQL.
#include "TestSupport.h"
#include "uTdbTable.h"

#include <QTest>

namespace {

#define KVS_TDB_FIXTURE(X)                              \
    X(cID, Identity, _, ro)                             \
    X(cCode, Text, Code, rw)                            \
    X(cName, Text, Name, rw)                            \
    X(cAmount, Float, Amount, rw)                       \
    X(cCount, Integer, Count, rw)                       \
    X(cRefID, Integer, RefID, rw)                       \
    X(cOK, Boolean, OK, rw)                             \
    X(cWhen, DateTime, When, rw)                        \
    X(cCreatorID, Integer, CreatorID, rw)               \
    X(cCreatDatetime, DateTime, CreatDatetime, rw)      \
    X(cOperatorID, Integer, OperatorID, rw)             \
    X(cOperatorDatetime, DateTime, OperatorDatetime, rw) \
    X(cData, Blob, _, ro)

const char *const fixtureDdl =
    "CREATE TABLE TdbFixture (cID {KEY}, cCode VARCHAR(20), cName VARCHAR(100), cAmount {FLOAT}, cCount INTEGER, "
    "cRefID INTEGER, cOK {BOOL}, cWhen {DATETIME}, cCreatorID INTEGER, cCreatDatetime {DATETIME}, cOperatorID INTEGER, "
    "cOperatorDatetime {DATETIME}, cData {BLOB})";

//! The same table described twice: rows addressed by their identity, or by their code.
const TTdbTableDef &byKey()
{
    static const TTdbTableDef def(QStringLiteral("TdbFixture"), {KVS_TDB_FIXTURE(KVS_TDB_COLUMN)}, {QStringLiteral("cID")});
    return def;
}

const TTdbTableDef &byCode()
{
    static const TTdbTableDef def(QStringLiteral("TdbFixture"), {KVS_TDB_FIXTURE(KVS_TDB_COLUMN)}, {QStringLiteral("cCode")});
    return def;
}

class TFixture : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_FIXTURE(KVS_TDB_INDEX) };
    explicit TFixture(const TTdbTableDef &def) : TTdbRecord(def) {}
    KVS_TDB_FIXTURE(KVS_TDB_ACCESSORS)
};

class TFixtures : public TTdbList
{
public:
    TFixtures() : TTdbList(byKey()) {}
};

//! A link table: no identity, a row is addressed by its two link columns.
#define KVS_TDB_LINK(X)                 \
    X(cOwnerID, Integer, OwnerID, rw)   \
    X(cTagID, Integer, TagID, rw)       \
    X(cOrder, Integer, Order, rw)

const TTdbTableDef &linkDef()
{
    static const TTdbTableDef def(QStringLiteral("TdbLink"), {KVS_TDB_LINK(KVS_TDB_COLUMN)},
                                  {QStringLiteral("cOwnerID"), QStringLiteral("cTagID")});
    return def;
}

const TTdbTableDef &linkView()
{
    static const TTdbTableDef def(QStringLiteral("TdbLink"), {KVS_TDB_LINK(KVS_TDB_COLUMN)}, {});
    return def;
}

class TLink : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_LINK(KVS_TDB_INDEX) };
    explicit TLink(const TTdbTableDef &def = linkDef()) : TTdbRecord(def) {}
    KVS_TDB_LINK(KVS_TDB_ACCESSORS)
};

//! Columns with roles: audit columns not named by the family's rule, a date, a text kept as
//! stored, a clear value of its own, and a name joined in from another table.
#define KVS_TDB_ROLES(X)                                             \
    X(cID, Identity, _, ro)                                          \
    X(cTitle, Text, Title, rw)                                       \
    X(cBorn, Date, Born, rw)                                         \
    X(cMadeBy, Integer, MadeBy, rw, TTdbColumn::InsertOnly)          \
    X(cMade, DateTime, Made, rw, TTdbColumn::CreatedAt, QDateTime()) \
    X(cTouched, DateTime, Touched, rw, TTdbColumn::ChangedAt)        \
    X(cNote, Text, Note, rw, TTdbColumn::Untrimmed)                  \
    X(cLevel, Integer, Level, rw, 0, -1)                             \
    X(cOwnerName, Text, OwnerName, rw, TTdbColumn::Joined)

const char *const rolesDdl =
    "CREATE TABLE TdbRoles (cID {KEY}, cTitle VARCHAR(50), cBorn {DATE}, cMadeBy SMALLINT, cMade {DATETIME}, "
    "cTouched {DATETIME}, cNote VARCHAR(50), cLevel INTEGER)";

const TTdbTableDef &rolesDef()
{
    static const TTdbTableDef def(QStringLiteral("TdbRoles"), {KVS_TDB_ROLES(KVS_TDB_COLUMN)}, {QStringLiteral("cID")});
    return def;
}

class TRoles : public TTdbRecord
{
public:
    enum class Col { KVS_TDB_ROLES(KVS_TDB_INDEX) };
    TRoles() : TTdbRecord(rolesDef()) {}
    KVS_TDB_ROLES(KVS_TDB_ACCESSORS)
    using TTdbRecord::WriteColumns;
};

//! Roles that read one more thing from each row they read, as a class whose columns alone do
//! not say all does.
class TRolesSeen : public TRoles
{
public:
    int reads = 0;
    QVariant level;

protected:
    void RowRead(const TTdbRowValues &row) override
    {
        ++reads;
        level = row.Value(QStringLiteral("cLevel"));
    }
};

const QDateTime someTime(QDate(2024, 5, 10), QTime(8, 30, 0));

} // namespace

class tst_uTdbTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void clearGivesTypedDefaults();
    void roundTrip_data();
    void roundTrip();
    void setterWithSameValueWritesNothing_data();
    void setterWithSameValueWritesNothing();
    void creatorColumnsWrittenOnlyByInsert();
    void changedCodeStillReachesItsRow();
    void linkRowsAddressedByAllLinkColumns();
    void viewRefusesWrites();
    void textsTrimmedOnRead_data();
    void textsTrimmedOnRead();
    void listCountAndOpen();
    void differencesFromDatabase();
    void rolesWrittenAsDeclared();
    void joinedColumnsReadNeverWritten();
    void rowsReadByPositionWhateverTheLayout();
    void writeColumnsTouchesOnlyThemAndItsRow();
    void textLengthsOfTheConnectionWrittenTo();
    void loadByKeyReadsItsOwnRow();

private:
    std::unique_ptr<TFixture> fixture(const TTdbTableDef &def = byKey()) { return NewConnectedObject<TFixture>(db->connection(), def); }
    QVariant column(const QString &col, int id)
    {
        return db->scalar(QStringLiteral("SELECT %1 FROM TdbFixture WHERE cID = %2").arg(col).arg(id));
    }
    std::unique_ptr<TTestDatabase> db;
};

void tst_uTdbTable::initTestCase()
{
    qInfo("database engine: %s", qPrintable(TTestDatabase::engineName()));
    db = std::make_unique<TTestDatabase>();
    const TSqlDialect &d = db->connection()->Dialect();
    db->exec(d.ExpandTypes(QString::fromLatin1(fixtureDdl)));
    db->exec(QStringLiteral("CREATE TABLE TdbLink (cOwnerID INTEGER, cTagID INTEGER, cOrder INTEGER)"));
    db->exec(d.ExpandTypes(QString::fromLatin1(rolesDdl)));
}

void tst_uTdbTable::init()
{
    db->exec(QStringLiteral("DELETE FROM TdbFixture"));
    db->exec(QStringLiteral("DELETE FROM TdbLink"));
    db->exec(QStringLiteral("DELETE FROM TdbRoles"));
}

void tst_uTdbTable::cleanupTestCase()
{
    db.reset();
}

void tst_uTdbTable::clearGivesTypedDefaults()
{
    auto r = fixture();
    r->SetName(QStringLiteral("x"));
    r->SetCount(3);
    r->SetWhen(someTime);
    r->SetID(9);
    r->SetDeleteFlag(true);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    r->Clear();
    QCOMPARE(r->ID(), -1);
    QVERIFY(!r->Modified());
    QVERIFY(!r->DeleteFlag());
    QCOMPARE(r->cName(), QString());
    QCOMPARE(r->cCount(), 0);          // a plain number
    QCOMPARE(r->cRefID(), -1);         // a reference ("...ID")
    QCOMPARE(r->cCreatorID(), -1);
    QCOMPARE(r->cAmount(), 0.0);
    QCOMPARE(r->cOK(), false);
    QVERIFY(r->cWhen() >= before && r->cWhen() <= QDateTime::currentDateTime());
    QCOMPARE(r->cOperatorDatetime(), r->cWhen());
}

void tst_uTdbTable::roundTrip_data()
{
    QTest::addColumn<bool>("keyedByCode");
    QTest::newRow("identity") << false;
    QTest::newRow("code") << true;
}

void tst_uTdbTable::roundTrip()
{
    QFETCH(bool, keyedByCode);
    const TTdbTableDef &def = keyedByCode ? byCode() : byKey();
    const QString quoted = QStringLiteral("O'Brien's '早餐'); DROP TABLE TdbFixture; --");

    auto a = fixture(def);
    a->Clear();
    a->SetCode(QStringLiteral("6J00001"));
    a->SetName(quoted);
    a->SetAmount(12.5);
    a->SetCount(-7);
    a->SetOK(true);
    a->SetWhen(someTime);
    a->Insert();
    auto other = fixture(def);
    other->Clear();
    other->SetCode(QStringLiteral("6J00002"));
    other->Insert();
    QVERIFY(a->ID() > 0);
    QVERIFY(other->ID() > a->ID());
    QVERIFY(!a->Modified());
    QCOMPARE(column(QStringLiteral("cOK"), a->ID()).toInt(), 1);               // true is stored as 1
    QCOMPARE(column(QStringLiteral("cName"), other->ID()).toString(), QString()); // empty, not NULL
    QVERIFY(!column(QStringLiteral("cName"), other->ID()).isNull());

    auto b = fixture(def);
    if (keyedByCode)
        b->SetCode(QStringLiteral("6J00001"));
    else
        b->SetID(a->ID());
    b->Load();
    QCOMPARE(b->ID(), a->ID());
    QCOMPARE(b->cCode(), QStringLiteral("6J00001"));
    QCOMPARE(b->cName(), quoted);
    QCOMPARE(b->cAmount(), 12.5);
    QCOMPARE(b->cCount(), -7);
    QCOMPARE(b->cOK(), true);
    QCOMPARE(b->cWhen(), someTime);
    QVERIFY(!b->Modified());

    b->SetName(QStringLiteral("午餐"));
    b->SetOK(false);
    b->Update();
    QVERIFY(!b->Modified());
    a->Load();
    QCOMPARE(a->cName(), QStringLiteral("午餐"));
    QCOMPARE(a->cOK(), false);
    QCOMPARE(column(QStringLiteral("cName"), other->ID()).toString(), QString()); // the other row untouched

    a->Delete();
    QCOMPARE(a->ID(), b->ID()); // Delete leaves the object as it was
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM TdbFixture")).toInt(), 1);
    // Loading the deleted row: the ID becomes -1, the other fields keep the old row's values.
    b->Load();
    QCOMPARE(b->ID(), -1);
    QCOMPARE(b->cName(), QStringLiteral("午餐"));
    QCOMPARE(b->cCode(), QStringLiteral("6J00001"));
}

void tst_uTdbTable::setterWithSameValueWritesNothing_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("text") << QStringLiteral("cName") << QVariant(QStringLiteral("鸡蛋"));
    QTest::newRow("float") << QStringLiteral("cAmount") << QVariant(0.1 + 0.2);
    QTest::newRow("integer") << QStringLiteral("cCount") << QVariant(42);
    QTest::newRow("boolean") << QStringLiteral("cOK") << QVariant(true);
    QTest::newRow("date-time") << QStringLiteral("cWhen") << QVariant(someTime);
}

void tst_uTdbTable::setterWithSameValueWritesNothing()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    auto set = [&](TFixture *r, const QVariant &v) {
        if (column == QLatin1String("cName"))
            r->SetName(v.toString());
        else if (column == QLatin1String("cAmount"))
            r->SetAmount(v.toDouble());
        else if (column == QLatin1String("cCount"))
            r->SetCount(v.toInt());
        else if (column == QLatin1String("cOK"))
            r->SetOK(v.toBool());
        else
            r->SetWhen(v.toDateTime());
    };
    auto r = fixture();
    r->Clear();
    set(r.get(), value);
    QVERIFY(r->Modified());
    r->Insert();
    r->Load();
    // Another writer changes the row; an update without a real change must not overwrite it.
    db->exec(QStringLiteral("UPDATE TdbFixture SET cCode = 'elsewhere' WHERE cID = %1").arg(r->ID()));
    set(r.get(), value);
    QVERIFY(!r->Modified());
    r->Update();
    QCOMPARE(this->column(QStringLiteral("cCode"), r->ID()).toString(), QStringLiteral("elsewhere"));
    // An insert followed at once by an update without a setter writes nothing more either.
    auto fresh = fixture();
    fresh->Clear();
    set(fresh.get(), value);
    fresh->Insert();
    db->exec(QStringLiteral("UPDATE TdbFixture SET cCode = 'elsewhere' WHERE cID = %1").arg(fresh->ID()));
    fresh->Update();
    QCOMPARE(this->column(QStringLiteral("cCode"), fresh->ID()).toString(), QStringLiteral("elsewhere"));
}

void tst_uTdbTable::creatorColumnsWrittenOnlyByInsert()
{
    auto r = fixture();
    r->Clear();
    r->SetCreatorID(7);
    r->SetOperatorID(7);
    r->SetCreatDatetime(someTime); // not taken: the insert writes the current time
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    r->Insert();
    auto stored = fixture();
    stored->SetID(r->ID());
    stored->Load();
    QVERIFY(stored->cCreatDatetime() >= before);
    QCOMPARE(stored->cOperatorDatetime(), stored->cCreatDatetime());
    QCOMPARE(r->cCreatDatetime(), stored->cCreatDatetime()); // the record holds what was written

    // Age the stored times so that a rewrite would show, and keep a blob only business code writes.
    const QDateTime past(QDate(2020, 1, 2), QTime(3, 4, 5));
    TClientDataSet ds(db->connection());
    ds.SetCommandText(QStringLiteral("UPDATE TdbFixture SET cCreatDatetime = :t, cOperatorDatetime = :t, cData = :d WHERE cID = :id"));
    ds.SetParam(QStringLiteral("t"), past);
    ds.SetParam(QStringLiteral("d"), QByteArray("\x00\x01 attachment", 13));
    ds.SetParam(QStringLiteral("id"), r->ID());
    ds.Execute();

    r->SetCreatorID(99);
    r->SetOperatorID(99);
    r->SetName(QStringLiteral("改"));
    r->Update();
    stored->Load();
    QCOMPARE(stored->cCreatorID(), 7);
    QCOMPARE(stored->cCreatDatetime(), past);
    QCOMPARE(stored->cOperatorID(), 99);
    QVERIFY(stored->cOperatorDatetime() >= before);
    QCOMPARE(column(QStringLiteral("cData"), r->ID()).toByteArray(), QByteArray("\x00\x01 attachment", 13));
}

void tst_uTdbTable::changedCodeStillReachesItsRow()
{
    auto r = fixture(byCode());
    r->Clear();
    r->SetCode(QStringLiteral("PR00001"));
    r->Insert();
    r->SetCode(QStringLiteral("PR00009"));
    r->Update();
    QCOMPARE(column(QStringLiteral("cCode"), r->ID()).toString(), QStringLiteral("PR00009"));

    // A record that was never stored reaches its row by the code alone.
    auto byCodeOnly = fixture(byCode());
    byCodeOnly->Clear();
    byCodeOnly->SetCode(QStringLiteral("PR00009"));
    byCodeOnly->Delete();
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM TdbFixture")).toInt(), 0);
}

void tst_uTdbTable::linkRowsAddressedByAllLinkColumns()
{
    auto link = NewConnectedObject<TLink>(db->connection());
    for (const auto &[owner, tag] : {std::pair{5, 7}, std::pair{5, 8}, std::pair{6, 7}}) {
        link->Clear();
        link->SetOwnerID(owner);
        link->SetTagID(tag);
        link->Insert();
        QCOMPARE(link->ID(), -1); // nothing is read back without an identity
    }
    link->Clear();
    link->SetOwnerID(5);
    link->SetTagID(8);
    link->SetOrder(3);
    link->Update();
    link->Clear();
    link->SetOwnerID(5);
    link->SetTagID(7);
    link->Delete();
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM TdbLink")).toInt(), 2);
    QCOMPARE(db->scalar(QStringLiteral("SELECT cOrder FROM TdbLink WHERE cOwnerID = 5 AND cTagID = 8")).toInt(), 3);
    QCOMPARE(db->scalar(QStringLiteral("SELECT cOrder FROM TdbLink WHERE cOwnerID = 6")).toInt(), 0);

    link->Clear();
    link->SetOwnerID(6);
    link->SetTagID(7);
    link->Load();
    QCOMPARE(link->ID(), -1); // found, but a link table's ID stays as it was
    QCOMPARE(link->cOrder(), 0);
    QVERIFY(!link->Modified());
}

void tst_uTdbTable::viewRefusesWrites()
{
    db->exec(QStringLiteral("INSERT INTO TdbLink (cOwnerID, cTagID, cOrder) VALUES (1, 2, 3)"));
    auto row = NewConnectedObject<TLink>(db->connection(), linkView());
    row->Clear();
    QVERIFY_THROWS_EXCEPTION(EDataError, row->Insert());
    QVERIFY_THROWS_EXCEPTION(EDataError, row->Delete());
    QVERIFY_THROWS_EXCEPTION(EDataError, row->Load());
    TTdbList list(linkView());
    list.SetConnection(db->connection());
    list.Connect();
    QCOMPARE(list.Open(), 0);
    row->LoadFromDataSet(list.DataSet());
    QCOMPARE(row->cOrder(), 3);
    list.DataSet()->Next();
    row->SetID(4);
    row->LoadFromDataSet(list.DataSet()); // at the end only the ID changes
    QCOMPARE(row->ID(), -1);
    QCOMPARE(row->cTagID(), 2);
}

void tst_uTdbTable::textsTrimmedOnRead_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("read");
    QTest::newRow("blanks") << QStringLiteral("  鸡蛋 ") << QStringLiteral("鸡蛋");
    QTest::newRow("controls") << QStringLiteral("\t\x01米饭\r\n") << QStringLiteral("米饭");
    QTest::newRow("inner kept") << QStringLiteral("a \t b") << QStringLiteral("a \t b");
    QTest::newRow("ideographic space kept") << QStringLiteral("　豆浆　") << QStringLiteral("　豆浆　");
}

void tst_uTdbTable::textsTrimmedOnRead()
{
    QFETCH(QString, stored);
    QFETCH(QString, read);
    auto r = fixture();
    r->Clear();
    r->SetName(stored);
    r->Insert();
    QCOMPARE(column(QStringLiteral("cName"), r->ID()).toString(), stored); // written unchanged
    r->Load();
    QCOMPARE(r->cName(), read);
}

void tst_uTdbTable::listCountAndOpen()
{
    for (int i = 0; i < 3; ++i) {
        auto r = fixture();
        r->Clear();
        r->SetCount(i);
        r->Insert();
    }
    // The manager hands its connection on to the list it owns.
    TTdbManager<TFixtures> manager;
    manager.SetConnection(db->connection());
    manager.Connect();
    TTdbList &list = *manager.List();
    list.SetFilter(TSqlCondition(QStringLiteral("cCount > :least"), {{QStringLiteral("least"), 0}}));
    QCOMPARE(list.GetRecordCount(), 2);
    QVERIFY(!list.DataSet()->Active());
    QCOMPARE(list.Open(), 0);
    QCOMPARE(list.DataSet()->RecordCount(), 2);
    QVERIFY(list.DataSet()->HasField(QStringLiteral("cOperatorDatetime")));
    fixture()->Insert();
    QCOMPARE(list.GetRecordCount(), 2); // the open dataset's rows, without asking the database

    list.DataSet()->Close();
    list.SetFilter(TSqlCondition(QStringLiteral("no_such_column = 1")));
    QCOMPARE(list.GetRecordCount(), -1);
    QVERIFY(!list.DataSet()->Active());
    QCOMPARE(list.Open(), -1);
    QVERIFY(!list.DataSet()->Active());
}

void tst_uTdbTable::differencesFromDatabase()
{
    QCOMPARE(byKey().DifferencesFrom(db->connection()), QStringList());
    QCOMPARE(linkDef().DifferencesFrom(db->connection()), QStringList());

    const TTdbTableDef wrongKind(QStringLiteral("TdbLink"), {{QStringLiteral("cOwnerID"), TTdbKind::Integer},
                                                             {QStringLiteral("cTagID"), TTdbKind::Float},
                                                             {QStringLiteral("cOrder"), TTdbKind::Integer}}, {});
    const TTdbTableDef wrongOrder(QStringLiteral("TdbLink"), {{QStringLiteral("cTagID"), TTdbKind::Integer},
                                                              {QStringLiteral("cOwnerID"), TTdbKind::Integer},
                                                              {QStringLiteral("cOrder"), TTdbKind::Integer}}, {});
    const TTdbTableDef missingColumn(QStringLiteral("TdbLink"), {{QStringLiteral("cOwnerID"), TTdbKind::Integer},
                                                                 {QStringLiteral("cTagID"), TTdbKind::Integer}}, {});
    const TTdbTableDef notIdentity(QStringLiteral("TdbLink"), {{QStringLiteral("cOwnerID"), TTdbKind::Identity},
                                                               {QStringLiteral("cTagID"), TTdbKind::Integer},
                                                               {QStringLiteral("cOrder"), TTdbKind::Integer}}, {});
    // A joined name is not the table's; a SMALLINT column holds whole numbers; dates are dates.
    QCOMPARE(rolesDef().DifferencesFrom(db->connection()), QStringList());
    const TTdbTableDef dateAsText(QStringLiteral("TdbRoles"), {{QStringLiteral("cID"), TTdbKind::Identity},
                                                               {QStringLiteral("cTitle"), TTdbKind::Text},
                                                               {QStringLiteral("cBorn"), TTdbKind::DateTime}}, {});
    if (db->isPostgres()) // SQLite keeps dates and date-times alike as text
        QVERIFY(!dateAsText.DifferencesFrom(db->connection()).isEmpty());
    const TTdbTableDef noTable(QStringLiteral("NoSuchTable"), {{QStringLiteral("cID"), TTdbKind::Identity}}, {});
    for (const TTdbTableDef *wrong : {&wrongKind, &wrongOrder, &missingColumn, &notIdentity, &noTable})
        QVERIFY2(!wrong->DifferencesFrom(db->connection()).isEmpty(), qPrintable(wrong->Columns().first().name));
}

void tst_uTdbTable::rolesWrittenAsDeclared()
{
    auto r = NewConnectedObject<TRoles>(db->connection());
    r->Clear();
    QCOMPARE(r->cLevel(), -1);           // its own clear value, though the name has no "ID"
    QVERIFY(r->cMade().isNull());         // its own clear value: no time
    QVERIFY(r->cTouched().isValid());     // the date-time rule: now
    QVERIFY(!r->cBorn().isValid());       // no date
    r->SetTitle(QStringLiteral("甲"));
    r->SetMadeBy(7);
    r->SetNote(QStringLiteral("  空格 "));
    r->Insert();
    const auto stored = [&](const char *column) {
        return db->scalar(QStringLiteral("SELECT %1 FROM TdbRoles WHERE cID = %2").arg(QLatin1String(column)).arg(r->ID()));
    };
    QVERIFY(stored("cBorn").isNull()); // an invalid date is stored as NULL
    QVERIFY(r->cMade().isValid());     // the insert's time, kept by the record
    QCOMPARE(r->cTouched(), r->cMade());

    // Age the stamps so that a rewrite shows.
    db->exec(QStringLiteral("UPDATE TdbRoles SET cMade = '2020-01-02 03:04:05', cTouched = '2020-01-02 03:04:05' WHERE cID = %1").arg(r->ID()));
    auto loaded = NewConnectedObject<TRoles>(db->connection());
    loaded->SetID(r->ID());
    loaded->Load();
    QCOMPARE(loaded->cNote(), QStringLiteral("  空格 ")); // untrimmed
    QCOMPARE(loaded->cMade(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
    const QDate born(1950, 2, 28);
    loaded->SetBorn(born);
    loaded->SetMadeBy(99);
    loaded->SetMade(QDateTime(QDate(2001, 1, 1), QTime(0, 0)));
    loaded->Update();
    loaded->Load();
    QCOMPARE(loaded->cBorn(), born);
    QCOMPARE(loaded->cMadeBy(), 7);                                             // insert only
    QCOMPARE(loaded->cMade(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));     // insert only
    QVERIFY(loaded->cTouched().date() >= QDate::currentDate().addDays(-1));      // changed now

    // A save that is rolled back gives the record back its key, fields and flag.
    const auto before = loaded->SaveState();
    loaded->SetTitle(QStringLiteral("乙"));
    loaded->Update();
    loaded->RestoreState(before);
    QVERIFY(!loaded->Modified());
    QCOMPARE(loaded->cTitle(), QStringLiteral("甲"));
}

void tst_uTdbTable::joinedColumnsReadNeverWritten()
{
    auto r = NewConnectedObject<TRoles>(db->connection());
    r->Clear();
    r->SetOwnerName(QStringLiteral("张三")); // not the table's: the insert would fail if it wrote it
    QVERIFY(!r->Modified());
    r->SetTitle(QStringLiteral("甲"));
    r->Insert();
    r->SetOwnerName(QStringLiteral("李四"));
    r->Update(); // nothing to write: a joined name is no change of the row
    QVERIFY(!r->Modified());

    TClientDataSet ds(db->connection());
    ds.SetCommandText(QStringLiteral("SELECT R.*, '王五' AS cOwnerName FROM TdbRoles R WHERE R.cID = :id"));
    ds.SetParam(QStringLiteral("id"), r->ID());
    ds.Open();
    auto read = NewConnectedObject<TRoles>(db->connection());
    read->LoadFromDataSet(&ds);
    QCOMPARE(read->cOwnerName(), QStringLiteral("王五"));
    read->Load(); // the table's own columns only: the joined name stays
    QCOMPARE(read->cOwnerName(), QStringLiteral("王五"));
    QCOMPARE(read->cTitle(), QStringLiteral("甲"));
}

// Would break if a record kept the positions it looked up for one statement when its dataset
// ran another, or assumed the table's column order.
void tst_uTdbTable::rowsReadByPositionWhateverTheLayout()
{
    for (const char *title : {"一", "二"}) {
        auto r = NewConnectedObject<TRoles>(db->connection());
        r->Clear();
        r->SetTitle(QString::fromUtf8(title));
        r->SetLevel(QString::fromUtf8(title) == QStringLiteral("一") ? 1 : 2);
        r->Insert();
    }
    TClientDataSet ds(db->connection());
    auto r = NewConnectedObject<TRoles>(db->connection());
    const QStringList statements = {
        QStringLiteral("SELECT cLevel, cNote, cTitle, cTouched, cMade, cMadeBy, cBorn, cID FROM TdbRoles WHERE cLevel = :n"),
        QStringLiteral("SELECT cID, cTitle, cBorn, cMadeBy, cMade, cTouched, cNote, cLevel FROM TdbRoles WHERE cLevel = :n"),
        QStringLiteral("SELECT cLevel, cNote, cTitle, cTouched, cMade, cMadeBy, cBorn, cID FROM TdbRoles WHERE cLevel = :n")};
    for (int round = 0; round < 2; ++round) {
        for (const QString &sql : statements) {
            for (int level : {1, 2}) {
                ds.SetCommandText(sql);
                ds.SetParam(QStringLiteral("n"), level);
                ds.Open();
                r->LoadFromDataSet(&ds);
                QCOMPARE(r->cLevel(), level);
                QCOMPARE(r->cTitle(), level == 1 ? QStringLiteral("一") : QStringLiteral("二"));
            }
        }
    }
    ds.SetCommandText(QStringLiteral("SELECT cID, cTitle FROM TdbRoles"));
    ds.Open();
    QVERIFY_THROWS_EXCEPTION(EDataError, r->LoadFromDataSet(&ds)); // the rows lack stored columns
}

void tst_uTdbTable::writeColumnsTouchesOnlyThemAndItsRow()
{
    auto a = NewConnectedObject<TRoles>(db->connection());
    auto b = NewConnectedObject<TRoles>(db->connection());
    for (TRoles *r : {a.get(), b.get()}) {
        r->Clear();
        r->SetTitle(QStringLiteral("原"));
        r->SetNote(QStringLiteral("备注"));
        r->Insert();
    }
    a->SetNote(QStringLiteral("未保存")); // a pending change is not written by WriteColumns
    QCOMPARE(a->WriteColumns({{int(TRoles::Col::cTitle), QStringLiteral("新")}, {int(TRoles::Col::cLevel), 5}}), 1);
    QCOMPARE(a->cTitle(), QStringLiteral("原")); // the fields stay as they were
    auto read = NewConnectedObject<TRoles>(db->connection());
    read->SetID(a->ID());
    read->Load();
    QCOMPARE(read->cTitle(), QStringLiteral("新"));
    QCOMPARE(read->cLevel(), 5);
    QCOMPARE(read->cNote(), QStringLiteral("备注"));
    read->SetID(b->ID());
    read->Load();
    QCOMPARE(read->cTitle(), QStringLiteral("原"));
}

void tst_uTdbTable::textLengthsOfTheConnectionWrittenTo()
{
    // A record keeps the declared lengths it looked up; moved to another database, it checks a
    // text against that database's column before the text reaches it (SQLite would store it).
    const QString code = QStringLiteral("ABCDEFGH");
    auto r = fixture();
    r->Clear();
    r->SetCode(code);
    r->Insert();
    TTestDatabase narrower;
    narrower.exec(narrower.connection()->Dialect().ExpandTypes(
        QString::fromLatin1(fixtureDdl).replace(QStringLiteral("cCode VARCHAR(20)"), QStringLiteral("cCode VARCHAR(4)"))));
    r->SetConnection(narrower.connection());
    r->Connect();
    r->Clear();
    r->SetCode(code);
    try {
        r->Insert();
        QFAIL("a text longer than the column was written");
    } catch (const EDataError &e) {
        QCOMPARE(e.field(), QStringLiteral("cCode"));
    }
    QCOMPARE(narrower.scalar(QStringLiteral("SELECT count(*) FROM TdbFixture")).toInt(), 0);
}

// Would break if a load by key gave the fields a row the record's dataset or another statement
// read before, positions looked up for another layout, a value instead of a null (or a text
// trimmed that is kept as stored), left the class's own reading out, kept a row in the dataset,
// or changed the fields for a key nobody has.
void tst_uTdbTable::loadByKeyReadsItsOwnRow()
{
    int ids[2] = {};
    for (int i = 0; i < 2; ++i) {
        auto r = NewConnectedObject<TRoles>(db->connection());
        r->Clear();
        r->SetTitle(i == 0 ? QStringLiteral("一") : QStringLiteral("二"));
        r->SetLevel(i + 1);
        r->SetBorn(i == 0 ? QDate(1980, 2, 29) : QDate());
        r->SetNote(i == 0 ? QStringLiteral("甲") : QStringLiteral(" 乙 "));
        r->Insert();
        ids[i] = r->ID();
    }
    auto r = NewConnectedObject<TRolesSeen>(db->connection());
    TClientDataSet other(db->connection());
    other.SetCommandText(QStringLiteral("SELECT cLevel, cNote, cTitle, cTouched, cMade, cMadeBy, cBorn, cID FROM TdbRoles ORDER BY cID"));
    other.Open();
    int reads = 0;
    for (int round = 0; round < 2; ++round) {
        r->SetID(ids[1]);
        r->Load();
        QCOMPARE(r->ID(), ids[1]);
        QCOMPARE(r->cTitle(), QStringLiteral("二"));
        QCOMPARE(r->cBorn(), QDate());
        QCOMPARE(r->cNote(), QStringLiteral(" 乙 "));
        QCOMPARE(r->level.toInt(), 2);
        QCOMPARE(r->reads, ++reads);
        QVERIFY(!r->Modified());
        QVERIFY(!r->DataSet()->Active());
        r->LoadFromDataSet(&other);
        QCOMPARE(r->cTitle(), QStringLiteral("一"));
        QCOMPARE(r->level.toInt(), 1);
        QCOMPARE(r->reads, ++reads);
        r->SetID(ids[0]);
        r->SetTitle(QStringLiteral("改"));
        r->Load();
        QCOMPARE(r->cTitle(), QStringLiteral("一"));
        QCOMPARE(r->cBorn(), QDate(1980, 2, 29));
        QCOMPARE(r->cLevel(), 1);
        QVERIFY(!r->Modified());
        QCOMPARE(r->reads, ++reads);
    }
    r->SetID(ids[1] + 100);
    r->Load();
    QCOMPARE(r->ID(), -1);
    QCOMPARE(r->cTitle(), QStringLiteral("一"));
    QCOMPARE(r->reads, reads);
}

QTEST_GUILESS_MAIN(tst_uTdbTable)
#include "tst_uTdbTable.moc"
