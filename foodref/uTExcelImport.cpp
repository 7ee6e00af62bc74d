#include "uTExcelImport.h"

#include "uTAppPaths.h"
#include "uTMessages.h"
#include "uTWorkbook.h"
#include "uTqrInifile.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

Q_LOGGING_CATEGORY(lcImport, "kvs.foodref.import")

namespace {

const QString kSystemInfo = QStringLiteral("SystemInfo");
const QString kDataCol = QStringLiteral("DataCol");

[[noreturn]] void fail(const QString &text)
{
    throw EDataError(EDataError::Category::Other, text);
}

//! "A", "B", ... "AA": the column letters of a 1-based position, for messages.
QString columnLetters(int position)
{
    QString letters;
    while (position > 0) {
        const int rem = (position - 1) % 26;
        letters.prepend(QChar('A' + rem));
        position = (position - 1) / 26;
    }
    return letters;
}

bool isEmptyCell(const QVariant &cell)
{
    if (!cell.isValid() || cell.isNull())
        return true;
    return cell.typeId() == QMetaType::QString && cell.toString().trimmed().isEmpty();
}

//! A plain decimal number: optional sign, digits with an optional point, optional exponent.
bool isDecimalText(QStringView s)
{
    int i = 0;
    const int n = int(s.size());
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        ++i;
    int digits = 0;
    while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < n && s[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
            ++i;
        int exp = 0;
        while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
            ++i;
            ++exp;
        }
        if (exp == 0)
            return false;
    }
    return i == n;
}

QVariant typedNull(TImportColumn::Kind kind)
{
    switch (kind) {
    case TImportColumn::Kind::Text:
        return QString(QLatin1String("")); // texts are stored empty, never NULL
    case TImportColumn::Kind::Integer:
        return QVariant(QMetaType::fromType<int>());
    case TImportColumn::Kind::Float:
        break;
    }
    return QVariant(QMetaType::fromType<double>());
}

struct TCellPlace
{
    int row;      // 0-based sheet row
    int position; // 1-based column
    const QString &column;
    int most = -1; // characters a text column holds; -1: no limit
};

[[noreturn]] void badCell(const TCellPlace &at, const QVariant &cell, const QString &expected)
{
    fail(QStringLiteral("Excel第%1行%2列（%3）的内容“%4”不是%5，数据未导入。")
             .arg(at.row + 1)
             .arg(columnLetters(at.position), at.column, cell.toString().trimmed(), expected));
}

QVariant convertCell(const TImportColumn &col, const QVariant &sheetCell, const TCellPlace &at)
{
    // Most cells of a table are numbers in number columns.
    if (sheetCell.typeId() == QMetaType::Double && col.kind == TImportColumn::Kind::Float) {
        const double d = *static_cast<const double *>(sheetCell.constData());
        if (std::isfinite(d))
            return d;
    }
    if (col.rule == TImportColumn::Rule::ZeroUnlessNumeric) {
        double d = 0;
        return TExcelImport::ToNumber(sheetCell, d) ? d : 0.0;
    }
    const bool cut = col.rule == TImportColumn::Rule::CutTrailingMark && sheetCell.typeId() == QMetaType::QString;
    const QVariant cutCell = cut ? QVariant(TExcelImport::CutTrailingMark(sheetCell.toString())) : QVariant();
    const QVariant &cell = cut ? cutCell : sheetCell;
    if (isEmptyCell(cell))
        return typedNull(col.kind);
    switch (col.kind) {
    case TImportColumn::Kind::Text: {
        const QString text = cell.typeId() == QMetaType::Double ? QString::number(cell.toDouble(), 'g', 15) : cell.toString().trimmed();
        if (at.most >= 0 && text.size() > at.most)
            fail(QStringLiteral("Excel第%1行%2列（%3）的内容有%4个字符，超过了可以保存的%5个字符，数据未导入。")
                     .arg(at.row + 1)
                     .arg(columnLetters(at.position), at.column)
                     .arg(text.size())
                     .arg(at.most));
        return text;
    }
    case TImportColumn::Kind::Float: {
        double d = 0;
        if (!TExcelImport::ToNumber(cell, d))
            badCell(at, cell, QStringLiteral("数字"));
        return d;
    }
    case TImportColumn::Kind::Integer: {
        double d = 0;
        if (!TExcelImport::ToNumber(cell, d) || d != std::trunc(d) || std::fabs(d) > std::numeric_limits<int>::max())
            badCell(at, cell, QStringLiteral("整数"));
        return int(d);
    }
    }
    return typedNull(col.kind);
}

//! A column position from the configuration: a whole number from 1.
int readPosition(const TIniFile &config, const QString &section, const QString &key, const QString &defaultValue)
{
    const QString text = config.ReadString(section, key, defaultValue).trimmed();
    bool ok = false;
    const int position = text.toInt(&ok);
    if (text.isEmpty())
        fail(QStringLiteral("Excel导入配置文件“%1”的[%2]中没有“%3”，数据未导入。")
                 .arg(QFileInfo(config.FileName()).fileName(), section, key));
    if (!ok || position < 1 || position > 16384)
        fail(QStringLiteral("Excel导入配置文件“%1”中“%2”的列号“%3”无效，数据未导入。")
                 .arg(QFileInfo(config.FileName()).fileName(), key, text));
    return position;
}

//! Converts the rows of a worksheet as they are read, so that the sheet is never held whole:
//! the first row that holds anything is the header row, every later row with a numeric key
//! becomes the layout's values. The sheet's width is known only once it has been read, and a
//! configured column beyond it is the first fault to report: the first faulty cell is therefore
//! held until then, and no row after it is converted.
class TRowConverter : public TWorksheetRows
{
public:
    TRowConverter(const TImportLayout &layout, const QList<int> &source, const std::function<void(const QVariantList &)> &onRow,
                  const std::function<void()> &onRestart, bool keep)
        : m_layout(layout), m_key(source[0]), m_onRow(onRow), m_onRestart(onRestart), m_keep(keep)
    {
        // The source column (0-based) of each layout column; -1 for a Fixed one.
        m_widest = m_key + 1;
        for (qsizetype i = 0, next = 1; i < layout.columns.size(); ++i) {
            const int c = layout.columns[i].rule == TImportColumn::Rule::Fixed ? -1 : source[next++];
            m_source << c;
            m_most << layout.textLengths.value(layout.columns[i].column.toLower(), -1);
            m_widest = std::max(m_widest, c + 1);
        }
    }

    void Row(int r, const QVariantList &cells) override
    {
        if (!m_headerSeen) {
            m_headerSeen = std::any_of(cells.begin(), cells.end(), [](const QVariant &c) { return !isEmptyCell(c); });
            return;
        }
        static const QVariant kEmpty;
        if (m_fault || !TExcelImport::IsNumeric(m_key < cells.size() ? cells[m_key] : kEmpty))
            return;
        m_keyed = true;
        try {
            QVariantList values;
            values.reserve(m_layout.columns.size());
            for (qsizetype i = 0; i < m_layout.columns.size(); ++i) {
                const TImportColumn &col = m_layout.columns[i];
                const int c = m_source[i];
                if (c < 0)
                    values << col.fixed;
                else
                    values << convertCell(col, c < cells.size() ? cells[c] : kEmpty,
                                          TCellPlace{r, c + 1, col.column, m_most[i]});
            }
            if (m_onRow)
                m_onRow(values);
            ++m_count;
            if (m_keep)
                m_rows << std::move(values);
        } catch (const EDataError &) {
            m_fault = std::current_exception();
        }
    }

    void Restart() override
    {
        m_headerSeen = false;
        m_keyed = false;
        m_fault = nullptr;
        m_count = 0;
        m_rows.clear();
        if (m_onRestart)
            m_onRestart();
    }

    //! The number of rows, once the whole sheet has been read; raises the first fault.
    int Finish(const QString &sheetName, int columnCount)
    {
        if (m_keyed && m_widest > columnCount)
            fail(QStringLiteral("Excel工作表“%1”只有%2列，导入配置要求第%3列，数据未导入。").arg(sheetName).arg(columnCount).arg(m_widest));
        if (m_fault)
            std::rethrow_exception(m_fault);
        return m_count;
    }
    //! The rows kept (when asked to keep them).
    QList<QVariantList> TakeRows() { return std::move(m_rows); }

private:
    const TImportLayout &m_layout;
    int m_key;
    const std::function<void(const QVariantList &)> &m_onRow;
    const std::function<void()> &m_onRestart;
    QList<int> m_source;
    QList<int> m_most; // characters each column holds; -1: no limit
    int m_widest = 0;
    bool m_keep;
    bool m_headerSeen = false;
    bool m_keyed = false;
    std::exception_ptr m_fault;
    int m_count = 0;
    QList<QVariantList> m_rows;
};

//! Reads and converts the worksheet the layout names (see TExcelImport::ReadRows), handing each
//! row to onRow; the rows are kept in kept when it is given. Answers the number of rows.
int readSheet(const TImportLayout &layout, const QString &configPath, const QString &workbookFile,
              const std::function<void(const QVariantList &)> &onRow, const std::function<void()> &onRestart,
              QList<QVariantList> *kept)
{
    const TIniFile config(configPath);
    const QString sheetName = config.ReadString(kSystemInfo, layout.sheetKey, layout.sheetDefault).trimmed();
    try {
        const TWorkbook book(workbookFile);
        int index = 0;
        if (!sheetName.isEmpty()) {
            index = book.FindSheet(sheetName);
            if (index < 0) {
                QString wanted = sheetName;
                if (wanted.endsWith(QLatin1Char('$')))
                    wanted.chop(1);
                fail(QStringLiteral("Excel文件中没有工作表“%1”（文件中的工作表：%2），数据未导入。")
                         .arg(wanted, book.SheetNames().join(QStringLiteral("、"))));
            }
        } else if (book.SheetNames().isEmpty()) {
            fail(QStringLiteral("Excel文件中没有工作表，数据未导入。"));
        }
        // Only the configured columns are kept (a crafted sheet may hold a cell far to the right
        // on every row), and each row is converted as soon as it has been read.
        const QList<int> source = TExcelImport::SourceColumns(layout, config);
        TRowConverter rows(layout, source, onRow, onRestart, kept != nullptr);
        const int columnCount = book.ReadRows(index, source, rows);
        const int count = rows.Finish(book.SheetNames().value(index), columnCount);
        if (kept)
            *kept = rows.TakeRows();
        qCInfo(lcImport) << "read sheet" << index << "of" << QFileInfo(workbookFile).fileName() << ":" << count << "rows";
        return count;
    } catch (const EWorkbookError &e) {
        fail(e.Message());
    }
}

//! Reads a worksheet on a thread of its own and hands its converted rows, a batch at a time,
//! to the thread that writes them: reading and writing each take about half of an import, and
//! they overlap. A few batches wait at the most. A sheet read again from its first row is
//! handed on as a mark between the batches, in its place.
class TRowPipe
{
public:
    struct TItem
    {
        QList<QVariantList> rows;
        bool restart = false; // the rows are read again from the first
    };

    //! Starts reading; read answers the number of rows, as readSheet does.
    explicit TRowPipe(
        const std::function<int(const std::function<void(const QVariantList &)> &onRow, const std::function<void()> &onRestart)> &read)
    {
        m_thread = std::thread([this, read] {
            QList<QVariantList> batch;
            try {
                const int total = read(
                    [&](const QVariantList &row) {
                        if (m_stop.load(std::memory_order_relaxed))
                            throw TStopped();
                        batch << row;
                        if (batch.size() >= kBatch)
                            put({std::exchange(batch, {}), false});
                    },
                    [&] {
                        batch.clear();
                        put({{}, true});
                    });
                if (!batch.isEmpty())
                    put({std::move(batch), false});
                const std::lock_guard lock(m_mutex);
                m_total = total;
            } catch (const TStopped &) {
            } catch (...) {
                const std::lock_guard lock(m_mutex);
                m_fault = std::current_exception();
            }
            const std::lock_guard lock(m_mutex);
            m_finished = true;
            m_changed.notify_all();
        });
    }
    //! A reader not waited for to the end (the writing failed) is stopped.
    ~TRowPipe()
    {
        m_stop = true;
        {
            const std::lock_guard lock(m_mutex);
            m_changed.notify_all();
        }
        m_thread.join();
    }
    TRowPipe(const TRowPipe &) = delete;
    TRowPipe &operator=(const TRowPipe &) = delete;

    //! The next batch or mark, waiting up to wait for it; false when none came in that time.
    //! Once the sheet is read, the last item has been taken and finished() is true.
    bool take(TItem &item, std::chrono::milliseconds wait)
    {
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, wait, [this] { return !m_items.empty() || m_finished; }))
            return false;
        if (m_items.empty())
            return false;
        item = std::move(m_items.front());
        m_items.pop_front();
        m_changed.notify_all();
        return true;
    }
    bool finished()
    {
        const std::lock_guard lock(m_mutex);
        return m_finished && m_items.empty();
    }
    //! Once finished: the number of rows read, or what the reading raised.
    int total()
    {
        const std::lock_guard lock(m_mutex);
        if (m_fault)
            std::rethrow_exception(m_fault);
        return m_total;
    }

private:
    struct TStopped
    {
    };
    static constexpr qsizetype kBatch = 500;
    static constexpr size_t kWaiting = 4;

    void put(TItem &&item)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_items.size() < kWaiting || m_stop; });
        if (m_stop)
            throw TStopped();
        m_items.push_back(std::move(item));
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<TItem> m_items;
    std::atomic<bool> m_stop{false};
    bool m_finished = false;
    int m_total = 0;
    std::exception_ptr m_fault;
    std::thread m_thread; // last: started once the rest is in place
};

} // namespace

QString TExcelImport::LocateConfig(const QString &fileName)
{
    const QString own = TAppPaths::ConfigFileNamed(fileName);
    if (QFileInfo(own).isFile())
        return own;
    const QString shipped = TAppPaths::ResourceDir(QStringLiteral("import")) + QLatin1Char('/') + fileName;
    return QFileInfo(shipped).isFile() ? shipped : QString();
}

bool TExcelImport::ToNumber(const QVariant &cell, double &value)
{
    if (cell.typeId() == QMetaType::Double) {
        value = cell.toDouble();
        return std::isfinite(value);
    }
    if (cell.typeId() != QMetaType::QString)
        return false;
    const QString text = cell.toString().trimmed();
    if (!isDecimalText(text))
        return false;
    bool ok = false;
    value = text.toDouble(&ok);
    return ok && std::isfinite(value);
}

bool TExcelImport::IsNumeric(const QVariant &cell)
{
    if (cell.typeId() == QMetaType::QString) {
        // A plain decimal of fewer than 309 characters without an exponent lies between the
        // smallest and the largest double: it is a number without being converted (the key
        // column of every row is asked).
        const QString text = cell.toString().trimmed();
        if (!isDecimalText(text))
            return false;
        if (text.size() < 309 && !text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
            return true;
    }
    double d = 0;
    return ToNumber(cell, d);
}

QString TExcelImport::CutTrailingMark(const QString &value)
{
    const QString text = value.trimmed();
    if (!text.isEmpty() && !text.back().isDigit())
        return text.left(text.size() - 1).trimmed();
    return text;
}

QString TExcelImport::InsertSql(const TImportLayout &layout)
{
    QStringList names;
    QStringList params;
    for (int i = 0; i < layout.columns.size(); ++i) {
        names << layout.columns[i].column;
        params << QStringLiteral(":p%1").arg(i);
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(layout.table, names.join(QLatin1Char(',')), params.join(QLatin1Char(',')));
}

QList<QVariantList> TExcelImport::ReadRows(const TImportLayout &layout, const QString &configPath, const QString &workbookFile,
                                           const std::function<void(const QVariantList &)> &onRow, const std::function<void()> &onRestart)
{
    QList<QVariantList> rows;
    readSheet(layout, configPath, workbookFile, onRow, onRestart, &rows);
    return rows;
}

std::optional<QList<QVariantList>> TExcelImport::Prepare(const TImportLayout &layout, const QString &workbookFile,
                                                         const TImportProgress &progress)
{
    const QString config = LocateConfig(layout.configFile);
    if (config.isEmpty()) {
        ShowConfigMissing();
        return std::nullopt;
    }
    if (progress)
        progress(0, 0);
    QList<QVariantList> rows = ReadRows(layout, config, workbookFile);
    if (rows.isEmpty()) {
        ShowNoRows();
        return std::nullopt;
    }
    return rows;
}

QList<int> TExcelImport::SourceColumns(const TImportLayout &layout, const TIniFile &config)
{
    QList<int> columns{readPosition(config, kSystemInfo, QStringLiteral("Key_Col"), layout.keyColDefault) - 1};
    for (const TImportColumn &col : layout.columns)
        if (col.rule != TImportColumn::Rule::Fixed)
            columns << readPosition(config, kDataCol, col.column + QStringLiteral("_Col"), QString()) - 1;
    return columns;
}

int TExcelImport::ReplaceRows(TClientDataSet *dataSet, const QString &deleteSql, const TImportLayout &layout,
                              const QList<QVariantList> &rows, const TImportProgress &progress)
{
    const int total = int(rows.size());
    TTransactionGuard guard(dataSet->Connection());
    dataSet->Close();
    dataSet->SetCommandText(deleteSql);
    dataSet->Execute();

    QStringList columns;
    for (const TImportColumn &col : layout.columns)
        columns << col.column;
    dataSet->InsertRows(layout.table, columns, rows, [&](int done) {
        if (progress && done % 500 == 0)
            progress(done, total);
    });
    if (!guard.Commit())
        fail(QStringLiteral("导入的数据未能提交，原有数据未改动。"));
    if (progress)
        progress(total, total);
    qCInfo(lcImport) << "replaced" << layout.table << "with" << total << "rows";
    return total;
}

int TExcelImport::ImportRows(TClientDataSet *dataSet, const QString &deleteSql, const TImportLayout &tableLayout,
                             const QString &workbookFile, const TImportProgress &progress, const TImportCheck &check)
{
    // The rows are written in bulk, past the record layer's length check: each text is held to
    // its column as it is read.
    TImportLayout layout = tableLayout;
    layout.textLengths = dataSet->Connection()->TextLengths(layout.table);
    QStringList columns;
    for (const TImportColumn &col : layout.columns)
        columns << col.column;
    const QString config = LocateConfig(layout.configFile);
    if (config.isEmpty()) {
        ShowConfigMissing();
        return 0;
    }
    if (progress)
        progress(0, 0);

    // The old rows are deleted and the new ones written while the worksheet is still being read,
    // in one transaction that a fault, or a sheet without rows, rolls back: the rows are never
    // all held at once. On a PostgreSQL server they go by COPY; on the embedded engine, and on a
    // server once a row is met that COPY does not take, as prepared inserts a batch at a time
    // (the sheet is then read again from the first). Rows read again from the first start over
    // from a savepoint.
    std::optional<TTransactionGuard> guard(std::in_place, dataSet->Connection());
    const auto run = [&](const QString &sql) {
        dataSet->Close();
        dataSet->SetCommandText(sql);
        dataSet->Execute();
    };
    if (check.begin)
        check.begin();
    run(deleteSql);
    run(QStringLiteral("SAVEPOINT kvs_import_rows"));
    std::unique_ptr<TCopyIn> copy;
    bool copyEnded = false; // a row COPY does not take was met: the sheet goes again as inserts
    const auto readInto = [&](bool copying) {
        if (copying)
            copy = dataSet->BeginCopy(layout.table, columns);
        TRowPipe pipe([&](const std::function<void(const QVariantList &)> &onRow, const std::function<void()> &onRestart) {
            return readSheet(layout, config, workbookFile, onRow, onRestart, nullptr);
        });
        TRowPipe::TItem item;
        while (!pipe.finished()) {
            if (!pipe.take(item, std::chrono::milliseconds(50))) {
                // The dialog goes on moving while the reader has nothing yet.
                if (progress)
                    progress(0, 0);
                continue;
            }
            if (item.restart) {
                if (check.restart)
                    check.restart();
                if (copying && !copyEnded)
                    copy.reset();
                run(QStringLiteral("ROLLBACK TO SAVEPOINT kvs_import_rows"));
                if (copying && !copyEnded)
                    copy = dataSet->BeginCopy(layout.table, columns);
                continue;
            }
            if (check.row)
                for (const QVariantList &row : std::as_const(item.rows))
                    check.row(row);
            if (!copying) {
                dataSet->InsertRows(layout.table, columns, item.rows);
            } else if (!copyEnded) {
                for (const QVariantList &row : std::as_const(item.rows)) {
                    // A text no engine stores is refused by the inserts, with the same error and
                    // at the same point as without the COPY.
                    bool taken = false;
                    try {
                        taken = copy->Add(row);
                    } catch (const EDataError &) {
                    }
                    if (!taken) {
                        copyEnded = true;
                        copy.reset();
                        run(QStringLiteral("ROLLBACK TO SAVEPOINT kvs_import_rows"));
                        break;
                    }
                }
            }
            if (progress)
                progress(0, 0);
        }
        return pipe.total();
    };
    int total = readInto(dataSet->Connection()->Dialect().isPostgres());
    if (total == 0) {
        copy.reset();
        guard.reset(); // rolled back
        ShowNoRows();
        return 0;
    }
    if (copyEnded) {
        if (check.restart)
            check.restart();
        total = readInto(false);
    }
    // The rows are all in before the check, which may ask the database (a COPY still open
    // takes no other statement on its connection).
    if (copy)
        copy->Finish();
    if (check.done)
        check.done();
    if (!guard->Commit())
        fail(QStringLiteral("导入的数据未能提交，原有数据未改动。"));
    if (progress)
        progress(total, total);
    qCInfo(lcImport) << "replaced" << layout.table << "with" << total << "rows";
    return total;
}

void TExcelImport::ShowConfigMissing()
{
    Messages().Show(TMessageSink::Kind::Warning, QStringLiteral("提示"), QStringLiteral("Excel导入配置文件不存在！"));
}

void TExcelImport::ShowNoRows()
{
    Messages().Show(TMessageSink::Kind::Warning, QStringLiteral("提示"),
                    QStringLiteral("Excel文件中没有可导入的数据行，原有数据未改动。"));
}
