// The PDF writer: the pages painted into a PDF file, with text maps that copy and search as
// printed.
#include "uTReportExport.h"
#include "uTReportExportCommon.h"
#include "uTReportEngine.h"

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
QHash<ushort, ushort> radicalsToIdeographs(const QList<TReportFont> &fonts)
{
    QHash<ushort, ushort> map;
    QSet<QString> seen;
    for (const TReportFont &f : fonts) {
        const QFont font = ReportFont(f, 1, nullptr);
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
// no offset in the file changes. The file is read a piece at a time: a long report's PDF is far
// larger than the few small maps in it.
void fixPdfTextMaps(const QString &fileName, const QList<TReportFont> &fonts)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadWrite))
        return;
    QHash<ushort, ushort> map;
    bool mapMade = false;
    const auto fixBlock = [&](QByteArray &block, bool range) {
        // block: from "begin..." to its "end..."; answers whether a code changed.
        bool changed = false;
        const auto fixCode = [&](qsizetype at) {
            // at: the first of four hex digits of a destination code.
            bool ok = false;
            const ushort code = ushort(block.mid(at, 4).toUInt(&ok, 16));
            if (!ok || block.at(at + 4) != '>')
                return;
            const auto it = map.constFind(code);
            if (it == map.constEnd())
                return;
            block.replace(at, 4, QByteArray::number(*it, 16).toUpper().rightJustified(4, '0'));
            changed = true;
        };
        qsizetype line = block.indexOf('\n') + 1;
        while (line > 0 && line < block.size()) {
            qsizetype eol = block.indexOf('\n', line);
            if (eol < 0)
                eol = block.size();
            const QByteArray text = block.mid(line, eol - line);
            if (range) {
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
        return changed;
    };
    constexpr qint64 kPiece = 1 << 20;
    constexpr qint64 kMaxBlock = 4 << 20; // a map block is a few kilobytes; more is no map of ours
    const qint64 size = f.size();
    for (qint64 at = 0; at < size; at += kPiece) {
        f.seek(at);
        // The piece reads a little further, so that a "begin" cut at its end is still seen.
        const QByteArray piece = f.read(kPiece + 16);
        for (const char *kind : {"bfrange", "bfchar"}) {
            const QByteArray begin = QByteArray("begin") + kind;
            const QByteArray end = QByteArray("end") + kind;
            for (qsizetype pos = piece.indexOf(begin); pos >= 0 && pos < kPiece; pos = piece.indexOf(begin, pos + 1)) {
                if (!mapMade) {
                    map = radicalsToIdeographs(fonts);
                    mapMade = true;
                }
                if (map.isEmpty())
                    return;
                f.seek(at + pos);
                QByteArray block;
                qsizetype stop = -1;
                while (stop < 0 && block.size() < kMaxBlock && !f.atEnd()) {
                    block += f.read(64 * 1024);
                    stop = block.indexOf(end);
                }
                if (stop < 0)
                    continue;
                block.truncate(stop);
                if (fixBlock(block, kind[2] == 'r')) {
                    f.seek(at + pos);
                    f.write(block);
                }
            }
        }
    }
}

} // namespace

struct TReportPdfWriter::Private
{
    QString fileName;
    QPdfWriter writer;
    QPainter painter;
    std::unique_ptr<TReportPainter> pages;
    QList<TReportFont> fonts;
    size_t stylesSeen = 0;
    bool started = false;
    bool finished = false;

    explicit Private(const QString &name) : fileName(name), writer(name) {}

    static QPageSize pageSize(const TReportPage &p)
    {
        return QPageSize(QSizeF(p.width, p.height), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    }

    void start(const TReportPage &first)
    {
        writer.setPageLayout(QPageLayout(pageSize(first), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        if (!painter.begin(&writer))
            ReportExport::cannotWrite(fileName);
        pages = std::make_unique<TReportPainter>(painter, kDpi / 25.4);
        started = true;
    }

    // Text is drawn at 600 dpi: fine enough that every glyph sits where the layout put it.
    static constexpr int kDpi = 600;
};

TReportPdfWriter::TReportPdfWriter(const QString &fileName, const QString &title)
{
    // QPdfWriter writes nothing and says nothing when the file cannot be made.
    ReportExport::probeWritable(fileName);
    d = std::make_unique<Private>(fileName);
    d->writer.setResolution(Private::kDpi);
    d->writer.setTitle(title);
    d->writer.setCreator(QStringLiteral("kvs"));
}

TReportPdfWriter::~TReportPdfWriter()
{
    if (d->finished)
        return;
    // The report failed half way: a file with some of its pages would pass for the whole.
    if (d->painter.isActive())
        d->painter.end();
    QFile::remove(d->fileName);
}

void TReportPdfWriter::AddPage(const TPreparedReport &report, const TReportPage &page)
{
    if (!d->started) {
        d->start(page);
    } else {
        d->writer.setPageSize(Private::pageSize(page));
        if (!d->writer.newPage())
            ReportExport::cannotWrite(d->fileName);
    }
    if (report.styles.size() != d->stylesSeen) {
        for (size_t i = d->stylesSeen; i < report.styles.size(); ++i)
            if (!d->fonts.contains(report.styles[i].font))
                d->fonts << report.styles[i].font;
        d->stylesSeen = report.styles.size();
    }
    d->pages->PaintPage(report, page, QPointF(0, 0));
}

void TReportPdfWriter::Finish()
{
    if (d->finished)
        return;
    d->finished = true;
    if (!d->started)
        d->start(TReportPage()); // no pages: one blank sheet, as printing nothing would give
    d->pages.reset();
    if (!d->painter.end())
        ReportExport::cannotWrite(d->fileName);
    fixPdfTextMaps(d->fileName, d->fonts);
}

void ReportExport::ToPdf(const TPreparedReport &report, const QString &fileName)
{
    TReportPdfWriter writer(fileName, report.title);
    for (const TReportPage &page : report.pages)
        writer.AddPage(report, page);
    writer.Finish();
}

void ReportExport::RepairPdfText(const TPreparedReport &report, const QString &fileName)
{
    QList<TReportFont> fonts;
    for (const auto &style : report.styles)
        if (!fonts.contains(style.font))
            fonts << style.font;
    fixPdfTextMaps(fileName, fonts);
}

void ReportExport::ToPdf(const TReportEngine &engine, const QString &fileName)
{
    TReportPdfWriter writer(fileName, engine.Template().name);
    engine.PrepareReport(writer);
    writer.Finish();
}
