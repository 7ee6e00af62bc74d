/*
 * Holds the three datasets a report runs on, shows the master rows in a Qt table with title-click
 * sorting, and builds the default table template for a report's grid columns. TReportDataSets owns
 * one TClientDataSet per report dataset and replaces all three together in Open, only after every
 * query has opened; BindTo then hands their pointers to an engine. TReportGridModel reads rows
 * straight from the dataset it is given and maps its grid columns to dataset fields through
 * m_fieldIndex, which mapFields rebuilds whenever the dataset or the columns change. The sort
 * state (field, shown direction, next click's direction, arrow column) is either carried over to
 * new rows or cleared, and the dataset itself does the reordering. GridReportTemplate converts
 * pixel widths to millimetres, turns the page or scales the columns when the table is too wide,
 * and stacks title, column header, data and page-footer bands.
 */
#include "uTReportData.h"

#include "uTDataService.h"
#include "uTReportEngine.h"

// ---------------------------------------------------------------- TReportDataSets

TReportDataSets::TReportDataSets(TClientConnection *connection) : m_connection(connection)
{
    // Each slot holds a dataset from construction on, so Master(), Detail() and Gather() never
    // answer null and Close can call every one without a check.
    for (auto &s : m_sets)
        s = std::make_unique<TClientDataSet>(connection);
}

TReportDataSets::~TReportDataSets() = default;

void TReportDataSets::Open(const std::array<TReportQuery, 3> &queries)
{
    // New datasets are opened beside the current ones: if OpenReportQuery throws for any of the
    // three, fresh is destroyed while unwinding and m_sets keeps the previous rows.
    std::array<std::unique_ptr<TClientDataSet>, 3> fresh;
    for (size_t i = 0; i < fresh.size(); ++i) {
        fresh[i] = std::make_unique<TClientDataSet>(m_connection);
        // A query that is empty or only whitespace leaves its dataset constructed but never
        // opened, e.g. a report without detail SQL still gets a Detail() object that is not
        // active.
        if (!queries[i].sql.trimmed().isEmpty())
            OpenReportQuery(*fresh[i], queries[i]);
    }
    // The swap runs only after all three succeeded; the old datasets, now in fresh, are destroyed
    // on return, so a grid model or engine still holding their pointers must be given the new
    // ones.
    m_sets.swap(fresh);
}

void TReportDataSets::Close()
{
    for (auto &s : m_sets)
        s->Close();
}

void TReportDataSets::BindTo(TReportEngine &engine) const
{
    // The engine receives raw pointers; ownership stays here, so after another Open the datasets
    // must be bound again.
    engine.SetDataSet(ReportNames::Master, Master());
    engine.SetDataSet(ReportNames::Detail, Detail());
    engine.SetDataSet(ReportNames::Gather, Gather());
}

// ---------------------------------------------------------------- TReportGridModel

TReportGridModel::TReportGridModel(QObject *parent) : QAbstractTableModel(parent)
{
}

void TReportGridModel::SetDataSet(TClientDataSet *dataSet, bool keepSort)
{
    // The reset has to begin before the pointer changes, so attached views stop reading the old
    // dataset first.
    beginResetModel();
    m_dataSet = dataSet;
    // keepSort reapplies the sort only when the new rows still have that field: querying the same
    // report again with "amount" sorted descending keeps it descending, while a field missing from
    // the new rows falls to the else branch and clears the sort.
    if (keepSort && m_dataSet && !m_sortField.isEmpty() && m_dataSet->HasField(m_sortField)) {
        m_dataSet->SetIndexFieldNames(m_sortField, m_sortDescending);
    } else {
        m_sortField.clear();
        // Both the shown direction and the next click's direction go back to ascending, so the
        // next title click sorts ascending.
        m_sortDescending = m_nextDescending = false;
        m_sortColumn = -1;
    }
    // m_fieldIndex has to match the new dataset's field positions before the reset ends and views
    // call data().
    mapFields();
    endResetModel();
}

void TReportGridModel::SetColumns(const QList<TReportGridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    // The arrow column is found again by field name, ignoring case, because the sorted field can
    // sit at another position in the new list or be missing, which leaves -1; the dataset's order
    // is not touched.
    m_sortColumn = -1;
    for (int i = 0; i < m_columns.size(); ++i)
        if (!m_sortField.isEmpty() && m_columns[i].field.compare(m_sortField, Qt::CaseInsensitive) == 0)
            m_sortColumn = i;
    mapFields();
    endResetModel();
}

TReportGridColumn TReportGridModel::ColumnAt(int column) const
{
    // With a column list, QList::value answers a default column (empty field and caption) for an
    // out-of-range position.
    if (!m_columns.isEmpty())
        return m_columns.value(column);
    if (!m_dataSet || column < 0 || column >= m_dataSet->FieldCount())
        return {};
    // Without a column list, grid positions are the dataset's field positions and the caption is
    // the field name.
    const QString name = m_dataSet->FieldNames().at(column);
    return {name, name, 0};
}

void TReportGridModel::mapFields()
{
    m_fieldIndex.clear();
    // One entry per column, -1 where there is no dataset or the dataset has no such field; data()
    // reads this list instead of looking up a name for every cell.
    for (const TReportGridColumn &c : std::as_const(m_columns))
        m_fieldIndex << (m_dataSet ? m_dataSet->FieldIndex(c.field) : -1);
}

void TReportGridModel::TitleClick(int column)
{
    const TReportGridColumn c = ColumnAt(column);
    // Clicks on an empty caption area, a column without a field, or a field the dataset lacks
    // change nothing.
    if (!m_dataSet || c.field.isEmpty() || !m_dataSet->HasField(c.field))
        return;
    // Another field restarts at ascending; the same field keeps m_nextDescending, which flips
    // after each click. Example: A → ascending, A → descending, A → ascending, then B → ascending.
    if (c.field.compare(m_sortField, Qt::CaseInsensitive) != 0) {
        m_sortField = c.field;
        m_nextDescending = false;
    }
    beginResetModel();
    // The dataset reorders its own records, so every row position changes and the whole model is
    // reset rather than rows moved.
    m_dataSet->SetIndexFieldNames(c.field, m_nextDescending);
    m_sortDescending = m_nextDescending;
    m_nextDescending = !m_nextDescending;
    m_sortColumn = column;
    endResetModel();
}

void TReportGridModel::ResetSort()
{
    beginResetModel();
    if (m_dataSet)
        m_dataSet->SetIndexFieldNames(QString());
    // Clearing the field means a later SetDataSet with keepSort has nothing to carry over.
    m_sortField.clear();
    m_sortDescending = m_nextDescending = false;
    m_sortColumn = -1;
    endResetModel();
}

int TReportGridModel::rowCount(const QModelIndex &parent) const
{
    // A closed dataset shows no rows, while columnCount can still answer its field count.
    if (parent.isValid() || !m_dataSet || !m_dataSet->Active())
        return 0;
    return m_dataSet->RecordCount();
}

int TReportGridModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    if (!m_columns.isEmpty())
        return int(m_columns.size());
    return m_dataSet ? m_dataSet->FieldCount() : 0;
}

QString TReportGridModel::DisplayText(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        // Dates print as ISO text whatever the system locale, e.g. yyyy-MM-dd.
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A date-time at exactly 00:00:00 prints as its date alone; any other time, e.g. 14:30:05,
        // prints with the date.
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // 15 significant digits hide binary noise: 0.1 + 0.2 shows as 0.3 instead of
        // 0.30000000000000004, and 1e20 shows as 1e+20.
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

QVariant TReportGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_dataSet || (role != Qt::DisplayRole && role != Qt::TextAlignmentRole))
        return QVariant();
    // With a column list, the grid position goes through m_fieldIndex, whose value() answers -1
    // for a position past its end.
    const int field = m_columns.isEmpty() ? index.column() : m_fieldIndex.value(index.column(), -1);
    if (field < 0)
        return QVariant();
    const QVariant v = m_dataSet->Value(index.row(), field);
    if (role == Qt::TextAlignmentRole)
        return IsNumberValue(v) ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return DisplayText(v);
}

QVariant TReportGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    QString caption = ColumnAt(section).caption;
    if (section == m_sortColumn)
        caption += m_sortDescending ? QStringLiteral("↓") : QStringLiteral("↑");
    return caption;
}

// ---------------------------------------------------------------- the plain table template

namespace {
// At 96 pixels per inch and 25.4 mm per inch a pixel is about 0.2646 mm, so a 100-pixel column is
// about 26.46 mm.
constexpr double kMmPerPixel = 25.4 / 96;

TReportObject cell(double x, double width, double height, TObjectKind kind, const QString &text, bool title)
{
    TReportObject o;
    o.kind = kind;
    // The cell starts at the band's top and spans the whole band height, which the engine keeps
    // filling when another cell of the row stretches.
    o.rect = QRectF(x, 0, width, height);
    o.text = text;
    o.font.size = 9;
    o.font.bold = title;
    o.frame = FrameAll;
    o.align = (title ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
    if (title)
        o.fill = QColor(0xf2, 0xf2, 0xf2);
    return o;
}
} // namespace

TReportTemplate GridReportTemplate(const QString &title, const QList<TReportGridColumn> &columns)
{
    TReportTemplate t;
    t.name = title;
    QList<double> widths;
    double total = 0;
    for (const TReportGridColumn &c : columns) {
        // A column without a positive width counts as 100 pixels.
        widths << (c.width > 0 ? c.width : 100) * kMmPerPixel;
        total += widths.last();
    }
    // A table wider than the paper's content area turns the page by swapping width and height;
    // ContentWidth is then read again for the turned page.
    if (total > t.ContentWidth())
        std::swap(t.page.width, t.page.height);
    // If still too wide, every column shrinks by the same factor: with a content width of 270 mm
    // and a table of 300 mm, each width is multiplied by 0.9.
    const double scale = total > t.ContentWidth() ? t.ContentWidth() / total : 1.0;
    const double content = t.ContentWidth();

    TReportBand head;
    head.type = TBandType::Title;
    head.height = 18;
    TReportObject company;
    company.rect = QRectF(0, 0, content, 6);
    // The company name is written in brackets, as the page number below is, so it is filled in
    // when the report prints rather than printed literally.
    company.text = QStringLiteral("[") + ReportNames::CompanyName + QStringLiteral("]");
    company.align = Qt::AlignCenter;
    company.font.size = 10;
    // The title line copies the company line's centring and then takes its own position, size and
    // bold font.
    TReportObject name = company;
    name.rect = QRectF(0, 6, content, 10);
    name.text = title;
    name.font.size = 15;
    name.font.bold = true;
    head.objects << company << name;

    TReportBand header;
    header.type = TBandType::MasterHeader;
    header.height = 7;
    // The column titles print again at the top of every page the rows continue on.
    header.reprintOnNewPage = true;
    TReportBand data;
    data.type = TBandType::MasterData;
    data.height = 6;
    data.dataSet = ReportNames::Master;
    double x = 0;
    for (int i = 0; i < columns.size(); ++i) {
        const double w = widths[i] * scale;
        header.objects << cell(x, w, header.height, TObjectKind::Text, columns[i].caption, true);
        // Header cells carry the caption as plain text; data cells carry the field name as a Field
        // object, evaluated for each master row.
        data.objects << cell(x, w, data.height, TObjectKind::Field, columns[i].field, false);
        x += w;
    }

    TReportBand footer;
    footer.type = TBandType::PageFooter;
    footer.height = 8;
    TReportObject page;
    page.rect = QRectF(0, 2, content, 5);
    // Because this text names TOTALPAGES, the engine lays the report out once to count pages
    // before printing it.
    page.text = QStringLiteral("第 [PAGE#] 页 / 共 [TOTALPAGES] 页");
    page.font.size = 8;
    page.align = Qt::AlignRight | Qt::AlignVCenter;
    footer.objects << page;

    t.bands << head << header << data << footer;
    return t;
}
