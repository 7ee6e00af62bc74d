#include "uTWorkbook.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
#include <charconv>
#include <cmath>
#include <freexl.h>
#include <unzip.h>

namespace {

// The largest sheet either format can hold; a reference beyond it marks a damaged file.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

QString damaged(const QString &fileName, const QString &detail)
{
    return QStringLiteral("Excel文件已损坏，无法读取：%1（%2）").arg(QFileInfo(fileName).fileName(), detail);
}

void setCell(TWorksheet &sheet, int row, int column, const QVariant &value)
{
    if (row >= int(sheet.rows.size()))
        sheet.rows.resize(size_t(row) + 1);
    QVariantList &cells = sheet.rows[size_t(row)];
    if (column >= cells.size()) {
        if (cells.capacity() <= column)
            cells.reserve(std::max<qsizetype>(column + 1, 2 * sheet.columnCount));
        cells.resize(column + 1);
    }
    cells[column] = value;
    sheet.columnCount = std::max(sheet.columnCount, column + 1);
}

// ---------------------------------------------------------------- .xls

class TXlsHandle
{
public:
    TXlsHandle(const QString &fileName, bool infoOnly) : m_fileName(fileName)
    {
        const QByteArray path = QFile::encodeName(fileName);
        const int rc = infoOnly ? freexl_open_info(path.constData(), &m_handle) : freexl_open(path.constData(), &m_handle);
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

QStringList xlsSheetNames(const QString &fileName)
{
    TXlsHandle xls(fileName, true);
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

//! One entry of the package as a sequential device, so that the sheets are parsed as they are
//! inflated instead of being held whole in memory.
class TZipPart : public QIODevice
{
public:
    TZipPart(const TZipPackage &zip, const QString &name) : m_zip(zip)
    {
        // Part names compare without regard to case (2 = case-insensitive).
        m_found = unzLocateFile(zip.handle(), name.toUtf8().constData(), 2) == UNZ_OK
            && unzOpenCurrentFile(zip.handle()) == UNZ_OK;
        if (m_found)
            open(QIODevice::ReadOnly);
    }
    ~TZipPart() override
    {
        if (m_found)
            unzCloseCurrentFile(m_zip.handle());
    }
    bool found() const { return m_found; }
    QIODevice *device() { return this; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const int n = unzReadCurrentFile(m_zip.handle(), data, unsigned(std::min<qint64>(maxSize, 1 << 20)));
        if (n < 0) {
            setErrorString(QStringLiteral("inflate %1").arg(n));
            return -1;
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const TZipPackage &m_zip;
    bool m_found = false;
};

//! "AB12" -> column 27 (0-based: 27), row 11; false for a malformed reference.
bool parseCellRef(QStringView ref, int &row, int &column)
{
    int i = 0;
    int col = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        col = col * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (col > kMaxColumns)
            return false;
        ++i;
    }
    if (i == 0)
        return false;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (!ok || r < 1 || r > kMaxRows)
        return false;
    row = r - 1;
    column = col - 1;
    return true;
}

//! An element's name without its namespace prefix: the sheets are read without namespace
//! processing, which takes a large share of the parsing time, so "x:c" must still read as "c".
QStringView local(QStringView name)
{
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

//! A cell's number as the file writes it ("12.5", "1E-3"); false for anything else.
bool parseNumber(QStringView text, double &value)
{
    char buffer[64];
    const qsizetype n = text.size();
    if (n == 0 || n >= qsizetype(sizeof buffer))
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c > 127)
            return false;
        buffer[i] = char(c);
    }
    const char *begin = buffer[0] == '+' ? buffer + 1 : buffer;
    const auto [end, ec] = std::from_chars(begin, buffer + n, value);
    return ec == std::errc() && end == buffer + n && std::isfinite(value);
}

//! The text of an <si> or <is> element: every <t> run outside the phonetic runs (<rPh>).
QString readRichText(QXmlStreamReader &xml)
{
    const QString end = local(xml.name()).toString();
    QString text;
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (local(xml.name()) == QLatin1String("rPh"))
                ++phonetic;
            else if (local(xml.name()) == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (local(xml.name()) == QLatin1String("rPh"))
                --phonetic;
            else if (local(xml.name()) == end)
                break;
        }
    }
    return text;
}

QStringList readSharedStrings(const TZipPackage &zip, const QString &fileName)
{
    QStringList strings;
    TZipPart part(zip, QStringLiteral("xl/sharedStrings.xml"));
    if (!part.found())
        return strings;
    QXmlStreamReader xml(part.device());
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            strings << readRichText(xml);
    }
    if (xml.hasError())
        throw EWorkbookError(damaged(fileName, xml.errorString()));
    return strings;
}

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
        m_sheets = xlsSheetNames(fileName);
        return;
    }
    if (!head.startsWith("PK\x03\x04"))
        throw EWorkbookError(QStringLiteral("文件不是Excel工作簿（.xls或.xlsx）：%1").arg(QFileInfo(fileName).fileName()));

    m_format = Format::Xlsx;
    const TZipPackage zip(fileName);

    // Relationship ids of the workbook part -> the sheet parts they name.
    QHash<QString, QString> targets;
    {
        TZipPart rels(zip, QStringLiteral("xl/_rels/workbook.xml.rels"));
        if (!rels.found())
            throw EWorkbookError(damaged(fileName, QStringLiteral("xl/_rels/workbook.xml.rels")));
        QXmlStreamReader xml(rels.device());
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")) {
                QString target = xml.attributes().value(QLatin1String("Target")).toString();
                target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
                targets.insert(xml.attributes().value(QLatin1String("Id")).toString(), target);
            }
        }
        if (xml.hasError())
            throw EWorkbookError(damaged(fileName, xml.errorString()));
    }
    TZipPart book(zip, QStringLiteral("xl/workbook.xml"));
    if (!book.found())
        throw EWorkbookError(damaged(fileName, QStringLiteral("xl/workbook.xml")));
    QXmlStreamReader xml(book.device());
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("sheet")) {
            QString rid;
            for (const QXmlStreamAttribute &a : xml.attributes())
                if (a.name() == QLatin1String("id"))
                    rid = a.value().toString();
            m_sheets << xml.attributes().value(QLatin1String("name")).toString();
            m_sheetParts << targets.value(rid);
        }
    }
    if (xml.hasError())
        throw EWorkbookError(damaged(fileName, xml.errorString()));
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
    return m_format == Format::Xls ? readXls(index) : readXlsx(index);
}

TWorksheet TWorkbook::readXls(int index) const
{
    TXlsHandle xls(m_fileName, false);
    xls.check(freexl_select_active_worksheet(xls.get(), static_cast<unsigned short>(index)), "select sheet");
    unsigned int rows = 0;
    unsigned short columns = 0;
    xls.check(freexl_worksheet_dimensions(xls.get(), &rows, &columns), "dimensions");
    TWorksheet sheet;
    sheet.name = m_sheets[index];
    sheet.rows.resize(rows);
    for (unsigned int r = 0; r < rows; ++r) {
        QVariantList &cells = sheet.rows[r];
        for (unsigned short c = 0; c < columns; ++c) {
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
            if (value.isValid()) {
                if (cells.size() <= c)
                    cells.resize(c + 1);
                cells[c] = value;
                sheet.columnCount = std::max(sheet.columnCount, c + 1);
            }
        }
    }
    return sheet;
}

TWorksheet TWorkbook::readXlsx(int index) const
{
    const TZipPackage zip(m_fileName);
    const QStringList shared = readSharedStrings(zip, m_fileName);
    TZipPart part(zip, m_sheetParts[index]);
    if (!part.found())
        throw EWorkbookError(damaged(m_fileName, m_sheetParts[index]));

    TWorksheet sheet;
    sheet.name = m_sheets[index];
    QXmlStreamReader xml(part.device());
    xml.setNamespaceProcessing(false);
    int row = -1;
    int column = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (local(xml.name()) == QLatin1String("row")) {
            bool ok = false;
            const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
            if (ok && (r < 1 || r > kMaxRows))
                throw EWorkbookError(damaged(m_fileName, QStringLiteral("row %1").arg(r)));
            row = ok ? r - 1 : row + 1;
            column = -1;
        } else if (local(xml.name()) == QLatin1String("c")) {
            const QXmlStreamAttributes attrs = xml.attributes();
            const QStringView ref = attrs.value(QLatin1String("r"));
            int r = row;
            if (ref.isEmpty()) {
                ++column;
            } else if (!parseCellRef(ref, r, column)) {
                throw EWorkbookError(damaged(m_fileName, ref.toString()));
            }
            if (r < 0)
                r = 0;
            const QStringView type = attrs.value(QLatin1String("t"));
            const bool sharedString = type == QLatin1String("s");
            const bool number = type.isEmpty() || type == QLatin1String("n");
            QVariant value;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && local(xml.name()) == QLatin1String("c"))
                    break;
                if (!xml.isStartElement())
                    continue;
                if (local(xml.name()) == QLatin1String("v")) {
                    // Numbers and string indexes are read from the token itself, without a copy.
                    double d = 0;
                    if ((sharedString || number) && xml.readNext() == QXmlStreamReader::Characters
                        && parseNumber(xml.text(), d)) {
                        if (!sharedString) {
                            value = d;
                        } else {
                            const qsizetype i = qsizetype(d);
                            if (d != double(i) || i < 0 || i >= shared.size())
                                throw EWorkbookError(damaged(m_fileName, QStringLiteral("shared string %1").arg(d)));
                            value = shared[i];
                        }
                    } else if (sharedString) {
                        throw EWorkbookError(damaged(m_fileName, QStringLiteral("shared string")));
                    } else if (xml.isCharacters()) {
                        value = xml.text().toString(); // a formula's text or an error such as #N/A
                    } else if (xml.isStartElement() || !number) {
                        value = xml.readElementText();
                    }
                } else if (local(xml.name()) == QLatin1String("is")) {
                    value = readRichText(xml);
                }
            }
            if (value.isValid() && !(value.typeId() == QMetaType::QString && value.toString().isEmpty()))
                setCell(sheet, r, column, value);
        }
    }
    if (xml.hasError())
        throw EWorkbookError(damaged(m_fileName, xml.errorString()));
    return sheet;
}
