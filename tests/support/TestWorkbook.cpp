/*
 * Builds spreadsheet files for tests: .xlsx through libxlsxwriter, and Excel 97-2003 files written
 * byte by byte. For .xls, WriteTestXls first gathers the distinct texts, then writes the globals
 * (code page, one font, cell formats, a record per sheet, the shared string table) and each
 * sheet's records into one TBiffStream. Each sheet's offset is patched into its globals record
 * once the sheet's start is known. compoundFile then wraps the whole stream in a compound file
 * with a directory and a sector allocation table, its sectors in order or reversed.
 */
#include "TestWorkbook.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <xlsxwriter.h>

void WriteTestXlsx(const QString &path, const QList<TTestSheet> &sheets, bool inlineStrings)
{
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook_options options{};
    // In libxlsxwriter's constant-memory mode texts are written inline and rows must come in
    // ascending order, as the loops below write them.
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *book = workbook_new_opt(file.constData(), &options);
    if (!book)
        throw std::runtime_error("cannot create " + path.toStdString());
    for (const TTestSheet &s : sheets) {
        lxw_worksheet *sheet = workbook_add_worksheet(book, s.name.toUtf8().constData());
        for (int r = 0; r < s.rows.size(); ++r) {
            const QVariantList &cells = s.rows[r];
            // Cells that are neither double nor string are not written, so they stay empty.
            for (int c = 0; c < cells.size(); ++c) {
                const QVariant &v = cells[c];
                if (v.typeId() == QMetaType::Double)
                    worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), v.toDouble(), nullptr);
                else if (v.typeId() == QMetaType::QString)
                    worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
            }
        }
    }
    if (workbook_close(book) != LXW_NO_ERROR)
        throw std::runtime_error("cannot write " + path.toStdString());
}

namespace {

//! The records of a BIFF8 workbook stream, little-endian.
class TBiffStream
{
public:
    QByteArray bytes;

    void u8(int v) { bytes.append(char(v & 0xFF)); }
    // Low byte first, and u32 writes its low half first: u16(0x1234) appends 0x34 then 0x12.
    void u16(int v)
    {
        u8(v);
        u8(v >> 8);
    }
    void u32(quint32 v)
    {
        u16(int(v & 0xFFFF));
        u16(int(v >> 16));
    }
    void f64(double v)
    {
        quint64 bits;
        // The double's bit pattern is copied, not converted, and written as two 32-bit halves, low
        // half first.
        std::memcpy(&bits, &v, sizeof bits);
        u32(quint32(bits));
        u32(quint32(bits >> 32));
    }
    //! Starts a record; end() fills in its size.
    void begin(int type)
    {
        u16(type);
        // The size field's position; end() and recordSize() measure from it, so a record must be
        // ended before the next one begins.
        m_sizeAt = bytes.size();
        u16(0);
    }
    void end()
    {
        // The size excludes the 4 bytes of type and size; writeSst keeps its records within the
        // 8224-byte cap by starting continuation records.
        const qsizetype size = bytes.size() - m_sizeAt - 2;
        if (size > 8224)
            throw std::runtime_error("BIFF record too long");
        bytes[m_sizeAt] = char(size & 0xFF);
        bytes[m_sizeAt + 1] = char(size >> 8);
    }
    qsizetype recordSize() const { return bytes.size() - m_sizeAt - 2; }
    void bof(int type)
    {
        begin(0x0809);
        u16(0x0600); // BIFF8
        u16(type);   // 0x0005 workbook globals, 0x0010 worksheet
        u16(0x0DBB);
        u16(0x07CC);
        u32(0);
        u32(0x06);
        end();
    }
    void eof()
    {
        begin(0x000A);
        end();
    }

private:
    qsizetype m_sizeAt = 0;
};

bool latin1Only(const QString &s)
{
    // True also for an empty string; such a string is written one byte a character, any other two
    // bytes for every character.
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x100; });
}

//! The shared string table: SST and as many CONTINUE records as it needs. A string's characters
//! may run on into a CONTINUE record, which then starts with the string's option byte again.
void writeSst(TBiffStream &out, const QStringList &strings, quint32 total)
{
    constexpr qsizetype kMax = 8224;
    out.begin(0x00FC);
    // total counts every text cell, the second count distinct texts: cells "a", "b", "a" give 3
    // and 2.
    out.u32(total);
    out.u32(quint32(strings.size()));
    for (const QString &s : strings) {
        // The length is written as 16 bits.
        if (s.size() > 0xFFFF)
            throw std::runtime_error("BIFF string too long");
        const bool wide = !latin1Only(s);
        const int unit = wide ? 2 : 1;
        // A string's 2-byte length, option byte and first character must fit together: a record at
        // 8220 bytes cannot take a two-byte string's first 5 bytes (8225), so a continuation
        // record begins.
        if (out.recordSize() + 3 + unit > kMax) { // the string's header and first character together
            out.end();
            out.begin(0x003C);
        }
        out.u16(int(s.size()));
        out.u8(wide ? 1 : 0);
        for (qsizetype i = 0; i < s.size(); ++i) {
            // A character that no longer fits goes into a new continuation record, which repeats
            // the option byte before the remaining characters.
            if (out.recordSize() + unit > kMax) {
                out.end();
                out.begin(0x003C);
                out.u8(wide ? 1 : 0);
            }
            wide ? out.u16(s[i].unicode()) : out.u8(s[i].unicode());
        }
    }
    out.end();
}

//! The compound file around one stream named "Workbook": the stream from sector 0 (its sectors
//! in reverse order when fragmented), then the directory, then the sector allocation table, then
//! the sectors that list the allocation table's sectors beyond the header's 109.
QByteArray compoundFile(QByteArray stream, bool fragmented)
{
    constexpr quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD, kListSector = 0xFFFFFFFC;
    // A stream under the 4096-byte cutoff would belong in the mini stream.
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));
    // Padding to whole 512-byte sectors: 5000 bytes, already past 4096, become 5120, 10 sectors.
    stream.append(QByteArray((512 - stream.size() % 512) % 512, '\0'));
    const quint32 data = quint32(stream.size() / 512);
    // The header lists 109 allocation-table sectors; each list sector names 127 more plus the next
    // list sector, so 110 table sectors need one.
    const auto lists = [](quint32 fat) { return fat > 109 ? (fat - 109 + 126) / 127 : 0; };
    // The smallest table whose 128 entries a sector cover the stream, the directory, the table
    // itself and its list sectors; for data = 10 that is 12 entries, so one sector, with the
    // stream in sectors 0 to 9, the directory in 10 and the table in 11.
    quint32 fat = 1;
    while (fat * 128 < data + 1 + fat + lists(fat))
        ++fat;
    const quint32 list = lists(fat);
    const quint32 firstList = data + 1 + fat;

    TBiffStream out; // only for its little-endian writers
    // The header fills exactly one 512-byte sector (76 bytes of fields, then 109 table sector
    // numbers), so sector 0 begins right after it.
    out.bytes.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    out.bytes.append(QByteArray(16, '\0'));
    out.u16(0x003E);
    out.u16(0x0003);
    out.u16(0xFFFE);
    out.u16(9); // 512-byte sectors
    out.u16(6);
    out.bytes.append(QByteArray(6, '\0'));
    out.u32(0);
    out.u32(fat);
    out.u32(data); // the directory
    out.u32(0);
    out.u32(4096);
    out.u32(kEnd); // no mini stream
    out.u32(0);
    out.u32(list > 0 ? firstList : kEnd); // the sectors listing the allocation table's further sectors
    out.u32(list);
    for (quint32 i = 0; i < 109; ++i)
        out.u32(i < fat ? data + 1 + i : kFree);
    if (fragmented) {
        // File sector k holds stream sector data-1-k, so the stream starts at file sector data-1
        // and its chain runs downward.
        for (quint32 k = data; k-- > 0;)
            out.bytes.append(stream.mid(qsizetype(k) * 512, 512));
    } else {
        out.bytes.append(stream);
    }

    // Each entry takes 128 bytes: the UTF-16 name padded to 64 bytes, its byte length with
    // terminator ("Workbook": (8+1)*2 = 18), type, colour, siblings, child, start, size; four
    // entries fill the directory sector.
    const auto entry = [&](const QString &name, int type, quint32 child, quint32 start, quint32 size) {
        const qsizetype at = out.bytes.size();
        for (QChar c : name)
            out.u16(c.unicode());
        out.bytes.append(QByteArray(64 - (out.bytes.size() - at), '\0'));
        out.u16(name.isEmpty() ? 0 : int(name.size() + 1) * 2);
        out.u8(type);
        out.u8(1); // black
        out.u32(kFree);
        out.u32(kFree);
        out.u32(child);
        out.bytes.append(QByteArray(36, '\0'));
        out.u32(start);
        out.u32(size);
        out.u32(0);
    };
    // The root's child is entry 1, the stream; with no mini stream the root has no start. The two
    // empty entries pad the sector.
    entry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0);
    entry(QStringLiteral("Workbook"), 2, kFree, fragmented ? data - 1 : 0, quint32(stream.size()));
    entry(QString(), 0, kFree, 0, 0);
    entry(QString(), 0, kFree, 0, 0);

    // For data = 10 in order: entries 0 to 8 name the next sector, 9 ends the stream, 10 ends the
    // one-sector directory, 11 marks the table's own sector, the rest are free. Fragmented, each
    // stream sector points to the one below and sector 0 ends the chain.
    for (quint32 i = 0; i < fat * 128; ++i) {
        if (fragmented && i < data)
            out.u32(i == 0 ? kEnd : i - 1);
        else if (i + 1 < data)
            out.u32(i + 1);
        else if (i < data + 1)
            out.u32(kEnd);
        else if (i < data + 1 + fat)
            out.u32(kFatSector);
        else if (i < firstList + list)
            out.u32(kListSector);
        else
            out.u32(kFree);
    }
    // Each list sector names 127 further table sectors (free past fat), then the next list sector
    // or the end mark.
    for (quint32 k = 0; k < list; ++k) {
        for (quint32 i = 0; i < 127; ++i) {
            const quint32 n = 109 + k * 127 + i;
            out.u32(n < fat ? data + 1 + n : kFree);
        }
        out.u32(k + 1 < list ? firstList + k + 1 : kEnd);
    }
    return out.bytes;
}

} // namespace

void WriteTestXls(const QString &path, const QList<TTestSheet> &sheets, bool fragmented)
{
    QStringList strings;
    QHash<QString, int> index;
    quint32 total = 0;
    for (const TTestSheet &s : sheets) {
        // Cell records hold the row in 16 bits, hence 65,536 rows; columns stop at 256.
        if (s.rows.size() > 65536)
            throw std::runtime_error("too many rows for an .xls sheet");
        for (const QVariantList &row : s.rows) {
            if (row.size() > 256)
                throw std::runtime_error("too many columns for an .xls sheet");
            for (const QVariant &v : row) {
                // Empty texts are skipped here as when the cells are written below, so total
                // equals the text cells written.
                if (v.typeId() != QMetaType::QString || v.toString().isEmpty())
                    continue;
                ++total;
                // Duplicates reuse the first occurrence's position in the shared string table.
                if (!index.contains(v.toString())) {
                    index.insert(v.toString(), int(strings.size()));
                    strings << v.toString();
                }
            }
        }
    }

    // Every cell takes the one cell format after the 15 style formats a workbook starts with.
    constexpr int kCellFormat = 15;
    TBiffStream out;
    out.bof(0x0005);
    out.begin(0x0042); // code page: UTF-16
    out.u16(1200);
    out.end();
    out.begin(0x0031); // one font
    out.u16(200);
    out.u16(0);
    out.u16(0x7FFF);
    out.u16(400);
    out.u16(0);
    out.u8(0);
    out.u8(0);
    out.u8(0);
    out.u8(0);
    out.u8(5);
    out.u8(0);
    for (const char c : QByteArray("Arial")) {
        out.u8(c);
    }
    out.end();
    for (int i = 0; i <= kCellFormat; ++i) {
        out.begin(0x00E0);
        out.u16(0);                                   // font
        out.u16(0);                                   // number format: General
        out.u16(i < kCellFormat ? 0xFFF5 : 0x0001); // style format / cell format of style 0
        out.u16(0x0020);
        out.u16(0);
        out.u16(0);
        out.u32(0);
        out.u32(0);
        out.u16(0x20C0);
        out.end();
    }
    QList<qsizetype> sheetOffsets;
    for (const TTestSheet &s : sheets) {
        out.begin(0x0085);
        // The position of the offset field, patched once the sheet's own records begin.
        sheetOffsets << out.bytes.size();
        out.u32(0); // the sheet's offset, filled in below
        out.u8(0);
        out.u8(0);
        const bool wide = !latin1Only(s.name);
        out.u8(int(s.name.size()));
        out.u8(wide ? 1 : 0);
        for (QChar c : s.name)
            wide ? out.u16(c.unicode()) : out.u8(c.unicode());
        out.end();
    }
    writeSst(out, strings, total);
    out.eof();

    for (qsizetype n = 0; n < sheets.size(); ++n) {
        // The sheet's start in the stream: its beginning-of-file record.
        const quint32 at = quint32(out.bytes.size());
        std::memcpy(out.bytes.data() + sheetOffsets[n], &at, 4); // the writers are little-endian only
        const TTestSheet &s = sheets[n];
        int columns = 0;
        // The widest row gives the column count: rows of 2 and 3 cells give 3.
        for (const QVariantList &row : s.rows)
            columns = std::max(columns, int(row.size()));
        out.bof(0x0010);
        out.begin(0x0200);
        out.u32(0);
        // Non-zero declared sizes replace the counted ones, so a sheet can declare more than it
        // holds.
        out.u32(s.declaredRows ? s.declaredRows : quint32(s.rows.size()));
        out.u16(0);
        out.u16(s.declaredColumns ? s.declaredColumns : columns);
        out.u16(0);
        out.end();
        for (int r = 0; r < s.rows.size(); ++r) {
            for (int c = 0; c < s.rows[r].size(); ++c) {
                const QVariant &v = s.rows[r][c];
                if (v.typeId() == QMetaType::Double) {
                    out.begin(0x0203);
                    out.u16(r);
                    out.u16(c);
                    out.u16(kCellFormat);
                    out.f64(v.toDouble());
                    out.end();
                } else if (v.typeId() == QMetaType::QString && !v.toString().isEmpty()) {
                    out.begin(0x00FD);
                    out.u16(r);
                    out.u16(c);
                    out.u16(kCellFormat);
                    // A text cell refers to the text's position in the shared string table.
                    out.u32(quint32(index.value(v.toString())));
                    out.end();
                }
            }
        }
        out.eof();
    }

    QFile f(path);
    // A failed open or write raises; compoundFile pads the stream before wrapping it.
    if (!f.open(QIODevice::WriteOnly) || f.write(compoundFile(out.bytes, fragmented)) < 0)
        throw std::runtime_error("cannot write " + path.toStdString());
}
