#include "uTReportPages.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <mutex>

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

QTextOption textOption(const TItemStyle &s)
{
    QTextOption o;
    // Wrapped lines are aligned by the layout; a line that does not wrap is placed by the
    // painter from its own width.
    o.setAlignment(s.wordWrap ? Qt::Alignment(s.align & Qt::AlignHorizontal_Mask) : Qt::Alignment(Qt::AlignLeft));
    o.setWrapMode(s.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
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

// Lays a text out in lines on a device; "\n" always breaks.
std::vector<PxLine> layoutLines(QTextLayout &layout, double widthPx)
{
    std::vector<PxLine> lines;
    layout.beginLayout();
    double y = 0;
    for (;;) {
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

QTextDocument *richDocument(QTextDocument &doc, const QString &html, const TItemStyle &style, double widthPx,
                            const QPaintDevice *device, double pxPerMm)
{
    doc.documentLayout()->setPaintDevice(const_cast<QPaintDevice *>(device));
    doc.setDefaultFont(ReportFont(style.font, pxPerMm, device));
    doc.setDocumentMargin(0);
    doc.setHtml(html);
    doc.setTextWidth(widthPx);
    return &doc;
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

std::vector<TTextLine> LayoutTextLines(const QString &text, const TItemStyle &style, double widthMm)
{
    const QImage &dev = measureDevice();
    QTextLayout layout(layoutText(text), ReportFont(style.font, kMeasurePxPerMm, &dev), &dev);
    layout.setTextOption(textOption(style));
    const auto px = layoutLines(layout, std::max(1.0, widthMm) * kMeasurePxPerMm);
    std::vector<TTextLine> lines;
    lines.reserve(px.size());
    for (const PxLine &l : px)
        lines.push_back({l.start, l.length, l.top / kMeasurePxPerMm, l.height / kMeasurePxPerMm, l.ascent / kMeasurePxPerMm});
    return lines;
}

double RichTextHeight(const QString &html, const TItemStyle &style, double widthMm, std::vector<double> *lineBottoms)
{
    const QImage &dev = measureDevice();
    QTextDocument doc;
    richDocument(doc, html, style, std::max(1.0, widthMm) * kMeasurePxPerMm, &dev, kMeasurePxPerMm);
    if (lineBottoms) {
        lineBottoms->clear();
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            const QTextLayout *l = b.layout();
            if (!l)
                continue;
            const QRectF br = doc.documentLayout()->blockBoundingRect(b);
            for (int i = 0; i < l->lineCount(); ++i) {
                const QTextLine line = l->lineAt(i);
                lineBottoms->push_back((br.top() + line.y() + line.height()) / kMeasurePxPerMm);
            }
        }
        std::sort(lineBottoms->begin(), lineBottoms->end());
    }
    return doc.size().height() / kMeasurePxPerMm;
}

QString RichTextToPlain(const QString &html)
{
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText();
}

void PaintReportPage(QPainter &painter, const TPreparedReport &report, int pageIndex, const QPointF &origin, double pxPerMm)
{
    if (pageIndex < 0 || pageIndex >= report.PageCount())
        return;
    const TReportPage &page = report.pages[size_t(pageIndex)];
    const QPaintDevice *device = painter.device();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const auto toPx = [&](const QRectF &r) {
        return QRectF(origin.x() + r.left() * pxPerMm, origin.y() + r.top() * pxPerMm, r.width() * pxPerMm, r.height() * pxPerMm);
    };
    for (const TPageItem &item : page.items) {
        const TItemStyle &s = report.styles[size_t(item.style)];
        const QRectF r = toPx(item.rect);
        switch (item.kind) {
        case TObjectKind::Line:
            painter.setPen(framePen(s, pxPerMm, s.color));
            painter.drawLine(r.topLeft(), r.bottomRight());
            continue;
        case TObjectKind::Rect:
            painter.setPen(s.frameWidth > 0 ? framePen(s, pxPerMm, s.color) : QPen(Qt::NoPen));
            painter.setBrush(s.fill.isValid() ? QBrush(s.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(r);
            painter.setBrush(Qt::NoBrush);
            continue;
        default:
            break;
        }
        if (s.fill.isValid())
            painter.fillRect(r, s.fill);
        if (item.kind == TObjectKind::Picture) {
            if (item.picture >= 0 && item.picture < int(report.pictures.size())) {
                const QImage &img = report.pictures[size_t(item.picture)];
                QRectF target = r;
                if (s.keepAspect && !img.isNull()) {
                    const QSizeF sz = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
                    target = QRectF(r.left() + (r.width() - sz.width()) / 2, r.top() + (r.height() - sz.height()) / 2,
                                    sz.width(), sz.height());
                }
                painter.drawImage(target, img);
            }
        } else if (item.kind == TObjectKind::RichText) {
            // Laid out once at the measuring resolution and drawn scaled, so that the lines sit
            // where the layout cut the pages on every device.
            QTextDocument doc;
            const double pad = s.padding * pxPerMm;
            const double scale = pxPerMm / kMeasurePxPerMm;
            richDocument(doc, item.text, s, std::max(1.0, item.rect.width() - 2 * s.padding) * kMeasurePxPerMm, &measureDevice(),
                         kMeasurePxPerMm);
            painter.save();
            painter.setClipRect(r);
            painter.translate(r.left() + pad, r.top());
            painter.scale(scale, scale);
            painter.translate(0, -item.clipTop * kMeasurePxPerMm);
            doc.drawContents(&painter, QRectF(0, item.clipTop * kMeasurePxPerMm, doc.textWidth(), item.rect.height() * kMeasurePxPerMm));
            painter.restore();
        } else if (!item.text.isEmpty()) {
            const QFont font = ReportFont(s.font, pxPerMm, device);
            painter.setFont(font);
            painter.setPen(s.color);
            const double pad = s.padding * pxPerMm;
            const QRectF inner = r.adjusted(pad, 0, -pad, 0);
            painter.save();
            painter.setClipRect(r);
            if (s.wordWrap || item.text.contains(QLatin1Char('\n'))) {
                // Lines where the measurement put them; each device only draws them.
                const QString text = layoutText(item.text);
                const auto lines = LayoutTextLines(item.text, s, item.rect.width() - 2 * s.padding);
                const double total = lines.empty() ? 0 : (lines.back().top + lines.back().height) * pxPerMm;
                double y = inner.top();
                if (s.align & Qt::AlignVCenter)
                    y += (inner.height() - total) / 2;
                else if (s.align & Qt::AlignBottom)
                    y += inner.height() - total;
                const QFontMetricsF fm(font, const_cast<QPaintDevice *>(device));
                for (const TTextLine &l : lines) {
                    QString part = text.mid(l.start, l.length);
                    while (!part.isEmpty() && (part.back() == QChar::LineSeparator || part.back().isSpace()))
                        part.chop(1);
                    if (part.isEmpty())
                        continue;
                    double x = inner.left();
                    const double w = fm.horizontalAdvance(part);
                    if (s.align & Qt::AlignHCenter)
                        x += (inner.width() - w) / 2;
                    else if (s.align & Qt::AlignRight)
                        x += inner.width() - w;
                    painter.drawText(QPointF(x, y + (l.top + l.ascent) * pxPerMm), part);
                }
            } else {
                // One line, placed by its own width and the device's metrics.
                QTextLayout layout(item.text, font, const_cast<QPaintDevice *>(device));
                layout.setTextOption(textOption(s));
                layoutLines(layout, std::max(1.0, inner.width()));
                QTextLine line = layout.lineAt(0);
                double y = inner.top();
                if (s.align & Qt::AlignVCenter)
                    y += (inner.height() - line.height()) / 2;
                else if (s.align & Qt::AlignBottom)
                    y += inner.height() - line.height();
                const double w = line.naturalTextWidth();
                double x = inner.left();
                if (s.align & Qt::AlignHCenter)
                    x += (inner.width() - w) / 2;
                else if (s.align & Qt::AlignRight)
                    x += inner.width() - w;
                line.setPosition(QPointF(0, 0));
                layout.draw(&painter, QPointF(x, y));
            }
            painter.restore();
        }
        if (s.frame) {
            painter.setPen(framePen(s, pxPerMm, QColor(Qt::black)));
            if (s.frame & FrameLeft)
                painter.drawLine(r.topLeft(), r.bottomLeft());
            if (s.frame & FrameTop)
                painter.drawLine(r.topLeft(), r.topRight());
            if (s.frame & FrameRight)
                painter.drawLine(r.topRight(), r.bottomRight());
            if (s.frame & FrameBottom)
                painter.drawLine(r.bottomLeft(), r.bottomRight());
        }
    }
    painter.restore();
}
