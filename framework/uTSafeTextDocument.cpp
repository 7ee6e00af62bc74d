#include "uTSafeTextDocument.h"

#include <QImage>
#include <QLoggingCategory>
#include <QUrl>
#include <QVariant>

Q_LOGGING_CATEGORY(lcRichText, "kvs.framework.richtext")

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char(':');
}

//! Elements that never hold others.
bool isVoid(const QString &name)
{
    static const QStringList names{QStringLiteral("br"),   QStringLiteral("img"),    QStringLiteral("hr"),
                                   QStringLiteral("meta"), QStringLiteral("link"),   QStringLiteral("input"),
                                   QStringLiteral("col"),  QStringLiteral("area"),   QStringLiteral("base"),
                                   QStringLiteral("param"), QStringLiteral("wbr"),   QStringLiteral("source"),
                                   QStringLiteral("embed"), QStringLiteral("track"), QStringLiteral("basefont")};
    return names.contains(name);
}

//! Elements a following one of the same kind closes ("<li>a<li>b"), as the HTML parser reads them.
bool closesItsLike(const QString &name)
{
    static const QStringList names{QStringLiteral("p"),  QStringLiteral("li"), QStringLiteral("dt"),
                                   QStringLiteral("dd"), QStringLiteral("tr"), QStringLiteral("td"),
                                   QStringLiteral("th"), QStringLiteral("option")};
    return names.contains(name);
}

//! The length of the data: URL starting at i (up to its closing quote or parenthesis) and the
//! bytes its data decodes to.
qsizetype dataUrlLength(const QString &html, qsizetype i, qint64 &decoded)
{
    qsizetype end = i;
    qsizetype comma = -1;
    while (end < html.size()) {
        const QChar c = html.at(end);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char(')') || c == QLatin1Char('>')
            || c.isSpace())
            break;
        if (comma < 0 && c == QLatin1Char(','))
            comma = end;
        ++end;
    }
    const qsizetype payload = comma < 0 ? 0 : end - comma - 1;
    const bool base64 = comma >= 0 && QStringView(html).mid(i, comma - i).contains(QLatin1String(";base64"), Qt::CaseInsensitive);
    decoded = base64 ? payload * 3 / 4 : payload;
    return end - i;
}

} // namespace

QString PlainToolTip(const QString &text)
{
    return text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

TSafeTextDocument::TSafeTextDocument(QObject *parent) : QTextDocument(parent)
{
    // Nor does a resource provider installed for the whole program read a file for it.
    setResourceProvider([](const QUrl &) { return QVariant(); });
}

QString TSafeTextDocument::Check(const QString &html)
{
    qsizetype pictureChars = 0;
    qint64 pictureBytes = 0;
    QStringList open;
    int deepest = 0;
    const qsizetype n = html.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = html.at(i);
        if ((c == QLatin1Char('d') || c == QLatin1Char('D')) && i > 0
            && QStringView(html).mid(i, 5).compare(QLatin1String("data:"), Qt::CaseInsensitive) == 0) {
            const QChar before = html.at(i - 1);
            if (before == QLatin1Char('"') || before == QLatin1Char('\'') || before == QLatin1Char('(')
                || before == QLatin1Char('=')) {
                qint64 decoded = 0;
                const qsizetype length = dataUrlLength(html, i, decoded);
                pictureChars += length;
                pictureBytes += decoded;
                i += length - 1;
                continue;
            }
        }
        if (c != QLatin1Char('<') || i + 1 >= n)
            continue;
        const QChar next = html.at(i + 1);
        if (next == QLatin1Char('!') || next == QLatin1Char('?')) {
            const bool comment = QStringView(html).mid(i, 4) == QLatin1String("<!--");
            const qsizetype end = comment ? html.indexOf(QLatin1String("-->"), i + 4) : html.indexOf(QLatin1Char('>'), i + 2);
            if (end < 0)
                break;
            i = end;
            continue;
        }
        const bool closing = next == QLatin1Char('/');
        qsizetype j = i + (closing ? 2 : 1);
        const qsizetype start = j;
        while (j < n && isNameChar(html.at(j)))
            ++j;
        if (j == start)
            continue; // a "<" of the text
        const QString name = html.mid(start, j - start).toLower();
        // The end of the tag; data: URLs inside it are counted on the next passes.
        qsizetype end = j;
        QChar quote;
        for (; end < n; ++end) {
            const QChar e = html.at(end);
            if (!quote.isNull()) {
                if (e == quote)
                    quote = QChar();
            } else if (e == QLatin1Char('"') || e == QLatin1Char('\'')) {
                quote = e;
            } else if (e == QLatin1Char('>')) {
                break;
            }
        }
        const bool selfClosed = end > j && html.at(end - 1) == QLatin1Char('/');
        if (closing) {
            const qsizetype at = open.lastIndexOf(name);
            if (at >= 0)
                open.resize(at);
        } else if (!isVoid(name) && !selfClosed) {
            if (closesItsLike(name) && !open.isEmpty()
                && (open.constLast() == name
                    || (name.startsWith(QLatin1Char('t')) && (open.constLast() == QLatin1String("td") || open.constLast() == QLatin1String("th")))))
                open.removeLast();
            open << name;
            deepest = std::max(deepest, int(open.size()));
            if (deepest > kMaxDepth)
                return QStringLiteral("标记嵌套超过%1层").arg(kMaxDepth);
        }
        // Attribute values are scanned for data: URLs; the tag's name is passed.
        i = j - 1;
    }
    if (n - pictureChars > kMaxTextChars)
        return QStringLiteral("文字和标记超过%1MB").arg(kMaxTextChars / (1024 * 1024));
    if (pictureBytes > kMaxPictureBytes)
        return QStringLiteral("图片超过%1MB").arg(kMaxPictureBytes / (1024 * 1024));
    return QString();
}

QString TSafeTextDocument::RefusalText(const QString &problem)
{
    return QStringLiteral("内容超出可显示的上限，未予显示：%1。").arg(problem);
}

bool TSafeTextDocument::SetSafeHtml(const QString &html)
{
    m_pictureBytes = 0;
    m_counted.clear();
    m_problem = Check(html);
    if (!m_problem.isEmpty()) {
        qCWarning(lcRichText).noquote() << "rich text refused:" << m_problem;
        setPlainText(RefusalText(m_problem));
        return false;
    }
    setHtml(html);
    return true;
}

bool TSafeTextDocument::SetContent(const QString &content)
{
    return Qt::mightBeRichText(content) ? SetSafeHtml(content) : SetSafePlainText(content);
}

bool TSafeTextDocument::SetSafePlainText(const QString &content)
{
    m_pictureBytes = 0;
    m_counted.clear();
    m_problem.clear();
    if (content.size() > kMaxTextChars) {
        m_problem = QStringLiteral("文字和标记超过%1MB").arg(kMaxTextChars / (1024 * 1024));
        setPlainText(RefusalText(m_problem));
        return false;
    }
    setPlainText(content);
    return true;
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
    if (name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) != 0)
        return nothing;
    const QString url = name.toString(QUrl::FullyEncoded);
    const qsizetype comma = url.indexOf(QLatin1Char(','));
    if (comma < 0)
        return nothing;
    const QByteArray payload = url.mid(comma + 1).toLatin1();
    const bool base64 = QStringView(url).left(comma).contains(QLatin1String(";base64"), Qt::CaseInsensitive);
    const QByteArray data = base64 ? QByteArray::fromBase64(QByteArray::fromPercentEncoding(payload))
                                   : QByteArray::fromPercentEncoding(payload);
    // A picture shown again (the document laid out anew) is counted once.
    const size_t seen = qHash(url);
    if (!m_counted.contains(seen)) {
        if (m_pictureBytes + data.size() > kMaxPictureBytes) {
            qCWarning(lcRichText) << "picture data over the cap not loaded";
            return nothing;
        }
        m_pictureBytes += data.size();
        m_counted.insert(seen);
    }
    return data;
}
