#pragma once

#include "uTErrors.h"
#include "uTSqlDialect.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcData)

class TqrInifile;
class TClientConnection;

//! The error of a database statement: a category the caller can act on, the text shown to the
//! user, the driver's text and code (for the log) and the statement with its placeholders. The
//! driver's text and the statement are kept with the values they echo cut out, so that neither
//! can carry a typed or stored value (a password digest) into a message box or a log.
class EDataError : public EAppError
{
public:
    //! Connection: the connection is lost; Busy: another workstation holds the database; InUse:
    //! the row is still referenced; Duplicate: a unique code or name is taken.
    enum class Category { Connection, Busy, InUse, Duplicate, Other };

    EDataError(Category category, const QString &userText, const QString &driverText = QString(),
               const QString &driverCode = QString(), const QString &statement = QString());
    //! A failure the driver reported: categorised by its code (the engines' codes differ), with
    //! the category's text.
    static EDataError FromDriver(const QSqlError &error, bool postgres, const QString &statement = QString());
    //! A value the data layer refuses before it reaches the database; details name the parameter.
    static EDataError Refused(const QString &userText, const QString &details, const QString &statement);
    //! A text longer than its column holds, refused before it reaches the database; the text
    //! names the column until a form names it as the operator sees it (FieldText).
    static EDataError TooLong(const QString &table, const QString &column, int length, int most);
    //! The text of a category for the operator.
    static QString CategoryText(Category category);

    Category category() const { return m_category; }
    QString driverText() const { return m_driverText; }
    QString driverCode() const { return m_driverCode; }
    QString statement() const { return m_statement; }
    //! The column a refusal is about (TooLong); empty for other errors.
    QString field() const { return m_field; }
    //! This error with the field named by its caption ("姓名") in place of its column.
    EDataError WithFieldCaption(const QString &caption) const;
    //! The data layer's own texts name the action in front ("保存病员信息失败：…"); a text
    //! written for the case (a code check's message) stands as it is.
    QString TextFor(const QString &action) const override;
    QString Details() const override;

private:
    Category m_category;
    QString m_driverText;
    QString m_driverCode;
    QString m_statement;
    QString m_field;
    int m_length = 0;
    int m_most = 0;
    bool m_general = false;
};

//! The driver's text without the values it echoes: PostgreSQL's DETAIL, CONTEXT, HINT and LINE
//! lines (which repeat the failing row or the bound values) are dropped, and quoted values,
//! "=(...)" key values and byte dumps in what remains are cut out. Object names stay.
QString ScrubDriverText(const QString &text);
//! The statement with its quoted literals cut out; its placeholders and names stay.
QString ScrubStatement(const QString &sql);

class TClientDataSet;
struct pg_conn;   // libpq's connection and result
struct pg_result;

//! One field of the current row of an opened client dataset, or of the row given.
class TField
{
public:
    TField(const TClientDataSet *dataSet, int index, int row = -1) : m_dataSet(dataSet), m_index(index), m_row(row) {}

    QString FieldName() const;
    QVariant Value() const;
    bool IsNull() const;
    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    //! 0/1 (and the old -1) as stored; text "true"/"false" too.
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
    QDate AsDate() const;
    QByteArray AsBytes() const;

    //! The same readings of a value held elsewhere (a reader that takes the current row's values
    //! by reference, TClientDataSet::CurrentValue).
    static QString StringOf(const QVariant &v);
    static qint64 LargeIntOf(const QVariant &v);
    static double FloatOf(const QVariant &v);
    static bool BooleanOf(const QVariant &v);
    static QDateTime DateTimeOf(const QVariant &v);

private:
    const TClientDataSet *m_dataSet;
    int m_index;
    int m_row;
};

//! The rows of an opened dataset, kept a column at a time: each value as a kind and a number held
//! in place or the place of its text in the column's texts, with no allocation a row. A column
//! whose rows all have one kind keeps it once; a column whose values all fit in four bytes keeps
//! them in four (a number the driver read from a short decimal, a key, a short text's place);
//! short texts lie one after another in one buffer. The values of a column's first rows are kept
//! as they came, so that a store of a few rows (a record loaded by key) neither takes them apart
//! nor makes them again. A value reads back as the same variant it was given (its type, and null
//! or not).
class TRowStore
{
public:
    //! Drops every row and gives their memory back; the store then has the columns given.
    void Reset(int columns);
    //! Makes room for that many rows in all, each column's texts and values aside in proportion to
    //! the rows held: a list read in parts up to a size it knows then appends its parts without
    //! copying all it holds each time a column's room doubles.
    void Reserve(int rows);
    int Count() const { return m_count; }
    int Columns() const { return int(m_columns.size()); }
    //! Appends the value to the column; EndRow ends the row once every column has had its value.
    void Append(int column, const QVariant &value);
    //! The same, taking the value over: one of the first rows keeps it without a copy.
    void Append(int column, QVariant &&value);
    void EndRow() { ++m_count; }
    //! Gives back what the columns reserved beyond their values, a column at a time until the
    //! deadline (at least one); answers whether every column has given it back.
    bool Squeeze(const QDeadlineTimer &deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    QVariant Value(int record, int column) const;
    //! The value as Value answers it: the variant the store keeps, where it keeps one (the values
    //! of the first rows), else one made in scratch.
    const QVariant &ValueRef(int record, int column, QVariant &scratch) const
    {
        if (record >= 0 && record < kKeptRows && record < m_count && column >= 0 && column < int(m_columns.size())) {
            const TColumn &c = m_columns[size_t(column)];
            const quint8 tag = c.tag(size_t(record));
            if (tag != 0 && !(tag & kNullTag))
                return c.others[size_t(c.isWide ? c.wide[size_t(record)] : c.narrow[size_t(record)])];
        }
        return valueMade(record, column, scratch);
    }
    void Write(int record, int column, const QVariant &value);
    void Remove(int record);

private:
    struct TColumn
    {
        //! Each row's kind: 0 an invalid value; else 1 + the type's place, 0x80 when null. Empty
        //! while every row has the same kind, which sameTag then holds.
        std::vector<quint8> tags;
        quint8 sameTag = 0;
        //! Each row's value in four bytes while every one fits (see narrowed), else in eight.
        std::vector<quint32> narrow;
        std::vector<quint64> wide;
        bool isWide = false;
        QList<QMetaType> types;
        QList<quint8> kinds; // for each type: 0 text, 1 a number held in place, 2 a variant kept aside
        //! Short texts, each as its length and its UTF-16 units; longer ones in texts.
        std::vector<char16_t> chars;
        std::vector<QString> texts;
        std::vector<QVariant> others;

        size_t size() const { return isWide ? wide.size() : narrow.size(); }
        //! Drops the values; the room and the types stay.
        void Clear();
        quint8 tag(size_t record) const { return tags.empty() ? sameTag : tags[record]; }
        quint64 data(size_t record) const;
    };
    static void encode(TColumn &column, size_t record, const QVariant &value, quint8 &tag, quint64 &data);
    const QVariant &valueMade(int record, int column, QVariant &scratch) const;
    //! A value of one of the first rows (not null) is kept aside as it came.
    static bool keptAside(size_t record, quint8 tag) { return record < size_t(kKeptRows) && tag != 0 && !(tag & kNullTag); }
    static constexpr quint8 kNullTag = 0x80;
    static void setTag(TColumn &column, size_t record, quint8 tag);
    static void setData(TColumn &column, size_t record, quint8 tag, quint64 data);
    //! The value's four-byte form; false when it has none.
    static bool narrowed(const TColumn &column, quint8 tag, quint64 data, quint32 &code);
    static quint64 widened(const TColumn &column, quint8 tag, quint32 code);

    //! A store of up to this many rows keeps its room when it is reset (see Reset).
    static constexpr int kKeptRows = 8;
    std::vector<TColumn> m_columns;
    int m_count = 0;
    int m_reserved = 0;
};

//! A statement or query on the shared connection: command text with ":name" placeholders, bound
//! parameters, Execute for statements, Open for queries whose rows it keeps in memory for
//! navigation (First/Next/Eof) and reading by field name (letter case ignored) or by position.
//! The prepared statement and its field map are kept while the command text stays the same, so a
//! query run again with other values (a load by key) neither prepares nor maps its fields again.
class TClientDataSet
{
public:
    explicit TClientDataSet(TClientConnection *connection = nullptr);
    ~TClientDataSet();
    TClientDataSet(const TClientDataSet &) = delete;
    TClientDataSet &operator=(const TClientDataSet &) = delete;

    void SetConnection(TClientConnection *connection);
    TClientConnection *Connection() const { return m_connection; }

    void SetCommandText(const QString &sql);
    QString CommandText() const { return m_commandText; }
    //! Binds a value to ":name" (the colon may be left out). A QStringList binds as one list of
    //! texts, which the statement reads through TSqlDialect::InTextList: one statement for any
    //! number of keys, prepared once.
    void SetParam(const QString &name, const QVariant &value);
    //! Binds a value to a placeholder (":name", with its colon) not bound since the command text
    //! was set: a statement made from a column list, whose names are all different, binds each
    //! without looking for it among those bound.
    void AddParam(const QString &name, QVariant value)
    {
        Q_ASSERT(name.startsWith(QLatin1Char(':')));
        m_params.emplaceBack(name, std::move(value));
    }
    void ClearParams();
    //! The values bound now, each with its placeholder (":name").
    const QList<QPair<QString, QVariant>> &Params() const { return m_params; }

    //! Runs the statement; answers the number of rows it touched. Raises EDataError.
    int Execute();
    //! Runs an INSERT with " RETURNING <keyColumn>" appended; answers the new key.
    qint64 ExecuteInsert(const QString &keyColumn);
    //! Runs the statement once for each row, the row's values bound by position to the command's
    //! placeholders (each placeholder appearing once); the parameters set by name are not used.
    //! Prepared once, with no look-up by name per row; on SQLite the rows go to the engine's
    //! statement API directly. Calls progress with the rows done after each row. Raises
    //! EDataError at the first row that fails, the rows before it written: run it inside a
    //! transaction.
    int ExecuteRows(const QList<QVariantList> &rows, const std::function<void(int done)> &progress = {});
    //! Writes the rows into the table's columns, the values in the columns' order: the same as
    //! ExecuteRows with "INSERT INTO table (columns) VALUES (...)" (which it runs on SQLite), but
    //! on a PostgreSQL server through COPY, which takes a large set of rows many times faster
    //! than an insert a row. The command text is replaced. Raises EDataError; run it inside a
    //! transaction.
    int InsertRows(const QString &table, const QStringList &columns, const QList<QVariantList> &rows,
                   const std::function<void(int done)> &progress = {});
    //! Starts a COPY into the table's columns that takes its rows while they are still being
    //! made (see TCopyIn); nullptr when the connection is not to a PostgreSQL server. The command
    //! text is replaced by the equivalent INSERT. Raises EDataError; run it inside a transaction.
    std::unique_ptr<class TCopyIn> BeginCopy(const QString &table, const QStringList &columns);
    //! Runs the query and keeps its rows; the cursor is on the first row. Raises EDataError.
    void Open();
    //! Holds rows read elsewhere (a query of another connection, in another thread) as Open holds
    //! the rows of its query: the fields named, the rows in the order given, the cursor on the
    //! first. The command text and parameters stay for the next Open.
    void OpenRows(const QStringList &fieldNames, const QList<QVariantList> &rows);
    //! Open keeping only the first row, the rest not fetched (a record read from the first row
    //! matching, a load by key).
    void OpenFirst();
    //! Runs the query for its first row and gives its values, one for each field, in values
    //! (which keeps its room from one call to the next), the rest not fetched; the dataset keeps
    //! no rows and is left closed, its fields mapped as Open maps them (FieldIndex,
    //! FieldMapSerial). A record loaded by key reads its one row so, straight as the driver gave
    //! it. False, values as they were, when the query has no row. Raises EDataError.
    bool ReadFirstRow(QVariantList &values);
    //! What ReadBytes hands each piece of a value to: the piece and the size of the whole value.
    //! Answers false to stop the reading there.
    using TBytesSink = std::function<bool(QByteArrayView piece, qint64 size)>;
    //! Reads the binary column of the table's row whose key column holds the key, a piece at a
    //! time handed to the sink as it comes, so that a large value (an attachment of 50 MiB) is
    //! never held whole, nor as the hex text Qt's PostgreSQL driver makes of it. Answers the bytes
    //! handed over (0 for NULL or an empty value, the sink not called), or nothing when there is
    //! no such row. The command text is replaced; the dataset keeps no rows. Raises EDataError,
    //! also when the value changes size while it is read.
    std::optional<qint64> ReadBytes(const QString &table, const QString &column, const QString &keyColumn, const QVariant &key,
                                    const TBytesSink &sink);
    //! Runs the query again with the values bound now and appends its rows to those held, for a
    //! list read in parts (a page at a time, each page a query of its own). The rows must have the
    //! fields of those held; the cursor stays where it was; an index orders the rows again. Answers
    //! the rows appended. Raises EDataError, the rows held staying as they were.
    int OpenMore();
    //! Appends rows read elsewhere (a query of another connection, in another thread) as OpenMore
    //! appends those of its query: the fields named must be those held, in the same order. The
    //! values are taken over. Answers the rows appended. Raises EDataError when the dataset is
    //! not open or the fields differ, the rows held staying as they were.
    int AppendRows(const QStringList &fieldNames, QList<QVariantList> &rows);
    //! Gives back what the rows reserved beyond their values, once a list read in parts is whole:
    //! a column at a time until the deadline (each takes a copy of its values); answers whether
    //! all was given back.
    bool Squeeze(const QDeadlineTimer &deadline = QDeadlineTimer(QDeadlineTimer::Forever)) { return m_store.Squeeze(deadline); }
    void Close();
    bool Active() const { return m_active; }

    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const;
    bool Bof() const;
    bool IsEmpty() const { return m_store.Count() == 0; }
    int RecordCount() const { return m_store.Count(); }
    //! Zero-based row of the cursor.
    int RecNo() const { return m_row; }
    void SetRecNo(int row);

    int FieldCount() const { return int(m_fieldNames.size()); }
    //! Tells field maps apart: changes whenever Open maps the fields of another statement (never
    //! the same number for two maps, in any dataset), so a reader can keep the positions it looked
    //! up by name for as long as this stays the same.
    quint64 FieldMapSerial() const { return m_fieldMapSerial; }
    QStringList FieldNames() const { return m_fieldNames; }
    int FieldIndex(const QString &name) const;
    bool HasField(const QString &name) const { return FieldIndex(name) >= 0; }
    //! The field of the current row; a missing field raises.
    TField FieldByName(const QString &name) const;
    TField Field(int index) const { return TField(this, index); }
    QVariant Value(int row, int column) const;
    //! The value of a field of the current row as Field(column).Value() answers it, by reference
    //! where the rows keep it as a variant (a record loaded by key reads it without a copy), else
    //! made in scratch; an invalid value outside the rows and fields.
    const QVariant &CurrentValue(int column, QVariant &scratch) const;
    //! The values of one row, empty outside the rows.
    QVariantList Row(int row) const;
    //! Keeps an opened list up to date without reading it again: writes the values of a row read
    //! by a query of the same fields (in the same order) over the row at the position, or appends
    //! them as a new last row when the position is RecordCount(). The cursor keeps its position.
    //! An index ordering the rows orders them again; a row appended comes last in the natural order.
    void SetRow(int row, const QVariantList &values);
    //! Makes room for that many rows in all (see TRowStore::Reserve); an open with Open drops it.
    void Reserve(int rows);
    //! Drops one row; later rows move up and the cursor stays on its record.
    void RemoveRow(int row);
    //! Finds the first row whose field equals the value (text compared without regard to case);
    //! moves the cursor there.
    bool Locate(const QString &field, const QVariant &value);

    //! Orders the rows in memory by the fields (names separated by ";"): empty values first, then
    //! numbers by value, date-times by time and text in pinyin order, as the database orders them.
    //! Descending reverses every field. The order also holds for later Opens; an empty list gives
    //! back the query's own order. The cursor stays on its record. A field the rows do not have
    //! raises, leaving the order as it was.
    void SetIndexFieldNames(const QString &fields, bool descending = false);
    //! Makes what ordering by the fields (as SetIndexFieldNames takes them) needs of each row, until
    //! the deadline passes; answers whether every row held is done. SetIndexFieldNames on those
    //! fields then only orders the rows: a long list is sorted over several passes of the event
    //! loop. Rows changed or read anew are made again; rows added to them are made when needed.
    bool PrepareIndex(const QString &fields, const QDeadlineTimer &deadline);
    QString IndexFieldNames() const { return m_indexFields; }
    bool IndexDescending() const { return m_indexDescending; }

private:
    friend class TField;
    friend class TCopyIn;
    QSqlQuery &prepared();
    //! Runs the command; rows: the caller reads rows from it (a query, read forward once). A
    //! statement that writes is run for all its rows at once: PostgreSQL's row-by-row mode costs
    //! a round of the client's work more for each statement.
    bool run(QSqlQuery *&q, bool rows = true);
    void open(bool firstOnly);
    //! Runs the query for open and ReadFirstRow, the dataset closed, and maps its fields unless
    //! the prepared statement's map is current.
    QSqlQuery &runForRows();
    //! PostgreSQL with a large binary value among the values: the statement's rows affected,
    //! the values sent through libpq; -1 when the statement is left to Qt's driver.
    int executeWithBinary();
    //! Runs the command through libpq on the connection, the values as parameters (binary
    //! values as they stand), the result in binary when asked; raises EDataError.
    std::shared_ptr<pg_result> execOnLibpq(pg_conn *pg, bool binaryResult);
    void bindAll(QSqlQuery &q);
    //! Refuses text the database cannot store (a NUL character, a lone surrogate).
    void checkText(const QString &text, const QString &where) const;
    void checkTexts() const;
    [[noreturn]] void raise(const QSqlQuery &q);
    [[noreturn]] void raiseError(const QSqlError &driverError);
    void applyIndex();
    //! The keys of the fields, made for the rows held from the first not yet made until the
    //! deadline; nullptr for a field the rows do not have.
    struct TIndexKeys;
    TIndexKeys *indexKeys(const QString &fields, const QDeadlineTimer &deadline);

    TClientConnection *m_connection = nullptr;
    QString m_commandText;
    QList<QPair<QString, QVariant>> m_params;
    std::unique_ptr<QSqlQuery> m_query;
    QString m_preparedText;
    QString m_returningBase, m_returningKey, m_returningText; // ExecuteInsert's last statement
    bool m_active = false;
    QStringList m_fieldNames;
    QHash<QString, int> m_fieldIndex;
    bool m_fieldMapCurrent = false; // the field map belongs to the prepared statement
    quint64 m_fieldMapSerial = 0;
    TRowStore m_store;
    int m_row = 0;
    QString m_indexFields;
    bool m_indexDescending = false;
    //! While an index orders the rows: for each row in that order, its record in the store (which
    //! keeps the query's order); empty otherwise.
    QList<int> m_order;
    //! The keys of the last fields ordered or prepared, by record; dropped when rows change.
    std::shared_ptr<TIndexKeys> m_indexKeys;
    int recordAt(int row) const { return m_order.isEmpty() ? row : m_order.at(row); }
};

//! The database settings of one connection, from the [db] section of the configuration file.
struct TDbSettings
{
    QString driver;   // "QSQLITE" (default) or "QPSQL"
    QString catalog;  // database name; for SQLite the file <catalog>.db in the data folder
    QString userName;
    QString password;
    QString host;
    int port = 0;

    bool isPostgres() const;
    //! The SQLite file of the main database (empty for PostgreSQL).
    QString sqliteFile() const;
    QString sqliteLogFile() const;
};

//! Owns the one database connection of the program, its dialect and the name of the audit
//! database; opens further connections configured the same way (the audit log writes on its own).
class TDataService
{
public:
    explicit TDataService(TqrInifile *iniFile);
    ~TDataService();

    //! Reads the [db] settings; a password that cannot be deciphered or a port that is not a
    //! number is kept as a problem that Open reports.
    void LoadSettings();
    //! What is wrong with the settings read (empty when nothing is).
    QString SettingsProblem() const { return m_settingsProblem; }
    const TDbSettings &Settings() const { return m_settings; }
    void SetSettings(const TDbSettings &settings)
    {
        m_settings = settings;
        m_settingsProblem.clear();
    }

    //! Opens the main connection; raises EDataError with the driver's text on failure, or
    //! EConfigError when the settings read could not be used.
    void Open();
    void Close();
    bool IsOpen() const;
    QSqlDatabase &Database() { return m_db; }
    const TSqlDialect &Dialect() const { return m_dialect; }

    //! "%s_log" applied to the catalog, computed once and cached.
    QString GetLogDatabaseName();
    //! Opens a write transaction on the main connection; on SQLite it takes the write lock at
    //! once, waiting out another writer for the busy timeout. Raises EDataError (Busy when the
    //! database stayed locked).
    void BeginWriteTransaction();
    //! A second connection to the same database (own transactions); the caller removes it with
    //! CloseAuxConnection.
    QSqlDatabase OpenAuxConnection(const QString &purpose);
    //! Closes and removes a connection, in the thread that opened it.
    static void CloseAuxConnection(const QString &connectionName);
    //! Opens a connection of that name to the database of the settings, for reading, in the
    //! calling thread: a connection belongs to the thread that opened it, so a thread that reads
    //! beside the window's opens its own, set up as the main one is (the audit database is not
    //! attached). The caller closes it in the same thread with CloseAuxConnection. Raises
    //! EDataError.
    static QSqlDatabase OpenReadingConnection(const TDbSettings &settings, const QString &connectionName);
    //! Whether the server has ended the session of an opened connection (its server process
    //! stopped, or the server restarted): PostgreSQL only.
    static bool SessionEnded(const QSqlDatabase &db);

    //! Writes the [db] settings (password enciphered); the running connection is not changed.
    void SaveSettings(const TDbSettings &settings);

    static void RegisterPinyinCollation(QSqlDatabase &db);

private:
    void configure(QSqlDatabase &db);

    TqrInifile *m_iniFile;
    TDbSettings m_settings;
    QString m_settingsProblem;
    TSqlDialect m_dialect;
    QString m_connectionName;
    QSqlDatabase m_db;
    QString m_logDatabaseName;
};

//! The connection every data object holds: connected flag, server caption, log-in and log-out
//! notes, the guard that raises when not connected, and the transactions (nesting counted).
class TClientConnection
{
public:
    explicit TClientConnection(TqrInifile *iniFile);
    ~TClientConnection();

    //! Opens the database. On failure raises the connection error ("数据库连接失败！" and the
    //! server lines).
    bool Connect();
    //! Ends a connection that failed, or whose database turned out unusable after it opened (its
    //! schema, the probe): logs the reason, disconnects and raises the connection error, with the
    //! text the operator can act on (if any) below "数据库连接失败！".
    [[noreturn]] void ConnectFailed(const std::exception &reason, const QString &operatorText = QString());
    void Disconnect();
    //! Proves the opened database with a query on a table every schema has.
    void ProbeDatabase();

    int Login(int operatorKey, const QString &text);
    int Logout(int operatorKey, const QString &text);
    int CheckClientVersion(int clientVersionId);
    QString GetLogDatabaseName();

    //! Opens a transaction, or joins the one already open.
    bool BeginTrans();
    //! Ends one level; the outermost commits (or rolls back when an inner level rolled back,
    //! answering false).
    bool CommitTrans();
    //! Ends one level and marks the whole transaction to be rolled back; the outermost rolls back.
    bool RollbackTrans();
    int TransactionDepth() const { return m_transDepth; }
    //! After a failed statement: SQLite rolls a whole transaction back on its own after some
    //! failures (a full disk, an I/O error), and the open levels then must not go on in
    //! autocommit: such a transaction is marked lost. A PostgreSQL session the server ended
    //! leaves the connection unconnected for good and raises the connection error.
    void NoteFailure(const QSqlError &error = QSqlError());
    //! Raises while the open transaction is lost, until its outermost level ends.
    void CheckTransaction();

    //! Raises the connection error. A connection lost under a write, or under an open
    //! transaction, says that the change was not saved; lost under a read, it says only that
    //! the connection is gone. Either way the program must be restarted, and the server is named.
    [[noreturn]] void RaiseConnectionError(const QString &message = QString());
    void CheckConnected();

    //! Marks the statements run while it lives as writes, for the lost-connection text.
    class TWriting
    {
    public:
        explicit TWriting(TClientConnection *connection);
        ~TWriting();
        TWriting(const TWriting &) = delete;
        TWriting &operator=(const TWriting &) = delete;

    private:
        TClientConnection *m_connection;
        bool m_was;
    };

    bool Connected() const { return m_connected; }
    //! The server as windows show it: ServerCaption for the embedded database, else ServerName.
    QString ServerDisplayName() const;
    bool IsLocal() const { return m_isLocal; }
    QString ServerName() const { return m_serverName; }
    QString ServerCaption() const { return m_serverCaption; }
    QString TableQualifier() const { return m_tableQualifier; }
    //! The declared lengths of a table's text columns (VARCHAR(n)), by lower-case column name; read
    //! once per table. SQLite stores a longer text where PostgreSQL refuses it, so the record
    //! classes check against these on both engines.
    const QHash<QString, int> &TextLengths(const QString &table);
    //! Tells connections apart for as long as the process runs (never the same number for two):
    //! a reader that keeps what it looked up in TextLengths keeps it for this number.
    quint64 Serial() const { return m_serial; }
    TqrInifile *IniFile() const { return m_iniFile; }
    TDataService *DataService() const { return m_dataService.get(); }
    const TSqlDialect &Dialect() const { return m_dataService->Dialect(); }
    QSqlDatabase &Database() { return m_dataService->Database(); }

private:
    TqrInifile *m_iniFile;
    std::unique_ptr<TDataService> m_dataService;
    std::unique_ptr<TClientDataSet> m_probeDataSet;
    QString m_serverName;
    QString m_serverCaption = QStringLiteral("本地服务器");
    QString m_tableQualifier;
    bool m_connected = false;
    bool m_isLocal = true;
    int m_transDepth = 0;
    bool m_rollbackOnly = false;
    bool m_transactionLost = false;
    bool m_connectionLost = false;
    bool m_writing = false;
    QHash<QString, QHash<QString, int>> m_textLengths;
    quint64 m_serial;
};

//! Rolls the transaction back unless Commit was called; nested guards join the outer transaction.
//! Rows going into a table through PostgreSQL's COPY while the caller still makes them: each
//! piece of rows is sent as soon as it is written out, so the server takes it while the next
//! one is made. Made by TClientDataSet::BeginCopy. Destroyed unfinished, the COPY fails on the
//! server, and with it the transaction (or the part after a savepoint) it ran in.
class TCopyIn
{
public:
    ~TCopyIn();
    TCopyIn(const TCopyIn &) = delete;
    TCopyIn &operator=(const TCopyIn &) = delete;

    //! Whether COPY's text format takes the value (as the dialect converts it).
    static bool Takes(const QVariant &value);
    //! Adds a row, the values in the columns' order; false, with nothing written, for a row
    //! whose count or values COPY is not written for here (see Takes). Raises EDataError for a
    //! text no engine stores, as a bound parameter does, and when the server broke off.
    bool Add(const QVariantList &row);
    //! Ends the COPY; answers the rows written. Raises EDataError.
    int Finish();
    //! Ends the COPY as failed, the rows sent refused by the server.
    void Abandon();

private:
    friend class TClientDataSet;
    TCopyIn(TClientDataSet *dataSet, struct pg_conn *pg, const QString &statement, qsizetype columns);
    [[noreturn]] void fail(struct pg_result *result);
    void send();

    TClientDataSet *m_dataSet;
    struct pg_conn *m_pg;
    QString m_statement;
    qsizetype m_columns;
    QByteArray m_data;
    int m_rows = 0;
    bool m_open = true;
};

class TTransactionGuard
{
public:
    explicit TTransactionGuard(TClientConnection *connection);
    ~TTransactionGuard();
    TTransactionGuard(const TTransactionGuard &) = delete;
    TTransactionGuard &operator=(const TTransactionGuard &) = delete;
    bool Commit();

private:
    TClientConnection *m_connection;
    bool m_done = false;
};

//! "select * from T where" + key = value style helper: the trimmed name, prefixed by the
//! connection's qualifier and ".." when it has one (it has none in this system).
QString QualifyTableName(const TClientConnection *connection, const QString &tableName);

//! True for a value held as a number type (integers of any width, floating point); a text that
//! reads as a number and a boolean are not numbers here.
bool IsNumberValue(const QVariant &value);
