#pragma once

// The Excel imports of the food composition tables and the DRIs standards.
//
// Each table is replaced from one worksheet. Which worksheet column feeds which table column is read
// from an ini-format configuration file (sections SystemInfo and DataCol), one file per table: the
// user's own copy in the configuration folder when there is one, else the default shipped with the
// program (resources/import). The worksheet is read the way the old server-side query saw it:
//   - the first row of the sheet that holds anything is the header row and is never imported;
//   - a column is addressed by its position n (1 = column A), written in DataCol as "<column>_Col";
//   - a row is imported only when its cell in the SystemInfo Key_Col column is numeric (a number,
//     or a text that reads as a decimal number); titles, unit rows, notes and blank rows fall away;
//   - each cell is converted to its table column's type: an empty cell stores NULL (an empty text in
//     a text column), a number cell in a text column its shortest decimal text, a text cell in a
//     number column must read as a number, else the import stops naming the cell.
// The old rows are deleted and the new ones inserted in one transaction, committed only once the
// whole worksheet has been read and converted: a workbook that cannot be read, a configuration
// error or a worksheet without rows leaves the table as it was.

#include "uTDataService.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class TIniFile;

//! Progress of an import: (0, 0) while the workbook is read, then (rows written, rows in all).
using TImportProgress = std::function<void(int done, int total)>;

//! What an import checks of its rows before anything is committed.
struct TImportCheck
{
    //! Once the import's transaction is open, before the old rows go: what the check reads of
    //! the database here, and holds until the commit, cannot change under it.
    std::function<void()> begin;
    //! Sees each converted row as it is read.
    std::function<void(const QVariantList &row)> row;
    //! The rows are read again from the first: those seen so far do not count.
    std::function<void()> restart;
    //! Once every row has been read and written, before the commit; it may ask the database,
    //! and what it raises leaves the table as it was.
    std::function<void()> done;
};

//! One target column of an import.
struct TImportColumn
{
    enum class Kind { Text, Float, Integer };
    enum class Rule {
        Plain,             //!< the configured cell, converted to the column's type
        ZeroUnlessNumeric, //!< the cell when numeric, otherwise 0 (text and empty cells alike)
        CutTrailingMark,   //!< the cell without one trailing non-digit mark ("30%" -> 30, "18~" -> 18)
        Fixed,             //!< the given value for every row; no workbook column
    };

    TImportColumn(const QString &name, Kind type, Rule how = Rule::Plain, const QVariant &value = {})
        : column(name), kind(type), rule(how), fixed(value)
    {
    }

    QString column;
    Kind kind;
    Rule rule;
    QVariant fixed;
};

//! What one import reads: its configuration file, the keys and defaults of its SystemInfo section
//! and its target columns (each Plain, ZeroUnlessNumeric or CutTrailingMark column has the DataCol
//! key "<column>_Col").
struct TImportLayout
{
    QString configFile;
    QString sheetKey;
    QString sheetDefault;
    QString keyColDefault = QStringLiteral("1");
    QString table;
    QList<TImportColumn> columns;
    //! The most characters each text column holds, by lower-case name (the table's declared
    //! lengths); a longer cell is refused as a cell that is no number is.
    QHash<QString, int> textLengths;
};

class TExcelImport
{
public:
    //! The configuration file to use: the user's copy in the configuration folder, else the
    //! shipped default; empty when neither exists.
    static QString LocateConfig(const QString &fileName);

    //! Reads the worksheet the layout names from the workbook and converts every imported row to
    //! the column values, in the layout's column order. Raises EDataError (with the text shown to
    //! the user) for an unreadable workbook, a missing worksheet or an unusable configuration.
    //! Each converted row is also handed to onRow as soon as it is made (the rows after a faulty
    //! one are not), and onRestart is called when the reader delivers the rows again from the
    //! first (the rows handed over so far do not count).
    static QList<QVariantList> ReadRows(const TImportLayout &layout, const QString &configPath, const QString &workbookFile,
                                        const std::function<void(const QVariantList &)> &onRow = {},
                                        const std::function<void()> &onRestart = {});
    //! What every import does before it touches the table: finds the configuration (a "提示" box
    //! and nothing when it is missing), reads and converts the worksheet (errors raise) and shows
    //! a "提示" box and answers nothing when the sheet holds no rows.
    static std::optional<QList<QVariantList>> Prepare(const TImportLayout &layout, const QString &workbookFile,
                                                      const TImportProgress &progress);
    //! The worksheet columns (0-based) the layout reads under the configuration: the key column
    //! first, then each column's source in the layout's order (Fixed columns have none). Raises
    //! EDataError for a missing or invalid position.
    static QList<int> SourceColumns(const TImportLayout &layout, const TIniFile &config);

    //! In one transaction on the dataset's connection: runs the delete statement, then inserts
    //! every row into the layout's table (TClientDataSet::InsertRows). Answers the number of rows inserted; on any error the
    //! transaction is rolled back and the error raised.
    static int ReplaceRows(TClientDataSet *dataSet, const QString &deleteSql, const TImportLayout &layout,
                           const QList<QVariantList> &rows, const TImportProgress &progress = {});

    //! Prepare and ReplaceRows in one: the configuration found, the worksheet read and its rows
    //! put in place of those the delete statement removes, with the same boxes, errors and
    //! progress. The rows are written while the worksheet is still being read, in the
    //! transaction that deletes the old ones (by COPY on a PostgreSQL server), so that they are
    //! never all held at once; a fault, or a sheet without rows, rolls it back. check sees every
    //! converted row and, once the sheet has been read, says before anything is committed
    //! whether the import may go on: what it raises leaves the table as it was.
    static int ImportRows(TClientDataSet *dataSet, const QString &deleteSql, const TImportLayout &layout,
                          const QString &workbookFile, const TImportProgress &progress = {}, const TImportCheck &check = {});

    //! The INSERT statement of the layout's columns with placeholders :p0, :p1, ...
    static QString InsertSql(const TImportLayout &layout);

    //! True when the cell is a number or a text that reads as a decimal number.
    static bool IsNumeric(const QVariant &cell);
    //! The cell as a number; false when it is empty or not numeric.
    static bool ToNumber(const QVariant &cell, double &value);
    //! The trimmed text without one trailing mark that is not a digit ("30%" -> "30"); a plain
    //! "30" stays "30".
    static QString CutTrailingMark(const QString &value);

    //! The two refusals every import shows in a "提示" warning box.
    static void ShowConfigMissing();
    static void ShowNoRows();
};
