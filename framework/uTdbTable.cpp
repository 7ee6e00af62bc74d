/*
 * Describes a table's columns once and builds from them the SQL, parameter names, column roles and
 * clear values that its records share. TTdbRecordOf keeps one row as a list of QVariants indexed
 * like the columns: it reads rows through field positions cached per dataset field map, compares
 * new values in the column's type to keep the modified flag, and writes with bound :c<i> and :k<n>
 * parameters. A write runs its checks before the dataset is touched, and stamps and clears the
 * flag only after the statement ran. DifferencesFrom compares the description with the database
 * catalogue, and TTdbList counts and opens the table's rows.
 */
#include "uTdbTable.h"

#include "uTDateText.h"
#include "uTvxEngine.h"

#include <cmath>

namespace {

// Compares case-insensitively, so the audit columns get their roles by name even when the
// description sets no role.
bool isNamed(const QString &name, const char *audit)
{
    return name.compare(QLatin1String(audit), Qt::CaseInsensitive) == 0;
}

//! Leading and trailing blanks and control characters removed (not the ideographic space,
//! which is part of a Chinese text).
QString trimmedText(const QString &s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && s.at(end - 1).unicode() <= 0x20)
        --end;
    // When nothing is removed the same string is returned, sharing its data instead of copying it.
    return (begin == 0 && end == s.size()) ? s : s.mid(begin, end - begin);
}

//! The class of a column type as the database reports it, so that the declared types of both
//! engines can be compared with a column kind.
QString typeClass(const QString &type)
{
    // Reported types are put into classes, e.g. "character varying(40)" gives "text", "double
    // precision" gives "float", "int4" gives "integer"; an unknown type is returned lowercased, so
    // it can still equal a dialect's own type put through here.
    const QString t = type.trimmed().toLower();
    if (t == QLatin1String("integer") || t == QLatin1String("int") || t == QLatin1String("int4") || t == QLatin1String("bigint"))
        return QStringLiteral("integer");
    if (t == QLatin1String("smallint") || t == QLatin1String("int2"))
        return QStringLiteral("smallint");
    if (t == QLatin1String("real") || t.startsWith(QLatin1String("double")) || t.startsWith(QLatin1String("float")))
        return QStringLiteral("float");
    if (t.startsWith(QLatin1String("timestamp")))
        return QStringLiteral("datetime");
    if (t == QLatin1String("date"))
        return QStringLiteral("date");
    if (t == QLatin1String("text") || t.startsWith(QLatin1String("varchar")) || t.startsWith(QLatin1String("character varying")))
        return QStringLiteral("text");
    if (t == QLatin1String("blob") || t == QLatin1String("bytea"))
        return QStringLiteral("blob");
    if (t.startsWith(QLatin1String("numeric")) || t.startsWith(QLatin1String("decimal")))
        return QStringLiteral("numeric");
    return t;
}

//! Whether a column of the database's type class holds a column of the kind.
bool holdsKind(const QString &dbClass, TTdbKind kind, const TSqlDialect &d)
{
    switch (kind) {
    case TTdbKind::Identity:
        return dbClass == QLatin1String("integer");
    case TTdbKind::Integer:
        return dbClass == QLatin1String("integer") || dbClass == QLatin1String("smallint");
    case TTdbKind::Float:
        // Money columns are fixed-point numbers, read and written as numbers.
        return dbClass == typeClass(d.FloatType()) || dbClass == QLatin1String("numeric");
    case TTdbKind::Text:
        return dbClass == QLatin1String("text");
    case TTdbKind::DateTime:
        return dbClass == typeClass(d.DateTimeType());
    case TTdbKind::Date:
        return dbClass == typeClass(d.DateType());
    case TTdbKind::Boolean:
        return dbClass == typeClass(d.BoolType());
    case TTdbKind::Blob:
        return dbClass == typeClass(d.BlobType());
    }
    // Reached only for a value outside the enumerators.
    return false;
}

} // namespace

// ---------------------------------------------------------------- TTdbTableDef

TTdbTableDef::TTdbTableDef(const QString &table, const QList<TTdbColumn> &columns, const QStringList &rowCondition)
    : m_table(table), m_lowerTable(table.toLower()), m_columns(columns)
{
    // Lowercased names are kept once so that lookups by the lowercase names the catalogue gives
    // need no conversion.
    for (const TTdbColumn &c : m_columns)
        m_lowerNames << c.name.toLower();
    QStringList insertColumns;
    QStringList insertValues;
    QStringList assignments;
    QStringList selected;
    for (int i = 0; i < m_columns.size(); ++i) {
        const TTdbColumn &c = m_columns[i];
        // Every column gets :c<i>, stored or not, so that m_params[i] and ValueParam(i) line up
        // with the column index.
        m_params << QStringLiteral(":c%1").arg(i);
        // Insert-only columns are written by INSERT and never assigned by UPDATE; the created-at
        // role counts as insert-only.
        m_insertOnly << ((c.roles & (TTdbColumn::InsertOnly | TTdbColumn::CreatedAt)) || isNamed(c.name, "cCreatorID")
                         || isNamed(c.name, "cCreatDatetime"));
        // Created-at and changed-at columns are both set to the time of the insert; only
        // changed-at ones are set again by an update.
        m_stampInsert << ((c.roles & (TTdbColumn::CreatedAt | TTdbColumn::ChangedAt)) || isNamed(c.name, "cCreatDatetime")
                          || isNamed(c.name, "cOperatorDatetime"));
        m_stampUpdate << ((c.roles & TTdbColumn::ChangedAt) || isNamed(c.name, "cOperatorDatetime"));
        // A column that is not stored keeps its role flags but has no place in any statement.
        if (!IsStored(i))
            continue;
        selected << c.name;
        // The identity column is selected but neither inserted nor assigned; the database gives
        // its value.
        if (c.kind == TTdbKind::Identity) {
            m_identity = i;
            continue;
        }
        insertColumns << c.name;
        insertValues << m_params[i];
        if (!m_insertOnly[i])
            assignments << c.name + QLatin1Char('=') + m_params[i];
    }
    QStringList parts;
    for (const QString &name : rowCondition) {
        const int i = IndexOf(name);
        Q_ASSERT_X(i >= 0 && IsStored(i), "TTdbTableDef", "row condition names an unknown column");
        // Key parameters are numbered by their place in the condition: two columns give "(cA =
        // :k0) AND (cB = :k1)".
        m_keyParams << QStringLiteral(":k%1").arg(m_rowCondition.size());
        parts << QLatin1Char('(') + m_columns[i].name + QStringLiteral(" = ") + m_keyParams.last() + QLatin1Char(')');
        m_rowCondition << i;
    }
    // :k0 always exists, so addressing by identity has a parameter name even when the row
    // condition is empty.
    if (m_keyParams.isEmpty())
        m_keyParams << QStringLiteral(":k0");
    m_rowConditionSql = parts.join(QStringLiteral(" AND "));
    for (int i = 0; i < m_columns.size(); ++i) {
        // A date-time column without its own clear value clears to the current time, which cannot
        // be made ahead; every other clear value is made once here.
        const bool now = m_columns[i].kind == TTdbKind::DateTime && !m_columns[i].clearValue.isValid();
        m_clearNow << now;
        m_anyClearNow = m_anyClearNow || now;
        m_clearValues << (now ? QVariant() : ClearValue(i, QDateTime()));
    }
    if (HasIdentity())
        m_identityCondition = QLatin1Char('(') + IdentityColumn() + QStringLiteral(" = ") + m_keyParams.first() + QLatin1Char(')');
    // E.g. columns cID (identity), cCode, cName give "INSERT INTO T (cCode,cName) VALUES
    // (:c1,:c2)" and "UPDATE T SET cCode=:c1,cName=:c2 WHERE "; :c0 is not used.
    m_insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(m_table, insertColumns.join(QLatin1Char(',')), insertValues.join(QLatin1Char(',')));
    m_updateHead = QStringLiteral("UPDATE %1 SET %2 WHERE ").arg(m_table, assignments.join(QLatin1Char(',')));
    // Blobs are left out: an attachment is read by the business class only when it is opened.
    m_selectHead = QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(selected.join(QLatin1Char(',')), m_table);
    m_loadSql = m_selectHead + m_rowConditionSql;
}

// With kept = {2} the same table gives "UPDATE T SET cCode=:c1 WHERE "; WriteRow skips the same
// columns when binding, so each placeholder has a value.
QString TTdbTableDef::UpdateSqlHead(const QList<int> &kept) const
{
    if (kept.isEmpty())
        return m_updateHead;
    QStringList assignments;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (IsStored(i) && i != m_identity && !m_insertOnly[i] && !kept.contains(i))
            assignments << m_columns[i].name + QLatin1Char('=') + m_params[i];
    }
    return QStringLiteral("UPDATE %1 SET %2 WHERE ").arg(m_table, assignments.join(QLatin1Char(',')));
}

int TTdbTableDef::IndexOf(const QString &column) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant TTdbTableDef::ClearValue(int column, const QDateTime &now) const
{
    const TTdbColumn &c = m_columns[column];
    if (c.clearValue.isValid())
        return c.clearValue;
    switch (c.kind) {
    case TTdbKind::Integer:
        // Integer columns whose names end in "id", in any case, clear to -1 and the rest to 0:
        // cParentID gives -1, cCount gives 0.
        return c.name.endsWith(QLatin1String("id"), Qt::CaseInsensitive) ? -1 : 0;
    case TTdbKind::Float:
        return 0.0;
    case TTdbKind::Text:
        return QString();
    case TTdbKind::DateTime:
        return now;
    case TTdbKind::Date:
        return QDate();
    case TTdbKind::Boolean:
        return false;
    case TTdbKind::Identity:
    case TTdbKind::Blob:
        break;
    }
    // Identity and blob columns have no clear value and hold an invalid QVariant.
    return QVariant();
}

QStringList TTdbTableDef::DifferencesFrom(TClientConnection *connection) const
{
    struct DbColumn
    {
        QString name;
        QString type;
        bool identity;
    };
    QList<DbColumn> db;
    const TSqlDialect &d = connection->Dialect();
    TClientDataSet ds(connection);
    // The PostgreSQL catalogue is read for the current schema; the name is lowercased because
    // unquoted names are stored in lowercase there, and attidentity 'a' or 'd' marks an identity
    // column.
    if (d.isPostgres()) {
        ds.SetCommandText(QStringLiteral(
            "SELECT a.attname AS cname, format_type(a.atttypid, a.atttypmod) AS ctype, "
            "CASE WHEN a.attidentity IN ('a', 'd') THEN 1 ELSE 0 END AS cident "
            "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
            "WHERE n.nspname = current_schema() AND c.relname = lower(:t) AND a.attnum > 0 AND NOT a.attisdropped "
            "ORDER BY a.attnum"));
    } else {
        // Only a lone INTEGER PRIMARY KEY is the row id the database assigns; the columns of a
        // primary key over several columns are plain values.
        ds.SetCommandText(QStringLiteral(
            "SELECT name AS cname, type AS ctype, CASE WHEN pk = 1 AND upper(type) = 'INTEGER' AND "
            "(SELECT count(*) FROM pragma_table_info(:t) WHERE pk > 0) = 1 THEN 1 ELSE 0 END AS cident "
            "FROM pragma_table_info(:t) ORDER BY cid"));
    }
    ds.SetParam(QStringLiteral("t"), m_table);
    ds.Open();
    for (; !ds.Eof(); ds.Next()) {
        db.append({ds.FieldByName(QStringLiteral("cname")).AsString(), ds.FieldByName(QStringLiteral("ctype")).AsString(),
                   ds.FieldByName(QStringLiteral("cident")).AsInteger() != 0});
    }

    // Joined columns do not exist in the table, so only the description's own columns are
    // compared, position by position.
    QList<TTdbColumn> own;
    for (const TTdbColumn &c : m_columns) {
        if (!(c.roles & TTdbColumn::Joined))
            own << c;
    }
    QStringList out;
    // No catalogue rows means the table is missing; that line is the whole answer.
    if (db.isEmpty())
        return {QStringLiteral("%1: 数据库中没有此表").arg(m_table)};
    if (db.size() != own.size())
        out << QStringLiteral("%1: 数据库有 %2 列，描述有 %3 列").arg(m_table).arg(db.size()).arg(own.size());
    for (int i = 0; i < qMin(db.size(), own.size()); ++i) {
        const TTdbColumn &c = own[i];
        const DbColumn &b = db[i];
        // A name that differs skips the type and identity checks for that position, which would
        // compare unrelated columns.
        if (b.name.compare(c.name, Qt::CaseInsensitive) != 0) {
            out << QStringLiteral("%1: 第 %2 列是 %3，描述是 %4").arg(m_table).arg(i + 1).arg(b.name, c.name);
            continue;
        }
        if (!holdsKind(typeClass(b.type), c.kind, d))
            out << QStringLiteral("%1.%2: 类型 %3 与描述不符").arg(m_table, c.name, b.type);
        if (b.identity != (c.kind == TTdbKind::Identity))
            out << QStringLiteral("%1.%2: 自增键与描述不符").arg(m_table, c.name);
    }
    return out;
}

// ---------------------------------------------------------------- TTdbRecordOf

template <typename G>
TTdbRecordOf<G>::TTdbRecordOf(const TTdbTableDef &def) : m_def(def)
{
    // One time is taken for every date-time column, so all of them start equal.
    m_values.resize(def.ColumnCount());
    const QDateTime now = NowToSecond();
    for (int i = 0; i < def.ColumnCount(); ++i)
        m_values[i] = def.ClearValue(i, now);
}

template <typename G>
void TTdbRecordOf<G>::Clear()
{
    this->ResetState();
    // The values are made once with the description; only date-times clear to the time now.
    const QDateTime now = m_def.AnyClearNow() ? NowToSecond() : QDateTime();
    QVariant *values = m_values.data();
    for (int i = 0; i < m_def.ColumnCount(); ++i) {
        if (m_def.ClearsToNow(i))
            values[i] = now;
        else
            values[i] = m_def.ClearValueMade(i);
    }
}

template <typename G>
void TTdbRecordOf<G>::RestoreState(const TState &state)
{
    this->SetID(state.id);
    this->SetModified(state.modified);
    m_values = state.values;
}

template <typename G>
QVariant TTdbRecordOf<G>::converted(int column, const QVariant &value) const
{
    switch (m_def.Kind(column)) {
    case TTdbKind::Integer:
        return value.toInt();
    case TTdbKind::Float:
        return value.toDouble();
    case TTdbKind::Text:
        return value.toString();
    case TTdbKind::DateTime:
        return value.toDateTime();
    case TTdbKind::Date:
        return value.toDate();
    case TTdbKind::Boolean:
        return value.toBool();
    case TTdbKind::Identity:
    case TTdbKind::Blob:
        break;
    }
    return QVariant();
}

template <typename G>
void TTdbRecordOf<G>::SetValue(int column, const QVariant &value)
{
    // The setters give the column's own type: compared and stored as it is.
    const TTdbKind kind = m_def.Kind(column);
    // Fast path: when both the held and the new value already carry the column's exact type, they
    // are compared in place without conversion; NaN counts as equal to NaN, so writing NaN again
    // does not mark the record modified.
    const int type = kind == TTdbKind::Text ? QMetaType::QString
                     : kind == TTdbKind::Float ? QMetaType::Double
                     : kind == TTdbKind::Integer ? QMetaType::Int
                                                   : QMetaType::UnknownType;
    if (type != QMetaType::UnknownType && value.metaType().id() == type && m_values[column].metaType().id() == type) {
        const void *a = m_values[column].constData();
        const void *b = value.constData();
        bool same = false;
        if (type == QMetaType::QString) {
            same = *static_cast<const QString *>(a) == *static_cast<const QString *>(b);
        } else if (type == QMetaType::Double) {
            const double x = *static_cast<const double *>(a);
            const double y = *static_cast<const double *>(b);
            same = x == y || (std::isnan(x) && std::isnan(y));
        } else {
            same = *static_cast<const int *>(a) == *static_cast<const int *>(b);
        }
        if (!same) {
            m_values[column] = value;
            // A joined column takes the value but never marks the record modified, as it is not
            // written.
            if (!m_def.IsJoined(column))
                this->SetModified(true);
        }
        return;
    }
    // Otherwise the value is converted to the column's type first: "12" set on an integer column
    // holding 12 converts to 12 and changes nothing.
    const QVariant v = converted(column, value);
    const QVariant &old = m_values[column];
    bool same = false;
    switch (m_def.Kind(column)) {
    case TTdbKind::Integer:
        same = old.toInt() == v.toInt();
        break;
    case TTdbKind::Float: {
        const double a = old.toDouble();
        const double b = v.toDouble();
        same = a == b || (std::isnan(a) && std::isnan(b));
        break;
    }
    case TTdbKind::Text:
        same = old.toString() == v.toString();
        break;
    case TTdbKind::DateTime:
        same = old.toDateTime() == v.toDateTime();
        break;
    case TTdbKind::Date:
        same = old.toDate() == v.toDate();
        break;
    case TTdbKind::Boolean:
        same = old.toBool() == v.toBool();
        break;
    case TTdbKind::Identity:
    case TTdbKind::Blob:
        // Identity and blob columns are ignored here: nothing is stored.
        return;
    }
    if (!same) {
        m_values[column] = v;
        if (!m_def.IsJoined(column))
            this->SetModified(true);
    }
}

template <typename G>
void TTdbRecordOf<G>::StoreValue(int column, const QVariant &value)
{
    // Stores without comparing and without touching the modified flag.
    m_values[column] = converted(column, value);
}

template <typename G>
void TTdbRecordOf<G>::requireWritable(const char *operation) const
{
    // A read-only description refuses writes, and LoadRow too, naming the table and the operation.
    if (m_def.IsReadOnly())
        throw EDataError(EDataError::Category::Other,
                         QStringLiteral("%1 只能读取，不能%2。").arg(m_def.Table(), QString::fromUtf8(operation)));
}

template <typename G>
bool TTdbRecordOf<G>::addressedByIdentity() const
{
    // A stored row of a table with an identity is addressed by it in Update and Delete even when
    // its row condition is a code, so that a code changed in an editor still reaches its row.
    if (!m_def.HasIdentity())
        return false;
    const QList<int> &cond = m_def.RowCondition();
    // A record not yet stored is addressed by its row condition, unless that condition is the
    // identity alone.
    return this->Stored() || (cond.size() == 1 && cond.first() == m_def.IdentityIndex());
}

template <typename G>
void TTdbRecordOf<G>::bindRowCondition(TClientDataSet *ds, bool byIdentity) const
{
    if (byIdentity) {
        ds->AddParam(m_def.KeyParam(0), this->ID());
        return;
    }
    const QList<int> &columns = m_def.RowCondition();
    for (int n = 0; n < columns.size(); ++n) {
        const int i = columns[n];
        // The identity column's value is held in ID(), not in m_values, so it is bound from there.
        ds->AddParam(m_def.KeyParam(n), i == m_def.IdentityIndex() ? QVariant(this->ID()) : boundValue(i));
    }
}

template <typename G>
QVariant TTdbRecordOf<G>::boundValue(int column) const
{
    const QVariant &v = m_values[column];
    // A held QString is tested for null without a copy; other variants are converted first.
    if (m_def.Kind(column) == TTdbKind::Text
        && (v.metaType().id() == QMetaType::QString ? static_cast<const QString *>(v.constData())->isNull() : v.toString().isNull()))
        return QStringLiteral(""); // the family writes empty texts, never NULL
    return v;
}

template <typename G>
void TTdbRecordOf<G>::keepStamps(bool update, const QDateTime &now)
{
    for (int i = 0; i < m_def.ColumnCount(); ++i) {
        // The written stamp time is copied into the held values so that they match the row.
        if (update ? m_def.IsStampedOnUpdate(i) : m_def.IsStampedOnInsert(i))
            m_values[i] = now;
    }
}

template <typename G>
void TTdbRecordOf<G>::checkTextLengths(bool update) const
{
    TClientConnection *connection = this->Connection();
    if (!connection || m_def.Table().isEmpty())
        return;
    // Every insert and update passes here: the lengths of the table's columns are looked up
    // once for the connection (its declared lengths do not change while it is open).
    if (m_lengthsOf != connection->Serial()) {
        const QHash<QString, int> &lengths = connection->TextLengths(m_def.LowerTable());
        m_lengths.fill(-1, m_def.ColumnCount());
        for (int i = 0; i < m_def.ColumnCount(); ++i) {
            if (m_def.IsStored(i) && m_def.Kind(i) == TTdbKind::Text)
                m_lengths[i] = lengths.value(m_def.LowerColumnName(i), -1);
        }
        m_lengthsOf = connection->Serial();
    }
    for (int i = 0; i < m_def.ColumnCount(); ++i) {
        const int most = m_lengths[i];
        // An update does not write insert-only columns, so their lengths are not checked then.
        if (most < 0 || (update && m_def.IsInsertOnly(i)))
            continue;
        const QVariant &v = m_values[i];
        // Length is counted in QString units: an 11-character value in a column of 10 raises
        // TooLong(table, column, 11, 10).
        const qsizetype size = v.metaType().id() == QMetaType::QString ? static_cast<const QString *>(v.constData())->size()
                                                                       : v.toString().size();
        if (size > most)
            throw EDataError::TooLong(m_def.Table(), m_def.ColumnName(i), int(size), most);
    }
}

template <typename G>
void TTdbRecordOf<G>::InsertRow()
{
    // The write is refused or checked before the dataset is closed and given the new statement.
    requireWritable("新增");
    PrepareWrite();
    checkTextLengths(false);
    // One time, to the second, is used for every stamped column of the row.
    const QDateTime now = NowToSecond();
    TClientDataSet *ds = this->DataSet();
    ds->Close();
    ds->SetCommandText(m_def.InsertSql());
    for (int i = 0; i < m_def.ColumnCount(); ++i) {
        if (m_def.IsStored(i) && m_def.Kind(i) != TTdbKind::Identity)
            ds->AddParam(m_def.ValueParam(i), m_def.IsStampedOnInsert(i) ? QVariant(now) : boundValue(i));
    }
    if (m_def.HasIdentity())
        this->SetID(int(ds->ExecuteInsert(m_def.IdentityColumn())));
    else
        ds->Execute();
    // Reached only when the statement ran; if it raises, the stamps and the modified flag stay as
    // they were.
    keepStamps(false, now);
    this->SetModified(false);
}

template <typename G>
void TTdbRecordOf<G>::UpdateRow()
{
    // Unlike WriteRow, UpdateRow writes only when a value changed.
    if (this->Modified())
        WriteRow();
}

template <typename G>
int TTdbRecordOf<G>::WriteRow(const QList<int> &kept)
{
    requireWritable("修改");
    PrepareWrite();
    checkTextLengths(true);
    const QDateTime now = NowToSecond();
    TClientDataSet *ds = this->DataSet();
    const bool byIdentity = addressedByIdentity();
    ds->Close();
    // Answers the number of rows the update changed, from Execute.
    ds->SetCommandText(m_def.UpdateSqlHead(kept) + m_def.RowConditionSql(byIdentity));
    for (int i = 0; i < m_def.ColumnCount(); ++i) {
        // The same filter as UpdateSqlHead, so every assigned placeholder is bound and no other.
        if (m_def.IsStored(i) && m_def.Kind(i) != TTdbKind::Identity && !m_def.IsInsertOnly(i) && !kept.contains(i))
            ds->AddParam(m_def.ValueParam(i), m_def.IsStampedOnUpdate(i) ? QVariant(now) : boundValue(i));
    }
    bindRowCondition(ds, byIdentity);
    const int n = ds->Execute();
    keepStamps(true, now);
    this->SetModified(false);
    return n;
}

template <typename G>
int TTdbRecordOf<G>::WriteColumns(const QList<std::pair<int, QVariant>> &values)
{
    // Only the given columns are written, bound as given: no conversion, length check or stamps,
    // and the held values and the modified flag stay unchanged.
    requireWritable("修改");
    const bool byIdentity = addressedByIdentity();
    QStringList assignments;
    for (const auto &[column, value] : values) {
        Q_ASSERT(m_def.IsStored(column));
        assignments << m_def.ColumnName(column) + QLatin1Char('=') + m_def.ValueParam(column);
    }
    TClientDataSet *ds = this->DataSet();
    ds->Close();
    ds->SetCommandText(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                           .arg(m_def.Table(), assignments.join(QLatin1Char(',')), m_def.RowConditionSql(byIdentity)));
    for (const auto &[column, value] : values)
        ds->SetParam(m_def.ValueParam(column), value);
    bindRowCondition(ds, byIdentity);
    return ds->Execute();
}

template <typename G>
void TTdbRecordOf<G>::DeleteRow()
{
    requireWritable("删除");
    const bool byIdentity = addressedByIdentity();
    TClientDataSet *ds = this->DataSet();
    ds->Close();
    ds->SetCommandText(QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_def.Table(), m_def.RowConditionSql(byIdentity)));
    bindRowCondition(ds, byIdentity);
    ds->Execute();
}

template <typename G>
void TTdbRecordOf<G>::LoadRow()
{
    requireWritable("按行条件读取");
    TClientDataSet *ds = this->DataSet();
    ds->SetCommandText(m_def.LoadSql());
    // Loading always binds the row condition, never the identity.
    bindRowCondition(ds, false);
    // The one row is read as the driver gives it, without the dataset keeping it: the dataset
    // is left closed, as after every load.
    if (!ds->ReadFirstRow(m_loaded)) {
        // No row: ID is -1 and the held values stay as they were.
        this->SetID(-1);
        return;
    }
    const QVariant *values = m_loaded.constData();
    // The values are read by field position from the row just fetched.
    readValues(ds, [values](int position) -> const QVariant & { return values[position]; });
    RowRead(TTdbRowValues(ds, &m_loaded));
}

template <typename G>
void TTdbRecordOf<G>::LoadWhere(const QString &condition, TSqlParams params)
{
    LoadWhere(condition, TSqlParamList(params.begin(), params.end()));
}

template <typename G>
void TTdbRecordOf<G>::LoadWhere(const QString &condition, const TSqlParamList &params)
{
    // The condition follows the select head's WHERE, e.g. "cCode = :c" with its parameter; blobs
    // are not selected.
    LoadFirst(m_def.SelectSqlHead() + condition, params);
}

template <typename G>
bool TTdbRecordOf<G>::LoadFirst(const QString &sql, const TSqlParamList &params)
{
    TClientDataSet *ds = this->DataSet();
    ds->SetCommandText(sql); // Open closes the rows held first
    for (const auto &p : params)
        ds->SetParam(p.first, p.second);
    ds->OpenFirst();
    // Found is taken before reading; at Eof ReadCurrentRow sets ID to -1 instead of reading.
    const bool found = !ds->Eof();
    ReadCurrentRow(ds);
    ds->Close();
    return found;
}

template <typename G>
const QList<int> &TTdbRecordOf<G>::positions(const TClientDataSet *dataSet)
{
    // Positions are found again only when the dataset's field map changed or the column count
    // differs; blobs get -1 and are never read.
    if (m_mapSerial != dataSet->FieldMapSerial() || m_positions.size() != m_def.ColumnCount()) {
        m_positions.resize(m_def.ColumnCount());
        for (int i = 0; i < m_def.ColumnCount(); ++i)
            m_positions[i] = m_def.Kind(i) == TTdbKind::Blob ? -1 : dataSet->FieldIndex(m_def.ColumnName(i));
        m_mapSerial = dataSet->FieldMapSerial();
    }
    return m_positions;
}

template <typename G>
void TTdbRecordOf<G>::ReadRow(TClientDataSet *dataSet)
{
    // Read in place where the dataset keeps the value (a record loaded by key), else made once.
    QVariant scratch;
    readValues(dataSet, [dataSet, &scratch](int position) -> const QVariant & { return dataSet->CurrentValue(position, scratch); });
    RowRead(TTdbRowValues(dataSet));
}

template <typename G>
template <typename ValueAt>
void TTdbRecordOf<G>::readValues(const TClientDataSet *dataSet, ValueAt &&valueAt)
{
    const QList<int> &pos = positions(dataSet);
    QVariant *values = m_values.data();
    for (int i = 0; i < m_def.ColumnCount(); ++i) {
        const TTdbKind kind = m_def.Kind(i);
        if (kind == TTdbKind::Blob)
            continue;
        // A missing joined column keeps its value; any other missing column makes FieldByName
        // raise.
        if (pos[i] < 0) {
            if (m_def.IsJoined(i))
                continue; // a query without the joined name leaves it as it was
            dataSet->FieldByName(m_def.ColumnName(i)); // raises "字段 ... 不存在"
        }
        // setValue writes over the field's value in place when it has the type already.
        const QVariant &v = valueAt(pos[i]);
        switch (kind) {
        case TTdbKind::Identity:
            // The identity goes to ID(), not to the held values.
            this->SetID(int(TField::LargeIntOf(v)));
            break;
        case TTdbKind::Integer:
            values[i].setValue(int(TField::LargeIntOf(v)));
            break;
        case TTdbKind::Float:
            values[i].setValue(TField::FloatOf(v));
            break;
        case TTdbKind::Text:
            if (v.metaType().id() == QMetaType::QString) {
                const QString &text = *static_cast<const QString *>(v.constData());
                // Text is trimmed of blanks and control characters unless the column is marked
                // untrimmed.
                values[i].setValue(m_def.IsUntrimmed(i) ? QString(text) : trimmedText(text));
            } else {
                values[i].setValue(m_def.IsUntrimmed(i) ? TField::StringOf(v) : trimmedText(TField::StringOf(v)));
            }
            break;
        case TTdbKind::DateTime:
            values[i].setValue(TField::DateTimeOf(v));
            break;
        case TTdbKind::Date:
            values[i].setValue(TField::DateTimeOf(v).date());
            break;
        case TTdbKind::Boolean:
            values[i].setValue(TField::BooleanOf(v));
            break;
        case TTdbKind::Blob:
            break;
        }
    }
    // A row just read matches the database, so the record is not modified.
    this->SetModified(false);
}

QVariant TTdbRowValues::Value(const QString &name) const
{
    // Without fetched values the dataset's current field is read by name.
    if (!m_values)
        return m_dataSet->FieldByName(name).Value();
    const int i = m_dataSet->FieldIndex(name);
    // A name the fetched row lacks goes through FieldByName, which raises.
    if (i < 0 || i >= m_values->size())
        return m_dataSet->FieldByName(name).Value(); // raises "字段 ... 不存在"
    return m_values->at(i);
}

template <typename G>
void TTdbRecordOf<G>::ReadCurrentRow(TClientDataSet *dataSet)
{
    // At Eof the record gets ID -1 and keeps its values.
    if (dataSet->Eof())
        this->SetID(-1);
    else
        ReadRow(dataSet);
}

// The member templates are defined in this file, so these three bases are the ones other files can
// use.
template class TTdbRecordOf<TvxDataObject>;
template class TTdbRecordOf<TDataObject>;
template class TTdbRecordOf<TvxUserObject>;

// ---------------------------------------------------------------- TTdbList

int TTdbList::GetRecordCount()
{
    // The identity column is counted when the table has one, else every row with "*".
    const QString counted = m_def.HasIdentity() ? m_def.IdentityColumn() : QStringLiteral("*");
    return CountWithFilter(QStringLiteral("SELECT Count(%1) AS cRecordCount FROM %2 WHERE 1 = 1").arg(counted, m_def.Table()));
}

int TTdbList::Open()
{
    // Unlike the record's select head, this selects every column with "*", blobs included.
    return OpenWithFilter(QStringLiteral("SELECT %1.* FROM %1 WHERE 1 = 1").arg(m_def.Table()), m_def.IdentityColumn());
}
