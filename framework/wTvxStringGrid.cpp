/*
 * A string grid built on a Qt table view: cells are addressed by 1-based column and row, with row
 * 0 holding the column titles and column 0 the row-number header, mapped onto the model's 0-based
 * indexes. A per-column settings list is kept the same length as the model's columns by
 * syncColumns, and its colours, fonts and read-only flags feed the cell delegate and the title
 * header. Fixed columns are a second table view laid over the left edge, sharing the model and
 * selection. Sorting and column fitting run as steps that whenListWhole may spread over several
 * passes of the event loop. Form controls can be bound to columns by key and copied to or from a
 * row.
 */
#include "wTvxStringGrid.h"

#include "uTControls.h"
#include "uTDataService.h"
#include "uTMessages.h"
#include "wTvxCurEdit.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <cmath>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <numeric>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QStyledItemDelegate>
#include <QTextEdit>

namespace {

// Appended to the sorted column's caption; Reload and sortByTitle remove it with a single chop(1),
// so each arrow must stay one UTF-16 unit long.
const QString kArrowUp = QStringLiteral("↑");
const QString kArrowDown = QStringLiteral("↓");
// Used both to write a date edit's date into a cell and as the first format tried when reading one
// back.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

//! Silver lines between data cells, whatever the desktop style draws.
class TGridLineStyle : public QProxyStyle
{
public:
    // Only the grid-line colour hint is replaced. A style hint returns an int, so the colour
    // travels as its rgba value; every other hint goes to the wrapped desktop style.
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == QStyle::SH_Table_GridLineColor)
            return int(QColor(192, 192, 192).rgba());
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

//! Paints data cells: banded odd rows, the selection colour, number and money cells formatted
//! and right-aligned, then the form's own drawing.
class TvxGridDelegate : public QStyledItemDelegate
{
public:
    explicit TvxGridDelegate(TvxStringGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // c and r are grid coordinates, one more than the model's. The background is chosen in order:
    // the selection colour, then the banding colour on odd grid rows (model rows 0, 2, 4…) unless
    // the column has its own colour, then the column colour, which falls back to the grid's. For
    // example, model row 0 is grid row 1, which is odd, so it is banded.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int c = index.column() + 1;
        const int r = index.row() + 1;
        TvxStringGridColumn &column = m_grid->Columns()[c];
        const bool selected = option.state & QStyle::State_Selected;
        QColor background = column.Color();
        if (selected)
            background = m_grid->SelectedColor();
        else if (r % 2 == 1 && !column.ColorAssigned())
            background = m_grid->RowColor();
        painter->fillRect(option.rect, background);

        TvxStringGridModel *model = m_grid->Model();
        const TvxColumnKind kind = model->ColumnKind(c);
        // A number or money cell is drawn from the model's display text, right-aligned; when its
        // raw text is empty nothing is drawn and OnDrawCell is not called either.
        const bool numeric = kind == TvxColumnKind::Number || kind == TvxColumnKind::Money;
        const QString raw = model->Cell(c, r);
        painter->save();
        painter->setFont(column.Font());
        // A foreground colour supplied by the model wins over the palette's text colour.
        const QVariant foreground = index.data(Qt::ForegroundRole);
        painter->setPen(foreground.isValid() ? foreground.value<QColor>() : m_grid->palette().color(QPalette::Text));
        // Two pixels of padding on each side keep the text off the grid lines.
        const QRect textRect = option.rect.adjusted(2, 0, -2, 0);
        if (numeric) {
            if (!raw.isEmpty())
                painter->drawText(textRect, Qt::AlignRight | Qt::AlignVCenter, model->DisplayText(c, r));
        } else {
            painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, raw);
        }
        painter->restore();
        // Runs after painter->restore(), so the form's drawing starts from the state the view
        // passed in and lands on top of the text.
        if ((!numeric || !raw.isEmpty()) && m_grid->OnDrawCell)
            m_grid->OnDrawCell(painter, c, r, option.rect, selected);
        // The focus frame is drawn last so that neither the text nor the form's own drawing covers
        // it.
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            focus.backgroundColor = background;
            m_grid->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, m_grid);
        }
    }

private:
    TvxStringGrid *m_grid;
};

// Three formats are tried in turn: the plain date, a date with a time, then ISO. If none gives a
// valid date, EConvertError is thrown with the untrimmed text.
QDate readDate(const QString &text)
{
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, kDateFormat);
    if (!d.isValid())
        d = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss")).date();
    if (!d.isValid())
        d = QDateTime::fromString(t, Qt::ISODate).date();
    if (!d.isValid())
        throw EConvertError(QStringLiteral("“%1”不是有效的日期").arg(text));
    return d;
}

// The currency parser is tried first; only text it rejects goes through TextToFloat and is
// converted from a double.
TCurrency readValue(const QString &text)
{
    TCurrency v;
    if (TCurrency::TryParse(text, v))
        return v;
    return TCurrency::FromDouble(TextToFloat(text));
}

} // namespace

// ---------------------------------------------------------------- control exchange

bool ControlToCellText(QWidget *control, bool useTag, QString &text)
{
    // Returns false for a null or unrecognised widget, so the binding leaves its cell unchanged.
    if (!control)
        return false;
    // With useTag the widget's tag is written whatever kind of widget it is.
    if (useTag) {
        text = QString::number(ControlTag(control));
        return true;
    }
    // The currency edit is tested before the line edit so that it is read through its Value()
    // rather than as text.
    if (auto *cur = qobject_cast<TvxCurEdit *>(control)) {
        text = cur->Value().ToString();
        return true;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        text = edit->text();
        return true;
    }
    if (auto *memo = qobject_cast<QPlainTextEdit *>(control)) {
        text = memo->toPlainText();
        return true;
    }
    if (auto *memo = qobject_cast<QTextEdit *>(control)) {
        text = memo->toPlainText();
        return true;
    }
    if (auto *date = qobject_cast<QDateTimeEdit *>(control)) {
        // A date edit is written in kDateFormat, the same format readDate tries first.
        text = date->date().toString(kDateFormat);
        return true;
    }
    return false;
}

void CellTextToControl(QWidget *control, bool useTag, const QString &text)
{
    if (!control)
        return;
    // Text that is not an integer sets the tag to 0.
    if (useTag) {
        bool ok = false;
        const int tag = text.trimmed().toInt(&ok);
        SetControlTag(control, ok ? tag : 0);
    } else if (auto *cur = qobject_cast<TvxCurEdit *>(control)) {
        cur->SetValue(readValue(text));
    } else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        edit->setText(text);
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(control)) {
        memo->setPlainText(text);
    } else if (auto *memo = qobject_cast<QTextEdit *>(control)) {
        memo->setPlainText(text);
    } else if (auto *date = qobject_cast<QDateTimeEdit *>(control)) {
        // readDate throws when the text is no date, so a bad cell aborts FromRow at this binding.
        date->setDate(readDate(text));
    }
}

void TControlBindings::Add(QWidget *control, const QString &key, bool useTag)
{
    // Whether to use the tag is stored in the entry itself as a "|tag" suffix. ToRow and FromRow
    // strip it back off with chopped(4), which is the suffix's length. The control is held through
    // a QPointer, so a destroyed widget reads as null and is skipped.
    m_bindings.append({useTag ? key + QStringLiteral("|tag") : key, QPointer<QWidget>(control)});
}

// The column is looked up by key for each binding, and only controls that yield text write their
// cell.
void TControlBindings::ToRow(const TColumnFinder &column, int row) const
{
    for (const Binding &b : m_bindings) {
        const bool useTag = b.entry.contains(QLatin1String("|tag"));
        const QString key = useTag ? b.entry.chopped(4) : b.entry;
        QString text;
        if (ControlToCellText(b.control, useTag, text))
            column(key).Set(row, text);
    }
}

// Every binding is written, including those whose control is gone; CellTextToControl returns at
// once for a null widget.
void TControlBindings::FromRow(const TColumnFinder &column, int row) const
{
    for (const Binding &b : m_bindings) {
        const bool useTag = b.entry.contains(QLatin1String("|tag"));
        const QString key = useTag ? b.entry.chopped(4) : b.entry;
        CellTextToControl(b.control, useTag, column(key).Get(row));
    }
}

// ---------------------------------------------------------------- columns

QString TvxStringGridColumnTitle::Caption() const
{
    // A column's caption is simply the row-0 cell of that column.
    return m_grid->Cells(m_column, 0);
}

void TvxStringGridColumnTitle::SetCaption(const QString &caption)
{
    m_grid->SetCells(m_column, 0, caption);
}

void TvxStringGridColumnTitle::SetAlignment(Qt::Alignment alignment)
{
    // titlesChanged lays out the title row again, which may change its height.
    m_alignment = alignment;
    m_grid->titlesChanged();
}

QFont TvxStringGridColumnTitle::Font() const
{
    // Until a font is set, the title follows the grid's current font.
    return m_fontAssigned ? m_font : m_grid->font();
}

void TvxStringGridColumnTitle::SetFont(const QFont &font)
{
    m_font = font;
    m_fontAssigned = true;
    m_grid->titlesChanged();
}

void TvxStringGridColumnTitle::RestoreDefaults()
{
    // Returns the alignment and font to the defaults and lays the title row out again.
    m_alignment = Qt::AlignHCenter;
    m_fontAssigned = false;
    m_grid->titlesChanged();
}

int TvxStringGridColumn::Width() const
{
    // -1 means hidden, matching what ColWidths reports for a hidden column.
    return m_visible ? m_grid->ColWidths(m_column) : -1;
}

void TvxStringGridColumn::SetWidth(int width)
{
    // A width set while hidden is only stored, and SetVisible(true) applies it.
    if (!m_visible) {
        m_storedWidth = width;
        return;
    }
    m_grid->SetColWidths(m_column, width);
}

void TvxStringGridColumn::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    // On hide, the current width is remembered only if it is positive. For example, hiding an
    // 80-pixel column stores 80 and showing it again restores 80. A width of -1 hides the view's
    // column.
    if (!visible) {
        const int w = m_grid->ColWidths(m_column);
        if (w > 0)
            m_storedWidth = w;
        m_visible = false;
        m_grid->SetColWidths(m_column, -1);
    } else {
        m_visible = true;
        m_grid->SetColWidths(m_column, m_storedWidth);
    }
}

QColor TvxStringGridColumn::Color() const
{
    return m_colorAssigned ? m_color : m_grid->Color();
}

void TvxStringGridColumn::SetColor(const QColor &color)
{
    m_color = color;
    // The colour counts as the column's own only if it differs from the grid's, so a column set to
    // the grid colour keeps following later grid colour changes.
    m_colorAssigned = color != m_grid->Color();
    m_grid->viewport()->update();
}

QFont TvxStringGridColumn::Font() const
{
    // Falls back to the grid's font until one is assigned.
    return m_fontAssigned ? m_font : m_grid->font();
}

void TvxStringGridColumn::SetFont(const QFont &font)
{
    m_font = font;
    m_fontAssigned = true;
    m_grid->viewport()->update();
}

bool TvxStringGridColumn::ReadOnly() const
{
    // Without an explicit setting, a column is read-only exactly when the grid is not editing.
    return m_readOnlyAssigned ? m_readOnly : !m_grid->Editing();
}

void TvxStringGridColumn::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_readOnlyAssigned = true;
    // The model enforces read-only when editing, so the flag is pushed to it at once.
    m_grid->Model()->SetColumnReadOnly(m_column, readOnly);
}

void TvxStringGridColumn::RestoreDefaults()
{
    m_colorAssigned = false;
    m_fontAssigned = false;
    m_readOnlyAssigned = false;
    m_hAlign = Qt::AlignLeft;
    m_vAlign = Qt::AlignVCenter;
    m_title.RestoreDefaults();
    // Once the assignment is cleared, ReadOnly() follows the grid's editing state again, and the
    // model is given that value.
    m_grid->Model()->SetColumnReadOnly(m_column, ReadOnly());
    m_grid->viewport()->update();
}

// ---------------------------------------------------------------- TvxGridHeader

QSize TvxGridHeaderBase::sectionSizeFromContents(int logicalIndex) const
{
    // The size follows from the text alone while the font, the style and the sort indicator stay
    // (the grid's model gives no other header data); each of those changes empties the cache.
    if (isSortIndicatorShown() != m_sizesWithIndicator) {
        // A shown sort indicator widens sections, so sizes measured with and without it cannot
        // share the cache.
        m_sizes.clear();
        m_sizesWithIndicator = isSortIndicatorShown();
    }
    QString text = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    // A text made only of ASCII digits is keyed as that many zeros when all digits measure alike.
    // With row numbers 1 to 1000 the cache then holds only four entries: "0", "00", "000" and
    // "0000".
    const bool number = !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (number && digitsAlike())
        text.fill(u'0');
    const auto known = m_sizes.constFind(text);
    if (known != m_sizes.cend())
        return *known;
    const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    // Caps the cache at 4096 entries by starting over when it is full.
    if (m_sizes.size() >= 4096)
        m_sizes.clear(); // texts written by hand into many rows: the cache stays small
    m_sizes.insert(text, size);
    return size;
}

bool TvxGridHeaderBase::digitsAlike() const
{
    // Memoised as -1 (not yet known), 0 or 1; changeEvent resets it.
    if (m_digitsAlike >= 0)
        return m_digitsAlike == 1;
    // The section's text is measured in the header's font made bold.
    QFont bold = font();
    bold.setBold(true);
    const QFontMetricsF metrics(bold);
    const qreal advance = metrics.horizontalAdvance(QStringLiteral("0"));
    // Each single digit must match the width of "0", and each of the hundred digit pairs must be
    // exactly twice that width, which rules out kerning between digits.
    bool alike = advance > 0;
    for (char16_t a = u'0'; alike && a <= u'9'; ++a) {
        alike = metrics.horizontalAdvance(QString(QChar(a))) == advance;
        for (char16_t b = u'0'; alike && b <= u'9'; ++b)
            alike = metrics.horizontalAdvance(QString(QChar(a)) + QChar(b)) == 2 * advance;
    }
    m_digitsAlike = alike ? 1 : 0;
    return alike;
}

void TvxGridHeaderBase::changeEvent(QEvent *event)
{
    // The cached sizes and the digit test depend on the font and style, so both are discarded when
    // either changes.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_sizes.clear();
        m_digitsAlike = -1;
    }
    QHeaderView::changeEvent(event);
}

TvxGridHeader::TvxGridHeader(TvxStringGrid *grid) : TvxGridHeaderBase(Qt::Horizontal, grid), m_grid(grid)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
    // A column resize changes how titles wrap; while the grid holds title layout (in
    // SetColumnSpecs) the relayout is left to the end.
    connect(this, &QHeaderView::sectionResized, this, [this] {
        if (!m_grid->m_titlesHeld)
            UpdateLayout();
    });
}

// A caption splits into levels on '|' only in multi-title mode; otherwise it is one level whatever
// it contains.
QStringList TvxGridHeader::levelsOf(int column) const
{
    const QString caption = m_grid->Cells(column, 0);
    if (!m_grid->UseMultiTitle() || !caption.contains(QLatin1Char('|')))
        return {caption};
    return caption.split(QLatin1Char('|'));
}

// A level above the last spans the neighbouring columns whose captions begin with the same levels.
// For example, with "Sales|Q1" in column 3 and "Sales|Q2" in column 4, level 0 uses the prefix
// "Sales|" and spans (3, 4), while the last level of each is its own column. The search stops at
// the first visible column that does not share the prefix.
QPair<int, int> TvxGridHeader::LevelSpan(int column, int level) const
{
    const QStringList levels = levelsOf(column);
    if (level >= levels.size() - 1)
        return {column, column};
    const QString prefix = QStringList(levels.mid(0, level + 1)).join(QLatin1Char('|')) + QLatin1Char('|');
    auto shares = [&](int c) {
        return m_grid->UseMultiTitle() && m_grid->Cells(c, 0).startsWith(prefix);
    };
    int first = column;
    for (int c = column - 1; c >= 1; --c) {
        if (m_grid->ColWidths(c) < 0)
            continue; // hidden columns do not break a span
        if (!shares(c))
            break;
        first = c;
    }
    int last = column;
    for (int c = column + 1; c < m_grid->ColCount(); ++c) {
        if (m_grid->ColWidths(c) < 0)
            continue;
        if (!shares(c))
            break;
        last = c;
    }
    return {first, last};
}

// Computes the title row's height and, in multi-title mode, each visible column's per-level
// heights in m_levels, which paintSection reads. The row is never lower than TitleHeight().
// Geometry is updated only when the height actually changes, but the header is always repainted.
void TvxGridHeader::UpdateLayout()
{
    m_levels.clear();
    int height = m_grid->TitleHeight();
    if (m_grid->UseMultiTitle()) {
        for (int c = 1; c < m_grid->ColCount(); ++c) {
            if (m_grid->ColWidths(c) < 0)
                continue;
            const QStringList levels = levelsOf(c);
            const QFontMetrics fm(m_grid->Columns()[c].Title().Font());
            QList<int> heights;
            int total = 0;
            for (int i = 0; i < levels.size(); ++i) {
                const auto span = LevelSpan(c, i);
                int width = 0;
                for (int s = span.first; s <= span.second; ++s)
                    width += qMax(0, m_grid->ColWidths(s));
                // The width is the span's total less the 2-pixel padding on each side that
                // paintSection uses, and at least 1. The tall 10000-pixel box keeps wrapped text
                // from being cut off while measuring.
                const QRect r = fm.boundingRect(QRect(0, 0, qMax(1, width - 4), 10000),
                                                Qt::TextWordWrap | Qt::AlignHCenter, levels[i]);
                // Each level is at least one default row high; the +4 covers the top and bottom
                // padding, and the +1 added to the total is the separating line.
                const int h = qMax(r.height() + 4, m_grid->DefaultRowHeight());
                heights << h;
                total += h + 1;
            }
            m_levels.insert(c, heights);
            height = qMax(height, total);
        }
    } else {
        // A title wider than its column wraps onto more lines, and the title row grows to show them.
        // The columns' settings follow the model's columns only once both are made.
        const int columns = qMin(m_grid->ColCount(), m_grid->Columns().Count());
        for (int c = 1; c < columns; ++c) {
            if (m_grid->ColWidths(c) <= 0)
                continue;
            const QFontMetrics fm(m_grid->Columns()[c].Title().Font());
            const QString caption = m_grid->Cells(c, 0);
            const QRect r = fm.boundingRect(QRect(0, 0, qMax(1, m_grid->ColWidths(c) - 4), 10000),
                                            Qt::TextWordWrap | Qt::AlignHCenter, caption);
            // Only a caption that actually wraps raises the row; a single-line caption leaves
            // TitleHeight() in force.
            if (r.height() > fm.height())
                height = qMax(height, r.height() + 4);
        }
    }
    if (height != m_height) {
        m_height = height;
        updateGeometry();
        m_grid->updateGeometries();
    }
    viewport()->update();
}

QSize TvxGridHeader::sizeHint() const
{
    // The title row is as high as its levels' rows, and as wide as its columns. The base's hint
    // measures the text of every title for a height this header does not keep, anew after each
    // change of a column: a grid given its columns one by one measured them all each time.
    return QSize(length(), m_height);
}

void TvxGridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // A logical section is one less than its grid column; hidden or out-of-range columns paint
    // nothing.
    const int c = logicalIndex + 1;
    if (c >= m_grid->ColCount() || m_grid->ColWidths(c) <= 0)
        return;
    const TvxStringGridColumnTitle &title = m_grid->Columns()[c].Title();
    const QStringList levels = levelsOf(c);
    const QList<int> heights = m_levels.value(c);
    const bool raised = m_grid->OptionExs() & goTitle3D;
    // Black outer lines, or the palette's dark colour when the grid is flat.
    const QColor outer = m_grid->Flat() ? palette().color(QPalette::Dark) : QColor(Qt::black);

    painter->save();
    // A spanning level is drawn across all of its columns, but the clip limits each section to its
    // own part, so neighbouring sections together paint one shared cell.
    painter->setClipRect(rect);
    int y = rect.top();
    for (int i = 0; i < levels.size(); ++i) {
        const bool lastLevel = i == levels.size() - 1;
        // The last level takes whatever height remains, so it always reaches the header's bottom;
        // a missing stored height falls back to the default row height.
        const int h = lastLevel ? rect.bottom() - y + 1 : heights.value(i, m_grid->DefaultRowHeight());
        const auto span = LevelSpan(c, i);
        // Span ends are grid columns, so one is subtracted to reach the header's logical sections.
        const int left = sectionViewportPosition(span.first - 1);
        const int right = sectionViewportPosition(span.second - 1) + sectionSize(span.second - 1);
        const QRect cell(left, y, right - left, h);
        painter->fillRect(cell, m_grid->TitleColor());
        painter->setPen(outer);
        painter->drawLine(cell.bottomLeft(), cell.bottomRight());
        painter->drawLine(cell.topRight(), cell.bottomRight());
        if (raised) {
            painter->setPen(palette().color(QPalette::Light));
            painter->drawLine(cell.topLeft(), cell.topRight() - QPoint(1, 0));
            painter->drawLine(cell.topLeft(), cell.bottomLeft() - QPoint(0, 1));
            painter->setPen(palette().color(QPalette::Mid));
            painter->drawLine(cell.bottomLeft() + QPoint(1, -1), cell.bottomRight() - QPoint(1, 1));
            painter->drawLine(cell.topRight() + QPoint(-1, 1), cell.bottomRight() - QPoint(1, 1));
        }
        painter->setFont(title.Font());
        painter->setPen(palette().color(QPalette::ButtonText));
        // Stacked levels are always centred; a single level uses only the horizontal part of the
        // title's own alignment.
        const Qt::Alignment align = levels.size() > 1 ? Qt::AlignHCenter : (title.Alignment() & Qt::AlignHorizontal_Mask);
        painter->drawText(cell.adjusted(2, 2, -2, -2), int(align | Qt::AlignVCenter | Qt::TextWordWrap), levels[i]);
        y += h + 1;
    }
    painter->restore();
    // The form's drawing gets row 0 for a title and never the selected flag.
    if (m_grid->OnDrawCell)
        m_grid->OnDrawCell(painter, c, 0, rect, false);
}

// ---------------------------------------------------------------- TvxStringGrid

TvxStringGrid::TvxStringGrid(QWidget *parent)
    : QTableView(parent), m_model(new TvxStringGridModel(this)), m_header(new TvxGridHeader(this))
{
    // setStyle does not take ownership of the style, so the proxy is parented to the grid and
    // deleted with it.
    auto *lines = new TGridLineStyle;
    lines->setParent(this);
    setStyle(lines);
    setHorizontalHeader(m_header);
    auto *rows = new TvxGridHeaderBase(Qt::Vertical, this);
    rows->setSectionsClickable(true); // as the table's own row header
    setVerticalHeader(rows);
    setModel(m_model);
    // Appended rows may repaint only the scroll bar, so its paint is watched as well as the grid's
    // to tell a part reader that the cells are shown.
    verticalScrollBar()->installEventFilter(this); // its paint may be the only one rows added cause
    setItemDelegate(new TvxGridDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells cannot be edited until SetEditing(true) turns the triggers on.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid for the next control, as it leaves an edit; the arrow keys move
    // between the cells.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setSortingEnabled(false);
    m_color = palette().color(QPalette::Base);
    m_fixedColor = palette().color(QPalette::Button);
    // One default row is at least 17 pixels, or the font's height plus 2 if that is more; the
    // title row starts at the same height.
    m_defaultRowHeight = qMax(17, fontMetrics().height() + 2);
    m_titleHeight = m_defaultRowHeight;
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(m_defaultRowHeight);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultSectionSize(m_defaultColWidth);
    horizontalHeader()->setHighlightSections(false);
    // A double click on a title border sizes the column to its widest text (our rule, not Qt's).
    disconnect(horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, this, nullptr);
    connect(horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, this,
            &TvxStringGrid::headerHandleDoubleClicked);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logical) {
        // A click made while any other mouse button is held does not sort.
        if (QApplication::mouseButtons() & ~Qt::LeftButton)
            return;
        TitleClick(logical + 1);
    });
    // A caption edit changes header data, so the title row is laid out again.
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o) {
        if (o == Qt::Horizontal)
            titlesChanged();
    });
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int logical) { TitleDblClick(logical + 1); });
    // The fixed columns follow what changes their widths, order or rows.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { updateFixedView(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { updateFixedView(); });
    // The fixed columns copy row heights and hidden rows, so appended rows must reach the overlay
    // as well.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] {
        updateFixedView();
        // A list read in parts reads its next part once the grid has painted the last one: laid
        // out only at the delayed layout, the rows would be painted a pass later, and so the
        // next part. Connected after the headers and the view, which have taken the rows now.
        if (!m_layoutChanged && isVisible())
            executeDelayedItemsLayout();
    });
    // Any change other than appending rows marks the layout, so the next doItemsLayout does the
    // full pass instead of repainting only the added rows.
    const auto relaid = [this] { m_layoutChanged = true; };
    connect(m_model, &QAbstractItemModel::modelReset, this, relaid);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, relaid);
    connect(m_model, &QAbstractItemModel::rowsMoved, this, relaid);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, relaid);
    connect(m_model, &QAbstractItemModel::columnsInserted, this, relaid);
    connect(m_model, &QAbstractItemModel::columnsRemoved, this, relaid);
    connect(m_model, &QAbstractItemModel::columnsMoved, this, relaid);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { updateFixedView(); });
    // The settings list is sized to the model's columns before the rows are made: at least 3 rows,
    // or two more than the blank rows kept.
    syncColumns();
    m_model->ResizeRows(qMax(3, m_model->KeepBlankRow() + 2));
}

TvxStringGrid::~TvxStringGrid() = default;

void TvxStringGrid::syncColumns()
{
    // The settings list has one entry per model column, including column 0, and is trimmed or
    // extended to match.
    const int n = ColCount();
    while (m_columns.Count() > n)
        m_columns.m_items.pop_back();
    while (m_columns.Count() < n) {
        const int c = m_columns.Count();
        m_columns.m_items.push_back(std::make_unique<TvxStringGridColumn>(this, c));
        // A new column takes the read-only state of the grid's current editing mode.
        m_model->SetColumnReadOnly(c, !m_editing);
    }
}

void TvxStringGrid::SetColCount(int count)
{
    m_model->SetColCount(count);
    // The settings list must grow before titlesChanged, because UpdateLayout reads each column's
    // title font.
    syncColumns();
    titlesChanged();
}

// For a deleted record, deletes the row when rowIndex is positive and returns 0. Otherwise a
// negative rowIndex is replaced by FindBlankRow's result through the reference; for example -1
// becoming 7 returns 7. The result is never below 0.
int TvxStringGrid::RowForSavedRecord(const QString &key, bool deleted, int &rowIndex)
{
    if (deleted) {
        if (rowIndex > 0)
            DeleteRowByKey(key, rowIndex, 1);
        return 0;
    }
    if (rowIndex < 0)
        rowIndex = FindBlankRow(key);
    return qMax(0, rowIndex);
}

int TvxStringGrid::Row() const
{
    // 0 when no cell is current; otherwise the 1-based row, and Col() does the same for the
    // column.
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : 0;
}

int TvxStringGrid::Col() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() + 1 : 0;
}

void TvxStringGrid::SetCurrentCell(int column, int row)
{
    // Converts grid coordinates to the model's 0-based index.
    setCurrentIndex(m_model->index(row - 1, column - 1));
}

int TvxStringGrid::ColWidths(int column) const
{
    // Column 0 is the row-number header: its width, or 0 while it is hidden.
    if (column == 0)
        return verticalHeader()->isVisible() ? verticalHeader()->width() : 0;
    if (column < 0 || column >= ColCount() || isColumnHidden(column - 1))
        return -1;
    return columnWidth(column - 1);
}

// Column 0 and out-of-range columns are ignored; a negative width hides the column and any other
// width shows it at that size.
void TvxStringGrid::SetColWidths(int column, int width)
{
    if (column <= 0 || column >= ColCount())
        return;
    if (width < 0) {
        setColumnHidden(column - 1, true);
    } else {
        setColumnHidden(column - 1, false);
        setColumnWidth(column - 1, width);
    }
    titlesChanged();
}

int TvxStringGrid::RowHeights(int row) const
{
    if (row == 0)
        return m_header->height();
    // Grid rows 1 to RowCount()-2 map to view rows; the last grid row, and hidden rows, report -1.
    if (row < 0 || row >= RowCount() - 1 || isRowHidden(row - 1))
        return -1;
    return rowHeight(row - 1);
}

void TvxStringGrid::SetColumnSpecs(const QStringList &specs)
{
    // The model parses the specs and sets its columns, and the settings list is then resized to
    // match them.
    const QList<TvxColumnSpec> parsed = m_model->SetColumnSpecs(specs);
    syncColumns();
    // Each column's width and visibility would lay the title row out again: once at the end.
    const QScopedValueRollback<bool> held(m_titlesHeld, true);
    // Spec i describes grid column i + 1, since column 0 is the row-number column. Specs beyond
    // the grid's columns are ignored.
    for (int i = 0; i < parsed.size() && i + 1 < ColCount(); ++i) {
        const TvxColumnSpec &s = parsed[i];
        TvxStringGridColumn &col = m_columns[i + 1];
        // A hidden spec is also left out of export; a visible one gets its width and is exported.
        if (s.kind == TvxColumnKind::Hidden) {
            col.SetVisible(false);
            col.SetExported(false);
        } else {
            col.SetVisible(true);
            col.SetExported(true);
            col.SetWidth(s.width);
        }
        if (s.kind == TvxColumnKind::Money) {
            col.SetHAlign(Qt::AlignRight);
            col.SetDataType(TvxFieldType::Currency);
        } else if (s.kind == TvxColumnKind::Number) {
            col.SetHAlign(Qt::AlignRight);
            col.SetDataType(TvxFieldType::Float);
        } else {
            col.SetDataType(TvxFieldType::String);
        }
        col.SetField(s.key);
    }
    // Cleared before titlesChanged, or the final relayout would be skipped while the rollback
    // still holds the flag.
    m_titlesHeld = false;
    titlesChanged();
    viewport()->update();
}

void TvxStringGrid::SetDataSet(TClientDataSet *dataSet)
{
    m_dataSet = dataSet;
}

void TvxStringGrid::LoadGridFromDataSet(TvxStringGrid *grid, TClientDataSet *dataSet, bool blankZeroNumbers,
                                        bool blankZeroMoney)
{
    // Static so FillGridFromDataSet can load any grid; after loading, focus moves to the first
    // visible cell.
    grid->m_model->LoadFromDataSet(dataSet, blankZeroNumbers, blankZeroMoney);
    grid->focusTopLeft();
}

void TvxStringGrid::LoadFromDataSet(TClientDataSet *dataSet, bool blankZeroNumbers, bool blankZeroMoney)
{
    LoadGridFromDataSet(this, dataSet, blankZeroNumbers, blankZeroMoney);
}

void TvxStringGrid::LoadRowsFromDataSet(TClientDataSet *dataSet, const QList<int> &rows, bool blankZeroNumbers)
{
    // Only the listed records are loaded, and zero money values are never blanked here.
    m_model->LoadFromDataSet(dataSet, blankZeroNumbers, false, &rows);
    focusTopLeft();
}

void TvxStringGrid::LoadRows(const QList<QVector<QString>> &rows, const QList<int> &only)
{
    m_model->LoadRows(rows, &only);
    focusTopLeft();
}

void TvxStringGrid::ShowDataSetRows(const TClientDataSet *dataSet, const QList<int> &rows, bool blankZeroNumbers)
{
    m_model->ShowDataSetRows(dataSet, rows, blankZeroNumbers, false);
    focusTopLeft();
}

void TvxStringGrid::focusTopLeft()
{
    // Moves to the first row of the leftmost visible column and scrolls to the top; it does
    // nothing when there are no rows or every column is hidden.
    for (int c = 1; c < ColCount(); ++c) {
        if (!isColumnHidden(c - 1) && m_model->rowCount() > 0) {
            setCurrentIndex(m_model->index(0, c - 1));
            scrollToTop();
            return;
        }
    }
}

namespace {

//! Every row of the dataset, in its order.
QList<int> allRows(const TClientDataSet *dataSet)
{
    // An inactive dataset gives no rows; three records give {0, 1, 2}.
    QList<int> rows(dataSet->Active() ? dataSet->RecordCount() : 0);
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
}

} // namespace

// A bound list may hold a whole table: its cells are written out as they are painted, so that
// opening, sorting and reading it again cost the same at any length.
void TvxStringGrid::Reload(bool blankZeroNumbers, bool blankZeroMoney)
{
    // Without a bound dataset the cells are just cleared.
    if (m_dataSet) {
        m_model->ShowDataSetRows(m_dataSet, allRows(m_dataSet), blankZeroNumbers, blankZeroMoney);
        focusTopLeft();
    } else
        ClearCells();
    // Any sort arrow is taken off the sorted column's caption and the sort mark is forgotten. The
    // last sort field and direction stay, so sorting that field again continues its toggle.
    if (m_sortedColumn > 0 && m_sortedColumn < ColCount()) {
        QString caption = Cells(m_sortedColumn, 0);
        if (caption.endsWith(kArrowUp) || caption.endsWith(kArrowDown))
            caption.chop(1);
        SetCells(m_sortedColumn, 0, caption);
    }
    m_sortedColumn = 0;
}

void TvxStringGrid::Refresh()
{
    // Unlike Reload, zero numbers are always blanked, zero money is not, and the sort arrow on the
    // caption stays.
    if (m_dataSet) {
        m_model->ShowDataSetRows(m_dataSet, allRows(m_dataSet), true, false);
        focusTopLeft();
    }
}

void TvxStringGrid::AppendDataSetRows(int firstRow)
{
    if (m_dataSet)
        m_model->AppendDataSetRows(m_dataSet, firstRow);
}

namespace {

int digitsOf(int n)
{
    // Counts the decimal digits, with negatives as 0: 1000 gives 4, and 0 gives 1.
    return int(QString::number(qMax(0, n)).size());
}

} // namespace

// Reserves room for one more digit than the current row count needs, so the row-number column does
// not widen as rows are appended. For example, 950 rows need 3 digits, so 4 are reserved and the
// minimum width becomes the header's hint plus one digit plus 1 pixel.
void TvxStringGrid::KeepRowNumberRoom()
{
    QHeaderView *rows = verticalHeader();
    rows->setMinimumWidth(0);
    m_rowNumberDigits = 0;
    if (rows->isHidden())
        return;
    // A section's text is measured in the header's font, bold or not as the style draws it:
    // the wider digit of the two is kept.
    QFont bold = rows->font();
    bold.setBold(true);
    const int digit = qMax(QFontMetrics(rows->font()).horizontalAdvance(QLatin1Char('0')),
                           QFontMetrics(bold).horizontalAdvance(QLatin1Char('0')));
    m_rowNumberDigits = digitsOf(m_model->rowCount()) + 1;
    rows->setMinimumWidth(rows->sizeHint().width() + digit + 1);
    updateGeometries();
}

void TvxStringGrid::FitRowNumberRoom()
{
    // The reservation is released when the row count's digits are fewer than those reserved. With
    // 4 reserved, 980 rows release it, while 1200 rows keep it.
    if (m_rowNumberDigits <= 0 || digitsOf(m_model->rowCount()) >= m_rowNumberDigits)
        return;
    m_rowNumberDigits = 0;
    verticalHeader()->setMinimumWidth(0);
    updateGeometries();
}

// A step returns true when finished and false to be called again. Without an OnWholeListNeeded
// handler the step runs here with no deadline until it finishes.
void TvxStringGrid::whenListWhole(TWholeListStep work)
{
    if (OnWholeListNeeded) {
        OnWholeListNeeded(std::move(work));
        return;
    }
    while (!work(QDeadlineTimer(QDeadlineTimer::Forever))) {
    }
}

void TvxStringGrid::ReadInParts(TPartReader *reader)
{
    // Held through QPointer so a destroyed reader turns both callbacks into no-ops.
    QPointer<TPartReader> parts(reader);
    OnCellsPainted = [parts] {
        if (parts)
            parts->Painted();
    };
    QPointer<TvxStringGrid> grid(this);
    // The step given to the reader is wrapped: once the grid is gone it reports finished, and done
    // starts true, so it also counts as finished unless the work itself returns false.
    OnWholeListNeeded = [parts, grid](TWholeListStep work) {
        if (!parts)
            return;
        parts->WhenWhole([grid, work = std::move(work)](const QDeadlineTimer &deadline) {
            bool done = true;
            if (grid)
                RunGuarded(grid, [&] { done = work(deadline); });
            return done;
        });
    };
}

void TvxStringGrid::TitleClick(int column)
{
    // Sorting needs the option, a bound dataset and a data column.
    if (!(m_options & goClickTitleSort) || !m_dataSet || column <= 0 || column >= ColCount())
        return;
    QPointer<TvxStringGrid> grid(this);
    // The step finishes at once if the grid has been destroyed before it runs.
    whenListWhole([grid, column](const QDeadlineTimer &deadline) { return !grid || grid->sortByTitle(column, deadline); });
}

bool TvxStringGrid::sortByTitle(int column, const QDeadlineTimer &deadline)
{
    // Checked again because the options, the dataset or the columns may change between the click
    // and a deferred step.
    if (!(m_options & goClickTitleSort) || !m_dataSet || column <= 0 || column >= ColCount())
        return true;
    const QString field = GetColumnKey(column);
    const int f = m_dataSet->FieldIndex(field);
    if (field.isEmpty() || f < 0)
        return true;
    // Binary (memo and blob) fields have no order.
    for (int r = 0; r < m_dataSet->RecordCount(); ++r) {
        const QVariant v = m_dataSet->Value(r, f);
        if (!v.isNull()) {
            if (v.metaType().id() == QMetaType::QByteArray)
                return true;
            break;
        }
    }
    // The order's keys of a long list are made over several steps; the rows are ordered and
    // shown in the last.
    if (!m_dataSet->PrepareIndex(field, deadline) || deadline.hasExpired())
        return false;
    // A new field always starts ascending, and each later click on the same field flips the
    // direction. Clicking A gives A ↑, clicking A again gives A ↓, and clicking B then gives B ↑
    // and takes the arrow off A.
    if (field.compare(m_lastSortField, Qt::CaseInsensitive) != 0)
        m_lastAscending = false;
    const bool descending = m_lastAscending;
    m_dataSet->SetIndexFieldNames(field, descending);
    m_lastAscending = !descending;
    m_lastSortField = field;
    Refresh();

    const QString arrow = descending ? kArrowDown : kArrowUp;
    // The sorted column's caption already ends in an arrow, which is swapped for the new one.
    if (column == m_sortedColumn) {
        QString caption = Cells(column, 0);
        caption.chop(1);
        SetCells(column, 0, caption + arrow);
    } else {
        if (m_sortedColumn > 0 && m_sortedColumn < ColCount()) {
            QString old = Cells(m_sortedColumn, 0);
            old.chop(1);
            SetCells(m_sortedColumn, 0, old);
        }
        m_sortedColumn = column;
        SetCells(column, 0, Cells(column, 0) + kArrowUp);
    }
    return true;
}

void TvxStringGrid::AutoSizeColumn(int column, int margin)
{
    // Column 0 is not fitted.
    if (column <= 0 || column >= ColCount())
        return; // the row-number column sizes itself to its numbers
    fitColumns({column}, margin);
}

void TvxStringGrid::AutoSizeColumns(const QString &skipKeys, int margin)
{
    QStringList skip;
    // Keys are compared upper-case against each column's cell in the last grid row, which holds
    // the column keys.
    SplitTrimmed(skipKeys.toUpper(), QLatin1Char(','), skip);
    QList<int> columns;
    for (int c = 1; c < ColCount(); ++c)
        if (!skip.contains(m_model->Cell(c, RowCount() - 1)))
            columns << c;
    fitColumns(columns, margin);
}

namespace {

//! Upper bounds of the widths texts take in one font: the sum of each character's own advance.
//! Shaping a text costs several times more than its bound, and a column's texts
//! whose bound is within the widest so far cannot be wider, so a long column is fitted exactly
//! while only a few of its texts are shaped. The longest text by characters is not the widest
//! (a Chinese name against Latin letters and digits), so no text is passed over by its length.
class TWidthBound
{
public:
    // One cached advance per UTF-16 unit, 65536 entries, filled in as characters are first seen.
    explicit TWidthBound(const QFont &font) : m_font(font), m_metrics(font), m_advances(0x10000, kUnknown) {}

    const QFont &Font() const { return m_font; }
    //! The bound of the text's width in fractions of a pixel; -1 when the text must be shaped
    //! to know it. The advances are added up as the shaper adds them, before any rounding.
    qreal Of(const QString &text)
    {
        qreal sum = 0;
        for (const QChar c : text) {
            float &advance = m_advances[c.unicode()];
            if (advance == kUnknown)
                advance = advanceOf(c);
            if (advance == kShaped)
                return -1;
            sum += advance;
        }
        return sum;
    }

private:
    // Both sentinels are negative, so they cannot be confused with a real advance, which advanceOf
    // keeps within [0, 1e5).
    static constexpr float kUnknown = -1;
    static constexpr float kShaped = -2;

    float advanceOf(QChar c) const
    {
        const char16_t u = c.unicode();
        // Characters whose shaped width their own advance does not bound: controls, halves of
        // characters outside the basic plane, the scripts whose letters join or stack (Hebrew to
        // Mongolian, between Latin and the general punctuation), zero-width joiners and marks,
        // variation selectors and presentation forms.
        const bool joins = (u >= 0x0590 && u < 0x1E00) || (u >= 0x200B && u <= 0x200F) || (u >= 0x2060 && u <= 0x206F)
                           || (u >= 0xFB1D && u <= 0xFEFF);
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || c.isSurrogate() || joins)
            return kShaped;
        const qreal advance = m_metrics.horizontalAdvance(c);
        // A negative or huge advance is treated as unreliable and sends the text to be shaped.
        return advance >= 0 && advance < 1e5 ? float(advance) : kShaped;
    }

    QFont m_font;
    QFontMetricsF m_metrics;
    std::vector<float> m_advances; // by UTF-16 unit
};

} // namespace

// Measures the widest text of each listed column, from the title row down to the last data row,
// and sets the column to it plus the margin. The measuring may stop at a deadline and resume where
// it left off.
void TvxStringGrid::fitColumns(const QList<int> &columns, int margin)
{
    if (columns.isEmpty())
        return;
    // Where the measuring stands, kept from one step to the next: a long list is measured over
    // several passes of the event loop.
    struct TFit
    {
        QList<int> columns;
        int next = 0; // of columns
        int row = 0;
        //! The widest text of the column so far and its width unrounded: a text whose bound is
        //! within it cannot be wider, rounded as the widest is rounded.
        QString widest;
        qreal widestWidth = 0;
        std::unique_ptr<TWidthBound> bound;
    };
    // Shared so the state outlives each step and each copy of the step sees the same progress.
    auto fit = std::make_shared<TFit>();
    fit->columns = columns;
    QPointer<TvxStringGrid> grid(this);
    whenListWhole([grid, margin, fit](const QDeadlineTimer &deadline) {
        if (!grid)
            return true;
        if (!fit->bound || fit->bound->Font() != grid->font()) {
            // A font changed between steps: the column is measured again in the new one.
            if (fit->bound) {
                fit->row = 0;
                fit->widest.clear();
                fit->widestWidth = 0;
            }
            fit->bound = std::make_unique<TWidthBound>(grid->font());
        }
        const QFontMetricsF shaped(grid->font());
        int measured = 0;
        // Advancing to the next column resets the row and the widest text, so a resumed step
        // continues mid-column but starts each new column afresh.
        for (; fit->next < fit->columns.size(); ++fit->next, fit->row = 0, fit->widest.clear(), fit->widestWidth = 0) {
            const int column = fit->columns.at(fit->next);
            // Columns removed since the measuring began are skipped.
            if (column >= grid->ColCount())
                continue;
            const bool money = grid->m_model->ColumnKind(column) == TvxColumnKind::Money;
            const int last = grid->RowCount() - 2;
            for (; fit->row <= last; ++fit->row) {
                // The deadline is checked only every 256th text, because reading the clock for
                // every cell would cost more than the cells. The row is not advanced, so the next
                // step re-reads that cell.
                if (++measured % 256 == 0 && deadline.hasExpired())
                    return false;
                QString text = grid->Cells(column, fit->row);
                if (text.isEmpty())
                    continue;
                // Money cells are measured as displayed, formatted, but the title row keeps its
                // own text.
                if (money && fit->row > 0)
                    text = grid->m_model->DisplayText(column, fit->row);
                const qreal bound = fit->bound->Of(text);
                // Example: with the widest at 120.5 pixels, a text bounded at 118 cannot be wider
                // and is not shaped.
                if (bound >= 0 && bound <= fit->widestWidth)
                    continue;
                const qreal width = shaped.horizontalAdvance(text);
                if (width > fit->widestWidth) {
                    fit->widestWidth = width;
                    fit->widest = text;
                }
            }
            // In whole pixels as the font measures a text for the screen.
            const int widest = fit->widest.isEmpty() ? 0 : QFontMetrics(grid->font()).horizontalAdvance(fit->widest);
            // Four pixels are added on top of the margin; a column with no text gets the default
            // width.
            grid->SetColWidths(column, widest > 0 ? widest + margin + 4 : grid->m_defaultColWidth);
            // SetColWidths has just shown the view column, so the settings entry is marked visible
            // to match without going through SetVisible.
            if (!grid->m_columns[column].m_visible)
                grid->m_columns[column].m_visible = true;
        }
        return true;
    });
}

namespace {

//! The bookmark drawn at the right edge of the last fixed column's title.
class TGridIndicator : public QWidget
{
public:
    // Mouse events pass through to the header underneath, and the widget is 11 by 15 pixels.
    static constexpr int kLeft = 6; // x of the marker's edge inside the widget
    explicit TGridIndicator(TvxStringGrid *grid) : QWidget(grid), m_grid(grid)
    {
        setObjectName(QStringLiteral("gridIndicator"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(kLeft + 5, 15);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // p:q mixes each of red, green and blue as (p x first + q x second) / (p + q), rounded.
        const auto blend = [](const QColor &a, const QColor &b, int p, int q) {
            const auto mix = [&](int x, int y) { return int(std::lround(double(p * x + q * y) / (p + q))); };
            return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
        };
        const QColor color = m_grid->IndicatorColor();
        const int x = kLeft;
        QPainter painter(this);
        const QColor outer = blend(color, Qt::white, 1, 9);
        painter.setPen(outer);
        painter.setBrush(outer);
        // The outer shape is a tag pointing down, filled with the lightened colour, with a white
        // inner shape and a small darker chevron inside it.
        const QPoint outline[] = {{x - 6, 0}, {x - 6, 10}, {x - 2, 14}, {x, 14}, {x + 4, 10}, {x + 4, 0}};
        painter.drawPolygon(outline, 6);
        painter.setPen(color);
        painter.setBrush(Qt::white);
        const QPoint inner[] = {{x - 5, 1}, {x - 5, 9}, {x - 1, 13}, {x + 3, 9}, {x + 3, 1}};
        painter.drawPolygon(inner, 5);
        painter.setPen(blend(color, palette().color(QPalette::Button), 5, 5));
        painter.drawLine(x - 3, 5, x + 1, 5);
        painter.drawLine(x - 2, 6, x, 6);
        painter.drawPoint(x - 1, 7);
    }

private:
    TvxStringGrid *m_grid;
};

} // namespace

void TvxStringGrid::TitleDblClick(int column)
{
    // Double-clicking a title freezes or releases that column when the option is on.
    if (!(m_options & goDblClickTitleFixed) || column <= 0 || column >= ColCount())
        return;
    QHeaderView *header = horizontalHeader();
    const int visual = header->visualIndex(column - 1);
    // m_fixedCols counts the row-number column, so fixedData is the number of frozen data columns.
    // With m_fixedCols at 3, visual columns 0 and 1 are frozen.
    const int fixedData = m_fixedCols - 1;
    // A frozen column moves to the last frozen place and the frozen count drops by one. A
    // scrolling column moves to the first place after the frozen ones and the count rises. At
    // least one data column always keeps scrolling.
    if (visual < fixedData) {
        // A fixed column is released: it becomes the first that scrolls.
        header->moveSection(visual, fixedData - 1);
        --m_fixedCols;
    } else if (m_fixedCols < ColCount() - 1) {
        header->moveSection(visual, fixedData);
        ++m_fixedCols;
    } else {
        return;
    }
    BuildKeyMap();
    updateFixedView();
    viewport()->update();
}

QTableView *TvxStringGrid::FixedView() const
{
    // Null when no overlay was made or it is hidden.
    return m_fixedView && !m_fixedView->isHidden() ? m_fixedView : nullptr;
}

int TvxStringGrid::fixedWidth() const
{
    int width = 0;
    // Sums the widths of the frozen visual columns, skipping hidden ones.
    for (int v = 0; v < m_fixedCols - 1; ++v) {
        const int logical = horizontalHeader()->logicalIndex(v);
        if (!isColumnHidden(logical))
            width += columnWidth(logical);
    }
    return width;
}

int TvxStringGrid::IndicatorX() const
{
    if (!(m_options & goIndicator))
        return -1;
    // The fixed area's right edge in grid coordinates, after the frame and the row-number header;
    // -1 without the indicator option.
    return frameWidth() + (verticalHeader()->isVisible() ? verticalHeader()->width() : 0) + fixedWidth();
}

void TvxStringGrid::updateFixedView()
{
    // Setting widths and geometry here re-enters through sectionResized and updateGeometries; the
    // guard stops the recursion.
    if (m_updatingFixed)
        return;
    const QScopedValueRollback<bool> updating(m_updatingFixed, true);
    if (m_options & goIndicator) {
        if (!m_indicator)
            m_indicator = new TGridIndicator(this);
        // Placed so that the marker's edge at kLeft falls on IndicatorX.
        m_indicator->move(IndicatorX() - TGridIndicator::kLeft, frameWidth());
        m_indicator->show();
        m_indicator->raise();
    } else if (m_indicator) {
        m_indicator->hide();
    }
    const int fixedData = m_fixedCols - 1;
    if (fixedData <= 0) {
        if (m_fixedView)
            m_fixedView->hide();
        return;
    }
    if (!m_fixedView) {
        // The fixed columns are a second view over the same rows, laid over the left edge of
        // this one: it scrolls up and down with it and never sideways.
        m_fixedView = new QTableView(this);
        m_fixedView->setObjectName(QStringLiteral("fixedView"));
        m_fixedView->setModel(m_model);
        // Sharing the selection model, delegate and style makes the overlaid cells select, paint
        // and draw grid lines exactly as the cells beneath them.
        m_fixedView->setSelectionModel(selectionModel());
        m_fixedView->setItemDelegate(itemDelegate());
        m_fixedView->setStyle(style());
        // The overlay's header is a TvxGridHeader of this grid, so it reads the same captions and
        // level spans as the main header.
        auto *header = new TvxGridHeader(this);
        m_fixedView->setHorizontalHeader(header);
        m_fixedView->verticalHeader()->hide();
        m_fixedView->setFocusPolicy(Qt::NoFocus);
        m_fixedView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_fixedView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_fixedView->setFrameShape(QFrame::NoFrame);
        m_fixedView->setSelectionMode(selectionMode());
        m_fixedView->setSelectionBehavior(selectionBehavior());
        m_fixedView->setEditTriggers(editTriggers());
        m_fixedView->setWordWrap(false);
        m_fixedView->setVerticalScrollMode(verticalScrollMode());
        // Per-pixel scrolling lets scrollTo shift the view by the exact pixels hidden under the
        // overlay.
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        // The scroll bars follow each other both ways; QAbstractSlider emits valueChanged only on
        // an actual change, so this does not loop.
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_fixedView->verticalScrollBar(), &QAbstractSlider::setValue);
        connect(m_fixedView->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(), &QAbstractSlider::setValue);
        connect(header, &QHeaderView::sectionDoubleClicked, this, [this](int logical) { TitleDblClick(logical + 1); });
        connect(header, &QHeaderView::sectionHandleDoubleClicked, this, &TvxStringGrid::headerHandleDoubleClicked);
        connect(header, &QHeaderView::sectionClicked, this, [this](int logical) {
            if (QApplication::mouseButtons() & ~Qt::LeftButton)
                return;
            TitleClick(logical + 1);
        });
    }
    QHeaderView *header = horizontalHeader();
    QHeaderView *fixedHeader = m_fixedView->horizontalHeader();
    // The overlay copies the main header's visual order, shows only the first fixedData visual
    // columns and copies their widths; it then copies each row's height and hidden state.
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (fixedHeader->visualIndex(logical) != v)
            fixedHeader->moveSection(fixedHeader->visualIndex(logical), v);
        m_fixedView->setColumnHidden(logical, v >= fixedData || isColumnHidden(logical));
        if (!isColumnHidden(logical) && m_fixedView->columnWidth(logical) != columnWidth(logical))
            m_fixedView->setColumnWidth(logical, columnWidth(logical));
    }
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (m_fixedView->isRowHidden(r) != isRowHidden(r))
            m_fixedView->setRowHidden(r, isRowHidden(r));
        if (m_fixedView->rowHeight(r) != rowHeight(r))
            m_fixedView->setRowHeight(r, rowHeight(r));
    }
    fixedHeader->setFixedHeight(header->height());
    // Covers the fixed columns from the top of the title row to the bottom of the viewport.
    m_fixedView->setGeometry(frameWidth() + (verticalHeader()->isVisible() ? verticalHeader()->width() : 0), frameWidth(),
                             fixedWidth(), viewport()->height() + header->height());
    m_fixedView->verticalScrollBar()->setValue(verticalScrollBar()->value());
    m_fixedView->show();
    if (m_indicator)
        m_indicator->raise();
}

void TvxStringGrid::paintEvent(QPaintEvent *event)
{
    // Reports each paint of the cells so a reader in parts can fetch its next part.
    QTableView::paintEvent(event);
    if (OnCellsPainted)
        OnCellsPainted();
}

bool TvxStringGrid::eventFilter(QObject *watched, QEvent *event)
{
    // The filter is only observed here; the event is still passed on.
    if (watched == verticalScrollBar() && event->type() == QEvent::Paint && OnCellsPainted)
        OnCellsPainted();
    return QTableView::eventFilter(watched, event);
}

void TvxStringGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // The overlay's height and the indicator's position follow the grid's size.
    updateFixedView();
}

void TvxStringGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // Before the overlay or indicator exists there is nothing to place.
    if (m_fixedView || m_indicator)
        updateFixedView();
}

void TvxStringGrid::doItemsLayout()
{
    // If only rows were appended since the last layout, the full layout is skipped: the geometry
    // is updated and just the part of the viewport from the first added row down is repainted.
    const int added = m_rowsAddedFrom;
    const bool addedOnly = added >= 0 && !m_layoutChanged;
    m_rowsAddedFrom = -1;
    m_layoutChanged = false;
    if (!addedOnly) {
        QTableView::doItemsLayout();
        return;
    }
    // The rows above the added ones stay where they were; a wider row-number column resizes the
    // viewport, which repaints it whole.
    updateGeometries();
    const int y = rowViewportPosition(added);
    // Example: in a 400-pixel viewport with the first added row at y = 360, only the bottom 40
    // pixels are repainted; an added row above the top repaints from 0, and one below the bottom
    // repaints nothing.
    if (y < viewport()->height())
        viewport()->update(QRect(0, qMax(0, y), viewport()->width(), viewport()->height() - qMax(0, y)));
}

void TvxStringGrid::rowsInserted(const QModelIndex &parent, int start, int end)
{
    QTableView::rowsInserted(parent, start, end);
    // Keeps the lowest start since the last layout: inserts at 100 and then 50 leave 50.
    m_rowsAddedFrom = m_rowsAddedFrom < 0 ? start : qMin(m_rowsAddedFrom, start);
}

// After Qt's own scrolling, a scrolling cell under the overlay is brought out. Example: with fixed
// columns 150 pixels wide and the cell at x = 90, the scroll value drops by 60.
void TvxStringGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QTableView::scrollTo(index, hint);
    // A cell that scrolls must not end up under the fixed columns.
    if (!FixedView() || !index.isValid() || horizontalHeader()->visualIndex(index.column()) < m_fixedCols - 1)
        return;
    const int x = visualRect(index).x();
    if (x < fixedWidth())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + x - fixedWidth());
}

void TvxStringGrid::headerHandleDoubleClicked(int logicalIndex)
{
    // Fits the column with a 10-pixel margin when the option is on; otherwise the double click
    // does nothing.
    if (m_options & goDblClickOptimizeColWidth)
        AutoSizeColumn(logicalIndex + 1, 10);
}

void TvxStringGrid::BindControl(QWidget *control, const QString &key, bool useTag)
{
    m_bindings.Add(control, key, useTag);
}

void TvxStringGrid::ControlsToRow(int row)
{
    // Each binding's key is resolved to a column when copied, so columns added after binding are
    // found.
    m_bindings.ToRow([this](const QString &key) { return ColumnByKey(key); }, row);
}

void TvxStringGrid::RowToControls(int row)
{
    m_bindings.FromRow([this](const QString &key) { return ColumnByKey(key); }, row);
}

void TvxStringGrid::SetOptionExs(TGridOptionExs options)
{
    // The options affect title drawing and whether the fixed view and indicator show, so both are
    // refreshed.
    m_options = options;
    titlesChanged();
    updateFixedView();
}

void TvxStringGrid::SetEditing(bool editing)
{
    m_editing = editing;
    m_model->SetEditable(editing);
    // Columns with no read-only setting of their own follow the new editing state in the model.
    for (int c = 0; c < m_columns.Count(); ++c)
        m_model->SetColumnReadOnly(c, m_columns[c].ReadOnly());
    // Editing opens on a double click, the edit key or any typed key.
    setEditTriggers(editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                  | QAbstractItemView::AnyKeyPressed
                            : QAbstractItemView::NoEditTriggers);
}

void TvxStringGrid::SetKeepBlankRow(int rows)
{
    m_model->SetKeepBlankRow(rows);
    // Only grows the row count to two more than the blank rows kept, and never shrinks it.
    if (RowCount() < rows + 2)
        m_model->ResizeRows(rows + 2);
}

void TvxStringGrid::SetFlat(bool flat)
{
    m_flat = flat;
    m_header->viewport()->update();
}

void TvxStringGrid::SetColor(const QColor &color)
{
    // Columns whose own colour equals the old grid colour are released so they follow the new one.
    // For example, a column set to white while the grid was white turns into the new grid colour.
    for (auto &col : m_columns.m_items)
        if (col->m_colorAssigned && col->m_color == m_color)
            col->m_colorAssigned = false;
    m_color = color;
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    setPalette(p);
    viewport()->update();
}

void TvxStringGrid::SetFixedColor(const QColor &color)
{
    m_fixedColor = color;
    // The row-number header is drawn from its palette's button and window colours.
    QPalette p = verticalHeader()->palette();
    p.setColor(QPalette::Button, color);
    p.setColor(QPalette::Window, color);
    verticalHeader()->setPalette(p);
    m_header->viewport()->update();
}

void TvxStringGrid::SetRowColor(const QColor &color)
{
    m_rowColor = color;
    viewport()->update();
}

void TvxStringGrid::SetSelectedColor(const QColor &color)
{
    m_selectedColor = color;
    viewport()->update();
}

void TvxStringGrid::SetTitleColor(const QColor &color)
{
    // A colour equal to the fixed colour is stored as an invalid colour.
    m_titleColor = color == m_fixedColor ? QColor() : color;
    m_header->viewport()->update();
}

void TvxStringGrid::SetTitleHeight(int height)
{
    m_titleHeight = height;
    titlesChanged();
}

void TvxStringGrid::SetUseMultiTitle(bool use)
{
    m_useMultiTitle = use;
    titlesChanged();
}

void TvxStringGrid::titlesChanged()
{
    // SetColumnSpecs holds the layout while it changes many columns, then lays it out once.
    if (!m_titlesHeld)
        m_header->UpdateLayout();
}

// In a list read in parts, Ctrl+End first moves within the rows loaded so far; once the whole list
// is loaded it is sent again so the cursor reaches the true end.
void TvxStringGrid::keyPressEvent(QKeyEvent *event)
{
    QTableView::keyPressEvent(event);
    const bool toTheEnd = event->key() == Qt::Key_End && (event->modifiers() & Qt::ControlModifier);
    if (!toTheEnd || m_endAgain || !OnWholeListNeeded)
        return;
    QPointer<TvxStringGrid> grid(this);
    const QPersistentModelIndex reached = currentIndex();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    OnWholeListNeeded([grid, reached, modifiers](const QDeadlineTimer &) {
        // Nothing is resent if the grid is gone, the user has moved the cursor since, or it
        // already stands at the end.
        if (!grid || reached != grid->currentIndex() || reached == grid->moveCursor(MoveEnd, modifiers))
            return true;
        // The key itself, not a bare move of the current cell: what a form does on the keys that
        // move its list (showing the row reached) follows.
        QScopedValueRollback<bool> again(grid->m_endAgain, true);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_End, modifiers);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_End, modifiers);
        QCoreApplication::sendEvent(grid, &press);
        if (grid)
            QCoreApplication::sendEvent(grid, &release);
        return true;
    });
}

void TvxStringGrid::mousePressEvent(QMouseEvent *event)
{
    // Only a left press inside a cell selects; other buttons leave the selection as it is.
    if (event->button() != Qt::LeftButton || !indexAt(event->position().toPoint()).isValid()) {
        // An ignored press goes on to the parent widget.
        event->ignore();
        return;
    }
    QTableView::mousePressEvent(event);
}

void TvxStringGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // A new font resets the default row height by the same rule as the constructor; the title
        // row is raised to at least that height but never lowered.
        m_defaultRowHeight = qMax(17, fontMetrics().height() + 2);
        verticalHeader()->setDefaultSectionSize(m_defaultRowHeight);
        if (m_titleHeight < m_defaultRowHeight)
            m_titleHeight = m_defaultRowHeight;
        titlesChanged();
    }
}

// ---------------------------------------------------------------- plain-grid helpers

void SetupGridColumns(const QStringList &specs, TvxStringGrid *grid)
{
    // One more column than specs, for the row-number column; the count must be set first so
    // SetColumnSpecs has settings for every column.
    grid->SetColCount(int(specs.size()) + 1);
    grid->SetColumnSpecs(specs);
}

void ClearGridCells(TvxStringGrid *grid)
{
    grid->ClearCells();
}

// Returns the first data row whose key cell is empty, or else the row AddBlankRows returns after
// adding five rows. A key column out of range, or any exception, gives -1.
int GetFreeGridRow(TvxStringGrid *grid, int keyColumn)
{
    try {
        if (keyColumn < 0 || keyColumn >= grid->ColCount())
            return -1;
        for (int r = 1; r <= grid->RowCount() - 2; ++r)
            if (grid->Cells(keyColumn, r).isEmpty())
                return r;
        return grid->Model()->AddBlankRows(5);
    } catch (...) {
        return -1;
    }
}

void RemoveGridRow(TvxStringGrid *grid, int keyColumn, int row, int firstColumn)
{
    grid->DeleteRow(keyColumn, row, firstColumn);
}

void FillGridFromDataSet(TvxStringGrid *grid, TClientDataSet *dataSet, bool blankZeroNumbers, bool blankZeroMoney)
{
    TvxStringGrid::LoadGridFromDataSet(grid, dataSet, blankZeroNumbers, blankZeroMoney);
}
