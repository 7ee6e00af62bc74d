/*
 * Parses and evaluates report expressions, and texts that embed them. A Lexer turns a string into
 * tokens, and TExprParser descends through the levels OR, AND, NOT, comparison, additive,
 * multiplicative, unary and primary. Each Node is appended to the expression's flat node list, and
 * children are linked by index, while field names and aggregates are settled through the resolver
 * at parse time. Evaluation walks the nodes from the root against a context that supplies field
 * values, variables and aggregate results. TReportText splits a text at [ ] into literals and
 * expressions, and the value helpers at the end convert and print the values all of this produces.
 */
#include "uTReportExpr.h"

#include "uTDataService.h"
#include "uTReportTemplate.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// A value that cannot be read as a number, null included, counts as 0.
double toNumber(const QVariant &v)
{
    double d = 0;
    return ReportValueToNumber(v, &d) ? d : 0.0;
}

// Truth follows the type: a bool as it is, a number when it is non-zero, and anything else by its
// trimmed lower-case text. Text is false when it is empty, "0" or "false", so "FALSE " is false
// and "no" is true.
bool truthy(const QVariant &v)
{
    if (isNull(v))
        return false;
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    if (IsNumberValue(v))
        return v.toDouble() != 0;
    const QString s = v.toString().trimmed().toLower();
    return !s.isEmpty() && s != QLatin1String("0") && s != QLatin1String("false");
}

// std::round already rounds halves away from zero. The factor scales the magnitude, so negatives
// get the same nudge: -2.675 rounds to -2.68.
double roundHalfAway(double v, int decimals)
{
    const double p = std::pow(10.0, decimals);
    // A binary 2.675 is 2.67499...; the tiny nudge rounds it as it reads.
    return std::round(v * p * (1 + 1e-12)) / p;
}

// Prints a double with no exponent and no trailing zeros: whole numbers below 1e15 print as
// integers, others with up to 10 decimals trimmed. So 0.1 + 0.2 prints "0.3" and 2.50 prints
// "2.5", while NaN and infinity print empty.
QString plainNumber(double v)
{
    if (!std::isfinite(v))
        return QString();
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    QString s = QString::number(v, 'f', 10);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    // A tiny negative such as -1e-12 prints "-0.0000000000", is trimmed to "-0" and becomes "0".
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// Puts a comma before each group of three digits counted from the right: "1234567" gives
// "1,234,567".
QString groupThousands(const QString &digits)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        out += digits[i];
        const int left = n - i - 1;
        if (left > 0 && left % 3 == 0)
            out += QLatin1Char(',');
    }
    return out;
}

// A format is a date pattern when it has no 0 or # and has one of the date or time letters:
// "yyyy-MM-dd" is one, while "0.00", "#,##0 元" and a plain "abc" are not.
bool isDatePattern(const QString &f)
{
    if (f.contains(QLatin1Char('0')) || f.contains(QLatin1Char('#')))
        return false;
    for (const QChar c : f)
        if (c == QLatin1Char('y') || c == QLatin1Char('M') || c == QLatin1Char('d') || c == QLatin1Char('H')
            || c == QLatin1Char('h') || c == QLatin1Char('m') || c == QLatin1Char('s'))
            return true;
    return false;
}

//! The numbers written in a text ("正常[0.03, 0.06)" gives 0.03 and 0.06); a minus sign counts
//! only where no digit stands before it ("1-2" is 1 and 2).
QList<double> numbersIn(const QString &text)
{
    // The lookbehind keeps a match from starting inside another number, so "1.5" gives no second
    // match "5", and "1-2" gives no -2.
    static const QRegularExpression number(QStringLiteral("(?<![\\d.])-?\\d+(?:\\.\\d+)?"));
    QList<double> numbers;
    for (auto it = number.globalMatch(text); it.hasNext();)
        numbers << it.next().captured().toDouble();
    return numbers;
}

// Answers -1 when v is below the bound, 1 when above and 0 when equal.
int sideOf(double v, double bound)
{
    return v < bound ? -1 : v > bound ? 1 : 0;
}

// Formats a number by an Excel-like pattern. Text before the first # or 0 is a prefix, the run of
// "#0,." that follows is the pattern, and the rest is a suffix. Zeros after the point are decimals
// always shown, # decimals show only when they are non-zero, and a comma before the point groups
// thousands. "¥#,##0.0#" gives "¥1,234.5" for 1234.5 and "¥1,234.57" for 1234.567.
QString formatNumber(double v, const QString &format, const QList<double> &bounds = {})
{
    static const QString patternChars = QStringLiteral("#0,.");
    int start = -1;
    for (int i = 0; i < format.size(); ++i) {
        if (format[i] == QLatin1Char('#') || format[i] == QLatin1Char('0')) {
            start = i;
            break;
        }
    }
    int end = start;
    while (end < format.size() && patternChars.contains(format[end]))
        ++end;
    // A leading "," or "." belongs to the pattern only when digits follow; keep it simple.
    const QString prefix = format.left(start);
    const QString pattern = format.mid(start, end - start);
    const QString suffix = format.mid(end);
    const int dot = int(pattern.indexOf(QLatin1Char('.')));
    const QString fraction = dot >= 0 ? pattern.mid(dot + 1) : QString();
    int maxDecimals = int(fraction.count(QLatin1Char('0')) + fraction.count(QLatin1Char('#')));
    // A value printed beside its bounds gets the decimals it needs to stay on its side of each:
    // 0.025 printed "0.03" would read as at the bound 0.03.
    const auto keepsSides = [&](int decimals) {
        const double r = roundHalfAway(v, decimals);
        return std::all_of(bounds.begin(), bounds.end(), [&](double b) { return sideOf(r, b) == sideOf(v, b); });
    };
    // Decimals grow past the pattern, up to 10, until rounding keeps every side. 0.0599 with
    // "0.00" beside bounds 0.03 and 0.06 gives 0.06 at two decimals and 0.060 at three, both at
    // the bound, so it takes four and prints "0.0599".
    while (maxDecimals < 10 && !keepsSides(maxDecimals))
        ++maxDecimals;
    const int minDecimals = int(fraction.count(QLatin1Char('0')));
    const bool grouping = pattern.left(dot >= 0 ? dot : pattern.size()).contains(QLatin1Char(','));

    const double r = roundHalfAway(v, maxDecimals);
    QString s = QString::number(std::fabs(r), 'f', maxDecimals);
    // Trailing zeros beyond the pattern's zero count are cut, so decimals added by # or by the
    // bounds never print as zeros: 2.5 with "0.0#" prints "2.5", not "2.50".
    if (maxDecimals > minDecimals) {
        int keep = int(s.size());
        const int dotPos = int(s.indexOf(QLatin1Char('.')));
        while (keep > dotPos + 1 + minDecimals && s[keep - 1] == QLatin1Char('0'))
            --keep;
        s.truncate(keep);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (grouping) {
        const int dotPos = int(s.indexOf(QLatin1Char('.')));
        const QString intPart = dotPos >= 0 ? s.left(dotPos) : s;
        s = groupThousands(intPart) + (dotPos >= 0 ? s.mid(dotPos) : QString());
    }
    // A minus is written only for a rounded negative whose printed digits are not all zero.
    bool negative = false;
    if (r < 0)
        for (const QChar c : s)
            negative = negative || (c.isDigit() && c != QLatin1Char('0'));
    return prefix + (negative ? QStringLiteral("-") : QString()) + s + suffix;
}

// ------------------------------------------------------------------ tokenizer

struct Token
{
    // Number tokens keep their text and their parsed value, String and Name tokens keep their
    // unquoted text, and Op tokens keep the operator's spelling.
    enum Kind { End, Number, String, Name, Op, LParen, RParen, Comma };
    Kind kind = End;
    QString text;
    double number = 0;
};

class Lexer
{
public:
    explicit Lexer(const QString &s) : m_s(s) {}

    //! Where the token last asked for (or the character that could not be read) starts.
    int TokenStart() const { return m_start; }

    // Skips white space, records where the token starts, then reads one token, or End at the end
    // of the input. Anything it cannot read throws std::invalid_argument, which Parse reports as a
    // syntax error at TokenStart.
    Token next()
    {
        while (m_pos < m_s.size() && m_s[m_pos].isSpace())
            ++m_pos;
        m_start = m_pos;
        Token t;
        if (m_pos >= m_s.size())
            return t;
        const QChar c = m_s[m_pos];
        if (c.isDigit() || (c == QLatin1Char('.') && m_pos + 1 < m_s.size() && m_s[m_pos + 1].isDigit())) {
            const int start = m_pos;
            while (m_pos < m_s.size() && (m_s[m_pos].isDigit() || m_s[m_pos] == QLatin1Char('.')))
                ++m_pos;
            t.kind = Token::Number;
            t.text = m_s.mid(start, m_pos - start);
            bool ok = false;
            t.number = t.text.toDouble(&ok);
            if (!ok)
                throw std::invalid_argument("number");
            return t;
        }
        // Single quotes make a string literal, while double quotes make a name, such as a field
        // whose name needs quoting.
        if (c == QLatin1Char('\'')) {
            t.kind = Token::String;
            t.text = quoted(QLatin1Char('\''));
            return t;
        }
        if (c == QLatin1Char('"')) {
            t.kind = Token::Name;
            t.text = quoted(QLatin1Char('"'));
            return t;
        }
        if (isNameStart(c)) {
            t.kind = Token::Name;
            const int start = m_pos;
            while (m_pos < m_s.size() && isNamePart(m_s[m_pos]))
                ++m_pos;
            t.text = m_s.mid(start, m_pos - start);
            // frDBDataSetMaster."cName": the field part may be quoted.
            if (t.text.endsWith(QLatin1Char('.')) && m_pos < m_s.size() && m_s[m_pos] == QLatin1Char('"'))
                t.text += quoted(QLatin1Char('"'));
            return t;
        }
        ++m_pos;
        switch (c.unicode()) {
        case '(':
            t.kind = Token::LParen;
            return t;
        case ')':
            t.kind = Token::RParen;
            return t;
        case ',':
            t.kind = Token::Comma;
            return t;
        case '+':
        case '-':
        case '*':
        case '/':
        case '=':
            t.kind = Token::Op;
            t.text = c;
            return t;
        case '<':
        case '>':
            t.kind = Token::Op;
            t.text = c;
            // "<=", ">=" and "<>" are taken as one operator, while "=<" is read as "=" followed by
            // "<".
            if (m_pos < m_s.size() && (m_s[m_pos] == QLatin1Char('=') || (c == QLatin1Char('<') && m_s[m_pos] == QLatin1Char('>'))))
                t.text += m_s[m_pos++];
            return t;
        default:
            throw std::invalid_argument("character");
        }
    }

private:
    // A name starts with a letter, "_" or "@" and may go on with digits, "#" and ".", so "PAGE#"
    // and "frDBDataSetMaster.cName" are each one token.
    static bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('@'); }
    static bool isNamePart(QChar c)
    {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#')
            || c == QLatin1Char('.');
    }

    // Reads up to the closing quote, where a doubled quote stands for one: 'it''s' reads as it's.
    // Input that ends before the closing quote throws.
    QString quoted(QChar q)
    {
        ++m_pos;
        QString out;
        while (m_pos < m_s.size()) {
            if (m_s[m_pos] == q) {
                if (m_pos + 1 < m_s.size() && m_s[m_pos + 1] == q) {
                    out += q;
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                return out;
            }
            out += m_s[m_pos++];
        }
        throw std::invalid_argument("unterminated");
    }

    QString m_s;
    int m_pos = 0;
    int m_start = 0;
};

// Expects the name already upper-cased, so "page#" and "Page#" name the same variable.
bool isSystemVariable(const QString &upper)
{
    return upper == QLatin1String("PAGE#") || upper == QLatin1String("LINE#") || upper == QLatin1String("TOTALPAGES")
        || upper == QLatin1String("DATE") || upper == QLatin1String("TIME");
}

} // namespace

// ------------------------------------------------------------------ parser

class TExprParser
{
public:
    TExprParser(TReportExpr &e, const QString &text, TReportExprResolver *r) : m_e(e), m_lex(text), m_r(r) {}

    //! Where the token being read starts: where a syntax error is.
    int TokenStart() const { return m_lex.TokenStart(); }

    // Reads the first token and parses the whole input as one OR expression. Tokens left after it
    // throw, so "1 2" fails at the 2.
    void parse()
    {
        advance();
        m_e.m_root = orExpr();
        if (m_tok.kind != Token::End)
            throw std::invalid_argument("trailing");
    }

private:
    using Node = TReportExpr::Node;

    void advance() { m_tok = m_lex.next(); }

    // Nodes live in the expression's list and are referred to by index. Each child is added before
    // its parent, so every child has a lower index than its parent.
    int add(Node n)
    {
        m_e.m_nodes.push_back(std::move(n));
        return int(m_e.m_nodes.size()) - 1;
    }

    int binary(Node::Op op, int a, int b)
    {
        Node n;
        n.op = op;
        n.args = {a, b};
        return add(std::move(n));
    }

    bool isKeyword(const char *kw) const
    {
        return m_tok.kind == Token::Name && m_tok.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }

    // Precedence from loosest to tightest is OR, AND, NOT, one comparison, + and -, * and /, then
    // the unary signs. Binary operators of one level group to the left: "8 - 3 - 2" is (8 - 3) - 2
    // = 3.
    int orExpr()
    {
        int a = andExpr();
        while (isKeyword("OR")) {
            advance();
            a = binary(Node::Or, a, andExpr());
        }
        return a;
    }

    int andExpr()
    {
        int a = notExpr();
        while (isKeyword("AND")) {
            advance();
            a = binary(Node::And, a, notExpr());
        }
        return a;
    }

    int notExpr()
    {
        // NOT binds more loosely than comparisons, so "NOT a = b" is NOT (a = b); it may repeat,
        // as in "NOT NOT x".
        if (isKeyword("NOT")) {
            advance();
            Node n;
            n.op = Node::Not;
            n.args = {notExpr()};
            return add(std::move(n));
        }
        return comparison();
    }

    int comparison()
    {
        // At most one comparison is taken: "1 < 2 < 3" parses "1 < 2", and the "< 3" left over
        // fails as trailing input.
        const int a = additive();
        if (m_tok.kind == Token::Op) {
            static const QList<QPair<QString, Node::Op>> ops = {
                {QStringLiteral("="), Node::Eq},  {QStringLiteral("<>"), Node::Ne}, {QStringLiteral("<"), Node::Lt},
                {QStringLiteral(">"), Node::Gt}, {QStringLiteral("<="), Node::Le}, {QStringLiteral(">="), Node::Ge}};
            for (const auto &o : ops) {
                if (m_tok.text == o.first) {
                    advance();
                    return binary(o.second, a, additive());
                }
            }
        }
        return a;
    }

    int additive()
    {
        int a = multiplicative();
        while (m_tok.kind == Token::Op && (m_tok.text == QLatin1String("+") || m_tok.text == QLatin1String("-"))) {
            const auto op = m_tok.text == QLatin1String("+") ? Node::Add : Node::Sub;
            advance();
            a = binary(op, a, multiplicative());
        }
        return a;
    }

    int multiplicative()
    {
        int a = unary();
        while (m_tok.kind == Token::Op && (m_tok.text == QLatin1String("*") || m_tok.text == QLatin1String("/"))) {
            const auto op = m_tok.text == QLatin1String("*") ? Node::Mul : Node::Div;
            advance();
            a = binary(op, a, unary());
        }
        return a;
    }

    int unary()
    {
        // A leading minus builds a Neg node and may repeat ("--2" is 2), while a leading plus is
        // dropped. The signs bind more tightly than *, so "-2 * 3" is (-2) * 3.
        if (m_tok.kind == Token::Op && m_tok.text == QLatin1String("-")) {
            advance();
            Node n;
            n.op = Node::Neg;
            n.args = {unary()};
            return add(std::move(n));
        }
        if (m_tok.kind == Token::Op && m_tok.text == QLatin1String("+")) {
            advance();
            return unary();
        }
        return primary();
    }

    int primary()
    {
        Node n;
        switch (m_tok.kind) {
        case Token::Number:
            n.op = Node::Literal;
            n.value = m_tok.number;
            advance();
            return add(std::move(n));
        case Token::String:
            n.op = Node::Literal;
            n.value = m_tok.text;
            advance();
            return add(std::move(n));
        case Token::LParen: {
            advance();
            const int a = orExpr();
            expect(Token::RParen);
            return a;
        }
        // A name followed by "(" is a function call; any other name is a reference.
        case Token::Name: {
            const QString name = m_tok.text;
            // The name's position is taken before advance moves on, so a resolution error points
            // at the name rather than at the token after it.
            const int at = m_lex.TokenStart();
            advance();
            try {
                if (m_tok.kind == Token::LParen)
                    return call(name);
                return reference(name);
            } catch (const EReportExprError &) {
                throw; // placed where an inner name failed
            } catch (const EReportError &e) {
                // An unknown field, function or argument count: the name is where it is wrong.
                throw EReportExprError(e.Message(), at);
            }
        }
        default:
            throw std::invalid_argument("operand");
        }
    }

    void expect(Token::Kind kind)
    {
        if (m_tok.kind != kind)
            throw std::invalid_argument("expected");
        advance();
    }

    // A dotted name is a data-set field and must resolve; without a resolver it always fails. An
    // "@" name or a system variable is a variable. A plain name becomes a field when the resolver
    // knows it, and otherwise a variable looked up at evaluation.
    int reference(const QString &name)
    {
        Node n;
        const QString upper = name.toUpper();
        const int dot = int(name.indexOf(QLatin1Char('.')));
        if (dot > 0) {
            QString field = name.mid(dot + 1);
            if (field.size() >= 2 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
                field = field.mid(1, field.size() - 2);
            n.op = Node::FieldRef;
            if (!m_r || !m_r->ResolveField(name.left(dot), field, &n.dataSet, &n.column))
                throw EReportError(QStringLiteral("报表表达式引用了不存在的字段：") + name);
            return add(std::move(n));
        }
        if (name.startsWith(QLatin1Char('@')) || isSystemVariable(upper)) {
            n.op = Node::Variable;
            // System variables are stored upper-cased so that evaluation sees one spelling; other
            // names keep their case.
            n.name = isSystemVariable(upper) ? upper : name;
            return add(std::move(n));
        }
        if (m_r && m_r->ResolveField(QString(), name, &n.dataSet, &n.column)) {
            n.op = Node::FieldRef;
            return add(std::move(n));
        }
        n.op = Node::Variable;
        n.name = name;
        return add(std::move(n));
    }

    // Finds the name, ignoring case, among the known functions, then reads the argument list and
    // checks its count. The aggregates take one argument (COUNT none or one), IF three, ROUND and
    // AGE one or two, FORMAT two or three, and the others one.
    int call(const QString &name)
    {
        static const QList<QPair<QString, int>> functions = {
            {QStringLiteral("SUM"), TReportExpr::FnSum},     {QStringLiteral("COUNT"), TReportExpr::FnCount},
            {QStringLiteral("AVG"), TReportExpr::FnAvg},     {QStringLiteral("MIN"), TReportExpr::FnMin},
            {QStringLiteral("MAX"), TReportExpr::FnMax},     {QStringLiteral("IF"), TReportExpr::FnIf},
            {QStringLiteral("ROUND"), TReportExpr::FnRound}, {QStringLiteral("FORMAT"), TReportExpr::FnFormat},
            {QStringLiteral("TRIM"), TReportExpr::FnTrim},   {QStringLiteral("ABS"), TReportExpr::FnAbs},
            {QStringLiteral("AGE"), TReportExpr::FnAge}};
        int fn = TReportExpr::FnNone;
        for (const auto &f : functions)
            if (name.compare(f.first, Qt::CaseInsensitive) == 0)
                fn = f.second;
        if (fn == TReportExpr::FnNone)
            throw EReportError(QStringLiteral("报表表达式使用了未知的函数：") + name);
        advance(); // (
        std::vector<int> args;
        if (m_tok.kind != Token::RParen) {
            args.push_back(orExpr());
            while (m_tok.kind == Token::Comma) {
                advance();
                args.push_back(orExpr());
            }
        }
        expect(Token::RParen);
        const auto arity = [&](size_t lo, size_t hi) {
            if (args.size() < lo || args.size() > hi)
                throw EReportError(QStringLiteral("函数 %1 的参数个数不对").arg(name.toUpper()));
        };
        Node n;
        // Every function id up to FnMax is taken as an aggregate; the others become Call nodes
        // with their arguments.
        if (fn <= TReportExpr::FnMax) {
            arity(fn == TReportExpr::FnCount ? 0 : 1, 1);
            const int arg = args.empty() ? -1 : args[0];
            n.op = Node::Aggregate;
            n.function = fn;
            // The aggregate is registered with the resolver, together with its argument node and
            // the first data set that argument reads. The node keeps only the slot number the
            // context answers from later, -1 without a resolver, and COUNT() passes -1 for both.
            n.aggregate = m_r ? m_r->AddAggregate(fn, m_e, arg, arg >= 0 ? m_e.FirstDataSet(arg) : -1) : -1;
            return add(std::move(n));
        }
        switch (fn) {
        case TReportExpr::FnIf:
            arity(3, 3);
            break;
        case TReportExpr::FnRound:
        case TReportExpr::FnAge:
            arity(1, 2);
            break;
        case TReportExpr::FnFormat:
            arity(2, 3);
            break;
        default:
            arity(1, 1);
        }
        n.op = Node::Call;
        n.function = fn;
        n.args = std::move(args);
        return add(std::move(n));
    }

    TReportExpr &m_e;
    Lexer m_lex;
    TReportExprResolver *m_r;
    Token m_tok;
};

// A lexing or syntax failure becomes an EReportExprError carrying the whole text and the start of
// the token where reading stopped. Resolution errors arrive already placed at the failing name by
// primary.
TReportExpr TReportExpr::Parse(const QString &text, TReportExprResolver *resolver)
{
    TReportExpr e;
    TExprParser parser(e, text, resolver);
    try {
        parser.parse();
    } catch (const std::invalid_argument &) {
        throw EReportExprError(QStringLiteral("报表表达式有语法错误：[%1]").arg(text), parser.TokenStart());
    }
    return e;
}

QVariant TReportExpr::Evaluate(const TReportExprContext &context) const
{
    // An expression whose root is below zero evaluates to an invalid QVariant.
    return m_root < 0 ? QVariant() : eval(m_root, context);
}

QVariant TReportExpr::EvaluateNode(int node, const TReportExprContext &context) const
{
    return node < 0 ? QVariant() : eval(node, context);
}

// Searches depth first, arguments in order, for the first field reference and answers its data
// set, or -1 when no field is read; node -1 means the whole expression. Fields inside an
// aggregate's argument are not reached, since the aggregate node keeps no arguments.
int TReportExpr::FirstDataSet(int node) const
{
    if (node < 0)
        node = m_root;
    if (node < 0)
        return -1;
    const Node &n = m_nodes[size_t(node)];
    if (n.op == Node::FieldRef)
        return n.dataSet;
    for (int a : n.args) {
        const int ds = FirstDataSet(a);
        if (ds >= 0)
            return ds;
    }
    return -1;
}

// Names are compared exactly; only system variables were upper-cased at parse time.
bool TReportExpr::UsesVariable(const QString &name) const
{
    for (const Node &n : m_nodes)
        if (n.op == Node::Variable && n.name == name)
            return true;
    return false;
}

QVariant TReportExpr::eval(int index, const TReportExprContext &c) const
{
    const Node &n = m_nodes[size_t(index)];
    switch (n.op) {
    case Node::Literal:
        return n.value;
    case Node::FieldRef:
        return c.FieldValue(n.dataSet, n.column);
    case Node::Variable:
        return c.Variable(n.name);
    case Node::Aggregate:
        return c.AggregateValue(n.aggregate);
    case Node::Neg: {
        const QVariant v = eval(n.args[0], c);
        // Negating null stays null; any other value negates its number, and text that is no number
        // counts as 0.
        return isNull(v) ? QVariant() : QVariant(-toNumber(v));
    }
    case Node::Not:
        return !truthy(eval(n.args[0], c));
    case Node::And:
        // The && and || short-circuit, so the right side is not evaluated once the left side
        // decides.
        return truthy(eval(n.args[0], c)) && truthy(eval(n.args[1], c));
    case Node::Or:
        return truthy(eval(n.args[0], c)) || truthy(eval(n.args[1], c));
    case Node::Add: {
        const QVariant a = eval(n.args[0], c);
        const QVariant b = eval(n.args[1], c);
        // When either side is text, + joins the two printed values: 'No.' + 5 gives "No.5" and '1'
        // + 2 gives "12". Null + null stays null, and a single null side counts as 0.
        const bool textA = a.metaType().id() == QMetaType::QString;
        const bool textB = b.metaType().id() == QMetaType::QString;
        if (textA || textB)
            return FormatReportValue(a, QString()) + FormatReportValue(b, QString());
        if (isNull(a) && isNull(b))
            return QVariant();
        return toNumber(a) + toNumber(b);
    }
    case Node::Sub:
    case Node::Mul:
    case Node::Div: {
        const QVariant a = eval(n.args[0], c);
        const QVariant b = eval(n.args[1], c);
        // The result is null only when both sides are null, so 5 - null is 5.
        if (isNull(a) && isNull(b))
            return QVariant();
        const double x = toNumber(a);
        const double y = toNumber(b);
        if (n.op == Node::Sub)
            return x - y;
        if (n.op == Node::Mul)
            return x * y;
        // A division by zero prints nothing rather than "inf".
        return y == 0 ? QVariant() : QVariant(x / y);
    }
    case Node::Eq:
    case Node::Ne:
    case Node::Lt:
    case Node::Gt:
    case Node::Le:
    case Node::Ge: {
        const QVariant a = eval(n.args[0], c);
        const QVariant b = eval(n.args[1], c);
        int cmp = 0;
        double x = 0, y = 0;
        // Both sides are compared as numbers when at least one is a number and both convert.
        // Otherwise their printed texts are compared case-sensitively, so 10 = '10.0' is true
        // while '10' = '10.0' is false.
        const bool numeric = (IsNumberValue(a) || IsNumberValue(b)) && ReportValueToNumber(a, &x) && ReportValueToNumber(b, &y);
        if (numeric)
            cmp = x < y ? -1 : (x > y ? 1 : 0);
        else
            cmp = QString::compare(FormatReportValue(a, QString()), FormatReportValue(b, QString()));
        switch (n.op) {
        case Node::Eq:
            return cmp == 0;
        case Node::Ne:
            return cmp != 0;
        case Node::Lt:
            return cmp < 0;
        case Node::Gt:
            return cmp > 0;
        case Node::Le:
            return cmp <= 0;
        default:
            return cmp >= 0;
        }
    }
    case Node::Call:
        switch (n.function) {
        case FnIf:
            // Only the chosen branch is evaluated.
            return truthy(eval(n.args[0], c)) ? eval(n.args[1], c) : eval(n.args[2], c);
        case FnRound: {
            const QVariant v = eval(n.args[0], c);
            if (isNull(v))
                return QVariant();
            // The decimals argument is truncated and held to 0..10: ROUND(2.675, 2) is 2.68, and
            // ROUND(x, -1) rounds to a whole number.
            const int decimals = n.args.size() > 1 ? int(toNumber(eval(n.args[1], c))) : 0;
            return roundHalfAway(toNumber(v), qBound(0, decimals, 10));
        }
        case FnFormat: {
            const QVariant v = eval(n.args[0], c);
            const QString format = FormatReportValue(eval(n.args[1], c), QString());
            double d = 0;
            // With a third argument, a numeric format and a number, the numbers written in the
            // third argument's text become bounds for formatNumber. FORMAT(0.0599, '0.00',
            // '正常[0.03, 0.06)') prints "0.0599" rather than "0.06", and any other case prints
            // through FormatReportValue with the format.
            if (n.args.size() > 2 && (format.contains(QLatin1Char('0')) || format.contains(QLatin1Char('#'))) && !isNull(v)
                && ReportValueToNumber(v, &d))
                return formatNumber(d, format, numbersIn(FormatReportValue(eval(n.args[2], c), QString())));
            return FormatReportValue(v, format);
        }
        case FnTrim:
            return FormatReportValue(eval(n.args[0], c), QString()).trimmed();
        case FnAbs: {
            const QVariant v = eval(n.args[0], c);
            return isNull(v) ? QVariant() : QVariant(std::fabs(toNumber(v)));
        }
        case FnAge: {
            // Counts full years from the birth date to now, or to the second argument, and takes
            // one off when the birthday is not yet reached that year: the day before a 24th
            // birthday gives 23.
            QDateTime birth, at = QDateTime::currentDateTime();
            // A birth date on or before the zero date counts as not given, and a birth after the
            // reference date gives a negative age, which answers null.
            if (!ReportValueToDateTime(eval(n.args[0], c), &birth) || birth.date() <= QDate(1899, 12, 30))
                return QVariant();
            if (n.args.size() > 1 && !ReportValueToDateTime(eval(n.args[1], c), &at))
                return QVariant();
            const QDate b = birth.date(), d = at.date();
            int years = d.year() - b.year();
            if (d.month() < b.month() || (d.month() == b.month() && d.day() < b.day()))
                --years;
            return years < 0 ? QVariant() : QVariant(years);
        }
        default:
            return QVariant();
        }
    }
    return QVariant();
}

// ------------------------------------------------------------------ texts

TReportText TReportText::Parse(const QString &text, TReportExprResolver *resolver)
{
    // Splits a text at bracketed expressions into alternating literals and expressions, with
    // always one literal more. "Page [PAGE#] of [TOTALPAGES]" gives the literals "Page ", " of "
    // and "" and two expressions, while "[[" stands for a literal "[".
    TReportText t;
    QString literal;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        const QChar c = text[i];
        if (c == QLatin1Char('[') && i + 1 < n && text[i + 1] == QLatin1Char('[')) {
            literal += c;
            i += 2;
            continue;
        }
        if (c != QLatin1Char('[')) {
            literal += c;
            ++i;
            continue;
        }
        // Find the matching "]", skipping brackets inside quotes.
        int depth = 0;
        // Nested brackets are counted, so the expression ends at the "]" that matches its own "[".
        int j = i;
        QChar quote;
        for (; j < n; ++j) {
            const QChar d = text[j];
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
                continue;
            }
            if (d == QLatin1Char('\'') || d == QLatin1Char('"'))
                quote = d;
            else if (d == QLatin1Char('['))
                ++depth;
            else if (d == QLatin1Char(']') && --depth == 0)
                break;
        }
        // An unclosed "[" is reported at its own position in the text.
        if (j >= n)
            throw EReportExprError(QStringLiteral("报表文本的 [ 没有对应的 ]：") + text, i);
        t.m_literals << literal;
        literal.clear();
        try {
            t.m_exprs << TReportExpr::Parse(text.mid(i + 1, j - i - 1), resolver);
        } catch (const EReportExprError &e) {
            // An error's position within the expression is moved to its position in the whole
            // text, counted from one past the "[".
            throw EReportExprError(e.Message(), i + 1 + e.Position());
        }
        i = j + 1;
    }
    t.m_literals << literal;
    return t;
}

// Builds a text that is one expression between two empty literals, the shape that Evaluate answers
// as a single value.
TReportText TReportText::ParseExpression(const QString &expression, TReportExprResolver *resolver)
{
    TReportText t;
    t.m_literals << QString() << QString();
    t.m_exprs << TReportExpr::Parse(expression, resolver);
    return t;
}

// A text that is a single expression with nothing around it also hands back its raw value through
// singleValue, so a caller can keep a number as a number. Otherwise singleValue is left untouched,
// and each expression is printed with the same format between the literals.
QString TReportText::Evaluate(const TReportExprContext &context, const QString &format, QVariant *singleValue) const
{
    if (m_exprs.isEmpty())
        return m_literals.value(0);
    if (m_exprs.size() == 1 && m_literals[0].isEmpty() && m_literals[1].isEmpty()) {
        const QVariant v = m_exprs[0].Evaluate(context);
        if (singleValue)
            *singleValue = v;
        return FormatReportValue(v, format);
    }
    QString out = m_literals[0];
    for (int i = 0; i < m_exprs.size(); ++i)
        out += FormatReportValue(m_exprs[i].Evaluate(context), format) + m_literals[i + 1];
    return out;
}

bool TReportText::IsConstant() const
{
    return m_exprs.isEmpty();
}

bool TReportText::UsesVariable(const QString &name) const
{
    for (const auto &e : m_exprs)
        if (e.UsesVariable(name))
            return true;
    return false;
}

// ------------------------------------------------------------------ values

bool ReportValueToNumber(const QVariant &value, double *number)
{
    // Null and blank text answer false and leave number untouched, and a numeric value converts
    // directly. Text must parse whole as a C-locale number after trimming, so "12.5" converts
    // while "12,5" and "12 kg" do not; any other type answers false.
    if (isNull(value))
        return false;
    if (IsNumberValue(value)) {
        *number = value.toDouble();
        return true;
    }
    if (value.metaType().id() == QMetaType::QString) {
        const QString s = value.toString().trimmed();
        if (s.isEmpty())
            return false;
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (ok)
            *number = d;
        return ok;
    }
    return false;
}

// Accepts a datetime, a date taken at the start of its day, or text as "yyyy-MM-dd HH:mm:ss", as
// an ISO datetime with milliseconds, or as an ISO date of exactly ten characters. A date followed
// by other text is rejected, and for text the result is stored even when invalid.
bool ReportValueToDateTime(const QVariant &value, QDateTime *dateTime)
{
    if (isNull(value))
        return false;
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        *dateTime = value.toDateTime();
        return dateTime->isValid();
    case QMetaType::QDate:
        *dateTime = value.toDate().startOfDay();
        return dateTime->isValid();
    case QMetaType::QString: {
        const QString s = value.toString().trimmed();
        QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid())
            dt = QDateTime::fromString(s, Qt::ISODateWithMs);
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
            if (d.isValid() && (s.size() == 10))
                dt = d.startOfDay();
        }
        *dateTime = dt;
        return dt.isValid();
    }
    default:
        return false;
    }
}

// Null prints empty. A date pattern applies when the value converts to a date, and a numeric
// pattern when it converts to a number. Otherwise, or with no format, the value prints by type:
// doubles through plainNumber, bools as one of two fixed words, dates and datetimes in fixed
// forms, byte arrays as nothing, and the rest through QVariant::toString.
QString FormatReportValue(const QVariant &value, const QString &format)
{
    if (isNull(value))
        return QString();
    if (!format.isEmpty()) {
        if (isDatePattern(format)) {
            QDateTime dt;
            if (ReportValueToDateTime(value, &dt)) {
                // The zero date (1899-12-30) marks a date that was never given.
                if (dt.date() <= QDate(1899, 12, 30))
                    return QString();
                return dt.toString(format);
            }
        } else if (format.contains(QLatin1Char('0')) || format.contains(QLatin1Char('#'))) {
            double d = 0;
            if (ReportValueToNumber(value, &d))
                return formatNumber(d, format);
        }
    }
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return plainNumber(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QByteArray:
        return QString();
    default:
        return value.toString();
    }
}
