// The RTF writer: every text in a frame placed on its page, lines and boxes as drawing
// objects.
#include "uTReportExport.h"
#include "uTReportExportCommon.h"

#include <QTextCodec>
#include <algorithm>
#include <cmath>

namespace {

// Converts millimetres to twips, the RTF unit of 1440 per inch, rounded to the nearest whole
// number: 10 mm gives 10 × 1440 / 25.4 ≈ 566.9, so 567.
int twips(double millimetres)
{
    return int(std::lround(millimetres * 1440.0 / 25.4));
}

QByteArray rtfText(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\r') {
            continue;
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

// Encodes a font family for the font table: its bytes in GBK, or Latin-1 when no GBK codec exists.
// ASCII is kept, except the characters that would end a name or a group, and every other byte is
// written as a \'hh hex escape.
QByteArray rtfFontName(const QString &family)
{
    // The font table is read in the document's code page (936).
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    QByteArray out;
    const QByteArray bytes = gbk ? gbk->fromUnicode(family) : family.toLatin1();
    for (const char ch : bytes) {
        const unsigned char b = static_cast<unsigned char>(ch);
        // ";" ends a font table entry, so it is escaped along with the group characters.
        if (b < 0x80 && b != '\\' && b != '{' && b != '}' && b != ';')
            out += char(b);
        else
            out += "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
    }
    return out;
}

} // namespace

// Builds the body in one pass over the pages while fontIndex and colorIndex fill the two tables,
// then writes the header, font table, colour table, title, first paper size and the body, and
// saves it all at once.
void ReportExport::ToRtf(const TPreparedReport &report, const QString &fileName)
{
    QByteArray r;
    // Fonts and colours are collected first: the tables come before the text.
    QStringList fonts;
    QList<QColor> colors = {QColor(Qt::black)};
    // Answers the family's position in the font table, appending it on first use; the position
    // becomes the \fN number.
    const auto fontIndex = [&](const QString &f) {
        int i = int(fonts.indexOf(f));
        if (i < 0) {
            fonts << f;
            i = int(fonts.size()) - 1;
        }
        return i;
    };
    // Alpha is dropped so that colours differing only in transparency share one entry. The answer
    // is shifted by one because the written \colortbl starts with an empty automatic entry: black,
    // first in colors, is \cf1.
    const auto colorIndex = [&](const QColor &c) {
        const QColor opaque = QColor(c.red(), c.green(), c.blue());
        int i = int(colors.indexOf(opaque));
        if (i < 0) {
            colors << opaque;
            i = int(colors.size()) - 1;
        }
        return i + 1; // entry 0 is the automatic colour
    };
    QByteArray body;
    for (PageWalk walk(report); walk.next();) {
        for (const TPageItem &it : walk.page().items) {
            const TItemStyle &s = report.styles[size_t(it.style)];
            const QRectF &rc = it.rect;
            if (it.kind == TObjectKind::Line || it.kind == TObjectKind::Rect) {
                // colorIndex answers the 1-based table number; one less is its position in colors,
                // and the call also adds the colour to the table.
                const int c = colorIndex(s.color) - 1;
                const QColor col = colors[c];
                // The drawing object is anchored to the page, so its coordinates are page
                // positions in twips rather than offsets from the paragraph.
                QByteArray d = "{\\*\\do\\dobxpage\\dobypage\\dodhgt0";
                if (it.kind == TObjectKind::Line) {
                    // A line may run right to left or bottom to top, so the object box starts at
                    // the smaller corner and both points are given relative to it. A line from
                    // (30,10) to (10,20) gets a box at (10,10) with points (20,0) and (0,10).
                    const double x = std::min(rc.left(), rc.right()), y = std::min(rc.top(), rc.bottom());
                    d += "\\dpline\\dpptx" + QByteArray::number(twips(rc.left() - x)) + "\\dppty" + QByteArray::number(twips(rc.top() - y))
                        + "\\dpptx" + QByteArray::number(twips(rc.right() - x)) + "\\dppty" + QByteArray::number(twips(rc.bottom() - y))
                        + "\\dpx" + QByteArray::number(twips(x)) + "\\dpy" + QByteArray::number(twips(y))
                        + "\\dpxsize" + QByteArray::number(twips(std::fabs(rc.width()))) + "\\dpysize" + QByteArray::number(twips(std::fabs(rc.height())));
                } else {
                    d += "\\dprect\\dpx" + QByteArray::number(twips(rc.left())) + "\\dpy" + QByteArray::number(twips(rc.top()))
                        + "\\dpxsize" + QByteArray::number(twips(rc.width())) + "\\dpysize" + QByteArray::number(twips(rc.height()));
                    if (s.fill.isValid())
                        d += "\\dpfillfgcr" + QByteArray::number(s.fill.red()) + "\\dpfillfgcg" + QByteArray::number(s.fill.green())
                            + "\\dpfillfgcb" + QByteArray::number(s.fill.blue()) + "\\dpfillpat1";
                    else
                        d += "\\dpfillpat0";
                }
                // The line width is at least 0.1 mm (6 twips), so a zero frame width still draws a
                // hairline.
                d += "\\dplinew" + QByteArray::number(twips(std::max(0.1, s.frameWidth))) + "\\dplinecor" + QByteArray::number(col.red())
                    + "\\dplinecog" + QByteArray::number(col.green()) + "\\dplinecob" + QByteArray::number(col.blue()) + "}";
                // Each drawing object sits in its own paragraph at \fs2, a one-point font, so the
                // anchoring paragraph takes almost no room in the flow.
                body += "{\\pard\\plain\\fs2" + d + "\\par}\n";
                continue;
            }
            // Each text or picture goes in a frame positioned against the page. A minus sign
            // before \absh makes the height exact rather than a minimum, and the style's padding
            // goes in \dfrmtxtx.
            QByteArray frame = "\\pard\\plain\\pvpg\\phpg\\posx" + QByteArray::number(twips(rc.left())) + "\\posy"
                + QByteArray::number(twips(rc.top())) + "\\absw" + QByteArray::number(twips(rc.width())) + "\\absh-"
                + QByteArray::number(twips(rc.height())) + "\\dxfrtext0\\dfrmtxtx" + QByteArray::number(twips(s.padding)) + "\\dfrmtxty0";
            const int h = s.align & Qt::AlignHorizontal_Mask;
            // The tests run in this order, so when several horizontal bits are set, centre wins
            // over right and right over justify; no bit at all gives left.
            frame += (h & Qt::AlignHCenter) ? "\\qc" : (h & Qt::AlignRight) ? "\\qr" : (h & Qt::AlignJustify) ? "\\qj" : "\\ql";
            // Border widths are clamped to 1..75 twips, the range RTF border widths take; a zero
            // frame width still draws 1 twip.
            const QByteArray border = "\\brdrs\\brdrw" + QByteArray::number(std::clamp(twips(s.frameWidth), 1, 75));
            if (s.frame & FrameTop)
                frame += "\\brdrt" + border;
            if (s.frame & FrameLeft)
                frame += "\\brdrl" + border;
            if (s.frame & FrameBottom)
                frame += "\\brdrb" + border;
            if (s.frame & FrameRight)
                frame += "\\brdrr" + border;
            if (s.fill.isValid())
                frame += "\\cbpat" + QByteArray::number(colorIndex(s.fill));
            // \fs counts half-points, so a 10.5 pt font is written as 21.
            QByteArray run = "\\f" + QByteArray::number(fontIndex(s.font.family)) + "\\fs" + QByteArray::number(std::lround(s.font.size * 2))
                + "\\cf" + QByteArray::number(colorIndex(s.color));
            if (s.font.bold)
                run += "\\b";
            if (s.font.italic)
                run += "\\i";
            if (s.font.underline)
                run += "\\ul";
            if (it.kind == TObjectKind::Picture) {
                // An item whose picture index lies outside the report's pictures writes nothing.
                if (it.picture < 0 || it.picture >= int(report.pictures.size()))
                    continue;
                const QImage &img = report.pictures[size_t(it.picture)];
                // The image bytes from pictureBytes are written in hex. \picw and \pich give the
                // size in pixels, and \picwgoal and \pichgoal give the item's size on the page in
                // twips, so the reader scales the image to the rectangle.
                body += "{" + frame + "{\\pict\\pngblip\\picw" + QByteArray::number(img.width()) + "\\pich" + QByteArray::number(img.height())
                    + "\\picwgoal" + QByteArray::number(twips(rc.width())) + "\\pichgoal" + QByteArray::number(twips(rc.height())) + "\n"
                    + pictureBytes(img).toHex() + "}\\par}\n";
                continue;
            }
            // Rich text is cut by richTextPart, which is also given the following page; every
            // other item prints its text as it stands.
            const QString text = it.kind == TObjectKind::RichText ? richTextPart(report, it, walk.following()) : it.text;
            body += "{" + frame + run + " " + rtfText(text) + "\\par}\n";
        }
        // Before each following page a new section begins with that page's own paper size and zero
        // margins, so pages of differing sizes keep their sizes.
        if (const TReportPage *next = walk.following()) {
            body += "\\sect\\sectd\\pgwsxn" + QByteArray::number(twips(next->width)) + "\\pghsxn" + QByteArray::number(twips(next->height))
                + "\\marglsxn0\\margrsxn0\\margtsxn0\\margbsxn0\\sbkpage\n";
        }
    }
    // \ansicpg936 declares the GBK code page that rtfFontName encodes names in, and \deff0 makes
    // the first table entry the default font.
    r += "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\n{\\fonttbl";
    // With no text item the table would be empty while \deff0 names font 0, so one default family
    // is added.
    if (fonts.isEmpty())
        fonts << QStringLiteral("宋体");
    for (int i = 0; i < fonts.size(); ++i)
        r += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset134 " + rtfFontName(fonts[i]) + ";}";
    r += "}\n{\\colortbl;";
    for (const QColor &c : colors)
        r += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" + QByteArray::number(c.blue()) + ";";
    r += "}\n{\\info{\\title " + rtfText(report.title) + "}}\n";
    // The header carries the first page's paper size, or a default page's when the report has
    // none; later pages set theirs in their sections.
    const QSizeF first = report.pages.empty() ? QSizeF(TReportPage().width, TReportPage().height) : report.pages.PaperSize(0);
    r += "\\paperw" + QByteArray::number(twips(first.width())) + "\\paperh" + QByteArray::number(twips(first.height()))
        + "\\margl0\\margr0\\margt0\\margb0\\sectd\\pgwsxn" + QByteArray::number(twips(first.width())) + "\\pghsxn"
        + QByteArray::number(twips(first.height())) + "\n";
    r += body;
    r += "}\n";
    writeAll(fileName, r);
}
