#pragma once

#include "uTDataService.h"

#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

//! A statement whose rows are wanted, read beside the window.
struct TBesideAsk
{
    //! Given back with the answer: the asker drops the answers to what it asked before.
    int ticket = 0;
    QString sql;
    //! Each placeholder (":name") with its value as the connection binds it (TSqlDialect::ToDb).
    QList<QPair<QString, QVariant>> params;
};

//! The rows of an ask, in the statement's order, the values as the driver gave them.
struct TBesideAnswer
{
    int ticket = 0;
    QStringList fields;
    QList<QVariantList> rows;
    //! The driver's text when the statement failed; the rows are then empty.
    QString error;
};

//! Reads the rows of a statement on a connection of its own in a thread of its own, so that the
//! window's thread shows what it holds while the database answers, and then only joins the rows.
//! The connection is opened ahead (Connect) or by the first ask, from the settings given, and
//! closed in that thread when it ends. An ask supersedes the one before it: one not started is
//! never run, and one being read is given up (interrupted on SQLite, cancelled on the server).
//!
//! The thread's state is its own, not the object's: the object goes at once, whatever the
//! database does, and its thread ends when the statement it waits on does, closes its connection
//! and answers nobody. The program's end tells every such thread to stop and waits for them at
//! most a given time (with the rest of the work beside the window).
class TBesideReader : public QObject
{
public:
    using TAnswered = std::function<void(TBesideAnswer &answer)>;

    //! answered is called in the window's thread for every ask read to its end while the object
    //! lives and the ask is the last one.
    explicit TBesideReader(TAnswered answered, QObject *parent = nullptr);
    //! Tells the thread to stop and returns without waiting for it.
    ~TBesideReader() override;

    //! Opens the connection to the database of the settings ahead of the first ask. A thread
    //! reading another database is told to stop and a new one started.
    void Connect(const TDbSettings &settings);
    //! Reads the ask's rows on the database of the settings; false when no thread may start (the
    //! program is ending).
    bool Ask(const TDbSettings &settings, const TBesideAsk &ask);
    //! No answer is wanted any more.
    void Drop();

    //! Tells every such thread of the process to stop and waits until they have ended, at most
    //! until the deadline. True when none is left running.
    static bool EndAll(QDeadlineTimer deadline);
    //! The threads of the process that have not ended yet.
    static int Running();

    struct TShared;

private:
    static void run(std::shared_ptr<TShared> shared);
    bool start(const TDbSettings &settings);

    const TAnswered m_answered;
    std::shared_ptr<TShared> m_shared;
};
