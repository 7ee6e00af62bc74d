#include "uTReportPages.h"
#include "uTSafeTextDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDataStream>
#include <QGlyphRun>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QThreadPool>
#include <QRawFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>
#include <QVarLengthArray>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <optional>

namespace {

// Fonts are measured on a 720 dpi image: fine enough that rounding never changes a line break,
// and the same metrics scaled are what every device prints (hinting is off everywhere).
constexpr double kMeasureDpi = 720.0;
constexpr double kMeasurePxPerMm = kMeasureDpi / 25.4;

const QImage &measureDevice()
{
    static const QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(qRound(kMeasureDpi / 0.0254));
        img.setDotsPerMeterY(qRound(kMeasureDpi / 0.0254));
        return img;
    }();
    return device;
}

void installSubstitutions()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Templates name the Chinese Windows fonts; print them with the CJK fonts the setup
        // installs (serif for the Song styles, sans for the Hei styles).
        const QStringList serif = {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")};
        const QStringList sans = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")};
        for (const char *f : {"宋体", "新宋体", "SimSun", "NSimSun", "仿宋", "仿宋_GB2312", "FangSong", "楷体", "楷体_GB2312", "KaiTi"})
            QFont::insertSubstitutions(QString::fromUtf8(f), serif);
        for (const char *f : {"黑体", "SimHei", "微软雅黑", "Microsoft YaHei", "幼圆"})
            QFont::insertSubstitutions(QString::fromUtf8(f), sans);
    });
}

QTextOption textOption(const TItemStyle &s, const QString &text)
{
    QTextOption o;
    // Wrapped lines are aligned by the layout; a line that does not wrap is placed by the
    // painter from its own width.
    o.setAlignment(s.wordWrap ? Qt::Alignment(s.align & Qt::AlignHorizontal_Mask) : Qt::Alignment(Qt::AlignLeft));
    o.setWrapMode(!s.wordWrap                  ? QTextOption::NoWrap
                  : HasLongUnbrokenRun(text) ? QTextOption::WrapAnywhere
                                             : QTextOption::WrapAtWordBoundaryOrAnywhere);
    return o;
}

struct PxLine
{
    int start;
    int length;
    double top;
    double height;
    double ascent;
};

// Lays a text out in lines on a device; "\n" always breaks. Stops at the first line that starts
// at or below maxHeightPx.
std::vector<PxLine> layoutLines(QTextLayout &layout, double widthPx, double maxHeightPx)
{
    std::vector<PxLine> lines;
    layout.beginLayout();
    double y = 0;
    while (y < maxHeightPx) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(widthPx);
        line.setPosition(QPointF(0, y));
        lines.push_back({line.textStart(), line.textLength(), y, line.height(), line.ascent()});
        y += line.height();
    }
    layout.endLayout();
    return lines;
}

QString layoutText(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return t;
}

//! Lays a rich-text object's text out at the measuring resolution; a text over a cap prints as
//! the sentence that refuses it.
void prepareRichText(TSafeTextDocument &doc, const TReportFont &font, double widthMm)
{
    const QImage &device = measureDevice();
    doc.documentLayout()->setPaintDevice(const_cast<QImage *>(&device));
    doc.setDefaultFont(ReportFont(font, kMeasurePxPerMm, &device));
    doc.setDocumentMargin(0);
    // Device, font and width first: the text is measured as it is laid out here, its pictures
    // shrunk to the width and its lengths in pixels at their size on the screen.
    doc.setTextWidth(std::max(1.0, widthMm) * kMeasurePxPerMm);
    doc.SetFitPicturesToWidth(true);
    doc.SetPrinted(true);
}

void layOutRichText(TSafeTextDocument &doc, const QString &html, const TReportFont &font, double widthMm)
{
    prepareRichText(doc, font, widthMm);
    doc.SetSafeHtml(html);
}

QPen framePen(const TItemStyle &s, double pxPerMm, const QColor &color)
{
    QPen pen(color);
    pen.setWidthF(std::max(0.1, s.frameWidth) * pxPerMm);
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

} // namespace

QFont ReportFont(const TReportFont &f, double pxPerMm, const QPaintDevice *device)
{
    installSubstitutions();
    QFont font(f.family);
    const double dpi = device ? device->logicalDpiY() : 96.0;
    // Size in points on a device of that dpi that comes out as f.size points at pxPerMm.
    font.setPointSizeF(f.size * pxPerMm * 25.4 / dpi);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::PreferNoShaping));
    return font;
}

std::vector<TTextLine> LayoutTextLines(const QString &text, const TItemStyle &style, double widthMm,
                                       std::optional<double> maxHeightMm)
{
    const QImage &dev = measureDevice();
    const QString laid = layoutText(text);
    QTextLayout layout(laid, ReportFont(style.font, kMeasurePxPerMm, &dev), &dev);
    layout.setTextOption(textOption(style, laid));
    const auto px = layoutLines(layout, std::max(1.0, widthMm) * kMeasurePxPerMm,
                                maxHeightMm ? *maxHeightMm * kMeasurePxPerMm : std::numeric_limits<double>::infinity());
    std::vector<TTextLine> lines;
    lines.reserve(px.size());
    for (const PxLine &l : px)
        lines.push_back({l.start, l.length, l.top / kMeasurePxPerMm, l.height / kMeasurePxPerMm, l.ascent / kMeasurePxPerMm});
    return lines;
}

double RichTextHeight(const QString &html, const TItemStyle &style, double widthMm, std::vector<double> *lineBottoms)
{
    const TLaidRichText laid(html, style.font, widthMm);
    if (lineBottoms)
        *lineBottoms = laid.LineBottomsMm();
    return laid.HeightMm();
}

// ------------------------------------------------------------------ rich text laid out once

TLaidRichText::TLaidRichText(const QString &html, const TReportFont &font, double widthMm)
    : m_doc(std::make_unique<TSafeTextDocument>()), m_size(html.size())
{
    layOutRichText(*m_doc, html, font, widthMm);
    m_problem = m_doc->Problem();
}

TLaidRichText::TLaidRichText(std::shared_ptr<TSafeTextDocument> doc, qsizetype size)
    : m_doc(std::move(doc)), m_problem(m_doc->Problem()), m_size(size)
{
}

void TLaidRichText::PrepareDocument(TSafeTextDocument &doc, const TReportFont &font, double widthMm)
{
    prepareRichText(doc, font, widthMm);
}

double TLaidRichText::DocumentPx(double mm)
{
    return mm * kMeasurePxPerMm;
}

TLaidRichText::~TLaidRichText() = default;

double TLaidRichText::HeightMm() const
{
    const std::lock_guard lock(m_use);
    return m_doc->size().height() / kMeasurePxPerMm;
}

const std::vector<double> &TLaidRichText::LineBottomsMm() const
{
    const std::lock_guard lock(m_use);
    if (!m_lineBottoms) {
        m_doc->size(); // laid out whole
        std::vector<double> bottoms;
        for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
            const QTextLayout *l = b.layout();
            if (!l)
                continue;
            const QRectF br = m_doc->documentLayout()->blockBoundingRect(b);
            for (int i = 0; i < l->lineCount(); ++i) {
                const QTextLine line = l->lineAt(i);
                bottoms.push_back((br.top() + line.y() + line.height()) / kMeasurePxPerMm);
            }
        }
        std::sort(bottoms.begin(), bottoms.end());
        m_lineBottoms = std::move(bottoms);
    }
    return *m_lineBottoms;
}

QString TLaidRichText::PlainText() const
{
    const std::lock_guard lock(m_use);
    return m_doc->toPlainText();
}

QString TLaidRichText::PlainText(double fromMm, double toMm) const
{
    const std::lock_guard lock(m_use);
    m_doc->size(); // laid out whole
    // A document position is the index of its character in the plain text; every character is
    // in a line of its block or is the separator that ends the block.
    const QString all = m_doc->toPlainText();
    const double from = (fromMm - 0.001) * kMeasurePxPerMm;
    const double to = (toMm - 0.001) * kMeasurePxPerMm;
    const auto inRange = [&](double top) { return top >= from && top < to; };
    QString out;
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
        const double blockTop = m_doc->documentLayout()->blockBoundingRect(b).top();
        const QTextLayout *l = b.layout();
        bool lastIn = inRange(blockTop);
        if (l && l->lineCount() > 0) {
            for (int i = 0; i < l->lineCount(); ++i) {
                const QTextLine line = l->lineAt(i);
                lastIn = inRange(blockTop + line.y());
                if (lastIn)
                    out += QStringView(all).mid(b.position() + line.textStart(), line.textLength());
            }
        } else if (lastIn) {
            out += QStringView(all).mid(b.position(), b.length() - 1);
        }
        const int end = b.position() + b.length() - 1;
        if (lastIn && end < all.size())
            out += all.at(end);
    }
    return out;
}

int TLaidRichText::PositionAt(double atMm) const
{
    const std::lock_guard lock(m_use);
    m_doc->size(); // laid out whole
    const double at = (atMm - 0.001) * kMeasurePxPerMm;
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
        const double blockTop = m_doc->documentLayout()->blockBoundingRect(b).top();
        const QTextLayout *l = b.layout();
        if (!l || l->lineCount() == 0) {
            if (blockTop >= at)
                return b.position();
            continue;
        }
        for (int i = 0; i < l->lineCount(); ++i)
            if (blockTop + l->lineAt(i).y() >= at)
                return b.position() + l->lineAt(i).textStart();
    }
    return m_doc->characterCount() - 1;
}

void TLaidRichText::Paint(QPainter &painter, const QPointF &origin, double pxPerMm, double topMm, double heightMm) const
{
    // Laid out once at the measuring resolution and drawn scaled, so that the lines sit where
    // the layout cut the pages on every device.
    const std::lock_guard lock(m_use);
    const double scale = pxPerMm / kMeasurePxPerMm;
    painter.save();
    painter.translate(origin);
    painter.scale(scale, scale);
    painter.translate(0, -topMm * kMeasurePxPerMm);
    // Only the lines of this part are drawn: the lines whose top lies in it. Drawn here too, the
    // line that ends where the part starts, or the one that starts where it ends, would be
    // hidden by the clip but held twice by a PDF's text. Qt draws each paragraph from the line
    // above the first one its area touches: a paragraph that runs on from the part before has
    // its lines here drawn one by one, the paragraphs under it as a whole.
    constexpr double kEdgePx = 0.01 * kMeasurePxPerMm;
    const double top = topMm * kMeasurePxPerMm;
    const double bottom = (topMm + heightMm) * kMeasurePxPerMm;
    double rest = top; // where the paragraphs drawn whole start
    if (topMm > 0) {
        const QAbstractTextDocumentLayout *layout = m_doc->documentLayout();
        for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
            const QRectF br = layout->blockBoundingRect(b);
            if (br.bottom() <= top + kEdgePx)
                continue;
            const QTextLayout *lines = b.layout();
            // A paragraph in a table or frame is drawn with it.
            if (br.top() < top - kEdgePx && lines && QTextCursor(b).currentFrame() == m_doc->rootFrame()) {
                painter.save();
                painter.setClipRect(QRectF(0, top, m_doc->textWidth(), bottom - top), Qt::IntersectClip);
                if (const QBrush background = b.blockFormat().background(); background.style() != Qt::NoBrush)
                    painter.fillRect(br, background);
                painter.setPen(QPalette().color(QPalette::Text));
                for (int i = 0; i < lines->lineCount(); ++i) {
                    const QTextLine line = lines->lineAt(i);
                    const double lineTop = br.top() + line.y();
                    if (lineTop >= top - kEdgePx && lineTop < bottom - kEdgePx)
                        line.draw(&painter, lines->position());
                }
                painter.restore();
                rest = br.bottom();
            }
            break;
        }
    }
    if (rest < bottom - 2 * kEdgePx)
        m_doc->drawContents(&painter, QRectF(0, rest + kEdgePx, m_doc->textWidth(), bottom - rest - 2 * kEdgePx));
    painter.restore();
}

size_t qHash(const TRichTextLayouts::Key &k, size_t seed)
{
    return qHashMulti(seed, k.html, k.font.family, k.font.size, k.font.bold, k.font.italic, k.font.underline, k.width);
}

std::shared_ptr<const TLaidRichText> TRichTextLayouts::Laid(const QString &html, const TReportFont &font, double widthMm)
{
    const Key key{html, font, std::llround(std::max(1.0, widthMm) * 1000)};
    std::unique_lock lock(m_mutex);
    const auto kept = [&]() -> std::shared_ptr<const TLaidRichText> {
        const auto found = m_kept.find(key);
        if (found == m_kept.end())
            return nullptr;
        m_used.splice(m_used.begin(), m_used, found->use);
        return found->laid;
    };
    if (auto laid = kept())
        return laid;
    // Laid out without holding the others back: a reader of another text goes on meanwhile. Two
    // readers of one text at once each lay it out, and the first kept stays.
    lock.unlock();
    auto laid = m_maker ? m_maker(html, font, widthMm) : std::make_shared<const TLaidRichText>(html, font, widthMm);
    ++m_laidOut;
    lock.lock();
    if (auto first = kept())
        return first;
    const auto counted = [](const TLaidRichText &t) { return std::max(t.Size(), kLeastChars); };
    // A text held by a reader besides this cache (the page being painted, the pages on screen)
    // stays: letting it go would lay it out again at the reader's next paint, however often.
    for (auto it = m_used.end(); it != m_used.begin() && m_keptChars + counted(*laid) > kMaxKeptChars;) {
        --it;
        const auto oldest = m_kept.find(*it);
        if (oldest->laid.use_count() > 1)
            continue;
        m_keptChars -= counted(*oldest->laid);
        m_kept.erase(oldest);
        it = m_used.erase(it);
    }
    m_used.push_front(key);
    m_kept.insert(key, Kept{laid, m_used.begin()});
    m_keptChars += counted(*laid);
    return laid;
}

std::shared_ptr<const TLaidRichText> TPreparedReport::RichText(const TPageItem &item) const
{
    const TItemStyle &s = styles[size_t(item.style)];
    return richTexts->Laid(item.text, s.font, item.rect.width() - 2 * s.padding);
}

QString TPreparedReport::PlainText(const TPageItem &item) const
{
    return item.kind == TObjectKind::RichText ? RichText(item)->PlainText() : item.text;
}

// ------------------------------------------------------------------ painting

namespace {

// A text laid out on the painting device, ready to be drawn again wherever it is needed.
struct LaidOutLine
{
    QList<QGlyphRun> runs; // baseline at y 0, starting at x 0
    double width = 0;      // advance, device pixels
    double baseline = 0;   // from the top of the text block, device pixels
    double height = 0;
    QRectF ink;            // relative to the baseline origin
    bool cut = false;      // far wider than its box: only the part the box shows
};

// A line that does not wrap and is no longer than this is laid out whole; a longer one only as
// far as its box shows it.
constexpr qsizetype kWholeLineChars = 1000;
// The most characters of one line laid out to fill its box: characters that take no width (a
// crafted run of joiners) must not make the search lay the whole line out.
constexpr qsizetype kMostShownChars = 64 * 1024;

struct LaidOutText
{
    std::vector<LaidOutLine> lines;
    double height = 0;  // of the whole block, device pixels
    bool cut = false;   // far taller than its box: only the lines the box shows, from the first
};

struct TextKey
{
    int style;
    QString text;
    qint64 width;  // wrapped and long texts: the width they were laid out for, 1/1000 mm; else 0
    qint64 height; // wrapped texts: the height of the box, 1/1000 mm; else 0

    bool operator==(const TextKey &o) const = default;
};

size_t qHash(const TextKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.style, k.text, k.width, k.height);
}

// Bounds the cache: a long report of distinct texts (names, numbers) must not grow it without
// end; the texts that repeat (captions, meals, units) come back at once after a clear.
constexpr qsizetype kMaxCachedTexts = 20000;

QRectF inkOf(const QList<QGlyphRun> &runs)
{
    QRectF ink;
    for (const QGlyphRun &r : runs)
        ink = ink.united(r.boundingRect());
    return ink;
}

// Moves a layout's glyph runs so that the baseline of the line is at y 0 and the line starts
// at x 0.
QList<QGlyphRun> runsAtBaseline(const QTextLayout &layout, const QTextLine &line)
{
    QList<QGlyphRun> runs = layout.glyphRuns();
    const QPointF shift(-line.position().x(), -(line.position().y() + line.ascent()));
    for (QGlyphRun &r : runs) {
        QList<QPointF> pos = r.positions();
        for (QPointF &p : pos)
            p += shift;
        r.setPositions(pos);
        r.setBoundingRect(QRectF()); // computed again from the moved glyphs
    }
    return runs;
}

// The edges of the frames of one band, each stroked once: edges that neighbouring cells share
// and edges that continue one another become one line.
class FrameBatch
{
public:
    void add(const QRectF &r, int frame, double penWidth)
    {
        Edges &e = m_edges[penWidth];
        if (frame & FrameTop)
            e.horizontal.push_back({r.top(), r.left(), r.right()});
        if (frame & FrameBottom)
            e.horizontal.push_back({r.bottom(), r.left(), r.right()});
        if (frame & FrameLeft)
            e.vertical.push_back({r.left(), r.top(), r.bottom()});
        if (frame & FrameRight)
            e.vertical.push_back({r.right(), r.top(), r.bottom()});
    }

    void flush(QPainter &painter)
    {
        if (m_edges.empty())
            return;
        QVector<QLineF> lines;
        for (auto &[width, e] : m_edges) {
            lines.clear();
            merge(e.horizontal, lines, false);
            merge(e.vertical, lines, true);
            QPen pen(Qt::black);
            pen.setWidthF(width);
            pen.setCapStyle(Qt::SquareCap);
            painter.setPen(pen);
            painter.drawLines(lines);
        }
        m_edges.clear();
    }

private:
    struct Segment
    {
        double at; // y of a horizontal edge, x of a vertical one
        double from;
        double to;
    };
    struct Edges
    {
        std::vector<Segment> horizontal;
        std::vector<Segment> vertical;
    };

    static void merge(std::vector<Segment> &segments, QVector<QLineF> &out, bool vertical)
    {
        constexpr double eps = 0.01; // device pixels
        std::sort(segments.begin(), segments.end(), [](const Segment &a, const Segment &b) {
            return a.at != b.at ? a.at < b.at : a.from < b.from;
        });
        const auto emit = [&](const Segment &s) {
            out << (vertical ? QLineF(s.at, s.from, s.at, s.to) : QLineF(s.from, s.at, s.to, s.at));
        };
        for (size_t i = 0; i < segments.size();) {
            Segment run = segments[i++];
            while (i < segments.size() && std::abs(segments[i].at - run.at) <= eps && segments[i].from <= run.to + eps)
                run.to = std::max(run.to, segments[i++].to);
            emit(run);
        }
        segments.clear();
    }

    std::map<double, Edges> m_edges;
};

// Texts that follow one another, gathered into one glyph run per font and colour: a PDF
// writes each drawn run with its own saved state, colour and font selection.
class TextBatch
{
public:
    void add(const QGlyphRun &run, const QPointF &origin, const QColor &color)
    {
        Pending *p = nullptr;
        for (Pending &q : m_pending)
            if (q.color == color && q.flags == run.flags() && q.font == run.rawFont())
                p = &q;
        if (!p) {
            m_pending.push_back({color, run.rawFont(), run.flags(), {}, {}});
            p = &m_pending.back();
        }
        p->glyphs += run.glyphIndexes();
        for (const QPointF &pos : run.positions())
            p->positions << pos + origin;
    }

    void flush(QPainter &painter)
    {
        for (const Pending &p : m_pending) {
            QGlyphRun run;
            run.setRawFont(p.font);
            run.setFlags(p.flags);
            run.setGlyphIndexes(p.glyphs);
            run.setPositions(p.positions);
            painter.setPen(p.color);
            painter.drawGlyphRun(QPointF(0, 0), run);
        }
        m_pending.clear();
    }

private:
    struct Pending
    {
        QColor color;
        QRawFont font;
        QGlyphRun::GlyphRunFlags flags;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    std::vector<Pending> m_pending;
};

} // namespace

struct TReportPainter::Private
{
    QPainter &painter;
    double pxPerMm;
    const TPreparedReport *report = nullptr;
    size_t styleCount = 0;
    std::vector<std::optional<QFont>> fonts;
    QHash<TextKey, LaidOutText> texts;
    TextBatch pendingText;
    FrameBatch frames;
    //! The rich texts of the page being painted: held, none of them is let go by the layouts
    //! of the others.
    std::vector<std::shared_ptr<const TLaidRichText>> pageRichTexts;

    Private(QPainter &p, double px) : painter(p), pxPerMm(px) {}

    const QFont &font(int style)
    {
        std::optional<QFont> &f = fonts[size_t(style)];
        if (!f)
            f = ReportFont(report->styles[size_t(style)].font, pxPerMm, painter.device());
        return *f;
    }

    // One line laid out on the painting device, without wrapping.
    LaidOutLine layOutLine(const QString &text, const QFont &f)
    {
        QTextLayout layout(text, f, painter.device());
        QTextOption o;
        o.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(o);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        LaidOutLine out;
        if (line.isValid()) {
            line.setLineWidth(1e6); // no wrapping: any width lays the one line out
            line.setPosition(QPointF(0, 0));
            out.width = line.naturalTextWidth();
            out.baseline = line.ascent();
            out.height = line.height();
        }
        layout.endLayout();
        if (line.isValid()) {
            out.runs = runsAtBaseline(layout, line);
            out.ink = inkOf(out.runs);
        }
        return out;
    }

    // The part of a line that does not wrap that its box can show: all of it when it is short
    // or fits, else the characters from the side its alignment holds to (the start, or the end
    // of a right-aligned line) up to the first one past the box. Qt shapes a line whole: a
    // million characters at 400 points took seconds and gigabytes for the few the box shows.
    QString shownPart(const QString &line, const QFont &f, double widthPx, bool fromEnd, bool &cut)
    {
        cut = false;
        if (line.size() <= kWholeLineChars)
            return line;
        for (qsizetype n = 256;; n *= 4) {
            if (n >= line.size())
                return line;
            qsizetype from = fromEnd ? line.size() - n : 0;
            qsizetype count = n;
            // Never half a surrogate pair.
            if (fromEnd && line.at(from).isLowSurrogate())
                ++from, --count;
            else if (!fromEnd && line.at(count - 1).isHighSurrogate())
                --count;
            const QString part = line.mid(from, count);
            if (n >= kMostShownChars || layOutLine(part, f).width > widthPx) {
                cut = true;
                return part;
            }
        }
    }

    const LaidOutText &laidOut(const TPageItem &item, const TItemStyle &s)
    {
        const bool wrapped = s.wordWrap || item.text.contains(QLatin1Char('\n'));
        const double widthMm = item.rect.width() - 2 * s.padding;
        const double boxMm = item.rect.height();
        // A long line is cut to its box's width.
        const bool byWidth = wrapped || item.text.size() > kWholeLineChars;
        const TextKey key{item.style, item.text, byWidth ? qint64(std::llround(widthMm * 1000)) : 0,
                          wrapped ? qint64(std::llround(boxMm * 1000)) : 0};
        const auto found = texts.constFind(key);
        if (found != texts.constEnd())
            return *found;
        if (texts.size() >= kMaxCachedTexts)
            texts.clear();
        LaidOutText out;
        const QFont &f = font(item.style);
        const bool fromEnd = s.align & Qt::AlignRight;
        if (!wrapped) {
            bool cut = false;
            const QString shown = shownPart(item.text, f, widthMm * pxPerMm, fromEnd, cut);
            out.lines.push_back(layOutLine(shown, f));
            out.lines.back().cut = cut;
            out.height = out.lines.back().height;
        } else {
            // Line breaks and line positions come from the measuring layout, so that every
            // device breaks and spaces the lines alike; each device only draws them.
            // A text that ends within twice its box's height is placed as its alignment says.
            // A longer one shows from its first line, and the lines under the box are never laid
            // out: 100,000 characters at 400 points would make 100,000 lines.
            // Lines that do not wrap are cut to their box before they are measured.
            QString given = item.text;
            std::vector<bool> cutLines;
            if (!s.wordWrap) {
                QStringList parts = given.split(QLatin1Char('\n'));
                for (QString &part : parts) {
                    bool cut = false;
                    part = shownPart(part, f, widthMm * pxPerMm, fromEnd, cut);
                    cutLines.push_back(cut);
                }
                given = parts.join(QLatin1Char('\n'));
            }
            const QString text = layoutText(given);
            const std::vector<TTextLine> lines = LayoutTextLines(given, s, widthMm, 2 * boxMm);
            out.cut = !lines.empty() && lines.back().start + lines.back().length < text.size();
            for (size_t k = 0; k < lines.size(); ++k) {
                const TTextLine &l = lines[k];
                if (out.cut && l.top >= boxMm)
                    break;
                QString part = text.mid(l.start, l.length);
                while (!part.isEmpty() && (part.back() == QChar::LineSeparator || part.back().isSpace()))
                    part.chop(1);
                out.height = (l.top + l.height) * pxPerMm;
                if (part.isEmpty())
                    continue;
                LaidOutLine line = layOutLine(part, f);
                line.baseline = (l.top + l.ascent) * pxPerMm;
                // Without wrapping, each line of the text is one laid-out line.
                line.cut = k < cutLines.size() && cutLines[k];
                out.lines.push_back(std::move(line));
            }
        }
        return *texts.insert(key, std::move(out));
    }

    void paintText(const TPageItem &item, const TItemStyle &s, const QRectF &r)
    {
        const LaidOutText &t = laidOut(item, s);
        const double pad = s.padding * pxPerMm;
        const QRectF inner = r.adjusted(pad, 0, -pad, 0);
        double top = inner.top();
        if (!t.cut && (s.align & Qt::AlignVCenter))
            top += (inner.height() - t.height) / 2;
        else if (!t.cut && (s.align & Qt::AlignBottom))
            top += inner.height() - t.height;
        QVarLengthArray<QPointF, 4> origins;
        QRectF ink;
        for (const LaidOutLine &l : t.lines) {
            // A line cut to its box shows from its start when centred: its middle is not known
            // without laying the whole line out.
            double x = inner.left();
            if ((s.align & Qt::AlignHCenter) && !l.cut)
                x += (inner.width() - l.width) / 2;
            else if (s.align & Qt::AlignRight)
                x += inner.width() - l.width;
            const QPointF origin(x, top + l.baseline);
            origins.append(origin);
            ink = ink.united(l.ink.translated(origin));
        }
        // A clip costs a saved state and a path in every page of a PDF: set it only for the
        // text that would run out of its box.
        if (ink.isEmpty() || r.contains(ink)) {
            for (size_t i = 0; i < t.lines.size(); ++i)
                for (const QGlyphRun &run : t.lines[i].runs)
                    pendingText.add(run, origins[qsizetype(i)], s.color);
            return;
        }
        pendingText.flush(painter);
        painter.save();
        painter.setClipRect(r, Qt::IntersectClip);
        painter.setPen(s.color);
        for (size_t i = 0; i < t.lines.size(); ++i)
            for (const QGlyphRun &run : t.lines[i].runs)
                painter.drawGlyphRun(origins[qsizetype(i)], run);
        painter.restore();
    }

    void paintRichText(const TPageItem &item, const TItemStyle &s, const QRectF &r)
    {
        // As the report laid it out when it was prepared, or when it was first read.
        const auto laid = report->RichText(item);
        pageRichTexts.push_back(laid);
        painter.save();
        painter.setClipRect(r, Qt::IntersectClip);
        laid->Paint(painter, QPointF(r.left() + s.padding * pxPerMm, r.top()), pxPerMm, item.clipTop, item.rect.height());
        painter.restore();
    }

    void paintItem(const TPageItem &item, const QRectF &r)
    {
        const TItemStyle &s = report->styles[size_t(item.style)];
        // What an item draws besides plain text goes over the texts placed before it.
        if (item.kind != TObjectKind::Text || s.fill.isValid())
            pendingText.flush(painter);
        switch (item.kind) {
        case TObjectKind::Line:
            painter.setPen(framePen(s, pxPerMm, s.color));
            painter.drawLine(r.topLeft(), r.bottomRight());
            return;
        case TObjectKind::Rect:
            painter.setPen(s.frameWidth > 0 ? framePen(s, pxPerMm, s.color) : QPen(Qt::NoPen));
            painter.setBrush(s.fill.isValid() ? QBrush(s.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(r);
            painter.setBrush(Qt::NoBrush);
            return;
        default:
            break;
        }
        if (s.fill.isValid())
            painter.fillRect(r, s.fill);
        if (item.kind == TObjectKind::Picture) {
            if (item.picture >= 0 && item.picture < int(report->pictures.size())) {
                const QImage &img = report->pictures[size_t(item.picture)];
                QRectF target = r;
                if (s.keepAspect && !img.isNull()) {
                    const QSizeF sz = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
                    target = QRectF(r.left() + (r.width() - sz.width()) / 2, r.top() + (r.height() - sz.height()) / 2, sz.width(),
                                    sz.height());
                }
                painter.drawImage(target, img);
            }
        } else if (item.kind == TObjectKind::RichText) {
            paintRichText(item, s, r);
        } else if (!item.text.isEmpty()) {
            paintText(item, s, r);
        }
        if (s.frame)
            frames.add(r, s.frame, std::max(0.1, s.frameWidth) * pxPerMm);
    }
};

TReportPainter::TReportPainter(QPainter &painter, double pxPerMm) : d(std::make_unique<Private>(painter, pxPerMm)) {}

TReportPainter::~TReportPainter() = default;

void TReportPainter::PaintPage(const TPreparedReport &report, const TReportPage &page, const QPointF &origin)
{
    // Styles are numbered per report: what was laid out for another report means nothing here.
    if (d->report != &report || d->styleCount != report.styles.size()) {
        d->report = &report;
        d->styleCount = report.styles.size();
        d->fonts.assign(report.styles.size(), std::nullopt);
        d->texts.clear();
    }
    d->pageRichTexts.clear();
    QPainter &painter = d->painter;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const double px = d->pxPerMm;
    for (size_t i = 0; i < page.items.size(); ++i) {
        const TPageItem &item = page.items[i];
        const QRectF &m = item.rect;
        d->paintItem(item, QRectF(origin.x() + m.left() * px, origin.y() + m.top() * px, m.width() * px, m.height() * px));
        // A band's frames go on top of its cells, all at once, before the next band.
        if (i + 1 == page.items.size() || page.items[i + 1].line != item.line) {
            d->pendingText.flush(painter);
            d->frames.flush(painter);
        }
    }
    painter.restore();
}

const std::vector<std::shared_ptr<const TLaidRichText>> &TReportPainter::PageRichTexts() const
{
    return d->pageRichTexts;
}

void PaintReportPage(QPainter &painter, const TPreparedReport &report, int pageIndex, const QPointF &origin, double pxPerMm)
{
    if (pageIndex < 0 || pageIndex >= report.PageCount())
        return;
    TReportPainter(painter, pxPerMm).PaintPage(report, report.pages[size_t(pageIndex)], origin);
}

// ------------------------------------------------------------------ the stored pages

namespace {

// A stored page: the count of items, then each item: its kind, band and flags (one byte each),
// style, line and picture (variable-length integers), the rectangle (four doubles), the clip
// top when there is one, the text (length and UTF-16 units) and the value (tagged; a value equal
// to the text is only marked). The whole is compressed.
enum : quint8 { ItemContinuation = 1, ItemRepeated = 2, ItemClipped = 4, ItemNullText = 8, ItemLongText = 16 };
enum : quint8 { ValueNone, ValueText, ValueDouble, ValueInt, ValueOther };
constexpr int kPageCompression = 1; // zlib's fastest: the pages are highly repetitive anyway

class TPageWriter
{
public:
    explicit TPageWriter(QByteArray &out) : m_out(out) {}
    void byte(quint8 v) { m_out.append(char(v)); }
    void raw(const void *data, size_t size) { m_out.append(static_cast<const char *>(data), qsizetype(size)); }
    void number(quint64 v)
    {
        while (v >= 0x80) {
            m_out.append(char(v | 0x80));
            v >>= 7;
        }
        m_out.append(char(v));
    }
    void signedNumber(qint64 v) { number((quint64(v) << 1) ^ quint64(v >> 63)); }
    void real(double v) { raw(&v, sizeof v); }
    void text(const QString &s)
    {
        number(quint64(s.size()));
        raw(s.constData(), size_t(s.size()) * sizeof(QChar));
    }

private:
    QByteArray &m_out;
};

class TPageReader
{
public:
    explicit TPageReader(const QByteArray &in) : m_p(in.constData()), m_end(in.constData() + in.size()) {}
    quint8 byte() { return quint8(*take(1)); }
    quint64 number()
    {
        quint64 v = 0;
        for (int shift = 0;; shift += 7) {
            const quint8 b = byte();
            v |= quint64(b & 0x7F) << shift;
            if (!(b & 0x80))
                return v;
        }
    }
    qint64 signedNumber()
    {
        const quint64 v = number();
        return qint64(v >> 1) ^ -qint64(v & 1);
    }
    double real()
    {
        double v;
        std::memcpy(&v, take(sizeof v), sizeof v);
        return v;
    }
    QString text()
    {
        const auto length = qsizetype(number());
        QString s(length, Qt::Uninitialized);
        std::memcpy(s.data(), take(size_t(length) * sizeof(QChar)), size_t(length) * sizeof(QChar));
        return s;
    }
    QByteArray bytes(size_t size) { return QByteArray(take(size), qsizetype(size)); }

private:
    const char *take(size_t size)
    {
        // The stored form is the program's own: running past its end is a fault of the program.
        Q_ASSERT(size_t(m_end - m_p) >= size);
        const char *p = m_p;
        m_p += size;
        return p;
    }
    const char *m_p;
    const char *m_end;
};

//! Whether a text is stored once for all pages (TReportPages::kLongTextChars): one that owns
//! its characters, which stay where they are while the pages keep it.
bool storedOnce(const QString &text)
{
    // (Taking the data pointer neither detaches nor changes the text.)
    return text.size() >= TReportPages::kLongTextChars && const_cast<QString &>(text).data_ptr().d_ptr() != nullptr;
}

QByteArray writePage(const TReportPage &page, TReportPages::TLongTexts &longTexts)
{
    QByteArray raw;
    raw.reserve(qsizetype(page.items.size()) * 96 + 8);
    TPageWriter w(raw);
    w.number(page.items.size());
    for (const TPageItem &i : page.items) {
        w.byte(quint8(i.kind));
        w.byte(quint8(i.band));
        const bool once = storedOnce(i.text);
        w.byte(quint8((i.continuation ? ItemContinuation : 0) | (i.repeated ? ItemRepeated : 0) | (i.clipTop != 0 ? ItemClipped : 0)
                      | (i.text.isNull() ? ItemNullText : 0) | (once ? ItemLongText : 0)));
        w.signedNumber(i.style);
        w.signedNumber(i.line);
        w.signedNumber(i.picture);
        w.real(i.rect.x());
        w.real(i.rect.y());
        w.real(i.rect.width());
        w.real(i.rect.height());
        if (i.clipTop != 0)
            w.real(i.clipTop);
        if (once)
            w.number(longTexts.Add(i.text));
        else if (!i.text.isNull())
            w.text(i.text);
        const int type = i.value.typeId();
        if (!i.value.isValid()) {
            w.byte(ValueNone);
        } else if (type == QMetaType::QString && !i.value.isNull() && !i.text.isNull()
                   && *static_cast<const QString *>(i.value.constData()) == i.text) {
            w.byte(ValueText);
        } else if (type == QMetaType::Double && !i.value.isNull()) {
            w.byte(ValueDouble);
            w.real(*static_cast<const double *>(i.value.constData()));
        } else if (type == QMetaType::Int && !i.value.isNull()) {
            w.byte(ValueInt);
            w.signedNumber(*static_cast<const int *>(i.value.constData()));
        } else {
            QByteArray other;
            QDataStream s(&other, QIODevice::WriteOnly);
            s << i.value;
            w.byte(ValueOther);
            w.number(quint64(other.size()));
            w.raw(other.constData(), size_t(other.size()));
        }
    }
    return raw;
}

QByteArray compressPage(const QByteArray &raw)
{
    QByteArray stored = qCompress(raw, kPageCompression);
    stored.squeeze(); // qCompress leaves room for data that would not compress at all
    return stored;
}

//! Runs work on the process's thread pool; its answer is waited for by get().
template <typename T, typename F>
std::shared_future<T> onPool(F work)
{
    auto promise = std::make_shared<std::promise<T>>();
    std::shared_future<T> answer = promise->get_future().share();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        try {
            promise->set_value(work());
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
    return answer;
}

TReportPage readPage(double width, double height, const QByteArray &stored, TReportPages::TLongTexts &longTexts)
{
    const QByteArray raw = qUncompress(stored);
    TPageReader r(raw);
    TReportPage page;
    page.width = width;
    page.height = height;
    page.items.resize(size_t(r.number()));
    for (TPageItem &i : page.items) {
        i.kind = TObjectKind(r.byte());
        i.band = TBandType(r.byte());
        const quint8 flags = r.byte();
        i.continuation = flags & ItemContinuation;
        i.repeated = flags & ItemRepeated;
        i.style = int(r.signedNumber());
        i.line = int(r.signedNumber());
        i.picture = int(r.signedNumber());
        const double x = r.real();
        const double y = r.real();
        const double w = r.real();
        const double h = r.real();
        i.rect = QRectF(x, y, w, h);
        if (flags & ItemClipped)
            i.clipTop = r.real();
        if (flags & ItemLongText)
            i.text = longTexts.At(quint32(r.number()));
        else if (!(flags & ItemNullText))
            i.text = r.text();
        switch (r.byte()) {
        case ValueText:
            i.value = i.text;
            break;
        case ValueDouble:
            i.value = r.real();
            break;
        case ValueInt:
            i.value = int(r.signedNumber());
            break;
        case ValueOther: {
            const QByteArray other = r.bytes(size_t(r.number()));
            QDataStream s(other);
            s >> i.value;
            break;
        }
        default:
            break;
        }
    }
    return page;
}

} // namespace

quint32 TReportPages::TLongTexts::Add(const QString &text)
{
    const std::lock_guard lock(mutex);
    const auto found = places.constFind(text.constData());
    if (found != places.constEnd() && texts[*found].size() == text.size())
        return *found;
    const auto place = quint32(texts.size());
    texts.push_back(text);
    places.insert(text.constData(), place);
    return place;
}

QString TReportPages::TLongTexts::At(quint32 place)
{
    const std::lock_guard lock(mutex);
    return place < texts.size() ? texts[place] : QString();
}

void TReportPages::push_back(const TReportPage &page)
{
    // The page is written out here; it is compressed on another core while the layout goes on.
    if (!m_long) // moved from
        m_long = std::make_shared<TLongTexts>();
    m_pages.push_back(TStoredPage{page.width, page.height, onPool<QByteArray>([raw = writePage(page, *m_long)] { return compressPage(raw); })});
}

const TReportPage TReportPages::operator[](size_t index) const
{
    const TStoredPage &p = m_pages[index];
    return readPage(p.width, p.height, p.data.get(), *m_long);
}

std::shared_future<TReportPage> TReportPages::ReadAhead(size_t index) const
{
    const TStoredPage &p = m_pages[index];
    return onPool<TReportPage>([width = p.width, height = p.height, data = p.data, longTexts = m_long] {
        return readPage(width, height, data.get(), *longTexts);
    });
}

const TReportPage TReportPages::const_iterator::operator*() const
{
    // The next page is read on another core while the reader uses this one.
    TReportPage page = m_ahead.valid() && m_aheadIndex == m_index ? m_ahead.get() : (*m_pages)[m_index];
    if (m_index + 1 < m_pages->size()) {
        m_ahead = m_pages->ReadAhead(m_index + 1);
        m_aheadIndex = m_index + 1;
    }
    return page;
}

namespace {

//! The bytes a picture takes decoded, as the reader's header declares; -1 when it declares no
//! size or no pixel format.
qint64 declaredBytes(const QImageReader &reader)
{
    const QSize size = reader.size();
    const QImage::Format format = reader.imageFormat();
    if (!size.isValid() || format == QImage::Format_Invalid)
        return -1;
    return qint64(size.width()) * size.height() * std::max(8, int(QImage::toPixelFormat(format).bitsPerPixel())) / 8;
}

} // namespace

qint64 TPreparedReport::DeclaredPictureBytes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return declaredBytes(QImageReader(&buffer));
}

int TPreparedReport::AddPicture(const QByteArray &bytes, QString &problem, const QList<QByteArray> &formats)
{
    problem.clear();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || (!formats.isEmpty() && !formats.contains(reader.format())))
        return -1;
    if (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide) {
        problem = QStringLiteral("图片超过%1×%1像素").arg(kMaxPictureSide);
        return -1;
    }
    qint64 left = kMaxPictureBytes;
    for (const QImage &picture : pictures)
        left -= picture.sizeInBytes();
    const QString overBudget = QStringLiteral("图片合计超过%1MB").arg(kMaxPictureBytes / (1024 * 1024));
    // The pixel format the reader will decode to, as its header says; eight bytes a pixel when
    // it does not say.
    const qint64 declared = declaredBytes(reader);
    if ((declared < 0 ? qint64(size.width()) * size.height() * 8 : declared) > left) {
        problem = overBudget;
        return -1;
    }
    const QImage image = reader.read();
    if (image.isNull())
        return -1;
    if (image.sizeInBytes() > left) {
        problem = overBudget;
        return -1;
    }
    pictures.push_back(image);
    return int(pictures.size()) - 1;
}
