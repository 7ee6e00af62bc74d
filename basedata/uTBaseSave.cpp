/*
 * Groups database writes into units that succeed or fail as a whole, and ties extra writes to a
 * record's save. TSaveUnit opens the connection's transaction when none is open, otherwise a named
 * savepoint, and undoes its work on destruction unless Commit ran first. TSavedWith objects sit in
 * a process-wide list while they live; Write runs those registered for a record and gathers their
 * undo callbacks. RunUnit opens a unit, runs the caller's writes, then the record's registered
 * writes, then commits; on any exception it runs the gathered undo, then restore, and raises
 * again. The RunBaseSave overloads wrap RunUnit and turn a std::exception into message text.
 */
#include "uTBaseSave.h"

#include "uTMessages.h"

#include <vector>

TSaveUnit::TSaveUnit(TClientConnection *connection) : m_connection(connection)
{
    // Depth 0 means no transaction is open, so this unit owns the real one and m_savepoint stays
    // empty, which is what Outermost tests.
    if (m_connection->TransactionDepth() == 0) {
        m_connection->BeginTrans();
        return;
    }
    // Units nest on one thread; each level names its own savepoint.
    static int serial = 0;
    // The counter is never reset, so nested units get distinct names such as kvs_unit_1,
    // kvs_unit_2.
    m_savepoint = QStringLiteral("kvs_unit_%1").arg(++serial);
    run(QStringLiteral("SAVEPOINT ") + m_savepoint);
}

TSaveUnit::~TSaveUnit()
{
    // Commit sets m_done even when the commit answered false, so the destructor then does nothing.
    if (m_done)
        return;
    try {
        if (Outermost()) {
            m_connection->RollbackTrans();
        } else {
            // Rolling back to the savepoint undoes only this unit's writes; releasing it then
            // drops the name while the outer transaction stays open.
            run(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint);
            run(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
        }
    } catch (...) {
        // The transaction around the unit then fails as a whole at its own end.
    }
}

bool TSaveUnit::Commit()
{
    // Set before committing, so a commit that fails or throws is not followed by a second rollback
    // in the destructor.
    m_done = true;
    if (Outermost())
        return m_connection->CommitTrans();
    run(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
    return true;
}

void TSaveUnit::run(const QString &sql)
{
    // A temporary dataset on the same connection, so the statement runs inside the open
    // transaction.
    TClientDataSet ds(m_connection);
    ds.SetCommandText(sql);
    ds.Execute();
}

namespace {
std::vector<TSavedWith *> &savedWith()
{
    static std::vector<TSavedWith *> registered;
    return registered;
}
} // namespace

TSavedWith::TSavedWith(const TDataObjectRoot *record, std::function<TUndo()> writes)
    : m_record(record), m_writes(std::move(writes))
{
    // The list holds this address until the destructor, which is why copying is deleted.
    savedWith().push_back(this);
}

TSavedWith::~TSavedWith()
{
    std::erase(savedWith(), this);
}

TSavedWith::TUndo TSavedWith::Write(const TDataObjectRoot *record)
{
    std::vector<TUndo> undos;
    auto undoAll = [](const std::vector<TUndo> &list) {
        // Undoes run newest first, the reverse of the order the writes ran.
        for (auto it = list.crbegin(); it != list.crend(); ++it)
            (*it)();
    };
    if (record) {
        try {
            // Loops over a copy, so a write that creates or destroys a TSavedWith does not disturb
            // the iteration.
            for (TSavedWith *with : std::vector(savedWith()))
                if (with->m_record == record)
                    if (TUndo undo = with->m_writes())
                        undos.push_back(std::move(undo));
        } catch (...) {
            // The caller never receives these undos, so the writes that already ran are taken back
            // here before raising again.
            undoAll(undos);
            throw;
        }
    }
    // An empty function for a null record or when no write gave an undo, so callers can test it
    // with if.
    if (undos.empty())
        return {};
    return [undos, undoAll] { undoAll(undos); };
}

void RunUnit(TClientConnection *connection, const std::function<void()> &writes, const std::function<void()> &restore,
             const TDataObjectRoot *record)
{
    TSavedWith::TUndo undo;
    try {
        // The unit lives inside the try: when an exception leaves, its destructor rolls back
        // before the catch runs undo and restore.
        TSaveUnit unit(connection);
        writes();
        undo = TSavedWith::Write(record);
        // A false commit is raised so that it takes the same undo-and-restore path as a failed
        // write.
        if (!unit.Commit())
            throw EDataError(EDataError::Category::Other, QStringLiteral("事务已回滚。"));
    } catch (...) {
        if (undo)
            undo();
        restore();
        throw;
    }
}

bool RunBaseSave(TClientConnection *connection, const std::function<void()> &writes, const std::function<void()> &restore,
                 QString &message, const TDescribeFailure &describe)
{
    try {
        // No record is named, so no TSavedWith writes join this unit.
        RunUnit(connection, writes, restore);
        return true;
    } catch (const std::exception &e) {
        message = describe ? describe(e) : DescribeError(QString(), e).text;
    }
    return false;
}

bool RunBaseSave(TClientConnection *connection, TRecordState &record, const std::function<void()> &writes,
                 QString &message, const TDescribeFailure &describe, const TDataObjectRoot *saved)
{
    // Taken before the writes so that restore can put back the key and change mark, e.g. an insert
    // that set ID 42 and was rolled back gets its previous key again.
    const int keyBefore = record.ID();
    const bool modifiedBefore = record.Modified();
    try {
        RunUnit(
            connection, writes,
            [&] {
                record.SetID(keyBefore);
                record.SetModified(modifiedBefore);
            },
            saved);
        return true;
    } catch (const std::exception &e) {
        message = describe ? describe(e) : DescribeError(QString(), e).text;
    }
    return false;
}
