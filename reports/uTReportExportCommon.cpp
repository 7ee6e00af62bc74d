/*
 * Shared pieces of the format writers: failing with the file's name, writing a file whole, PNG
 * bytes, a walk over the pages with the next one at hand, and the report's texts as a grid.
 * richTextRange looks on the following page, which PageWalk holds, for where a split rich text
 * continues; richTextPart and buildGrid build on it.
 */
#include "uTReportExportCommon.h"

#include "uTReportTemplate.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <map>

namespace {

bool isTextItem(const TPageItem &i)
{
    return i.kind == TObjectKind::Text || i.kind == TObjectKind::RichText;
}

long xKey(double x)
{
    // Left edges that round to the same half millimetre share a key: 10.1 and 10.2 mm both give
    // 20, one column at 10 mm.
    return std::lround(x * 2); // half millimetres
}

// The piece of the same text that continues an item on the next page.
bool continues(const TPageItem &piece, const TPageItem &item)
{
    // A later piece has a larger clip top; left edge and width must match within 0.001 mm, and
    // style and text exactly.
    return piece.kind == TObjectKind::RichText && piece.continuation && piece.style == item.style && piece.clipTop > item.clipTop
        && std::abs(piece.rect.left() - item.rect.left()) < 0.001 && std::abs(piece.rect.width() - item.rect.width()) < 0.001
        && piece.text == item.text;
}

} // namespace

bool ReportExport::PageWalk::next()
{
    if (m_index + 1 >= m_report.PageCount())
        return false;
    ++m_index;
    // The page read ahead on the previous call is moved in, not copied again, so at most two pages
    // are held at once.
    m_page = m_following ? std::move(*m_following) : m_report.pages[size_t(m_index)];
    m_following.reset();
    if (m_index + 1 < m_report.PageCount())
        m_following = m_report.pages[size_t(m_index + 1)];
    return true;
}

std::pair<double, double> ReportExport::richTextRange(const TPageItem &item, const TReportPage *next)
{
    // A piece ends where the next one starts: the same boundary on both sides, so that each line
    // falls in exactly one of them.
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    double to = kInfinity;
    if (next) {
        for (const TPageItem &piece : next->items) {
            if (continues(piece, item)) {
                to = piece.clipTop;
                break;
            }
        }
    }
    // A first piece starts at minus infinity; with no matching piece on the next page, or no next
    // page, the end stays infinite.
    return {item.continuation ? item.clipTop : -kInfinity, to};
}

QString ReportExport::richTextPart(const TPreparedReport &report, const TPageItem &item, const TReportPage *next)
{
    const auto laid = report.RichText(item);
    const auto [from, to] = richTextRange(item, next);
    if (std::isinf(from) && std::isinf(to))
        return laid->PlainText();
    QString text = laid->PlainText(from, to);
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1); // the end of the paragraph the page ends with
    return text;
}

void ReportExport::cannotWrite(const QString &fileName, const QString &why)
{
    throw EReportError(QStringLiteral("无法写入文件：%1%2").arg(fileName, why.isEmpty() ? QString() : QStringLiteral("\n") + why));
}

void ReportExport::writeAll(const QString &fileName, const QByteArray &data)
{
    // QSaveFile writes to a temporary file; commit replaces the target only if all writing
    // succeeded, and errorString then gives the reason.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        cannotWrite(fileName, f.errorString());
    f.write(data);
    if (!f.commit())
        cannotWrite(fileName, f.errorString());
}

void ReportExport::probeWritable(const QString &fileName)
{
    // Opening for writing creates the file or empties an existing one; the handle closes when
    // probe goes out of scope.
    QFile probe(fileName);
    if (!probe.open(QIODevice::WriteOnly))
        cannotWrite(fileName, probe.errorString());
}

QByteArray ReportExport::pictureBytes(const QImage &img)
{
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return png;
}

ReportExport::Grid ReportExport::buildGrid(const TPreparedReport &report, bool dataOnly)
{
    Grid grid;
    std::map<long, int> columnOf;
    QHash<int, std::pair<size_t, size_t>> lastCellOfStyle;
    for (PageWalk walk(report); walk.next();) {
        const int p = walk.index();
        const auto &items = walk.page().items;
        size_t i = 0;
        while (i < items.size()) {
            size_t j = i;
            // Consecutive items with the same line value form one group; each group starts a new
            // row, since currentY is reset for it.
            while (j < items.size() && items[j].line == items[i].line)
                ++j;
            std::vector<const TPageItem *> bucket;
            for (size_t k = i; k < j; ++k) {
                const TPageItem &it = items[k];
                if (!isTextItem(it))
                    continue;
                if (dataOnly && it.repeated)
                    continue;
                if (it.continuation && dataOnly) {
                    if (it.kind == TObjectKind::RichText)
                        continue; // the first piece's cell holds the whole text
                    // With dataOnly, a plain-text continuation is appended to the last cell made
                    // for its style; if no such cell exists yet, it becomes a cell of its own.
                    const auto found = lastCellOfStyle.constFind(it.style);
                    if (found != lastCellOfStyle.constEnd()) {
                        grid.rows[found->first].cells[found->second].text += it.text;
                        continue;
                    }
                }
                bucket.push_back(&it);
            }
            i = j;
            // Tops are compared in half millimetres, so items whose tops round alike share a row,
            // left to right; stable_sort keeps item order for equal keys.
            std::stable_sort(bucket.begin(), bucket.end(), [](const TPageItem *a, const TPageItem *b) {
                const long ya = std::lround(a->rect.top() * 2), yb = std::lround(b->rect.top() * 2);
                return ya != yb ? ya < yb : a->rect.left() < b->rect.left();
            });
            long currentY = LONG_MIN;
            for (const TPageItem *it : bucket) {
                const long y = std::lround(it->rect.top() * 2);
                if (y != currentY || grid.rows.empty()) {
                    grid.rows.push_back(GridRow{p, {}});
                    currentY = y;
                }
                GridCell c;
                c.left = it->rect.left();
                c.width = it->rect.width();
                c.text = it->kind == TObjectKind::RichText && !dataOnly ? richTextPart(report, *it, walk.following())
                                                                         : report.PlainText(*it);
                c.value = it->value;
                c.style = it->style;
                columnOf[xKey(c.left)] = 0;
                grid.rows.back().cells.push_back(c);
                lastCellOfStyle.insert(it->style, {grid.rows.size() - 1, grid.rows.back().cells.size() - 1});
            }
        }
    }
    int n = 0;
    // std::map runs in key order, so column numbers rise with the left edge: keys 20 and 100
    // become columns 0 and 1, at 10 and 50 mm.
    for (auto &[x, col] : columnOf) {
        col = n++;
        grid.columns.push_back(double(x) / 2);
    }
    for (GridRow &r : grid.rows) {
        for (GridCell &c : r.cells)
            c.col = columnOf[xKey(c.left)];
        std::sort(r.cells.begin(), r.cells.end(), [](const GridCell &a, const GridCell &b) { return a.col < b.col; });
    }
    return grid;
}
