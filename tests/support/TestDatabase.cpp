#include "TestDatabase.h"
#include "TestSeed.h"

#include "uTAppPaths.h"
#include "uTBackgroundWork.h"
#include "uTSchema.h"
#include "uTSystemLog.h"
#include "uTqrInifile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <libpq-fe.h>
#include <map>
#include <stdexcept>

namespace {

//! Runs a statement on the test server, in its maintenance database or the one named. Safe from
//! any thread: each call has a connection of its own.
void pgAdmin(const QString &sql, const QString &database = QStringLiteral("postgres"))
{
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("kvs_test_admin_%1").arg(++serial);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(qEnvironmentVariable("KVS_TEST_PG_HOST", QStringLiteral("127.0.0.1")));
        db.setPort(qEnvironmentVariableIntValue("KVS_TEST_PG_PORT"));
        db.setUserName(qEnvironmentVariable("KVS_TEST_PG_USER", QStringLiteral("postgres")));
        db.setDatabaseName(database);
        if (!db.open())
            throw std::runtime_error("cannot reach the test PostgreSQL server: " + db.lastError().text().toStdString());
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw std::runtime_error(q.lastError().text().toStdString());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QByteArray pgConnInfo(const QString &database)
{
    return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4 connect_timeout=30")
        .arg(qEnvironmentVariable("KVS_TEST_PG_HOST", QStringLiteral("127.0.0.1")), qEnvironmentVariable("KVS_TEST_PG_PORT"),
             qEnvironmentVariable("KVS_TEST_PG_USER", QStringLiteral("postgres")), database)
        .toUtf8();
}

//! Drops a test database without waiting for the server to finish: a drop waits for a checkpoint,
//! which nothing in the test needs and which several test processes at once queue up behind. The
//! server carries the statement out after the connection closes (it reads the statement before
//! the connection's end). A drop that fails leaves a database behind, as a failed drop always did.
void pgDropDetached(const QString &database)
{
    PGconn *connection = PQconnectdb(pgConnInfo(QStringLiteral("postgres")).constData());
    if (PQstatus(connection) == CONNECTION_OK) {
        const QByteArray sql = QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database).toUtf8();
        if (PQsendQuery(connection, sql.constData()) == 1)
            while (PQflush(connection) == 1) {
            }
    }
    PQfinish(connection);
}

void writePgSection(TqrInifile &ini, const QString &database)
{
    ini.WriteString(QStringLiteral("db"), QStringLiteral("driver"), QStringLiteral("QPSQL"));
    ini.WriteString(QStringLiteral("db"), QStringLiteral("databasename"), database);
    ini.WriteString(QStringLiteral("db"), QStringLiteral("host"), qEnvironmentVariable("KVS_TEST_PG_HOST", QStringLiteral("127.0.0.1")));
    ini.WriteString(QStringLiteral("db"), QStringLiteral("port"), qEnvironmentVariable("KVS_TEST_PG_PORT"));
    ini.WriteString(QStringLiteral("db"), QStringLiteral("username"), qEnvironmentVariable("KVS_TEST_PG_USER", QStringLiteral("postgres")));
}

//! Migrates a new database to the program's schema: on PostgreSQL the one named, made here; on
//! SQLite the files that the configuration in dir names, which it returns. Every connection is
//! closed again, so that the server copies the database as a template.
QStringList migrateInto(const QString &dir, const QString &pgDatabase)
{
    QStringList files;
    const QByteArray home = qgetenv("KVS_HOME");
    qputenv("KVS_HOME", dir.toLocal8Bit());
    TqrInifile ini(dir + QStringLiteral("/kvs.cfg"));
    if (!pgDatabase.isEmpty()) {
        pgAdmin(QStringLiteral("CREATE DATABASE %1").arg(pgDatabase));
        writePgSection(ini, pgDatabase);
    } else {
        ini.WriteString(QStringLiteral("db"), QStringLiteral("databasename"), QStringLiteral("kvstest"));
    }
    {
        TClientConnection connection(&ini);
        connection.Connect();
        TSchema::Migrate(&connection);
        if (!connection.DataService()->Settings().isPostgres())
            files = {connection.DataService()->Settings().sqliteFile(), connection.DataService()->Settings().sqliteLogFile()};
        connection.Disconnect();
    }
    // The process-wide local log opened in this folder; the test's own opens in the test's.
    ShutdownLocalLog();
    qputenv("KVS_HOME", home);
    return files;
}

bool pgDatabaseExists(const QString &name)
{
    PGconn *connection = PQconnectdb(pgConnInfo(QStringLiteral("postgres")).constData());
    if (PQstatus(connection) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(connection);
        PQfinish(connection);
        throw std::runtime_error("cannot reach the test PostgreSQL server: " + message);
    }
    const QByteArray value = name.toUtf8();
    const char *values[] = {value.constData()};
    PGresult *result = PQexecParams(connection, "SELECT 1 FROM pg_database WHERE datname = $1", 1, nullptr, values, nullptr, nullptr, 0);
    const bool exists = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1;
    PQclear(result);
    PQfinish(connection);
    return exists;
}

//! The test's database, migrated once: on PostgreSQL by the test command for all the tests of
//! its run (KVS_TEST_PG_TEMPLATE names it), otherwise once for the whole process. Each test's copy
//! is its own and goes with the test.
class TMigratedTemplate
{
public:
    static TMigratedTemplate &instance()
    {
        static TMigratedTemplate made;
        return made;
    }

    //! PostgreSQL: the database to name as the template of a new one.
    QString pgDatabase() const { return m_pgDatabase; }

    //! SQLite: copies the migrated files into the data folder of the current home.
    void copySqliteFiles() const { copyFiles(m_sqliteFiles); }

    //! Copies database files into the data folder of the current home.
    static void copyFiles(const QStringList &files)
    {
        const QString target = TAppPaths::DataDir();
        for (const QString &file : files) {
            const QString copy = target + QLatin1Char('/') + QFileInfo(file).fileName();
            if (!QFile::copy(file, copy))
                throw std::runtime_error(("cannot copy the migrated test database to " + copy).toStdString());
        }
    }

private:
    TMigratedTemplate()
    {
        if (TTestCatalog::engineName() == QLatin1String("PostgreSQL")) {
            const QString shared = qEnvironmentVariable("KVS_TEST_PG_TEMPLATE");
            if (!shared.isEmpty() && pgDatabaseExists(shared)) {
                m_pgDatabase = shared;
                return;
            }
            m_pgDatabase = QStringLiteral("kvs_tpl_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
            migrateInto(m_dir.path(), m_pgDatabase);
            // The server drops it when the process ends, while the application still runs, once
            // the program's own work on its copies has ended.
            qAddPostRoutine([] {
                TBackgroundWork::End();
                pgDropDetached(instance().m_pgDatabase);
            });
            return;
        }
        m_sqliteFiles = migrateInto(m_dir.path(), QString());
    }

    QTemporaryDir m_dir;
    QString m_pgDatabase;
    QStringList m_sqliteFiles;
};

//! PostgreSQL: the copies of the migrated template that the process's tests run on, one a test
//! function, made and dropped by one session on the server's maintenance database that a thread
//! of the process holds for its whole run. A new server session costs the server far more than
//! the statement it runs (a process, its catalogue caches), and a session each for every copy and
//! every drop made those the larger part of the server's work in a test run. The next copy is
//! made while the current test runs, so that no test function waits for the server to copy the
//! template, and a drop, which waits for a checkpoint, never holds up a test. The copy left over
//! at the end is dropped with the others before the process ends.
class TPgCopies
{
public:
    static TPgCopies &instance()
    {
        static TPgCopies made;
        return made;
    }

    //! A new copy of the template, for one test; raises when the server refused to make it.
    //! Ahead, the next copy of the same template is made at once.
    QString take(const QString &from, bool ahead = true)
    {
        std::future<QString> &next = m_next[from];
        std::future<QString> ready = next.valid() ? std::move(next) : copy(from);
        if (ahead)
            next = copy(from);
        return ready.get();
    }

    //! Drops a template of the process's own once the copies made of it are dropped.
    void dropAtEnd(const QString &database) { m_dropAtEnd << database; }

    //! Drops the database after the statements sent before; a drop that fails leaves a database
    //! behind, as a failed drop always did.
    void drop(const QString &database)
    {
        const bool sent = submit([sql = QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database).toUtf8()](PGconn *server) {
            PQclear(PQexec(server, sql.constData()));
        });
        if (!sent)
            pgDropDetached(database);
    }

private:
    using TJob = std::function<void(PGconn *)>;

    TPgCopies()
    {
        m_thread = std::thread([this] { work(); });
        // Routines added later run first: the program's work beside the window (the register's
        // searches on their own connections) is ended before their databases are dropped under them.
        qAddPostRoutine([] {
            TBackgroundWork::End();
            instance().finish();
        });
    }

    ~TPgCopies() { finish(); }

    std::future<QString> copy(const QString &from)
    {
        auto made = std::make_shared<std::promise<QString>>();
        std::future<QString> answer = made->get_future();
        const bool sent = submit([made, from](PGconn *server) {
            try {
                const QString name = QStringLiteral("kvs_t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
                // A file copy costs the server a checkpoint, but far less work than copying the
                // template block by block through the write-ahead log, which eight test processes
                // at once made the busiest part of a test run.
                exec(server, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY").arg(name, from));
                // The audit schema carries the database's name.
                PGconn *copy = PQconnectdb(pgConnInfo(name).constData());
                const std::string failure = PQstatus(copy) == CONNECTION_OK ? std::string() : PQerrorMessage(copy);
                if (failure.empty())
                    exec(copy, QStringLiteral("ALTER SCHEMA %1_log RENAME TO %2_log").arg(from, name));
                PQfinish(copy);
                if (!failure.empty())
                    throw std::runtime_error("cannot reach the test database " + name.toStdString() + ": " + failure);
                made->set_value(name);
            } catch (...) {
                made->set_exception(std::current_exception());
            }
        });
        if (!sent)
            made->set_exception(std::make_exception_ptr(std::runtime_error("no test database is made once the test process ends")));
        return answer;
    }

    static void exec(PGconn *connection, const QString &sql)
    {
        PGresult *result = PQexec(connection, sql.toUtf8().constData());
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        const std::string error = ok ? std::string() : PQerrorMessage(connection);
        PQclear(result);
        if (!ok)
            throw std::runtime_error(error);
    }

    //! False once the session has ended.
    bool submit(TJob job)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return false;
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
        return true;
    }

    void work()
    {
        PGconn *server = nullptr;
        for (;;) {
            TJob job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                if (m_jobs.empty())
                    break;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            if (!server)
                server = PQconnectdb(pgConnInfo(QStringLiteral("postgres")).constData());
            else if (PQstatus(server) != CONNECTION_OK)
                PQreset(server);
            // A job on a session that did not open fails with the session's message.
            job(server);
        }
        PQfinish(server);
    }

    //! Drops the copy made ahead and waits for the drops still to be sent.
    void finish()
    {
        if (!m_thread.joinable())
            return;
        for (auto &[from, next] : m_next) {
            if (!next.valid())
                continue;
            try {
                drop(next.get());
            } catch (...) {
            }
        }
        for (const QString &database : std::as_const(m_dropAtEnd))
            drop(database);
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    std::map<QString, std::future<QString>> m_next;
    QStringList m_dropAtEnd;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<TJob> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

//! The migrated template with a seed's rows written, made once per process for each seed: on
//! PostgreSQL a copy of the template that the seed's tests copy in turn, on SQLite the files.
class TSeededTemplates
{
public:
    static TSeededTemplates &instance()
    {
        static TSeededTemplates made;
        return made;
    }

    //! PostgreSQL: the database to name as the template of a new one.
    QString pgDatabase(const TTestSeed &seed) { return seeded(seed).pgDatabase; }
    //! SQLite: copies the seeded files into the data folder of the current home.
    void copySqliteFiles(const TTestSeed &seed) { TMigratedTemplate::copyFiles(seeded(seed).files); }

private:
    struct TSeeded
    {
        std::unique_ptr<QTemporaryDir> dir;
        QString pgDatabase;
        QStringList files;
    };

    TSeeded &seeded(const TTestSeed &seed)
    {
        if (const auto found = m_seeded.find(seed.name); found != m_seeded.end())
            return found->second;
        TSeeded made;
        made.dir = std::make_unique<QTemporaryDir>();
        const QByteArray home = qgetenv("KVS_HOME");
        qputenv("KVS_HOME", made.dir->path().toLocal8Bit());
        {
            auto ini = std::make_unique<TqrInifile>(made.dir->path() + QStringLiteral("/kvs.cfg"));
            if (TTestCatalog::engineName() == QLatin1String("PostgreSQL")) {
                made.pgDatabase = TPgCopies::instance().take(TMigratedTemplate::instance().pgDatabase(), false);
                TPgCopies::instance().dropAtEnd(made.pgDatabase);
                writePgSection(*ini, made.pgDatabase);
            } else {
                ini->WriteString(QStringLiteral("db"), QStringLiteral("databasename"), QStringLiteral("kvstest"));
                TMigratedTemplate::instance().copySqliteFiles();
            }
            TvxEngine engine({}, std::move(ini));
            if (!engine.Connection()->Connected())
                throw std::runtime_error("seeded test database did not connect: " + engine.ConnectError().toStdString());
            engine.InitServices();
            seed.write(engine.Connection());
            const TDbSettings &settings = engine.Connection()->DataService()->Settings();
            if (!settings.isPostgres())
                made.files = {settings.sqliteFile(), settings.sqliteLogFile()};
        }
        // The process-wide local log opened in this folder; the test's own opens in the test's.
        ShutdownLocalLog();
        qputenv("KVS_HOME", home);
        return m_seeded.emplace(seed.name, std::move(made)).first->second;
    }

    std::map<QString, TSeeded> m_seeded;
};

} // namespace

void TTestCatalog::MakeSharedTemplate(const QString &name)
{
    pgAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    QTemporaryDir dir;
    migrateInto(dir.path(), name);
}

void TTestCatalog::DropSharedTemplate(const QString &name)
{
    pgAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}

QString TTestCatalog::engineName()
{
    return qEnvironmentVariable("KVS_TEST_DRIVER", QStringLiteral("QSQLITE")) == QLatin1String("QPSQL")
        ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
}

namespace {
//! The seed of the catalog SeededTestCatalog is making, on its thread.
thread_local const TTestSeed *t_seed = nullptr;
} // namespace

std::unique_ptr<TTestCatalog> SeededTestCatalog(TqrInifile &ini, const TTestSeed &seed)
{
    t_seed = &seed;
    try {
        auto catalog = std::make_unique<TTestCatalog>(ini, true);
        t_seed = nullptr;
        return catalog;
    } catch (...) {
        t_seed = nullptr;
        throw;
    }
}

TTestCatalog::TTestCatalog(TqrInifile &ini, bool migrated)
{
    static const TTestSeed none;
    const TTestSeed &seed = t_seed ? *t_seed : none;
    if (engineName() == QLatin1String("PostgreSQL")) {
        if (migrated) {
            // The template first: the copies' session then ends (dropping its copies) before the
            // process drops a template it made itself.
            const QString from = TMigratedTemplate::instance().pgDatabase();
            m_pgDatabase = TPgCopies::instance().take(seed.write ? TSeededTemplates::instance().pgDatabase(seed) : from);
        } else {
            m_pgDatabase = QStringLiteral("kvs_t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
            pgAdmin(QStringLiteral("CREATE DATABASE %1").arg(m_pgDatabase));
        }
        writePgSection(ini, m_pgDatabase);
    } else {
        ini.WriteString(QStringLiteral("db"), QStringLiteral("databasename"), QStringLiteral("kvstest"));
        if (migrated && seed.write)
            TSeededTemplates::instance().copySqliteFiles(seed);
        else if (migrated)
            TMigratedTemplate::instance().copySqliteFiles();
    }
}

TTestCatalog::~TTestCatalog()
{
    if (isPostgres())
        TPgCopies::instance().drop(m_pgDatabase);
}

TTestDatabase::TTestDatabase(TvxEngine::UserFactory makeUser, const Prepare &prepare)
{
    qputenv("KVS_HOME", m_dir.path().toLocal8Bit());
    auto ini = std::make_unique<TqrInifile>(m_dir.path() + QStringLiteral("/kvs.cfg"));
    // A database the test prepares as an older program left it starts empty.
    m_catalog = std::make_unique<TTestCatalog>(*ini, !prepare);
    if (prepare) {
        TClientConnection bare(ini.get());
        bare.Connect();
        prepare(&bare);
        bare.Disconnect();
    }
    m_engine = std::make_unique<TvxEngine>(std::move(makeUser), std::move(ini));
    if (!m_engine->Connection()->Connected())
        throw std::runtime_error("test database did not connect: " + m_engine->ConnectError().toStdString());
    m_engine->InitServices();
}

TTestDatabase::~TTestDatabase()
{
    m_engine.reset();
    // The process-wide local log lives in this database's folder, which goes with it.
    ShutdownLocalLog();
}

void TTestDatabase::exec(const QString &sql)
{
    TClientDataSet ds(connection());
    ds.SetCommandText(sql);
    ds.Execute();
}

QVariant TTestDatabase::scalar(const QString &sql)
{
    TClientDataSet ds(connection());
    ds.SetCommandText(sql);
    ds.Open();
    return ds.Eof() ? QVariant() : ds.Value(0, 0);
}

int TTestDatabase::auditLines(const QString &pattern)
{
    TSystemLog_database *audit = m_engine->AuditLog();
    const QString table = audit->QualifyLogTableName(TSystemLog_database::DayTableName(QDate::currentDate()));
    try {
        return scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE cOperateMean LIKE %2").arg(table, SqlQuote(QStringLiteral("%:") + pattern)))
            .toInt();
    } catch (const EDataError &) {
        return 0; // no line today yet
    }
}

void TTestDatabase::refuseInserts(const QString &table, const QString &condition)
{
    refuse(QStringLiteral("INSERT"), table, condition);
}

void TTestDatabase::refuseUpdates(const QString &table, const QString &condition)
{
    refuse(QStringLiteral("UPDATE"), table, condition);
}

void TTestDatabase::refuse(const QString &event, const QString &table, const QString &condition)
{
    const QString trigger = (event == QLatin1String("INSERT") ? QStringLiteral("t_refuse_") : QStringLiteral("t_refuse_update_")) + table;
    if (isPostgres()) {
        exec(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger AS $$ BEGIN IF %2 THEN RAISE EXCEPTION 'refused'; END IF; "
                            "RETURN NEW; END $$ LANGUAGE plpgsql")
                 .arg(trigger, condition));
        exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %3 ON %2 FOR EACH ROW EXECUTE FUNCTION %1()").arg(trigger, table, event));
    } else {
        exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %4 ON %2 WHEN %3 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                 .arg(trigger, table, condition, event));
    }
}

void TTestDatabase::runStep(const QString &step)
{
    QFile file(QStringLiteral(":/schema/") + step);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("no schema step " + step).toStdString());
    const TSqlDialect &d = connection()->Dialect();
    TTransactionGuard guard(connection());
    for (const QString &sql : TSchema::Statements(d.ExpandTypes(QString::fromUtf8(file.readAll())), d.isPostgres()))
        exec(sql);
    guard.Commit();
}

TOtherWorkstation::TOtherWorkstation(const TTestDatabase &db, const QString &statement)
{
    const TDbSettings settings = db.connection()->DataService()->Settings();
    m_thread = std::thread([this, settings, statement] { run(settings, statement); });
    m_ready.acquire();
}

TOtherWorkstation::~TOtherWorkstation()
{
    release(0);
    m_thread.join();
}

void TOtherWorkstation::release(int delay)
{
    if (m_released)
        return;
    m_released = true;
    m_delay = delay;
    m_release.release();
}

void TOtherWorkstation::run(const TDbSettings &s, const QString &statement)
{
    const QString name = QStringLiteral("kvs_test_other_") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(s.driver, name);
        if (s.isPostgres()) {
            db.setDatabaseName(s.catalog);
            db.setHostName(s.host);
            db.setPort(s.port);
            db.setUserName(s.userName);
        } else {
            db.setDatabaseName(s.sqliteFile());
        }
        if (!db.open()) {
            m_error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("BEGIN")) || !q.exec(statement))
                m_error = q.lastError().text();
        }
        m_ready.release();
        m_release.acquire();
        if (m_delay > 0)
            QThread::msleep(ulong(m_delay.load()));
        if (db.isOpen()) {
            QSqlQuery(db).exec(m_error.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
}

void TTestDatabase::narrowTextColumn(const QString &table, const QString &column, int length)
{
    if (isPostgres()) {
        exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE VARCHAR(%3) USING left(%2, %3)").arg(table, column).arg(length));
        return;
    }
    // SQLite keeps a column's type in the table's CREATE statement: the table is made again from
    // it with the narrower type, as SQLite's own recipe for changing a column does.
    const QString create = scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = '%1'").arg(table)).toString();
    const QRegularExpression declared(QStringLiteral("(\\b%1\\s+)[A-Za-z]+\\s*\\(\\s*\\d+\\s*\\)").arg(column),
                                      QRegularExpression::CaseInsensitiveOption);
    QString narrow = create;
    narrow.replace(declared, QStringLiteral("\\1VARCHAR(%1)").arg(length));
    if (narrow == create)
        throw std::runtime_error("no text column of that name");
    const QRegularExpression name(QStringLiteral("^CREATE TABLE\\s+\"?%1\"?").arg(table), QRegularExpression::CaseInsensitiveOption);
    narrow.replace(name, QStringLiteral("CREATE TABLE %1Narrow").arg(table));
    exec(narrow);
    exec(QStringLiteral("INSERT INTO %1Narrow SELECT * FROM %1").arg(table));
    exec(QStringLiteral("DROP TABLE %1").arg(table));
    exec(QStringLiteral("ALTER TABLE %1Narrow RENAME TO %1").arg(table));
}

void TTestDatabase::EndSessions()
{
    const QString name = QStringLiteral("kvs_test_end_sessions");
    {
        QSqlDatabase other = QSqlDatabase::cloneDatabase(connection()->Database(), name);
        if (!other.open())
            throw std::runtime_error(other.lastError().text().toStdString());
        QSqlQuery q(other);
        if (!q.exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                   "WHERE datname = current_database() AND pid <> pg_backend_pid()")))
            throw std::runtime_error(q.lastError().text().toStdString());
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
}
