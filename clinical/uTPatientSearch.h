#pragma once

#include "uTDataService.h"
#include "uTSqlDialect.h"
#include "uTvxStringGridModel.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QDeadlineTimer>
#include <QVariant>
#include <functional>
#include <memory>


//! A quick search of the patient register asked of the patients its list has not read yet.
struct TPatientSearchAsk
{
    //! Given back with the answer: the asker drops the answers to what it asked before.
    int ticket = 0;
    //! The key as typed.
    QString key;
    bool showFrozen = false;
    //! The highest key the list has read: only the patients above it are looked up.
    int after = 0;
    //! How the register's grid shows a row of the list's fields: given, the search applies the
    //! register's rule to the rows it reads and makes the texts of those shown, so that the
    //! window only places them (see TPatientSearchAnswer::keys).
    TvxRowTexts rowTexts;
};

//! The patients above the asked key that may match, with the fields of the register's list, in
//! key order: every patient the search shows among them, and a few more that the register's
//! own filter sets aside (its rule decides, on the same values as for the rows it holds).
struct TPatientSearchAnswer
{
    int ticket = 0;
    QStringList fields;
    QList<QVariantList> rows;
    //! For an ask that gave the grid's row texts, in place of the rows: the patients the search
    //! shows among them (the register's rule on the values read), in key order, and each one's
    //! grid row.
    QList<int> keys;
    QList<QVector<QString>> texts;
    //! The driver's text when the look-up failed; the rows are then empty.
    QString error;
    //! The look-up failed because it was given up (interrupted, or cancelled on the server).
    bool gaveUp = false;
};

//! Looks the patients up that the register's list has not read yet, on a connection of its own in
//! a thread of its own, so that a key typed while the rest of the register is still being read
//! is answered from the whole register without the window waiting on the database. The
//! connection is opened by the first search, from the settings of the program's connection, and
//! closed in that thread when it ends. An ask supersedes the one before it: one not started is
//! never run, and one being read stops at its next rows.
//!
//! The thread's state is its own, not the object's: the object goes at once, whatever the
//! database does, and its thread ends when the statement it waits on does (the server answers,
//! or the connection's bounds give up on it), closes its connection and answers nobody. On
//! PostgreSQL the thread of the last object that went is kept instead, with its connection and
//! the server process behind it, for the next object on the same server. The program's end
//! waits for such threads at most a given time (EndAll).
class TPatientSearch : public QObject
{
public:
    using TAnswered = std::function<void(const TPatientSearchAnswer &answer)>;

    //! The most patients a number's start finds of those not read: the range of a short start
    //! holds most of the register, which the pages bring in anyway in the same key order.
    static constexpr int kCodeRows = 2000;

    //! answered is called in the thread of this object (the window's) for every ask that was
    //! read to its end while the object lives.
    TPatientSearch(const TDbSettings &settings, TAnswered answered, QObject *parent = nullptr);
    //! Tells the thread to stop, or keeps it for the next search (see the class), and returns
    //! without waiting for it.
    ~TPatientSearch() override;

    //! Opens the connection ahead of the first search, in the search's thread: a register that
    //! is not read whole yet may be searched at any key.
    void Connect();
    //! Opens a search's connection ahead of the register on that server (PostgreSQL), kept for
    //! the first search object made for it; nothing when a search runs on that server already.
    static void OpenAhead(const TDbSettings &settings);
    //! Ends the search opened ahead or kept on that server that no register uses (for an operator
    //! who may not open the register).
    static void EndAhead(const TDbSettings &settings);
    void Ask(const TPatientSearchAsk &ask);
    //! No answer is wanted any more (the register closed or was read anew).
    void Drop();

    //! Tells every search thread of the process to stop and waits until they have ended, at
    //! most until the deadline; those still waiting on their database then are left to end on
    //! their own. For the end of the program, after its windows have gone; the application
    //! object's end calls it too, waiting 2 s at most. True when none is left running.
    static bool EndAll(QDeadlineTimer deadline);
    //! The search threads of the process that have not ended yet.
    static int Running();

    //! Sets a connection up for the look-ups as the search's own connection is.
    static void Configure(QSqlDatabase &db, const TSqlDialect &dialect);

    //! The statements prepared on a connection, by their text: a statement is prepared once
    //! for every key of the same kind.
    using TPrepared = QHash<QString, QSqlQuery>;
    //! The look-up itself, on an opened connection of the calling thread (its statement kept in
    //! prepared when given); superseded is asked now and then while the rows come, and the
    //! answer is left empty when it says so.
    static TPatientSearchAnswer Find(QSqlDatabase &db, const TSqlDialect &dialect, const TPatientSearchAsk &ask,
                                     const std::function<bool()> &superseded = {}, TPrepared *prepared = nullptr);

    //! What an object shares with its thread, which may outlive it.
    struct TShared;

private:
    static void run(std::shared_ptr<TShared> shared);
    void startThread();

    const TAnswered m_answered;
    //! Shared with the thread, which outlives the object when its database is slow to answer.
    const std::shared_ptr<TShared> m_shared;
    bool m_started = false;
};
