#pragma once

// The table family: every record class states its table's columns once, and its statements,
// row reader, Clear and change test all come from that one list. Each table is described by a
// TTdbTableDef (name, ordered typed columns with their roles, identity column, the columns that
// address one row); the generic TTdbRecord, TTdbList and TTdbManager build every statement from
// it with bound values. The generated tables use the three classes as they are (a record
// Tdb_<Name>, a list Tdb_<Name>s, a manager owning one list Tdb_<Name>Manager); the business
// records derive from TTdbRecord (or, on the older generation, TTdbRecordOf<TDataObject>) and add
// their checks, joins, children and audit lines around the row operations.
//
// A table's unit lists its columns once, as an X-macro whose entries are (column, kind, setter
// suffix, rw|ro|no[, roles[, clear value]]), for example X(cID, Identity, _, ro)
// X(cName, Text, Name, rw), and expands it with KVS_TDB_NAME (the name constants),
// KVS_TDB_COLUMN (the descriptor's columns), KVS_TDB_INDEX (the record's column enum) and
// KVS_TDB_ACCESSORS (a getter named after the column and, for rw columns, Set<suffix> that
// raises Modified only on a real change).

#include "uTvxBaseObject.h"

#include <QDate>
#include <QDateTime>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <utility>

enum class TTdbKind {
    Identity, // whole number the database assigns on insert; held as the record's ID
    Integer,  // INTEGER or SMALLINT
    Float,
    Text,
    DateTime,
    Date,     // a date without time; an invalid date is stored as NULL (no date given)
    Boolean,  // stored 0/1
    Blob,     // outside the family: never written or read by it
};

struct TTdbColumn
{
    // What a column is besides its kind; the roles combine.
    //! Not a column of the table: a value a query joins in (a person's name), read from the rows
    //! that carry it, never written, and not changing Modified when set.
    static constexpr unsigned Joined = 1;
    //! Written by the insert only (who created the row).
    static constexpr unsigned InsertOnly = 2;
    //! Written by the insert only, as the current time.
    static constexpr unsigned CreatedAt = 4;
    //! Written by the insert and the update, as the current time.
    static constexpr unsigned ChangedAt = 8;
    //! A text read exactly as stored (others lose surrounding blanks and control characters).
    static constexpr unsigned Untrimmed = 16;

    QString name;
    TTdbKind kind;
    unsigned roles = 0;
    //! The value Clear gives; when not set, the kind's rule (TTdbTableDef::ClearValue).
    QVariant clearValue = {};
};

//! One table or view of the family and the statements made from it.
class TTdbTableDef
{
public:
    //! rowCondition: the columns that address one row in Load, Update and Delete (usually the
    //! identity column; a code column; several link columns; none for a view, which is read only).
    TTdbTableDef(const QString &table, const QList<TTdbColumn> &columns, const QStringList &rowCondition);

    QString Table() const { return m_table; }
    const QList<TTdbColumn> &Columns() const { return m_columns; }
    int ColumnCount() const { return int(m_columns.size()); }
    QString ColumnName(int column) const { return m_columns[column].name; }
    //! The table's and a column's name in lower case, as the database's catalogue gives them.
    const QString &LowerTable() const { return m_lowerTable; }
    const QString &LowerColumnName(int column) const { return m_lowerNames[column]; }
    TTdbKind Kind(int column) const { return m_columns[column].kind; }
    bool IsJoined(int column) const { return m_columns[column].roles & TTdbColumn::Joined; }
    //! A column of the table the statements write and read (not joined, not a blob).
    bool IsStored(int column) const { return !IsJoined(column) && Kind(column) != TTdbKind::Blob; }
    bool IsUntrimmed(int column) const { return m_columns[column].roles & TTdbColumn::Untrimmed; }
    //! The column's index (letter case ignored), -1 when the table has no such column.
    int IndexOf(const QString &column) const;

    bool HasIdentity() const { return m_identity >= 0; }
    int IdentityIndex() const { return m_identity; }
    QString IdentityColumn() const { return HasIdentity() ? m_columns[m_identity].name : QString(); }
    const QList<int> &RowCondition() const { return m_rowCondition; }
    //! A view: rows are only read (no row condition).
    bool IsReadOnly() const { return m_rowCondition.isEmpty(); }

    //! Audit columns, by their roles and, wherever they occur, by name: cCreatorID and
    //! cCreatDatetime are written by the insert only; cCreatDatetime and cOperatorDatetime are
    //! written as the current time (the latter by the update too) instead of the field's value.
    bool IsInsertOnly(int column) const { return m_insertOnly[column]; }
    bool IsStampedOnInsert(int column) const { return m_stampInsert[column]; }
    bool IsStampedOnUpdate(int column) const { return m_stampUpdate[column]; }

    //! The value a column takes in Clear: the column's own clear value when it has one;
    //! otherwise -1 for whole-number columns whose name ends in "ID" (any letter case), else 0;
    //! 0.0; empty text; false; no date; the given time for date-times.
    QVariant ClearValue(int column, const QDateTime &now) const;
    //! ClearValue made once: for every column but a date-time that clears to the time now.
    const QVariant &ClearValueMade(int column) const { return m_clearValues[column]; }
    bool ClearsToNow(int column) const { return m_clearNow[column]; }
    bool AnyClearNow() const { return m_anyClearNow; }

    //! "INSERT INTO T (a,b) VALUES (:c1,:c2)": every stored column but the identity.
    QString InsertSql() const { return m_insertSql; }
    //! "UPDATE T SET a=:c1,... WHERE " without its condition; the columns in kept are left out.
    QString UpdateSqlHead(const QList<int> &kept = {}) const;
    //! "SELECT <every stored column> FROM T WHERE " without its condition.
    QString SelectSqlHead() const { return m_selectHead; }
    //! The condition that addresses one row ("(cID = :k0)", "(a = :k0) AND (b = :k1)"), by the
    //! identity or by the row condition, and the placeholder of its n-th value.
    QString RowConditionSql(bool byIdentity) const { return byIdentity ? m_identityCondition : m_rowConditionSql; }
    const QString &KeyParam(int n) const { return m_keyParams[n]; }
    //! SelectSqlHead with the row condition (the load of one row).
    QString LoadSql() const { return m_loadSql; }

    //! How the database's table differs from this description (column names in order, kinds,
    //! identity; joined columns are not the table's); empty when they agree.
    QStringList DifferencesFrom(TClientConnection *connection) const;

    //! The placeholder of a column's value in the statements.
    const QString &ValueParam(int column) const { return m_params[column]; }

private:
    QString m_table;
    QString m_lowerTable;
    QList<TTdbColumn> m_columns;
    QStringList m_lowerNames;
    int m_identity = -1;
    QList<int> m_rowCondition;
    QList<bool> m_insertOnly;
    QList<bool> m_stampInsert;
    QList<bool> m_stampUpdate;
    QVariantList m_clearValues;
    QList<bool> m_clearNow;
    bool m_anyClearNow = false;
    QStringList m_params;
    QStringList m_keyParams;
    QString m_insertSql;
    QString m_updateHead;
    QString m_selectHead;
    QString m_identityCondition;
    QString m_rowConditionSql;
    QString m_loadSql;
};

//! The values of the row a record of the family has just read, by field name: the dataset's
//! current row, or the row a load by key read straight from the driver.
class TTdbRowValues
{
public:
    explicit TTdbRowValues(const TClientDataSet *dataSet, const QVariantList *values = nullptr)
        : m_dataSet(dataSet), m_values(values)
    {
    }
    //! The field's value as the driver gave it; raises EDataError as FieldByName does when the
    //! row has no such field.
    QVariant Value(const QString &name) const;

private:
    const TClientDataSet *m_dataSet; // its fields, and its current row when m_values is null
    const QVariantList *m_values;
};

//! A record of the family, on either generation of data objects (Generation: TvxDataObject,
//! TDataObject or a class derived from one of them): one field per column (the identity column
//! is the inherited ID). The statements, the row reader, Clear and the change test all come from
//! the table description. The row operations raise EDataError on database errors; the newer
//! generation's TTdbRecord makes them its Insert, Update, Delete and Load.
template <typename Generation>
class TTdbRecordOf : public Generation
{
public:
    explicit TTdbRecordOf(const TTdbTableDef &def);

    const TTdbTableDef &Def() const { return m_def; }

    //! Delete flag off, ID -1, Modified off, every field to its ClearValue.
    void Clear() override;

    //! Loads the first row matching a condition whose values are bound (":name" placeholders);
    //! with no such row the ID becomes -1 and every other field keeps its value.
    void LoadWhere(const QString &condition, const TSqlParamList &params = {});
    void LoadWhere(const QString &condition, TSqlParams params);
    //! Copies the dataset's current row into the fields (texts trimmed of surrounding blanks and
    //! control characters unless untrimmed; the identity column into the ID), then Modified off,
    //! then RowRead. Columns are found by name once per field map of the dataset and then read by
    //! position; a stored column the rows lack raises, a joined one keeps its value.
    void ReadRow(TClientDataSet *dataSet);

    QVariant Value(int column) const { return m_values[column]; }
    int AsInteger(int column) const { return m_values[column].toInt(); }
    double AsFloat(int column) const { return m_values[column].toDouble(); }
    QString AsText(int column) const { return m_values[column].toString(); }
    QDateTime AsDateTime(int column) const { return m_values[column].toDateTime(); }
    QDate AsDate(int column) const { return m_values[column].toDate(); }
    bool AsBoolean(int column) const { return m_values[column].toBool(); }

    //! Key, Modified and every field, to give a record back what it held before a save that
    //! was rolled back (the key an insert handed out, the stamps it set, a computed column).
    struct TState
    {
        int id;
        bool modified;
        QVariantList values;
    };
    TState SaveState() const { return {this->ID(), this->Modified(), m_values}; }
    void RestoreState(const TState &state);

protected:
    //! Assigns a value and raises Modified only when it differs (texts exactly, numbers and
    //! date-times by value); a joined column never raises it.
    void SetValue(int column, const QVariant &value);
    //! Writes a field directly, without Modified (for columns without a setter).
    void StoreValue(int column, const QVariant &value);

    //! Sets the columns computed from others, just before an insert or update writes them.
    virtual void PrepareWrite() {}
    //! Called once a row is read into the fields and Modified is off (by ReadRow, LoadRow and
    //! the loads made of them): a class reads there what its columns alone do not give.
    virtual void RowRead(const TTdbRowValues &row) { Q_UNUSED(row); }

    //! Writes every stored column but the identity; the new key comes back from the insert
    //! itself. The creation and change times are written (and kept) as the current time.
    void InsertRow();
    //! Writes the row when Modified (see WriteRow).
    void UpdateRow();
    //! Writes the row (insert-only columns excepted, the change time as now) whether Modified
    //! or not; answers the number of rows written. The columns in kept are left as stored.
    int WriteRow(const QList<int> &kept = {});
    //! Writes only the given columns of the row, values as given (the fields stay as they are);
    //! answers the number of rows written.
    int WriteColumns(const QList<std::pair<int, QVariant>> &values);
    //! Deletes the row; ID, fields and Modified stay as they are.
    void DeleteRow();
    //! LoadWhere with the row condition made from the current ID (or code or link fields).
    void LoadRow();
    //! Runs a query (joins for display names) and reads its first row; false, with the ID -1
    //! and the other fields as they were, when it has none.
    bool LoadFirst(const QString &sql, const TSqlParamList &params);
    //! At the end of the dataset only the ID becomes -1; otherwise ReadRow.
    void ReadCurrentRow(TClientDataSet *dataSet);

private:
    QVariant converted(int column, const QVariant &value) const;
    bool addressedByIdentity() const;
    void bindRowCondition(TClientDataSet *dataSet, bool byIdentity) const;
    QVariant boundValue(int column) const;
    void keepStamps(bool update, const QDateTime &now);
    void requireWritable(const char *operation) const;
    //! Refuses a text longer than its column holds, naming the column (SQLite would store it).
    void checkTextLengths(bool update) const;
    const QList<int> &positions(const TClientDataSet *dataSet);
    //! ReadRow's copy of one row into the fields, each field's value as valueAt gives it for the
    //! field's position among the dataset's fields.
    template <typename ValueAt>
    void readValues(const TClientDataSet *dataSet, ValueAt &&valueAt);

    const TTdbTableDef &m_def;
    QVariantList m_values;
    quint64 m_mapSerial = 0; // the dataset field map m_positions were looked up in
    QList<int> m_positions;
    // The declared length of each text column (-1: none), for the connection of that serial.
    mutable quint64 m_lengthsOf = 0;
    mutable QList<int> m_lengths;
    //! The row a load by key read, its room kept for the next (see TClientDataSet::ReadFirstRow).
    QVariantList m_loaded;
};

extern template class TTdbRecordOf<TvxDataObject>;
extern template class TTdbRecordOf<TDataObject>;

//! A record of the family on the newer generation: Insert, Update (only when Modified), Delete,
//! Load and LoadFromDataSet are the row operations.
class TTdbRecord : public TTdbRecordOf<TvxDataObject>
{
public:
    explicit TTdbRecord(const TTdbTableDef &def) : TTdbRecordOf<TvxDataObject>(def) {}

    void Insert() override { InsertRow(); }
    void Update() override { UpdateRow(); }
    void Delete() override { DeleteRow(); }
    void Load() override { LoadRow(); }
    void LoadFromDataSet(TClientDataSet *dataSet) override { ReadCurrentRow(dataSet); }
};

//! One save of a record with the children it owns, in one transaction: steps() writes them (the
//! checks, the row, the children). When the transaction rolls back, the record and its children
//! get back their keys and modified flags (a new record stays modified), so that the next save
//! writes all of them again, and the error is raised on. A Duplicate error (a unique index that
//! another workstation met first) is raised with duplicateText when one is given.
template <typename TRecord, typename TChild, typename Steps>
void WriteSaveUnit(TRecord &record, const std::vector<std::unique_ptr<TChild>> &children, bool insert,
                   const QString &duplicateText, Steps &&steps)
{
    const auto before = record.SaveState();
    const TChildStates childStates = SaveChildStates(children);
    try {
        TTransactionGuard guard(record.Connection());
        try {
            steps();
        } catch (const EDataError &e) {
            if (duplicateText.isEmpty() || e.category() != EDataError::Category::Duplicate)
                throw;
            throw EDataError(e.category(), duplicateText, e.driverText(), e.driverCode(), e.statement());
        }
        guard.Commit();
    } catch (...) {
        record.RestoreState(before);
        if (insert)
            record.SetModified(true);
        RestoreChildStates(children, childStates);
        throw;
    }
}

//! A list of the family: rows of the table opened into the list's dataset, with the filter (a
//! condition over the table's columns composed by the caller).
class TTdbList : public TvxContainerObject
{
public:
    explicit TTdbList(const TTdbTableDef &def) : m_def(def) {}
    const TTdbTableDef &Def() const { return m_def; }

    //! The open dataset's row count, otherwise a count query with the filter; -1 on any error.
    int GetRecordCount() override;
    //! Opens every column of the filtered rows in key order (the order they were written in, on
    //! both engines); 0, or -1 on any error (the dataset stays closed).
    int Open() override;

protected:
    //! A table with a key column is read in parts on it.
    QString PageKey() const override { return m_def.IdentityColumn(); }

private:
    const TTdbTableDef &m_def;
};

//! A manager of the family: owns one list, which it connects on its own connection.
template <typename TList>
class TTdbManager : public TvxBaseObject
{
public:
    TTdbManager() : m_list(std::make_unique<TList>()) {}

    void Connect() override
    {
        TvxBaseObject::Connect();
        m_list->SetConnection(Connection());
        m_list->Connect();
    }

    TList *List() const { return m_list.get(); }

private:
    std::unique_ptr<TList> m_list;
};

// ---------------------------------------------------------------- X-macro expansions
// An entry may carry, after its access, the column's roles and its clear value:
// X(cCreator, Text, Creator, rw, TTdbColumn::InsertOnly) or X(cPrivilege, Integer, Privilege, rw, 0, -1).
// Access "no" generates no accessors (a record whose given names differ writes them with
// KVS_TDB_FIELD).

#define KVS_TDB_NAME(col, kind, setter, access, ...) inline constexpr QLatin1String col{#col};
#define KVS_TDB_COLUMN(col, kind, setter, access, ...) \
    TTdbColumn{QStringLiteral(#col), TTdbKind::kind __VA_OPT__(, ) __VA_ARGS__},
#define KVS_TDB_INDEX(col, kind, setter, access, ...) col,
#define KVS_TDB_ACCESSORS(col, kind, setter, access, ...) KVS_TDB_ACCESS_##access(kind, col, setter)

#define KVS_TDB_ACCESS_no(kind, col, setter)
#define KVS_TDB_ACCESS_ro(kind, col, setter) KVS_TDB_GET_##kind(col)
#define KVS_TDB_ACCESS_rw(kind, col, setter) KVS_TDB_GET_##kind(col) KVS_TDB_SET(kind, col, Set##setter)

#define KVS_TDB_TYPE_Integer int
#define KVS_TDB_TYPE_Float double
#define KVS_TDB_TYPE_Text QString
#define KVS_TDB_TYPE_DateTime QDateTime
#define KVS_TDB_TYPE_Date QDate
#define KVS_TDB_TYPE_Boolean bool

#define KVS_TDB_AS_Integer AsInteger
#define KVS_TDB_AS_Float AsFloat
#define KVS_TDB_AS_Text AsText
#define KVS_TDB_AS_DateTime AsDateTime
#define KVS_TDB_AS_Date AsDate
#define KVS_TDB_AS_Boolean AsBoolean

#define KVS_TDB_GET_Identity(col)
#define KVS_TDB_GET_Blob(col)
#define KVS_TDB_GET_Integer(col) KVS_TDB_GET(Integer, col, col)
#define KVS_TDB_GET_Float(col) KVS_TDB_GET(Float, col, col)
#define KVS_TDB_GET_Text(col) KVS_TDB_GET(Text, col, col)
#define KVS_TDB_GET_DateTime(col) KVS_TDB_GET(DateTime, col, col)
#define KVS_TDB_GET_Date(col) KVS_TDB_GET(Date, col, col)
#define KVS_TDB_GET_Boolean(col) KVS_TDB_GET(Boolean, col, col)

#define KVS_TDB_GET(kind, getter, col) \
    KVS_TDB_TYPE_##kind getter() const { return KVS_TDB_AS_##kind(int(Col::col)); }
#define KVS_TDB_SET(kind, col, setter) \
    void setter(const KVS_TDB_TYPE_##kind &value) { SetValue(int(Col::col), QVariant::fromValue(value)); }
//! A getter and a setter with the names a record was given, over one column of its list.
#define KVS_TDB_FIELD(kind, getter, setter, col) KVS_TDB_GET(kind, getter, col) KVS_TDB_SET(kind, col, setter)
