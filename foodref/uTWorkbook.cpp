#include "uTWorkbook.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <expat.h>
#include <freexl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unzip.h>
#include <vector>

namespace {

// The largest sheet either format can hold; a reference beyond it marks a damaged file.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

// What one read of a workbook may keep. The import tables hold some ten thousand rows of a few
// dozen columns with short texts; these leave ample room for them and for the program's own
// exports, and keep a crafted file to a few hundred megabytes at most.
constexpr qsizetype kMaxSharedStrings = 1 << 20;
constexpr qint64 kMaxTextChars = 1 << 24; // UTF-16 units of all texts kept
constexpr qint64 kMaxCells = 1 << 22;     // cell slots of the kept rows, empty ones included
// A tag is held whole until it ends (texts are not): no part of a workbook needs one this long.
constexpr qint64 kMaxMarkup = 1 << 24;

// The blocks in which parts are inflated and parsed.
constexpr int kBlock = 256 * 1024;

QString damaged(const QString &fileName, const QString &detail)
{
    return QStringLiteral("Excel文件已损坏，无法读取：%1（%2）").arg(QFileInfo(fileName).fileName(), detail);
}

//! What the reads of one workbook may still keep: texts are counted in UTF-16 code units.
struct TReadBudget
{
    qint64 texts = kMaxTextChars;
    qint64 cells = kMaxCells;
};

[[noreturn]] void overCap(const QString &fileName, const QString &what)
{
    throw EWorkbookError(QStringLiteral("Excel文件内容超出可读取的上限，无法读取：%1（%2）")
                             .arg(QFileInfo(fileName).fileName(), what));
}

void takeText(TReadBudget &budget, qsizetype length, const QString &fileName)
{
    budget.texts -= length;
    if (budget.texts < 0)
        overCap(fileName, QStringLiteral("文本超过%1个字符").arg(kMaxTextChars));
}

//! Collects a text as it arrives. A UTF-8 byte makes at most one UTF-16 unit, so a text far over
//! the budget is stopped long before it is whole; the exact count is taken once it is.
void collectText(std::string &collected, const char *text, int length, TReadBudget &budget, const QString &fileName)
{
    collected.append(text, size_t(length));
    if (qint64(collected.size()) > budget.texts * 3)
        takeText(budget, qsizetype(collected.size()) / 3, fileName);
}

//! Stores a non-empty cell; the row's slots are taken from the budget as they are allocated.
void storeCell(TWorksheet &sheet, int row, int column, QVariant &&value, TReadBudget &budget, const QString &fileName)
{
    if (row >= int(sheet.rows.size()))
        sheet.rows.resize(size_t(row) + 1);
    QVariantList &cells = sheet.rows[size_t(row)];
    if (column >= cells.size()) {
        const qsizetype before = cells.capacity();
        if (before <= column) {
            // Rows are mostly as wide as the one before them.
            const qsizetype previous = row > 0 ? sheet.rows[size_t(row) - 1].size() : 0;
            cells.reserve(std::max<qsizetype>(column + 1, previous));
        }
        budget.cells -= std::max<qsizetype>(cells.capacity(), column + 1) - before;
        if (budget.cells < 0)
            overCap(fileName, QStringLiteral("单元格超过%1个").arg(kMaxCells));
        cells.resize(column + 1);
    }
    cells[column] = std::move(value);
    sheet.columnCount = std::max(sheet.columnCount, column + 1);
}

//! A sheet whose rows are not stored in ascending order: it is read again and gathered whole.
struct TRowsOutOfOrder
{
};

//! Gathers the kept cells of the row being read and hands each finished row to the receiver, so
//! that only one row is held; the cell slots of the rows are taken from the budget as when the
//! sheet was kept whole. Gathering whole (a sheet whose rows come out of order) hands the rows
//! on in order at the end instead.
class TRowAssembler
{
public:
    TRowAssembler(TWorksheetRows &receiver, TReadBudget &budget, const QString &fileName, bool whole)
        : m_receiver(receiver), m_budget(budget), m_fileName(fileName), m_whole(whole)
    {
    }

    int columnCount() const { return m_columnCount; }
    //! A cell that holds a value outside the kept columns: it counts for the sheet's width only.
    void widen(int column) { m_columnCount = std::max(m_columnCount, column + 1); }

    void cell(int row, int column, QVariant &&value)
    {
        widen(column);
        if (m_whole) {
            storeCell(m_sheet, row, column, std::move(value), m_budget, m_fileName);
            return;
        }
        if (row != m_row) {
            if (row < m_row)
                throw TRowsOutOfOrder();
            handOn();
            m_row = row;
        }
        if (column >= m_cells.size()) {
            m_budget.cells -= column + 1 - m_cells.size();
            if (m_budget.cells < 0)
                overCap(m_fileName, QStringLiteral("单元格超过%1个").arg(kMaxCells));
            m_cells.resize(column + 1);
        }
        m_cells[column] = std::move(value);
    }

    //! Hands on what is still held; answers the sheet's column count.
    int finish()
    {
        if (!m_whole) {
            handOn();
        } else {
            for (size_t r = 0; r < m_sheet.rows.size(); ++r)
                if (!m_sheet.rows[r].isEmpty())
                    m_receiver.Row(int(r), m_sheet.rows[r]);
        }
        return m_columnCount;
    }

private:
    void handOn()
    {
        if (m_cells.isEmpty())
            return;
        m_receiver.Row(m_row, m_cells);
        m_cells.clear(); // keeps its capacity for the next row
    }

    TWorksheetRows &m_receiver;
    TReadBudget &m_budget;
    QString m_fileName;
    bool m_whole;
    TWorksheet m_sheet; // gathering whole
    QVariantList m_cells;
    int m_row = -1;
    int m_columnCount = 0;
};

//! Keeps every row handed on: a whole worksheet.
class TWorksheetKeeper : public TWorksheetRows
{
public:
    explicit TWorksheetKeeper(TWorksheet &sheet) : m_sheet(sheet) {}
    void Row(int row, const QVariantList &cells) override
    {
        if (row >= int(m_sheet.rows.size()))
            m_sheet.rows.resize(size_t(row) + 1);
        m_sheet.rows[size_t(row)] = cells;
    }
    void Restart() override { m_sheet.rows.clear(); }

private:
    TWorksheet &m_sheet;
};

// ---------------------------------------------------------------- .xls

//! The bytes of one stream of a compound file in order, read through a window of adjacent units
//! (sectors of the file, or mini sectors of the mini stream held in memory): a workbook stream of
//! tens of megabytes is walked without a copy of it.
class TStreamWindow
{
public:
    static constexpr qsizetype kWindow = 256 * 1024;

    //! units: where each unit of the stream starts, in the file or in memory (when given).
    TStreamWindow(QFile &file, const QByteArray *memory, const std::vector<qsizetype> &units, qsizetype unit, qint64 size,
                  const std::function<void()> &bad)
        : m_file(file), m_memory(memory), m_units(units), m_unit(unit), m_size(size), m_bad(bad)
    {
    }

    quint32 byte(qint64 at)
    {
        if (at < 0 || at >= m_size)
            m_bad();
        if (at < m_from || at >= m_to)
            load(at);
        return quint8(m_window[at - m_from]);
    }
    quint32 u16(qint64 at)
    {
        const quint32 low = byte(at);
        return low | byte(at + 1) << 8;
    }
    quint32 u32(qint64 at)
    {
        const quint32 low = u16(at);
        return low | u16(at + 2) << 16;
    }

private:
    //! From the unit that holds at, as many units as lie side by side, up to the window's size.
    void load(qint64 at)
    {
        const size_t first = size_t(at / m_unit);
        const qsizetype start = m_units[first];
        size_t count = 1;
        while (first + count < m_units.size() && qsizetype(count) * m_unit < kWindow
               && m_units[first + count] == start + qsizetype(count) * m_unit)
            ++count;
        const qsizetype bytes = qsizetype(count) * m_unit;
        m_window.resize(bytes);
        if (m_memory) {
            std::memcpy(m_window.data(), m_memory->constData() + start, size_t(bytes));
        } else if (!m_file.seek(start) || m_file.read(m_window.data(), bytes) != bytes) {
            m_bad();
        }
        m_from = qint64(first) * m_unit;
        m_to = m_from + bytes;
    }

    QFile &m_file;
    const QByteArray *m_memory;
    const std::vector<qsizetype> &m_units;
    qsizetype m_unit;
    qint64 m_size;
    const std::function<void()> &m_bad;
    QByteArray m_window;
    qint64 m_from = 0;
    qint64 m_to = 0;
};

//! Refuses a workbook whose sheets declare more cells than one read may keep: freexl allocates
//! every sheet's declared rows x columns as it opens the file, before any cap of ours could act.
//! The declarations (DIMENSIONS records) are read from the Workbook stream along the compound
//! file's sector chains, since the stream need not lie in one piece. The file is read where the
//! check needs it (the header, the allocation table, the directory, the stream), never held whole.
void checkXlsDimensions(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw EWorkbookError(QStringLiteral("Excel文件不存在或无法读取：%1").arg(fileName));
    const qint64 fileSize = f.size();
    const auto bad = [&](const char *what) -> void {
        throw EWorkbookError(damaged(fileName, QStringLiteral("compound file: %1").arg(QLatin1String(what))));
    };
    const auto u16 = [&](const QByteArray &b, qsizetype at) -> quint32 {
        if (at < 0 || at + 2 > b.size())
            bad("short");
        return quint8(b[at]) | quint32(quint8(b[at + 1])) << 8;
    };
    const auto u32 = [&](const QByteArray &b, qsizetype at) -> quint32 { return u16(b, at) | u16(b, at + 2) << 16; };
    // The bytes of the file from at, as many of length as it holds.
    const auto readAt = [&](qint64 at, qsizetype length) {
        QByteArray bytes;
        if (!f.seek(at))
            bad("short");
        bytes.resize(std::max<qsizetype>(0, std::min<qint64>(length, fileSize - at)));
        if (f.read(bytes.data(), bytes.size()) != bytes.size())
            bad("short");
        return bytes;
    };
    constexpr quint32 kEndOfChain = 0xFFFFFFFE;

    const QByteArray header = readAt(0, 512);
    const quint32 shift = u16(header, 0x1E);
    if (shift != 9 && shift != 12)
        bad("sector size");
    const qsizetype sectorSize = qsizetype(1) << shift;
    const quint32 sectors = quint32(std::max<qint64>(0, (fileSize - sectorSize + sectorSize - 1) / sectorSize));
    const auto sectorAt = [&](quint32 sector) -> qsizetype {
        if (sector >= sectors)
            bad("sector");
        return (qsizetype(sector) + 1) * sectorSize;
    };
    const auto readSector = [&](quint32 sector) { return readAt(sectorAt(sector), sectorSize); };

    // The allocation table: its sectors are listed in the header, then in a chain of list sectors.
    const quint32 fatCount = u32(header, 0x2C);
    if (fatCount > sectors)
        bad("allocation table");
    QList<quint32> fatSectors;
    for (int i = 0; i < 109 && quint32(fatSectors.size()) < fatCount; ++i)
        fatSectors << u32(header, 0x4C + 4 * i);
    for (quint32 list = u32(header, 0x44), hops = 0; quint32(fatSectors.size()) < fatCount;) {
        if (++hops > sectors)
            bad("allocation list");
        const QByteArray listSector = readSector(list);
        for (qsizetype i = 0; i + 4 < sectorSize && quint32(fatSectors.size()) < fatCount; i += 4)
            fatSectors << u32(listSector, i);
        list = u32(listSector, sectorSize - 4);
    }
    std::vector<quint32> fat;
    fat.reserve(size_t(fatCount) * size_t(sectorSize / 4));
    for (const quint32 sector : fatSectors) {
        const QByteArray entries = readSector(sector);
        for (qsizetype i = 0; i < sectorSize; i += 4)
            fat.push_back(u32(entries, i));
    }

    // Where each unit of a chain (sectors, or mini sectors of the mini stream) lies in units
    // of unitsSize bytes.
    const auto chainUnits = [&](quint32 start, const std::vector<quint32> &table, qint64 unitsSize, qsizetype unit,
                                qsizetype firstUnitAt, qint64 size) {
        std::vector<qsizetype> starts;
        // A unit met twice means the chain loops: the file is damaged, however its size reads.
        std::vector<bool> seen(table.size());
        for (quint32 at = start; at != kEndOfChain && (size < 0 || qint64(starts.size()) * unit < size); at = table[at]) {
            if (at >= table.size() || seen[at])
                bad("chain");
            seen[at] = true;
            const qsizetype from = firstUnitAt + qsizetype(at) * unit;
            if (from + unit > unitsSize)
                bad("chain");
            starts.push_back(from);
        }
        if (size >= 0 && qint64(starts.size()) * unit < size)
            bad("stream");
        return starts;
    };
    // A chain of the file's sectors read into one stream: the small ones (the directory, the
    // mini stream and its table) that the check reads whole.
    const auto readChain = [&](quint32 start, qint64 size) {
        const std::vector<qsizetype> starts = chainUnits(start, fat, fileSize, sectorSize, sectorSize, size);
        QByteArray out;
        out.reserve(qsizetype(starts.size()) * sectorSize);
        for (const qsizetype from : starts)
            out.append(readAt(from, sectorSize));
        if (size >= 0)
            out.truncate(size);
        return out;
    };
    const QByteArray directory = readChain(u32(header, 0x30), -1);

    quint32 rootStart = kEndOfChain, bookStart = kEndOfChain;
    qint64 rootSize = 0, bookSize = -1;
    for (qsizetype e = 0; e + 128 <= directory.size(); e += 128) {
        const int type = quint8(directory[e + 0x42]);
        const int nameBytes = int(std::min<quint32>(u16(directory, e + 0x40), 64));
        QString name;
        for (int i = 0; i + 2 < nameBytes; i += 2)
            name += QChar(char16_t(u16(directory, e + i)));
        if (type == 5) {
            rootStart = u32(directory, e + 0x74);
            rootSize = u32(directory, e + 0x78);
        } else if (type == 2 && bookSize < 0
                   && (name.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) == 0
                       || name.compare(QLatin1String("Book"), Qt::CaseInsensitive) == 0)) {
            bookStart = u32(directory, e + 0x74);
            bookSize = u32(directory, e + 0x78);
        }
    }
    if (bookSize < 0)
        bad("no workbook stream");
    // The workbook stream is walked where its units lie, a window at a time: it makes up nearly
    // all of the file.
    QByteArray mini;
    const QByteArray *inMemory = nullptr;
    qsizetype bookUnit = sectorSize;
    std::vector<qsizetype> bookStarts;
    if (bookSize < qint64(u32(header, 0x38))) {
        // A small stream lies in the mini stream, in units of 2^shift bytes with their own table.
        const quint32 miniShift = u16(header, 0x20);
        if (miniShift > shift)
            bad("mini sector size");
        mini = readChain(rootStart, rootSize);
        const QByteArray miniTableBytes = readChain(u32(header, 0x3C), -1);
        std::vector<quint32> miniTable;
        for (qsizetype i = 0; i + 4 <= miniTableBytes.size(); i += 4)
            miniTable.push_back(u32(miniTableBytes, i));
        inMemory = &mini;
        bookUnit = qsizetype(1) << miniShift;
        bookStarts = chainUnits(bookStart, miniTable, mini.size(), bookUnit, 0, bookSize);
    } else {
        bookStarts = chainUnits(bookStart, fat, fileSize, sectorSize, sectorSize, bookSize);
    }
    const std::function<void()> shortStream = [&] { bad("short"); };
    TStreamWindow book(f, inMemory, bookStarts, bookUnit, bookSize, shortStream);

    // Every sheet's DIMENSIONS: BIFF8 gives the rows as 32-bit values, BIFF5 as 16-bit ones.
    qint64 cells = 0;
    for (qint64 at = 0; at + 4 <= bookSize;) {
        const quint32 type = book.u16(at);
        const quint32 length = book.u16(at + 2);
        if (type == 0x0200 && at + 4 + length <= bookSize) {
            const qint64 d = at + 4;
            const qint64 rows = length >= 14 ? book.u32(d + 4) : length >= 10 ? book.u16(d + 2) : 0;
            const qint64 columns = length >= 14 ? book.u16(d + 10) : length >= 10 ? book.u16(d + 6) : 0;
            cells += rows * columns;
            if (cells > kMaxCells)
                overCap(fileName, QStringLiteral("单元格超过%1个").arg(kMaxCells));
        }
        at += 4 + length;
    }
}

class TXlsHandle
{
public:
    //! libfreexl allocates every declared cell as it opens a file, so no call of it sees a
    //! workbook the compound-file check has not passed.
    explicit TXlsHandle(const QString &fileName) : m_fileName(fileName)
    {
        checkXlsDimensions(fileName);
        const QByteArray path = QFile::encodeName(fileName);
        const int rc = freexl_open(path.constData(), &m_handle);
        if (rc != FREEXL_OK) {
            m_handle = nullptr;
            throw EWorkbookError(damaged(fileName, QStringLiteral("freexl %1").arg(rc)));
        }
        unsigned int info = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
            throw EWorkbookError(QStringLiteral("Excel文件受密码保护，无法读取：%1").arg(QFileInfo(fileName).fileName()));
    }
    ~TXlsHandle()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    TXlsHandle(const TXlsHandle &) = delete;
    TXlsHandle &operator=(const TXlsHandle &) = delete;

    const void *get() const { return m_handle; }
    void check(int rc, const char *what) const
    {
        if (rc != FREEXL_OK)
            throw EWorkbookError(damaged(m_fileName, QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(rc)));
    }

private:
    QString m_fileName;
    const void *m_handle = nullptr;
};

QStringList xlsSheetNames(const TXlsHandle &xls)
{
    unsigned int count = 0;
    xls.check(freexl_get_info(xls.get(), FREEXL_BIFF_SHEET_COUNT, &count), "sheet count");
    QStringList names;
    for (unsigned short i = 0; i < count; ++i) {
        const char *name = nullptr;
        xls.check(freexl_get_worksheet_name(xls.get(), i, &name), "sheet name");
        names << QString::fromUtf8(name ? name : "");
    }
    return names;
}

// ---------------------------------------------------------------- .xlsx

//! The zip package of an .xlsx workbook (minizip, the library the .xlsx writer of the reports
//! links as well).
class TZipPackage
{
public:
    explicit TZipPackage(const QString &fileName) : m_fileName(fileName)
    {
        m_zip = unzOpen64(QFile::encodeName(fileName).constData());
        if (!m_zip)
            throw EWorkbookError(damaged(fileName, QStringLiteral("zip")));
    }
    ~TZipPackage()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    TZipPackage(const TZipPackage &) = delete;
    TZipPackage &operator=(const TZipPackage &) = delete;

    unzFile handle() const { return m_zip; }
    QString fileName() const { return m_fileName; }

private:
    QString m_fileName;
    unzFile m_zip = nullptr;
};

//! One entry of the package, inflated as it is read.
class TZipPart
{
public:
    TZipPart(const TZipPackage &zip, const QString &name) : m_zip(zip)
    {
        // Part names compare without regard to case (2 = case-insensitive).
        m_found = unzLocateFile(zip.handle(), name.toUtf8().constData(), 2) == UNZ_OK
            && unzOpenCurrentFile(zip.handle()) == UNZ_OK;
    }
    ~TZipPart()
    {
        if (m_found)
            unzCloseCurrentFile(m_zip.handle());
    }
    TZipPart(const TZipPart &) = delete;
    TZipPart &operator=(const TZipPart &) = delete;

    bool found() const { return m_found; }
    //! Up to size bytes; 0 at the end, negative for a damaged entry.
    int read(char *data, int size) { return unzReadCurrentFile(m_zip.handle(), data, unsigned(size)); }

private:
    const TZipPackage &m_zip;
    bool m_found = false;
};

//! The name without its namespace prefix: parts are parsed without namespace processing (which
//! would cost a large share of the time), so "x:c" must still read as "c".
const char *local(const char *name)
{
    const char *local = name;
    for (const char *p = name; *p; ++p)
        if (*p == ':')
            local = p + 1;
    return local;
}

//! White space as XML defines it.
bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool is(const char *name, const char *wanted)
{
    return std::strcmp(name, wanted) == 0;
}

//! The value of an attribute by its local name; null when there is none.
const char *attribute(const char **attributes, const char *name)
{
    for (const char **a = attributes; *a; a += 2)
        if (is(local(a[0]), name))
            return a[1];
    return nullptr;
}

QString text(const char *utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

class TPlainXmlScanner;

//! Streams one part of the package through expat, calling the element and text handlers. A
//! handler may throw: the exception is held while expat unwinds (it must not cross expat's C
//! frames) and raised once the parser has returned.
class TXmlPartReader
{
public:
    explicit TXmlPartReader(const TZipPackage &zip) : m_zip(zip) {}
    virtual ~TXmlPartReader() = default;
    TXmlPartReader(const TXmlPartReader &) = delete;
    TXmlPartReader &operator=(const TXmlPartReader &) = delete;

    //! Parses the part; false when the package has no such part. Raises EWorkbookError.
    bool parse(const QString &partName)
    {
        TZipPart part(m_zip, partName);
        if (!part.found())
            return false;
        std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr), XML_ParserFree);
        if (!parser)
            throw std::bad_alloc();
        m_parser = parser.get();
        XML_SetUserData(m_parser, this);
        XML_SetElementHandler(m_parser, onStart, onEnd);
        XML_SetCharacterDataHandler(m_parser, onText);
        // A workbook part never declares a document type; one that does could define entities.
        XML_SetStartDoctypeDeclHandler(m_parser, onDoctype);
        qint64 fed = 0;
        for (;;) {
            void *buffer = XML_GetBuffer(m_parser, kBlock);
            if (!buffer)
                throw std::bad_alloc();
            const int n = part.read(static_cast<char *>(buffer), kBlock);
            if (n < 0)
                throw EWorkbookError(damaged(m_zip.fileName(), QStringLiteral("%1: inflate %2").arg(partName).arg(n)));
            if (XML_ParseBuffer(m_parser, n, n == 0) != XML_STATUS_OK) {
                if (m_error)
                    std::rethrow_exception(m_error);
                throw EWorkbookError(damaged(m_zip.fileName(), QStringLiteral("%1 %2:%3: %4")
                                                                   .arg(partName)
                                                                   .arg(XML_GetCurrentLineNumber(m_parser))
                                                                   .arg(XML_GetCurrentColumnNumber(m_parser))
                                                                   .arg(QLatin1String(XML_ErrorString(XML_GetErrorCode(m_parser))))));
            }
            if (n == 0)
                return true;
            // What expat holds back is the tag it has not seen the end of.
            fed += n;
            if (fed - XML_GetCurrentByteIndex(m_parser) > kMaxMarkup)
                overCap(m_zip.fileName(), QStringLiteral("%1中的标记超过%2字节").arg(partName).arg(kMaxMarkup));
        }
    }

    //! The same through the purpose-built scanner, several times faster than expat on the plain
    //! XML the usual writers produce: elements, attributes, text, the predefined and numeric
    //! character references, a UTF-8 XML declaration. Anything else (a comment, CDATA, a
    //! processing instruction, another encoding, a mismatched or unclosed element, an unknown
    //! reference) raises TOutsideSubset, and the caller parses the part again with expat, which
    //! reads or refuses it. The handlers see the same calls as from expat.
    bool scan(const QString &partName);

protected:
    virtual void startElement(const char *name, const char **attributes) = 0;
    virtual void endElement(const char *) {}
    virtual void characters(const char *, int) {}
    QString fileName() const { return m_zip.fileName(); }

private:
    friend class TPlainXmlScanner;

    template <typename F>
    static void guarded(void *self, F &&f)
    {
        auto *reader = static_cast<TXmlPartReader *>(self);
        if (reader->m_error)
            return; // expat may still call while it stops
        try {
            f(reader);
        } catch (...) {
            reader->m_error = std::current_exception();
            XML_StopParser(reader->m_parser, XML_FALSE);
        }
    }
    static void XMLCALL onStart(void *self, const XML_Char *name, const XML_Char **attributes)
    {
        guarded(self, [&](TXmlPartReader *r) { r->startElement(local(name), attributes); });
    }
    static void XMLCALL onEnd(void *self, const XML_Char *name)
    {
        guarded(self, [&](TXmlPartReader *r) { r->endElement(local(name)); });
    }
    static void XMLCALL onText(void *self, const XML_Char *text, int length)
    {
        guarded(self, [&](TXmlPartReader *r) { r->characters(text, length); });
    }
    static void XMLCALL onDoctype(void *self, const XML_Char *, const XML_Char *, const XML_Char *, int)
    {
        guarded(self, [](TXmlPartReader *r) { throw EWorkbookError(damaged(r->fileName(), QStringLiteral("DOCTYPE"))); });
    }

    const TZipPackage &m_zip;
    XML_Parser m_parser = nullptr;
    std::exception_ptr m_error;
};

//! Inflates a part on a thread of its own, a few blocks ahead of its reader: inflating is about a
//! third of the time a large sheet takes, and the two then overlap. Only this thread touches the
//! package until the object is gone.
class TReadAhead
{
public:
    explicit TReadAhead(TZipPart &part) : m_part(part), m_thread([this] { run(); }) {}
    ~TReadAhead()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    TReadAhead(const TReadAhead &) = delete;
    TReadAhead &operator=(const TReadAhead &) = delete;

    //! Appends the next block to the buffer: its size, 0 at the end, negative for a damaged entry.
    int read(std::string &buffer)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_blocks.empty(); });
        TBlock block = std::move(m_blocks.front());
        m_blocks.pop_front();
        lock.unlock();
        m_changed.notify_all();
        buffer.append(block.data);
        return block.result;
    }

private:
    struct TBlock
    {
        int result;
        std::string data;
    };
    static constexpr size_t kAhead = 4;

    void run()
    {
        for (;;) {
            TBlock block{-1, {}};
            try {
                block.data.resize(size_t(kBlock));
                block.result = m_part.read(block.data.data(), kBlock);
                block.data.resize(size_t(std::max(block.result, 0)));
            } catch (const std::bad_alloc &) {
                block = TBlock{-1, {}}; // reported as a part that cannot be inflated
            }
            const bool last = block.result <= 0;
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stop || m_blocks.size() < kAhead; });
            if (m_stop)
                return;
            m_blocks.push_back(std::move(block));
            lock.unlock();
            m_changed.notify_all();
            if (last)
                return;
        }
    }

    TZipPart &m_part;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<TBlock> m_blocks;
    bool m_stop = false;
    std::thread m_thread; // last: it starts once everything above is ready
};

//! The part met something the scanner leaves to expat.
struct TOutsideSubset
{
};

//! Tokenises a part in a buffer of its own, writing the ends of names and values into it in place
//! so that the handlers get the NUL-terminated strings expat would give them.
class TPlainXmlScanner
{
public:
    TPlainXmlScanner(TXmlPartReader &reader, TZipPart &part, const QString &partName)
        : m_reader(reader), m_part(part), m_partName(partName)
    {
    }

    void run()
    {
        fill();
        if (m_buffer.compare(0, 3, "\xEF\xBB\xBF") == 0)
            m_pos = 3;
        declaration();
        for (;;) {
            const char *begin = m_buffer.data() + m_pos;
            const char *lt = static_cast<const char *>(std::memchr(begin, '<', m_buffer.size() - m_pos));
            if (!lt) {
                if (m_eof) {
                    text(begin, m_buffer.size() - m_pos);
                    break;
                }
                // A long text goes to the handler in pieces, never cutting a reference.
                const size_t length = m_buffer.size() - m_pos;
                const char *amp = static_cast<const char *>(memrchr(begin, '&', length));
                const size_t whole = amp && !std::memchr(amp, ';', size_t(begin + length - amp)) ? size_t(amp - begin) : length;
                text(begin, whole);
                m_pos += whole;
                fill();
                continue;
            }
            text(begin, size_t(lt - begin));
            m_pos = size_t(lt - m_buffer.data());
            markup();
        }
        if (!m_open.empty() || !m_rootSeen)
            throw TOutsideSubset();
    }

private:

    //! Drops what was read and appends the next inflated block; false at the end of the part.
    bool fill()
    {
        if (m_eof)
            return false;
        m_buffer.erase(0, m_pos);
        m_pos = 0;
        const int n = m_part.read(m_buffer);
        if (n < 0)
            throw EWorkbookError(damaged(m_reader.fileName(), QStringLiteral("%1: inflate %2").arg(m_partName).arg(n)));
        m_eof = n == 0;
        return n > 0;
    }

    //! An XML declaration, if any, must name UTF-8 (or no encoding).
    void declaration()
    {
        while (m_buffer.size() - m_pos < 6 && fill()) {
        }
        if (m_buffer.compare(m_pos, 5, "<?xml") != 0)
            return;
        size_t end;
        while ((end = m_buffer.find("?>", m_pos)) == std::string::npos)
            if (qint64(m_buffer.size()) > kMaxMarkup || !fill())
                throw TOutsideSubset();
        const std::string decl = m_buffer.substr(m_pos, end - m_pos);
        const size_t at = decl.find("encoding");
        if (at != std::string::npos) {
            const size_t quote = decl.find_first_of("\"'", at);
            if (quote == std::string::npos || QByteArray::fromStdString(decl.substr(quote + 1, 5)).toLower() != "utf-8")
                throw TOutsideSubset();
        }
        m_pos = end + 2;
    }

    void text(const char *data, size_t length)
    {
        if (length == 0)
            return;
        if (m_open.empty()) {
            // Only white space may stand outside the root element.
            for (size_t i = 0; i < length; ++i)
                if (!isSpace(data[i]))
                    throw TOutsideSubset();
            return;
        }
        // Line ends are normalised by XML; texts that hold a literal carriage return go to expat.
        if (std::memchr(data, '\r', length))
            throw TOutsideSubset();
        if (!std::memchr(data, '&', length)) {
            m_reader.characters(data, int(length));
            return;
        }
        m_decoded.assign(data, length);
        m_decoded.resize(decode(m_decoded.data(), m_decoded.size()));
        m_reader.characters(m_decoded.data(), int(m_decoded.size()));
    }

    //! Replaces the references in place (the result is never longer); answers the new length.
    static size_t decode(char *data, size_t length)
    {
        size_t out = 0;
        for (size_t i = 0; i < length;) {
            if (data[i] != '&') {
                data[out++] = data[i++];
                continue;
            }
            const char *semi = static_cast<const char *>(std::memchr(data + i, ';', std::min<size_t>(length - i, 12)));
            if (!semi)
                throw TOutsideSubset();
            const std::string_view name(data + i + 1, size_t(semi - data - i - 1));
            char32_t c = 0;
            if (name == "lt")
                c = '<';
            else if (name == "gt")
                c = '>';
            else if (name == "amp")
                c = '&';
            else if (name == "quot")
                c = '"';
            else if (name == "apos")
                c = '\'';
            else if (name.size() > 1 && name[0] == '#') {
                const bool hex = name[1] == 'x';
                const char *first = name.data() + (hex ? 2 : 1);
                unsigned long v = 0;
                const auto [stop, ec] = std::from_chars(first, name.data() + name.size(), v, hex ? 16 : 10);
                if (ec != std::errc() || stop != name.data() + name.size() || first == stop || v == 0 || v > 0x10FFFF
                    || (v >= 0xD800 && v <= 0xDFFF))
                    throw TOutsideSubset();
                c = char32_t(v);
            } else {
                throw TOutsideSubset();
            }
            if (c < 0x80) {
                data[out++] = char(c);
            } else if (c < 0x800) {
                data[out++] = char(0xC0 | (c >> 6));
                data[out++] = char(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                data[out++] = char(0xE0 | (c >> 12));
                data[out++] = char(0x80 | ((c >> 6) & 0x3F));
                data[out++] = char(0x80 | (c & 0x3F));
            } else {
                data[out++] = char(0xF0 | (c >> 18));
                data[out++] = char(0x80 | ((c >> 12) & 0x3F));
                data[out++] = char(0x80 | ((c >> 6) & 0x3F));
                data[out++] = char(0x80 | (c & 0x3F));
            }
            i = size_t(semi - data) + 1;
        }
        return out;
    }

    //! The markup at m_pos ('<'): a start, empty or end tag.
    void markup()
    {
        // The end of the tag: the first '>' outside a quoted value.
        size_t end = m_pos + 1;
        for (;;) {
            const char *const data = m_buffer.data();
            const size_t size = m_buffer.size();
            size_t gt = end;
            while (gt < size && data[gt] != '>' && data[gt] != '"' && data[gt] != '\'')
                ++gt;
            if (gt < size && data[gt] == '>') {
                end = gt;
                break;
            }
            if (gt < size) {
                const void *close = std::memchr(data + gt + 1, data[gt], size - gt - 1);
                if (close) {
                    end = size_t(static_cast<const char *>(close) - data) + 1;
                    continue;
                }
            }
            // The tag runs on into the next block: read it and look again from its start.
            if (qint64(m_buffer.size() - m_pos) > kMaxMarkup)
                throw TOutsideSubset();
            const size_t from = end - m_pos;
            if (!fill())
                throw TOutsideSubset();
            end = m_pos + from;
        }
        char *tag = m_buffer.data() + m_pos + 1;
        char *const stop = m_buffer.data() + end;
        m_pos = end + 1;
        if (*tag == '!' || *tag == '?')
            throw TOutsideSubset();
        if (*tag == '/') {
            char *name = tag + 1;
            char *e = name;
            while (e < stop && !isSpace(*e))
                ++e;
            for (char *w = e; w < stop; ++w)
                if (!isSpace(*w))
                    throw TOutsideSubset();
            if (m_open.empty() || m_open.back() != std::string_view(name, size_t(e - name)))
                throw TOutsideSubset();
            *e = '\0';
            m_open.pop_back();
            m_reader.endElement(local(name));
            return;
        }
        const bool empty = stop > tag && stop[-1] == '/';
        char *const last = empty ? stop - 1 : stop;
        char *p = tag;
        while (p < last && !isSpace(*p))
            ++p;
        if (p == tag || (m_open.empty() && m_rootSeen))
            throw TOutsideSubset();
        const std::string_view name(tag, size_t(p - tag));
        m_attributes.clear();
        while (p < last) {
            if (!isSpace(*p))
                throw TOutsideSubset();
            *p++ = '\0';
            while (p < last && isSpace(*p))
                ++p;
            if (p == last)
                break;
            char *attr = p;
            while (p < last && *p != '=' && !isSpace(*p))
                ++p;
            char *attrEnd = p;
            while (p < last && isSpace(*p))
                ++p;
            if (attrEnd == attr || p == last || *p != '=')
                throw TOutsideSubset();
            ++p;
            while (p < last && isSpace(*p))
                ++p;
            if (p == last || (*p != '"' && *p != '\''))
                throw TOutsideSubset();
            const char quote = *p++;
            char *value = p;
            char *valueEnd = static_cast<char *>(std::memchr(p, quote, size_t(last - p)));
            if (!valueEnd)
                throw TOutsideSubset();
            // A '<' is an error; white space other than blanks is normalised by XML: both to expat.
            for (const char *v = value; v < valueEnd; ++v)
                if (*v == '<' || *v == '\t' || *v == '\n' || *v == '\r')
                    throw TOutsideSubset();
            *attrEnd = '\0';
            if (std::memchr(value, '&', size_t(valueEnd - value)))
                value[decode(value, size_t(valueEnd - value))] = '\0';
            else
                *valueEnd = '\0';
            m_attributes.push_back(attr);
            m_attributes.push_back(value);
            p = valueEnd + 1;
        }
        *(tag + name.size()) = '\0';
        m_attributes.push_back(nullptr);
        m_rootSeen = true;
        const char *localName = local(tag);
        m_reader.startElement(localName, m_attributes.data());
        if (empty)
            m_reader.endElement(localName);
        else
            m_open.emplace_back(name);
    }

    TXmlPartReader &m_reader;
    TReadAhead m_part;
    QString m_partName;
    std::string m_buffer;
    size_t m_pos = 0;
    bool m_eof = false;
    bool m_rootSeen = false;
    std::vector<std::string> m_open;
    std::vector<const char *> m_attributes;
    std::string m_decoded;
};

bool TXmlPartReader::scan(const QString &partName)
{
    TZipPart part(m_zip, partName);
    if (!part.found())
        return false;
    TPlainXmlScanner(*this, part, partName).run();
    return true;
}

//! The short plain decimals most cells hold ("12.5", "-0.03", "150"), read without the library's
//! conversion, which takes a locale-safe path and was a sixth of the time spent on a cell: up to
//! 15 digits make an integer a double holds exactly, and dividing it by an exact power of ten
//! rounds once, so the value is the one the full conversion gives. False for anything else.
bool parseShortDecimal(const char *begin, const char *end, double &value)
{
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = begin != end && *begin == '-';
    if (negative)
        ++begin;
    std::uint64_t digits = 0;
    int count = 0;
    int decimals = -1; // digits after the point; -1 before one is seen
    for (const char *p = begin; p != end; ++p) {
        if (*p >= '0' && *p <= '9') {
            if (++count > 15)
                return false;
            digits = digits * 10 + std::uint64_t(*p - '0');
            if (decimals >= 0)
                ++decimals;
        } else if (*p == '.' && decimals < 0) {
            decimals = 0;
        } else {
            return false;
        }
    }
    if (count == 0)
        return false;
    value = double(digits) / kPowersOfTen[std::max(decimals, 0)];
    if (negative)
        value = -value;
    return true;
}

//! A cell's number as the file writes it ("12.5", "1E-3"); false for anything else.
bool parseNumber(const std::string &text, double &value)
{
    const char *begin = text.data();
    const char *end = begin + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    if (begin == end)
        return false;
    if (parseShortDecimal(begin, end, value))
        return true;
    const auto [stop, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && stop == end && std::isfinite(value);
}

//! "AB12" -> row 11, column 27 (both 0-based); false for a malformed reference.
bool parseCellRef(const char *ref, int &row, int &column)
{
    int col = 0;
    const char *p = ref;
    for (; (*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'); ++p) {
        col = col * 26 + ((*p & ~0x20) - 'A' + 1);
        if (col > kMaxColumns)
            return false;
    }
    if (p == ref)
        return false;
    int r = 0;
    const char *end = p + std::strlen(p);
    const auto [stop, ec] = std::from_chars(p, end, r);
    if (ec != std::errc() || stop != end || r < 1 || r > kMaxRows)
        return false;
    row = r - 1;
    column = col - 1;
    return true;
}

//! The shared string table: every <si>'s text runs (<t>) outside the phonetic runs (<rPh>).
class TSharedStringsReader : public TXmlPartReader
{
public:
    TSharedStringsReader(const TZipPackage &zip, TReadBudget &budget) : TXmlPartReader(zip), m_budget(budget) {}
    QStringList strings;

protected:
    void startElement(const char *name, const char **attributes) override
    {
        if (is(name, "si")) {
            if (strings.size() >= kMaxSharedStrings)
                overCap(fileName(), QStringLiteral("共享文本超过%1条").arg(kMaxSharedStrings));
            m_inItem = true;
            m_text.clear();
        } else if (is(name, "t")) {
            m_inText = m_inItem && m_phonetic == 0;
        } else if (is(name, "rPh")) {
            ++m_phonetic;
        } else if (is(name, "sst")) {
            // The declared count is only a hint, but one beyond the cap needs no further reading.
            const char *unique = attribute(attributes, "uniqueCount");
            if (unique && std::strtoll(unique, nullptr, 10) > kMaxSharedStrings)
                overCap(fileName(), QStringLiteral("共享文本超过%1条").arg(kMaxSharedStrings));
        }
    }
    void endElement(const char *name) override
    {
        if (is(name, "t")) {
            m_inText = false;
        } else if (is(name, "rPh")) {
            --m_phonetic;
        } else if (is(name, "si")) {
            strings.append(QString::fromUtf8(m_text.data(), qsizetype(m_text.size())));
            takeText(m_budget, strings.constLast().size(), fileName());
            m_inItem = false;
        }
    }
    void characters(const char *text, int length) override
    {
        if (m_inText)
            collectText(m_text, text, length, m_budget, fileName());
    }

private:
    TReadBudget &m_budget;
    std::string m_text;
    bool m_inItem = false;
    bool m_inText = false;
    int m_phonetic = 0;
};

//! The cells of one worksheet part.
class TSheetReader : public TXmlPartReader
{
public:
    TSheetReader(const TZipPackage &zip, TRowAssembler &rows, const QStringList &shared, const std::vector<char> &keep,
                 TReadBudget &budget)
        : TXmlPartReader(zip), m_rows(rows), m_shared(shared), m_keep(keep), m_budget(budget)
    {
    }

protected:
    void startElement(const char *name, const char **attributes) override
    {
        switch (name[0]) {
        case 'c':
            if (name[1] == 0)
                startCell(attributes);
            break;
        case 'v':
            if (name[1] == 0 && m_inCell) {
                m_collect = true;
                m_text.clear();
            }
            break;
        case 'i':
            if (is(name, "is") && m_inCell) {
                m_inline = true;
                m_text.clear();
            }
            break;
        case 't':
            if (name[1] == 0 && m_inline && m_phonetic == 0)
                m_collect = true;
            break;
        case 'r':
            if (is(name, "row"))
                startRow(attributes);
            else if (is(name, "rPh") && m_inline)
                ++m_phonetic;
            break;
        default:
            break;
        }
    }
    void endElement(const char *name) override
    {
        switch (name[0]) {
        case 'c':
            if (name[1] == 0 && m_inCell)
                endCell();
            break;
        case 'v':
        case 't':
            if (name[1] == 0)
                m_collect = false;
            break;
        case 'r':
            if (is(name, "rPh") && m_inline)
                --m_phonetic;
            break;
        case 'i':
            if (is(name, "is") && m_inCell) {
                m_inline = false;
                m_isInline = true;
            }
            break;
        default:
            break;
        }
    }
    void characters(const char *text, int length) override
    {
        if (!m_collect)
            return;
        m_hasText = true;
        if (m_kept)
            collectText(m_text, text, length, m_budget, fileName());
    }

private:
    enum class Type { Number, Shared, Boolean, Text };

    void startRow(const char **attributes)
    {
        const char *r = attribute(attributes, "r");
        if (r) {
            int n = 0;
            const char *end = r + std::strlen(r);
            const auto [stop, ec] = std::from_chars(r, end, n);
            if (ec != std::errc() || stop != end || n < 1 || n > kMaxRows)
                throw EWorkbookError(damaged(fileName(), QStringLiteral("row %1").arg(text(r))));
            m_row = n - 1;
        } else {
            ++m_row;
        }
        m_column = -1;
    }
    void startCell(const char **attributes)
    {
        const char *ref = nullptr;
        const char *type = nullptr;
        for (const char **a = attributes; *a; a += 2) {
            const char *n = local(a[0]);
            if (n[0] == 'r' && n[1] == 0)
                ref = a[1];
            else if (n[0] == 't' && n[1] == 0)
                type = a[1];
        }
        m_cellRow = std::max(m_row, 0);
        if (!ref) {
            ++m_column;
        } else if (!parseCellRef(ref, m_cellRow, m_column)) {
            throw EWorkbookError(damaged(fileName(), text(ref)));
        }
        if (m_column >= kMaxColumns)
            throw EWorkbookError(damaged(fileName(), QStringLiteral("column %1").arg(m_column + 1)));
        if (!type || is(type, "n"))
            m_type = Type::Number;
        else if (is(type, "s"))
            m_type = Type::Shared;
        else if (is(type, "b"))
            m_type = Type::Boolean;
        else
            m_type = Type::Text;
        // Before the header row every column is kept, so that the header is found as in a full read.
        m_kept = m_keep.empty() || m_keep[size_t(m_column)] || m_headerRow < 0 || m_cellRow <= m_headerRow;
        m_inCell = true;
        m_inline = false;
        m_isInline = false;
        m_hasText = false;
        m_phonetic = 0;
        m_text.clear();
    }
    void endCell()
    {
        m_inCell = false;
        m_collect = false;
        if (!m_kept) {
            if (m_hasText)
                m_rows.widen(m_column);
            return;
        }
        if (!m_hasText && !m_isInline)
            return;
        QVariant value;
        double d = 0;
        if (m_type == Type::Shared && !m_isInline) {
            qint64 i = -1;
            const auto [stop, ec] = std::from_chars(m_text.data(), m_text.data() + m_text.size(), i);
            if (ec != std::errc() || stop != m_text.data() + m_text.size() || i < 0 || i >= m_shared.size())
                throw EWorkbookError(damaged(fileName(), QStringLiteral("shared string %1").arg(text(m_text.c_str()))));
            if (m_shared[i].isEmpty())
                return;
            value = m_shared[i];
        } else if ((m_type == Type::Number || m_type == Type::Boolean) && !m_isInline && parseNumber(m_text, d)) {
            value = d;
        } else {
            // Inline strings, a formula's text, an error such as #N/A, a date written as text.
            if (m_text.empty())
                return;
            QString s = QString::fromUtf8(m_text.data(), qsizetype(m_text.size()));
            takeText(m_budget, s.size(), fileName());
            value = std::move(s);
        }
        if (m_headerRow < 0 && (value.typeId() == QMetaType::Double || !value.toString().trimmed().isEmpty()))
            m_headerRow = m_cellRow;
        m_rows.cell(m_cellRow, m_column, std::move(value));
    }

    TRowAssembler &m_rows;
    const QStringList &m_shared;
    const std::vector<char> &m_keep;
    TReadBudget &m_budget;
    std::string m_text;
    int m_row = -1;
    int m_column = -1;
    int m_cellRow = 0;
    int m_headerRow = -1;
    Type m_type = Type::Number;
    bool m_inCell = false;
    bool m_kept = false;
    bool m_collect = false;
    bool m_inline = false;
    bool m_isInline = false;
    bool m_hasText = false;
    int m_phonetic = 0;
};

//! The relationships of the workbook part: id -> the part it names.
class TRelationshipsReader : public TXmlPartReader
{
public:
    using TXmlPartReader::TXmlPartReader;
    QHash<QString, QString> targets;

protected:
    void startElement(const char *name, const char **attributes) override
    {
        if (!is(name, "Relationship"))
            return;
        QString target = text(attribute(attributes, "Target"));
        target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
        targets.insert(text(attribute(attributes, "Id")), target);
    }
};

//! The sheets the workbook part lists, in order: name and relationship id.
class TWorkbookPartReader : public TXmlPartReader
{
public:
    using TXmlPartReader::TXmlPartReader;
    QStringList names;
    QStringList ids;

protected:
    void startElement(const char *name, const char **attributes) override
    {
        if (!is(name, "sheet"))
            return;
        names << text(attribute(attributes, "name"));
        ids << text(attribute(attributes, "id"));
    }
};

} // namespace

// ---------------------------------------------------------------- TWorkbook

TWorkbook::TWorkbook(const QString &fileName) : m_fileName(fileName)
{
    QFile f(fileName);
    if (!QFileInfo(fileName).isFile() || !f.open(QIODevice::ReadOnly))
        throw EWorkbookError(QStringLiteral("Excel文件不存在或无法读取：%1").arg(fileName));
    const QByteArray head = f.read(8);
    f.close();
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        m_format = Format::Xls;
        // Opened once for the names and the cells: the library reads the whole file at each open.
        auto *xls = new TXlsHandle(fileName);
        m_xls = std::shared_ptr<void>(xls, [](void *handle) { delete static_cast<TXlsHandle *>(handle); });
        m_sheets = xlsSheetNames(*xls);
        return;
    }
    if (!head.startsWith("PK\x03\x04"))
        throw EWorkbookError(QStringLiteral("文件不是Excel工作簿（.xls或.xlsx）：%1").arg(QFileInfo(fileName).fileName()));

    m_format = Format::Xlsx;
    const TZipPackage zip(fileName);
    TRelationshipsReader rels(zip);
    if (!rels.parse(QStringLiteral("xl/_rels/workbook.xml.rels")))
        throw EWorkbookError(damaged(fileName, QStringLiteral("xl/_rels/workbook.xml.rels")));
    TWorkbookPartReader book(zip);
    if (!book.parse(QStringLiteral("xl/workbook.xml")))
        throw EWorkbookError(damaged(fileName, QStringLiteral("xl/workbook.xml")));
    m_sheets = book.names;
    for (const QString &id : book.ids)
        m_sheetParts << rels.targets.value(id);
}

int TWorkbook::FindSheet(const QString &name) const
{
    QString wanted = name.trimmed();
    if (wanted.endsWith(QLatin1Char('$')))
        wanted.chop(1);
    for (int i = 0; i < m_sheets.size(); ++i)
        if (m_sheets[i].trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TWorksheet TWorkbook::ReadSheet(int index) const
{
    if (index < 0 || index >= m_sheets.size())
        throw EWorkbookError(damaged(m_fileName, QStringLiteral("sheet %1").arg(index)));
    TWorksheet sheet;
    sheet.name = m_sheets[index];
    TWorksheetKeeper keeper(sheet);
    const std::vector<char> all;
    sheet.columnCount = m_format == Format::Xls ? readXls(index, all, keeper) : readXlsx(index, all, keeper);
    return sheet;
}

TWorksheet TWorkbook::ReadSheet(int index, const QList<int> &columns) const
{
    TWorksheet sheet;
    TWorksheetKeeper keeper(sheet);
    sheet.columnCount = ReadRows(index, columns, keeper);
    sheet.name = m_sheets[index];
    return sheet;
}

int TWorkbook::ReadRows(int index, const QList<int> &columns, TWorksheetRows &rows) const
{
    if (index < 0 || index >= m_sheets.size())
        throw EWorkbookError(damaged(m_fileName, QStringLiteral("sheet %1").arg(index)));
    const std::vector<char> keep = keptColumns(columns);
    return m_format == Format::Xls ? readXls(index, keep, rows) : readXlsx(index, keep, rows);
}

std::vector<char> TWorkbook::keptColumns(const QList<int> &columns)
{
    // An empty list keeps nothing but the leading rows; a list is never "all".
    std::vector<char> keep(size_t(kMaxColumns) + 1, 0);
    for (const int c : columns)
        if (c >= 0 && c < kMaxColumns)
            keep[size_t(c)] = 1;
    return keep;
}

int TWorkbook::readXls(int index, const std::vector<char> &keep, TWorksheetRows &receiver) const
{
    const TXlsHandle &xls = *static_cast<const TXlsHandle *>(m_xls.get());
    xls.check(freexl_select_active_worksheet(xls.get(), static_cast<unsigned short>(index)), "select sheet");
    unsigned int rows = 0;
    unsigned short columns = 0;
    xls.check(freexl_worksheet_dimensions(xls.get(), &rows, &columns), "dimensions");
    TReadBudget budget;
    TRowAssembler sheet(receiver, budget, m_fileName, false);
    int headerRow = -1;
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            // Cells outside the kept columns count only for the sheet's width.
            const bool kept = keep.empty() || keep[c] || headerRow < 0 || int(r) <= headerRow;
            if (!kept && c < sheet.columnCount())
                continue;
            FreeXL_CellValue v;
            xls.check(freexl_get_cell_value(xls.get(), r, c, &v), "cell");
            QVariant value;
            switch (v.type) {
            case FREEXL_CELL_INT:
                value = double(v.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                value = v.value.double_value;
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                value = QString::fromUtf8(v.value.text_value ? v.value.text_value : "");
                break;
            default:
                break;
            }
            if (!value.isValid())
                continue;
            if (!kept) {
                sheet.widen(c);
                continue;
            }
            if (value.typeId() == QMetaType::QString)
                takeText(budget, value.toString().size(), m_fileName);
            if (headerRow < 0 && (value.typeId() == QMetaType::Double || !value.toString().trimmed().isEmpty()))
                headerRow = int(r);
            sheet.cell(int(r), c, std::move(value));
        }
    }
    return sheet.finish();
}

int TWorkbook::readXlsx(int index, const std::vector<char> &keep, TWorksheetRows &receiver) const
{
    const TZipPackage zip(m_fileName);
    // The shared strings, as the sheet, through the fast scanner or else through expat.
    const QString sharedPart = QStringLiteral("xl/sharedStrings.xml");
    TReadBudget budget;
    std::optional<TSharedStringsReader> shared(std::in_place, zip, budget);
    try {
        shared->scan(sharedPart);
    } catch (const TOutsideSubset &) {
        budget = TReadBudget();
        shared.emplace(zip, budget);
        shared->parse(sharedPart);
    }

    // The sheet through the fast scanner, or through expat when it holds more than plain XML;
    // row by row, or gathered whole when its rows are out of order. A second read starts afresh.
    const TReadBudget left = budget;
    bool expat = false;
    bool whole = false;
    for (;;) {
        TRowAssembler sheet(receiver, budget, m_fileName, whole);
        TSheetReader reader(zip, sheet, shared->strings, keep, budget);
        try {
            if (!(expat ? reader.parse(m_sheetParts[index]) : reader.scan(m_sheetParts[index])))
                throw EWorkbookError(damaged(m_fileName, m_sheetParts[index]));
            return sheet.finish();
        } catch (const TOutsideSubset &) {
            expat = true;
        } catch (const TRowsOutOfOrder &) {
            whole = true;
        }
        receiver.Restart();
        budget = left;
    }
}
