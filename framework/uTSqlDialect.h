#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

//! The few differences between the embedded engine (SQLite) and the server engine (PostgreSQL)
//! that the code relies on. Every other statement is written in the subset both share; the list
//! of differences is kept in framework/ENGINES.md.
class TSqlDialect
{
public:
    enum class Engine { SQLite, PostgreSQL };

    explicit TSqlDialect(Engine engine = Engine::SQLite) : m_engine(engine) {}
    Engine engine() const { return m_engine; }
    bool isPostgres() const { return m_engine == Engine::PostgreSQL; }

    //! Column type of an identity key the database assigns (never reused after a delete).
    QString KeyColumnType() const;
    QString DateTimeType() const;
    QString DateType() const;
    QString BlobType() const;
    QString FloatType() const;
    //! Yes/no columns hold 0 or 1 on both engines.
    QString BoolType() const;
    //! The case-insensitive LIKE operator (the old collation compared without regard to case).
    QString LikeOperator() const;
    //! "column LIKE :param ESCAPE '\'" with the engine's case-insensitive operator.
    QString LikeClause(const QString &column, const QString &placeholder) const;
    //! Case-insensitive equality of a column with a bound value.
    QString CiEquals(const QString &column, const QString &placeholder) const;
    //! The column compared in code-point order, as a range on a prefix needs and as the index
    //! of that order walks it: PostgreSQL's "C" collation; SQLite's own comparison of text.
    QString CodePointOrder(const QString &column) const;
    //! "one of the columns holds a digit" (unqualified columns of one table), written as the
    //! partial index of such rows states it, so that the planner takes that index.
    QString HoldsDigit(const QString &column, const QString &other) const;
    //! ORDER BY term for a column that the planner must not walk an index of to give that order:
    //! SQLite plans a prepared statement before its values are bound, and with a LIMIT prefers
    //! walking the key's index in order over another index that finds the few rows at once; a
    //! term that is an expression (its documented way) sets the key's index aside. PostgreSQL
    //! weighs the bound values itself and takes the column.
    QString OrderWithoutItsIndex(const QString &column) const;
    //! ORDER BY term that sorts Chinese text in pinyin order on both engines.
    QString PinyinOrder(const QString &column) const;
    //! SQL expression for the current local date and time.
    QString Now() const;
    //! The qualified name of an audit table: "<logdb>.<table>" (an attached file in SQLite,
    //! a schema in PostgreSQL).
    QString LogTable(const QString &logDatabase, const QString &table) const;
    //! "column is one of a bound list of texts" (a QStringList parameter): the statement's text
    //! stays the same however many texts are bound, so it is prepared once. On PostgreSQL the
    //! form its planner looks up in the column's index whatever the list's length.
    QString InTextList(const QString &column, const QString &placeholder) const;
    //! The statement that keeps other connections from writing to the tables until the open
    //! transaction ends, so that what it reads of them stays true up to its commit: a SHARE lock
    //! on PostgreSQL; empty on SQLite, whose write transaction holds the whole file already.
    QString HoldAgainstWrites(const QStringList &tables) const;
    //! Replaces the type placeholders of a migration script ({KEY}, {DATETIME}, {DATE}, {BLOB},
    //! {FLOAT}, {BOOL}) with this engine's types.
    QString ExpandTypes(QString sql) const;

    //! A value converted for binding: booleans as 0/1, date-times and dates as ISO values, a list
    //! of texts as the one text that InTextList reads (a JSON array on SQLite, an array literal
    //! on PostgreSQL).
    QVariant ToDb(const QVariant &value) const;

private:
    Engine m_engine;
};

//! The one quoting function for SQL text that must be composed from values (condition panels,
//! stored report filters): the value between single quotes, embedded quotes doubled.
QString SqlQuote(const QString &value);
//! Escapes "\", "%" and "_" of a value for a LIKE pattern with ESCAPE '\'.
QString SqlLikeEscape(const QString &value);
//! A pattern that finds the value anywhere: "%" + escaped value + "%".
QString SqlLikeContains(const QString &value);
//! True when the text is a plain SQL identifier (letters, digits, "_"; not starting with a digit).
bool IsSqlIdentifier(const QString &name);
