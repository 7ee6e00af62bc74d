#pragma once

#include <QString>
#include <QStringList>

class TClientDataSet;

//! What the grid helpers need of a keyed string grid: row 0 holds the titles, column 0 the row
//! numbers, and the last row, hidden by a height of -1, the column specs; data rows are 1 to
//! RowCount() - 2. A grid control implements it over its own cells.
class TGridAccess
{
public:
    virtual ~TGridAccess() = default;
    virtual int RowCount() const = 0;
    virtual void SetRowCount(int count) = 0;
    virtual int ColCount() const = 0;
    virtual void SetColCount(int count) = 0;
    virtual QString Cell(int col, int row) const = 0;
    virtual void SetCell(int col, int row, const QString &text) = 0;
    virtual int RowHeight(int row) const = 0;
    //! -1 hides the row.
    virtual void SetRowHeight(int row, int height) = 0;
    //! -1 hides the column.
    virtual void SetColWidth(int col, int width) = 0;
};

//! Sets up the columns from entries "title=spec,width": column i + 1 gets the title in row 0 and
//! the upper-cased spec in the last row; a spec starting with "@" hides the column, otherwise the
//! width is set. The last row is hidden and column 0 numbered.
void SetupGridColumns(const QStringList &entries, TGridAccess &grid);
//! Fills the data rows from the dataset, one row per record from the first, growing the grid
//! when needed. A column's spec names its field; "#" marks a whole-number column and "$" a money
//! column (zero shown blank when asked), "@" a hidden column; an empty spec leaves the cell alone.
void FillGridFromDataSet(TGridAccess &grid, TClientDataSet *dataSet, bool blankZeroIntegers, bool blankZeroMoney);
//! Empties the data cells (titles, numbers and specs stay).
void ClearGridCells(TGridAccess &grid);
//! The first data row whose key cell is empty; when there is none the grid grows by five rows and
//! the first new one is answered. -1 on any error.
int GetFreeGridRow(TGridAccess &grid, int keyCol);
//! Empties the row from the first column on (row 0: nothing is emptied) and closes the gaps: the
//! filled rows below move up in their order.
void RemoveGridRow(TGridAccess &grid, int keyCol, int row, int firstCol);
//! The first row from the given one to RowCount() - 2 whose key cell is not empty; 0 when none.
int FindNextFilledRow(TGridAccess &grid, int keyCol, int fromRow);
