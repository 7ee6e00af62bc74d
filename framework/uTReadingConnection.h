#pragma once

#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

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
