#include "uTReportExport.h"

#include "uTDataService.h"
#include "uTReportExpr.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QSet>
#include <QSaveFile>
#include <QTextCodec>
#include <QTextDocument>
#include <algorithm>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <map>

#include <dlfcn.h>

#include <jpeglib.h>
#include <tiffio.h>
#include <xlsxwriter.h>

namespace {

[[noreturn]] void cannotWrite(const QString &fileName, const QString &why = QString())
{
    throw EReportError(QStringLiteral("无法写入文件：%1%2").arg(fileName, why.isEmpty() ? QString() : QStringLiteral("\n") + why));
}

void writeAll(const QString &fileName, const QByteArray &data)
{
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        cannotWrite(fileName, f.errorString());
    f.write(data);
    if (!f.commit())
        cannotWrite(fileName, f.errorString());
}

QString mm(double v)
{
    QString s = QString::number(v, 'f', 2);
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

bool isTextItem(const TPageItem &i)
{
    return i.kind == TObjectKind::Text || i.kind == TObjectKind::RichText;
}

QString itemPlainText(const TPageItem &i)
{
    return i.kind == TObjectKind::RichText ? RichTextToPlain(i.text) : i.text;
}

bool isNumber(const QVariant &v)
{
    return IsNumberValue(v) && std::isfinite(v.toDouble());
}

// ------------------------------------------------------------------ rows and columns

// The text of a report as rows and columns: the rows of each band instance from top to bottom,
// the columns from the distinct left edges of the texts.
struct GridCell
{
    int col = 0;
    double left = 0;
    double width = 0;
    QString text;
    QVariant value;
    int style = 0;
};

struct GridRow
{
    int page = 0;
    std::vector<GridCell> cells;
};

struct Grid
{
    std::vector<double> columns; // left edges, mm
    std::vector<GridRow> rows;
};

long xKey(double x)
{
    return std::lround(x * 2); // half millimetres
}

// dataOnly leaves out page headers and footers and headers repeated on later pages, which a
// table of the data does not want once per page.
Grid buildGrid(const TPreparedReport &report, bool dataOnly)
{
    Grid grid;
    std::map<long, int> columnOf;
    QHash<int, std::pair<size_t, size_t>> lastCellOfStyle;
    for (int p = 0; p < report.PageCount(); ++p) {
        const auto &items = report.pages[size_t(p)].items;
        size_t i = 0;
        while (i < items.size()) {
            size_t j = i;
            while (j < items.size() && items[j].line == items[i].line)
                ++j;
            std::vector<const TPageItem *> bucket;
            for (size_t k = i; k < j; ++k) {
                const TPageItem &it = items[k];
                if (!isTextItem(it))
                    continue;
                if (dataOnly && (it.band == TBandType::PageHeader || it.band == TBandType::PageFooter || it.repeated))
                    continue;
                if (it.continuation && dataOnly) {
                    const auto found = lastCellOfStyle.constFind(it.style);
                    if (found != lastCellOfStyle.constEnd()) {
                        GridCell &cell = grid.rows[found->first].cells[found->second];
                        if (it.kind != TObjectKind::RichText)
                            cell.text += it.text;
                        continue;
                    }
                }
                bucket.push_back(&it);
            }
            i = j;
            std::stable_sort(bucket.begin(), bucket.end(), [](const TPageItem *a, const TPageItem *b) {
                const long ya = std::lround(a->rect.top() * 2), yb = std::lround(b->rect.top() * 2);
                return ya != yb ? ya < yb : a->rect.left() < b->rect.left();
            });
            long currentY = LONG_MIN;
            for (const TPageItem *it : bucket) {
                const long y = std::lround(it->rect.top() * 2);
                if (y != currentY || grid.rows.empty()) {
                    grid.rows.push_back(GridRow{p, {}});
                    currentY = y;
                }
                GridCell c;
                c.left = it->rect.left();
                c.width = it->rect.width();
                c.text = itemPlainText(*it);
                c.value = it->value;
                c.style = it->style;
                columnOf[xKey(c.left)] = 0;
                grid.rows.back().cells.push_back(c);
                lastCellOfStyle.insert(it->style, {grid.rows.size() - 1, grid.rows.back().cells.size() - 1});
            }
        }
    }
    int n = 0;
    for (auto &[x, col] : columnOf) {
        col = n++;
        grid.columns.push_back(double(x) / 2);
    }
    for (GridRow &r : grid.rows) {
        for (GridCell &c : r.cells)
            c.col = columnOf[xKey(c.left)];
        std::sort(r.cells.begin(), r.cells.end(), [](const GridCell &a, const GridCell &b) { return a.col < b.col; });
    }
    return grid;
}

// ------------------------------------------------------------------ CSV

QString csvField(const QString &text, QChar delimiter)
{
    if (text.contains(delimiter) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n'))
        || text.contains(QLatin1Char('\r')) || text != text.trimmed()) {
        QString q = text;
        q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + q + QLatin1Char('"');
    }
    return text;
}

// ------------------------------------------------------------------ text

int charColumns(QChar c)
{
    const ushort u = c.unicode();
    // East Asian wide characters take two columns of a fixed-width print.
    return (u >= 0x1100 && (u <= 0x115f || (u >= 0x2e80 && u <= 0xa4cf) || (u >= 0xac00 && u <= 0xd7a3)
                            || (u >= 0xf900 && u <= 0xfaff) || (u >= 0xfe30 && u <= 0xfe4f) || (u >= 0xff00 && u <= 0xff60)
                            || (u >= 0xffe0 && u <= 0xffe6)))
        ? 2
        : 1;
}

int displayWidth(const QString &s)
{
    int w = 0;
    for (const QChar c : s)
        w += charColumns(c);
    return w;
}

QStringList wrapColumns(const QString &text, int width)
{
    QStringList out;
    for (const QString &para : text.split(QLatin1Char('\n'))) {
        QString line;
        int w = 0;
        for (const QChar c : para) {
            const int cw = charColumns(c);
            if (width > 0 && w + cw > width && !line.isEmpty()) {
                out << line;
                line.clear();
                w = 0;
            }
            line += c;
            w += cw;
        }
        out << line;
    }
    return out;
}

constexpr double kTextColumnMm = 2.0; // one column of the plain-text print

// ------------------------------------------------------------------ HTML

QString cssColor(const QColor &c)
{
    return c.alpha() == 255 ? c.name() : QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(mm(c.alphaF()));
}

QString cssFontFamily(const QString &family)
{
    QString f = family;
    f.replace(QLatin1Char('\''), QString());
    const bool sans = f.contains(QStringLiteral("黑")) || f.contains(QStringLiteral("Hei")) || f.contains(QStringLiteral("雅黑"))
        || f.contains(QStringLiteral("Sans"));
    return QStringLiteral("'%1',%2").arg(f, sans ? QStringLiteral("'Noto Sans CJK SC',sans-serif") : QStringLiteral("'Noto Serif CJK SC',serif"));
}

QString styleCss(const TItemStyle &s)
{
    QString css = QStringLiteral("font-family:%1;font-size:%2pt;color:%3;").arg(cssFontFamily(s.font.family), mm(s.font.size), cssColor(s.color));
    if (s.font.bold)
        css += QStringLiteral("font-weight:bold;");
    if (s.font.italic)
        css += QStringLiteral("font-style:italic;");
    if (s.font.underline)
        css += QStringLiteral("text-decoration:underline;");
    if (s.fill.isValid())
        css += QStringLiteral("background:%1;").arg(cssColor(s.fill));
    const int h = s.align & Qt::AlignHorizontal_Mask;
    const QString justify = (h & Qt::AlignHCenter) ? QStringLiteral("center") : (h & Qt::AlignRight) ? QStringLiteral("flex-end") : QStringLiteral("flex-start");
    const QString textAlign = (h & Qt::AlignHCenter) ? QStringLiteral("center") : (h & Qt::AlignRight) ? QStringLiteral("right")
        : (h & Qt::AlignJustify) ? QStringLiteral("justify") : QStringLiteral("left");
    const QString valign = (s.align & Qt::AlignTop) ? QStringLiteral("flex-start") : (s.align & Qt::AlignBottom) ? QStringLiteral("flex-end") : QStringLiteral("center");
    css += QStringLiteral("justify-content:%1;align-items:%2;text-align:%3;").arg(justify, valign, textAlign);
    css += s.wordWrap ? QStringLiteral("white-space:pre-wrap;") : QStringLiteral("white-space:pre;");
    if (s.padding > 0)
        css += QStringLiteral("padding:0 %1mm;").arg(mm(s.padding));
    const QString border = QStringLiteral("%1mm solid #000").arg(mm(s.frameWidth));
    if (s.frame & FrameLeft)
        css += QStringLiteral("border-left:%1;").arg(border);
    if (s.frame & FrameTop)
        css += QStringLiteral("border-top:%1;").arg(border);
    if (s.frame & FrameRight)
        css += QStringLiteral("border-right:%1;").arg(border);
    if (s.frame & FrameBottom)
        css += QStringLiteral("border-bottom:%1;").arg(border);
    return css;
}

// Rich text from the database goes through the text engine, which keeps formatting and drops
// anything active (scripts, event attributes) before it lands in a file a browser opens.
QString cleanRichText(const QString &html)
{
    QTextDocument doc;
    doc.setHtml(html);
    QString out = doc.toHtml();
    const int b = int(out.indexOf(QStringLiteral("<body")));
    const int bodyStart = b >= 0 ? int(out.indexOf(QLatin1Char('>'), b)) + 1 : 0;
    const int bodyEnd = int(out.lastIndexOf(QStringLiteral("</body>")));
    return out.mid(bodyStart, bodyEnd > bodyStart ? bodyEnd - bodyStart : -1).trimmed();
}

QByteArray pictureBytes(const QImage &img)
{
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return png;
}

// ------------------------------------------------------------------ RTF

int twips(double millimetres)
{
    return int(std::lround(millimetres * 1440.0 / 25.4));
}

QByteArray rtfText(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\r') {
            continue;
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

QByteArray rtfFontName(const QString &family)
{
    // The font table is read in the document's code page (936).
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    QByteArray out;
    const QByteArray bytes = gbk ? gbk->fromUnicode(family) : family.toLatin1();
    for (const char ch : bytes) {
        const unsigned char b = static_cast<unsigned char>(ch);
        if (b < 0x80 && b != '\\' && b != '{' && b != '}' && b != ';')
            out += char(b);
        else
            out += "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
    }
    return out;
}

// ------------------------------------------------------------------ JPEG

struct JpegError
{
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void jpegErrorExit(j_common_ptr info)
{
    auto *err = reinterpret_cast<JpegError *>(info->err);
    std::longjmp(err->jump, 1);
}

void writeJpeg(const QImage &page, const QString &fileName, int quality)
{
    const QImage rgb = page.convertToFormat(QImage::Format_RGB888);
    FILE *out = std::fopen(QFile::encodeName(fileName).constData(), "wb");
    if (!out)
        cannotWrite(fileName);
    jpeg_compress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        std::fclose(out);
        cannotWrite(fileName, QStringLiteral("JPEG"));
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.density_unit = 2; // dots per cm
    info.X_density = UINT16(std::lround(rgb.dotsPerMeterX() / 100.0));
    info.Y_density = UINT16(std::lround(rgb.dotsPerMeterY() / 100.0));
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    if (std::fclose(out) != 0)
        cannotWrite(fileName);
}

// ------------------------------------------------------------------ PDF text

// The CJK fonts draw a radical and its ideograph with one glyph (⽶ and 米, ⻝ and 食). The PDF
// writer names each glyph's text by the lowest code point that uses it, the radical, so that
// searching or copying "米饭" from the file fails. This maps every such radical back to the
// ideograph that shares its glyph in the report's fonts.
QHash<ushort, ushort> radicalsToIdeographs(const TPreparedReport &report)
{
    QHash<ushort, ushort> map;
    QSet<QString> seen;
    for (const TItemStyle &s : report.styles) {
        const QFont font = ReportFont(s.font, 1, nullptr);
        const QRawFont raw = QRawFont::fromFont(font, QFontDatabase::SimplifiedChinese);
        if (!raw.isValid() || seen.contains(raw.familyName() + raw.styleName()))
            continue;
        seen.insert(raw.familyName() + raw.styleName());
        // Several radicals can share one glyph (⻝ and ⾷ both draw 食): look each radical up in
        // the glyphs of the ideographs, the lowest ideograph per glyph.
        QString ideographs;
        for (ushort u = 0x4E00; u <= 0x9FFF; ++u)
            ideographs += QChar(u);
        const QList<quint32> glyphs = raw.glyphIndexesForString(ideographs);
        QHash<quint32, ushort> ideographOfGlyph;
        for (int i = 0; i < glyphs.size(); ++i)
            if (glyphs[i] != 0 && !ideographOfGlyph.contains(glyphs[i]))
                ideographOfGlyph.insert(glyphs[i], ideographs[i].unicode());
        QString radicals;
        for (ushort u = 0x2E80; u <= 0x2FDF; ++u)
            radicals += QChar(u);
        const QList<quint32> radicalGlyphs = raw.glyphIndexesForString(radicals);
        for (int i = 0; i < radicalGlyphs.size(); ++i) {
            const auto it = ideographOfGlyph.constFind(radicalGlyphs[i]);
            if (radicalGlyphs[i] != 0 && it != ideographOfGlyph.constEnd() && !map.contains(radicals[i].unicode()))
                map.insert(radicals[i].unicode(), *it);
        }
    }
    return map;
}

// Rewrites the text maps of a written PDF in place: every code keeps its four hex digits, so
// no offset in the file changes.
void fixPdfTextMaps(const QString &fileName, const TPreparedReport &report)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadWrite))
        return;
    QByteArray pdf = f.readAll();
    if (!pdf.contains("beginbfrange") && !pdf.contains("beginbfchar"))
        return;
    const QHash<ushort, ushort> map = radicalsToIdeographs(report);
    if (map.isEmpty())
        return;
    bool changed = false;
    const auto fixCode = [&](qsizetype at) {
        // at: the first of four hex digits of a destination code.
        bool ok = false;
        const ushort code = ushort(pdf.mid(at, 4).toUInt(&ok, 16));
        if (!ok || pdf.at(at + 4) != '>')
            return;
        const auto it = map.constFind(code);
        if (it == map.constEnd())
            return;
        pdf.replace(at, 4, QByteArray::number(*it, 16).toUpper().rightJustified(4, '0'));
        changed = true;
    };
    for (const char *block : {"bfrange", "bfchar"}) {
        const QByteArray begin = QByteArray("begin") + block;
        const QByteArray end = QByteArray("end") + block;
        qsizetype pos = 0;
        while ((pos = pdf.indexOf(begin, pos)) >= 0) {
            const qsizetype stop = pdf.indexOf(end, pos);
            if (stop < 0)
                break;
            qsizetype line = pdf.indexOf('\n', pos) + 1;
            while (line > 0 && line < stop) {
                const qsizetype eol = pdf.indexOf('\n', line);
                const QByteArray text = pdf.mid(line, eol - line);
                if (block[2] == 'r') {
                    // "<lo> <hi> [<u> <u> ...]" or "<lo> <hi> <u>" (only a one-glyph range is safe to change)
                    const qsizetype bracket = text.indexOf('[');
                    if (bracket >= 0) {
                        for (qsizetype i = bracket; i < text.size(); ++i)
                            if (text[i] == '<' && i + 5 < text.size())
                                fixCode(line + i + 1);
                    } else {
                        const QList<QByteArray> parts = text.split(' ');
                        if (parts.size() == 3 && parts[0] == parts[1] && parts[2].size() == 6)
                            fixCode(line + text.lastIndexOf('<') + 1);
                    }
                } else {
                    const QList<QByteArray> parts = text.split(' ');
                    if (parts.size() == 2 && parts[1].size() == 6)
                        fixCode(line + text.lastIndexOf('<') + 1);
                }
                line = eol + 1;
            }
            pos = stop;
        }
    }
    if (changed) {
        f.seek(0);
        f.write(pdf);
    }
}

// ------------------------------------------------------------------ xlsx library

// libxlsxwriter writes its zip through the system minizip, and QuaZip (the xlsx reader of the
// imports) exports functions of the same names with other signatures: linked into one program,
// the writer would call QuaZip's and crash. The writer is therefore loaded on its own with
// its dependencies bound first (RTLD_DEEPBIND).
struct XlsxApi
{
    bool loaded = false;
    decltype(&::workbook_new) workbook_new = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::workbook_add_format) workbook_add_format = nullptr;
    decltype(&::format_set_font_name) format_set_font_name = nullptr;
    decltype(&::format_set_font_size) format_set_font_size = nullptr;
    decltype(&::format_set_bold) format_set_bold = nullptr;
    decltype(&::format_set_italic) format_set_italic = nullptr;
    decltype(&::format_set_align) format_set_align = nullptr;
    decltype(&::format_set_text_wrap) format_set_text_wrap = nullptr;
    decltype(&::format_set_num_format) format_set_num_format = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::worksheet_set_column) worksheet_set_column = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    decltype(&::lxw_strerror) lxw_strerror = nullptr;
};

const XlsxApi &xlsxApi()
{
    static const XlsxApi api = [] {
        XlsxApi a;
        void *lib = nullptr;
        for (const char *name : {KVS_XLSXWRITER_SONAME, "libxlsxwriter.so"})
            if ((lib = dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND)))
                break;
        if (!lib) {
            qCWarning(lcReports) << "xlsx export: cannot load libxlsxwriter:" << dlerror();
            return a;
        }
        bool ok = true;
        const auto get = [&](auto &fn, const char *symbol) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, symbol));
            ok = ok && fn;
        };
        get(a.workbook_new, "workbook_new");
        get(a.workbook_add_worksheet, "workbook_add_worksheet");
        get(a.workbook_add_format, "workbook_add_format");
        get(a.format_set_font_name, "format_set_font_name");
        get(a.format_set_font_size, "format_set_font_size");
        get(a.format_set_bold, "format_set_bold");
        get(a.format_set_italic, "format_set_italic");
        get(a.format_set_align, "format_set_align");
        get(a.format_set_text_wrap, "format_set_text_wrap");
        get(a.format_set_num_format, "format_set_num_format");
        get(a.worksheet_write_number, "worksheet_write_number");
        get(a.worksheet_write_string, "worksheet_write_string");
        get(a.worksheet_set_column, "worksheet_set_column");
        get(a.workbook_close, "workbook_close");
        get(a.lxw_strerror, "lxw_strerror");
        a.loaded = ok;
        return a;
    }();
    return api;
}

} // namespace

// ------------------------------------------------------------------ public

QList<TReportExportFilter> ReportExportFilters()
{
    return {
        {TReportExportFormat::Pdf, QStringLiteral("PDF 文件 (*.pdf)"), QStringLiteral("pdf")},
        {TReportExportFormat::Html, QStringLiteral("HTML 网页 (*.html *.htm)"), QStringLiteral("html")},
        {TReportExportFormat::Rtf, QStringLiteral("RTF 文档 (*.rtf)"), QStringLiteral("rtf")},
        {TReportExportFormat::Text, QStringLiteral("文本文件 (*.txt)"), QStringLiteral("txt")},
        {TReportExportFormat::Csv, QStringLiteral("CSV 文件 (*.csv)"), QStringLiteral("csv")},
        {TReportExportFormat::Xlsx, QStringLiteral("Excel 工作簿 (*.xlsx)"), QStringLiteral("xlsx")},
        {TReportExportFormat::Jpeg, QStringLiteral("JPEG 图片 (*.jpg *.jpeg)"), QStringLiteral("jpg")},
        {TReportExportFormat::Tiff, QStringLiteral("TIFF 图片 (*.tif *.tiff)"), QStringLiteral("tif")},
    };
}

QStringList ExportReport(const TPreparedReport &report, TReportExportFormat format, const QString &fileName)
{
    switch (format) {
    case TReportExportFormat::Pdf:
        ReportExport::ToPdf(report, fileName);
        break;
    case TReportExportFormat::Html:
        ReportExport::ToHtml(report, fileName);
        break;
    case TReportExportFormat::Rtf:
        ReportExport::ToRtf(report, fileName);
        break;
    case TReportExportFormat::Text:
        ReportExport::ToText(report, fileName);
        break;
    case TReportExportFormat::Csv:
        ReportExport::ToCsv(report, fileName);
        break;
    case TReportExportFormat::Xlsx:
        ReportExport::ToXlsx(report, fileName);
        break;
    case TReportExportFormat::Jpeg:
        return ReportExport::ToJpeg(report, fileName);
    case TReportExportFormat::Tiff:
        ReportExport::ToTiff(report, fileName);
        break;
    }
    return {fileName};
}

QImage RenderReportPage(const TPreparedReport &report, int page, double dpi)
{
    if (page < 0 || page >= report.PageCount())
        return QImage();
    const TReportPage &p = report.pages[size_t(page)];
    const double pxPerMm = dpi / 25.4;
    QImage img(int(std::ceil(p.width * pxPerMm)), int(std::ceil(p.height * pxPerMm)), QImage::Format_RGB32);
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    img.fill(Qt::white);
    QPainter painter(&img);
    PaintReportPage(painter, report, page, QPointF(0, 0), pxPerMm);
    painter.end();
    return img;
}

void ReportExport::ToPdf(const TPreparedReport &report, const QString &fileName)
{
    constexpr int dpi = 600;
    {
        QFile probe(fileName);
        if (!probe.open(QIODevice::WriteOnly))
            cannotWrite(fileName, probe.errorString());
    }
    QPdfWriter writer(fileName);
    writer.setResolution(dpi);
    writer.setTitle(report.title);
    writer.setCreator(QStringLiteral("kvs"));
    const auto pageSize = [](const TReportPage &p) { return QPageSize(QSizeF(p.width, p.height), QPageSize::Millimeter, QString(), QPageSize::ExactMatch); };
    const TReportPage blank;
    const TReportPage &first = report.pages.empty() ? blank : report.pages.front();
    writer.setPageLayout(QPageLayout(pageSize(first), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer))
        cannotWrite(fileName);
    for (int i = 0; i < report.PageCount(); ++i) {
        if (i > 0) {
            writer.setPageSize(pageSize(report.pages[size_t(i)]));
            writer.newPage();
        }
        PaintReportPage(painter, report, i, QPointF(0, 0), dpi / 25.4);
    }
    if (!painter.end())
        cannotWrite(fileName);
    fixPdfTextMaps(fileName, report);
}

void ReportExport::ToHtml(const TPreparedReport &report, const QString &fileName)
{
    QString h;
    h += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n<style>\n").arg(report.title.toHtmlEscaped());
    h += QStringLiteral("body{background:#888;margin:0;padding:4mm 0}\n"
                        ".page{position:relative;background:#fff;margin:0 auto 4mm auto;overflow:hidden}\n"
                        ".page svg{position:absolute;left:0;top:0}\n"
                        ".t{position:absolute;display:flex;overflow:hidden;box-sizing:border-box;line-height:1.2}\n"
                        ".r{position:absolute;overflow:hidden;box-sizing:border-box}\n"
                        ".p{position:absolute;object-fit:contain}\n");
    for (size_t s = 0; s < report.styles.size(); ++s)
        h += QStringLiteral(".s%1{%2}\n").arg(s).arg(styleCss(report.styles[s]));
    h += QStringLiteral("</style>\n</head>\n<body>\n");
    for (int p = 0; p < report.PageCount(); ++p) {
        const TReportPage &page = report.pages[size_t(p)];
        h += QStringLiteral("<div class=\"page\" style=\"width:%1mm;height:%2mm\">\n").arg(mm(page.width), mm(page.height));
        QString shapes;
        for (const TPageItem &it : page.items) {
            const TItemStyle &s = report.styles[size_t(it.style)];
            const QRectF &r = it.rect;
            switch (it.kind) {
            case TObjectKind::Line:
                shapes += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" stroke-width=\"%6\"/>\n")
                              .arg(mm(r.left()), mm(r.top()), mm(r.right()), mm(r.bottom()), cssColor(s.color), mm(std::max(0.1, s.frameWidth)));
                break;
            case TObjectKind::Rect:
                shapes += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\" stroke=\"%6\" stroke-width=\"%7\"/>\n")
                              .arg(mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()),
                                   s.fill.isValid() ? cssColor(s.fill) : QStringLiteral("none"), cssColor(s.color), mm(s.frameWidth));
                break;
            case TObjectKind::Picture:
                if (it.picture >= 0 && it.picture < int(report.pictures.size()))
                    h += QStringLiteral("<img class=\"p\" style=\"left:%1mm;top:%2mm;width:%3mm;height:%4mm\" src=\"data:image/png;base64,%5\">\n")
                             .arg(mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()),
                                  QString::fromLatin1(pictureBytes(report.pictures[size_t(it.picture)]).toBase64()));
                break;
            case TObjectKind::RichText:
                h += QStringLiteral("<div class=\"r s%1\" style=\"left:%2mm;top:%3mm;width:%4mm;height:%5mm\"><div style=\"margin-top:-%6mm\">%7</div></div>\n")
                         .arg(it.style)
                         .arg(mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()), mm(it.clipTop), cleanRichText(it.text));
                break;
            default:
                h += QStringLiteral("<div class=\"t s%1\" style=\"left:%2mm;top:%3mm;width:%4mm;height:%5mm\">%6</div>\n")
                         .arg(it.style)
                         .arg(mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()), it.text.toHtmlEscaped());
                break;
            }
        }
        if (!shapes.isEmpty())
            h += QStringLiteral("<svg width=\"%1mm\" height=\"%2mm\" viewBox=\"0 0 %1 %2\">\n%3</svg>\n").arg(mm(page.width), mm(page.height), shapes);
        h += QStringLiteral("</div>\n");
    }
    h += QStringLiteral("</body>\n</html>\n");
    writeAll(fileName, h.toUtf8());
}

void ReportExport::ToRtf(const TPreparedReport &report, const QString &fileName)
{
    QByteArray r;
    // Fonts and colours are collected first: the tables come before the text.
    QStringList fonts;
    QList<QColor> colors = {QColor(Qt::black)};
    const auto fontIndex = [&](const QString &f) {
        int i = int(fonts.indexOf(f));
        if (i < 0) {
            fonts << f;
            i = int(fonts.size()) - 1;
        }
        return i;
    };
    const auto colorIndex = [&](const QColor &c) {
        const QColor opaque = QColor(c.red(), c.green(), c.blue());
        int i = int(colors.indexOf(opaque));
        if (i < 0) {
            colors << opaque;
            i = int(colors.size()) - 1;
        }
        return i + 1; // entry 0 is the automatic colour
    };
    QByteArray body;
    const TReportPage blank;
    const TReportPage &first = report.pages.empty() ? blank : report.pages.front();
    for (int p = 0; p < report.PageCount(); ++p) {
        const TReportPage &page = report.pages[size_t(p)];
        for (const TPageItem &it : page.items) {
            const TItemStyle &s = report.styles[size_t(it.style)];
            const QRectF &rc = it.rect;
            if (it.kind == TObjectKind::Line || it.kind == TObjectKind::Rect) {
                const int c = colorIndex(s.color) - 1;
                const QColor col = colors[c];
                QByteArray d = "{\\*\\do\\dobxpage\\dobypage\\dodhgt0";
                if (it.kind == TObjectKind::Line) {
                    const double x = std::min(rc.left(), rc.right()), y = std::min(rc.top(), rc.bottom());
                    d += "\\dpline\\dpptx" + QByteArray::number(twips(rc.left() - x)) + "\\dppty" + QByteArray::number(twips(rc.top() - y))
                        + "\\dpptx" + QByteArray::number(twips(rc.right() - x)) + "\\dppty" + QByteArray::number(twips(rc.bottom() - y))
                        + "\\dpx" + QByteArray::number(twips(x)) + "\\dpy" + QByteArray::number(twips(y))
                        + "\\dpxsize" + QByteArray::number(twips(std::fabs(rc.width()))) + "\\dpysize" + QByteArray::number(twips(std::fabs(rc.height())));
                } else {
                    d += "\\dprect\\dpx" + QByteArray::number(twips(rc.left())) + "\\dpy" + QByteArray::number(twips(rc.top()))
                        + "\\dpxsize" + QByteArray::number(twips(rc.width())) + "\\dpysize" + QByteArray::number(twips(rc.height()));
                    if (s.fill.isValid())
                        d += "\\dpfillfgcr" + QByteArray::number(s.fill.red()) + "\\dpfillfgcg" + QByteArray::number(s.fill.green())
                            + "\\dpfillfgcb" + QByteArray::number(s.fill.blue()) + "\\dpfillpat1";
                    else
                        d += "\\dpfillpat0";
                }
                d += "\\dplinew" + QByteArray::number(twips(std::max(0.1, s.frameWidth))) + "\\dplinecor" + QByteArray::number(col.red())
                    + "\\dplinecog" + QByteArray::number(col.green()) + "\\dplinecob" + QByteArray::number(col.blue()) + "}";
                body += "{\\pard\\plain\\fs2" + d + "\\par}\n";
                continue;
            }
            QByteArray frame = "\\pard\\plain\\pvpg\\phpg\\posx" + QByteArray::number(twips(rc.left())) + "\\posy"
                + QByteArray::number(twips(rc.top())) + "\\absw" + QByteArray::number(twips(rc.width())) + "\\absh-"
                + QByteArray::number(twips(rc.height())) + "\\dxfrtext0\\dfrmtxtx" + QByteArray::number(twips(s.padding)) + "\\dfrmtxty0";
            const int h = s.align & Qt::AlignHorizontal_Mask;
            frame += (h & Qt::AlignHCenter) ? "\\qc" : (h & Qt::AlignRight) ? "\\qr" : (h & Qt::AlignJustify) ? "\\qj" : "\\ql";
            const QByteArray border = "\\brdrs\\brdrw" + QByteArray::number(std::clamp(twips(s.frameWidth), 1, 75));
            if (s.frame & FrameTop)
                frame += "\\brdrt" + border;
            if (s.frame & FrameLeft)
                frame += "\\brdrl" + border;
            if (s.frame & FrameBottom)
                frame += "\\brdrb" + border;
            if (s.frame & FrameRight)
                frame += "\\brdrr" + border;
            if (s.fill.isValid())
                frame += "\\cbpat" + QByteArray::number(colorIndex(s.fill));
            QByteArray run = "\\f" + QByteArray::number(fontIndex(s.font.family)) + "\\fs" + QByteArray::number(std::lround(s.font.size * 2))
                + "\\cf" + QByteArray::number(colorIndex(s.color));
            if (s.font.bold)
                run += "\\b";
            if (s.font.italic)
                run += "\\i";
            if (s.font.underline)
                run += "\\ul";
            if (it.kind == TObjectKind::Picture) {
                if (it.picture < 0 || it.picture >= int(report.pictures.size()))
                    continue;
                const QImage &img = report.pictures[size_t(it.picture)];
                body += "{" + frame + "{\\pict\\pngblip\\picw" + QByteArray::number(img.width()) + "\\pich" + QByteArray::number(img.height())
                    + "\\picwgoal" + QByteArray::number(twips(rc.width())) + "\\pichgoal" + QByteArray::number(twips(rc.height())) + "\n"
                    + pictureBytes(img).toHex() + "}\\par}\n";
                continue;
            }
            const QString text = itemPlainText(it);
            body += "{" + frame + run + " " + rtfText(text) + "\\par}\n";
        }
        if (p + 1 < report.PageCount()) {
            const TReportPage &next = report.pages[size_t(p + 1)];
            body += "\\sect\\sectd\\pgwsxn" + QByteArray::number(twips(next.width)) + "\\pghsxn" + QByteArray::number(twips(next.height))
                + "\\marglsxn0\\margrsxn0\\margtsxn0\\margbsxn0\\sbkpage\n";
        }
    }
    r += "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\n{\\fonttbl";
    if (fonts.isEmpty())
        fonts << QStringLiteral("宋体");
    for (int i = 0; i < fonts.size(); ++i)
        r += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset134 " + rtfFontName(fonts[i]) + ";}";
    r += "}\n{\\colortbl;";
    for (const QColor &c : colors)
        r += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" + QByteArray::number(c.blue()) + ";";
    r += "}\n{\\info{\\title " + rtfText(report.title) + "}}\n";
    r += "\\paperw" + QByteArray::number(twips(first.width)) + "\\paperh" + QByteArray::number(twips(first.height))
        + "\\margl0\\margr0\\margt0\\margb0\\sectd\\pgwsxn" + QByteArray::number(twips(first.width)) + "\\pghsxn"
        + QByteArray::number(twips(first.height)) + "\n";
    r += body;
    r += "}\n";
    writeAll(fileName, r);
}

void ReportExport::ToText(const TPreparedReport &report, const QString &fileName)
{
    const Grid grid = buildGrid(report, false);
    QString out;
    for (size_t ri = 0; ri < grid.rows.size(); ++ri) {
        if (ri > 0 && grid.rows[ri].page != grid.rows[ri - 1].page)
            out += QLatin1Char('\f');
        const GridRow &row = grid.rows[ri];
        // Each cell starts at the column its left edge falls on, wraps to its width and may take
        // several lines; the row is as tall as its tallest cell.
        std::vector<QStringList> cellLines;
        std::vector<int> starts;
        std::vector<int> widths;
        std::vector<int> aligns;
        int height = 1;
        for (const GridCell &c : row.cells) {
            const TItemStyle &s = report.styles[size_t(c.style)];
            const int width = std::max(1, int(std::floor((c.width - 2 * s.padding) / kTextColumnMm)));
            cellLines.push_back(wrapColumns(c.text, width));
            starts.push_back(int(std::lround((c.left + s.padding) / kTextColumnMm)));
            widths.push_back(width);
            aligns.push_back(s.align & Qt::AlignHorizontal_Mask);
            height = std::max(height, int(cellLines.back().size()));
        }
        for (int l = 0; l < height; ++l) {
            QString line;
            int width = 0;
            for (size_t c = 0; c < row.cells.size(); ++c) {
                if (l >= cellLines[c].size())
                    continue;
                const QString &part = cellLines[c][l];
                if (part.isEmpty())
                    continue;
                int start = starts[c];
                const int room = widths[c] - displayWidth(part);
                if (room > 0 && (aligns[c] & Qt::AlignHCenter))
                    start += room / 2;
                else if (room > 0 && (aligns[c] & Qt::AlignRight))
                    start += room;
                const int pad = start - width;
                if (pad > 0) {
                    line += QString(pad, QLatin1Char(' '));
                    width += pad;
                } else if (width > 0) {
                    line += QLatin1Char(' ');
                    ++width;
                }
                line += part;
                width += displayWidth(part);
            }
            out += line + QLatin1Char('\n');
        }
    }
    writeAll(fileName, out.toUtf8());
}

void ReportExport::ToCsv(const TPreparedReport &report, const QString &fileName, QChar delimiter)
{
    const Grid grid = buildGrid(report, true);
    QString out;
    for (const GridRow &row : grid.rows) {
        QStringList fields;
        for (const GridCell &c : row.cells) {
            while (fields.size() < c.col)
                fields << QString();
            if (fields.size() == c.col)
                fields << csvField(c.text, delimiter);
            else
                fields.last() += QLatin1Char(' ') + c.text; // two texts at one edge
        }
        out += fields.join(delimiter) + QStringLiteral("\r\n");
    }
    writeAll(fileName, QByteArray("\xEF\xBB\xBF") + out.toUtf8());
}

void ReportExport::ToXlsx(const TPreparedReport &report, const QString &fileName)
{
    const XlsxApi &x = xlsxApi();
    if (!x.loaded)
        throw EReportError(QStringLiteral("无法加载 Excel 导出所需的库（libxlsxwriter）。"));
    const Grid grid = buildGrid(report, true);
    {
        QFile probe(fileName);
        if (!probe.open(QIODevice::WriteOnly))
            cannotWrite(fileName, probe.errorString());
    }
    lxw_workbook *wb = x.workbook_new(QFile::encodeName(fileName).constData());
    if (!wb)
        cannotWrite(fileName);
    QString sheet = report.title;
    for (const QChar bad : QStringLiteral("[]:*?/\\"))
        sheet.replace(bad, QLatin1Char('_'));
    sheet = sheet.left(31).trimmed();
    if (sheet.isEmpty() || sheet.startsWith(QLatin1Char('\'')))
        sheet = QStringLiteral("报表");
    lxw_worksheet *ws = x.workbook_add_worksheet(wb, sheet.toUtf8().constData());
    if (!ws)
        ws = x.workbook_add_worksheet(wb, nullptr);
    std::map<std::pair<int, bool>, lxw_format *> formats;
    const auto formatFor = [&](int style, bool number) {
        auto &f = formats[{style, number}];
        if (f)
            return f;
        const TItemStyle &s = report.styles[size_t(style)];
        f = x.workbook_add_format(wb);
        x.format_set_font_name(f, s.font.family.toUtf8().constData());
        x.format_set_font_size(f, s.font.size);
        if (s.font.bold)
            x.format_set_bold(f);
        if (s.font.italic)
            x.format_set_italic(f);
        const int h = s.align & Qt::AlignHorizontal_Mask;
        if (h & Qt::AlignHCenter)
            x.format_set_align(f, LXW_ALIGN_CENTER);
        else if (h & Qt::AlignRight)
            x.format_set_align(f, LXW_ALIGN_RIGHT);
        x.format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        if (s.wordWrap)
            x.format_set_text_wrap(f);
        if (number && !s.format.isEmpty())
            x.format_set_num_format(f, s.format.toUtf8().constData());
        return f;
    };
    lxw_error err = LXW_NO_ERROR;
    for (size_t r = 0; r < grid.rows.size() && err == LXW_NO_ERROR; ++r) {
        int previousCol = -1;
        for (const GridCell &c : grid.rows[r].cells) {
            if (c.col == previousCol)
                continue; // two texts at one edge: the first wins
            previousCol = c.col;
            const bool number = isNumber(c.value) && !c.text.isEmpty();
            if (number)
                err = x.worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c.col), c.value.toDouble(), formatFor(c.style, true));
            else if (!c.text.isEmpty())
                err = x.worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c.col), c.text.toUtf8().constData(), formatFor(c.style, false));
            if (err != LXW_NO_ERROR)
                break;
        }
    }
    // Column widths follow the distances between the left edges (about 2 mm per character).
    for (size_t c = 0; c < grid.columns.size(); ++c) {
        const double right = c + 1 < grid.columns.size() ? grid.columns[c + 1] : grid.columns[c] + 30;
        x.worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::clamp((right - grid.columns[c]) / 2.0, 2.0, 80.0), nullptr);
    }
    const lxw_error closed = x.workbook_close(wb);
    if (err != LXW_NO_ERROR || closed != LXW_NO_ERROR)
        cannotWrite(fileName, QString::fromUtf8(x.lxw_strerror(err != LXW_NO_ERROR ? err : closed)));
}

QStringList ReportExport::ToJpeg(const TPreparedReport &report, const QString &fileName, double dpi, int quality)
{
    QStringList files;
    const QFileInfo fi(fileName);
    for (int p = 0; p < report.PageCount(); ++p) {
        QString name = fileName;
        if (p > 0)
            name = fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral("_%1.").arg(p + 1) + fi.suffix();
        writeJpeg(RenderReportPage(report, p, dpi), name, quality);
        files << name;
    }
    return files;
}

void ReportExport::ToTiff(const TPreparedReport &report, const QString &fileName, double dpi)
{
    TIFF *tif = TIFFOpen(QFile::encodeName(fileName).constData(), "w");
    if (!tif)
        cannotWrite(fileName);
    const int pages = report.PageCount();
    bool ok = true;
    for (int p = 0; p < pages && ok; ++p) {
        const QImage img = RenderReportPage(report, p, dpi).convertToFormat(QImage::Format_RGB888);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(img.width()));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(img.height()));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(dpi));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(dpi));
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tif, TIFFTAG_PAGENUMBER, uint16_t(p), uint16_t(pages));
        for (int y = 0; y < img.height() && ok; ++y)
            ok = TIFFWriteScanline(tif, const_cast<uchar *>(img.constScanLine(y)), uint32_t(y), 0) >= 0;
        ok = ok && TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    if (!ok)
        cannotWrite(fileName, QStringLiteral("TIFF"));
}
