/*
 * Builds SQL conditions and the filtered, optionally paged list queries that data objects run
 * through their single TClientDataSet. TSqlCondition carries WHERE text with bound values and
 * refuses an ORDER BY; And merges two conditions after checking that the placeholders they share
 * agree. The free functions append a condition to a list's select, bind its values, then open or
 * count. The paged ones add "key > :pageAfter" and "LIMIT :pageRows", so later parts rerun the
 * same statement with new values, either on the dataset itself or as statement text handed to
 * another thread and joined back. TRecordState writes audit lines through the current engine.
 */
#include "uTvxBaseObject.h"

#include "uTSystemLog.h"
#include "uTvxEngine.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <limits>

namespace {

//! The text with every quoted part ('text', "name") blanked out, so that keywords are found only
//! where the engine reads them.
QString unquoted(const QString &text)
{
    // Quoted text becomes spaces while the quotes stay, so positions and word boundaries are kept:
    // "x = 'order by y'" becomes "x = '          '".
    QString out = text;
    QChar quote;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (quote.isNull()) {
            if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
                quote = c;
        } else if (c == quote) {
            // In 'it''s', the first quote of the pair closes the quoted text and the second opens
            // it again, so the text after it is still blanked.
            quote = QChar(); // a doubled quote closes and opens again
        } else {
            out[i] = QLatin1Char(' ');
        }
    }
    return out;
}

//! A parameter's name as the dataset keys it (the colon may be left out).
QString placeholder(const QString &name)
{
    // This makes ":id" and "id" compare as the same parameter in And.
    return name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
}

void bind(TClientDataSet *ds, const TSqlParamList &params)
{
    for (const auto &p : params)
        ds->SetParam(p.first, p.second);
}

} // namespace

// ---------------------------------------------------------------- TSqlCondition

TSqlCondition::TSqlCondition(const QString &text, const TSqlParamList &params) : m_text(text), m_params(params)
{
    // Any whitespace may separate the words, in any letter case, and the word boundaries keep text
    // such as "reorder by" from matching.
    static const QRegularExpression orderBy(QStringLiteral("\\border\\s+by\\b"), QRegularExpression::CaseInsensitiveOption);
    if (unquoted(text).contains(orderBy))
        throw EDataError(EDataError::Category::Other,
                         QStringLiteral("查询条件中不能含有排序（ORDER BY），排序须另行指定。"), QString(), QString(), text);
}

TSqlCondition::TSqlCondition(const QString &text, TSqlParams params)
    : TSqlCondition(text, TSqlParamList(params.begin(), params.end()))
{
}

TSqlCondition &TSqlCondition::And(const TSqlCondition &other)
{
    // An empty operand leaves the other condition unchanged, with no parentheses added.
    if (other.IsEmpty())
        return *this;
    if (IsEmpty()) {
        *this = other;
        return *this;
    }
    // The merge runs on a copy and is assigned only at the end, so a conflict raises before this
    // condition changes. A shared "id" of 1 on both sides is kept once, while 1 against 2 raises.
    TSqlParamList params = m_params;
    for (const auto &p : other.m_params) {
        const auto same = std::find_if(params.begin(), params.end(), [&](const auto &q) { return placeholder(q.first) == placeholder(p.first); });
        if (same == params.end())
            params.append(p);
        else if (same->second != p.second)
            throw EDataError(EDataError::Category::Other,
                             QStringLiteral("查询条件的参数“%1”有两个不同的值。").arg(p.first));
    }
    // The parentheses keep an OR inside either part from binding across the AND.
    m_text = QLatin1Char('(') + m_text + QStringLiteral(") AND (") + other.m_text + QLatin1Char(')');
    m_params = params;
    return *this;
}

// ---------------------------------------------------------------- TDataObjectRoot

TDataObjectRoot::TDataObjectRoot() : m_dataSet(std::make_unique<TClientDataSet>()) {}

TDataObjectRoot::~TDataObjectRoot()
{
    if (m_dataSet)
        m_dataSet->Close();
}

void TDataObjectRoot::Connect()
{
    m_dataSet->SetConnection(m_connection);
}

int TDataObjectRoot::ExecSql(const QString &sql, TSqlParams params)
{
    TClientDataSet *ds = m_dataSet.get();
    // Closing first drops the rows of the previous statement before its text is replaced.
    ds->Close();
    ds->SetCommandText(sql);
    for (const auto &p : params)
        ds->SetParam(p.first, p.second);
    return ds->Execute();
}

int TDataObjectRoot::ExecSql(const QString &sql, const TSqlParamList &params)
{
    TClientDataSet *ds = m_dataSet.get();
    ds->Close();
    ds->SetCommandText(sql);
    bind(ds, params);
    return ds->Execute();
}

int TDataObjectRoot::InsertReturningKey(const QString &sql, TSqlParams params, const QString &keyColumn)
{
    TClientDataSet *ds = m_dataSet.get();
    ds->Close();
    ds->SetCommandText(sql);
    for (const auto &p : params)
        ds->SetParam(p.first, p.second);
    // The returned key is narrowed to int.
    return int(ds->ExecuteInsert(keyColumn));
}

void TDataObjectRoot::OpenSql(const QString &sql, TSqlParams params)
{
    TClientDataSet *ds = m_dataSet.get();
    ds->Close();
    ds->SetCommandText(sql);
    for (const auto &p : params)
        ds->SetParam(p.first, p.second);
    ds->Open();
}

QString TvxBaseObject::QualifyTableName(const QString &name) const
{
    return ::QualifyTableName(Connection(), name);
}

bool TRecordState::WriteLog(const QString &text)
{
    try {
        TvxEngine *engine = TvxEngine::Current();
        // Nothing is logged, and false is answered, when there is no current engine or it has no
        // audit log.
        if (!engine || !engine->AuditLog())
            return false;
        const int personKey = engine->User() ? engine->User()->PersonKey() : -1;
        return engine->AuditLog()->Log(personKey, text);
    } catch (...) {
        return false;
    }
}

QString TRecordState::GetComputerName()
{
    const QString name = QSysInfo::machineHostName();
    return name.isEmpty() ? QStringLiteral("未知机器名") : name;
}

// ---------------------------------------------------------------- lists

int TvxContainerObject::CountLive(const QString &keyColumn)
{
    // The key column and the table name go into the text as given, unquoted. CountWithFilter
    // answers the open dataset's count instead when the list is open.
    return CountWithFilter(QStringLiteral("SELECT Count(%1) AS cRecordCount FROM %2 WHERE cDeleteFlag=0").arg(keyColumn, TableName()));
}

namespace {

//! Sets the select with the filter and the order appended, and binds the filter's values.
void setFiltered(TClientDataSet *ds, const QString &select, const TSqlCondition &filter, const QString &order = QString())
{
    QString sql = select;
    // The select must end in its own WHERE clause, since the filter is joined with AND; for
    // example, "... WHERE cDeleteFlag=0" + " AND (cName LIKE :n)".
    if (!filter.IsEmpty())
        sql += QStringLiteral(" AND (") + filter.Text() + QLatin1Char(')');
    if (!order.trimmed().isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order;
    ds->Close();
    // The text is set before binding so the values attach to this statement's placeholders.
    ds->SetCommandText(sql);
    bind(ds, filter.Params());
}

} // namespace

int CountFilteredList(TClientDataSet *ds, const QString &countSql, const TSqlCondition &filter)
{
    try {
        // An open dataset answers with its row count and runs no query, whatever the filter.
        if (ds->Active())
            return ds->RecordCount();
        setFiltered(ds, countSql, filter);
        ds->Open();
        // The count is the first field of the first row.
        const int n = ds->Field(0).AsInteger();
        ds->Close();
        return n;
    } catch (const std::exception &) {
        ds->Close();
        return -1;
    }
}

namespace {

//! The key of the last row read: the highest held, whatever order an index keeps the rows in.
QVariant lastKeyRead(const TClientDataSet *ds, const QString &key)
{
    // A qualified key such as "t.cID" is looked up as the field "cID".
    const int field = ds->FieldIndex(key.mid(key.lastIndexOf(QLatin1Char('.')) + 1));
    if (field < 0)
        throw EDataError(EDataError::Category::Other, QStringLiteral("列表没有键字段：") + key);
    // Without an index, rows sit in the order read, which is key order, so the last row holds the
    // last key. With an index the positions follow the index, so the highest key is searched
    // instead, reading each key as qint64.
    if (ds->IndexFieldNames().isEmpty())
        return ds->RecordCount() > 0 ? ds->Value(ds->RecordCount() - 1, field) : QVariant();
    qint64 highest = std::numeric_limits<qint64>::min();
    for (int r = 0; r < ds->RecordCount(); ++r)
        highest = qMax(highest, ds->Value(r, field).toLongLong());
    return highest;
}

} // namespace

bool OpenFilteredFirstRows(TClientDataSet *ds, const QString &select, const TSqlCondition &filter, const QString &key,
                           int rows, QVariant &lastKey)
{
    // One statement for every part, so that it stays prepared and the rows keep one field map:
    // the first part reads from below any key.
    TSqlCondition paged = filter;
    // pageRows is bound with the condition although only the LIMIT uses it, so it travels in the
    // same parameter list. The smallest int as pageAfter makes the first part start below any key.
    paged.And(TSqlCondition(key + QStringLiteral(" > :pageAfter"),
                            TSqlParamList{{QStringLiteral("pageAfter"), std::numeric_limits<int>::min()},
                                          {QStringLiteral("pageRows"), rows}}));
    // The order string carries the LIMIT, giving "... ORDER BY cID LIMIT :pageRows" for a key cID.
    OpenFilteredList(ds, select, paged, key + QStringLiteral(" LIMIT :pageRows"));
    try {
        lastKey = lastKeyRead(ds, key);
    } catch (...) {
        ds->Close();
        throw;
    }
    // A full part may still be the last one: with 50 rows asked and exactly 50 selected, this
    // answers true and the next read brings 0 rows.
    return ds->RecordCount() >= rows;
}

int ReadFilteredRows(TClientDataSet *ds, const QString &key, int rows, QVariant &lastKey)
{
    // Only the values change; the statement text stays as set, so it stays prepared.
    ds->SetParam(QStringLiteral("pageAfter"), lastKey);
    ds->SetParam(QStringLiteral("pageRows"), rows);
    const int read = ds->OpenMore();
    // When nothing is read, lastKey stays as it was.
    if (read > 0)
        lastKey = lastKeyRead(ds, key);
    return read;
}

bool FilteredRowsQuery(const TClientDataSet *ds, const QVariant &lastKey, int rows, QString &sql,
                       QList<QPair<QString, QVariant>> &params)
{
    if (!ds->Connection())
        return false;
    const TSqlDialect &d = ds->Connection()->Dialect();
    sql = ds->CommandText();
    params.clear();
    bool after = false, limit = false;
    for (auto p : ds->Params()) {
        // The dataset's parameters are named with their colon, so the names compared here include
        // it.
        if (p.first == QLatin1String(":pageAfter")) {
            p.second = lastKey;
            after = true;
        } else if (p.first == QLatin1String(":pageRows")) {
            p.second = rows;
            limit = true;
        }
        // Each value is converted by the dialect of the dataset's own connection, so another
        // thread's connection binds the same form.
        params.append({p.first, d.ToDb(p.second)});
    }
    // Both placeholders must be present; a list opened whole has neither.
    return after && limit;
}

int JoinFilteredRows(TClientDataSet *ds, const QString &key, const QStringList &fields, QList<QVariantList> &rows,
                     QVariant &lastKey)
{
    const int read = ds->AppendRows(fields, rows);
    if (read > 0)
        lastKey = lastKeyRead(ds, key);
    return read;
}

void OpenFilteredList(TClientDataSet *ds, const QString &select, const TSqlCondition &filter, const QString &order)
{
    try {
        // Setting and opening share one try, so any failure closes the dataset before the error is
        // raised again.
        setFiltered(ds, select, filter, order);
        ds->Open();
    } catch (...) {
        ds->Close();
        throw;
    }
}
