#pragma once

#include "uTBackgroundWork.h"

#include <QDeadlineTimer>
#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class QSqlDatabase;

//! A new name for a connection that TDataService::OpenReadingConnection opens for a thread that
//! reads beside the window, for the purpose (a word of letters and underscores, which the server
//! also shows as the connection's application).
QString ReadingConnectionName(const QString &purpose);
//! Whether the connection of that name was named by ReadingConnectionName: it belongs to the
//! thread that opened it, and no other thread may ask for it by its name.
bool IsReadingConnection(const QString &connectionName);

//! Gives up the statements of an open reading connection as soon as nobody wants their answer.
//! Made in the connection's thread after it opened, and kept no longer than the connection.
//! - SQLite runs the statement in the calling thread: unwanted is asked every few thousand steps
//!   of the statement's program, and a statement it says so of fails as interrupted.
//! - PostgreSQL runs it on the server: Cancel() may be called from any thread; it sends the
//!   server a cancel request from a thread of its own, and never waits for it (a server that does
//!   not answer acts on it, if ever, only when it runs again).
class TStatementGiveUp
{
public:
    TStatementGiveUp(QSqlDatabase &db, std::function<bool()> unwanted);
    ~TStatementGiveUp();
    TStatementGiveUp(const TStatementGiveUp &) = delete;
    TStatementGiveUp &operator=(const TStatementGiveUp &) = delete;

    //! A callable that asks the server to cancel what the connection runs at the time; empty for
    //! SQLite. It stays usable after the connection has closed (a late request cancels nothing).
    std::function<void()> Cancel() const { return m_cancel; }
    //! Waits until the cancel requests sent have reached the server, in the connection's thread
    //! before its next statement: a request still on its way would cancel that one instead.
    void WaitForCancels();
    //! Whether a failed statement's error is a give-up (interrupted or cancelled).
    static bool GaveUp(const QString &nativeErrorCode);

private:
    struct TSending
    {
        std::mutex mutex;
        std::condition_variable done;
        int count = 0;
    };
    std::function<bool()> m_unwanted;
    void *m_sqlite = nullptr;
    std::shared_ptr<TSending> m_sending;
    std::function<void()> m_cancel;
};

//! What the window's thread and a thread that reads beside it on a reading connection share about
//! the asks: the last one not started yet, the serials that tell a wanted answer from an
//! unwanted one, and what gives up a statement nobody wants any more.
template <class TAsk>
struct TReadingAsks
{
    std::mutex mutex;
    std::condition_variable wake;
    std::optional<TAsk> pending; // guarded by mutex
    //! The thread's own number for the pending ask.
    int pendingSerial = -1; // guarded by mutex
    int serial = 0;         // guarded by mutex
    bool stopping = false;  // guarded by mutex
    //! The serial of the last ask, or -1 once dropped: a statement being read for another stops.
    std::atomic<int> wanted{-1};
    //! The serial of the statement the thread waits on, or -1; guarded by mutex.
    int reading = -1;
    //! Asks the server to cancel the connection's statement (PostgreSQL); guarded by mutex.
    std::function<void()> cancel;
    //! The serial of the statement a cancel was asked for last; guarded by mutex.
    int cancelled = -1;

    //! What cancels the statement being read unless it is still wanted; called under mutex, and
    //! called by the caller after it has let go of mutex. A statement is cancelled once: were
    //! the asks of a burst after its first to cancel it again each, the next statement would wait
    //! for every request to reach the server.
    std::function<void()> cancelUnwanted()
    {
        if (reading < 0 || reading == wanted.load() || reading == cancelled)
            return {};
        cancelled = reading;
        return cancel;
    }

    //! No answer is wanted any more; with stop, the thread ends.
    void drop(bool stop)
    {
        std::function<void()> cancelling;
        {
            std::lock_guard lock(mutex);
            stopping = stopping || stop;
            pending.reset();
            wanted = -1;
            cancelling = cancelUnwanted();
        }
        wake.notify_all();
        if (cancelling)
            cancelling();
    }
};

//! The threads of one kind that read beside the window, for the program's end. Made once and never
//! destroyed: a thread left waiting on its database at the end may still end while the process's
//! statics go.
template <class TShared>
struct TReadingThreads
{
    std::mutex mutex;
    std::condition_variable ended;
    std::list<std::weak_ptr<TShared>> running; // guarded by mutex

    //! Runs run(shared) in a thread of its own, counted as running until run returns.
    void Start(std::shared_ptr<TShared> shared, void (*run)(std::shared_ptr<TShared>))
    {
        typename std::list<std::weak_ptr<TShared>>::iterator entry;
        {
            std::lock_guard lock(mutex);
            entry = running.insert(running.end(), shared);
        }
        // Ended before the statics it uses go, the connection list of the SQL module among them,
        // even while it still opens its connection.
        TBackgroundWork::EndBeforeCleanupsAdded();
        std::thread([this, shared = std::move(shared), entry, run]() mutable {
            run(std::move(shared));
            // Last: the thread touches nothing of the process's after this.
            std::lock_guard lock(mutex);
            running.erase(entry);
            ended.notify_all();
        }).detach();
    }

    //! Tells every thread to stop and waits until they have ended, at most until the deadline.
    //! True when none is left running.
    bool EndAll(QDeadlineTimer deadline)
    {
        std::unique_lock lock(mutex);
        for (const std::weak_ptr<TShared> &entry : running) {
            if (const std::shared_ptr<TShared> shared = entry.lock())
                shared->drop(true);
        }
        const auto none = [&] { return running.empty(); };
        if (deadline.isForever())
            ended.wait(lock, none);
        else
            ended.wait_for(lock, std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())), none);
        return none();
    }

    int Running()
    {
        std::lock_guard lock(mutex);
        return int(running.size());
    }
};
