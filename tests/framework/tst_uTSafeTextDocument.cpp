// Stored and typed text shown as text: the documents the program lays out load only the pictures
// their text carries and refuse a text over a cap; the forms' labels show data as plain text.
#include "TestLayoutHelper.h"
#include "TestSupport.h"
#include "uTBackgroundWork.h"
#include "uTSafeTextDocument.h"
#include "uTTextMeasure.h"

#include <QBuffer>
#include <QDirIterator>
#include <QGuiApplication>
#include <QImage>
#include <QAbstractTextDocumentLayout>
#include <QTemporaryDir>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>
#include <QTest>
#include <QXmlStreamReader>
#include <cmath>
#include <csignal>
#include <sys/stat.h>
#include <optional>
#include <vector>
#include <unistd.h>

namespace {

QString pngDataUrl(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

//! A picture one pixel wide and 999,999 tall: 44 KB of data, a column a million pixels long
//! wherever it shows.
QString tallPicture()
{
    static const QString url = [] {
        QImage image(1, 999999, QImage::Format_Mono);
        image.fill(1);
        return pngDataUrl(image);
    }();
    return url;
}

//! Elements open inside one another, each holding a letter.
QString nested(int depth)
{
    return QStringLiteral("<div>x").repeated(depth) + QStringLiteral("</div>").repeated(depth);
}

//! Tables inside one another, each cell holding a letter and the next table.
QString nestedTables(int depth)
{
    return QStringLiteral("<table><tr><td>x").repeated(depth);
}

//! A table of rows by four cells.
QString tableOfRows(int rows)
{
    return QStringLiteral("<table>") + QStringLiteral("<tr><td>a<td>b<td>c<td>d</tr>").repeated(rows) + QStringLiteral("</table>");
}

//! A picture of one colour: its data is a few kilobytes whatever its size.
QString plainPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_Mono);
    image.fill(1);
    return pngDataUrl(image);
}

int tableDepth(QTextFrame *frame)
{
    int deepest = 0;
    for (QTextFrame *child : frame->childFrames())
        deepest = std::max(deepest, tableDepth(child));
    return deepest + (qobject_cast<QTextTable *>(frame) ? 1 : 0);
}

//! What Qt builds from the text, read back from its document: the deepest nesting of tables,
//! the cells of all tables, the items of the longest list.
QString built(const QString &measure, const QString &html)
{
    QTextDocument doc;
    doc.setHtml(html);
    if (measure == QLatin1String("tables"))
        return QString::number(tableDepth(doc.rootFrame()));
    qint64 n = 0;
    if (measure == QLatin1String("cells")) {
        QList<QTextFrame *> frames{doc.rootFrame()};
        while (!frames.isEmpty()) {
            QTextFrame *f = frames.takeLast();
            if (auto *t = qobject_cast<QTextTable *>(f))
                n += qint64(t->rows()) * t->columns();
            frames << f->childFrames();
        }
    } else {
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            if (b.textList())
                n = std::max<qint64>(n, b.textList()->count());
    }
    return QString::number(n);
}

//! The refusal of a text laid out taller than the screen's bound.
const QString &tallRefusal()
{
    static const QString tall = QStringLiteral("排版后的高度超过2000000像素");
    return tall;
}

//! The deadline of a text expected to be refused (deadlineFor).
constexpr int kRefusalDeadlineMs = 2200;

//! Whether a text was refused as expected: one laid out taller than a bound may be stopped by
//! the deadline first, on a slower machine, before its layout ends.
bool refusedAs(const QString &problem, const QString &expected)
{
    if (problem == expected)
        return true;
    static const QString late = QStringLiteral("排版超过%1秒处理器时间").arg(kRefusalDeadlineMs / 1000.0);
    return (expected.startsWith(u"排版后的高度") || expected.startsWith(u"打印排版后的高度")) && problem == late;
}

//! A text expected to be laid out is given a long deadline: whether it is accepted is what its
//! row asks, and how long its layout takes is the benchmark's to say (a busy machine stretches
//! processor time too). A text expected to be refused is given a short one: the rule is what
//! its row asks, and a refusal by time stands for the bound it did not come to.
[[nodiscard]] auto deadlineFor(const QString &expected)
{
    TTextMeasure::SetLimits(expected.isEmpty() ? 60000 : kRefusalDeadlineMs, -1, -1);
    return qScopeGuard([] { TTextMeasure::SetLimits(TTextMeasure::kDeadlineMs, -1, -1); });
}

//! An article as the editor writes it: sections of a heading and a paragraph of ordinary text,
//! each paragraph of `chars` characters, with a line break (Shift+Enter) every `line`.
QString article(int sections, int chars, int line = 0)
{
    static const QString sentence = QStringLiteral("低盐饮食有助于控制血压，每日食盐不超过5克。Eat less salt, and more vegetables. ");
    QString paragraph = sentence.repeated(chars / sentence.size() + 1).left(chars);
    if (line > 0)
        for (qsizetype at = line; at < paragraph.size(); at += line + 1)
            paragraph.insert(at, QChar::LineSeparator);
    QString html = QStringLiteral("<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">p, li { white-space: "
                                  "pre-wrap; }</style></head><body>");
    for (int i = 0; i < sections; ++i)
        html += QStringLiteral("<h2>第%1节 饮食原则</h2><p>%2</p>").arg(i + 1).arg(paragraph);
    return html + QStringLiteral("</body></html>");
}

//! A style sheet of `rules` rules of a class each.
QString styleRules(int rules)
{
    QString sheet = QStringLiteral("<style>");
    for (int i = 0; i < rules; ++i)
        sheet += QStringLiteral(".c%1 { color: #%2 }").arg(i).arg(i % 0x1000, 3, 16, QLatin1Char('0'));
    return sheet + QStringLiteral("</style>");
}

//! What a run of the program, in its own process with its data in home, answers for a text:
//! the refusal (empty when accepted) and whether it started a layout helper to measure it.
struct TRun
{
    QString problem;
    bool measured = false;
};

//! The environment variable that makes the test's helper a stand-in that misbehaves (as its mode
//! argument does) under the working helper's own arguments, and so its identity.
constexpr char kHelperModeVariable[] = "KVS_TEST_HELPER_MODE";

TRun runChecking(const QString &home, const QString &text, const QStringList &helperArguments = {}, const QString &helperMode = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KVS_HOME"), home);
    if (!helperMode.isEmpty())
        env.insert(QString::fromLatin1(kHelperModeVariable), helperMode);
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--check-text"), text} + helperArguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {QStringLiteral("the run failed"), false};
    const QStringList answer = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\t'));
    return {answer.value(0), answer.value(1).trimmed() == QLatin1String("measured")};
}

//! The file of the acceptances kept in home.
QString keptFile(const QString &home)
{
    return home + QStringLiteral("/kvs.accepted");
}

} // namespace

class tst_uTSafeTextDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void caps_data();
    void caps();
    void structures_data();
    void structures();
    void qtsOwnMarkupPasses_data();
    void qtsOwnMarkupPasses();
    void pictureBudgetSetBoundsTheCheck_data();
    void pictureBudgetSetBoundsTheCheck();
    void pictureDecodedOnce();
    void programsOwnRichTextPasses();
    void plainTextTabs();
    void longUnbrokenTextWrapsAnywhere_data();
    void longUnbrokenTextWrapsAnywhere();
    void unbrokenRunsAsQtBreaksThem_data();
    void unbrokenRunsAsQtBreaksThem();
    void onlyCarriedPicturesLoad_data();
    void onlyCarriedPicturesLoad();
    void formLabelsShowPlainText();
    void toolTipsShowPlainText();
    void measuredShapes_data();
    void measuredShapes();
    void helperFailuresRefuse_data();
    void helperFailuresRefuse();
    void laidOutAsShown_data();
    void laidOutAsShown();
    void startToldBeforeTheWhole_data();
    void startToldBeforeTheWhole();
    void printedPicturesMeasuredShrunk();
    void acceptancesKeptAcrossRuns();
    void keptVerdictShownWithoutHoldingThePass_data();
    void keptVerdictShownWithoutHoldingThePass();
    void wholeArrivesParsedBeside_data();
    void wholeArrivesParsedBeside();
    void arrivalGivesWayToAnotherText();
    void printedWholeHandedToItsOwner_data();
    void printedWholeHandedToItsOwner();
    void keptFileNotTrusted_data();
    void keptFileNotTrusted();
    void othersKeptFileNotTrusted_data();
    void othersKeptFileNotTrusted();
    void capsRefusalsKeptAndReadBeside_data();
    void capsRefusalsKeptAndReadBeside();
    void rulesShowAndPrint_data();
    void rulesShowAndPrint();
};

void tst_uTSafeTextDocument::caps_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("problem"); // empty: laid out
    const qsizetype text = TSafeTextDocument::kMaxTextChars;
    const QString shell = QStringLiteral("<p></p>");
    QTest::newRow("text at the cap") << shell.left(3) + QStringLiteral("words ").repeated(text / 6).left(text - shell.size()) + shell.mid(3)
                                     << QString();
    QTest::newRow("text over the cap") << shell.left(3) + QString(text - shell.size() + 1, QLatin1Char('a')) + shell.mid(3)
                                       << QStringLiteral("文字和标记超过2MB");
    QTest::newRow("depth at the cap") << nested(TSafeTextDocument::kMaxDepth) << QString();
    QTest::newRow("depth over the cap") << nested(TSafeTextDocument::kMaxDepth + 1) << QStringLiteral("标记嵌套超过64层");
    QTest::newRow("100,000 nested elements") << nested(100000) << QStringLiteral("标记嵌套超过64层");
    // Items and cells a following one closes do not nest; void elements never do.
    QTest::newRow("unclosed items") << QStringLiteral("<ul>") + QStringLiteral("<li>a").repeated(500) + QStringLiteral("</ul>")
                                    << QString();
    QTest::newRow("line breaks") << QStringLiteral("a<br>").repeated(500) << QString();
    // Qt's parser opens an element at every "<": blanks may follow it, and any word, quoted or
    // not, names the element. Each spelling nested past the cap is refused.
    const QString deep = QStringLiteral("标记嵌套超过64层");
    const int past = TSafeTextDocument::kMaxDepth + 1;
    QTest::newRow("blank before the name") << QStringLiteral("< div>x").repeated(past) << deep;
    QTest::newRow("tab before the name") << QStringLiteral("<\tb>x").repeated(past) << deep;
    QTest::newRow("line feed before the name") << QStringLiteral("<\nb>x").repeated(past) << deep;
    QTest::newRow("double-quoted name") << QStringLiteral("<\"div\">x").repeated(past) << deep;
    QTest::newRow("single-quoted name") << QStringLiteral("<'d v'>x").repeated(past) << deep;
    QTest::newRow("punctuation name") << QStringLiteral("<.>x").repeated(past) << deep;
    QTest::newRow("input and link hold what follows") << QStringLiteral("<input><link>").repeated(past) << deep;
    QTest::newRow("options nest") << QStringLiteral("<option>x").repeated(past) << deep;
    QTest::newRow("quoted attribute holding >") << QStringLiteral("<b title=\"/>\">x").repeated(past) << deep;
    QTest::newRow("blank after the slash does not close") << (QStringLiteral("<b>x").repeated(past) + QStringLiteral("</ b>").repeated(past)) << deep;
    // What Qt reads as no element, or as one a slash closes, does not nest.
    QTest::newRow("nameless tags") << QStringLiteral("<>x< >y<\"\">z").repeated(500) << QString();
    QTest::newRow("closed by a slash") << QStringLiteral("<div/>x<span a=b />y").repeated(500) << QString();
    QTest::newRow("blank before a closing name") << QStringLiteral("< b>x< /b>").repeated(500) << QString();
    QTest::newRow("comments and declarations") << QStringLiteral("<!-- <div> --><!DOCTYPE html>< !-- <b> -->").repeated(500) << QString();
    // Base64 holds three bytes in four characters: the picture's data does not count as text.
    const qsizetype pictureChars = TSafeTextDocument::kMaxOnePictureBytes / 3 * 4;
    const QString largest = QStringLiteral("<img src=\"data:image/png;base64,%1\">").arg(QString(pictureChars, QLatin1Char('A')));
    const int most = int(TSafeTextDocument::kMaxPictureBytes / TSafeTextDocument::kMaxOnePictureBytes);
    QTest::newRow("pictures at the cap") << largest.repeated(most) << QString();
    // One more picture of what they leave of the cap and a byte.
    const qint64 over = TSafeTextDocument::kMaxPictureBytes - most * (pictureChars / 4 * 3) + 1;
    QTest::newRow("pictures over the cap")
        << largest.repeated(most) + QStringLiteral("<img src=\"data:image/png;base64,%1\">").arg(QString((over + 2) / 3 * 4, QLatin1Char('A')))
        << QStringLiteral("图片超过16MB");
    // Base64 pads the last group with "="; a picture of exactly the cap is within it.
    const qsizetype exactChars = (TSafeTextDocument::kMaxOnePictureBytes + 2) / 3 * 4;
    const int padding = int(2 - (TSafeTextDocument::kMaxOnePictureBytes + 2) % 3);
    QTest::newRow("picture of exactly the cap")
        << QStringLiteral("<img src=\"data:image/png;base64,%1%2\">")
               .arg(QString(exactChars - padding, QLatin1Char('A')), QString(padding, QLatin1Char('=')))
        << QString();
    QTest::newRow("one picture past the cap, the pictures within theirs")
        << QStringLiteral("<img src=\"data:image/png;base64,%1AAAA\">").arg(QString(pictureChars, QLatin1Char('A')))
        << QStringLiteral("一张图片超过2MB");

    // A block's lengths hold for every element inside it, as Qt carries them down. The texts
    // past the laid height lay out at about one and a half to two times it, short of the 2^23
    // pixels where Qt's layout stops making progress: they are refused by the bound they pass,
    // where a taller one would wait out the deadline, at every check.
    const QString tall = tallRefusal();
    const QString styled = QStringLiteral("<div style=\"font-size:96px;line-height:1000%;margin-left:2000px\">");
    for (const char *inner : {"b", "span", "i", "p", "div"}) {
        const QString open = QStringLiteral("<%1>").arg(QLatin1String(inner));
        const QString close = QStringLiteral("</%1>").arg(QLatin1String(inner));
        for (int times = 1; times <= 2; ++times) {
            // A paragraph closes the one before it, and leaves the block's line height behind.
            const int letters = qstrcmp(inner, "p") == 0 && times == 2 ? 20000 : 2500;
            QTest::newRow(qPrintable(QStringLiteral("a styled block's text inside %1 x%2").arg(open).arg(times)))
                << styled + open.repeated(times) + QStringLiteral("字").repeated(letters) + close.repeated(times) + QStringLiteral("</div>")
                << tall;
        }
    }
    QTest::newRow("a block's margin around a long text inside <i>")
        << QStringLiteral("<div style=\"margin-left:2000px\"><i>") + QStringLiteral("字").repeated(200000) << tall;
    QTest::newRow("a block's font and line height around a long text inside <p>")
        << QStringLiteral("<div style=\"font-size:96px;line-height:1000%\"><p>") + QStringLiteral("字").repeated(8000) << tall;
    // A picture counts as Qt reads its source and as the document decodes it, at every use,
    // however the source is written: three a million pixels tall, one above the other.
    const QString base64 = tallPicture().section(QLatin1Char(','), 1);
    QString lines;
    for (qsizetype i = 0; i < base64.size(); i += 76)
        lines += base64.mid(i, 76) + QLatin1String("\r\n");
    const QString header = QStringLiteral("data:image/png;base64,");
    const struct
    {
        const char *name;
        QString img;
    } sources[] = {
        {"a blank after =", QStringLiteral("<img src= %1>").arg(tallPicture())},
        {"a decimal entity", QStringLiteral("<img src=\"&#100;%1\">").arg(tallPicture().mid(1))},
        {"a hexadecimal entity", QStringLiteral("<img src=\"&#x64;%1\">").arg(tallPicture().mid(1))},
        {"a blank after the comma", QStringLiteral("<img src=\"%1 %2\">").arg(header, base64)},
        {"a payload in lines", QStringLiteral("<img src=\"%1\r\n%2\">").arg(header, lines)},
        {"a payload written in escapes", QStringLiteral("<img src=\"%1%2\">").arg(header, QString(base64).replace(QLatin1Char('i'), QLatin1String("%69")))},
        {"an upper-case attribute", QStringLiteral("<IMG SRC=\"%1\">").arg(tallPicture())},
        {"an attribute named through an entity", QStringLiteral("<img s&#114;c=\"%1\">").arg(tallPicture())},
    };
    for (const auto &source : sources)
        QTest::newRow(qPrintable(QStringLiteral("a tall picture shown 3 times, %1").arg(QLatin1String(source.name))))
            << (source.img + QStringLiteral("<br>")).repeated(3) << tall;
    // Padding and spacing add to every row's height, not only to the width.
    const QString padded = QStringLiteral("<table cellpadding=2000 cellspacing=2000>");
    QTest::newRow("2,000 rows of a padded table") << padded + QStringLiteral("<tr><td>x</td></tr>").repeated(2000) + QStringLiteral("</table>")
                                                  << tall;
    QTest::newRow("6,000 rows of a padded table") << padded + QStringLiteral("<tr><td>x</td></tr>").repeated(6000) + QStringLiteral("</table>")
                                                  << tall;
    // A negative line height lays the text out upwards, out of the scroll bar's reach.
    const QString negative = QStringLiteral("line-height小于0");
    QTest::newRow("a negative proportional line height")
        << QStringLiteral("<p style=\"line-height:-10000000%\">") + QStringLiteral("words ").repeated(300) << negative;
    QTest::newRow("a negative line height inside <b>")
        << QStringLiteral("<div style=\"line-height:-50%\"><b>") + QStringLiteral("words ").repeated(300) << negative;
    QTest::newRow("a negative line distance")
        << QStringLiteral("<p style=\"line-height:-100px; -qt-line-height-type:line-distance\">") + QStringLiteral("words ").repeated(300)
        << negative;
}

// Would break if a text over a cap reached Qt's layout (a hang, or gigabytes), or if a text
// within the caps were refused.
void tst_uTSafeTextDocument::caps()
{
    QFETCH(QString, html);
    QFETCH(QString, problem);
    const auto deadline = deadlineFor(problem);
    const QString checked = TSafeTextDocument::Check(html);
    QVERIFY2(refusedAs(checked, problem), qPrintable(checked));
    TSafeTextDocument doc;
    QCOMPARE(doc.SetSafeHtml(html), problem.isEmpty());
    QVERIFY2(refusedAs(doc.Problem(), problem), qPrintable(doc.Problem()));
    if (!problem.isEmpty())
        QCOMPARE(doc.toPlainText(), TSafeTextDocument::RefusalText(doc.Problem()));
}

void tst_uTSafeTextDocument::structures_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("problem"); // empty: laid out
    QTest::addColumn<QString>("measure"); // what Qt's own document is read back for
    QTest::addColumn<QString>("qtBuilds");
    const QString tables = QStringLiteral("表格嵌套超过8层");
    const QString cells = QStringLiteral("表格单元格超过10000个");
    const QString elements = QStringLiteral("标记元素和段落超过20000个");
    const QString floats = QStringLiteral("浮动的图片和表格超过100个");
    const QString oneList = QStringLiteral("一个列表超过2000项");
    QTest::newRow("tables nested at the cap") << nestedTables(8) << QString() << "tables" << "8";
    QTest::newRow("tables nested one past the cap") << nestedTables(9) << tables << "tables" << "9";
    // Qt moves the row group, row and cell up to their table, so the "</g>" between them closes
    // nothing there; each table opens inside the cell before it.
    QTest::newRow("closings of elements Qt moved away")
        << QStringLiteral("<table><g><tbody></g><g><tr></g><g><td></g>").repeated(24) << tables << "tables" << "24";
    QTest::newRow("a table named through an entity") << QStringLiteral("<t&#97;ble><tr><td>x").repeated(9) << tables << "tables" << "9";
    // Qt returns to the element that held a line break when its closing follows it.
    QTest::newRow("a line break's closing returns into the cell")
        << QStringLiteral("<table><tr><td><br></table></br>").repeated(9) << tables << "tables" << "9";
    QTest::newRow("rows left open in one table") << QStringLiteral("<table>") + QStringLiteral("<tr><td>x").repeated(70) << QString()
                                                 << "cells" << "70";
    QTest::newRow("rows without their table") << QStringLiteral("<tr><td>x").repeated(70) << QString() << "cells" << "70";
    QTest::newRow("cells without their row") << QStringLiteral("<td>x").repeated(70) << QString() << "cells" << "70";
    QTest::newRow("cells at the cap") << tableOfRows(2500) << QString() << "cells" << "10000";
    QTest::newRow("cells one row past the cap") << tableOfRows(2500) + QStringLiteral("<table><tr><td>x</table>") << cells << "cells"
                                                << "10001";
    QTest::newRow("cells without their table past the cap") << QStringLiteral("<td>x").repeated(10001) << cells << "cells" << "10001";
    QTest::newRow("rows of one wide cell") << QStringLiteral("<table><tr><td colspan=\"5000\">x") + QStringLiteral("<tr><td>y").repeated(2)
                                           << cells << "cells" << "15000";
    // A table nested five deep is counted 32 times over.
    QTest::newRow("cells of a nested table, each pass counted") << nestedTables(4) + tableOfRows(200) << cells << "cells" << "804";
    QTest::newRow("text of a nested table, each pass counted")
        << nestedTables(8) + QStringLiteral("words ").repeated(3000) << QStringLiteral("嵌套表格中的文字过多") << "tables" << "8";
    QTest::newRow("text of tables nested at the cap") << nestedTables(8) + QStringLiteral("words ").repeated(340) << QString()
                                                      << "tables" << "8";
    QTest::newRow("list at the cap") << QStringLiteral("<ul>") + QStringLiteral("<li>item").repeated(2000) << QString() << "items" << "2000";
    QTest::newRow("list one past the cap") << QStringLiteral("<ol>") + QStringLiteral("<li>item").repeated(2001) << oneList << "items"
                                           << "2001";
    // Each line of preformatted text in an item is an item of the list.
    QTest::newRow("lines of one item") << QStringLiteral("<ul><li style=\"white-space:pre\">") + QStringLiteral("item\n").repeated(2001)
                                       << oneList << "items" << "2002";
    QTest::newRow("lists together past the cap")
        << (QStringLiteral("<ul>") + QStringLiteral("<li>item").repeated(2000) + QStringLiteral("</ul>")).repeated(3)
        << QStringLiteral("列表项共超过5000项") << "items" << "2000";
    // A paragraph closes the inline elements of the paragraph before it: these do not nest.
    QTest::newRow("paragraphs left open in bold") << QStringLiteral("<p><b>x").repeated(70) << QString() << "" << "";
    QTest::newRow("lists nested to the depth cap") << QStringLiteral("<ul><li>x").repeated(32) << QString() << "items" << "1";
    QTest::newRow("paragraphs at the cap") << QStringLiteral("<p>a</p>").repeated(20000) << QString() << "" << "";
    QTest::newRow("paragraphs one past the cap") << QStringLiteral("<p>a</p>").repeated(20001) << elements << "" << "";
    QTest::newRow("line breaks past the cap") << QStringLiteral("a<br>").repeated(20001) << elements << "" << "";
    QTest::newRow("floating pictures at the cap") << QStringLiteral("<img align=left width=20 height=20>word ").repeated(100) << QString()
                                                  << "" << "";
    QTest::newRow("floating pictures one past the cap") << QStringLiteral("<img align=\"right\" width=20 height=20>word ").repeated(101)
                                                        << floats << "" << "";
    QTest::newRow("tables floated by a style sheet")
        << QStringLiteral("<style>table { float: left }</style>") + QStringLiteral("<table><tr><td>x</td></tr></table>word ").repeated(101)
        << floats << "" << "";
    QTest::newRow("tables floated by an escaped style sheet")
        << QStringLiteral("<style>table { \\66 loat: left }</style>") + QStringLiteral("<table><tr><td>x</td></tr></table>word ").repeated(101)
        << floats << "" << "";
    QTest::newRow("pictures floated by an escaped style")
        << QStringLiteral("<img style=\"fl\\oat: right\" width=20 height=20>word ").repeated(101) << floats << "" << "";
    // A style sheet whose only backslash is in a string floats nothing.
    QTest::newRow("a backslash in a style sheet's string")
        << QStringLiteral("<style>li::marker { content: \"\\2610\" }</style>") + QStringLiteral("<table><tr><td>x</td></tr></table>word ").repeated(101)
        << QString() << "" << "";

    // The lengths Qt lays out, each at its bound and past it: past it, a short text froze the
    // layout for minutes (a line height of 10,000,000%, a letter of 5000 pixels, a picture drawn
    // 100,000 pixels wide, a margin of 100,000 pixels around a long text).
    const QString words = QStringLiteral("words ").repeated(300);
    const QString letters = QStringLiteral("字").repeated(19000);
    QTest::newRow("line height at the bound") << QStringLiteral("<p style=\"line-height:1000%\">") + words << QString() << "" << "";
    QTest::newRow("line height past the bound") << QStringLiteral("<p style=\"line-height:10000000%\">") + words
                                                << QStringLiteral("line-height超过1000%") << "" << "";
    QTest::newRow("line height as a number past the bound") << QStringLiteral("<p style=\"line-height:10.5\">") + words
                                                            << QStringLiteral("line-height超过1000%") << "" << "";
    QTest::newRow("line height in pixels past the bound") << QStringLiteral("<p style=\"line-height:2001px\">") + words
                                                          << QStringLiteral("line-height超过2000像素") << "" << "";
    QTest::newRow("line height set by a style sheet") << QStringLiteral("<style>p { line-height: 10000000% }</style><p>") + words
                                                      << QStringLiteral("line-height超过1000%") << "" << "";
    QTest::newRow("font size at the bound") << QStringLiteral("<span style=\"font-size:72pt\">") + letters << QString() << "" << "";
    QTest::newRow("font size past the bound") << QStringLiteral("<span style=\"font-size:5000px\">") + letters
                                              << QStringLiteral("font-size超过96像素") << "" << "";
    QTest::newRow("font size in points past the bound") << QStringLiteral("<span style=\"font-size:73pt\">") + letters
                                                        << QStringLiteral("font-size超过96像素") << "" << "";
    QTest::newRow("font size spelled with an escape") << QStringLiteral("<span style=\"font-\\73 ize:5000px\">") + letters
                                                      << QStringLiteral("font-size超过96像素") << "" << "";
    QTest::newRow("font sizes growing inside one another")
        << QStringLiteral("<span style=\"font-size:200%\">").repeated(4) + letters << QStringLiteral("font-size超过96像素") << "" << "";
    QTest::newRow("font shorthand past the bound") << QStringLiteral("<p style=\"font: bold 5000px/1 serif\">") + words
                                                   << QStringLiteral("font-size超过96像素") << "" << "";
    QTest::newRow("the largest font over a long text")
        << QStringLiteral("<span style=\"font-size:96px\">") + QStringLiteral("字").repeated(70000) << tallRefusal() << "" << "";
    QTest::newRow("margin at the bound") << QStringLiteral("<p style=\"margin:2000px\">") + words << QString() << "" << "";
    QTest::newRow("margin past the bound") << QStringLiteral("<p style=\"margin:100000px\">") + words
                                           << QStringLiteral("margin超过2000像素") << "" << "";
    // Qt lays a text its margins leave no width for out as wide as its words.
    QTest::newRow("a margin wider than the view around a long text")
        << QStringLiteral("<p style=\"margin-left:1500px\">") + QStringLiteral("words ").repeated(100000) << QString() << "" << "";
    QTest::newRow("indent past the bound") << QStringLiteral("<p style=\"-qt-block-indent:51\">") + words
                                           << QStringLiteral("-qt-block-indent超过2000像素") << "" << "";
    QTest::newRow("text indent in em past the bound") << QStringLiteral("<p style=\"text-indent:200em\">") + words
                                                      << QStringLiteral("text-indent超过2000像素") << "" << "";
    QTest::newRow("cell padding past the bound") << QStringLiteral("<table cellpadding=\"2001\"><tr><td>") + words
                                                 << QStringLiteral("cellpadding超过2000像素") << "" << "";
    QTest::newRow("word spacing squeezing a long text into a word a line")
        << QStringLiteral("<p style=\"word-spacing:2000px\">") + QStringLiteral("words ").repeated(300000) << tallRefusal() << ""
        << "";
    QTest::newRow("letter spacing past the bound") << QStringLiteral("<p style=\"letter-spacing:100000px\">") + words
                                                   << QStringLiteral("letter-spacing超过2000像素") << "" << "";
    QTest::newRow("tall paragraphs past the laid height")
        << QStringLiteral("<p style=\"margin-top:2000px\">a</p>").repeated(1000) << tallRefusal() << "" << "";
    const QString pixel = plainPicture(1, 1);
    QTest::newRow("pictures drawn at the bound")
        << QStringLiteral("<img width=2000 height=2000 src=\"%1\">").arg(pixel).repeated(100) << QString() << "" << "";
    QTest::newRow("a picture drawn past the bound")
        << QStringLiteral("<img width=100000 height=100000 src=\"%1\">").arg(pixel) << QStringLiteral("width超过2000像素") << "" << "";
    QTest::newRow("a picture drawn past the bound by its style")
        << QStringLiteral("<img style=\"height:100000px\" src=\"%1\">").arg(pixel) << QStringLiteral("height超过2000像素") << "" << "";
    // Pictures count as decoded, as often as they show, read from their headers.
    const QString large = plainPicture(4000, 4000);
    QTest::newRow("a picture at the decoded budget") << QStringLiteral("<img src=\"%1\">").arg(large) << QString() << "" << "";
    QTest::newRow("a picture shown twice past the decoded budget") << QStringLiteral("<img src=\"%1\">").arg(large).repeated(2)
                                                                   << QStringLiteral("图片共超过1600万像素") << "" << "";
    QTest::newRow("a styled block's short text inside <b>")
        << QStringLiteral("<div style=\"font-size:96px;line-height:1000%;margin-left:2000px\"><b>") + QStringLiteral("字").repeated(300)
        << QString() << "" << "";
    QTest::newRow("a tall picture shown once") << QStringLiteral("<img src= %1>").arg(tallPicture()) << QString() << "" << "";
    QTest::newRow("100 rows of a padded table")
        << QStringLiteral("<table cellpadding=2000 cellspacing=2000>") + QStringLiteral("<tr><td>x</td></tr>").repeated(100)
        << QString() << "cells" << "100";
    QTest::newRow("pictures past the decoded budget")
        << QStringLiteral("<img src=\"%1\"><img src=\"%2\">").arg(large, plainPicture(1, 1)) << QStringLiteral("图片共超过1600万像素") << ""
        << "";
    // Qt lays a line it may not break out whole, and measures every tab it keeps by itself.
    QTest::newRow("preformatted line at the bound") << QStringLiteral("<pre>") + QString(10000, QLatin1Char('a')) << QString() << ""
                                                    << "";
    QTest::newRow("preformatted line past the bound") << QStringLiteral("<pre>") + QString(10001, QLatin1Char('a'))
                                                      << QStringLiteral("不换行的一行超过10000个字符") << "" << "";
    QTest::newRow("2 MB of preformatted tabs") << QStringLiteral("<pre>") + QString(2 * 1000 * 1000, QLatin1Char('\t'))
                                               << QStringLiteral("不换行的一行超过10000个字符") << "" << "";
    QTest::newRow("preformatted lines") << QStringLiteral("<pre>") + (QString(79, QLatin1Char('a')) + QLatin1Char('\n')).repeated(19000)
                                        << QString() << "" << "";
    QTest::newRow("a line that does not wrap") << QStringLiteral("<p style=\"white-space:nowrap\">") + QStringLiteral("words ").repeated(1700)
                                               << QStringLiteral("不换行的一行超过10000个字符") << "" << "";
    QTest::newRow("a cell that does not wrap") << QStringLiteral("<table><tr><td nowrap>") + QStringLiteral("words ").repeated(1700)
                                               << QStringLiteral("不换行的一行超过10000个字符") << "" << "";
    QTest::newRow("kept tabs at the bound") << QStringLiteral("<p style=\"white-space:pre-wrap\">") + QString(200000, QLatin1Char('\t'))
                                            << QString() << "" << "";
    QTest::newRow("kept tabs past the bound")
        << QStringLiteral("<p style=\"white-space:pre-wrap\">") + QString(200001, QLatin1Char('\t')) << QStringLiteral("制表符超过200000个")
        << "" << "";
}

// Would break if a short text whose structure costs Qt's layout minutes (tables inside tables, a
// long list, a wide grid, many floats) reached the layout, if the check counted a structure
// other than the one Qt builds (a closing tag Qt ignores, a table Qt puts around a cell), or if
// a text within the caps were refused or could not be laid out and painted at the editor's width
// inside a generous guard of time and memory.
void tst_uTSafeTextDocument::structures()
{
    QFETCH(QString, html);
    QFETCH(QString, problem);
    QFETCH(QString, measure);
    QFETCH(QString, qtBuilds);
    const auto deadline = deadlineFor(problem);
    const QString checked = TSafeTextDocument::Check(html);
    QVERIFY2(refusedAs(checked, problem), qPrintable(checked));
    const QString answer = RunInLimitedChild(1024LL * 1024 * 1024, 120, [&] {
        TSafeTextDocument doc;
        if (!doc.SetSafeHtml(html))
            return doc.Problem();
        doc.setTextWidth(700);
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            doc.documentLayout()->blockBoundingRect(b);
        QImage page(700, 1000, QImage::Format_ARGB32);
        QPainter painter(&page);
        doc.drawContents(&painter, QRectF(0, 0, 700, 1000));
        return doc.size().height() > 0 ? QString() : QStringLiteral("nothing laid out");
    });
    QVERIFY2(refusedAs(answer, problem), qPrintable(answer));
    if (!measure.isEmpty())
        QCOMPARE(built(measure, html), qtBuilds);
}

// Would break if what the program writes itself (an article as the editor saves it, with its
// style sheet, lists, tables and pictures) were refused when it is opened again.
void tst_uTSafeTextDocument::programsOwnRichTextPasses()
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertHtml(QStringLiteral("<h2>低盐饮食</h2><p><b>每日食盐</b>不超过5克</p>"));
    QTextListFormat list;
    list.setStyle(QTextListFormat::ListDecimal);
    cursor.insertList(list);
    // Items up to the cap, each of two lines (Shift+Enter).
    for (int i = 0; i < TSafeTextDocument::kMaxListItems - 1; ++i) {
        cursor.insertText(QStringLiteral("少食多餐，定时定量\u2028细嚼慢咽"));
        cursor.insertBlock();
    }
    cursor.insertBlock(QTextBlockFormat());
    QTextTable *outer = cursor.insertTable(2, 2);
    QTextCursor inner = outer->cellAt(1, 1).firstCursorPosition();
    QTextTable *middle = inner.insertTable(2, 2);
    middle->cellAt(0, 0).firstCursorPosition().insertTable(40, 5);
    cursor.movePosition(QTextCursor::End);
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QTextImageFormat image;
    image.setName(pngDataUrl(picture));
    for (int i = 0; i < 50; ++i)
        cursor.insertImage(image, i < TSafeTextDocument::kMaxFloats / 2 ? QTextFrameFormat::FloatLeft : QTextFrameFormat::InFlow);
    const QString html = doc.toHtml();
    QCOMPARE(TSafeTextDocument::Check(html), QString());
    TSafeTextDocument reopened;
    QVERIFY(reopened.SetSafeHtml(html));
    QTextDocument own;
    own.setHtml(html);
    QCOMPARE(reopened.toHtml(), own.toHtml());
}

// Would break if plain text (an older article, a report's text) could hold more tabs than Qt
// measures inside the time of the text cap's letters: 2 MB of tabs took four times as long.
void tst_uTSafeTextDocument::plainTextTabs()
{
    TSafeTextDocument doc;
    QVERIFY(doc.SetSafePlainText(QString(TSafeTextDocument::kMaxTabs, QLatin1Char('\t'))));
    QVERIFY(!doc.SetSafePlainText(QString(TSafeTextDocument::kMaxTabs + 1, QLatin1Char('\t'))));
    QCOMPARE(doc.Problem(), QStringLiteral("制表符超过200000个"));
}

void tst_uTSafeTextDocument::longUnbrokenTextWrapsAnywhere_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("fewestLines");
    // Half the text cap: Qt takes two seconds for the whole of it at the narrowest view, and the
    // check may refuse it by time.
    const QString unbroken(TSafeTextDocument::kMaxTextChars / 2, QLatin1Char('a'));
    QTest::newRow("plain text of 1 MB") << unbroken << 5000;
    QTest::newRow("rich text of 1 MB") << QStringLiteral("<p>%1</p>").arg(unbroken) << 5000;
    QTest::newRow("a long code among words") << QStringLiteral("编号 %1 已登记").arg(QString(5000, QLatin1Char('7'))) << 20;
}

void tst_uTSafeTextDocument::unbrokenRunsAsQtBreaksThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("unbroken");
    QTest::newRow("ideographs") << QStringLiteral("低盐饮食").repeated(80) << false;
    QTest::newRow("words") << QStringLiteral("less salt ").repeated(40) << false;
    QTest::newRow("words after numbers") << QStringLiteral("5 g salt 12 mg ").repeated(30) << false;
    // Qt breaks none of these at their blanks or between their letters.
    QTest::newRow("numbers a space apart") << QStringLiteral("5 ").repeated(150) << true;
    QTest::newRow("opening brackets and spaces") << QStringLiteral("( ").repeated(150) << true;
    QTest::newRow("ideographs and closing punctuation") << QStringLiteral("低。").repeated(150) << false;
    QTest::newRow("words between hard breaks") << QStringLiteral("a\n").repeated(150) << false;
    QTest::newRow("a run at the end of words") << QStringLiteral("less salt ").repeated(40) + QString(101, QLatin1Char('x')) << true;
}

// Would break if the glance that spares most text the line-break analysis took for a break
// anything Qt's analysis does not break: such text would be laid out without its wrapping
// anywhere, unbounded.
void tst_uTSafeTextDocument::unbrokenRunsAsQtBreaksThem()
{
    QFETCH(QString, text);
    QFETCH(bool, unbroken);
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype last = 0;
    bool found = false;
    for (qsizetype at = breaks.toNextBoundary(); at >= 0 && !found; at = breaks.toNextBoundary()) {
        found = at - last > kMaxUnbrokenChars;
        last = at;
    }
    found = found || text.size() - last > kMaxUnbrokenChars;
    QCOMPARE(found, unbroken);
    QCOMPARE(HasLongUnbrokenRun(text), unbroken);
}

// Qt's layout seeks a break through the whole unbroken run for every line: 2 MB without one had
// not been laid out after minutes. Laid out in a child ended after 120 s, far above the second
// or so it takes, the text wraps anywhere within the width, and what is written back from it
// (an article saved unedited) is what Qt's own document writes from the same text.
void tst_uTSafeTextDocument::longUnbrokenTextWrapsAnywhere()
{
    QFETCH(QString, content);
    QFETCH(int, fewestLines);
    const QString answer = RunInLimitedChild(2048LL * 1024 * 1024, 120, [&] {
        TSafeTextDocument doc;
        if (!doc.SetContent(content))
            return doc.Problem();
        doc.setTextWidth(300);
        int lines = 0;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            doc.documentLayout()->blockBoundingRect(b);
            for (int i = 0; i < b.layout()->lineCount(); ++i)
                if (b.layout()->lineAt(i).naturalTextWidth() > 300)
                    return QStringLiteral("a line wider than the text");
            lines += b.layout()->lineCount();
        }
        QTextDocument own;
        if (Qt::mightBeRichText(content))
            own.setHtml(content);
        else
            own.setPlainText(content);
        if (own.toHtml() != doc.toHtml())
            return QStringLiteral("the text written back changed");
        return QString::number(lines);
    });
    QVERIFY2(answer.toInt() >= fewestLines, qPrintable(answer));
}

void tst_uTSafeTextDocument::onlyCarriedPicturesLoad_data()
{
    QTest::addColumn<QString>("source"); // %1: the folder of the test's files
    QTest::addColumn<bool>("shown");
    QTest::newRow("embedded data") << QStringLiteral("data") << true;
    QTest::newRow("local path") << QStringLiteral("%1/wide.png") << false;
    QTest::newRow("file URL") << QStringLiteral("file://%1/wide.png") << false;
    QTest::newRow("relative path") << QStringLiteral("wide.png") << false;
    QTest::newRow("device") << QStringLiteral("/dev/zero") << false;
    QTest::newRow("pipe") << QStringLiteral("%1/fifo") << false;
    QTest::newRow("network address") << QStringLiteral("http://127.0.0.1:9/wide.png") << false;
}

// Would break if a document read a file, a device or an address its text names: "/dev/zero" or a
// pipe never ends, and a path shows another computer's picture nowhere else.
void tst_uTSafeTextDocument::onlyCarriedPicturesLoad()
{
    QFETCH(QString, source);
    QFETCH(bool, shown);
    QTemporaryDir dir;
    const QImage wide(WriteWidePicture(dir.filePath(QStringLiteral("wide.png"))));
    QCOMPARE(mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600), 0);
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString src = source == QLatin1String("data") ? pngDataUrl(wide) : source.arg(dir.path());
    for (const QString &html : {QStringLiteral("<img src=\"%1\">").arg(src),
                                QStringLiteral("<table background=\"%1\"><tr><td>x</td></tr></table>").arg(src),
                                QStringLiteral("<link rel=\"stylesheet\" href=\"%1\"><p>x</p>").arg(src)}) {
        TSafeTextDocument doc;
        QVERIFY(doc.SetSafeHtml(html));
        const double width = doc.size().width();
        if (html.startsWith(QLatin1String("<img")))
            QVERIFY2(shown ? width >= 3000 : width < 100, qPrintable(QString::number(width)));
    }
    QDir::setCurrent(cwd);
}

void tst_uTSafeTextDocument::qtsOwnMarkupPasses_data()
{
    QTest::addColumn<int>("sections");
    QTest::newRow("101 pictures and tables") << 101;
    QTest::newRow("300 pictures and tables") << 300;
}

// Would break if what Qt's own toHtml() writes from a document within the caps were refused when
// read again: its style sheet marks check boxes with "\2610", which once counted as a float, so
// that an article of more than 100 pictures and tables could not be saved.
void tst_uTSafeTextDocument::qtsOwnMarkupPasses()
{
    QFETCH(int, sections);
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextImageFormat image;
    image.setName(plainPicture(40, 30));
    for (int i = 0; i < sections; ++i) {
        cursor.insertImage(image);
        QTextTable *table = cursor.insertTable(1, 2);
        table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("第%1行").arg(i));
        cursor.movePosition(QTextCursor::End);
    }
    const QString html = doc.toHtml();
    QVERIFY(html.contains(QLatin1String("\\26")));
    QCOMPARE(TSafeTextDocument::Check(html), QString());
    TSafeTextDocument reopened;
    QVERIFY(reopened.SetSafeHtml(html));
    QCOMPARE(TSafeTextDocument::Check(reopened.toHtml()), QString());
}

// Would break if the helper that lays a text out held its pictures to its own default budget
// rather than the one the program set, or if a text accepted under a larger budget were taken as
// accepted under a smaller one: the text passes, is refused while the budget is small, and passes
// again once the budget is back.
void tst_uTSafeTextDocument::pictureBudgetSetBoundsTheCheck_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("pixels");
    QTest::addColumn<QString>("problem");
    const qint64 bytes = TSafeTextDocument::kMaxPictureBytes;
    const qint64 pixels = TSafeTextDocument::kMaxPicturePixels;
    QTest::newRow("pixels, held by the helper") << QStringLiteral("<img src=\"%1\">").arg(plainPicture(1100, 1000)) << bytes
                                                << qint64(1'000'000) << QStringLiteral("图片共超过100万像素");
    const QString data = QString::fromLatin1(QByteArray(1100 * 1024, 'x').toBase64());
    QTest::newRow("bytes") << QStringLiteral("<img src=\"data:image/png;base64,%1\">").arg(data) << qint64(1024 * 1024) << pixels
                           << QStringLiteral("图片超过1MB");
}

void tst_uTSafeTextDocument::pictureBudgetSetBoundsTheCheck()
{
    QFETCH(QString, html);
    QFETCH(qint64, bytes);
    QFETCH(qint64, pixels);
    QFETCH(QString, problem);
    QCOMPARE(TSafeTextDocument::Check(html), QString());
    {
        const TPictureBudgetScope small({bytes, pixels});
        QCOMPARE(TSafeTextDocument::Check(html), problem);
        TSafeTextDocument shown;
        QVERIFY(!shown.SetSafeHtml(html));
    }
    QCOMPARE(TSafeTextDocument::Check(html), QString());
}

// Would break if Qt were handed a picture's bytes to decode again at every size query and paint
// (a 4000 x 4000 picture took 17 s to lay out and 7 s to paint): the document decodes it once
// and keeps the pixmap.
void tst_uTSafeTextDocument::pictureDecodedOnce()
{
    class TCounting : public TSafeTextDocument
    {
    public:
        int loads = 0;

    protected:
        QVariant loadResource(int type, const QUrl &name) override
        {
            ++loads;
            return TSafeTextDocument::loadResource(type, name);
        }
    };
    const QString source = plainPicture(4000, 4000);
    TCounting doc;
    QVERIFY(doc.SetSafeHtml(QStringLiteral("<p>x<img src=\"%1\">y</p>").arg(source)));
    doc.setTextWidth(700);
    QVERIFY(doc.size().width() > 4000);
    QImage page(700, 1000, QImage::Format_ARGB32);
    qint64 made = 0;
    for (int paint = 0; paint < 2; ++paint) {
        QPainter painter(&page);
        doc.drawContents(&painter, QRectF(0, 0, 700, 1000));
        const QVariant kept = doc.resource(QTextDocument::ImageResource, QUrl(source));
        QCOMPARE(kept.typeId(), QMetaType::QPixmap);
        QCOMPARE(kept.value<QPixmap>().size(), QSize(4000, 4000));
        if (paint == 0)
            made = kept.value<QPixmap>().cacheKey();
        QCOMPARE(kept.value<QPixmap>().cacheKey(), made);
    }
    QCOMPARE(doc.loads, 1);
    // A new text lets the old pictures go.
    QVERIFY(doc.SetSafeHtml(QStringLiteral("<p>x</p>")));
    doc.resource(QTextDocument::ImageResource, QUrl(source));
    QCOMPARE(doc.loads, 2);
}

// Would break if a label of a form read what it shows as markup: Qt lays out any text that looks
// like HTML as rich text, and the forms' labels show names and codes from the database.
void tst_uTSafeTextDocument::formLabelsShowPlainText()
{
    const QString forms = QFINDTESTDATA("../../resources/forms");
    QVERIFY(!forms.isEmpty());
    QStringList rich;
    int labels = 0;
    QDirIterator it(forms, {QStringLiteral("*.ui")});
    while (it.hasNext()) {
        QFile f(it.next());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&f);
        // The label being read, and whether it set its text format to plain text.
        QList<std::pair<QString, bool>> open;
        QString property;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("widget")) {
                const bool label = xml.attributes().value(QLatin1String("class")) == QLatin1String("QLabel");
                open.append({label ? xml.attributes().value(QLatin1String("name")).toString() : QString(), false});
            } else if (xml.isStartElement() && xml.name() == QLatin1String("property")) {
                property = xml.attributes().value(QLatin1String("name")).toString();
            } else if (xml.isStartElement() && xml.name() == QLatin1String("enum") && property == QLatin1String("textFormat")
                       && !open.isEmpty()) {
                open.back().second = xml.readElementText() == QLatin1String("Qt::PlainText");
            } else if (xml.isEndElement() && xml.name() == QLatin1String("widget")) {
                const auto [name, plain] = open.takeLast();
                if (!name.isEmpty()) {
                    ++labels;
                    if (!plain)
                        rich << QFileInfo(f.fileName()).fileName() + QLatin1Char(':') + name;
                }
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(f.fileName()));
    }
    QVERIFY(labels > 400);
    QCOMPARE(rich, QStringList());
}

// Would break if a tool tip of a stored text were read as markup.
void tst_uTSafeTextDocument::toolTipsShowPlainText()
{
    const QString name = QStringLiteral("<img src=\"/dev/zero\"> & <b>x</b>");
    const QString tip = PlainToolTip(name);
    TSafeTextDocument doc;
    QVERIFY(doc.SetSafeHtml(tip));
    QCOMPARE(doc.toPlainText(), name);
    QCOMPARE(PlainToolTip(QString()), QString());
}

void tst_uTSafeTextDocument::measuredShapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<QString>("problem"); // empty: laid out
    const QString letters = QStringLiteral("字").repeated(20000);
    // A table's own width: the text inside is laid out a letter a line. The texts past the laid
    // height lay out at about one and a half to two times it, short of 2^23 pixels, as in caps();
    // the benchmark times the sizes that froze the program.
    QTest::newRow("a tall line's letters in a table one pixel wide")
        << QStringLiteral("<table width=\"1\"><tr><td><p style=\"font-size:48px;line-height:1000%\">") + QStringLiteral("字").repeated(5000)
        << false << tallRefusal();
    QTest::newRow("letters in a cell one pixel wide")
        << QStringLiteral("<table><tr><td width=\"1\"><p style=\"line-height:1000%\">") + letters << false << tallRefusal();
    QTest::newRow("an ordinary table of as many letters")
        << QStringLiteral("<table width=\"100%\" border=\"1\"><tr><td><p>") + letters << false << QString();
    // Qt matches every selector of a style sheet against every element while it parses.
    const QString paragraphs = QStringLiteral("<p>段落</p>").repeated(19000);
    const QString matches = QStringLiteral("样式规则与元素的匹配超过%1次").arg(TSafeTextDocument::kMaxStyleMatches);
    QTest::newRow("3,000 rules over 19,000 paragraphs") << styleRules(3000) + paragraphs << false << matches;
    QTest::newRow("10,000 rules over 19,000 paragraphs") << styleRules(10000) + paragraphs << false << matches;
    QTest::newRow("rules of many selectors after the paragraphs")
        << paragraphs + QStringLiteral("<style>") + QStringLiteral("p.a, p.b, p.c, p.d { color: red }").repeated(10) + QStringLiteral("</style>")
        << false << matches;
    QTest::newRow("the editor's style sheet over 19,000 paragraphs") << article(9500, 20) << false << QString();
    // Line separators and line breaks are whole lines.
    QTest::newRow("200,000 line separators kept by pre-wrap")
        << QStringLiteral("<p style=\"white-space:pre-wrap\">") + QStringLiteral("a\u2028").repeated(200000) << false << tallRefusal();
    QTest::newRow("line breaks under a tall line height")
        << QStringLiteral("<p style=\"line-height:1000%\">") + QStringLiteral("a<br>").repeated(19900) << false << tallRefusal();
    QTest::newRow("200,000 plain line separators") << QStringLiteral("a\u2028").repeated(200000) << true << tallRefusal();
    QTest::newRow("200,000 plain lines") << QStringLiteral("a\n").repeated(200000) << true << tallRefusal();
    QTest::newRow("an ordinary 1 MB article broken into lines") << article(1000, 1000, 100) << false << QString();
    // An ordinary long article within every cap.
    QTest::newRow("8,000 sections of a heading and a paragraph") << article(8000, 200) << false << QString();
    const QString sentence = QStringLiteral("低盐饮食有助于控制血压，每日食盐不超过5克。Eat less salt, and more vegetables. ");
    QTest::newRow("2 MB of ordinary plain text")
        << (sentence.repeated(5) + QLatin1Char('\n')).repeated(int(TSafeTextDocument::kMaxTextChars / (sentence.size() * 5 + 1)))
        << true << QString();
}

// Would break if a text whose layout freezes the program (a table's own width, a style sheet's
// rules times the elements, line separators and line breaks) were accepted, or an ordinary
// article of the same size refused: the text is laid out for real, the heights are Qt's own.
void tst_uTSafeTextDocument::measuredShapes()
{
    QFETCH(QString, text);
    QFETCH(bool, plain);
    QFETCH(QString, problem);
    const auto deadline = deadlineFor(problem);
    TSafeTextDocument doc;
    QCOMPARE(plain ? doc.SetSafePlainText(text) : doc.SetSafeHtml(text), problem.isEmpty());
    QVERIFY2(refusedAs(doc.Problem(), problem), qPrintable(doc.Problem()));
    if (!plain) {
        const QString checked = TSafeTextDocument::Check(text);
        QVERIFY2(refusedAs(checked, problem), qPrintable(checked));
    }
}

void tst_uTSafeTextDocument::helperFailuresRefuse_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("problem");
    const QString helper = QStringLiteral("排版程序") + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QTest::newRow("does not answer") << "silent" << helper + QStringLiteral("未应答");
    QTest::newRow("crashes") << "crash" << helper + QStringLiteral("异常结束");
    QTest::newRow("past its processor time") << "spin" << QStringLiteral("排版超过1秒处理器时间");
    QTest::newRow("past its data limit") << "hog" << QStringLiteral("排版所需内存超过256MB");
}

// Would break if a helper that stops answering, crashes or passes a limit hung or crashed the
// program, stayed running, or had its refusal remembered for a text a working helper lays out.
void tst_uTSafeTextDocument::helperFailuresRefuse()
{
    QFETCH(QString, mode);
    QFETCH(QString, problem);
    const QString self = QCoreApplication::applicationFilePath();
    const auto restore = qScopeGuard([&] {
        TTextMeasure::SetWorker(self, {QStringLiteral("--layout-helper")});
        TTextMeasure::SetLimits(TTextMeasure::kDeadlineMs, TTextMeasure::kMaxDataBytes, TTextMeasure::kSilenceMs);
    });
    TTextMeasure::SetWorker(self, {QStringLiteral("--layout-helper"), mode});
    TTextMeasure::SetLimits(1000, 256LL * 1024 * 1024, 1000);
    // Texts of this run only: one an earlier run in the same home accepted shows without a helper.
    const qint64 run = QCoreApplication::applicationPid();
    // The stand-in answers its first text, and is kept for the next.
    QCOMPARE(TSafeTextDocument::Check(QStringLiteral("<p>first, %1, %2</p>").arg(mode).arg(run)), QString());
    const qint64 pid = TTextMeasure::WorkerPid();
    QVERIFY(pid > 0);
    const QString text = QStringLiteral("<p>second, %1, %2</p>").arg(mode).arg(run);
    TSafeTextDocument doc;
    QVERIFY(!doc.SetSafeHtml(text));
    QCOMPARE(doc.Problem(), problem);
    QCOMPARE(doc.toPlainText(), TSafeTextDocument::RefusalText(problem));
    QCOMPARE(::kill(pid_t(pid), 0), -1);
    // A refusal is not remembered: a helper that answers lays the same text out.
    TTextMeasure::SetWorker(self, {QStringLiteral("--layout-helper")});
    TTextMeasure::SetLimits(TTextMeasure::kDeadlineMs, TTextMeasure::kMaxDataBytes, TTextMeasure::kSilenceMs);
    QCOMPARE(TSafeTextDocument::Check(text), QString());
}

void tst_uTSafeTextDocument::laidOutAsShown_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("dpi");
    const QString words = QStringLiteral("Eat less salt, and more vegetables. 少盐多菜。").repeated(200);
    QTest::newRow("the program's font on the screen") << QStringLiteral("<p>%1</p>").arg(words) << 96;
    QTest::newRow("a substituted family on the screen") << QStringLiteral("<p style=\"font-family:KvsTestFamily\">%1</p>").arg(words) << 96;
    QTest::newRow("a substituted family at 720 dpi") << QStringLiteral("<p style=\"font-family:KvsTestFamily\">%1</p>").arg(words) << 720;
}

// Would break if the helper laid a text out otherwise than the program shows it (another
// resolution, another default font, a family without the program's substitutions, fonts it could
// not map): its heights would say nothing of the program's.
void tst_uTSafeTextDocument::laidOutAsShown()
{
    QFETCH(QString, html);
    QFETCH(int, dpi);
    QFont::insertSubstitution(QStringLiteral("KvsTestFamily"), QStringLiteral("DejaVu Sans Mono"));
    QFont font = QGuiApplication::font();
    font.setPointSizeF(11);
    TTextLayout layout;
    layout.widthPx = 300 * dpi / 96.0;
    layout.dpi = dpi;
    layout.font = font.toString();
    layout.maxHeightPx = 1e9;
    const TTextMeasurement measured = TTextMeasure::Measure(html, false, {layout}, TSafeTextDocument::kMaxPicturePixels);
    QCOMPARE(measured.problem, QString());
    QCOMPARE(measured.heights.size(), 1);
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(dpi / 0.0254));
    device.setDotsPerMeterY(qRound(dpi / 0.0254));
    QTextDocument here;
    here.documentLayout()->setPaintDevice(&device);
    here.setDefaultFont(font);
    here.setTextWidth(layout.widthPx);
    here.setHtml(html);
    QCOMPARE(measured.heights.first(), here.size().height());
    QVERIFY(here.size().height() > 20 * dpi / 96.0 * 10);
}

void tst_uTSafeTextDocument::startToldBeforeTheWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<bool>("printed");
    QTest::addColumn<int>("blocks"); // -1: no start told; 0: the paragraphs down to the height
    const QString sentence = QStringLiteral("低盐饮食有助于控制血压，每日食盐不超过5克。Eat less salt. ").repeated(6);
    const QString para = QStringLiteral("<p>%1</p>").arg(sentence);
    const QString many = para.repeated(40);
    QTest::newRow("paragraphs") << many << false << false << 0;
    QTest::newRow("plain lines") << (sentence + QLatin1Char('\n')).repeated(40) << true << false << 0;
    QTest::newRow("all within the height") << para.repeated(2) << false << false << -1;
    QTest::newRow("a table first") << QStringLiteral("<table border=1><tr><td>表</td></tr></table>") + many << false << false << -1;
    QTest::newRow("a picture in the third paragraph")
        << para.repeated(2) + QStringLiteral("<p>图<img width=20 height=20 src=\"%1\"></p>").arg(pngDataUrl(QImage(2, 2, QImage::Format_RGB32))) + many
        << false << false << 2;
    QTest::newRow("a long unbroken run at the end") << many + QStringLiteral("<p>%1</p>").arg(QString(200, QLatin1Char('x'))) << false << false << -1;
    // A report's text object shows its start too, laid out as it prints.
    QTest::newRow("laid out for print") << many << false << true << 0;
}

// Would break if the start told before the whole went past the height asked for, past a table or
// a picture (whose layout the program would then do before the whole is measured), were told of a
// text laid out otherwise than the program lays it out (wrapped anywhere for a long run), were not
// told of a text laid out as it prints, or did not end where its last paragraph does in the
// program's own parse.
void tst_uTSafeTextDocument::startToldBeforeTheWhole()
{
    QFETCH(QString, text);
    QFETCH(bool, plain);
    QFETCH(bool, printed);
    QFETCH(int, blocks);
    TTextLayout layout;
    layout.widthPx = TSafeTextDocument::kNarrowestViewPx;
    layout.font = QGuiApplication::font().toString();
    layout.maxHeightPx = 1e6;
    layout.printed = printed;
    int toldChars = -1;
    int toldBlocks = -1;
    int told = 0;
    TTextLead lead;
    lead.heightPx = 600;
    lead.laidOut = [&](int chars, int n) {
        toldChars = chars;
        toldBlocks = n;
        ++told;
    };
    const TTextMeasurement measured = TTextMeasure::Measure(text, plain, {layout}, TSafeTextDocument::kMaxPicturePixels, &lead);
    QCOMPARE(measured.problem, QString());
    QCOMPARE(measured.heights.size(), 1);
    if (blocks < 0) {
        QCOMPARE(told, 0);
        return;
    }
    QCOMPARE(told, 1);
    QTextDocument here;
    here.setDefaultFont(QGuiApplication::font());
    here.setTextWidth(layout.widthPx);
    if (plain)
        here.setPlainText(text);
    else
        here.setHtml(text);
    if (blocks == 0) {
        // The first paragraph whose bottom reaches the height ends the start.
        for (QTextBlock b = here.begin(); b.isValid(); b = b.next()) {
            ++blocks;
            if (here.documentLayout()->blockBoundingRect(b).bottom() >= lead.heightPx)
                break;
        }
        QVERIFY(blocks > 1 && blocks < here.blockCount());
    }
    QCOMPARE(toldBlocks, blocks);
    const QTextBlock last = here.findBlockByNumber(blocks - 1);
    QCOMPARE(toldChars, last.position() + last.length() - 1);
}

// Would break if a report's text object were measured with its pictures at their own size, not
// shrunk to the object's width as it prints them: a text that prints well within the bound would
// be refused.
void tst_uTSafeTextDocument::printedPicturesMeasuredShrunk()
{
    // Drawn 2000 pixels square at 720 dpi, each picture is 15,000 device pixels tall; shrunk to an
    // object 50 mm wide, 1417. At their own size, 545 lay out past the bound and short of the
    // 2^23 pixels where Qt's layout stops making progress (and the check would wait out the
    // deadline to refuse them).
    const int pictures = 545;
    const QString html = QStringLiteral("<img width=2000 height=2000 src=\"%1\">").arg(pngDataUrl(QImage(1, 1, QImage::Format_RGB32))).repeated(pictures);
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(720 / 0.0254));
    device.setDotsPerMeterY(qRound(720 / 0.0254));
    for (const bool fit : {true, false}) {
        TSafeTextDocument doc;
        doc.documentLayout()->setPaintDevice(&device);
        doc.setDocumentMargin(0);
        doc.setTextWidth(1417);
        doc.SetFitPicturesToWidth(fit);
        const QString expected = fit ? QString() : QStringLiteral("打印排版后的高度超过8000000像素");
        const auto deadline = deadlineFor(expected);
        QCOMPARE(doc.SetSafeHtml(html), fit);
        QVERIFY2(refusedAs(doc.Problem(), expected), qPrintable(doc.Problem()));
        if (fit) {
            const double height = doc.size().height();
            QVERIFY2(height > pictures * 1400 && height < TSafeTextDocument::kMaxPrintHeightPx, qPrintable(QString::number(height)));
        }
    }
}

// Would break if an acceptance were kept only for the program's run (a body measured again at
// every start), were kept for a refusal, for another helper or another program (an upgrade that
// would lay the text out otherwise), or were readable by other users.
void tst_uTSafeTextDocument::acceptancesKeptAcrossRuns()
{
    QTemporaryDir home;
    const QString text = QStringLiteral("<p>低盐饮食 kept</p>");
    TRun run = runChecking(home.path(), text);
    QCOMPARE(run.problem, QString());
    QVERIFY(run.measured);
    QFileInfo file(keptFile(home.path()));
    QVERIFY(file.exists());
    QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
    const qint64 one = file.size();
    run = runChecking(home.path(), text);
    QCOMPARE(run.problem, QString());
    QVERIFY2(!run.measured, "a body accepted in an earlier run was measured again");
    // Another helper (a new build of it, or another program) measures again.
    run = runChecking(home.path(), text, {QStringLiteral("another")});
    QCOMPARE(run.problem, QString());
    QVERIFY(run.measured);
    file.refresh();
    QCOMPARE(file.size(), one + 32);
    // A refusal is not kept.
    run = runChecking(home.path(), text + QStringLiteral("<p>refused</p>"), {QStringLiteral("crash-first")});
    QCOMPARE(run.problem, QStringLiteral("排版程序") + QFileInfo(QCoreApplication::applicationFilePath()).fileName() + QStringLiteral("异常结束"));
    file.refresh();
    QCOMPARE(file.size(), one + 32);
}

void tst_uTSafeTextDocument::keptVerdictShownWithoutHoldingThePass_data()
{
    QTest::addColumn<int>("chars");
    QTest::addColumn<bool>("atOnce");
    QTest::newRow("short: shown at once") << 2000 << true;
    QTest::newRow("long: looked up beside") << int(TSafeTextDocument::kLookUpBesideChars) + 2000 << false;
}

// Would break if a long text whose verdict is kept had its digest made and were parsed on the
// pass that sets it (the key that moved onto an article of megabytes held the window for as long
// as Qt parses it), if it were not shown once looked up, or if a short one waited for a turn of
// its own.
void tst_uTSafeTextDocument::keptVerdictShownWithoutHoldingThePass()
{
    QFETCH(int, chars);
    QFETCH(bool, atOnce);
    // A text of this run only: the verdict kept is the one the first showing made.
    const QString paragraph = QStringLiteral("<p>%1 低盐饮食有助于控制血压。</p>").arg(QCoreApplication::applicationPid());
    const QString text = paragraph.repeated(chars / paragraph.size() + 1);
    TSafeTextDocument first;
    std::optional<bool> accepted;
    first.SetLater(text, false, [&](bool ok) { accepted = ok; });
    QTRY_VERIFY_WITH_TIMEOUT(accepted.has_value(), 60000);
    QVERIFY(*accepted);
    TSafeTextDocument doc;
    int shown = 0;
    doc.SetLater(text, false, [&](bool ok) {
        QVERIFY(ok);
        ++shown;
    });
    QCOMPARE(shown, atOnce ? 1 : 0);
    QCOMPARE(doc.Checking(), !atOnce);
    QCOMPARE(doc.isEmpty(), !atOnce);
    QTRY_COMPARE_WITH_TIMEOUT(shown, 1, 60000);
    QVERIFY(!doc.Checking());
    QCOMPARE(doc.toPlainText(), first.toPlainText());
}

void tst_uTSafeTextDocument::wholeArrivesParsedBeside_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<double>("leadHeight");
    QTest::addColumn<bool>("kept");
    // Texts of this run only: a verdict kept is one a showing of this run made.
    const QString paragraph = QStringLiteral("<p>%1 低盐饮食有助于控制血压，每日食盐不超过5克。Eat less salt.</p>").arg(QCoreApplication::applicationPid());
    const QString longText = paragraph.repeated(int(TSafeTextDocument::kLookUpBesideChars) / paragraph.size() + 1);
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage seeThrough(20, 20, QImage::Format_ARGB32);
    seeThrough.fill(QColor(0, 0, 255, 128));
    const QString pictures = QStringLiteral("<body style=\"background-color:#ffffe0\"><title>饮食</title><h2>图 %1</h2><p><img src=\"%2\"> 与 <img src=\"%3\"></p>%4</body>")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(pngDataUrl(red), pngDataUrl(seeThrough), paragraph.repeated(3));
    QTest::newRow("first opening, its start shown before") << longText + QStringLiteral("<p>start</p>") << false << 600.0 << false;
    QTest::newRow("first opening of a short text") << paragraph.repeated(3) << false << 0.0 << false;
    QTest::newRow("a long text's kept verdict") << longText << false << 0.0 << true;
    QTest::newRow("pictures and the body's own format") << pictures << false << 0.0 << false;
    QTest::newRow("plain text") << QStringLiteral("%1 低盐饮食 <b>not bold</b>\n").arg(QCoreApplication::applicationPid()).repeated(3000) << true << 600.0 << false;
}

// Would break if a text checked beside the window were parsed again, or its pictures decoded, on
// the window's thread when it arrives (a 1.8 M-character article held the window 150-500 ms, one
// of 20 MB of pictures seconds), or if what arrives differed from the text set at once: its
// paragraphs and formats, the body's background, the title, the pictures as drawn.
void tst_uTSafeTextDocument::wholeArrivesParsedBeside()
{
    QFETCH(QString, text);
    QFETCH(bool, plain);
    QFETCH(double, leadHeight);
    QFETCH(bool, kept);
    constexpr double width = TSafeTextDocument::kNarrowestViewPx;
    if (kept) {
        TSafeTextDocument first;
        first.setTextWidth(width);
        std::optional<bool> accepted;
        first.SetLater(text, plain, [&](bool ok) { accepted = ok; });
        QTRY_VERIFY_WITH_TIMEOUT(accepted.has_value(), 60000);
        QVERIFY(*accepted);
    }
    TSafeTextDocument doc;
    doc.setTextWidth(width);
    const quint64 before = TSafeTextDocument::WorkOnProgramThread();
    std::optional<quint64> atArrival;
    doc.SetLater(text, plain, [&](bool ok) {
        QVERIFY(ok);
        atArrival = TSafeTextDocument::WorkOnProgramThread();
    }, leadHeight);
    QTRY_VERIFY_WITH_TIMEOUT(atArrival.has_value(), 60000);
    QCOMPARE(*atArrival, before);
    QVERIFY(!doc.Checking());
    QVERIFY(!doc.ShowsLead());
    QVERIFY(!doc.isModified());
    QVERIFY(!doc.isUndoAvailable());
    // Drawn from what arrived: no picture is decoded here.
    QImage drawn(int(width), 400, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    {
        QPainter painter(&drawn);
        doc.drawContents(&painter, QRectF(0, 0, width, 400));
    }
    QCOMPARE(TSafeTextDocument::WorkOnProgramThread(), before);
    TSafeTextDocument expected;
    expected.setTextWidth(width);
    QVERIFY(plain ? expected.SetSafePlainText(text) : expected.SetSafeHtml(text));
    QCOMPARE(doc.toHtml(), expected.toHtml());
    QCOMPARE(doc.metaInformation(QTextDocument::DocumentTitle), expected.metaInformation(QTextDocument::DocumentTitle));
    QImage drawnAtOnce(drawn.size(), QImage::Format_RGB32);
    drawnAtOnce.fill(Qt::white);
    {
        QPainter painter(&drawnAtOnce);
        expected.drawContents(&painter, QRectF(0, 0, width, 400));
    }
    QCOMPARE(drawn, drawnAtOnce);
}

void tst_uTSafeTextDocument::printedWholeHandedToItsOwner_data()
{
    QTest::addColumn<bool>("kept");
    QTest::newRow("checked now") << false;
    QTest::newRow("accepted before") << true;
}

// A text laid out to print whose start is asked for (a report's article) is handed to its owner
// whole, parsed beside the window. Would break if the owner were handed nothing and the text
// parsed again on the window's thread (a kept verdict included), or if the whole it takes were
// laid out otherwise than the same text set here at once as it prints.
void tst_uTSafeTextDocument::printedWholeHandedToItsOwner()
{
    QFETCH(bool, kept);
    const QString text = QStringLiteral("<p style=\"margin-top:12px\">%1 %2 低盐饮食有助于控制血压。</p>")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QString::fromLatin1(QTest::currentDataTag()))
                             .repeated(2000);
    // Long enough that a verdict kept is looked up beside the window too.
    QVERIFY(text.size() >= TSafeTextDocument::kLookUpBesideChars);
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(int(300 / 0.0254));
    device.setDotsPerMeterY(int(300 / 0.0254));
    const auto prepare = [&](TSafeTextDocument &doc) {
        doc.documentLayout()->setPaintDevice(&device);
        doc.setDocumentMargin(0);
        doc.setTextWidth(1500);
        doc.SetFitPicturesToWidth(true);
        doc.SetPrinted(true);
    };
    if (kept) {
        TSafeTextDocument first;
        prepare(first);
        std::optional<bool> accepted;
        first.SetLater(text, false, [&](bool ok) { accepted = ok; });
        QTRY_VERIFY_WITH_TIMEOUT(accepted.has_value(), 60000);
        QVERIFY(*accepted);
    }
    TSafeTextDocument doc;
    prepare(doc);
    const quint64 before = TSafeTextDocument::WorkOnProgramThread();
    std::optional<quint64> atAnswer;
    std::shared_ptr<TSafeTextDocument> taken;
    doc.SetLater(text, false, [&](bool ok) {
        QVERIFY(ok);
        atAnswer = TSafeTextDocument::WorkOnProgramThread();
    }, 600, [&](std::shared_ptr<TSafeTextDocument> whole) { taken = std::move(whole); });
    QTRY_VERIFY_WITH_TIMEOUT(atAnswer.has_value(), 60000);
    QCOMPARE(*atAnswer, before);
    QVERIFY(taken);
    QVERIFY(!doc.Checking());
    QVERIFY(doc.isEmpty());
    TSafeTextDocument expected;
    prepare(expected);
    QVERIFY(expected.SetSafeHtml(text));
    QCOMPARE(taken->toHtml(), expected.toHtml());
    QCOMPARE(taken->size(), expected.size());
}

// Would break if a text set while an accepted whole was being copied in a slice a pass were
// mixed with the rest of the whole, called shown, or left the document without its page (nothing
// laid out) or its undo.
void tst_uTSafeTextDocument::arrivalGivesWayToAnotherText()
{
    const QString paragraph = QStringLiteral("<p>%1 低盐饮食有助于控制血压。</p>").arg(QCoreApplication::applicationPid());
    const QString text = paragraph.repeated(3 * TSafeTextDocument::kArrivingSliceBlocks);
    TSafeTextDocument doc;
    doc.setTextWidth(TSafeTextDocument::kNarrowestViewPx);
    bool shown = false;
    bool replaced = false;
    // Queued: runs once the pass that copied the first slice in has ended, before the next.
    connect(&doc, &QTextDocument::contentsChanged, &doc, [&] {
        if (!replaced && doc.Checking() && !doc.isEmpty()) {
            replaced = true;
            QVERIFY(doc.SetSafeHtml(QStringLiteral("<p>另一篇</p>")));
        }
    }, Qt::QueuedConnection);
    doc.SetLater(text, false, [&](bool) { shown = true; });
    QTRY_VERIFY_WITH_TIMEOUT(replaced, 60000);
    // Whatever of the whole was still on its way is dropped.
    QTRY_COMPARE(TBackgroundWork::AnswersQueued(), 0);
    QVERIFY(!shown);
    QVERIFY(!doc.Checking());
    QCOMPARE(doc.toPlainText(), QStringLiteral("另一篇"));
    QCOMPARE(doc.textWidth(), TSafeTextDocument::kNarrowestViewPx);
    QVERIFY(doc.size().height() > 0);
    QVERIFY(doc.isUndoRedoEnabled());
}

void tst_uTSafeTextDocument::keptFileNotTrusted_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("a digest cut short") << "cut";
    QTest::newRow("another program's file") << "foreign";
    QTest::newRow("past the size it may have") << "oversized";
    QTest::newRow("full: the oldest dropped") << "full";
}

// Would break if a damaged, foreign or oversized file of acceptances were read as digests (a
// hostile text let through unmeasured, or a file of any size read whole), or if the file grew
// without bound.
void tst_uTSafeTextDocument::keptFileNotTrusted()
{
    QFETCH(QString, damage);
    QTemporaryDir home;
    const QString text = QStringLiteral("<p>早餐 %1</p>").arg(damage);
    QCOMPARE(runChecking(home.path(), text).problem, QString());
    QFile file(keptFile(home.path()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray kept = file.readAll();
    file.close();
    const QByteArray head = kept.left(kept.size() - 32);
    const QByteArray digest = kept.right(32);
    QByteArray written;
    if (damage == QLatin1String("cut"))
        written = kept.chopped(1);
    else if (damage == QLatin1String("foreign"))
        written = QByteArray(head.size(), 'x') + digest;
    else if (damage == QLatin1String("oversized"))
        written = kept + QByteArray(10000 * 32, 'y');
    else {
        // Distinct digests of other texts, as many as are kept, this text's last.
        written = head;
        for (quint32 i = 0; i < 9999; ++i)
            written += QByteArray(28, 'z') + QByteArray(reinterpret_cast<const char *>(&i), 4);
        written += digest;
    }
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(written);
    file.close();
    const TRun run = runChecking(home.path(), text);
    QCOMPARE(run.problem, QString());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    if (damage == QLatin1String("full")) {
        // Found without measuring; a new acceptance then drops the oldest.
        QVERIFY(!run.measured);
        QCOMPARE(runChecking(home.path(), text + QStringLiteral("<p>午餐</p>")).problem, QString());
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray full = file.readAll();
        QCOMPARE(full.size(), written.size());
        QCOMPARE(full.mid(head.size(), 9998 * 32), written.mid(head.size() + 32, 9998 * 32));
        QCOMPARE(full.mid(full.size() - 64, 32), digest);
        return;
    }
    QVERIFY2(run.measured, "a damaged file was trusted");
    QCOMPARE(after, kept);
}

void tst_uTSafeTextDocument::othersKeptFileNotTrusted_data()
{
    QTest::addColumn<QString>("place");
    QTest::newRow("a file others may write") << "file writable";
    QTest::newRow("a folder others may write") << "folder writable";
    QTest::newRow("a link in the file's place") << "link";
    // Only the superuser can give a file away; its tests run so in the build service.
    if (::geteuid() == 0) {
        QTest::newRow("another user's file") << "file owned";
        QTest::newRow("another user's folder") << "folder owned";
    }
}

// Would break if digests were trusted from a file that another user may have written (anyone can
// compute a digest: a hostile text would be laid out unmeasured, and freeze the program), or if
// an acceptance wrote through a link in the file's place, or into a folder others may write.
void tst_uTSafeTextDocument::othersKeptFileNotTrusted()
{
    QFETCH(QString, place);
    const QString text = QStringLiteral("<p>晚餐 %1</p>").arg(place);
    // The digests of a body accepted by this program and its helper, as anyone could write them.
    QTemporaryDir genuine;
    QCOMPARE(runChecking(genuine.path(), text).problem, QString());
    QFile genuineFile(keptFile(genuine.path()));
    QVERIFY(genuineFile.open(QIODevice::ReadOnly));
    const QByteArray forged = genuineFile.readAll();
    genuineFile.close();

    QTemporaryDir home;
    const QString file = keptFile(home.path());
    const QByteArray native = QFile::encodeName(file);
    const QByteArray folder = QFile::encodeName(home.path());
    // The link's target is a file of this user's that holds the digests.
    const QString target = keptFile(genuine.path());
    if (place == QLatin1String("link")) {
        QVERIFY(QFile::link(target, file));
    } else {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(forged), forged.size());
        out.close();
        QCOMPARE(::chmod(native.constData(), place == QLatin1String("file writable") ? 0666 : 0600), 0);
        if (place == QLatin1String("file owned"))
            QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
        if (place == QLatin1String("folder writable"))
            QCOMPARE(::chmod(folder.constData(), 0777), 0);
        if (place == QLatin1String("folder owned"))
            QCOMPARE(::chown(folder.constData(), 65534, 65534), 0);
    }
    // A helper that refuses whatever it is given, under the working one's identity: the body is
    // measured, so refused, whatever the digests say.
    QVERIFY2(!runChecking(home.path(), text, {}, QStringLiteral("crash-first")).problem.isEmpty(),
             "digests others may have written were trusted");

    // An acceptance never writes into a folder others may write, nor through a link; in the
    // user's own folder it replaces whatever stood in the file's place with a file of its own.
    const QString another = text + QStringLiteral("<p>加餐</p>");
    QCOMPARE(runChecking(home.path(), another).problem, QString());
    QFile targetFile(target);
    QVERIFY(targetFile.open(QIODevice::ReadOnly));
    QCOMPARE(targetFile.readAll(), forged);
    struct stat st;
    QCOMPARE(::lstat(native.constData(), &st), 0);
    if (place.startsWith(QLatin1String("folder"))) {
        QFile kept(file);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), forged);
        return;
    }
    QVERIFY(S_ISREG(st.st_mode));
    QCOMPARE(st.st_uid, ::geteuid());
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    QCOMPARE(qint64(st.st_size), qint64(forged.size()));
    // What the replaced file held was not read back into the new one: the body is measured again.
    QVERIFY(runChecking(home.path(), text).measured);
}

void tst_uTSafeTextDocument::capsRefusalsKeptAndReadBeside_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("problem");
    const QString picture = QString::fromLatin1(QByteArray(TSafeTextDocument::kMaxOnePictureBytes + 1024, 'x').toBase64());
    QTest::newRow("a picture over its cap") << QStringLiteral("<p>饮食原则</p><img src=\"data:image/png;base64,%1\">").arg(picture)
                                            << QStringLiteral("一张图片超过2MB");
    QTest::newRow("text over its cap") << QStringLiteral("<p>%1</p>").arg(QStringLiteral("低盐饮食 ").repeated(TSafeTextDocument::kMaxTextChars / 5 + 1))
                                       << QStringLiteral("文字和标记超过2MB");
}

// Would break if a long text's markup were read on the program's thread where a check runs
// beside it (a save, a paste, a report's preparation: the window held most of a second for an
// article of large pictures), or read again at every check of a text its markup refused.
void tst_uTSafeTextDocument::capsRefusalsKeptAndReadBeside()
{
    QFETCH(QString, html);
    QFETCH(QString, problem);
    int waits = 0;
    TCheckingBeside::SetWaiter([&](const std::function<bool()> &ended) {
        ++waits;
        while (!ended())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    });
    const auto restore = qScopeGuard([] { TCheckingBeside::SetWaiter({}); });
    const TCheckingBeside here;
    QCOMPARE(TSafeTextDocument::Check(html), problem);
    QCOMPARE(waits, 1);
    QCOMPARE(TSafeTextDocument::Check(html), problem);
    QCOMPARE(waits, 1);
    TSafeTextDocument shown;
    QVERIFY(!shown.SetSafeHtml(html));
    QCOMPARE(shown.Problem(), problem);
    QCOMPARE(waits, 1);
}

void tst_uTSafeTextDocument::rulesShowAndPrint_data()
{
    QTest::addColumn<int>("dpi");
    QTest::newRow("the preview at 100 %") << 96;
    QTest::newRow("a printer of 300 dpi") << 300;
    QTest::newRow("a printer of 600 dpi") << 600;
}

// Would break if a rule were drawn a pixel of the layout's device thick: a report's text, laid
// out at 720 dpi, showed it as one row of grey 243 in the preview and printed it 1/720 inch thick.
void tst_uTSafeTextDocument::rulesShowAndPrint()
{
    QFETCH(int, dpi);
    // Laid out as a report's text object is: at 720 dpi, as printed, 180 mm wide.
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(720 / 0.0254));
    device.setDotsPerMeterY(qRound(720 / 0.0254));
    TSafeTextDocument doc;
    doc.documentLayout()->setPaintDevice(&device);
    doc.setDocumentMargin(0);
    doc.setTextWidth(180 * 720 / 25.4);
    doc.SetPrinted(true);
    QVERIFY(doc.SetSafeHtml(QStringLiteral("<p>上</p><hr><p>下</p>")));
    const double scale = dpi / 720.0;
    QImage page(int(std::ceil(doc.textWidth() * scale)), int(std::ceil(doc.size().height() * scale)), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        // As every page of a report is painted.
        QPainter painter(&page);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.scale(scale, scale);
        doc.drawContents(&painter, QRectF(QPointF(0, 0), doc.size()));
    }
    // The column through the rule's middle, clear of the letters at the left.
    int dark = 0;
    int faint = 0;
    for (int y = 0; y < page.height(); ++y) {
        const int grey = qGray(page.pixel(page.width() / 2, y));
        dark += grey < 96;
        faint += grey < 255 && grey >= 96;
    }
    const int cssPixel = qRound(dpi / 96.0);
    QVERIFY2(dark >= cssPixel && dark <= cssPixel + 1, qPrintable(QStringLiteral("%1 dark rows, %2 faint").arg(dark).arg(faint)));
    QCOMPARE(faint, 0);
}

int main(int argc, char *argv[])
{
    // The test binary is also the layout helper, and the stand-ins of one that misbehaves from
    // its second text on.
    if (argc >= 2 && qstrcmp(argv[1], "--layout-helper") == 0) {
        QGuiApplication app(argc, argv);
        const QByteArray mode = argc >= 3 ? QByteArray(argv[2]) : qgetenv(kHelperModeVariable);
        return TTextMeasure::RunWorker([mode](int request) {
            if (mode == "crash-first")
                abort();
            if (request == 0)
                return;
            if (mode == "silent")
                for (;;)
                    pause();
            MisbehaveAsTold(mode);
        });
    }
    // A run of the program that checks one text, with a helper working or, given a mode, one
    // that misbehaves: prints the refusal and whether a helper was started.
    if (argc >= 3 && qstrcmp(argv[1], "--check-text") == 0) {
        QGuiApplication app(argc, argv);
        QStringList helper{QStringLiteral("--layout-helper")};
        if (argc >= 4)
            helper << QString::fromLocal8Bit(argv[3]);
        TTextMeasure::SetWorker(QCoreApplication::applicationFilePath(), helper);
        const QString problem = TSafeTextDocument::Check(QString::fromLocal8Bit(argv[2]));
        QTextStream(stdout) << problem << '\t' << (TTextMeasure::WorkerPid() ? "measured" : "kept") << Qt::endl;
        return 0;
    }
    QGuiApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TTextMeasure::SetWorker(QCoreApplication::applicationFilePath(), {QStringLiteral("--layout-helper")});
    tst_uTSafeTextDocument test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_uTSafeTextDocument.moc"
