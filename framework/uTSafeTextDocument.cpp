#include "uTSafeTextDocument.h"

#include <QImage>
#include <QLoggingCategory>
#include <QTextBoundaryFinder>
#include <QUrl>
#include <QVariant>

Q_LOGGING_CATEGORY(lcRichText, "kvs.framework.richtext")

namespace {

//! Elements that never hold others, as Qt's HTML parser reads them: any other name, "input" or
//! "link" too, holds what follows it.
bool isVoid(const QString &name)
{
    return name == QLatin1String("br") || name == QLatin1String("img") || name == QLatin1String("hr")
        || name == QLatin1String("meta");
}

//! Elements a following one of the same kind closes ("<li>a<li>b"), as the HTML parser reads them.
bool closesItsLike(const QString &name)
{
    static const QStringList names{QStringLiteral("p"),  QStringLiteral("li"), QStringLiteral("dt"),
                                   QStringLiteral("dd"), QStringLiteral("tr"), QStringLiteral("td"),
                                   QStringLiteral("th")};
    return names.contains(name);
}

//! Elements that never sit inside a table cell: the parser moves them up to the row or the table.
bool leavesCell(const QString &name)
{
    static const QStringList names{QStringLiteral("td"),    QStringLiteral("th"),    QStringLiteral("tr"),
                                   QStringLiteral("thead"), QStringLiteral("tbody"), QStringLiteral("tfoot"),
                                   QStringLiteral("caption")};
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

//! Reads markup the way Qt's HTML parser does, so that the nesting counted is the nesting Qt
//! builds: every "<" starts a tag, blanks may follow it, and the name is a quoted word or any run
//! of characters up to a blank, ">", "/>", "=" or "<" ("< div>", "<\"div\">" and "<.>" open
//! elements as "<div>" does).
class TMarkupReader
{
public:
    explicit TMarkupReader(const QString &text) : m_text(text), m_size(text.size()) {}

    //! The deepest nesting, stopping as soon as it passes limit.
    int Deepest(int limit)
    {
        int deepest = 0;
        while (m_pos < m_size) {
            if (m_text.at(m_pos++) != QLatin1Char('<'))
                continue;
            readTag();
            deepest = std::max(deepest, int(m_open.size()));
            if (deepest > limit)
                break;
        }
        return deepest;
    }

private:
    bool at(QChar c) const { return m_pos < m_size && m_text.at(m_pos) == c; }

    void skipBlanks()
    {
        while (m_pos < m_size && m_text.at(m_pos).isSpace() && m_text.at(m_pos) != QChar::ParagraphSeparator)
            ++m_pos;
    }

    QString readWord()
    {
        const qsizetype start = m_pos;
        if (at(QLatin1Char('"'))) {
            ++m_pos;
            while (m_pos < m_size && m_text.at(m_pos) != QLatin1Char('"'))
                ++m_pos;
            const QString word = m_text.mid(start + 1, m_pos - start - 1);
            m_pos = std::min(m_pos + 1, m_size);
            return word;
        }
        if (at(QLatin1Char('\''))) {
            // A quote after a backslash does not end the word.
            ++m_pos;
            while (m_pos < m_size
                   && !(m_text.at(m_pos) == QLatin1Char('\'') && m_text.at(m_pos - 1) != QLatin1Char('\\')))
                ++m_pos;
            const QString word = m_text.mid(start + 1, m_pos - start - 1);
            m_pos = std::min(m_pos + 1, m_size);
            return word;
        }
        while (m_pos < m_size) {
            const QChar c = m_text.at(m_pos);
            if (c == QLatin1Char('>') || c == QLatin1Char('<') || c == QLatin1Char('=') || c.isSpace()
                || (c == QLatin1Char('/') && m_pos + 1 < m_size && m_text.at(m_pos + 1) == QLatin1Char('>')))
                break;
            ++m_pos;
        }
        return m_text.mid(start, m_pos - start);
    }

    void skipPast(QChar c)
    {
        while (m_pos < m_size && m_text.at(m_pos++) != c) {
        }
    }

    void readTag()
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
            return;
        }
        if (at(QLatin1Char('/'))) {
            ++m_pos;
            const QString name = readWord().toLower().trimmed();
            skipPast(QLatin1Char('>'));
            const qsizetype found = m_open.lastIndexOf(name);
            if (!name.isEmpty() && found >= 0)
                m_open.resize(found);
            return;
        }
        // An element without a name holds nothing: what follows it goes to its parent.
        const QString name = readWord().toLower();
        if (m_pos < m_size && m_text.at(m_pos).isSpace()) {
            for (;;) {
                skipBlanks();
                if (m_pos >= m_size || at(QLatin1Char('>')) || at(QLatin1Char('/')))
                    break;
                if (readWord().isEmpty())
                    break;
                skipBlanks();
                if (at(QLatin1Char('='))) {
                    ++m_pos;
                    skipBlanks();
                    readWord();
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
        if (name.isEmpty() || isVoid(name) || closed)
            return;
        if (!m_open.isEmpty()) {
            const QString &last = m_open.constLast();
            if ((closesItsLike(name) && last == name)
                || (leavesCell(name) && (last == QLatin1String("td") || last == QLatin1String("th"))))
                m_open.removeLast();
        }
        m_open << name;
    }

    const QString &m_text;
    const qsizetype m_size;
    qsizetype m_pos = 0;
    QStringList m_open;
};

} // namespace

bool HasLongUnbrokenRun(QStringView text)
{
    if (text.size() <= kMaxUnbrokenChars)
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
}

QString TSafeTextDocument::Check(const QString &html)
{
    if (TMarkupReader(html).Deepest(kMaxDepth) > kMaxDepth)
        return QStringLiteral("标记嵌套超过%1层").arg(kMaxDepth);
    qsizetype pictureChars = 0;
    qint64 pictureBytes = 0;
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
                pictureChars += length;
                pictureBytes += decoded;
                i += length - 1;
            }
        }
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
    boundLayout();
    return true;
}

void TSafeTextDocument::boundLayout()
{
    QTextOption option = defaultTextOption();
    QFont font = defaultFont();
    if (HasLongUnbrokenRun(toRawText())) {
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
    boundLayout();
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
