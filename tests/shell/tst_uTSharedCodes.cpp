// Codes that must stay unique when two workstations save at once (patient numbers, recipe codes,
// live account names), on both engines: the unique indexes, the saves that meet them, the schema
// step that builds them over older data, and two processes saving side by side.
#include "TestSupport.h"
#include "uTPatientInfoManager.h"
#include "uTRecipe.h"
#include "uTSchema.h"
#include "uTUser.h"
#include "uTqrInifile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <QThread>

namespace {

constexpr int kPatients = 12;
constexpr int kRecipes = 8;
constexpr int kAccounts = 3;

//! One workstation of the two-process run, started by the test as "--writer <tag>": saves
//! patients, recipes and accounts into the database that kvs.cfg in KVS_HOME names, once the
//! file "go" appears there, and prints one line per save: "done <kind> <key> <code>",
//! "refused <kind> <category> <message>" or "error <kind> <text>".
int runWriter(const QString &tag)
{
    const QString home = qEnvironmentVariable("KVS_HOME");
    QTextStream out(stdout);
    TvxEngine engine([] { return std::make_unique<TUser>(); }, std::make_unique<TqrInifile>(home + QStringLiteral("/kvs.cfg")));
    if (!engine.Connection()->Connected()) {
        out << "error connect " << engine.ConnectError() << Qt::endl;
        return 1;
    }
    engine.InitServices();
    auto patients = engine.NewObject<TPatientInfoManager>();
    auto recipes = engine.NewObject<TRecipeManager>();
    for (int wait = 0; !QFile::exists(home + QStringLiteral("/go")); ++wait) {
        if (wait > 6000)
            return 2;
        QThread::msleep(5);
    }
    const auto save = [&](const char *kind, const std::function<QString()> &write) {
        try {
            const QString line = write();
            out << "done " << kind << ' ' << line << Qt::endl;
        } catch (const EDataError &e) {
            out << "refused " << kind << ' ' << int(e.category()) << ' ' << e.Message().simplified() << Qt::endl;
        } catch (const std::exception &e) {
            out << "error " << kind << ' ' << QString::fromUtf8(e.what()).simplified() << Qt::endl;
        }
    };
    for (int i = 0; i < kPatients; ++i) {
        // As the patient form does: the number is proposed when the form opens, saved later.
        save("patient", [&] {
            auto p = patients->NewPatientInfo();
            p->SetPatientCode(patients->GetNewPatientCode());
            p->SetName(QStringLiteral("病员%1%2").arg(tag).arg(i));
            p->Insert();
            return QStringLiteral("%1 %2").arg(p->ID()).arg(p->pPatientCode());
        });
        if (i < kRecipes) {
            save("recipe", [&] {
                auto r = recipes->NewRecipe();
                r->SetRCode(recipes->GetNewRecipeCode());
                r->SetSpmc(QStringLiteral("食谱%1%2").arg(tag).arg(i));
                r->Insert();
                return QStringLiteral("%1 %2").arg(r->ID()).arg(r->cRCode());
            });
        }
        if (i < kAccounts) {
            // Both workstations try the same names, one in lower and one in upper case.
            save("account", [&] {
                auto u = engine.NewObject<TUser>();
                const QString name = QStringLiteral("writer%1").arg(i);
                u->SetAccount(tag == QLatin1String("a") ? name : name.toUpper());
                u->SetPassword(QStringLiteral("pw-") + tag);
                u->SetState(1);
                u->Insert();
                return QStringLiteral("%1 %2").arg(u->ID()).arg(u->Account());
            });
        }
    }
    return 0;
}

struct TSave
{
    QString kind;
    bool done = false;
    int key = -1;
    QString code;
    int category = -1;
    QString message;
};

} // namespace

class tst_uTSharedCodes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void indexCatchesWhatTheCheckMissed_data();
    void indexCatchesWhatTheCheckMissed();
    void stepRenamesEarlierDuplicates();
    void twoWorkstationsSaveAtOnce();

private:
    int duplicates(const QString &codeExpression, const QString &table, const QString &where = QStringLiteral("1 = 1"));
    std::unique_ptr<TTestDatabase> db;
};

void tst_uTSharedCodes::init()
{
    db = std::make_unique<TTestDatabase>([] { return std::make_unique<TUser>(); });
}

void tst_uTSharedCodes::cleanup()
{
    db.reset();
}

int tst_uTSharedCodes::duplicates(const QString &codeExpression, const QString &table, const QString &where)
{
    return db->scalar(QStringLiteral("SELECT count(*) FROM (SELECT %1 AS c FROM %2 WHERE %3 GROUP BY %1 HAVING count(*) > 1) D")
                          .arg(codeExpression, table, where))
        .toInt();
}

void tst_uTSharedCodes::indexCatchesWhatTheCheckMissed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("other");   // what the other workstation writes and holds
    QTest::addColumn<QString>("refusal"); // empty: the save goes through
    QTest::newRow("patient moves on to the next number")
        << QStringLiteral("patient") << QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName) VALUES ('0000000001', 'x')")
        << QString();
    QTest::newRow("recipe code") << QStringLiteral("recipe")
                                 << QStringLiteral("INSERT INTO TRecipe (cRCode, cSpmc) VALUES ('4Z00001', 'x')")
                                 << QStringLiteral("标准食谱信息已经存在！");
    QTest::newRow("account name in other letter case")
        << QStringLiteral("account") << QStringLiteral("INSERT INTO BaseAuthorization (cAccount, cPassword) VALUES ('Zhang', 'x')")
        << QStringLiteral("帐号“zhang”已经存在，请使用其他帐号。");
}

// The other workstation's row is not committed when this one checks, so only the unique index
// can refuse it (on PostgreSQL; SQLite makes this save wait and the check sees the row).
void tst_uTSharedCodes::indexCatchesWhatTheCheckMissed()
{
    QFETCH(QString, kind);
    QFETCH(QString, other);
    QFETCH(QString, refusal);
    auto patients = db->engine()->NewObject<TPatientInfoManager>();
    auto recipes = db->engine()->NewObject<TRecipeManager>();
    auto patient = patients->NewPatientInfo();
    patient->SetPatientCode(patients->GetNewPatientCode());
    patient->SetName(QStringLiteral("张三"));
    auto recipe = recipes->NewRecipe();
    recipe->SetRCode(recipes->GetNewRecipeCode());
    auto account = db->engine()->NewObject<TUser>();
    account->SetAccount(QStringLiteral("zhang"));
    account->SetPassword(QStringLiteral("secret"));

    // Another workstation halfway through the same save holds the lock under which new patient
    // numbers are handed out on PostgreSQL (SQLite's write lock does the same).
    if (kind == QLatin1String("patient") && db->isPostgres())
        other.prepend(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('kvs.code.TPatientInfo.cPatientCode')); "));
    TOtherWorkstation workstation(*db, other);
    QVERIFY2(workstation.error().isEmpty(), qPrintable(workstation.error()));
    workstation.ReleaseAfter(800);
    try {
        if (kind == QLatin1String("patient"))
            patient->Insert();
        else if (kind == QLatin1String("recipe"))
            recipe->Insert();
        else
            account->Insert();
        QVERIFY2(refusal.isEmpty(), "a duplicate was saved");
    } catch (const EDataError &e) {
        QCOMPARE(e.Message(), refusal);
        QCOMPARE(e.category(), EDataError::Category::Duplicate);
        // A refused save leaves the object to be saved again.
        QCOMPARE(kind == QLatin1String("recipe") ? recipe->ID() : account->ID(), -1);
    }
    workstation.Release();
    QCOMPARE(db->connection()->TransactionDepth(), 0);
    QCOMPARE(duplicates(QStringLiteral("cPatientCode"), QStringLiteral("TPatientInfo")), 0);
    QCOMPARE(duplicates(QStringLiteral("cRCode"), QStringLiteral("TRecipe")), 0);
    QCOMPARE(duplicates(QStringLiteral("lower(cAccount)"), QStringLiteral("BaseAuthorization")), 0);
    if (kind == QLatin1String("patient")) {
        QCOMPARE(patient->pPatientCode(), QStringLiteral("0000000002"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT cPatientCode FROM TPatientInfo WHERE cID = %1").arg(patient->ID())).toString(),
                 QStringLiteral("0000000002"));
    }
}

// A database written before the indexes may hold codes given out twice: the oldest row keeps
// its code, the later ones are renamed, and the indexes then stand.
void tst_uTSharedCodes::stepRenamesEarlierDuplicates()
{
    for (const char *index : {"UX_TPatientInfo_Code", "UX_TRecipe_Code", "UX_BaseAuthorization_Account"})
        db->exec(QStringLiteral("DROP INDEX %1").arg(QLatin1String(index)));
    db->exec(QStringLiteral("CREATE INDEX IX_TRecipe_Code ON TRecipe (cRCode)"));
    const auto insert = [this](const QString &sql) {
        TClientDataSet ds(db->connection());
        ds.SetCommandText(sql);
        return int(ds.ExecuteInsert(sql.contains(QLatin1String("TRecipe")) ? QStringLiteral("cRID") : QStringLiteral("cID")));
    };
    const int first = insert(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName) VALUES ('0000000005', 'a')"));
    const int second = insert(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName) VALUES ('0000000005', 'b')"));
    insert(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName) VALUES ('0000000009', 'c')"));
    const int fourth = insert(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName) VALUES ('0000000009', 'd')"));
    insert(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName) VALUES ('', 'e')"));
    insert(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName) VALUES ('', 'f')"));
    insert(QStringLiteral("INSERT INTO TRecipe (cRCode) VALUES ('4Z00001')"));
    const int recipe = insert(QStringLiteral("INSERT INTO TRecipe (cRCode) VALUES ('4Z00001')"));
    insert(QStringLiteral("INSERT INTO BaseAuthorization (cAccount, cDeleteFlag) VALUES ('zhang', 0)"));
    const int upper = insert(QStringLiteral("INSERT INTO BaseAuthorization (cAccount, cDeleteFlag) VALUES ('ZHANG', 0)"));
    insert(QStringLiteral("INSERT INTO BaseAuthorization (cAccount, cDeleteFlag) VALUES ('zhang', 1)"));

    QFile file(QStringLiteral(":/schema/0703_unique_codes.sql"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const TSqlDialect &d = db->connection()->Dialect();
    {
        TTransactionGuard guard(db->connection());
        for (const QString &sql : TSchema::Statements(d.ExpandTypes(QString::fromUtf8(file.readAll())), d.isPostgres()))
            db->exec(sql);
        QVERIFY(guard.Commit());
    }

    const auto patientCode = [this](int id) {
        return db->scalar(QStringLiteral("SELECT cPatientCode FROM TPatientInfo WHERE cID = %1").arg(id)).toString();
    };
    QCOMPARE(patientCode(first), QStringLiteral("0000000005"));
    QCOMPARE(patientCode(second), QStringLiteral("0000000010"));
    QCOMPARE(patientCode(fourth), QStringLiteral("0000000011"));
    QCOMPARE(db->scalar(QStringLiteral("SELECT cRCode FROM TRecipe WHERE cRID = %1").arg(recipe)).toString(),
             QStringLiteral("4Z00001-%1").arg(recipe));
    QCOMPARE(db->scalar(QStringLiteral("SELECT cAccount FROM BaseAuthorization WHERE cID = %1").arg(upper)).toString(),
             QStringLiteral("ZHANG#%1").arg(upper));
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM BaseAuthorization WHERE cAccount = 'zhang'")).toInt(), 2);

    // The indexes stand: a second live name in any case, a number or a code given twice are refused.
    for (const char *sql : {"INSERT INTO TPatientInfo (cPatientCode, cName) VALUES ('0000000005', 'g')",
                            "INSERT INTO TRecipe (cRCode) VALUES ('4Z00001')",
                            "INSERT INTO BaseAuthorization (cAccount, cDeleteFlag) VALUES ('Zhang', 0)"}) {
        try {
            db->exec(QLatin1String(sql));
            QFAIL(sql);
        } catch (const EDataError &e) {
            QCOMPARE(e.category(), EDataError::Category::Duplicate);
        }
    }
    insert(QStringLiteral("INSERT INTO TPatientInfo (cPatientCode, cName) VALUES ('', 'h')"));
    insert(QStringLiteral("INSERT INTO BaseAuthorization (cAccount, cDeleteFlag) VALUES ('Zhang', 1)"));
}

// Two processes save patients, recipes and accounts at the same moment: no code ends up twice,
// every save reported done is stored as reported, and a refusal says why.
void tst_uTSharedCodes::twoWorkstationsSaveAtOnce()
{
    QFile::remove(db->home() + QStringLiteral("/go"));
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const char *tag : {"a", "b"}) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--writer"), QLatin1String(tag)});
        QVERIFY(p->waitForStarted());
        writers.push_back(std::move(p));
    }
    QFile go(db->home() + QStringLiteral("/go"));
    QVERIFY(go.open(QIODevice::WriteOnly));
    go.close();

    QList<TSave> saves;
    for (auto &p : writers) {
        QVERIFY(p->waitForFinished(180000));
        QCOMPARE(p->exitCode(), 0);
        for (const QString &line : QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList f = line.split(QLatin1Char(' '));
            QVERIFY2(f.size() >= 4 && f[0] != QLatin1String("error"), qPrintable(line));
            TSave s;
            s.kind = f[1];
            s.done = f[0] == QLatin1String("done");
            if (s.done) {
                s.key = f[2].toInt();
                s.code = f[3];
            } else {
                s.category = f[2].toInt();
                s.message = f.mid(3).join(QLatin1Char(' '));
            }
            saves << s;
        }
    }

    const QHash<QString, QString> codeColumn{{QStringLiteral("patient"), QStringLiteral("SELECT cPatientCode FROM TPatientInfo WHERE cID = %1")},
                                             {QStringLiteral("recipe"), QStringLiteral("SELECT cRCode FROM TRecipe WHERE cRID = %1")},
                                             {QStringLiteral("account"), QStringLiteral("SELECT cAccount FROM BaseAuthorization WHERE cID = %1")}};
    QHash<QString, int> done;
    QSet<QString> accountsDone;
    for (const TSave &s : saves) {
        if (s.done) {
            ++done[s.kind];
            QCOMPARE(db->scalar(codeColumn.value(s.kind).arg(s.key)).toString(), s.code);
            if (s.kind == QLatin1String("account"))
                accountsDone << s.code.toLower();
            continue;
        }
        // Only a code another workstation took may refuse a save; a busy database must not.
        QCOMPARE(s.category, int(EDataError::Category::Duplicate));
        QVERIFY2(s.kind != QLatin1String("patient"), qPrintable(s.message));
        QVERIFY2(s.message == QStringLiteral("标准食谱信息已经存在！") || s.message.endsWith(QStringLiteral("已经存在，请使用其他帐号。")),
                 qPrintable(s.message));
    }
    QCOMPARE(saves.size(), 2 * (kPatients + kRecipes + kAccounts));
    QCOMPARE(done.value(QStringLiteral("patient")), 2 * kPatients);
    QCOMPARE(accountsDone.size(), kAccounts); // each name once, in one of its two spellings
    QCOMPARE(done.value(QStringLiteral("account")), kAccounts);
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM TPatientInfo")).toInt(), 2 * kPatients);
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM TRecipe")).toInt(), done.value(QStringLiteral("recipe")));
    QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM BaseAuthorization WHERE cAccount LIKE 'writer%' OR cAccount LIKE 'WRITER%'")).toInt(),
             kAccounts);
    QCOMPARE(duplicates(QStringLiteral("cPatientCode"), QStringLiteral("TPatientInfo")), 0);
    QCOMPARE(duplicates(QStringLiteral("cRCode"), QStringLiteral("TRecipe")), 0);
    QCOMPARE(duplicates(QStringLiteral("lower(cAccount)"), QStringLiteral("BaseAuthorization"), QStringLiteral("cDeleteFlag = 0")), 0);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "--writer") == 0)
        return runWriter(QString::fromLocal8Bit(argv[2]));
    tst_uTSharedCodes test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_uTSharedCodes.moc"
