#pragma once

#include "uTvxBaseObject.h"

#include <functional>

//! One unit of writes that succeeds or fails as a whole. At the outermost level it is the
//! connection's transaction. Inside a transaction it is a savepoint: a failed unit is undone
//! alone and the transaction around it stays usable, so that a save nested in another save can
//! fail without spoiling the outer one. The unit is undone unless committed.
class TSaveUnit
{
public:
    explicit TSaveUnit(TClientConnection *connection);
    ~TSaveUnit();
    TSaveUnit(const TSaveUnit &) = delete;
    TSaveUnit &operator=(const TSaveUnit &) = delete;

    //! False when the outermost commit rolled back instead (an inner level failed).
    bool Commit();
    //! True when the unit is the outermost transaction (its commit is the real one).
    bool Outermost() const { return m_savepoint.isEmpty(); }

private:
    void run(const QString &sql);

    TClientConnection *m_connection;
    QString m_savepoint;
    bool m_done = false;
};

//! What a window stores with a record that an editor it opened saves: the node a tree files a
//! new record under, the node of a record whose name changed. While the object lives, every save
//! of the record runs the writes inside the record's own unit, after the record's rows, so that
//! the record and what goes with it are stored together or not at all; nothing is written, and
//! no transaction is open, while the editor waits on the operator. The writes answer what takes
//! their effect on the window back (or nothing); it runs when the unit is undone.
class TSavedWith
{
public:
    using TUndo = std::function<void()>;
    TSavedWith(const TDataObjectRoot *record, std::function<TUndo()> writes);
    ~TSavedWith();
    TSavedWith(const TSavedWith &) = delete;
    TSavedWith &operator=(const TSavedWith &) = delete;

    //! Runs the writes registered for the record; the undo of each, in reverse order.
    static TUndo Write(const TDataObjectRoot *record);

private:
    const TDataObjectRoot *m_record;
    std::function<TUndo()> m_writes;
};

//! Runs the writes as one unit (see TSaveUnit). When they raise, or the unit's commit rolled
//! back instead, restore runs (to give the objects back their keys and change marks) and the
//! error is raised again ("事务已回滚。" for a rollback). The unit of a record's own save names
//! the record: what windows store with it (TSavedWith) is written in the same unit.
void RunUnit(TClientConnection *connection, const std::function<void()> &writes, const std::function<void()> &restore,
             const TDataObjectRoot *record = nullptr);

//! The base-data editors' save protocol: the writes of a record and its child records run as one
//! unit (see TSaveUnit). On success the unit is committed; on any failure it is undone, the
//! record gets back the key it had before (an insert that was undone leaves no key behind) and
//! the error text is returned in message: the text describe gives (a form names a refused value
//! by its field there), by default DescribeError's.
using TDescribeFailure = std::function<QString(const std::exception &error)>;
bool RunBaseSave(TClientConnection *connection, TRecordState &record, const std::function<void()> &writes,
                 QString &message, const TDescribeFailure &describe = {}, const TDataObjectRoot *saved = nullptr);
//! The same for a record that gives back its own state (keys of its child records too): restore
//! runs after a failure.
bool RunBaseSave(TClientConnection *connection, const std::function<void()> &writes, const std::function<void()> &restore,
                 QString &message, const TDescribeFailure &describe = {});
