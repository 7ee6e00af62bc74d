#pragma once

#include "uTPartReader.h"
#include "uTvxStringGridModel.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QFont>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <functional>
#include <memory>
#include <vector>

class TClientDataSet;
class TvxStringGrid;

//! Controls bound to grid columns by key, each for its text or for its Tag, copied into one row
//! and back in the order they were bound.
class TControlBindings
{
public:
    using TColumnFinder = std::function<TvxGridColumnCells(const QString &key)>;

    void Add(QWidget *control, const QString &key, bool useTag);
    void ToRow(const TColumnFinder &column, int row) const;
    //! Raises EConvertError for a cell its control cannot take; later bindings are then not applied.
    void FromRow(const TColumnFinder &column, int row) const;

private:
    struct Binding
    {
        QString entry; // the key, or the key followed by "|tag"
        QPointer<QWidget> control;
    };
    QList<Binding> m_bindings;
};

//! Extra behaviours of the keyed grid. goData3D and goEnterAsTab are kept for the forms that set
//! them and change nothing.
enum TGridOptionEx {
    goTitle3D = 0x01,
    goFixed3D = 0x02,
    goData3D = 0x04,
    goEnterAsTab = 0x08,
    goDblClickOptimizeColWidth = 0x10,
    goIndicator = 0x20,
    goDblClickTitleFixed = 0x40,
    goClickTitleSort = 0x80,
};
Q_DECLARE_FLAGS(TGridOptionExs, TGridOptionEx)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridOptionExs)

//! The data kind of a column's values.
enum class TvxFieldType { String, Float, Currency };

//! The title of one column: its caption (the cell of the title row), alignment and font.
class TvxStringGridColumnTitle
{
public:
    TvxStringGridColumnTitle(TvxStringGrid *grid, int column) : m_grid(grid), m_column(column) {}
    virtual ~TvxStringGridColumnTitle() = default;

    QString Caption() const;
    virtual void SetCaption(const QString &caption);
    Qt::Alignment Alignment() const { return m_alignment; }
    void SetAlignment(Qt::Alignment alignment);
    QFont Font() const;
    void SetFont(const QFont &font);
    virtual void RestoreDefaults();

private:
    TvxStringGrid *m_grid;
    int m_column;
    Qt::Alignment m_alignment = Qt::AlignHCenter;
    QFont m_font;
    bool m_fontAssigned = false;
};

//! One column of the keyed grid: title, key, width and visibility, colours, alignment and kind.
//! Colour, font, alignments and read-only follow the grid until they are assigned.
class TvxStringGridColumn
{
public:
    TvxStringGridColumn(TvxStringGrid *grid, int column) : m_title(grid, column), m_grid(grid), m_column(column) {}
    virtual ~TvxStringGridColumn() = default;

    TvxStringGridColumnTitle &Title() { return m_title; }
    const TvxStringGridColumnTitle &Title() const { return m_title; }
    //! The upper-cased key with its marker.
    QString Field() const { return m_field; }
    void SetField(const QString &field) { m_field = field; }
    //! -1 while hidden.
    int Width() const;
    //! On a hidden column the width is only remembered for when it is shown.
    void SetWidth(int width);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    QColor Color() const;
    void SetColor(const QColor &color);
    bool ColorAssigned() const { return m_colorAssigned; }
    QFont Font() const;
    void SetFont(const QFont &font);
    Qt::Alignment HAlign() const { return m_hAlign; }
    void SetHAlign(Qt::Alignment align) { m_hAlign = align; }
    Qt::Alignment VAlign() const { return m_vAlign; }
    void SetVAlign(Qt::Alignment align) { m_vAlign = align; }
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool wrap) { m_wordWrap = wrap; }
    bool AutoColWidth() const { return !m_wordWrap; }
    void SetAutoColWidth(bool autoWidth) { m_wordWrap = !autoWidth; }
    TvxFieldType DataType() const { return m_dataType; }
    void SetDataType(TvxFieldType type) { m_dataType = type; }
    bool Exported() const { return m_exported; }
    void SetExported(bool exported) { m_exported = exported; }
    virtual void RestoreDefaults();

private:
    friend class TvxStringGrid;
    TvxStringGridColumnTitle m_title;
    TvxStringGrid *m_grid;
    int m_column;
    QString m_field;
    int m_storedWidth = 64;
    bool m_visible = true;
    QColor m_color;
    bool m_colorAssigned = false;
    QFont m_font;
    bool m_fontAssigned = false;
    Qt::Alignment m_hAlign = Qt::AlignLeft;
    Qt::Alignment m_vAlign = Qt::AlignVCenter;
    bool m_readOnly = true;
    bool m_readOnlyAssigned = false;
    bool m_wordWrap = false;
    TvxFieldType m_dataType = TvxFieldType::String;
    bool m_exported = true;
};

//! The columns of a grid, one item per grid column (column 0 is the row-number column).
class TvxStringGridColumns
{
public:
    int Count() const { return int(m_items.size()); }
    TvxStringGridColumn &operator[](int column) { return *m_items.at(size_t(column)); }
    const TvxStringGridColumn &operator[](int column) const { return *m_items.at(size_t(column)); }

private:
    friend class TvxStringGrid;
    std::vector<std::unique_ptr<TvxStringGridColumn>> m_items;
};

//! A header of the keyed grid that measures each distinct text of its sections once: the view
//! asks for the size of up to 200 sections at every reset of its rows (a keystroke in a search),
//! and the row numbers repeat from one reset to the next. Numbers of as many digits measure as
//! one text when the header's font gives every digit the same advance and no pair of digits a
//! kerning: a list read in parts then measures no row number anew but those of more digits.
class TvxGridHeaderBase : public QHeaderView
{
    Q_OBJECT

public:
    using QHeaderView::QHeaderView;

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void changeEvent(QEvent *event) override;

private:
    //! Whether every string of n digits lays out as wide as any other in the section font.
    bool digitsAlike() const;

    mutable QHash<QString, QSize> m_sizes;
    mutable bool m_sizesWithIndicator = false;
    mutable int m_digitsAlike = -1; // -1 not known yet for the font and style of m_sizes
};

//! The title row of the keyed grid: raised title cells, captions word-wrapped, and with
//! multi-level titles on, captions "a|b" drawn as levels whose common upper levels span their
//! neighbouring columns.
class TvxGridHeader : public TvxGridHeaderBase
{
    Q_OBJECT

public:
    explicit TvxGridHeader(TvxStringGrid *grid);
    QSize sizeHint() const override;
    //! Recomputes the level heights and the title height.
    void UpdateLayout();
    //! Level heights of a column (top to bottom) as laid out.
    QList<int> LevelHeights(int column) const { return m_levels.value(column); }
    //! First and last column spanned by a level of a column's title.
    QPair<int, int> LevelSpan(int column, int level) const;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    QStringList levelsOf(int column) const;
    TvxStringGrid *m_grid;
    QHash<int, QList<int>> m_levels; // by grid column
    int m_height = 17;
};

//! The keyed string grid behind every list and detail table: columns declared by specifications
//! "caption=key,width" and addressed by key ("@" hidden, "#" number, "$" money), filled from a
//! dataset, rows found, deleted and compacted by key, number and money cells drawn formatted,
//! odd rows banded, sorted by a click on a title. Cells are addressed (column, row) as in a string
//! grid: row 0 the titles, column 0 the row numbers, the last row the hidden keys.
class TvxStringGrid : public QTableView
{
    Q_OBJECT

public:
    //! The form's drawing after the grid's own (column, row, cell rectangle, selected).
    using TDrawCellEvent = std::function<void(QPainter *, int, int, const QRect &, bool)>;

    explicit TvxStringGrid(QWidget *parent = nullptr);
    ~TvxStringGrid() override;

    TvxStringGridModel *Model() const { return m_model; }
    TvxStringGridColumns &Columns() { return m_columns; }

    int RowCount() const { return m_model->RowCount(); }
    int ColCount() const { return m_model->ColCount(); }
    //! Empties the cells of dropped columns before shrinking.
    void SetColCount(int count);
    QString Cells(int column, int row) const { return m_model->Cell(column, row); }
    void SetCells(int column, int row, const QString &text) { m_model->SetCell(column, row, text); }
    //! The current cell (grid coordinates); 0 when there is none.
    int Row() const;
    int Col() const;
    void SetCurrentCell(int column, int row);
    //! -1 for a hidden column.
    int ColWidths(int column) const;
    void SetColWidths(int column, int width);
    //! -1 for the key row and hidden rows.
    int RowHeights(int row) const;
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    int DefaultColWidth() const { return m_defaultColWidth; }

    void SetColumnSpecs(const QStringList &specs);
    int IndexOfKey(const QString &key) const { return m_model->IndexOfKey(key); }
    TvxGridColumnCells ColumnByKey(const QString &key) { return m_model->ColumnByKey(key); }
    QString GetCellByKey(const QString &key, int row) const { return m_model->GetCellByKey(key, row); }
    QString GetColumnKey(int column) const { return m_model->GetColumnKey(column); }
    void BuildKeyMap() { m_model->BuildKeyMap(); }
    void ClearCells() { m_model->ClearCells(); }
    int FindBlankRowInColumn(int column) { return m_model->FindBlankRowInColumn(column); }
    int FindBlankRow(const QString &key) { return m_model->FindBlankRow(key); }
    void DeleteRow(int testColumn, int row, int firstColumn) { m_model->DeleteRow(testColumn, row, firstColumn); }
    void DeleteRowByKey(const QString &key, int row, int firstColumn) { m_model->DeleteRowByKey(key, row, firstColumn); }
    //! A list's part of an editor's callback: a deleted record removes the row at rowIndex; a new
    //! one (rowIndex -1) takes the first row whose key cell is blank and writes its index back.
    //! Answers the row to fill with the record, 0 when there is none (a deleted record).
    int RowForSavedRecord(const QString &key, bool deleted, int &rowIndex);
    void ResizeRows(int count) { m_model->ResizeRows(count); }
    void UpdateRowNumbers() { m_model->UpdateRowNumbers(); }

    //! Binds the dataset that Reload, Refresh and title sorting use (not owned).
    void SetDataSet(TClientDataSet *dataSet);
    TClientDataSet *DataSet() const { return m_dataSet; }
    static void LoadGridFromDataSet(TvxStringGrid *grid, TClientDataSet *dataSet, bool blankZeroNumbers,
                                    bool blankZeroMoney);
    void LoadFromDataSet(TClientDataSet *dataSet, bool blankZeroNumbers, bool blankZeroMoney);
    //! Only the listed dataset rows (0-based), in that order.
    void LoadRowsFromDataSet(TClientDataSet *dataSet, const QList<int> &rows, bool blankZeroNumbers);
    //! Only the listed rows of texts the model made once (TvxStringGridModel::RowsFromDataSet).
    void LoadRows(const QList<QVector<QString>> &rows, const QList<int> &only);
    //! Only the listed rows of the dataset, each written out when it comes into view
    //! (TvxStringGridModel::ShowDataSetRows): the dataset stays open while they are shown.
    void ShowDataSetRows(const TClientDataSet *dataSet, const QList<int> &rows, bool blankZeroNumbers);
    //! Refills from the bound dataset (or clears) and drops the sort mark.
    void Reload(bool blankZeroNumbers, bool blankZeroMoney);
    //! Refills from the bound dataset keeping the sort mark (zero numbers blank, zero money "0").
    void Refresh();
    //! Adds the bound dataset's rows from the first given on after the rows shown, keeping the
    //! view's place, current cell and selection: the next part of a list read in parts.
    void AppendDataSetRows(int firstRow);
    //! Keeps room in the row numbers' column for a number of one digit more than the rows shown
    //! now have, while the rest of a list is still to come: the rows it brings then do not widen
    //! the column when their numbers reach another digit, which would move and repaint every
    //! cell. FitRowNumberRoom lets it go when the whole list needs less.
    void KeepRowNumberRoom();
    //! The room kept for the row numbers goes when the rows shown need fewer digits.
    void FitRowNumberRoom();
    //! A piece of work over every row of the list, done in steps: each call works until the
    //! deadline passes or the work is done, and answers whether it is done.
    using TWholeListStep = TPartReader::TWholeListStep;
    //! Takes the grid's work over every row of its bound list (a title sort, fitting a column) to
    //! do once the list is whole: a list still being read in parts reads its rest first, and the
    //! event loop runs between the steps. Without it the work is done at once.
    std::function<void(TWholeListStep work)> OnWholeListNeeded;
    //! The grid shows a list that the reader reads in parts: each part waits for the paint of
    //! the last (OnCellsPainted), and the work over every row waits for the whole list
    //! (OnWholeListNeeded), a failure of it reported on the grid's window.
    void ReadInParts(TPartReader *reader);

    //! Width of the widest text of rows 0 .. RowCount - 2 plus margin + 4 (DefaultColWidth when empty),
    //! once the list is whole (OnWholeListNeeded).
    void AutoSizeColumn(int column, int margin);
    //! Sizes every column whose key (with marker) is not in the comma list; hidden columns that
    //! are not listed become visible. One work over the whole list (OnWholeListNeeded).
    void AutoSizeColumns(const QString &skipKeys, int margin);

    //! Binds a control to a column for ControlsToRow and RowToControls (its Tag when useTag).
    void BindControl(QWidget *control, const QString &key, bool useTag);
    void ControlsToRow(int row);
    //! Raises EConvertError for a cell its control cannot take; later bindings are then not applied.
    void RowToControls(int row);

    //! The title click: sorts the bound dataset by the column's field, ascending, then descending
    //! on the next click of the same title, and marks the title with an arrow; once the list is
    //! whole (OnWholeListNeeded).
    void TitleClick(int column);
    //! The sorted column, 0 when none.
    int SortedColumn() const { return m_sortedColumn; }

    TGridOptionExs OptionExs() const { return m_options; }
    void SetOptionExs(TGridOptionExs options);
    //! Allows editing cells in place (columns not marked read-only).
    void SetEditing(bool editing);
    bool Editing() const { return m_editing; }
    QString CurrencyFormat() const { return m_model->CurrencyFormat(); }
    void SetCurrencyFormat(const QString &format) { m_model->SetCurrencyFormat(format); }
    QString NumberFormat() const { return m_model->NumberFormat(); }
    void SetNumberFormat(const QString &format) { m_model->SetNumberFormat(format); }
    bool HideZero() const { return m_model->HideZero(); }
    void SetHideZero(bool hide) { m_model->SetHideZero(hide); }
    int KeepBlankRow() const { return m_model->KeepBlankRow(); }
    void SetKeepBlankRow(int rows);
    bool ShowRowNumber() const { return m_model->ShowRowNumber(); }
    void SetShowRowNumber(bool show) { m_model->SetShowRowNumber(show); }
    bool Flat() const { return m_flat; }
    void SetFlat(bool flat);
    QColor Color() const { return m_color; }
    void SetColor(const QColor &color);
    QColor FixedColor() const { return m_fixedColor; }
    void SetFixedColor(const QColor &color);
    QColor RowColor() const { return m_rowColor; }
    void SetRowColor(const QColor &color);
    QColor SelectedColor() const { return m_selectedColor; }
    void SetSelectedColor(const QColor &color);
    QColor TitleColor() const { return m_titleColor.isValid() ? m_titleColor : m_fixedColor; }
    void SetTitleColor(const QColor &color);
    QColor IndicatorColor() const { return m_indicatorColor.isValid() ? m_indicatorColor : m_fixedColor; }
    void SetIndicatorColor(const QColor &color) { m_indicatorColor = color == m_fixedColor ? QColor() : color; }
    int TitleHeight() const { return m_titleHeight; }
    void SetTitleHeight(int height);
    bool UseMultiTitle() const { return m_useMultiTitle; }
    void SetUseMultiTitle(bool use);
    TvxGridHeader *Header() const { return m_header; }

    //! The columns that stay at the left while the grid scrolls sideways, counting the row-number
    //! column: 1 when only it stays. With goDblClickTitleFixed a double click on a title fixes the
    //! column (it becomes the last fixed one) or, on a fixed column, releases it (it becomes the
    //! first that scrolls); the columns keep their numbers and keys, only their order on the
    //! screen changes.
    int FixedCols() const { return m_fixedCols; }
    //! The double click on the title of a column (grid numbering).
    void TitleDblClick(int column);
    //! The view that shows the fixed data columns over the scrolling ones; nullptr while none is
    //! fixed.
    QTableView *FixedView() const;
    //! Where the indicator stands: the right edge of the title of the last fixed column, in the
    //! grid's coordinates; -1 without goIndicator.
    int IndicatorX() const;
    //! Scrolls as the table does, and keeps a scrolling cell clear of the fixed columns.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

    TDrawCellEvent OnDrawCell;
    //! At each paint of the cells, or of the vertical scroll bar alone (rows added below the
    //! screen show only there): a form that defers work until its rows are on screen.
    std::function<void()> OnCellsPainted;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    //! Ctrl+End in a list still being read in parts reaches the last row read so far at once, and
    //! is carried out again once the list is whole (OnWholeListNeeded), so that it ends on the
    //! list's last row; not when a key or a click moved the current cell meanwhile.
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;
    //! After rows were only added since the last layout, lays out the scroll range and repaints
    //! only where the new rows show: a list that grows below the rows on screen, part after part,
    //! is not painted again at each part.
    void doItemsLayout() override;
    //! Notes the first row added since the last layout, for doItemsLayout to repaint from there.
    //! The rows themselves are laid out in the pass that added them (the model's rowsInserted,
    //! handled in the constructor), so that their paint comes in the next pass.
    void rowsInserted(const QModelIndex &parent, int start, int end) override;

private:
    friend class TvxStringGridColumn;
    friend class TvxStringGridColumnTitle;
    friend class TvxGridHeader;
    void syncColumns();
    void focusTopLeft();
    //! Hands the work to OnWholeListNeeded, or does it at once.
    void whenListWhole(TWholeListStep work);
    //! The title click's work: false while the order's keys are still being made.
    bool sortByTitle(int column, const QDeadlineTimer &deadline);
    //! Sizes each column to its widest text, in steps (see AutoSizeColumn).
    void fitColumns(const QList<int> &columns, int margin);
    //! Lays the title row out again; held while a change sets many columns at once.
    void titlesChanged();
    void headerHandleDoubleClicked(int logicalIndex);
    void updateFixedView();
    int fixedWidth() const;

    TvxStringGridModel *m_model;
    TvxGridHeader *m_header;
    TvxStringGridColumns m_columns;
    TClientDataSet *m_dataSet = nullptr;
    TControlBindings m_bindings;
    TGridOptionExs m_options = TGridOptionExs(goTitle3D) | goFixed3D | goDblClickOptimizeColWidth;
    bool m_editing = false;
    //! Ctrl+End is being carried out again for the whole list: it waits for nothing more.
    bool m_endAgain = false;
    bool m_flat = true;
    bool m_useMultiTitle = false;
    int m_titleHeight = 17;
    int m_defaultRowHeight = 17;
    int m_rowNumberDigits = 0; // the digits room is kept for (KeepRowNumberRoom); 0: none
    int m_defaultColWidth = 64;
    QColor m_color;
    QColor m_fixedColor;
    QColor m_rowColor = QColor(238, 247, 255);
    QColor m_selectedColor = QColor(202, 223, 225);
    QColor m_titleColor;
    QColor m_indicatorColor;
    int m_sortedColumn = 0;
    int m_fixedCols = 1;
    QTableView *m_fixedView = nullptr;
    QWidget *m_indicator = nullptr;
    bool m_updatingFixed = false;
    //! The first row (0-based) added since the last layout, -1 when none; and whether anything
    //! but added rows changed the rows or columns since then.
    int m_rowsAddedFrom = -1;
    bool m_layoutChanged = false;
    bool m_titlesHeld = false;
    QString m_lastSortField;
    bool m_lastAscending = false;
};

//! The text a bound control gives its cell: its Tag when useTag, a numeric edit's value, an edit's
//! or memo's text, a date picker's date. False for other kinds of control.
bool ControlToCellText(QWidget *control, bool useTag, QString &text);
//! The reverse: a Tag from a whole number (0 when the cell holds none), a numeric edit's value
//! (rounded to four decimals), texts, dates. Raises EConvertError for a value or date it cannot
//! read.
void CellTextToControl(QWidget *control, bool useTag, const QString &text);

// The column set-up and row helpers of plain string grids, on the keyed grid.
void SetupGridColumns(const QStringList &specs, TvxStringGrid *grid);
void ClearGridCells(TvxStringGrid *grid);
//! The first data row whose key-column cell is empty; when none, 5 rows are added and the first
//! new one is answered; -1 on failure.
int GetFreeGridRow(TvxStringGrid *grid, int keyColumn);
void RemoveGridRow(TvxStringGrid *grid, int keyColumn, int row, int firstColumn);
void FillGridFromDataSet(TvxStringGrid *grid, TClientDataSet *dataSet, bool blankZeroNumbers, bool blankZeroMoney);
