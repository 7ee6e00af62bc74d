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
};

//! Writes an .xlsx workbook. With inlineStrings the texts are stored in the cells themselves (as
//! streaming writers do) instead of the shared string table. Raises std::runtime_error.
void WriteTestXlsx(const QString &path, const QList<TTestSheet> &sheets, bool inlineStrings = false);
