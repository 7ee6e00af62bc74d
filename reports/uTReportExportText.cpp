// The plain-text writer: the report's texts on a grid of fixed-width columns, pages apart by a
// form feed.
#include "uTReportExport.h"
#include "uTReportExportCommon.h"

#include <cmath>

namespace {

// Two columns go to the Hangul jamo, the CJK and Yi block from 0x2E80, Hangul syllables,
// compatibility ideographs and forms, and the fullwidth forms and signs. Every other UTF-16 unit,
// each surrogate half included, takes one.
int charColumns(QChar c)
{
    const ushort u = c.unicode();
    // East Asian wide characters take two columns of a fixed-width print.
    return (u >= 0x1100 && (u <= 0x115f || (u >= 0x2e80 && u <= 0xa4cf) || (u >= 0xac00 && u <= 0xd7a3)
                            || (u >= 0xf900 && u <= 0xfaff) || (u >= 0xfe30 && u <= 0xfe4f) || (u >= 0xff00 && u <= 0xff60)
                            || (u >= 0xffe0 && u <= 0xffe6)))
        ? 2
        : 1;
}

int displayWidth(const QString &s)
{
    int w = 0;
    for (const QChar c : s)
        w += charColumns(c);
    return w;
}

// Splits at newlines, then breaks each paragraph before the character that would pass width
// columns. A break never leaves a line empty, so a wide character in a one-column cell still gets
// a line of its own, and width 0 or less means no wrapping. Every paragraph, even an empty one,
// gives one line at least.
QStringList wrapColumns(const QString &text, int width)
{
    QStringList out;
    for (const QString &para : text.split(QLatin1Char('\n'))) {
        QString line;
        int w = 0;
        for (const QChar c : para) {
            const int cw = charColumns(c);
            if (width > 0 && w + cw > width && !line.isEmpty()) {
                out << line;
                line.clear();
                w = 0;
            }
            line += c;
            w += cw;
        }
        out << line;
    }
    return out;
}

constexpr double kTextColumnMm = 2.0; // one column of the plain-text print

} // namespace

void ReportExport::ToText(const TPreparedReport &report, const QString &fileName)
{
    const Grid grid = buildGrid(report, false);
    QString out;
    for (size_t ri = 0; ri < grid.rows.size(); ++ri) {
        if (ri > 0 && grid.rows[ri].page != grid.rows[ri - 1].page)
            out += QLatin1Char('\f');
        const GridRow &row = grid.rows[ri];
        // Each cell starts at the column its left edge falls on, wraps to its width and may take
        // several lines; the row is as tall as its tallest cell.
        std::vector<QStringList> cellLines;
        std::vector<int> starts;
        std::vector<int> widths;
        std::vector<int> aligns;
        int height = 1;
        for (const GridCell &c : row.cells) {
            const TItemStyle &s = report.styles[size_t(c.style)];
            // The cell width less the padding on both sides, in whole 2 mm columns, at least one:
            // a 21 mm cell with 1.5 mm padding gives floor(18 / 2) = 9.
            const int width = std::max(1, int(std::floor((c.width - 2 * s.padding) / kTextColumnMm)));
            cellLines.push_back(wrapColumns(c.text, width));
            // The start column is rounded: a left edge at 10 mm with 1.5 mm padding gives 11.5 / 2
            // = 5.75, so column 6.
            starts.push_back(int(std::lround((c.left + s.padding) / kTextColumnMm)));
            widths.push_back(width);
            aligns.push_back(s.align & Qt::AlignHorizontal_Mask);
            height = std::max(height, int(cellLines.back().size()));
        }
        for (int l = 0; l < height; ++l) {
            QString line;
            int width = 0;
            for (size_t c = 0; c < row.cells.size(); ++c) {
                if (l >= cellLines[c].size())
                    continue;
                const QString &part = cellLines[c][l];
                if (part.isEmpty())
                    continue;
                int start = starts[c];
                // The spare columns shift the start; centring takes half, rounded down, so a
                // 4-column part in 9 columns starts 2 columns later.
                const int room = widths[c] - displayWidth(part);
                if (room > 0 && (aligns[c] & Qt::AlignHCenter))
                    start += room / 2;
                else if (room > 0 && (aligns[c] & Qt::AlignRight))
                    start += room;
                // When an earlier cell has run past this cell's start, a single space is written
                // instead of padding so the two parts never touch; a part that starts a line needs
                // neither.
                const int pad = start - width;
                if (pad > 0) {
                    line += QString(pad, QLatin1Char(' '));
                    width += pad;
                } else if (width > 0) {
                    line += QLatin1Char(' ');
                    ++width;
                }
                line += part;
                width += displayWidth(part);
            }
            out += line + QLatin1Char('\n');
        }
    }
    writeAll(fileName, out.toUtf8());
}
