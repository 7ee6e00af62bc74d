#include "uTBesideReader.h"

#include "uTBackgroundWork.h"
#include "uTReadingConnection.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace {

//! The rows read between two looks at whether the answer is still wanted.
constexpr int kRowsBetweenLooks = 256;

//! How long the end of the application waits for the threads still reading (ms): a thread whose
//! server does not answer is left then.
constexpr int kEndWaitMs = 2000;

//! The database the settings name: a thread reads only the one it opened.
QString databaseOf(const TDbSettings &settings)
{
    return QStringList{settings.driver, settings.isPostgres() ? QString() : settings.sqliteFile(), settings.host,
                       QString::number(settings.port), settings.catalog, settings.userName, settings.password}
        .join(QChar(0));
}

} // namespace

//! What an object shares with its thread, which may outlive it.
struct TBesideReader::TShared : TReadingAsks<TBesideAsk>
{
    explicit TShared(const TDbSettings &settings) : settings(settings), database(databaseOf(settings)) {}

    const TDbSettings settings;
    const QString database;
    //! Where answers go, or null once the object has gone; read and cleared on the window's
    //! thread only, under mutex.
    TBesideReader *owner = nullptr;
};

namespace {

using TBesideThreads = TReadingThreads<TBesideReader::TShared>;

TBesideThreads &besideThreads()
{
    static auto *threads = [] {
        TBackgroundWork::Add({QStringLiteral("lists read beside the window"), kEndWaitMs, nullptr,
                              [](QDeadlineTimer deadline) { return TBesideReader::EndAll(deadline); }});
        return new TBesideThreads;
    }();
    return *threads;
}

} // namespace

TBesideReader::TBesideReader(TAnswered answered, QObject *parent) : QObject(parent), m_answered(std::move(answered)) {}

TBesideReader::~TBesideReader()
{
    if (!m_shared)
        return;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->owner = nullptr;
    }
    m_shared->drop(true);
}

bool TBesideReader::start(const TDbSettings &settings)
{
    if (m_shared && m_shared->database == databaseOf(settings)) {
        std::lock_guard lock(m_shared->mutex);
        if (!m_shared->stopping)
            return true;
    }
    if (TBackgroundWork::Ending())
        return false;
    if (m_shared) {
        {
            std::lock_guard lock(m_shared->mutex);
            m_shared->owner = nullptr;
        }
        m_shared->drop(true);
    }
    m_shared = std::make_shared<TShared>(settings);
    m_shared->owner = this;
    besideThreads().Start(m_shared, &TBesideReader::run);
    return true;
}

void TBesideReader::Connect(const TDbSettings &settings)
{
    start(settings);
}

bool TBesideReader::Ask(const TDbSettings &settings, const TBesideAsk &ask)
{
    if (!start(settings))
        return false;
    std::function<void()> cancelling;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->pending = ask;
        m_shared->pendingSerial = ++m_shared->serial;
        m_shared->wanted = m_shared->pendingSerial;
        cancelling = m_shared->cancelUnwanted();
    }
    m_shared->wake.notify_one();
    if (cancelling)
        cancelling();
    return true;
}

void TBesideReader::Drop()
{
    if (m_shared)
        m_shared->drop(false);
}

bool TBesideReader::EndAll(QDeadlineTimer deadline)
{
    return besideThreads().EndAll(deadline);
}

int TBesideReader::Running()
{
    return besideThreads().Running();
}

namespace {

//! The ask's rows on the connection, its statement kept prepared; superseded is asked now and
//! then while the rows come, and the rows are left empty when it says so.
TBesideAnswer readRows(QSqlDatabase &db, QHash<QString, QSqlQuery> &prepared, const TBesideAsk &ask,
                       const std::function<bool()> &superseded, bool &gaveUp)
{
    TBesideAnswer answer;
    answer.ticket = ask.ticket;
    gaveUp = false;
    const bool kept = prepared.contains(ask.sql);
    QSqlQuery &q = prepared[ask.sql];
    if (!kept) {
        q = QSqlQuery(db);
        q.setForwardOnly(true);
        if (!q.prepare(ask.sql)) {
            answer.error = q.lastError().text();
            prepared.remove(ask.sql);
            return answer;
        }
    }
    for (const auto &[name, value] : ask.params)
        q.bindValue(name, value);
    if (!q.exec()) {
        answer.error = q.lastError().text();
        gaveUp = TStatementGiveUp::GaveUp(q.lastError().nativeErrorCode());
        prepared.remove(ask.sql);
        return answer;
    }
    const QSqlRecord record = q.record();
    const int n = record.count();
    for (int i = 0; i < n; ++i)
        answer.fields.append(record.fieldName(i));
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(q.value(i));
        answer.rows.append(std::move(row));
        if (answer.rows.size() % kRowsBetweenLooks == 0 && superseded()) {
            answer.rows.clear();
            break;
        }
    }
    if (q.lastError().isValid() && !superseded()) {
        answer.error = q.lastError().text();
        gaveUp = TStatementGiveUp::GaveUp(q.lastError().nativeErrorCode());
        answer.rows.clear();
    }
    // Finished, so that the connection holds no read transaction open between asks.
    q.finish();
    return answer;
}

} // namespace

void TBesideReader::run(std::shared_ptr<TShared> shared)
{
    // A connection belongs to the thread that opens it: this one opens, uses and closes its own.
    const QString name = ReadingConnectionName(QStringLiteral("list_rows"));
    bool opened = false;
    QSqlDatabase db;
    QHash<QString, QSqlQuery> prepared;
    int ticket = -1;
    std::optional<TStatementGiveUp> giveUp;
    const auto open = [&] {
        if (!opened) {
            db = TDataService::OpenReadingConnection(shared->settings, name);
            opened = true;
            giveUp.emplace(db, [&shared, &ticket] { return shared->wanted.load() != ticket; });
            std::lock_guard lock(shared->mutex);
            shared->cancel = giveUp->Cancel();
        }
    };
    try {
        bool stopping = false;
        {
            std::lock_guard lock(shared->mutex);
            stopping = shared->stopping;
        }
        if (!stopping)
            open();
    } catch (const EDataError &) {
        // Tried again at the next ask, which then answers why it failed.
    }
    for (;;) {
        TBesideAsk ask;
        {
            std::unique_lock lock(shared->mutex);
            shared->wake.wait(lock, [&] { return shared->stopping || shared->pending.has_value(); });
            if (shared->stopping)
                break;
            ask = *std::exchange(shared->pending, std::nullopt);
            ticket = shared->pendingSerial;
            shared->reading = ticket;
        }
        const int serial = ticket;
        const auto superseded = [&shared, serial] { return shared->wanted.load() != serial; };
        TBesideAnswer answer;
        answer.ticket = ask.ticket;
        try {
            open();
            giveUp->WaitForCancels();
            bool gaveUp = false;
            answer = readRows(db, prepared, ask, superseded, gaveUp);
            // A cancel request meant for the statement before may reach the server late, when
            // this one runs: still wanted, it is asked again.
            if (gaveUp && !superseded()) {
                giveUp->WaitForCancels();
                answer = readRows(db, prepared, ask, superseded, gaveUp);
            }
        } catch (const EDataError &e) {
            answer.error = e.driverText().isEmpty() ? e.Message() : e.driverText();
        }
        {
            std::lock_guard lock(shared->mutex);
            shared->reading = -1;
        }
        if (superseded())
            continue;
        // The answer holds the shared state and the rows: neither posts an event nor waits as it
        // goes. Its owner is looked at on the window's thread, where the owner goes.
        TBackgroundWork::Answer([shared, serial, answer = std::move(answer)]() mutable {
            TBesideReader *owner = nullptr;
            {
                std::lock_guard lock(shared->mutex);
                owner = shared->owner;
            }
            if (owner && shared->wanted.load() == serial)
                owner->m_answered(answer);
        });
    }
    prepared.clear();
    {
        std::lock_guard lock(shared->mutex);
        shared->cancel = {};
    }
    giveUp.reset();
    if (opened) {
        db.close();
        db = QSqlDatabase();
        TDataService::CloseAuxConnection(name);
    }
}
