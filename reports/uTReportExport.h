#pragma once

#include "uTReportPages.h"

#include <QImage>
#include <QStringList>

enum class TReportExportFormat { Pdf, Html, Rtf, Text, Csv, Xlsx, Jpeg, Tiff };

//! One entry of the export file dialog.
struct TReportExportFilter
{
    TReportExportFormat format;
    QString filter; // "PDF 文件 (*.pdf)"
    QString suffix; // "pdf"
};

//! The formats a prepared report can be saved in, in the order the dialog offers them.
QList<TReportExportFilter> ReportExportFilters();

//! Writes a prepared report in a format. Answers the files written (JPEG writes one file per
//! page: the first under the given name, the others numbered "_2", "_3" ...). Raises
//! EReportError when a file cannot be written.
QStringList ExportReport(const TPreparedReport &report, TReportExportFormat format, const QString &fileName);

//! A page as an image at a resolution (white paper).
QImage RenderReportPage(const TPreparedReport &report, int page, double dpi);

namespace ReportExport {
void ToPdf(const TPreparedReport &report, const QString &fileName);
void ToHtml(const TPreparedReport &report, const QString &fileName);
void ToRtf(const TPreparedReport &report, const QString &fileName);
void ToText(const TPreparedReport &report, const QString &fileName);
//! Fields separated by ";" as the old export wrote them; UTF-8 with a byte-order mark so that
//! spreadsheet programs read the Chinese text.
void ToCsv(const TPreparedReport &report, const QString &fileName, QChar delimiter = QLatin1Char(';'));
void ToXlsx(const TPreparedReport &report, const QString &fileName);
QStringList ToJpeg(const TPreparedReport &report, const QString &fileName, double dpi = 150, int quality = 90);
//! One multi-page TIFF file.
void ToTiff(const TPreparedReport &report, const QString &fileName, double dpi = 150);
} // namespace ReportExport
