/*
 * Helpers over a TGridAccess grid whose last row holds the column specs and stays hidden below the
 * data rows. SetupGridColumns writes titles and specs, and FillGridFromDataSet reads each column's
 * spec to pick a field and format its value. GetFreeGridRow and RemoveGridRow use one key column
 * to tell filled rows from free ones. growKeepingSpecRow is the only place rows are added, so the
 * spec row always moves to the new last row.
 */
#include "uTGridUtils.h"

#include "uTDataService.h"
#include "uTStringUtils.h"

#include <cmath>

namespace {

void numberRows(TGridAccess &grid)
{
    for (int r = 1; r < grid.RowCount(); ++r)
        grid.SetCell(0, r, QString::number(r));
}

// Grows the grid by rows, keeping the key row last and hidden; the rows that became data rows
// are emptied. Answers the first of them.
int growKeepingSpecRow(TGridAccess &grid, int newRowCount)
{
    // The old spec row becomes the first new data row: growing 12 rows to 17 moves the specs from
    // row 11 to row 16, empties rows 11 to 15 and answers 11.
    const int oldLast = grid.RowCount() - 1;
    // Read before resizing, so the old spec row gets the height of an ordinary data row instead of
    // staying hidden.
    const int dataHeight = grid.RowHeight(1);
    grid.SetRowCount(newRowCount);
    const int newLast = newRowCount - 1;
    for (int c = 1; c < grid.ColCount(); ++c) {
        grid.SetCell(c, newLast, grid.Cell(c, oldLast));
        for (int r = oldLast; r < newLast; ++r)
            grid.SetCell(c, r, QString());
    }
    grid.SetRowHeight(oldLast, dataHeight);
    grid.SetRowHeight(newLast, -1);
    numberRows(grid);
    return oldLast;
}

// Currency values show at most four decimals, without trailing zeros.
QString moneyText(double v)
{
    // Rounding before formatting keeps four decimals; trailing zeros are then cut, so 12.5 gives
    // "12.5" and 3.0 gives "3".
    QString s = QString::number(std::round(v * 10000.0) / 10000.0, 'f', 4);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    // A tiny negative value such as -0.00001 rounds to "-0", which is shown as "0".
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

} // namespace

void SetupGridColumns(const QStringList &entries, TGridAccess &grid)
{
    // Columns are only ever added, never removed.
    if (grid.ColCount() < entries.size() + 1)
        grid.SetColCount(int(entries.size()) + 1);
    const int last = grid.RowCount() - 1;
    for (int i = 0; i < entries.size(); ++i) {
        const QString &entry = entries.at(i);
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        // For "姓名=NAME,80" the title is 姓名, the spec NAME and the width 80; an entry without "="
        // gets an empty spec, which filling skips.
        const QString title = eq < 0 ? entry : entry.left(eq);
        QStringList values;
        SplitAtDelimiter(eq < 0 ? QString() : entry.mid(eq + 1), QStringLiteral(","), values);
        const QString spec = values.value(0).toUpper();
        grid.SetCell(i + 1, 0, title);
        grid.SetCell(i + 1, last, spec);
        if (spec.startsWith(QLatin1Char('@'))) {
            grid.SetColWidth(i + 1, -1);
        } else {
            bool ok = false;
            const int width = values.value(1).toInt(&ok);
            if (ok)
                grid.SetColWidth(i + 1, width);
        }
    }
    grid.SetRowHeight(last, -1);
    numberRows(grid);
}

void ClearGridCells(TGridAccess &grid)
{
    for (int r = 1; r <= grid.RowCount() - 2; ++r)
        for (int c = 1; c < grid.ColCount(); ++c)
            grid.SetCell(c, r, QString());
}

void FillGridFromDataSet(TGridAccess &grid, TClientDataSet *dataSet, bool blankZeroIntegers, bool blankZeroMoney)
{
    if (!dataSet)
        return;
    // Five spare rows are added beyond the records, so adding rows afterwards does not resize the
    // grid at once.
    if (dataSet->RecordCount() > grid.RowCount() - 2)
        growKeepingSpecRow(grid, dataSet->RecordCount() + 5);
    ClearGridCells(grid);
    // Taken after any growth, since growing moves the spec row.
    const int last = grid.RowCount() - 1;
    int row = 1;
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next(), ++row) {
        for (int c = 1; c < grid.ColCount(); ++c) {
            const QString spec = grid.Cell(c, last);
            QChar marker;
            QString fieldName = spec;
            if (spec.startsWith(QLatin1Char('@')) || spec.startsWith(QLatin1Char('#')) || spec.startsWith(QLatin1Char('$'))) {
                marker = spec.at(0);
                fieldName = spec.mid(1);
            }
            if (fieldName.isEmpty())
                continue;
            const TField f = dataSet->FieldByName(fieldName);
            QString text;
            if (marker == QLatin1Char('#')) {
                // Zero is tested on the integer value but shown as text, so "0" or a blank
                // replaces whatever the field's own text would be.
                text = f.AsInteger() == 0 ? (blankZeroIntegers ? QString() : QStringLiteral("0")) : f.AsString();
            } else if (marker == QLatin1Char('$')) {
                const double v = f.AsFloat();
                text = v != 0.0 ? moneyText(v) : (blankZeroMoney ? QString() : QStringLiteral("0"));
            } else {
                text = f.AsString();
            }
            grid.SetCell(c, row, text);
        }
    }
}

int GetFreeGridRow(TGridAccess &grid, int keyCol)
{
    try {
        for (int r = 1; r <= grid.RowCount() - 2; ++r)
            if (grid.Cell(keyCol, r).isEmpty())
                return r;
        // A throw from any grid call ends in -1 here.
        return growKeepingSpecRow(grid, grid.RowCount() + 5);
    } catch (...) {
        return -1;
    }
}

int FindNextFilledRow(TGridAccess &grid, int keyCol, int fromRow)
{
    for (int r = fromRow; r <= grid.RowCount() - 2; ++r)
        if (!grid.Cell(keyCol, r).isEmpty())
            return r;
    return 0;
}

void RemoveGridRow(TGridAccess &grid, int keyCol, int row, int firstCol)
{
    int start = row;
    if (row != 0) {
        for (int c = firstCol; c < grid.ColCount(); ++c)
            grid.SetCell(c, row, QString());
    } else {
        start = 1;
    }
    // Each empty key row pulls up the next filled one: keys A, empty, empty, B become A, B.
    // Columns before firstCol stay where they are.
    for (int r = start; r <= grid.RowCount() - 2; ++r) {
        if (!grid.Cell(keyCol, r).isEmpty())
            continue;
        const int next = FindNextFilledRow(grid, keyCol, r);
        if (next == 0)
            break;
        for (int c = firstCol; c < grid.ColCount(); ++c) {
            grid.SetCell(c, r, grid.Cell(c, next));
            grid.SetCell(c, next, QString());
        }
    }
}
