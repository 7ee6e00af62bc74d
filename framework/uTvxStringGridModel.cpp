/*
 * Holds a text grid whose row 0 is the titles, whose last row is the column keys and whose column
 * 0 is the row numbers; the rows between are data rows kept in m_rows. Qt views see only the data
 * rows and columns 1 onward, so every model index is shifted by one in each direction. Rows shown
 * from a dataset can be left pending: their texts are worked out from the record on each read and
 * written out into m_rows only on the first write or when a structural change needs it. Row
 * numbers are computed from a row's place unless a number was written by hand into
 * m_writtenNumbers. BeginUpdate/EndUpdate counting holds change signals back until the outermost
 * update ends.
 */
#include "uTvxStringGridModel.h"

#include "uTDataService.h"

#include <QRegularExpression>
#include <algorithm>
#include <numeric>

namespace {

// The error text shared by IndexOfKey and GetCellByKey for an unknown key.
QString notFound(const QString &key)
{
    return QStringLiteral("not Found column: ") + key;
}

//! Splits a plain decimal text into its digits; false for anything else (exponents, letters).
bool decimalParts(const QString &text, bool &negative, QString &whole, QString &fraction)
{
    // An optional sign, digits, and an optional point with digits, with blanks around; "5.", ".5"
    // and "-3" match, while "1e3" does not.
    static const QRegularExpression re(QStringLiteral("^\\s*([-+]?)(\\d*)(?:\\.(\\d*))?\\s*$"));
    const auto m = re.match(text);
    // A sign or a point alone, such as "." or "-", has no digits on either side and is refused.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return false;
    negative = m.captured(1) == QLatin1String("-");
    whole = m.captured(2);
    fraction = m.captured(3);
    return true;
}

} // namespace

// Appends to the list without clearing it, one trimmed piece per delimiter, so "a, b," adds "a",
// "b" and "".
void SplitTrimmed(const QString &text, QChar delimiter, QStringList &list)
{
    const QStringList pieces = text.split(delimiter);
    for (const QString &p : pieces)
        list << p.trimmed();
}

// Only the first character decides: "@ID" is Hidden, "#QTY" Number, "$PRICE" Money, anything else
// Text.
TvxColumnKind ColumnKindOfKey(const QString &key)
{
    if (key.startsWith(QLatin1Char('@')))
        return TvxColumnKind::Hidden;
    if (key.startsWith(QLatin1Char('#')))
        return TvxColumnKind::Number;
    if (key.startsWith(QLatin1Char('$')))
        return TvxColumnKind::Money;
    return TvxColumnKind::Text;
}

QString FieldNameOfKey(const QString &key)
{
    // Drops the one-character prefix of a non-text key, so "$PRICE" gives "PRICE".
    return ColumnKindOfKey(key) == TvxColumnKind::Text ? key : key.mid(1);
}

// "Name=code,80" gives caption "Name", key "CODE" and width 80. Text without '=' is all caption,
// with an empty Text key and width 0. A Hidden key always gets width -1.
TvxColumnSpec TvxColumnSpec::Parse(const QString &spec)
{
    TvxColumnSpec s;
    const qsizetype eq = spec.indexOf(QLatin1Char('='));
    s.caption = eq < 0 ? spec : spec.left(eq);
    QStringList pieces;
    SplitTrimmed(eq < 0 ? QString() : spec.mid(eq + 1), QLatin1Char(','), pieces);
    s.key = pieces.value(0).toUpper();
    s.kind = ColumnKindOfKey(s.key);
    s.width = s.kind == TvxColumnKind::Hidden ? -1 : pieces.value(1).toInt();
    return s;
}

void TvxGridHeadConfigs::AddColumn(const QString &caption, const QString &key, int width)
{
    // Writes the spec in the form Parse reads back, for example "Name=CODE,80".
    append(QStringLiteral("%1=%2,%3").arg(caption, key).arg(width));
}

// ---------------------------------------------------------------- TvxGridColumnCells

TvxGridColumnCells::Cell::operator QString() const
{
    // Reads through the model each time, so a pending row is not written out by a read.
    return m_model->Cell(m_column, m_row);
}

TvxGridColumnCells::Cell &TvxGridColumnCells::Cell::operator=(const QString &text)
{
    m_model->SetCell(m_column, m_row, text);
    return *this;
}

int TvxGridColumnCells::Count() const
{
    return m_model->RowCount();
}

QString TvxGridColumnCells::Get(int row) const
{
    // Unlike Cell, which answers out-of-range rows with empty text, this throws; the range counts
    // the title and key rows.
    if (row < 0 || row >= m_model->RowCount())
        throw EControlError(QStringLiteral("行号越界：%1").arg(row));
    return m_model->Cell(m_column, row);
}

void TvxGridColumnCells::Set(int row, const QString &text) const
{
    m_model->SetCell(m_column, row, text);
}

// ---------------------------------------------------------------- TvxStringGridModel

TvxStringGridModel::TvxStringGridModel(QObject *parent) : QAbstractTableModel(parent)
{
    // Starts at five columns with a title row, one data row and the key row; every column begins
    // read-only.
    m_title.resize(5);
    m_keys.resize(5);
    m_readOnly.fill(true, 5);
    m_rows.append(QVector<QString>(5));
    UpdateRowNumbers();
}

// At least one column is kept. Qt sees columns from 1, so growing from 5 to 8 announces Qt columns
// 4 to 6, and shrinking from 5 to 3 announces the removal of Qt columns 2 and 3.
void TvxStringGridModel::SetColCount(int count)
{
    count = qMax(1, count);
    const int old = ColCount();
    if (count == old)
        return;
    // Pending rows are written out under the old width first, because their field sources name
    // columns that the resize may drop.
    makePendingRows();
    if (count > old)
        beginInsertColumns(QModelIndex(), old - 1, count - 2);
    else
        beginRemoveColumns(QModelIndex(), count - 1, old - 2);
    m_title.resize(count);
    m_keys.resize(count);
    m_readOnly.resize(count);
    for (int c = old; c < count; ++c)
        m_readOnly[c] = true;
    for (auto &row : m_rows)
        row.resize(count);
    // Keys of dropped columns leave the key map; new columns get no entry until BuildKeyMap runs
    // again.
    for (auto it = m_keyMap.begin(); it != m_keyMap.end();) {
        if (it.value() >= count)
            it = m_keyMap.erase(it);
        else
            ++it;
    }
    if (count > old)
        endInsertColumns();
    else
        endRemoveColumns();
}

QString TvxStringGridModel::Cell(int column, int row) const
{
    if (column < 0 || column >= ColCount() || row < 0 || row >= RowCount())
        return QString();
    // Row 0 and the last row come from the title and key vectors, and column 0 from the row-number
    // rules, never from m_rows.
    if (row == 0)
        return m_title[column];
    if (row == RowCount() - 1)
        return m_keys[column];
    if (column == 0)
        return rowNumberText(row - 1);
    // Reading a cell of a row not written out yet keeps no text: a grid painted, fitted or
    // searched over a long list holds only the rows written to.
    if (!m_pending.pending.isEmpty() && m_pending.pending.testBit(row - 1)) {
        // A removed record (-1), an inactive dataset or a changed field map since the rows were
        // marked all read as blank.
        const TClientDataSet *ds = m_pending.dataSet;
        const int record = m_pending.records.at(row - 1);
        if (record < 0 || !ds->Active() || record >= ds->RecordCount() || ds->FieldMapSerial() != m_pending.fieldMap)
            return QString();
        for (const TFieldSource &s : m_pending.sources)
            if (s.column == column)
                return cellText(ds, record, s, m_pending.blankZeroNumbers, m_pending.blankZeroMoney);
        return QString();
    }
    return m_rows[row - 1][column];
}

// Writes out one pending row from its record into m_rows and clears its mark, so later reads and
// the returned reference work on stored texts. A stale record is written out as a blank row.
QVector<QString> &TvxStringGridModel::dataRow(int row) const
{
    if (!m_pending.pending.isEmpty() && m_pending.pending.testBit(row)) {
        QVector<QString> texts(ColCount());
        const int record = m_pending.records.at(row);
        const TClientDataSet *ds = m_pending.dataSet;
        if (record >= 0 && ds->Active() && record < ds->RecordCount() && ds->FieldMapSerial() == m_pending.fieldMap) {
            for (const TFieldSource &s : m_pending.sources)
                texts[s.column] = cellText(ds, record, s, m_pending.blankZeroNumbers, m_pending.blankZeroMoney);
        }
        m_rows[row] = std::move(texts);
        m_pending.pending.clearBit(row);
    }
    return m_rows[row];
}

// After every row is written out, the pending state is dropped whole, so later dataset changes no
// longer reach the grid.
void TvxStringGridModel::makePendingRows()
{
    if (m_pending.pending.isEmpty())
        return;
    for (int r = 0; r < m_rows.size(); ++r)
        dataRow(r);
    m_pending = TPendingRows();
}

// Pads the record list with -1 and the marks with false up to the row count, so every row index
// stays in range of both.
void TvxStringGridModel::padPending()
{
    if (m_pending.pending.isEmpty())
        return;
    const qsizetype n = m_rows.size();
    if (m_pending.records.size() < n)
        m_pending.records.resize(n, -1);
    if (m_pending.pending.size() < n)
        m_pending.pending.resize(n);
}

bool TvxStringGridModel::pendingFrom(const TClientDataSet *dataSet)
{
    // Only the dataset being shown, and only while active, may feed pending rows; false tells the
    // caller to convert the texts at once.
    if (!dataSet || dataSet != m_shownDataSet.dataSet || !dataSet->Active())
        return false;
    // A new dataset or a changed field map starts a fresh pending state with no row marked.
    // Sources are resolved first, so a bad key throws before the old rows are written out.
    if (m_pending.pending.isEmpty() || m_pending.dataSet != dataSet || m_pending.fieldMap != dataSet->FieldMapSerial()) {
        const QList<TFieldSource> sources = fieldSources(dataSet);
        makePendingRows();
        TPendingRows pending;
        pending.sources = sources;
        pending.dataSet = dataSet;
        pending.fieldMap = dataSet->FieldMapSerial();
        pending.records = QList<int>(m_rows.size(), -1);
        pending.blankZeroNumbers = m_shownDataSet.blankZeroNumbers;
        pending.blankZeroMoney = m_shownDataSet.blankZeroMoney;
        pending.pending.resize(m_rows.size());
        m_pending = std::move(pending);
    }
    padPending();
    return true;
}

// Takes either record numbers, which become pending rows, or ready texts. For example, with 4 old
// rows, at 1 and n 2, old mark 0 stays at 0 and old marks 1 to 3 move to 3 to 5, while rows 1 and
// 2 are marked when records are given.
void TvxStringGridModel::insertDataRows(int at, const QList<int> *records, QList<QVector<QString>> texts)
{
    const int n = records ? int(records->size()) : int(texts.size());
    if (n <= 0)
        return;
    const int old = int(m_rows.size());
    // Rows after them keep their pending marks and records, moved down.
    QBitArray bits;
    if (!m_pending.pending.isEmpty() || records) {
        padPending();
        bits.resize(old + n);
        for (int r = 0; r < old && r < m_pending.pending.size(); ++r)
            if (m_pending.pending.testBit(r))
                bits.setBit(r < at ? r : r + n);
        if (records)
            bits.fill(true, at, at + n);
    }
    beginInsertRows(QModelIndex(), at, at + n - 1);
    m_rows.insert(at, n, QVector<QString>());
    if (!records)
        std::move(texts.begin(), texts.end(), m_rows.begin() + at);
    if (!bits.isEmpty()) {
        // The record list is cut to the old row count before -1 entries are opened at the insert
        // point, so it lines up with the moved marks.
        m_pending.records.resize(old, -1);
        m_pending.records.insert(at, n, -1);
        if (records)
            std::copy(records->begin(), records->end(), m_pending.records.begin() + at);
        m_pending.pending = std::move(bits);
    }
    endInsertRows();
    // Hand-written numbers from the insert point on are dropped, and the header is refreshed below
    // the inserted rows.
    numbersMoved(at, at + n);
}

QString TvxStringGridModel::rowNumberText(int row) const
{
    // A hand-written number wins; otherwise data row 0 shows "1" when numbering is on and nothing
    // when it is off.
    const auto written = m_writtenNumbers.constFind(row);
    if (written != m_writtenNumbers.cend())
        return *written;
    return m_showRowNumber ? QString::number(row + 1) : QString();
}

// The caller checks bounds; a data row goes through dataRow, so writing to a pending row writes it
// out first.
QString &TvxStringGridModel::cellRef(int column, int row)
{
    if (row == 0)
        return m_title[column];
    if (row == RowCount() - 1)
        return m_keys[column];
    return dataRow(row - 1)[column];
}

void TvxStringGridModel::EndUpdate()
{
    // Only the end of the outermost update sends anything, and only when a change was held back,
    // then as one notifyAll.
    if (m_updating > 0 && --m_updating == 0 && m_heldBack) {
        m_heldBack = false;
        notifyAll();
    }
}

void TvxStringGridModel::notifyCell(int column, int row)
{
    if (m_updating > 0) {
        m_heldBack = true;
        return;
    }
    // A title cell maps to the horizontal header section column - 1, and column 0 of the title row
    // has no Qt section. The key row sends no signal.
    if (row == 0) {
        if (column > 0)
            Q_EMIT headerDataChanged(Qt::Horizontal, column - 1, column - 1);
    } else if (row < RowCount() - 1) {
        if (column == 0) {
            Q_EMIT headerDataChanged(Qt::Vertical, row - 1, row - 1);
        } else {
            const QModelIndex i = index(row - 1, column - 1);
            Q_EMIT dataChanged(i, i);
        }
    }
}

void TvxStringGridModel::notifyAll()
{
    if (m_updating > 0) {
        m_heldBack = true;
        return;
    }
    // Column 0 is not a Qt column, so a grid of one column has no header or cells to announce.
    if (ColCount() > 1)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, ColCount() - 2);
    if (!m_rows.isEmpty()) {
        Q_EMIT headerDataChanged(Qt::Vertical, 0, int(m_rows.size()) - 1);
        if (ColCount() > 1)
            Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, ColCount() - 2));
    }
}

void TvxStringGridModel::SetCell(int column, int row, const QString &text)
{
    // Throws on a bad cell, where Cell only answers empty text.
    if (column < 0 || column >= ColCount() || row < 0 || row >= RowCount())
        throw EControlError(QStringLiteral("单元格越界：列 %1 行 %2").arg(column).arg(row));
    // A data row's number is stored as a hand-written override and never in m_rows. Writing the
    // number it already shows is a no-op, so computed numbers stay computed.
    if (column == 0 && row > 0 && row < RowCount() - 1) {
        if (rowNumberText(row - 1) == text)
            return;
        m_writtenNumbers.insert(row - 1, text);
        notifyCell(column, row);
        return;
    }
    QString &cell = cellRef(column, row);
    // Unchanged text sends no signal, although a pending row has already been written out by
    // cellRef.
    if (cell == text)
        return;
    cell = text;
    notifyCell(column, row);
}

QList<TvxColumnSpec> TvxStringGridModel::SetColumnSpecs(const QStringList &specs)
{
    QList<TvxColumnSpec> parsed;
    // Spec i names grid column i + 1, since column 0 holds the row numbers. Every spec is parsed
    // and returned even where the grid has no column for it.
    for (int i = 0; i < specs.size(); ++i) {
        const int c = i + 1;
        const TvxColumnSpec s = TvxColumnSpec::Parse(specs[i]);
        parsed << s;
        if (c >= ColCount())
            continue; // the caller sized the grid; specifications beyond it have no column
        m_title[c] = s.caption;
        m_keys[c] = s.key;
    }
    // m_specGeneration counts each call, whether or not any column changed.
    ++m_specGeneration;
    BuildKeyMap();
    UpdateRowNumbers();
    notifyAll();
    Q_EMIT ColumnSpecsChanged();
    return parsed;
}

void TvxStringGridModel::BuildKeyMap()
{
    m_keyMap.clear();
    // Column 0 is skipped, and for duplicate keys the leftmost column wins. Parse upper-cases
    // keys, which IndexOfKey relies on when it upper-cases the asked key.
    for (int c = 1; c < ColCount(); ++c)
        if (!m_keyMap.contains(m_keys[c]))
            m_keyMap.insert(m_keys[c], c);
}

int TvxStringGridModel::IndexOfKey(const QString &key) const
{
    if (m_keyMap.isEmpty())
        throw EControlError(QStringLiteral("错误：列还没有初始化。"));
    const int c = m_keyMap.value(key.toUpper(), -1);
    if (c < 0)
        throw EControlError(notFound(key));
    return c;
}

TvxGridColumnCells TvxStringGridModel::ColumnByKey(const QString &key)
{
    return TvxGridColumnCells(this, IndexOfKey(key));
}

QString TvxStringGridModel::GetCellByKey(const QString &key, int row) const
{
    const QString upper = key.toUpper();
    // Scans the key row itself rather than the key map, so it works before BuildKeyMap and can
    // match column 0.
    for (int c = 0; c < ColCount(); ++c)
        if (m_keys[c] == upper)
            return Cell(c, row);
    throw EControlError(notFound(key));
}

QString TvxStringGridModel::GetColumnKey(int column) const
{
    // Reads the key row through Cell, so a bad column gives an empty key rather than an error.
    return FieldNameOfKey(Cell(column, RowCount() - 1));
}

TvxColumnKind TvxStringGridModel::ColumnKind(int column) const
{
    return ColumnKindOfKey(m_keys.value(column));
}

void TvxStringGridModel::ClearCells()
{
    // Fewer than three rows means only the title and key rows exist.
    if (RowCount() < 3)
        return;
    if (!m_pending.pending.isEmpty()) { // rows not written out yet are blank without it
        for (int r = 0; r < m_rows.size(); ++r)
            if (m_pending.pending.testBit(r))
                m_rows[r] = QVector<QString>(ColCount());
        m_pending = TPendingRows();
    }
    // Forgetting the shown dataset stops AppendDataSetRows and pendingFrom from adding its
    // records.
    m_shownDataSet = TShownDataSet();
    // Only columns 1 onward are cleared; hand-written row numbers stay.
    for (auto &row : m_rows)
        for (int c = 1; c < row.size(); ++c)
            row[c].clear();
    notifyAll();
}

int TvxStringGridModel::AddBlankRows(int count)
{
    // The returned grid row is where the key row stood, which is the first added row. With 3 data
    // rows it returns 4, and the key row moves down.
    const int first = RowCount() - 1;
    resizeDataRows(int(m_rows.size()) + qMax(1, count));
    UpdateRowNumbers();
    return first;
}

int TvxStringGridModel::FindBlankRowInColumn(int column)
{
    if (column < 0 || column >= ColCount())
        return -1;
    // Cell is used so pending rows are tested without being written out; the returned row is a
    // grid row, counted from 1.
    for (int r = 0; r < m_rows.size(); ++r)
        if (Cell(column, r + 1).isEmpty())
            return r + 1;
    // With no blank cell, one more than the kept blank rows is appended and the first added is
    // returned.
    return AddBlankRows(m_keepBlankRow + 1);
}

int TvxStringGridModel::FindBlankRow(const QString &key)
{
    return FindBlankRowInColumn(IndexOfKey(key));
}

// Clears a data row and then closes gaps: each row blank in testColumn takes the next non-blank
// row below. For example, with rows A, B, C and row 1 deleted, B moves to 1 and C to 2, leaving
// row 3 blank. Row 0 only compacts, and columns before firstColumn stay put.
void TvxStringGridModel::DeleteRow(int testColumn, int row, int firstColumn)
{
    if (testColumn < 0 || testColumn >= ColCount() || row < 0 || row > RowCount() - 2)
        return;
    firstColumn = qMax(0, firstColumn);
    // Rows moved whole (every data column) take their pending state along, so that a long list
    // shown from a dataset loses a row without every row written out.
    const bool wholeRows = firstColumn <= 1;
    // Moving part of a row cannot carry a pending mark, so everything is written out first.
    if (!wholeRows)
        makePendingRows();
    padPending();
    // When pending state remains here, firstColumn is at most 1, so the moves below always carry
    // whole rows.
    const bool pending = !m_pending.pending.isEmpty();
    const auto blank = [&](int r) {
        // A blanked row is a pending row with record -1, which reads as blank and writes out as
        // blank.
        m_rows[r - 1] = QVector<QString>();
        m_pending.pending.setBit(r - 1);
        m_pending.records[r - 1] = -1;
    };
    // The row numbers move with the rows when the first column is among those moved.
    const auto empty = [&](int r) {
        // With testColumn 0 the hand-written number decides blankness, and pending rows are tested
        // through Cell without being written out.
        return testColumn == 0 ? rowNumberText(r - 1).isEmpty() : Cell(testColumn, r).isEmpty();
    };
    int start = row;
    if (row == 0) {
        start = 1;
    } else {
        if (firstColumn == 0)
            m_writtenNumbers.insert(row - 1, QString());
        if (pending)
            blank(row);
        else
            for (int c = qMax(1, firstColumn); c < ColCount(); ++c)
                m_rows[row - 1][c].clear();
    }
    const int last = RowCount() - 2;
    for (int r = start; r <= last; ++r) {
        if (!empty(r))
            continue;
        int s = r + 1;
        while (s <= last && empty(s))
            ++s;
        // No filled row remains below, so the rest is already blank.
        if (s > last)
            break;
        if (firstColumn == 0) {
            m_writtenNumbers.insert(r - 1, rowNumberText(s - 1));
            m_writtenNumbers.insert(s - 1, QString());
        }
        if (pending) {
            // The row's vector, mark and record move together, so a pending row keeps reading its
            // own record at its new place.
            m_rows[r - 1] = std::move(m_rows[s - 1]);
            m_pending.pending.setBit(r - 1, m_pending.pending.testBit(s - 1));
            m_pending.records[r - 1] = m_pending.records[s - 1];
            blank(s);
            continue;
        }
        for (int c = qMax(1, firstColumn); c < ColCount(); ++c) {
            m_rows[r - 1][c] = std::move(m_rows[s - 1][c]);
            m_rows[s - 1][c].clear();
        }
    }
    notifyAll();
}

void TvxStringGridModel::DeleteRowByKey(const QString &key, int row, int firstColumn)
{
    DeleteRow(IndexOfKey(key), row, firstColumn);
}

void TvxStringGridModel::resizeDataRows(int count)
{
    const int old = int(m_rows.size());
    if (count == old)
        return;
    // Rows added or dropped at the end leave the pending rows before them pending.
    padPending();
    // Pending marks and records shrink or grow with the rows, and added rows are not pending.
    if (!m_pending.pending.isEmpty()) {
        m_pending.pending.resize(count);
        m_pending.records.resize(count, -1);
    }
    if (count > old) {
        beginInsertRows(QModelIndex(), old, count - 1);
        m_rows.reserve(count);
        for (int r = old; r < count; ++r)
            m_rows.append(QVector<QString>(ColCount()));
        endInsertRows();
    } else {
        beginRemoveRows(QModelIndex(), count, old - 1);
        m_rows.resize(count);
        // Hand-written numbers of dropped rows go too, so rows added later start with computed
        // numbers.
        for (auto it = m_writtenNumbers.begin(); it != m_writtenNumbers.end();) {
            if (it.key() >= count)
                it = m_writtenNumbers.erase(it);
            else
                ++it;
        }
        endRemoveRows();
    }
}

void TvxStringGridModel::ResizeRows(int count)
{
    if (count == RowCount())
        return;
    // The count includes the title and key rows, so 2 or less leaves no data rows.
    resizeDataRows(qMax(0, count - 2));
    UpdateRowNumbers();
}

void TvxStringGridModel::UpdateRowNumbers()
{
    UpdateRowNumbersFrom(1);
}

void TvxStringGridModel::UpdateRowNumbersFrom(int row)
{
    // Takes a grid row: numbers written by hand from data row row - 1 onward are dropped, and the
    // header is refreshed from there.
    numbersMoved(qMax(0, row - 1), qMax(0, row - 1));
}

void TvxStringGridModel::numbersMoved(int first, int toldFrom)
{
    // A row's number is worked out from its place when asked for, so numbering touches only the
    // numbers written by hand: a list of 100k rows is renumbered without a copy of its rows.
    for (auto it = m_writtenNumbers.begin(); it != m_writtenNumbers.end();) {
        if (it.key() >= first)
            it = m_writtenNumbers.erase(it);
        else
            ++it;
    }
    // With numbering on, the key row's column 0 shows the row count plus one, so 3 data rows give
    // "4".
    if (!m_keys.isEmpty())
        m_keys[0] = m_showRowNumber ? QString::number(m_rows.size() + 1) : QString();
    if (toldFrom < m_rows.size())
        Q_EMIT headerDataChanged(Qt::Vertical, toldFrom, int(m_rows.size()) - 1);
}

void TvxStringGridModel::SetShowRowNumber(bool show)
{
    m_showRowNumber = show;
    UpdateRowNumbers();
}

void TvxStringGridModel::SetNumberFormat(const QString &format)
{
    m_numberFormat = format;
    notifyAll();
}

void TvxStringGridModel::SetCurrencyFormat(const QString &format)
{
    m_currencyFormat = format;
    notifyAll();
}

void TvxStringGridModel::SetHideZero(bool hide)
{
    m_hideZero = hide;
    notifyAll();
}

void TvxStringGridModel::SetColumnReadOnly(int column, bool readOnly)
{
    // Out-of-range columns are ignored; flags() treats a column with no entry as read-only.
    if (column >= 0 && column < m_readOnly.size())
        m_readOnly[column] = readOnly;
}

// Converts every record to text at once, unlike ShowDataSetRows, and keeps no link to the dataset.
void TvxStringGridModel::LoadFromDataSet(TClientDataSet *dataSet, bool blankZeroNumbers, bool blankZeroMoney,
                                         const QList<int> *onlyRows)
{
    const QList<QVector<QString>> rows = RowsFromDataSet(dataSet, blankZeroNumbers, blankZeroMoney, onlyRows);
    LoadRows(rows, nullptr);
}

QList<TvxStringGridModel::TFieldSource> TvxStringGridModel::fieldSources(const TClientDataSet *dataSet) const
{
    QList<TFieldSource> sources;
    // Column 0 is skipped, and a column whose key has no field name, such as a bare "@", takes no
    // source.
    for (int c = 1; c < ColCount(); ++c) {
        const QString field = FieldNameOfKey(m_keys[c]);
        if (field.isEmpty())
            continue;
        const int f = dataSet->FieldIndex(field);
        // The return of FieldByName is not used; the call is there for the error it raises on an
        // unknown field.
        if (f < 0)
            dataSet->FieldByName(field); // raises the dataset's own field-not-found error
        sources.append({c, f, ColumnKindOfKey(m_keys[c])});
    }
    return sources;
}

QString TvxStringGridModel::cellText(const TClientDataSet *dataSet, int record, const TFieldSource &source,
                                     bool blankZeroNumbers, bool blankZeroMoney)
{
    // Reads the source field of that record and converts it with the column's kind.
    return CellText(TField(dataSet, source.field, record).Value(), source.kind, blankZeroNumbers, blankZeroMoney);
}

TvxRowTexts TvxStringGridModel::RowTexts(const TClientDataSet *dataSet) const
{
    TvxRowTexts texts;
    for (const TFieldSource &s : fieldSources(dataSet))
        texts.m_sources.append({s.column, dataSet->FieldNames().at(s.field), s.kind});
    texts.m_columns = ColCount();
    texts.m_blankZeroNumbers = m_shownDataSet.blankZeroNumbers;
    texts.m_blankZeroMoney = m_shownDataSet.blankZeroMoney;
    return texts;
}

bool TvxRowTexts::Bind(const QStringList &fields)
{
    // Matches without regard to case and returns false at the first source with no field, leaving
    // the sources after it untouched.
    for (TSource &s : m_sources) {
        s.index = -1;
        for (int i = 0; i < fields.size() && s.index < 0; ++i) {
            if (fields.at(i).compare(s.field, Qt::CaseInsensitive) == 0)
                s.index = i;
        }
        if (s.index < 0)
            return false;
    }
    return true;
}

QVector<QString> TvxRowTexts::Texts(const QVariantList &row) const
{
    QVector<QString> texts(m_columns);
    // An index past the end of the row gives an empty QVariant, so the cell converts an empty
    // value.
    for (const TSource &s : m_sources)
        texts[s.column] = TvxStringGridModel::CellText(row.value(s.index), s.kind, m_blankZeroNumbers, m_blankZeroMoney);
    return texts;
}

QString TvxStringGridModel::CellText(const QVariant &value, TvxColumnKind kind, bool blankZeroNumbers, bool blankZeroMoney)
{
    switch (kind) {
    case TvxColumnKind::Number: {
        const double v = TField::FloatOf(value);
        // Zero is blank or "0" as the flag asks; any other value goes through FloatToText.
        return v != 0.0 ? FloatToText(v) : (blankZeroNumbers ? QString() : QStringLiteral("0"));
    }
    case TvxColumnKind::Money: {
        const double v = TField::FloatOf(value);
        if (v == 0.0)
            return blankZeroMoney ? QString() : QStringLiteral("0");
        // A value that TCurrency cannot convert falls back to plain float text.
        try {
            return TCurrency::FromDouble(v).ToString();
        } catch (const EConvertError &) {
            return FloatToText(v);
        }
    }
    default:
        return TField::StringOf(value).trimmed();
    }
}

QList<QVector<QString>> TvxStringGridModel::RowsFromDataSet(const TClientDataSet *dataSet, bool blankZeroNumbers, bool blankZeroMoney,
                                                            const QList<int> *onlyRows) const
{
    // Resolve every column's field first, so that a wrong key leaves the grid as it was.
    const QList<TFieldSource> sources = fieldSources(dataSet);
    // An inactive dataset gives no rows; onlyRows lists record numbers, in the order wanted.
    const int n = !dataSet->Active() ? 0 : onlyRows ? int(onlyRows->size()) : dataSet->RecordCount();
    const int cols = ColCount();
    QList<QVector<QString>> rows;
    rows.reserve(n);
    for (int r = 0; r < n; ++r) {
        const int record = onlyRows ? onlyRows->at(r) : r;
        QVector<QString> row(cols);
        for (const TFieldSource &s : sources)
            row[s.column] = cellText(dataSet, record, s, blankZeroNumbers, blankZeroMoney);
        rows.append(std::move(row));
    }
    return rows;
}

void TvxStringGridModel::ShowDataSetRows(const TClientDataSet *dataSet, const QList<int> &rows, bool blankZeroNumbers,
                                         bool blankZeroMoney)
{
    TPendingRows pending;
    // Sources are resolved before anything changes, so a bad key leaves the grid as it was.
    pending.sources = fieldSources(dataSet);
    if (!dataSet->Active() || rows.isEmpty()) {
        LoadRows({}, nullptr);
        // Set after LoadRows, which clears it, so a later AppendDataSetRows can still add records
        // to this empty list.
        m_shownDataSet = {dataSet, blankZeroNumbers, blankZeroMoney};
        return;
    }
    m_shownDataSet = {dataSet, blankZeroNumbers, blankZeroMoney};
    const int n = int(rows.size());
    const int k = m_keepBlankRow;
    beginResetModel();
    m_rows.clear();
    // The first n rows stay empty vectors marked pending with their record numbers, and the kept
    // blank rows come after them.
    m_rows.resize(n + k);
    pending.dataSet = dataSet;
    pending.fieldMap = dataSet->FieldMapSerial();
    pending.records = rows;
    pending.blankZeroNumbers = blankZeroNumbers;
    pending.blankZeroMoney = blankZeroMoney;
    pending.pending.resize(n + k);
    pending.pending.fill(true, 0, n);
    m_pending = std::move(pending);
    // The blank rows kept after the list are blank from the start.
    for (int r = n; r < n + k; ++r)
        m_rows[r] = QVector<QString>(ColCount());
    UpdateRowNumbers();
    endResetModel();
}

void TvxStringGridModel::LoadRows(const QList<QVector<QString>> &rows, const QList<int> *only)
{
    const int n = only ? int(only->size()) : int(rows.size());
    const int k = m_keepBlankRow;
    // With no rows there is at least one blank row, or the kept count if larger: n 0 and k 0 give
    // 1, n 0 and k 2 give 2, n 3 and k 2 give 5.
    const int dataRows = n <= 0 ? (k <= 0 ? 1 : k) : n + k;
    const int cols = ColCount();
    beginResetModel();
    m_pending = TPendingRows();
    m_shownDataSet = TShownDataSet();
    m_rows.clear();
    m_rows.reserve(dataRows);
    // The rows share their texts with the caller's until one is changed.
    for (int r = 0; r < n; ++r) {
        const QVector<QString> &row = rows.at(only ? only->at(r) : r);
        // A row of the wrong width is replaced by a blank one rather than copied.
        m_rows.append(row.size() == cols ? row : QVector<QString>(cols));
    }
    for (int r = n; r < dataRows; ++r)
        m_rows.append(QVector<QString>(cols));
    UpdateRowNumbers();
    endResetModel();
}

void TvxStringGridModel::AppendDataSetRows(const TClientDataSet *dataSet, int firstRow)
{
    // Only the dataset currently shown may be extended this way.
    if (!dataSet || dataSet != m_shownDataSet.dataSet || !dataSet->Active() || firstRow < 0)
        return;
    // With 10 records and firstRow 7, records 7, 8 and 9 are added as pending rows.
    const int n = dataSet->RecordCount() - firstRow;
    if (n <= 0)
        return;
    // An empty list showed one blank row; the kept blank rows stay after the list.
    const bool wasEmpty = m_pending.pending.isEmpty() && firstRow == 0;
    // Otherwise the new rows go before the kept blank rows at the end.
    const int at = wasEmpty ? 0 : qMax(0, int(m_rows.size()) - m_keepBlankRow);
    QList<int> records(n);
    std::iota(records.begin(), records.end(), firstRow);
    pendingFrom(dataSet);
    insertDataRows(at, &records, {});
}

void TvxStringGridModel::InsertDataSetRows(int row, const TClientDataSet *dataSet, const QList<int> &records)
{
    // The row is a grid row from 1 up to the key row's index; the key row's index appends after
    // every data row.
    if (records.isEmpty() || row < 1 || row > RowCount() - 1 || !dataSet)
        return;
    // The shown dataset gets pending rows; any other dataset is converted now with the shown
    // blank-zero flags.
    if (pendingFrom(dataSet))
        insertDataRows(row - 1, &records, {});
    else
        insertDataRows(row - 1, nullptr, RowsFromDataSet(dataSet, m_shownDataSet.blankZeroNumbers, m_shownDataSet.blankZeroMoney, &records));
}

// Keeps pending rows on their records after the dataset drops one. If record 5 is removed, a row
// showing 5 reads blank (-1) and a row showing 7 now reads 6. Written-out rows are left alone.
void TvxStringGridModel::DataSetRowRemoved(const TClientDataSet *dataSet, int record)
{
    if (m_pending.pending.isEmpty() || m_pending.dataSet != dataSet)
        return;
    for (qsizetype r = 0; r < m_pending.pending.size() && r < m_pending.records.size(); ++r) {
        if (!m_pending.pending.testBit(r))
            continue;
        int &shown = m_pending.records[r];
        if (shown == record)
            shown = -1;
        else if (shown > record)
            --shown;
    }
}

void TvxStringGridModel::InsertRows(int row, const QList<QVector<QString>> &rows, const QList<int> *only)
{
    // only, when given, picks entries of rows by index; a row of the wrong width is inserted
    // blank.
    const int n = only ? int(only->size()) : int(rows.size());
    if (n <= 0 || row < 1 || row > RowCount() - 1)
        return;
    const int cols = ColCount();
    QList<QVector<QString>> inserted;
    inserted.reserve(n);
    for (int r = 0; r < n; ++r) {
        const QVector<QString> &texts = rows.at(only ? only->at(r) : r);
        inserted.append(texts.size() == cols ? texts : QVector<QString>(cols));
    }
    insertDataRows(row - 1, nullptr, std::move(inserted));
}

QString TvxStringGridModel::DisplayText(int column, int row) const
{
    const QString text = Cell(column, row);
    const TvxColumnKind kind = ColumnKind(column);
    // Title and key rows, text columns and empty cells are shown as stored.
    if (text.isEmpty() || (kind != TvxColumnKind::Number && kind != TvxColumnKind::Money) || row == 0
        || row == RowCount() - 1)
        return text;
    const QString &picture = kind == TvxColumnKind::Money ? m_currencyFormat : m_numberFormat;
    bool negative = false;
    QString whole, fraction;
    // Plain decimals are formatted from their digit strings, and "0.00" or "-0" counts as zero for
    // hiding.
    if (decimalParts(text, negative, whole, fraction)) {
        const bool zero = whole.count(QLatin1Char('0')) == whole.size() && fraction.count(QLatin1Char('0')) == fraction.size();
        if (zero && m_hideZero)
            return QString();
        return FormatDecimal(picture, negative, whole, fraction);
    }
    // Anything else, such as "1e3", is tried as a double before being shown unchanged.
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        return text; // not a number: shown as it stands
    if (v == 0.0 && m_hideZero)
        return QString();
    return FormatFloat(picture, v);
}

int TvxStringGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TvxStringGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColCount() - 1;
}

QVariant TvxStringGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // Qt indexes start one column and one row later in the grid, past the row numbers and the
    // title row.
    const int c = index.column() + 1;
    const int r = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
        return DisplayText(c, r);
    case Qt::EditRole:
        return Cell(c, r);
    case Qt::ForegroundRole:
        // The colour comes from the optional CellTextColor callback and is empty without one.
        return CellTextColor ? CellTextColor(c, r) : QVariant();
    case Qt::TextAlignmentRole: {
        const TvxColumnKind kind = ColumnKind(c);
        const bool right = kind == TvxColumnKind::Number || kind == TvxColumnKind::Money;
        return QVariant::fromValue(Qt::Alignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    default:
        return QVariant();
    }
}

bool TvxStringGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only edits are accepted; true is returned even when the text was unchanged.
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    SetCell(index.column() + 1, index.row() + 1, value.toString());
    return true;
}

QVariant TvxStringGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // Horizontal headers come from the title row and vertical headers from the row-number column.
    if (orientation == Qt::Horizontal)
        return Cell(section + 1, 0);
    return Cell(0, section + 1);
}

Qt::ItemFlags TvxStringGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A cell is editable only when the model is editable and its column is not read-only.
    if (m_editable && !m_readOnly.value(index.column() + 1, true))
        f |= Qt::ItemIsEditable;
    return f;
}
