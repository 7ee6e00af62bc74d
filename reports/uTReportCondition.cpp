/*
 * Turns stored query conditions into SQL with bound values, and checks report definitions before
 * they are stored. scanTemplate walks a template once, splitting it into plain text, single-quoted
 * literals and occurrences of the variable name, and reports each piece through a
 * TTemplateVisitor. ConditionStatement and ConditionDefinitionProblem differ only in the callbacks
 * they give it: one builds a TSqlFragment, the other looks for the first problem.
 * ReportDefinitionProblem checks every condition first, then each non-empty SQL text with the
 * conditions' templates put in place of the placeholder.
 */
#include "uTReportCondition.h"

#include "uTReportTemplate.h"
#include "uTSqlDialect.h"

#include <QRegularExpression>
#include <functional>

namespace {

// '_' and '$' count as word characters, so a name next to them is part of a longer name.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

//! What a template holds where its variable name could stand.
struct TTemplateVisitor
{
    //! Text that is copied as it stands.
    std::function<void(QStringView raw)> text;
    //! A quoted literal: its text as written (with the quotes) and its content (quotes undoubled).
    std::function<void(QStringView raw, const QString &content)> literal;
    //! The variable name standing on its own outside quotes.
    std::function<void()> bare;
    //! The variable name inside a longer name outside quotes; word is that name.
    std::function<void(const QString &word)> embedded;
};

// Widens [from, to) outward over word characters: the name "d" found at 3 in "cCode" gives 0..5,
// the whole "cCode".
QString wordAround(const QString &s, int from, int to)
{
    while (from > 0 && isWordChar(s[from - 1]))
        --from;
    while (to < s.size() && isWordChar(s[to]))
        ++to;
    return s.mid(from, to - from);
}

// Walks a template the way the database reads it: '...' literals with doubled quotes, "..."
// quoted names, and the rest, in which the variable name is looked for.
void scanTemplate(const QString &tpl, const QString &name, const TTemplateVisitor &v)
{
    const int len = int(tpl.size());
    const int nameLen = int(name.size());
    int i = 0;
    // Plain text is gathered lazily and emitted only when a literal or a bare name interrupts it,
    // or at the end.
    int plain = 0; // where the pending plain text starts
    const auto flush = [&](int upTo) {
        if (upTo > plain)
            v.text(QStringView(tpl).mid(plain, upTo - plain));
    };
    while (i < len) {
        const QChar c = tpl[i];
        if (c == QLatin1Char('\'')) {
            int j = i + 1;
            QString content;
            bool closed = false;
            while (j < len) {
                // A doubled quote is one quote of the content: 'It''s' has the raw text of seven
                // characters and the content It's.
                if (tpl[j] == QLatin1Char('\'')) {
                    if (j + 1 < len && tpl[j + 1] == QLatin1Char('\'')) {
                        content += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                content += tpl[j];
                ++j;
            }
            if (!closed) {
                // An open quote: the statement is refused before it runs; nothing to replace.
                i = len;
                break;
            }
            flush(i);
            v.literal(QStringView(tpl).mid(i, j - i), content);
            i = plain = j;
            continue;
        }
        // A "..." name is skipped without a flush, so it is copied within the plain text and a
        // variable name inside it never matches; an unclosed one runs to the end.
        if (c == QLatin1Char('"')) {
            const int end = int(tpl.indexOf(QLatin1Char('"'), i + 1));
            i = end < 0 ? len : end + 1;
            continue;
        }
        if (nameLen > 0 && QStringView(tpl).mid(i).startsWith(name)) {
            const int end = i + nameLen;
            // Bounds are tested only on a side where the name itself ends in a word character, so
            // a name such as ":x" may follow a letter.
            const bool leftFree = !(isWordChar(name.front()) && i > 0 && isWordChar(tpl[i - 1]));
            const bool rightFree = !(isWordChar(name.back()) && end < len && isWordChar(tpl[end]));
            if (leftFree && rightFree) {
                flush(i);
                v.bare();
                i = plain = end;
                continue;
            }
            // Nothing is flushed here; the longer name stays in the pending text, and scanning
            // goes on one character later.
            v.embedded(wordAround(tpl, i, end));
        }
        ++i;
    }
    // Sends whatever plain text is still pending.
    flush(len);
}

QString bareTextProblem(const TConditionInfo &info)
{
    return QStringLiteral("查询条件“%1”的表达式有误：文本变量 %2 只能写在单引号中（例如 cName = '%2'）。")
        .arg(info.caption, info.variable);
}

} // namespace

TConditionValueType ConditionValueTypeOfKind(int kind)
{
    switch (kind) {
    case 1:
        return TConditionValueType::Text;
    case 2:
        return TConditionValueType::Number;
    case 3:
    case 15:
        return TConditionValueType::Date;
    default:
        // Every other kind, 0 included, is a record key.
        return TConditionValueType::Key;
    }
}

QString TConditionValue::Text() const
{
    switch (type) {
    case TConditionValueType::Date:
        return value.toDate().toString(Qt::ISODate);
    case TConditionValueType::Number:
        // A double is written with 15 significant digits, so 0.1 gives "0.1"; a qlonglong or int
        // goes through toString.
        return value.metaType().id() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 15) : value.toString();
    default:
        return value.toString();
    }
}

QVariant ParseConditionNumber(const QString &text)
{
    // Accepts "12", "-3." and ".5"; rejects "1e3", "1,000" and an empty text.
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch())
        return QVariant();
    bool ok = false;
    // A whole number stays a qlonglong; "4.5", or digits too many for a qlonglong, fall back to
    // double.
    const qlonglong whole = t.toLongLong(&ok);
    if (ok)
        return whole;
    const double d = t.toDouble(&ok);
    return ok ? QVariant(d) : QVariant();
}

QString ConditionTemplate(const TConditionInfo &info, int type)
{
    switch (type) {
    case 1:
        return info.masterExpr;
    case 2:
        return info.detailExpr;
    case 3:
        return info.summaryExpr;
    default:
        return QString();
    }
}

QString ConditionRequiredText(const QString &caption)
{
    return QStringLiteral("“") + caption + QStringLiteral("”信息必须设定。请提供相应的信息。");
}

TSqlFragment ConditionStatement(const TConditionInfo &info, int type, const TConditionValue &value, const QString &paramPrefix,
                                const TSqlDialect *dialect)
{
    // The emptiness check comes before the template, so a required condition raises even for a
    // statement type whose template is empty.
    if (value.IsEmpty()) {
        if (info.required)
            throw EReportError(ConditionRequiredText(info.caption));
        return {};
    }
    const QString tpl = ConditionTemplate(info, type).trimmed();
    if (tpl.isEmpty())
        return {};
    TSqlFragment out;
    int count = 0;
    const auto bind = [&](const QVariant &v) {
        // Placeholders are numbered in the order of occurrence: prefix "c1" gives :c1_1, then
        // :c1_2.
        const QString p = paramPrefix + QLatin1Char('_') + QString::number(++count);
        out.params.insert(p, v);
        out.sql += QLatin1Char(':') + p;
    };
    TTemplateVisitor v;
    v.text = [&](QStringView raw) { out.sql += raw; };
    v.literal = [&](QStringView raw, const QString &content) {
        // A literal that does not hold the variable is copied as written.
        if (info.variable.isEmpty() || !content.contains(info.variable)) {
            out.sql += raw;
        } else if (content == info.variable && value.type == TConditionValueType::Date) {
            // A date literal that is only the name becomes the bound QDate, quotes and all: '%d'
            // turns into :p_1.
            bind(value.value.toDate());
        } else {
            // The LIKE the value is the pattern of; the template's text is not touched elsewhere.
            static const QRegularExpression like(QStringLiteral("\\bLIKE\\s*$"), QRegularExpression::CaseInsensitiveOption);
            static const QRegularExpression ownEscape(QStringLiteral("^\\s*ESCAPE\\b"), QRegularExpression::CaseInsensitiveOption);
            // Only a LIKE that ends the SQL built so far (blanks allowed) is the one directly
            // before this literal; the match starts at "LIKE", whose four characters become
            // "ILIKE".
            const QRegularExpressionMatch m = dialect && dialect->isPostgres() ? like.match(out.sql) : QRegularExpressionMatch();
            if (m.hasMatch())
                out.sql.replace(m.capturedStart(), 4, QStringLiteral("ILIKE"));
            // For the template cName LIKE '%v%' and the value ab, the bound value is "%ab%".
            bind(QString(content).replace(info.variable, value.Text()));
            // raw is a view into tpl, so this is the offset just past the literal, from which the
            // template's own ESCAPE is looked for.
            const qsizetype after = raw.data() - tpl.constData() + raw.size();
            if (m.hasMatch() && !ownEscape.match(QStringView(tpl).mid(after)).hasMatch())
                out.sql += QStringLiteral(" ESCAPE ''");
        }
    };
    v.bare = [&] {
        if (value.type == TConditionValueType::Text)
            throw EReportError(bareTextProblem(info));
        // Numbers, dates and keys bind as their typed value, not as Text().
        bind(value.value);
    };
    // At run time a longer name is left alone; its text goes out with the plain text.
    v.embedded = [](const QString &) {};
    scanTemplate(tpl, info.variable, v);
    return out;
}

QString ConditionDefinitionProblem(const TConditionInfo &info)
{
    // A condition without a variable has nothing to check.
    if (info.variable.isEmpty())
        return QString();
    const bool text = ConditionValueTypeOfKind(info.kind) == TConditionValueType::Text;
    QString problem;
    TTemplateVisitor v;
    v.text = [](QStringView) {};
    v.literal = [](QStringView, const QString &) {};
    v.bare = [&] {
        if (text && problem.isEmpty())
            problem = bareTextProblem(info);
    };
    v.embedded = [&](const QString &word) {
        if (problem.isEmpty())
            problem = QStringLiteral("查询条件“%1”的表达式有误：变量名 %2 也是 %3 的一部分，请换一个不会出现在其他名称中的变量名。")
                          .arg(info.caption, info.variable, word);
    };
    // Only the first problem is kept, and the loop stops after the statement type that found it.
    for (int type = 1; type <= 3 && problem.isEmpty(); ++type)
        scanTemplate(ConditionTemplate(info, type), info.variable, v);
    return problem;
}

TSqlFragment JoinConditionFragments(const QList<TSqlFragment> &fragments)
{
    TSqlFragment out;
    for (const TSqlFragment &f : fragments) {
        if (f.IsEmpty())
            continue;
        if (!out.sql.isEmpty())
            out.sql += QLatin1Char(' ');
        out.sql += f.sql;
        // A key that occurs in two fragments keeps the later fragment's value.
        out.params.insert(f.params);
    }
    return out;
}

TReportQuery ComposeReportQuery(const QString &sqlText, const TSqlFragment &conditions)
{
    const QString placeholder = QString::fromUtf16(kConditionPlaceholder);
    TReportQuery q;
    q.sql = sqlText;
    // A text without the placeholder runs unchanged and binds nothing, whatever the conditions
    // are.
    if (!sqlText.contains(placeholder))
        return q;
    q.sql.replace(placeholder, conditions.sql);
    // With no conditions entered, every placeholder is removed and no values are bound.
    if (!conditions.sql.isEmpty())
        q.params = conditions.params;
    return q;
}

QString ReportDefinitionProblem(const TReport &report, const TSqlDialect &dialect)
{
    const QList<TReportConditionDef> conditions = ParseReportConditions(report.Condition());
    // Conditions are checked before any SQL text, so a condition's problem is reported first.
    for (const TReportConditionDef &c : conditions) {
        const QString problem = ConditionDefinitionProblem(c);
        if (!problem.isEmpty())
            return problem;
    }
    const TReportSqlTexts texts = TReportSqlTexts::Parse(report.SqlStatement());
    const QString labels[3] = {QStringLiteral("主查询"), QStringLiteral("从查询"), QStringLiteral("汇总查询")};
    const QString sql[3] = {texts.master, texts.detail, texts.summary};
    // An empty text is skipped; a refusal is prefixed with the label of its statement type.
    for (int type = 1; type <= 3; ++type) {
        if (sql[type - 1].trimmed().isEmpty())
            continue;
        // The conditions' templates go where they will stand at run time, so that a
        // second statement hidden in a template is refused as well.
        QStringList templates;
        for (const TReportConditionDef &c : conditions)
            templates << ConditionTemplate(c, type);
        QString composed = sql[type - 1];
        composed.replace(QString::fromUtf16(kConditionPlaceholder), templates.join(QLatin1Char(' ')));
        const QString refusal = ReportQueryRefusal(composed, dialect);
        if (!refusal.isEmpty())
            return labels[type - 1] + QStringLiteral("：") + refusal;
    }
    return QString();
}
