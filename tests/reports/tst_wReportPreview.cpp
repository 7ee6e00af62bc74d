// The preview window over a prepared report: page navigation, zoom, export from the window and
// printing a page range on a printer (a PDF printer here).
#include "ReportFixtures.h"
#include "TestSupport.h"
#include "TestModal.h"
#include "TypeText.h"
#include "PaintWatch.h"
#include "uTReportExportCommon.h"
#include "TestLayoutHelper.h"
#include "uTReportPreparation.h"
#include "uTReportPreparedFile.h"
#include "uTSafeTextDocument.h"
#include "uTSession.h"
#include "uTTextMeasure.h"
#include "wReportPreview.h"

#include <QApplication>
#include <QBuffer>
#include <QInputMethodEvent>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUuid>
#include <QScopeGuard>

namespace {

TPreparedReport threePages()
{
    static TMemorySource rows({QStringLiteral("cName"), QStringLiteral("cContent")},
                              {{QStringLiteral("张三"), QStringLiteral("第一次就诊")}, {QStringLiteral("李四"), QStringLiteral("复诊")},
                               {QStringLiteral("王五"), QStringLiteral("出院随访")}});
    TReportTemplate t;
    TReportBand data = Band(TBandType::MasterData, 40, {TextObject(0, 0, 100, 10, QStringLiteral("姓名：[cName]")),
                                                        TextObject(0, 10, 100, 10, QStringLiteral("[cContent]"))});
    data.startNewPage = true;
    t.bands << data << Band(TBandType::PageFooter, 8, {TextObject(0, 0, 180, 8, QStringLiteral("第 [PAGE#] 页 / 共 [TOTALPAGES] 页"))});
    TReportEngine engine;
    engine.SetTemplate(t);
    engine.SetDataSource(ReportNames::Master, &rows);
    TPreparedReport r = engine.PrepareReport();
    r.title = QStringLiteral("就诊记录");
    return r;
}


TPageItem textItemOf(const QString &text)
{
    TPageItem item;
    item.rect = QRectF(10, 10, 100, 10);
    item.text = text;
    return item;
}

int pdfPages(const QString &file)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    if (!info.waitForFinished(30000))
        return -1;
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Presses Export and, in the file dialog, picks the filter and types the name, as the operator.
void exportThroughTheDialog(TfmReportPreview &w, const QString &filter, const QString &file)
{
    WhenModal<QFileDialog>([filter, file](QFileDialog *dialog) {
        dialog->selectNameFilter(filter);
        if (QWidget *focused = dialog->focusWidget())
            focused->clearFocus();
        dialog->selectFile(file);
        static_cast<QDialog *>(dialog)->accept();
    });
    QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("btnExport")), Qt::LeftButton);
}

//! A knowledge article of 60 sections, ending with "末节：谨遵医嘱。", different at every run so
//! that no earlier run's verdict is kept for it.
QString freshArticle(const QString &tail = QString())
{
    QString sections;
    for (int i = 1; i <= 60; ++i)
        sections += QStringLiteral("<h2>第%1节 饮食原则</h2><p>%2</p>").arg(i).arg(QStringLiteral("低盐饮食有助于控制血压，每日食盐不超过5克。").repeated(8));
    return QStringLiteral("<html><body>%1<p>末节：谨遵医嘱。</p>%2<p>%3</p></body></html>")
        .arg(sections, tail, QUuid::createUuid().toString());
}

//! The article's template: a title, then the article stretched over as many pages as it takes.
TReportTemplate articleTemplate()
{
    TReportTemplate t;
    t.name = QStringLiteral("营养知识");
    t.bands << Band(TBandType::MasterData, 24, {TextObject(0, 0, 180, 10, QStringLiteral("[cTitle]")), ArticleObject(12)})
            << Band(TBandType::PageFooter, 8, {TextObject(0, 0, 180, 8, QStringLiteral("第 [PAGE#] 页 / 共 [TOTALPAGES] 页"))});
    return t;
}

//! The text of the first rich-text item of a page as its report lays it out.
QString richTextOf(const TPreparedReport &report, int page)
{
    for (const TPageItem &item : report.pages[size_t(page)].items)
        if (item.kind == TObjectKind::RichText)
            return report.PlainText(item);
    return QString();
}

//! The first process id a stand-in helper noted in its folder's file.
qint64 notedPid(const QTemporaryDir &folder, const QString &file)
{
    QFile f(folder.filePath(file));
    return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed().toLongLong() : 0;
}

} // namespace

class tst_wReportPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void navigatesAndZooms();
    void aResizeLeavesTheTypedPage();
    void exportsFromTheWindow();
    void anExportThatCutsCellsSaysSo();
    void printsAPageRange();
    void aPdfPrintedToAFileReadsAsPrinted();
    void theTypedExtensionDecidesTheFormat_data();
    void theTypedExtensionDecidesTheFormat();
    void findStepsThroughTheHits();
    void findReadsRichTextAsItPrints();
    void findStopsOnlyWhereAPieceHoldsTheText_data();
    void findStopsOnlyWhereAPieceHoldsTheText();
    void pagesOnScreenAreLaidOutOnce();
    void aSavedReportFileOpensAgain();
    void anUntrustedReportFileIsRefused_data();
    void anUntrustedReportFileIsRefused();
    void picturesPastTheBudgetAreRefusedBeforeDecoding();
    void aReportAtTheCapsOpensAgain();
    void helpOpensTheHelpFile();
    void aTextBeingCheckedShowsItsStartFirst_data();
    void aTextBeingCheckedShowsItsStartFirst();
    void escClosesWhileATextIsChecked();
};

void tst_wReportPreview::navigatesAndZooms()
{
    const TPreparedReport report = threePages();
    QCOMPARE(report.PageCount(), 3);
    TfmReportPreview w(report);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("就诊记录 - 报表预览"));
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lblPageCount"))->text(), QStringLiteral("/ 3 页"));
    auto *next = w.findChild<QToolButton *>(QStringLiteral("btnNext"));
    auto *last = w.findChild<QToolButton *>(QStringLiteral("btnLast"));
    auto *first = w.findChild<QToolButton *>(QStringLiteral("btnFirst"));
    auto *page = w.findChild<QSpinBox *>(QStringLiteral("edtPage"));
    auto *scroll = w.findChild<QScrollArea *>(QStringLiteral("scrollArea"));
    QVERIFY(!first->isEnabled());

    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(w.CurrentPage(), 1);
    QCOMPARE(page->value(), 2);
    QCOMPARE(scroll->verticalScrollBar()->value(), w.PageView()->PageTop(1) - 6);
    QTest::mouseClick(last, Qt::LeftButton);
    QCOMPARE(w.CurrentPage(), 2);
    QVERIFY(!next->isEnabled() && !last->isEnabled());
    page->setValue(1);
    QCOMPARE(w.CurrentPage(), 0);
    QVERIFY(!first->isEnabled() && next->isEnabled());

    // Page width fills the view; 100% is the paper's own size; whole page fits its height.
    const double pxPerMm = w.PageView()->logicalDpiX() / 25.4;
    QVERIFY(std::abs(210 * pxPerMm * w.Zoom() - (scroll->viewport()->width() - 24)) < 2);
    auto *zoom = w.findChild<QComboBox *>(QStringLiteral("cboZoom"));
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("100%")));
    QCOMPARE(w.Zoom(), 1.0);
    QVERIFY(std::abs(w.PageView()->width() - (210 * pxPerMm + 24)) < 2);
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("整页")));
    QVERIFY(297 * pxPerMm * w.Zoom() <= scroll->viewport()->height() - 23);
    // Scrolling to the last page moves the page number with it.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QCOMPARE(w.CurrentPage(), 2);
    QCOMPARE(page->value(), 3);
}

// Would break if the fitting zoom, run again when the window changes its size, wrote the page
// number back into the page box while the operator was typing another one there ("3" emptied,
// a resize, "2" typed would read 32 and be refused).
void tst_wReportPreview::aResizeLeavesTheTypedPage()
{
    const TPreparedReport report = threePages();
    TfmReportPreview w(report);
    TMessageRecorder messages;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);
    QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("btnLast")), Qt::LeftButton);
    auto *page = w.findChild<QSpinBox *>(QStringLiteral("edtPage"));
    QCOMPARE(page->value(), 3);
    page->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(page, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(page, Qt::Key_Backspace);
    QCOMPARE(page->text(), QString());
    const double zoom = w.Zoom();
    w.resize(w.width() + 120, w.height() + 60);
    QTRY_VERIFY(w.Zoom() > zoom); // the page width fitted to the wider area
    QCOMPARE(page->text(), QString());
    QTest::keyClicks(page, QStringLiteral("2"));
    QTest::keyClick(page, Qt::Key_Return);
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(w.CurrentPage(), 1);
    QCOMPARE(page->value(), 2);
}

void tst_wReportPreview::exportsFromTheWindow()
{
    const TPreparedReport report = threePages();
    TfmReportPreview w(report);
    QTemporaryDir dir;
    TMessageRecorder messages;
    const QString pdf = dir.filePath(QStringLiteral("就诊记录.pdf"));
    QVERIFY(w.ExportTo(TReportExportFormat::Pdf, pdf));
    QCOMPARE(pdfPages(pdf), 3);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("报表已导出到：\n") + pdf});
    // A failure is shown, not swallowed.
    QVERIFY(!w.ExportTo(TReportExportFormat::Csv, dir.filePath(QStringLiteral("无/此/目录.csv"))));
    QCOMPARE(messages.sink().entries.last().kind, TMessageSink::Kind::Warning);
    QVERIFY(messages.texts().last().startsWith(QStringLiteral("无法写入文件：")));
}

// Would break if a workbook holding texts cut at Excel's limit were reported as a plain success
// (the operator would take the cells for the whole text) or as a failure (the file is written).
void tst_wReportPreview::anExportThatCutsCellsSaysSo()
{
    TPreparedReport report;
    report.title = QStringLiteral("宣教资料");
    report.styles.push_back(TItemStyle());
    TReportPage page;
    for (int row = 0; row < 3; ++row) {
        TPageItem item = textItemOf(row == 1 ? QStringLiteral("低盐饮食") : QStringLiteral("少盐少油多吃蔬菜。").repeated(4000));
        item.line = row;
        item.rect.moveTop(10 + 10 * row);
        page.items.push_back(item);
    }
    report.pages.push_back(page);
    TfmReportPreview w(report);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTemporaryDir dir;
    TMessageRecorder messages;
    const QString file = dir.filePath(QStringLiteral("宣教资料.xlsx"));
    exportThroughTheDialog(w, QStringLiteral("Excel 工作簿 (*.xlsx)"), file);
    QVERIFY(VerifyModalsAnswered());
    QVERIFY(QFileInfo(file).size() > 0);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("报表已导出到：\n") + file
                                           + QStringLiteral("\n\n2 个单元格的文字超过 Excel 单元格的上限（32767 个字符），只导出了前 32767 个字符。")});
    QCOMPARE(messages.sink().entries.last().kind, TMessageSink::Kind::Warning);
}

void tst_wReportPreview::printsAPageRange()
{
    const TPreparedReport report = threePages();
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = dir.filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(file);
    QVERIFY(PrintPreparedReport(report, printer, 2, 3));
    QCOMPARE(pdfPages(file), 2);
    QVERIFY(PrintPreparedReport(report, printer));
    QCOMPARE(pdfPages(file), 3);
}

// Printing to a PDF file (the print dialog's print to file): would break if the file named
// its characters by the radicals that share their glyphs (市第⼀⼈⺠医院), so that the text read
// from it, searched or copied, is not the text printed.
void tst_wReportPreview::aPdfPrintedToAFileReadsAsPrinted()
{
    TReportTemplate t;
    t.bands << Band(TBandType::Title, 20, {TextObject(0, 0, 180, 10, QStringLiteral("市第一人民医院")),
                                           TextObject(0, 10, 180, 10, QStringLiteral("米饭 牛奶 第1页"))});
    TReportEngine engine;
    engine.SetTemplate(t);
    const TPreparedReport report = engine.PrepareReport();
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = dir.filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(file);
    QVERIFY(PrintPreparedReport(report, printer));
    QProcess toText;
    toText.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    QVERIFY(toText.waitForFinished(30000));
    const QString body = QString::fromUtf8(toText.readAllStandardOutput());
    for (const QString &s : {QStringLiteral("市第一人民医院"), QStringLiteral("米饭 牛奶 第1页")})
        QVERIFY2(body.contains(s), qPrintable(s + QStringLiteral(" not in:\n") + body));
}

void tst_wReportPreview::theTypedExtensionDecidesTheFormat_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("starts");
    QTest::newRow("xlsx typed under PDF") << "PDF 文件 (*.pdf)" << "名单.xlsx" << "名单.xlsx" << QByteArray("PK");
    QTest::newRow("pdf typed in capitals under xlsx") << "Excel 工作簿 (*.xlsx)" << "名单.PDF" << "名单.PDF" << QByteArray("%PDF");
    QTest::newRow("no extension") << "PDF 文件 (*.pdf)" << "名单" << "名单.pdf" << QByteArray("%PDF");
    QTest::newRow("unknown extension") << "CSV 文件 (*.csv)" << "名单.2024" << "名单.2024.csv" << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("report file typed under PDF") << "PDF 文件 (*.pdf)" << "名单.frp" << "名单.frp" << QByteArray("{");
}

// Would break if the chosen filter wrote its format under a name whose extension says another.
void tst_wReportPreview::theTypedExtensionDecidesTheFormat()
{
    QFETCH(QString, filter);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QByteArray, starts);
    const TPreparedReport report = threePages();
    TfmReportPreview w(report);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTemporaryDir dir;
    TMessageRecorder messages;
    exportThroughTheDialog(w, filter, dir.filePath(typed));
    QVERIFY(VerifyModalsAnswered());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
    QFile f(dir.filePath(written));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY2(f.read(starts.size()) == starts, qPrintable(written));
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("报表已导出到：\n") + dir.filePath(written)});
}

// Would break if find missed a page, stayed on its first hit, or went round without saying so.
void tst_wReportPreview::findStepsThroughTheHits()
{
    const TPreparedReport report = threePages();
    TfmReportPreview w(report);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    TMessageRecorder messages;
    auto *edit = w.findChild<QLineEdit *>(QStringLiteral("edtFind"));
    auto *find = w.findChild<QToolButton *>(QStringLiteral("btnFind"));
    QTest::mouseClick(edit, Qt::LeftButton);
    CommitText(edit, QStringLiteral("共 3 页"));
    for (int page = 0; page < 3; ++page) {
        QTest::mouseClick(find, Qt::LeftButton);
        QCOMPARE(w.FoundPage(), page);
        QCOMPARE(w.CurrentPage(), page);
        QVERIFY(w.Report().pages[size_t(page)].items[size_t(w.FoundItem())].text.contains(QStringLiteral("共 3 页")));
    }
    QVERIFY(messages.texts().isEmpty());
    QTest::mouseClick(find, Qt::LeftButton);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("已搜索到最后。")});
    QCOMPARE(w.FoundPage(), -1);
    // Another text starts from the first page; Enter finds as the button does.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    CommitText(edit, QStringLiteral("复诊"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(w.FoundPage(), 1);
    QCOMPARE(w.CurrentPage(), 1);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    CommitText(edit, QStringLiteral("赵六"));
    QTest::mouseClick(find, Qt::LeftButton);
    QCOMPARE(messages.texts().last(), QStringLiteral("没有找到“赵六”。"));
}

// Would break if the search checked rich text at the screen's layout, which the report never
// uses: a text refused there but printed would be searched as the sentence that refuses it.
void tst_wReportPreview::findReadsRichTextAsItPrints()
{
    TPreparedReport report;
    TItemStyle style;
    style.wordWrap = true;
    report.styles.push_back(style);
    for (const TPageItem &item : {textItemOf(QStringLiteral("营养宣教")), WideRichTextItem(TallOnScreenRichText())}) {
        TReportPage page;
        page.width = 297;
        page.height = 210;
        page.items.push_back(item);
        report.pages.push_back(page);
    }
    TfmReportPreview w(report);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    TMessageRecorder messages;
    auto *edit = w.findChild<QLineEdit *>(QStringLiteral("edtFind"));
    QTest::mouseClick(edit, Qt::LeftButton);
    CommitText(edit, QStringLiteral("膳食结尾"));
    QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("btnFind")), Qt::LeftButton);
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(w.FoundPage(), 1);
    QCOMPARE(w.CurrentPage(), 1);
}

void tst_wReportPreview::findStopsOnlyWhereAPieceHoldsTheText_data()
{
    QTest::addColumn<QString>("term"); // empty: the text that runs over the second page break
    QTest::addColumn<int>("page");     // -1: the last
    QTest::newRow("on the first page only") << QStringLiteral("第1句：") << 0;
    QTest::newRow("on the last page only") << QStringLiteral("第600句") << -1;
    QTest::newRow("over a page break") << QString() << 1;
}

// Would break if find searched the whole article for each page's piece of it (stopping on pages
// that do not show the text), or missed or twice found a text that runs over a page break.
void tst_wReportPreview::findStopsOnlyWhereAPieceHoldsTheText()
{
    QFETCH(QString, term);
    QFETCH(int, page);
    // One paragraph of numbered sentences, split over the pages.
    QString sentences;
    for (int i = 1; i <= 600; ++i)
        sentences += QStringLiteral("第%1句：少盐少油。").arg(i);
    static const TPreparedReport report = ArticleReport(QStringLiteral("<p>%1</p>").arg(sentences));
    QVERIFY(report.PageCount() >= 3);
    if (page < 0)
        page = report.PageCount() - 1;
    if (term.isEmpty()) {
        // The end of the second page's piece and the start of the third's, as the text export
        // writes them.
        const TReportPage second = report.pages[1], third = report.pages[2];
        const std::optional<TReportPage> fourth = report.PageCount() > 3 ? std::optional(report.pages[3]) : std::nullopt;
        const QString before = ReportExport::richTextPart(report, second.items.front(), &third);
        const QString after = ReportExport::richTextPart(report, third.items.front(), fourth ? &*fourth : nullptr);
        for (int n = 3; n < 12 && sentences.count(term) != 1; ++n)
            term = before.right(n) + after.left(n);
        QCOMPARE(sentences.count(term), 1);
        QVERIFY(!before.contains(term) && !after.contains(term));
    }
    TfmReportPreview w(report);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    TMessageRecorder messages;
    auto *edit = w.findChild<QLineEdit *>(QStringLiteral("edtFind"));
    QSignalSpy finds(w.findChild<QToolButton *>(QStringLiteral("btnFind")), &QToolButton::clicked);
    QTest::mouseClick(edit, Qt::LeftButton);
    CommitText(edit, term);
    // Alt+F presses 查找 as its press shows, a moment later.
    QTest::keyClick(edit, Qt::Key_F, Qt::AltModifier);
    QTRY_COMPARE(finds.count(), 1);
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(w.FoundPage(), page);
    QCOMPARE(w.CurrentPage(), page);
    // Found once: the next press finds nothing further.
    QTest::keyClick(edit, Qt::Key_F, Qt::AltModifier);
    QTRY_COMPARE(finds.count(), 2);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("已搜索到最后。")});
    QCOMPARE(w.FoundPage(), -1);
}

// Would break if painting one of the pages on screen let another one's rich texts go: two pages
// in view that together hold more than the layouts keep were laid out again at every paint.
void tst_wReportPreview::pagesOnScreenAreLaidOutOnce()
{
    // Each page holds an article of three fifths of the cap.
    const int perPage = 1;
    const QString paragraph = QStringLiteral("<p>%1</p>").arg(QStringLiteral("膳食纤维有助于控制血糖，建议每日摄入二十五至三十克。").repeated(12));
    const QString body = paragraph.repeated(int(TRichTextLayouts::kMaxKeptChars * 3 / 5 / paragraph.size()));
    TPreparedReport report;
    report.styles.push_back(TItemStyle());
    for (int p = 0; p < 2; ++p) {
        TReportPage page;
        page.height = 50;
        TPageItem item;
        item.kind = TObjectKind::RichText;
        item.rect = QRectF(10, 5, 190, 40);
        item.text = QStringLiteral("<p>第%1页</p>").arg(p + 1) + body;
        page.items.push_back(item);
        report.pages.push_back(page);
    }
    TfmReportPreview w(report);
    double paintedAt = 0; // the zoom of the last paint
    TPaintWatch watch(w.PageView(), [&] { paintedAt = w.PageView()->Zoom(); });
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY(watch.paints > 0);
    QCOMPARE(report.richTexts->LaidOutCount(), qint64(2 * perPage));
    // Another zoom paints both pages again, from the texts laid out.
    auto *zoom = w.findChild<QComboBox *>(QStringLiteral("cboZoom"));
    QTest::mouseClick(zoom, Qt::LeftButton);
    QTRY_VERIFY(zoom->view()->isVisible());
    for (int step = 0; step < 2; ++step)
        QTest::keyClick(zoom->view(), Qt::Key_Down);
    QTest::keyClick(zoom->view(), Qt::Key_Return);
    QTRY_COMPARE(paintedAt, 0.5);
    QCOMPARE(report.richTexts->LaidOutCount(), qint64(2 * perPage));
}

// Would break if the report file lost pages, texts, pictures or the title on the way.
void tst_wReportPreview::aSavedReportFileOpensAgain()
{
    TPreparedReport report = threePages();
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    report.pictures.push_back(logo);
    TPageItem picture;
    picture.kind = TObjectKind::Picture;
    picture.rect = QRectF(10, 200, 20, 10);
    picture.picture = int(report.pictures.size()) - 1;
    // The stored pages are read back whole: the picture goes into a copy of the page, and the
    // pages are stored again.
    std::vector<TReportPage> pages(report.pages.begin(), report.pages.end());
    pages[1].items.push_back(picture);
    report.pages.clear();
    for (const TReportPage &page : pages)
        report.pages.push_back(page);
    QTemporaryDir dir;
    TMessageRecorder messages;
    const QString file = dir.filePath(QStringLiteral("就诊记录.frp"));
    {
        TfmReportPreview w(report);
        QVERIFY(w.ExportTo(TReportExportFormat::Prepared, file));
    }
    TPreparedReport empty;
    TfmReportPreview w(empty);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    ChooseFileInNextDialog(file);
    QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("btnLoad")), Qt::LeftButton);
    const TPreparedReport &opened = w.Report();
    QCOMPARE(opened.PageCount(), 3);
    QCOMPARE(w.windowTitle(), QStringLiteral("就诊记录 - 报表预览"));
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lblPageCount"))->text(), QStringLiteral("/ 3 页"));
    for (int p = 0; p < 3; ++p)
        QCOMPARE(PageTexts(opened, p), PageTexts(report, p));
    QCOMPARE(opened.pictures.size(), size_t(1));
    QCOMPARE(opened.pictures[0].pixelColor(5, 5), QColor(Qt::red));
    QCOMPARE(opened.pages[1].items.back().picture, 0);
    // What was opened prints and exports as what was saved.
    QCOMPARE(RenderReportPage(opened, 1, 50), RenderReportPage(report, 1, 50));
}

namespace {

QByteArray pngOf(const QImage &img, const char *format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format);
    return bytes;
}

//! A well-formed report file of one page with one text, changed by the row's edit.
QByteArray reportFile(const std::function<void(QJsonObject &)> &change)
{
    QJsonObject style{{"family", "宋体"}, {"size", 10.5}, {"bold", false}, {"italic", false}, {"underline", false},
                      {"color", "#ff000000"}, {"fill", QJsonValue()}, {"align", 1}, {"wordWrap", false}, {"frame", 0},
                      {"frameWidth", 0.2}, {"padding", 0.5}, {"keepAspect", true}, {"format", ""}};
    QJsonObject item{{"kind", 0}, {"band", 4}, {"style", 0}, {"line", 0}, {"rect", QJsonArray{10, 10, 50, 8}}, {"text", "张三"}};
    QJsonObject root{{"kind", "kvs-prepared-report"}, {"version", 1}, {"title", "名单"}, {"styles", QJsonArray{style}},
                     {"pictures", QJsonArray{}}, {"pages", QJsonArray{QJsonObject{{"width", 210}, {"height", 297}, {"items", QJsonArray{item}}}}}};
    change(root);
    return QJsonDocument(root).toJson();
}

void setFirstItem(QJsonObject &root, const QString &key, const QJsonValue &value)
{
    QJsonArray pages = root["pages"].toArray();
    QJsonObject page = pages[0].toObject();
    QJsonArray items = page["items"].toArray();
    QJsonObject item = items[0].toObject();
    item[key] = value;
    items[0] = item;
    page["items"] = items;
    pages[0] = page;
    root["pages"] = pages;
}

} // namespace

void tst_wReportPreview::anUntrustedReportFileIsRefused_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("path"); // a path of the machine instead of a written file
    QTest::addColumn<QString>("reason");
    const auto row = [](const char *name, const QByteArray &content, const QString &reason) {
        QTest::newRow(name) << content << QString() << reason;
    };
    row("not a report file", QByteArray("<html><img src='file:///etc/passwd'></html>"), QStringLiteral("文件已损坏。"));
    row("another program's file", reportFile([](QJsonObject &r) { r["kind"] = "something-else"; }),
        QStringLiteral("文件不是本程序保存的报表。"));
    row("a style that is not there", reportFile([](QJsonObject &r) { setFirstItem(r, "style", 3); }),
        QStringLiteral("数值超出了允许的范围。"));
    row("a picture that is not there", reportFile([](QJsonObject &r) { setFirstItem(r, "picture", 0); }),
        QStringLiteral("数值超出了允许的范围。"));
    row("a kind of object the program does not have", reportFile([](QJsonObject &r) { setFirstItem(r, "kind", 99); }),
        QStringLiteral("数值超出了允许的范围。"));
    row("a position far off the page", reportFile([](QJsonObject &r) { setFirstItem(r, "rect", QJsonArray{1e300, 0, 1, 1}); }),
        QStringLiteral("数值超出了允许的范围。"));
    QImage wide(TPreparedReport::kMaxPictureSide + 1, 1, QImage::Format_Mono);
    wide.fill(0);
    row("a picture wider than allowed", reportFile([&](QJsonObject &r) {
            r["pictures"] = QJsonArray{QString::fromLatin1(pngOf(wide).toBase64())};
        }),
        QStringLiteral("图片超过8000×8000像素。"));
    const QByteArray svg("<svg xmlns='http://www.w3.org/2000/svg'><image href='file:///etc/hostname' width='9' height='9'/></svg>");
    row("a picture that reads a file", reportFile([&](QJsonObject &r) { r["pictures"] = QJsonArray{QString::fromLatin1(svg.toBase64())}; }),
        QStringLiteral("图片的格式或大小不受支持。"));
    row("more pages than allowed", reportFile([](QJsonObject &r) {
            QJsonArray pages;
            for (int i = 0; i <= PreparedReportFile::kMaxPages; ++i)
                pages.append(QJsonObject{{"width", 210}, {"height", 297}, {"items", QJsonArray{}}});
            r["pages"] = pages;
        }),
        QStringLiteral("内容超出了允许的数量。"));
    row("too many levels", QByteArray(5000, '[') + QByteArray(5000, ']'), QStringLiteral("文件已损坏。"));
    QTest::newRow("a device") << QByteArray() << "/dev/zero" << "无法读取文件";
}

// Would break if a changed or foreign file were shown, read a file or device it names, or
// replaced the report shown.
void tst_wReportPreview::anUntrustedReportFileIsRefused()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, path);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("名单.frp"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const TPreparedReport report = threePages();
    TfmReportPreview w(report);
    TMessageRecorder messages;
    QVERIFY(!w.LoadFrom(path));
    QCOMPARE(messages.sink().entries.size(), 1);
    QCOMPARE(messages.sink().entries.first().kind, TMessageSink::Kind::Warning);
    QVERIFY2(messages.texts().first().contains(reason), qPrintable(messages.texts().first()));
    QCOMPARE(&w.Report(), &report);
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lblPageCount"))->text(), QStringLiteral("/ 3 页"));
}

// Eight pictures of 8000 x 4190 pixels take 1 GB decoded from a file of about a megabyte: the
// file is refused on the sizes its pictures declare, before any is decoded, in a child that may
// take no more than 128 MB more than the test holds (one of the pictures takes as much).
void tst_wReportPreview::picturesPastTheBudgetAreRefusedBeforeDecoding()
{
    QImage large(TPreparedReport::kMaxPictureSide, 4190, QImage::Format_ARGB32);
    large.fill(Qt::white);
    const QString picture = QString::fromLatin1(pngOf(large).toBase64());
    large = QImage();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("图片.frp"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(reportFile([&](QJsonObject &r) {
        QJsonArray pictures;
        for (int i = 0; i < 8; ++i)
            pictures.append(picture);
        r["pictures"] = pictures;
    }));
    f.close();
    const QString answer = RunInLimitedChild(128LL * 1024 * 1024, 0, [&] {
        try {
            return QString::number(PreparedReportFile::Load(path).pictures.size());
        } catch (const EReportError &e) {
            return e.Message();
        }
    });
    QVERIFY2(answer.contains(QStringLiteral("图片合计超过128MB")), qPrintable(answer));
}

// The largest report the program prepares within its caps (pictures filling the budget, a text
// of the longest kind, the most pages) is saved and opened again whole.
void tst_wReportPreview::aReportAtTheCapsOpensAgain()
{
    TPreparedReport report = threePages();
    QImage large(TPreparedReport::kMaxPictureSide, 4190, QImage::Format_ARGB32);
    large.fill(Qt::blue);
    QImage rest(8, 4304, QImage::Format_ARGB32);
    rest.fill(Qt::green);
    QString problem;
    QCOMPARE(report.AddPicture(pngOf(large), problem), 0);
    QCOMPARE(report.AddPicture(pngOf(rest), problem), 1);
    QCOMPARE(problem, QString());
    QCOMPARE(report.pictures[0].sizeInBytes() + report.pictures[1].sizeInBytes(), TPreparedReport::kMaxPictureBytes);
    // Not one byte more.
    QCOMPARE(report.AddPicture(pngOf(QImage(1, 1, QImage::Format_ARGB32)), problem), -1);
    QCOMPARE(problem, QStringLiteral("图片合计超过128MB"));
    large = QImage();

    std::vector<TReportPage> pages(report.pages.begin(), report.pages.end());
    TPageItem longText = pages[0].items.front();
    longText.text = QString(PreparedReportFile::kMaxTextChars, QLatin1Char('x'));
    pages[0].items.push_back(longText);
    for (int p = 0; p < 2; ++p) {
        TPageItem picture;
        picture.kind = TObjectKind::Picture;
        picture.rect = QRectF(10, 200, 20, 10);
        picture.picture = p;
        pages[size_t(p)].items.push_back(picture);
    }
    while (int(pages.size()) < PreparedReportFile::kMaxPages)
        pages.push_back(pages[2]);
    report.pages.clear();
    for (const TReportPage &page : pages)
        report.pages.push_back(page);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("上限.frp"));
    PreparedReportFile::Save(report, file);
    const TPreparedReport opened = PreparedReportFile::Load(file);
    QCOMPARE(opened.PageCount(), PreparedReportFile::kMaxPages);
    QCOMPARE(opened.pictures.size(), size_t(2));
    QCOMPARE(opened.pictures[0].size(), QSize(TPreparedReport::kMaxPictureSide, 4190));
    QCOMPARE(opened.pictures[1].pixelColor(3, 4000), QColor(Qt::green));
    QCOMPARE(PageTexts(opened, 0), PageTexts(report, 0));
    QCOMPARE(PageTexts(opened, PreparedReportFile::kMaxPages - 1), PageTexts(report, PreparedReportFile::kMaxPages - 1));
}

void tst_wReportPreview::helpOpensTheHelpFile()
{
    int opened = 0;
    Help::SetOpener([&opened] { ++opened; });
    const TPreparedReport report = threePages();
    TfmReportPreview w(report);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("btnHelp")), Qt::LeftButton);
    Help::SetOpener({});
    QCOMPARE(opened, 1);
}

void tst_wReportPreview::aTextBeingCheckedShowsItsStartFirst_data()
{
    QTest::addColumn<QString>("tail");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("accepted") << QString() << true;
    // Too tall to print (past the height Qt's layout makes progress at, so refused by the check's
    // deadline): 1,500 lines of a letter of 96 pixels, each ten times its height.
    QTest::newRow("refused") << QStringLiteral("<p style=\"font-size:96px;line-height:1000%\">字</p>").repeated(1500) << false;
}

// The preview of an article being checked opens on its first page, the start of the article on
// it, and takes keys meanwhile; the whole (or its refusal) takes its place once the check
// answers. Would break if the preview waited for the whole, if anything past the start were laid
// out before the check accepted it, if printing or exporting were offered before the whole was
// shown, or if a refusal left the start in place.
void tst_wReportPreview::aTextBeingCheckedShowsItsStartFirst()
{
    QFETCH(QString, tail);
    QFETCH(bool, accepted);
    QTemporaryDir helper;
    const auto restore = qScopeGuard([] { TTextMeasure::SetWorker(BuiltLayoutHelper()); });
    TTextMeasure::SetWorker(QCoreApplication::applicationFilePath(), SlowAfterLeadHelperArguments(helper.path()));
    const QString html = freshArticle(tail);
    TMemorySource rows({QStringLiteral("cTitle"), QStringLiteral("cContent")}, {{QStringLiteral("低盐饮食"), html}});
    TReportEngine engine;
    engine.SetTemplate(articleTemplate());
    engine.SetDataSource(ReportNames::Master, &rows);
    TReportPreparation preparation(engine);
    preparation.Start();
    TfmReportPreview w(preparation);
    w.resize(1000, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *print = w.findChild<QToolButton *>(QStringLiteral("btnPrint"));
    auto *exportButton = w.findChild<QToolButton *>(QStringLiteral("btnExport"));
    auto *checking = w.findChild<QLabel *>(QStringLiteral("lblChecking"));

    // The start, laid out by the helper, shows on the first page before the whole is answered.
    QTRY_VERIFY_WITH_TIMEOUT(richTextOf(w.Report(), 0).startsWith(QStringLiteral("第1节 饮食原则")), 30000);
    QVERIFY(QFile::exists(helper.filePath(QStringLiteral("lead"))));
    QVERIFY(!w.ShowsWhole());
    const QString start = richTextOf(w.Report(), 0);
    QVERIFY2(start.endsWith(TSafeTextDocument::LeadText()), qPrintable(start.right(40)));
    QVERIFY(!start.contains(QStringLiteral("第60节")));
    QVERIFY(!start.contains(QStringLiteral("末节")));
    QVERIFY(checking->isVisible());
    QVERIFY(!print->isEnabled());
    QVERIFY(!exportButton->isEnabled());
    // A press on 打印 opens no print dialog (one would fail the test, unanswered); the window
    // takes typing meanwhile.
    QTest::mouseClick(print, Qt::LeftButton);
    auto *find = w.findChild<QLineEdit *>(QStringLiteral("edtFind"));
    // The sentence takes no room from the tools: the find box keeps the width it asks for.
    QVERIFY2(find->width() >= find->sizeHint().width(), qPrintable(QString::number(find->width())));
    QTest::mouseClick(find, Qt::LeftButton);
    QTest::keyClicks(find, QStringLiteral("diet"));
    QCOMPARE(find->text(), QStringLiteral("diet"));
    QVERIFY(!w.ShowsWhole());

    QFile release(helper.filePath(QStringLiteral("answer")));
    QVERIFY(release.open(QIODevice::WriteOnly));
    release.close();
    // The refusal comes at the check's deadline in the helper's processor time: long on a busy
    // machine.
    QTRY_VERIFY_WITH_TIMEOUT(w.ShowsWhole(), 180000);
    QVERIFY(!checking->isVisible());
    QVERIFY(print->isEnabled());
    QVERIFY(exportButton->isEnabled());
    const int pages = w.Report().PageCount();
    if (accepted) {
        QVERIFY2(pages > 1, qPrintable(QString::number(pages)));
        QVERIFY(richTextOf(w.Report(), 0).startsWith(QStringLiteral("第1节 饮食原则")));
        QVERIFY(richTextOf(w.Report(), pages - 1).contains(QStringLiteral("末节：谨遵医嘱。")));
        QVERIFY(!richTextOf(w.Report(), 0).contains(TSafeTextDocument::LeadText()));
        // Laid out as the report lays out a text accepted before (set up and laid out here).
        const TPreparedReport again = engine.PrepareReport();
        QCOMPARE(pages, again.PageCount());
        QCOMPARE(richTextOf(w.Report(), pages - 1), richTextOf(again, pages - 1));
    } else {
        QCOMPARE(pages, 1);
        const QString refused = richTextOf(w.Report(), 0);
        QVERIFY2(refused.startsWith(QStringLiteral("内容超出可显示的上限，未予显示：")), qPrintable(refused));
        QVERIFY(!refused.contains(QStringLiteral("第1节")));
    }
}

// Esc closes the preview of a text being checked at once, by the window's own path, and the
// check ends with the preparation. Would break if closing waited for the check, or if the
// helper went on laying out a text nobody looks at.
void tst_wReportPreview::escClosesWhileATextIsChecked()
{
    QTemporaryDir helper;
    const auto restore = qScopeGuard([] { TTextMeasure::SetWorker(BuiltLayoutHelper()); });
    TTextMeasure::SetWorker(QCoreApplication::applicationFilePath(), SlowAfterLeadHelperArguments(helper.path()));
    TMemorySource rows({QStringLiteral("cTitle"), QStringLiteral("cContent")}, {{QStringLiteral("低盐饮食"), freshArticle()}});
    TReportEngine engine;
    engine.SetTemplate(articleTemplate());
    engine.SetDataSource(ReportNames::Master, &rows);
    auto preparation = std::make_unique<TReportPreparation>(engine);
    preparation->Start();
    {
        TfmReportPreview w(*preparation);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The helper's id is written just after its note is made: waited for, not the note.
        QTRY_VERIFY_WITH_TIMEOUT(notedPid(helper, QStringLiteral("lead")) > 0, 30000);
        QVERIFY(!w.ShowsWhole());
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }
    const qint64 pid = notedPid(helper, QStringLiteral("lead"));
    QVERIFY(pid > 0);
    QVERIFY(QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)));
    preparation.reset();
    // The helper at work on the text is ended, never answered.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)), 10000);
}

KVS_TEST_MAIN_WITH_SLOW_LAYOUT_HELPER(tst_wReportPreview)
#include "tst_wReportPreview.moc"
