#pragma once

#include "uTControls.h"
#include "uTCurrency.h"

#include <QAbstractTableModel>
#include <QBitArray>
#include <QVariant>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVector>
#include <functional>
#include <stdexcept>

class TClientDataSet;

//! Appends the pieces of the text between delimiters to the list, each trimmed.
void SplitTrimmed(const QString &text, QChar delimiter, QStringList &list);

//! How a column shows its cells, from the first character of its key.
enum class TvxColumnKind { Text, Hidden, Number, Money };
TvxColumnKind ColumnKindOfKey(const QString &key);
//! The key without its "@", "#" or "$" marker: the name of the dataset field of the column.
QString FieldNameOfKey(const QString &key);

//! One column description "caption=key,width" read apart; the key is upper-cased and keeps its
//! marker, a hidden column has the width -1.
struct TvxColumnSpec
{
    QString caption;
    QString key;
    int width = -1;
    TvxColumnKind kind = TvxColumnKind::Text;

    static TvxColumnSpec Parse(const QString &spec);
};

//! The column specifications of a grid, built one column at a time.
class TvxGridHeadConfigs : public QStringList
{
public:
    void AddColumn(const QString &caption, const QString &key, int width);
};

class TvxStringGridModel;

//! The texts a grid shows for rows of values read elsewhere (a query of another thread): what the
//! grid would show for a dataset row of the same fields, for the columns it had when this was
//! made. Made on the grid's thread (TvxStringGridModel::RowTexts), used on any.
class TvxRowTexts
{
public:
    //! Finds each column's field among the fields the rows come with; false when one is missing
    //! (the texts are then not to be made).
    bool Bind(const QStringList &fields);
    //! A grid row's texts for a row of values in the bound fields' order.
    QVector<QString> Texts(const QVariantList &row) const;
    bool IsEmpty() const { return m_columns == 0; }
    int Columns() const { return m_columns; }

private:
    friend class TvxStringGridModel;
    struct TSource
    {
        int column;
        QString field;
        TvxColumnKind kind;
        int index = -1;
    };
    QList<TSource> m_sources;
    int m_columns = 0;
    bool m_blankZeroNumbers = false;
    bool m_blankZeroMoney = false;
};

//! The cells of one grid column, read and written by row index (0 is the title row).
class TvxGridColumnCells
{
public:
    //! One cell: reads as its text, takes a text by assignment.
    class Cell
    {
    public:
        Cell(TvxStringGridModel *model, int column, int row) : m_model(model), m_column(column), m_row(row) {}
        operator QString() const;
        Cell &operator=(const QString &text);
        Cell &operator=(const Cell &other) { return *this = QString(other); }

    private:
        TvxStringGridModel *m_model;
        int m_column;
        int m_row;
    };

    TvxGridColumnCells(TvxStringGridModel *model, int column) : m_model(model), m_column(column) {}
    int Column() const { return m_column; }
    int Count() const;
    QString Get(int row) const;
    void Set(int row, const QString &text) const;
    QString operator[](int row) const { return Get(row); }
    Cell operator[](int row) { return Cell(m_model, m_column, row); }

private:
    TvxStringGridModel *m_model;
    int m_column;
};

//! The cells of a keyed string grid, free of widgets. Cells are addressed as in a string grid,
//! (column, row): row 0 holds the titles, column 0 the row numbers, and the last row the
//! upper-cased column keys, which every operation that changes the number of rows keeps last.
//! As an item model it shows the data rows and data columns only; the titles and row numbers
//! are its header data and the key row is never shown.
class TvxStringGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TvxStringGridModel(QObject *parent = nullptr);

    int RowCount() const { return int(m_rows.size()) + 2; }
    int ColCount() const { return int(m_keys.size()); }
    //! Changes the number of columns (at least 1); the cells of dropped columns are emptied.
    void SetColCount(int count);
    QString Cell(int column, int row) const;
    //! Raises EControlError for a cell outside the grid.
    void SetCell(int column, int row, const QString &text);

    //! Applies the specifications to columns 1, 2, ...; answers them read apart.
    QList<TvxColumnSpec> SetColumnSpecs(const QStringList &specs);
    //! Raised by every SetColumnSpecs, so that holders of a key map know it went stale.
    int SpecGeneration() const { return m_specGeneration; }
    void BuildKeyMap();
    bool KeyMapEmpty() const { return m_keyMap.isEmpty(); }
    //! Column index of a key (marker included, letter case ignored). Raises
    //! "错误：列还没有初始化。" before any column is described and "not Found column: " + key.
    int IndexOfKey(const QString &key) const;
    TvxGridColumnCells ColumnByKey(const QString &key);
    //! The cell of the key's column at the row; "not Found column: " + key when no column has it.
    QString GetCellByKey(const QString &key, int row) const;
    QString GetColumnKey(int column) const;
    TvxColumnKind ColumnKind(int column) const;

    void ClearCells();
    //! Holds back the views' change signals while a form writes many cells (an editor showing its
    //! record): the views hear of the changes once, when the last EndUpdate comes.
    void BeginUpdate() { ++m_updating; }
    void EndUpdate();
    //! BeginUpdate for the guard's lifetime.
    class TUpdateGuard
    {
    public:
        explicit TUpdateGuard(TvxStringGridModel *model) : m_model(model) { m_model->BeginUpdate(); }
        ~TUpdateGuard() { m_model->EndUpdate(); }
        TUpdateGuard(const TUpdateGuard &) = delete;
        TUpdateGuard &operator=(const TUpdateGuard &) = delete;

    private:
        TvxStringGridModel *m_model;
    };
    //! The first data row whose cell in the column is empty; when every data row is filled, adds
    //! KeepBlankRow + 1 rows and answers the first new one; -1 on any failure.
    int FindBlankRowInColumn(int column);
    int FindBlankRow(const QString &key);
    //! Adds empty data rows after the last one (the key row stays last); answers the first.
    int AddBlankRows(int count);
    //! Empties the row from the first column on and moves later filled rows up so that the rows
    //! whose test-column cell is filled stay contiguous; row 0 only compacts.
    void DeleteRow(int testColumn, int row, int firstColumn);
    void DeleteRowByKey(const QString &key, int row, int firstColumn);
    //! Sets the number of rows (at least the title and key rows), keeping the key row last.
    void ResizeRows(int count);
    void UpdateRowNumbers();
    //! Numbers the data rows from the grid row on, telling a view of the numbers that changed.
    void UpdateRowNumbersFrom(int row);
    //! Fills the grid from the dataset's rows: one row per record, each column from the field its
    //! key names; number and money columns as plain numeric text, zeros blank when asked. The
    //! dataset's cursor stays where it was. A key that names no field raises before anything changes.
    //! With onlyRows, just those dataset rows (0-based), in that order: a filtered view of a list
    //! that stays loaded.
    void LoadFromDataSet(TClientDataSet *dataSet, bool blankZeroNumbers, bool blankZeroMoney,
                         const QList<int> *onlyRows = nullptr);
    //! The rows LoadFromDataSet shows, as texts: a form that shows many subsets of one list (a
    //! picker's filter at each keystroke) makes them once and hands subsets to LoadRows.
    QList<QVector<QString>> RowsFromDataSet(const TClientDataSet *dataSet, bool blankZeroNumbers, bool blankZeroMoney,
                                            const QList<int> *onlyRows = nullptr) const;
    //! How rows of the dataset's fields, read elsewhere, are shown now: as InsertDataSetRows
    //! would show them beside the rows ShowDataSetRows shows. A key that names no field raises.
    TvxRowTexts RowTexts(const TClientDataSet *dataSet) const;
    //! The text a cell of that kind shows for the value (see LoadFromDataSet).
    static QString CellText(const QVariant &value, TvxColumnKind kind, bool blankZeroNumbers, bool blankZeroMoney);
    //! Shows rows made by RowsFromDataSet for the current columns: all, or only those listed,
    //! in that order.
    void LoadRows(const QList<QVector<QString>> &rows, const QList<int> *only);
    //! Shows the dataset's listed rows (0-based, in that order) as LoadFromDataSet does, each row's
    //! texts made when the row is first read (painted, or asked for by a cell): a list of any
    //! length shows at once, and only the rows looked at are written out. The dataset stays open
    //! with the same rows while the grid shows them (rows it no longer has show blank); a change
    //! of the grid's rows or columns other than a new load makes the rest of the rows first. A
    //! key that names no field raises before anything changes.
    void ShowDataSetRows(const TClientDataSet *dataSet, const QList<int> &rows, bool blankZeroNumbers, bool blankZeroMoney);
    //! Adds the dataset's rows from the first given to its last after the rows ShowDataSetRows
    //! shows of it (before the blank rows kept after them), each written out when first read, as
    //! rows inserted rather than a reset: a view keeps its place, current cell and selection
    //! while a list read in parts comes in. Nothing when the grid does not show that dataset.
    void AppendDataSetRows(const TClientDataSet *dataSet, int firstRow);
    //! Inserts the dataset's listed rows (0-based, in that order) before the grid row
    //! (1 .. RowCount() - 1) as rows inserted, the rows after them numbered anew: rows of a list
    //! read in parts that join a filtered view of it. Each is written out when first read when
    //! the grid shows rows of that dataset (ShowDataSetRows), otherwise at once.
    void InsertDataSetRows(int row, const TClientDataSet *dataSet, const QList<int> &records);
    //! The dataset's row was removed and the rows after it moved up: the rows shown from it that
    //! are not written out yet follow their rows, and the removed row's shows blank.
    void DataSetRowRemoved(const TClientDataSet *dataSet, int record);
    //! Inserts rows made by RowsFromDataSet (all, or only those listed, in that order) before the
    //! grid row (1 .. RowCount() - 1), as rows inserted rather than a reset, so that a view keeps
    //! its position and current cell while a long list arrives in parts; the rows after them are
    //! numbered anew.
    void InsertRows(int row, const QList<QVector<QString>> &rows, const QList<int> *only);

    //! The text a number or money cell shows (formatted, zero hidden when HideZero); other cells
    //! show their text.
    QString DisplayText(int column, int row) const;

    int KeepBlankRow() const { return m_keepBlankRow; }
    void SetKeepBlankRow(int rows) { m_keepBlankRow = rows; }
    bool ShowRowNumber() const { return m_showRowNumber; }
    void SetShowRowNumber(bool show);
    QString NumberFormat() const { return m_numberFormat; }
    void SetNumberFormat(const QString &format);
    QString CurrencyFormat() const { return m_currencyFormat; }
    void SetCurrencyFormat(const QString &format);
    //! The text colour of a data cell (column, row in grid coordinates) as ForegroundRole: a
    //! QColor in the variant, or an empty variant for the grid's own.
    std::function<QVariant(int column, int row)> CellTextColor;
    bool HideZero() const { return m_hideZero; }
    void SetHideZero(bool hide);
    //! Cells of columns not marked read-only can be edited in place when the grid allows editing.
    void SetEditable(bool editable) { m_editable = editable; }
    void SetColumnReadOnly(int column, bool readOnly);

    // The item model: data rows 1 .. RowCount - 2 and columns 1 .. ColCount - 1.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    //! The key row or the key map changed (new specifications).
    void ColumnSpecsChanged();

private:
    //! Where a column's cells come from in a dataset.
    struct TFieldSource
    {
        int column;
        int field;
        TvxColumnKind kind;
    };
    //! Rows shown by ShowDataSetRows whose texts are not made yet: a pending row's record is its
    //! dataset row, or -1 for a blank row.
    struct TPendingRows
    {
        const TClientDataSet *dataSet = nullptr;
        quint64 fieldMap = 0;
        QList<int> records;
        QList<TFieldSource> sources;
        bool blankZeroNumbers = false;
        bool blankZeroMoney = false;
        QBitArray pending;
    };

    QList<TFieldSource> fieldSources(const TClientDataSet *dataSet) const;
    static QString cellText(const TClientDataSet *dataSet, int record, const TFieldSource &source, bool blankZeroNumbers,
                            bool blankZeroMoney);
    //! The data row (0-based), its texts made first when they are pending.
    QVector<QString> &dataRow(int row) const;
    //! Makes every pending row: before a change that moves rows or columns.
    void makePendingRows();
    //! The pending marks and records cover every data row (the rows without a mark hold texts).
    void padPending();
    //! Rows of the dataset can be shown pending: the grid shows rows of it (ShowDataSetRows);
    //! the pending state is then the dataset's, padded.
    bool pendingFrom(const TClientDataSet *dataSet);
    //! Inserts rows at the data row (0-based): pending ones from the records when given,
    //! otherwise the texts (rows of the column count). The views are told.
    void insertDataRows(int at, const QList<int> *records, QList<QVector<QString>> texts);
    QString &cellRef(int column, int row);
    //! The row-number cell of a data row (0-based): its number, or the text written there since
    //! the rows were last numbered.
    QString rowNumberText(int row) const;
    void notifyCell(int column, int row);
    void notifyAll();
    void resizeDataRows(int count);
    //! The numbers of the data rows from first on have moved: the ones written by hand there are
    //! dropped, and views are told of the rows from toldFrom on. Rows just inserted are new to
    //! every view and need no telling; a view told of them would lay out all its rows again.
    void numbersMoved(int first, int toldFrom);

    QVector<QString> m_title;
    //! The data rows; their first cell is unused, the row-number column is rowNumberText.
    mutable QList<QVector<QString>> m_rows;
    mutable TPendingRows m_pending;
    //! The dataset whose rows ShowDataSetRows showed last, and how; cleared by a load of texts.
    struct TShownDataSet
    {
        const TClientDataSet *dataSet = nullptr;
        bool blankZeroNumbers = false;
        bool blankZeroMoney = false;
    } m_shownDataSet;
    QHash<int, QString> m_writtenNumbers;
    QVector<QString> m_keys;
    QHash<QString, int> m_keyMap;
    QVector<bool> m_readOnly;
    int m_specGeneration = 0;
    int m_updating = 0;          // BeginUpdate calls not ended yet
    bool m_heldBack = false;     // a change came while updating
    int m_keepBlankRow = 0;
    bool m_showRowNumber = true;
    bool m_hideZero = false;
    bool m_editable = false;
    QString m_numberFormat = QStringLiteral("###0.########");
    QString m_currencyFormat = QStringLiteral("#,##0.00######");
};
