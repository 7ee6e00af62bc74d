// The HTML writer: each page a box of absolutely placed texts and pictures over an SVG layer of
// lines and boxes.
#include "uTReportExport.h"
#include "uTReportExportCommon.h"
#include "uTSafeTextDocument.h"

#include <QTextCursor>
#include <QTextDocumentFragment>
#include <cmath>
#include <map>
#include <memory>

namespace {

QString mm(double v)
{
    QString s = QString::number(v, 'f', 2);
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

QString cssColor(const QColor &c)
{
    return c.alpha() == 255 ? c.name() : QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(mm(c.alphaF()));
}

QString cssFontFamily(const QString &family)
{
    QString f = family;
    f.replace(QLatin1Char('\''), QString());
    const bool sans = f.contains(QStringLiteral("黑")) || f.contains(QStringLiteral("Hei")) || f.contains(QStringLiteral("雅黑"))
        || f.contains(QStringLiteral("Sans"));
    return QStringLiteral("'%1',%2").arg(f, sans ? QStringLiteral("'Noto Sans CJK SC',sans-serif") : QStringLiteral("'Noto Serif CJK SC',serif"));
}

QString styleCss(const TItemStyle &s)
{
    QString css = QStringLiteral("font-family:%1;font-size:%2pt;color:%3;").arg(cssFontFamily(s.font.family), mm(s.font.size), cssColor(s.color));
    if (s.font.bold)
        css += QStringLiteral("font-weight:bold;");
    if (s.font.italic)
        css += QStringLiteral("font-style:italic;");
    if (s.font.underline)
        css += QStringLiteral("text-decoration:underline;");
    if (s.fill.isValid())
        css += QStringLiteral("background:%1;").arg(cssColor(s.fill));
    const int h = s.align & Qt::AlignHorizontal_Mask;
    const QString justify = (h & Qt::AlignHCenter) ? QStringLiteral("center") : (h & Qt::AlignRight) ? QStringLiteral("flex-end") : QStringLiteral("flex-start");
    const QString textAlign = (h & Qt::AlignHCenter) ? QStringLiteral("center") : (h & Qt::AlignRight) ? QStringLiteral("right")
        : (h & Qt::AlignJustify) ? QStringLiteral("justify") : QStringLiteral("left");
    const QString valign = (s.align & Qt::AlignTop) ? QStringLiteral("flex-start") : (s.align & Qt::AlignBottom) ? QStringLiteral("flex-end") : QStringLiteral("center");
    css += QStringLiteral("justify-content:%1;align-items:%2;text-align:%3;").arg(justify, valign, textAlign);
    css += s.wordWrap ? QStringLiteral("white-space:pre-wrap;") : QStringLiteral("white-space:pre;");
    if (s.padding > 0)
        css += QStringLiteral("padding:0 %1mm;").arg(mm(s.padding));
    const QString border = QStringLiteral("%1mm solid #000").arg(mm(s.frameWidth));
    if (s.frame & FrameLeft)
        css += QStringLiteral("border-left:%1;").arg(border);
    if (s.frame & FrameTop)
        css += QStringLiteral("border-top:%1;").arg(border);
    if (s.frame & FrameRight)
        css += QStringLiteral("border-right:%1;").arg(border);
    if (s.frame & FrameBottom)
        css += QStringLiteral("border-bottom:%1;").arg(border);
    return css;
}

QString bodyOf(const QString &html)
{
    const int b = int(html.indexOf(QStringLiteral("<body")));
    const int bodyStart = b >= 0 ? int(html.indexOf(QLatin1Char('>'), b)) + 1 : 0;
    const int bodyEnd = int(html.lastIndexOf(QStringLiteral("</body>")));
    return html.mid(bodyStart, bodyEnd > bodyStart ? bodyEnd - bodyStart : -1).trimmed();
}

// A rich-text item as it prints: refused where it prints, its refusal; accepted there, the text
// as Qt's parser keeps it (formatting kept, anything active such as scripts and event attributes
// dropped) before it lands in a file a browser opens. The markup is written from a parse without
// a layout: the text laid out for print is the printing resolution's (its pictures shrunk to the
// object's width, its lengths in pixels scaled to it), not what a browser lays out.
QString richTextBody(const TPreparedReport &report, const TPageItem &item)
{
    const auto laid = report.RichText(item);
    if (!laid->Problem().isEmpty())
        return QStringLiteral("<p>%1</p>").arg(laid->PlainText().toHtmlEscaped());
    const QString out = TSafeTextDocument::ParsedHtml(item.text);
    return bodyOf(out);
}

//! The pieces of the rich texts split over pages, each written with its own lines only: the
//! text parsed once (as richTextBody writes it) and cut where the laid-out text starts each
//! piece, so that the file carries the text once however many pages it runs over.
class TPieceWriter
{
public:
    explicit TPieceWriter(const TPreparedReport &report) : m_report(report) {}

    //! The markup of the piece an item prints; empty when it prints nothing of the text.
    QString piece(const TPageItem &item, double from, double to)
    {
        const auto laid = m_report.RichText(item);
        const Parsed &parsed = parse(item.text, *laid);
        if (!parsed.doc) {
            // The parse does not match the laid-out text: the whole text goes with the piece that
            // starts it.
            return std::isinf(from) ? richTextBody(m_report, item) : QString();
        }
        const int start = std::isinf(from) ? 0 : laid->PositionAt(from);
        int end = std::isinf(to) ? parsed.doc->characterCount() - 1 : laid->PositionAt(to);
        // A piece that ends with its paragraph leaves the paragraph's end out, so that no empty
        // paragraph follows it.
        if (end > start && parsed.doc->characterAt(end - 1) == QChar::ParagraphSeparator)
            --end;
        if (end <= start)
            return QString();
        QTextCursor cursor(parsed.doc.get());
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        // Without the marks of a fragment, which Qt's parser reads as "only this part".
        QString out = bodyOf(QTextDocumentFragment(cursor).toHtml());
        out.remove(QStringLiteral("<!--StartFragment-->"));
        out.remove(QStringLiteral("<!--EndFragment-->"));
        return out;
    }

private:
    struct Parsed
    {
        std::unique_ptr<QTextDocument> doc; // none when its text does not match the laid-out one
    };

    const Parsed &parse(const QString &html, const TLaidRichText &laid)
    {
        const auto found = m_parsed.find(html);
        if (found != m_parsed.end())
            return found->second;
        // The pieces of an article are on pages that follow one another; two articles split side
        // by side alternate.
        if (m_parsed.size() >= 4)
            m_parsed.clear();
        Parsed parsed;
        // What the parser kept of the text, written by Qt: nothing in it asks for more than the
        // caps allowed. A null page lays nothing out, and nothing is loaded.
        auto doc = std::make_unique<TSafeTextDocument>();
        doc->setPageSize(QSizeF(0, 0));
        doc->setHtml(TSafeTextDocument::ParsedHtml(html));
        if (doc->toPlainText() == laid.PlainText())
            parsed.doc = std::move(doc);
        return m_parsed.emplace(html, std::move(parsed)).first->second;
    }

    const TPreparedReport &m_report;
    std::map<QString, Parsed> m_parsed;
};

} // namespace

void ReportExport::ToHtml(const TPreparedReport &report, const QString &fileName)
{
    QString h;
    h += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n<style>\n").arg(report.title.toHtmlEscaped());
    h += QStringLiteral("body{background:#888;margin:0;padding:4mm 0}\n"
                        ".page{position:relative;background:#fff;margin:0 auto 4mm auto;overflow:hidden}\n"
                        ".page svg{position:absolute;left:0;top:0}\n"
                        ".t{position:absolute;display:flex;overflow:hidden;box-sizing:border-box;line-height:1.2}\n"
                        ".r{position:absolute;overflow:hidden;box-sizing:border-box}\n"
                        ".r img{max-width:100%;height:auto}\n"
                        ".p{position:absolute;object-fit:contain}\n");
    for (size_t s = 0; s < report.styles.size(); ++s)
        h += QStringLiteral(".s%1{%2}\n").arg(s).arg(styleCss(report.styles[s]));
    h += QStringLiteral("</style>\n</head>\n<body>\n");
    TPieceWriter pieces(report);
    PageWalk walk(report);
    while (walk.next()) {
        const TReportPage &page = walk.page();
        h += QStringLiteral("<div class=\"page\" style=\"width:%1mm;height:%2mm\">\n").arg(mm(page.width), mm(page.height));
        QString shapes;
        for (const TPageItem &it : page.items) {
            const TItemStyle &s = report.styles[size_t(it.style)];
            const QRectF &r = it.rect;
            switch (it.kind) {
            case TObjectKind::Line:
                shapes += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" stroke-width=\"%6\"/>\n")
                              .arg(mm(r.left()), mm(r.top()), mm(r.right()), mm(r.bottom()), cssColor(s.color), mm(std::max(0.1, s.frameWidth)));
                break;
            case TObjectKind::Rect:
                shapes += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\" stroke=\"%6\" stroke-width=\"%7\"/>\n")
                              .arg(mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()),
                                   s.fill.isValid() ? cssColor(s.fill) : QStringLiteral("none"), cssColor(s.color), mm(s.frameWidth));
                break;
            case TObjectKind::Picture:
                if (it.picture >= 0 && it.picture < int(report.pictures.size()))
                    h += QStringLiteral("<img class=\"p\" style=\"left:%1mm;top:%2mm;width:%3mm;height:%4mm\" src=\"data:image/png;base64,%5\">\n")
                             .arg(mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()),
                                  QString::fromLatin1(pictureBytes(report.pictures[size_t(it.picture)]).toBase64()));
                break;
            case TObjectKind::RichText:
                if (const auto [from, to] = richTextRange(it, walk.following()); !std::isinf(from) || !std::isinf(to)) {
                    h += QStringLiteral("<div class=\"r s%1\" style=\"left:%2mm;top:%3mm;width:%4mm;height:%5mm\"><div>%6</div></div>\n")
                             .arg(it.style)
                             .arg(mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()), pieces.piece(it, from, to));
                    break;
                }
                h += QStringLiteral("<div class=\"r s%1\" style=\"left:%2mm;top:%3mm;width:%4mm;height:%5mm\"><div style=\"margin-top:-%6mm\">%7</div></div>\n")
                         .arg(it.style)
                         .arg(mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()), mm(it.clipTop), richTextBody(report, it));
                break;
            default:
                h += QStringLiteral("<div class=\"t s%1\" style=\"left:%2mm;top:%3mm;width:%4mm;height:%5mm\">%6</div>\n")
                         .arg(it.style)
                         .arg(mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()), it.text.toHtmlEscaped());
                break;
            }
        }
        if (!shapes.isEmpty())
            h += QStringLiteral("<svg width=\"%1mm\" height=\"%2mm\" viewBox=\"0 0 %1 %2\">\n%3</svg>\n").arg(mm(page.width), mm(page.height), shapes);
        h += QStringLiteral("</div>\n");
    }
    h += QStringLiteral("</body>\n</html>\n");
    writeAll(fileName, h.toUtf8());
}
