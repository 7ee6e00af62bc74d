#pragma once

#include "uTMessages.h"
#include "uTvxEngine.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

//! A fresh, migrated database for one test: SQLite in a temporary folder, or a new PostgreSQL
//! database on the test command's throw-away server when KVS_TEST_DRIVER is QPSQL. It builds
//! an engine on it (connected, services initialised) and drops the database afterwards.
class TTestDatabase
{
public:
    explicit TTestDatabase(TvxEngine::UserFactory makeUser = {});
    ~TTestDatabase();

    TvxEngine *engine() const { return m_engine.get(); }
    TClientConnection *connection() const { return m_engine->Connection(); }
    bool isPostgres() const { return m_postgres; }
    //! The folder that stands for the executable's folder (configuration, logs).
    QString home() const { return m_dir.path(); }
    //! Runs a statement directly (fixtures); raises EDataError.
    void exec(const QString &sql);
    //! The first column of the first row of a query.
    QVariant scalar(const QString &sql);
    //! Which engine the test runs on, for the test's output.
    static QString engineName();

private:
    QTemporaryDir m_dir;
    QString m_pgDatabase;
    bool m_postgres = false;
    std::unique_ptr<TvxEngine> m_engine;
};

//! Records every message and answers questions from a queue (Yes when empty).
class TRecordingMessages : public TMessageSink
{
public:
    struct Entry
    {
        Kind kind;
        QString caption;
        QString text;
        QString details;
    };
    void Show(Kind kind, const QString &caption, const QString &text) override;
    void ShowDetailed(Kind kind, const QString &caption, const QString &text, const QString &details) override;
    int Ask(const QString &caption, const QString &text, bool withCancel) override;

    QList<Entry> entries;
    QList<int> answers;
};

//! Installs a recording sink for the life of the object and gives access to it.
class TMessageRecorder
{
public:
    TMessageRecorder();
    ~TMessageRecorder();
    TRecordingMessages &sink() { return *m_sink; }
    QStringList texts() const;

private:
    TRecordingMessages *m_sink;
    std::unique_ptr<TMessageSink> m_previous;
};
