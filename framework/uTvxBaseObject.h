#pragma once

#include <exception>

#include "uTDataService.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

using TSqlParams = std::initializer_list<std::pair<QString, QVariant>>;
using TSqlParamList = QList<std::pair<QString, QVariant>>;

//! A condition for the WHERE clause of a list: text over column names and constants with
//! ":name" placeholders, and the values bound to them. What an operator typed is always a bound
//! value, never part of the text; LIKE patterns are escaped with SqlLikeEscape. A condition never
//! carries an ORDER BY: a list takes its order separately.
class TSqlCondition
{
public:
    TSqlCondition() = default;
    //! Raises EDataError (Other) when the text holds an ORDER BY outside quoted text.
    explicit TSqlCondition(const QString &text, const TSqlParamList &params = {});
    TSqlCondition(const QString &text, TSqlParams params);

    bool IsEmpty() const { return m_text.trimmed().isEmpty(); }
    QString Text() const { return m_text; }
    const TSqlParamList &Params() const { return m_params; }
    //! Both conditions must hold ("(a) AND (b)"). A placeholder both use must carry the same
    //! value; otherwise EDataError (Other) is raised and the condition stays as it was.
    TSqlCondition &And(const TSqlCondition &other);
    bool operator==(const TSqlCondition &other) const { return m_text == other.m_text && m_params == other.m_params; }

private:
    QString m_text;
    TSqlParamList m_params;
};

//! What both generations of data objects share: the type code, the connection, and one owned
//! client dataset through which every statement of the object runs.
class TDataObjectRoot
{
public:
    TDataObjectRoot();
    virtual ~TDataObjectRoot();
    TDataObjectRoot(const TDataObjectRoot &) = delete;
    TDataObjectRoot &operator=(const TDataObjectRoot &) = delete;

    //! Binds the dataset to the connection. Overrides call it first, then set their table name
    //! and connect the objects they own.
    virtual void Connect();

    int TypeCode() const { return m_typeCode; }
    void SetTypeCode(int code) { m_typeCode = code; }
    TClientDataSet *DataSet() const { return m_dataSet.get(); }
    TClientConnection *Connection() const { return m_connection; }
    void SetConnection(TClientConnection *connection) { m_connection = connection; }

protected:
    //! Closes the dataset, sets the statement and its values, and executes it.
    int ExecSql(const QString &sql, TSqlParams params = {});
    int ExecSql(const QString &sql, const TSqlParamList &params);
    //! The same for an INSERT whose new key comes back from the insert itself.
    int InsertReturningKey(const QString &sql, TSqlParams params, const QString &keyColumn = QStringLiteral("cID"));
    //! Closes the dataset, sets the query and its values, and opens it (rows stay in DataSet()).
    void OpenSql(const QString &sql, TSqlParams params = {});

private:
    int m_typeCode = 0;
    std::unique_ptr<TClientDataSet> m_dataSet;
    TClientConnection *m_connection = nullptr;
};

//! Root of the newer data objects: adds the table the class works on.
class TvxBaseObject : public TDataObjectRoot
{
public:
    QString TableName() const { return m_tableName; }
    void SetTableName(const QString &name) { m_tableName = name; }
    //! The trimmed name, prefixed by the connection's qualifier and ".." when it has one.
    QString QualifyTableName(const QString &name) const;

private:
    QString m_tableName;
};

//! Record state both record generations share: key (-1 = not stored), delete flag, modified flag,
//! the setters that raise Modified only on a real change, and the audit call.
class TRecordState
{
public:
    virtual ~TRecordState() = default;

    int ID() const { return m_id; }
    void SetID(int id) { m_id = id; }
    bool Stored() const { return m_id > 0; }
    bool DeleteFlag() const { return m_deleteFlag; }
    void SetDeleteFlag(bool flag) { m_deleteFlag = flag; }
    bool Modified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

    //! Writes one audit line under the logged-in operator's person key (-1 when nobody is logged
    //! in); false when the line could not be written. Never raises.
    bool WriteLog(const QString &text);
    //! The computer's host name, "未知机器名" when it cannot be read.
    static QString GetComputerName();

protected:
    template <typename T>
    void Assign(T &field, const T &value)
    {
        if (!(field == value)) {
            field = value;
            m_modified = true;
        }
    }
    void Assign(double &field, double value)
    {
        if (field != value && !(std::isnan(field) && std::isnan(value))) {
            field = value;
            m_modified = true;
        }
    }
    void ResetState()
    {
        m_deleteFlag = false;
        m_id = -1;
        m_modified = false;
    }

private:
    int m_id = -1;
    bool m_deleteFlag = false;
    bool m_modified = false;
};

//! One database row of the newer generation. Operations raise EDataError on database errors.
class TvxDataObject : public TvxBaseObject, public TRecordState
{
public:
    virtual void Clear() { ResetState(); }
    virtual void EmptyHook() {}
    virtual void Delete() {}
    virtual void Insert() {}
    virtual void Load() {}
    virtual void LoadFromDataSet(TClientDataSet *dataSet) {}
    virtual void Update() {}
};

//! The filtered open and count of a list (the select ends in its own WHERE clause); what
//! TFilteredList calls. The open raises EDataError; the count answers -1 on error.
void OpenFilteredList(TClientDataSet *dataSet, const QString &select, const TSqlCondition &filter, const QString &order);
int CountFilteredList(TClientDataSet *dataSet, const QString &countSql, const TSqlCondition &filter);
//! The first part of a list read in parts on its key: the filtered select, the rows with a key
//! above the one last read, in key order, at most the rows given. Answers whether rows may be
//! left (the part came full); the key of the last row read is written to lastKey. Raises
//! EDataError (the dataset closed).
bool OpenFilteredFirstRows(TClientDataSet *dataSet, const QString &select, const TSqlCondition &filter,
                           const QString &key, int rows, QVariant &lastKey);
//! The next part of a list opened by OpenFilteredFirstRows: the same query from after lastKey,
//! appended to the rows held. Answers the rows read; lastKey moves on. Raises EDataError (the
//! rows held staying as they were). The room the rows reserved stays (TClientDataSet::Squeeze).
int ReadFilteredRows(TClientDataSet *dataSet, const QString &key, int rows, QVariant &lastKey);
//! The statement and values of the next part of a list opened by OpenFilteredFirstRows, at most
//! the rows given from after lastKey, for a connection of another thread: the values as the
//! dataset's own connection binds them. False when the dataset's statement reads no parts.
bool FilteredRowsQuery(const TClientDataSet *dataSet, const QVariant &lastKey, int rows, QString &sql,
                       QList<QPair<QString, QVariant>> &params);
//! Appends a part read elsewhere by the statement of FilteredRowsQuery; answers the rows
//! appended, lastKey moving on. Raises EDataError (the fields differ; the rows held stay).
int JoinFilteredRows(TClientDataSet *dataSet, const QString &key, const QStringList &fields, QList<QVariantList> &rows,
                     QVariant &lastKey);

//! The filter and the order of a list, and the filtered open and count that both list
//! generations share.
template <typename TRoot>
class TFilteredList : public TRoot
{
public:
    //! The extra condition that Open and GetRecordCount add to the list's own WHERE clause.
    const TSqlCondition &Filter() const { return m_filter; }
    void SetFilter(const TSqlCondition &filter) { m_filter = filter; }
    //! The ORDER BY terms of Open (column names and constants only); empty: the list's own order.
    QString Order() const { return m_order; }
    void SetOrder(const QString &order) { m_order = order; }
    //! Why the last Open answered -1 (null after a successful one), for a form to show.
    std::exception_ptr OpenError() const { return m_openError; }
    //! Raises OpenError when the last open failed; nothing after a successful one. For a caller
    //! whose own answer is "cannot be read" rather than an empty list.
    void RaiseOpenError() const
    {
        if (m_openError)
            std::rethrow_exception(m_openError);
    }
    //! Whether the list holds every row its query selects: false only while a list opened in
    //! part (OpenFirstRows) has rows left to read.
    bool AllRowsRead() const { return m_pageKey.isEmpty() || !this->DataSet()->Active(); }
    //! Reads up to that many further rows of a list opened in part and appends them, in the
    //! list's order; answers how many came. Each part is a query of its own, so that no result
    //! is left half-read on the connection between parts. The part that completes the list gives
    //! back the room its rows reserved beyond their values, unless squeezeLater: giving it back
    //! copies every column, as long again as a part, and a caller reading in passes of the event
    //! loop gives it back in steps (DataSet()->Squeeze) in passes of their own. Raises
    //! EDataError; the rows held then stay as they were.
    int ReadMoreRows(int rows, bool squeezeLater = false)
    {
        if (AllRowsRead())
            return 0;
        const int read = ReadFilteredRows(this->DataSet(), m_pageKey, rows, m_lastKey);
        if (read < rows) {
            m_pageKey.clear();
            if (!squeezeLater)
                this->DataSet()->Squeeze();
        }
        return read;
    }

    //! The statement and values that read the next part of a list opened in part, at most that
    //! many rows, on a connection of another thread (a part read beside the window), and the key
    //! the part reads from (JoinRows). False when the list holds every row.
    bool NextRowsQuery(int rows, QString &sql, QList<QPair<QString, QVariant>> &params, QVariant &after) const
    {
        if (AllRowsRead() || !FilteredRowsQuery(this->DataSet(), m_lastKey, rows, sql, params))
            return false;
        after = m_lastKey;
        return true;
    }
    //! Appends a part read by the statement of NextRowsQuery, asked from after that key for that
    //! many rows: a part that came short completes the list, its room left (as ReadMoreRows with
    //! squeezeLater). False, nothing appended, when the list has moved on since (read on, opened
    //! again or closed): the rows are not its next ones. Raises EDataError (the fields differ).
    bool JoinRows(const QString &sql, const QVariant &after, int asked, const QStringList &fields, QList<QVariantList> &rows)
    {
        if (AllRowsRead() || this->DataSet()->CommandText() != sql || m_lastKey != after)
            return false;
        const qsizetype read = rows.size();
        JoinFilteredRows(this->DataSet(), m_pageKey, fields, rows, m_lastKey);
        if (read < asked)
            m_pageKey.clear();
        return true;
    }

protected:
    //! The column of a list that its parts are read on: unique, a whole number, and the order
    //! of Open when no other order is set. Empty (the default): the list is always read whole.
    virtual QString PageKey() const { return {}; }
    //! While above zero (OpenFirstRows), OpenFiltered of a list ordered by its PageKey reads that
    //! many rows, leaving the rest to ReadMoreRows.
    int m_firstRows = 0;

    //! Opens the query with " AND (" + filter + ")" appended when a filter is set, its values
    //! bound, then " ORDER BY " + the order set, or defaultOrder when none is (a list walked by
    //! previous/next needs an order both engines keep); 0, or -1 on error (dataset closed).
    int OpenWithFilter(const QString &select, const QString &defaultOrder = QString())
    {
        m_openError = nullptr;
        try {
            OpenFiltered(select, defaultOrder);
            return 0;
        } catch (const std::exception &) {
            m_openError = std::current_exception();
            return -1;
        }
    }
    //! The same open for callers that must tell a failure from an empty list: raises EDataError
    //! (the dataset closed).
    void OpenFiltered(const QString &select, const QString &defaultOrder = QString())
    {
        const QString order = m_order.isEmpty() ? defaultOrder : m_order;
        const QString key = PageKey();
        m_pageKey.clear();
        if (m_firstRows > 0 && !key.isEmpty() && order.trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            if (OpenFilteredFirstRows(this->DataSet(), select, m_filter, key, m_firstRows, m_lastKey))
                m_pageKey = key;
            return;
        }
        OpenFilteredList(this->DataSet(), select, m_filter, order);
    }
    //! The open dataset's row count, otherwise the count query (its first field) with the
    //! filter appended as Open does; -1 on error.
    int CountWithFilter(const QString &countSql) { return CountFilteredList(this->DataSet(), countSql, m_filter); }
    //! For an open of the list's own that answers -1: why, for OpenError.
    void SetOpenError(std::exception_ptr error) { m_openError = std::move(error); }

private:
    TSqlCondition m_filter;
    QString m_order;
    std::exception_ptr m_openError;
    QString m_pageKey; // set while a list opened in part has rows left to read
    QVariant m_lastKey; // the key of the last row read
};

//! A list of rows of the newer generation; the opened dataset is what list forms show.
class TvxContainerObject : public TFilteredList<TvxBaseObject>
{
public:
    //! The row count (of the open dataset when open); -1 on any error.
    virtual int GetRecordCount() { return -1; }
    //! 0 opened, -1 on any error.
    virtual int Open() { return -1; }
    //! Opens the list with its first rows only (at most that many) when it is read on a key
    //! (PageKey), enough for a first screen at once; ReadMoreRows reads the rest in the same order.
    //! Any other list opens whole. 0, or -1 on error.
    int OpenFirstRows(int rows)
    {
        m_firstRows = rows;
        const int result = Open();
        m_firstRows = 0;
        return result;
    }

protected:
    //! The shared list protocol: count of "cID" rows with cDeleteFlag=0 (and the filter) unless
    //! the dataset is open; -1 on error.
    int CountLive(const QString &keyColumn = QStringLiteral("cID"));
};

//! A composite record whose operations answer 0 or -1 with a message instead of raising.
class TvxExecuteObject : public TvxBaseObject
{
public:
    virtual void Clear() {}
    virtual int CheckState() { return -1; }
    virtual int Delete(QString &message) { return -1; }
    virtual void ResetState() {}
    virtual int LoadByKey(const QString &key) { return -1; }
    virtual int Insert(QString &message) { return -1; }
    virtual int Load(QString &message) { return -1; }
    virtual int Update(QString &message) { return -1; }
    virtual void Notify(int what, void *data) {}

protected:
    //! Runs the steps in one trap: 0 on success, -1 with the error's text in message.
    template <typename F>
    int Trap(QString &message, F &&steps)
    {
        try {
            steps();
            return 0;
        } catch (const EDataError &e) {
            message = e.Message();
        } catch (const std::exception &e) {
            message = QString::fromUtf8(e.what());
        }
        return -1;
    }
};

//! Root of the older data objects: each class names its table in its own statements.
class TBaseObject : public TDataObjectRoot
{
};

//! One row of the older generation: Delete, Insert, Load and Update answer true or false.
class TDataObject : public TBaseObject, public TRecordState
{
public:
    virtual void Clear() {}
    virtual bool Delete() { return false; }
    virtual bool Insert() { return false; }
    virtual bool Load() { return false; }
    virtual bool Update() { return false; }
};

//! A list of the older generation.
class TContainerObject : public TFilteredList<TBaseObject>
{
public:
    virtual int GetRecordCount() { return -1; }
    virtual int Open() { return 0; }
};

//! A new object of the class on a connection, connected: for objects that share the connection
//! of the object that makes them (child records, lists and helpers a class owns).
template <typename T, typename... Args>
std::unique_ptr<T> NewConnectedObject(TClientConnection *connection, Args &&...args)
{
    auto obj = std::make_unique<T>(std::forward<Args>(args)...);
    obj->SetConnection(connection);
    obj->Connect();
    return obj;
}

// A record that owns child records writes them in the transaction of its own save. When that
// transaction rolls back, the children must be written again at the next save: the keys the
// rolled back inserts handed out are forgotten and whatever was pending stays pending.

using TChildStates = std::vector<std::pair<int, bool>>;

//! Writes the children a record owns, after the record itself (their link to it already set): a
//! flagged child is deleted when stored, a new modified one inserted, another modified one
//! updated. Every child stays in the list.
template <typename T>
void SaveChildren(const std::vector<std::unique_ptr<T>> &children)
{
    for (const auto &c : children) {
        if (c->DeleteFlag()) {
            if (c->Stored())
                c->Delete();
        } else if (c->Modified() && c->ID() <= 0) {
            c->Insert();
        } else if (c->Modified()) {
            c->Update();
        }
    }
}

//! Key and modified flag of each child, before a save.
template <typename T>
TChildStates SaveChildStates(const std::vector<std::unique_ptr<T>> &children)
{
    TChildStates states;
    states.reserve(children.size());
    for (const auto &c : children)
        states.emplace_back(c->ID(), c->Modified());
    return states;
}

//! Gives each child back the key it had before the failed save and keeps it pending.
template <typename T>
void RestoreChildStates(const std::vector<std::unique_ptr<T>> &children, const TChildStates &states)
{
    for (size_t i = 0; i < states.size() && i < children.size(); ++i) {
        children[i]->SetID(states[i].first);
        children[i]->SetModified(states[i].second || children[i]->Modified());
    }
}

//! Forgets the children a committed save has deleted, so the owner holds what is stored.
template <typename T>
void DropDeletedChildren(std::vector<std::unique_ptr<T>> &children)
{
    std::erase_if(children, [](const auto &c) { return c->DeleteFlag(); });
}
