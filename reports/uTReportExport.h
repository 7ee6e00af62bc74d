#pragma once

#include "uTReportPages.h"

#include <QImage>
#include <QStringList>
#include <memory>

class TReportEngine;

//! Prepared is the program's own file of the laid-out pages, which the preview opens again.
enum class TReportExportFormat { Pdf, Html, Rtf, Text, Csv, Xlsx, Jpeg, Tiff, Prepared };

//! One entry of the export file dialog.
struct TReportExportFilter
{
    TReportExportFormat format;
    QString filter; // "PDF 文件 (*.pdf)"
    QString suffix; // "pdf"
};

//! The formats a prepared report can be saved in, in the order the dialog offers them.
QList<TReportExportFilter> ReportExportFilters();
//! The format a file is written in when the operator typed its name under a filter: the typed
//! extension of a known format decides; a name without one, or with an unknown one, gets the
//! filter's extension appended (fileName changes then).
TReportExportFormat ReportExportFormatFor(QString &fileName, const TReportExportFilter &chosen,
                                          const QList<TReportExportFilter> &filters = ReportExportFilters());

//! What an export wrote.
struct TReportExportResult
{
    //! JPEG writes one file per page: the first under the given name, the others numbered
    //! "_2", "_3" ...
    QStringList files;
    //! Spreadsheet cells whose text is longer than a cell holds, written cut at that length
    //! (the operator is told: the file does not hold the whole text).
    int cutCells = 0;
};

//! Writes a prepared report in a format. Raises EReportError when a file cannot be written.
TReportExportResult ExportReport(const TPreparedReport &report, TReportExportFormat format, const QString &fileName);

//! A page as an image at a resolution (white paper).
QImage RenderReportPage(const TPreparedReport &report, int page, double dpi);

//! A PDF file written page by page as a report is laid out (TReportEngine::PrepareReport with
//! a sink): only the page being written is in memory, however long the report. Raises
//! EReportError when the file cannot be written; a writer destroyed before Finish (the layout
//! failed) removes its unfinished file.
class TReportPdfWriter : public TReportPageSink
{
public:
    TReportPdfWriter(const QString &fileName, const QString &title);
    ~TReportPdfWriter() override;
    void AddPage(const TPreparedReport &report, const TReportPage &page) override;
    //! Ends the file; without it the file is incomplete.
    void Finish();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

namespace ReportExport {
void ToPdf(const TPreparedReport &report, const QString &fileName);
//! Mends the text maps of a PDF file the report's pages were painted into by another device (a
//! printer printing to a file), as ToPdf does its own: the text then copies and searches as
//! printed.
void RepairPdfText(const TPreparedReport &report, const QString &fileName);
//! Lays the report out straight into the file, page by page (see TReportPdfWriter).
void ToPdf(const TReportEngine &engine, const QString &fileName);
void ToHtml(const TPreparedReport &report, const QString &fileName);
void ToRtf(const TPreparedReport &report, const QString &fileName);
void ToText(const TPreparedReport &report, const QString &fileName);
//! Fields separated by ";" as the old export wrote them; UTF-8 with a byte-order mark so that
//! spreadsheet programs read the Chinese text.
void ToCsv(const TPreparedReport &report, const QString &fileName, QChar delimiter = QLatin1Char(';'));
//! The characters an Excel cell holds at most, counted as Excel counts them (UTF-16 units).
constexpr qsizetype kMaxCellChars = 32767;
//! A text longer than a cell holds is written cut at kMaxCellChars. Answers the cells cut.
int ToXlsx(const TPreparedReport &report, const QString &fileName);
QStringList ToJpeg(const TPreparedReport &report, const QString &fileName, double dpi = 150, int quality = 90);
//! One multi-page TIFF file.
void ToTiff(const TPreparedReport &report, const QString &fileName, double dpi = 150);
} // namespace ReportExport
