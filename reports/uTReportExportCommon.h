#pragma once

// What the format writers share: writing a file or failing with the file's name, pictures as
// PNG bytes, and the report's texts as rows and columns.

#include "uTReportPages.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace ReportExport {

[[noreturn]] void cannotWrite(const QString &fileName, const QString &why = QString());
//! Writes the whole file or nothing (the old file stays when writing fails).
void writeAll(const QString &fileName, const QByteArray &data);
//! Raises when the file cannot be made, before a library that reports less clearly tries.
void probeWritable(const QString &fileName);

QByteArray pictureBytes(const QImage &img);

//! A report's pages read in turn, each once, with the page after the current one at hand (the
//! next page's paper, a text continued there).
class PageWalk
{
public:
    explicit PageWalk(const TPreparedReport &report) : m_report(report) {}
    //! Moves on to the next page; false after the last.
    bool next();
    int index() const { return m_index; }
    const TReportPage &page() const { return m_page; }
    //! The page after the current one; none on the last.
    const TReportPage *following() const { return m_following ? &*m_following : nullptr; }

private:
    const TPreparedReport &m_report;
    int m_index = -1;
    TReportPage m_page;
    std::optional<TReportPage> m_following;
};

//! The text a rich-text item prints on its page, for the exports that write each page as it
//! prints: a text split over pages gives each piece the lines whose top falls in it, so that
//! the pieces hold the text once and in order; a text printed whole gives all of it. next is
//! the page after the item's (none after the last page), where the piece that follows it is.
QString richTextPart(const TPreparedReport &report, const TPageItem &item, const TReportPage *next);
//! Where the piece a rich-text item prints lies in its text (mm from the text's top): from the
//! item's clip top (minus infinity for the first piece) to where the piece on the next page starts
//! (infinity for the last). next is the page after the item's, as for richTextPart.
std::pair<double, double> richTextRange(const TPageItem &item, const TReportPage *next);

//! The text of a report as rows and columns: the rows of each band instance from top to
//! bottom, the columns from the distinct left edges of the texts.
struct GridCell
{
    int col = 0;
    double left = 0;
    double width = 0;
    QString text;
    QVariant value;
    int style = 0;
};

struct GridRow
{
    int page = 0;
    std::vector<GridCell> cells;
};

struct Grid
{
    std::vector<double> columns; // left edges, mm
    std::vector<GridRow> rows;
};

//! dataOnly leaves out the column headers repeated on later pages, which a table of the data
//! wants once; page headers and footers stay on every page, as printed (they carry what the
//! page is about, such as the recipe a page of ingredients belongs to). A text split over pages
//! is one cell with dataOnly (its first piece holds it whole), else a cell on each page holding
//! what prints there.
Grid buildGrid(const TPreparedReport &report, bool dataOnly);

} // namespace ReportExport
