/*
 * Builds and checks record codes, and runs a few table-level queries on either engine. Table and
 * column names are pasted into the SQL text, so each is checked as an identifier first; values go
 * in as bound parameters. The serial and dated generators read the existing codes through
 * codesBeginningWith, feed their numbers into TNumbering from the newest row to the oldest, and
 * take its next number. InsertWithFreeCode wraps such a pick and the insert in one transaction.
 */
#include "uTSqlUtils.h"

#include "uTDataService.h"
#include "uTSystemLog.h"

#include <QSet>
#include <limits>
#include <optional>
#include <stdexcept>

namespace {

// Throws std::invalid_argument naming the whole text when any dot-separated part is not a plain
// identifier.
void checkIdentifier(const QString &name)
{
    // A qualified name ("schema.table") is allowed; each part must be a plain identifier.
    const QStringList parts = name.split(QLatin1Char('.'));
    for (const QString &p : parts)
        if (!IsSqlIdentifier(p))
            throw std::invalid_argument(("not an SQL identifier: " + name).toStdString());
}

bool isAsciiDigits(QStringView s)
{
    // Only the ASCII digits 0 to 9 count, and an empty view is not a number, so a code that is
    // exactly the prefix gives no number.
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

std::optional<qint64> parseNumber(QStringView s)
{
    if (!isAsciiDigits(s))
        return std::nullopt;
    bool ok = false;
    // Digits alone can still overflow qint64; toLongLong then reports failure, and the code counts
    // as not numbered.
    const qint64 v = s.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QString zeroPadded(qint64 n, int digits)
{
    // The width is a minimum: 7 becomes "007", while 1000 stays "1000".
    return QStringLiteral("%1").arg(n, digits, 10, QLatin1Char('0'));
}

// The codes of the rows whose code begins with the prefix (letter case ignored, as the old
// collation matched), in the caller's order.
QStringList codesBeginningWith(TClientConnection *connection, const QString &table, const QString &codeField,
                               const QString &prefix, const QString &groupField, int groupValue,
                               const QString &orderField)
{
    checkIdentifier(table);
    checkIdentifier(codeField);
    checkIdentifier(orderField);
    TClientDataSet ds(connection);
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(codeField, table)
        + connection->Dialect().LikeClause(codeField, QStringLiteral(":prefix"));
    // A groupValue of -1 means no group filter; groupField is only checked and used otherwise.
    if (groupValue != -1) {
        checkIdentifier(groupField);
        sql += QStringLiteral(" AND %1 = :grp").arg(groupField);
    }
    sql += QStringLiteral(" ORDER BY %1").arg(orderField);
    ds.SetCommandText(sql);
    // The prefix is escaped so that a "%" or "_" in it matches literally, and the trailing "%"
    // makes this a begins-with match.
    ds.SetParam(QStringLiteral("prefix"), SqlLikeEscape(prefix) + QLatin1Char('%'));
    if (groupValue != -1)
        ds.SetParam(QStringLiteral("grp"), groupValue);
    ds.Open();
    QStringList codes;
    codes.reserve(ds.RecordCount());
    for (; !ds.Eof(); ds.Next())
        codes << ds.Field(0).AsString().trimmed();
    return codes;
}

// The numbers of the existing codes, met from the newest row to the oldest. The next number
// follows the newest; when that one is taken, the highest + 1, so a code never repeats.
class TNumbering
{
public:
    // The first number noted is taken as the newest, so callers must note numbers from the newest
    // row backwards.
    void Note(qint64 n)
    {
        if (!m_newest)
            m_newest = n;
        m_taken.insert(n);
        m_highest = std::max(m_highest, n);
    }

    qint64 Next(const QString &what) const
    {
        // With no numbered code yet, numbering starts at 1.
        if (!m_newest)
            return 1;
        // Refusing at the maximum keeps m_highest + 1 below from overflowing.
        if (m_highest == std::numeric_limits<qint64>::max())
            throw std::runtime_error(QStringLiteral("%1的编号已到上限，无法生成新编号。").arg(what).toStdString());
        // Example: with 7 noted first, then 8 and 3, the number 8 is taken, so the answer is
        // highest + 1 = 9; with 7 then 3 noted, the answer is 8.
        const qint64 next = *m_newest + 1;
        if (!m_taken.contains(next))
            return next;
        LogWarningFmt(QStringLiteral("%1的编号 %2 已被使用，改用 %3。"), what, next, m_highest + 1);
        return m_highest + 1;
    }

private:
    std::optional<qint64> m_newest;
    QSet<qint64> m_taken;
    qint64 m_highest = 0;
};

} // namespace

QString BoolToBitText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

bool ValueExists(TClientConnection *connection, const QString &table, const QString &field, const QString &value,
                 int groupValue, int keyValue, const QString &groupField, const QString &keyField)
{
    checkIdentifier(table);
    checkIdentifier(field);
    checkIdentifier(keyField);
    const TSqlDialect &d = connection->Dialect();
    // The row whose key is keyValue is left out, so a record being edited does not clash with its
    // own value.
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 <> :key").arg(field, table, keyField);
    if (groupValue != -1) {
        checkIdentifier(groupField);
        sql += QStringLiteral(" AND %1 = :grp").arg(groupField);
    }
    sql += QStringLiteral(" AND ") + d.CiEquals(QStringLiteral("rtrim(%1)").arg(field), QStringLiteral(":val"))
        + QStringLiteral(" LIMIT 1");
    TClientDataSet ds(connection);
    ds.SetCommandText(sql);
    ds.SetParam(QStringLiteral("key"), keyValue);
    if (groupValue != -1)
        ds.SetParam(QStringLiteral("grp"), groupValue);
    // Trailing spaces are dropped on both sides (rtrim on the column, chop here), so "A01 " and
    // "A01" are the same value; leading spaces still count.
    QString v = value;
    while (v.endsWith(QLatin1Char(' ')))
        v.chop(1);
    ds.SetParam(QStringLiteral("val"), v);
    ds.Open();
    return !ds.IsEmpty();
}

QString NewFreeCode(TClientConnection *connection, const QString &table, const QString &field)
{
    checkIdentifier(table);
    checkIdentifier(field);
    constexpr int kLimit = 10000;
    TClientDataSet ds(connection);
    // Only rows not flagged as deleted hold codes; a NULL code is neither counted nor taken.
    ds.SetCommandText(QStringLiteral("SELECT %1 FROM %2 WHERE cDeleteFlag=0").arg(field, table));
    ds.Open();
    int live = 0;
    QSet<QString> taken;
    for (; !ds.Eof(); ds.Next()) {
        const TField f = ds.Field(0);
        if (f.IsNull())
            continue;
        ++live;
        taken.insert(f.AsString().trimmed());
    }
    // With 10000 or more live rows the four-digit codes cannot all differ, so the text "-1" is
    // returned as the failure answer.
    if (live >= kLimit) {
        LogWarningFmt(QStringLiteral("%1 已有 %2 条记录，四位编码已用完。"), table, live);
        return QStringLiteral("-1");
    }
    // From count + 1 up to 9999, then the codes below that a deletion set free.
    for (int n = live + 1; n < kLimit; ++n) {
        const QString candidate = zeroPadded(n, 4);
        if (!taken.contains(candidate))
            return candidate;
    }
    // Example: with 3 live rows coded 0001, 0002 and 0004, the first loop skips 0004 and returns
    // 0005; only when 0004 through 9999 are all taken does this loop try 0001 through 0003.
    for (int n = 1; n <= live && n < kLimit; ++n) {
        const QString candidate = zeroPadded(n, 4);
        if (!taken.contains(candidate))
            return candidate;
    }
    LogWarningFmt(QStringLiteral("%1 没有空闲的四位编码。"), table);
    return QStringLiteral("-1");
}

QString NewSerialCode(TClientConnection *connection, const QString &table, const QString &codeField,
                      const QString &prefix, const QString &groupField, int groupValue, const QString &orderField,
                      int width)
{
    const QStringList codes = codesBeginningWith(connection, table, codeField, prefix, groupField, groupValue, orderField);
    TNumbering numbering;
    // Walking the list from its end notes the last row in the caller's order first, and TNumbering
    // treats that row as the newest.
    for (qsizetype i = codes.size() - 1; i >= 0; --i) {
        // LIKE matches the prefix without regard to case, so the code is cut by the prefix's
        // length, not by its text.
        const QStringView rest = QStringView(codes.at(i)).mid(prefix.size());
        if (rest.isEmpty())
            continue;
        const std::optional<qint64> n = parseNumber(rest);
        if (!n) {
            // A code typed by hand; the numbering goes on from the coded rows.
            LogWarningFmt(QStringLiteral("%1 的编码 %2 不是“前缀+数字”，生成新编码时跳过。"), table, codes.at(i));
            continue;
        }
        numbering.Note(*n);
    }
    const qint64 number = numbering.Next(table);
    QString digits = QString::number(number);
    // Zeros go between the prefix and the number until the code reaches width: prefix "R", number
    // 6 and width 5 give "R0006". A width of -1 means no padding, and a longer code is not cut.
    if (width != -1 && prefix.size() + digits.size() < width)
        digits = QString(width - prefix.size() - digits.size(), QLatin1Char('0')) + digits;
    return prefix + digits;
}

QString NewDatedCode(TClientConnection *connection, const QString &table, const QString &codeField,
                     const QString &prefix, const QString &groupField, int groupValue, const QString &orderField,
                     const QDate &date)
{
    const QString base = prefix + date.toString(QStringLiteral("yyyyMMdd"));
    const QStringList codes = codesBeginningWith(connection, table, codeField, base, groupField, groupValue, orderField);
    TNumbering numbering;
    for (qsizetype i = codes.size() - 1; i >= 0; --i) {
        // The serial is the run of digits right after the day; a code with a letter behind its
        // serial keeps the digits before the letter.
        const QStringView rest = QStringView(codes.at(i)).mid(base.size());
        qsizetype len = 0;
        // Example: "002a" after the day gives the serial 2; a code with no digit right after the
        // day is skipped.
        while (len < rest.size() && rest.at(len) >= QLatin1Char('0') && rest.at(len) <= QLatin1Char('9'))
            ++len;
        const std::optional<qint64> n = parseNumber(rest.left(len));
        if (n)
            numbering.Note(*n);
    }
    const qint64 serial = numbering.Next(table);
    // zeroPadded keeps three digits only as a minimum, so serial 1000 makes the code one character
    // longer; the warning is logged when the serial first reaches 1000.
    if (serial == 1000)
        LogWarningFmt(QStringLiteral("%1 在 %2 的编号超过 999，编号增加一位。"), table, base);
    return base + zeroPadded(serial, 3);
}

QString MakeDeletedCode(TClientConnection *connection, const QString &field, const QString &table, const QString &code)
{
    checkIdentifier(field);
    checkIdentifier(table);
    // The code is trimmed both for the search and in the result, and the deleted codes are
    // compared trimmed as well.
    const QString trimmed = code.trimmed();
    TClientDataSet ds(connection);
    // substr(x, 4) is the code behind a three-character prefix; shorter codes give '' and never
    // match a non-empty code.
    ds.SetCommandText(QStringLiteral("SELECT substr(trim(%1), 1, 3) AS cPrefix FROM %2 "
                                     "WHERE cDeleteFlag=1 AND substr(trim(%1), 4) = :code")
                          .arg(field, table));
    ds.SetParam(QStringLiteral("code"), trimmed);
    ds.Open();
    qint64 highest = 0;
    for (; !ds.Eof(); ds.Next()) {
        const QString head = ds.Field(0).AsString();
        // Only a three-digit head is one of ours; another deleted code that happens to end the
        // same way is not counted.
        if (head.size() == 3)
            if (const std::optional<qint64> n = parseNumber(head))
                highest = std::max(highest, *n);
    }
    // Example: code 0012 deleted before as 0010012 and 0020012 gives a highest head of 2, so the
    // new deleted code is 0030012. A 1000th deletion would need a four-digit head, so it throws
    // instead.
    if (highest >= 999)
        throw std::runtime_error(
            QStringLiteral("编码“%1”已被删除 999 次，无法再生成删除后的编码。").arg(trimmed).toStdString());
    return zeroPadded(highest + 1, 3) + trimmed;
}

QString StripSqlUnsafeChars(const QString &text)
{
    QString s = text;
    for (const QString &item : QStringLiteral("*,/,', ~,").split(QLatin1Char(','), Qt::SkipEmptyParts))
        s.remove(item);
    return s;
}

void InsertWithFreeCode(TClientConnection *connection, const QString &lockName, const std::function<void()> &pick,
                        const std::function<void()> &insert)
{
    // pick and insert run inside one transaction, and Commit is reached only when both return
    // without throwing.
    TTransactionGuard guard(connection);
    if (connection->Dialect().isPostgres()) {
        // Held to the end of the transaction; a waiting save reads the committed codes after it.
        TClientDataSet lock(connection);
        // The advisory lock is keyed by a hash of the name, so sessions with the same lockName run
        // pick and insert one after another, while different names do not wait on each other.
        lock.SetCommandText(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(:name))"));
        lock.SetParam(QStringLiteral("name"), QStringLiteral("kvs.code.") + lockName);
        lock.Open();
        lock.Close();
    }
    pick();
    insert();
    guard.Commit();
}

bool TableExists(TClientConnection *connection, const QString &table)
{
    TClientDataSet ds(connection);
    // Names are compared lowercased on both engines; on PostgreSQL only the current schema is
    // searched, on SQLite only objects of type 'table'.
    if (connection->Dialect().isPostgres())
        ds.SetCommandText(QStringLiteral("SELECT count(*) AS n FROM information_schema.tables "
                                         "WHERE table_schema = current_schema() AND lower(table_name) = lower(:t)"));
    else
        ds.SetCommandText(QStringLiteral("SELECT count(*) AS n FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(:t)"));
    ds.SetParam(QStringLiteral("t"), table);
    ds.Open();
    return ds.FieldByName(QStringLiteral("n")).AsInteger() > 0;
}
