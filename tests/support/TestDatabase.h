#pragma once

#include "uTvxEngine.h"

#include <QSemaphore>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <atomic>
#include <memory>
#include <thread>

//! A fresh, empty database for one test and the configuration that names it: an embedded
//! database in the home folder (KVS_HOME), or a new PostgreSQL database on the test command's
//! throw-away server when KVS_TEST_DRIVER is QPSQL, dropped again at the end. Tests that use it
//! are declared as database tests in tests/CMakeLists.txt, which runs them on both engines.
class TTestCatalog
{
public:
    //! Writes the [db] section of the configuration file. With migrated, the database starts
    //! as a copy of one this process migrated once (on PostgreSQL a database made from it as its
    //! template), in place of an empty one that the engine then migrates step by step.
    explicit TTestCatalog(TqrInifile &iniFile, bool migrated = false);
    ~TTestCatalog();
    TTestCatalog(const TTestCatalog &) = delete;
    TTestCatalog &operator=(const TTestCatalog &) = delete;

    bool isPostgres() const { return !m_pgDatabase.isEmpty(); }
    //! PostgreSQL: makes (again) the migrated database that the tests of one test run copy, under
    //! the name their KVS_TEST_PG_TEMPLATE gives; a test without it migrates a database of its own.
    static void MakeSharedTemplate(const QString &name);
    static void DropSharedTemplate(const QString &name);
    //! Which engine the test runs on, for the test's output.
    static QString engineName();

private:
    QString m_pgDatabase;
};

//! A fresh, migrated database for one test (a TTestCatalog in a temporary home folder) with an
//! engine on it (connected, services initialised).
class TTestDatabase
{
public:
    //! Runs on a bare connection to the still empty database, before the engine opens (and
    //! upgrades) it: a test's database as an older program left it.
    using Prepare = std::function<void(TClientConnection *)>;

    explicit TTestDatabase(TvxEngine::UserFactory makeUser = {}, const Prepare &prepare = {});
    ~TTestDatabase();

    TvxEngine *engine() const { return m_engine.get(); }
    TClientConnection *connection() const { return m_engine->Connection(); }
    bool isPostgres() const { return m_catalog->isPostgres(); }
    //! The folder that stands for the executable's folder (configuration, logs).
    QString home() const { return m_dir.path(); }
    //! Runs a statement directly (fixtures); raises EDataError.
    void exec(const QString &sql);
    //! The first column of the first row of a query.
    QVariant scalar(const QString &sql);
    //! The audit lines of today whose text (after the computer's name) matches a LIKE pattern.
    int auditLines(const QString &pattern);
    //! Makes the database refuse every insert into the table whose row meets the condition (over
    //! NEW's columns, "NEW.cName = 'bad'"): a statement failing halfway through a save.
    void refuseInserts(const QString &table, const QString &condition);
    //! The same for every update of a row that meets the condition (over NEW's columns).
    void refuseUpdates(const QString &table, const QString &condition);
    //! Declares a text column narrower than the program's schema has it (a database an older
    //! program made): a value the form lets through is then too long for the column. PostgreSQL
    //! cuts longer stored values to the length; SQLite keeps them, and makes the table again:
    //! its rows stay, its indexes and triggers do not.
    void narrowTextColumn(const QString &table, const QString &column, int length);
    //! Runs one migration step of the program (its resource name, "0703_unique_codes.sql") in a
    //! transaction, as the upgrade of an older database does.
    void runStep(const QString &step);
    //! PostgreSQL: the server ends every session of the test's database, as a restart of the
    //! server or an administrator does.
    void EndSessions();
    static QString engineName() { return TTestCatalog::engineName(); }

private:
    void refuse(const QString &event, const QString &table, const QString &condition);
    QTemporaryDir m_dir;
    std::unique_ptr<TTestCatalog> m_catalog;
    std::unique_ptr<TvxEngine> m_engine;
};

//! Another workstation on the test's database: its own connection, in a thread, runs a statement
//! in a transaction and holds what it wrote (locks, rows the others cannot see yet) until it is
//! released; then it commits.
class TOtherWorkstation
{
public:
    //! Returns once the statement ran (or failed: see error()).
    TOtherWorkstation(const TTestDatabase &db, const QString &statement);
    //! Releases and waits for the commit.
    ~TOtherWorkstation();
    TOtherWorkstation(const TOtherWorkstation &) = delete;
    TOtherWorkstation &operator=(const TOtherWorkstation &) = delete;

    //! Commits now.
    void Release() { release(0); }
    //! Commits after a pause, so that the caller is already waiting for what it holds.
    void ReleaseAfter(int milliseconds) { release(milliseconds); }
    //! The driver's text when the statement or the connection failed.
    QString error() const { return m_error; }

private:
    void release(int delay);
    void run(const TDbSettings &settings, const QString &statement);

    QSemaphore m_ready;
    QSemaphore m_release;
    std::atomic<int> m_delay{0};
    bool m_released = false;
    QString m_error;
    std::thread m_thread;
};
