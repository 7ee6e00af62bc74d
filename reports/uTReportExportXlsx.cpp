// The xlsx writer: the rows and columns of the report's data through libxlsxwriter, numbers
// kept as numbers.
#include "uTReportExport.h"

#include "uTDataService.h"
#include "uTReportExportCommon.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <map>

#include <xlsxwriter.h>

namespace {

bool isNumber(const QVariant &v)
{
    return IsNumberValue(v) && std::isfinite(v.toDouble());
}

// libxlsxwriter refuses a string of more characters than Excel holds (it counts the characters
// of the UTF-8 text, never more than its UTF-16 units), and with it the whole workbook: a longer
// text is cut at the limit in UTF-16 units, which both accept, never between the two halves of
// a surrogate pair.
QString fitCell(const QString &text)
{
    if (text.size() <= ReportExport::kMaxCellChars)
        return text;
    qsizetype n = ReportExport::kMaxCellChars;
    if (text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

} // namespace

int ReportExport::ToXlsx(const TPreparedReport &report, const QString &fileName)
{
    const Grid grid = buildGrid(report, true);
    // libxlsxwriter only says that it could not create the file: ask first, for the reason.
    probeWritable(fileName);
    lxw_workbook *wb = workbook_new(QFile::encodeName(fileName).constData());
    if (!wb)
        cannotWrite(fileName);
    QString sheet = report.title;
    for (const QChar bad : QStringLiteral("[]:*?/\\"))
        sheet.replace(bad, QLatin1Char('_'));
    sheet = sheet.left(31).trimmed();
    if (sheet.isEmpty() || sheet.startsWith(QLatin1Char('\'')))
        sheet = QStringLiteral("报表");
    lxw_worksheet *ws = workbook_add_worksheet(wb, sheet.toUtf8().constData());
    if (!ws)
        ws = workbook_add_worksheet(wb, nullptr);
    std::map<std::pair<int, bool>, lxw_format *> formats;
    const auto formatFor = [&](int style, bool number) {
        auto &f = formats[{style, number}];
        if (f)
            return f;
        const TItemStyle &s = report.styles[size_t(style)];
        f = workbook_add_format(wb);
        format_set_font_name(f, s.font.family.toUtf8().constData());
        format_set_font_size(f, s.font.size);
        if (s.font.bold)
            format_set_bold(f);
        if (s.font.italic)
            format_set_italic(f);
        const int h = s.align & Qt::AlignHorizontal_Mask;
        if (h & Qt::AlignHCenter)
            format_set_align(f, LXW_ALIGN_CENTER);
        else if (h & Qt::AlignRight)
            format_set_align(f, LXW_ALIGN_RIGHT);
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        if (s.wordWrap)
            format_set_text_wrap(f);
        if (number && !s.format.isEmpty())
            format_set_num_format(f, s.format.toUtf8().constData());
        return f;
    };
    lxw_error err = LXW_NO_ERROR;
    int cut = 0;
    for (size_t r = 0; r < grid.rows.size() && err == LXW_NO_ERROR; ++r) {
        int previousCol = -1;
        for (const GridCell &c : grid.rows[r].cells) {
            if (c.col == previousCol)
                continue; // two texts at one edge: the first wins
            previousCol = c.col;
            const bool number = isNumber(c.value) && !c.text.isEmpty();
            if (number) {
                err = worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c.col), c.value.toDouble(), formatFor(c.style, true));
            } else if (!c.text.isEmpty()) {
                const QString text = fitCell(c.text);
                cut += text.size() < c.text.size();
                err = worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c.col), text.toUtf8().constData(), formatFor(c.style, false));
            }
            if (err != LXW_NO_ERROR)
                break;
        }
    }
    // Column widths follow the distances between the left edges (about 2 mm per character).
    for (size_t c = 0; c < grid.columns.size(); ++c) {
        const double right = c + 1 < grid.columns.size() ? grid.columns[c + 1] : grid.columns[c] + 30;
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::clamp((right - grid.columns[c]) / 2.0, 2.0, 80.0), nullptr);
    }
    const lxw_error closed = workbook_close(wb);
    if (err != LXW_NO_ERROR || closed != LXW_NO_ERROR)
        cannotWrite(fileName, QString::fromUtf8(lxw_strerror(err != LXW_NO_ERROR ? err : closed)));
    return cut;
}
