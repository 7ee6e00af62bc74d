// Exports of the page model: each file opens in its reader (the PDF in poppler, the xlsx read
// back by the imports' workbook reader, JPEG and TIFF decoded), and the CSV and HTML equal small
// expected files.
#include "ReportFixtures.h"
#include "uTReportEngine.h"
#include "uTReportExport.h"
#include "uTSafeTextDocument.h"
#include "uTWorkbook.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <tiffio.h>

namespace {

// Two wards, one per page; texts with the CSV delimiter and a double quote.
void setUpSample(TReportEngine &engine)
{
    // Static because the engine is given only its address: a local would be gone when setUpSample
    // returns, but sampleReport and the streamed PDF run later. Every engine set up here shares
    // these rows, whose weights sum to 150 + 80.5 + 200 = 430.5, the total several tests look for.
    static TMemorySource rows({QStringLiteral("cWard"), QStringLiteral("cName"), QStringLiteral("cFood"), QStringLiteral("cWeight")},
                              {{QStringLiteral("A"), QStringLiteral("张三"), QStringLiteral("米饭"), 150.0},
                               {QStringLiteral("A"), QStringLiteral("李四"), QStringLiteral("鸡蛋;牛奶"), 80.5},
                               {QStringLiteral("B"), QStringLiteral("王\"五\""), QStringLiteral("青菜 & <汤>"), 200.0}});
    TReportTemplate t;
    // The template's name comes back as the PDF's title in pdfinfo and as the xlsx sheet's name.
    t.name = QStringLiteral("配餐单");
    TReportObject title = TextObject(0, 0, 180, 10, QStringLiteral("营养科 配餐单"));
    title.font = {QStringLiteral("黑体"), 16, true, false, false};
    title.align = Qt::AlignCenter;
    TReportObject underline;
    underline.kind = TObjectKind::Line;
    // A zero-height rectangle: the line lies at 11 mm, under the 10 mm title and inside the 13 mm
    // title band.
    underline.rect = QRectF(0, 11, 180, 0);
    underline.frameWidth = 0.5;
    TReportBand header = Band(TBandType::MasterHeader, 8, {TextObject(0, 0, 40, 8, QStringLiteral("姓名")), TextObject(40, 0, 60, 8, QStringLiteral("食物")),
                                                           TextObject(100, 0, 30, 8, QStringLiteral("重量(g)"))});
    // Printed again on the second page, so each page's names and weights sit under their own
    // header.
    header.reprintOnNewPage = true;
    for (TReportObject &o : header.objects) {
        o.frame = FrameAll;
        o.fill = QColor(0xe8, 0xe8, 0xe8);
    }
    TReportBand group = Band(TBandType::GroupHeader, 8, {TextObject(0, 0, 100, 8, QStringLiteral("病区：[cWard]"))});
    // A new value of cWard starts a group, and startNewPage puts each ward on its own page; this
    // is what gives the two pages initTestCase checks.
    group.condition = QStringLiteral("cWard");
    group.startNewPage = true;
    // Formatted with "0.0": 150 becomes "150.0" and 80.5 stays "80.5", the two widths the text
    // export's column test relies on.
    TReportObject weight = TextObject(100, 0, 30, 7, QStringLiteral("[cWeight]"), QStringLiteral("0.0"));
    weight.align = Qt::AlignRight | Qt::AlignVCenter;
    TReportObject box;
    box.kind = TObjectKind::Rect;
    // The yellow square whose colour imagesDecode samples in the TIFF.
    box.rect = QRectF(132, 1, 5, 5);
    box.fill = QColor(Qt::yellow);
    // Band order: title, the reprinted header, the group header, the data rows, the summary with
    // the total, and the page number in the footer.
    t.bands << Band(TBandType::Title, 13, {title, underline}) << header << group
            << Band(TBandType::MasterData, 7, {TextObject(0, 0, 40, 7, QStringLiteral("[cName]")), TextObject(40, 0, 60, 7, QStringLiteral("[cFood]")), weight, box})
            << Band(TBandType::Summary, 8, {TextObject(0, 0, 130, 8, QStringLiteral("合计 [SUM(cWeight)] g"), QStringLiteral("0.0"))})
            << Band(TBandType::PageFooter, 8, {TextObject(0, 0, 180, 8, QStringLiteral("第[PAGE#]页"))});
    engine.SetTemplate(t);
    engine.SetDataSource(ReportNames::Master, &rows);
}

// Each call prepares a fresh report from the shared rows.
TPreparedReport sampleReport()
{
    TReportEngine engine;
    setUpSample(engine);
    return engine.PrepareReport();
}

// A file that cannot be opened reads as empty, so a missing export fails the comparison that
// follows.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The text an RTF file shows: control words dropped, \uN characters decoded.
QString rtfPlainText(const QByteArray &rtf, int *depthError)
{
    QString out;
    // Counts open braces, so a file whose groups do not balance can be reported through
    // depthError.
    int depth = 0;
    *depthError = 0;
    for (int i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            // More closing than opening braces is an error at once; the final check would miss it
            // if later braces evened the count out.
            if (--depth < 0)
                *depthError = 1;
        } else if (c == '\\') {
            // Step past the backslash to the control word or the escaped character.
            ++i;
            if (i >= rtf.size())
                break;
            // An escaped backslash or brace is a literal character, not a group boundary.
            if (rtf[i] == '\\' || rtf[i] == '{' || rtf[i] == '}') {
                out += QLatin1Char(rtf[i]);
                continue;
            }
            QByteArray word;
            while (i < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[i])))
                word += rtf[i++];
            QByteArray num;
            while (i < rtf.size() && (rtf[i] == '-' || std::isdigit(static_cast<unsigned char>(rtf[i]))))
                num += rtf[i++];
            if (word == "u") {
                // RTF writes values above 32767 as negatives, and the ushort cast wraps them back:
                // -3000 becomes 65536 - 3000 = 62536.
                out += QChar(ushort(num.toInt()));
                continue; // i is on the fallback character, which the loop steps over
            }
            // Every control word other than u, par and line is dropped, so page breaks and font
            // tables add no text.
            if (word == "par" || word == "line")
                out += QLatin1Char('\n');
            if (i < rtf.size() && rtf[i] != ' ')
                --i; // not a delimiting blank: read it again
        } else if (c != '\n' && c != '\r') {
            // Raw line breaks in RTF source are layout of the file, not text.
            out += QLatin1Char(c);
        }
    }
    // Groups still open at the end also count as an error.
    if (depth != 0)
        *depthError = 1;
    return out;
}

// A rich text too tall for the screen's narrowest view that prints, on a landscape page.
struct TallOnScreen
{
    // One landscape page holding a single wide rich-text item, with one word-wrapping style.
    TPreparedReport report;
    // What TSafeTextDocument::Check says of the same rich text; the test expects a refusal here.
    QString onScreen; // the screen's verdict
};

const TallOnScreen &tallOnScreen()
{
    // Built once and shared by every data row of richTextExportedAsItPrints.
    static const TallOnScreen tall = [] {
        TallOnScreen t;
        t.onScreen = TSafeTextDocument::Check(TallOnScreenRichText());
        TItemStyle style;
        style.wordWrap = true;
        t.report.styles.push_back(style);
        TReportPage page;
        // A4 landscape in millimetres, wider than the layout the screen check uses.
        page.width = 297;
        page.height = 210;
        page.items.push_back(WideRichTextItem(TallOnScreenRichText()));
        t.report.pages.push_back(page);
        return t;
    }();
    return tall;
}

// A knowledge article longer than two pages, its paragraphs wrapping over several lines so that
// pages end inside them.
TPreparedReport splitArticle()
{
    QString html;
    // Forty paragraphs, each with its sentence repeated four times, so a paragraph wraps over
    // several lines and pages break inside it.
    for (int i = 1; i <= 40; ++i)
        html += QStringLiteral("<p>第%1段：<b>膳食纤维</b>%2</p>").arg(i).arg(QStringLiteral("有助于控制血糖，建议每日摄入二十五至三十克；").repeated(4));
    return ArticleReport(html);
}

// Exports break lines and pad columns differently, so texts are compared with all whitespace
// removed.
QString withoutSpaces(QString s)
{
    s.removeIf([](QChar c) { return c.isSpace(); });
    return s;
}

} // namespace

// Exports run into the temporary folder. Most tests use the two-page sample prepared once in
// initTestCase; the rest build small reports of their own.
class tst_uTReportExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void csvAndHtmlMatchTheExpectedFiles_data();
    void csvAndHtmlMatchTheExpectedFiles();
    void pdfOpensWithItsPages_data();
    void pdfOpensWithItsPages();
    void xlsxReadsBackWithNumbersAsNumbers();
    void xlsxCutsATextPastExcelsLimit_data();
    void xlsxCutsATextPastExcelsLimit();
    void imagesDecode();
    void rtfAndTextCarryTheText();
    void richTextLosesScriptsInHtml();
    void richTextExportedAsItPrints_data();
    void richTextExportedAsItPrints();
    void aSplitArticleIsExportedOnce_data();
    void aSplitArticleIsExportedOnce();
    void anUnwritableFileIsReported();
    void aReportThatFailsLeavesNoFile();

private:
    // The sample report, prepared once and read by several tests.
    TPreparedReport report;
    // Holds every exported file and is removed with the test object.
    QTemporaryDir dir;
};

void tst_uTReportExport::initTestCase()
{
    report = sampleReport();
    // Two pages, one per ward; every later check of page counts and file names depends on this.
    QCOMPARE(report.PageCount(), 2);
}

void tst_uTReportExport::csvAndHtmlMatchTheExpectedFiles_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("csv") << int(TReportExportFormat::Csv) << "expected/sample.csv";
    QTest::newRow("html") << int(TReportExportFormat::Html) << "expected/sample.html";
}

void tst_uTReportExport::csvAndHtmlMatchTheExpectedFiles()
{
    QFETCH(int, format);
    QFETCH(QString, expected);
    // QFINDTESTDATA looks for the expected file beside the test, and returns empty when it is not
    // found.
    const QString path = QFINDTESTDATA(expected);
    QVERIFY2(!path.isEmpty(), qPrintable(expected));
    // The export takes the expected file's name, but is written into the temporary folder.
    const QString out = dir.filePath(QFileInfo(expected).fileName());
    // A single-file format reports exactly the one path it was given.
    QCOMPARE(ExportReport(report, TReportExportFormat(format), out).files, QStringList{out});
    const QByteArray got = readFile(out);
    // Compared byte for byte; on a mismatch the written text is printed so the difference can be
    // seen.
    if (got != readFile(path)) {
        qWarning().noquote() << "written:\n" << QString::fromUtf8(got);
        QFAIL("the export differs from the expected file");
    }
}

void tst_uTReportExport::pdfOpensWithItsPages_data()
{
    QTest::addColumn<bool>("streamed");
    QTest::newRow("from the page model (the preview's export)") << false;
    QTest::newRow("page by page from the layout") << true;
}

void tst_uTReportExport::pdfOpensWithItsPages()
{
    QFETCH(bool, streamed);
    const QString out = dir.filePath(QStringLiteral("报表.pdf"));
    // The streamed path lays out and writes pages through ToPdf from an engine, not from the
    // prepared page model.
    if (streamed) {
        TReportEngine engine;
        setUpSample(engine);
        ReportExport::ToPdf(engine, out);
    } else {
        ExportReport(report, TReportExportFormat::Pdf, out);
    }
    QProcess info;
    // Needs pdfinfo from poppler-utils on the path; if it cannot run, the wait fails with a
    // message naming the package.
    info.start(QStringLiteral("pdfinfo"), {out});
    QVERIFY2(info.waitForFinished(30000), "pdfinfo did not run (poppler-utils)");
    QCOMPARE(info.exitCode(), 0);
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    // The page count, the A4 page size and the title taken from the template's name.
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("(A4)")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("配餐单")));
    // The text of the file reads as printed: Chinese characters whose glyph a radical shares
    // (米, 牛, 页) and digits next to Latin letters come back as themselves.
    QProcess toText;
    // -layout keeps each printed line together, so a phrase like "合计 430.5 g" is found in one
    // piece.
    toText.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), out, QStringLiteral("-")});
    QVERIFY(toText.waitForFinished(30000));
    const QString body = QString::fromUtf8(toText.readAllStandardOutput());
    for (const QString &s : {QStringLiteral("营养科 配餐单"), QStringLiteral("米饭"), QStringLiteral("鸡蛋;牛奶"), QStringLiteral("重量(g)"),
                             QStringLiteral("合计 430.5 g"), QStringLiteral("第2页")})
        QVERIFY2(body.contains(s), qPrintable(s + QStringLiteral(" not in:\n") + body));
}

void tst_uTReportExport::xlsxReadsBackWithNumbersAsNumbers()
{
    const QString out = dir.filePath(QStringLiteral("报表.xlsx"));
    ExportReport(report, TReportExportFormat::Xlsx, out);
    // Read back with the workbook reader the imports use, not with the exporter's own code.
    const TWorkbook book(out);
    QCOMPARE(book.SheetNames(), QStringList{QStringLiteral("配餐单")});
    const TWorksheet sheet = book.ReadSheet(0);
    // Rows follow the printed lines: title, header, ward A's group line, then 张三 and 李四 at rows 3
    // and 4.
    QCOMPARE(sheet.Cell(0, 0), QVariant(QStringLiteral("营养科 配餐单")));
    QCOMPARE(sheet.Cell(1, 1), QVariant(QStringLiteral("食物")));
    QCOMPARE(sheet.Cell(3, 0), QVariant(QStringLiteral("张三")));
    // A number cell, not the text of a number.
    QCOMPARE(sheet.Cell(4, 2).typeId(), int(QMetaType::Double));
    QCOMPARE(sheet.Cell(4, 2).toDouble(), 80.5);
    // Each page's footer comes where the page ends, as printed.
    QCOMPARE(sheet.Cell(5, 0), QVariant(QStringLiteral("第1页")));
    QCOMPARE(sheet.Cell(7, 0), QVariant(QStringLiteral("王\"五\"")));
    QCOMPARE(sheet.Cell(8, 0), QVariant(QStringLiteral("合计 430.5 g")));
    QCOMPARE(sheet.Cell(9, 0), QVariant(QStringLiteral("第2页")));
    // Ten rows in all, ending with page 2's footer.
    QCOMPARE(int(sheet.rows.size()), 10);
}

void tst_uTReportExport::xlsxCutsATextPastExcelsLimit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kept");
    // 9 characters repeated 4000 times gives 36000 UTF-16 units, longer than kMaxCellChars.
    const QString article = QStringLiteral("少盐少油多吃蔬菜。").repeated(4000);
    QTest::newRow("an article past the limit") << article << int(ReportExport::kMaxCellChars);
    // A text of exactly the limit is kept whole, so no cell counts as cut.
    QTest::newRow("exactly at the limit") << article.left(ReportExport::kMaxCellChars) << int(ReportExport::kMaxCellChars);
    // One character of two UTF-16 units across the limit stays whole or goes whole.
    QTest::newRow("a surrogate pair across the limit")
        << QString(ReportExport::kMaxCellChars - 1, QLatin1Char('a')) + QStringLiteral("\U0001F966尾") << int(ReportExport::kMaxCellChars - 1);
}

// Would break if one over-long text (a knowledge article) failed the whole workbook, if a cut
// split a character, or if the cells cut went uncounted (the operator is told of them).
void tst_uTReportExport::xlsxCutsATextPastExcelsLimit()
{
    QFETCH(QString, text);
    QFETCH(int, kept);
    TPreparedReport r;
    r.title = QStringLiteral("宣教");
    r.styles.push_back(TItemStyle());
    TReportPage page;
    // Two rows carry the long text, and row 0 also has a short second item to its right, which
    // must survive the cut beside it.
    for (int row = 0; row < 2; ++row) {
        TPageItem item;
        item.line = row;
        item.rect = QRectF(10, 10 + 10 * row, 100, 10);
        item.text = text;
        page.items.push_back(item);
        if (row == 0) {
            item.rect = QRectF(120, 10, 40, 10);
            item.text = QStringLiteral("低盐饮食");
            page.items.push_back(item);
        }
    }
    r.pages.push_back(page);

    const QString out = dir.filePath(QStringLiteral("宣教.xlsx"));
    const TReportExportResult written = ExportReport(r, TReportExportFormat::Xlsx, out);
    QCOMPARE(written.files, QStringList{out});
    // Each cut cell is counted: 2 when anything was cut, and 0 for the row exactly at the limit.
    QCOMPARE(written.cutCells, kept < text.size() ? 2 : 0);
    const TWorksheet sheet = TWorkbook(out).ReadSheet(0);
    QCOMPARE(int(sheet.rows.size()), 2);
    for (int row = 0; row < 2; ++row) {
        const QString cell = sheet.Cell(row, 0).toString();
        // Both cells hold exactly the kept prefix, so the cut neither splits the character nor
        // loses more than it must.
        QCOMPARE(cell.size(), kept);
        QVERIFY(cell == text.left(kept));
    }
    QCOMPARE(sheet.Cell(0, 1), QVariant(QStringLiteral("低盐饮食")));
}

void tst_uTReportExport::imagesDecode()
{
    const QString jpg = dir.filePath(QStringLiteral("页.jpg"));
    const QStringList files = ExportReport(report, TReportExportFormat::Jpeg, jpg).files;
    // The second page gets "_2" before the extension; the first keeps the name given.
    QCOMPARE(files, (QStringList{jpg, dir.filePath(QStringLiteral("页_2.jpg"))}));
    for (const QString &f : files) {
        QImage img(f);
        QVERIFY2(!img.isNull(), qPrintable(f));
        QCOMPARE(img.size(), QSize(1241, 1754)); // A4 at 150 dpi
        int dark = 0;
        // Samples every second pixel in each direction and counts those darker than grey 128; more
        // than 200 means text and lines were actually drawn, not a blank page.
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2)
                dark += qGray(img.pixel(x, y)) < 128;
        QVERIFY2(dark > 200, qPrintable(QString::number(dark)));
    }

    const QString tif = dir.filePath(QStringLiteral("页.tif"));
    ExportReport(report, TReportExportFormat::Tiff, tif);
    // A multi-page TIFF: one directory per report page.
    TIFF *t = TIFFOpen(QFile::encodeName(tif).constData(), "r");
    QVERIFY(t);
    QCOMPARE(int(TIFFNumberOfDirectories(t)), 2);
    uint32_t w = 0, h = 0;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    QCOMPARE(QSize(int(w), int(h)), QSize(1241, 1754));
    std::vector<uint32_t> raster(size_t(w) * h);
    // ORIENTATION_TOPLEFT puts row 0 at the top, so a pixel is raster[y * w + x].
    QVERIFY(TIFFReadRGBAImageOriented(t, w, h, raster.data(), ORIENTATION_TOPLEFT, 0));
    // The yellow box of the first data row is yellow in the picture.
    const int x = int((15 + 134.5) * 150 / 25.4), y = int((12 + 13 + 8 + 8 + 3.5) * 150 / 25.4);
    const uint32_t px = raster[size_t(y) * w + size_t(x)];
    // Yellow: high red and green, little blue.
    QCOMPARE(int(TIFFGetR(px)) > 200 && int(TIFFGetG(px)) > 200 && int(TIFFGetB(px)) < 60, true);
    TIFFClose(t);
}

void tst_uTReportExport::rtfAndTextCarryTheText()
{
    const QString rtf = dir.filePath(QStringLiteral("报表.rtf"));
    ExportReport(report, TReportExportFormat::Rtf, rtf);
    const QByteArray bytes = readFile(rtf);
    // RTF header with code page 936.
    QVERIFY(bytes.startsWith("{\\rtf1\\ansi\\ansicpg936"));
    int depthError = 0;
    const QString text = rtfPlainText(bytes, &depthError);
    QCOMPARE(depthError, 0);
    for (const QString &s : {QStringLiteral("营养科 配餐单"), QStringLiteral("鸡蛋;牛奶"), QStringLiteral("王\"五\""), QStringLiteral("第2页")})
        QVERIFY2(text.contains(s), qPrintable(s));
    // The two pages are separated by exactly one section break.
    QCOMPARE(bytes.count("\\sbkpage"), 1); // one page break between the two pages

    const QString txt = dir.filePath(QStringLiteral("报表.txt"));
    ExportReport(report, TReportExportFormat::Text, txt);
    const QString plain = QString::fromUtf8(readFile(txt));
    // The text export separates pages with a form feed.
    const QStringList pages = plain.split(QLatin1Char('\f'));
    QCOMPARE(pages.size(), 2);
    // Ward A only on page 1: 青菜 belongs to ward B's row.
    QVERIFY(pages[0].contains(QStringLiteral("李四")) && !pages[0].contains(QStringLiteral("青菜")));
    QVERIFY(pages[1].contains(QStringLiteral("病区：B")));
    // Columns line up: the names start where the header's first column does, and the
    // right-aligned weights end in the same column (each Chinese character takes two).
    const QStringList lines = pages[0].split(QLatin1Char('\n'));
    const auto lineWith = [&](const QString &s) {
        for (const QString &l : lines)
            if (l.contains(s))
                return l;
        return QString();
    };
    // Display columns up to s: characters from U+2E80 up count two, others one, so a line "  张三"
    // puts 张三 at column 2.
    const auto columnOf = [](const QString &line, const QString &s) {
        int col = 0;
        for (const QChar c : line.left(line.indexOf(s)))
            col += c.unicode() >= 0x2e80 ? 2 : 1;
        return col;
    };
    const QString zhang = lineWith(QStringLiteral("张三"));
    const QString li = lineWith(QStringLiteral("李四"));
    QCOMPARE(columnOf(zhang, QStringLiteral("张三")), columnOf(lineWith(QStringLiteral("姓名")), QStringLiteral("姓名")));
    // "150.0" is 5 characters and "80.5" is 4, so equal start plus length means both weights end
    // in the same column.
    QCOMPARE(columnOf(zhang, QStringLiteral("150.0")) + 5, columnOf(li, QStringLiteral("80.5")) + 4);
}

void tst_uTReportExport::richTextLosesScriptsInHtml()
{
    // Article text from the database goes into a file a browser opens: its formatting stays,
    // anything that would run does not.
    TPreparedReport r;
    r.styles.push_back(TItemStyle());
    TReportPage page;
    TPageItem item;
    item.kind = TObjectKind::RichText;
    item.rect = QRectF(10, 10, 100, 20);
    // A script, an event handler on a paragraph and one on an image, around two runs of formatted
    // text.
    item.text = QStringLiteral("<script>alert(1)</script><p onclick=\"steal()\">少盐<b>少油</b></p><img src=\"x\" onerror=\"steal()\">");
    page.items.push_back(item);
    r.pages.push_back(page);
    const QString out = dir.filePath(QStringLiteral("article.html"));
    ExportReport(r, TReportExportFormat::Html, out);
    const QString html = QString::fromUtf8(readFile(out));
    QVERIFY(html.contains(QStringLiteral("少盐")));
    QVERIFY(html.contains(QStringLiteral("少油")));
    // Checked case-insensitively, so "<SCRIPT" or "OnClick" would fail as well.
    for (const char *active : {"<script", "alert(", "onclick", "onerror", "steal("})
        QVERIFY2(!html.contains(QLatin1String(active), Qt::CaseInsensitive), active);
}

void tst_uTReportExport::richTextExportedAsItPrints_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("file");
    QTest::newRow("text") << int(TReportExportFormat::Text) << "tall.txt";
    QTest::newRow("csv") << int(TReportExportFormat::Csv) << "tall.csv";
    QTest::newRow("rtf") << int(TReportExportFormat::Rtf) << "tall.rtf";
    QTest::newRow("html") << int(TReportExportFormat::Html) << "tall.html";
}

// Would break if an export checked rich text at a layout it never uses (the screen's) and not as
// the report prints it: a text that prints would be exported as the sentence that refuses it.
void tst_uTReportExport::richTextExportedAsItPrints()
{
    QFETCH(int, format);
    QFETCH(QString, file);
    const TallOnScreen &tall = tallOnScreen();
    // The screen's check refuses this text as too tall.
    QVERIFY2(tall.onScreen.startsWith(QStringLiteral("排版后的高度")), qPrintable(tall.onScreen));
    const TPageItem item = tall.report.pages[0].items[0];
    // The report's own check, at the width it prints, finds no problem with the same text.
    QVERIFY2(tall.report.RichText(item)->Problem().isEmpty(), qPrintable(tall.report.RichText(item)->Problem()));

    const QString out = dir.filePath(file);
    ExportReport(tall.report, TReportExportFormat(format), out);
    QString text;
    if (TReportExportFormat(format) == TReportExportFormat::Rtf) {
        int depthError = 0;
        text = rtfPlainText(readFile(out), &depthError);
    } else {
        text = QString::fromUtf8(readFile(out));
    }
    QVERIFY2(text.contains(QStringLiteral("膳食开头")) && text.contains(QStringLiteral("膳食结尾")), qPrintable(text.left(200)));
    // The start of the refusal sentence must appear nowhere in the export.
    QVERIFY(!text.contains(TSafeTextDocument::RefusalText(QString()).left(8)));
}

void tst_uTReportExport::aSplitArticleIsExportedOnce_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("file");
    QTest::newRow("text") << int(TReportExportFormat::Text) << "article.txt";
    QTest::newRow("rtf") << int(TReportExportFormat::Rtf) << "article.rtf";
    QTest::newRow("csv") << int(TReportExportFormat::Csv) << "article.csv";
    QTest::newRow("xlsx") << int(TReportExportFormat::Xlsx) << "article.xlsx";
    QTest::newRow("pdf") << int(TReportExportFormat::Pdf) << "article.pdf";
    QTest::newRow("html") << int(TReportExportFormat::Html) << "article.html";
}

// Would break if an export wrote the whole article for each page it is split over, or lost the
// lines at a page's end or start.
void tst_uTReportExport::aSplitArticleIsExportedOnce()
{
    QFETCH(int, format);
    QFETCH(QString, file);
    // Built once for all six formats.
    static const TPreparedReport r = splitArticle();
    QVERIFY(r.PageCount() >= 3);
    // The whole article as the report's plain text, whitespace removed, taken from its item on the
    // first page.
    const QString article = withoutSpaces(r.PlainText(r.pages[0].items.front()));
    QVERIFY(article.startsWith(QStringLiteral("第1段：")) && article.endsWith(QStringLiteral("三十克；")));

    const QString out = dir.filePath(file);
    ExportReport(r, TReportExportFormat(format), out);
    QString text;
    switch (TReportExportFormat(format)) {
    case TReportExportFormat::Rtf: {
        int depthError = 0;
        text = rtfPlainText(readFile(out), &depthError);
        QCOMPARE(depthError, 0);
        break;
    }
    case TReportExportFormat::Xlsx:
        for (const QVariantList &row : TWorkbook(out).ReadSheet(0).rows)
            for (const QVariant &cell : row)
                text += cell.toString();
        break;
    case TReportExportFormat::Pdf: {
        // The text layer, as a reader's search or copy finds it.
        QProcess toText;
        toText.start(QStringLiteral("pdftotext"), {out, QStringLiteral("-")});
        QVERIFY2(toText.waitForFinished(30000), "pdftotext did not run (poppler-utils)");
        text = QString::fromUtf8(toText.readAllStandardOutput());
        break;
    }
    case TReportExportFormat::Html: {
        QTextDocument html;
        html.setHtml(QString::fromUtf8(readFile(out)));
        text = html.toPlainText();
        break;
    }
    default:
        text = QString::fromUtf8(readFile(out));
        break;
    }
    // Exactly one full copy: more would mean the article was repeated for each page, fewer that
    // lines were lost at a page edge.
    QCOMPARE(withoutSpaces(text).count(article), 1);
    // The text holds each page's part on its page.
    if (TReportExportFormat(format) == TReportExportFormat::Text) {
        const QStringList pages = text.split(QLatin1Char('\f'));
        QCOMPARE(int(pages.size()), r.PageCount());
        for (const QString &page : pages)
            QVERIFY(page.count(QStringLiteral("段：")) < 40);
        QVERIFY(pages.last().contains(QStringLiteral("第40段：")));
    }
}

void tst_uTReportExport::anUnwritableFileIsReported()
{
    // A folder that does not exist, so opening the file fails in each listed format.
    const QString out = dir.filePath(QStringLiteral("no/such/folder/报表"));
    for (TReportExportFormat f : {TReportExportFormat::Pdf, TReportExportFormat::Html, TReportExportFormat::Csv,
                                  TReportExportFormat::Xlsx, TReportExportFormat::Jpeg, TReportExportFormat::Tiff}) {
        try {
            ExportReport(report, f, out);
            QFAIL("an export into a missing folder reported success");
        } catch (const EReportError &e) {
            // The error the operator sees starts with the sentence that the file could not be
            // written.
            QVERIFY2(e.Message().startsWith(QStringLiteral("无法写入文件：")), qPrintable(e.Message()));
        }
    }
}

void tst_uTReportExport::aReportThatFailsLeavesNoFile()
{
    // Written page by page, a PDF whose layout fails leaves no file that could pass for the
    // report.
    TReportEngine engine;
    setUpSample(engine);
    TReportTemplate t = engine.Template();
    // The last band is the page footer; a field missing from the rows makes the layout throw while
    // pages are being written.
    t.bands.last().objects << TextObject(0, 0, 10, 8, QStringLiteral("[cNoSuchField]"));
    engine.SetTemplate(t);
    const QString out = dir.filePath(QStringLiteral("失败.pdf"));
    QVERIFY_THROWS_EXCEPTION(EReportError, ReportExport::ToPdf(engine, out));
    // Neither a partial PDF nor an empty file may remain under the requested name.
    QVERIFY(!QFileInfo::exists(out));
}

// Runs the test object's slots in the order they are declared.
QTEST_MAIN(tst_uTReportExport)
#include "tst_uTReportExport.moc"
