// The CSV writer: the rows and columns of the report's data.
#include "uTReportExport.h"
#include "uTReportExportCommon.h"

#include <QStringList>

namespace {

QString csvField(const QString &text, QChar delimiter)
{
    // A field containing the delimiter, a quote or a line break, or with spaces at either end, is
    // quoted with its quotes doubled: a"b becomes "a""b".
    if (text.contains(delimiter) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n'))
        || text.contains(QLatin1Char('\r')) || text != text.trimmed()) {
        QString q = text;
        q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + q + QLatin1Char('"');
    }
    return text;
}

} // namespace

void ReportExport::ToCsv(const TPreparedReport &report, const QString &fileName, QChar delimiter)
{
    const Grid grid = buildGrid(report, true);
    QString out;
    for (const GridRow &row : grid.rows) {
        QStringList fields;
        for (const GridCell &c : row.cells) {
            // Empty fields fill the columns a row skips: a row whose first cell is in column 2
            // starts with two empty fields.
            while (fields.size() < c.col)
                fields << QString();
            if (fields.size() == c.col)
                fields << csvField(c.text, delimiter);
            else
                fields.last() += QLatin1Char(' ') + c.text; // two texts at one edge
        }
        out += fields.join(delimiter) + QStringLiteral("\r\n");
    }
    writeAll(fileName, QByteArray("\xEF\xBB\xBF") + out.toUtf8());
}
