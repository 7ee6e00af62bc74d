// The PDF writer: the pages painted into a PDF file, with text maps that copy and search as
// printed.
#include "uTReportExport.h"
#include "uTReportExportCommon.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QSet>

namespace {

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

} // namespace

void ReportExport::ToPdf(const TPreparedReport &report, const QString &fileName)
{
    constexpr int dpi = 600;
    // QPdfWriter writes nothing and says nothing when the file cannot be made.
    probeWritable(fileName);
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
