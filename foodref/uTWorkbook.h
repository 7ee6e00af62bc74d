#pragma once

// Reading the worksheets of the imports in-process: Excel 97-2003 workbooks (.xls, through freexl)
// and Office Open XML workbooks (.xlsx, through minizip and the expat event parser; the sheets,
// which make up nearly all of a large workbook, through a faster scanner of plain XML that hands
// anything else to expat). The kind is told by the file's first bytes, not by its extension.
//
// A workbook is outside input: a small crafted file can describe far more than it holds (a cell at
// the last column of every row, one huge or millions of tiny shared strings). What a read keeps is
// therefore capped (shared strings by count, texts by their total size, the cells kept by number,
// a single tag by its length), and a workbook beyond a cap is refused with EWorkbookError.

#include "uTErrors.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <stdexcept>
#include <vector>

//! A workbook that cannot be read: missing, not a workbook, damaged, protected, or without the
//! asked worksheet. The message is the text shown to the user.
class EWorkbookError : public EAppError
{
public:
    using EAppError::EAppError;
};

//! One worksheet's cells: rows[r][c] with r and c counted from 0 from the sheet's cell A1. A cell
//! holds a double (numbers, booleans, dates as their serial number in .xlsx), a QString (texts,
//! and dates as text in .xls), or nothing (empty). Rows may be shorter than ColumnCount.
struct TWorksheet
{
    QString name;
    int columnCount = 0;
    std::vector<QVariantList> rows;

    QVariant Cell(int row, int column) const
    {
        if (row < 0 || row >= int(rows.size()) || column < 0 || column >= rows[size_t(row)].size())
            return QVariant();
        return rows[size_t(row)][column];
    }
};

//! Receives the rows of a worksheet as they are read, in ascending order, so that a reader of
//! the rows never holds the whole sheet: each row that holds a kept cell, once, with its number
//! (from 0) and its cells (as in TWorksheet; the list is reused for the next row).
class TWorksheetRows
{
public:
    virtual ~TWorksheetRows() = default;
    virtual void Row(int row, const QVariantList &cells) = 0;
    //! The rows are about to be delivered again from the first: a part the fast reader left to
    //! the full parser, or a sheet whose rows are not stored in order. Forget every row so far.
    virtual void Restart() = 0;
};

class TWorkbook
{
public:
    enum class Format { Xls, Xlsx };

    //! Opens the workbook and reads its sheet names; raises EWorkbookError.
    explicit TWorkbook(const QString &fileName);

    Format FileFormat() const { return m_format; }
    QStringList SheetNames() const { return m_sheets; }
    //! The index of a sheet by name (letter case ignored; a trailing "$", the way the old import
    //! named sheets, is dropped first), -1 when there is none.
    int FindSheet(const QString &name) const;
    //! Reads every cell of the sheet; raises EWorkbookError.
    TWorksheet ReadSheet(int index) const;
    //! Reads the cells of the given columns (0-based) only; any other cell reads as empty. The
    //! leading rows up to and including the first that holds a non-blank cell are kept whole, so
    //! that the header row is the one a whole-sheet read finds. columnCount still counts every
    //! column that holds a value. Raises EWorkbookError.
    TWorksheet ReadSheet(int index, const QList<int> &columns) const;
    //! The same rows handed to the receiver one by one instead of kept; answers the sheet's
    //! column count. Raises EWorkbookError, or what the receiver raises.
    int ReadRows(int index, const QList<int> &columns, TWorksheetRows &rows) const;

private:
    int readXls(int index, const std::vector<char> &keep, TWorksheetRows &rows) const;
    int readXlsx(int index, const std::vector<char> &keep, TWorksheetRows &rows) const;
    static std::vector<char> keptColumns(const QList<int> &columns);

    QString m_fileName;
    Format m_format = Format::Xls;
    QStringList m_sheets;
    QStringList m_sheetParts; // .xlsx: the zip entry of each sheet
    std::shared_ptr<void> m_xls; // .xls: the library's handle, open while the workbook is
};
