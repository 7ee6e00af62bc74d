/*
 * Turns the rows of a catalogue tree into node records, orders them for a tree view, and writes
 * changes to the BaseInfoTree rows of one cTypeID. ReadTreeRows copies a dataset's rows by field
 * index and puts its cursor back. PlaceTreeRows groups the rows by parent key and walks them depth
 * first with an explicit stack, so a deep tree needs no recursion. TBaseInfoTreeRows limits every
 * statement to its type id and writes an audit line only for a change the database took.
 */
#include "uTTreeRows.h"

#include <QHash>
#include <QSet>

QList<TNodeData> ReadTreeRows(TClientDataSet *dataSet, const TTreeFields &fields)
{
    QList<TNodeData> rows;
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty())
        return rows;
    // FieldByName is called only for its error on a missing name; the indexes are then looked up
    // once and reused for every record.
    for (const QString &f : {fields.id, fields.parent, fields.name, fields.info, fields.kind})
        dataSet->FieldByName(f); // a missing field raises the dataset's own error
    const int id = dataSet->FieldIndex(fields.id);
    const int parent = dataSet->FieldIndex(fields.parent);
    const int name = dataSet->FieldIndex(fields.name);
    const int info = dataSet->FieldIndex(fields.info);
    const int kind = dataSet->FieldIndex(fields.kind);
    // SetRecNo moves the cursor for each record, so its position is kept here and restored once
    // the copy is made.
    const int cursor = dataSet->RecNo();
    rows.reserve(dataSet->RecordCount());
    for (int r = 0; r < dataSet->RecordCount(); ++r) {
        dataSet->SetRecNo(r);
        TNodeData d;
        d.ID = dataSet->Field(id).AsInteger();
        d.ParentID = dataSet->Field(parent).AsInteger();
        d.Caption = dataSet->Field(name).AsString();
        d.InfoID = dataSet->Field(info).AsInteger();
        d.CombinedTypeID = dataSet->Field(kind).AsInteger();
        rows.append(d);
    }
    dataSet->SetRecNo(cursor);
    return rows;
}

QList<TTreePlacement> PlaceTreeRows(const QList<TNodeData> &rows)
{
    // Rows are appended in index order, so each parent's list keeps the rows' order; e.g. rows
    // with parents 0, 1, 0 give {0: [0, 2], 1: [1]}.
    QHash<int, QList<int>> children; // parent key -> rows, in row order
    children.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        children[rows[i].ParentID].append(i);

    QList<TTreePlacement> placed;
    placed.reserve(rows.size());
    QSet<int> visited; // keys already placed: a row listing itself or a cycle is placed once
    struct Frame
    {
        int placement; // -1 for the root
        QList<int> rows;
        int next;
    };
    QList<Frame> stack;
    // The root frame holds the rows whose parent key is 0. Marking key 0 as visited means a row
    // whose own ID is 0 is never placed, so it cannot list itself under the root.
    stack.append({-1, children.value(0), 0});
    visited.insert(0);
    while (!stack.isEmpty()) {
        // top is a reference into the stack; it is not used after the append below, which may move
        // the stack's frames.
        Frame &top = stack.last();
        if (top.next >= top.rows.size()) {
            stack.removeLast();
            continue;
        }
        // next is advanced before any descent, so when the child's frame is popped this frame goes
        // on with the next sibling.
        const int row = top.rows[top.next++];
        const int key = rows[row].ID;
        if (visited.contains(key))
            continue;
        visited.insert(key);
        placed.append({row, top.placement});
        // Trace: A(ID 1, parent 0), B(ID 2, parent 1), C(ID 3, parent 0) give {0, -1}, {1, 0}, {2,
        // -1}; B's parent 0 is A's position in placed.
        const int me = int(placed.size()) - 1;
        const auto it = children.constFind(key);
        if (it != children.constEnd())
            stack.append({me, it.value(), 0});
    }
    return placed;
}

// ---------------------------------------------------------------- TBaseInfoTreeRows

TBaseInfoTreeRows::TBaseInfoTreeRows(TClientConnection *connection, int typeID) : m_typeID(typeID)
{
    // The object connects as soon as it is built, so OpenRows and the writes can run at once.
    SetConnection(connection);
    Connect();
}

void TBaseInfoTreeRows::OpenRows()
{
    OpenSql(QStringLiteral("SELECT cID, cParentID, cInfoName, cInfoID, cCombinedTypeID FROM BaseInfoTree "
                           "WHERE cTypeID = :type ORDER BY cID"),
            {{QStringLiteral("type"), m_typeID}});
}

int TBaseInfoTreeRows::InsertRow(int parentID, const QString &name, int infoID, int combinedTypeID)
{
    const int id = InsertReturningKey(
        QStringLiteral("INSERT INTO BaseInfoTree (cParentID, cCombinedTypeID, cInfoID, cInfoName, cTypeID) "
                       "VALUES (:parent, :kind, :info, :name, :type)"),
        {{QStringLiteral("parent"), parentID},
         {QStringLiteral("kind"), combinedTypeID},
         {QStringLiteral("info"), infoID},
         {QStringLiteral("name"), name},
         {QStringLiteral("type"), m_typeID}});
    WriteLog(QStringLiteral("信息树目录新增 ID(%1)").arg(id));
    return id;
}

bool TBaseInfoTreeRows::DeleteWithChildren(int id)
{
    // Every SELECT and DELETE below runs inside this transaction; returning before Commit leaves
    // nothing committed.
    TTransactionGuard guard(Connection());
    // Breadth first from the node; deleting the list backwards removes every row before its parent.
    QList<int> ids{id};
    QSet<int> seen{id};
    // One dataset serves every level: the parameters are set again and it is reopened for each
    // node taken from the list.
    TClientDataSet children(Connection());
    children.SetCommandText(QStringLiteral("SELECT cID FROM BaseInfoTree WHERE cParentID = :parent AND cTypeID = :type"));
    // ids grows while it is walked, so an index loop is used; seen stops a cycle or a repeated
    // child from being queued twice.
    for (int i = 0; i < ids.size(); ++i) {
        children.SetParam(QStringLiteral("parent"), ids[i]);
        children.SetParam(QStringLiteral("type"), m_typeID);
        children.Open();
        for (children.First(); !children.Eof(); children.Next()) {
            const int child = children.Field(0).AsInteger();
            if (!seen.contains(child)) {
                seen.insert(child);
                ids.append(child);
            }
        }
    }
    children.Close();
    int deleted = 0;
    QStringList audit;
    for (qsizetype i = ids.size() - 1; i >= 0; --i) {
        const int n = ExecSql(QStringLiteral("DELETE FROM BaseInfoTree WHERE cID = :id AND cTypeID = :type"),
                              {{QStringLiteral("id"), ids[i]}, {QStringLiteral("type"), m_typeID}});
        // Index 0 is the node asked for, deleted last; its rows below may already be gone when it
        // is missing, but the transaction drops them too.
        if (i == 0 && n == 0)
            return false; // the node itself was not there: nothing is committed
        deleted += n;
        // Audit lines are collected and written only after Commit, so a deletion that is rolled
        // back logs nothing.
        audit << QStringLiteral("信息树型目录删除 ID(%1)").arg(ids[i]);
    }
    if (!guard.Commit())
        return false;
    for (const QString &line : audit)
        WriteLog(line);
    return deleted > 0;
}

bool TBaseInfoTreeRows::RenameRow(int id, const QString &name)
{
    const int n = ExecSql(QStringLiteral("UPDATE BaseInfoTree SET cInfoName = :name WHERE cID = :id AND cTypeID = :type"),
                          {{QStringLiteral("name"), name}, {QStringLiteral("id"), id}, {QStringLiteral("type"), m_typeID}});
    // A rename that matched no row, with another type id or no such key, logs nothing and answers
    // false.
    if (n > 0)
        WriteLog(QStringLiteral("信息树型目录修改 ID(%1)").arg(id));
    return n > 0;
}

bool TBaseInfoTreeRows::SetRowParent(int id, int parentID)
{
    const int n = ExecSql(QStringLiteral("UPDATE BaseInfoTree SET cParentID = :parent WHERE cID = :id AND cTypeID = :type"),
                          {{QStringLiteral("parent"), parentID}, {QStringLiteral("id"), id}, {QStringLiteral("type"), m_typeID}});
    if (n > 0)
        WriteLog(QStringLiteral("信息树型目录修改 ID(%1)").arg(id));
    return n > 0;
}
