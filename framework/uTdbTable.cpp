#include "uTdbTable.h"

#include "uTDateText.h"

#include <cmath>

namespace {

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
    return (begin == 0 && end == s.size()) ? s : s.mid(begin, end - begin);
}

//! The class of a column type as the database reports it, so that the declared types of both
//! engines can be compared with a column kind.
QString typeClass(const QString &type)
{
    const QString t = type.trimmed().toLower();
    if (t == QLatin1String("integer") || t == QLatin1String("int") || t == QLatin1String("int4") || t == QLatin1String("bigint"))
        return QStringLiteral("integer");
    if (t == QLatin1String("smallint") || t == QLatin1String("int2"))
        return QStringLiteral("smallint");
    if (t == QLatin1String("real") || t.startsWith(QLatin1String("double")) || t.startsWith(QLatin1String("float")))
        return QStringLiteral("float");
    if (t.startsWith(QLatin1String("timestamp")))
        return QStringLiteral("datetime");
    if (t == QLatin1String("text") || t.startsWith(QLatin1String("varchar")) || t.startsWith(QLatin1String("character varying")))
        return QStringLiteral("text");
    if (t == QLatin1String("blob") || t == QLatin1String("bytea"))
        return QStringLiteral("blob");
    return t;
}

QString expectedTypeClass(TTdbKind kind, const TSqlDialect &d)
{
    switch (kind) {
    case TTdbKind::Identity:
    case TTdbKind::Integer:
        return typeClass(QStringLiteral("INTEGER"));
    case TTdbKind::Float:
        return typeClass(d.FloatType());
    case TTdbKind::Text:
        return typeClass(QStringLiteral("TEXT"));
    case TTdbKind::DateTime:
        return typeClass(d.DateTimeType());
    case TTdbKind::Boolean:
        return typeClass(d.BoolType());
    case TTdbKind::Blob:
        return typeClass(d.BlobType());
    }
    return QString();
}

} // namespace

// ---------------------------------------------------------------- TTdbTableDef

TTdbTableDef::TTdbTableDef(const QString &table, const QList<TTdbColumn> &columns, const QStringList &rowCondition)
    : m_table(table), m_columns(columns)
{
    QStringList insertColumns;
    QStringList insertValues;
    QStringList assignments;
    QStringList selected;
    for (int i = 0; i < m_columns.size(); ++i) {
        const TTdbColumn &c = m_columns[i];
        m_params << QStringLiteral(":c%1").arg(i);
        if (c.kind != TTdbKind::Blob)
            selected << c.name;
        if (c.kind == TTdbKind::Identity)
            m_identity = i;
        m_insertOnly << (isNamed(c.name, "cCreatorID") || isNamed(c.name, "cCreatDatetime"));
        m_stampInsert << (isNamed(c.name, "cCreatDatetime") || isNamed(c.name, "cOperatorDatetime"));
        m_stampUpdate << isNamed(c.name, "cOperatorDatetime");
        if (c.kind == TTdbKind::Identity || c.kind == TTdbKind::Blob)
            continue;
        insertColumns << c.name;
        insertValues << m_params[i];
        if (!m_insertOnly[i])
            assignments << c.name + QLatin1Char('=') + m_params[i];
    }
    for (const QString &name : rowCondition) {
        const int i = IndexOf(name);
        Q_ASSERT_X(i >= 0, "TTdbTableDef", "row condition names an unknown column");
        m_rowCondition << i;
    }
    m_insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(m_table, insertColumns.join(QLatin1Char(',')), insertValues.join(QLatin1Char(',')));
    m_updateHead = QStringLiteral("UPDATE %1 SET %2 WHERE ").arg(m_table, assignments.join(QLatin1Char(',')));
    // Blobs are left out: an attachment is read by the business class only when it is opened.
    m_selectHead = QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(selected.join(QLatin1Char(',')), m_table);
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
    switch (c.kind) {
    case TTdbKind::Integer:
        return c.name.endsWith(QLatin1String("id"), Qt::CaseInsensitive) ? -1 : 0;
    case TTdbKind::Float:
        return 0.0;
    case TTdbKind::Text:
        return QString();
    case TTdbKind::DateTime:
        return now;
    case TTdbKind::Boolean:
        return false;
    case TTdbKind::Identity:
    case TTdbKind::Blob:
        break;
    }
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
    if (d.isPostgres()) {
        ds.SetCommandText(QStringLiteral(
            "SELECT a.attname AS cname, format_type(a.atttypid, a.atttypmod) AS ctype, "
            "CASE WHEN a.attidentity IN ('a', 'd') THEN 1 ELSE 0 END AS cident "
            "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
            "WHERE n.nspname = current_schema() AND c.relname = lower(:t) AND a.attnum > 0 AND NOT a.attisdropped "
            "ORDER BY a.attnum"));
    } else {
        ds.SetCommandText(QStringLiteral("SELECT name AS cname, type AS ctype, pk AS cident FROM pragma_table_info(:t) ORDER BY cid"));
    }
    ds.SetParam(QStringLiteral("t"), m_table);
    ds.Open();
    for (; !ds.Eof(); ds.Next()) {
        db.append({ds.FieldByName(QStringLiteral("cname")).AsString(), ds.FieldByName(QStringLiteral("ctype")).AsString(),
                   ds.FieldByName(QStringLiteral("cident")).AsInteger() != 0});
    }

    QStringList out;
    if (db.isEmpty())
        return {QStringLiteral("%1: 数据库中没有此表").arg(m_table)};
    if (db.size() != m_columns.size())
        out << QStringLiteral("%1: 数据库有 %2 列，描述有 %3 列").arg(m_table).arg(db.size()).arg(m_columns.size());
    for (int i = 0; i < qMin(db.size(), m_columns.size()); ++i) {
        const TTdbColumn &c = m_columns[i];
        const DbColumn &b = db[i];
        if (b.name.compare(c.name, Qt::CaseInsensitive) != 0) {
            out << QStringLiteral("%1: 第 %2 列是 %3，描述是 %4").arg(m_table).arg(i + 1).arg(b.name, c.name);
            continue;
        }
        if (typeClass(b.type) != expectedTypeClass(c.kind, d))
            out << QStringLiteral("%1.%2: 类型 %3 与描述不符").arg(m_table, c.name, b.type);
        if (b.identity != (c.kind == TTdbKind::Identity))
            out << QStringLiteral("%1.%2: 自增键与描述不符").arg(m_table, c.name);
    }
    return out;
}

// ---------------------------------------------------------------- TTdbRecord

TTdbRecord::TTdbRecord(const TTdbTableDef &def) : m_def(def)
{
    m_values.resize(def.ColumnCount());
    const QDateTime now = NowToSecond();
    for (int i = 0; i < def.ColumnCount(); ++i)
        m_values[i] = def.ClearValue(i, now);
}

void TTdbRecord::Clear()
{
    TvxDataObject::Clear();
    const QDateTime now = NowToSecond();
    for (int i = 0; i < m_def.ColumnCount(); ++i)
        m_values[i] = m_def.ClearValue(i, now);
}

QVariant TTdbRecord::converted(int column, const QVariant &value) const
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
    case TTdbKind::Boolean:
        return value.toBool();
    case TTdbKind::Identity:
    case TTdbKind::Blob:
        break;
    }
    return QVariant();
}

void TTdbRecord::SetValue(int column, const QVariant &value)
{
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
    case TTdbKind::Boolean:
        same = old.toBool() == v.toBool();
        break;
    case TTdbKind::Identity:
    case TTdbKind::Blob:
        return;
    }
    if (!same) {
        m_values[column] = v;
        SetModified(true);
    }
}

void TTdbRecord::StoreValue(int column, const QVariant &value)
{
    m_values[column] = converted(column, value);
}

void TTdbRecord::requireWritable(const char *operation) const
{
    if (m_def.IsReadOnly())
        throw EDataError(EDataError::Category::Other,
                         QStringLiteral("%1 只能读取，不能%2。").arg(m_def.Table(), QString::fromUtf8(operation)));
}

bool TTdbRecord::addressedByIdentity() const
{
    // A stored row of a table with an identity is addressed by it in Update and Delete even when
    // its row condition is a code, so that a code changed in an editor still reaches its row.
    if (!m_def.HasIdentity())
        return false;
    const QList<int> &cond = m_def.RowCondition();
    return Stored() || (cond.size() == 1 && cond.first() == m_def.IdentityIndex());
}

QString TTdbRecord::rowCondition(TSqlParamList &params, bool byIdentity) const
{
    const QList<int> columns = byIdentity ? QList<int>{m_def.IdentityIndex()} : m_def.RowCondition();
    QStringList parts;
    for (int i : columns) {
        const QString p = QStringLiteral(":k%1").arg(parts.size());
        parts << QLatin1Char('(') + m_def.ColumnName(i) + QStringLiteral(" = ") + p + QLatin1Char(')');
        params.append({p, i == m_def.IdentityIndex() ? QVariant(ID()) : m_values[i]});
    }
    return parts.join(QStringLiteral(" AND "));
}

QVariant TTdbRecord::boundValue(int column) const
{
    const QVariant &v = m_values[column];
    if (m_def.Kind(column) == TTdbKind::Text && v.toString().isNull())
        return QStringLiteral(""); // the family writes empty texts, never NULL
    return v;
}

void TTdbRecord::run(const QString &sql, const TSqlParamList &params, bool returningKey)
{
    TClientDataSet *ds = DataSet();
    ds->Close();
    ds->SetCommandText(sql);
    for (const auto &p : params)
        ds->SetParam(p.first, p.second);
    if (returningKey)
        SetID(int(ds->ExecuteInsert(m_def.IdentityColumn())));
    else
        ds->Execute();
}

TSqlParamList TTdbRecord::writtenValues(bool update, const QDateTime &now) const
{
    TSqlParamList params;
    for (int i = 0; i < m_def.ColumnCount(); ++i) {
        const TTdbKind kind = m_def.Kind(i);
        if (kind == TTdbKind::Identity || kind == TTdbKind::Blob || (update && m_def.IsInsertOnly(i)))
            continue;
        const bool stamped = update ? m_def.IsStampedOnUpdate(i) : m_def.IsStampedOnInsert(i);
        params.append({m_def.ValueParam(i), stamped ? QVariant(now) : boundValue(i)});
    }
    return params;
}

void TTdbRecord::keepStamps(bool update, const QDateTime &now)
{
    for (int i = 0; i < m_def.ColumnCount(); ++i) {
        if (update ? m_def.IsStampedOnUpdate(i) : m_def.IsStampedOnInsert(i))
            m_values[i] = now;
    }
}

void TTdbRecord::Insert()
{
    requireWritable("新增");
    const QDateTime now = NowToSecond();
    run(m_def.InsertSql(), writtenValues(false, now), m_def.HasIdentity());
    keepStamps(false, now);
    SetModified(false);
}

void TTdbRecord::Update()
{
    if (!Modified())
        return;
    requireWritable("修改");
    const QDateTime now = NowToSecond();
    TSqlParamList params = writtenValues(true, now);
    const QString where = rowCondition(params, addressedByIdentity());
    run(m_def.UpdateSqlHead() + where, params, false);
    keepStamps(true, now);
    SetModified(false);
}

void TTdbRecord::Delete()
{
    requireWritable("删除");
    TSqlParamList params;
    const QString where = rowCondition(params, addressedByIdentity());
    run(QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_def.Table(), where), params, false);
}

void TTdbRecord::Load()
{
    requireWritable("按行条件读取");
    TSqlParamList params;
    const QString where = rowCondition(params, false);
    LoadWhere(where, params);
}

void TTdbRecord::LoadWhere(const QString &condition, TSqlParams params)
{
    LoadWhere(condition, TSqlParamList(params.begin(), params.end()));
}

void TTdbRecord::LoadWhere(const QString &condition, const TSqlParamList &params)
{
    TClientDataSet *ds = DataSet();
    ds->Close();
    ds->SetCommandText(m_def.SelectSqlHead() + condition);
    for (const auto &p : params)
        ds->SetParam(p.first, p.second);
    ds->Open();
    if (ds->Eof())
        SetID(-1);
    else
        ReadRow(ds);
    ds->Close();
}

void TTdbRecord::ReadRow(TClientDataSet *dataSet)
{
    for (int i = 0; i < m_def.ColumnCount(); ++i) {
        const TTdbKind kind = m_def.Kind(i);
        if (kind == TTdbKind::Blob)
            continue;
        const TField f = dataSet->FieldByName(m_def.ColumnName(i));
        switch (kind) {
        case TTdbKind::Identity:
            SetID(f.AsInteger());
            break;
        case TTdbKind::Integer:
            m_values[i] = f.AsInteger();
            break;
        case TTdbKind::Float:
            m_values[i] = f.AsFloat();
            break;
        case TTdbKind::Text:
            m_values[i] = trimmedText(f.AsString());
            break;
        case TTdbKind::DateTime:
            m_values[i] = f.AsDateTime();
            break;
        case TTdbKind::Boolean:
            m_values[i] = f.AsBoolean();
            break;
        case TTdbKind::Blob:
            break;
        }
    }
    SetModified(false);
}

void TTdbRecord::LoadFromDataSet(TClientDataSet *dataSet)
{
    if (dataSet->Eof())
        SetID(-1);
    else
        ReadRow(dataSet);
}

// ---------------------------------------------------------------- TTdbList

int TTdbList::GetRecordCount()
{
    const QString counted = m_def.HasIdentity() ? m_def.IdentityColumn() : QStringLiteral("*");
    return CountWithFilter(QStringLiteral("SELECT Count(%1) AS cRecordCount FROM %2 WHERE 1 = 1").arg(counted, m_def.Table()));
}

int TTdbList::Open()
{
    return OpenWithFilter(QStringLiteral("SELECT %1.* FROM %1 WHERE 1 = 1").arg(m_def.Table()));
}
