/*
 * Lists the export formats as file-dialog entries, picks the format a typed file name asks for,
 * sends a prepared report to that format's writer, and paints single pages as images.
 * ReportExportFormatFor reads the "(*.ext ...)" patterns inside the texts that ReportExportFilters
 * builds, so those texts must keep that form. RenderReportPage is what the JPEG writer draws each
 * page with.
 */
#include "uTReportExport.h"
#include "uTReportPreparedFile.h"

#include <QFileInfo>
#include <QPainter>
#include <cmath>

QList<TReportExportFilter> ReportExportFilters()
{
    return {
        {TReportExportFormat::Pdf, QStringLiteral("PDF 文件 (*.pdf)"), QStringLiteral("pdf")},
        {TReportExportFormat::Html, QStringLiteral("HTML 网页 (*.html *.htm)"), QStringLiteral("html")},
        {TReportExportFormat::Rtf, QStringLiteral("RTF 文档 (*.rtf)"), QStringLiteral("rtf")},
        {TReportExportFormat::Text, QStringLiteral("文本文件 (*.txt)"), QStringLiteral("txt")},
        {TReportExportFormat::Csv, QStringLiteral("CSV 文件 (*.csv)"), QStringLiteral("csv")},
        {TReportExportFormat::Xlsx, QStringLiteral("Excel 工作簿 (*.xlsx)"), QStringLiteral("xlsx")},
        {TReportExportFormat::Jpeg, QStringLiteral("JPEG 图片 (*.jpg *.jpeg)"), QStringLiteral("jpg")},
        {TReportExportFormat::Tiff, QStringLiteral("TIFF 图片 (*.tif *.tiff)"), QStringLiteral("tif")},
        {TReportExportFormat::Prepared, PreparedReportFile::Filter(), PreparedReportFile::Suffix()},
    };
}

TReportExportFormat ReportExportFormatFor(QString &fileName, const TReportExportFilter &chosen,
                                          const QList<TReportExportFilter> &filters)
{
    // The extension is compared lowercased on both sides, so "Report.PDF" picks PDF whatever
    // filter was chosen.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (!suffix.isEmpty()) {
        for (const TReportExportFilter &f : filters) {
            // The patterns of the filter's text ("(*.jpg *.jpeg)") are its extensions.
            const QString patterns = f.filter.section(QLatin1Char('('), -1).section(QLatin1Char(')'), 0, 0);
            for (const QString &pattern : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                if (pattern.startsWith(QLatin1String("*.")) && pattern.mid(2).toLower() == suffix)
                    return f.format;
        }
    }
    // No known extension: "report" becomes "report.pdf" under the PDF filter, and "report.foo"
    // becomes "report.foo.pdf".
    fileName += QLatin1Char('.') + chosen.suffix;
    return chosen.format;
}

TReportExportResult ExportReport(const TPreparedReport &report, TReportExportFormat format, const QString &fileName)
{
    // files starts as the one given name; only JPEG replaces it with its own list, and only Xlsx
    // sets cutCells. A writer that raises leaves here without a result.
    TReportExportResult result{{fileName}};
    switch (format) {
    case TReportExportFormat::Pdf:
        ReportExport::ToPdf(report, fileName);
        break;
    case TReportExportFormat::Prepared:
        PreparedReportFile::Save(report, fileName);
        break;
    case TReportExportFormat::Html:
        ReportExport::ToHtml(report, fileName);
        break;
    case TReportExportFormat::Rtf:
        ReportExport::ToRtf(report, fileName);
        break;
    case TReportExportFormat::Text:
        ReportExport::ToText(report, fileName);
        break;
    case TReportExportFormat::Csv:
        ReportExport::ToCsv(report, fileName);
        break;
    case TReportExportFormat::Xlsx:
        result.cutCells = ReportExport::ToXlsx(report, fileName);
        break;
    case TReportExportFormat::Jpeg:
        result.files = ReportExport::ToJpeg(report, fileName);
        break;
    case TReportExportFormat::Tiff:
        ReportExport::ToTiff(report, fileName);
        break;
    }
    return result;
}

QImage RenderReportPage(const TPreparedReport &report, int page, double dpi)
{
    if (page < 0 || page >= report.PageCount())
        return QImage();
    const TReportPage &p = report.pages[size_t(page)];
    const double pxPerMm = dpi / 25.4;
    // Sizes round up so the whole page fits: at 150 dpi, 5.906 px per mm, a 210 mm page is
    // ceil(1240.2) = 1241 px wide.
    QImage img(int(std::ceil(p.width * pxPerMm)), int(std::ceil(p.height * pxPerMm)), QImage::Format_RGB32);
    // The resolution is stored in the image as well (150 dpi is 5906 dots per metre), so the JPEG
    // writer can record it.
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    // A new RGB32 image has undefined pixels and no transparency, so the paper is filled white
    // before painting.
    img.fill(Qt::white);
    QPainter painter(&img);
    PaintReportPage(painter, report, page, QPointF(0, 0), pxPerMm);
    painter.end();
    return img;
}
