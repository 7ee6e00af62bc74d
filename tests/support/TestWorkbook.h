#pragma once

#include <QList>
#include <QString>
#include <QVariant>

//! One worksheet of a test workbook: rows of cells from A1; a double is written as a number, a
//! string as a text, anything else leaves the cell empty.
struct TTestSheet
{
    QString name;
    QList<QVariantList> rows;
    //! The size an .xls sheet declares (its DIMENSIONS record); 0: the size of its rows.
    quint32 declaredRows = 0;
    quint16 declaredColumns = 0;
};

//! Writes an .xlsx workbook. With inlineStrings the texts are stored in the cells themselves (as
//! streaming writers do) instead of the shared string table. Raises std::runtime_error.
void WriteTestXlsx(const QString &path, const QList<TTestSheet> &sheets, bool inlineStrings = false);

//! Writes an Excel 97-2003 workbook (BIFF8 in a compound file): texts through the shared string
//! table, numbers as NUMBER cells, as the usual writers do; an empty text leaves the cell empty,
//! as Excel does. Up to 65,536 rows of 256 columns. With fragmented the stream's
//! sectors lie in the file in reverse order, chained back to front. Raises std::runtime_error.
void WriteTestXls(const QString &path, const QList<TTestSheet> &sheets, bool fragmented = false);
