#include "uTReportSql.h"

#include "uTDataService.h"
#include "uTReportTemplate.h"

#include <QSet>

namespace {

// Words that only a statement that changes something (or a second statement) contains.
const QSet<QString> &writeWords()
{
    // A match of any whole unquoted word refuses the query, wherever it appears; for example,
    // SELECT ... INTO is refused by INTO, and an unquoted column named set is refused too.
    static const QSet<QString> words = {
        QStringLiteral("INSERT"),   QStringLiteral("UPDATE"),   QStringLiteral("DELETE"),  QStringLiteral("MERGE"),
        QStringLiteral("UPSERT"),   QStringLiteral("INTO"),     QStringLiteral("DROP"),    QStringLiteral("CREATE"),
        QStringLiteral("ALTER"),    QStringLiteral("TRUNCATE"), QStringLiteral("GRANT"),   QStringLiteral("REVOKE"),
        QStringLiteral("ATTACH"),   QStringLiteral("DETACH"),   QStringLiteral("PRAGMA"),  QStringLiteral("VACUUM"),
        QStringLiteral("REINDEX"),  QStringLiteral("COPY"),     QStringLiteral("CALL"),    QStringLiteral("EXEC"),
        QStringLiteral("EXECUTE"),  QStringLiteral("LOCK"),     QStringLiteral("SET"),     QStringLiteral("COMMIT"),
        QStringLiteral("ROLLBACK"), QStringLiteral("BEGIN"),    QStringLiteral("SAVEPOINT"), QStringLiteral("NOTIFY"),
    };
    return words;
}

bool isWordChar(QChar c)
{
    // '$' counts as a word character, so a name containing it stays one word, and a '$' that
    // follows a word character never starts a dollar quote.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Steps over a quoted run that starts at i (the opening quote); a doubled closing quote stands
// for itself, and with backslash a backslash escapes the next character. False when the run
// does not end.
bool skipQuoted(const QString &sql, int &i, QChar close, bool doubled, bool backslash)
{
    // i enters at the opening quote and leaves just past the closing one. For example, in 'it''s'
    // the doubled quote is stepped over; with backslash escapes, 'a\'b' is read as one run.
    const int n = int(sql.size());
    ++i;
    while (i < n) {
        if (backslash && sql[i] == QLatin1Char('\\')) {
            i += 2;
            continue;
        }
        if (sql[i] == close) {
            if (doubled && i + 1 < n && sql[i + 1] == close) {
                i += 2;
                continue;
            }
            ++i;
            return true;
        }
        ++i;
    }
    return false;
}

} // namespace

QString ReportQueryRefusal(const QString &sql, const TSqlDialect &dialect)
{
    const bool pg = dialect.isPostgres();
    const int n = int(sql.size());
    QStringList words;
    // statementEnded is set at ';', and only whitespace and comments may follow it; for example,
    // "SELECT 1; -- done" passes, while "SELECT 1; SELECT 2" is refused.
    bool statementEnded = false;
    bool secondStatement = false;
    bool firstTokenParen = false;
    int i = 0;
    const QString unterminated = QStringLiteral("报表查询的引号或注释没有结束。");
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            // PostgreSQL nests block comments; SQLite does not.
            int depth = 1;
            i += 2;
            while (i < n && depth > 0) {
                if (pg && sql[i] == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
                    ++depth;
                    i += 2;
                } else if (sql[i] == QLatin1Char('*') && i + 1 < n && sql[i + 1] == QLatin1Char('/')) {
                    --depth;
                    i += 2;
                } else {
                    ++i;
                }
            }
            if (depth > 0)
                return unterminated;
            continue;
        }
        if (statementEnded) {
            secondStatement = true;
            break;
        }
        if (c == QLatin1Char('\'')) {
            // PostgreSQL's E'...' strings take backslash escapes.
            const bool backslash = pg && i > 0 && (sql[i - 1] == QLatin1Char('E') || sql[i - 1] == QLatin1Char('e'))
                && (i < 2 || !isWordChar(sql[i - 2]));
            const bool closed = skipQuoted(sql, i, QLatin1Char('\''), true, backslash);
            if (!closed)
                return unterminated;
            // A text at the start of the statement adds an empty first word, so the check on the
            // first word refuses the query; after a leading '(' no word is added, so the word that
            // follows can still be first.
            if (words.isEmpty() && !firstTokenParen)
                words << QString(); // a statement may not start with a text
            continue;
        }
        // Double quotes are read in every dialect; backticks and square brackets are read only
        // outside PostgreSQL, and a bracket run has no doubled closing.
        const QChar close = c == QLatin1Char('"') ? QLatin1Char('"')
            : (!pg && c == QLatin1Char('`')) ? QLatin1Char('`')
            : (!pg && c == QLatin1Char('[')) ? QLatin1Char(']') : QChar();
        if (!close.isNull()) {
            const bool closed = skipQuoted(sql, i, close, close != QLatin1Char(']'), false);
            if (!closed)
                return unterminated;
            if (words.isEmpty() && !firstTokenParen)
                words << QString();
            continue;
        }
        if (pg && c == QLatin1Char('$') && (i == 0 || !isWordChar(sql[i - 1]))) {
            // $tag$ ... $tag$ quoting.
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                ++j;
            // A tag may be empty, as in $$...$$, but must not start with a digit, so $1 stays a
            // parameter. Without a closing '$', the text falls through and is read as a word.
            if (j < n && sql[j] == QLatin1Char('$') && !(j > i + 1 && sql[i + 1].isDigit())) {
                const QString tag = sql.mid(i, j - i + 1);
                const int end = int(sql.indexOf(tag, j + 1));
                if (end < 0)
                    return unterminated;
                i = end + int(tag.size());
                continue;
            }
        }
        if (c == QLatin1Char(';')) {
            statementEnded = true;
            ++i;
            continue;
        }
        if (isWordChar(c)) {
            const int start = i;
            while (i < n && isWordChar(sql[i]))
                ++i;
            words << sql.mid(start, i - start).toUpper();
            continue;
        }
        // Only a parenthesis that comes before any word is recorded.
        if (c == QLatin1Char('(') && words.isEmpty())
            firstTokenParen = true;
        ++i;
    }
    if (secondStatement)
        return QStringLiteral("报表查询只能是一条 SELECT 语句，不能包含第二条语句。");
    if (words.isEmpty())
        return QStringLiteral("报表查询是空的。");
    // WITH is accepted for common table expressions, and a write inside one is still caught by the
    // word check below.
    if (words.first() != QLatin1String("SELECT") && words.first() != QLatin1String("WITH"))
        return QStringLiteral("报表查询只能是 SELECT 语句。");
    for (const QString &w : std::as_const(words))
        if (writeWords().contains(w))
            return QStringLiteral("报表查询只能读取数据，不能包含 %1。").arg(w);
    return QString();
}

void OpenReportQuery(TClientDataSet &dataSet, const TReportQuery &query)
{
    TClientConnection *c = dataSet.Connection();
    if (!c)
        throw EReportError(QStringLiteral("报表数据集没有连接。"));
    c->CheckConnected();
    const QString refusal = ReportQueryRefusal(query.sql, c->Dialect());
    if (!refusal.isEmpty())
        throw EReportError(refusal);

    // Read-only for the engine too: a function called by the query cannot write either.
    // PostgreSQL can only make a transaction read-only before its first statement, so inside a
    // caller's open transaction the check above is what holds.
    const bool pg = c->Dialect().isPostgres();
    // The transaction belongs to this call only when none is open; an outer transaction is left as
    // it is.
    const bool ownTransaction = pg && c->TransactionDepth() == 0;
    // A separate data set on the same connection runs the mode statements, so the report's data
    // set keeps its own command.
    TClientDataSet guard(c);
    const auto exec = [&guard](const QString &sql) {
        guard.SetCommandText(sql);
        guard.Execute();
    };
    if (ownTransaction) {
        c->BeginTrans();
        try {
            exec(QStringLiteral("SET TRANSACTION READ ONLY"));
        } catch (...) {
            // If the transaction cannot be made read-only, it is rolled back before the error is
            // raised again.
            c->RollbackTrans();
            throw;
        }
    } else if (!pg) {
        exec(QStringLiteral("PRAGMA query_only = 1"));
    }
    // A failure to restore the mode is only logged, so it never replaces the exception that is
    // already being raised.
    const auto restore = [&] {
        try {
            if (ownTransaction)
                c->RollbackTrans();
            else if (!pg)
                exec(QStringLiteral("PRAGMA query_only = 0"));
        } catch (const std::exception &e) {
            qCWarning(lcReports) << "report query: could not leave read-only mode:" << e.what();
        }
    };
    try {
        // The data set is closed first so that the new command and parameters take effect on a
        // fresh open.
        dataSet.Close();
        dataSet.SetCommandText(query.sql);
        for (auto it = query.params.constBegin(); it != query.params.constEnd(); ++it)
            dataSet.SetParam(it.key(), it.value());
        dataSet.Open();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}
