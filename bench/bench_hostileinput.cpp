// Crafted inputs shown as the operator meets them, each beside its anchor: Qt alone doing the same
// work on an input it handles well.
//   report item   a prepared report whose one item holds 100,000 characters without a break at
//                 400 points, opened in the preview and its first page painted; anchor: the same
//                 report with 100 characters.
//   long text     2 MB without a break opportunity shown as a stored text is (the safe document,
//                 laid out whole at 300 pixels); anchor: Qt's own document laying the same text
//                 out wrapped anywhere.
//   report line   the same at 9 and 400 points, 1 MiB characters on one line that does not wrap,
//                 left, centred and right; anchor: 100 characters.
//   nesting       100,000 elements in each spelling Qt's parser nests ("< div>", "<\tb>", "<\nb>",
//                 "<\"div\">", "<.>") given to the safe document, refused; anchor: Qt's document
//                 showing the same characters as plain text, wrapped anywhere.
//   picture budget  a prepared-report file of about a megabyte whose eight pictures would take
//                 1 GB decoded, opened in an empty preview and refused; anchor: the same window
//                 and the file's bytes read, nothing decoded.
//   structures    markup at each cap on what Qt lays out (tables nested 8 deep, and as much text
//                 as the nested count lets them hold; the grid of cells; one list; all lists;
//                 paragraphs; line breaks; floats; a grid nested 5 deep; lists nested to the
//                 depth cap) given to the safe document, laid out at 700 pixels and its first
//                 page painted; anchor: the same number of characters of plain text, the same way;
//                 and the 2 MB of plain text the text cap allows ("plain-2mb", anchor: itself).
//   lengths       each length Qt lays out at its bound over as much text as the laid height
//                 allows (a line height of 1000%, a font of 96 pixels, margins of 2000 pixels
//                 around paragraphs, a left margin of 300 pixels, pictures drawn 2000 pixels
//                 square, a picture of 4000 x 4000 at the decoded budget, preformatted lines
//                 of 10,000 characters, 200,000 kept tabs, in a paragraph and preformatted; a
//                 block's font, line height and margin carried to a <b> inside it; a table padded
//                 and spaced 2000 pixels; a picture a million pixels tall shown through sources
//                 spelled as Qt reads them; pictures' data at its cap; a paragraph of words at the
//                 text cap), the same way; anchor: the same number of characters of plain text, and for the
//                 pictures also Qt's own document given the same markup (the same data-URL
//                 picture), laid out and painted the same way.
//   past the cap  each structure and length case one step past its cap, given to the safe
//                 document and refused.
//   editor key    a key typed at the end of the article editor's text and the editor repainted, the
//                 text holding pictures at the cap on pictures' data, each at the cap on one
//                 picture's (eight of 2 MB of PNG, 22 MB of text as data URLs; "key-picture-bytes"),
//                 or one at the most the editor stores of one picture (2 MB; "key-picture-editor");
//                 anchors: the editor holding pictures of one colour of the same sizes, and Qt's
//                 own editor given the same markup. Goal: 50 ms a key.
//   measured      (--measured) the check that lays the text out in the layout helper: the
//                 helper's start-up; an ordinary article of 1 MB and of 1.9 MB and 2 MB of plain
//                 text opened (checked, laid out at 700 pixels, first page painted) the first time,
//                 again in the same run and in a later run that reads the acceptance an earlier
//                 one kept, beside Qt alone opening them in a process of its own, the two taking
//                 turns at going first (goals: 2x the first time, 1.2x once kept); the same 1 MB
//                 article measured for print, beside Qt's document laid out as the report lays it
//                 out; and each shape that froze the layout, refused (the processor time of the
//                 program and of its helper); the same 1 MB article as a report's text object in
//                 the preview ("preview-article-1mb"): the window opened and its page painted, the
//                 page painted again (a scroll, a zoom, an expose) and the preview's search
//                 through it, beside Qt's document laid out as the report lays it out and the
//                 page drawn, which each paint cost while the text was laid out at every paint
//                 (goal: a later paint and a search each under a tenth of that). Every run starts
//                 with no acceptance kept.
//   opening       (--opening) an ordinary article of 100 KB, of 1 MB and at the text cap (1.88 M
//                 characters) opened as the operator opens one: 知识库's window with its tree, the
//                 helpers started ahead (as the warm-up starts them), the Down key onto the article
//                 in the tree, timed to the key's own pass, to its text painted (its start, shown
//                 while the rest is checked, or the whole) and to the whole in the body, painted and
//                 writable: what typing, a save or a print waits for; the first opening in a fresh
//                 process and the later one in a later process of the same home, which reads the
//                 acceptance the first kept in kvs.accepted. Anchor, measured in the same run: the
//                 floor, Qt's own QTextDocument given the article and laid out whole at the
//                 narrowest view (the check must lay the whole out); Qt's own QTextEdit's first
//                 paint beside it for reference only (it lays out only what it shows). Each side
//                 in a process of its own, the three taking turns at going first. Goal, quiet: the
//                 whole, painted and writable, within 1.3x the floor. Then, with eight spinning
//                 processes beside it, the same opening of the article at the text cap, of eight
//                 camera photographs and of eight pictures of 1.9 MB: accepted or not, the
//                 operator's wait (the Down key to the whole, writable) and the helpers' processor
//                 time (goal: every one accepted, within half the deadline).
// For the structures, the lengths and the inputs past them, the check alone (the markup read,
// then parsed by Qt and measured, nothing laid out) is timed apart and its memory given.
// Goal: each crafted input under 2 s and under 200 MB added to the process's peak.
//
//   bench_hostileinput [--runs N] [--cases name,name]
//   bench_hostileinput --opening [--runs N]
//
// Each measurement runs in a process of its own (the peak of a process only grows), the input and
// its anchors alternated:
//
//   bench_hostileinput --one <case> <side: 0 the input, 1 the anchor, 2 past the cap, 3 Qt's document> <the crafted report file>
#include "BenchSupport.h"
#include "FormFixture.h"
#include "PassWatch.h"
#include "Hand.h"
#include "uTKnowledge.h"
#include "uTReportPages.h"
#include "uTSafeTextDocument.h"
#if __has_include("uTTextMeasure.h")
#include "uTTextMeasure.h"
#define KVS_HAS_LAYOUT_HELPER 1
#endif
#include "wKnowledge.h"
#include "wKnowledgeManage.h"
#include "wLocalUIService.h"
#include "wReportPreview.h"
#include "wTvxRichEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextEdit>
#include <QRegularExpression>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QWindow>
#include <memory>
#include <cmath>
#include <map>
#include <numeric>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The process's own peak: getrusage's maximum keeps the parent's peak across fork and exec, and
// the parent has just written a crafted file of large pictures.
long peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The spellings Qt's parser nests as it nests "<div>".
const std::map<QString, QString> kNestings = {{QStringLiteral("nesting-blank"), QStringLiteral("< div>x")},
                                              {QStringLiteral("nesting-tab"), QStringLiteral("<\tb>x")},
                                              {QStringLiteral("nesting-line-feed"), QStringLiteral("<\nb>x")},
                                              {QStringLiteral("nesting-quoted"), QStringLiteral("<\"div\">x")},
                                              {QStringLiteral("nesting-punctuation"), QStringLiteral("<.>x")}};

// A line that does not wrap: size and alignment.
struct TLineCase
{
    double size;
    int align;
};
const std::map<QString, TLineCase> kLines = {
    {QStringLiteral("report-line-9-left"), {9, int(Qt::AlignLeft | Qt::AlignVCenter)}},
    {QStringLiteral("report-line-9-centred"), {9, int(Qt::AlignHCenter | Qt::AlignVCenter)}},
    {QStringLiteral("report-line-9-right"), {9, int(Qt::AlignRight | Qt::AlignVCenter)}},
    {QStringLiteral("report-line-400-left"), {400, int(Qt::AlignLeft | Qt::AlignTop)}},
    {QStringLiteral("report-line-400-centred"), {400, int(Qt::AlignHCenter | Qt::AlignVCenter)}},
    {QStringLiteral("report-line-400-right"), {400, int(Qt::AlignRight | Qt::AlignBottom)}}};

QString nestedTables(int depth)
{
    return QStringLiteral("<table><tr><td>x").repeated(depth);
}

QString tableOfRows(int rows)
{
    return QStringLiteral("<table>") + QStringLiteral("<tr><td>a<td>b<td>c<td>d</tr>").repeated(rows) + QStringLiteral("</table>");
}

QString list(int items)
{
    return QStringLiteral("<ul>") + QStringLiteral("<li>item").repeated(items) + QStringLiteral("</ul>");
}

//! A picture of one colour, as a data URL: its data is a few kilobytes whatever its size.
QString pictureUrl(int width, int height)
{
    QImage image(width, height, QImage::Format_Mono);
    image.fill(1);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

//! A photograph's worth of noise whose PNG data is just within the bytes given (past them when
//! past is set), as a data URL: at the cap on pictures' data, 22 MB of text.
QString pictureOfData(qint64 bytes, bool past = false)
{
    int side = int(std::sqrt(double(bytes) / 3)) + (past ? 50 : 0);
    for (;;) {
        QImage image(side, side, QImage::Format_RGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < side; ++y) {
            auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
            for (int x = 0; x < side; ++x)
                line[x] = random.generate() | 0xff000000u;
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        if (past ? png.size() > bytes : png.size() <= bytes)
            return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
        side += past ? 50 : -std::max(2, side / 100);
    }
}

//! Pictures at the cap on one picture's data that the cap on pictures' data holds.
int mostPictures()
{
    return int(TSafeTextDocument::kMaxPictureBytes / TSafeTextDocument::kMaxOnePictureBytes);
}

//! The cases that draw pictures from data URLs: Qt's own document given the same markup is their
//! second anchor.
bool drawsPictures(const QString &name)
{
    return name == QLatin1String("length-pictures") || name == QLatin1String("length-picture-pixels")
        || name == QLatin1String("length-picture-bytes") || name.startsWith(QLatin1String("key-picture-"));
}

//! Plain text of words in lines of about eighty characters, length characters in all.
QString plainOfLength(qsizetype length)
{
    const QString line = QStringLiteral("plain words of an ordinary hand-out, laid out as the editor lays them out here\n");
    return line.repeated(length / line.size() + 1).left(length);
}

//! Letters (or words) after the markup given that the laid height holds in the narrowest view,
//! with a twentieth to spare: what a sample of them takes is laid out here. More is a text taller
//! than the bound, refused (60,000 letters of the largest font are some 2,800,000 pixels tall at
//! 350 pixels).
int lettersAtTheHeight(const QString &markup, const QString &letter = QStringLiteral("字"))
{
    constexpr int sample = 200;
    QTextDocument doc;
    doc.setHtml(markup + letter.repeated(sample));
    doc.setTextWidth(TSafeTextDocument::kNarrowestViewPx);
    return int(0.95 * TSafeTextDocument::kMaxLaidHeightPx / (doc.size().height() / sample));
}

//! Markup at a cap of what Qt lays out, by case name; one step past it when past is set.
QString structureAtCap(const QString &name, bool past = false)
{
    const int step = past ? 1 : 0;
    if (name == QLatin1String("structure-nested-tables"))
        return nestedTables(TSafeTextDocument::kMaxTableDepth + step);
    if (name == QLatin1String("structure-nested-tables-text"))
        return nestedTables(TSafeTextDocument::kMaxTableDepth) + QStringLiteral("words ").repeated(341 + step);
    if (name == QLatin1String("structure-cells"))
        return tableOfRows(int(TSafeTextDocument::kMaxCells / 4) + step);
    if (name == QLatin1String("structure-nested-cells"))
        return nestedTables(4) + tableOfRows(int(TSafeTextDocument::kMaxCells / 4 / 32) - 1 + step);
    if (name == QLatin1String("structure-list"))
        return list(TSafeTextDocument::kMaxListItems + step);
    if (name == QLatin1String("structure-lists"))
        return list(2000) + list(2000) + list(1000 + step);
    if (name == QLatin1String("structure-paragraphs"))
        return QStringLiteral("<p>a</p>").repeated(int(TSafeTextDocument::kMaxElements) + step);
    if (name == QLatin1String("structure-line-breaks"))
        return QStringLiteral("a<br>").repeated(int(TSafeTextDocument::kMaxElements) + step);
    if (name == QLatin1String("structure-floats"))
        return QStringLiteral("<img align=left width=20 height=20>%1").arg(QStringLiteral("word ").repeated(40)).repeated(int(TSafeTextDocument::kMaxFloats) + step);
    if (name == QLatin1String("structure-nested-lists"))
        return QStringLiteral("<ul><li>x").repeated(TSafeTextDocument::kMaxDepth / 2 + step);
    // The lengths Qt lays out, each at its bound over as much text as the laid height allows.
    if (name == QLatin1String("length-line-height"))
        return QStringLiteral("<p style=\"line-height:%1%\">").arg(TSafeTextDocument::kMaxLineHeightPercent + step) + QStringLiteral("words ").repeated(36000);
    if (name == QLatin1String("length-font-size"))
    {
        const QString markup = QStringLiteral("<p style=\"font-size:%1px\">");
        return markup.arg(TSafeTextDocument::kMaxFontPx + step) + QStringLiteral("字").repeated(lettersAtTheHeight(markup.arg(TSafeTextDocument::kMaxFontPx)));
    }
    if (name == QLatin1String("length-margins"))
        return QStringLiteral("<p style=\"margin:%1px\">%2</p>").arg(TSafeTextDocument::kMaxLengthPx + step).arg(QStringLiteral("words ").repeated(10)).repeated(350);
    if (name == QLatin1String("length-margin-left")) {
        // Past the cap, more than the laid height holds.
        const QString markup = QStringLiteral("<p style=\"margin-left:300px\">");
        const QString word = QStringLiteral("words ");
        return markup + word.repeated(lettersAtTheHeight(markup, word) * (past ? 110 : 100) / 100);
    }
    if (name == QLatin1String("length-pictures"))
        return QStringLiteral("<img width=%1 height=%1 src=\"%2\">").arg(TSafeTextDocument::kMaxLengthPx + step).arg(pictureUrl(1, 1)).repeated(990);
    if (name == QLatin1String("length-picture-pixels"))
        return QStringLiteral("<img src=\"%1\">").arg(pictureUrl(4000, 4000 + step));
    if (name == QLatin1String("length-unwrapped-lines"))
        return QStringLiteral("<pre>") + (QString(TSafeTextDocument::kMaxUnwrappedChars + step, QLatin1Char('a')) + QLatin1Char('\n')).repeated(150);
    if (name == QLatin1String("length-tabs"))
        return QStringLiteral("<p style=\"white-space:pre-wrap\">") + QString(TSafeTextDocument::kMaxTabs + step, QLatin1Char('\t'));
    if (name == QLatin1String("length-preformatted-tabs"))
        return QStringLiteral("<pre>") + (QString(79, QLatin1Char('\t')) + QLatin1Char('\n')).repeated(int(TSafeTextDocument::kMaxTabs / 79) + step);
    // What Qt carries down, reads and adds up: a block's font, line height and margin around a
    // <b>; a table's padding and spacing on every row; a picture's source spelled with a blank
    // after "=", an entity for its "d" and a payload in lines, each a use of its own.
    if (name == QLatin1String("length-styled-block")) {
        const QString markup = QStringLiteral("<div style=\"font-size:%1px;line-height:%2%;margin-left:%3px\"><b>")
                                   .arg(TSafeTextDocument::kMaxFontPx)
                                   .arg(TSafeTextDocument::kMaxLineHeightPercent)
                                   .arg(TSafeTextDocument::kMaxLengthPx);
        // Past the cap, more than the laid height holds.
        return markup + QStringLiteral("字").repeated(lettersAtTheHeight(markup) * (past ? 110 : 100) / 100);
    }
    if (name == QLatin1String("length-padded-table"))
        return QStringLiteral("<table cellpadding=%1 cellspacing=%1>").arg(TSafeTextDocument::kMaxLengthPx)
            + QStringLiteral("<tr><td>x</td></tr>").repeated(past ? 340 : 330) + QStringLiteral("</table>");
    if (name == QLatin1String("length-tall-pictures")) {
        const QString url = pictureUrl(1, 999000);
        const QString payload = url.section(QLatin1Char(','), 1);
        QString lines;
        for (qsizetype i = 0; i < payload.size(); i += 76)
            lines += payload.mid(i, 76) + QLatin1Char('\n');
        // A line each: pictures a pixel wide side by side share one line, as tall as one of them.
        QString html = QStringLiteral("<img src= %1><br><img src=\"&#100;%2\"><br>").arg(url, url.mid(1));
        if (past)
            html += QStringLiteral("<img src=\"data:image/png;base64,\n%1\">").arg(lines);
        return html;
    }
    if (name == QLatin1String("length-text"))
        return QStringLiteral("<p>%1</p>").arg(plainOfLength(TSafeTextDocument::kMaxTextChars - 7 + step));
    if (name == QLatin1String("length-picture-bytes")) {
        // Past the cap, one picture of more than the pictures' data.
        if (past)
            return QStringLiteral("<img src=\"%1\">").arg(pictureOfData(TSafeTextDocument::kMaxPictureBytes, past));
        return QStringLiteral("<img src=\"%1\">").arg(pictureOfData(TSafeTextDocument::kMaxOnePictureBytes)).repeated(mostPictures());
    }
    return QString();
}

int linesOf(QTextDocument &doc);

//! A key typed at the end of the text the editor shows, and the editor's repaint: the wall and
//! processor time of the median of several keys.
void timeKeys(QTextEdit &edit, double &ms, double &cpuMs)
{
    edit.resize(900, 600);
    edit.show();
    if (!QTest::qWaitForWindowExposed(&edit))
        qFatal("the editor did not show");
    edit.setFocus();
    edit.moveCursor(QTextCursor::End);
    edit.viewport()->repaint();
    TStats wall;
    TStats cpu;
    for (int i = 0; i < 6; ++i) {
        const double cpuBefore = threadCpuMs();
        const double took = timed([&] {
            typeCharacter(&edit, QLatin1Char('a'));
            edit.viewport()->repaint();
        });
        if (i == 0)
            continue; // the first key sets up the caret's line
        wall.add(took);
        cpu.add(threadCpuMs() - cpuBefore);
    }
    ms = wall.median();
    cpuMs = cpu.median();
}

void layOutAndPaint(QTextDocument &doc)
{
    doc.setTextWidth(700);
    linesOf(doc);
    QImage page(700, 1000, QImage::Format_ARGB32);
    QPainter painter(&page);
    doc.drawContents(&painter, QRectF(0, 0, 700, 1000));
}

const QStringList kCases = {QStringLiteral("report-item"),          QStringLiteral("report-line-9-left"),
                            QStringLiteral("report-line-9-centred"), QStringLiteral("report-line-9-right"),
                            QStringLiteral("report-line-400-left"), QStringLiteral("report-line-400-centred"),
                            QStringLiteral("report-line-400-right"), QStringLiteral("long-text"),
                            QStringLiteral("nesting-blank"),        QStringLiteral("nesting-tab"),
                            QStringLiteral("nesting-line-feed"),    QStringLiteral("nesting-quoted"),
                            QStringLiteral("nesting-punctuation"),  QStringLiteral("picture-budget"),
                            QStringLiteral("structure-nested-tables"), QStringLiteral("structure-nested-tables-text"),
                            QStringLiteral("structure-cells"),      QStringLiteral("structure-nested-cells"),
                            QStringLiteral("structure-list"),       QStringLiteral("structure-lists"),
                            QStringLiteral("structure-paragraphs"), QStringLiteral("structure-line-breaks"),
                            QStringLiteral("structure-floats"),     QStringLiteral("structure-nested-lists"),
                            QStringLiteral("length-line-height"),   QStringLiteral("length-font-size"),
                            QStringLiteral("length-margins"),       QStringLiteral("length-margin-left"),
                            QStringLiteral("length-pictures"),      QStringLiteral("length-picture-pixels"),
                            QStringLiteral("length-unwrapped-lines"), QStringLiteral("length-tabs"),
                            QStringLiteral("length-preformatted-tabs"), QStringLiteral("length-styled-block"),
                            QStringLiteral("length-padded-table"),  QStringLiteral("length-tall-pictures"),
                            QStringLiteral("length-picture-bytes"), QStringLiteral("length-text"),
                            QStringLiteral("plain-2mb"),            QStringLiteral("key-picture-bytes"),
                            QStringLiteral("key-picture-editor")};

//! Whether a case has an input one step past its cap.
bool hasPast(const QString &name)
{
    return name.startsWith(QLatin1String("structure-")) || name.startsWith(QLatin1String("length-")) || name == QLatin1String("plain-2mb");
}

//! A prepared-report file of about a megabyte whose eight pictures of 8000 x 4190 pixels would
//! take 1 GB decoded: one page with one text, as the program writes it.
QByteArray picturesPastTheBudget()
{
    QImage large(TPreparedReport::kMaxPictureSide, 4190, QImage::Format_ARGB32);
    large.fill(Qt::white);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    large.save(&buffer, "PNG");
    QJsonArray pictures;
    for (int i = 0; i < 8; ++i)
        pictures.append(QString::fromLatin1(png.toBase64()));
    const QJsonObject style{{"family", "宋体"}, {"size", 10.5}, {"bold", false}, {"italic", false}, {"underline", false},
                            {"color", "#ff000000"}, {"fill", QJsonValue()}, {"align", 1}, {"wordWrap", false}, {"frame", 0},
                            {"frameWidth", 0.2}, {"padding", 0.5}, {"keepAspect", true}, {"format", ""}};
    const QJsonObject item{{"kind", 0}, {"band", 4}, {"style", 0}, {"line", 0}, {"rect", QJsonArray{10, 10, 50, 8}}, {"text", "张三"}};
    const QJsonObject root{{"kind", "kvs-prepared-report"}, {"version", 1}, {"title", "图片"}, {"styles", QJsonArray{style}},
                           {"pictures", pictures},
                           {"pages", QJsonArray{QJsonObject{{"width", 210}, {"height", 297}, {"items", QJsonArray{item}}}}}};
    return QJsonDocument(root).toJson();
}

TPreparedReport reportWithItem(int chars, bool wrap, double size, int align)
{
    TPreparedReport r;
    TItemStyle s;
    s.align = align;
    s.wordWrap = wrap;
    s.font.size = size;
    r.styles.push_back(s);
    TReportPage page;
    TPageItem item;
    item.kind = TObjectKind::Text;
    item.rect = QRectF(20, 20, 170, 250);
    item.text = QString(chars, QLatin1Char('W'));
    page.items.push_back(item);
    r.pages.push_back(page);
    return r;
}

int linesOf(QTextDocument &doc)
{
    int lines = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        doc.documentLayout()->blockBoundingRect(b);
        lines += b.layout()->lineCount();
    }
    return lines;
}

//! Qt alone: the text as plain text in a document that wraps anywhere, laid out 300 wide.
void qtAloneWrappingAnywhere(const QString &text)
{
    QTextDocument doc;
    QTextOption o = doc.defaultTextOption();
    o.setWrapMode(QTextOption::WrapAnywhere);
    doc.setDefaultTextOption(o);
    doc.setPlainText(text);
    doc.setTextWidth(300);
    linesOf(doc);
}

// One side of one case; prints "ms=... addedMb=..." (and "checkMs=... checkMb=..." where the
// check is timed apart).
int measureOne(const QString &name, int side, const QString &file)
{
    const bool anchor = side == 1;
    // As in the running program, the fonts are known before any text is read: their first
    // lookup (a few hundred milliseconds under load) is not the input's.
    QTextDocument().setHtml(QStringLiteral("<p>x</p>"));
    double ms = 0;
    long before = 0;
    QString check;
    if (name == QLatin1String("report-item") || kLines.count(name)) {
        const bool wrapped = !kLines.count(name);
        const TLineCase c = wrapped ? TLineCase{400, int(Qt::AlignLeft | Qt::AlignTop)} : kLines.at(name);
        const TPreparedReport report = reportWithItem(anchor ? 100 : wrapped ? 100000 : 1024 * 1024, wrapped, c.size, c.align);
        before = peakKb();
        ms = timed([&] {
            TfmReportPreview w(report);
            w.show();
            (void)QTest::qWaitForWindowExposed(&w);
            w.grab();
        });
    } else if (name == QLatin1String("picture-budget")) {
        // The operator opens the file in an empty preview: refused before a picture is decoded.
        // Anchor: the same window, the file's bytes read and nothing decoded.
        const TPreparedReport empty;
        before = peakKb();
        ms = timed([&] {
            TfmReportPreview w(empty);
            w.show();
            (void)QTest::qWaitForWindowExposed(&w);
            if (anchor) {
                QFile f(file);
                if (!f.open(QIODevice::ReadOnly) || f.readAll().isEmpty())
                    qFatal("the file was not read");
            } else if (w.LoadFrom(file)) {
                qFatal("the pictures past the budget were not refused");
            }
            w.grab();
        });
    } else if (name == QLatin1String("long-text")) {
        const QString text(2 * 1024 * 1024 - 16, QLatin1Char('a'));
        before = peakKb();
        ms = timed([&] {
            if (anchor) {
                qtAloneWrappingAnywhere(text);
            } else {
                TSafeTextDocument doc;
                doc.SetContent(text);
                doc.setTextWidth(300);
                linesOf(doc);
            }
        });
    } else if (kNestings.count(name)) {
        const QString html = kNestings.at(name).repeated(100000);
        before = peakKb();
        ms = timed([&] {
            if (anchor) {
                // Wrapped anywhere: without a break opportunity ("<\"div\">x" has none) Qt's
                // wrapping would take minutes on its own.
                qtAloneWrappingAnywhere(html);
            } else {
                TSafeTextDocument doc;
                if (doc.SetSafeHtml(html))
                    qFatal("the nesting was not refused");
                doc.setTextWidth(300);
                linesOf(doc);
            }
        });
    } else if (name.startsWith(QLatin1String("key-picture-"))) {
        // A key typed in the editor holding pictures at the data cap, or one at the editor's
        // most; anchor: the editor holding pictures of one colour of the same size (a few
        // kilobytes of data); and Qt's own editor given the same markup.
        const bool cap = name == QLatin1String("key-picture-bytes");
        const QString picture = pictureOfData(cap ? TSafeTextDocument::kMaxOnePictureBytes : TvxRichEdit::kMaxPictureBytes);
        const QImage shown = QImage::fromData(QByteArray::fromBase64(picture.section(QLatin1Char(','), 1).toLatin1()));
        const QString img = QStringLiteral("<img src=\"%1\">").arg(anchor ? pictureUrl(shown.width(), shown.height()) : picture);
        const QString html = QStringLiteral("<p>早餐前测血糖</p>%1<p>午餐</p>").arg(img.repeated(cap ? mostPictures() : 1));
        double cpuMs = 0;
        before = peakKb();
        if (side == 3) {
            QTextEdit edit;
            edit.setHtml(html);
            timeKeys(edit, ms, cpuMs);
        } else {
            TvxRichEdit edit;
            if (!TvxRichEdit::LoadContent(&edit, html))
                qFatal("the pictures at the data cap were refused");
            timeKeys(edit, ms, cpuMs);
        }
        check = QStringLiteral(" cpuMs=%1").arg(cpuMs);
    } else if (side == 2 && hasPast(name)) {
        // One step past the cap: refused before anything is laid out.
        const QString html = structureAtCap(name, true);
        const QString plain = plainOfLength(TSafeTextDocument::kMaxTextChars + 1);
        before = peakKb();
        if (!html.isEmpty()) {
            const double checkMs = timed([&] {
                if (TSafeTextDocument::Check(html).isEmpty())
                    qFatal("%s past its cap was not refused", qPrintable(name));
            });
            check = QStringLiteral(" checkMs=%1 checkMb=%2").arg(checkMs).arg(double(peakKb() - before) / 1024.0);
        }
        ms = timed([&] {
            TSafeTextDocument doc;
            if (html.isEmpty() ? doc.SetSafePlainText(plain) : doc.SetSafeHtml(html))
                qFatal("%s past its cap was laid out", qPrintable(name));
            layOutAndPaint(doc);
        });
    } else if (hasPast(name)) {
        const QString html = structureAtCap(name);
        // The pictures' data is not text: the anchor holds as many characters as the text cap allows.
        const QString plain = plainOfLength(std::min(html.isEmpty() ? TSafeTextDocument::kMaxTextChars : html.size(), TSafeTextDocument::kMaxTextChars));
        before = peakKb();
        if (side == 3) {
            if (!drawsPictures(name))
                return 2;
            const QRegularExpressionMatch source = QRegularExpression(QStringLiteral("src=\"([^\"]+)\"")).match(html);
            ms = timed([&] {
                QTextDocument doc;
                doc.setHtml(html);
                layOutAndPaint(doc);
                // An anchor that drew a missing picture's stand-in would time less than the work.
                if (doc.resource(QTextDocument::ImageResource, QUrl(source.captured(1))).isNull())
                    qFatal("Qt's document did not load the picture of %s", qPrintable(name));
            });
            QTextStream(stdout) << "ms=" << ms << " addedMb=" << double(peakKb() - before) / 1024.0 << Qt::endl;
            return 0;
        }
        // An input at its cap refused by the deadline is counted, not taken for a wrong verdict: a
        // loaded machine stretches processor time too. Any other refusal is one.
        int late = 0;
        const auto refused = [&](const QString &problem) {
            if (problem == QStringLiteral("排版超过%1秒处理器时间").arg(TTextMeasure::kDeadlineMs / 1000.0))
                ++late;
            else if (!problem.isEmpty())
                qFatal("%s was refused: %s", qPrintable(name), qPrintable(problem));
        };
        if (!anchor && !html.isEmpty()) {
            const double checkMs = timed([&] { refused(TSafeTextDocument::Check(html)); });
            check = QStringLiteral(" checkMs=%1 checkMb=%2").arg(checkMs).arg(double(peakKb() - before) / 1024.0);
        }
        ms = timed([&] {
            TSafeTextDocument doc;
            if (anchor || html.isEmpty()) {
                if (!doc.SetSafePlainText(plain))
                    refused(doc.Problem());
            } else if (!doc.SetSafeHtml(html)) {
                refused(doc.Problem());
            }
            layOutAndPaint(doc);
        });
        check += QStringLiteral(" late=%1").arg(late);
    } else {
        return 2;
    }
    QTextStream(stdout) << "ms=" << ms << " addedMb=" << double(peakKb() - before) / 1024.0 << check << Qt::endl;
    return 0;
}

//! An ordinary article: sections of a heading and a paragraph under the editor's style sheet.
QString ordinaryArticle(int sections, int chars)
{
    static const QString sentence = QStringLiteral("低盐饮食有助于控制血压，每日食盐不超过5克。Eat less salt, and more vegetables. ");
    const QString paragraph = sentence.repeated(chars / sentence.size() + 1).left(chars);
    QString html = QStringLiteral("<html><head><style type=\"text/css\">p, li { white-space: pre-wrap; }</style></head><body>");
    for (int i = 0; i < sections; ++i)
        html += QStringLiteral("<h2>第%1节 饮食原则</h2><p>%2</p>").arg(i + 1).arg(paragraph);
    return html + QStringLiteral("</body></html>");
}

QString ordinaryPlain()
{
    const QString line = QStringLiteral("低盐饮食有助于控制血压，每日食盐不超过5克。Eat less salt, and more vegetables. ").repeated(5) + QLatin1Char('\n');
    return line.repeated(int(TSafeTextDocument::kMaxTextChars / line.size()));
}

//! The shapes that froze the layout, as text and whether plain.
QString frozenShape(const QString &name, bool &plain)
{
    plain = false;
    const QString letters = QStringLiteral("字").repeated(20000);
    QString rules = QStringLiteral("<style>");
    for (int i = 0; i < (name == QLatin1String("rules-10000") ? 10000 : 3000); ++i)
        rules += QStringLiteral(".c%1 { color: red }").arg(i);
    rules += QStringLiteral("</style>");
    if (name == QLatin1String("table-1px-tall-line"))
        return QStringLiteral("<table width=\"1\"><tr><td><p style=\"font-size:48px;line-height:1000%\">") + letters;
    if (name == QLatin1String("table-1px-30k"))
        return QStringLiteral("<table width=\"1\"><tr><td><p style=\"line-height:1000%\">") + QStringLiteral("字").repeated(30000);
    if (name.startsWith(QLatin1String("rules-")))
        return rules + QStringLiteral("<p>段落</p>").repeated(19000);
    if (name == QLatin1String("separators-1mb"))
        return QStringLiteral("<p style=\"white-space:pre-wrap\">") + QStringLiteral("a\u2028").repeated(500000);
    if (name == QLatin1String("separators-2mb"))
        return QStringLiteral("<p style=\"white-space:pre-wrap\">") + QStringLiteral("a\u2028").repeated(1000000);
    if (name == QLatin1String("breaks-tall-line"))
        return QStringLiteral("<p style=\"line-height:1000%\">") + QStringLiteral("a<br>").repeated(19900);
    plain = true;
    return QStringLiteral("a\u2028").repeated(1000000);
}

const QStringList kFrozen = {QStringLiteral("table-1px-tall-line"), QStringLiteral("table-1px-30k"), QStringLiteral("rules-3000"),
                             QStringLiteral("rules-10000"),         QStringLiteral("separators-1mb"), QStringLiteral("separators-2mb"),
                             QStringLiteral("breaks-tall-line"),    QStringLiteral("plain-separators-2mb")};
const QStringList kOpened = {QStringLiteral("article-1mb"), QStringLiteral("article-1.9mb"), QStringLiteral("plain-2mb"),
                             QStringLiteral("print-article-1mb"), QStringLiteral("print-table-1px-30k")};

double selfCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec)) * 1e3 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

//! The processor time of the helpers: the one running now and those ended.
double helperCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    double ms = (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec)) * 1e3 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
#ifdef KVS_HAS_LAYOUT_HELPER
    if (const qint64 pid = TTextMeasure::WorkerPid()) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray line = stat.readAll();
            const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
            ms += double(f.value(11).toLongLong() + f.value(12).toLongLong()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
        }
    }
#endif
    return ms;
}

//! The processor time of this process's helpers, whichever thread keeps them: those running now
//! (read from /proc) and those ended and waited for.
double childrenCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    double ms = (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec)) * 1e3 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    const QString self = QString::number(getpid());
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!pid.front().isDigit() || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // Fields after the name: state, parent, ...; user and system time are the 12th and 13th.
        if (f.value(1) == self.toLatin1())
            ms += double(f.value(11).toLongLong() + f.value(12).toLongLong()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
    }
    return ms;
}

//! Qt's own document given the markup as the report lays its text object out: at 720 dpi (on
//! device, which it keeps), the object's width (mm) and the report's font. Qt lays it out as far
//! as it is then asked for.
void layOutAsReport(QTextDocument &doc, QImage &device, const QString &html, const TItemStyle &style, double widthMm)
{
    constexpr double pxPerMm = 720 / 25.4;
    device = QImage(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(720 / 0.0254));
    device.setDotsPerMeterY(qRound(720 / 0.0254));
    doc.documentLayout()->setPaintDevice(&device);
    doc.setDefaultFont(ReportFont(style.font, pxPerMm, &device));
    doc.setDocumentMargin(0);
    doc.setTextWidth(widthMm * pxPerMm);
    doc.setHtml(html);
}

//! One run of a measured case in this process: "key=value" pairs. Side 0 is the program opening
//! a text the first time and again, 1 Qt's own document given the same text, 2 the program in a
//! later run, the acceptance kept by an earlier one.
QString measuredOne(const QString &name, int side)
{
    QString out;
    const auto add = [&](const QString &key, double value) { out += QStringLiteral("%1=%2 ").arg(key).arg(value); };
#ifdef KVS_HAS_LAYOUT_HELPER
    if (name == QLatin1String("helper")) {
        TTextLayout l;
        l.widthPx = 350;
        l.maxHeightPx = 1e9;
        const qint64 pixels = TSafeTextDocument::kMaxPicturePixels;
        add(QStringLiteral("startMs"), timed([&] { TTextMeasure::Measure(QStringLiteral("<p>x</p>"), false, {l}, pixels); }));
        add(QStringLiteral("keptMs"), timed([&] { TTextMeasure::Measure(QStringLiteral("<p>y</p>"), false, {l}, pixels); }));
        return out;
    }
#endif
    if (kFrozen.contains(name)) {
        bool plain = false;
        const QString text = frozenShape(name, plain);
        const double self = selfCpuMs();
        const double helper = helperCpuMs();
        QString problem;
        add(QStringLiteral("ms"), timed([&] {
                TSafeTextDocument doc;
                if (plain ? doc.SetSafePlainText(text) : doc.SetSafeHtml(text))
                    qFatal("%s was not refused", qPrintable(name));
                problem = doc.Problem();
            }));
        add(QStringLiteral("cpuMs"), selfCpuMs() - self + helperCpuMs() - helper);
        QTextStream(stderr) << name << ": " << problem << Qt::endl;
        return out;
    }
    if (name == QLatin1String("preview-article-1mb")) {
        const QString html = ordinaryArticle(4300, 220);
        TItemStyle style;
        style.wordWrap = true;
        const QRectF box(15, 10, 180, 277);
        if (side == 1) {
            add(QStringLiteral("qtMs"), timed([&] {
                    QImage device;
                    QTextDocument doc;
                    layOutAsReport(doc, device, html, style, box.width());
                    QImage page(qRound(210 * 96 / 25.4), qRound(297 * 96 / 25.4), QImage::Format_RGB32);
                    QPainter painter(&page);
                    painter.scale(96 / 720.0, 96 / 720.0);
                    doc.drawContents(&painter, QRectF(0, 0, doc.textWidth(), box.height() * 720 / 25.4));
                }));
            return out;
        }
        TPreparedReport report;
        report.styles.push_back(style);
        TReportPage page;
        TPageItem item;
        item.kind = TObjectKind::RichText;
        item.rect = box;
        item.text = html;
        page.items.push_back(item);
        report.pages.push_back(page);
        TfmReportPreview w(report);
        add(QStringLiteral("firstMs"), timed([&] {
                w.show();
                (void)QTest::qWaitForWindowExposed(&w);
                w.grab();
            }));
        add(QStringLiteral("againMs"), timed([&] { w.grab(); }));
        add(QStringLiteral("searchMs"), timed([&] {
                if (!report.PlainText(report.pages[0].items[0]).contains(QStringLiteral("第4300节")))
                    qFatal("the article was not found");
            }));
        return out;
    }
    if (name.startsWith(QLatin1String("print-"))) {
        const QString html = name == QLatin1String("print-article-1mb") ? ordinaryArticle(4300, 220)
                                                                         : QStringLiteral("<table width=\"1\"><tr><td><p style=\"line-height:1000%\">") + QStringLiteral("字").repeated(30000);
        TItemStyle style;
        if (side == 1) {
            add(QStringLiteral("qtMs"), timed([&] {
                    QImage device;
                    QTextDocument doc;
                    layOutAsReport(doc, device, html, style, 180);
                    doc.size();
                }));
            return out;
        }
        for (const QString &key : side == 2 ? QStringList{QStringLiteral("laterRunMs")} : QStringList{QStringLiteral("firstMs"), QStringLiteral("keptMs")})
            add(key, timed([&] { RichTextHeight(html, style, 180); }));
        add(QStringLiteral("heightMm"), RichTextHeight(html, style, 180));
        return out;
    }
    const bool plain = name == QLatin1String("plain-2mb");
    const QString text = plain ? ordinaryPlain() : ordinaryArticle(name == QLatin1String("article-1mb") ? 4300 : 8000, name == QLatin1String("article-1mb") ? 220 : 200);
    add(QStringLiteral("chars"), double(text.size()));
    // The anchor: Qt's own document given the same text, in a process of its own.
    if (side == 1) {
        add(QStringLiteral("qtMs"), timed([&] {
                QTextDocument doc;
                plain ? doc.setPlainText(text) : doc.setHtml(text);
                layOutAndPaint(doc);
            }));
        return out;
    }
    // The program: opened the first time and again in this run; or, in a later run, opened with
    // the acceptance an earlier run kept.
    const QStringList keys = side == 2 ? QStringList{QStringLiteral("laterRunMs")} : QStringList{QStringLiteral("firstMs"), QStringLiteral("keptMs")};
    for (const QString &key : keys) {
        const double self = selfCpuMs();
        const double helper = helperCpuMs();
        add(key, timed([&] {
                TSafeTextDocument doc;
                if (!(plain ? doc.SetSafePlainText(text) : doc.SetSafeHtml(text)))
                    QTextStream(stderr) << name << " refused: " << doc.Problem() << Qt::endl;
                layOutAndPaint(doc);
            }));
        add(key + QStringLiteral("Cpu"), selfCpuMs() - self + helperCpuMs() - helper);
    }
    if (side == 0) {
        const double before = selfCpuMs();
        add(QStringLiteral("checkMs"), timed([&] {
                if (!plain)
                    TSafeTextDocument::Check(text + QStringLiteral(" "));
            }));
        add(QStringLiteral("checkCpu"), selfCpuMs() - before);
    }
    return out;
}

//! An ordinary article of about the characters given, its words told apart by a number, so that
//! each article is new to the run.
QString articleOfSize(int chars, int number)
{
    const int sections = std::max(1, chars / 250);
    return ordinaryArticle(sections, 220).replace(QStringLiteral("饮食原则"), QStringLiteral("饮食原则%1").arg(number));
}

//! The text of an under-load case: the article at the text cap, eight camera photographs as the
//! editor stores them, eight pictures of 1.9 MB.
QString loadedCase(const QString &name)
{
    if (name == QLatin1String("article-cap"))
        return ordinaryArticle(8000, 200) + QStringLiteral("<p>%1</p>").arg(QCoreApplication::applicationPid());
    QString html = QStringLiteral("<p>%1</p>").arg(QCoreApplication::applicationPid());
    for (int i = 0; i < 8; ++i) {
        QString source;
        if (name == QLatin1String("camera-photos")) {
            // A camera's 4000 x 3000 photograph of smooth light and some grain, as the editor
            // scales and stores it.
            QImage photo(4000, 3000, QImage::Format_RGB32);
            QRandomGenerator random(quint32(i + 1));
            for (int y = 0; y < photo.height(); ++y) {
                auto *line = reinterpret_cast<quint32 *>(photo.scanLine(y));
                for (int x = 0; x < photo.width(); ++x) {
                    const int grain = int(random.bounded(24));
                    line[x] = qRgb((x / 16 + grain) & 0xff, (y / 12 + grain) & 0xff, ((x + y) / 28 + i * 20 + grain) & 0xff);
                }
            }
            source = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(TvxRichEdit::PicturePng(photo).toBase64());
        } else {
            source = pictureOfData(1'900'000 - i);
        }
        html += QStringLiteral("<p><img src=\"%1\" width=\"640\"></p>").arg(source);
    }
    return html;
}

//! One opening run of Qt alone in this process: "key=value" pairs. Side 1 Qt's own QTextEdit
//! given the markup, shown and painted (for reference: it lays out only what it shows); side 2 the
//! floor, Qt's own QTextDocument given the markup and laid out whole at the narrowest view, in the
//! body's font, as the check must lay it out.
QString qtOpening(const QString &text, int side)
{
    QFont body(QGuiApplication::font().family());
    body.setPointSizeF(10.5);
    if (side == 2) {
        // The fonts of the article's scripts loaded first, as the helper loads them before it
        // says it is ready.
        QTextDocument warm;
        warm.setDefaultFont(body);
        warm.setHtml(QStringLiteral("<h2>第1节 饮食原则</h2><p>低盐饮食有助于控制血压。<b>Eat less salt.</b></p>"));
        warm.setTextWidth(TSafeTextDocument::kNarrowestViewPx);
        warm.size();
        double height = 0;
        const double ms = timed([&] {
            QTextDocument doc;
            doc.setDefaultFont(body);
            doc.setHtml(text);
            doc.setTextWidth(TSafeTextDocument::kNarrowestViewPx);
            height = doc.size().height();
        });
        return QStringLiteral("floorMs=%1 floorHeight=%2").arg(ms).arg(height);
    }
    QWidget window;
    window.resize(760, 560);
    auto *edit = new QTextEdit(&window);
    edit->setGeometry(10, 10, 700, 500);
    edit->document()->setDefaultFont(body);
    window.show();
    if (!runUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 10000))
        qFatal("the window did not show");
    const double ms = timed([&] {
        edit->setHtml(text);
        edit->viewport()->repaint();
    });
    return QStringLiteral("qtMs=%1").arg(ms);
}

//! The article of an opening case, the same in every process of a run: an ordinary article of
//! 100 KB, of 1 MB, at the text cap (1.88 M characters), or an under-load case.
QString openingArticle(const QString &name)
{
    if (name == QLatin1String("100kb"))
        return articleOfSize(100'000, 1);
    if (name == QLatin1String("1mb"))
        return articleOfSize(1'000'000, 1);
    if (name == QLatin1String("1.88m"))
        return ordinaryArticle(8000, 200);
    return loadedCase(name);
}

//! One opening in 知识库 in this process, as the operator opens an article: the knowledge window
//! shown with its tree, the helpers the warm-up starts ready, the article's category selected
//! and opened, then the Down key onto the article, timed to the key's own pass ("keyMs"), to its
//! text painted (its start, shown while the rest is checked, or the whole: "startMs") and to the
//! whole in the body, painted and writable ("wholeMs": what typing, a save or a print waits for);
//! the processor time of the program and of its helpers meanwhile. later: a later process of the
//! same home, which reads the acceptance the first kept in kvs.accepted.
QString knowledgeOpening(const QString &name)
{
    const QString text = openingArticle(name);
    const QByteArray home = qgetenv("KVS_HOME");
    TFormFixture fx;
    // The acceptances are kept in the run's home, which outlives the fixture's database: a later
    // process reads them there.
    qputenv("KVS_HOME", home);
    fx.rights[smKnowledge] = kAllPrivileges;
    fx.op->role = rlAdministrator;
    fx.db->exec(QStringLiteral("INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) "
                               "VALUES (0, '饮食指导', -1, 1, 7)"));
    const int category = fx.scalarInt(QStringLiteral("SELECT MAX(cID) FROM BaseInfoTree"));
    fx.db->exec(QStringLiteral("INSERT INTO TKnowledge (cTitle, cContent) VALUES ('低盐饮食', '%1')").arg(text));
    const int article = fx.scalarInt(QStringLiteral("SELECT MAX(cID) FROM TKnowledge"));
    fx.db->exec(QStringLiteral("INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) "
                               "VALUES (%1, '低盐饮食', %2, 2, 7)").arg(category).arg(article));
    TLocalUIService service;
    // The service installs the account's rights: the operator's are the fixture's.
    fx.installRights();
    QWidget host;
    host.resize(1200, 720);
    auto *panel = new QWidget(&host);
    panel->resize(1200, 700);
    service.EmbedKnowledgeManageForm(&host, panel);
    host.show();
    auto *manage = panel->findChild<TfmKnowledgeManage *>();
    if (!manage || !runUntil([&] { return manage->Tree()->topLevelItemCount() == 1 && manage->Tree()->topLevelItem(0)->text(0) == uTKnowledge::TreeRootCaption(); }, 60000))
        qFatal("the knowledge tree was not filled");
    // The helpers the warm-up starts, ready.
    TSafeTextDocument::StartCheckingAhead();
    {
        TSafeTextDocument warm;
        bool ready = false;
        warm.SetLater(QStringLiteral("<p>%1</p>").arg(QCoreApplication::applicationPid()), false, [&](bool) { ready = true; });
        if (!runUntil([&] { return ready; }, 60000))
            qFatal("the helper did not start");
    }
    if (!activate(&host))
        qFatal("the window took no focus");
    QTreeWidget *tree = manage->Tree();
    QTreeWidgetItem *node = nodeNamed(tree, QStringLiteral("饮食指导"));
    if (!node)
        qFatal("no category");
    clickNode(tree, node);
    QTest::keyClick(tree, Qt::Key_Right);
    settle();
    auto *body = manage->Editor()->findChild<TvxRichEdit *>(QStringLiteral("mmoContent"));
    const auto doc = [&] { return qobject_cast<TSafeTextDocument *>(body->document()); };
    const double self = selfCpuMs();
    const double helper = childrenCpuMs();
    QElapsedTimer wall;
    wall.start();
    QTest::keyClick(tree, Qt::Key_Down);
    const double keyMs = double(wall.nsecsElapsed()) / 1e6;
    // Every pass after the key's own until the whole is writable: the start, and the whole
    // arriving.
    TPassWatch::Start();
    if (!runUntil([&] { return !doc()->Checking() || doc()->ShowsLead(); }, 120000))
        qFatal("the check did not answer");
    body->viewport()->repaint();
    const double startMs = double(wall.nsecsElapsed()) / 1e6;
    if (!runUntil([&] { return !doc()->Checking() && !body->isReadOnly(); }, 120000))
        qFatal("the body was not made writable: %s", qPrintable(doc()->Problem()));
    body->viewport()->repaint();
    const double wholeMs = double(wall.nsecsElapsed()) / 1e6;
    TPassWatch::Stop();
    const double passMs = TPassWatch::instance().longestWall;
    const double helperMs = childrenCpuMs() - helper;
    const double selfMs = selfCpuMs() - self;
    if (!doc()->Problem().isEmpty() || doc()->ShowsLead() || doc()->characterCount() <= 1)
        qFatal("the article was not shown whole: %s", qPrintable(doc()->Problem()));
    return QStringLiteral("keyMs=%1 startMs=%2 wholeMs=%3 helperCpu=%4 programCpu=%5 passMs=%6 accepted=1")
        .arg(keyMs).arg(startMs).arg(wholeMs).arg(helperMs).arg(selfMs).arg(passMs);
}

//! Runs a case in a process of its own, in a home of its own unless given one (with no
//! acceptance kept, unless an earlier process of that home kept one); its "key=value" pairs.
QStringList runOne(const QStringList &arguments, const QString &givenHome = QString())
{
    QTemporaryDir home;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KVS_HOME"), givenHome.isEmpty() ? home.path() : givenHome);
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), arguments);
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(arguments.join(QLatin1Char(' '))), p.readAllStandardError().constData());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
}

//! Adds a process's "key=value" pairs to the statistics, each key prefixed.
void addPairs(std::map<QString, TStats> &stats, const QString &prefix, const QStringList &pairs)
{
    for (const QString &pair : pairs)
        stats[prefix + pair.section(QLatin1Char('='), 0, 0)].add(pair.section(QLatin1Char('='), 1).toDouble());
}

int openingBench(int runs)
{
    QTextStream out(stdout);
    out << "load average at the start " << loadAverage() << "; " << runs
        << " runs of each size, each side in a process of its own, the program's first opening, Qt's floor and Qt's editor taking turns at going first"
        << Qt::endl;
    const QStringList sizes{QStringLiteral("100kb"), QStringLiteral("1mb"), QStringLiteral("1.88m")};
    std::map<QString, TStats> stats;
    for (int run = 0; run < runs; ++run) {
        for (const QString &size : sizes) {
            QTemporaryDir home;
            for (int k = 0; k < 3; ++k) {
                switch ((run + k) % 3) {
                case 0:
                    addPairs(stats, size + QStringLiteral(" first "), runOne({QStringLiteral("--opening-one"), size}, home.path()));
                    // The later opening: a later process of the same home.
                    addPairs(stats, size + QStringLiteral(" later "), runOne({QStringLiteral("--opening-one"), size}, home.path()));
                    break;
                case 1:
                    addPairs(stats, size + QStringLiteral(" "), runOne({QStringLiteral("--qt-opening-one"), size, QStringLiteral("2")}));
                    break;
                default:
                    addPairs(stats, size + QStringLiteral(" "), runOne({QStringLiteral("--qt-opening-one"), size, QStringLiteral("1")}));
                    break;
                }
            }
        }
    }
    out << "min / median / max, ms from the Down key in 知识库's tree; load average at the end " << loadAverage() << Qt::endl;
    for (const QString &size : sizes) {
        const TStats &floor = stats[size + QStringLiteral(" floorMs")];
        const TStats &qt = stats[size + QStringLiteral(" qtMs")];
        out << size << " article:" << Qt::endl;
        out << "  floor, Qt's QTextDocument laid out whole at " << TSafeTextDocument::kNarrowestViewPx << " px: " << floor.text() << Qt::endl;
        out << "  reference, Qt's QTextEdit first paint: " << qt.text() << Qt::endl;
        for (const QString &when : {QStringLiteral("first"), QStringLiteral("later")}) {
            const QString key = size + QLatin1Char(' ') + when + QLatin1Char(' ');
            const TStats &whole = stats[key + QStringLiteral("wholeMs")];
            out << "  " << when << " opening: the key's own pass " << stats[key + QStringLiteral("keyMs")].text() << "; the start painted "
                << stats[key + QStringLiteral("startMs")].text() << Qt::endl;
            out << "    the whole, painted and writable: " << whole.text() << "; medians " << QString::number(whole.median() / floor.median(), 'f', 2)
                << "x the floor" << (when == QLatin1String("first") ? " (goal 1.3x, quiet)" : "") << ", "
                << QString::number(whole.median() / qt.median(), 'f', 2) << "x Qt's editor" << Qt::endl;
            out << "    processor time, the helpers: " << stats[key + QStringLiteral("helperCpu")].text() << "; the program: "
                << stats[key + QStringLiteral("programCpu")].text() << Qt::endl;
            out << "    the longest pass after the key's own, to the whole writable: " << stats[key + QStringLiteral("passMs")].text()
                << " (goal 50 ms)" << Qt::endl;
        }
    }
    // Every core busy: eight spinning processes beside the openings.
    std::vector<std::unique_ptr<QProcess>> spinners;
    for (int i = 0; i < 8; ++i) {
        spinners.push_back(std::make_unique<QProcess>());
        spinners.back()->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--spin")});
    }
    QThread::msleep(2000);
    out << "with eight spinning processes beside it, load average " << loadAverage() << "; deadline " << TTextMeasure::kDeadlineMs
        << " ms of the helper's processor time" << Qt::endl;
    for (const QString &name : {QStringLiteral("1.88m"), QStringLiteral("camera-photos"), QStringLiteral("pictures-1.9mb")}) {
        std::map<QString, TStats> s;
        for (int run = 0; run < runs; ++run)
            addPairs(s, QString(), runOne({QStringLiteral("--opening-one"), name}));
        const QList<double> accepted = s[QStringLiteral("accepted")].ms;
        out << name << ": accepted " << std::accumulate(accepted.begin(), accepted.end(), 0.0) << " of " << accepted.size()
            << " (goal all); the operator's wait, the Down key to the whole painted and writable: " << s[QStringLiteral("wholeMs")].text()
            << "; the helpers' processor time " << s[QStringLiteral("helperCpu")].text() << " (goal at most half the deadline)" << Qt::endl;
    }
    for (auto &spinner : spinners)
        spinner->kill();
    for (auto &spinner : spinners)
        spinner->waitForFinished();
    out << "load average at the end " << loadAverage() << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--one"))
        return measureOne(args.value(2), args.value(3).toInt(), args.value(4));
    if (args.value(1) == QLatin1String("--spin")) {
        volatile quint64 spins = 0;
        for (;;)
            spins = spins + 1;
    }
    if (args.value(1) == QLatin1String("--opening-one")) {
        QTextStream(stdout) << knowledgeOpening(args.value(2)) << Qt::endl;
        return 0;
    }
    if (args.value(1) == QLatin1String("--qt-opening-one")) {
        QTextStream(stdout) << qtOpening(openingArticle(args.value(2)), args.value(3).toInt()) << Qt::endl;
        return 0;
    }
    if (args.contains(QLatin1String("--opening")))
        return openingBench(std::max(1, argValue(args, QStringLiteral("--runs"), QStringLiteral("5")).toInt()));
    if (args.value(1) == QLatin1String("--measured-one")) {
        QTextStream(stdout) << measuredOne(args.value(2), args.value(3).toInt()) << Qt::endl;
        return 0;
    }
    if (args.contains(QLatin1String("--measured"))) {
        QTextStream out(stdout);
        const int runs = std::max(1, argValue(args, QStringLiteral("--runs"), QStringLiteral("5")).toInt());
        QStringList cases = QStringList{QStringLiteral("helper")} + kOpened + QStringList{QStringLiteral("preview-article-1mb")} + kFrozen;
        if (const QString only = argValue(args, QStringLiteral("--cases")); !only.isEmpty())
            cases = only.split(QLatin1Char(','));
        out << "load average at the start " << loadAverage() << "; " << runs << " runs of each case, each in a process" << Qt::endl;
        std::map<QString, std::map<QString, TStats>> stats;
        for (int run = 0; run < runs; ++run) {
            for (const QString &name : cases) {
                // Each run starts with nothing kept; the program and its anchor take turns at
                // going first, and the later run follows the program's first.
                QTemporaryDir home;
                QList<int> sides{0};
                if (kOpened.contains(name) && name != QLatin1String("print-table-1px-30k"))
                    sides = run % 2 ? QList<int>{1, 0, 2} : QList<int>{0, 2, 1};
                else if (name == QLatin1String("preview-article-1mb"))
                    sides = run % 2 ? QList<int>{1, 0} : QList<int>{0, 1};
                for (const int side : sides) {
                    QProcess p;
                    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                    env.insert(QStringLiteral("KVS_HOME"), home.path());
                    p.setProcessEnvironment(env);
                    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--measured-one"), name, QString::number(side)});
                    if (!p.waitForFinished(-1) || p.exitCode() != 0)
                        qFatal("%s failed: %s", qPrintable(name), p.readAllStandardError().constData());
                    if (run == 0)
                        QTextStream(stderr) << p.readAllStandardError();
                    for (const QString &pair : QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' ')))
                        stats[name][pair.section(QLatin1Char('='), 0, 0)].add(pair.section(QLatin1Char('='), 1).toDouble());
                }
            }
        }
        out << "min / median / max (ms of wall-clock time; Cpu: ms of processor time, the helper's included); load average at the end "
            << loadAverage() << Qt::endl;
        for (const QString &name : cases) {
            auto &s = stats[name];
            for (auto &[key, st] : s)
                if (!key.isEmpty())
                    out << name << " " << key << ": " << st.text() << Qt::endl;
            if (!s.count(QStringLiteral("qtMs")))
                continue;
            const double qt = s[QStringLiteral("qtMs")].median();
            if (!s.count(QStringLiteral("keptMs"))) {
                out << name << " medians against Qt's own document laid out and drawn: the page painted again "
                    << QString::number(s[QStringLiteral("againMs")].median() / qt, 'f', 3) << "x, a search "
                    << QString::number(s[QStringLiteral("searchMs")].median() / qt, 'f', 3) << "x (goal under 0.1x)" << Qt::endl;
                continue;
            }
            out << name << " medians against Qt's own document: first " << QString::number(s[QStringLiteral("firstMs")].median() / qt, 'f', 2)
                << "x (goal 2x), again in the run " << QString::number(s[QStringLiteral("keptMs")].median() / qt, 'f', 2)
                << "x, in a later run " << QString::number(s[QStringLiteral("laterRunMs")].median() / qt, 'f', 2) << "x (goal 1.2x)" << Qt::endl;
        }
        return 0;
    }

    QTextStream out(stdout);
    const int runs = std::max(1, argValue(args, QStringLiteral("--runs"), QStringLiteral("5")).toInt());
    const QString only = argValue(args, QStringLiteral("--cases"));
    const QStringList cases = only.isEmpty() ? kCases : only.split(QLatin1Char(','));
    out << "load average at the start " << loadAverage() << "; " << runs << " runs of each side, alternated" << Qt::endl;
    QTemporaryDir dir;
    const QString pictureFile = dir.filePath(QStringLiteral("pictures.frp"));
    if (cases.contains(QLatin1String("picture-budget"))) {
        QFile f(pictureFile);
        if (!f.open(QIODevice::WriteOnly) || f.write(picturesPastTheBudget()) < 0)
            qFatal("cannot write the crafted report file");
    }
    std::map<QString, std::map<QString, TStats>> stats;
    for (int run = 0; run < runs; ++run) {
        for (const QString &name : cases) {
            // The sides take turns at going first: the input, its anchor, one step past the cap,
            // Qt's own document given the same markup.
            QList<int> sides{0, 1};
            if (hasPast(name))
                sides << 2;
            if (drawsPictures(name))
                sides << 3;
            for (int k = 0; k < sides.size(); ++k) {
                const int which = sides.at((run + k) % sides.size());
                // Each process starts with no acceptance kept: the input is measured every time.
                QTemporaryDir home;
                QProcess p;
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert(QStringLiteral("KVS_HOME"), home.path());
                p.setProcessEnvironment(env);
                p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one"), name, QString::number(which), pictureFile});
                if (!p.waitForFinished(-1) || p.exitCode() != 0)
                    qFatal("%s failed: %s", qPrintable(name), p.readAllStandardError().constData());
                const QString line = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
                const QString side = which == 1 ? QStringLiteral("anchor") : which == 2 ? QStringLiteral("past")
                                   : which == 3 ? QStringLiteral("qt") : QStringLiteral("input");
                for (const QString &pair : line.split(QLatin1Char(' '))) {
                    const QString key = pair.section(QLatin1Char('='), 0, 0);
                    stats[name][side + QLatin1Char(' ') + key].add(pair.section(QLatin1Char('='), 1).toDouble());
                }
            }
        }
    }
    out << "min / median / max; load average at the end " << loadAverage() << Qt::endl;
    for (const QString &name : cases) {
        auto &s = stats[name];
        out << name << ":" << Qt::endl;
        if (name.startsWith(QLatin1String("key-picture-"))) {
            out << "  a key and its repaint, " << (name == QLatin1String("key-picture-bytes") ? "pictures at the data cap: " : "a picture at the editor's most: ") << s[QStringLiteral("input ms")].text() << ", processor "
                << s[QStringLiteral("input cpuMs")].text() << "   goal < 50 ms" << Qt::endl;
            out << "  anchor, a picture of one colour of the same size:    " << s[QStringLiteral("anchor ms")].text() << ", processor "
                << s[QStringLiteral("anchor cpuMs")].text() << Qt::endl;
            out << "  anchor, Qt's editor given the same markup:           " << s[QStringLiteral("qt ms")].text() << ", processor "
                << s[QStringLiteral("qt cpuMs")].text() << Qt::endl;
            continue;
        }
        out << "  crafted input, time:          " << s[QStringLiteral("input ms")].text() << "   goal < 2000 ms" << Qt::endl;
        if (const QList<double> late = s[QStringLiteral("input late")].ms; std::accumulate(late.begin(), late.end(), 0.0) > 0)
            out << "  refused past the deadline:    " << std::accumulate(late.begin(), late.end(), 0.0) << " times in " << late.size()
                << " runs (checked and opened in each)" << Qt::endl;
        out << "  anchor, time:                 " << s[QStringLiteral("anchor ms")].text() << Qt::endl;
        out << "  crafted input, added memory:  " << s[QStringLiteral("input addedMb")].text().replace(QLatin1String(" ms"), QLatin1String(" MB"))
            << "   goal < 200 MB" << Qt::endl;
        out << "  anchor, added memory:         " << s[QStringLiteral("anchor addedMb")].text().replace(QLatin1String(" ms"), QLatin1String(" MB"))
            << Qt::endl;
        if (drawsPictures(name)) {
            const double ratio = s[QStringLiteral("input ms")].median() / s[QStringLiteral("qt ms")].median();
            out << "  anchor, Qt's document given the same markup, time: " << s[QStringLiteral("qt ms")].text() << " (the input "
                << QString::number(ratio, 'f', 2) << "x of it)" << Qt::endl;
            out << "  anchor, Qt's document given the same markup, added memory: "
                << s[QStringLiteral("qt addedMb")].text().replace(QLatin1String(" ms"), QLatin1String(" MB")) << Qt::endl;
        }
        if (!hasPast(name))
            continue;
        const auto mb = [&](const QString &key) { return s[key].text().replace(QLatin1String(" ms"), QLatin1String(" MB")); };
        if (s.count(QStringLiteral("input checkMs")))
            out << "  check alone at the cap:       " << s[QStringLiteral("input checkMs")].text() << ", " << mb(QStringLiteral("input checkMb"))
                << Qt::endl;
        out << "  past the cap, refused, time:  " << s[QStringLiteral("past ms")].text() << "   goal < 2000 ms" << Qt::endl;
        out << "  past the cap, added memory:   " << mb(QStringLiteral("past addedMb")) << "   goal < 200 MB" << Qt::endl;
        if (s.count(QStringLiteral("past checkMs")))
            out << "  check alone past the cap:     " << s[QStringLiteral("past checkMs")].text() << ", " << mb(QStringLiteral("past checkMb"))
                << Qt::endl;
    }
    return 0;
}
