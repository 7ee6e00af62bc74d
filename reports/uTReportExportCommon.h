#pragma once

// What the format writers share: writing a file or failing with the file's name, pictures as
// PNG bytes, and the report's texts as rows and columns.

#include "uTReportPages.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace ReportExport {

[[noreturn]] void cannotWrite(const QString &fileName, const QString &why = QString());
//! Writes the whole file or nothing (the old file stays when writing fails).
void writeAll(const QString &fileName, const QByteArray &data);
//! Raises when the file cannot be made, before a library that reports less clearly tries.
void probeWritable(const QString &fileName);

QByteArray pictureBytes(const QImage &img);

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
//! page is about, such as the recipe a page of ingredients belongs to).
Grid buildGrid(const TPreparedReport &report, bool dataOnly);

} // namespace ReportExport
