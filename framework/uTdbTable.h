#pragma once

// The table family: many clinical and diet tables are served by the same three classes, a record
// (Tdb_<Name>), a list (Tdb_<Name>s) and a manager owning one list (Tdb_<Name>Manager). Their
// statements are not written per table: each table is described once by a TTdbTableDef (name,
// ordered typed columns, identity column, the columns that address one row), and the generic
// TTdbRecord, TTdbList and TTdbManager build every statement from it with bound values.
//
// A table's unit lists its columns once, as an X-macro whose entries are (column, kind, setter
// suffix, rw|ro), for example X(cID, Identity, _, ro) X(cName, Text, Name, rw), and expands it
// with KVS_TDB_NAME (the name constants), KVS_TDB_COLUMN (the descriptor's columns),
// KVS_TDB_INDEX (the record's column enum) and KVS_TDB_ACCESSORS (a getter named after the
// column and, for rw columns, Set<suffix> that raises Modified only on a real change).

#include "uTvxBaseObject.h"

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
    Integer,
    Float,
    Text,
    DateTime,
    Boolean,  // stored 0/1
    Blob,     // outside the family: never written or read by it
};

struct TTdbColumn
{
    QString name;
    TTdbKind kind;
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
    TTdbKind Kind(int column) const { return m_columns[column].kind; }
    //! The column's index (letter case ignored), -1 when the table has no such column.
    int IndexOf(const QString &column) const;

    bool HasIdentity() const { return m_identity >= 0; }
    int IdentityIndex() const { return m_identity; }
    QString IdentityColumn() const { return HasIdentity() ? m_columns[m_identity].name : QString(); }
    const QList<int> &RowCondition() const { return m_rowCondition; }
    //! A view: rows are only read (no row condition).
    bool IsReadOnly() const { return m_rowCondition.isEmpty(); }

    //! Audit columns, recognised by name wherever they occur: cCreatorID and cCreatDatetime are
    //! written by the insert only; cCreatDatetime and cOperatorDatetime are written as the current
    //! time (the latter by the update too) instead of the field's value.
    bool IsInsertOnly(int column) const { return m_insertOnly[column]; }
    bool IsStampedOnInsert(int column) const { return m_stampInsert[column]; }
    bool IsStampedOnUpdate(int column) const { return m_stampUpdate[column]; }

    //! The value a column takes in Clear: -1 for whole-number columns whose name ends in "ID"
    //! (any letter case), otherwise 0; 0.0; empty text; false; the given time for date-times.
    QVariant ClearValue(int column, const QDateTime &now) const;

    //! "INSERT INTO T (a,b) VALUES (:c1,:c2)": every column but the identity and blobs.
    QString InsertSql() const { return m_insertSql; }
    //! "UPDATE T SET a=:c1,... WHERE " without its condition.
    QString UpdateSqlHead() const { return m_updateHead; }
    //! "SELECT <every column but blobs> FROM T WHERE " without its condition.
    QString SelectSqlHead() const { return m_selectHead; }

    //! How the database's table differs from this description (column names in order, kinds,
    //! identity); empty when they agree.
    QStringList DifferencesFrom(TClientConnection *connection) const;

    //! The placeholder of a column's value in the statements.
    const QString &ValueParam(int column) const { return m_params[column]; }

private:
    QString m_table;
    QList<TTdbColumn> m_columns;
    int m_identity = -1;
    QList<int> m_rowCondition;
    QList<bool> m_insertOnly;
    QList<bool> m_stampInsert;
    QList<bool> m_stampUpdate;
    QStringList m_params;
    QString m_insertSql;
    QString m_updateHead;
    QString m_selectHead;
};

//! A record of the family: one field per column (the identity column is the inherited ID).
//! Insert, Update, Delete, Load and LoadWhere raise EDataError on database errors.
class TTdbRecord : public TvxDataObject
{
public:
    explicit TTdbRecord(const TTdbTableDef &def);

    const TTdbTableDef &Def() const { return m_def; }

    //! Delete flag off, ID -1, Modified off, every field to its ClearValue.
    void Clear() override;
    //! Writes every column but the identity; the new key comes back from the insert itself.
    //! cCreatDatetime and cOperatorDatetime are written (and kept) as the current time.
    void Insert() override;
    //! Writes the row when Modified (creator columns excepted, cOperatorDatetime as now).
    void Update() override;
    //! Deletes the row; ID, fields and Modified stay as they are.
    void Delete() override;
    //! LoadWhere with the row condition made from the current ID (or code or link fields).
    void Load() override;
    //! At the end of the dataset only the ID becomes -1; otherwise ReadRow.
    void LoadFromDataSet(TClientDataSet *dataSet) override;

    //! Loads the first row matching a condition whose values are bound (":name" placeholders);
    //! with no such row the ID becomes -1 and every other field keeps its value.
    void LoadWhere(const QString &condition, const TSqlParamList &params = {});
    void LoadWhere(const QString &condition, TSqlParams params);
    //! Copies the dataset's current row into the fields (texts trimmed of surrounding blanks and
    //! control characters; the identity column into the ID), then Modified off.
    virtual void ReadRow(TClientDataSet *dataSet);

    QVariant Value(int column) const { return m_values[column]; }
    int AsInteger(int column) const { return m_values[column].toInt(); }
    double AsFloat(int column) const { return m_values[column].toDouble(); }
    QString AsText(int column) const { return m_values[column].toString(); }
    QDateTime AsDateTime(int column) const { return m_values[column].toDateTime(); }
    bool AsBoolean(int column) const { return m_values[column].toBool(); }

protected:
    //! Assigns a value and raises Modified only when it differs (texts exactly, numbers and
    //! date-times by value).
    void SetValue(int column, const QVariant &value);
    //! Writes a field directly, without Modified (for columns without a setter).
    void StoreValue(int column, const QVariant &value);

private:
    QVariant converted(int column, const QVariant &value) const;
    bool addressedByIdentity() const;
    QString rowCondition(TSqlParamList &params, bool byIdentity) const;
    QVariant boundValue(int column) const;
    TSqlParamList writtenValues(bool update, const QDateTime &now) const;
    void keepStamps(bool update, const QDateTime &now);
    void requireWritable(const char *operation) const;
    void run(const QString &sql, const TSqlParamList &params, bool returningKey);

    const TTdbTableDef &m_def;
    QVariantList m_values;
};

//! A list of the family: rows of the table opened into the list's dataset, with the filter (a
//! condition over the table's columns composed by the caller).
class TTdbList : public TvxContainerObject
{
public:
    explicit TTdbList(const TTdbTableDef &def) : m_def(def) {}
    const TTdbTableDef &Def() const { return m_def; }

    //! The open dataset's row count, otherwise a count query with the filter; -1 on any error.
    int GetRecordCount() override;
    //! Opens every column of the filtered rows; 0, or -1 on any error (the dataset stays closed).
    int Open() override;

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

#define KVS_TDB_NAME(col, kind, setter, access) inline constexpr QLatin1String col{#col};
#define KVS_TDB_COLUMN(col, kind, setter, access) TTdbColumn{QStringLiteral(#col), TTdbKind::kind},
#define KVS_TDB_INDEX(col, kind, setter, access) col,
#define KVS_TDB_ACCESSORS(col, kind, setter, access) \
    KVS_TDB_GET_##kind(col)                          \
    KVS_TDB_SET_##access(kind, col, setter)

#define KVS_TDB_TYPE_Integer int
#define KVS_TDB_TYPE_Float double
#define KVS_TDB_TYPE_Text QString
#define KVS_TDB_TYPE_DateTime QDateTime
#define KVS_TDB_TYPE_Boolean bool

#define KVS_TDB_GET_Identity(col)
#define KVS_TDB_GET_Blob(col)
#define KVS_TDB_GET_Integer(col) int col() const { return AsInteger(int(Col::col)); }
#define KVS_TDB_GET_Float(col) double col() const { return AsFloat(int(Col::col)); }
#define KVS_TDB_GET_Text(col) QString col() const { return AsText(int(Col::col)); }
#define KVS_TDB_GET_DateTime(col) QDateTime col() const { return AsDateTime(int(Col::col)); }
#define KVS_TDB_GET_Boolean(col) bool col() const { return AsBoolean(int(Col::col)); }

#define KVS_TDB_SET_ro(kind, col, setter)
#define KVS_TDB_SET_rw(kind, col, setter) \
    void Set##setter(const KVS_TDB_TYPE_##kind &value) { SetValue(int(Col::col), QVariant::fromValue(value)); }
