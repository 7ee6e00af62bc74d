#include "uTDataService.h"

#include "uTBackgroundWork.h"
#include "uTReadingConnection.h"

#include "uTCommitSteps.h"
#include "uTDateText.h"

#include "uTAppPaths.h"
#include "uTqrInifile.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <dlfcn.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <thread>
#include <unicode/coll.h>
#include <unicode/locid.h>

Q_LOGGING_CATEGORY(lcData, "kvs.framework.data")

// ---------------------------------------------------------------- EDataError

namespace {

constexpr int kMaxDetailLength = 2000;

QString capped(const QString &text)
{
    return text.size() > kMaxDetailLength ? text.left(kMaxDetailLength) + QStringLiteral("…") : text;
}

EDataError::Category categorize(const QSqlError &error, bool postgres)
{
    const QString code = error.nativeErrorCode();
    if (!postgres) {
        bool numeric = false;
        const int sqliteCode = code.toInt(&numeric);
        // SQLite's extended result codes. Qt marks a failed step as a connection error whatever
        // the cause, so the code alone decides (Qt's transaction calls drop it: Other).
        if (!numeric)
            return EDataError::Category::Other;
        if (sqliteCode == 2067 || sqliteCode == 1555) // SQLITE_CONSTRAINT_UNIQUE, _PRIMARYKEY
            return EDataError::Category::Duplicate;
        if (sqliteCode == 787) // SQLITE_CONSTRAINT_FOREIGNKEY
            return EDataError::Category::InUse;
        switch (sqliteCode & 0xff) {
        case 5: // SQLITE_BUSY
        case 6: // SQLITE_LOCKED
            return EDataError::Category::Busy;
        case 10: // SQLITE_IOERR
        case 14: // SQLITE_CANTOPEN
        case 26: // SQLITE_NOTADB
            return EDataError::Category::Connection;
        default:
            return EDataError::Category::Other;
        }
    }
    // PostgreSQL's SQLSTATE. The server gives one with every error; libpq gives none when it
    // loses the server (Qt's own checks give neither a code nor a database text).
    if (code.isEmpty())
        return error.type() == QSqlError::ConnectionError || !error.databaseText().isEmpty()
            ? EDataError::Category::Connection
            : EDataError::Category::Other;
    if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") || code == QLatin1String("57P02")
        || code == QLatin1String("57P03"))
        return EDataError::Category::Connection;
    if (code == QLatin1String("23505"))
        return EDataError::Category::Duplicate;
    if (code == QLatin1String("23503"))
        return EDataError::Category::InUse;
    if (code == QLatin1String("55P03") || code == QLatin1String("40001") || code == QLatin1String("40P01"))
        return EDataError::Category::Busy;
    return EDataError::Category::Other;
}

} // namespace

EDataError::EDataError(Category category, const QString &userText, const QString &driverText,
                       const QString &driverCode, const QString &statement)
    : EAppError(userText), m_category(category), m_driverText(capped(ScrubDriverText(driverText))),
      m_driverCode(driverCode), m_statement(capped(ScrubStatement(statement)))
{
}

EDataError EDataError::FromDriver(const QSqlError &error, bool postgres, const QString &statement)
{
    const Category category = categorize(error, postgres);
    QString text = ScrubDriverText(error.databaseText());
    if (!error.driverText().isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + error.driverText();
    QString userText = CategoryText(category);
    // A full disk is the operator's to mend; "database or disk is full" alone sits in the details.
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    if ((!postgres && numeric && (code & 0xff) == 13) // SQLITE_FULL
        || (postgres && error.nativeErrorCode() == QLatin1String("53100"))) // disk_full
        userText = QStringLiteral("磁盘空间已满，数据库无法写入，本次修改未保存。请清理数据库所在磁盘后重试。");
    EDataError e(category, userText, text, error.nativeErrorCode(), statement);
    e.m_general = true;
    return e;
}

EDataError EDataError::Refused(const QString &userText, const QString &details, const QString &statement)
{
    EDataError e(Category::Other, userText, details, QString(), statement);
    e.m_general = true;
    return e;
}

namespace {

QString tooLongText(const QString &name, int length, int most)
{
    return QStringLiteral("“%1”有%2个字符，超过了可以保存的%3个字符，请缩短后再保存。").arg(name).arg(length).arg(most);
}

} // namespace

EDataError EDataError::TooLong(const QString &table, const QString &column, int length, int most)
{
    EDataError e = Refused(tooLongText(column, length, most), QStringLiteral("栏位 ") + table + QLatin1Char('.') + column, QString());
    e.m_field = column;
    e.m_length = length;
    e.m_most = most;
    return e;
}

EDataError EDataError::WithFieldCaption(const QString &caption) const
{
    if (m_field.isEmpty() || caption.isEmpty())
        return *this;
    EDataError e(m_category, tooLongText(caption, m_length, m_most), m_driverText, m_driverCode, m_statement);
    e.m_general = m_general;
    e.m_field = m_field;
    e.m_length = m_length;
    e.m_most = m_most;
    return e;
}

QString EDataError::CategoryText(Category category)
{
    switch (category) {
    case Category::Connection:
        return QStringLiteral("与数据库的连接已断开，请检查网络和数据库服务器后重试。");
    case Category::Busy:
        return QStringLiteral("另一台工作站正在使用数据库，请稍候再试。");
    case Category::Duplicate:
        return QStringLiteral("已有相同编码或名称的记录，不能重复保存。");
    case Category::InUse:
        return QStringLiteral("该记录仍被其他资料引用，不能删除或更改。");
    case Category::Other:
        break;
    }
    return QStringLiteral("数据库操作出现错误。");
}

QString EDataError::TextFor(const QString &action) const
{
    if (!m_general || action.isEmpty())
        return Message();
    return action + QStringLiteral("失败：") + Message();
}

QString EDataError::Details() const
{
    QStringList lines;
    if (!m_driverText.isEmpty())
        lines << QStringLiteral("数据库返回：") + m_driverText;
    if (!m_driverCode.isEmpty())
        lines << QStringLiteral("错误代码：") + m_driverCode;
    if (!m_statement.isEmpty())
        lines << QStringLiteral("语句：") + m_statement;
    return lines.join(QLatin1Char('\n'));
}

namespace {

//! The words after which a quoted name is an object's name, not a value.
bool namesAnObject(const QString &before)
{
    static const QRegularExpression word(QStringLiteral(
        "\\b(constraint|relation|table|column|index|schema|type|function|collation|database|role|user|sequence|"
        "view|trigger|encoding|operator|extension|cursor|statement|savepoint|domain|tablespace)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    return word.match(before).hasMatch();
}

//! Cuts out every quoted run of the line (doubled quotes inside count as part of it), except
//! double-quoted object names.
QString cutQuoted(const QString &line)
{
    QString out;
    out.reserve(line.size());
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c != QLatin1Char('\'') && c != QLatin1Char('"')) {
            out += c;
            continue;
        }
        int j = i + 1;
        for (; j < line.size(); ++j) {
            if (line.at(j) == c) {
                if (j + 1 < line.size() && line.at(j + 1) == c) {
                    ++j;
                    continue;
                }
                break;
            }
        }
        const bool keep = c == QLatin1Char('"') && namesAnObject(out);
        out += keep ? line.mid(i, j - i + 1) : QString(c) + QStringLiteral("…") + QString(c);
        i = j;
    }
    return out;
}

//! The SQLite connection under a Qt connection; null for any other driver.
sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.data());
}

//! The few calls of libpq the data service makes itself (COPY, the connection's state), taken
//! from the libpq that Qt's PostgreSQL driver loaded. The program does not link libpq: with its
//! encryption, Kerberos and LDAP libraries it would be loaded and bound at every start (some 4 ms
//! of processor time before main), even on the embedded database, where nothing calls it.
struct TLibpq
{
    decltype(&::PQexec) exec = nullptr;
    decltype(&::PQresultStatus) resultStatus = nullptr;
    decltype(&::PQclear) clear = nullptr;
    decltype(&::PQputCopyData) putCopyData = nullptr;
    decltype(&::PQputCopyEnd) putCopyEnd = nullptr;
    decltype(&::PQgetResult) getResult = nullptr;
    decltype(&::PQerrorMessage) errorMessage = nullptr;
    decltype(&::PQresultErrorMessage) resultErrorMessage = nullptr;
    decltype(&::PQresultErrorField) resultErrorField = nullptr;
    decltype(&::PQstatus) status = nullptr;
    decltype(&::PQexecParams) execParams = nullptr;
    decltype(&::PQcmdTuples) cmdTuples = nullptr;
    decltype(&::PQntuples) ntuples = nullptr;
    decltype(&::PQnfields) nfields = nullptr;
    decltype(&::PQgetisnull) getisnull = nullptr;
    decltype(&::PQgetvalue) getvalue = nullptr;
    decltype(&::PQgetlength) getlength = nullptr;
    // A reading connection's cancel request; not needed by the rest.
    decltype(&::PQgetCancel) getCancel = nullptr;
    decltype(&::PQcancel) cancel = nullptr;
    decltype(&::PQfreeCancel) freeCancel = nullptr;
    bool loaded = false;
};

//! libpq's calls, or nullptr when they cannot be found. Asked for only once a connection of Qt's
//! PostgreSQL driver exists, which has libpq loaded already (libpq's soname has been libpq.so.5
//! since PostgreSQL 8.2).
const TLibpq *libpq()
{
    static const TLibpq api = [] {
        TLibpq a;
        void *lib = dlopen("libpq.so.5", RTLD_LAZY | RTLD_NOLOAD);
        if (!lib)
            lib = dlopen("libpq.so.5", RTLD_LAZY);
        if (!lib) {
            qCWarning(lcData) << "libpq could not be found:" << dlerror();
            return a;
        }
        const auto take = [lib](auto &fn, const char *name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            return fn != nullptr;
        };
        a.loaded = take(a.exec, "PQexec") && take(a.resultStatus, "PQresultStatus") && take(a.clear, "PQclear")
                   && take(a.putCopyData, "PQputCopyData") && take(a.putCopyEnd, "PQputCopyEnd")
                   && take(a.getResult, "PQgetResult") && take(a.errorMessage, "PQerrorMessage")
                   && take(a.resultErrorMessage, "PQresultErrorMessage") && take(a.resultErrorField, "PQresultErrorField")
                   && take(a.status, "PQstatus") && take(a.execParams, "PQexecParams") && take(a.cmdTuples, "PQcmdTuples")
                   && take(a.ntuples, "PQntuples") && take(a.nfields, "PQnfields") && take(a.getisnull, "PQgetisnull")
                   && take(a.getvalue, "PQgetvalue") && take(a.getlength, "PQgetlength");
        if (!a.loaded)
            qCWarning(lcData) << "libpq lacks a call the data service makes";
        if (!take(a.getCancel, "PQgetCancel") || !take(a.cancel, "PQcancel") || !take(a.freeCancel, "PQfreeCancel"))
            a.getCancel = nullptr;
        return a;
    }();
    return api.loaded ? &api : nullptr;
}

//! The PostgreSQL connection under a Qt connection; null for any other driver (and when libpq's
//! calls cannot be found, so that nothing calls them).
PGconn *postgresHandle(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // Qt names the type by libpq's struct: "pg_conn*".
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    return libpq() ? *static_cast<PGconn *const *>(handle.data()) : nullptr;
}

//! Appends one value (already converted by the dialect) as a field of COPY's text format; false
//! for a value of a type the format is not written for here.
bool appendCopyField(QByteArray &out, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        out += "\\N";
        return true;
    }
    switch (value.metaType().id()) {
    case QMetaType::QString: {
        // The runs between the characters the format escapes go in whole.
        const QByteArray text = static_cast<const QString *>(value.constData())->toUtf8();
        qsizetype from = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char *escaped = nullptr;
            switch (text[i]) {
            case '\\':
                escaped = "\\\\";
                break;
            case '\t':
                escaped = "\\t";
                break;
            case '\n':
                escaped = "\\n";
                break;
            case '\r':
                escaped = "\\r";
                break;
            default:
                continue;
            }
            out.append(text.constData() + from, i - from);
            out += escaped;
            from = i + 1;
        }
        out.append(text.constData() + from, text.size() - from);
        return true;
    }
    case QMetaType::Double: {
        const double number = *static_cast<const double *>(value.constData());
        if (!std::isfinite(number))
            return false;
        // The shortest text that reads back as the same double. QByteArray::number writes it
        // through a QString, which took a seventh of an import's time on a server at 50,000 foods.
        char text[32];
        const std::to_chars_result written = std::to_chars(text, text + sizeof text, number);
        out.append(text, written.ptr - text);
        return true;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
        out += QByteArray::number(value.toLongLong());
        return true;
    default:
        return false;
    }
}

//! Binds one value (already converted by the dialect) the way Qt's SQLite driver binds it. Texts
//! and blobs are bound without a copy: the value must live until the statement has run.
int bindSqlite(sqlite3_stmt *stmt, int index, QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return sqlite3_bind_null(stmt, index);
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, index, value.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return sqlite3_bind_int64(stmt, index, value.toLongLong());
    case QMetaType::QByteArray: {
        // A null text or byte array is NULL, an empty one is not.
        const auto *bytes = static_cast<const QByteArray *>(value.constData());
        if (bytes->isNull())
            return sqlite3_bind_null(stmt, index);
        return sqlite3_bind_blob(stmt, index, bytes->constData(), int(bytes->size()), SQLITE_STATIC);
    }
    case QMetaType::QString:
        break;
    default:
        value = value.toString();
        break;
    }
    const auto *text = static_cast<const QString *>(value.constData());
    if (text->isNull())
        return sqlite3_bind_null(stmt, index);
    return sqlite3_bind_text16(stmt, index, text->utf16(), int(text->size() * sizeof(QChar)), SQLITE_STATIC);
}

//! Binds a value of a row written in bulk as bindSqlite binds what the dialect makes of it. The
//! numbers and texts that fill a table's rows need no conversion and are bound where they are
//! (the row outlives the statement's step); anything else is converted into the scratch value,
//! which holds it until the step.
int bindSqliteRowValue(sqlite3_stmt *stmt, int index, const QVariant &value, const TSqlDialect &dialect, QVariant &scratch)
{
    switch (value.metaType().id()) {
    case QMetaType::Double:
        if (!value.isNull())
            return sqlite3_bind_double(stmt, index, *static_cast<const double *>(value.constData()));
        break;
    case QMetaType::Int:
        if (!value.isNull())
            return sqlite3_bind_int64(stmt, index, *static_cast<const int *>(value.constData()));
        break;
    case QMetaType::QString:
        // A null text is stored as the dialect says (empty, never NULL).
        if (const auto *text = static_cast<const QString *>(value.constData()); !value.isNull() && !text->isNull())
            return sqlite3_bind_text16(stmt, index, text->utf16(), int(text->size() * sizeof(QChar)), SQLITE_STATIC);
        break;
    default:
        break;
    }
    scratch = dialect.ToDb(value);
    return bindSqlite(stmt, index, scratch);
}

} // namespace

QString ScrubDriverText(const QString &text)
{
    static const QRegularExpression echoLine(
        QStringLiteral("^\\s*(DETAIL|CONTEXT|HINT|QUERY|WHERE|STATEMENT|LINE \\d+)\\s*:|^\\s*\\^\\s*$"));
    static const QRegularExpression keyValues(QStringLiteral("=\\([^)]*\\)"));
    static const QRegularExpression failingRow(QStringLiteral("Failing row contains.*$"));
    static const QRegularExpression bytes(QStringLiteral("0x[0-9A-Fa-f]{2}(\\s+0x[0-9A-Fa-f]{2})*"));
    QStringList kept;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty() || echoLine.match(line).hasMatch())
            continue;
        QString l = cutQuoted(line);
        l.replace(keyValues, QStringLiteral("=(…)"));
        l.replace(failingRow, QStringLiteral("Failing row contains (…)"));
        l.replace(bytes, QStringLiteral("0x…"));
        kept << l.trimmed();
    }
    return kept.join(QLatin1Char('\n'));
}

QString ScrubStatement(const QString &sql)
{
    QString out;
    out.reserve(sql.size());
    for (int i = 0; i < sql.size(); ++i) {
        if (sql.at(i) != QLatin1Char('\'')) {
            out += sql.at(i);
            continue;
        }
        int j = i + 1;
        for (; j < sql.size(); ++j) {
            if (sql.at(j) == QLatin1Char('\'')) {
                if (j + 1 < sql.size() && sql.at(j + 1) == QLatin1Char('\'')) {
                    ++j;
                    continue;
                }
                break;
            }
        }
        out += QStringLiteral("'…'");
        i = j;
    }
    return out;
}

// ---------------------------------------------------------------- TField

QString TField::FieldName() const
{
    return m_dataSet->m_fieldNames.value(m_index);
}

QVariant TField::Value() const
{
    return m_dataSet->Value(m_row < 0 ? m_dataSet->m_row : m_row, m_index);
}

bool TField::IsNull() const
{
    const QVariant v = Value();
    return !v.isValid() || v.isNull();
}

QString TField::AsString() const
{
    return StringOf(Value());
}

QString TField::StringOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return *static_cast<const QString *>(v.constData());
    case QMetaType::QDateTime:
        return DateTimeText(v.toDateTime());
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}

int TField::AsInteger() const
{
    return int(AsLargeInt());
}

qint64 TField::AsLargeInt() const
{
    return LargeIntOf(Value());
}

qint64 TField::LargeIntOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    switch (v.metaType().id()) {
    case QMetaType::Double:
        return qint64(std::llround(*static_cast<const double *>(v.constData())));
    case QMetaType::Int:
        return *static_cast<const int *>(v.constData());
    case QMetaType::LongLong:
        return *static_cast<const qint64 *>(v.constData());
    default:
        break;
    }
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (ok)
        return n;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? qint64(std::llround(d)) : 0;
}

double TField::AsFloat() const
{
    return FloatOf(Value());
}

double TField::FloatOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return 0.0;
    if (v.metaType().id() == QMetaType::Double)
        return *static_cast<const double *>(v.constData());
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : v.toString().trimmed().toDouble();
}

bool TField::AsBoolean() const
{
    return BooleanOf(Value());
}

bool TField::BooleanOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return false;
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("true") || (s != QLatin1String("false") && s.toInt() != 0);
    }
    return v.toLongLong() != 0;
}

QDateTime TField::AsDateTime() const
{
    return DateTimeOf(Value());
}

QDateTime TField::DateTimeOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QDateTime();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().startOfDay();
    const QString s = v.toString().trimmed();
    QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s, Qt::ISODate);
        if (d.isValid())
            dt = d.startOfDay();
    }
    return dt;
}

QDate TField::AsDate() const
{
    return AsDateTime().date();
}

QByteArray TField::AsBytes() const
{
    return Value().toByteArray();
}

// ---------------------------------------------------------------- TRowStore

namespace {

//! Types whose value fits in eight bytes and is copied as bytes.
bool heldInPlace(const QMetaType &type)
{
    switch (type.id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return type.sizeOf() <= qsizetype(sizeof(quint64));
    default:
        return false;
    }
}

constexpr int kMostTypes = 0x7f;
//! A text up to this many UTF-16 units lies in the column's buffer and is copied when read; a
//! longer one is kept as its own string and shared when read, as the driver gave it.
constexpr qsizetype kShortText = 64;
//! The length written before a null string in the buffer (a null text in a value that is not null).
constexpr char16_t kNullText = 0xffff;

//! The powers of ten a number held in four bytes is divided by.
constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

//! A double as a whole number of 28 bits over a power of ten (the scale in the top four bits),
//! when that division gives back exactly the same double: what a driver reads from a decimal of a
//! few digits, as food composition values are.
bool decimalCode(double v, quint32 &code)
{
    for (quint32 scale = 0; scale < std::size(kPow10); ++scale) {
        const double scaled = v * kPow10[scale];
        if (!(std::fabs(scaled) < double(1 << 27))) // a NaN too
            return false;
        const auto whole = qint32(std::nearbyint(scaled));
        // Far from a whole number, so not the scale: no division needed to tell.
        if (std::fabs(scaled - double(whole)) > 1e-6)
            continue;
        const double back = double(whole) / kPow10[scale];
        if (std::memcmp(&back, &v, sizeof v) == 0) {
            code = scale << 28 | (quint32(whole) & 0x0fffffffu);
            return true;
        }
    }
    return false;
}

double decimalValue(quint32 code)
{
    const qint32 whole = qint32(code << 4) >> 4;
    return double(whole) / kPow10[code >> 28];
}

} // namespace

void TRowStore::TColumn::Clear()
{
    tags.clear();
    sameTag = 0;
    narrow.clear();
    wide.clear();
    isWide = false;
    // A store of a few rows holds its values aside only (see encode).
    if (!chars.empty())
        chars.clear();
    if (!texts.empty())
        texts.clear();
    others.clear();
}

void TRowStore::Reset(int columns)
{
    // A store of a few rows (a record loaded by key, its statement opened again and again)
    // keeps its columns, their room and the types they met: made anew, each column's vectors
    // and type lists cost several allocations at every open, as much as the statement itself.
    // A larger store gives its memory back.
    const size_t n = size_t(qMax(0, columns));
    if (m_columns.size() == n && m_count <= kKeptRows && m_reserved <= kKeptRows) {
        if (m_count > 0) { // an empty store holds no values (see Remove)
            for (TColumn &c : m_columns)
                c.Clear();
        }
    } else {
        std::vector<TColumn>().swap(m_columns);
        m_columns.resize(n);
    }
    m_count = 0;
    m_reserved = 0;
}

void TRowStore::Reserve(int rows)
{
    if (rows <= m_count || rows <= m_reserved)
        return;
    m_reserved = rows;
    const auto inProportion = [&](size_t held) {
        // What the rows held take, for all the rows, with a quarter more for rows to come that
        // hold more than the first did.
        return m_count > 0 ? held + held * size_t(rows - m_count) / size_t(m_count) * 5 / 4 : held;
    };
    for (TColumn &c : m_columns) {
        if (c.isWide)
            c.wide.reserve(size_t(rows));
        else
            c.narrow.reserve(size_t(rows));
        if (!c.tags.empty())
            c.tags.reserve(size_t(rows));
        c.chars.reserve(inProportion(c.chars.size()));
        c.texts.reserve(inProportion(c.texts.size()));
        // The values of the first rows are kept aside (see encode); only those of the later
        // rows say how many the rows to come will put there.
        const size_t firstRows = std::min(c.others.size(), size_t(std::min(m_count, int(kKeptRows))));
        c.others.reserve(firstRows + inProportion(c.others.size() - firstRows));
    }
}

quint64 TRowStore::TColumn::data(size_t record) const
{
    if (isWide)
        return wide[record];
    const quint8 t = tag(record);
    return keptAside(record, t) ? narrow[record] : widened(*this, t, narrow[record]);
}

bool TRowStore::narrowed(const TColumn &column, quint8 tag, quint64 data, quint32 &code)
{
    code = 0;
    if (tag == 0 || (tag & kNullTag))
        return true;
    const int place = (tag & ~kNullTag) - 1;
    if (column.kinds[place] != 1) { // the place of a text or a variant
        code = quint32(data);
        return data <= 0xffffffffu;
    }
    const QMetaType type = column.types[place];
    if (type.id() == QMetaType::Double) {
        double v = 0;
        std::memcpy(&v, &data, sizeof v);
        return decimalCode(v, code);
    }
    if (type.sizeOf() <= 4) {
        code = quint32(data);
        return true;
    }
    qint64 v = 0;
    std::memcpy(&v, &data, sizeof v);
    code = quint32(v);
    return v == qint64(qint32(code));
}

quint64 TRowStore::widened(const TColumn &column, quint8 tag, quint32 code)
{
    if (tag == 0 || (tag & kNullTag))
        return 0;
    const int place = (tag & ~kNullTag) - 1;
    if (column.kinds[place] != 1)
        return code;
    const QMetaType type = column.types[place];
    quint64 data = 0;
    if (type.id() == QMetaType::Double) {
        const double v = decimalValue(code);
        std::memcpy(&data, &v, sizeof v);
    } else if (type.sizeOf() <= 4) {
        data = code;
    } else {
        const qint64 v = qint32(code);
        std::memcpy(&data, &v, sizeof v);
    }
    return data;
}

void TRowStore::encode(TColumn &column, size_t record, const QVariant &value, quint8 &tag, quint64 &data)
{
    data = 0;
    if (!value.isValid()) {
        tag = 0;
        return;
    }
    const QMetaType type = value.metaType();
    qsizetype place = column.types.indexOf(type);
    if (place < 0) {
        if (column.types.size() >= kMostTypes) {
            // A column of ever new types: kept aside as it came, under the first type's tag.
            tag = 1;
            data = column.others.size();
            column.others.push_back(value);
            return;
        }
        place = column.types.size();
        column.types.append(type);
        column.kinds.append(type.id() == QMetaType::QString ? 0 : heldInPlace(type) ? 1 : 2);
    }
    tag = quint8(place + 1);
    const quint8 kind = column.kinds[place];
    if (kind != 2 && value.isNull()) {
        tag |= kNullTag;
        return;
    }
    // A value of the first rows is kept aside as it came, as a variant of a kind kept so is: a
    // store of a few rows (a record loaded by key, opened again and again) neither takes its
    // values apart nor makes them again, and the compact forms save room only over many rows.
    if (kind == 2 || record < size_t(kKeptRows)) {
        data = column.others.size();
        column.others.push_back(value);
        return;
    }
    switch (kind) {
    case 0: {
        // The place's lowest bit tells a text in the buffer (0) from one kept as a string (1).
        const QString *text = static_cast<const QString *>(value.constData());
        if (text->size() > kShortText) {
            data = quint64(column.texts.size()) << 1 | 1;
            column.texts.push_back(*text);
            break;
        }
        data = quint64(column.chars.size()) << 1;
        column.chars.push_back(text->isNull() ? kNullText : char16_t(text->size()));
        column.chars.insert(column.chars.end(), reinterpret_cast<const char16_t *>(text->constData()),
                            reinterpret_cast<const char16_t *>(text->constData()) + text->size());
        break;
    }
    default:
        std::memcpy(&data, value.constData(), size_t(type.sizeOf()));
        break;
    }
}

void TRowStore::setTag(TColumn &column, size_t record, quint8 tag)
{
    if (column.tags.empty()) {
        if (record == 0 && column.size() <= 1)
            column.sameTag = tag;
        if (tag == column.sameTag)
            return;
        column.tags.reserve(std::max(column.narrow.capacity(), column.wide.capacity())); // as reserved
        column.tags.assign(column.size(), column.sameTag);
    }
    column.tags[record] = tag;
}

void TRowStore::setData(TColumn &column, size_t record, quint8 tag, quint64 data)
{
    quint32 code = 0;
    if (!column.isWide) {
        if (keptAside(record, tag)) {
            column.narrow[record] = quint32(data); // a place among the first rows' values
            return;
        }
        if (narrowed(column, tag, data, code)) {
            column.narrow[record] = code;
            return;
        }
        // The first value that does not fit: the column goes to eight bytes a row.
        std::vector<quint64> wide;
        wide.reserve(column.narrow.capacity()); // as reserved
        wide.resize(column.narrow.size());
        for (size_t r = 0; r < wide.size(); ++r)
            wide[r] = r == record ? 0 : column.data(r);
        std::vector<quint32>().swap(column.narrow);
        column.wide = std::move(wide);
        column.isWide = true;
    }
    column.wide[record] = data;
}

void TRowStore::Append(int column, const QVariant &value)
{
    TColumn &c = m_columns[size_t(column)];
    const size_t record = c.size();
    quint8 tag = 0;
    quint64 data = 0;
    encode(c, record, value, tag, data);
    if (c.isWide)
        c.wide.push_back(0);
    else
        c.narrow.push_back(0);
    if (!c.tags.empty())
        c.tags.push_back(c.sameTag);
    setTag(c, record, tag);
    setData(c, record, tag, data);
}

void TRowStore::Append(int column, QVariant &&value)
{
    TColumn &c = m_columns[size_t(column)];
    const size_t record = c.size();
    // A value of the first rows, of a type the column has met, not null: kept aside as it came
    // (see encode), taken over rather than copied.
    if (record < size_t(kKeptRows) && !c.isWide && !value.isNull()) {
        const QMetaType type = value.metaType();
        qsizetype place = 0;
        while (place < c.types.size() && c.types[place] != type)
            ++place;
        if (place < c.types.size()) {
            const auto tag = quint8(place + 1);
            const size_t data = c.others.size();
            c.others.push_back(std::move(value));
            c.narrow.push_back(quint32(data));
            if (c.tags.empty() && (record == 0 || tag == c.sameTag)) {
                c.sameTag = tag; // every row so far of one kind (see setTag)
                return;
            }
            if (!c.tags.empty())
                c.tags.push_back(c.sameTag);
            setTag(c, record, tag);
            return;
        }
    }
    Append(column, std::as_const(value));
}

bool TRowStore::Squeeze(const QDeadlineTimer &deadline)
{
    if (m_count <= kKeptRows)
        return true; // kept for the next open (see Reset)
    const auto loose = [](const auto &values) { return values.capacity() > values.size(); };
    for (TColumn &c : m_columns) {
        // A column given back already is passed over: a squeeze taken up again goes on where it
        // stopped.
        if (!loose(c.tags) && !loose(c.narrow) && !loose(c.wide) && !loose(c.chars) && !loose(c.texts) && !loose(c.others))
            continue;
        c.tags.shrink_to_fit();
        c.narrow.shrink_to_fit();
        c.wide.shrink_to_fit();
        c.chars.shrink_to_fit();
        c.texts.shrink_to_fit();
        c.others.shrink_to_fit();
        if (deadline.hasExpired())
            return false;
    }
    return true;
}

QVariant TRowStore::Value(int record, int column) const
{
    if (record < 0 || record >= m_count || column < 0 || column >= int(m_columns.size()))
        return QVariant();
    const TColumn &c = m_columns[size_t(column)];
    const quint8 tag = c.tag(size_t(record));
    if (tag == 0)
        return QVariant();
    const int place = (tag & ~kNullTag) - 1;
    const quint64 data = c.data(size_t(record));
    const QMetaType type = c.types[place];
    if (tag & kNullTag)
        return QVariant(type); // a null of the type, as the driver gives it
    if (size_t(record) < size_t(kKeptRows))
        return c.others[size_t(data)]; // kept as it came
    switch (c.kinds[place]) {
    case 0: {
        if (data & 1)
            return QVariant(c.texts[size_t(data >> 1)]);
        const char16_t *at = c.chars.data() + (data >> 1);
        if (*at == kNullText)
            return QVariant(QString());
        return QVariant(QString(reinterpret_cast<const QChar *>(at + 1), qsizetype(*at)));
    }
    case 1:
        // The types a driver gives most, made directly.
        switch (type.id()) {
        case QMetaType::Int:
            return QVariant(qint32(quint32(data)));
        case QMetaType::LongLong:
            return QVariant(qint64(data));
        case QMetaType::Double: {
            double v = 0;
            std::memcpy(&v, &data, sizeof v);
            return QVariant(v);
        }
        default:
            return QVariant(type, &data);
        }
    default:
        return c.others[size_t(data)];
    }
}

const QVariant &TRowStore::valueMade(int record, int column, QVariant &scratch) const
{
    if (record >= 0 && record < m_count && column >= 0 && column < int(m_columns.size())) {
        const TColumn &c = m_columns[size_t(column)];
        const quint8 tag = c.tag(size_t(record));
        if (tag != 0 && !(tag & kNullTag) && c.kinds[(tag & ~kNullTag) - 1] == 2)
            return c.others[size_t(c.data(size_t(record)))];
    }
    scratch = Value(record, column);
    return scratch;
}

void TRowStore::Write(int record, int column, const QVariant &value)
{
    if (record < 0 || record >= m_count || column < 0 || column >= int(m_columns.size()))
        return;
    TColumn &c = m_columns[size_t(column)];
    const quint8 old = c.tag(size_t(record));
    // The string or variant the cell held goes at once; its place stays unused, as does a
    // short text's room in the buffer.
    if (old != 0 && !(old & kNullTag)) {
        const int kind = keptAside(size_t(record), old) ? 2 : c.kinds.value((old & ~kNullTag) - 1, 2);
        const quint64 data = c.data(size_t(record));
        if (kind == 0 && (data & 1))
            c.texts[size_t(data >> 1)] = QString();
        else if (kind == 2)
            c.others[size_t(data)] = QVariant();
    }
    quint8 tag = 0;
    quint64 data = 0;
    encode(c, size_t(record), value, tag, data);
    setTag(c, size_t(record), tag);
    setData(c, size_t(record), tag, data);
}

void TRowStore::Remove(int record)
{
    if (record < 0 || record >= m_count)
        return;
    // A row removed among the first rows brings the row after them among them: its value goes
    // aside as it came (see encode), its compact form is given up.
    const size_t last = size_t(kKeptRows) - 1;
    const bool shiftsIn = size_t(record) <= last && m_count > kKeptRows;
    for (int column = 0; column < int(m_columns.size()); ++column) {
        const QVariant coming = shiftsIn ? Value(kKeptRows, column) : QVariant();
        if (shiftsIn)
            Write(kKeptRows, column, QVariant());
        Write(record, column, QVariant());
        TColumn &c = m_columns[size_t(column)];
        if (!c.tags.empty())
            c.tags.erase(c.tags.begin() + record);
        if (c.isWide)
            c.wide.erase(c.wide.begin() + record);
        else
            c.narrow.erase(c.narrow.begin() + record);
        if (shiftsIn) {
            quint8 tag = 0;
            quint64 data = 0;
            encode(c, last, coming, tag, data);
            setTag(c, last, tag);
            setData(c, last, tag, data);
        }
    }
    if (--m_count == 0) {
        for (TColumn &c : m_columns)
            c.Clear();
    }
}

// ---------------------------------------------------------------- TClientDataSet

TClientDataSet::TClientDataSet(TClientConnection *connection) : m_connection(connection) {}

TClientDataSet::~TClientDataSet() = default;

void TClientDataSet::SetConnection(TClientConnection *connection)
{
    if (connection != m_connection) {
        Close();
        m_query.reset();
        m_preparedText.clear();
    }
    m_connection = connection;
}

void TClientDataSet::SetCommandText(const QString &sql)
{
    m_commandText = sql;
    m_params.clear();
}

void TClientDataSet::SetParam(const QString &name, const QVariant &value)
{
    if (m_params.isEmpty() && name.startsWith(QLatin1Char(':'))) {
        m_params.append({name, value}); // the first value bound since the command was set
        return;
    }
    // The record classes bind by ":name" (and a statement of theirs is bound again and again):
    // the name is compared as given, not made anew.
    const bool colon = name.startsWith(QLatin1Char(':'));
    const QStringView bare = colon ? QStringView(name).mid(1) : QStringView(name);
    for (auto &p : m_params) {
        if (p.first.size() == bare.size() + 1 && QStringView(p.first).mid(1) == bare) {
            p.second = value;
            return;
        }
    }
    m_params.append({colon ? name : QLatin1Char(':') + name, value});
}

void TClientDataSet::ClearParams()
{
    m_params.clear();
}

QSqlQuery &TClientDataSet::prepared()
{
    if (!m_connection)
        throw EDataError(EDataError::Category::Connection, QStringLiteral("数据集没有连接。"));
    m_connection->CheckConnected();
    if (!m_query || m_preparedText != m_commandText) {
        m_fieldMapCurrent = false;
        m_query = std::make_unique<QSqlQuery>(m_connection->Database());
        m_query->setForwardOnly(true);
        if (!m_query->prepare(m_commandText)) {
            m_preparedText.clear();
            raise(*m_query);
        }
        m_preparedText = m_commandText;
    }
    return *m_query;
}

void TClientDataSet::bindAll(QSqlQuery &q)
{
    const TSqlDialect &d = m_connection->Dialect();
    for (const auto &p : std::as_const(m_params)) {
        // Numbers and texts that are not null go as they are (ToDb gives them back unchanged).
        const QVariant &v = p.second;
        switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double:
            if (!v.isNull()) {
                q.bindValue(p.first, v);
                continue;
            }
            break;
        case QMetaType::QString:
            if (!static_cast<const QString *>(v.constData())->isNull()) {
                q.bindValue(p.first, v);
                continue;
            }
            break;
        default:
            break;
        }
        q.bindValue(p.first, d.ToDb(v));
    }
}

void TClientDataSet::raise(const QSqlQuery &q)
{
    raiseError(q.lastError());
}

void TClientDataSet::raiseError(const QSqlError &driverError)
{
    m_preparedText.clear();
    m_connection->NoteFailure(driverError);
    const EDataError error = EDataError::FromDriver(driverError, m_connection->Dialect().isPostgres(), m_commandText);
    // Logged as the error keeps it: the driver's text without the values it echoes, the
    // statement with its placeholders.
    qCWarning(lcData).noquote() << "TClientDataSetError:" << error.Details().replace(QLatin1Char('\n'), QStringLiteral(" | "));
    throw error;
}

void TClientDataSet::checkText(const QString &text, const QString &where) const
{
    // PostgreSQL cannot store a NUL character and would cut the text or fail with a driver
    // error; a lone surrogate is no character at all and comes back as garbage. Every saved
    // text passes here: one look at each unit tells whether any check is needed.
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() == 0 || c.isSurrogate(); }))
        return;
    if (text.contains(QChar(u'\0')))
        throw EDataError::Refused(QStringLiteral("要保存的文本中含有空字符（NUL），不能保存。请删除该字符后再试。"),
                                  QStringLiteral("参数 ") + where, m_commandText);
    if (!text.isValidUtf16())
        throw EDataError::Refused(QStringLiteral("要保存的文本中含有无效的字符（不成对的代理项），不能保存。请删除该字符后再试。"),
                                  QStringLiteral("参数 ") + where, m_commandText);
}

void TClientDataSet::checkTexts() const
{
    // A statement prepared from this text has had it checked (a load by key runs it again and
    // again).
    if (m_preparedText.isEmpty() || m_preparedText != m_commandText)
        checkText(m_commandText, QStringLiteral("（语句）"));
    for (const auto &p : m_params) {
        if (p.second.metaType().id() == QMetaType::QString)
            checkText(*static_cast<const QString *>(p.second.constData()), p.first);
        else if (p.second.metaType().id() == QMetaType::QStringList)
            for (const QString &text : p.second.toStringList())
                checkText(text, p.first);
    }
}

bool TClientDataSet::run(QSqlQuery *&q, bool rows)
{
    checkTexts();
    if (m_connection)
        m_connection->CheckTransaction();
    // Statements without values run unprepared: PostgreSQL cannot prepare DDL.
    if (m_params.isEmpty()) {
        if (!m_connection)
            throw EDataError(EDataError::Category::Connection, QStringLiteral("数据集没有连接。"));
        m_connection->CheckConnected();
        m_query = std::make_unique<QSqlQuery>(m_connection->Database());
        m_query->setForwardOnly(true);
        m_preparedText.clear();
        m_fieldMapCurrent = false;
        q = m_query.get();
        return q->exec(m_commandText);
    }
    q = &prepared();
    // Set before each run: the same prepared statement may be opened and executed in turn.
    // Only PostgreSQL reads forward-only results a row at a time; SQLite's driver would keep a
    // copy of the rows of a statement that is not.
    const bool forwardOnly = rows || !m_connection->Dialect().isPostgres();
    if (q->isForwardOnly() != forwardOnly)
        q->setForwardOnly(forwardOnly);
    bindAll(*q);
    return q->exec();
}

int TClientDataSet::executeWithBinary()
{
    // Qt's driver writes every value into the statement's text, a byte as two hex digits, in
    // UTF-16 and again in UTF-8: a 50 MiB attachment took some 700 MiB. Past this size a binary
    // value is sent as it stands, as a binary parameter of libpq.
    constexpr qsizetype kLargeBinary = 1024 * 1024;
    if (!m_connection || !std::any_of(m_params.begin(), m_params.end(), [](const auto &p) {
            return p.second.metaType().id() == QMetaType::QByteArray && p.second.toByteArray().size() >= kLargeBinary;
        }))
        return -1;
    PGconn *pg = postgresHandle(m_connection->Database());
    if (!pg)
        return -1;
    const std::shared_ptr<PGresult> result = execOnLibpq(pg, false);
    return QByteArray(libpq()->cmdTuples(result.get())).toInt();
}

std::shared_ptr<PGresult> TClientDataSet::execOnLibpq(PGconn *pg, bool binaryResult)
{
    checkTexts();
    m_connection->CheckTransaction();
    m_connection->CheckConnected();

    // ":name" becomes "$n", outside quoted texts and names and past casts ("::").
    const QString &t = m_commandText;
    QString sql;
    QStringList names;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype end = t.indexOf(c, i + 1);
            if (end < 0)
                end = t.size() - 1;
            sql += QStringView(t).mid(i, end - i + 1);
            i = end;
        } else if (c == QLatin1Char(':') && i + 1 < t.size() && (t.at(i + 1).isLetter() || t.at(i + 1) == QLatin1Char('_'))
                   && (i == 0 || t.at(i - 1) != QLatin1Char(':'))) {
            qsizetype end = i + 1;
            while (end < t.size() && (t.at(end).isLetterOrNumber() || t.at(end) == QLatin1Char('_')))
                ++end;
            const QString name = t.mid(i, end - i);
            qsizetype n = names.indexOf(name);
            if (n < 0) {
                names << name;
                n = names.size() - 1;
            }
            sql += QLatin1Char('$') + QString::number(n + 1);
            i = end - 1;
        } else {
            sql += c;
        }
    }
    const TSqlDialect &d = m_connection->Dialect();
    std::vector<QVariant> values;
    std::vector<QByteArray> texts(size_t(names.size()));
    std::vector<const char *> data;
    std::vector<int> lengths, formats;
    std::vector<Oid> types;
    for (const QString &name : names) {
        const auto p = std::find_if(m_params.begin(), m_params.end(), [&](const auto &p) { return p.first == name; });
        const QVariant v = p == m_params.end() ? QVariant() : d.ToDb(p->second);
        values.push_back(v);
    }
    for (size_t i = 0; i < values.size(); ++i) {
        const QVariant &v = values[i];
        if (!v.isValid() || v.isNull()) {
            data.push_back(nullptr);
            lengths.push_back(0);
            formats.push_back(0);
            types.push_back(0);
        } else if (v.metaType().id() == QMetaType::QByteArray) {
            const QByteArray &bytes = *static_cast<const QByteArray *>(v.constData());
            data.push_back(bytes.constData());
            lengths.push_back(int(bytes.size()));
            formats.push_back(1);
            types.push_back(17); // bytea
        } else {
            texts[i] = v.toString().toUtf8();
            data.push_back(texts[i].constData());
            lengths.push_back(int(texts[i].size()));
            formats.push_back(0);
            types.push_back(0);
        }
    }
    const std::shared_ptr<PGresult> result(libpq()->execParams(pg, sql.toUtf8().constData(), int(values.size()), types.data(),
                                                               data.data(), lengths.data(), formats.data(), binaryResult ? 1 : 0),
                                           [](PGresult *r) { libpq()->clear(r); });
    const ExecStatusType status = libpq()->resultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const QSqlError error(QStringLiteral("QPSQL: Unable to create query"),
                              QString::fromUtf8(result ? libpq()->resultErrorMessage(result.get()) : libpq()->errorMessage(pg)).trimmed(),
                              QSqlError::StatementError,
                              QString::fromLatin1(result ? libpq()->resultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr));
        raiseError(error);
    }
    return result;
}

std::optional<qint64> TClientDataSet::ReadBytes(const QString &table, const QString &column, const QString &keyColumn,
                                                const QVariant &key, const TBytesSink &sink)
{
    // A piece small beside the value, large enough that a server's statement a piece costs
    // little: on PostgreSQL a compressed value is unpacked from its start up to the piece.
    constexpr qint64 kPiece = 4 * 1024 * 1024;
    const QString where = QStringLiteral(" FROM %1 WHERE %2 = :key").arg(table, keyColumn);
    Close();
    // The value's size (neither engine reads the value for it) and, on SQLite, the row's place.
    const bool postgres = m_connection && m_connection->Dialect().isPostgres();
    SetCommandText(QStringLiteral("SELECT length(%1) AS cSize").arg(column) + (postgres ? QString() : QStringLiteral(", rowid AS cRow"))
                   + where);
    SetParam(QStringLiteral("key"), key);
    Open();
    if (Eof()) {
        Close();
        return std::nullopt;
    }
    const qint64 size = Field(0).AsLargeInt();
    const qint64 row = postgres ? 0 : Field(1).AsLargeInt();
    Close();
    if (size <= 0)
        return 0;
    const auto changed = [&] {
        raiseError(QSqlError(QString(), QStringLiteral("the value changed while it was read"), QSqlError::StatementError));
    };

    if (sqlite3 *h = sqliteHandle(m_connection->Database())) {
        // The engine's incremental reading: only the pages of each piece are read.
        sqlite3_blob *raw = nullptr;
        const QByteArray tableName = table.toUtf8();
        const QByteArray columnName = column.toUtf8();
        if (sqlite3_blob_open(h, "main", tableName.constData(), columnName.constData(), row, 0, &raw) != SQLITE_OK) {
            sqlite3_blob_close(raw);
            raiseError(QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(h)), QSqlError::StatementError,
                                 QString::number(sqlite3_extended_errcode(h))));
        }
        const std::unique_ptr<sqlite3_blob, int (*)(sqlite3_blob *)> blob(raw, sqlite3_blob_close);
        if (sqlite3_blob_bytes(blob.get()) != size)
            changed();
        QByteArray buffer(qsizetype(std::min(size, kPiece)), Qt::Uninitialized);
        for (qint64 at = 0; at < size;) {
            const int n = int(std::min<qint64>(size - at, buffer.size()));
            if (sqlite3_blob_read(blob.get(), buffer.data(), n, int(at)) != SQLITE_OK)
                raiseError(QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(h)), QSqlError::StatementError,
                                     QString::number(sqlite3_extended_errcode(h))));
            at += n;
            if (!sink(QByteArrayView(buffer.constData(), n), size))
                return at;
        }
        return size;
    }

    PGconn *pg = postgresHandle(m_connection->Database());
    if (!pg)
        throw EDataError(EDataError::Category::Other, QStringLiteral("数据库驱动不支持分段读取二进制数据。"));
    // Each piece by a statement of its own, in binary: Qt's driver would read it as hex text.
    SetCommandText(QStringLiteral("SELECT substring(%1 FROM CAST(:at AS INTEGER) FOR CAST(:count AS INTEGER))").arg(column) + where);
    for (qint64 at = 0; at < size;) {
        const qint64 count = std::min(size - at, kPiece);
        SetParam(QStringLiteral("at"), at + 1);
        SetParam(QStringLiteral("count"), count);
        SetParam(QStringLiteral("key"), key);
        const std::shared_ptr<PGresult> result = execOnLibpq(pg, true);
        if (libpq()->ntuples(result.get()) < 1 || libpq()->getisnull(result.get(), 0, 0)
            || libpq()->getlength(result.get(), 0, 0) != count)
            changed();
        at += count;
        if (!sink(QByteArrayView(libpq()->getvalue(result.get(), 0, 0), count), size))
            return at;
    }
    return size;
}

int TClientDataSet::Execute()
{
    const TClientConnection::TWriting writing(m_connection);
    Close();
    if (const int rows = executeWithBinary(); rows >= 0)
        return rows;
    QSqlQuery *qp = nullptr;
    const bool ok = run(qp, false);
    QSqlQuery &q = *qp;
    if (!ok)
        raise(q);
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

qint64 TClientDataSet::ExecuteInsert(const QString &keyColumn)
{
    const TClientConnection::TWriting writing(m_connection);
    const QString base = m_commandText;
    const auto params = m_params;
    // The same insert runs again and again (a record class's rows): its text is made once, so
    // that the prepared statement is found again without building the text anew.
    if (m_returningBase != base || m_returningKey != keyColumn) {
        m_returningBase = base;
        m_returningKey = keyColumn;
        m_returningText = base + QStringLiteral(" RETURNING ") + keyColumn;
    }
    m_commandText = m_returningText;
    Close();
    QSqlQuery *qp = nullptr;
    const bool ok = run(qp, false);
    QSqlQuery &q = *qp;
    m_commandText = base;
    m_params = params;
    if (!ok)
        raise(q);
    qint64 key = -1;
    if (q.next())
        key = TField::LargeIntOf(q.value(0)); // the key as the driver gave it, read without a conversion
    q.finish();
    return key;
}

int TClientDataSet::ExecuteRows(const QList<QVariantList> &rows, const std::function<void(int done)> &progress)
{
    const TClientConnection::TWriting writing(m_connection);
    Close();
    checkText(m_commandText, QStringLiteral("（语句）"));
    // Every text is checked before the first row is written, as single statements check theirs.
    for (const QVariantList &row : rows)
        for (qsizetype i = 0; i < row.size(); ++i)
            if (row[i].metaType().id() == QMetaType::QString)
                checkText(*static_cast<const QString *>(row[i].constData()), QString::number(i + 1));
    QSqlQuery &q = prepared();
    m_connection->CheckTransaction();
    const TSqlDialect &d = m_connection->Dialect();
    const auto runQt = [&](const QVariantList &row) {
        for (int i = 0; i < row.size(); ++i)
            q.bindValue(i, d.ToDb(row[i]));
        if (!q.exec())
            raise(q);
    };

    // Qt's driver spends most of an insert in its own bookkeeping; a bulk write on the embedded
    // engine goes to its statement API on the same connection, so it stays in the transaction.
    sqlite3 *h = sqliteHandle(m_connection->Database());
    sqlite3_stmt *raw = nullptr;
    const QByteArray sql = m_commandText.toUtf8();
    if (h && sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        raw = nullptr;
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> stmt(raw, sqlite3_finalize);

    QVariantList values;
    int done = 0;
    for (const QVariantList &row : rows) {
        if (!stmt) {
            runQt(row);
        } else {
            values.resize(row.size());
            bool bound = sqlite3_bind_parameter_count(stmt.get()) == row.size();
            for (int i = 0; bound && i < row.size(); ++i)
                bound = bindSqliteRowValue(stmt.get(), i + 1, row[i], d, values[i]) == SQLITE_OK;
            if (!bound) {
                // Nothing ran: Qt binds the row again and reports why it does not fit.
                sqlite3_reset(stmt.get());
                runQt(row);
            } else if (sqlite3_step(stmt.get()) != SQLITE_DONE) {
                // The row is never run again: after a full disk or an I/O error SQLite has
                // already rolled the whole transaction back, and a second try would write this
                // row and every later one in autocommit, beside the restored old rows.
                const QSqlError error(QString(), QString::fromUtf8(sqlite3_errmsg(h)), QSqlError::StatementError,
                                      QString::number(sqlite3_extended_errcode(h)));
                sqlite3_reset(stmt.get());
                raiseError(error);
            } else {
                sqlite3_reset(stmt.get());
            }
        }
        ++done;
        if (progress)
            progress(done);
    }
    q.finish();
    return done;
}

int TClientDataSet::InsertRows(const QString &table, const QStringList &columns, const QList<QVariantList> &rows,
                               const std::function<void(int done)> &progress)
{
    QStringList params;
    for (int i = 0; i < columns.size(); ++i)
        params << QStringLiteral(":p%1").arg(i);
    SetCommandText(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QLatin1Char(',')), params.join(QLatin1Char(','))));
    if (!postgresHandle(m_connection->Database()))
        return ExecuteRows(rows, progress);

    // A value COPY is not written for here sends the rows to the inserts instead, before
    // anything is written: every value is looked at first.
    for (const QVariantList &row : rows) {
        if (row.size() != columns.size())
            return ExecuteRows(rows, progress);
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (row[i].metaType().id() == QMetaType::QString)
                checkText(*static_cast<const QString *>(row[i].constData()), QString::number(i + 1));
            if (!TCopyIn::Takes(row[i]))
                return ExecuteRows(rows, progress);
        }
    }
    const std::unique_ptr<TCopyIn> copy = BeginCopy(table, columns);
    for (const QVariantList &row : rows)
        copy->Add(row);
    const int done = copy->Finish();
    if (progress)
        for (int i = 1; i <= done; ++i)
            progress(i);
    return done;
}

std::unique_ptr<TCopyIn> TClientDataSet::BeginCopy(const QString &table, const QStringList &columns)
{
    const TClientConnection::TWriting writing(m_connection);
    QStringList params;
    for (int i = 0; i < columns.size(); ++i)
        params << QStringLiteral(":p%1").arg(i);
    const QString joined = columns.join(QLatin1Char(','));
    SetCommandText(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, joined, params.join(QLatin1Char(','))));
    PGconn *pg = postgresHandle(m_connection->Database());
    if (!pg)
        return nullptr;
    Close();
    m_connection->CheckConnected();
    std::unique_ptr<TCopyIn> copy(new TCopyIn(this, pg, QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, joined), columns.size()));
    PGresult *started = libpq()->exec(pg, copy->m_statement.toUtf8().constData());
    if (libpq()->resultStatus(started) != PGRES_COPY_IN) {
        copy->m_open = false;
        copy->fail(started);
    }
    libpq()->clear(started);
    return copy;
}

namespace {
//! Field maps told apart across every dataset (TClientDataSet::FieldMapSerial).
std::atomic<quint64> fieldMapSerials{0};
} // namespace

// ---------------------------------------------------------------- TCopyIn

namespace {
// COPY's text is sent in pieces of this size.
constexpr qsizetype kCopyPiece = 256 * 1024;
}

TCopyIn::TCopyIn(TClientDataSet *dataSet, PGconn *pg, const QString &statement, qsizetype columns)
    : m_dataSet(dataSet), m_pg(pg), m_statement(statement), m_columns(columns)
{
    m_data.reserve(kCopyPiece + 4096);
}

TCopyIn::~TCopyIn()
{
    if (m_open)
        Abandon();
}

bool TCopyIn::Takes(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return true;
    switch (value.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return true;
    case QMetaType::Double:
        return std::isfinite(*static_cast<const double *>(value.constData()));
    default:
        return false;
    }
}

bool TCopyIn::Add(const QVariantList &row)
{
    if (row.size() != m_columns)
        return false;
    for (qsizetype i = 0; i < row.size(); ++i) {
        if (row[i].metaType().id() == QMetaType::QString)
            m_dataSet->checkText(*static_cast<const QString *>(row[i].constData()), QString::number(i + 1));
        if (!Takes(row[i]))
            return false;
    }
    // COPY's text format: a line a row, fields apart by tabs.
    const TSqlDialect &d = m_dataSet->Connection()->Dialect();
    for (qsizetype i = 0; i < row.size(); ++i) {
        if (i > 0)
            m_data += '\t';
        appendCopyField(m_data, d.ToDb(row[i]));
    }
    m_data += '\n';
    ++m_rows;
    if (m_data.size() >= kCopyPiece)
        send();
    return true;
}

void TCopyIn::send()
{
    if (libpq()->putCopyData(m_pg, m_data.constData(), int(m_data.size())) != 1)
        fail(nullptr);
    m_data.clear();
}

int TCopyIn::Finish()
{
    if (!m_data.isEmpty())
        send();
    m_open = false;
    if (libpq()->putCopyEnd(m_pg, nullptr) != 1)
        fail(nullptr);
    PGresult *ended = libpq()->getResult(m_pg);
    if (libpq()->resultStatus(ended) != PGRES_COMMAND_OK)
        fail(ended);
    libpq()->clear(ended);
    while (PGresult *rest = libpq()->getResult(m_pg))
        libpq()->clear(rest);
    return m_rows;
}

void TCopyIn::Abandon()
{
    if (!m_open)
        return;
    m_open = false;
    m_data.clear();
    libpq()->putCopyEnd(m_pg, "abandoned by the client");
    while (PGresult *rest = libpq()->getResult(m_pg))
        libpq()->clear(rest);
}

void TCopyIn::fail(PGresult *result)
{
    const QSqlError error(QStringLiteral("COPY"), QString::fromUtf8(result ? libpq()->resultErrorMessage(result) : libpq()->errorMessage(m_pg)).trimmed(),
                          QSqlError::StatementError,
                          QString::fromLatin1(result ? libpq()->resultErrorField(result, PG_DIAG_SQLSTATE) : nullptr));
    libpq()->clear(result);
    if (m_open) {
        m_open = false;
        libpq()->putCopyEnd(m_pg, "abandoned by the client");
    }
    while (PGresult *rest = libpq()->getResult(m_pg))
        libpq()->clear(rest);
    // A session the server ended is worded as for every statement: the server and the restart.
    m_dataSet->Connection()->NoteFailure(error);
    throw EDataError::FromDriver(error, true, m_statement);
}

void TClientDataSet::Open()
{
    open(false);
}

void TClientDataSet::OpenRows(const QStringList &fieldNames, const QList<QVariantList> &rows)
{
    Close();
    m_fieldNames = fieldNames;
    m_fieldIndex.clear();
    for (int i = 0; i < fieldNames.size(); ++i) {
        const QString key = fieldNames.at(i).toLower();
        if (!m_fieldIndex.contains(key))
            m_fieldIndex.insert(key, i);
    }
    m_fieldMapSerial = ++fieldMapSerials;
    // The next Open maps the fields of its statement again.
    m_fieldMapCurrent = false;
    const int n = int(fieldNames.size());
    m_store.Reset(n);
    for (const QVariantList &row : rows) {
        for (int i = 0; i < n; ++i)
            m_store.Append(i, row.value(i));
        m_store.EndRow();
    }
    m_store.Squeeze();
    m_row = 0;
    m_active = true;
    if (!m_indexFields.isEmpty())
        applyIndex();
}

void TClientDataSet::OpenFirst()
{
    open(true);
}

QSqlQuery &TClientDataSet::runForRows()
{
    Close();
    QSqlQuery *qp = nullptr;
    const bool ok = run(qp);
    QSqlQuery &q = *qp;
    if (!ok)
        raise(q);
    if (!m_fieldMapCurrent) {
        // Asking the driver for the record is costly (SQLite reads every column's declared
        // type): once per prepared statement, not once per open.
        const QSqlRecord rec = q.record();
        m_fieldNames.clear();
        m_fieldIndex.clear();
        for (int i = 0; i < rec.count(); ++i) {
            m_fieldNames << rec.fieldName(i);
            const QString key = rec.fieldName(i).toLower();
            if (!m_fieldIndex.contains(key))
                m_fieldIndex.insert(key, i);
        }
        m_fieldMapSerial = ++fieldMapSerials;
        m_fieldMapCurrent = !m_preparedText.isEmpty();
    }
    return q;
}

bool TClientDataSet::ReadFirstRow(QVariantList &values)
{
    QSqlQuery &q = runForRows();
    const int n = int(m_fieldNames.size());
    const bool found = q.next();
    if (found) {
        // Each value taken over into the place of the last call's, no row kept: the store's
        // columns, made and emptied for one row, cost as much as the driver's own reading.
        values.resize(n);
        QVariant *to = values.data();
        for (int i = 0; i < n; ++i)
            to[i] = q.value(i);
    }
    q.finish();
    return found;
}

void TClientDataSet::open(bool firstOnly)
{
    QSqlQuery &q = runForRows();
    const int n = int(m_fieldNames.size());
    if (m_store.Columns() != n)
        m_store.Reset(n); // else Close has just emptied it
    while (!(firstOnly && m_store.Count() > 0) && q.next()) {
        for (int i = 0; i < n; ++i)
            m_store.Append(i, q.value(i));
        m_store.EndRow();
    }
    q.finish();
    m_store.Squeeze();
    m_row = 0;
    m_active = true;
    m_order.clear();
    m_indexKeys.reset();
    if (!m_indexFields.isEmpty())
        applyIndex();
}

int TClientDataSet::OpenMore()
{
    if (!m_active)
        throw EDataError(EDataError::Category::Other, QStringLiteral("数据集没有打开。"));
    QSqlQuery *qp = nullptr;
    const bool ok = run(qp);
    QSqlQuery &q = *qp;
    if (!ok)
        raise(q);
    const int n = int(m_fieldNames.size());
    if (q.record().count() != n) {
        q.finish();
        throw EDataError(EDataError::Category::Other, QStringLiteral("数据集的字段已改变。"));
    }
    const int before = m_store.Count();
    while (q.next()) {
        for (int i = 0; i < n; ++i)
            m_store.Append(i, q.value(i));
        m_store.EndRow();
    }
    q.finish();
    if (!m_indexFields.isEmpty())
        applyIndex();
    return m_store.Count() - before;
}

int TClientDataSet::AppendRows(const QStringList &fieldNames, QList<QVariantList> &rows)
{
    if (!m_active)
        throw EDataError(EDataError::Category::Other, QStringLiteral("数据集没有打开。"));
    const int n = int(m_fieldNames.size());
    if (fieldNames.size() != n
        || !std::equal(fieldNames.cbegin(), fieldNames.cend(), m_fieldNames.cbegin(),
                       [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }))
        throw EDataError(EDataError::Category::Other, QStringLiteral("数据集的字段已改变。"));
    const int before = m_store.Count();
    for (QVariantList &row : rows) {
        if (row.size() != n)
            continue;
        for (int i = 0; i < n; ++i)
            m_store.Append(i, std::move(row[i]));
        m_store.EndRow();
    }
    if (!m_indexFields.isEmpty())
        applyIndex();
    return m_store.Count() - before;
}

void TClientDataSet::Close()
{
    m_active = false;
    m_store.Reset(int(m_fieldNames.size()));
    m_order.clear();
    m_indexKeys.reset();
    m_row = 0;
}

void TClientDataSet::First()
{
    m_row = 0;
}

void TClientDataSet::Next()
{
    if (m_row < RecordCount())
        ++m_row;
}

void TClientDataSet::Prior()
{
    if (m_row > 0)
        --m_row;
}

void TClientDataSet::Last()
{
    m_row = IsEmpty() ? 0 : RecordCount() - 1;
}

bool TClientDataSet::Eof() const
{
    return m_row >= RecordCount();
}

bool TClientDataSet::Bof() const
{
    return m_row == 0;
}

void TClientDataSet::SetRecNo(int row)
{
    m_row = qBound(0, row, RecordCount());
}

int TClientDataSet::FieldIndex(const QString &name) const
{
    return m_fieldIndex.value(name.toLower(), -1);
}

TField TClientDataSet::FieldByName(const QString &name) const
{
    const int i = FieldIndex(name);
    if (i < 0)
        throw EDataError(EDataError::Category::Other, QStringLiteral("字段 '%1' 不存在").arg(name));
    return TField(this, i);
}

QVariant TClientDataSet::Value(int row, int column) const
{
    if (row < 0 || row >= RecordCount() || column < 0 || column >= m_fieldNames.size())
        return QVariant();
    return m_store.Value(recordAt(row), column);
}

const QVariant &TClientDataSet::CurrentValue(int column, QVariant &scratch) const
{
    if (m_row < 0 || m_row >= RecordCount() || column < 0 || column >= m_fieldNames.size()) {
        scratch = QVariant();
        return scratch;
    }
    return m_store.ValueRef(recordAt(m_row), column, scratch);
}

QVariantList TClientDataSet::Row(int row) const
{
    QVariantList values;
    if (row < 0 || row >= RecordCount())
        return values;
    const int record = recordAt(row);
    values.reserve(m_store.Columns());
    for (int c = 0; c < m_store.Columns(); ++c)
        values << m_store.Value(record, c);
    return values;
}

void TClientDataSet::SetRow(int row, const QVariantList &values)
{
    if (!m_active || row < 0 || row > RecordCount() || values.size() != m_fieldNames.size())
        throw EDataError(EDataError::Category::Other, QStringLiteral("数据行与数据集的字段不符"));
    if (row == RecordCount()) {
        for (int c = 0; c < int(values.size()); ++c)
            m_store.Append(c, values[c]);
        m_store.EndRow();
        if (!m_order.isEmpty())
            m_order.append(m_store.Count() - 1);
    } else {
        const int record = recordAt(row);
        for (int c = 0; c < int(values.size()); ++c)
            m_store.Write(record, c, values[c]);
        m_indexKeys.reset();
    }
    if (!m_indexFields.isEmpty())
        applyIndex();
}

void TClientDataSet::Reserve(int rows)
{
    if (!m_active)
        return;
    m_store.Reserve(rows);
    if (!m_order.isEmpty())
        m_order.reserve(rows);
}

void TClientDataSet::RemoveRow(int row)
{
    if (row < 0 || row >= RecordCount())
        return;
    const int record = recordAt(row);
    m_store.Remove(record);
    m_indexKeys.reset();
    if (!m_order.isEmpty()) {
        m_order.removeAt(row);
        for (int &o : m_order)
            if (o > record)
                --o;
    }
    if (m_row > row)
        --m_row;
}

bool TClientDataSet::Locate(const QString &field, const QVariant &value)
{
    const int col = FieldIndex(field);
    if (col < 0)
        return false;
    for (int r = 0; r < RecordCount(); ++r) {
        const QVariant v = Value(r, col);
        const bool same = (value.metaType().id() == QMetaType::QString)
            ? v.toString().compare(value.toString(), Qt::CaseInsensitive) == 0
            : v == value || v.toString() == value.toString();
        if (same) {
            m_row = r;
            return true;
        }
    }
    return false;
}

namespace {

icu::Collator *pinyinCollator();

//! One value of a row reduced to what ordering needs: its kind, and its number or sort key.
struct TSortKey
{
    int kind = 0; // 0 empty, 1 number, 2 date-time, 3 text
    double number = 0;
    QByteArray text;
};

TSortKey sortKeyOf(const QVariant &v)
{
    TSortKey k;
    if (!v.isValid() || v.isNull())
        return k;
    if (IsNumberValue(v) || v.metaType().id() == QMetaType::Bool) {
        k.kind = 1;
        k.number = v.toDouble();
        return k;
    }
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        k.kind = 2;
        k.number = double(v.toDateTime().toMSecsSinceEpoch());
        return k;
    default:
        break;
    }
    k.kind = 3;
    const QString s = v.toString();
    if (icu::Collator *coll = pinyinCollator()) {
        const icu::UnicodeString u(reinterpret_cast<const UChar *>(s.utf16()), int32_t(s.size()));
        k.text.resize(64);
        int32_t n = coll->getSortKey(u, reinterpret_cast<uint8_t *>(k.text.data()), int32_t(k.text.size()));
        if (n > k.text.size()) {
            k.text.resize(n);
            n = coll->getSortKey(u, reinterpret_cast<uint8_t *>(k.text.data()), n);
        }
        k.text.resize(qMax(0, n - 1)); // without the closing zero byte
    }
    k.text += '\0';
    k.text += s.toUtf8(); // equal under the collation: by code points, as the database does
    return k;
}

int compareKeys(const TSortKey &a, const TSortKey &b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    if (a.kind == 1 || a.kind == 2)
        return a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
    if (a.kind == 3) {
        const int c = a.text.compare(b.text);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return 0;
}

} // namespace

void TClientDataSet::SetIndexFieldNames(const QString &fields, bool descending)
{
    const QString previous = m_indexFields;
    const bool previousDescending = m_indexDescending;
    m_indexFields = fields.trimmed();
    m_indexDescending = descending;
    try {
        applyIndex();
    } catch (...) {
        m_indexFields = previous;
        m_indexDescending = previousDescending;
        throw;
    }
}

struct TClientDataSet::TIndexKeys
{
    QString fields;
    QList<int> columns;
    QList<QList<TSortKey>> keys; // by field, then by record
    int made = 0;                // the records whose keys are made
};

TClientDataSet::TIndexKeys *TClientDataSet::indexKeys(const QString &fields, const QDeadlineTimer &deadline)
{
    if (!m_indexKeys || m_indexKeys->fields != fields) {
        auto keys = std::make_shared<TIndexKeys>();
        keys->fields = fields;
        for (const QString &name : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString f = name.trimmed();
            if (f.isEmpty())
                continue;
            const int c = FieldIndex(f);
            if (c < 0)
                return nullptr;
            keys->columns << c;
        }
        keys->keys.resize(keys->columns.size());
        m_indexKeys = std::move(keys);
    }
    TIndexKeys &k = *m_indexKeys;
    const int n = RecordCount();
    for (QList<TSortKey> &field : k.keys)
        field.resize(n);
    for (int made = 1; k.made < n; ++k.made, ++made) {
        if (made % 256 == 0 && deadline.hasExpired())
            break;
        for (int f = 0; f < k.columns.size(); ++f)
            k.keys[f][k.made] = sortKeyOf(m_store.Value(k.made, k.columns[f]));
    }
    return &k;
}

bool TClientDataSet::PrepareIndex(const QString &fields, const QDeadlineTimer &deadline)
{
    if (!m_active)
        return true;
    const TIndexKeys *keys = indexKeys(fields.trimmed(), deadline);
    return !keys || keys->made == RecordCount();
}

void TClientDataSet::applyIndex()
{
    if (!m_active)
        return;
    const int n = RecordCount();
    const int current = m_row >= 0 && m_row < n ? recordAt(m_row) : -1;
    bool anyField = false;
    for (const QString &name : m_indexFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString f = name.trimmed();
        if (f.isEmpty())
            continue;
        if (FieldIndex(f) < 0)
            throw EDataError(EDataError::Category::Other, QStringLiteral("字段 '%1' 不存在").arg(f));
        anyField = true;
    }
    if (!anyField) {
        m_order.clear();
        m_indexKeys.reset();
        m_row = current < 0 ? qMin(m_row, n) : current;
        return;
    }
    // Keys are made once per record (and kept for the rows added later, or for an order made
    // ready in parts); the sort then compares numbers and byte strings only.
    const TIndexKeys *made = indexKeys(m_indexFields, QDeadlineTimer(QDeadlineTimer::Forever));
    const QList<QList<TSortKey>> &keys = made->keys;
    QList<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    const bool desc = m_indexDescending;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (int f = 0; f < keys.size(); ++f) {
            const int c = compareKeys(keys[f][a], keys[f][b]);
            if (c != 0)
                return desc ? c > 0 : c < 0;
        }
        return false;
    });
    m_order = order;
    m_row = current < 0 ? qMin(m_row, n) : int(order.indexOf(current));
}

// ---------------------------------------------------------------- TDbSettings

bool TDbSettings::isPostgres() const
{
    return driver.compare(QLatin1String("QPSQL"), Qt::CaseInsensitive) == 0;
}

QString TDbSettings::sqliteFile() const
{
    return isPostgres() ? QString() : TAppPaths::DataDir() + QLatin1Char('/') + catalog + QStringLiteral(".db");
}

QString TDbSettings::sqliteLogFile() const
{
    return isPostgres() ? QString() : TAppPaths::DataDir() + QLatin1Char('/') + catalog + QStringLiteral("_log.db");
}

// ---------------------------------------------------------------- TDataService

namespace {

int pinyinCompare(void *arg, int len1, const void *s1, int len2, const void *s2)
{
    auto *coll = static_cast<icu::Collator *>(arg);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = coll->compareUTF8(icu::StringPiece(static_cast<const char *>(s1), len1),
                                                 icu::StringPiece(static_cast<const char *>(s2), len2), status);
    if (U_SUCCESS(status) && r != UCOL_EQUAL)
        return r == UCOL_LESS ? -1 : 1;
    // Equal under the collation: order by bytes, as a deterministic ICU collation does.
    const int c = memcmp(s1, s2, size_t(std::min(len1, len2)));
    return c != 0 ? c : len1 - len2;
}

icu::Collator *pinyinCollator()
{
    static icu::Collator *coll = [] {
        UErrorCode status = U_ZERO_ERROR;
        icu::Collator *c = icu::Collator::createInstance(icu::Locale("zh@collation=pinyin"), status);
        return U_SUCCESS(status) ? c : nullptr;
    }();
    return coll;
}

int connectionCounter = 0;

} // namespace

TDataService::TDataService(TqrInifile *iniFile) : m_iniFile(iniFile)
{
    m_connectionName = QStringLiteral("kvs_main_%1").arg(++connectionCounter);
    LoadSettings();
}

TDataService::~TDataService()
{
    Close();
}

void TDataService::LoadSettings()
{
    const QString db = QStringLiteral("db");
    const QString driver = m_iniFile->ReadString(db, QStringLiteral("driver")).trimmed();
    m_settings.driver = driver.isEmpty() ? QStringLiteral("QSQLITE") : driver.toUpper();
    m_settings.catalog = m_iniFile->ReadString(db, QStringLiteral("databasename")).trimmed();
    if (m_settings.catalog.isEmpty())
        m_settings.catalog = TAppPaths::ProgramName();
    m_settings.userName = m_iniFile->ReadString(db, QStringLiteral("username"));
    m_settings.host = m_iniFile->ReadString(db, QStringLiteral("host")).trimmed();
    m_settingsProblem.clear();
    // A damaged value is reported when the connection is opened, like any failed connection:
    // the program goes on unconnected instead of ending before its first window.
    try {
        m_settings.password = m_iniFile->ReadEncryptedString(m_iniFile->CipherKeyWord(), db, QStringLiteral("userpw"), QString());
    } catch (const EConfigError &e) {
        m_settings.password.clear();
        m_settingsProblem = QStringLiteral("配置文件中 [db] userpw 的值无法解密（%1），请在数据库连接设置中重新输入密码。").arg(e.Message());
    }
    // An unreadable port is never replaced by the default one: the program would silently talk
    // to another server.
    // A misspelt driver never falls back to the embedded database: the workstation would start on
    // an empty local database of its own, first administrator included.
    if (m_settingsProblem.isEmpty() && m_settings.driver != QLatin1String("QSQLITE")
        && m_settings.driver != QLatin1String("QPSQL"))
        m_settingsProblem = QStringLiteral("配置文件中 [db] driver 的值“%1”无效，可用的值为 QSQLITE（本地嵌入式数据库，"
                                           "也是不填时的默认值）和 QPSQL（PostgreSQL 数据库服务器）。")
                                .arg(driver);
    const QString port = m_iniFile->ReadString(db, QStringLiteral("port")).trimmed();
    bool portOk = true;
    m_settings.port = port.isEmpty() ? 0 : port.toInt(&portOk);
    if (!portOk || m_settings.port < 0 || m_settings.port > 65535) {
        m_settings.port = 0;
        if (m_settingsProblem.isEmpty())
            m_settingsProblem = QStringLiteral("配置文件中 [db] port 的值“%1”不是有效的端口号（1-65535）。").arg(port);
    }
}

void TDataService::SaveSettings(const TDbSettings &s)
{
    const QString db = QStringLiteral("db");
    m_iniFile->WriteString(db, QStringLiteral("databasename"), s.catalog);
    m_iniFile->WriteString(db, QStringLiteral("username"), s.userName);
    m_iniFile->WriteEncryptedString(m_iniFile->CipherKeyWord(), db, QStringLiteral("userpw"), s.password);
    if (!s.driver.isEmpty())
        m_iniFile->WriteString(db, QStringLiteral("driver"), s.driver);
    if (s.isPostgres()) {
        m_iniFile->WriteString(db, QStringLiteral("host"), s.host);
        m_iniFile->WriteString(db, QStringLiteral("port"), s.port > 0 ? QString::number(s.port) : QString());
    }
}

void TDataService::RegisterPinyinCollation(QSqlDatabase &db)
{
    // The collator (ICU's Chinese tailoring) is made the first time a statement asks for the
    // collation, not at every connection: most processes, an import, a login, never do.
    sqlite3 *h = sqliteHandle(db);
    if (!h)
        return;
    sqlite3_collation_needed(h, nullptr, [](void *, sqlite3 *handle, int, const char *name) {
        if (sqlite3_stricmp(name, "zh") == 0 && pinyinCollator())
            sqlite3_create_collation(handle, "zh", SQLITE_UTF8, pinyinCollator(), pinyinCompare);
    });
}

namespace {

//! Points a connection not yet opened at the database of the settings.
void setTarget(QSqlDatabase &db, const TDbSettings &settings, const QString &applicationName = QString())
{
    if (settings.isPostgres()) {
        db.setDatabaseName(settings.catalog);
        db.setUserName(settings.userName);
        db.setPassword(settings.password);
        if (!settings.host.isEmpty())
            db.setHostName(settings.host);
        if (settings.port > 0)
            db.setPort(settings.port);
        // Qt's driver reads the server's escape mode once, as it connects, and quotes bound texts
        // by it: the mode is set in the start-up packet, never by a SET afterwards (a backslash
        // would then be stored doubled), whatever the server's default is.
        //
        // A connection waiting for an answer sends nothing, and a server that went away (its
        // machine down, the network cut) would leave it waiting for ever: TCP keepalives probe
        // it after 15 s of silence, every 5 s, and give up after 3 probes unanswered, and data
        // sent but never acknowledged is given up after 30 s. A lost server then becomes the
        // statement's error within about 30 s, about what an operator waits before taking the
        // program for hung. A server that computes a long answer still acknowledges the probes
        // (its kernel does), so no query is cut short by them, and the probes cost nothing.
        QString options = QStringLiteral("connect_timeout=10;keepalives=1;keepalives_idle=15;keepalives_interval=5;"
                                         "keepalives_count=3;tcp_user_timeout=30000;"
                                         "options='-c standard_conforming_strings=on'");
        if (!applicationName.isEmpty())
            options += QStringLiteral(";application_name=") + applicationName;
        db.setConnectOptions(options);
    } else {
        db.setDatabaseName(settings.sqliteFile());
    }
}

//! What every connection of the program sets once it is open, but the audit database.
void configureSession(QSqlDatabase &db, const TDbSettings &settings)
{
    QSqlQuery q(db);
    if (settings.isPostgres()) {
        q.exec(QStringLiteral("SET client_encoding TO 'UTF8'"));
        return;
    }
    q.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    q.exec(QStringLiteral("PRAGMA busy_timeout = 5000"));
    q.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    TDataService::RegisterPinyinCollation(db);
}

} // namespace

void TDataService::configure(QSqlDatabase &db)
{
    configureSession(db, m_settings);
    if (m_settings.isPostgres())
        return;
    QSqlQuery q(db);
    // The audit database is a second file attached under the name "<catalog>_log".
    if (!q.exec(QStringLiteral("ATTACH DATABASE %1 AS %2").arg(SqlQuote(m_settings.sqliteLogFile()), GetLogDatabaseName())))
        throw EDataError(EDataError::Category::Connection, QStringLiteral("无法打开审计数据库。"), q.lastError().text(),
                         q.lastError().nativeErrorCode());
    q.exec(QStringLiteral("PRAGMA %1.journal_mode = WAL").arg(GetLogDatabaseName()));
}

void TDataService::Open()
{
    if (IsOpen())
        return;
    if (!m_settingsProblem.isEmpty())
        throw EConfigError(m_settingsProblem);
    if (!IsSqlIdentifier(m_settings.catalog))
        throw EDataError(EDataError::Category::Connection,
                         QStringLiteral("数据库名“%1”无效：只能包含字母、数字和下划线。").arg(m_settings.catalog));
    m_dialect = TSqlDialect(m_settings.isPostgres() ? TSqlDialect::Engine::PostgreSQL : TSqlDialect::Engine::SQLite);
    m_db = QSqlDatabase::addDatabase(m_settings.isPostgres() ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"),
                                     m_connectionName);
    if (!m_settings.isPostgres()) {
        // SQLite would create missing files readable by everyone; they hold patient data and the
        // audit trail. Its journal and WAL files take the mode of their database file.
        for (const QString &file : {m_settings.sqliteFile(), m_settings.sqliteLogFile()}) {
            if (!QFileInfo::exists(file))
                TAppPaths::MakePrivateFile(file);
        }
    }
    setTarget(m_db, m_settings);
    if (!m_db.open()) {
        const QSqlError err = m_db.lastError();
        throw EDataError(EDataError::Category::Connection, err.text(), err.text(), err.nativeErrorCode());
    }
    configure(m_db);
    qCInfo(lcData).noquote() << QStringLiteral("成功连接数据库。");
}

void TDataService::Close()
{
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

bool TDataService::IsOpen() const
{
    return m_db.isValid() && m_db.isOpen();
}

QString TDataService::GetLogDatabaseName()
{
    if (m_logDatabaseName.isEmpty())
        m_logDatabaseName = QStringLiteral("%1_log").arg(m_settings.catalog);
    return m_logDatabaseName;
}

namespace {

//! The data error of a failed transaction statement, logged as a failed statement is.
EDataError transactionError(const QSqlError &error, bool postgres, const QString &statement)
{
    EDataError e = EDataError::FromDriver(error, postgres, statement);
    qCWarning(lcData).noquote() << "TClientDataSetError:" << e.Details().replace(QLatin1Char('\n'), QStringLiteral(" | "));
    return e;
}

} // namespace

void TDataService::BeginWriteTransaction()
{
    if (m_settings.isPostgres()) {
        if (!m_db.transaction())
            throw transactionError(m_db.lastError(), true, QStringLiteral("BEGIN"));
        return;
    }
    // A deferred SQLite transaction that reads before it writes cannot wait for another writer:
    // its write fails at once with "database is locked". Writing first takes the main file's
    // write lock under the busy timeout. BEGIN IMMEDIATE would do the same but also lock the
    // attached audit file, which the audit log writes on its own connection meanwhile. The
    // write stamps the file's application id, which nothing else uses.
    static const QString stamp = QStringLiteral("PRAGMA main.application_id = 1263948593"); // "KVS1"
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("BEGIN")))
        throw transactionError(q.lastError(), false, QStringLiteral("BEGIN"));
    if (!q.exec(stamp)) {
        const QSqlError err = q.lastError();
        q.exec(QStringLiteral("ROLLBACK"));
        throw transactionError(err, false, stamp);
    }
}

QSqlDatabase TDataService::OpenAuxConnection(const QString &purpose)
{
    const QString name = m_connectionName + QLatin1Char('_') + purpose + QLatin1Char('_')
        + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlDatabase db = QSqlDatabase::cloneDatabase(m_db, name);
    if (!db.open()) {
        const QSqlError err = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw EDataError(EDataError::Category::Connection, err.text(), err.text(), err.nativeErrorCode());
    }
    configure(db);
    return db;
}

namespace {

const QString kReadingPrefix = QStringLiteral("kvs_reading_");

} // namespace

QString ReadingConnectionName(const QString &purpose)
{
    return kReadingPrefix + purpose + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128);
}

bool IsReadingConnection(const QString &connectionName)
{
    return connectionName.startsWith(kReadingPrefix);
}

TStatementGiveUp::TStatementGiveUp(QSqlDatabase &db, std::function<bool()> unwanted) : m_unwanted(std::move(unwanted))
{
    if (sqlite3 *h = sqliteHandle(db)) {
        m_sqlite = h;
        // About every millisecond of a statement's work.
        sqlite3_progress_handler(
            h, 10000, [](void *self) { return static_cast<TStatementGiveUp *>(self)->m_unwanted() ? 1 : 0; }, this);
        return;
    }
    PGconn *conn = postgresHandle(db);
    const TLibpq *pq = conn ? libpq() : nullptr;
    if (!pq || !pq->getCancel)
        return;
    PGcancel *raw = pq->getCancel(conn);
    if (!raw)
        return;
    const std::shared_ptr<PGcancel> request(raw, [pq](PGcancel *c) { pq->freeCancel(c); });
    auto sending = std::make_shared<TSending>();
    m_sending = sending;
    m_cancel = [pq, request, sending] {
        {
            std::lock_guard lock(sending->mutex);
            ++sending->count;
        }
        // Sending it connects to the server: never on the caller's thread, never waited for.
        std::thread([pq, request, sending] {
            char error[256];
            pq->cancel(request.get(), error, int(sizeof error));
            std::lock_guard lock(sending->mutex);
            --sending->count;
            sending->done.notify_all();
        }).detach();
    };
}

void TStatementGiveUp::WaitForCancels()
{
    if (!m_sending)
        return;
    // The server has signalled the statement's process once the request is answered, and a
    // process that gets the signal between statements drops it.
    std::unique_lock lock(m_sending->mutex);
    m_sending->done.wait(lock, [this] { return m_sending->count == 0; });
}

TStatementGiveUp::~TStatementGiveUp()
{
    if (m_sqlite)
        sqlite3_progress_handler(static_cast<sqlite3 *>(m_sqlite), 0, nullptr, nullptr);
}

bool TStatementGiveUp::GaveUp(const QString &nativeErrorCode)
{
    // SQLite's SQLITE_INTERRUPT; PostgreSQL's query_canceled.
    return nativeErrorCode == QLatin1String("9") || nativeErrorCode == QLatin1String("57014");
}

bool TDataService::SessionEnded(const QSqlDatabase &db)
{
    if (db.driverName() != QLatin1String("QPSQL"))
        return false;
    PGconn *pg = postgresHandle(db);
    return pg && libpq()->status(pg) == CONNECTION_BAD;
}

QSqlDatabase TDataService::OpenReadingConnection(const TDbSettings &settings, const QString &connectionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(settings.isPostgres() ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"),
                                                connectionName);
    // The server shows what the connection is for ("kvs_patient_search"), as a name of letters
    // and underscores that needs no quoting.
    QString application;
    if (IsReadingConnection(connectionName)) {
        const QString purpose = connectionName.mid(kReadingPrefix.size()).section(QLatin1Char('_'), 0, -2);
        application = QStringLiteral("kvs_") + purpose;
    }
    setTarget(db, settings, application);
    if (!db.open()) {
        const QSqlError err = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw EDataError(EDataError::Category::Connection, err.text(), err.text(), err.nativeErrorCode());
    }
    configureSession(db, settings);
    // The connection is the thread's: the thread is ended before the application's cleanups
    // drop the connections, Qt's among them, added as the first connection was made.
    TBackgroundWork::EndBeforeCleanupsAdded();
    if (settings.isPostgres()) {
        // A thread reads beside the window, which never waits for it: an answer the server has
        // not given in 30 s is of no use to anybody, and the server ends the statement then.
        QSqlQuery q(db);
        q.exec(QStringLiteral("SET statement_timeout = 30000"));
    }
    return db;
}

void TDataService::CloseAuxConnection(const QString &connectionName)
{
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

// ---------------------------------------------------------------- TClientConnection

TClientConnection::TClientConnection(TqrInifile *iniFile)
    : m_iniFile(iniFile), m_dataService(std::make_unique<TDataService>(iniFile)),
      m_probeDataSet(std::make_unique<TClientDataSet>(this))
{
    static std::atomic<quint64> serials{0};
    m_serial = ++serials;
    const TDbSettings &s = m_dataService->Settings();
    if (s.isPostgres()) {
        // A server is named by where it runs and the database: "host:port/database".
        m_isLocal = false;
        m_serverName = QStringLiteral("%1:%2/%3")
                           .arg(s.host.isEmpty() ? QStringLiteral("localhost") : s.host)
                           .arg(s.port > 0 ? s.port : 5432)
                           .arg(s.catalog);
    }
}

namespace {
int openTransactions = 0;
//! The steps that wait on each connection's open transaction (AfterCommit).
std::unordered_map<const TClientConnection *, std::vector<std::function<void()>>> &afterCommitSteps()
{
    static std::unordered_map<const TClientConnection *, std::vector<std::function<void()>>> steps;
    return steps;
}
} // namespace

int OpenTransactionCount()
{
    return openTransactions;
}

void AfterCommit(TClientConnection *connection, std::function<void()> step)
{
    if (connection && connection->TransactionDepth() > 0)
        afterCommitSteps()[connection].push_back(std::move(step));
    else
        step();
}

TClientConnection::~TClientConnection()
{
    if (m_transDepth > 0)
        --openTransactions; // the database ends it with the connection
    afterCommitSteps().erase(this);
    m_probeDataSet.reset();
    m_dataService.reset();
}

bool TClientConnection::Connect()
{
    try {
        m_dataService->Open();
        m_connected = true;
        return true;
    } catch (const EConfigError &e) {
        // A damaged configuration is the operator's to mend: its text says how.
        ConnectFailed(e, e.Message());
    } catch (const std::exception &e) {
        ConnectFailed(e);
    }
}

void TClientConnection::ConnectFailed(const std::exception &reason, const QString &operatorText)
{
    const QString text = QString::fromUtf8(reason.what());
    const auto *appError = dynamic_cast<const EAppError *>(&reason);
    const QString details = appError ? appError->Details() : QString();
    qCCritical(lcData).noquote() << text + (details.isEmpty() ? QString() : QStringLiteral(" | ") + details);
    Disconnect();
    QString message = QStringLiteral("数据库连接失败！");
    if (!operatorText.isEmpty())
        message += QStringLiteral("\r\n") + operatorText;
    RaiseConnectionError(message);
}

void TClientConnection::Disconnect()
{
    m_connected = false;
    m_probeDataSet->Close();
    m_dataService->Close();
}

void TClientConnection::ProbeDatabase()
{
    m_probeDataSet->Close();
    m_probeDataSet->SetCommandText(QStringLiteral("select count(cID) from BaseAuthorization"));
    m_probeDataSet->Open();
    m_probeDataSet->Close();
}

int TClientConnection::Login(int, const QString &text)
{
    CheckConnected();
    qCInfo(lcData).noquote() << QStringLiteral("用户登录：") + text;
    return 1;
}

int TClientConnection::Logout(int, const QString &text)
{
    CheckConnected();
    qCInfo(lcData).noquote() << QStringLiteral("用户注销：") + text;
    return 1;
}

int TClientConnection::CheckClientVersion(int)
{
    CheckConnected();
    return 0;
}

QString TClientConnection::GetLogDatabaseName()
{
    CheckConnected();
    return m_dataService->GetLogDatabaseName();
}

void TClientConnection::CheckConnected()
{
    if (!m_connected)
        RaiseConnectionError();
}

const QHash<QString, int> &TClientConnection::TextLengths(const QString &table)
{
    const QString key = table.isLower() ? table : table.toLower();
    const auto found = m_textLengths.constFind(key);
    if (found != m_textLengths.constEnd())
        return *found;
    QHash<QString, int> lengths;
    TClientDataSet ds(this);
    if (Dialect().isPostgres()) {
        ds.SetCommandText(QStringLiteral("SELECT lower(column_name), character_maximum_length FROM information_schema.columns "
                                         "WHERE table_schema = current_schema() AND lower(table_name) = :t "
                                         "AND character_maximum_length IS NOT NULL"));
        ds.SetParam(QStringLiteral("t"), key);
        ds.Open();
        for (; !ds.Eof(); ds.Next())
            lengths.insert(ds.Field(0).AsString(), ds.Field(1).AsInteger());
    } else {
        static const QRegularExpression declared(QStringLiteral("CHAR\\s*\\(\\s*(\\d+)\\s*\\)"), QRegularExpression::CaseInsensitiveOption);
        ds.SetCommandText(QStringLiteral("SELECT lower(name), type FROM pragma_table_info(:t)"));
        ds.SetParam(QStringLiteral("t"), table);
        ds.Open();
        for (; !ds.Eof(); ds.Next()) {
            const QRegularExpressionMatch m = declared.match(ds.Field(1).AsString());
            if (m.hasMatch())
                lengths.insert(ds.Field(0).AsString(), m.captured(1).toInt());
        }
    }
    return *m_textLengths.insert(key, lengths);
}

QString TClientConnection::ServerDisplayName() const
{
    return m_isLocal ? m_serverCaption : m_serverName;
}

void TClientConnection::RaiseConnectionError(const QString &message)
{
    QString text = message;
    if (!m_connected && text.isEmpty())
        text = !m_connectionLost ? QStringLiteral("当前连接未成功建立，请正确配置连接参数后重新启动程序。")
               : m_writing || m_transDepth > 0
                   ? QStringLiteral("与数据库服务器的连接已断开，本次操作未保存。需要退出并重新启动程序。")
                   : QStringLiteral("与数据库服务器的连接已断开，需要退出并重新启动程序。");
    text += QStringLiteral("\r\n") + QStringLiteral("连接服务器") + QStringLiteral("名称: ") + ServerDisplayName();
    qCWarning(lcData).noquote() << text;
    throw EDataError(EDataError::Category::Connection, text);
}

TClientConnection::TWriting::TWriting(TClientConnection *connection)
    : m_connection(connection), m_was(connection && connection->m_writing)
{
    if (m_connection)
        m_connection->m_writing = true;
}

TClientConnection::TWriting::~TWriting()
{
    if (m_connection)
        m_connection->m_writing = m_was;
}

void TClientConnection::NoteFailure(const QSqlError &error)
{
    if (!m_connected)
        return;
    if (Dialect().isPostgres()) {
        // Nothing reconnects: a session the server ended (or is ending, as its last message says)
        // stays lost until the program restarts.
        PGconn *pg = postgresHandle(Database());
        const QString code = error.nativeErrorCode();
        const bool ending = code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P0"));
        if ((pg && libpq()->status(pg) == CONNECTION_BAD) || ending) {
            qCCritical(lcData).noquote() << QStringLiteral("与数据库服务器的连接已断开：") + ServerDisplayName();
            m_connected = false;
            m_connectionLost = true;
            RaiseConnectionError();
        }
        return;
    }
    if (m_transDepth <= 0 || m_transactionLost)
        return;
    sqlite3 *h = sqliteHandle(Database());
    if (h && sqlite3_get_autocommit(h)) {
        qCWarning(lcData) << "the database rolled the open transaction back";
        m_transactionLost = true;
        m_rollbackOnly = true;
    }
}

void TClientConnection::CheckTransaction()
{
    if (m_transactionLost)
        throw EDataError(EDataError::Category::Other,
                         QStringLiteral("数据库已撤销本次操作的全部修改，不能继续写入。请重新操作。"));
}

bool TClientConnection::BeginTrans()
{
    const TWriting writing(this);
    CheckConnected();
    if (m_transDepth == 0) {
        try {
            m_dataService->BeginWriteTransaction();
        } catch (const EDataError &) {
            NoteFailure(m_dataService->Database().lastError());
            throw;
        }
        m_rollbackOnly = false;
        m_transactionLost = false;
        ++openTransactions;
    }
    ++m_transDepth;
    return true;
}

bool TClientConnection::CommitTrans()
{
    const TWriting writing(this);
    CheckConnected();
    if (m_transDepth <= 0)
        return true;
    if (--m_transDepth > 0)
        return !m_rollbackOnly;
    --openTransactions;
    NoteFailure();
    if (m_rollbackOnly) {
        afterCommitSteps().erase(this);
        if (!m_transactionLost)
            m_dataService->Database().rollback();
        m_rollbackOnly = false;
        m_transactionLost = false;
        return false;
    }
    std::vector<std::function<void()>> committed;
    if (auto it = afterCommitSteps().find(this); it != afterCommitSteps().end()) {
        committed = std::move(it->second);
        afterCommitSteps().erase(it);
    }
    if (!m_dataService->Database().commit()) {
        QSqlError err = m_dataService->Database().lastError();
        // Qt's SQLite driver drops the engine's code of a failed COMMIT, and with it the full
        // disk that a commit meets when the journal cannot grow.
        if (sqlite3 *h = sqliteHandle(m_dataService->Database()); h && err.nativeErrorCode().isEmpty() && sqlite3_errcode(h) != SQLITE_OK)
            err = QSqlError(err.driverText(), QString::fromUtf8(sqlite3_errmsg(h)), err.type(), QString::number(sqlite3_extended_errcode(h)));
        NoteFailure(err);
        m_dataService->Database().rollback();
        throw transactionError(err, Dialect().isPostgres(), QStringLiteral("COMMIT"));
    }
    for (const auto &step : committed)
        step();
    return true;
}

bool TClientConnection::RollbackTrans()
{
    const TWriting writing(this);
    CheckConnected();
    if (m_transDepth <= 0)
        return true;
    m_rollbackOnly = true;
    if (--m_transDepth == 0) {
        --openTransactions;
        afterCommitSteps().erase(this);
        if (!m_transactionLost)
            m_dataService->Database().rollback();
        m_rollbackOnly = false;
        m_transactionLost = false;
    }
    return true;
}

// ---------------------------------------------------------------- TTransactionGuard

TTransactionGuard::TTransactionGuard(TClientConnection *connection) : m_connection(connection)
{
    m_connection->BeginTrans();
}

TTransactionGuard::~TTransactionGuard()
{
    if (!m_done) {
        try {
            m_connection->RollbackTrans();
        } catch (...) {
        }
    }
}

bool TTransactionGuard::Commit()
{
    m_done = true;
    return m_connection->CommitTrans();
}

QString QualifyTableName(const TClientConnection *connection, const QString &tableName)
{
    const QString t = tableName.trimmed();
    if (!connection || connection->TableQualifier().isEmpty())
        return t;
    return connection->TableQualifier() + QStringLiteral("..") + t;
}

bool IsNumberValue(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}
