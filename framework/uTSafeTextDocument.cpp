#include "uTSafeTextDocument.h"

#include "uTAppPaths.h"
#include "uTBackgroundWork.h"
#include "uTSession.h"
#include "uTTextMeasure.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QColor>
#include <QDataStream>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>
#include <QMutex>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QScreen>
#include <QSet>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QUrl>
#include <QVariant>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <condition_variable>
#include <functional>
#include <mutex>

#include <nettle/sha2.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcRichText, "kvs.framework.richtext")

namespace {

//! The length of the data: URL starting at i (up to its closing quote or parenthesis) and the
//! bytes its data decodes to.
qsizetype dataUrlLength(const QString &html, qsizetype i, qint64 &decoded)
{
    qsizetype end = i;
    qsizetype comma = -1;
    while (end < html.size()) {
        const QChar c = html.at(end);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char(')') || c == QLatin1Char('>')
            || c == QLatin1Char('<') || c.isSpace())
            break;
        if (comma < 0 && c == QLatin1Char(','))
            comma = end;
        ++end;
    }
    qsizetype payload = comma < 0 ? 0 : end - comma - 1;
    const bool base64 = comma >= 0 && QStringView(html).mid(i, comma - i).contains(QLatin1String(";base64"), Qt::CaseInsensitive);
    if (base64) {
        // The "=" that pad the last group stand for no byte.
        for (int pad = 0; pad < 2 && payload > 0 && html.at(comma + payload) == QLatin1Char('='); ++pad)
            --payload;
        decoded = payload * 3 / 4;
    } else {
        decoded = payload;
    }
    return end - i;
}

//! A style sheet or a style attribute as CSS reads it: comments dropped and escapes ("\66 loat",
//! "\2610") turned into the characters they stand for, so that a property is known however it is
//! spelled.
QString unescapedCss(QStringView css)
{
    QString out;
    out.reserve(css.size());
    for (qsizetype i = 0; i < css.size(); ++i) {
        const QChar c = css.at(i);
        if (c == QLatin1Char('/') && i + 1 < css.size() && css.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = css.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? css.size() : end + 1;
            out += QLatin1Char(' ');
            continue;
        }
        if (c != QLatin1Char('\\') || i + 1 >= css.size()) {
            out += c;
            continue;
        }
        qsizetype j = i + 1;
        uint code = 0;
        for (int digit = 0; j < css.size() && j < i + 7; ++j) {
            const char16_t d = css.at(j).unicode();
            digit = d >= u'0' && d <= u'9' ? d - u'0' : d >= u'a' && d <= u'f' ? d - u'a' + 10 : d >= u'A' && d <= u'F' ? d - u'A' + 10 : -1;
            if (digit < 0)
                break;
            code = code * 16 + uint(digit);
        }
        if (j == i + 1) {
            out += css.at(j); // any other character stands for itself
            i = j;
            continue;
        }
        if (j < css.size() && css.at(j).isSpace())
            ++j; // one blank ends the escape
        const char32_t ucs4 = code > 0 && code <= 0x10ffff ? char32_t(code) : U'\ufffd';
        out += QString::fromUcs4(&ucs4, 1);
        i = j - 1;
    }
    return out;
}

//! The font size, in pixels, a text is read with where nothing sets one; the indent of one level
//! of a list or a block.
constexpr double kNormalFontPx = 16;
constexpr double kIndentPx = 40;

//! A declaration: its property, lower-cased, and its value.
struct TDeclaration
{
    QString property;
    QString value;
};

//! The declarations of a style attribute, or of every rule of a style sheet (its selectors
//! ignored: what a rule sets is taken as set wherever it could apply).
QList<TDeclaration> declarationsOf(QStringView css)
{
    QList<TDeclaration> all;
    const QString text = unescapedCss(css);
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text.at(i) != QLatin1Char(';') && text.at(i) != QLatin1Char('{') && text.at(i) != QLatin1Char('}'))
            continue;
        const QStringView part = QStringView(text).mid(start, i - start);
        start = i + 1;
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        all.append({part.left(colon).trimmed().toString().toLower(), part.mid(colon + 1).trimmed().toString().toLower()});
    }
    return all;
}

//! The selectors of a style sheet's rules: each comma-separated selector before a "{" (an
//! at-rule's prelude counted as one).
qint64 selectorsOf(QStringView css)
{
    const QString text = unescapedCss(css);
    qint64 selectors = 0;
    qint64 commas = 0;
    bool any = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('{')) {
            if (any)
                selectors += commas + 1;
            commas = 0;
            any = false;
        } else if (c == QLatin1Char('}')) {
            commas = 0;
            any = false;
        } else if (c == QLatin1Char(';')) {
            commas = 0;
            any = false;
        } else if (c == QLatin1Char(',')) {
            ++commas;
        } else if (!c.isSpace()) {
            any = true;
        }
    }
    return selectors;
}

//! A length as Qt's style reading takes it, in pixels: a number with px, pt, pc, in, cm, mm, em
//! or ex (the last two of the font size em); a bare number as pixels; a percentage as null (it
//! is of a width Qt already holds to the page).
std::optional<double> lengthPx(QStringView token, double em)
{
    static const struct
    {
        const char *unit;
        double factor; // pixels of one unit; 0: of the font size
    } units[] = {{"px", 1}, {"pt", 96.0 / 72}, {"pc", 16}, {"in", 96}, {"cm", 96 / 2.54}, {"mm", 96 / 25.4}, {"em", 0}, {"ex", -1}};
    if (token.endsWith(QLatin1Char('%')))
        return std::nullopt;
    for (const auto &u : units) {
        if (!token.endsWith(QLatin1String(u.unit), Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const double n = token.chopped(2).toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return n * (u.factor > 0 ? u.factor : u.factor == 0 ? em : em / 2);
    }
    bool ok = false;
    const double n = token.toDouble(&ok);
    return ok ? std::optional<double>(n) : std::nullopt;
}

//! The bytes a data: URL carries (base64 or percent-encoded).
QByteArray dataUrlBytes(QStringView url)
{
    const qsizetype comma = url.indexOf(QLatin1Char(','));
    if (comma < 0)
        return QByteArray();
    const QByteArray payload = QByteArray::fromPercentEncoding(url.mid(comma + 1).toLatin1());
    return url.left(comma).contains(QLatin1String(";base64"), Qt::CaseInsensitive) ? QByteArray::fromBase64(payload) : payload;
}

//! A picture's size as its header gives it, nothing decoded; invalid when it cannot be read.
QSize headerSize(const QByteArray &data)
{
    // Nothing to read: the reader would load every image format's plugin to say so.
    if (data.isEmpty())
        return QSize();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.size();
}

//! How Qt's HTML parser lays an element out; Inline for a name it does not know.
enum class TDisplay : quint8 { Inline, Block, Table, None };

//! The elements whose place in the tree, or whose cost to lay out, Qt's parser and layout treat
//! apart from the others.
enum class TKind : quint8 {
    Other, Table, Tr, Td, Th, Section, Caption, Dl, Dt, Dd, P, Li, List, Pre, Img, Br, Hr, Meta, Head, Body, Style
};

struct TElement
{
    TKind kind;
    TDisplay display;
};

//! An element as Qt's parser knows it by its lower-cased name ("qt" is a body); any other name,
//! "span" or "b" as much as a made-up one, is inline and held anywhere.
TElement elementOf(const QString &name)
{
    using K = TKind;
    using D = TDisplay;
    static const QHash<QString, TElement> known = [] {
        QHash<QString, TElement> h;
        for (const char *n : {"blockquote", "center", "div", "h1", "h2", "h3", "h4", "h5", "h6"})
            h.insert(QLatin1String(n), {K::Other, D::Block});
        for (const char *n : {"link", "script", "title"})
            h.insert(QLatin1String(n), {K::Other, D::None});
        h.insert(QStringLiteral("br"), {K::Br, D::Inline});
        h.insert(QStringLiteral("img"), {K::Img, D::Inline});
        h.insert(QStringLiteral("hr"), {K::Hr, D::Block});
        h.insert(QStringLiteral("meta"), {K::Meta, D::None});
        h.insert(QStringLiteral("head"), {K::Head, D::None});
        h.insert(QStringLiteral("style"), {K::Style, D::None});
        h.insert(QStringLiteral("body"), {K::Body, D::Block});
        h.insert(QStringLiteral("qt"), {K::Body, D::Block});
        h.insert(QStringLiteral("caption"), {K::Caption, D::Block});
        h.insert(QStringLiteral("dl"), {K::Dl, D::Block});
        h.insert(QStringLiteral("dt"), {K::Dt, D::Block});
        h.insert(QStringLiteral("dd"), {K::Dd, D::Block});
        h.insert(QStringLiteral("p"), {K::P, D::Block});
        h.insert(QStringLiteral("li"), {K::Li, D::Block});
        h.insert(QStringLiteral("ul"), {K::List, D::Block});
        h.insert(QStringLiteral("ol"), {K::List, D::Block});
        h.insert(QStringLiteral("pre"), {K::Pre, D::Block});
        h.insert(QStringLiteral("table"), {K::Table, D::Table});
        h.insert(QStringLiteral("tr"), {K::Tr, D::Table});
        h.insert(QStringLiteral("td"), {K::Td, D::Block});
        h.insert(QStringLiteral("th"), {K::Th, D::Block});
        h.insert(QStringLiteral("thead"), {K::Section, D::Table});
        h.insert(QStringLiteral("tbody"), {K::Section, D::Table});
        h.insert(QStringLiteral("tfoot"), {K::Section, D::Table});
        return h;
    }();
    return known.value(name, {K::Other, D::Inline});
}

bool holdsNothing(TKind kind)
{
    return kind == TKind::Img || kind == TKind::Br || kind == TKind::Hr || kind == TKind::Meta;
}

//! Whether Qt's parser lets the element sit directly in a parent of this kind; otherwise it moves
//! the element up to the nearest ancestor that may hold it.
bool allowedIn(TKind kind, TKind parent)
{
    switch (kind) {
    case TKind::Dt:
    case TKind::Dd:
        return parent == TKind::Dl;
    case TKind::Tr:
        return parent == TKind::Table || parent == TKind::Section;
    case TKind::Td:
    case TKind::Th:
        return parent == TKind::Tr;
    case TKind::Section:
    case TKind::Caption:
        return parent == TKind::Table;
    case TKind::Body:
        return parent != TKind::Head;
    default:
        return true;
    }
}

//! How many times over what a table at this nesting holds is counted: Qt lays a nested table
//! out again for every pass of the table around it, so the work about doubles with each table
//! inside a table (measured at 700 pixels: a little more than doubles at the deepest levels).
qint64 passes(int tables)
{
    return tables <= 1 ? 1 : qint64(1) << tables;
}

//! The character an entity names ("amp" for "&amp;", "#x61" for "&#x61;"), as Qt's HTML parser
//! reads it; null when it names none (the "&" then stands as written).
QString entityText(QStringView entity)
{
    struct TEntity
    {
        const char *name;
        char16_t code;
    };
    static const QHash<QString, QChar> named = [] {
        static const TEntity entities[] = {
        {"AElig", 0xc6}, {"AMP", 0x26}, {"Aacute", 0xc1}, {"Acirc", 0xc2}, {"Agrave", 0xc0}, {"Alpha", 0x391},
        {"Aring", 0xc5}, {"Atilde", 0xc3}, {"Auml", 0xc4}, {"Beta", 0x392}, {"Ccedil", 0xc7}, {"Chi", 0x3a7},
        {"Dagger", 0x2021}, {"Delta", 0x394}, {"ETH", 0xd0}, {"Eacute", 0xc9}, {"Ecirc", 0xca}, {"Egrave", 0xc8},
        {"Epsilon", 0x395}, {"Eta", 0x397}, {"Euml", 0xcb}, {"GT", 0x3e}, {"Gamma", 0x393}, {"Iacute", 0xcd},
        {"Icirc", 0xce}, {"Igrave", 0xcc}, {"Iota", 0x399}, {"Iuml", 0xcf}, {"Kappa", 0x39a}, {"LT", 0x3c},
        {"Lambda", 0x39b}, {"Mu", 0x39c}, {"Ntilde", 0xd1}, {"Nu", 0x39d}, {"OElig", 0x152}, {"Oacute", 0xd3},
        {"Ocirc", 0xd4}, {"Ograve", 0xd2}, {"Omega", 0x3a9}, {"Omicron", 0x39f}, {"Oslash", 0xd8}, {"Otilde", 0xd5},
        {"Ouml", 0xd6}, {"Phi", 0x3a6}, {"Pi", 0x3a0}, {"Prime", 0x2033}, {"Psi", 0x3a8}, {"QUOT", 0x22},
        {"Rho", 0x3a1}, {"Scaron", 0x160}, {"Sigma", 0x3a3}, {"THORN", 0xde}, {"Tau", 0x3a4}, {"Theta", 0x398},
        {"Uacute", 0xda}, {"Ucirc", 0xdb}, {"Ugrave", 0xd9}, {"Upsilon", 0x3a5}, {"Uuml", 0xdc}, {"Xi", 0x39e},
        {"Yacute", 0xdd}, {"Yuml", 0x178}, {"Zeta", 0x396}, {"aacute", 0xe1}, {"acirc", 0xe2}, {"acute", 0xb4},
        {"aelig", 0xe6}, {"agrave", 0xe0}, {"alefsym", 0x2135}, {"alpha", 0x3b1}, {"amp", 0x26}, {"and", 0x22a5},
        {"ang", 0x2220}, {"apos", 0x27}, {"aring", 0xe5}, {"asymp", 0x2248}, {"atilde", 0xe3}, {"auml", 0xe4},
        {"bdquo", 0x201e}, {"beta", 0x3b2}, {"brvbar", 0xa6}, {"bull", 0x2022}, {"cap", 0x2229}, {"ccedil", 0xe7},
        {"cedil", 0xb8}, {"cent", 0xa2}, {"chi", 0x3c7}, {"circ", 0x2c6}, {"clubs", 0x2663}, {"cong", 0x2245},
        {"copy", 0xa9}, {"crarr", 0x21b5}, {"cup", 0x222a}, {"curren", 0xa4}, {"dArr", 0x21d3}, {"dagger", 0x2020},
        {"darr", 0x2193}, {"deg", 0xb0}, {"delta", 0x3b4}, {"diams", 0x2666}, {"divide", 0xf7}, {"eacute", 0xe9},
        {"ecirc", 0xea}, {"egrave", 0xe8}, {"empty", 0x2205}, {"emsp", 0x2003}, {"ensp", 0x2002}, {"epsilon", 0x3b5},
        {"equiv", 0x2261}, {"eta", 0x3b7}, {"eth", 0xf0}, {"euml", 0xeb}, {"euro", 0x20ac}, {"exist", 0x2203},
        {"fnof", 0x192}, {"forall", 0x2200}, {"frac12", 0xbd}, {"frac14", 0xbc}, {"frac34", 0xbe}, {"frasl", 0x2044},
        {"gamma", 0x3b3}, {"ge", 0x2265}, {"gt", 0x3e}, {"hArr", 0x21d4}, {"harr", 0x2194}, {"hearts", 0x2665},
        {"hellip", 0x2026}, {"iacute", 0xed}, {"icirc", 0xee}, {"iexcl", 0xa1}, {"igrave", 0xec}, {"image", 0x2111},
        {"infin", 0x221e}, {"int", 0x222b}, {"iota", 0x3b9}, {"iquest", 0xbf}, {"isin", 0x2208}, {"iuml", 0xef},
        {"kappa", 0x3ba}, {"lArr", 0x21d0}, {"lambda", 0x3bb}, {"lang", 0x2329}, {"laquo", 0xab}, {"larr", 0x2190},
        {"lceil", 0x2308}, {"ldquo", 0x201c}, {"le", 0x2264}, {"lfloor", 0x230a}, {"lowast", 0x2217},
        {"loz", 0x25ca}, {"lrm", 0x200e}, {"lsaquo", 0x2039}, {"lsquo", 0x2018}, {"lt", 0x3c}, {"macr", 0xaf},
        {"mdash", 0x2014}, {"micro", 0xb5}, {"middot", 0xb7}, {"minus", 0x2212}, {"mu", 0x3bc}, {"nabla", 0x2207},
        {"nbsp", 0xa0}, {"ndash", 0x2013}, {"ne", 0x2260}, {"ni", 0x220b}, {"not", 0xac}, {"notin", 0x2209},
        {"nsub", 0x2284}, {"ntilde", 0xf1}, {"nu", 0x3bd}, {"oacute", 0xf3}, {"ocirc", 0xf4}, {"oelig", 0x153},
        {"ograve", 0xf2}, {"oline", 0x203e}, {"omega", 0x3c9}, {"omicron", 0x3bf}, {"oplus", 0x2295}, {"or", 0x22a6},
        {"ordf", 0xaa}, {"ordm", 0xba}, {"oslash", 0xf8}, {"otilde", 0xf5}, {"otimes", 0x2297}, {"ouml", 0xf6},
        {"para", 0xb6}, {"part", 0x2202}, {"percnt", 0x25}, {"permil", 0x2030}, {"perp", 0x22a5}, {"phi", 0x3c6},
        {"pi", 0x3c0}, {"piv", 0x3d6}, {"plusmn", 0xb1}, {"pound", 0xa3}, {"prime", 0x2032}, {"prod", 0x220f},
        {"prop", 0x221d}, {"psi", 0x3c8}, {"quot", 0x22}, {"rArr", 0x21d2}, {"radic", 0x221a}, {"rang", 0x232a},
        {"raquo", 0xbb}, {"rarr", 0x2192}, {"rceil", 0x2309}, {"rdquo", 0x201d}, {"real", 0x211c}, {"reg", 0xae},
        {"rfloor", 0x230b}, {"rho", 0x3c1}, {"rlm", 0x200f}, {"rsaquo", 0x203a}, {"rsquo", 0x2019},
        {"sbquo", 0x201a}, {"scaron", 0x161}, {"sdot", 0x22c5}, {"sect", 0xa7}, {"shy", 0xad}, {"sigma", 0x3c3},
        {"sigmaf", 0x3c2}, {"sim", 0x223c}, {"spades", 0x2660}, {"sub", 0x2282}, {"sube", 0x2286}, {"sum", 0x2211},
        {"sup", 0x2283}, {"sup1", 0xb9}, {"sup2", 0xb2}, {"sup3", 0xb3}, {"supe", 0x2287}, {"szlig", 0xdf},
        {"tau", 0x3c4}, {"there4", 0x2234}, {"theta", 0x3b8}, {"thetasym", 0x3d1}, {"thinsp", 0x2009},
        {"thorn", 0xfe}, {"tilde", 0x2dc}, {"times", 0xd7}, {"trade", 0x2122}, {"uArr", 0x21d1}, {"uacute", 0xfa},
        {"uarr", 0x2191}, {"ucirc", 0xfb}, {"ugrave", 0xf9}, {"uml", 0xa8}, {"upsih", 0x3d2}, {"upsilon", 0x3c5},
        {"uuml", 0xfc}, {"weierp", 0x2118}, {"xi", 0x3be}, {"yacute", 0xfd}, {"yen", 0xa5}, {"yuml", 0xff},
        {"zeta", 0x3b6}, {"zwj", 0x200d}, {"zwnj", 0x200c}
        };
        QHash<QString, QChar> h;
        for (const TEntity &e : entities)
            h.insert(QLatin1String(e.name), QChar(e.code));
        return h;
    }();
    const auto found = named.constFind(entity.toString());
    if (found != named.cend())
        return QString(*found);
    if (entity.size() > 1 && entity.at(0) == QLatin1Char('#')) {
        entity = entity.mid(1);
        int base = 10;
        if (entity.at(0).toLower() == QLatin1Char('x')) {
            entity = entity.mid(1);
            base = 16;
        }
        bool ok = false;
        uint code = entity.toUInt(&ok, base);
        if (ok) {
            // Qt reads 0x80 to 0x9f as Windows-1252 does.
            static const char16_t windows[32] = {0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,
                                                 0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008d, 0x017d, 0x008f,
                                                 0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
                                                 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178};
            if (code >= 0x80 && code < 0xa0)
                code = windows[code - 0x80];
            return QStringView{QChar::fromUcs4(char32_t(code))}.toString();
        }
    }
    return QString();
}

//! Reads markup the way Qt's HTML parser does and builds the tree Qt builds from it, so that what
//! is counted is what Qt lays out. Every "<" starts a tag, blanks may follow it, and the name is a
//! quoted word or any run of characters up to a blank, ">", "/>", "=" or "<", entities read
//! ("< div>", "<\"div\">" and "<.>" open elements; "<t&#97;ble>" is a table). Elements go where
//! Qt puts them: a cell, a row, a row group, a caption, a term or a definition up to the nearest
//! ancestor that may hold it; a table and a row around a cell or a row written outside one; a
//! paragraph or an item beside, not inside, one of its own kind. A closing tag closes only an
//! ancestor of that tree, so one that names an element Qt moved elsewhere closes nothing; and,
//! as in Qt, the closing tag of a picture or a line break written right after it returns to the
//! element that held it, even one closed since.
class TMarkupReader
{
public:
    explicit TMarkupReader(const QString &text) : m_text(text), m_size(text.size()) { m_open.append(TOpen{}); }

    //! The first cap the text passes; empty when it passes none.
    QString Problem()
    {
        while (m_pos < m_size && m_problem.isEmpty()) {
            const QChar c = m_text.at(m_pos++);
            if (c == QLatin1Char('<'))
                readTag();
            else if (c == QLatin1Char('&'))
                addText(readEntity());
            else
                addText(QStringView(&c, 1));
        }
        if (!m_sheetText.isEmpty())
            readSheet(std::exchange(m_sheetText, QString()));
        // Qt's parser matches every selector of the style sheets against every element.
        if (m_problem.isEmpty() && m_selectors * std::max<qint64>(m_elements, 1) > TSafeTextDocument::kMaxStyleMatches)
            fail(QStringLiteral("样式规则与元素的匹配超过%1次").arg(TSafeTextDocument::kMaxStyleMatches));
        return m_problem;
    }

private:
    //! An element open on the way from the root to where the text is read.
    struct TOpen
    {
        QString tag;
        TKind kind = TKind::Other;
        TDisplay display = TDisplay::Inline;
        int tables = 0;        // tables from the root to here, this one included
        int table = -1;        // a table or row group: the table in m_tables
        int row = -1;          // a row: its entry in m_rows
        int list = -1;         // the nearest list around it, in m_listItems
        bool inItem = false;   // inside an item of that list
        bool preserve = false; // line feeds may start paragraphs ("pre", a style saying so)
        bool noWrap = false;   // lines break only where the text does ("pre", "nowrap")
        quint32 serial = 0;
        // The font size, in pixels, that its lengths in em are read against.
        double font = kNormalFontPx;
    };
    //! A table's grid as Qt counts it: rows, columns, and which columns a cell spanning rows
    //! still covers.
    struct TTable
    {
        qint64 passes = 1;
        int rows = 0;
        int columns = 0;
        qint64 cells = 0;
        int lastRow = -1;
        struct TSpan
        {
            qint64 row = 0;
            qint64 rowSpan = 0;
            int colSpan = 1;
        };
        QList<TSpan> spans;
    };
    struct TRow
    {
        int table = -1;
        int index = 0;
        int columns = 0;
    };

    bool at(QChar c) const { return m_pos < m_size && m_text.at(m_pos) == c; }

    void skipBlanks()
    {
        while (m_pos < m_size && m_text.at(m_pos).isSpace() && m_text.at(m_pos) != QChar::ParagraphSeparator)
            ++m_pos;
    }

    //! After "&": up to ";" within nine characters, no blank, naming a character; else "&".
    QString readEntity()
    {
        const qsizetype recover = m_pos;
        qsizetype length = 0;
        while (m_pos < m_size) {
            const QChar c = m_text.at(m_pos++);
            if (c.isSpace() || m_pos - recover > 9) {
                length = 0;
                break;
            }
            if (c == QLatin1Char(';'))
                break;
            ++length;
        }
        if (length > 0) {
            const QString text = entityText(QStringView(m_text).mid(recover, length));
            if (!text.isNull())
                return text;
        }
        m_pos = recover;
        return QStringLiteral("&");
    }

    QString readWord()
    {
        QString word;
        if (at(QLatin1Char('"'))) {
            // Taken a run at a time: a picture's data is megabytes of one attribute.
            ++m_pos;
            while (m_pos < m_size) {
                qsizetype end = m_pos;
                while (end < m_size && m_text.at(end) != QLatin1Char('"') && m_text.at(end) != QLatin1Char('&'))
                    ++end;
                word += QStringView(m_text).mid(m_pos, end - m_pos);
                m_pos = std::min(end + 1, m_size);
                if (end >= m_size || m_text.at(end) == QLatin1Char('"'))
                    break;
                word += readEntity();
            }
        } else if (at(QLatin1Char('\''))) {
            // A quote after a backslash does not end the word; no entity is read.
            ++m_pos;
            while (m_pos < m_size) {
                const QChar c = m_text.at(m_pos++);
                if (c == QLatin1Char('\'') && m_text.at(m_pos - 2) != QLatin1Char('\\'))
                    break;
                word += c;
            }
        } else {
            while (m_pos < m_size) {
                const QChar c = m_text.at(m_pos++);
                if (c == QLatin1Char('>') || (c == QLatin1Char('/') && at(QLatin1Char('>'))) || c == QLatin1Char('<')
                    || c == QLatin1Char('=') || c.isSpace()) {
                    --m_pos;
                    break;
                }
                if (c == QLatin1Char('&'))
                    word += readEntity();
                else
                    word += c;
            }
        }
        return word;
    }

    void skipPast(QChar c)
    {
        while (m_pos < m_size && m_text.at(m_pos++) != c) {
        }
    }

    void readTag()
    {
        readTagItself();
        if (!m_sheetText.isEmpty() && m_open.constLast().kind != TKind::Style)
            readSheet(std::exchange(m_sheetText, QString()));
    }

    //! A style sheet sets floats and preformatted text for what follows, and its lengths are
    //! held to their bounds; its rules are taken as applying to every element.
    void readSheet(const QString &sheet)
    {
        m_selectors += selectorsOf(sheet);
        const TOpen base;
        for (const TDeclaration &d : declarationsOf(sheet)) {
            if (d.property == QLatin1String("float") && d.value != QLatin1String("none"))
                m_sheetFloat = true;
            else if (d.property == QLatin1String("white-space"))
                readWhiteSpace(d.value, m_sheetPre, m_sheetNoWrap);
            TOpen set = base;
            layDeclaration(set, base, d);
        }
    }

    void readTagItself()
    {
        skipBlanks();
        if (at(QLatin1Char('!'))) {
            ++m_pos;
            if (QStringView(m_text).mid(m_pos, 2) == QLatin1String("--")) {
                const qsizetype end = m_text.indexOf(QLatin1String("-->"), m_pos + 2);
                m_pos = end < 0 ? m_size : end + 3;
            } else {
                skipPast(QLatin1Char('>'));
            }
            // Blanks after a comment are dropped outside preformatted text.
            if (!m_open.constLast().preserve && !m_textEditMode)
                skipBlanks();
            return;
        }
        if (at(QLatin1Char('/'))) {
            ++m_pos;
            readClosing(readWord().toLower().trimmed());
            return;
        }
        readOpening();
    }

    // ---- Qt's list of parser nodes, as far as its last two matter: a new node takes the place of
    // the last one when that one holds neither a name nor text, and a closing tag of a picture
    // or a line break looks at the node before the last.

    //! Whether Qt's next node reuses the last one.
    bool reusesLast() const
    {
        if (m_first || !m_lastNameless)
            return false;
        if (m_lastLength == 0)
            return true;
        if (m_lastLength > 1 || !m_lastSpace || !m_voidBefore)
            return false;
        // One blank: reused when the nearest of the picture or line break before it and their
        // ancestors that is not inline, or that shares the blank's parent, is not inline.
        const quint32 parent = m_open.constLast().serial;
        if (m_void.parent != parent && m_void.display == TDisplay::Inline) {
            qsizetype i = m_void.level - 1;
            while (i > 0 && voidPath(i - 1).serial != parent && voidPath(i).display == TDisplay::Inline)
                --i;
            return i > 0 && voidPath(i).display != TDisplay::Inline;
        }
        return m_void.display != TDisplay::Inline;
    }

    //! Qt adds a node without a name under the element open now (or reuses the last one).
    void addNameless()
    {
        if (!reusesLast())
            m_voidBefore = false;
        m_first = false;
        m_lastNameless = true;
        m_lastLength = 0;
        m_lastNewlines = 0;
    }

    //! Closing a preformatted block drops the line feed that ends the last node's text.
    void closeBlock(const TOpen &closed)
    {
        if (!closed.preserve || closed.display != TDisplay::Block || !m_lastNameless || m_lastNewlines == 0)
            return;
        --m_lastNewlines;
        if (m_lastLength < 3)
            --m_lastLength;
    }

    const TOpen &voidPath(qsizetype i) const { return m_void.saved ? m_void.path.at(i) : m_open.at(i); }

    //! Closes the elements from index level on.
    void truncate(qsizetype level)
    {
        if (m_voidBefore && !m_void.saved && level < m_void.level) {
            m_void.path = m_open.mid(0, m_void.level);
            m_void.saved = true;
        }
        m_open.resize(level);
    }

    void readClosing(const QString &name)
    {
        skipPast(QLatin1Char('>'));
        if (name.isEmpty()) {
            // Qt finds the nameless last node itself: nothing closes.
            if (m_lastNameless)
                addNameless();
            return;
        }
        if (m_voidBefore && name == m_void.tag) {
            closeBlock(m_void.node);
            addNameless();
            if (m_void.saved)
                m_open = m_void.path;
            else
                m_open.resize(m_void.level);
            return;
        }
        for (qsizetype i = m_open.size() - 1; i > 0; --i) {
            if (m_open.at(i).tag == name) {
                closeBlock(m_open.at(i));
                addNameless();
                truncate(i);
                return;
            }
        }
        // Closes no open element: Qt ignores it.
    }

    void readOpening()
    {
        const bool reuse = reusesLast();
        m_first = false;
        const QString name = readWord().toLower();
        QString style;
        QString align;
        int colSpan = 1;
        qint64 rowSpan = 1;
        bool qtName = false;
        bool richText = false;
        bool noWrap = false;
        QString fontSize;
        // The lengths of the attributes that give them (width, height, border, cellpadding,
        // cellspacing), in the order written.
        QList<std::pair<QString, QString>> lengths;
        if (m_pos < m_size && m_text.at(m_pos).isSpace()) {
            for (;;) {
                skipBlanks();
                if (m_pos >= m_size || at(QLatin1Char('>')) || at(QLatin1Char('/')))
                    break;
                const QString key = readWord().toLower();
                if (key.isEmpty())
                    break;
                skipBlanks();
                if (key == QLatin1String("nowrap"))
                    noWrap = true;
                if (!at(QLatin1Char('=')))
                    continue; // the value "1": nothing else counted here reads it
                ++m_pos;
                skipBlanks();
                const QString value = readWord();
                if (value.isEmpty())
                    continue;
                bool ok = false;
                if (key == QLatin1String("style")) {
                    style = value;
                } else if (key == QLatin1String("align")) {
                    align = value.toLower();
                } else if (key == QLatin1String("colspan")) {
                    const int n = value.toInt(&ok);
                    if (ok)
                        colSpan = std::clamp(n, 1, 20480);
                } else if (key == QLatin1String("rowspan")) {
                    const int n = value.toInt(&ok);
                    if (ok)
                        rowSpan = std::max(1, n);
                } else if (key == QLatin1String("name")) {
                    qtName = value == QLatin1String("qrichtext");
                } else if (key == QLatin1String("content") && value == QLatin1String("1") && qtName) {
                    richText = true;
                } else if (key == QLatin1String("size")) {
                    fontSize = value.trimmed();
                } else if (key == QLatin1String("width") || key == QLatin1String("height") || key == QLatin1String("border")
                           || key == QLatin1String("cellpadding") || key == QLatin1String("cellspacing")) {
                    lengths.append({key, value.trimmed()});
                }
            }
        }
        bool closed = false;
        while (m_pos < m_size && m_text.at(m_pos) != QLatin1Char('>')) {
            if (m_text.at(m_pos) == QLatin1Char('/'))
                closed = true;
            ++m_pos;
        }
        ++m_pos;

        if (!reuse)
            m_voidBefore = false;
        if (name.isEmpty()) {
            // A node without a name holds nothing: what follows goes to its parent.
            m_lastNameless = true;
            m_lastLength = 0;
            m_lastNewlines = 0;
            return;
        }
        const TElement element = elementOf(name);
        // Qt's own rich text: line feeds in it never start paragraphs.
        if (element.kind == TKind::Meta && richText)
            m_textEditMode = true;
        qsizetype parent = m_open.size() - 1;
        if (element.kind == TKind::Td && !hasAncestor(TKind::Tr)) {
            insertTable();
            insertRow();
            parent = m_open.size() - 1;
        } else if (element.kind == TKind::Tr && !hasAncestor(TKind::Table)) {
            insertTable();
            parent = m_open.size() - 1;
        }
        if (element.kind == TKind::P) {
            qsizetype block = parent;
            while (block > 0 && m_open.at(block).display != TDisplay::Block)
                --block;
            if (block > 0 && m_open.at(block).kind == TKind::P)
                parent = block;
        }
        if ((element.kind == TKind::P || element.kind == TKind::Li) && m_open.at(parent).kind == element.kind
            && m_open.at(parent).tag == name)
            --parent;
        while (parent > 0 && !allowedIn(element.kind, m_open.at(parent).kind))
            --parent;
        truncate(parent + 1);
        if (!m_problem.isEmpty())
            return;

        const TOpen &up = m_open.constLast();
        TOpen node;
        node.tag = name;
        node.kind = element.kind;
        node.display = up.display == TDisplay::None ? TDisplay::None : element.display;
        node.tables = up.tables;
        node.list = up.list;
        node.inItem = up.inItem;
        node.preserve = up.preserve || element.kind == TKind::Pre || m_sheetPre;
        node.noWrap = up.noWrap || element.kind == TKind::Pre || noWrap || name == QLatin1String("nobr") || m_sheetNoWrap;
        node.serial = ++m_serial;
        const QList<TDeclaration> declarations = declarationsOf(style);
        layLengths(node, up, name, fontSize, lengths, declarations);
        bool floatStyle = m_sheetFloat;
        for (const TDeclaration &d : declarations) {
            if (d.property == QLatin1String("float") && d.value != QLatin1String("none"))
                floatStyle = true;
            else if (d.property == QLatin1String("white-space"))
                readWhiteSpace(d.value, node.preserve, node.noWrap);
        }
        const qint64 passes = ::passes(up.tables);
        count(m_elements, passes, TSafeTextDocument::kMaxElements, QStringLiteral("标记元素和段落超过%1个"));

        switch (element.kind) {
        case TKind::Table:
            ++node.tables;
            node.table = addTable(node.tables);
            break;
        case TKind::Section:
            node.table = up.kind == TKind::Table ? up.table : -1;
            break;
        case TKind::Tr:
            node.row = addRow(up.table);
            break;
        case TKind::Td:
        case TKind::Th:
            if (up.kind == TKind::Tr)
                addCell(up.row, colSpan, rowSpan);
            break;
        case TKind::List:
            node.list = int(m_listItems.size());
            node.inItem = false;
            m_listItems.append(0);
            break;
        case TKind::Li:
            node.inItem = true;
            addItem(node.list);
            break;
        default:
            break;
        }
        const bool floats = (element.kind == TKind::Img && (align == QLatin1String("left") || align == QLatin1String("right")))
            || ((element.kind == TKind::Img || element.kind == TKind::Table) && floatStyle);
        if (floats)
            count(m_floats, passes, TSafeTextDocument::kMaxFloats, QStringLiteral("浮动的图片和表格超过%1个"));
        if (node.display != TDisplay::Inline || element.kind == TKind::Br)
            m_lineChars = 0;

        if (holdsNothing(element.kind) || closed) {
            // The element holds nothing; Qt adds a node after it under the same parent.
            m_voidBefore = holdsNothing(element.kind);
            if (m_voidBefore)
                m_void = TVoid{name, node, node.display, up.serial, m_open.size(), false, {}};
            m_lastNameless = true;
            m_lastLength = 0;
            m_lastNewlines = 0;
            return;
        }
        m_open.append(node);
        m_lastNameless = false;
        if (m_open.size() - 1 > TSafeTextDocument::kMaxDepth)
            fail(QStringLiteral("标记嵌套超过%1层").arg(TSafeTextDocument::kMaxDepth));
        else if (node.tables > TSafeTextDocument::kMaxTableDepth)
            fail(QStringLiteral("表格嵌套超过%1层").arg(TSafeTextDocument::kMaxTableDepth));
    }

    static void readWhiteSpace(const QString &value, bool &preserve, bool &noWrap)
    {
        if (value.contains(QLatin1String("pre")))
            preserve = true;
        if (value == QLatin1String("pre") || value == QLatin1String("nowrap"))
            noWrap = true;
    }

    //! Fails when a length is past its bound, naming the property and the bound.
    bool bounded(const QString &property, double value, double bound, const QString &unit)
    {
        if (std::abs(value) <= bound)
            return true;
        fail(QStringLiteral("%1超过%2%3").arg(property).arg(bound).arg(unit));
        return false;
    }

    //! The lengths an element sets for itself and what it holds (font size, line height, letter
    //! spacing, margins, paddings, indents, borders, widths and heights), read as Qt reads them
    //! and each held to its bound. The lengths a style sheet sets are taken as set for every
    //! element. What they add up to once Qt has carried them down is measured on Qt's own parse.
    void layLengths(TOpen &node, const TOpen &up, const QString &name, const QString &fontSize,
                    const QList<std::pair<QString, QString>> &lengths, const QList<TDeclaration> &declarations)
    {
        // The sizes Qt gives headings, "big" and "font size=".
        static const QHash<QString, double> headings = {{QStringLiteral("h1"), 32}, {QStringLiteral("h2"), 24},
                                                        {QStringLiteral("h3"), 19}, {QStringLiteral("h4"), 16}};
        node.font = up.font;
        if (headings.contains(name))
            node.font = headings.value(name);
        else if (name == QLatin1String("big"))
            node.font = std::min(48.0, up.font * 1.2);
        if (!fontSize.isEmpty() && name == QLatin1String("font")) {
            static const double sizes[] = {10, 13, 16, 18, 24, 32, 48};
            bool ok = false;
            int n = fontSize.toInt(&ok);
            if (ok && (fontSize.startsWith(QLatin1Char('+')) || fontSize.startsWith(QLatin1Char('-'))))
                n += 3;
            if (ok)
                node.font = sizes[std::clamp(n, 1, 7) - 1];
        }
        for (const auto &[key, value] : lengths) {
            if (const std::optional<double> px = lengthPx(value, node.font))
                bounded(key, *px, TSafeTextDocument::kMaxLengthPx, QStringLiteral("像素"));
        }
        for (const TDeclaration &d : declarations)
            layDeclaration(node, up, d);
    }

    //! One declaration's lengths, each held to its bound; a font size is kept for the lengths in
    //! em that follow.
    void layDeclaration(TOpen &node, const TOpen &up, const TDeclaration &d)
    {
        const QString &p = d.property;
        const QStringList tokens = d.value.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
        if (p == QLatin1String("font-size") || p == QLatin1String("font")) {
            static const QHash<QString, double> named = {
                {QStringLiteral("xx-small"), 9}, {QStringLiteral("x-small"), 10}, {QStringLiteral("small"), 13},
                {QStringLiteral("medium"), 16},  {QStringLiteral("large"), 18},   {QStringLiteral("x-large"), 24},
                {QStringLiteral("xx-large"), 32}, {QStringLiteral("xxx-large"), 48}};
            for (const QString &token : tokens) {
                const QString size = token.section(QLatin1Char('/'), 0, 0);
                std::optional<double> px;
                if (named.contains(size))
                    px = named.value(size);
                else if (size == QLatin1String("larger"))
                    px = up.font * 1.2;
                else if (size.endsWith(QLatin1Char('%')))
                    px = size.chopped(1).toDouble() * up.font / 100;
                else if (p == QLatin1String("font-size") || size.contains(QRegularExpression(QStringLiteral("\\d[a-z]{2}$"))))
                    px = lengthPx(size, up.font);
                if (px && *px > 0) {
                    if (!bounded(QStringLiteral("font-size"), *px, TSafeTextDocument::kMaxFontPx, QStringLiteral("像素")))
                        return;
                    node.font = *px;
                }
                if (token.contains(QLatin1Char('/')))
                    layLineHeight(node, token.section(QLatin1Char('/'), 1));
            }
            return;
        }
        if (p == QLatin1String("line-height")) {
            if (!tokens.isEmpty())
                layLineHeight(node, tokens.constFirst());
            return;
        }
        if (p == QLatin1String("-qt-block-indent") || p == QLatin1String("-qt-list-indent")) {
            bounded(p, tokens.value(0).toDouble() * kIndentPx, TSafeTextDocument::kMaxLengthPx, QStringLiteral("像素"));
            return;
        }
        if (p == QLatin1String("letter-spacing") && d.value.endsWith(QLatin1Char('%'))) {
            // A proportion of the letters' own spacing, 100% as written.
            bounded(p, d.value.chopped(1).toDouble(), TSafeTextDocument::kMaxLineHeightPercent, QStringLiteral("%"));
            return;
        }
        static const QStringList spacings = {QStringLiteral("margin"), QStringLiteral("padding"), QStringLiteral("border"),
                                             QStringLiteral("text-indent"), QStringLiteral("width"), QStringLiteral("height"),
                                             QStringLiteral("letter-spacing"), QStringLiteral("word-spacing")};
        if (std::none_of(spacings.cbegin(), spacings.cend(), [&](const QString &s) { return p.startsWith(s) || p.endsWith(s); }))
            return;
        for (const QString &token : tokens) {
            const std::optional<double> length = lengthPx(token, node.font);
            if (length && !bounded(p, *length, TSafeTextDocument::kMaxLengthPx, QStringLiteral("像素")))
                return;
        }
    }

    //! A line height as Qt reads it, held to its bound: a bare number as that many times the
    //! font's line, a percentage of it, or a length.
    void layLineHeight(const TOpen &node, const QString &value)
    {
        bool ok = false;
        const double n = value.toDouble(&ok);
        const double percent = ok ? n * 100 : value.endsWith(QLatin1Char('%')) ? value.chopped(1).toDouble() : -1;
        if (percent >= 0)
            bounded(QStringLiteral("line-height"), percent, TSafeTextDocument::kMaxLineHeightPercent, QStringLiteral("%"));
        else if (const std::optional<double> px = lengthPx(value, node.font))
            bounded(QStringLiteral("line-height"), *px, TSafeTextDocument::kMaxLengthPx, QStringLiteral("像素"));
    }

    bool hasAncestor(TKind kind) const
    {
        for (qsizetype i = m_open.size() - 1; i > 0; --i)
            if (m_open.at(i).kind == kind)
                return true;
        return false;
    }

    //! The table Qt puts around a row or a cell written outside one.
    void insertTable()
    {
        const TOpen &up = m_open.constLast();
        TOpen table;
        table.tag = QStringLiteral("table");
        table.kind = TKind::Table;
        table.tables = up.tables + 1;
        table.list = up.list;
        table.inItem = up.inItem;
        table.preserve = up.preserve;
        table.serial = ++m_serial;
        table.table = addTable(table.tables);
        m_voidBefore = false;
        m_open.append(table);
        if (table.tables > TSafeTextDocument::kMaxTableDepth)
            fail(QStringLiteral("表格嵌套超过%1层").arg(TSafeTextDocument::kMaxTableDepth));
    }

    void insertRow()
    {
        const TOpen &up = m_open.constLast();
        TOpen row = up;
        row.tag = QStringLiteral("tr");
        row.kind = TKind::Tr;
        row.table = -1;
        row.serial = ++m_serial;
        row.row = addRow(up.table);
        m_open.append(row);
    }

    int addTable(int tables)
    {
        TTable t;
        t.passes = ::passes(tables);
        m_tables.append(t);
        return int(m_tables.size() - 1);
    }

    int addRow(int table)
    {
        if (table < 0)
            return -1;
        TTable &t = m_tables[table];
        m_rows.append(TRow{table, t.rows++, 0});
        t.lastRow = int(m_rows.size() - 1);
        regrid(t);
        return t.lastRow;
    }

    //! A cell placed as Qt's importer places it: past the columns that cells of earlier rows
    //! still span, then over its own.
    void addCell(int rowIndex, int colSpan, qint64 rowSpan)
    {
        if (rowIndex < 0)
            return;
        TRow &row = m_rows[rowIndex];
        TTable &t = m_tables[row.table];
        if (rowIndex != t.lastRow) {
            // A row reopened after later ones: widen the table by the cell, which bounds it.
            row.columns += colSpan;
            t.columns += colSpan;
            regrid(t);
            return;
        }
        while (row.columns < t.spans.size()) {
            const TTable::TSpan &span = t.spans.at(row.columns);
            if (span.row + span.rowSpan <= row.index)
                break;
            row.columns += span.colSpan;
        }
        const int first = row.columns;
        row.columns += colSpan;
        if (t.spans.size() < row.columns)
            t.spans.resize(row.columns);
        for (int i = first; i < row.columns; ++i)
            t.spans[i] = TTable::TSpan{row.index, rowSpan, colSpan};
        t.columns = std::max(t.columns, row.columns);
        regrid(t);
    }

    void regrid(TTable &t)
    {
        const qint64 cells = qint64(t.rows) * t.columns;
        count(m_cells, (cells - t.cells) * t.passes, TSafeTextDocument::kMaxCells, QStringLiteral("表格单元格超过%1个"));
        t.cells = cells;
    }

    void addItem(int list)
    {
        if (list < 0)
            return;
        if (++m_listItems[list] > TSafeTextDocument::kMaxListItems)
            fail(QStringLiteral("一个列表超过%1项").arg(TSafeTextDocument::kMaxListItems));
        count(m_items, 1, TSafeTextDocument::kMaxAllListItems, QStringLiteral("列表项共超过%1项"));
    }

    void addText(QStringView text)
    {
        const TOpen &top = m_open.constLast();
        const qint64 passes = ::passes(top.tables);
        for (const QChar c : text) {
            if (m_lastNameless) {
                if (++m_lastLength == 1)
                    m_lastSpace = c.isSpace();
                m_lastLength = std::min(m_lastLength, 3);
                m_lastNewlines = c == QLatin1Char('\n') ? m_lastNewlines + 1 : 0;
            }
            if (top.kind == TKind::Style) {
                m_sheetText += c;
            } else if (top.display != TDisplay::None) {
                // Qt measures every tab it keeps against the tab stops as an item of its own.
                if (c == QLatin1Char('\t') && top.preserve && ++m_tabs > TSafeTextDocument::kMaxTabs)
                    fail(QStringLiteral("制表符超过%1个").arg(TSafeTextDocument::kMaxTabs));
                // Qt lays a line it may not break out whole, however little of it shows.
                if (top.noWrap) {
                    if (c == QLatin1Char('\n') && top.preserve)
                        m_lineChars = 0;
                    else if (++m_lineChars > TSafeTextDocument::kMaxUnwrappedChars)
                        fail(QStringLiteral("不换行的一行超过%1个字符").arg(TSafeTextDocument::kMaxUnwrappedChars));
                }
            }
            if (c == QChar::ParagraphSeparator || (c == QLatin1Char('\n') && top.preserve && !m_textEditMode)) {
                count(m_elements, passes, TSafeTextDocument::kMaxElements, QStringLiteral("标记元素和段落超过%1个"));
                if (top.inItem)
                    addItem(top.list);
            }
        }
        if (top.tables > 1)
            count(m_nestedText, passes * text.size(), TSafeTextDocument::kMaxNestedText, QStringLiteral("嵌套表格中的文字过多"));
    }

    void count(qint64 &sum, qint64 add, qint64 cap, const QString &problem)
    {
        sum += add;
        if (sum > cap)
            fail(problem.contains(QLatin1String("%1")) ? problem.arg(cap) : problem);
    }

    void fail(const QString &problem)
    {
        if (m_problem.isEmpty())
            m_problem = problem;
    }

    struct TVoid
    {
        QString tag;
        TOpen node;
        TDisplay display = TDisplay::Inline;
        quint32 parent = 0;
        qsizetype level = 0;
        bool saved = false;
        QList<TOpen> path;
    };

    const QString &m_text;
    const qsizetype m_size;
    qsizetype m_pos = 0;
    QString m_problem;
    QList<TOpen> m_open;
    quint32 m_serial = 0;
    QList<TTable> m_tables;
    QList<TRow> m_rows;
    QList<int> m_listItems;
    qint64 m_cells = 0;
    qint64 m_elements = 0;
    qint64 m_floats = 0;
    qint64 m_items = 0;
    qint64 m_nestedText = 0;
    bool m_textEditMode = false;
    // A style sheet being read, and what the sheets read so far set for every element.
    QString m_sheetText;
    bool m_sheetFloat = false;
    bool m_sheetPre = false;
    bool m_sheetNoWrap = false;
    qint64 m_selectors = 0;
    qint64 m_tabs = 0;
    qint64 m_lineChars = 0;
    // Qt's last node: the first (the root), one without a name, its text (none, one character
    // and whether it is a blank, or more).
    bool m_first = true;
    bool m_lastNameless = false;
    int m_lastLength = 0; // 3: three or more
    bool m_lastSpace = false;
    int m_lastNewlines = 0;
    // Whether the node before Qt's last is a picture or a line break, and which.
    bool m_voidBefore = false;
    TVoid m_void;
};
//! The picture data a source names as the document's loadResource reads it: the bytes of a
//! data: URL; nothing for any other source, which is never read.
QByteArray carriedData(const QUrl &name)
{
    if (name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) != 0)
        return QByteArray();
    return dataUrlBytes(name.toString(QUrl::FullyEncoded));
}

//! The bytes of the first `chars` characters of a data: URL's payload, from the source as an
//! image format names it, the way loadResource has them from the URL Qt makes of that source:
//! QUrl percent-encodes what it must and the decoding undoes it, except that one "%" that starts
//! no escape makes QUrl take every "%" as written. Nothing for a source of another scheme.
QByteArray sourceData(const QString &source, qsizetype chars = -1)
{
    const qsizetype colon = source.indexOf(QLatin1Char(':'));
    if (colon < 0 || QUrl(source.left(colon + 1)).scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) != 0)
        return QByteArray();
    const qsizetype comma = source.indexOf(QLatin1Char(','), colon);
    if (comma < 0)
        return QByteArray();
    const auto hex = [&](qsizetype i) { return i < source.size() && isxdigit(source.at(i).unicode()) && source.at(i).unicode() < 0x80; };
    bool escapes = true;
    for (qsizetype i = source.indexOf(QLatin1Char('%')); i >= 0 && escapes; i = source.indexOf(QLatin1Char('%'), i + 1))
        escapes = hex(i + 1) && hex(i + 2);
    QByteArray payload = QStringView(source).mid(comma + 1, chars).toUtf8();
    if (escapes)
        payload = QByteArray::fromPercentEncoding(payload);
    return QStringView(source).left(comma).contains(QLatin1String(";base64"), Qt::CaseInsensitive) ? QByteArray::fromBase64(payload)
                                                                                                 : payload;
}

//! The size a picture's header gives, read from the data its source carries as loadResource
//! decodes it; invalid when the document does not load it. A header lies in the first bytes, so
//! the source is decoded from its start, and whole only when a known format does not tell its
//! size from that (a photograph behind its metadata): the data of a picture at the cap is 22 MB
//! of text.
QSize carriedSize(const QString &source)
{
    constexpr qsizetype kHeadChars = 256 * 1024;
    if (source.size() > kHeadChars) {
        QBuffer buffer;
        buffer.setData(sourceData(source, kHeadChars));
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        if (reader.format().isEmpty())
            return QSize(); // no decoder reads it, whatever follows
        if (const QSize size = reader.size(); size.isValid())
            return size;
    }
    return headerSize(sourceData(source));
}

//! What Qt built from a text that its layout does not bound: the pixels its pictures decode to,
//! as often as they show (the document decodes a picture once, and Qt's resource cache serves
//! its other uses), read from their headers before any is decoded; a font size and a line
//! height past their bounds however Qt carried them down (a size step, a block's style); and a
//! line height below nothing, which lays the text out upwards, past the top of the document and
//! out of the scroll bar's reach.
class TBuiltMeasure
{
public:
    TBuiltMeasure(QTextDocument &doc, const QHash<QString, QString> &aliases, qint64 maxPicturePixels)
        : m_doc(doc), m_aliases(aliases), m_maxPixels(maxPicturePixels)
    {
    }

    //! The first bound what Qt built passes; empty when it passes none.
    QString Problem()
    {
        for (QTextBlock block = m_doc.begin(); block.isValid() && m_problem.isEmpty(); block = block.next())
            measureBlock(block);
        return m_problem;
    }

private:
    void measureBlock(const QTextBlock &block)
    {
        // What a paragraph's text is held to depends only on its format and the character
        // format: a pair met before passes at once (an article holds tens of thousands of
        // paragraphs in a few dozen formats, and Qt's look-up of a format is the walk's cost). A
        // picture is counted at every use.
        const quint64 blockFormat = quint64(quint32(block.blockFormatIndex())) << 32;
        std::optional<QTextBlockFormat> f;
        const auto format = [&]() -> const QTextBlockFormat & {
            if (!f)
                f = block.blockFormat();
            return *f;
        };
        if (!m_blocksPassed.contains(blockFormat | quint32(block.charFormatIndex()))) {
            lineOf(format(), fontPx(block.charFormat()));
            m_blocksPassed.insert(blockFormat | quint32(block.charFormatIndex()));
        }
        for (auto it = block.begin(); !it.atEnd() && m_problem.isEmpty(); ++it) {
            const QTextFragment fragment = it.fragment();
            const quint64 pair = blockFormat | quint32(fragment.charFormatIndex());
            if (m_passed.contains(pair))
                continue;
            const QTextCharFormat c = fragment.charFormat();
            if (c.isImageFormat()) {
                measurePicture(c.toImageFormat(), fragment.length());
                continue;
            }
            const double font = fontPx(c);
            if (bounded(QStringLiteral("font-size"), font, TSafeTextDocument::kMaxFontPx, QStringLiteral("像素")))
                lineOf(format(), font);
            m_passed.insert(pair);
        }
    }

    void measurePicture(const QTextImageFormat &f, int uses)
    {
        auto found = m_pictures.constFind(f.name());
        if (found == m_pictures.cend()) {
            // As Qt's image handler names the resource it asks the document for.
            QString name = m_aliases.value(f.name(), f.name());
            if (name.startsWith(QLatin1String(":/")))
                name.prepend(QLatin1String("qrc"));
            found = m_pictures.insert(f.name(), carriedSize(name));
        }
        if (!found->isValid())
            return;
        m_pixels += qint64(found->width()) * found->height() * uses;
        if (m_pixels > m_maxPixels)
            fail(QStringLiteral("图片共超过%1万像素").arg(m_maxPixels / 10000));
    }

    //! A font size in pixels as Qt resolves it against a default font of kNormalFontPx: a size
    //! step ("h1", "font size=", "x-large") scales the default, else the pixel or point size set.
    static double fontPx(const QTextCharFormat &f)
    {
        if (f.hasProperty(QTextFormat::FontSizeAdjustment)) {
            static const double steps[7] = {0.7, 0.8, 1.0, 1.2, 1.5, 2, 2.4};
            return steps[std::clamp(f.intProperty(QTextFormat::FontSizeAdjustment) + 2, 0, 6)] * kNormalFontPx;
        }
        if (f.hasProperty(QTextFormat::FontPixelSize))
            return f.intProperty(QTextFormat::FontPixelSize);
        if (f.hasProperty(QTextFormat::FontPointSize))
            return f.doubleProperty(QTextFormat::FontPointSize) * 96 / 72;
        return kNormalFontPx;
    }

    //! Holds the block's line height at this font size to its bounds.
    void lineOf(const QTextBlockFormat &f, double font)
    {
        const double natural = 1.2 * font;
        double line = natural;
        switch (f.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            if (f.lineHeight() >= 0
                && !bounded(QStringLiteral("line-height"), f.lineHeight(), TSafeTextDocument::kMaxLineHeightPercent, QStringLiteral("%")))
                return;
            line = natural * f.lineHeight() / 100;
            break;
        case QTextBlockFormat::FixedHeight:
        case QTextBlockFormat::MinimumHeight:
            if (!bounded(QStringLiteral("line-height"), f.lineHeight(), TSafeTextDocument::kMaxLengthPx, QStringLiteral("像素")))
                return;
            line = f.lineHeightType() == QTextBlockFormat::FixedHeight ? f.lineHeight() : std::max(natural, f.lineHeight());
            break;
        case QTextBlockFormat::LineDistanceHeight:
            line = natural + f.lineHeight();
            break;
        default:
            break;
        }
        if (line < 0)
            fail(QStringLiteral("line-height小于0"));
    }

    bool bounded(const QString &property, double value, double bound, const QString &unit)
    {
        if (std::abs(value) <= bound)
            return true;
        fail(QStringLiteral("%1超过%2%3").arg(property).arg(bound).arg(unit));
        return false;
    }

    void fail(const QString &problem)
    {
        if (m_problem.isEmpty())
            m_problem = problem;
    }

    QTextDocument &m_doc;
    const QHash<QString, QString> &m_aliases;
    QString m_problem;
    const qint64 m_maxPixels;
    qint64 m_pixels = 0;
    QHash<QString, QSize> m_pictures;
    //! The pairs of a paragraph's format and a character format (its own, and its fragments')
    //! held to the bounds already.
    QSet<quint64> m_blocksPassed;
    QSet<quint64> m_passed;
};

//! The texts laid out within every bound, by a digest of what made them pass: the text, the
//! layouts it was laid out at, the picture budget it was checked against and the helper that
//! laid it out (an upgrade of the program or of Qt measures again). A text is measured once on a
//! workstation, not at every showing (an arrow key in the knowledge tree, every page of a report
//! it prints on) nor in every run: the digests are kept in a file of the user's data folder, read
//! once and written whole at each new one, the oldest dropped past kMaxKept. What the file holds
//! is only looked up: a file of another shape is ignored and replaced. A refusal is never kept:
//! one by time may not hold on a machine less loaded.
//! Anyone can compute a digest, so the file is only as safe as its place: it is read and written
//! only in a folder of this user that no one else may write to, and read only when it is a file
//! of this user that no one else may write to. Anything else in its place (a link above all) is
//! never read, and the next acceptance replaces it rather than writing through it.
class TAccepted
{
public:
    //! Digests kept: 32 bytes each.
    static constexpr qsizetype kMaxKept = 10000;

    static QByteArray Key(const QString &text, bool plain, const QList<TTextLayout> &layouts, const TPictureLoad &budget)
    {
        QByteArray head;
        QDataStream s(&head, QIODevice::WriteOnly);
        s << TTextMeasure::Identity() << plain << budget.bytes << budget.pixels << quint32(layouts.size());
        for (const TTextLayout &l : layouts)
            s << l.widthPx << qint32(l.dpi) << l.font << l.marginPx << l.maxHeightPx << l.fitPictures << l.printed;
        // Nettle's digest uses the processor's SHA instructions: a text at the cap is hashed in a
        // few milliseconds, where Qt's own takes tens at every showing.
        sha256_ctx hash;
        sha256_init(&hash);
        sha256_update(&hash, size_t(head.size()), reinterpret_cast<const uint8_t *>(head.constData()));
        sha256_update(&hash, size_t(text.size()) * sizeof(QChar), reinterpret_cast<const uint8_t *>(text.constData()));
        QByteArray digest(SHA256_DIGEST_SIZE, Qt::Uninitialized);
        sha256_digest(&hash, SHA256_DIGEST_SIZE, reinterpret_cast<uint8_t *>(digest.data()));
        return digest;
    }
    static bool Contains(const QByteArray &key)
    {
        const QMutexLocker lock(&mutex());
        return kept().keys.contains(key);
    }
    static void Insert(const QByteArray &key)
    {
        if (Remember(key))
            Save();
    }
    //! Accepts the text from now on in this run; whether it is new. Save() writes it down.
    static bool Remember(const QByteArray &key)
    {
        const QMutexLocker lock(&mutex());
        TKept &k = kept();
        if (k.keys.contains(key))
            return false;
        k.keys.insert(key);
        k.order.append(key);
        while (k.order.size() > kMaxKept)
            k.keys.remove(k.order.takeFirst());
        return true;
    }
    static void Save()
    {
        const QMutexLocker lock(&mutex());
        save(kept());
    }

private:
    struct TKept
    {
        QSet<QByteArray> keys;
        QList<QByteArray> order; //!< oldest first
    };
    static QByteArray magic() { return QByteArrayLiteral("kvs-accepted-texts 1\n"); }
    //! The file's name in the data folder.
    static QByteArray fileName() { return QFile::encodeName(TAppPaths::ProgramName() + QStringLiteral(".accepted")); }

    //! Whether only this user may write what the status describes.
    static bool usersAlone(const struct stat &st) { return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0; }

    //! The data folder, opened, when it is this user's and no one else may write to it; else -1
    //! (a shared folder, a removable disk that reports no owners: acceptances are not kept there).
    //! The file is then looked up and replaced in the folder checked, whatever its path becomes.
    static int openFolder()
    {
        const QString path = TAppPaths::DataDir();
        const int dir = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat st;
        if (dir >= 0 && ::fstat(dir, &st) == 0 && usersAlone(st))
            return dir;
        if (dir >= 0)
            ::close(dir);
        static bool told = false;
        if (!std::exchange(told, true))
            qCWarning(lcRichText) << "accepted texts not kept: the data folder is not the user's alone";
        return -1;
    }

    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
    static TKept &kept()
    {
        static TKept k = load();
        return k;
    }
    static TKept load()
    {
        TKept k;
        const int dir = openFolder();
        if (dir < 0)
            return k;
        // Not through a link, nor waiting on a pipe in the file's place.
        const int fd = ::openat(dir, fileName().constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        ::close(dir);
        if (fd < 0) {
            if (errno != ENOENT)
                qCWarning(lcRichText) << "accepted texts not read:" << qt_error_string(errno);
            return k;
        }
        QFile f;
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !usersAlone(st) || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            qCWarning(lcRichText) << "accepted texts not read: the file is not the user's alone";
            return k;
        }
        const qint64 most = magic().size() + kMaxKept * SHA256_DIGEST_SIZE;
        // The size is held to the cap before anything is read.
        if (f.size() > most || (f.size() - magic().size()) % SHA256_DIGEST_SIZE != 0)
            return k;
        const QByteArray data = f.read(most);
        if (!data.startsWith(magic()) || data.size() != f.size())
            return k;
        for (qsizetype at = magic().size(); at < data.size(); at += SHA256_DIGEST_SIZE) {
            const QByteArray key = data.mid(at, SHA256_DIGEST_SIZE);
            if (!k.keys.contains(key)) {
                k.keys.insert(key);
                k.order.append(key);
            }
        }
        return k;
    }
    static void save(const TKept &k)
    {
        const int dir = openFolder();
        if (dir < 0)
            return;
        QByteArray data = magic();
        data.reserve(data.size() + k.order.size() * SHA256_DIGEST_SIZE);
        for (const QByteArray &key : k.order)
            data += key;
        // Written whole to a new file of the user's alone, then renamed into the file's place: a
        // reader (another instance, the next start after a kill) finds the old digests or the
        // new, and what stood in the place, a link included, is replaced, never written through.
        const QByteArray temp = fileName() + '.' + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
        const int fd = ::openat(dir, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        int error = fd < 0 ? errno : 0;
        for (qsizetype at = 0; !error && at < data.size();) {
            const ssize_t n = ::write(fd, data.constData() + at, size_t(data.size() - at));
            if (n > 0)
                at += n;
            else if (n == 0 || errno != EINTR)
                error = n == 0 ? EIO : errno;
        }
        if (!error && ::fsync(fd) != 0)
            error = errno;
        if (fd >= 0 && ::close(fd) != 0 && !error)
            error = errno;
        if (!error && ::renameat(dir, temp.constData(), dir, fileName().constData()) != 0)
            error = errno;
        if (error) {
            qCWarning(lcRichText) << "accepted texts not kept:" << qt_error_string(error);
            if (fd >= 0)
                ::unlinkat(dir, temp.constData(), 0);
        }
        ::close(dir);
    }
};

//! The texts refused in this run, by their layout (a bound, the deadline or the data limit) or by
//! a cap read from their markup, with the problem, by the digest TAccepted keys them with and the
//! limits the helper had: a text is measured, and its markup read, at most once a run at each
//! layout, not again at every showing, paint or search of it (reading an article of large
//! pictures takes most of a second). Not kept beyond the run: a refusal by time may not hold on a
//! machine less loaded, nor for a later helper. A failure of the helper is no verdict on the text
//! and is not kept.
class TRefused
{
public:
    //! Refusals kept, the oldest dropped past it.
    static constexpr qsizetype kMaxKept = 1000;

    static std::optional<QString> Find(const QByteArray &key)
    {
        const QMutexLocker lock(&mutex());
        const auto found = kept().problems.constFind(key + TTextMeasure::Limits());
        if (found == kept().problems.cend())
            return std::nullopt;
        return *found;
    }
    static void Insert(const QByteArray &key, const QString &problem)
    {
        const QMutexLocker lock(&mutex());
        TKept &k = kept();
        const QByteArray limited = key + TTextMeasure::Limits();
        if (k.problems.contains(limited))
            return;
        k.problems.insert(limited, problem);
        k.order.append(limited);
        while (k.order.size() > kMaxKept)
            k.problems.remove(k.order.takeFirst());
    }

private:
    struct TKept
    {
        QHash<QByteArray, QString> problems;
        QList<QByteArray> order; //!< oldest first
    };
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
    static TKept &kept()
    {
        static TKept k;
        return k;
    }
};

//! The layout of the narrowest view of an article on the program's screen, in the program's
//! default font or the document's.
TTextLayout screenLayout(const QFont *font, double margin)
{
    TTextLayout l;
    l.widthPx = TSafeTextDocument::kNarrowestViewPx;
    l.marginPx = margin;
    l.maxHeightPx = TSafeTextDocument::kMaxLaidHeightPx;
    l.what = QStringLiteral("排版后的高度");
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            l.dpi = qRound(screen->logicalDotsPerInchY());
        l.font = font ? font->toString() : QGuiApplication::font().toString();
    }
    return l;
}

//! Refused when the text passes a bound laid out at each layout; accepted texts are kept, and
//! written down at once unless saveLater is given (set when there is a new one to write).
QString measured(const QString &text, bool plain, const QList<TTextLayout> &layouts, qint64 maxPicturePixels,
                 const QByteArray &key, bool *saveLater = nullptr, const TTextLead *lead = nullptr,
                 const std::function<bool()> &first = {})
{
    const TTextMeasurement m = TTextMeasure::Measure(text, plain, layouts, maxPicturePixels, lead, first);
    if (m.problem.isEmpty() && saveLater)
        *saveLater = TAccepted::Remember(key);
    else if (m.problem.isEmpty())
        TAccepted::Insert(key);
    else if (!m.helperFailed)
        TRefused::Insert(key, m.problem);
    return m.problem;
}
//! Calls found(start, length, decoded bytes) for each data: URL the text carries as an
//! attribute's or a style's value.
void forEachCarriedPicture(const QString &html, const std::function<void(qsizetype, qsizetype, qint64)> &found)
{
    const qsizetype n = html.size();
    for (qsizetype i = 1; i < n; ++i) {
        const QChar c = html.at(i);
        if ((c == QLatin1Char('d') || c == QLatin1Char('D'))
            && QStringView(html).mid(i, 5).compare(QLatin1String("data:"), Qt::CaseInsensitive) == 0) {
            const QChar before = html.at(i - 1);
            if (before == QLatin1Char('"') || before == QLatin1Char('\'') || before == QLatin1Char('(')
                || before == QLatin1Char('=')) {
                qint64 decoded = 0;
                const qsizetype length = dataUrlLength(html, i, decoded);
                found(i, length, decoded);
                i += length - 1;
            }
        }
    }
}

//! The text with each picture's data: URL named by a short name, the names mapped to the
//! sources: Qt reads a picture's name as a URL at every size query it makes, and 22 MB of data
//! take seconds each time. Laid out so, the pictures keep their sizes.
QString withShortPictureNames(const QString &html, QHash<QString, QString> &aliases)
{
    QString out;
    qsizetype done = 0;
    forEachCarriedPicture(html, [&](qsizetype start, qsizetype length, qint64) {
        // Only a source read whole: a quoted one may go on past a blank, as Qt reads it.
        const QChar open = html.at(start - 1);
        const QChar close = start + length < html.size() ? html.at(start + length) : QChar();
        const QChar closing = open == QLatin1Char('(') ? QLatin1Char(')') : open;
        if (open != QLatin1Char('=') && close != closing)
            return;
        const QString name = QStringLiteral("kvs-picture:%1").arg(aliases.size());
        aliases.insert(name, html.mid(start, length));
        out.append(QStringView(html).mid(done, start - done));
        out += name;
        done = start + length;
    });
    if (aliases.isEmpty())
        return html;
    return out.append(QStringView(html).mid(done));
}

//! The caps read from the markup, before Qt's parser sees it: those that protect the parser
//! (nesting, counts, the style sheets' matches) and the sizes it is handed.
QString markupProblem(const QString &html)
{
    TMarkupReader reader(html);
    const QString structure = reader.Problem();
    if (!structure.isEmpty())
        return structure;
    // The data of the pictures the text carries apart, counted as decoded, and the rest as text
    // (a source spelled so that it is not found here counts as text, which keeps it within the
    // text's cap).
    qsizetype pictureChars = 0;
    qint64 pictureBytes = 0;
    qint64 largest = 0;
    forEachCarriedPicture(html, [&](qsizetype, qsizetype length, qint64 decoded) {
        pictureChars += length;
        pictureBytes += decoded;
        largest = std::max(largest, decoded);
    });
    if (html.size() - pictureChars > TSafeTextDocument::kMaxTextChars)
        return QStringLiteral("文字和标记超过%1MB").arg(TSafeTextDocument::kMaxTextChars / (1024 * 1024));
    if (const qint64 budget = TSafeTextDocument::PictureBudget().bytes; pictureBytes > budget)
        return QStringLiteral("图片超过%1MB").arg(budget / (1024 * 1024));
    if (largest > TSafeTextDocument::kMaxOnePictureBytes)
        return QStringLiteral("一张图片超过%1MB").arg(TSafeTextDocument::kMaxOnePictureBytes / (1024 * 1024));
    return QString();
}

QString plainProblem(const QString &text)
{
    if (text.size() > TSafeTextDocument::kMaxTextChars)
        return QStringLiteral("文字和标记超过%1MB").arg(TSafeTextDocument::kMaxTextChars / (1024 * 1024));
    if (text.count(QLatin1Char('\t')) > TSafeTextDocument::kMaxTabs)
        return QStringLiteral("制表符超过%1个").arg(TSafeTextDocument::kMaxTabs);
    return QString();
}

//! The verdict kept for a text of this digest: accepted before, or refused by its layout in
//! this run.
std::optional<QString> knownVerdict(const QByteArray &key)
{
    if (TAccepted::Contains(key))
        return QString();
    return TRefused::Find(key);
}

//! The verdict on the text when it needs no measuring: nothing to lay out, or one kept.
std::optional<QString> knownVerdict(const QString &text, bool plain, const QList<TTextLayout> &layouts, QByteArray *keyOut = nullptr)
{
    // Nothing to lay out (a new article): no helper is needed, nor waited for.
    if (text.isEmpty())
        return QString();
    const QByteArray key = TAccepted::Key(text, plain, layouts, TSafeTextDocument::PictureBudget());
    if (keyOut)
        *keyOut = key;
    return knownVerdict(key);
}

QThreadPool &checkingThread();
QThreadPool &scanningThread();
TCheckingBeside::TWaiter &checkingWaiter();

//! Runs work on the pool while this thread waits for it and the windows paint.
QString beside(QThreadPool &pool, const std::function<QString()> &work)
{
    struct TState
    {
        QString problem;
        std::atomic<bool> ended = false;
    };
    auto state = std::make_shared<TState>();
    pool.start([=] {
        state->problem = work();
        state->ended.store(true);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    });
    // The operator waits for the program, not idle.
    const TBusy busy;
    checkingWaiter()([state] { return state->ended.load(); });
    return state->problem;
}

//! Characters of markup read on the thread that asks within a frame's time; a longer text is
//! read beside it where it may (TCheckingBeside), the pictures' data taking most of the time.
constexpr qsizetype kScanHereChars = 256 * 1024;

//! The cap the text passes, read from the text (its markup, or a plain text's length and tabs);
//! a refusal is kept for the run under the text's digest.
QString capsProblem(const QString &text, bool plain, const QByteArray &key)
{
    const QString problem = plain ? plainProblem(text) : markupProblem(text);
    if (!problem.isEmpty())
        TRefused::Insert(key, problem);
    return problem;
}

//! The first cap or bound a text of no kept verdict passes: its caps are read from the text,
//! then it is laid out for real at each layout. key is its digest; saveLater and lead as
//! measured's; capsPassed is called once the caps are found kept, before the layout. Where a
//! check runs beside (TCheckingBeside), a long text's caps are read on a thread of their own,
//! not behind another text's layout, and the layout waited for on the checking thread.
QString checkedUnknown(const QString &text, bool plain, const QList<TTextLayout> &layouts, const QByteArray &key,
                       bool *saveLater = nullptr, const TTextLead *lead = nullptr, const std::function<void()> &capsPassed = {})
{
    // The helper holds the pictures' pixels to this program's budget, not to its own default.
    const qint64 pixels = TSafeTextDocument::PictureBudget().pixels;
    if (!TCheckingBeside::Here()) {
        // The caps are read while the helper lays the text out where it can (TTextMeasure's
        // first); a text past one is refused by it, whatever the helper would have answered.
        QString problem;
        const QString laidOut = measured(text, plain, layouts, pixels, key, saveLater, lead, [&] {
            problem = capsProblem(text, plain, key);
            if (problem.isEmpty() && capsPassed)
                capsPassed();
            return problem.isEmpty();
        });
        return problem.isEmpty() ? laidOut : problem;
    }
    const QString problem = text.size() > kScanHereChars ? beside(scanningThread(), [=] { return capsProblem(text, plain, key); })
                                                         : capsProblem(text, plain, key);
    if (!problem.isEmpty())
        return problem;
    if (capsPassed)
        capsPassed();
    return beside(checkingThread(), [=] { return measured(text, plain, layouts, pixels, key); });
}

//! The first cap or bound the text passes: a text accepted before passes at once; else its
//! caps are read from the text, then it is laid out for real at each layout.
QString checked(const QString &text, bool plain, const QList<TTextLayout> &layouts)
{
    QByteArray key;
    if (const std::optional<QString> known = knownVerdict(text, plain, layouts, &key))
        return *known;
    return checkedUnknown(text, plain, layouts, key);
}
} // namespace

namespace {
//! Whether Qt's line-break analysis always finds a break before text[at], whatever surrounds
//! the pair: between two ideographs, and before an ASCII letter after a space that follows an
//! ASCII letter or digit. (Not after a hard line break, nor between digits a space apart, which
//! it does not always break.)
bool certainBreakBefore(QStringView text, qsizetype at)
{
    const char16_t before = text[at - 1].unicode();
    const char16_t here = text[at].unicode();
    const auto ideograph = [](char16_t c) { return c >= 0x4E00 && c <= 0x9FFF; };
    if (ideograph(before) && ideograph(here))
        return true;
    const auto letter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    const auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    if (before != u' ' || at < 2 || !letter(here))
        return false;
    const char16_t word = text[at - 2].unicode();
    return letter(word) || digit(word);
}
} // namespace

bool HasLongUnbrokenRun(QStringView text)
{
    if (text.size() <= kMaxUnbrokenChars)
        return false;
    // Most text shows breaks close enough together at a glance; the line-break analysis, about
    // 20 ms a megabyte at every showing, is left for text that does not.
    qsizetype certain = 0;
    for (qsizetype at = 1; at < text.size() && at - certain <= kMaxUnbrokenChars; ++at) {
        if (certainBreakBefore(text, at))
            certain = at;
    }
    if (text.size() - certain <= kMaxUnbrokenChars)
        return false;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text.constData(), text.size());
    qsizetype last = 0;
    for (qsizetype at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
        if (at - last > kMaxUnbrokenChars)
            return true;
        last = at;
    }
    return text.size() - last > kMaxUnbrokenChars;
}

QString PlainToolTip(const QString &text)
{
    return text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

TSafeTextDocument::TSafeTextDocument(QObject *parent) : QTextDocument(parent)
{
    // Nor does a resource provider installed for the whole program read a file for it.
    setResourceProvider([](const QUrl &) { return QVariant(); });
    connect(this, &QTextDocument::contentsChange, this, [this] { m_rulesKnown = false; });
}

QString TSafeTextDocument::Check(const QString &html)
{
    return checked(html, false, {screenLayout(nullptr, QTextDocument().documentMargin())});
}

namespace {
TPictureLoad g_pictureBudget{TSafeTextDocument::kMaxPictureBytes, TSafeTextDocument::kMaxPicturePixels};
} // namespace

TPictureLoad TSafeTextDocument::PictureBudget()
{
    return g_pictureBudget;
}

void TSafeTextDocument::SetPictureBudget(const TPictureLoad &budget)
{
    g_pictureBudget = budget;
}

QString TSafeTextDocument::CheckingText()
{
    return QStringLiteral("正在检查内容能否安全显示…");
}

QString TSafeTextDocument::RefusalText(const QString &problem)
{
    // A helper that is missing or broken says nothing of the text: the operator is sent to the
    // one who can mend the install.
    if (TTextMeasure::IsHelperFailure(problem))
        return QStringLiteral("无法检查内容能否安全显示，未予显示：%1，请联系系统管理员。").arg(problem);
    return QStringLiteral("内容超出可显示的上限，未予显示：%1。").arg(problem);
}

QString TSafeTextDocument::ParsedHtml(const QString &html)
{
    TSafeTextDocument doc;
    // A null page lays nothing out, should anything ask for the layout.
    doc.setPageSize(QSizeF(0, 0));
    if (const QString problem = markupProblem(html); !problem.isEmpty())
        doc.setPlainText(RefusalText(problem));
    else
        doc.layOut(html, false);
    return doc.toHtml();
}

bool TSafeTextDocument::SetSafeHtml(const QString &html)
{
    return load(html, false);
}

bool TSafeTextDocument::load(const QString &text, bool plain)
{
    abandonCheck();
    return show(text, plain, checked(text, plain, shownAt()));
}

namespace {
//! The thread pools of SetLater, made when first used; the program's end ends their work
//! (TBackgroundWork), and they stay with the process: a thread left past its bound may still
//! run in one.
std::atomic<QThreadPool *> g_parseThreads = nullptr;
std::atomic<QThreadPool *> g_checkingThread = nullptr;

QThreadPool &madeOnce(std::atomic<QThreadPool *> &pool, bool keepThread)
{
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    if (!pool.load()) {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        // The checking thread keeps its helpers, which a QProcess ties to the thread that made it.
        if (keepThread)
            p->setExpiryTimeout(-1);
        pool = p;
    }
    return *pool.load();
}

//! The threads the texts of SetLater are parsed on beside their checks.
QThreadPool &parseThreads()
{
    return madeOnce(g_parseThreads, false);
}

//! The thread the checks of SetLater run on, one after another, each with the helper and the
//! spare kept by that thread.
QThreadPool &checkingThread()
{
    return madeOnce(g_checkingThread, true);
}
} // namespace

void TSafeTextDocument::EndChecking()
{
    // The check under way sees the program ending at its helper's next look, and no helper
    // starts from now on (TBackgroundWork::Ending).
    if (QThreadPool *pool = g_checkingThread.load()) {
        pool->clear();
        pool->start([] { TTextMeasure::StopWorker(); });
    }
}

bool TSafeTextDocument::CheckingEnded(QDeadlineTimer deadline)
{
    QThreadPool *pool = g_checkingThread.load();
    return !pool || pool->waitForDone(int(std::max<qint64>(0, deadline.remainingTime())));
}

void TSafeTextDocument::EndParsing()
{
    if (QThreadPool *pool = g_parseThreads.load())
        pool->clear();
}

bool TSafeTextDocument::ParsingEnded(QDeadlineTimer deadline)
{
    QThreadPool *pool = g_parseThreads.load();
    return !pool || pool->waitForDone(int(std::max<qint64>(0, deadline.remainingTime())));
}

namespace {
//! The thread a long text's caps are read on while the program's thread waits (TCheckingBeside).
QThreadPool &scanningThread()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        // A reading ends on its own, bounded by the text's length.
        qAddPostRoutine([] { scanningThread().waitForDone(5000); });
        return p;
    }();
    return *pool;
}
} // namespace

namespace {
thread_local int t_besideDepth = 0;

TCheckingBeside::TWaiter &checkingWaiter()
{
    static TCheckingBeside::TWaiter w;
    return w;
}
} // namespace

TCheckingBeside::TCheckingBeside()
{
    ++t_besideDepth;
}

TCheckingBeside::~TCheckingBeside()
{
    --t_besideDepth;
}

void TCheckingBeside::SetWaiter(TWaiter waiter)
{
    checkingWaiter() = std::move(waiter);
}

bool TCheckingBeside::Here()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return t_besideDepth > 0 && checkingWaiter() && app && QThread::currentThread() == app->thread();
}

void TSafeTextDocument::StartCheckingAhead()
{
    checkingThread().start([] { TTextMeasure::StartAhead(true); });
}

TSafeTextDocument::~TSafeTextDocument()
{
    abandonCheck();
}

void TSafeTextDocument::abandonCheck()
{
    if (m_pending)
        std::exchange(m_pending, nullptr)->store(true);
    // A whole arriving gives way: the document's page and undo as they were.
    if (const std::optional<TArriving> arriving = std::exchange(m_arriving, std::nullopt)) {
        setUndoRedoEnabled(arriving->undo);
        setPageSize(arriving->page);
    }
}

namespace {
//! Lets go of a document parsed beside the window wherever its last holder is: on the thread it
//! belongs to at once, else on that thread in turn; nowhere once the program's work is ending,
//! when the window's thread may be past running what is posted to it.
void letGoOfParse(TSafeTextDocument *doc)
{
    if (doc->thread() == QThread::currentThread())
        delete doc;
    else if (!TBackgroundWork::Ending())
        doc->deleteLater();
}
} // namespace

namespace {
//! Texts parsed (layOut) and pictures decoded (loadResource) on the program's thread, since the
//! start.
std::atomic<quint64> g_workHere = 0;

bool onProgramThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}
} // namespace

quint64 TSafeTextDocument::WorkOnProgramThread()
{
    return g_workHere.load();
}

//! A whole text parsed beside the window, ready to be set into a document on the window's
//! thread without parsing it there: its content copied out of the parse, the root frame's format
//! and the title the parse gave the document, its pictures decoded (within the budget, as
//! loadResource decodes them), and whether its layout is bounded for a long unbroken run.
struct TSafeTextDocument::TWhole
{
    //! The content in slices of whole paragraphs (and tables), each copied in within a pass.
    std::vector<QTextDocumentFragment> slices;
    size_t next = 0;
    QTextFrameFormat rootFormat;
    QString title;
    struct TPicture
    {
        QUrl name;
        QImage image;
        qint64 pixels = 0;
    };
    std::vector<TPicture> pictures;
    bool longRun = false;
};

void TSafeTextDocument::SetLater(const QString &text, bool plain, const std::function<void(bool)> &shown, double leadHeightPx,
                                 const std::function<void(std::shared_ptr<TSafeTextDocument>)> &takeWhole)
{
    abandonCheck();
    clear();
    m_leadShown = false;
    m_picturePixels = 0;
    m_decoded.clear();
    m_problem.clear();
    const QList<TTextLayout> layouts = shownAt();
    // A long text is looked up beside the window: its digest (a picture article's text runs to
    // tens of megabytes) and, when its verdict is kept, its parse would hold the key that showed
    // it. It arrives in a pass of its own. A shorter one with a verdict of this run or an earlier
    // one is shown at once.
    const bool lookUpBeside = text.size() >= kLookUpBesideChars;
    const TPictureLoad budget = PictureBudget();
    QByteArray key;
    if (const std::optional<QString> known = lookUpBeside ? std::nullopt : knownVerdict(text, plain, layouts, &key)) {
        const bool ok = show(text, plain, *known);
        if (shown)
            shown(ok);
        return;
    }
    auto abandoned = std::make_shared<std::atomic<bool>>(false);
    m_pending = abandoned;
    QPointer<TSafeTextDocument> self(this);
    // A text shown on the screen as it is parsed (not laid out for print, its pictures not
    // fitted) is parsed beside the check, within the caps, which bound the parser, and handed to
    // this document whole once accepted: parsing it again here, and decoding its pictures as the
    // view lays them out, held the window for as long as Qt's parser takes (a 1 MB article a
    // tenth of a second and more, one of 20 MB of pictures seconds). Nothing is laid out beside.
    const bool handOver = layouts.size() == 1 && !layouts.first().printed && !layouts.first().fitPictures;
    // The start of the text is shown while the rest is checked in a view, as the view lays it
    // out, taken from that parse once the helper has laid it out; a printed text's start is
    // parsed as it prints (its lengths scaled as the check scales them), and holds no picture, so
    // fitting them changes nothing of it.
    const bool leading = leadHeightPx >= 1 && layouts.size() == 1;
    const int printedDpi = layouts.first().printed ? layouts.first().dpi : 0;
    // An owner that takes the whole (a report, which lays it out as it prints) is handed the parse
    // itself once accepted, set up as this document lays a text out; a view is handed the whole in
    // slices (TWhole).
    const bool ownerTakes = takeWhole && (handOver || leading);
    struct TParse
    {
        std::mutex mutex;
        std::condition_variable done;
        bool started = false;
        bool ended = false;
        std::shared_ptr<TSafeTextDocument> doc;
        std::shared_ptr<TWhole> whole;
        //! Hands the whole to the window once both the verdict and the parse are in.
        std::function<void(const std::shared_ptr<TWhole> &, const std::shared_ptr<TSafeTextDocument> &)> arrive;
    };
    const auto parse = handOver || leading ? std::make_shared<TParse>() : nullptr;
    const QFont font = defaultFont();
    const QString styleSheet = defaultStyleSheet();
    const QUrl base = baseUrl();
    QThread *const home = thread();
    // The answer that sets the text (the parse handed over when there is one), and calls shown.
    const auto answer = [=](const QString &problem, const std::shared_ptr<TWhole> &whole,
                            const std::shared_ptr<TSafeTextDocument> &parsed) {
        TBackgroundWork::Answer([=] {
            if (abandoned->load() || !self)
                return;
            if (problem.isEmpty() && whole && !parsed) {
                self->arriveInPasses(abandoned, whole, shown);
                return;
            }
            self->m_pending.reset();
            if (problem.isEmpty() && parsed) {
                if (std::exchange(self->m_leadShown, false))
                    Q_EMIT self->LeadEnding();
                self->clear();
                if (whole)
                    parsed->adoptPictures(*whole);
                self->setUpWhole(*parsed, whole ? std::optional<bool>(whole->longRun) : std::nullopt);
                takeWhole(parsed);
                if (shown)
                    shown(true);
                return;
            }
            const bool ok = self->show(text, plain, problem);
            if (shown)
                shown(ok);
        });
    };
    const auto parseBeside = [=] {
        {
            const std::lock_guard lock(parse->mutex);
            if (std::exchange(parse->started, true))
                return;
        }
        parseThreads().start([=] {
            std::shared_ptr<TSafeTextDocument> doc;
            std::shared_ptr<TWhole> whole;
            if (!abandoned->load() && !TBackgroundWork::Ending()) {
                doc.reset(new TSafeTextDocument, letGoOfParse);
                doc->setDefaultFont(font);
                doc->setDefaultStyleSheet(styleSheet);
                doc->setBaseUrl(base);
                if (plain)
                    doc->setPlainText(text);
                else
                    doc->setHtml(text);
                if (printedDpi > 0)
                    doc->printPixelsAsShown(printedDpi);
                // The owner that takes the whole takes this document, its pictures decoded here;
                // a document that shows it takes its content.
                if (handOver) {
                    whole = std::make_shared<TWhole>();
                    if (ownerTakes)
                        doc->decodePictures(*whole);
                    else
                        doc->takeWhole(*whole);
                }
                doc->moveToThread(home);
            }
            std::function<void(const std::shared_ptr<TWhole> &, const std::shared_ptr<TSafeTextDocument> &)> arrive;
            {
                const std::lock_guard lock(parse->mutex);
                parse->doc = doc;
                parse->whole = whole;
                parse->ended = true;
                arrive = std::exchange(parse->arrive, nullptr);
                parse->done.notify_all();
            }
            if (arrive)
                arrive(whole, ownerTakes ? doc : nullptr);
        });
    };
    checkingThread().start([=] {
        if (abandoned->load() || TBackgroundWork::Ending())
            return;
        QString problem;
        bool saveLater = false;
        {
            const TAbandonableChecks abandonable(*abandoned);
            TTextLead lead;
            lead.heightPx = leadHeightPx;
            lead.laidOut = [=](int chars, int blocks) {
                std::shared_ptr<TSafeTextDocument> doc;
                {
                    // A parse dropped before it began (the program ending) never says it ended:
                    // the check looks at its abandonment meanwhile.
                    std::unique_lock lock(parse->mutex);
                    while (!parse->done.wait_for(lock, std::chrono::milliseconds(20), [&] { return parse->ended; })) {
                        if (abandoned->load() || TBackgroundWork::Ending())
                            return;
                    }
                    doc = parse->doc;
                }
                if (!doc)
                    return;
                TBackgroundWork::Answer([=] {
                    if (!abandoned->load() && self && self->m_pending == abandoned)
                        self->showLead(*doc, chars, blocks);
                });
            };
            // The digest (made above for a short text), and the verdict kept for it since, if any.
            const QByteArray digest = lookUpBeside ? TAccepted::Key(text, plain, layouts, budget) : key;
            const std::optional<QString> known = knownVerdict(digest);
            problem = known ? *known
                            : checkedUnknown(text, plain, layouts, digest, &saveLater, leading ? &lead : nullptr,
                                             parse ? std::function<void()>(parseBeside) : std::function<void()>());
        }
        if (!(handOver || ownerTakes) || !problem.isEmpty()) {
            answer(problem, nullptr, nullptr);
        } else {
            // Accepted: the whole arrives once parsed, without this thread waiting for the parse
            // (the next text's check goes on meanwhile). A text whose verdict was kept is parsed
            // from now.
            parseBeside();
            std::shared_ptr<TWhole> whole;
            std::shared_ptr<TSafeTextDocument> doc;
            bool parsed = false;
            {
                const std::lock_guard lock(parse->mutex);
                parsed = parse->ended;
                if (parsed) {
                    whole = parse->whole;
                    if (ownerTakes)
                        doc = parse->doc;
                } else {
                    parse->arrive = [=](const std::shared_ptr<TWhole> &w, const std::shared_ptr<TSafeTextDocument> &d) {
                        answer(QString(), w, d);
                    };
                }
            }
            if (parsed)
                answer(QString(), whole, doc);
        }
        // Written down once the text is on its way to the view: writing waits for the disk.
        if (saveLater)
            TAccepted::Save();
    });
}

void TSafeTextDocument::decodePictures(TWhole &whole)
{
    // The pictures are decoded here, within the budget and as loadResource keeps them, and handed
    // over in the layout the screen draws (premultiplied), so that the window's thread only wraps
    // them; they leave this document until adoptPictures gives them back on that thread.
    QSet<QUrl> named;
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                named.insert(QUrl(format.toImageFormat().name()));
        }
    }
    for (const QUrl &name : std::as_const(named))
        resource(QTextDocument::ImageResource, name);
    for (auto it = m_decoded.cbegin(); it != m_decoded.cend(); ++it) {
        QImage image = resource(QTextDocument::ImageResource, it.key()).value<QImage>();
        if (image.isNull())
            continue;
        addResource(QTextDocument::ImageResource, it.key(), QVariant());
        const QImage::Format shownAs = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
        if (image.format() != shownAs)
            image = std::move(image).convertToFormat(shownAs);
        whole.pictures.push_back({it.key(), std::move(image), it.value()});
    }
    m_decoded.clear();
    m_picturePixels = 0;
    whole.longRun = HasLongUnbrokenRun(toRawText());
}

void TSafeTextDocument::adoptPictures(TWhole &whole)
{
    // Qt's image handler draws pixmaps; the pictures were made ready for it beside.
    for (TWhole::TPicture &picture : whole.pictures) {
        addResource(QTextDocument::ImageResource, picture.name, QPixmap::fromImage(std::move(picture.image)));
        m_decoded.insert(picture.name, picture.pixels);
        m_picturePixels += picture.pixels;
    }
    whole.pictures.clear();
}

void TSafeTextDocument::takeWhole(TWhole &whole)
{
    // The pictures go with the content; this document shows nothing of them.
    decodePictures(whole);
    // Cut between paragraphs of the top level (a table or a list goes whole into one slice, with
    // what surrounds it), each slice after the first from the break before its first paragraph,
    // so that it starts a paragraph of its own where it is copied in.
    const auto cut = [&](int from, int to) {
        QTextCursor range(this);
        range.setPosition(from);
        range.setPosition(to, QTextCursor::KeepAnchor);
        whole.slices.emplace_back(range);
        // A copy's document belongs to this thread, and makes the frame every document holds
        // the first time it is read from: read here once, so that the frame is not made on the
        // window's thread, a child of a document of another thread.
        QTextDocument read;
        read.setUndoRedoEnabled(false);
        QTextCursor(&read).insertFragment(whole.slices.back());
    };
    // A picture's source counts with the text: Qt's copy reads the whole of it (its data) to
    // find the format again where the slice goes.
    int from = 0;
    int blocks = 0;
    qint64 sources = 0;
    bool afterBlock = false;
    for (QTextFrame::iterator it = rootFrame()->begin(); !it.atEnd(); ++it) {
        const QTextBlock block = it.currentBlock();
        if (block.isValid() && afterBlock
            && (block.position() - from + sources >= kArrivingSliceChars || blocks >= kArrivingSliceBlocks)) {
            cut(from, block.position() - 1);
            from = block.position() - 1;
            blocks = 0;
            sources = 0;
        }
        afterBlock = block.isValid();
        ++blocks;
        if (block.isValid() && block.text().contains(QChar::ObjectReplacementCharacter)) {
            for (auto f = block.begin(); !f.atEnd(); ++f) {
                const QTextCharFormat format = f.fragment().charFormat();
                if (format.isImageFormat())
                    sources += format.toImageFormat().name().size();
            }
        }
    }
    QTextCursor end(this);
    end.movePosition(QTextCursor::End);
    cut(from, end.position());
    whole.rootFormat = rootFrame()->frameFormat();
    whole.title = metaInformation(QTextDocument::DocumentTitle);
}

void TSafeTextDocument::arriveInPasses(const std::shared_ptr<std::atomic<bool>> &check, const std::shared_ptr<TWhole> &whole,
                                       const std::function<void(bool)> &shown)
{
    if (check->load() || m_pending != check)
        return;
    if (whole->next == 0) {
        if (std::exchange(m_leadShown, false))
            Q_EMIT LeadEnding();
        clear();
        m_picturePixels = 0;
        m_decoded.clear();
        m_problem.clear();
        // Copied in without a layout, as show sets a text: a null page lays nothing out. The
        // document is still being checked meanwhile (read-only in a view) and shows nothing;
        // another text set abandons the arrival (abandonCheck).
        m_arriving = TArriving{pageSize(), isUndoRedoEnabled()};
        setPageSize(QSizeF(0, 0));
        setUndoRedoEnabled(false);
    }
    QTextCursor at(this);
    at.movePosition(QTextCursor::End);
    at.insertFragment(whole->slices[whole->next]);
    // Let go of here, not where the last holder of the whole is.
    whole->slices[whole->next] = QTextDocumentFragment();
    if (++whole->next < whole->slices.size()) {
        QPointer<TSafeTextDocument> self(this);
        TBackgroundWork::Answer([self, check, whole, shown] {
            if (self)
                self->arriveInPasses(check, whole, shown);
        });
        return;
    }
    rootFrame()->setFrameFormat(whole->rootFormat);
    setMetaInformation(QTextDocument::DocumentTitle, whole->title);
    const TArriving arriving = *std::exchange(m_arriving, std::nullopt);
    setUndoRedoEnabled(arriving.undo);
    setModified(false);
    adoptPictures(*whole);
    boundLayout(whole->longRun);
    m_pending.reset();
    // A view puts its cursor at the start, then lays the whole out a step at a time.
    if (arriving.page.width() > 0 && !documentLayout()->paintDevice())
        Q_EMIT TextSet();
    setPageSize(arriving.page);
    if (shown)
        shown(true);
}

void TSafeTextDocument::setUpWhole(TSafeTextDocument &whole, std::optional<bool> longRun) const
{
    // As show sets a text up here: bounded, its pictures fitted, before anything is laid out on
    // this document's device at its width (its lengths were scaled as they print when parsed).
    // The font and the owner's wrap are this document's as they stand now, as a text set here
    // would take them, and the setting up is no edit: nothing of it is undone, and the whole
    // starts unmodified.
    const QSizeF page = pageSize();
    QPaintDevice *device = textWidth() > 0 ? documentLayout()->paintDevice() : nullptr;
    QTextOption option = defaultTextOption();
    if (m_ownerWrap)
        option.setWrapMode(*m_ownerWrap);
    QFont font = defaultFont();
    if (m_ownerStrategy)
        font.setStyleStrategy(*m_ownerStrategy);
    whole.m_fitPictures = m_fitPictures;
    whole.m_printed = m_printed;
    whole.setUndoRedoEnabled(false);
    whole.setPageSize(QSizeF(0, 0));
    whole.setDocumentMargin(documentMargin());
    whole.setDefaultFont(font);
    whole.setDefaultTextOption(option);
    whole.setIndentWidth(indentWidth());
    whole.setUseDesignMetrics(useDesignMetrics());
    whole.boundLayout(longRun);
    if (m_fitPictures && textWidth() > 0)
        whole.fitPicturesToWidth(page.width(), device ? device->logicalDpiX() : 96);
    whole.setUndoRedoEnabled(isUndoRedoEnabled());
    whole.setModified(false);
    // A view sets its own page as it takes the document, and lays out what it shows from there.
    if (!device)
        return;
    whole.documentLayout()->setPaintDevice(device);
    whole.setPageSize(page);
}

QString TSafeTextDocument::LeadText()
{
    return QStringLiteral("正在检查其余内容能否安全显示…");
}

void TSafeTextDocument::showLead(const QTextDocument &parsed, int chars, int blocks)
{
    // The same paragraphs as the helper laid out, none of them a table's, a frame's or a
    // picture's: else the parse is not what was measured, and nothing is shown before the whole.
    int found = 0;
    QTextBlock last;
    for (QTextFrame::iterator it = parsed.rootFrame()->begin(); !it.atEnd() && found < blocks; ++it) {
        const QTextBlock block = it.currentBlock();
        if (it.currentFrame() || !block.isValid() || block.text().contains(QChar::ObjectReplacementCharacter))
            return;
        last = block;
        ++found;
    }
    if (found != blocks || last.position() + last.length() - 1 != chars)
        return;
    QTextCursor from(const_cast<QTextDocument *>(&parsed));
    from.setPosition(chars, QTextCursor::KeepAnchor);
    const QTextDocumentFragment start(from);
    // Laid out once the view's cursor is at its start, as a whole text is (show).
    const QSizeF page = pageSize();
    setPageSize(QSizeF(0, 0));
    const bool undo = isUndoRedoEnabled();
    setUndoRedoEnabled(false);
    QTextCursor cursor(this);
    cursor.insertFragment(start);
    QTextCharFormat note;
    note.setForeground(QColor(0x80, 0x80, 0x80));
    cursor.insertBlock(QTextBlockFormat(), note);
    cursor.insertText(LeadText(), note);
    setUndoRedoEnabled(undo);
    setModified(false);
    m_leadShown = true;
    boundLayout();
    Q_EMIT TextSet();
    setPageSize(page);
}

bool TSafeTextDocument::show(const QString &text, bool plain, const QString &problem)
{
    // The pictures of the text shown before go with it, and the start shown of it.
    if (std::exchange(m_leadShown, false))
        Q_EMIT LeadEnding();
    clear();
    m_picturePixels = 0;
    m_decoded.clear();
    m_problem = problem;
    if (!m_problem.isEmpty()) {
        qCWarning(lcRichText).noquote() << "rich text refused:" << m_problem;
        setPlainText(RefusalText(m_problem));
        return false;
    }
    // Pictures to be shrunk are shrunk, and lengths of a printed text scaled, before anything is
    // laid out: the layout follows the parse while the document has a page, and at their own
    // size the pictures of an accepted text may lay out past what Qt's layout handles. A null
    // page lays nothing out. A document without a width is given no layout here (see shownAt).
    const QSizeF page = pageSize();
    const QPaintDevice *device = textWidth() > 0 ? documentLayout()->paintDevice() : nullptr;
    const bool fit = m_fitPictures && textWidth() > 0;
    const bool printed = m_printed && device;
    // A view's document is parsed without a layout too, so that the view can put its cursor at
    // the start before it lays the text out (TextSet).
    const bool viewed = textWidth() > 0 && !device;
    if (fit || printed || viewed)
        setPageSize(QSizeF(0, 0));
    layOut(text, plain);
    if (printed)
        printPixelsAsShown(device->logicalDpiY());
    if (fit)
        fitPicturesToWidth(page.width(), device ? device->logicalDpiX() : 96);
    if (viewed)
        Q_EMIT TextSet();
    if (fit || printed || viewed)
        setPageSize(page);
    return true;
}

QList<TTextLayout> TSafeTextDocument::shownAt() const
{
    // A document given a device and a width is laid out there (a report's text object, at the
    // resolution it prints at); any other is shown on the screen, as narrow as its views go. The
    // width is asked first: a document without one is given no layout here, which would lay the
    // text out at no width as it is parsed, before the layout it is shown in.
    if (const QPaintDevice *device = textWidth() > 0 ? documentLayout()->paintDevice() : nullptr) {
        TTextLayout l;
        l.widthPx = textWidth();
        l.dpi = device->logicalDpiY();
        l.font = defaultFont().toString();
        l.marginPx = documentMargin();
        l.maxHeightPx = kMaxPrintHeightPx;
        l.what = QStringLiteral("打印排版后的高度");
        l.fitPictures = m_fitPictures;
        l.printed = m_printed;
        return {l};
    }
    const QFont font = defaultFont();
    return {screenLayout(&font, documentMargin())};
}

void TSafeTextDocument::layOut(const QString &text, bool plain)
{
    if (onProgramThread())
        ++g_workHere;
    if (plain)
        setPlainText(text);
    else
        setHtml(text);
    boundLayout();
}

void TSafeTextDocument::boundLayout(std::optional<bool> longRun)
{
    QTextOption option = defaultTextOption();
    QFont font = defaultFont();
    if (longRun ? *longRun : HasLongUnbrokenRun(toRawText())) {
        if (option.wrapMode() == QTextOption::NoWrap || option.wrapMode() == QTextOption::ManualWrap)
            return;
        if (!m_ownerWrap)
            m_ownerWrap = option.wrapMode();
        option.setWrapMode(QTextOption::WrapAnywhere);
        // A paragraph is shaped whole, however few of its lines show: without shaping, scripts
        // that need it (Arabic, Indic) are still shaped, the others lose only kerning and
        // ligatures, and a paragraph of 2 MB lays out in half the time.
        if (!m_ownerStrategy)
            m_ownerStrategy = font.styleStrategy();
        font.setStyleStrategy(QFont::StyleStrategy(*m_ownerStrategy | QFont::PreferNoShaping));
    } else if (m_ownerWrap) {
        option.setWrapMode(*std::exchange(m_ownerWrap, std::nullopt));
        if (m_ownerStrategy)
            font.setStyleStrategy(*std::exchange(m_ownerStrategy, std::nullopt));
    } else {
        return;
    }
    setDefaultTextOption(option);
    setDefaultFont(font);
}

void TSafeTextDocument::fitPicturesToWidth(double widthPx, int dpi)
{
    // Sizes are CSS pixels, which the layout scales by the device's dpi / 96.
    const double maxWidth = widthPx * 96.0 / std::max(1, dpi);
    struct Fit
    {
        int position;
        int length;
        QTextImageFormat format;
    };
    std::vector<Fit> fits;
    for (QTextBlock b = begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.charFormat().isImageFormat())
                continue;
            QTextImageFormat image = f.charFormat().toImageFormat();
            QSizeF size(image.width(), image.height());
            if (size.width() <= 0 || size.height() <= 0) {
                // The document keeps its pictures decoded: a pixmap on the program's own thread.
                const QVariant data = resource(QTextDocument::ImageResource, QUrl(image.name()));
                const QSizeF natural = data.typeId() == QMetaType::QPixmap ? data.value<QPixmap>().deviceIndependentSize()
                                                                           : data.value<QImage>().deviceIndependentSize();
                if (natural.isEmpty())
                    continue;
                if (size.width() > 0)
                    size.setHeight(natural.height() * size.width() / natural.width());
                else if (size.height() > 0)
                    size.setWidth(natural.width() * size.height() / natural.height());
                else
                    size = natural;
            }
            if (size.width() <= maxWidth)
                continue;
            image.setWidth(maxWidth);
            image.setHeight(size.height() * maxWidth / size.width());
            fits.push_back({f.position(), f.length(), image});
        }
    }
    for (const Fit &fit : fits) {
        QTextCursor cursor(this);
        cursor.setPosition(fit.position);
        cursor.setPosition(fit.position + fit.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(fit.format);
    }
}

void TSafeTextDocument::printPixelsAsShown(int dpi)
{
    // Qt's layout scales vertical margins, line heights, tables, pictures and indents by level
    // by dpi / 96; these it takes as the device's own pixels.
    const double scale = dpi / 96.0;
    if (dpi == 96 || dpi <= 0)
        return;
    // An absolute letter spacing Qt scales by the whole part of dpi / 96 only.
    const double letterScale = dpi >= 96 ? scale / (dpi / 96) : scale;
    const auto scaled = [](QTextFormat &format, int property, double by) {
        if (format.hasProperty(property) && format.doubleProperty(property) != 0) {
            format.setProperty(property, format.doubleProperty(property) * by);
            return true;
        }
        return false;
    };
    const auto charFixed = [&](QTextCharFormat &format) {
        bool changed = false;
        if (format.hasProperty(QTextFormat::FontPixelSize)) {
            // In points, which every device prints at their size.
            const int px = format.intProperty(QTextFormat::FontPixelSize);
            format.clearProperty(QTextFormat::FontPixelSize);
            if (px > 0)
                format.setFontPointSize(px * 72.0 / 96.0);
            changed = true;
        }
        changed |= scaled(format, QTextFormat::FontWordSpacing, scale);
        if (format.fontLetterSpacingType() == QFont::AbsoluteSpacing)
            changed |= scaled(format, QTextFormat::FontLetterSpacing, letterScale);
        return changed;
    };
    struct CharFix
    {
        int position;
        int length;
        QTextCharFormat format;
    };
    struct BlockFix
    {
        int position;
        std::optional<QTextBlockFormat> block;
        std::optional<QTextCharFormat> chars;
    };
    std::vector<CharFix> charFixes;
    std::vector<BlockFix> blockFixes;
    for (QTextBlock b = begin(); b.isValid(); b = b.next()) {
        BlockFix fix{b.position(), std::nullopt, std::nullopt};
        QTextBlockFormat block = b.blockFormat();
        bool changed = false;
        for (const int property : {QTextFormat::BlockLeftMargin, QTextFormat::BlockRightMargin, QTextFormat::TextIndent})
            changed |= scaled(block, property, scale);
        if (block.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
            const QTextLength width = block.lengthProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
            if (width.type() == QTextLength::FixedLength) {
                block.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                                  QTextLength(QTextLength::FixedLength, width.rawValue() * scale));
                changed = true;
            }
        }
        if (changed)
            fix.block = block;
        // The block's own character format sizes an empty paragraph's line.
        if (QTextCharFormat chars = b.charFormat(); charFixed(chars))
            fix.chars = chars;
        if (fix.block || fix.chars)
            blockFixes.push_back(std::move(fix));
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            QTextCharFormat format = f.charFormat();
            if (charFixed(format))
                charFixes.push_back({f.position(), f.length(), format});
        }
    }
    if (blockFixes.empty() && charFixes.empty())
        return;
    QTextCursor cursor(this);
    cursor.beginEditBlock();
    for (const BlockFix &fix : blockFixes) {
        cursor.setPosition(fix.position);
        if (fix.block)
            cursor.setBlockFormat(*fix.block);
        if (fix.chars)
            cursor.setBlockCharFormat(*fix.chars);
    }
    for (const CharFix &fix : charFixes) {
        cursor.setPosition(fix.position);
        cursor.setPosition(fix.position + fix.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(fix.format);
    }
    cursor.endEditBlock();
}

void TSafeTextDocument::drawContents(QPainter *painter, const QRectF &rect)
{
    QTextDocument::drawContents(painter, rect);
    drawRules(painter, rect);
}

void TSafeTextDocument::drawRules(QPainter *painter, const QRectF &rect)
{
    // Where Qt's layout draws the rule: across the given share of the block's width, centred, at
    // the middle of an empty block's line or under a block holding text.
    // Most texts hold no rule: the blocks are looked through once a change, not at every paint
    // of every page.
    if (!m_rulesKnown) {
        m_rulesKnown = true;
        m_rules.clear();
        for (QTextBlock block = begin(); block.isValid(); block = block.next())
            if (block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
                m_rules.append(block.position());
    }
    const QPaintDevice *device = documentLayout()->paintDevice();
    const double cssPixel = (device ? device->logicalDpiY() : 96) / 96.0;
    const QTransform toDevice = painter->deviceTransform();
    for (const int position : m_rules) {
        const QTextBlock block = findBlock(position);
        const QTextBlockFormat format = block.blockFormat();
        if (!block.isValid() || !format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
            continue;
        const QRectF r = documentLayout()->blockBoundingRect(block);
        const double y = block.length() == 1 ? r.center().y() : r.bottom();
        if (rect.isValid() && (y < rect.top() || y > rect.bottom()))
            continue;
        const double width = format.lengthProperty(QTextFormat::BlockTrailingHorizontalRulerWidth).value(r.width());
        double left = r.center().x() - width / 2;
        double right = left + width;
        if (rect.isValid()) {
            left = std::max(left, rect.left());
            right = std::min(right, rect.right());
        }
        if (right <= left)
            continue;
        QColor color = format.hasProperty(QTextFormat::BackgroundBrush) ? format.background().color() : QColor(Qt::black);
        if (!format.hasProperty(QTextFormat::BackgroundBrush) && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            color = QGuiApplication::palette().color(QPalette::Inactive, QPalette::WindowText);
        // Whole rows of the device's pixels, as many as a CSS pixel covers there and at least one,
        // centred on the rule (a band of a row and a fraction would smear over three), and over
        // the line Qt drew, a pixel of the layout's device thick.
        const QLineF line = toDevice.map(QLineF(left, y, right, y));
        const double thickness = std::abs(toDevice.m22()) * cssPixel;
        const double qtsHalf = std::abs(toDevice.m22()) / 2;
        const double rows = std::max(1.0, std::round(thickness));
        const double centred = std::floor(line.y1() - rows / 2 + 0.5);
        const double top = std::min(centred, std::floor(line.y1() - qtsHalf));
        const double bottom = std::max(centred + rows, std::ceil(line.y1() + qtsHalf));
        painter->save();
        painter->resetTransform();
        if (rect.isValid())
            painter->setClipRect(toDevice.mapRect(rect), Qt::IntersectClip);
        painter->fillRect(QRectF(QPointF(std::min(line.x1(), line.x2()), top), QPointF(std::max(line.x1(), line.x2()), bottom)), color);
        painter->restore();
    }
}

bool TSafeTextDocument::SetContent(const QString &content)
{
    return Qt::mightBeRichText(content) ? SetSafeHtml(content) : SetSafePlainText(content);
}

bool TSafeTextDocument::SetSafePlainText(const QString &content)
{
    return load(content, true);
}

QVariant TSafeTextDocument::loadResource(int type, const QUrl &name)
{
    // Only data the text carries; the base class would read a file, a device or a URL's target.
    // A picture refused is answered with an empty one: Qt's image handler reads the named file
    // itself when the document gives it nothing.
    if (type != QTextDocument::ImageResource)
        return QVariant();
    static const QImage nothing = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        return image;
    }();
    if (const auto alias = m_aliases.constFind(name.toString()); alias != m_aliases.cend()) {
        // Laid out to be measured, a picture takes only its size, read from its header: decoding
        // the pictures of an article at the budget would take much of the text's deadline. The
        // stand-in is a pixmap, which Qt's image handler takes as it is (an image it converts
        // at every size query).
        const QSize size = carriedSize(*alias);
        const QVariant shown = size.isValid() && !size.isEmpty() ? QVariant(QPixmap(size)) : QVariant(nothing);
        addResource(type, name, shown);
        return shown;
    }
    const QByteArray data = carriedData(name);
    // The size is read from the header and held to what is left of the budget before anything
    // is decoded; a picture whose data decodes to another size is not shown.
    const QSize size = headerSize(data);
    const qint64 pixels = size.isValid() ? qint64(size.width()) * size.height() : 0;
    if (pixels <= 0 || !roomForPicture(pixels)) {
        qCWarning(lcRichText) << "picture over the budget or of no readable size not loaded";
        return nothing;
    }
    if (onProgramThread())
        ++g_workHere;
    const QImage image = QImage::fromData(data);
    if (image.isNull() || image.size() != size)
        return nothing;
    m_picturePixels += pixels;
    m_decoded.insert(name, pixels);
    // Kept decoded as the document is, so that Qt decodes it once and not again at every size
    // query and paint: a pixmap where Qt's image handler draws pixmaps (the program's own
    // thread), a picture elsewhere.
    const bool guiThread = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        && QThread::currentThread() == QCoreApplication::instance()->thread();
    const QVariant decoded = guiThread ? QVariant(QPixmap::fromImage(image)) : QVariant(image);
    addResource(type, name, decoded);
    return decoded;
}

bool TSafeTextDocument::roomForPicture(qint64 pixels)
{
    const qint64 budget = PictureBudget().pixels;
    if (m_picturePixels + pixels <= budget)
        return true;
    // Pictures deleted in an editor stay decoded in the document, and would hold their share of
    // the budget until the next whole text: let go of those the text no longer names. One that
    // comes back (by undo) is decoded again, within the budget, when it is next shown.
    QSet<QUrl> shown;
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                shown.insert(baseUrl().resolved(QUrl(format.toImageFormat().name())));
        }
    }
    for (auto it = m_decoded.begin(); it != m_decoded.end();) {
        if (shown.contains(it.key())) {
            ++it;
            continue;
        }
        // An empty resource is no resource: the next use asks loadResource again.
        addResource(QTextDocument::ImageResource, it.key(), QVariant());
        m_picturePixels -= it.value();
        it = m_decoded.erase(it);
    }
    return m_picturePixels + pixels <= budget;
}

TPictureLoad PictureLoadOf(const QString &source)
{
    if (!source.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return {};
    TPictureLoad load;
    dataUrlLength(source, 0, load.bytes);
    const QSize size = carriedSize(source);
    if (size.isValid())
        load.pixels = qint64(size.width()) * size.height();
    return load;
}

namespace {
//! The processor time the start of a text may take to lay out, to be shown before the whole:
//! an ordinary start, a few screens of text, takes a few milliseconds.
constexpr double kMaxLeadCpuMs = 200;

//! The start of a laid-out document told of before the whole (TTextLead): its whole paragraphs
//! at the top, before any table, frame or picture, down to heightPx; none when the text has no
//! such start, when its layout is bounded otherwise than as the view lays it out, or when the
//! start is the whole text, or when laying it out took more than a moment (the program lays it
//! out on the window's thread; a costly start waits for the whole, as any text did). Asking for
//! the paragraphs' rectangles lays them out, and no further. began is the processor time
//! (std::clock) before the layout began.
void tellLead(const TSafeTextDocument &doc, double heightPx, double maxHeightPx, const std::function<void(int, int)> &lead,
              std::clock_t began)
{
    int blocks = 0;
    QTextBlock last;
    for (QTextFrame::iterator it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        const QTextBlock block = it.currentBlock();
        if (it.currentFrame() || !block.isValid() || block.text().contains(QChar::ObjectReplacementCharacter))
            break;
        const QRectF r = doc.documentLayout()->blockBoundingRect(block);
        if (!(r.top() >= 0 && r.height() >= 0 && r.bottom() <= maxHeightPx))
            return;
        last = block;
        ++blocks;
        if (r.bottom() >= heightPx)
            break;
    }
    // A start with no text in it (a table's first, as Qt's parse makes it) shows nothing.
    const int chars = blocks > 0 ? last.position() + last.length() - 1 : 0;
    if (chars <= 0 || !last.next().isValid() || double(std::clock() - began) * 1000.0 / CLOCKS_PER_SEC > kMaxLeadCpuMs)
        return;
    lead(chars, blocks);
}
} // namespace

TTextMeasurement MeasureHere(const QString &text, bool plain, const QList<TTextLayout> &layouts, qint64 maxPicturePixels,
                             double leadHeightPx, const std::function<void(int, int)> &lead,
                             std::unique_ptr<QTextDocument> *laidOut)
{
    TTextMeasurement answer;
    QHash<QString, QString> aliases;
    const QString laid = plain ? text : withShortPictureNames(text, aliases);
    bool walked = plain;
    for (const TTextLayout &l : layouts) {
        // Parsed before the document has a layout: one laid out as it parses, at no width, lays
        // every paragraph out in one line first.
        auto owned = std::make_unique<TSafeTextDocument>();
        TSafeTextDocument &doc = *owned;
        doc.m_aliases = aliases;
        QFont font;
        if (!l.font.isEmpty())
            font.fromString(l.font);
        doc.setDefaultFont(font);
        doc.setDocumentMargin(l.marginPx);
        doc.layOut(laid, plain);
        if (!std::exchange(walked, true)) {
            answer.problem = TBuiltMeasure(doc, aliases, maxPicturePixels).Problem();
            if (!answer.problem.isEmpty())
                return answer;
        }
        if (l.printed)
            doc.printPixelsAsShown(l.dpi);
        if (l.fitPictures)
            doc.fitPicturesToWidth(l.widthPx, l.dpi);
        QImage device(1, 1, QImage::Format_RGB32);
        device.setDotsPerMeterX(qRound(l.dpi / 0.0254));
        device.setDotsPerMeterY(qRound(l.dpi / 0.0254));
        // Given its layout with a null page, which lays nothing out: made at the document's
        // default page, the layout would lay the start of the text out at no width, a paragraph
        // a line, before the width below lays it out again.
        doc.setPageSize(QSizeF(0, 0));
        doc.documentLayout()->setPaintDevice(&device);
        const std::clock_t began = std::clock();
        doc.setTextWidth(l.widthPx);
        // A start is told of at the first layout, laid out as the program lays it out: its
        // wrapping and shaping the owner's (printed, its lengths scaled as here; it holds no
        // picture to fit).
        if (lead && leadHeightPx >= 1 && &l == &layouts.first() && !doc.m_ownerWrap)
            tellLead(doc, leadHeightPx, l.maxHeightPx, lead, began);
        const double height = doc.size().height();
        // Qt's lengths are fixed-point numbers of 2^25 pixels: a taller text wraps round to
        // heights below nothing, and further round to small ones.
        bool wrapped = !(height >= 0);
        for (QTextBlock block = doc.begin(); block.isValid() && !wrapped; block = block.next()) {
            const QRectF r = doc.documentLayout()->blockBoundingRect(block);
            wrapped = r.top() < 0 || r.height() < 0 || r.bottom() > height + 1;
        }
        if (wrapped || height > l.maxHeightPx) {
            answer.problem = QStringLiteral("%1超过%2像素").arg(l.what).arg(qint64(l.maxHeightPx));
            return answer;
        }
        answer.heights.append(height);
        if (laidOut && &l == &layouts.last())
            *laidOut = std::move(owned);
    }
    return answer;
}
